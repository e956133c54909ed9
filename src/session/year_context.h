#pragma once
// The working context of one login: company, year, user, rights and the conditions that
// restrict every employee list. Held by the main menu (or the command line) and read by every
// run.

#include "base/result.h"
#include "data/database.h"
#include "query/condition.h"

#include <QDate>
#include <QHash>
#include <QString>

namespace ye::session {

// The year of income this program is built for.
inline constexpr int kIncomeYear = 2014;

struct Rights {
  QString hideWage = QStringLiteral("N");
  QString viewData = QStringLiteral("N");
  QString audit = QStringLiteral("N");
  // The payroll's view-data right: the login may look at what it may see and run what only
  // concerns itself (its own computation, previews, printed reports), but change nothing shared.
  bool viewOnly() const { return viewData.trimmed().toUpper() == QLatin1String("T"); }
};

namespace rights_messages {
inline QString viewOnly(const QString& what) {
  return QStringLiteral("Your login may only view data: %1 needs the right to change data.")
      .arg(what);
}
}  // namespace rights_messages

struct YearContext {
  int year = kIncomeYear;
  QString yearText() const { return QString::number(year); }
  QString assessmentYear() const { return QString::number(year + 1); }
  QString firstPeriod() const { return yearText() + QStringLiteral("01"); }
  QString lastPeriod() const { return yearText() + QStringLiteral("12"); }
  QDate yearStart() const { return QDate(year, 1, 1); }
  QDate yearEnd() const { return QDate(year, 12, 31); }
  QString currentPeriod = QString::number(kIncomeYear) + QStringLiteral("12");

  // The company of the list (names files); the group company chosen within it, if any.
  QString companyCode;
  QString baseDir;  // the site's base directory, which holds the companies' folders
  QString companyName;
  QString groupCompany;

  QString user;              // as typed at login
  bool builtInUser = false;  // logged in as MASTER or SUPERMAS through their own passwords
  // The super-user logged in through his own password (a PASS user of that name is an
  // ordinary user).
  bool isSuperUser() const { return builtInUser && user == QLatin1String("SUPERMAS"); }
  Rights rights;
  QDate printDate = QDate::currentDate();
  int printerIndex = -1;  // -1: the system default
  QString tempDir;

  query::Condition userCondition;       // what the user may see
  query::Condition exclusionCondition;  // what the user must not see
  query::Condition selectionCondition;  // the named selection in force
  query::Condition groupCondition;      // the group company chosen
  QString selectionName = QStringLiteral("ALL");
  QString selectionDescription;

  // The extra condition: the named selection and the group company.
  query::Condition extraCondition() const {
    return query::Condition::all({selectionCondition, groupCondition});
  }
  // Every employee list: the user's condition, then the extra condition.
  query::Condition employeeCondition() const {
    return query::Condition::all({userCondition, extraCondition()});
  }
  // What the hide-wage right adds to the computation and its listings: "T" leaves out employees
  // whose wages are hidden (a missing mark hides nothing), "Q" applies the exclusion.
  query::Condition hideWageCondition() const;
};

// Refuses `what` (a run or a change of shared data, "the CPF recalculation") to a view-only login.
Status requireChangeRight(const YearContext& context, const QString& what);

// The start and end of the year by each pay group's calendar: the start of the group's first
// period and the end of its last, else 1 January and 31 December.
class PayGroupCalendar {
 public:
  static Result<PayGroupCalendar> load(const data::Database& db, const YearContext& context);
  QDate start(const QString& payGroup) const;
  QDate end(const QString& payGroup) const;

 private:
  QDate m_start, m_end;
  QHash<QString, QDate> m_starts, m_ends;
};

struct EmploymentDates {
  QString payGroup;
  QDate hired, lastPayment, terminated;
};

// Rule of the employee lists: out when last paid before the start or hired after the end.
bool belongsToYearA(const EmploymentDates& e, const PayGroupCalendar& calendar);
// Rule of the submissions, in order: hired after the end, out; last paid before the start, out;
// terminated by the end and paid after the start, in; terminated before the start, out; else in.
bool belongsToYearB(const EmploymentDates& e, const PayGroupCalendar& calendar);

}  // namespace ye::session
