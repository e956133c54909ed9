// The IR8S file: its record tables, a small company written in full against a golden file, who
// needs a record, the CPF status flags, the refunds and the header's checks.

#include "submission/ir8s_file.h"
#include "submission/itf_common.h"
#include "writer_test_support.h"

using namespace ye;
using namespace ye::data;
using namespace ye::submission;
using namespace ye::test;

namespace {

TEST(Ir8sLayouts, FieldsStandWhereTheTablesPutThem) {
  expectLayout(ir8sHeaderLayout(), 1200, employerHeaderTable(1200));

  std::vector<FieldRow> detail = {{1, 1, 1}, {2, 2, 1}, {3, 3, 12}, {4, 15, 40}, {5, 55, 40}};
  // Month m's group of six figures of 9 starts at 95 + 54 (m - 1).
  for (int m = 1; m <= 12; ++m)
    for (int c = 1; c <= 6; ++c)
      detail.push_back({ir8sMonthField(m, c), 95 + 54 * (m - 1) + 9 * (c - 1), 9});
  // The twelve months end where this block begins, 95 + 54 * 12 = 743, and it runs up to 818, just
  // before the first refund group.
  const std::vector<FieldRow> middle = {{7, 743, 7},  {8, 750, 7},  {9, 757, 7},  {10, 764, 7},
                                        {11, 771, 7}, {12, 778, 7}, {13, 785, 8}, {14, 793, 8},
                                        {15, 801, 1}, {16, 802, 1}, {17, 803, 1}, {18, 804, 1},
                                        {19, 805, 7}, {20, 812, 7}};
  detail.insert(detail.end(), middle.begin(), middle.end());
  // Refund g's group of 75 starts at 819 + 75 (g - 1); its items at these offsets.
  const int offsets[10][2] = {{1, 7},  {8, 8},  {16, 8}, {24, 8}, {32, 7},
                              {39, 7}, {46, 8}, {54, 7}, {61, 7}, {68, 8}};
  // The offsets count from 1, hence the - 1 in the start. Item 5 of refund 2 stands at 819 + 75 +
  // 32 - 1 = 925, the column that the refund test reads as 894 + 31.
  for (int g = 1; g <= 3; ++g)
    for (int i = 1; i <= 10; ++i)
      detail.push_back(
          {ir8sRefundField(g, i), 819 + 75 * (g - 1) + offsets[i - 1][0] - 1, offsets[i - 1][1]});
  // Three refund groups of 75 end at 1043, so this field follows without a gap. The last one, 1151
  // + 50 - 1, closes the record at exactly 1200.
  detail.push_back({22, 1044, 107});
  detail.push_back({23, 1151, 50});
  expectLayout(ir8sDetailLayout(), 1200, detail);
}

// Adds to the shared writer fixture the rows that decide an IR8S record: monthly figures and pay
// history.
class Ir8sFile : public WriterTest {
 protected:
  Result<FileCount> write(const QString& target) { return writeWith(&writeIr8sFile, target); }
  // Key columns are inserted last, so they replace the same keys in the caller's values. Rows for
  // the IR8S table get no CYCLE, whatever is passed; the other tables default to cycle E.
  void monthly(const char* table, const char* no, const char* period, QVariantMap values,
               const char* cycle = "E") {
    values.insert(q("EMPCODE"), q(no));
    values.insert(q("PERIOD"), q(period));
    if (QLatin1String(table) != QLatin1String("IR8S")) values.insert(q("CYCLE"), q(cycle));
    put(db, table, values);
  }
  // Stores only the keys of a pay history row, with no amounts: the tests need the row to exist,
  // not what was paid.
  void paid(const char* no, const char* period) {
    put(db, "P_HTRX", {{q("PERIOD"), q(period)}, {q("CYCLE"), q("E")}, {q("EMPCODE"), q(no)}});
  }
  // The employee numbers of the details written, in order.
  QStringList written(const QString& target) {
    QStringList names;
    const QStringList lines = fileLines(target);
    // Starts at 1 to skip the header. Columns 15 to 54 are field 4; the test using this helper
    // stores each number as EMP_NAME too, so the text read back can be compared with the numbers.
    for (qsizetype i = 1; i < lines.size(); ++i) names << at(lines[i], 15, 40).trimmed();
    return names;
  }
};

TEST_P(Ir8sFile, SmallCompanyMatchesTheGoldenFile) {
  // A refund (employer 100, employee -100: the sizes are added) and the months as edited in
  // the IR8S table, which holds January: the payroll's months are not used.
  employee(q("E001"), {{q("EMP_NAME"), q("Tan Mei Ling")}, {q("NEW_IC"), q("S1234567D")}});
  ir8a(q("E001"));
  sampleRefund("E001");
  monthly("IR8S", "E001", "201401",
          {{q("CPFOWWAGE"), 2345.67},
           {q("OWCPFEMPER"), 398.76},
           {q("OWCPFEMPEE"), 469.13},
           {q("CPFAWWAGE"), 0},
           {q("AWCPFEMPER"), 0},
           {q("AWCPFEMPEE"), 0}});
  monthly("IR8S", "E001", "201403",
          {{q("CPFOWWAGE"), 2400}, {q("OWCPFEMPER"), 408}, {q("OWCPFEMPEE"), 480}});
  // A conspicuous 9999 for a month the IR8S table lacks: if the payroll's months were mixed in,
  // February would differ from the golden file.
  monthly("YTDEMPL", "E001", "201402", {{q("CPFOWWAGE"), 9999}});
  paid("E001", "201401");

  // Excess contribution with pay history, the payroll's months with the bonus of each month
  // taken off and the next year's bonus added to December, an overseas posting and a
  // permanent resident of less than two years at full rates.
  employee(q("E002"), {{q("EMP_NAME"), q("Lim Boon Huat")},
                       {q("INCOME_TAX_AC_NO"), q("F7654321X")},
                       {q("PR_APPROVE_DATE"), QDate(2012, 3, 15)},
                       {q("FUND_LEVY"), q("PR_ER")}});
  ir8a(q("E002"), {{q("VARIANCE"), 350}, {q("PAYMENT_IN_LIEU"), 350.75}, {q("VOLEMPEE"), 120.9}});
  paid("E002", "201401");
  monthly("YTDEMPL", "E002", "201401",
          {{q("CPFOWWAGE"), 3000}, {q("OWCPFEMPER"), 600}, {q("OWCPFEMPEE"), -12.8}});
  // A second row for January under cycle S, so one month has figures from two cycles.
  monthly("YTDEMPL", "E002", "201401", {{q("CPFOWWAGE"), 500.99}}, "S");
  monthly("YTDEMPL", "E002", "201406", {{q("CPFAWWAGE"), 5000}, {q("AWCPFEMPER"), 850}});
  monthly("YTDEMPL", "E002", "201412", {{q("CPFAWWAGE"), 2000.5}});
  // By the rule above, June's 5000 loses 1000.6 and leaves 3999.4, while December is 2000.5 - 300
  // + 700.99 = 2401.49, before any rounding. November has a bonus but no wage row.
  for (const auto& [period, bonus] : std::initializer_list<std::pair<const char*, double>>{
           {"201406", 1000.6}, {"201411", 50}, {"201412", 300}, {"201503", 700.99}})
    put(db, "EMPBONUS",
        {{q("EMPCODE"), q("E002")},
         {q("PERIOD"), q(period)},
         {q("CYCLE"), q("E")},
         {q("BONUS"), bonus}});
  appendix("E002", {{q("OVERSEA_FROM"), QDate(2014, 3, 1)},
                    {q("OVERSEA_TO"), QDate(2014, 8, 31)},
                    {q("OVERSEA_CONTRIBUTE"), q("T")},
                    {q("IS_CAPPING"), q("F")}});

  // Refunds of nothing, and a voluntary contribution without pay history: no IR8S.
  employee(q("E003"), {{q("EMP_NAME"), q("Kumar s/o Rajan")}, {q("NEW_IC"), q("T0123456A")}});
  ir8a(q("E003"), {{q("VOLEMPEE"), 500}});
  refund("E003", {{q("ER_REFUND"), 0}, {q("EE_REFUND"), 0}});

  const QString target = path("IRAS_IR8S_2015.txt");
  auto count = write(target);
  ASSERT_TRUE(count.ok()) << count.message().toStdString();
  EXPECT_EQ(count->details, 2);
  EXPECT_FALSE(count->cancelled);
  EXPECT_EQ(logged(), QStringList());
  expectGolden(target, "ir8s.txt");
  // E003 gets no record but is still announced: progress follows the employees examined, not the
  // details written.
  EXPECT_TRUE(progress.texts.contains(q("IR8S Process Employee E003")));
  EXPECT_EQ(progress.texts.last(), q("File(IR8S) have been generated."));
}

TEST_P(Ir8sFile, OnlyEmployeesWhoNeedAnIr8sAreWritten) {
  struct Case {
    const char* no;
    QVariantMap ir8a;
    bool pay;
    QVariantMap refund, appendix;
    bool hasIr8a = true;
  };
  // The cases come in contrasting pairs. A non-zero refund is enough without pay (E01), while zero
  // refunds do not count even with pay (E02). VARIANCE counts with pay history (E03) but not
  // without it (E04). An overseas posting needs its start date (E07); an end date alone does not
  // count (E08).
  const Case cases[] = {
      {"E01", {}, false, {{q("ER_REFUND"), 100}, {q("EE_REFUND"), -100}}, {}},
      {"E02", {}, true, {{q("ER_REFUND"), 0}, {q("EE_REFUND"), 0}}, {}},
      {"E03", {{q("VARIANCE"), 10}}, true, {}, {}},
      {"E04", {{q("VARIANCE"), 10}}, false, {}, {}},
      {"E05", {{q("PAYMENT_IN_LIEU"), 5}}, true, {}, {}},
      {"E06", {{q("VOLEMPEE"), 5}}, true, {}, {}},
      {"E07", {}, false, {}, {{q("OVERSEA_FROM"), QDate(2014, 5, 1)}}},
      {"E08", {}, false, {}, {{q("OVERSEA_TO"), QDate(2014, 5, 1)}}},
      // Only the supplement's row: not an employee of this file.
      {"E09", {{q("TYPE"), q("L")}}, false, {{q("ER_REFUND"), 1}}, {}},
  };
  for (const Case& c : cases) {
    employee(q(c.no), {{q("EMP_NAME"), q(c.no)}, {q("NEW_IC"), q("S0000001A")}});
    ir8a(q(c.no), c.ir8a);
    if (c.pay) paid(c.no, "201405");
    if (!c.refund.isEmpty()) refund(c.no, c.refund);
    if (!c.appendix.isEmpty()) appendix(c.no, c.appendix);
  }
  const QString target = path("ir8s.txt");
  auto count = write(target);
  ASSERT_TRUE(count.ok()) << count.message().toStdString();
  EXPECT_EQ(written(target), (QStringList{q("E01"), q("E03"), q("E05"), q("E06"), q("E07")}));
  EXPECT_EQ(count->details, 5);
}

TEST_P(Ir8sFile, PermanentResidentFlags) {
  struct Case {
    const char* no;
    QDate approved;
    const char* levy;
    const char* status;
    const char* recent;  // field 17
    const char* full;    // field 18
  };
  // E02 and E03 stand on either side of the limit for field 17: approval on 31 December 2011 gives
  // N, on 1 January 2012 gives Y. For field 18 a filled status outranks the levy: F gives N
  // despite PR_ER, T gives Y without a date, and X leaves a blank. With an empty status the levy
  // decides, PR_ER giving Y and an empty levy N, but without an approval date the field stays
  // blank (E04).
  const Case cases[] = {
      {"E01", QDate(2012, 3, 15), "", "", "Y", "N"},
      {"E02", QDate(2011, 12, 31), "PR_ER", "", "N", "Y"},
      {"E03", QDate(2012, 1, 1), "PR_ER", "F", "Y", "N"},
      {"E04", QDate(), "PR_ER", "", "N", " "},
      {"E05", QDate(), "", "T", "N", "Y"},
      {"E06", QDate(2013, 1, 1), "PR_ER", "X", "Y", " "},
  };
  for (const Case& c : cases) {
    QVariantMap values{{q("NEW_IC"), q("S0000001A")}, {q("FUND_LEVY"), q(c.levy)}};
    if (c.approved.isValid()) values.insert(q("PR_APPROVE_DATE"), c.approved);
    employee(q(c.no), values);
    ir8a(q(c.no));
    // The posting's start date is there to earn each employee a record; without it there would be
    // no line whose flags could be read.
    appendix(c.no, {{q("OVERSEA_FROM"), QDate(2014, 1, 1)}, {q("PR_CONT_STATUS"), q(c.status)}});
  }
  const QString target = path("ir8s.txt");
  ASSERT_TRUE(write(target).ok());
  const QStringList lines = fileLines(target);
  // The header and six details. The loop below pairs case i with line i + 1, so the cases must
  // stay in employee number order.
  ASSERT_EQ(lines.size(), 7);
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(cases[i].no);
    EXPECT_EQ(at(lines[i + 1], 803, 1), q(cases[i].recent));
    EXPECT_EQ(at(lines[i + 1], 804, 1), q(cases[i].full));
  }
}

TEST_P(Ir8sFile, AFourthRefundIsLoggedNotLost) {
  employee(q("E001"), {{q("NEW_IC"), q("S1234567D")}});
  ir8a(q("E001"));
  // Employer refunds of 10, 20, 30 and 40 make each one recognisable by its amount, so the checks
  // show which three were kept and in what order.
  for (int i = 1; i <= 4; ++i) refund("E001", {{q("ER_REFUND"), 10 * i}, {q("EE_REFUND"), 1}});
  const QString target = path("ir8s.txt");
  ASSERT_TRUE(write(target).ok());
  const QStringList lines = fileLines(target);
  ASSERT_EQ(lines.size(), 2);
  // The first three in the order entered, each employer's refund at offset 32 of its group.
  EXPECT_EQ(at(lines[1], 819 + 31, 7), q("0000010"));
  EXPECT_EQ(at(lines[1], 894 + 31, 7), q("0000020"));
  EXPECT_EQ(at(lines[1], 969 + 31, 7), q("0000030"));
  EXPECT_EQ(logged(), QStringList{ir8s_messages::tooManyRefunds(q("E001"))});
  EXPECT_EQ(lines[1].size(), 1200);
}

TEST_P(Ir8sFile, HeaderChecksAndAFileWithoutEmployeesIsDropped) {
  sql(q("UPDATE IR8APARA SET PAYER_ID = '', AUTHORISED_PERSON = ''"));
  // Thirteen characters, taken as the payer's number once PAYER_ID is empty. It is logged twice:
  // by the header check and again when it does not fit its field.
  sql(q("UPDATE PAYPARA1 SET CO_REG = '1234567890123'"));
  options.batch = q("A");
  employee(q("E001"), {{q("NEW_IC"), q("S1234567D")}});
  ir8a(q("E001"));  // nothing to report

  const QString target = path("ir8s.txt");
  auto count = write(target);
  ASSERT_TRUE(count.ok()) << count.message().toStdString();
  // Having nobody to report is a success with a count of 0, not an error, and no file is left at
  // the target.
  EXPECT_EQ(count->details, 0);
  EXPECT_TRUE(committed.isEmpty());
  EXPECT_FALSE(QFile::exists(target));
  // The header's messages are logged even though the file is dropped, and the comparison fixes
  // their order as well.
  EXPECT_EQ(logged(), (QStringList{ir8s_messages::kNoPayerIdType,
                                   itf_messages::payerIdTooLong(q("1234567890123")),
                                   itf_messages::kAuthorisedPerson,
                                   log_messages::tooWide(q("IR8S header"), q("Payer ID number"))}));
}

TEST_P(Ir8sFile, AnAmendmentStillSaysOriginalAndMissingIdentityIsLogged) {
  options.batch = q("A");
  employee(q("E001"));
  // Eight digits for a field of seven. The pay history row below is needed too, since a voluntary
  // contribution alone earns no record.
  ir8a(q("E001"), {{q("VOLEMPEE"), 12345678}});
  paid("E001", "201403");
  const QString target = path("ir8s.txt");
  ASSERT_TRUE(write(target).ok());
  const QStringList lines = fileLines(target);
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(at(lines[0], 220, 1), q("O"));
  // Fields 2 and 3 together, 1 + 12 columns, stay blank when the employee has no identity number.
  EXPECT_EQ(at(lines[1], 2, 13), q("             "));
  // Too large for its field: cut, the record keeps its length, and the log says so.
  EXPECT_EQ(at(lines[1], 812, 7), q("1234567"));
  EXPECT_EQ(lines[1].size(), 1200);
  EXPECT_EQ(logged(), (QStringList{itf_messages::noIdentity(q("E001")),
                                   log_messages::tooWide(q("Employee E001"),
                                                         q("Employee's voluntary contribution"))}));
}

// Runs each TEST_P above once for every engine that engines() returns; the layout test is a plain
// TEST and runs once.
INSTANTIATE_TEST_SUITE_P(Engines, Ir8sFile, testing::ValuesIn(engines()), engineName);

}  // namespace
