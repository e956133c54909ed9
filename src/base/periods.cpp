/*
 * Checks, builds and steps YYYYMM periods, with split() as the one parser behind them. Text that
 * is not six digits becomes year 0 and month 0, which isPeriod() rejects, so no separate error is
 * needed.
 */
#include "base/periods.h"

#include <algorithm>

namespace ye {

namespace {

struct YearMonth {
  int year = 0;
  int month = 0;
};

// The year and month of a period; both 0 when it is not six ASCII digits.
YearMonth split(QStringView period) {
  // QChar::isDigit() would also accept digits of other scripts.
  const bool digits = period.size() == 6 && std::all_of(period.begin(), period.end(), [](QChar c) {
                        return c >= u'0' && c <= u'9';
                      });
  if (!digits) return {};
  return {period.first(4).toInt(), period.sliced(4).toInt()};
}

}  // namespace

bool isPeriod(QStringView period) {
  const YearMonth ym = split(period);
  return ym.year >= 1 && ym.month >= 1 && ym.month <= 12;
}

// Pads but does not check: 2015 and 1 give "201501".
QString periodOf(int year, int month) {
  return QStringLiteral("%1%2").arg(year, 4, 10, QChar(u'0')).arg(month, 2, 10, QChar(u'0'));
}

QString nextPeriod(QStringView period) {
  if (!isPeriod(period)) return {};
  const YearMonth ym = split(period);
  if (ym.month < 12) return periodOf(ym.year, ym.month + 1);
  // "999912" has no successor of six digits.
  if (ym.year == 9999) return {};
  return periodOf(ym.year + 1, 1);
}

}  // namespace ye
