// Display formats: the one formatter every report prints amounts, dates and masked text with.

#include "reports/display_format.h"

#include "support/test_db.h"  // readable Qt values in failures

#include <thread>

#include <gtest/gtest.h>

namespace ye::reports {
namespace {

QVariant money(const char* text) {
  const auto m = Money::parse(text);
  EXPECT_TRUE(m.has_value()) << text;
  return QVariant::fromValue(m.value_or(Money()));
}

struct Case {
  QVariant value;
  const char* format;
  const char* expected;
};

TEST(DisplayFormat, NumbersRoundHalfAwayFromZeroAndFollowThePicture) {
  const Case cases[] = {
      {money("2.5"), "#,##0", "3"},
      {money("-2.5"), "#,##0", "-3"},
      {money("0"), "#,###.00", ".00"},
      {money("0"), "#,##0.00", "0.00"},
      {money("1234.5"), "#,##0.00", "1,234.50"},
      {money("1234.5"), "##,##0.00", "1,234.50"},
      {money("-1234.565"), "#,##0.00", "-1,234.57"},
      {money("999.995"), "#,##0.00", "1,000.00"},  // the carry reaches a new group
      {money("1234567.891"), "#,##0.00", "1,234,567.89"},
      {money("0.125"), "0.##", "0.13"},
      {money("1.5"), "0.##", "1.5"},
      {money("2"), "0.##", "2"},  // no decimals left, no point
      {money("0.1"), "0.00%", "10.00%"},
      {money("0.1234"), "0.00%", "12.34%"},
      {money("12.3456"), "0.000000", "12.345600"},
      {money("85000"), "$#,##0", "$85,000"},
      {money("1234567"), "###-####", "123-4567"},
      {money("12345"), "###-####", "1-2345"},  // an inner literal waits for a digit
      {money("1234.5"), "", "1234.5"},
      // Sections: the negative one shows the magnitude, the zero one what rounds to zero.
      {money("-5"), "#,##0.00;(#,##0.00)", "(5.00)"},
      {money("0"), "#,##0.00;(#,##0.00);NIL", "NIL"},
      {money("-0.001"), "#,##0.00;(#,##0.00);NIL", "NIL"},
      {money("12"), "0 'days'", "12 days"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(formatValue(c.value, QString::fromLatin1(c.format)), QString::fromLatin1(c.expected))
        << c.value.value<Money>() << " with \"" << c.format << '"';
}

TEST(DisplayFormat, AValueThatRoundsToZeroHasNoMinusSign) {
  const Case cases[] = {
      {money("-0.004"), "#,##0.00", "0.00"}, {money("-0.005"), "#,##0.00", "-0.01"},
      {money("-0.4"), "#,##0", "0"},         {money("-0.0001"), "0.###", "0"},
      {money("-0.001"), "0.00%", "-0.10%"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(formatValue(c.value, QString::fromLatin1(c.format)), QString::fromLatin1(c.expected))
        << c.value.value<Money>() << " with \"" << c.format << '"';
}

TEST(DisplayFormat, FieldValuesOfEveryKind) {
  const Case cases[] = {
      // A stored double is read as the amount it holds: 1234.565 is just below in binary.
      {QVariant(1234.565), "#,##0.00", "1,234.57"},
      {QVariant(-0.001), "#,##0.00", "0.00"},
      {QVariant(qlonglong(1234567)), "#,##0", "1,234,567"},
      {QVariant(7), "000", "007"},
      {QVariant(), "#,##0.00", ""},  // NULL shows nothing
      {QVariant(QString()), "", ""},
      {QVariant(QStringLiteral("1234.5")), "#,##0.00", "1,234.50"},
      {QVariant(QStringLiteral("91234567")), "####-####", "9123-4567"},
      {QVariant(QStringLiteral("91")), "####-####", "91"},
      {QVariant(QStringLiteral("9123456789")), "####-####", "9123-456789"},
      {QVariant(QStringLiteral("ACME")), "", "ACME"},
      {QVariant(QDate(2014, 12, 31)), "", "31/12/2014"},
      {QVariant(QDate(2014, 3, 1)), "DD/MM/YYYY", "01/03/2014"},
      {QVariant(QDate(2014, 3, 1)), "d mmm yyyy", "1 Mar 2014"},
      {QVariant(QDate(2014, 3, 1)), "yyyymmdd", "20140301"},
      {QVariant(QDate()), "DD/MM/YYYY", ""},
      {QVariant(QDateTime(QDate(2014, 12, 31), QTime(9, 5, 7))), "dd/mm/yyyy hh:nn:ss",
       "31/12/2014 09:05:07"},
      {QVariant(QTime(13, 4, 0)), "hh:mm", "13:04"},  // m after an hour is minutes
  };
  for (const Case& c : cases)
    EXPECT_EQ(formatValue(c.value, QString::fromLatin1(c.format)), QString::fromLatin1(c.expected))
        << c.value.toString().toStdString() << " with \"" << c.format << '"';
}

// Each thread keeps the formats it has read lately: more formats than it keeps, in turn with
// one of three sections, on two threads at once, each value still shown through its own.
TEST(DisplayFormat, FormatsKeptFromOneValueToTheNextAnswerAsReadAnew) {
  auto run = [] {
    int wrong = 0;
    const QString sections = QStringLiteral("#,##0.00;(#,##0.00);NIL");
    for (int round = 0; round < 3; ++round)
      for (int n = 0; n < 40; ++n) {
        const Money amount = Money::fromDouble(1234.5 + n);
        const QString shown = QStringLiteral("1,%1.50").arg(234 + n);
        wrong += formatMoney(amount, QStringLiteral("'F%1 '#,##0.00").arg(n)) !=
                 QStringLiteral("F%1 ").arg(n) + shown;
        wrong += formatMoney(-amount, sections) != u'(' + shown + u')';
        wrong += formatMoney(Money(), sections) != QLatin1String("NIL");
        wrong += formatMoney(amount, sections) != shown;
      }
    return wrong;
  };
  int other = -1;
  std::thread thread([&] { other = run(); });
  const int here = run();
  thread.join();
  EXPECT_EQ(here, 0);
  EXPECT_EQ(other, 0);
}

}  // namespace
}  // namespace ye::reports
