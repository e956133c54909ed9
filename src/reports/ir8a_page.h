#pragma once
// The printed IR8A form: one A4 page per computed IR8A row of the user (IR8AR), with the
// employee's particulars, the income items a) to e), the deductions and the employer's
// declaration. Every text of the page, fixed or not, is worked out per row by ir8aPageTexts, so
// that the "NA" and strike-out rules are one function; the report itself only places the texts.

#include "data/database.h"
#include "reports/form_selection.h"
#include "reports/layout.h"
#include "session/year_context.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QString>

#include <map>
#include <optional>

namespace ye::reports {

// The options of the print dialog that change the page.
struct Ir8aPageOptions {
  bool ir8e = true;              // "To print  IR8E Heading  ?": the IR8E wording
  bool employeeNumber = false;   // "Print Employee Number on IR8A Form ?"
  bool noServiceYears = false;   // "Do not Print the Service Years?"
  bool postalCode = false;       // "Print (POSTAL CODE )  ?"
  bool noRoundDown = false;      // "Do not round down to the nearest dollar in the IR8A Report? "
  bool designatedFund = false;   // "Name of CPF Fund": the designated fund instead of the CPF
  bool removeStatement = false;  // "Remove the \"Signature not required\" statement?"
  bool electronic = false;       // the wording of the generated documents
  bool customised = false;       // "Print Customised EA Form?": the page under a header band
  bool department = false;       // "Print Department?": the department in that band
};

// What every page of a run shares: the employer, the year's parameters and the code lists.
struct Ir8aPageContext {
  int year = 0;  // of income
  QDate printDate;
  QString employerName, employerTaxRef, employerAddr1, employerAddr2, employerAddr3, employerPostal,
      employerTel;
  QString commPeriod1, commPeriod2, commPayment, authorisedPerson, designation;
  QString taxBorne;  // IR8APARA INCOME_TAX: the company's usual answer on tax borne
  QDate directorApproval;
  QDate bonusDeclared,
      bonusDeclaredLastYear;  // when this year's and last year's bonus was declared
  QHash<QString, QString> nationalities, occupations, departments;  // CODE 'NAT', 'OCU', 'DEP'
  QHash<QString, QString> banks;                                    // "BANK_ID|BRANCH" -> BANK_NAME
  QHash<QString, QDate> linkedHired;    // EMPMERGE hire dates by employee
  std::map<QString, data::Row> irdx8a;  // the year's IRDX8A rows by employee
  QStringList warnings;                 // "Company Year not found!" and the like; the run goes on
};

// Reads the employer (the chosen group company's PAYPARA2 row in a group, else PAYPARA1), the
// parameters and the code lists of the year.
Result<Ir8aPageContext> loadIr8aPageContext(const data::Database& db,
                                            const session::YearContext& context);

// Rules the printed forms share, over a row as ir8aPageColumns reads it.
// The employee's tax reference as the forms print it, and whether he is known by his NRIC.
std::pair<QString, bool> ir8aTaxReference(const data::Row& row);
// The name of the bank his salary goes to (a branch-less bank matches a branch-less employee).
QString ir8aBankName(const data::Row& row, const Ir8aPageContext& page);
// The date of commencement (from his linked record when he has one), blank when it falls after
// 1968 in another year than the income year.
QString ir8aCommencement(const data::Row& row, const Ir8aPageContext& page);
// When the bonus was declared: last year's declaration for a supplementary form; for this
// year's, the director's approval of the employee (`irdx8a`, when he has a row), else the
// company's declaration. None without a bonus.
QDate ir8aBonusDeclared(const data::Row& row, const data::Row* irdx8a, const Ir8aPageContext& page);
// The date of cessation, printed only when his last pay (else the cessation) is in the year.
QString ir8aCessation(const data::Row& row, const Ir8aPageContext& page);

// The texts of one page, by item name, and the labels struck out.
struct Ir8aPageTexts {
  QHash<QString, QString> text;
  QSet<QString> struck;
  QString operator[](const QString& name) const { return text.value(name); }
};

// The columns a page reads from EMPLOYEE, EMPSERV and IR8AR (for formQuery).
const QString& ir8aPageColumns();

Ir8aPageTexts ir8aPageTexts(const data::Row& row, const Ir8aPageContext& page,
                            const Ir8aPageOptions& options);

// The report: one page per row of `rows` (rows as ir8aPageColumns reads them), with the form's
// ruled boxes; the customised page carries the header band above them.
Report ir8aPageReport(bool customised = false);
std::shared_ptr<DataSource> ir8aPageSource(std::shared_ptr<const DataSource> rows,
                                           Ir8aPageContext page, Ir8aPageOptions options);

// The print run: the selection's IR8AR rows, one page each, in the order asked. The rows are
// read when the report is laid out. A missing parameter row of the year goes to `warnings` and
// the pages print without what it holds.
Result<ReportRun> ir8aPageRun(const data::Database& db, const session::YearContext& context,
                              const FormSelection& selection, const Ir8aPageOptions& options,
                              QStringList* warnings = nullptr);

}  // namespace ye::reports
