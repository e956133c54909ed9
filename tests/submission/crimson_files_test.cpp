// The segment-line IR8S, Appendix 8A and Appendix 8B files: a small company of each written in
// full against golden files, when each file is written at all, and their checks.

#include "submission/crimson_files.h"
#include "submission/crimson_common.h"
#include "submission/crimson_ir8a_file.h"
#include "writer_test_support.h"

using namespace ye;
using namespace ye::data;
using namespace ye::submission;
using namespace ye::test;

namespace {

// The helpers add rows to the tables the writers read, so a test or a derived SetUp calls them
// before writeWith. The Appendix 8A and 8B fixtures build on them.
class CrimsonFiles : public WriterTest {
 protected:
  // The three keys are inserted last and replace whatever the caller passed under those names.
  void monthly(const char* no, const char* period, QVariantMap values) {
    values.insert(q("EMPCODE"), q(no));
    values.insert(q("PERIOD"), q(period));
    values.insert(q("CYCLE"), q("E"));
    put(db, "YTDEMPL", values);
  }
  // The count tells apart several places of one employee, and the record id tells ordinary rows
  // ("O") from additional ones ("P"). Both override the caller's values. An overseas posting for
  // the IR8S is entered this way as well.
  void place(const char* no, QVariantMap values, int count = 1, const char* recId = "O") {
    values.insert(q("REC_ID"), q(recId));
    values.insert(q("REC_COUNT_ID"), count);
    appendix(no, values);
  }
  // Works the other way round from the helpers above: the defaults go in first and the caller's
  // values replace them. That is how a test can enter a grant with a GRPID of 0.
  void grant(const char* no, const char* type, QVariantMap values) {
    QVariantMap row{
        {q("EMP_NO"), q(no)}, {q("YEAR"), q("2014")}, {q("GRPID"), 1}, {q("TYPE"), q(type)}};
    for (auto it = values.cbegin(); it != values.cend(); ++it) row.insert(it.key(), it.value());
    put(db, "APPD8B", row);
  }
};

TEST_P(CrimsonFiles, Ir8sOfASmallCompanyMatchesTheGoldenFile) {
  // A refund (one filled block, two of zeros), the payroll's months (a cents-bearing wage, a
  // bonus of the month taken out of the additional wages), pay history with an excess
  // contribution and a payment in lieu, a permanent resident at full rates.
  employee(q("E001"), {{q("EMP_NAME"), q("Tan Mei Ling")},
                       {q("NEW_IC"), q("S1234567D")},
                       {q("PR_APPROVE_DATE"), QDate(2013, 3, 1)},
                       {q("FUND_LEVY"), q("PR_ER")}});
  // Variance, payment in lieu and voluntary contribution sit in the IR8A figures, while the wages
  // come from the monthly rows below; the employee's group draws on both.
  ir8a(q("E001"), {{q("VARIANCE"), 100}, {q("PAYMENT_IN_LIEU"), 350.75}, {q("VOLEMPEE"), 120.9}});
  put(db, "P_HTRX", {{q("PERIOD"), q("201401")}, {q("CYCLE"), q("E")}, {q("EMPCODE"), q("E001")}});
  sampleRefund("E001");
  monthly("E001", "201401",
          {{q("CPFOWWAGE"), 2345.67}, {q("OWCPFEMPER"), 398.76}, {q("OWCPFEMPEE"), 469.13}});
  // January carries ordinary wages and June additional ones, so the two kinds are tested in
  // separate months.
  monthly("E001", "201406", {{q("CPFAWWAGE"), 5000}, {q("AWCPFEMPER"), 850}});
  // Period and cycle have to equal those of the June wages above, or this would not be the bonus
  // of that month.
  put(db, "EMPBONUS",
      {{q("EMPCODE"), q("E001")},
       {q("PERIOD"), q("201406")},
       {q("CYCLE"), q("E")},
       {q("BONUS"), 1000.6}});

  // Only an overseas posting: twelve months of zeros.
  employee(q("E002"),
           {{q("EMP_NAME"), q("Lim Boon Huat")}, {q("INCOME_TAX_AC_NO"), q("F7654321X")}});
  ir8a(q("E002"));
  // No wages, refund or pay history are entered for this employee, so the posting alone has to
  // earn the group.
  place("E002", {{q("OVERSEA_FROM"), QDate(2014, 3, 1)},
                 {q("OVERSEA_TO"), QDate(2014, 8, 31)},
                 {q("OVERSEA_CONTRIBUTE"), q("F")},
                 {q("IS_CAPPING"), q("T")}});

  // Nothing to report: no group, and the sequence numbers stay consecutive.
  employee(q("E003"), {{q("NEW_IC"), q("T0123456A")}});
  // A voluntary contribution is no reason for a group by itself, although it is written for an
  // employee who has one for another reason.
  ir8a(q("E003"), {{q("VOLEMPEE"), 500}});

  const QString target = path("ABC_CS_IR8S.txt");
  auto count = writeWith(&writeCrimsonIr8sFile, target);
  ASSERT_TRUE(count.ok()) << count.message().toStdString();
  // Three employees are entered and two have a group; the third is left out of the count as well
  // as of the file.
  EXPECT_EQ(count->details, 2);
  EXPECT_EQ(logged(), QStringList());
  expectGolden(target, "ir8s.txt", "crimson");
  // The employee passed over is still announced, so progress follows the employees looked at and
  // not the groups written.
  EXPECT_TRUE(progress.texts.contains(q("IR8S Process Employee E003")));
}

TEST_P(CrimsonFiles, Ir8sFileIsDroppedWithoutEmployeesAndAMissingIdentityIsLogged) {
  employee(q("E001"), {{q("NEW_IC"), q("S1234567D")}});
  // An identity and an IR8A row without figures give nothing to report, so the run succeeds with a
  // count of zero and leaves no file behind.
  ir8a(q("E001"));
  const QString target = path("ABC_CS_IR8S.txt");
  auto count = writeWith(&writeCrimsonIr8sFile, target);
  ASSERT_TRUE(count.ok()) << count.message().toStdString();
  EXPECT_EQ(count->details, 0);
  EXPECT_TRUE(committed.isEmpty());
  EXPECT_FALSE(QFile::exists(target));

  // No identity at all: the reference carries no type and the name line no number, both told.
  // A voluntary contribution too wide for its element keeps its digits and is logged.
  employee(q("E002"));
  ir8a(q("E002"), {{q("VOLEMPEE"), 12345678.9}});
  // A start date without an end is enough for a group. Without this row the employee would be
  // passed over, and neither the identity nor the width would be checked.
  place("E002", {{q("OVERSEA_FROM"), QDate(2014, 3, 1)}});
  // Runs again on the same path after the first run left nothing there; E001 still has no group.
  count = writeWith(&writeCrimsonIr8sFile, target);
  ASSERT_TRUE(count.ok()) << count.message().toStdString();
  EXPECT_EQ(count->details, 1);
  const QStringList lines = fileLines(target);
  EXPECT_TRUE(lines.contains(q("RFF  AWM")));
  // The cents of 12345678.9 are cut and not rounded, which would have given 12345679.
  EXPECT_TRUE(lines.contains(q("MOA  40912345678")));
  EXPECT_EQ(
      logged(),
      (QStringList{crimson_messages::noIdentity(q("E002")), crimson_messages::noPassport(q("E002")),
                   log_messages::tooWide(q("Employee E002"), q("voluntary contribution"))}));
}

// The rows suit all three tests below: E001 has one place, E002 two, E003 benefits without a place
// and E004 a place without benefits. Tests change this company with further rows or SQL, so a new
// row here also changes the golden file and the counts.
class CrimsonAppendix8a : public CrimsonFiles {
 protected:
  void SetUp() override {
    // The base has to prepare the database before rows can be added.
    CrimsonFiles::SetUp();
    // A place whose annual value is worked out (36500 x 183 / 365 / 2 = 9150), furniture,
    // rent paid by the employee, utilities and upkeep cut to dollars, a hotel, a club.
    employee(q("E001"), {{q("EMP_NAME"), q("Tan Mei Ling")}, {q("NEW_IC"), q("S1234567D")}});
    ir8a(q("E001"), {{q("VALUEINKIND"), 5000}});
    // The day count is stored beside the dates and agrees with them: 1 January to 2 July is 181 +
    // 2 = 183 days. The residence value agrees as well: 9150 for the place + 1200.5 for furniture
    // - 300 paid by the employee = 10050.5.
    place("E001", {{q("ADDR1"), q("10 Anson Road")},
                   {q("ADDR2"), q("Singapore")},
                   {q("ADDR3"), q("")},
                   {q("POSTAL"), q("079903")},
                   {q("OCCP_FROM"), QDate(2014, 1, 1)},
                   {q("OCCP_TO"), QDate(2014, 7, 2)},
                   {q("NO_OF_DAY"), 183},
                   {q("NO_OF_EMP_SHARE"), 2},
                   {q("AV/RENT_EMPLOYER"), 36500},
                   {q("QHQ_STATUS"), q("N")},
                   {q("FURNITURE_INDICATOR"), q("P")},
                   {q("FURNITURE_VALUE"), 1200.5},
                   {q("AV/RENT_EMPLOYEE"), -300},
                   {q("RESIDENCE_VALUE"), 10050.5},
                   {q("PUBLICUTILITIES"), 99.99},
                   {q("TEL"), 0.5},
                   {q("DRIVER"), 1500.25},
                   {q("UPKEEP"), 200.75},
                   {q("SERVANT"), 100},
                   {q("HOTEL_ACCOMMODATION"), 800},
                   {q("HOTEL_AMT"), 300},
                   {q("HOME_PASSAGE_SELF"), 2},
                   {q("INTEREST_PAYMENT"), 10.5},
                   {q("CLUD_FEE"), 250},
                   {q("CLUD_FEE1"), 50.25}});
    // Two places: a rented one, and one with neither an annual value nor rent.
    employee(q("E002"), {{q("EMP_NAME"), q("John Smith")}, {q("PASSPORT_NO"), q("E1234567")}});
    ir8a(q("E002"), {{q("VALUEINKIND"), 100}});
    place("E002", {{q("ADDR1"), q("1 Short St")},
                   {q("POSTAL"), q("123456")},
                   {q("OCCP_FROM"), QDate(2014, 1, 1)},
                   {q("OCCP_TO"), QDate(2014, 12, 31)},
                   {q("NO_OF_DAY"), 365},
                   {q("NO_OF_EMP_SHARE"), 1},
                   {q("FURNITURE_RENT"), 2400},
                   {q("RESIDENCE_VALUE"), 2400}});
    // The number 2 keeps this row apart from the employee's first place. It has a start date but
    // no end and no day count.
    place("E002", {{q("ADDR1"), q("2 Long Road")}, {q("OCCP_FROM"), QDate(2014, 6, 1)}}, 2);
    // Benefits but no place entered: one group of nothing.
    employee(q("E003"), {{q("EMP_NAME"), q("Siti Aminah")}, {q("NEW_IC"), q("T0123456A")}});
    ir8a(q("E003"), {{q("VALUEINKIND"), 50}});
    // A place but no benefits: passed over.
    employee(q("E004"), {{q("NEW_IC"), q("S7654321A")}});
    // The residence value below does not help this employee: what counts is the value in kind of
    // the IR8A row, which is not set.
    ir8a(q("E004"));
    place("E004", {{q("RESIDENCE_VALUE"), 999}});
  }
  QString target() const { return path("ABC_CS_App8A.txt"); }
};

TEST_P(CrimsonAppendix8a, SmallCompanyMatchesTheGoldenFile) {
  auto count = writeWith(&writeCrimsonAppendix8aFiles, target());
  ASSERT_TRUE(count.ok()) << count.message().toStdString();
  // Groups are counted and not employees: one for E001, two for E002 and one for E003.
  EXPECT_EQ(count->details, 4);
  EXPECT_EQ(logged(), QStringList());
  expectGolden(target(), "appendix8a.txt", "crimson");
  // One path committed, and the check below finds no second file: without "P" rows the additional
  // file is not made.
  EXPECT_EQ(committed, QStringList{target()});
  EXPECT_FALSE(QFile::exists(path("ABC_CS_App8A_AdditionalRecord.txt")));
}

TEST_P(CrimsonAppendix8a, AdditionalRecordsGoToTheirOwnFile) {
  // Has the same employee and count as the ordinary place, so the record id alone sends it to the
  // other file.
  place("E001", {{q("CAR_BENEFIT"), 1000}, {q("CAR_BENEFIT1"), 234.5}}, 1, "P");
  auto count = writeWith(&writeCrimsonAppendix8aFiles, target());
  ASSERT_TRUE(count.ok()) << count.message().toStdString();
  // The four ordinary groups and the additional one are counted together.
  EXPECT_EQ(count->details, 5);
  // The same golden file as without the additional record, so the "P" row must leave no trace in
  // the ordinary file.
  expectGolden(target(), "appendix8a.txt", "crimson");
  const QString additional = path("ABC_CS_App8A_AdditionalRecord.txt");
  // The order matters in this comparison: the ordinary file is committed first.
  EXPECT_EQ(committed, (QStringList{target(), additional}));
  expectGolden(additional, "appendix8a_additional.txt", "crimson");
}

TEST_P(CrimsonAppendix8a, NoFileWithoutBenefitsOrWithoutPlaces) {
  // The name is worked out from the path alone, with the addition before the extension; no such
  // file needs to exist.
  EXPECT_EQ(crimsonAdditionalAppendix8aPath(q("/out/ABC_CS_App8A.txt")),
            q("/out/ABC_CS_App8A_AdditionalRecord.txt"));
  // Three employees still have benefits, and yet no file comes. The group of nothing that E003
  // gets in the golden file therefore depends on there being a place elsewhere in the company.
  sql(q("DELETE FROM IRDX8A WHERE REC_ID = 'O'"));
  auto count = writeWith(&writeCrimsonAppendix8aFiles, target());
  ASSERT_TRUE(count.ok()) << count.message().toStdString();
  EXPECT_TRUE(committed.isEmpty());

  place("E001", {{q("RESIDENCE_VALUE"), 1}});
  // Now the other half is missing: one place is back, but nobody has a value in kind.
  sql(q("UPDATE IR8AR SET VALUEINKIND = 0"));
  count = writeWith(&writeCrimsonAppendix8aFiles, target());
  ASSERT_TRUE(count.ok()) << count.message().toStdString();
  EXPECT_TRUE(committed.isEmpty());
  EXPECT_FALSE(QFile::exists(target()));
}

// Two employees share the four sections: E001 has A, B and D, E002 has C. The third has grants
// that must not count. The tests below remove or double single rows of this set, so its dates and
// share numbers are part of what they expect.
class CrimsonAppendix8b : public CrimsonFiles {
 protected:
  void SetUp() override {
    CrimsonFiles::SetUp();
    // The one nationality with a row. "XX" of the second employee has none, which is a different
    // case from a row whose IRAS code is blank.
    put(db, "CODE", {{q("CATEGORY"), q("NAT")}, {q("CODE"), q("SG")}, {q("N1CLAIM"), q("301")}});
    // Section A granted before 2003 with a long company name, section B from 2003, and a
    // section D grant of 2002, which the scheme does not cover.
    employee(q("E001"), {{q("EMP_NAME"), q("Tan Mei Ling")},
                         {q("NEW_IC"), q("S1234567D")},
                         {q("SEX"), q("M")},
                         {q("NATIONAL_CODE"), q("SG")}});
    ir8a(q("E001"));
    // 31 December 2002 is the last day before 2003, so this grant tests the edge of the date rule.
    // The company name has 26 + 10 + 9 = 45 characters.
    grant("E001", "A_ESOP",
          {{q("RCB_NO"), q("199900001.A")},
           {q("COMPY_NAME"), q("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcdefghi")},
           {q("SHARE_TYPE"), q("ESOP")},
           {q("DATE_SOG"), QDate(2002, 12, 31)},
           {q("DATE_ESO"), QDate(2014, 5, 1)},
           {q("PRICE_SO"), 1.5},
           {q("MKT_VAL_ESO"), 3.25},
           {q("MKT_VAL_SOG"), 2},
           {q("NUM_SHARE_ACQ"), 1000},
           {q("GROSS_NQTE"), 100},
           {q("GROSS_SOG"), 1500}});
    // Granted in 2005, on the other side of the 2003 limit from the section A grant.
    grant("E001", "B_EESOP",
          {{q("RCB_NO"), q("200012345.K")},
           {q("COMPY_NAME"), q("Example Trading Pte Ltd")},
           {q("SHARE_TYPE"), q("ESOW")},
           {q("DATE_SOG"), QDate(2005, 3, 1)},
           {q("DATE_ESO"), QDate(2014, 6, 1)},
           {q("PRICE_SO"), 1},
           {q("MKT_VAL_SOG"), 1.2},
           {q("MKT_VAL_ESO"), 5},
           {q("NUM_SHARE_ACQ"), 200},
           {q("EESOP"), 250.5},
           {q("GROSS_SOG"), 800.25}});
    grant("E001", "D_ERIS",
          {{q("RCB_NO"), q("T08LL1234A")},
           {q("COMPY_NAME"), q("Startup Co")},
           {q("SHARE_TYPE"), q("ESOP")},
           {q("DATE_SOG"), QDate(2002, 6, 1)},
           {q("DATE_ESO"), QDate(2014, 7, 1)},
           {q("PRICE_SO"), 0.1},
           {q("MKT_VAL_SOG"), 0.1},
           {q("MKT_VAL_ESO"), 3.1},
           {q("NUM_SHARE_ACQ"), 100},
           {q("ERIS"), 50},
           {q("GROSS_NQTE"), 20},
           {q("GROSS_SOG"), 300}});
    // Section C only, with a nationality that has no code row.
    employee(q("E002"), {{q("EMP_NAME"), q("Lim Boon Huat")},
                         {q("INCOME_TAX_AC_NO"), q("G7654321N")},
                         {q("SEX"), q("F")},
                         {q("NATIONAL_CODE"), q("XX")},
                         {q("DOB"), QDate(1975, 1, 2)}});
    ir8a(q("E002"));
    grant("E002", "C_CSOP",
          {{q("COMPY_NAME"), q("Gamma Corp")},
           {q("SHARE_TYPE"), q("CSOP")},
           {q("DATE_SOG"), QDate(2010, 1, 1)},
           {q("DATE_ESO"), QDate(2014, 8, 1)},
           {q("PRICE_SO"), 2},
           {q("MKT_VAL_SOG"), 2.5},
           {q("MKT_VAL_ESO"), 6},
           {q("NUM_SHARE_ACQ"), 300},
           {q("CSOP"), 400},
           {q("GROSS_NQTE"), 10},
           {q("GROSS_SOG"), 1200}});
    // Shares outside the groups, and none acquired: not an employee of the file.
    employee(q("E003"), {{q("NEW_IC"), q("S7654321A")}, {q("SEX"), q("F")}});
    ir8a(q("E003"));
    // One row fails by its group and has shares, the next is in group 1 and has none. Both carry a
    // gross amount, so an amount alone does not bring an employee into the file.
    grant("E003", "A_ESOP", {{q("GRPID"), 0}, {q("NUM_SHARE_ACQ"), 5}, {q("GROSS_SOG"), 9}});
    grant("E003", "A_ESOP", {{q("NUM_SHARE_ACQ"), 0}, {q("GROSS_SOG"), 9}});
  }
  QString target() const { return path("ABC_CS_APP8B.txt"); }
};

TEST_P(CrimsonAppendix8b, SmallCompanyMatchesTheGoldenFile) {
  auto count = writeWith(&writeCrimsonAppendix8bFile, target());
  ASSERT_TRUE(count.ok()) << count.message().toStdString();
  EXPECT_EQ(count->details, 2);
  const QString eris = crimson_messages::invalidErisDate(q("E001"));
  // The one section D grant of 2002 gives its message three times, and the comparison holds the
  // writer to that number.
  EXPECT_EQ(logged(), (QStringList{eris, eris, eris}));
  expectGolden(target(), "appendix8b.txt", "crimson");
  // Two grant rows, but one announcement, although this employee gets no place in the file.
  EXPECT_EQ(progress.texts.count(q("Process Employee E003")), 1);
}

TEST_P(CrimsonAppendix8b, DuplicatesAndMissingCodesAreLoggedAndTheFileIsStillWritten) {
  // Takes away the section D grant, whose date messages would otherwise stand among those compared
  // below.
  sql(q("DELETE FROM APPD8B WHERE EMP_NO = 'E001' AND TYPE = 'D_ERIS'"));
  // The same transaction twice in section B, and a blank IRAS code and sex.
  const QString year = Dialect::quote("YEAR"), type = Dialect::quote("TYPE");
  // The same list names the target and the source columns of the copy, so the new row equals the
  // old in each of them. A column left out here would not be carried over.
  const QString columns = QStringLiteral(
                              "EMP_NO, %1, GRPID, %2, RCB_NO, COMPY_NAME, SHARE_TYPE, DATE_SOG, "
                              "DATE_ESO, PRICE_SO, MKT_VAL_SOG, MKT_VAL_ESO, NUM_SHARE_ACQ, "
                              "EESOP, GROSS_SOG")
                              .arg(year, type);
  sql(QStringLiteral("INSERT INTO APPD8B (%1) SELECT %1 FROM APPD8B WHERE %2 = 'B_EESOP'")
          .arg(columns, type));
  // The row stays and only its code is emptied. That is what the message for E001 is about; the
  // nationality of E002, which has no row at all, brings none.
  sql(q("UPDATE CODE SET N1CLAIM = '' WHERE CODE = 'SG'"));
  sql(q("UPDATE EMPLOYEE SET SEX = '' WHERE EMP_NO = 'E002'"));
  // Without a single share acquired in the groups there would be no file at all.
  auto count = writeWith(&writeCrimsonAppendix8bFile, target());
  ASSERT_TRUE(count.ok()) << count.message().toStdString();
  // The complaints cost nobody a group: both employees are still counted.
  EXPECT_EQ(count->details, 2);
  EXPECT_EQ(logged(),
            (QStringList{crimson_messages::duplicateShareRecord(q("E001"), q("Section B (ERIS)")),
                         crimson_messages::blankNationalityCode(q("E001")),
                         crimson_messages::blankSex(q("E002"))}));
  const QStringList lines = fileLines(target());
  // The repeated transaction is logged but not dropped: it stands in the file as a second line,
  // numbered 2.
  EXPECT_EQ(lines.count(q("LIN  1     LN3")), 1);
  EXPECT_EQ(lines.count(q("LIN  2     LN3")), 1);
  // With a blank code the reference ends after its qualifier.
  EXPECT_TRUE(lines.contains(q("RFF  AWO")));

  // The shares left are the five of E003 outside the groups, and they do not save the file.
  sql(q("UPDATE APPD8B SET NUM_SHARE_ACQ = 0 WHERE GRPID = 1"));
  count = writeWith(&writeCrimsonAppendix8bFile, target());
  ASSERT_TRUE(count.ok()) << count.message().toStdString();
  // The run before did write its file, so this holds because the list covers the latest run alone.
  EXPECT_TRUE(committed.isEmpty());
}

// Each line of the golden files reads back through the segment layouts of its file.
TEST(CrimsonSegments, EveryLineOfTheGoldenFilesReadsBackThroughItsLayouts) {
  // No database is needed: the golden files are read as they are. The writers are compared with
  // the same files, so a changed golden file has to satisfy both the writer and the layouts.
  expectReadsBack("ir8s.txt", crimsonIr8sSegments());
  expectReadsBack("appendix8a.txt", crimsonAppendix8aSegments());
  // The additional file has no layouts of its own and is read with those of the ordinary Appendix
  // 8A.
  expectReadsBack("appendix8a_additional.txt", crimsonAppendix8aSegments());
  expectReadsBack("appendix8b.txt", crimsonAppendix8bSegments());
  // This file and the supplement are the golden files of the IR8A tests, and each has its own set
  // of layouts.
  expectReadsBack("ir8a.txt", crimsonIr8aSegments());
  expectReadsBack("supplement.txt", crimsonSupplementSegments());
}

// The derived fixtures do not take over this instantiation, nor do they repeat the tests of their
// base, so each suite has a line of its own.
INSTANTIATE_TEST_SUITE_P(Engines, CrimsonFiles, testing::ValuesIn(engines()), engineName);
INSTANTIATE_TEST_SUITE_P(Engines, CrimsonAppendix8a, testing::ValuesIn(engines()), engineName);
INSTANTIATE_TEST_SUITE_P(Engines, CrimsonAppendix8b, testing::ValuesIn(engines()), engineName);

}  // namespace
