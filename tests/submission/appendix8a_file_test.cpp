// The Appendix 8A file: its record tables, the annual value in exact figures, a small company
// written in full against a golden file, and when there is no file.

#include "submission/appendix8a_file.h"
#include "submission/itf_common.h"
#include "writer_test_support.h"

using namespace ye;
using namespace ye::data;
using namespace ye::submission;
using namespace ye::test;

namespace {

// Dereferences the parse result unchecked, so only literals that parse as Money belong here.
// Figures come in as text so that no binary double can change them beforehand.
Money m(const char* s) { return *Money::parse(s); }

TEST(Appendix8aLayouts, FieldsStandWhereTheTablesPutThem) {
  // Each row is field number, first position (counted from 1) and width. The fields leave no gap:
  // each starts where the previous one ends, and the last closes the record, 269 + 432 - 1 = 700.
  expectLayout(appendix8aHeaderLayout(), 700,
               {{1, 1, 1},
                {2, 2, 1},
                {3, 3, 4},
                {4, 7, 1},
                {5, 8, 12},
                {6, 20, 30},
                {7, 50, 30},
                {8, 80, 60},
                {9, 140, 20},
                {10, 160, 60},
                {11, 220, 1},
                {12, 221, 8},
                {13, 229, 30},
                {14, 259, 10},
                {15, 269, 432}});
  // The same chain holds here: field 43 starts at 439 and is 212 wide, so field 44 starts at 651,
  // and its 50 characters end at 700. Widening one field means moving all those after it.
  expectLayout(
      appendix8aDetailLayout(), 700,
      {{1, 1, 1},      {2, 2, 1},    {3, 3, 12},   {4, 15, 40},  {5, 55, 40},  {6, 95, 30},
       {7, 125, 30},   {8, 155, 30}, {9, 185, 8},  {10, 193, 8}, {11, 201, 3}, {12, 204, 2},
       {13, 206, 9},   {14, 215, 1}, {15, 216, 9}, {16, 225, 9}, {17, 234, 9}, {18, 243, 9},
       {19, 252, 9},   {20, 261, 9}, {21, 270, 9}, {22, 279, 9}, {23, 288, 9}, {24, 297, 9},
       {25, 306, 9},   {26, 315, 9}, {27, 324, 9}, {28, 333, 2}, {29, 335, 2}, {30, 337, 2},
       {31, 339, 1},   {32, 340, 9}, {33, 349, 9}, {34, 358, 9}, {35, 367, 9}, {36, 376, 9},
       {37, 385, 9},   {38, 394, 9}, {39, 403, 9}, {40, 412, 9}, {41, 421, 9}, {42, 430, 9},
       {43, 439, 212}, {44, 651, 50}});
}

TEST(Appendix8aAnnualValue, CutToCentsInExactFigures) {
  // The annual value is rent x days / days in the year / sharers. The year matters only through
  // its length, 365 or 366 days.
  struct Case {
    const char *rent, *days;
    qint64 sharers;
    int year;
    const char* expected;
  };
  // The first row gives 36500 x 183 / 365 = 18300, halved between two sharers to 9150. With no
  // sharers the result is zero rather than a division by zero.
  const Case cases[] = {
      {"36500", "183", 2, 2014, "9150.00"},
      {"36500", "183", 0, 2014, "0"},
      // 1.15 x 365 / 365 is 1.15, which binary fractions would take to 1.1499...
      {"1.15", "365", 1, 2014, "1.15"},
      {"450685.15", "1", 1, 2014, "1234.75"},     // 1234.7538...: cut, not rounded
      {"12345.678", "365", 1, 2014, "12345.67"},  // 12345.678 cut
      {"36600", "183", 1, 2016, "18300.00"},      // a leap year has 366 days
      {"10000", "100", 3, 2014, "913.24"},        // 913.2420...
      {"-1000", "100", 1, 2014, "-273.97"},       // towards zero: -273.9726...
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.rent) + " x " + c.days);
    EXPECT_EQ(annualValue(m(c.rent), m(c.days), c.sharers, c.year), m(c.expected));
  }
}

class Appendix8aFile : public WriterTest {
 protected:
  Result<FileCount> write(const QString& target) { return writeWith(&writeAppendix8aFile, target); }
  // Stores one residence row. The four key values are inserted last and replace any the caller put
  // in the map; the year is fixed at 2014, so tests vary only the employee, the record id and the
  // place number.
  void place(const char* no, QVariantMap values, const char* recId = "O", int place = 1) {
    values.insert(q("EMPCODE"), q(no));
    values.insert(q("YEAR"), q("2014"));
    values.insert(q("REC_ID"), q(recId));
    values.insert(q("REC_COUNT_ID"), place);
    put(db, "IRDX8A", values);
  }
};

TEST_P(Appendix8aFile, SmallCompanyMatchesTheGoldenFile) {
  // Two places of residence: a shared flat with an annual value, furniture and the employee's
  // rent, and a rented place without annual value.
  employee(q("E001"), {{q("EMP_NAME"), q("Tan Mei Ling")}, {q("NEW_IC"), q("S1234567D")}});
  ir8a(q("E001"), {{q("VALUEINKIND"), 18000}});
  // The figures agree with each other: 1 January to 2 July is 183 days counting both ends, and
  // 36500 x 183 / 365 / 2 = 9150. Adding 4575 for furniture and taking off rents of 1200 (stored
  // negative) and 300 gives the residence value, 12225.
  place("E001", {{q("ADDR1"), q("Blk 123 Ang Mo Kio Avenue 6")},
                 {q("ADDR2"), q("#08-1234")},
                 {q("POSTAL"), q("560123")},
                 {q("OCCP_FROM"), QDate(2014, 1, 1)},
                 {q("OCCP_TO"), QDate(2014, 7, 2)},
                 {q("NO_OF_DAY"), 183},
                 {q("NO_OF_EMP_SHARE"), 2},
                 {q("AV/RENT_EMPLOYER"), 36500},
                 {q("FURNITURE_INDICATOR"), q("F")},
                 {q("FURNITURE_VALUE"), 4575},
                 {q("AV/RENT_EMPLOYEE"), -1200},
                 {q("AVRENT_EMPLOYEE1"), 300},
                 {q("RESIDENCE_VALUE"), 12225},
                 {q("PUBLICUTILITIES"), 99.99},
                 {q("TEL"), 0.5},
                 {q("UPKEEP"), 250.75},
                 {q("SERVANT"), 100.25},
                 {q("COST_OF_HOME"), 1500.55},
                 {q("HOME_PASSAGE_SELF"), 1.9},
                 {q("HOME_PASSAGE_WIFE"), 1},
                 {q("HOME_PASSAGE_CHILD"), 2},
                 {q("QHQ_STATUS"), q("Y")},
                 {q("INTEREST_PAYMENT"), 10.99},
                 {q("INTEREST_PAYMENT1"), 5.99},
                 {q("CLUD_FEE"), 1000},
                 {q("CLUD_FEE1"), 250.5}});
  // A second row for the same employee needs its own record id and place number, here P and 2, in
  // place of the defaults.
  place("E001",
        {{q("ADDR1"), q("12 Orchard Road")},
         {q("POSTAL"), q("238888")},
         {q("FURNITURE_RENT"), 6000},
         {q("RESIDENCE_VALUE"), 6000}},
        "P", 2);
  // A hotel, an annual value that binary fractions would take a cent down, and a status
  // that is neither Y nor N.
  employee(q("E002"),
           {{q("EMP_NAME"), q("Lim Boon Huat")}, {q("INCOME_TAX_AC_NO"), q("F7654321X")}});
  ir8a(q("E002"), {{q("VALUEINKIND"), 800}});
  // A full year and a single sharer leave the annual value at exactly 1.15. The hotel figure has a
  // third decimal, so the golden file also fixes how fractions of a cent are written.
  place("E002", {{q("HOTEL_ACCOMMODATION"), 1000.456},
                 {q("HOTEL_AMT"), 200},
                 {q("AV/RENT_EMPLOYER"), 1.15},
                 {q("NO_OF_DAY"), 365},
                 {q("NO_OF_EMP_SHARE"), 1},
                 {q("QHQ_STATUS"), q("T")},
                 {q("OTHER_BENEFIT"), 12.5},
                 {q("OTHER_BENEFIT1"), 7.75}});
  // No benefits in kind: his residence is not reported.
  employee(q("E003"), {{q("EMP_NAME"), q("Kumar s/o Rajan")}, {q("NEW_IC"), q("T0123456A")}});
  ir8a(q("E003"));
  // The residence row is there on purpose: only the lack of benefits in kind can then keep him out
  // of the file.
  place("E003", {{q("FURNITURE_RENT"), 3000}});

  const QString target = path("IRAS_App8A_2015.txt");
  auto count = write(target);
  ASSERT_TRUE(count.ok()) << count.message().toStdString();
  // Counts residences, not employees: two for E001, one for E002 and none for E003.
  EXPECT_EQ(count->details, 3);
  EXPECT_EQ(logged(), QStringList());
  expectGolden(target, "appendix8a.txt");
  // Progress names an employee even when nothing is written for him.
  EXPECT_TRUE(progress.texts.contains(q("IRA8A Process Employee E003")));
  EXPECT_EQ(progress.texts.last(), q("File(Appendix 8A) have been generated."));
}

TEST_P(Appendix8aFile, NoBenefitsNoFile) {
  struct Case {
    const char* name;
    double valueInKind;
    bool residence;
  };
  // Each case meets one of the two conditions for a detail and fails the other, so neither is
  // enough alone.
  const Case cases[] = {
      {"nobody has benefits in kind", 0, true},
      {"benefits in kind but no place of residence", 500, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both cases run in the same database and add E001 again, so the rows of the previous case
    // must go first.
    sql(q("DELETE FROM IR8AR"));
    sql(q("DELETE FROM IRDX8A"));
    sql(q("DELETE FROM EMPSERV"));
    sql(q("DELETE FROM EMPLOYEE"));
    employee(q("E001"), {{q("NEW_IC"), q("S1234567D")}});
    ir8a(q("E001"), {{q("VALUEINKIND"), c.valueInKind}});
    if (c.residence) place("E001", {{q("FURNITURE_RENT"), 100}});
    const QString target = path("app8a.txt");
    auto count = write(target);
    // Having nothing to report is a success with zero details, not an error; callers tell the two
    // apart by the count.
    ASSERT_TRUE(count.ok()) << count.message().toStdString();
    EXPECT_EQ(count->details, 0);
    EXPECT_TRUE(committed.isEmpty());
    EXPECT_FALSE(QFile::exists(target));
  }
  // Checked after the loop, so it covers both cases: an empty run logs no message.
  EXPECT_EQ(logged(), QStringList());
}

TEST_P(Appendix8aFile, HeaderOfAnAmendmentAndItsChecks) {
  options.batch = q("A");
  // Blanks both header values at once, so the log shows which of them is checked.
  sql(q("UPDATE IR8APARA SET AUTHORISED_PERSON = '', PAYER_ID = ''"));
  employee(q("E001"));
  ir8a(q("E001"), {{q("VALUEINKIND"), 1}});
  place("E001", {{q("FURNITURE_RENT"), 100}});
  const QString target = path("app8a.txt");
  ASSERT_TRUE(write(target).ok());
  const QStringList lines = fileLines(target);
  // The header and the single detail; this file has no trailer line.
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(at(lines[0], 7, 1), q(" "));
  EXPECT_EQ(at(lines[0], 220, 1), q("A"));
  // The form name is padded with blanks on the right to its ten characters, unlike the Appendix 8B
  // header, where it is right-justified.
  EXPECT_EQ(at(lines[0], 259, 10), q("A8A       "));
  // Only the authorised person is checked; a missing identity is written blank, unlogged.
  EXPECT_EQ(logged(), QStringList{itf_messages::kAuthorisedPerson});
}

// Runs the file tests once per database engine. The layout and annual value tests use no database
// and are plain tests, run once.
INSTANTIATE_TEST_SUITE_P(Engines, Appendix8aFile, testing::ValuesIn(engines()), engineName);

}  // namespace
