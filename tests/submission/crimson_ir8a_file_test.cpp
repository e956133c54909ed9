// The segment-line IR8A file and its supplement: a small company against files composed by hand
// from the format's tables, the header checks, the validation messages of a detail, the
// indicator and date rules, the zero-values option and the fund choice.

#include "submission/crimson_ir8a_file.h"
#include "submission/crimson_common.h"
#include "writer_test_support.h"

using namespace ye;
using namespace ye::submission;
using namespace ye::test;

namespace {

// detailLine finds its segments by these two numbers. If the header or a detail group gains or
// loses a segment, they must change too, or the tests will look at neighbouring lines.
constexpr int kHeaderLines = 12, kDetailLines = 58;

class CrimsonIr8aFile : public WriterTest {
 protected:
  void SetUp() override {
    // Comes first because the update below needs the IR8APARA row already in place.
    WriterTest::SetUp();
    // Sets a company type that passes the header check and an approval date for director's fees,
    // so a plain test logs nothing. Tests of those checks change this row themselves.
    sql(q("UPDATE IR8APARA SET COMPANY_TYPE = '6', INCOME_TAX = 'T', COMM_PAYMENT = 'M', "
          "COMM_PERIOD1 = '201401', COMM_PERIOD2 = '201402', DIRECTOR_APPROVAL = :D"),
        {{q("D"), QDate(2014, 4, 30)}});
    code("NAT", "SG", "301");
    code("NAT", "MY", "304");
    // A row with a blank IRAS code, which the checks tell apart from "ZZ", a nationality without a
    // row.
    code("NAT", "XX", "");
    code("OCU", "ENG", "", "Engineer");
    code("OCU", "DIR", "", "Director");
    code("OCU", "MGR", "", "Sales Manager");
    code("OCU", "SEA", "", "Able seaman");
  }
  // The IRAS code comes before the description here, while putCode takes them the other way round.
  // Both are strings, so a swap would go unnoticed by the compiler.
  void code(const char* category, const char* c, const char* iras, const char* description = "") {
    putCode(db, category, c, description, iras);
  }
  // A local employee with everything a detail needs; `values` replaces or adds columns.
  void local(const char* no, QVariantMap values = {}, const char* occupation = "ENG") {
    // The number is built to be nine long: "E001" gives "S00000" + "01" + "A" = "S0000001A". It
    // rests on the last two characters, so employees whose numbers end alike would share an
    // identity.
    QVariantMap v{{q("EMP_NAME"), q("Employee ") + q(no)},
                  {q("NEW_IC"), q("S00000") + q(no).right(2) + q("A")},
                  {q("ADDR1"), q("1 Raffles Place")},
                  {q("POSTAL_CODE"), q("048616")},
                  {q("NATIONAL_CODE"), q("SG")},
                  {q("SEX"), q("F")},
                  {q("BANK_ID"), q("7171")}};
    // The caller's values replace the defaults, and a null QString empties a column. That is how
    // tests take away the NRIC or the postal code.
    for (auto it = values.cbegin(); it != values.cend(); ++it) v.insert(it.key(), it.value());
    employee(q(no), v);
    // The occupation lives in another table. The update must follow employee(), because without an
    // EMPSERV row it would change nothing.
    sql(q("UPDATE EMPSERV SET OCCUPATION = :O WHERE EMP_NO = :E"),
        {{q("O"), q(occupation)}, {q("E"), q(no)}});
  }

  // Both writers go to the same path, so a test that runs one after the other has to read the
  // first file before the second run.
  Result<FileCount> write(bool supplement = false) {
    return writeWith(supplement ? &writeCrimsonSupplementFile : &writeCrimsonIr8aFile, target());
  }
  QString target() const { return path("CS_IR8A.txt"); }
  // The segment `no` (1-based in its group) of the n-th detail group written.
  QString detailLine(int employee, int no) const {
    // For employee 2 and segment 10 the index is 12 + 58 + 9 = 79, the 80th line. The number
    // counts groups written, so an employee passed over takes no place. Beyond the end value()
    // gives an empty string, and the comparison fails without a crash.
    return fileLines(target()).value(kHeaderLines + (employee - 1) * kDetailLines + no - 1);
  }
  QString employeeLine(int employee = 1) const { return detailLine(employee, 18); }
};

TEST_P(CrimsonIr8aFile, SmallCompanyMatchesTheGoldenFile) {
  local("E001", {{q("EMP_NAME"), q("Tan Mei Ling")},
                 {q("NEW_IC"), q("S1234567D")},
                 {q("ADDR1"), q("Blk 123 Ang Mo Kio Avenue 6")},
                 {q("ADDR2"), q("#08-1234")},
                 {q("POSTAL_CODE"), q("560123")}});
  // The negative bonus and the cents are deliberate: the golden file shows how sign and fraction
  // come out.
  ir8a(q("E001"), {{q("GROSSWAGE"), 60000.75},
                   {q("BONUS"), -1234.56},
                   {q("TOTAL"), 2500.40},
                   {q("CPFEE"), 12000},
                   {q("FUNDAMT"), 24},
                   {q("COMMISSIONAMT"), 1500}});
  appendix("E001", {{q("LIFE_INSURANCE"), 300.99},
                    {q("ACCRUED_1"), 100},
                    {q("FUND_DESC"), q("Staff Provident Fund")}});
  // Computed for the year before only: no detail, and the next one is still number 2.
  local("E002");
  // The row of type "L" holds a bonus, so a writer that took no notice of the type would produce a
  // third detail.
  ir8a(q("E002"), {{q("TYPE"), q("L")}, {q("BONUS"), 500}});
  // The emptied NRIC leaves the passport as identity. Address and nationality are foreign, so this
  // detail takes the other branch from E001 in those places.
  local("E003",
        {{q("EMP_NAME"), q("Ahmad bin Ismail")},
         {q("NEW_IC"), QString()},
         {q("PASSPORT_NO"), q("K1234567")},
         {q("IS_EA_OLD"), q("F")},
         {q("NATIONAL_CODE"), q("MY")},
         {q("ADDR1"), q("12 Jalan Ampang")},
         {q("ADDR2"), q("Kuala Lumpur")},
         {q("ADDR3"), q("Malaysia")},
         {q("POSTAL_CODE"), QString()},
         {q("SEX"), q("M")},
         {q("BANK_ID"), QString()},
         {q("HIRED_DATE"), QDate(1968, 5, 1)},
         {q("TERMINATION_DATE"), QDate(2014, 6, 30)}},
        "DIR");
  // The fee brings no message because SetUp entered an approval date.
  ir8a(q("E003"), {{q("DIRECTORFEE"), 20000}, {q("PAYMENT_IN_LIEU"), 500}});

  auto count = write();
  ASSERT_TRUE(count.ok()) << count.message().toStdString();
  // Three employees and four rows of input would hide a miscount; two details mean that E002 was
  // passed over.
  EXPECT_EQ(count->details, 2);
  EXPECT_TRUE(logged().isEmpty()) << logged().join(u'|').toStdString();
  expectGolden(target(), "ir8a.txt", "crimson");
  EXPECT_EQ(progress.texts.last(), crimson_messages::kIr8aDone);
}

TEST_P(CrimsonIr8aFile, SupplementMatchesTheGoldenFile) {
  // A bonus of the year before is reported; a row without one is passed over.
  local("E001");
  // The contribution of 100 is not enough: without a bonus the row gives no detail in the
  // supplement.
  ir8a(q("E001"), {{q("TYPE"), q("L")}, {q("CPFEE"), 100}});
  local("E002", {{q("EMP_NAME"), q("Lim Boon Keng")},
                 {q("NEW_IC"), q("S7654321A")},
                 {q("ADDR1"), q("10 Anson Road")},
                 {q("POSTAL_CODE"), q("1234")},
                 {q("FUND_LEVY"), q("PR")},
                 {q("SEX"), q("M")},
                 {q("BANK_ID"), q("7375")},
                 {q("HIRED_DATE"), QDate(2013, 3, 1)}});
  // The employee has two rows that differ in type. The one of type "L" is reported here, and the
  // other must leave no trace in the golden file.
  ir8a(q("E002"), {{q("TYPE"), q("L")}, {q("BONUS"), 3000.50}, {q("CPFEE"), 600}});
  ir8a(q("E002"), {{q("GROSSWAGE"), 40000}});  // this year's row is not the supplement's

  auto count = write(true);
  ASSERT_TRUE(count.ok()) << count.message().toStdString();
  EXPECT_EQ(count->details, 1);
  EXPECT_TRUE(logged().isEmpty()) << logged().join(u'|').toStdString();
  expectGolden(target(), "supplement.txt", "crimson");
  EXPECT_EQ(progress.texts.last(), crimson_messages::kSupplementDone);
}

TEST_P(CrimsonIr8aFile, HeaderChecksTheCompanyAndPayerIdTypesButNotInTheSupplement) {
  // Type "2" and the empty payer id are both refused by the checks of the IR8A header.
  sql(q("UPDATE IR8APARA SET COMPANY_TYPE = '2', PAYER_ID = ''"));
  local("E001");
  // A row for this year and one for the year before, so both writers have a detail to write.
  ir8a(q("E001"), {{q("GROSSWAGE"), 1000}, {q("BONUS"), 10}});
  ir8a(q("E001"), {{q("TYPE"), q("L")}, {q("BONUS"), 10}});
  for (bool supplement : {false, true}) {
    SCOPED_TRACE(supplement ? "supplement" : "IR8A");
    // The log runs on from one pass to the next, so the supplement is measured from here and not
    // from the start.
    const qsizetype before = logged().size();
    ASSERT_TRUE(write(supplement).ok());
    const QStringList lines = fileLines(target());
    // The refused values are written as stored. The checks report them and do not replace them,
    // and the supplement differs just in saying nothing.
    EXPECT_EQ(lines.value(4), q("RFF  AWK2 "));
    EXPECT_EQ(lines.value(6), q("RFF  AWM "));
    // The supplement is dated a year earlier, 2013 in place of 2014.
    EXPECT_EQ(lines.value(8), supplement ? q("DTM  4412013    602") : q("DTM  4412014    602"));
    const QStringList expected = supplement ? QStringList{}
                                            : QStringList{crimson_messages::kInvalidCompanyType,
                                                          crimson_messages::kInvalidPayerIdType};
    EXPECT_EQ(logged().mid(before), expected);
  }
}

TEST_P(CrimsonIr8aFile, AmendmentBatchAndEveryAllowedTypeAreTakenAsTheyAre) {
  // Options are read when the file is written, so the batch has to be set before write().
  options.batch = q("A");
  sql(q("UPDATE IR8APARA SET COMPANY_TYPE = '9', PAYER_ID = 'G'"));
  // No employee has been entered, which makes this the empty file checked below.
  ASSERT_TRUE(write().ok());
  const QStringList lines = fileLines(target());
  EXPECT_EQ(lines.value(4), q("RFF  AWK9 "));
  EXPECT_EQ(lines.value(6), q("RFF  AWMG "));
  EXPECT_EQ(lines.value(7), q("RFF  AWZA "));
  // An empty file is still whole: header, a trailer counting none, the closing line.
  EXPECT_EQ(lines.value(kHeaderLines + 1), q("RFF  AWY0     "));
  EXPECT_EQ(lines.last(), q("RES  ZZ"));
  EXPECT_TRUE(logged().isEmpty()) << logged().join(u'|').toStdString();
}

TEST_P(CrimsonIr8aFile, EachCheckOfADetailLogsItsMessageAndTheLineIsWritten) {
  struct Case {
    const char* name;
    QVariantMap employee;
    const char* occupation;
    QVariantMap figures;
    QStringList messages;
    int segment;           // a line to look at (its number in the group), 0 none
    const char* expected;  // that line, or its start when it ends in "*"
  };
  const QString e = q("E001");
  // The country of an address abroad comes from the nationality, so "XX" with its blank code gives
  // two messages, while "ZZ" without a row gives one and is written as 999. A row without identity
  // ends at the passport step and meets the seafarer check as well, hence three messages. The
  // amount of 14 digits is reported in the detail and again in the trailer totals.
  const Case cases[] = {
      {"no sex", {{q("SEX"), QString()}}, "ENG", {}, {crimson_messages::noSex(e)}, 5, "RFF  AWP  "},
      {"no date of birth",
       {{q("DOB"), QDate()}},
       "ENG",
       {},
       {crimson_messages::noBirthDate(e)},
       46,
       "DTM  329        "},
      {"a local address without a postal code",
       {{q("POSTAL_CODE"), QString()}},
       "ENG",
       {},
       {crimson_messages::noPostalCode(e)},
       0,
       ""},
      {"a nationality without IRAS code, living abroad",
       {{q("NATIONAL_CODE"), q("XX")}, {q("IS_EA_OLD"), q("F")}},
       "ENG",
       {},
       {crimson_messages::blankNationality(e, q("XX")), crimson_messages::blankCountry(e, q("XX"))},
       4,
       "RFF  AWO"},
      {"an unknown nationality, living abroad",
       {{q("NATIONAL_CODE"), q("ZZ")}, {q("IS_EA_OLD"), q("F")}},
       "ENG",
       {},
       {crimson_messages::invalidCountry(e)},
       4,
       "RFF  AWO999"},
      {"a passport alone for a manager",
       {{q("NEW_IC"), QString()}, {q("PASSPORT_NO"), q("E7654321")}},
       "MGR",
       {},
       {crimson_messages::notSeafarer(e)},
       3,
       "RFF  AWM6  "},
      {"a passport alone for a seaman",
       {{q("NEW_IC"), QString()}, {q("PASSPORT_NO"), q("E7654321")}},
       "SEA",
       {},
       {},
       18,
       "NAD  PE E7654321    *"},
      {"a passport alone without an occupation row",
       {{q("NEW_IC"), QString()}, {q("PASSPORT_NO"), q("E7654321")}},
       "NONE",
       {},
       {crimson_messages::notSeafarer(e)},
       0,
       ""},
      {"a nine-character work permit",
       {{q("NEW_IC"), QString()}, {q("EMP_PASS_AC_NO"), q("W1234567A")}},
       "ENG",
       {},
       {crimson_messages::invalidWorkPermit(e)},
       18,
       "NAD  PE W1234567A   *"},
      {"no identity at all",
       {{q("NEW_IC"), QString()}},
       "ENG",
       {},
       {crimson_messages::noIdentity(e), crimson_messages::noPassport(e),
        crimson_messages::notSeafarer(e)},
       3,
       "RFF  AWM"},
      {"director's fees without an approval date",
       {},
       "ENG",
       {{q("DIRECTORFEE"), 5000}},
       {crimson_messages::noDirectorApproval(e)},
       54,
       "DTM  162        "},
      {"an amount too wide is logged, never cut",
       {},
       "ENG",
       {{q("GROSSWAGE"), 12345678901234.0}},
       {log_messages::tooWide(q("Employee E001"), q("Amount")),
        log_messages::tooWide(q("Employee E001"), q("Salary")),
        log_messages::tooWide(q("IR8A trailer"), q("Total amount")),
        log_messages::tooWide(q("IR8A trailer"), q("Total salary"))},
       23,
       "MOA  77612345678901234"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Leaves one employee per case, so the group looked at is the first and the count is one.
    sql(q("DELETE FROM EMPLOYEE"));
    sql(q("DELETE FROM EMPSERV"));
    sql(q("DELETE FROM IR8AR"));
    // Goes by the first word of the case name, so renaming that case would switch the step off.
    // The date stays empty for the cases after it, which does no harm as none of them has a
    // director's fee.
    if (QString::fromLatin1(c.name).startsWith(q("director")))
      sql(q("UPDATE IR8APARA SET DIRECTOR_APPROVAL = NULL"));
    local("E001", c.employee, c.occupation);
    QVariantMap figures = c.figures;
    // A case without figures of its own gets a wage, so that there is a detail to check.
    if (figures.isEmpty()) figures.insert(q("GROSSWAGE"), 1000);
    ir8a(e, figures);
    const qsizetype before = logged().size();
    auto count = write();
    ASSERT_TRUE(count.ok()) << count.message().toStdString();
    // A failed check does not cost the employee the detail; the line is written and the message
    // stands beside it.
    EXPECT_EQ(count->details, 1);
    EXPECT_EQ(logged().mid(before), c.messages);
    // The case has no line to compare, and its messages have been checked by now.
    if (c.segment == 0) continue;
    QString expected = q(c.expected);
    const QString line = detailLine(1, c.segment);
    // The star is a mark of this table and not part of the line, so it is taken off before the
    // start is compared.
    if (expected.endsWith(u'*'))
      EXPECT_TRUE(line.startsWith(expected.chopped(1))) << line.toStdString();
    else
      EXPECT_EQ(line, expected);
  }
}

TEST_P(CrimsonIr8aFile, IndicatorsAndDatesFollowTheirFigures) {
  // Hired within the year: the date is expected in segments 47 and 49 alike.
  local("E001", {{q("HIRED_DATE"), QDate(2014, 3, 3)}});
  ir8a(q("E001"), {{q("GROSSWAGE"), 1000},
                   {q("GRATUITY3"), 50},
                   {q("GRATUITY2"), 8000},
                   {q("VALUEINKIND"), 1},
                   {q("VARIANCE"), 10}});
  // The small "y" is meant: the line must still come out in capitals.
  appendix("E001", {{q("RETRENCH_APPROVED"), q("y")},
                    {q("RETRENCH_APPR_DATE"), QDate(2014, 9, 1)},
                    {q("S45"), q("Y")},
                    {q("EXEMPT_IND"), q("Y")},
                    {q("INCOME_TAX"), q("P")}});
  // Excess contributions count with pay in the year.
  put(db, "P_HTRX", {{q("EMPCODE"), q("E001")}, {q("PERIOD"), q("201405")}});
  local("E002");
  // Has the same variance of 10 as E001 but no pay history in the year, so segment 12 says N here
  // and Y there. Without an appendix row the retrenchment date stays blank.
  ir8a(q("E002"), {{q("GROSSWAGE"), 1000}, {q("GRATUITY2"), 10}, {q("VARIANCE"), 10}});
  ASSERT_TRUE(write().ok());
  struct Expect {
    int employee, segment;
    const char* line;
  };
  // The entry for segment 16 is typed with the small "y" as stored, and the comparison below
  // raises it.
  const Expect expected[] = {
      {1, 6, "RFF  AWQY  "},       {1, 7, "RFF  AWRY  "},       {1, 8, "RFF  AWSP  "},
      {1, 9, "RFF  AWTY  "},       {1, 10, "RFF  AWUY  "},      {1, 12, "RFF  AWWY  "},
      {1, 15, "RFF  AWCY  "},      {1, 16, "RFF  AWDy  "},      {1, 47, "DTM  15520140303"},
      {1, 49, "DTM  15720140303"}, {1, 55, "DTM  16320140901"}, {2, 10, "RFF  AWUY  "},
      {2, 12, "RFF  AWWN  "},      {2, 16, "RFF  AWDN  "},      {2, 55, "DTM  163        "},
  };
  for (const Expect& x : expected) {
    SCOPED_TRACE(std::to_string(x.employee) + " segment " + std::to_string(x.segment));
    // The whole line is in capitals.
    EXPECT_EQ(detailLine(x.employee, x.segment), q(x.line).toUpper());
  }
}

TEST_P(CrimsonIr8aFile, UnderTheZeroValuesOptionNoAppendixValueCounts) {
  local("E001");
  ir8a(q("E001"), {{q("GROSSWAGE"), 1000}, {q("CPFEE"), 200}});
  // Each of these values would show in the file without the option, so the N, the zeros and the
  // other fund name below prove that they were set aside.
  appendix("E001", {{q("S45"), q("Y")},
                    {q("EXEMPT_IND"), q("Y")},
                    {q("LIFE_INSURANCE"), 500},
                    {q("ACCRUED_2"), 70},
                    {q("FUND_DESC"), q("Staff fund")}});
  options.zero = true;
  // A second option, which puts the designated fund's name where "Staff fund" would have stood.
  options.designatedFund = true;
  ASSERT_TRUE(write().ok());
  EXPECT_EQ(detailLine(1, 7), q("RFF  AWRN  "));
  EXPECT_EQ(detailLine(1, 15), q("RFF  AWCN  "));
  EXPECT_EQ(detailLine(1, 22), q("MOA  67 0            "));
  EXPECT_EQ(detailLine(1, 34), q("MOA  3470            "));
  // Both text segments are 94 wide: 8 + 86 here, and 8 + 26 + 60 in the next.
  EXPECT_EQ(detailLine(1, 57), q("FTX  AEV") + QString(86, u' '));
  EXPECT_EQ(detailLine(1, 58), q("FTX  AEW") + QString(26, u' ') +
                                   q("DESIGNATED PENSION/PROVIDENT FUND").leftJustified(60));
}

TEST_P(CrimsonIr8aFile, ACancelStopsTheFileAtTheEmployee) {
  for (const char* no : {"E001", "E002", "E003"}) {
    local(no);
    ir8a(q(no), {{q("GROSSWAGE"), 1000}});
  }
  // The stop comes at the second of three employees, after the first detail is done.
  progress.stopAt = 2;
  auto count = write();
  // A cancel is a successful result with a flag and not an error, so callers have to look at
  // cancelled as well as ok().
  ASSERT_TRUE(count.ok());
  EXPECT_TRUE(count->cancelled);
  EXPECT_EQ(count->details, 1);
  // The detail already written is given up with the rest, and no partial file stays at the target.
  EXPECT_FALSE(QFileInfo::exists(target()));
}

// Runs the whole suite once for each engine, so the expected lines and messages may not depend on
// the database.
INSTANTIATE_TEST_SUITE_P(Engines, CrimsonIr8aFile, testing::ValuesIn(engines()), engineName);

}  // namespace
