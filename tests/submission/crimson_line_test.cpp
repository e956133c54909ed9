// The element encodings of the segment-line files, a segment rendered from its layout, and a line
// read back into its elements.

#include "submission/crimson_line.h"
#include "submission/itf_fields.h"

#include <gtest/gtest.h>

using namespace ye;
using namespace ye::submission;

namespace {

// Checks how a single value becomes fixed-width text, how a layout turns values into a line, and
// how a line is traced back to its layout and cut into elements. The layouts kBatch, kAmount,
// kIdType and kSex serve both directions, so changing one affects the rendering and the reading
// tests alike. The helpers m and s5 dereference the parse result unchecked, so they may be given
// only literals that parse.
Money m(const char* s) { return *Money::parse(s); }
Scaled5 s5(const char* s) { return *Scaled5::parse(s); }
QString q(const char* s) { return QString::fromLatin1(s); }

TEST(CrimsonLine, ElementEncodings) {
  struct Case {
    const char* name;
    Fit fit;
    const char* expected;
    bool overflow;
  };
  // Too wide a value sets the overflow flag, but left cuts the text while whole keeps all the
  // digits. whole truncates towards zero, so -0.99 becomes 0 without a sign, whereas fixedPoint
  // rounds -3.456 to -3.46. For cents11, -12.30 is 1230 cents, and the last digit 0 carries the
  // minus sign as }, giving 123} padded to 11 characters.
  const Case cases[] = {
      {"left keeps blanks", left(q(" A "), 5), " A   ", false},
      {"left cuts a longer text and says so", left(q("ABCDEF"), 4), "ABCD", true},
      {"no value is blanks", left(QString(), 3), "   ", false},
      {"right pads on the left", right(q("7"), 3), "  7", false},
      {"whole cuts the cents", whole(m("2345.67"), 7), "2345   ", false},
      {"a negative whole amount", whole(m("-1234.56"), 13), "-1234        ", false},
      {"no negative zero", whole(m("-0.99"), 3), "0  ", false},
      {"an amount too wide keeps its digits", whole(m("12345678"), 7), "12345678", true},
      {"cents without the point", cents11(m("1234.56")), "123456     ", false},
      {"zero cents", cents11(m("0")), "000        ", false},
      {"cents round half away from zero", cents11(m("0.005")), "001        ", false},
      {"negative cents overpunched", cents11(m("-12.30")), "123}       ", false},
      {"a price with five decimals", fixedPoint(s5("1.5"), 5, 9), "1.50000  ", false},
      {"an amount with two decimals", fixedPoint(m("-3.456"), 2, 11), "-3.46      ", false},
      {"a count without a point", fixedPoint(s5("1000"), 0, 7), "1000   ", false},
      {"an amount given more decimals than it has", fixedPoint(m("2.5"), 5, 9), "2.50000  ", false},
      {"shortest of a whole number", shortest(m("1500"), 10), "1500      ", false},
      {"shortest drops trailing zeros", shortest(s5("12.50000"), 10), "12.5      ", false},
      {"shortest of a negative", shortest(m("-0.25"), 10), "-0.25     ", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.fit.text, q(c.expected));
    EXPECT_EQ(c.fit.overflow, c.overflow);
  }
}

const SegmentLayout kBatch{"H8", "RFF", {{"batch", Element::Left, 5}}};
const SegmentLayout kAmount{
    "D23", "MOA", {{"qualifier", Element::Literal, 0, 0, "369"}, {"bonus", Element::Whole, 13}}};
// The last flag lets an empty value drop the element altogether: 1 renders as AWM1 and two blanks,
// while no value ends the line after AWM.
const SegmentLayout kIdType{"D3",
                            "RFF",
                            {{"qualifier", Element::Literal, 0, 0, "AWM"},
                             {"ID type", Element::Left, 3, 0, nullptr, true}}};
// Literal and Blank elements take no value from the caller, so one add fills this layout. Its line
// is 5 + 3 + 1 + 2 = 11 characters, the tag being padded to five.
const SegmentLayout kSex{"D5",
                         "RFF",
                         {{"qualifier", Element::Literal, 0, 0, "AWP"},
                          {"sex", Element::Raw, 1},
                          {"filler", Element::Blank, 2}}};

TEST(CrimsonLine, SegmentsRenderFromTheirLayouts) {
  EXPECT_EQ(*Segment(kBatch).add(q("AWZo")).render(), q("RFF  AWZO "));
  EXPECT_EQ(*Segment(kAmount).add(m("-1234.56")).render(), q("MOA  369-1234        "));
  EXPECT_EQ(*Segment(kIdType).add(q("1")).render(), q("RFF  AWM1  "));
  EXPECT_EQ(*Segment(kIdType).add({}).render(), q("RFF  AWM"));
  EXPECT_EQ(*Segment(kSex).add(q("f")).render(), q("RFF  AWPF  "));

  // UNB and UNH do not use the five-character tag: their elements start after 156 and 19
  // characters, so this line is 3 + 153 + 6 = 162 long.
  const SegmentLayout unb{"H1", "UNB", {{"form", Element::Left, 6}}};
  const QString line = *Segment(unb).add(q("IR8A")).render();
  EXPECT_EQ(line.size(), 162);
  EXPECT_TRUE(line.startsWith(q("UNB") + QString(153, u' ') + q("IR8A  ")));
  const SegmentLayout unh{
      "H2", "UNH", {{"form", Element::Left, 6}, {"v", Element::Literal, 0, 0, "011"}}};
  EXPECT_EQ(Segment(unh).add(q("IREERN")).render()->size(), 19 + 6 + 3);

  // Fourteen digits do not fit the 13 of bonus, yet rendering succeeds with all of them and
  // reports the element by its title.
  QStringList overflows;
  EXPECT_EQ(*Segment(kAmount).add(m("12345678901234")).render(&overflows),
            q("MOA  36912345678901234"));
  EXPECT_EQ(overflows, QStringList{q("bonus")});

  // A value of the wrong kind, or too few or too many values, is a fault of the writer.
  EXPECT_FALSE(Segment(kAmount).add(q("12")).render().ok());
  EXPECT_FALSE(Segment(kAmount).render().ok());
  EXPECT_FALSE(Segment(kAmount).add(m("1")).add(m("2")).render().ok());
}

TEST(CrimsonLine, CapitalsAndCodePage) {
  // The sharp s has to stay as it is: full Unicode capitals would make it SS and lengthen the
  // text.
  EXPECT_EQ(upperLine(QString::fromUtf8("tan \u00e9\u00df")),
            QString::fromUtf8("TAN \u00c9\u00df"));
  QByteArray bytes;
  EXPECT_TRUE(toWindows1252(QString::fromUtf8("\u20ac5 \u00e9"), bytes));
  // The literal is split because a hex escape runs on through the hex digits that follow and would
  // take in the 5.
  EXPECT_EQ(bytes, QByteArray("\x80"
                              "5 \xe9"));
  EXPECT_FALSE(toWindows1252(QString::fromUtf8("\u6797"), bytes));
  EXPECT_EQ(bytes, QByteArray("?"));
  EXPECT_EQ(closingLine(), q("RES  ZZ"));
}

TEST(CrimsonLine, LinesReadBackIntoTheirElements) {
  const std::vector<SegmentLayout> layouts{kBatch, kAmount, kIdType, kSex};
  EXPECT_EQ(matchSegment(layouts, q("MOA  369-1234        ")), &layouts[1]);
  EXPECT_EQ(matchSegment(layouts, q("RFF  AWPF  ")), &layouts[3]);
  EXPECT_EQ(matchSegment(layouts, q("RFF  AWZO ")), &layouts[0]);  // only the tag matches
  EXPECT_EQ(matchSegment(layouts, q("DTM  329")), nullptr);

  // Two segments may begin alike: the one that reads the line to its last character is its
  // own, though another matches a longer prefix; a line no layout reads whole has none.
  const std::vector<SegmentLayout> alike{
      {"X", "RFF", {{"qualifier", Element::Literal, 0, 0, "AWPF"}}}, kSex};
  // The literal AWPF matches 9 characters and the fixed start of kSex only 8, so the longer one
  // wins although it leaves two blanks unread.
  EXPECT_EQ(matchSegment(alike, q("RFF  AWPF  ")), &alike[0]);
  EXPECT_EQ(segmentReadingWhole(alike, q("RFF  AWPF  ")), &alike[1]);
  EXPECT_EQ(segmentReadingWhole(alike, q("RFF  AWPF")), &alike[0]);
  EXPECT_EQ(segmentReadingWhole(alike, q("RFF  AWP")), nullptr);  // the sex missing

  const auto spans = readSegment(kSex, q("RFF  AWPF  "));
  ASSERT_EQ(spans.size(), 4u);
  EXPECT_EQ(spans[0].value, q("RFF  "));
  // Positions count from 1: the tag takes 1 to 5 and the qualifier 6 to 8, so the sex stands at 9.
  EXPECT_EQ(spans[2].position, 9);
  EXPECT_EQ(spans[2].value, q("F"));
  EXPECT_EQ(spans[3].position, 10);
  EXPECT_EQ(spans[3].width, 2);
  // A short line ends the elements where it ends.
  EXPECT_EQ(readSegment(kSex, q("RFF  AWP")).size(), 2u);
}

}  // namespace
