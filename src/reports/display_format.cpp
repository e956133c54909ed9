/*
 * Turns values into display text by a format string. Amounts and integers become a count of units
 * with a decimal scale, which is rounded and written through a parsed number picture; the parsed
 * pictures are cached per thread. Dates and times are written field by field from runs of format
 * letters, and other text can be laid into a mask. The variant formatter picks among these by the
 * value's type, and for text by the look of the format. Null values, and invalid dates and times,
 * give an empty string.
 */
#include "reports/display_format.h"

#include <QLocale>
#include <QMetaType>

#include <optional>
#include <vector>

namespace ye::reports {

namespace {

// Rounding multiplies units by powers of ten, which can pass 64 bits. The __extension__ keeps
// pedantic builds from warning about the type.
__extension__ typedef __int128 Wide;

Wide pow10(int n) {
  Wide p = 1;
  while (n-- > 0) p *= 10;
  return p;
}

// n ÷ d rounded half away from zero; n >= 0, d > 0.
Wide divideHalfUp(Wide n, Wide d) {
  // 25 ÷ 10 gives 2 with rest 5, and 5 × 2 reaches 10, so the result is 3; 24 ÷ 10 stays 2. Signs
  // are stripped by formatDecimal beforehand.
  Wide q = n / d;
  if ((n % d) * 2 >= d) ++q;
  return q;
}

QString digitsOf(Wide n) {
  if (n == 0) return QStringLiteral("0");
  QString out;
  while (n > 0) {
    out.prepend(QLatin1Char(static_cast<char>('0' + static_cast<int>(n % 10))));
    n /= 10;
  }
  return out;
}

// The format cut at ';' outside quotes.
std::vector<QString> sectionsOf(QStringView format) {
  std::vector<QString> out(1);
  QChar quote;
  for (qsizetype i = 0; i < format.size(); ++i) {
    const QChar c = format[i];
    if (!quote.isNull()) {
      if (c == quote) quote = QChar();
    } else if (c == u'\'' || c == u'"') {
      quote = c;
    } else if (c == u'\\' && i + 1 < format.size()) {
      // The escaped pair is copied whole, so "\;" does not cut the format. Backslashes and quotes
      // stay in the section because Picture reads them again.
      out.back() += c;
      out.back() += format[++i];
      continue;
    } else if (c == u';') {
      out.emplace_back();
      continue;
    }
    out.back() += c;
  }
  return out;
}

// One section of a number picture, read into digit places and literal text.
struct Picture {
  enum class Kind { Digit, Point, Literal };
  struct Token {
    Kind kind;
    QString text;  // literal text
  };
  std::vector<Token> tokens;
  bool thousands = false;
  bool percent = false;
  int wholePlaces = 0;  // digit places before the point
  int minWhole = 0;     // of which from the first '0' on
  int maxDecimals = 0;  // digit places after the point
  int minDecimals = 0;  // up to the last '0' after the point

  // "#,##0.0#" gives four whole places with one required, and up to two decimals with one
  // required.
  explicit Picture(QStringView section) {
    bool afterPoint = false;
    bool zeroSeen = false;
    auto literal = [&](QString text) {
      if (!tokens.empty() && tokens.back().kind == Kind::Literal)
        tokens.back().text += text;
      else
        tokens.push_back({Kind::Literal, std::move(text)});
    };
    for (qsizetype i = 0; i < section.size(); ++i) {
      const QChar c = section[i];
      if (c == u'0' || c == u'#') {
        tokens.push_back({Kind::Digit, {}});
        if (afterPoint) {
          ++maxDecimals;
          if (c == u'0') minDecimals = maxDecimals;
        } else {
          ++wholePlaces;
          zeroSeen = zeroSeen || c == u'0';
          if (zeroSeen) ++minWhole;
        }
      } else if (c == u'.' && !afterPoint) {
        afterPoint = true;
        tokens.push_back({Kind::Point, {}});
      } else if (c == u',') {
        // A comma is a switch, not a position: one anywhere before the point groups the whole
        // number in threes, and one after it is ignored.
        if (!afterPoint) thousands = true;
      } else if (c == u'%') {
        percent = true;
        literal(QStringLiteral("%"));
      } else if (c == u'\'' || c == u'"') {
        const qsizetype end = section.indexOf(c, i + 1);
        const qsizetype stop = end < 0 ? section.size() : end;
        literal(section.mid(i + 1, stop - i - 1).toString());
        i = stop;
      } else if (c == u'\\' && i + 1 < section.size()) {
        literal(QString(section[++i]));
      } else {
        literal(QString(c));
      }
    }
  }

  // |units| ÷ 10^scale rounded to the shown decimals, as a count of 10^-maxDecimals.
  Wide round(Wide magnitude, int scale) const {
    // Times 100 is done by moving the scale: 1250 at scale 4 is 0.125, at scale 2 it is 12.50, and
    // "0.0%" then counts 125 tenths.
    if (percent) scale -= 2;
    while (scale < 0) {
      magnitude *= 10;
      ++scale;
    }
    if (maxDecimals >= scale) return magnitude * pow10(maxDecimals - scale);
    return divideHalfUp(magnitude, pow10(scale - maxDecimals));
  }

  QString write(Wide rounded, bool minus) const {
    const Wide unit = pow10(maxDecimals);
    const Wide whole = rounded / unit;
    QString wholeDigits = whole == 0 ? QString() : digitsOf(whole);
    if (wholeDigits.size() < minWhole)
      wholeDigits.prepend(QString(minWhole - wholeDigits.size(), QLatin1Char('0')));
    // Adding the unit keeps leading zeros: 5 hundredths become 105, then "05". Trailing zeros are
    // then cut down to minDecimals. Without decimals the unit is 1 and the fraction is empty.
    QString fraction = digitsOf(rounded % unit + unit).mid(1);
    while (fraction.size() > minDecimals && fraction.endsWith(QLatin1Char('0'))) fraction.chop(1);

    QString out = minus ? QStringLiteral("-") : QString();
    const qsizetype n = wholeDigits.size();
    qsizetype next = 0;  // next whole digit to write
    int place = 0;       // whole digit places met so far
    int decimal = 0;     // decimal places met so far
    bool afterPoint = false;
    auto writeDigit = [&] {
      out += wholeDigits[next++];
      const qsizetype left = n - next;
      if (thousands && left > 0 && left % 3 == 0) out += QLatin1Char(',');
    };
    for (const Token& t : tokens) {
      switch (t.kind) {
        case Kind::Digit:
          if (afterPoint) {
            if (decimal < fraction.size()) out += fraction[decimal];
            ++decimal;
            break;
          }
          // The first place takes every digit beyond the places; each place its own digit.
          if (place == 0)
            while (n - next > wholePlaces) writeDigit();
          // A place writes only when the digits left fill the places left. Under "#,##0" the
          // number 5 waits for the fourth place, while 1234567 has put out 1, 2 and 3 above and
          // writes 4 here.
          if (n - next >= wholePlaces - place) writeDigit();
          ++place;
          break;
        case Kind::Point:
          afterPoint = true;
          if (!fraction.isEmpty()) out += QLatin1Char('.');
          break;
        case Kind::Literal: {
          // A literal between whole places waits for a digit before it: "##-##" shows 1234 as
          // "12-34" but 5 as "5". Elsewhere it is always written.
          const bool between = !afterPoint && place > 0 && place < wholePlaces;
          if (!between || next > 0) out += t.text;
          break;
        }
      }
    }
    return out;
  }
};

// A number format read into its pictures: the positive one, and the negative and zero ones
// where it has them.
struct NumberFormat {
  // An owned copy, since the view it was read from may be formatDecimal's local fallback, gone by
  // the next lookup.
  QString text;
  Picture first;
  std::optional<Picture> minus, zero;

  // An empty section counts as absent: under "0;;-" negatives use the first picture with a minus
  // sign, and zero prints as "-".
  explicit NumberFormat(QStringView format) : text(format.toString()), first(u"") {
    const std::vector<QString> sections = sectionsOf(format);
    first = Picture(sections[0]);
    if (sections.size() >= 2 && !sections[1].isEmpty()) minus.emplace(sections[1]);
    if (sections.size() >= 3 && !sections[2].isEmpty()) zero.emplace(sections[2]);
  }
};

// A report formats every amount of every page through the same few formats: each is read once
// a thread, the few used last kept.
const NumberFormat& numberFormat(QStringView format) {
  constexpr size_t kKept = 32;
  // The reference returned is good only until this thread's next call, which may swap, move or
  // drop entries.
  thread_local std::vector<NumberFormat> kept;
  for (size_t i = 0; i < kept.size(); ++i) {
    if (kept[i].text != format) continue;
    if (i > 0) std::swap(kept[i], kept[0]);
    return kept[0];
  }
  if (kept.size() >= kKept) kept.pop_back();
  kept.emplace(kept.begin(), format);
  return kept[0];
}

QString formatDecimal(Wide units, int scale, QStringView format) {
  QString fallback;
  // Without a format the decimals present are shown: at scale 4 the picture is "0.####", so 125000
  // units print as "12.5".
  if (format.isEmpty()) {
    fallback =
        scale > 0 ? QStringLiteral("0.") + QString(scale, QLatin1Char('#')) : QStringLiteral("0");
    format = fallback;
  }
  const NumberFormat& read = numberFormat(format);
  const bool negative = units < 0;
  const Wide magnitude = negative ? -units : units;

  // The first picture's precision decides what counts as zero: -0.004 does under "0.00" but not
  // under "0.000".
  if (read.first.round(magnitude, scale) == 0) {
    // Rounds to zero: the zero section when there is one, never a minus sign.
    const Picture& zero = read.zero ? *read.zero : read.first;
    return zero.write(zero.round(magnitude, scale), false);
  }
  // A negative section supplies its own sign, so none is added: -1234.5 under
  // "#,##0.00;(#,##0.00)" gives "(1,234.50)".
  if (negative && read.minus) return read.minus->write(read.minus->round(magnitude, scale), false);
  return read.first.write(read.first.round(magnitude, scale), negative);
}

QString twoDigits(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

QString formatMoment(QDate date, QTime time, QStringView format) {
  const QLocale english(QLocale::English);
  QString out;
  // Tells minutes from months: in "DD/MM/YYYY hh:mm" the first pair is the month and the second,
  // after the hour, the minutes. A day, minute or second field clears it; separators do not.
  bool afterHour = false;
  for (qsizetype i = 0; i < format.size();) {
    const QChar c = format[i].toLower();
    qsizetype run = 1;
    while (i + run < format.size() && format[i + run].toLower() == c) ++run;
    if (c == u'\'' || c == u'"') {
      const qsizetype end = format.indexOf(format[i], i + 1);
      const qsizetype stop = end < 0 ? format.size() : end;
      out += format.mid(i + 1, stop - i - 1);
      // The loop header has no step, so each branch must move i on itself; this goes past the
      // closing quote.
      i = stop + 1;
      continue;
    }
    if (c == u'd') {
      if (run == 1)
        out += QString::number(date.day());
      else if (run == 2)
        out += twoDigits(date.day());
      else if (run == 3)
        out += english.dayName(date.dayOfWeek(), QLocale::ShortFormat);
      else
        out += english.dayName(date.dayOfWeek(), QLocale::LongFormat);
      afterHour = false;
    } else if (c == u'm' && afterHour && run <= 2) {
      out += run == 1 ? QString::number(time.minute()) : twoDigits(time.minute());
      afterHour = false;
    } else if (c == u'm') {
      if (run == 1)
        out += QString::number(date.month());
      else if (run == 2)
        out += twoDigits(date.month());
      else if (run == 3)
        out += english.monthName(date.month(), QLocale::ShortFormat);
      else
        out += english.monthName(date.month(), QLocale::LongFormat);
    } else if (c == u'y') {
      out += run <= 2 ? twoDigits(date.year() % 100)
                      : QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0'));
    } else if (c == u'h') {
      out += run == 1 ? QString::number(time.hour()) : twoDigits(time.hour());
      afterHour = true;
    } else if (c == u'n') {
      out += run == 1 ? QString::number(time.minute()) : twoDigits(time.minute());
      afterHour = false;
    } else if (c == u's') {
      out += run == 1 ? QString::number(time.second()) : twoDigits(time.second());
      afterHour = false;
    } else {
      out += format.mid(i, run);
    }
    i += run;
  }
  return out;
}

// Asked only for text values: "0.00" is a number picture, while "000-000" is a mask.
bool isNumberPicture(QStringView format) {
  return format.contains(u'.') || format.contains(u',') || format.contains(u'%');
}

}  // namespace

QString formatMoney(Money value, QStringView format) {
  return formatDecimal(value.units(), Money::kDecimals, format);
}

QString formatInteger(qint64 value, QStringView format) { return formatDecimal(value, 0, format); }

QString formatDate(QDate date, QStringView format) {
  if (!date.isValid()) return {};
  return formatMoment(date, QTime(0, 0), format.isEmpty() ? u"DD/MM/YYYY" : format);
}

QString formatDateTime(const QDateTime& moment, QStringView format) {
  if (!moment.isValid()) return {};
  return formatMoment(moment.date(), moment.time(),
                      format.isEmpty() ? u"DD/MM/YYYY hh:nn:ss" : format);
}

QString formatTime(QTime time, QStringView format) {
  if (!time.isValid()) return {};
  return formatMoment(QDate(), time, format.isEmpty() ? u"hh:nn:ss" : format);
}

QString formatMask(QStringView text, QStringView mask) {
  QString out;
  qsizetype next = 0;
  // Stops once the text is used up, so "1234" under "##-##-##" gives "12-34" without a trailing
  // dash.
  for (qsizetype i = 0; i < mask.size() && next < text.size(); ++i) {
    const QChar c = mask[i];
    if (c == u'#' || c == u'0' || c == u'9') {
      out += text[next++];
    } else if (c == u'\\' && i + 1 < mask.size()) {
      out += mask[++i];
    } else {
      out += c;
    }
  }
  // Text longer than the mask is not cut: "12345" under "##-##" gives "12-345".
  out += text.mid(next);
  return out;
}

QString formatValue(const QVariant& value, QStringView format) {
  if (value.isNull() || !value.isValid()) return {};
  const int type = value.typeId();
  // Tested outside the switch because Money's type id is assigned at run time and cannot be a case
  // label.
  if (type == qMetaTypeId<Money>()) return formatMoney(value.value<Money>(), format);
  switch (type) {
    case QMetaType::Double:
    case QMetaType::Float:
      return formatMoney(Money::fromDouble(value.toDouble()), format);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
      return formatInteger(value.toLongLong(), format);
    case QMetaType::ULongLong:
    case QMetaType::ULong:
      return formatInteger(static_cast<qint64>(value.toULongLong()), format);
    case QMetaType::Bool:
      return value.toBool() ? QStringLiteral("T") : QStringLiteral("F");
    case QMetaType::QDate:
      return formatDate(value.toDate(), format);
    case QMetaType::QDateTime:
      return formatDateTime(value.toDateTime(), format);
    case QMetaType::QTime:
      return formatTime(value.toTime(), format);
    default:
      break;
  }
  const QString text = value.toString();
  if (format.isEmpty()) return text;
  if (isNumberPicture(format)) {
    // Trimming serves the parse alone; text that is no number is returned as it came, spaces
    // included.
    if (auto number = Money::parse(text.trimmed().toStdString()))
      return formatMoney(*number, format);
    return text;
  }
  return formatMask(text, format);
}

}  // namespace ye::reports
