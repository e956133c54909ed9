/*
 * Pins rounding, calendar, date-text, blank-trimming and period helpers to fixed inputs with exact
 * answers. The tests share no state; the larger ones walk a local table and put the failing input
 * into the message. Unusable input is expected to come back as an ordinary value (an invalid
 * QDate, 0 days, false or an empty text), so a helper that began to throw would fail here.
 */
#include "base/dates.h"
#include "base/numbers.h"
#include "base/periods.h"
#include "base/text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

// Readable failure messages for texts.
static void PrintTo(const QString& s, std::ostream* out) { *out << '"' << s.toStdString() << '"'; }

namespace ye {
namespace {

TEST(Helpers, RoundHalfAway) {
  struct Case {
    double x;
    int n;
    double expected;
  };
  const Case cases[] = {
      // The double nearest 2.675 lies below it; the rule still rounds it up.
      {2.675, 2, 2.68},
      {-2.675, 2, -2.68},
      {0.005, 2, 0.01},
      {-0.005, 2, -0.01},
      {0.125, 2, 0.13},
      {-0.125, 2, -0.13},
      {0.124999, 2, 0.12},
      {1234.5678, 2, 1234.57},
      {1234567.125, 2, 1234567.13},
      {2.5, 0, 3},
      {-2.5, 0, -3},
      {0.49, 0, 0},
      {1.23455, 4, 1.2346},
      {1e-9, 2, 0},
      {-1e-9, 2, 0},
      {-0.004, 2, 0},
      {1e-8, 8, 1e-8},  // at the threshold: kept
      {4e-9, 9, 0},     // below it: 0
  };
  for (const Case& c : cases) {
    const double r = roundHalfAway(c.x, c.n);
    // Exact equality is intended: 2.675 to two places must be the very double written as 2.68, not
    // a neighbour of it.
    EXPECT_EQ(r, c.expected) << c.x << " to " << c.n;
    // -0.0 compares equal to 0.0, so the sign bit needs its own check; -0.004 to two places must
    // give a plain 0.
    if (c.expected == 0) {
      EXPECT_FALSE(std::signbit(r)) << c.x << " gives -0";
    }
  }
}

TEST(Helpers, Calendar) {
  EXPECT_FALSE(isLeapYear(2014));
  EXPECT_TRUE(isLeapYear(2016));
  // 1900 divides by 100 but not by 400, so it is a common year, while 2000 divides by 400 and is a
  // leap year.
  EXPECT_FALSE(isLeapYear(1900));
  EXPECT_TRUE(isLeapYear(2000));

  EXPECT_EQ(daysInMonth(2014, 2), 28);
  EXPECT_EQ(daysInMonth(2016, 2), 29);
  EXPECT_EQ(daysInMonth(2000, 2), 29);
  EXPECT_EQ(daysInMonth(1900, 2), 28);
  EXPECT_EQ(daysInMonth(2014, 4), 30);
  EXPECT_EQ(daysInMonth(2014, 12), 31);
  // A month outside 1 to 12 has 0 days.
  EXPECT_EQ(daysInMonth(2014, 0), 0);
  EXPECT_EQ(daysInMonth(2014, 13), 0);
}

TEST(Helpers, ParseDate) {
  struct Case {
    const char16_t* text;
    QDate expected;  // invalid: refused
  };
  const Case cases[] = {
      {u"29/02/2016", QDate(2016, 2, 29)},
      {u"01/12/2014", QDate(2014, 12, 1)},
      {u"2014-12-31", QDate(2014, 12, 31)},
      {u"2016-02-29", QDate(2016, 2, 29)},
      {u"31/02/2014", {}},
      {u"29/02/2014", {}},
      {u"2014-02-29", {}},
      {u"32/01/2014", {}},
      {u"00/01/2014", {}},
      {u"01/00/2014", {}},
      {u"01/13/2014", {}},
      {u"01/01/0000", {}},
      {u"1/2/2014", {}},
      {u"01/02/14", {}},
      {u"2014-1-31", {}},
      {u"2014/12/31", {}},
      {u"31-12-2014", {}},
      {u" 01/02/2014", {}},
      {u"01/02/2014 ", {}},
      {u"0a/02/2014", {}},
      {u"+1/02/2014", {}},
      {u"garbage!!!", {}},
      {u"", {}},
  };
  for (const Case& c : cases) {
    const QDate d = parseDate(c.text);
    SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
    EXPECT_EQ(d.isValid(), c.expected.isValid());
    // For a refused text validity is the whole answer; the date itself is compared only where one
    // is expected.
    if (c.expected.isValid()) {
      EXPECT_EQ(d, c.expected);
    }
  }
}

TEST(Helpers, FormatDate) {
  EXPECT_EQ(formatDate(QDate(2014, 1, 5)), QStringLiteral("05/01/2014"));
  // The year is padded to four digits, so 987 is written 0987.
  EXPECT_EQ(formatDate(QDate(987, 12, 31)), QStringLiteral("31/12/0987"));
  EXPECT_EQ(formatDate(QDate()), QString());
  EXPECT_EQ(parseDate(formatDate(QDate(2016, 2, 29))), QDate(2016, 2, 29));
}

TEST(Helpers, TrailingBlanks) {
  EXPECT_EQ(trimTrailingBlanks(u"  A B  "), QStringLiteral("  A B"));
  EXPECT_EQ(trimTrailingBlanks(u"A\t "), QStringLiteral("A\t"));  // only blanks go
  EXPECT_EQ(trimTrailingBlanks(u"   "), QString());
}

TEST(Helpers, Periods) {
  EXPECT_TRUE(isPeriod(u"201412"));
  EXPECT_TRUE(isPeriod(u"201401"));
  // Refused are months 00 and 13, five or seven characters, non-digits, the year 0000 and the
  // empty text.
  for (const char16_t* bad :
       {u"201400", u"201413", u"20141", u"2014121", u"2014AB", u"000012", u"2014-1", u""})
    EXPECT_FALSE(isPeriod(bad)) << QString::fromUtf16(bad).toStdString();

  EXPECT_EQ(periodOf(2014, 3), QStringLiteral("201403"));
  EXPECT_EQ(nextPeriod(u"201412"), QStringLiteral("201501"));
  EXPECT_EQ(nextPeriod(u"201401"), QStringLiteral("201402"));
  EXPECT_EQ(nextPeriod(u"201409"), QStringLiteral("201410"));
  // The month after 999912 would need a five-digit year, so the answer is empty, the same as for a
  // text that is no period.
  EXPECT_EQ(nextPeriod(u"999912"), QString());
  EXPECT_EQ(nextPeriod(u"201413"), QString());
}

}  // namespace
}  // namespace ye
