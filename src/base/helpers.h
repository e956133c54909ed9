#pragma once
// Small shared helpers: rounding of stored doubles, dates, pay periods, fixed-width text and
// the comma split of import lines. Text positions count from 1, as the record layouts do.

#include <QDate>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <cstdint>

namespace ye {

// --- Numbers -------------------------------------------------------------------------------

// x rounded half away from zero to n decimals (0 <= n <= 15). The scaled value gets a half
// added in extended precision and is then stored as a double before its fraction is dropped;
// that last step is what takes the double just below 2.675 to 2.68. Results smaller than
// 1e-8 in magnitude are 0.
[[nodiscard]] double roundHalfAway(double x, int n);
// x rounded half away from zero to a whole number.
[[nodiscard]] double whole(double x);
// The next whole number when x has a positive fraction, otherwise x without its fraction:
// up(2.01) = 3, up(2.00) = 2, up(-2.5) = -2.
[[nodiscard]] double up(double x);
// 10^n for 0 <= n <= 18.
[[nodiscard]] std::int64_t power10(int n);

// --- Dates ---------------------------------------------------------------------------------

[[nodiscard]] bool isLeapYear(int year);
// 28..31, or 0 when month is not 1..12.
[[nodiscard]] int daysInMonth(int year, int month);
[[nodiscard]] int yearOf(QDate date);
// "DD/MM/YYYY" or "YYYY-MM-DD", exactly that many digits; anything else, or a day that does
// not exist (31/02/2014), gives an invalid QDate.
[[nodiscard]] QDate parseDate(QStringView text);
// "DD/MM/YYYY"; empty for an invalid date.
[[nodiscard]] QString formatDate(QDate date);
// "YYYYMMDD"; empty for an invalid date.
[[nodiscard]] QString fileDate(QDate date);

// --- Pay periods ("YYYYMM") ----------------------------------------------------------------

// Six digits with a month of 01..12 and a year from 0001.
[[nodiscard]] bool isPeriod(QStringView period);
[[nodiscard]] QString periodOf(int year, int month);
// The following month ("201412" -> "201501"); empty when period is not a period or is the
// last one that fits.
[[nodiscard]] QString nextPeriod(QStringView period);

// --- Text ----------------------------------------------------------------------------------

// At most count characters of s from position start (1-based; a start below 1 counts as 1);
// empty when start is beyond the end.
[[nodiscard]] QString part(QStringView s, qsizetype start, qsizetype count);
// s without leading and trailing blanks; tabs and other white space stay.
[[nodiscard]] QString trimBlanks(QStringView s);
// s without trailing blanks, as stored text is kept and compared.
[[nodiscard]] QString trimTrailingBlanks(QStringView s);
// s followed (padRight) or preceded (padLeft) by c up to n characters; never shortened.
[[nodiscard]] QString padRight(QStringView s, qsizetype n, QChar c = u' ');
[[nodiscard]] QString padLeft(QStringView s, qsizetype n, QChar c = u' ');
// n characters c.
[[nodiscard]] QString fill(qsizetype n, QChar c = u' ');
// k copies of s.
[[nodiscard]] QString repeatText(QStringView s, qsizetype k);
// s with every occurrence of t taken out, found from the left.
[[nodiscard]] QString removeAll(QStringView s, QStringView t);
// A number text cut to whole dollars: the part before the first decimal point followed by
// ".00" ("1234.56" -> "1234.00"); a text without a point unchanged.
[[nodiscard]] QString wholePart(QStringView s);
// Occurrences of t in s, non-overlapping, found from the left; 0 for an empty t.
[[nodiscard]] qsizetype countOf(QStringView s, QStringView t);

// The fields of a comma-separated line: cut at every comma, no quoting, so "A,,C" has three
// fields and a line without commas one. Any number of fields of any length.
[[nodiscard]] QStringList commaSplit(QStringView line);

}  // namespace ye
