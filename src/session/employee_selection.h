#pragma once
// The employees a screen offers for the year: the range pickers' list of the user's employees,
// the list the user marks employees in, and the tables that go with them. An employee belongs to
// the year by his pay group's calendar: out when last paid before the group's first period
// starts, or hired after its last period ends.

#include "base/progress.h"
#include "base/result.h"
#include "data/database.h"
#include "session/year_context.h"

#include <QDate>
#include <QString>

#include <functional>
#include <vector>

namespace ye {

namespace employee_selection_messages {
inline const QString kOpeningGroups =
    QStringLiteral("Opening File wwTableGroup in progress, please wait !");
inline const QString kOpeningEmployees =
    QStringLiteral("Opening File wwTableEmp in progress, please wait !");
inline const QString kOpeningCodes =
    QStringLiteral("Opening File wwTableCode in progress, please wait !");
}  // namespace employee_selection_messages

struct EmployeeListRow {
  QString empNo, name, payGroup, newIc;
  QDate hired, lastPayment, terminated;
};

// A row of the list the user marks employees in; the screen sets `selected`.
struct MarkedEmployee : EmployeeListRow {
  bool selected = false;
};

class EmployeeSelection {
 public:
  enum class Order { EmpNo, EmpName };

  // Reads the pay groups' calendar of the year and the site setting that shapes the employee
  // table, telling `progress` each of the three steps; closes it at the end. The database and
  // the context must outlive the selection.
  static Result<EmployeeSelection> open(const data::Database& db,
                                        const session::YearContext& context, Progress& progress);

  // The range pickers' list: the user's employees with the user's condition, in the order asked.
  Result<std::vector<EmployeeListRow>> selectionList(Order order) const;
  // The user's employees with the user's condition and the extra condition (the named selection
  // and the group company), in EMP_NO order, none of them marked yet.
  Result<std::vector<MarkedEmployee>> markedList() const;
  // Every EMPLOYEE column of the employees of the year. A site with the "CUSTOMID1" / "VORTAIN"
  // setting also applies the user's condition (it names the working set's columns too, so the
  // user's EMPSERV rows are joined where there are any).
  Status employeeTable(const std::function<bool(const data::Row&)>& onRow) const;
  // The CODE rows of one category, in code order.
  Result<data::Rows> codes(const QString& category) const;
  // The ALLOWNCE rows of the year, in allowance-code order.
  Result<data::Rows> allowances() const;

 private:
  EmployeeSelection(const data::Database& db, const session::YearContext& context,
                    session::PayGroupCalendar calendar, bool siteRestricted)
      : m_db(&db),
        m_context(&context),
        m_calendar(std::move(calendar)),
        m_siteRestricted(siteRestricted) {}

  // The user's employees of the year under `condition`, in the order of `orderBy`.
  Status userList(const query::Condition& condition, const QString& orderBy,
                  const std::function<void(EmployeeListRow&&)>& keep) const;

  const data::Database* m_db;
  const session::YearContext* m_context;
  session::PayGroupCalendar m_calendar;
  bool m_siteRestricted;
};

// The marked list as the main menu, the quick search and the command line show it.
Result<std::vector<EmployeeListRow>> userEmployees(const data::Database& db,
                                                   const session::YearContext& context);

// "Emp Size : " of the main menu.
Result<int> countUserEmployees(const data::Database& db, const session::YearContext& context);

}  // namespace ye
