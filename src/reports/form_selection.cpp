/*
 * Builds the SQL text and bound parameters that select and order the employees' IR8AR rows. The
 * count and the row query both go through unordered(), so the same selection covers the same rows
 * in each; formQuery() then adds the order. Text and parameters grow together and must travel as a
 * pair, since each placeholder appended has its value put in the same params. The query builders
 * do not call checkRange(); that is left to the caller.
 */
#include "reports/form_selection.h"

#include "query/condition.h"

namespace ye::reports {

namespace {

// One of the listed values in TABLE.COLUMN; no restriction for an empty list.
query::Condition oneOf(const QString& column, const QStringList& values) {
  std::vector<query::Condition> parts;
  for (const QString& v : values) {
    auto c = query::Condition::compare(QStringLiteral("EMPLOYEE"), column, query::Op::Eq, v);
    if (c) parts.push_back(*c);
  }
  return parts.empty() ? query::Condition() : query::Condition::any(std::move(parts));
}

}  // namespace

// The closing EMP_NO breaks ties, so employees who share a name or department print in a
// repeatable order.
QString formOrder(FormSort sort) {
  switch (sort) {
    case FormSort::EmpNo:
      return QStringLiteral("EMPLOYEE.EMP_NO");
    case FormSort::Name:
      return QStringLiteral("EMPLOYEE.EMP_NAME, EMPLOYEE.EMP_NO");
    case FormSort::Department:
      return QStringLiteral("EMPLOYEE.DEPARTMENT_CODE, EMPLOYEE.EMP_NAME, EMPLOYEE.EMP_NO");
    case FormSort::Category:
      return QStringLiteral("EMPLOYEE.CATEGORY_CODE, EMPLOYEE.EMP_NAME, EMPLOYEE.EMP_NO");
    case FormSort::Nric:
      return QStringLiteral("EMPLOYEE.NEW_IC, EMPLOYEE.EMP_NO");
    case FormSort::TaxRef:
      return QStringLiteral("EMPLOYEE.INCOME_TAX_AC_NO, EMPLOYEE.EMP_NO");
    case FormSort::CostCentre:
      return QStringLiteral("EMPLOYEE.COST_CENTRE_CODE, EMPLOYEE.EMP_NAME, EMPLOYEE.EMP_NO");
    case FormSort::Section:
      return QStringLiteral("EMPLOYEE.SECTION_CODE, EMPLOYEE.EMP_NAME, EMPLOYEE.EMP_NO");
  }
  return QStringLiteral("EMPLOYEE.EMP_NO");
}

Result<bool> severalCompanies(const data::Database& db) {
  auto row = db.selectOne(QStringLiteral("SELECT COUNT(*) AS N FROM PAYPARA2"));
  if (!row) return row.error();
  // Two things are tested: a successful result may still hold no row, and that counts as no
  // companies.
  return *row && (*row)->integer(u"N") > 0;
}

Status checkRange(const FormSelection& selection) {
  // Compares as text, not as numbers: "10" sorts before "9", so a range from 9 to 10 is refused. A
  // range open at either end passes.
  if (!selection.fromEmp.isEmpty() && !selection.toEmp.isEmpty() &&
      selection.toEmp < selection.fromEmp)
    return fail(form_messages::kInvalidRange);
  return {};
}

QString employeeConditions(const data::Database& db, const session::YearContext& context,
                           const FormSelection& selection, data::Params& params) {
  QString sql;
  if (!selection.fromEmp.isEmpty()) {
    sql += QStringLiteral(" AND EMPLOYEE.EMP_NO >= :EMPNO1");
    params.insert(QStringLiteral("EMPNO1"), selection.fromEmp);
  }
  if (!selection.toEmp.isEmpty()) {
    sql += QStringLiteral(" AND EMPLOYEE.EMP_NO <= :EMPNO2");
    params.insert(QStringLiteral("EMPNO2"), selection.toEmp);
  }
  const query::Condition ticked =
      query::Condition::all({oneOf(QStringLiteral("EMP_NO"), selection.employees),
                             oneOf(QStringLiteral("DEPARTMENT_CODE"), selection.departments),
                             oneOf(QStringLiteral("COST_CENTRE_CODE"), selection.costCentres)});
  // Both conditions write to the same params, so each passes its own tag.
  sql += context.employeeCondition().appendTo(db.dialect(), params, QStringLiteral("EC"));
  sql += ticked.appendTo(db.dialect(), params, QStringLiteral("TK"));
  return sql;
}

namespace {

// The statement without its order.
FormQuery unordered(const data::Database& db, const session::YearContext& context,
                    const FormSelection& selection, const QString& columns) {
  FormQuery q;
  q.params.insert(QStringLiteral("USERID"), context.user);
  // WHERE 1 = 1 lets every later condition be appended as " AND ..." without asking whether it is
  // the first. USERID limits both joined tables to this user's rows.
  q.sql = QStringLiteral(
              "SELECT %1 FROM EMPLOYEE JOIN EMPSERV ON EMPSERV.EMP_NO = EMPLOYEE.EMP_NO AND "
              "EMPSERV.USERID = :USERID JOIN IR8AR ON IR8AR.EMPCODE = EMPLOYEE.EMP_NO AND "
              "IR8AR.USERID = :USERID WHERE 1 = 1")
              .arg(columns);
  q.sql += employeeConditions(db, context, selection, q.params);
  // Form E takes rows of both types, whatever selection.types says.
  if (!selection.formE) {
    if (selection.types == FormTypes::Current)
      q.sql += QStringLiteral(" AND IR8AR.TYPE = 'C'");
    else if (selection.types == FormTypes::Supplementary)
      q.sql += QStringLiteral(" AND IR8AR.TYPE = 'L'");
  }
  return q;
}

}  // namespace

// Swaps Current and Both, so a second call undoes the first; apply it once per selection.
FormSelection currentYearOnlyAsTicked(FormSelection selection) {
  if (selection.types == FormTypes::Both)
    selection.types = FormTypes::Current;
  else if (selection.types == FormTypes::Current)
    selection.types = FormTypes::Both;
  return selection;
}

FormQuery formCountQuery(const data::Database& db, const session::YearContext& context,
                         const FormSelection& selection) {
  return unordered(db, context, selection, QStringLiteral("COUNT(*) AS N"));
}

FormQuery formQuery(const data::Database& db, const session::YearContext& context,
                    const FormSelection& selection, const QString& columns) {
  FormQuery q = unordered(db, context, selection, columns);
  QString order;
  if (selection.formE)
    order = selection.multiCompany
                ? QStringLiteral("EMPLOYEE.COMPANY_CODE, EMPLOYEE.DEPARTMENT_CODE, ")
                : QStringLiteral("IR8AR.TYPE, ");
  // The closing TYPE puts an employee's current row (C) before the supplementary one (L).
  q.sql += QStringLiteral(" ORDER BY ") + order + formOrder(selection.sort) +
           QStringLiteral(", IR8AR.TYPE");
  return q;
}

}  // namespace ye::reports
