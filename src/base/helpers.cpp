/*
 * Stateless helpers for numbers, dates, pay periods and text. Rounding scales by power10, and
 * whole() is the same rounding at zero decimals. Dates and periods share one strict digit reader
 * and one zero-padding writer, so what they write has the fixed width they read back, for years up
 * to 9999. The text functions take views and return new strings, leaving the caller's text
 * unchanged.
 */
#include "base/helpers.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>

namespace ye {

// The rounding rule depends on a wider type for its intermediate value; with a 53-bit long
// double, round(2.675, 2) would no longer give 2.68.
static_assert(std::numeric_limits<long double>::digits >= 64,
              "roundHalfAway needs an extended-precision long double");

// --- Numbers -------------------------------------------------------------------------------

double roundHalfAway(double x, int n) {
  assert(n >= 0 && n <= 15);
  const long double m = static_cast<long double>(power10(n));
  // The half carries the sign of x, so the later truncation rounds away from zero on both sides:
  // -1.25 to one decimal becomes (-125000 - 5000) / 10000 = -13, then -1.3.
  const long double half = x >= 0 ? 5000.0L : -5000.0L;
  const long double t = (static_cast<long double>(x) * m * 10000.0L + half) / 10000.0L;
  // This narrowing is part of the rule. For 2.675 and n = 2, t is about 267.99999999999998, whose
  // nearest double is 268; truncating t itself would give 267 and so 2.67.
  const double stored = static_cast<double>(t);
  const double result = std::trunc(stored) / static_cast<double>(m);
  // Also clears a negative zero: -0.001 to two decimals truncates -0.6 to -0.
  return std::fabs(result) < 1e-8 ? 0.0 : result;
}

double whole(double x) { return roundHalfAway(x, 0); }

double up(double x) {
  // + 0.0 turns the -0 of up(-0.5) into 0.
  return std::ceil(x) + 0.0;
}

std::int64_t power10(int n) {
  // 10^18 is the largest power of ten that fits in 64 signed bits.
  assert(n >= 0 && n <= 18);
  std::int64_t p = 1;
  for (int i = 0; i < n; ++i) p *= 10;
  return p;
}

// --- Dates ---------------------------------------------------------------------------------

bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int daysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Must precede the table lookup, which month - 1 would otherwise leave.
  if (month < 1 || month > 12) return 0;
  return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

// QDate gives 0 as the year of an invalid date.
int yearOf(QDate date) { return date.year(); }

namespace {

// The number in text[from .. from+count) when every character there is an ASCII digit.
bool readDigits(QStringView text, qsizetype from, qsizetype count, int& out) {
  // The caller keeps the range inside text. out is written only on success, and the callers' four
  // digits at most cannot overflow an int.
  int value = 0;
  for (qsizetype i = from; i < from + count; ++i) {
    const char16_t c = text[i].unicode();
    if (c < u'0' || c > u'9') return false;
    value = value * 10 + (c - u'0');
  }
  out = value;
  return true;
}

QString zeroPadded(int value, int width) {
  return QStringLiteral("%1").arg(value, width, 10, QChar(u'0'));
}

}  // namespace

QDate parseDate(QStringView text) {
  int day = 0;
  int month = 0;
  int year = 0;
  // Makes every index used below valid, so this test has to stay first.
  if (text.size() != 10) return {};
  if (text[2] == u'/' && text[5] == u'/') {
    if (!readDigits(text, 0, 2, day) || !readDigits(text, 3, 2, month) ||
        !readDigits(text, 6, 4, year))
      return {};
  } else if (text[4] == u'-' && text[7] == u'-') {
    if (!readDigits(text, 0, 4, year) || !readDigits(text, 5, 2, month) ||
        !readDigits(text, 8, 2, day))
      return {};
  } else {
    return {};
  }
  // QDate refuses a day the month does not have, and year 0.
  return QDate(year, month, day);
}

QString formatDate(QDate date) {
  if (!date.isValid()) return {};
  return zeroPadded(date.day(), 2) + u'/' + zeroPadded(date.month(), 2) + u'/' +
         zeroPadded(date.year(), 4);
}

QString fileDate(QDate date) {
  // Without this test an invalid date would be written as zeros instead of empty text.
  if (!date.isValid()) return {};
  return zeroPadded(date.year(), 4) + zeroPadded(date.month(), 2) + zeroPadded(date.day(), 2);
}

// --- Pay periods ---------------------------------------------------------------------------

bool isPeriod(QStringView period) {
  int year = 0;
  int month = 0;
  // The size test comes first because readDigits does not check its range.
  return period.size() == 6 && readDigits(period, 0, 4, year) && readDigits(period, 4, 2, month) &&
         year >= 1 && month >= 1 && month <= 12;
}

// Does not check its arguments; a year above 9999 would give more than six characters.
QString periodOf(int year, int month) { return zeroPadded(year, 4) + zeroPadded(month, 2); }

QString nextPeriod(QStringView period) {
  if (!isPeriod(period)) return {};
  int year = 0;
  int month = 0;
  // The results can be ignored: isPeriod has already read the same digits.
  readDigits(period, 0, 4, year);
  readDigits(period, 4, 2, month);
  if (month == 12) {
    // Year 10000 would need a seventh character, so 999912 has no successor.
    if (year == 9999) return {};
    return periodOf(year + 1, 1);
  }
  return periodOf(year, month + 1);
}

// --- Text ----------------------------------------------------------------------------------

QString part(QStringView s, qsizetype start, qsizetype count) {
  if (start < 1) start = 1;
  if (count <= 0 || start > s.size()) return {};
  const qsizetype from = start - 1;
  // The count is cut to what is left, as sliced must stay inside the text: part("ABCDE", 4, 5)
  // starts at index 3 and takes 2 characters, "DE".
  return s.sliced(from, std::min(count, s.size() - from)).toString();
}

QString trimBlanks(QStringView s) {
  // In a text of blanks alone begin reaches end, the second loop does nothing and the result is
  // empty.
  qsizetype begin = 0;
  qsizetype end = s.size();
  while (begin < end && s[begin] == u' ') ++begin;
  while (end > begin && s[end - 1] == u' ') --end;
  return s.sliced(begin, end - begin).toString();
}

QString trimTrailingBlanks(QStringView s) {
  qsizetype end = s.size();
  while (end > 0 && s[end - 1] == u' ') --end;
  return s.first(end).toString();
}

QString padRight(QStringView s, qsizetype n, QChar c) {
  QString out = s.toString();
  if (out.size() < n) out.append(QString(n - out.size(), c));
  return out;
}

QString padLeft(QStringView s, qsizetype n, QChar c) {
  QString out = s.toString();
  if (out.size() < n) out.prepend(QString(n - out.size(), c));
  return out;
}

QString fill(qsizetype n, QChar c) { return n > 0 ? QString(n, c) : QString(); }

QString repeatText(QStringView s, qsizetype k) {
  return k > 0 ? s.toString().repeated(k) : QString();
}

QString removeAll(QStringView s, QStringView t) {
  // An empty t would match at the same place forever, as from would never advance.
  if (t.isEmpty()) return s.toString();
  QString out;
  qsizetype from = 0;
  for (qsizetype at = s.indexOf(t); at >= 0; at = s.indexOf(t, from)) {
    out += s.sliced(from, at - from);
    // The search goes on in s behind the match, so a t formed by joining the remains stays: taking
    // "ab" out of "aabb" leaves "ab".
    from = at + t.size();
  }
  out += s.sliced(from);
  return out;
}

QString wholePart(QStringView s) {
  // Cuts without rounding: "1234.99" becomes "1234.00".
  const qsizetype point = s.indexOf(u'.');
  if (point < 0) return s.toString();
  return s.first(point).toString() + QStringLiteral(".00");
}

qsizetype countOf(QStringView s, QStringView t) {
  if (t.isEmpty()) return 0;
  qsizetype n = 0;
  // Stepping by the length of t keeps matches apart, so "aaa" holds "aa" once. An empty t would
  // never advance, hence the early return.
  for (qsizetype at = s.indexOf(t); at >= 0; at = s.indexOf(t, at + t.size())) ++n;
  return n;
}

QStringList commaSplit(QStringView line) {
  QStringList fields;
  qsizetype from = 0;
  for (qsizetype at = line.indexOf(u','); at >= 0; at = line.indexOf(u',', from)) {
    fields.append(line.sliced(from, at - from).toString());
    from = at + 1;
  }
  // The rest after the last comma is added even when empty, so "A," gives two fields and an empty
  // line gives one.
  fields.append(line.sliced(from).toString());
  return fields;
}

}  // namespace ye
