/*
 * Turns values into strings of a fixed width for the submission records. Amounts are first reduced
 * to a whole number of dollars or cents, then written as digits, with the sign carried in the last
 * character, and zero-filled on the left. Values too long for a field are cut and flagged through
 * Fit, so the caller decides what to report.
 */
#include "submission/itf_fields.h"

namespace ye::submission {

namespace {

// Whole units of an amount in the given number of decimals, towards zero or rounded.
qint64 scaled(Money amount, int decimals, bool round) {
  const Money m = round ? amount.roundTo(decimals) : amount.cutTo(decimals);
  // Rounding or cutting leaves the amount in its internal units, so the unused decimals are
  // divided away. The division is exact because those places are already zero.
  qint64 divisor = 1;
  for (int i = decimals; i < Money::kDecimals; ++i) divisor *= 10;
  return m.units() / divisor;
}

}  // namespace

Fit text(const QString& value, int width) {
  QString s = value;
  for (QChar& c : s)
    if (c.unicode() < 0x20 || c.unicode() == 0x7f) c = u' ';
  s = s.trimmed();
  Fit f;
  f.overflow = s.size() > width;
  f.text = f.overflow ? s.left(width) : s.leftJustified(width, u' ');
  return f;
}

Fit textRight(const QString& value, int width) {
  Fit f = text(value, width);
  // text() has padded on the right; that padding is stripped before filling on the left. A cut
  // value already fills the field.
  if (!f.overflow) f.text = f.text.trimmed().rightJustified(width, u' ');
  return f;
}

Fit digits(const QString& value, int width) {
  Fit f;
  f.overflow = value.size() > width;
  f.text = f.overflow ? value.left(width) : value.rightJustified(width, u'0');
  return f;
}

Fit signedDigits(qint64 value, int width) {
  const bool negative = value < 0;
  // The size of the most negative number is one more than the largest: go through unsigned.
  const quint64 size = negative ? 0 - static_cast<quint64>(value) : static_cast<quint64>(value);
  QString s = QString::number(size);
  // Overpunching comes before the zeros are added: -12.34 in cents gives "1234", then "123M", and
  // at width 8 "0000123M".
  if (negative) s = overpunch(s);
  return digits(s, width);
}

Fit dollars(Money amount, int width) { return signedDigits(scaled(amount, 0, false), width); }

Fit cents(Money amount, int width) { return signedDigits(scaled(amount, 2, true), width); }

QString date(const QDate& d) {
  return d.isValid() ? d.toString(QStringLiteral("yyyyMMdd")) : blank(8);
}

QString blank(int width) { return QString(width, u' '); }

QString overpunch(const QString& digitString) {
  static const QString marks = QStringLiteral("}JKLMNOPQR");
  if (digitString.isEmpty()) return digitString;
  const QChar last = digitString.back();
  if (!last.isDigit()) return digitString;
  QString out = digitString;
  out.back() = marks.at(last.digitValue());
  return out;
}

QString upperAscii(const QString& record) {
  QString out = record;
  for (QChar& c : out)
    if (c >= u'a' && c <= u'z') c = QChar(c.unicode() - 'a' + 'A');
  return out;
}

}  // namespace ye::submission
