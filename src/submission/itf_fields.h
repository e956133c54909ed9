#pragma once
// The field encodings of the fixed-length submission records: text, digit strings, whole
// dollars, cents, dates and blanks, with the zoned-decimal overpunch for negative amounts.
// Every submission file is built from these, so that a value is written one way everywhere.

#include "base/money.h"

#include <QDate>
#include <QString>

namespace ye::submission {

// What encoding a value did to fit its field.
struct Fit {
  QString text;
  bool overflow = false;  // the value needed more characters than the field has: it was cut
};

// The value without leading and trailing blanks, control characters made blanks, padded on the
// right with blanks or cut to `width`. An empty value gives `width` blanks.
Fit text(const QString& value, int width);

// The same, right-justified: padded on the left with blanks.
Fit textRight(const QString& value, int width);

// A digit string right-justified with leading zeros; a longer one keeps its first `width`
// characters (and says so).
Fit digits(const QString& value, int width);

// The amount cut towards zero to whole dollars, then digits. A negative amount is formatted
// from its size and its last digit overpunched before the zeros are added.
Fit dollars(Money amount, int width);

// The amount rounded half away from zero to cents, written without the point, then digits;
// negative amounts overpunched as for dollars.
Fit cents(Money amount, int width);

// A whole number (a count of shares, a scaled amount) as digits, overpunched when negative.
Fit signedDigits(qint64 value, int width);

// YYYYMMDD, or 8 blanks for no date.
QString date(const QDate& d);

QString blank(int width);

// The last digit of a digit string replaced by its negative zoned-decimal character:
// 0 "}", 1 "J" ... 9 "R".
QString overpunch(const QString& digitString);

// Letters a to z made capitals, nothing else touched, so that a record never changes length.
QString upperAscii(const QString& record);

// The elements of the segment-line files. Unlike the record fields above, their texts keep
// their blanks, and an amount is never cut: one too wide for its element keeps every digit and
// says so, for the writer to log.

// The value as it is, padded on the right with blanks to `width`; a longer one keeps its first
// `width` characters (and says so).
Fit left(const QString& value, int width);
// The same, padded on the left.
Fit right(const QString& value, int width);
// The amount cut towards zero to whole dollars, with a leading "-" when negative, then left.
Fit whole(Money amount, int width);
// The amount rounded to cents and written without the point; a negative one from its size with
// the last digit overpunched; then left (11 wide in the files).
Fit cents11(Money amount, int width = 11);
// The number with exactly `decimals` decimals (rounded half away from zero; no point for 0), a
// leading "-" when negative, then left.
Fit fixedPoint(Money value, int decimals, int width);
Fit fixedPoint(Scaled5 value, int decimals, int width);
// The number in its shortest decimal form (no trailing zeros, no point for a whole number),
// then left.
Fit shortest(Money value, int width);
Fit shortest(Scaled5 value, int width);

}  // namespace ye::submission
