#pragma once
// The tax lines: on which line of the IR8A (or Appendix 8A) the yearly sum of each pay code
// belongs, kept in ALLOWNCE per code and year, and the mapping of the payroll's nationality
// codes to IRAS codes.

#include "base/prompter.h"
#include "base/result.h"
#include "data/database.h"
#include "session/year_context.h"

#include <QStringList>

#include <vector>

namespace ye::compute {

namespace tax_line_messages {
inline const QString kDuplicate = QStringLiteral("Duplicate Allowance Code found !");
inline const QString kInTransaction =
    QStringLiteral("Sorry !,Allowance code existed in Transaction");
inline const QString kReserved = QStringLiteral("Sorry,delete reserved code not allowed !");
inline const QString kSystemCode = QStringLiteral("You try to delete reserved code  ?");
inline const QString kSystemCodeKept = QStringLiteral("Press any key to continue !");
inline const QString kNoGlAccount = QStringLiteral("GL Account# not defined !");
inline const QString kNoGlHeader = QStringLiteral("GL Header not defined yet !");
inline const QString kCompanyUndefined = QStringLiteral("Company Setup undefined !");
inline const QString kViewOnly =
    QStringLiteral("You may view the code table only; changes need the right to edit data.");
}  // namespace tax_line_messages

struct Choice {
  QString label;  // shown
  QString value;  // stored
};

// The tax lines offered for a pay code ("63. Allowance - Other" stores 6).
const std::vector<Choice>& taxLineChoices();
// The Appendix 8A columns a tax line 12 code may name (the stored value is the column name).
const std::vector<Choice>& benefitChoices();
// The community fund deductions, which are treated by name and never deleted.
const QStringList& reservedCodes();

struct AllowanceCode {
  QString code, year, description, taxLine, benefitField, fund = QStringLiteral("N"), glCode;
  qint64 trnno = 0;
};

// The codes of the year, by code or by description.
Result<std::vector<AllowanceCode>> allowanceCodes(const data::Database& db, const QString& year,
                                                  bool byDescription = false);

// Adds a code of the year: refuses a duplicate, takes the next serial number from the counter
// (atomically, so two users adding at once never share one), adds its report column, and keeps
// the general-ledger link. Messages that do not refuse the code go to the prompter.
Result<AllowanceCode> addAllowanceCode(data::Database& db, const session::YearContext& context,
                                       AllowanceCode code, Prompter& prompter);

// Stores the changes of a code (its code itself cannot change) and its report column heading.
Status updateAllowanceCode(data::Database& db, const session::YearContext& context,
                           const AllowanceCode& code, Prompter& prompter);

// Deletes a code of the year unless it is reserved or paid in the year. A code paid in any
// other period keeps its report column. Returns false when the delete was refused or
// declined.
Result<bool> deleteAllowanceCode(data::Database& db, const session::YearContext& context,
                                 const QString& code, Prompter& prompter);

struct NationalityCode {
  QString code, description, irasCode;  // CODE, DESC and N1CLAIM of a CODE row of category NAT
};
struct IrasNationality {
  QString code, nationality, country;  // a row of the IRAS list IRAS_NAT_2007
};

// The nationalities of the payroll (CODE rows of category NAT), by code.
Result<std::vector<NationalityCode>> nationalityCodes(const data::Database& db);
// The IRAS nationality list, by country.
Result<std::vector<IrasNationality>> irasNationalities(const data::Database& db);

// Fills the empty IRAS codes of the nationalities from the default mapping IR8ACODE. Returns
// the number of codes filled.
Result<int> applyDefaultNationalityCodes(data::Database& db);

// Sets the IRAS code of a nationality; a value that is not in the IRAS list is cleared.
Result<QString> setNationalityCode(data::Database& db, const QString& code,
                                   const QString& irasCode);

}  // namespace ye::compute
