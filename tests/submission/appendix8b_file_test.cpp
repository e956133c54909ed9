// The Appendix 8B files: their names, their record tables, a small company written in full
// against golden files, which files a run makes, the fifteen lines of a section, the split of
// the totals by the age of a grant, and the detail's checks.

#include "submission/appendix8b_file.h"
#include "submission/itf_common.h"
#include "writer_test_support.h"

using namespace ye;
using namespace ye::data;
using namespace ye::submission;
using namespace ye::test;

namespace {

TEST(Appendix8bNames, NumberedBeforeTheExtension) {
  struct Case {
    const char *base, *first, *fifth;
  };
  const Case cases[] = {
      {"/tmp/out/ABC_IRAS_APP8B_2015.txt", "/tmp/out/ABC_IRAS_APP8B_2015_1.TXT",
       "/tmp/out/ABC_IRAS_APP8B_2015_5.TXT"},
      // The folder keeps its case; only the name is put in capitals.
      {"/tmp/Out/abc_APP8B.TXT", "/tmp/Out/ABC_APP8B_1.TXT", "/tmp/Out/ABC_APP8B_5.TXT"},
      {"app8b", "APP8B_1", "APP8B_5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.base);
    EXPECT_EQ(appendix8bFileName(q(c.base), 1), q(c.first));
    EXPECT_EQ(appendix8bFileName(q(c.base), 5), q(c.fifth));
    EXPECT_EQ(appendix8bFileNames(q(c.base)).size(), 5);
  }
}

// The items of a grant line as the table gives them, with their widths.
struct LineItem {
  GrantItem item;
  int width;
};
const LineItem kLine[] = {
    {GrantItem::Filler, 1},         {GrantItem::Registration, 12}, {GrantItem::Company, 40},
    {GrantItem::ShareType, 4},      {GrantItem::GrantDate, 8},     {GrantItem::ExerciseDate, 8},
    {GrantItem::ExercisePrice, 12}, {GrantItem::GrantValue, 12},   {GrantItem::ExerciseValue, 12},
    {GrantItem::Shares, 12},        {GrantItem::SchemeGain, 9},    {GrantItem::NotQualifying, 9},
    {GrantItem::Gains, 9}};

TEST(Appendix8bLayouts, FieldsStandWhereTheTablesPutThem) {
  expectLayout(appendix8bHeaderLayout(), 9300,
               {{1, 1, 1},
                {2, 2, 1},
                {3, 3, 4},
                {4, 7, 2},
                {5, 9, 1},
                {6, 10, 12},
                {7, 22, 30},
                {8, 52, 30},
                {9, 82, 60},
                {10, 142, 20},
                {11, 162, 60},
                {12, 222, 1},
                {13, 223, 8},
                {14, 231, 8},
                {15, 239, 30},
                {16, 269, 10},
                {17, 279, 9022}});

  std::vector<FieldRow> detail = {{1, 1, 1},   {2, 2, 1},  {3, 3, 12}, {4, 15, 40},
                                  {5, 55, 40}, {6, 95, 3}, {7, 98, 1}, {8, 99, 8}};
  // Sections A to D: where their fifteen lines and their totals start, and the line length.
  const struct {
    int lines, lineLength, totals, totalsAt;
  } sections[4] = {
      {107, 139, 4, 2192}, {2232, 148, 6, 4452}, {4512, 148, 6, 6732}, {6792, 148, 6, 9012}};
  for (int s = 1; s <= 4; ++s) {
    for (int line = 1; line <= 15; ++line) {
      int position = sections[s - 1].lines + (line - 1) * sections[s - 1].lineLength;
      for (const LineItem& item : kLine) {
        if (s == 1 && item.item == GrantItem::SchemeGain) continue;
        detail.push_back({appendix8bLineField(s, line, item.item), position, item.width});
        position += item.width;
      }
    }
    for (int n = 1; n <= sections[s - 1].totals; ++n)
      detail.push_back({appendix8bTotalField(s, n), sections[s - 1].totalsAt + 10 * (n - 1), 10});
  }
  const std::vector<FieldRow> tail = {{17, 9072, 11}, {18, 9083, 11},  {19, 9094, 11},
                                      {20, 9105, 11}, {21, 9116, 135}, {22, 9251, 50}};
  detail.insert(detail.end(), tail.begin(), tail.end());
  expectLayout(appendix8bDetailLayout(), 9300, detail);

  std::vector<FieldRow> trailer = {{1, 1, 1}, {2, 2, 6}};
  const struct { int at, count; } sums[5] = {{8, 4}, {64, 6}, {148, 6}, {232, 6}, {316, 4}};
  for (int s = 1; s <= 5; ++s)
    for (int n = 1; n <= sums[s - 1].count; ++n)
      trailer.push_back({appendix8bTrailerField(s, n), sums[s - 1].at + 14 * (n - 1), 14});
  trailer.push_back({8, 372, 8929});
  expectLayout(appendix8bTrailerLayout(), 9300, trailer);
}

class Appendix8bFiles : public WriterTest {
 protected:
  void SetUp() override {
    WriterTest::SetUp();
    put(db, "CODE", {{q("CATEGORY"), q("NAT")}, {q("CODE"), q("SG")}, {q("N1CLAIM"), q("301")}});
    put(db, "CODE", {{q("CATEGORY"), q("NAT")}, {q("CODE"), q("ZZ")}, {q("N1CLAIM"), q("")}});
  }
  Result<FileCount> write() { return writeWith(&writeAppendix8bFiles, base()); }
  QString base() const { return path("ABC_IRAS_APP8B_2015.txt"); }
  QString file(int k) const { return appendix8bFileName(base(), k); }
  // A grant of an employee; `values` adds to or replaces the plain one.
  void grant(const char* no, int group, const char* type, QVariantMap values = {}) {
    QVariantMap row{{q("EMP_NO"), q(no)},
                    {q("YEAR"), q("2014")},
                    {q("GRPID"), group},
                    {q("TYPE"), q(type)},
                    {q("RCB_NO"), q("199912345.M")},
                    {q("COMPY_NAME"), q("Parent Holdings Ltd")},
                    {q("SHARE_TYPE"), q("ESOP")},
                    {q("DATE_SOG"), QDate(2012, 1, 1)},
                    {q("DATE_ESO"), QDate(2014, 6, 1)},
                    {q("PRICE_SO"), 1},
                    {q("MKT_VAL_ESO"), 2},
                    {q("NUM_SHARE_ACQ"), 100},
                    {q("GROSS_SOG"), 100}};
    for (auto it = values.cbegin(); it != values.cend(); ++it) row.insert(it.key(), it.value());
    put(db, "APPD8B", row);
  }
  void shareholder(const char* no, QVariantMap values = {}) {
    if (!values.contains(q("NEW_IC"))) values.insert(q("NEW_IC"), q("S1234567D"));
    if (!values.contains(q("SEX"))) values.insert(q("SEX"), q("F"));
    if (!values.contains(q("NATIONAL_CODE"))) values.insert(q("NATIONAL_CODE"), q("SG"));
    employee(q(no), values);
    ir8a(q(no));
  }
};

TEST_P(Appendix8bFiles, SmallCompanyMatchesTheGoldenFiles) {
  sql(q("UPDATE IR8APARA SET ERIS_DATE = :D"), {{q("D"), QDate(2010, 5, 1)}});
  // Three section A grants (an ESOP granted before 2003, one granted on 1 January 2003, an
  // ESOW granted before 2003), one of section B and one of section D with a negative gain.
  shareholder("E001", {{q("EMP_NAME"), q("Tan Mei Ling")}, {q("DOB"), QDate(1980, 6, 15)}});
  grant("E001", 1, "A_ESOP",
        {{q("DATE_SOG"), QDate(2002, 12, 31)},
         {q("DATE_ESO"), QDate(2014, 5, 2)},
         {q("PRICE_SO"), 1.5},
         {q("MKT_VAL_ESO"), 2.12345},
         {q("NUM_SHARE_ACQ"), 1000},
         {q("GROSS_SOG"), 623.45}});
  grant("E001", 1, "A_ESOP",
        {{q("DATE_SOG"), QDate(2003, 1, 1)},
         {q("MKT_VAL_ESO"), 1.5},
         {q("NUM_SHARE_ACQ"), 200},
         {q("GROSS_NQTE"), 0},
         {q("GROSS_SOG"), 100}});
  grant("E001", 1, "A_ESOP",
        {{q("SHARE_TYPE"), q("ESOW")},
         {q("DATE_SOG"), QDate(2001, 6, 1)},
         {q("PRICE_SO"), 0},
         {q("MKT_VAL_ESO"), 3.33333},
         {q("NUM_SHARE_ACQ"), 50.5},
         {q("GROSS_SOG"), 168.33}});
  grant("E001", 2, "B_EESOP",
        {{q("DATE_SOG"), QDate(2013, 3, 1)},
         {q("DATE_ESO"), QDate(2014, 9, 1)},
         {q("PRICE_SO"), 2},
         {q("MKT_VAL_SOG"), 2.5},
         {q("MKT_VAL_ESO"), 3},
         {q("EESOP"), 50},
         {q("GROSS_NQTE"), 50},
         {q("GROSS_SOG"), 100}});
  grant("E001", 4, "D_ERIS",
        {{q("MKT_VAL_SOG"), 0.9}, {q("ERIS"), -50}, {q("GROSS_NQTE"), 20}, {q("GROSS_SOG"), -30}});
  // Shares only in group 12: an empty detail in file 1, his grant in file 3; a nationality
  // without a code row.
  shareholder("E002", {{q("EMP_NAME"), q("Lim Boon Huat")},
                       {q("NEW_IC"), q("")},
                       {q("INCOME_TAX_AC_NO"), q("F7654321X")},
                       {q("NATIONAL_CODE"), q("XX")},
                       {q("SEX"), q("M")}});
  grant("E002", 12, "C_CSOP",
        {{q("MKT_VAL_SOG"), 1.2},
         {q("MKT_VAL_ESO"), 1.8},
         {q("NUM_SHARE_ACQ"), 1000},
         {q("CSOP"), 600},
         {q("GROSS_NQTE"), 200},
         {q("GROSS_SOG"), 800}});
  // No shares acquired: no detail.
  shareholder("E003", {{q("EMP_NAME"), q("Kumar s/o Rajan")}});
  grant("E003", 1, "A_ESOP", {{q("NUM_SHARE_ACQ"), 0}});

  auto count = write();
  ASSERT_TRUE(count.ok()) << count.message().toStdString();
  EXPECT_EQ(committed.size(), 2);
  EXPECT_EQ(count->details, 2);  // the last file written: file 3, E001 empty there
  EXPECT_EQ(logged(), QStringList());
  expectGolden(file(1), "appendix8b_1.txt");
  expectGolden(file(3), "appendix8b_3.txt");
  for (int k : {2, 4, 5}) EXPECT_FALSE(QFile::exists(file(k))) << k;
  EXPECT_TRUE(progress.texts.contains(q("Process Employee E003")));
}

TEST_P(Appendix8bFiles, AFileOnlyForGroupsWithSharesAndOnlyWithDetails) {
  // Shares only in group 3: file 1, nothing else. Groups 7 and 8 hold shares that add up to
  // nothing: no file 2.
  shareholder("E001");
  grant("E001", 3, "A_ESOP");
  putEmployee(db, q("X001"));  // not among the user's employees
  grant("X001", 7, "A_ESOP", {{q("NUM_SHARE_ACQ"), 10}});
  grant("X001", 8, "A_ESOP", {{q("NUM_SHARE_ACQ"), -10}});

  auto count = write();
  ASSERT_TRUE(count.ok()) << count.message().toStdString();
  EXPECT_EQ(committed, QStringList{file(1)});
  EXPECT_EQ(count->details, 1);
  EXPECT_TRUE(QFile::exists(file(1)));
  for (int k = 2; k <= 5; ++k) EXPECT_FALSE(QFile::exists(file(k))) << k;
  const QStringList lines = fileLines(file(1));
  ASSERT_EQ(lines.size(), 3);
  // The header: 278 characters of data, the form name right-justified, 9022 blanks.
  EXPECT_EQ(at(lines[0], 269, 10), q("       A8B"));
  EXPECT_EQ(at(lines[0], 279, 9022), QString(9022, u' '));
  for (const QString& line : lines) EXPECT_EQ(line.size(), 9300);
  EXPECT_EQ(at(lines[2], 1, 7), q("21     "));

  // Shares only of someone outside the selection: file 3 is begun, and dropped without a
  // detail.
  sql(q("DELETE FROM APPD8B"));
  grant("X001", 11, "A_ESOP");
  count = write();
  ASSERT_TRUE(count.ok()) << count.message().toStdString();
  EXPECT_EQ(count->details, 0);
  EXPECT_TRUE(committed.isEmpty());
  EXPECT_FALSE(QFile::exists(file(3)));
}

TEST_P(Appendix8bFiles, SixteenGrantsOfASectionAreLoggedAndFifteenWritten) {
  shareholder("E001");
  for (int i = 1; i <= 16; ++i)
    grant("E001", 1, "B_EESOP", {{q("NUM_SHARE_ACQ"), i}, {q("GROSS_SOG"), 1}});
  auto count = write();
  ASSERT_TRUE(count.ok()) << count.message().toStdString();
  const QStringList lines = fileLines(file(1));
  ASSERT_EQ(lines.size(), 3);
  // Line 15 of section B holds the fifteenth grant; the totals are of the fifteen written.
  const int line15 = 2232 + 14 * 148;
  EXPECT_EQ(at(lines[1], line15 + 1 + 12 + 40 + 4 + 8 + 8 + 12 * 3, 12), q("000001500000"));
  EXPECT_EQ(at(lines[1], 4452 + 40, 10), q("0000001500"));  // gains from 2003
  EXPECT_EQ(logged(),
            QStringList{appendix8b_messages::tooManyGrants(q("E001"), q("Section B (ERIS)"))});
}

TEST_P(Appendix8bFiles, GrantsSplitByTheirAge) {
  struct Case {
    const char* shareType;
    QDate granted;
    bool before2003;
  };
  const Case cases[] = {
      {"ESOP", QDate(2002, 12, 31), true},
      {"ESOP", QDate(2003, 1, 1), false},
      {"ESOW", QDate(2002, 12, 31), false},
      {"ESOP", QDate(), false},
  };
  int n = 0;
  for (const Case& c : cases) {
    const QByteArray no = "E00" + QByteArray::number(++n);
    shareholder(no.constData());
    QVariantMap values{{q("SHARE_TYPE"), q(c.shareType)}, {q("GROSS_NQTE"), 7}};
    values.insert(q("DATE_SOG"), c.granted.isValid() ? QVariant(c.granted) : QVariant());
    grant(no.constData(), 1, "C_CSOP", values);
  }
  ASSERT_TRUE(write().ok());
  const QStringList lines = fileLines(file(1));
  ASSERT_EQ(lines.size(), 6);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i + 1);
    // Section C totals: not qualifying from 2003 and before 2003; the employee's four totals.
    const QString from = cases[i].before2003 ? q("0000000000") : q("0000000700");
    const QString before = cases[i].before2003 ? q("0000000700") : q("0000000000");
    EXPECT_EQ(at(lines[i + 1], 6732 + 20, 10), from);
    EXPECT_EQ(at(lines[i + 1], 6732 + 30, 10), before);
    EXPECT_EQ(at(lines[i + 1], 9072, 11), from.rightJustified(11, u'0'));
    EXPECT_EQ(at(lines[i + 1], 9083, 11), before.rightJustified(11, u'0'));
  }
  // The trailer adds them up: section C and the grand totals.
  EXPECT_EQ(at(lines[5], 148 + 28, 14), q("00000000002100"));
  EXPECT_EQ(at(lines[5], 148 + 42, 14), q("00000000000700"));
  EXPECT_EQ(at(lines[5], 316, 28), q("0000000000210000000000000700"));
}

TEST_P(Appendix8bFiles, DetailChecks) {
  // No incorporation date with a start-up's gain; a blank IRAS nationality code, no sex and
  // no date of birth: each logged once, in the order of the record.
  shareholder("E001", {{q("NATIONAL_CODE"), q("ZZ")}, {q("SEX"), q("")}, {q("DOB"), QVariant()}});
  grant("E001", 1, "D_ERIS", {{q("ERIS"), 10}});
  grant("E001", 1, "D_ERIS", {{q("ERIS"), 5}});
  auto count = write();
  ASSERT_TRUE(count.ok()) << count.message().toStdString();
  EXPECT_EQ(logged(), (QStringList{appendix8b_messages::blankNationality(q("E001"), q("ZZ")),
                                   appendix8b_messages::noSex(q("E001")),
                                   appendix8b_messages::noBirthDate(q("E001")),
                                   appendix8b_messages::noErisDate(q("E001"))}));
  const QStringList lines = fileLines(file(1));
  ASSERT_EQ(lines.size(), 3);
  EXPECT_EQ(at(lines[1], 95, 12), q("            "));
  EXPECT_EQ(at(lines[0], 231, 8), q("        "));
}

INSTANTIATE_TEST_SUITE_P(Engines, Appendix8bFiles, testing::ValuesIn(engines()), engineName);

}  // namespace
