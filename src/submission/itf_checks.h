#pragma once
// The checks that come before a submission run writes anything: nationality codes without an
// IRAS code, and employees without a nationality, a FIN, a gender or an address. Each finds
// the employees to fix; the screens show them in the employee code dialog, the command line
// lists them. Also the marking of foreign addresses.

#include "base/result.h"
#include "data/database.h"
#include "session/year_context.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace ye::submission {

namespace check_messages {
inline const QString kMappingUndefined =
    QStringLiteral("Nationlity code not defined. Please setup the IRAS code!");
inline const QString kMappingStillUndefined =
    QStringLiteral("Please setup the IRAS code to continue the IRAS submission!");
inline const QString kGenderInvalid = QStringLiteral("Gender must be F or M.");
inline QString unknownNationality(const QString& code) {
  return QStringLiteral("Nationality code %1 is not defined.").arg(code);
}
}  // namespace check_messages

enum class EmployeeCheck { Nationality, Fin, Gender, Address };

struct CheckColumn {
  enum class Lookup { None, Nationality, Gender };
  QString column;  // the EMPLOYEE column
  QString title;
  int width;
  bool editable;
  Lookup lookup = Lookup::None;
};

struct CheckDefinition {
  QString caption;
  QString prompt;
  QString stopMessage;               // shown after the dialog: the run stops
  std::vector<CheckColumn> columns;  // after the employee number and name
};
const CheckDefinition& checkDefinition(EmployeeCheck check);
// The submission formats: the fixed-length Income Tax Format and the segment-line format.
enum class SubmissionFormat { IncomeTax, Crimson };
// What a check that found employees says before the run stops; the formats word the gender
// check differently.
QString stopMessageOf(EmployeeCheck check, SubmissionFormat format);
// In the order the run makes them.
const std::vector<EmployeeCheck>& employeeChecks();

struct CheckRow {
  QString empNo, name;
  QStringList values;  // by the definition's columns
};

// The nationality codes (CODE rows of NAT) that have no IRAS code.
Result<QStringList> unmappedNationalities(const data::Database& db);

// The employees of the year's window that the check finds, restricted to the user's selection
// when the user works with conditions, in employee-number order.
Result<std::vector<CheckRow>> employeesToFix(const data::Database& db,
                                             const session::YearContext& context,
                                             EmployeeCheck check);

// Stores the editable values of a row; a gender other than F or M, or a nationality that is no
// nationality code, is refused and nothing is stored.
Status saveCheckRow(data::Database& db, EmployeeCheck check, const CheckRow& row);

// Marks every employee of the window whose postal code is not six characters long as having a
// foreign address (IS_EA_OLD "F"); returns how many rows were marked.
Result<qint64> markForeignAddresses(data::Database& db, const session::YearContext& context);

// What the preparation of the files found, as each front end answers it: the screens open a
// dialog where the user fixes the data and end the press; the command line lists everything.
class PreparationFindings {
 public:
  virtual ~PreparationFindings() = default;
  // Nationality codes without an IRAS code; they are looked at again afterwards (the screen
  // lets the user map them here).
  virtual void unmappedNationalities(const QStringList& codes) = 0;
  // The codes still without an IRAS code: the files are not written.
  virtual void stillUnmapped(const QStringList& codes) = 0;
  // The employees a check found: the files are not written.
  virtual void employeesToFix(EmployeeCheck check, std::vector<CheckRow> rows) = 0;
  // Whether every check is made once one found something (the command line), or only the
  // nationality check after a missing mapping (the screens, where each check is a dialog).
  virtual bool checksEverything() const = 0;
};

// The checks before the files, in their one order: the nationality mapping, then each employee
// check. When nothing was found, the employees whose postal code is not six characters long are
// marked as having a foreign address, and the result is true.
Result<bool> prepareItf(data::Database& db, const session::YearContext& context,
                        PreparationFindings& findings);

}  // namespace ye::submission
