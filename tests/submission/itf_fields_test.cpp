// The field encodings of the submission records, the layout check and the record rendering,
// and the all-or-nothing output files.

#include "submission/itf_fields.h"
#include "submission/output_files.h"
#include "submission/record_layout.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ye;
using namespace ye::submission;

namespace {

// Checks the path from a value to a finished file: single values are encoded to a fixed width, a
// layout places them in the columns of a record, and the lines go to files that replace the old
// ones only on commit. Encoders return the text together with an overflow flag, and rendering
// gathers the names of the fields that were cut. The output part works in a temporary folder and
// compares what is there before and after a commit. m() dereferences the parsed amount unchecked,
// so it needs literals that parse.
Money m(const char* s) { return *Money::parse(s); }
QString q(const char* s) { return QString::fromLatin1(s); }

TEST(ItfFields, EncodingsOfAmountsTextsAndDates) {
  struct Case {
    const char* name;
    Fit fit;
    const char* expected;
    bool overflow;
  };
  // A negative number shows its sign in the last digit, where 0 becomes } and 1 to 9 become J to
  // R. So -123.45 drops its cents, pads to 000000123 and ends as 00000012L, while -0.005 rounds to
  // one negative cent, 0000J. The sign is judged after the cents are dropped: -0.99 becomes a
  // plain 000. A value that is too wide keeps its leading characters and sets overflow.
  const Case cases[] = {
      {"dollars of a negative amount", dollars(m("-123.45"), 9), "00000012L", false},
      {"cents of a negative amount", cents(m("-5.00"), 11), "0000000050}", false},
      {"dollars drop the cents", dollars(m("1234.99"), 9), "000001234", false},
      {"cents keep them", cents(m("1234.99"), 11), "00000123499", false},
      {"cents round half away from zero", cents(m("0.005"), 5), "00001", false},
      {"negative cents round away from zero", cents(m("-0.005"), 5), "0000J", false},
      {"no negative zero", dollars(m("-0.99"), 3), "000", false},
      {"an amount too wide is cut and said to be", dollars(m("12345"), 4), "1234", true},
      {"a digit string keeps its first digits", digits(q("1234567"), 5), "12345", true},
      {"text trimmed and padded", text(q("  Tan Ah Kow "), 12), "Tan Ah Kow  ", false},
      {"text cut", text(q("ABCDEFGHIJ"), 4), "ABCD", true},
      {"control characters are blanks", text(q("A\tB\nC"), 6), "A B C ", false},
      {"no text gives blanks", text(QString(), 3), "   ", false},
      {"a count", signedDigits(42, 6), "000042", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.fit.text, q(c.expected));
    EXPECT_EQ(c.fit.overflow, c.overflow);
  }
  EXPECT_EQ(date(QDate(2014, 2, 28)), q("20140228"));
  // An invalid date still fills its eight columns, so the fields after it do not shift.
  EXPECT_EQ(date(QDate()), q("        "));
  EXPECT_EQ(overpunch(q("0123456789")), q("012345678R"));
  // Only a to z change; the brace and the accented letter pass through.
  EXPECT_EQ(upperAscii(QString::fromUtf8("abc}xyz\u00e9")), QString::fromUtf8("ABC}XYZ\u00e9"));
}

// Each field gives its number, first column counted from 1, width, encoding and name. The widths
// 1, 6, 5 and 8 add up to the record length of 20.
const Layout kSample{"sample",
                     20,
                     {{1, 1, 1, Encoding::Text, "Record type"},
                      {2, 2, 6, Encoding::Text, "Name"},
                      {3, 8, 5, Encoding::Dollars, "Amount"},
                      {4, 13, 8, Encoding::Date, "Date"}}};

TEST(ItfFields, RecordsRenderByTheirLayoutInCapitals) {
  ASSERT_TRUE(kSample.check().ok()) << kSample.check().message().toStdString();
  Record r(kSample);
  r.set(1, q("1")).set(2, q("tan ah kow")).set(3, m("-12.99")).set(4, QDate(2014, 12, 31));
  QStringList overflows;
  auto text = r.render(&overflows);
  ASSERT_TRUE(text.ok()) << text.message().toStdString();
  // The name is cut to six characters and capitalised, and -12.99 becomes 00012 and then 0001K.
  // The cut is reported by field name while the render still succeeds.
  EXPECT_EQ(*text, q("1TAN AH0001K20141231"));
  EXPECT_EQ(overflows, QStringList{q("Name")});

  // A value of the wrong kind is a fault of the writer, not a blank field.
  Record wrong(kSample);
  // set() accepts the wrong kind of value, and below an unknown field number; the error comes out
  // of render().
  wrong.set(3, q("12"));
  EXPECT_FALSE(wrong.render().ok());
  Record unknown(kSample);
  unknown.set(9, q("x"));
  EXPECT_FALSE(unknown.render().ok());

  // Layouts whose fields do not meet, or do not reach the length, are refused.
  const Layout gap{"gap", 5, {{1, 1, 2, Encoding::Text, "a"}, {2, 4, 2, Encoding::Text, "b"}}};
  const Layout shortOne{"short", 5, {{1, 1, 2, Encoding::Text, "a"}}};
  // In gap, column 3 belongs to no field although the last field ends at 5 as required. In
  // shortOne the only field ends at column 2 of 5.
  EXPECT_FALSE(gap.check().ok());
  EXPECT_FALSE(shortOne.check().ok());
}

TEST(OutputFilesTest, FilesAppearOnlyWhenTheRunCommits) {
  QTemporaryDir dir;
  const QString a = dir.filePath(q("A.txt")), b = dir.filePath(q("B.txt")),
                stale = dir.filePath(q("C.txt"));
  for (const QString& old : {a, stale}) {
    QFile f(old);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("previous run\r\n");
  }
  auto readAll = [](const QString& path) {
    QFile f(path);
    // The marker tells a file that cannot be opened from an empty one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
  };
  {
    OutputFiles files;
    auto fa = files.create(a);
    ASSERT_TRUE(fa.ok()) << fa.message().toStdString();
    ASSERT_TRUE(writeLine(**fa, q("NEW")).ok());
    EXPECT_FALSE(files.create(a).ok());  // one target, two files
    EXPECT_FALSE(files.create(dir.path()).ok());
    // Abandoned: the previous files stay, no temporary is left.
  }
  EXPECT_EQ(readAll(a), QByteArray("previous run\r\n"));
  // A.txt and C.txt are the two. Hidden files are listed too, so a leftover temporary would raise
  // the count.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);

  OutputFiles files;
  auto fa = files.create(a);
  auto fb = files.create(b);
  ASSERT_TRUE(fa.ok() && fb.ok());
  ASSERT_TRUE(writeLine(**fa, QString::fromUtf8("NEW \u00e9\u4e2d")).ok());
  files.drop(b);
  // The list names every target this run answers for. B was dropped and C never created, so
  // neither exists afterwards, and the old C.txt is removed.
  ASSERT_TRUE(files.commit({a, b, stale}).ok());
  // The file is Latin-1 with CRLF line ends: the accented letter is the single byte E9, and the
  // Chinese character, which has no Latin-1 code, becomes a question mark.
  EXPECT_EQ(readAll(a), QByteArray("NEW \xe9?\r\n"));
  EXPECT_FALSE(QFile::exists(b));
  EXPECT_FALSE(QFile::exists(stale));
  EXPECT_EQ(QFile(a).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
}

}  // namespace
