#pragma once
// Pay periods, "YYYYMM", as the payroll tables key their monthly rows.

#include <QString>
#include <QStringView>

namespace ye {

// Six digits with a month of 01..12 and a year from 0001.
[[nodiscard]] bool isPeriod(QStringView period);
[[nodiscard]] QString periodOf(int year, int month);
// The following month ("201412" -> "201501"); empty when period is not a period or is the
// last one that fits.
[[nodiscard]] QString nextPeriod(QStringView period);

}  // namespace ye
