/*
 * Runs one query that joins EMPLOYEE to EMPSERV for the context's user and year, and copies each
 * result row into a list row. The count is the size of that same list, so the two cannot differ in
 * whom they include. A database error ends either function and reaches the caller through the
 * Result.
 */
#include "app/employees.h"

namespace ye {

Result<std::vector<EmployeeListRow>> userEmployees(const data::Database& db,
                                                   const data::YearContext& context) {
  data::Params params{{QStringLiteral("USERID"), context.user},
                      {QStringLiteral("STARTDATE"), context.yearStart()},
                      {QStringLiteral("ENDDATE"), context.yearEnd()}};
  // A NULL payment or hire date passes its test. The context's condition must come before ORDER
  // BY, and appendTo is handed params too, so forEach runs only after the text is built.
  const QString sql =
      QStringLiteral(
          "SELECT EMPLOYEE.EMP_NO, EMPLOYEE.EMP_NAME, EMPLOYEE.PAY_GROUP, EMPLOYEE.NEW_IC, "
          "EMPLOYEE.HIRED_DATE, EMPLOYEE.LAST_PAYMENT_DATE, EMPLOYEE.TERMINATION_DATE "
          "FROM EMPLOYEE, EMPSERV WHERE EMPLOYEE.EMP_NO = EMPSERV.EMP_NO "
          "AND EMPSERV.USERID = :USERID "
          "AND (EMPLOYEE.LAST_PAYMENT_DATE IS NULL OR EMPLOYEE.LAST_PAYMENT_DATE >= :STARTDATE) "
          "AND (EMPLOYEE.HIRED_DATE IS NULL OR EMPLOYEE.HIRED_DATE <= :ENDDATE)") +
      context.employeeCondition().appendTo(db.dialect(), params) +
      QStringLiteral(" ORDER BY EMPLOYEE.EMP_NO");
  std::vector<EmployeeListRow> out;
  Status s = db.forEach(sql, params, [&](const data::Row& r) {
    out.push_back({r.text(u"EMP_NO"), r.text(u"EMP_NAME"), r.text(u"PAY_GROUP"), r.text(u"NEW_IC"),
                   r.date(u"HIRED_DATE"), r.date(u"LAST_PAYMENT_DATE"),
                   r.date(u"TERMINATION_DATE")});
    return true;
  });
  // Rows collected before a failure are dropped.
  if (!s) return s.error();
  return out;
}

Result<int> countUserEmployees(const data::Database& db, const data::YearContext& context) {
  auto rows = userEmployees(db, context);
  if (!rows) return rows.error();
  return static_cast<int>(rows->size());
}

}  // namespace ye
