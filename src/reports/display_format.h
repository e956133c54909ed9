#pragma once
// Display formats, the one way every report turns a value into text.
//
// Numbers follow the picture formats that report designers write:
//   0  a digit, always shown          #  a digit, shown when significant
//   .  the decimal point (the first)  ,  thousands separators in the whole part
//   %  the value times 100, and a "%" where it stands
//   'x' or "x"  literal text; \x one literal character; any other character is literal too
//   up to three sections "positive;negative;zero": the negative section shows the magnitude
//   (its own signs and brackets), the zero section a value that rounds to zero.
// Values round half away from zero to the decimals the format shows. A value that rounds to
// zero never shows a minus sign: -0.004 with "#,##0.00" is "0.00". Literals between the digit
// places of the whole part show only after a digit has been written ("###-####": 1234567 is
// "123-4567", 12345 is "1-2345").
//
// Dates and times: d dd m mm mmm mmmm yy yyyy h hh n nn s ss in either case, where an m right
// after an hour means minutes; anything else is literal.
//
// Text through a mask: each #, 0 or 9 takes the next character, other characters are literal
// and show only while text remains; what the mask does not take follows at the end.

#include "base/money.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>
#include <QTime>
#include <QVariant>

namespace ye::reports {

[[nodiscard]] QString formatMoney(Money value, QStringView format);
[[nodiscard]] QString formatInteger(qint64 value, QStringView format);
[[nodiscard]] QString formatDate(QDate date, QStringView format);
[[nodiscard]] QString formatDateTime(const QDateTime& moment, QStringView format);
[[nodiscard]] QString formatTime(QTime time, QStringView format);
[[nodiscard]] QString formatMask(QStringView text, QStringView mask);

// Any field value. Without a format: amounts in plain decimals ("1234.5"), dates DD/MM/YYYY,
// text as it is. NULL shows nothing whatever the format. Doubles (stored amounts) become Money
// first; text goes through the mask unless the format is a number picture (with '.', ',' or
// '%') and the text is a plain number.
[[nodiscard]] QString formatValue(const QVariant& value, QStringView format = {});

}  // namespace ye::reports
