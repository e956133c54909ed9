/*
 * Converts between date text and QDate, with the calendar rules beside it. Parsing picks the
 * layout by its separators, reads the digits strictly and leaves the final check of the day to
 * QDate.
 */
#include "base/dates.h"

namespace ye {

// 2000 is a leap year and 1900 is not: a century needs to divide by 400.
bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int daysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Must precede the table lookup, which month - 1 would otherwise leave.
  if (month < 1 || month > 12) return 0;
  return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

namespace {

// The number in text[from .. from+count) when every character there is an ASCII digit.
bool readDigits(QStringView text, qsizetype from, qsizetype count, int& out) {
  // The caller keeps the range inside text. out is written only on success.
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
  // The fixed length makes every index used below valid, so this test has to stay first.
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

}  // namespace ye
