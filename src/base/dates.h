#pragma once
// Calendar dates as the program reads and shows them: "DD/MM/YYYY" on screens and in files.

#include <QDate>
#include <QString>
#include <QStringView>

namespace ye {

[[nodiscard]] bool isLeapYear(int year);
// 28..31, or 0 when month is not 1..12.
[[nodiscard]] int daysInMonth(int year, int month);
// "DD/MM/YYYY" or "YYYY-MM-DD", exactly that many digits; anything else, or a day that does
// not exist (31/02/2014), gives an invalid QDate.
[[nodiscard]] QDate parseDate(QStringView text);
// "DD/MM/YYYY"; empty for an invalid date.
[[nodiscard]] QString formatDate(QDate date);

}  // namespace ye
