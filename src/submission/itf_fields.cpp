#include "submission/itf_fields.h"

#include <algorithm>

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

// The value cut to `width` (an overflow) or padded to it with `fill`, on the right of a value
// aligned left and on the left of one aligned right.
Fit cutOrPad(const QString& value, int width, bool alignRight, QChar fill) {
  Fit f;
  f.overflow = value.size() > width;
  f.text =
      alignRight ? value.rightJustified(width, fill, true) : value.leftJustified(width, fill, true);
  return f;
}

// The digits of a whole number without its sign. The size of the most negative number is one
// more than the largest: go through unsigned.
QString magnitude(qint64 value) {
  return QString::number(value < 0 ? 0 - static_cast<quint64>(value) : static_cast<quint64>(value));
}

// An amount's text in an element: padded, never cut.
Fit amountLeft(const QString& digitsText, int width) {
  Fit f;
  f.overflow = digitsText.size() > width;
  f.text = f.overflow ? digitsText : digitsText.leftJustified(width, u' ');
  return f;
}

template <int N>
QString shortestText(Fixed<N> value) {
  QString s = QString::fromStdString(value.toString(N));
  if (s.contains(u'.')) {
    while (s.endsWith(u'0')) s.chop(1);
    if (s.endsWith(u'.')) s.chop(1);
  }
  return s;
}

}  // namespace

Fit text(const QString& value, int width) {
  QString s = value;
  for (QChar& c : s)
    if (c.unicode() < 0x20 || c.unicode() == 0x7f) c = u' ';
  return cutOrPad(s.trimmed(), width, false, u' ');
}

Fit textRight(const QString& value, int width) {
  Fit f = text(value, width);
  // text() has padded on the right; that padding is stripped before filling on the left. A cut
  // value already fills the field.
  if (!f.overflow) f.text = f.text.trimmed().rightJustified(width, u' ');
  return f;
}

Fit digits(const QString& value, int width) { return cutOrPad(value, width, true, u'0'); }

Fit signedDigits(qint64 value, int width) {
  const QString s = magnitude(value);
  return digits(value < 0 ? overpunch(s) : s, width);
}

Fit dollars(Money amount, int width) { return signedDigits(scaled(amount, 0, false), width); }

Fit cents(Money amount, int width) { return signedDigits(scaled(amount, 2, true), width); }

Fit left(const QString& value, int width) { return cutOrPad(value, width, false, u' '); }

Fit right(const QString& value, int width) { return cutOrPad(value, width, true, u' '); }

Fit whole(Money amount, int width) {
  return amountLeft(QString::number(scaled(amount, 0, false)), width);
}

Fit cents11(Money amount, int width) {
  const qint64 c = scaled(amount, 2, true);
  QString s = magnitude(c);
  if (s.size() < 3) s = s.rightJustified(3, u'0');  // 0.05 is "005", as "0.05" without its point
  if (c < 0) s = overpunch(s);
  return amountLeft(s, width);
}

Fit fixedPoint(Money value, int decimals, int width) {
  // An amount has four decimals: more are zeros.
  QString s = QString::fromStdString(value.toString(std::min(decimals, Money::kDecimals)));
  for (int i = Money::kDecimals; i < decimals; ++i) s += u'0';
  return amountLeft(s, width);
}

Fit fixedPoint(Scaled5 value, int decimals, int width) {
  return amountLeft(QString::fromStdString(value.toString(decimals)), width);
}

Fit shortest(Money value, int width) { return amountLeft(shortestText(value), width); }

Fit shortest(Scaled5 value, int width) { return amountLeft(shortestText(value), width); }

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
