/*
 * Lists the employees who belong to the payroll year and reads the code and allowance tables that
 * go with them. open() comes first: it loads the pay group calendar and the site setting, and the
 * employee queries then test their rows against that calendar in C++, after SQL has done its part.
 * The calendar is fixed at opening while the conditions are read from the context at each call, so
 * a newly chosen selection shows in the next list but a change of year needs a new open().
 */
#include "session/employee_selection.h"

#include "session/login.h"

namespace ye {

using data::Row;

Result<EmployeeSelection> EmployeeSelection::open(const data::Database& db,
                                                  const session::YearContext& context,
                                                  Progress& progress) {
  namespace m = employee_selection_messages;
  // Opening takes a moment only; a request to stop is left to the screen that follows.
  progress.show(3, m::kOpeningGroups);
  auto calendar = session::PayGroupCalendar::load(db, context);
  if (!calendar) return calendar.error();
  (void)progress.step();
  progress.message(m::kOpeningEmployees);
  auto custom = customSetting(db, QStringLiteral("CUSTOMID1"), QStringLiteral("VORTAIN"));
  if (!custom) return custom.error();
  (void)progress.step();
  // The codes are read once the caller names their category.
  progress.message(m::kOpeningCodes);
  (void)progress.step();
  progress.close();
  // The stored value must itself read VORTAIN, apart from outer spaces; a missing setting arrives
  // as empty text and leaves employeeTable() unrestricted.
  return EmployeeSelection(db, context, std::move(*calendar),
                           custom->trimmed() == QLatin1String("VORTAIN"));
}

// Both lists come through here. The inner join with EMPSERV keeps only employees the user has a
// row for. appendTo() is handed params along with the dialect, so sql has to be built before
// forEach() takes them.
Status EmployeeSelection::userList(const query::Condition& condition, const QString& orderBy,
                                   const std::function<void(EmployeeListRow&&)>& keep) const {
  data::Params params{{QStringLiteral("USERID"), m_context->user}};
  const QString sql =
      QStringLiteral(
          "SELECT EMPLOYEE.EMP_NO, EMPLOYEE.EMP_NAME, EMPLOYEE.PAY_GROUP, EMPLOYEE.NEW_IC, "
          "EMPLOYEE.HIRED_DATE, EMPLOYEE.LAST_PAYMENT_DATE, EMPLOYEE.TERMINATION_DATE "
          "FROM EMPLOYEE, EMPSERV WHERE EMPLOYEE.EMP_NO = EMPSERV.EMP_NO "
          "AND EMPSERV.USERID = :USERID") +
      condition.appendTo(m_db->dialect(), params) + QStringLiteral(" ORDER BY ") + orderBy;
  return m_db->forEach(sql, params, [&](const Row& r) {
    EmployeeListRow e{r.text(u"EMP_NO"),          r.text(u"EMP_NAME"),
                      r.text(u"PAY_GROUP"),       r.text(u"NEW_IC"),
                      r.date(u"HIRED_DATE"),      r.date(u"LAST_PAYMENT_DATE"),
                      r.date(u"TERMINATION_DATE")};
    // An employee outside the year is skipped, yet true is still returned so that the reading goes
    // on.
    if (session::belongsToYearA({e.payGroup, e.hired, e.lastPayment, e.terminated}, m_calendar))
      keep(std::move(e));
    return true;
  });
}

Result<std::vector<EmployeeListRow>> EmployeeSelection::selectionList(Order order) const {
  // The number follows the name so that two employees of one name keep one order.
  const QString orderBy = order == Order::EmpName
                              ? QStringLiteral("EMPLOYEE.EMP_NAME, EMPLOYEE.EMP_NO")
                              : QStringLiteral("EMPLOYEE.EMP_NO");
  std::vector<EmployeeListRow> out;
  // Only the user's own condition applies, so a named selection or group company does not shorten
  // this list as it does markedList().
  Status s = userList(m_context->userCondition, orderBy,
                      [&](EmployeeListRow&& e) { out.push_back(std::move(e)); });
  if (!s) return s.error();
  return out;
}

Result<std::vector<MarkedEmployee>> EmployeeSelection::markedList() const {
  std::vector<MarkedEmployee> out;
  Status s = userList(m_context->employeeCondition(), QStringLiteral("EMPLOYEE.EMP_NO"),
                      [&](EmployeeListRow&& e) { out.push_back({std::move(e)}); });
  if (!s) return s.error();
  return out;
}

Status EmployeeSelection::employeeTable(const std::function<bool(const Row&)>& onRow) const {
  data::Params params{{QStringLiteral("USERID"), m_context->user}};
  // The user ID stands in the ON clause, so an employee without an EMPSERV row for this user still
  // comes out; in WHERE it would drop him.
  QString sql = QStringLiteral(
      "SELECT EMPLOYEE.* FROM EMPLOYEE LEFT JOIN EMPSERV ON EMPSERV.EMP_NO = EMPLOYEE.EMP_NO "
      "AND EMPSERV.USERID = :USERID WHERE EMPLOYEE.EMP_NO IS NOT NULL");
  if (m_siteRestricted) sql += m_context->userCondition.appendTo(m_db->dialect(), params);
  sql += QStringLiteral(" ORDER BY EMPLOYEE.EMP_NO");
  return m_db->forEach(sql, params, [&](const Row& r) {
    const session::EmploymentDates e{r.text(u"PAY_GROUP"), r.date(u"HIRED_DATE"),
                                     r.date(u"LAST_PAYMENT_DATE"), r.date(u"TERMINATION_DATE")};
    // An employee outside the year gives true without reaching onRow; for the others the caller's
    // own answer goes back to forEach().
    return !session::belongsToYearA(e, m_calendar) || onRow(r);
  });
}

Result<data::Rows> EmployeeSelection::codes(const QString& category) const {
  return m_db->select(QStringLiteral("SELECT * FROM CODE WHERE CATEGORY = :CATEGORY ORDER BY CODE"),
                      {{QStringLiteral("CATEGORY"), category}});
}

Result<data::Rows> EmployeeSelection::allowances() const {
  return m_db->select(QStringLiteral("SELECT * FROM ALLOWNCE WHERE %1 = :YEAR ORDER BY ALLOW_CODE")
                          .arg(data::Dialect::quote("YEAR")),
                      {{QStringLiteral("YEAR"), m_context->yearText()}});
}

Result<std::vector<EmployeeListRow>> userEmployees(const data::Database& db,
                                                   const session::YearContext& context) {
  NullProgress quiet;
  auto selection = EmployeeSelection::open(db, context, quiet);
  if (!selection) return selection.error();
  auto marked = selection->markedList();
  if (!marked) return marked.error();
  // Copying into the base type drops the selected flag.
  return std::vector<EmployeeListRow>(marked->begin(), marked->end());
}

Result<int> countUserEmployees(const data::Database& db, const session::YearContext& context) {
  // The list is read in full because the calendar test runs in C++; a COUNT in SQL would include
  // employees outside the year.
  auto rows = userEmployees(db, context);
  if (!rows) return rows.error();
  return static_cast<int>(rows->size());
}

}  // namespace ye
