#pragma once
// The employees a form or checking-report run prints: the user's computed IR8A rows (IR8AR)
// with their employee, within the range, the ticked employees, departments and cost centres,
// the user's and the extra condition, of the IR8A type asked, in the order asked. Every value is
// bound; the lists ticked become conditions of the condition tree.

#include "base/result.h"
#include "data/database.h"
#include "session/year_context.h"

#include <QString>
#include <QStringList>

namespace ye::reports {

// Caption of the preview window of the IR8A forms and checking reports.
inline const QString kIr8aReportCaption = QStringLiteral("IR8A Report");

namespace form_messages {
inline const QString kInvalidRange = QStringLiteral("Invalid Employee No# range !");
}

// "Sorted  By" of the print dialog, in its order.
enum class FormSort { EmpNo, Name, Department, Category, Nric, TaxRef, CostCentre, Section };

// Which IR8AR rows print: the current year's ("C"), the supplementary ones of last year ("L"),
// or both.
enum class FormTypes { Current, Supplementary, Both };

struct FormSelection {
  QString fromEmp, toEmp;  // both empty: every employee of the user
  FormSort sort = FormSort::EmpNo;
  QStringList employees, departments, costCentres;  // ticked rows; empty: no restriction
  FormTypes types = FormTypes::Current;
  bool formE = false;         // Form E: grouped by company and department (or by type) first
  bool multiCompany = false;  // the database holds a group of companies
};

// Whether the company is a group of companies (its PAYPARA2 holds any row).
Result<bool> severalCompanies(const data::Database& db);

// "Invalid Employee No# range !" when the last number sorts before the first.
Status checkRange(const FormSelection& selection);

// The selection's conditions on EMPLOYEE (" AND ..."): the range, the user's and the extra
// condition, and the ticked employees, departments and cost centres; their values go to
// `params`.
QString employeeConditions(const data::Database& db, const session::YearContext& context,
                           const FormSelection& selection, data::Params& params);
// The ORDER BY columns of a sort choice, ending with the employee number.
QString formOrder(FormSort sort);

struct FormQuery {
  QString sql;
  data::Params params;
};

// SELECT `columns` FROM EMPLOYEE, IR8AR, EMPSERV with the selection's conditions and order.
// `columns` is program text (column names of those tables), never user input.
FormQuery formQuery(const data::Database& db, const session::YearContext& context,
                    const FormSelection& selection, const QString& columns);
// The print dialog's "Print Current Year IR8A Forms Only ?" as the stationery prints read it:
// ticked, the current year's rows only; unticked, both years'. The IR8A form reads it the other
// way round, and the dialog's selection carries that reading; this turns it. Supplementary-only
// stays as it is.
FormSelection currentYearOnlyAsTicked(FormSelection selection);

// SELECT COUNT(*) AS N over the rows formQuery gives.
FormQuery formCountQuery(const data::Database& db, const session::YearContext& context,
                         const FormSelection& selection);

}  // namespace ye::reports
