/*
 * Lists the employees whose fund class a user may look at, and sets an employee's actual class.
 * The choices come from the FW_LEVY rows of a year; setActualClass() reads them afresh, checks the
 * code against them and then writes EMPLOYEE.CATEGORY. FUND_LEVY is read here but not changed.
 */
#include "compute/fund_class.h"

#include "data/table_io.h"

namespace ye::compute {

Result<std::vector<FundClassEmployee>> fundClassEmployees(const data::Database& db,
                                                          const session::YearContext& context) {
  std::vector<FundClassEmployee> out;
  data::Params params{{QStringLiteral("DATE1"), context.yearStart()},
                      {QStringLiteral("USERID"), context.user}};
  // The join to EMPSERV limits the list to employees assigned to this user, and those who left
  // before the year began are dropped. The user's own condition extends the WHERE clause, so it
  // has to come before ORDER BY.
  const QString sql =
      QStringLiteral(
          "SELECT EMPLOYEE.EMP_NO, EMPLOYEE.EMP_NAME, EMPLOYEE.HIRED_DATE, "
          "EMPLOYEE.TERMINATION_DATE, EMPLOYEE.FUND_LEVY, EMPLOYEE.CATEGORY "
          "FROM EMPLOYEE, EMPSERV WHERE EMPSERV.EMP_NO = EMPLOYEE.EMP_NO "
          "AND EMPSERV.USERID = :USERID "
          "AND (EMPLOYEE.TERMINATION_DATE >= :DATE1 OR EMPLOYEE.TERMINATION_DATE IS NULL) "
          "AND EMPLOYEE.FUND_LEVY IN ('CLASS1', 'PR', 'PR_ER', 'VOL1', 'VOL2', 'VOL3', 'VOL4', "
          "'VOL5', 'COW', 'CSM', 'NPE', 'PENSION')") +
      context.userCondition.appendTo(db.dialect(), params) +
      QStringLiteral(" ORDER BY EMPLOYEE.EMP_NO");
  Status s = db.forEach(sql, params, [&](const data::Row& r) {
    out.push_back({r.text(u"EMP_NO"), r.text(u"EMP_NAME"), r.date(u"HIRED_DATE"),
                   r.date(u"TERMINATION_DATE"), r.text(u"FUND_LEVY"), r.text(u"CATEGORY")});
    return true;
  });
  // A failed read returns the error and drops the rows gathered so far.
  if (!s) return s.error();
  return out;
}

// DISTINCT covers the three columns together, so a code with two descriptions is listed twice.
// DESC and YEAR are quoted because they can be SQL keywords.
Result<std::vector<FundClass>> fundClasses(const data::Database& db, int year) {
  std::vector<FundClass> out;
  Status s =
      db.forEach(QStringLiteral("SELECT DISTINCT CLASS, %1, CATEGORY FROM FW_LEVY WHERE %2 = :YEAR "
                                "ORDER BY CLASS")
                     .arg(data::Dialect::quote("DESC"), data::Dialect::quote("YEAR")),
                 {{QStringLiteral("YEAR"), QString::number(year)}}, [&](const data::Row& r) {
                   out.push_back({r.text(u"CLASS"), r.text(u"DESC"), r.text(u"CATEGORY")});
                   return true;
                 });
  if (!s) return s.error();
  return out;
}

bool isChoosableClass(const std::vector<FundClass>& classes, const QString& code) {
  // A blank code counts as a choice, which lets setActualClass() empty the field.
  if (code.trimmed().isEmpty()) return true;
  for (const FundClass& c : classes)
    if (c.code == code) return true;
  return false;
}

Status setActualClass(data::Database& db, int year, const QString& empNo, const QString& code) {
  auto classes = fundClasses(db, year);
  if (!classes) return classes.error();
  // Checked before the update, so a refused code leaves the employee's row as it was.
  if (!isChoosableClass(*classes, code)) return fail(fund_class_messages::kInvalidClass);
  auto changed =
      data::updateRows(db, QStringLiteral("EMPLOYEE"), {{QStringLiteral("EMP_NO"), empNo}},
                       {{QStringLiteral("CATEGORY"), code.trimmed()}});
  if (!changed) return changed.error();
  return {};
}

}  // namespace ye::compute
