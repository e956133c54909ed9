/*
 * Exercises the helpers declared in base/helpers.h: rounding, powers of ten, the calendar, dates,
 * periods, and cutting, padding, searching and splitting text. Each test stands alone, with its
 * inputs and exact answers written beside each other. Together they fix the edge behaviour callers
 * build on: positions count from 1, widths never cut a text, and out-of-range or empty input
 * yields a plain value such as 0 or an empty text.
 */
#include "base/helpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

// Readable failure messages for texts.
static void PrintTo(const QString& s, std::ostream* out) { *out << '"' << s.toStdString() << '"'; }

namespace ye {
namespace {

// The second column is the number of decimals kept. Halves move away from zero on both sides, so
// 0.125 gives 0.13 and -0.125 gives -0.13, and tiny values collapse to 0 at the threshold marked
// in the table.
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
    EXPECT_EQ(r, c.expected) << c.x << " to " << c.n;
    // The equality above cannot tell -0.0 from 0.0, and a negative zero would show up as "-0" when
    // printed.
    if (c.expected == 0) {
      EXPECT_FALSE(std::signbit(r)) << c.x << " gives -0";
    }
  }
}

// whole goes to the nearest integer with halves away from zero, so -2.5 gives -3. up goes towards
// positive infinity, so 2.01 gives 3 but -2.5 gives -2.
TEST(Helpers, WholeUpAndPower10) {
  struct Case {
    double x, whole, up;
  };
  const Case cases[] = {
      {2.01, 2, 3},   {2.00, 2, 2},  {-2.5, -3, -2}, {2.5, 3, 3},
      {-2.0, -2, -2}, {7.999, 8, 8}, {-0.5, -1, 0},  {0.4999, 0, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(whole(c.x), c.whole) << c.x;
    EXPECT_EQ(up(c.x), c.up) << c.x;
  }
  // A bare std::ceil(-0.5) yields -0.0; up must return a zero without the sign.
  EXPECT_FALSE(std::signbit(up(-0.5)));

  EXPECT_EQ(power10(0), 1);
  EXPECT_EQ(power10(2), 100);
  // 10^18 is the largest power of ten that a signed 64-bit integer can hold.
  EXPECT_EQ(power10(18), 1000000000000000000);
}

TEST(Helpers, Calendar) {
  EXPECT_FALSE(isLeapYear(2014));
  EXPECT_TRUE(isLeapYear(2016));
  EXPECT_FALSE(isLeapYear(1900));
  EXPECT_TRUE(isLeapYear(2000));

  EXPECT_EQ(daysInMonth(2014, 2), 28);
  EXPECT_EQ(daysInMonth(2016, 2), 29);
  EXPECT_EQ(daysInMonth(2000, 2), 29);
  EXPECT_EQ(daysInMonth(1900, 2), 28);
  EXPECT_EQ(daysInMonth(2014, 4), 30);
  EXPECT_EQ(daysInMonth(2014, 12), 31);
  // Months 0 and 13 are answered with 0 days, not with the length of a neighbouring month.
  EXPECT_EQ(daysInMonth(2014, 0), 0);
  EXPECT_EQ(daysInMonth(2014, 13), 0);

  EXPECT_EQ(yearOf(QDate(2014, 12, 31)), 2014);
}

// Two layouts are accepted, dd/mm/yyyy and yyyy-mm-dd, with full digit counts and no surrounding
// blanks. Swapping the separators, as in 31-12-2014, is refused, and so is a day the month lacks,
// such as 29/02/2014.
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
    // Adds the text under test to both failure messages below, since two dates alone would not
    // show which row failed.
    SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
    EXPECT_EQ(d.isValid(), c.expected.isValid());
    if (c.expected.isValid()) {
      EXPECT_EQ(d, c.expected);
    }
  }
}

TEST(Helpers, FormatDate) {
  EXPECT_EQ(formatDate(QDate(2014, 1, 5)), QStringLiteral("05/01/2014"));
  EXPECT_EQ(fileDate(QDate(2014, 1, 5)), QStringLiteral("20140105"));
  EXPECT_EQ(formatDate(QDate(987, 12, 31)), QStringLiteral("31/12/0987"));
  EXPECT_EQ(formatDate(QDate()), QString());
  // A null date gives an empty text in both layouts, not a row of zeros.
  EXPECT_EQ(fileDate(QDate()), QString());
  EXPECT_EQ(parseDate(formatDate(QDate(2016, 2, 29))), QDate(2016, 2, 29));
}

TEST(Helpers, Periods) {
  EXPECT_TRUE(isPeriod(u"201412"));
  EXPECT_TRUE(isPeriod(u"201401"));
  for (const char16_t* bad :
       {u"201400", u"201413", u"20141", u"2014121", u"2014AB", u"000012", u"2014-1", u""})
    EXPECT_FALSE(isPeriod(bad)) << QString::fromUtf16(bad).toStdString();

  EXPECT_EQ(periodOf(2014, 3), QStringLiteral("201403"));
  EXPECT_EQ(nextPeriod(u"201412"), QStringLiteral("201501"));
  EXPECT_EQ(nextPeriod(u"201401"), QStringLiteral("201402"));
  // The month keeps its two digits when it goes from 09 to 10.
  EXPECT_EQ(nextPeriod(u"201409"), QStringLiteral("201410"));
  EXPECT_EQ(nextPeriod(u"999912"), QString());
  EXPECT_EQ(nextPeriod(u"201413"), QString());
}

// Positions count from 1, so "ABCDEF" from 2 for 3 is "BCD". A start of 0 behaves like 1, a count
// running past the end is cut to what is there, and a start past the end or a count of 0 or less
// gives an empty text.
TEST(Helpers, Part) {
  struct Case {
    const char16_t* s;
    qsizetype start, count;
    const char16_t* expected;
  };
  const Case cases[] = {
      {u"ABC", 4, 1, u""},     {u"ABCDEF", 2, 3, u"BCD"}, {u"ABCDEF", 5, 10, u"EF"},
      {u"ABCDEF", 6, 1, u"F"}, {u"ABC", 1, 0, u""},       {u"ABC", 0, 2, u"AB"},
      {u"ABC", 2, -1, u""},    {u"", 1, 1, u""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(part(c.s, c.start, c.count), QString::fromUtf16(c.expected))
        << QString::fromUtf16(c.s).toStdString() << ' ' << c.start << ' ' << c.count;
  }
  // Positions and counts past 255 work like any other.
  const QString long300 = QString(255, u'x') + QString(45, u'y');
  // The 255 x's fill positions 1 to 255, so position 256 is the first y; 300 characters are asked
  // for and the 45 left are returned.
  EXPECT_EQ(part(long300, 256, 300), QString(45, u'y'));
}

TEST(Helpers, Padding) {
  EXPECT_EQ(trimBlanks(u"  A B  "), QStringLiteral("A B"));
  EXPECT_EQ(trimBlanks(u"\tA \n"), QStringLiteral("\tA \n"));  // only blanks go
  EXPECT_EQ(trimBlanks(u"   "), QString());

  EXPECT_EQ(padRight(u"AB", 5, u'0'), QStringLiteral("AB000"));
  EXPECT_EQ(padLeft(u"AB", 5, u'0'), QStringLiteral("000AB"));
  // Without a fill character blanks are used.
  EXPECT_EQ(padRight(u"AB", 4), QStringLiteral("AB  "));
  // The width is a minimum: a longer text comes back uncut, so a fixed-width field must be
  // shortened by the caller first.
  EXPECT_EQ(padRight(u"ABCDEF", 3), QStringLiteral("ABCDEF"));
  EXPECT_EQ(padLeft(u"ABCDEF", 3), QStringLiteral("ABCDEF"));
  EXPECT_EQ(padRight(u"A", 300).size(), 300);

  EXPECT_EQ(fill(3, u'*'), QStringLiteral("***"));
  EXPECT_EQ(fill(0), QString());
  EXPECT_EQ(fill(300).size(), 300);
  EXPECT_EQ(repeatText(u"AB", 3), QStringLiteral("ABABAB"));
  EXPECT_EQ(repeatText(u"AB", 0), QString());
}

TEST(Helpers, SearchAndRemove) {
  EXPECT_EQ(removeAll(u"A-B--C", u"-"), QStringLiteral("ABC"));
  // The first "aa" is taken out and the remaining "a" matches nothing; matches do not overlap.
  EXPECT_EQ(removeAll(u"aaa", u"aa"), QStringLiteral("a"));
  EXPECT_EQ(removeAll(u"ABC", u""), QStringLiteral("ABC"));

  EXPECT_EQ(countOf(u"aaaa", u"aa"), 2);
  EXPECT_EQ(countOf(u"aaa", u"aa"), 1);  // non-overlapping
  EXPECT_EQ(countOf(u"a,b,,c", u","), 3);
  EXPECT_EQ(countOf(u"abc", u"x"), 0);
  // An empty search text counts as 0 occurrences, in line with removeAll leaving its text alone
  // above.
  EXPECT_EQ(countOf(u"abc", u""), 0);

  // Digits after the point are replaced by "00", however many there were, without rounding:
  // 1234.56 gives 1234.00. A text without a point stays as it is.
  EXPECT_EQ(wholePart(u"1234.56"), QStringLiteral("1234.00"));
  EXPECT_EQ(wholePart(u"1234"), QStringLiteral("1234"));
  EXPECT_EQ(wholePart(u"0.5"), QStringLiteral("0.00"));
}

// The number of fields is the number of commas plus one, so an empty line still has one empty
// field and a trailing comma adds one. Blanks around a field are kept.
TEST(Helpers, CommaSplit) {
  struct Case {
    const char16_t* line;
    QStringList fields;
  };
  const Case cases[] = {
      {u"A,,C", {QStringLiteral("A"), QStringLiteral(""), QStringLiteral("C")}},
      {u"ABC", {QStringLiteral("ABC")}},
      {u"", {QStringLiteral("")}},
      {u",", {QStringLiteral(""), QStringLiteral("")}},
      {u"A,B,", {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("")}},
      {u"\"A,B\",C",
       {QStringLiteral("\"A"), QStringLiteral("B\""), QStringLiteral("C")}},  // no quoting
      {u" A , B ", {QStringLiteral(" A "), QStringLiteral(" B ")}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(commaSplit(c.line), c.fields) << QString::fromUtf16(c.line).toStdString();

  // 300 fields of 300 characters each, every one different, come back intact.
  QStringList fields;
  // Zero-padding the counter makes each field 300 characters long yet unique, so a shortened, lost
  // or swapped field would show in the comparison.
  for (int i = 0; i < 300; ++i) fields.append(padLeft(QString::number(i), 300, u'0'));
  EXPECT_EQ(commaSplit(fields.join(u',')), fields);
}

}  // namespace
}  // namespace ye
