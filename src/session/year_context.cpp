/*
 * Turns the login's context into decisions about employees: which wages to leave out, who belongs
 * to the year and whether a change is allowed. The calendar is loaded once from PGRP_TRX and then
 * answers from memory, so both membership rules can run per employee without further queries.
 */
#include "session/year_context.h"

namespace ye::session {

query::Condition YearContext::hideWageCondition() const {
  const QString right = rights.hideWage.trimmed().toUpper();
  if (right == QLatin1String("T")) {
    auto c = query::Condition::compare(QStringLiteral("EMPLOYEE"), QStringLiteral("HIDE_WAGE"),
                                       query::Op::Ne, QStringLiteral("T"));
    return c ? *c : query::Condition();
  }
  if (right == QLatin1String("Q")) return exclusionCondition;
  return {};
}

// For 2014 the periods read are 201401 and 201412. A group enters a map just when its date is
// valid; otherwise start() and end() fall back to the calendar year.
Result<PayGroupCalendar> PayGroupCalendar::load(const data::Database& db,
                                                const YearContext& context) {
  PayGroupCalendar cal;
  cal.m_start = context.yearStart();
  cal.m_end = context.yearEnd();
  auto rows =
      db.select(QStringLiteral("SELECT PAY_GROUP, PERIOD, START_DATE, END_DATE FROM PGRP_TRX "
                               "WHERE PERIOD = :FIRST OR PERIOD = :LAST"),
                {{QStringLiteral("FIRST"), context.firstPeriod()},
                 {QStringLiteral("LAST"), context.lastPeriod()}});
  if (!rows) return rows.error();
  for (const data::Row& r : *rows) {
    const QString group = r.text(u"PAY_GROUP");
    if (r.text(u"PERIOD") == context.firstPeriod() && r.date(u"START_DATE").isValid())
      cal.m_starts.insert(group, r.date(u"START_DATE"));
    if (r.text(u"PERIOD") == context.lastPeriod() && r.date(u"END_DATE").isValid())
      cal.m_ends.insert(group, r.date(u"END_DATE"));
  }
  return cal;
}

QDate PayGroupCalendar::start(const QString& payGroup) const {
  return m_starts.value(payGroup, m_start);
}

QDate PayGroupCalendar::end(const QString& payGroup) const { return m_ends.value(payGroup, m_end); }

// A missing date excludes nobody, and both limits are inclusive: last paid on the start day is
// still in.
bool belongsToYearA(const EmploymentDates& e, const PayGroupCalendar& calendar) {
  const QDate start = calendar.start(e.payGroup), end = calendar.end(e.payGroup);
  if (e.lastPayment.isValid() && e.lastPayment < start) return false;
  if (e.hired.isValid() && e.hired > end) return false;
  return true;
}

// The order matters. With a year from 1 January 2014, someone terminated on 15 December 2013 but
// paid on 10 January 2014 is kept by the third test, before the fourth would drop him. Paid on 1
// January itself, he is out.
bool belongsToYearB(const EmploymentDates& e, const PayGroupCalendar& calendar) {
  const QDate start = calendar.start(e.payGroup), end = calendar.end(e.payGroup);
  if (e.hired.isValid() && e.hired > end) return false;
  if (e.lastPayment.isValid() && e.lastPayment < start) return false;
  if (e.terminated.isValid() && e.terminated <= end && e.lastPayment.isValid() &&
      e.lastPayment > start)
    return true;
  if (e.terminated.isValid() && e.terminated < start) return false;
  return true;
}

Status requireChangeRight(const YearContext& context, const QString& what) {
  if (context.rights.viewOnly()) return fail(rights_messages::viewOnly(what));
  return {};
}

}  // namespace ye::session
