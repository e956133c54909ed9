#pragma once
// Appendix 8B share options: an employee's records of the year in numbered pages of 13 rows,
// three for each of the four sections and one remark row. The gains are computed from the
// prices and the number of shares whenever a row is stored, in exact decimals; the screen and
// the import keep nothing else.

#include "base/fixed.h"
#include "base/progress.h"
#include "base/result.h"
#include "data/database.h"
#include "records/record_check.h"
#include "session/year_context.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <vector>

namespace ye::records {

// Share figures as an import file gives them, before the screen rounds them to five decimals.
using Scaled9 = Fixed<9>;

namespace share_messages {
inline const QString kBlankShareType = QStringLiteral("Invalid Blank Share Type!");
inline const QString kTooManyPages = QStringLiteral(
    "E-Filing do not accept transactions that more than 15 records.Please submit the report "
    "manually to IRAS.!");
inline const QString kNotCurrentEmployee = QStringLiteral("Invalid Employee#  !");
inline const QString kUnknownEmployee = QStringLiteral("Invalid Employee#");
inline const QString kDeleteQuestion = QStringLiteral("Delete the record?");
inline const QString kNoEmployee = QStringLiteral("No employee to do a calculation");
inline const QString kRecalculated = QStringLiteral("Process Recalculation Done !");
inline const QString kSaveQuestion = QStringLiteral("Save record?");
inline const QString kImportQuestion = QStringLiteral("Import Tax Data?");
inline const QString kImporting = QStringLiteral("Importing data in progress...!");
inline const QString kImported = QStringLiteral(" Import data completed");
}  // namespace share_messages

// The sections in page order, then the remark row's type.
inline const QStringList kShareSections = {QStringLiteral("A_ESOP"), QStringLiteral("B_EESOP"),
                                           QStringLiteral("C_CSOP"), QStringLiteral("D_ERIS")};
inline const QString kRemarkType = QStringLiteral("REM");
inline constexpr int kRowsPerSection = 3;
inline constexpr int kRowsPerPage = 13;
// Pages the electronic filing takes; more are kept, with a warning.
inline constexpr int kEFilingPages = 5;

// The scheme's gain column of a section: EESOP, CSOP or ERIS, none for A_ESOP.
QString schemeGainColumn(const QString& section);

struct ShareGains {
  Money scheme;              // EESOP, CSOP or ERIS
  Money grossNotQualifying;  // GROSS_NQTE
  Money gross;               // GROSS_SOG
};

// The gains of a row of `section` from its prices and number of shares, each product cut (not
// rounded) to cents. Prices are taken as given: the screen rounds them to five decimals first,
// the import does not. Fails for an unknown section or a gain beyond what an amount holds.
template <int N>
Result<ShareGains> shareGains(const QString& section, Fixed<N> price, Fixed<N> atGrant,
                              Fixed<N> atExercise, Fixed<N> shares);

// A price or number of shares typed on the screen: plain decimal text, rounded half away from
// zero to five decimals; none for anything else.
std::optional<Scaled5> parseShareFigure(const QString& text);

struct ShareRow {
  qint64 incNo = 0;  // INC_NO
  QString empNo;
  int page = 1;  // GRPID
  QString type;  // a section, or REM
  QString rcbNo, companyName, shareType;
  QDate granted, exercised;            // DATE_SOG, DATE_ESO
  Scaled5 price, atGrant, atExercise;  // PRICE_SO, MKT_VAL_SOG, MKT_VAL_ESO
  Scaled5 shares;                      // NUM_SHARE_ACQ
  ShareGains gains;
  QString remark1, remark2;
};

// The employees the screen offers: the user's employees with the user's and the extra
// condition, less those last paid before the year or hired after it.
struct ShareEmployee {
  QString empNo, name;
};
enum class ShareOrder { EmpNo, EmpName };
Result<std::vector<ShareEmployee>> shareEmployees(const data::Database& db,
                                                  const session::YearContext& context,
                                                  ShareOrder order);

// The rows of one page and section (or the remark row) of an employee, in INC_NO order.
Result<std::vector<ShareRow>> pageRows(const data::Database& db,
                                       const session::YearContext& context, const QString& empNo,
                                       int page, const QString& type);

// The warning a page number above what the electronic filing takes brings, else nothing.
Findings pageFindings(const QString& empNo, int page);

// The registration number and name that new rows take: those of the group company chosen, when
// `groupCompany` and it is found, else those of the year's payroll parameters (blank without).
struct ShareGranter {
  QString rcbNo, name;
};
Result<ShareGranter> shareGranter(const data::Database& db, const session::YearContext& context,
                                  bool groupCompany);

// Adds the 13 rows of the page when the employee has no row on it; returns whether it did. With
// `populateRcb` the section rows take the registration number and name of the company, or of
// the group company chosen (when it is found).
Result<bool> newSharePage(data::Database& db, const session::YearContext& context,
                          const QString& empNo, int page, bool populateRcb);

// Stores an edited row (found by INC_NO) with its prices rounded to five decimals and its
// gains computed; refused with "Invalid Blank Share Type!" for shares without a plan type.
// Returns the row as stored.
Result<ShareRow> saveShareRow(data::Database& db, const session::YearContext& context,
                              ShareRow row);

// Deletes every row of the employee's page of the year; returns how many went.
Result<qint64> deleteSharePage(data::Database& db, const session::YearContext& context,
                               const QString& empNo, int page);

// Re-stores every share row of the year of the listed employees, as the screen's Save would:
// prices to five decimals, gains anew. A row Save would refuse is left as it is and reported.
struct ShareRecalc {
  int employees = 0;
  qint64 rows = 0;  // rows re-stored
  Findings refused;
};
Result<ShareRecalc> recalculateShares(data::Database& db, const session::YearContext& context,
                                      Progress& progress);

// The save checks over every stored row of the year of the user's employees: shares without a
// plan type (an error), pages above what the electronic filing takes (a warning, once a page).
Result<Findings> checkStoredShareOptions(const data::Database& db,
                                         const session::YearContext& context);

}  // namespace ye::records
