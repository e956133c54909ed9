// The IR8A file and the IR8A supplement file: a small company written byte for byte, the field
// rules with their edge cases, the validation messages, and what a run does with too many
// employees, too wide an amount, or a cancel.

#include "submission/ir8a_file.h"
#include "submission/ir8a_layouts.h"
#include "submission/supplement_file.h"
#include "support/fixtures.h"
#include "support/recording_prompter.h"
#include "support/test_db.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ye;
using namespace ye::data;
using namespace ye::session;
using namespace ye::submission;
using ye::test::put;
using ye::test::putEmployee;

namespace {

// Runs the IR8A writers against a scratch database and compares the bytes they commit with golden
// files, fixed-width fields and message lists. A test fills the tables through the fixture's
// helpers, then calls written(), which runs a writer, commits its output and reloads the file into
// bytes and lines. The field checks cut those lines by the layouts, so they describe the latest
// run and must come before the next one. The error log, the progress recorder and the prompter are
// shared by all runs of a test and keep adding up, so a list checked after a second run also holds
// what the first one left.
QString q(const char* s) { return QString::fromUtf8(s); }

// The match is on the whole id: "717" and "71711" differ from "7171" by one character and still
// get the fallback "4" instead of "1". The id is streamed on failure because many rows share that
// fallback code.
TEST(Ir8aFields, BankCodesFollowTheClearingCodeTable) {
  const std::pair<const char*, const char*> table[] = {
      {"7047", "C"},
      {"7065", "D"},
      {"7083", "E"},
      {"7092", "F"},
      {"7108", "G"},
      {"7126", "H"},
      {"7418", "I"},
      {"7287", "K"},
      {"7153", "P"},
      {"7171", "1"},
      {"9812", "1"},
      {"7375", "2"},
      {"7339", "3"},
      {"7986", "5"},
      {"7241", "M"},
      {"7250", "N"},
      {"7214", "6"},
      {"7232", "7"},
      {"7302", "8"},
      {"7144", "9"},
      {"7621", "Q"},
      {"7056", "R"},
      {"7366", "S"},
      // Any other value, blank included, and no near match.
      {"1234", "4"},
      {"", "4"},
      {"717", "4"},
      {"71711", "4"}};
  for (const auto& [id, code] : table) EXPECT_EQ(bankCode(q(id)), q(code)) << id;
}

// ---------------------------------------------------------------------------------------------
// Writing the files

// Records the texts a run shows and stops when told to.
class RecordingProgress : public Progress {
 public:
  // Texts of show() and message() go into one list in call order, so the last entry is the closing
  // text of a run.
  QStringList texts;
  // Stays -1 until show() is called, which tells a run that never showed progress from one with a
  // maximum of 0.
  int maximum = -1;
  // The default is never reached, because steps counts up from 1.
  int stopAt = -1;  // the step that answers "stop"
  int steps = 0;
  void show(int max, const QString& text) override {
    maximum = max;
    texts << text;
  }
  void message(const QString& text) override { texts << text; }
  // The counter is raised before the comparison, so steps are numbered from 1. With stopAt = 2 the
  // first call returns true and the second returns false.
  bool step() override { return ++steps != stopAt; }
  void close() override {}
};

// A field of a record by its layout.
QString field(const QString& line, const Layout& layout, int no) {
  // Layout positions count from 1 and QString::mid from 0, hence the minus 1. An unknown field
  // number gives a visible marker instead of an empty string, so it cannot pass for a blank field
  // in a comparison.
  const FieldSpec* f = layout.field(no);
  return f ? line.mid(f->position - 1, f->width) : QStringLiteral("<no field>");
}

// Runs once per database engine. The protected helpers insert rows for the user MASTER and the
// year 2014, and the tests combine them before they call a writer.
class Ir8aFileTest : public testing::TestWithParam<Engine> {
 protected:
  // Runs before each test and lays down valid parameters, so a test of messages has to blank or
  // change a value by an UPDATE first.
  void SetUp() override {
    context.user = q("MASTER");
    put(db, "PAYPARA1",
        {{q("YEAR"), q("2014")},
         {q("COMPANY"), q("Sunrise Trading Pte Ltd")},
         {q("CO_REG"), q("200012345.KX")},
         {q("CTEL_NO"), q("6123 4567")}});
    // The commission months turn into full dates in the detail record: 201401 gives 20140101 in
    // field 47 and 201402 gives 20140228 in field 48. The declaration and approval dates appear
    // there only when the employee has a matching amount, such as 20140430 in field 67 for a
    // director's fee.
    put(db, "IR8APARA",
        {{q("YEAR"), q("2014")},
         {q("COMPANY_TYPE"), q("6")},
         {q("PAYER_ID"), q("7")},
         {q("AUTHORISED_PERSON"), q("Tan Mei Ling")},
         {q("DESIGNATION"), q("Finance Manager")},
         {q("EMAIL_ADDR"), q("payroll@sunrise.com.sg")},
         {q("INCOME_TAX"), q("F")},
         {q("COMM_PAYMENT"), q("M")},
         {q("COMM_PERIOD1"), q("201401")},
         {q("COMM_PERIOD2"), q("201402")},
         {q("PAID_1997_1998"), q("T")},
         {q("1997_BONUS_DECLARED"), QDate(2013, 12, 16)},
         {q("1998_BONUS_DECLARED"), QDate(2014, 11, 28)},
         {q("DIRECTOR_APPROVAL"), QDate(2014, 4, 30)}});
    // The last argument is the IRAS code written to the file, so SG becomes 301. A nationality
    // used by a test without such a row, or with a blank code, makes the writer log a message.
    code("NAT", "SG", "", "301");
    code("NAT", "MY", "", "304");
    code("NAT", "IN", "", "303");
    code("OCU", "DIR", "Director", "");
    code("OCU", "ENG", "Engineer", "");
    code("OCU", "ACC", "Accountant", "");
  }

  void code(const char* category, const char* c, const char* description, const char* iras) {
    ye::test::putCode(db, category, c, description, iras);
  }
  // An employee of the user's working set with a local address and the data every file needs;
  // `values` replaces or adds columns.
  void employee(const char* no, QVariantMap values = {}, const char* occupation = "ENG") {
    // The default name matters beyond this helper: detailOf() finds a record by "EMPLOYEE " and
    // the number, so an employee given another EMP_NAME cannot be found that way.
    QVariantMap v{{q("EMP_NAME"), q("Employee ") + q(no)},
                  {q("NEW_IC"), q("S00000") + q(no)},
                  {q("ADDR1"), q("1 Raffles Place")},
                  {q("POSTAL_CODE"), q("048616")},
                  {q("NATIONAL_CODE"), q("SG")},
                  {q("SEX"), q("F")},
                  {q("BANK_ID"), q("7171")}};
    // QVariantMap::insert replaces the value of a key that is already there, so the caller's
    // columns win over the defaults.
    for (auto it = values.cbegin(); it != values.cend(); ++it) v.insert(it.key(), it.value());
    putEmployee(db, q(no), v);
    // This row ties the employee to the user's selection. An occupation without an OCU code row,
    // such as "NONE", leaves the description blank and leads to a message.
    put(db, "EMPSERV",
        {{q("EMP_NO"), q(no)}, {q("USERID"), q("MASTER")}, {q("OCCUPATION"), q(occupation)}});
  }
  // The type decides which file uses the row: "C" is the current year for the IR8A file and "L"
  // the previous year for the supplement. The three key columns are set last and override the same
  // keys in values.
  void ir8ar(const char* no, const char* type, QVariantMap values = {}) {
    values.insert(q("USERID"), q("MASTER"));
    values.insert(q("EMPCODE"), q(no));
    values.insert(q("TYPE"), q(type));
    put(db, "IR8AR", values);
  }
  void appendix(const char* no, QVariantMap values, const char* recId = "O") {
    values.insert(q("EMPCODE"), q(no));
    values.insert(q("YEAR"), q("2014"));
    values.insert(q("REC_ID"), q(recId));
    // The count id is filled in only when the caller gave none, so that a second record of the
    // same employee can be stored with its own number.
    if (!values.contains(q("REC_COUNT_ID"))) values.insert(q("REC_COUNT_ID"), 1);
    put(db, "IRDX8A", values);
  }
  // A fatal assertion in a helper returns from the helper alone. The test goes on after a failed
  // statement, though it is already marked as failed.
  void sql(const QString& statement) {
    auto done = db.exec(statement);
    ASSERT_TRUE(done.ok()) << done.message().toStdString();
  }

  // The company of the golden files: three employees with a current-year row and one with only a
  // previous-year row.
  void threeEmployees() {
    // A director who left in June, whose link to his earlier number dates his hiring to 1965.
    employee("E001",
             {{q("EMP_NAME"), q("Tan Ah Kow")},
              {q("NEW_IC"), q("S1234567/D")},
              {q("ADDR1"), q("Blk 123 Ang Mo Kio Avenue 3")},
              {q("ADDR2"), q("#05-67")},
              {q("POSTAL_CODE"), q("560123")},
              {q("SEX"), q("M")},
              {q("DOB"), QDate(1948, 7, 4)},
              {q("HIRED_DATE"), QDate(2005, 1, 1)},
              {q("TERMINATION_DATE"), QDate(2014, 6, 30)},
              {q("FUND_LEVY"), q("SC")}},
             "DIR");
    // The earlier hiring date comes from this link and not from the employee's own row, which says
    // 2005. The golden file therefore covers the path through EMPMERGE, while E04 in the field
    // rules covers a 1965 date in HIRED_DATE itself.
    put(db, "EMPMERGE",
        {{q("EMP_NO1"), q("E001")},
         {q("EMP_NO2"), q("E901")},
         {q("HIRED_DATE"), QDate(1965, 3, 1)}});
    // The cents are chosen to show rounding: two amounts of 12.60 add up to 24 when each is cut to
    // whole dollars first, but would give 25 if the sum were cut.
    ir8ar("E001", "C",
          {{q("GROSSWAGE"), q("12.60")},
           {q("BONUS"), q("12.60")},
           {q("DIRECTORFEE"), q("20000")},
           {q("TOTAL"), q("1500.75")},
           {q("MOSQ"), q("2")},
           {q("FUNDAMT"), q("1.50")},
           {q("CPFEE"), q("3400.80")},
           {q("TRANSAMT"), q("1234.99")},
           {q("ENTERAMT"), q("300")},
           {q("GRATUITY1"), q("800")},
           {q("GRATUITY3"), q("200")},
           {q("GRATUITY2"), q("5000")}});
    appendix("E001", {{q("LIFE_INSURANCE"), q("480.50")},
                      {q("S45"), q("N")},
                      {q("INCOME_TAX"), q("P")},
                      {q("RETRENCH_APPROVED"), q("Y")},
                      {q("RETRENCH_APPR_DATE"), QDate(2014, 6, 20)},
                      {q("RETIRE_NAME"), q("Sunrise Staff Retirement Fund")}});
    // The second place of residence is not the employee's record.
    appendix("E001", {{q("REC_COUNT_ID"), 2}, {q("LIFE_INSURANCE"), q("999")}}, "P");
    // The previous-year amounts differ from the current ones, so a writer that took the wrong row
    // would not match its golden file.
    ir8ar("E001", "L",
          {{q("BONUS"), q("2500.75")},
           {q("MOSQ"), q("5")},
           {q("FUNDAMT"), q("3")},
           {q("CPFEE"), q("425.13")}});

    // A foreigner living abroad, hired in the year, with a negative salary and commission.
    employee("E002", {{q("EMP_NAME"), q("lim siew mei")},
                      {q("NEW_IC"), q("")},
                      {q("INCOME_TAX_AC_NO"), q("G1234567X")},
                      {q("IS_EA_OLD"), q("F")},
                      {q("ADDR1"), q("12 Jalan Ampang")},
                      {q("ADDR2"), q("50450 Kuala Lumpur")},
                      {q("ADDR3"), q("Malaysia")},
                      {q("POSTAL_CODE"), q("50450")},
                      {q("NATIONAL_CODE"), q("MY")},
                      {q("DOB"), QDate(1985, 2, 14)},
                      {q("HIRED_DATE"), QDate(2014, 3, 15)},
                      {q("BANK_ID"), q("9999")}});
    // Negative amounts are written with the sign in the last character, so this record puts signed
    // fields into the golden file.
    ir8ar("E002", "C",
          {{q("GROSSWAGE"), q("-123.45")},
           {q("TOTAL"), q("2000")},
           {q("COMMISSIONAMT"), q("-5.00")},
           {q("VARIANCE"), q("150.25")},
           {q("VALUEINKIND"), q("3500")},
           {q("PROFIT"), q("1234.56")},
           {q("PROFIT_BEFORE_2003"), q("800")}});

    // A permanent resident known by his passport, with a long address and a refund of CPF.
    employee("E003",
             {{q("EMP_NAME"), q("Kumar s/o Rajan")},
              {q("NEW_IC"), q("")},
              {q("PASSPORT_NO"), q("K1234/567")},
              {q("ADDR1"), q("10 Kallang Pudding Road")},
              {q("ADDR2"), q("Mactech Industrial Building")},
              {q("ADDR3"), q("Unit 04-12 Singapore Kallang Area Extra")},
              {q("POSTAL_CODE"), q("349562")},
              {q("NATIONAL_CODE"), q("IN")},
              {q("FUND_LEVY"), q("PR")},
              {q("SEX"), q("M")},
              {q("DOB"), QDate(1979, 11, 30)},
              {q("HIRED_DATE"), QDate(2012, 5, 2)},
              {q("BANK_ID"), q("")}},
             "ACC");
    ir8ar("E003", "C",
          {{q("GROSSWAGE"), q("48000")},
           {q("BONUS"), q("4000.50")},
           {q("FUNDAMT"), q("24")},
           {q("CPFEE"), q("9360")},
           {q("OTHERAMT"), q("250.10")}});
    appendix("E003", {{q("EXEMPT_INCOME"), q("1000.99")},
                      {q("EXEMPT_IND"), q("Y")},
                      {q("ACCRUED_2"), q("5000")},
                      {q("OVERSEA_CONT_EE"), 120.7}});
    // Only the employer's part is non-zero here. The field rules cover the opposite case, a refund
    // to the employee alone.
    put(db, "IRREFUND",
        {{q("EMPCODE"), q("E003")},
         {q("YEAR1"), q("2014")},
         {q("ER_REFUND"), q("100")},
         {q("EE_REFUND"), q("0")}});

    // Only a previous-year row: skipped by the IR8A file, in the supplement.
    employee("E004", {{q("EMP_NAME"), q("Wong Kai Ming")},
                      {q("NEW_IC"), q("T0123456J")},
                      {q("DOB"), QDate(2000, 1, 31)},
                      {q("HIRED_DATE"), QDate(2011, 8, 1)}});
    // This row makes E004 the second detail of the supplement, next to E001.
    ir8ar("E004", "L",
          {{q("GROSSWAGE"), q("1000")},
           {q("GRATUITY2"), q("300")},
           {q("COMMISSIONAMT"), q("50")},
           {q("VALUEINKIND"), q("10")}});
  }

  using Writer = Result<FileCount> (*)(WriterContext&, OutputFiles&, const QString&);

  // Runs a writer and commits its file. The lines without their CR LF; the bytes as written.
  Result<FileCount> run(Writer writer, const QString& name = q("IR8A.txt")) {
    // The run date is fixed, so the golden files do not depend on the day the tests run. The
    // context refers to the fixture's log, progress and prompter, which is how the tests see what
    // the writer reported.
    WriterContext ctx{db, context, options, log, progress, prompter, QDate(2015, 2, 10)};
    OutputFiles files;
    path = dir.filePath(name);
    auto count = writer(ctx, files, path);
    // A failed writer returns before the commit, and bytes and lines keep the content of the run
    // before.
    if (!count) return count;
    if (Status s = files.commit(); !s) return s.error();
    // Cleared before the file is opened, because a successful run may leave no file, as the
    // supplement does without details. Otherwise the lines of an earlier run would be taken for
    // this one's.
    bytes.clear();
    lines.clear();
    QFile f(path);
    if (f.open(QIODevice::ReadOnly)) {
      bytes = f.readAll();
      // The CR LF at the end of the file leaves an empty last piece, which is dropped. Latin-1
      // maps each byte to one character, so the character offsets used by field() equal the byte
      // offsets in the file.
      for (const QByteArray& l : bytes.split('\n'))
        if (!l.isEmpty()) lines << QString::fromLatin1(l.chopped(l.endsWith('\r') ? 1 : 0));
    }
    return count;
  }
  FileCount written(Writer writer, const QString& name = q("IR8A.txt")) {
    auto count = run(writer, name);
    EXPECT_TRUE(count.ok()) << count.message().toStdString();
    // A failure gives -1 details, which no expected count equals, so the caller can compare the
    // result without reading a value that is not there.
    return count.ok() ? *count : FileCount{-1, false};
  }
  // The detail line of an employee.
  QString detailOf(const char* no) const {
    // Detail records start with "1". The trimmed name is compared whole, so E1 would not find E10.
    // Without a match the result is an empty string, which the callers' check for 1200 characters
    // catches.
    for (const QString& l : lines)
      if (l.startsWith(u'1') && field(l, kIr8aDetail, 4).trimmed() == q("EMPLOYEE ") + q(no))
        return l;
    return {};
  }
  // The messages as the writer logged them (the table keeps no trailing blanks), each of them
  // stored.
  QStringList logged() const {
    auto rows = log.rows();
    EXPECT_TRUE(rows.ok()) << rows.message().toStdString();
    // The number of stored rows must equal the number of messages in memory. A failed read gives
    // -1 and so cannot match an empty list.
    EXPECT_EQ(rows.ok() ? rows->size() : -1, log.messages().size());
    return log.messages();
  }
  QByteArray golden(const char* name) const {
    QFile f(QStringLiteral(YEAREND_GOLDEN_DIR "/itf/") + q(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return f.readAll();
  }

  // The order of these members matters, since C++ initialises them as declared: db refers to
  // company, and log is built on db. Moving log above either would have it use an object that does
  // not exist yet.
  ye::test::ScratchCompany company{GetParam()};
  Database& db = company.db();
  YearContext context;
  ItfOptions options;
  ErrorLog log{db, q("MASTER")};
  RecordingProgress progress;
  ye::test::RecordingPrompter prompter;
  // Removed with its content when the fixture is destroyed, so no test sees another test's files.
  QTemporaryDir dir;
  QString path;
  QByteArray bytes;
  QStringList lines;
};

TEST_P(Ir8aFileTest, ThreeEmployeesMakeTheGoldenFile) {
  threeEmployees();
  const FileCount count = written(writeIr8aFile);
  EXPECT_EQ(count.details, 3);
  EXPECT_FALSE(count.cancelled);
  EXPECT_EQ(bytes, golden("ir8a.txt"));
  EXPECT_EQ(logged(), QStringList{});
  // The employee without a current-year row is skipped with a message box, not logged.
  EXPECT_EQ(prompter.said, QStringList{q("Employee E004 Unable to locate IR8AR record.")});
  // The progress maximum is 4 although three details are written, because it counts the selected
  // employees, including the one that is skipped later.
  EXPECT_EQ(progress.maximum, 4);
  EXPECT_TRUE(progress.texts.contains(q("IR8A Process Employee E003")));
  EXPECT_EQ(progress.texts.last(), q("File(IR8A) have been generated."));
}

TEST_P(Ir8aFileTest, SupplementOfThePreviousYearMakesItsGoldenFile) {
  threeEmployees();
  const FileCount count = written(writeSupplementFile, q("IR8ASUP.txt"));
  // E002 and E003 have no previous-year row.
  EXPECT_EQ(count.details, 2);
  // Comparing the raw bytes also covers the line ends, which lines no longer shows.
  EXPECT_EQ(bytes, golden("ir8a_supplement.txt"));
  EXPECT_EQ(logged(), QStringList{});
  EXPECT_EQ(prompter.said, QStringList{});
  EXPECT_EQ(progress.texts.last(), q("File(IR8A) Supplement have been generated."));
}

TEST_P(Ir8aFileTest, AnEmptySelectionGivesHeaderAndZeroTrailer) {
  written(writeIr8aFile);
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(lines[0].size(), 1200);
  // The widths add up to a full record: 1 for the record type, 6 for the count, 12 totals of 12
  // digits make 144, and 1049 blanks fill up to 1200. The count is left-aligned with blanks, while
  // the totals are padded with zeros.
  EXPECT_EQ(lines[1], q("2") + q("0") + QString(5, u' ') + q("000000000000").repeated(12) +
                          QString(1049, u' '));
  EXPECT_TRUE(bytes.endsWith("\r\n"));

  // The supplement keeps no file without details.
  EXPECT_EQ(written(writeSupplementFile, q("SUP.txt")).details, 0);
  EXPECT_FALSE(QFile::exists(dir.filePath(q("SUP.txt"))));
}

// Each employee shows one rule; the fields are read back from the file.
TEST_P(Ir8aFileTest, FieldRulesAndTheirEdges) {
  employee("E01");
  // A negative number carries its sign in the last digit, where "}" stands for 0, "J" for 1 and
  // "L" for 3. So -123.45 is cut to -123 and written as 00000012L, and -5.00 as 500 cents,
  // 0000000050}. Field 20 is 200 - 123 = 77, which leaves the commission out.
  ir8ar("E01", "C",
        {{q("GROSSWAGE"), q("-123.45")}, {q("COMMISSIONAMT"), q("-5.00")}, {q("TOTAL"), q("200")}});
  employee("E02");
  // The same value goes to a field in whole dollars and to one in cents: field 27 drops the .99
  // and gives 000001234, and field 51 keeps it as 00000123499.
  ir8ar("E02", "C", {{q("GROSSWAGE"), q("1234.99")}, {q("TRANSAMT"), q("1234.99")}});
  employee("E03");
  ir8ar("E03", "C", {{q("GROSSWAGE"), q("12.60")}, {q("BONUS"), q("12.60")}});
  employee("E04",
           {{q("HIRED_DATE"), QDate(1965, 3, 1)}, {q("TERMINATION_DATE"), QDate(2014, 6, 30)}});
  // Leaving in June does not shorten the period in fields 21 and 22, which still runs from 1
  // January to 31 December. The hiring and leaving dates go to fields 64 and 65. With a hiring in
  // 1975, as for E05, field 64 stays blank and the leaving date is still written.
  ir8ar("E04", "C", {{q("GROSSWAGE"), q("1")}});
  employee("E05",
           {{q("HIRED_DATE"), QDate(1975, 3, 1)}, {q("TERMINATION_DATE"), QDate(2014, 6, 30)}});
  ir8ar("E05", "C", {{q("GROSSWAGE"), q("1")}});
  // A lower-case s is no NRIC: the FIN is taken.
  employee("E06", {{q("NEW_IC"), q("s1234567a")}, {q("INCOME_TAX_AC_NO"), q("F7654321/N")}});
  ir8ar("E06", "C", {{q("GROSSWAGE"), q("1")}});
  employee("E07", {{q("NEW_IC"), q("")}, {q("EMP_PASS_AC_NO"), q("1 2345678")}});
  // The blank as second character is what makes this number acceptable. V3 in the message test has
  // "WP123" and is logged as invalid.
  ir8ar("E07", "C", {{q("GROSSWAGE"), q("1")}});
  // A word too long for a line is broken; what the third line cannot hold is lost.
  employee("E08", {{q("ADDR1"), q("Transcontinentalexpresswaysouth")},
                   {q("ADDR2"), q("Internationalbusinesspark")},
                   {q("ADDR3"), q("Northeasternindustrialestates Block")},
                   {q("POSTAL_CODE"), q("609916")}});
  // A line takes 29 characters and one blank. The first word has 31, so "TH" moves to the second
  // line and is joined there by the 25 characters of the next word, 28 in all. The third line is
  // filled by a word of exactly 29, which leaves no room for "Block".
  ir8ar("E08", "C", {{q("GROSSWAGE"), q("1")}});
  employee("E09", {{q("BANK_ID"), q("1234")}, {q("FUND_LEVY"), q("PR")}, {q("CATEGORY"), q("X")}});
  ir8ar("E09", "C", {{q("VALUEINKIND"), q("1")}, {q("GRATUITY2"), q("-50")}});
  // The approval "N" is passed on as entered even though the compensation is negative and field 39
  // says there is none.
  appendix("E09", {{q("INCOME_TAX"), q("Q")}, {q("RETRENCH_APPROVED"), q("N")}});
  employee("E10", {{q("ADDR1"), q("")}, {q("POSTAL_CODE"), q("")}});
  ir8ar("E10", "C", {{q("VARIANCE"), q("0")}, {q("DIRECTORFEE"), q("100")}});
  // A refund of the year to the employee alone still needs the IR8S.
  employee("E11");
  ir8ar("E11", "C", {{q("GROSSWAGE"), q("1")}});
  // The amount is negative on purpose: what counts is that it is not zero, not that it is above
  // zero.
  put(db, "IRREFUND",
      {{q("EMPCODE"), q("E11")}, {q("YEAR1"), q("2014")}, {q("EE_REFUND"), q("-40")}});
  // A refund of another year does not.
  employee("E12");
  ir8ar("E12", "C", {{q("GROSSWAGE"), q("1")}});
  put(db, "IRREFUND",
      {{q("EMPCODE"), q("E12")}, {q("YEAR1"), q("2013")}, {q("EE_REFUND"), q("40")}});

  struct Case {
    const char* no;
    int field;
    const char* original;   // in an original batch
    const char* amendment;  // in an amendment batch, with the commission ending in February 2016
  };
  // Where the two columns differ in fields 35, 42 and 43, an original batch leaves the answer
  // blank and an amendment batch writes "N". A "Y" is the same in both.
  const Case cases[] = {
      {"E01", 27, "00000012L", "00000012L"},
      {"E01", 20, "000000077", "000000077"},  // 200 - 123
      {"E01", 46, "0000000050}", "0000000050}"},
      {"E01", 47, "20140101", "20140101"},
      {"E01", 48, "20140228", "20160229"},
      {"E01", 49, "M", "M"},
      {"E02", 27, "000001234", "000001234"},
      {"E02", 51, "00000123499", "00000123499"},
      {"E02", 47, "        ", "        "},  // no commission, no period
      {"E03", 20, "000000024", "000000024"},
      {"E03", 66, "20141128", "20141128"},  // a bonus has its declaration date
      {"E03", 67, "        ", "        "},
      {"E04", 21, "20140101", "20140101"},
      {"E04", 22, "20141231", "20141231"},
      {"E04", 42, "Y", "Y"},
      {"E04", 64, "19650301", "19650301"},
      {"E04", 65, "20140630", "20140630"},
      {"E05", 42, " ", "N"},
      {"E05", 64, "        ", "        "},
      {"E05", 65, "20140630", "20140630"},
      {"E06", 2, "2", "2"},
      {"E06", 3, "F7654321N   ", "F7654321N   "},
      {"E07", 2, "4", "4"},
      {"E07", 3, "1 2345678   ", "1 2345678   "},
      {"E08", 12, "TRANSCONTINENTALEXPRESSWAYSOU ", "TRANSCONTINENTALEXPRESSWAYSOU "},
      {"E08", 13, "TH INTERNATIONALBUSINESSPARK  ", "TH INTERNATIONALBUSINESSPARK  "},
      {"E08", 14, "NORTHEASTERNINDUSTRIALESTATES ", "NORTHEASTERNINDUSTRIALESTATES "},
      {"E09", 70, "4", "4"},
      {"E09", 17, "301", "301"},  // a PR with a category is not "300"
      {"E09", 35, "Y", "Y"},
      {"E09", 37, "N", "N"},  // an unknown tax-borne mark
      {"E09", 39, "N", "N"},  // a negative compensation is not one
      {"E09", 40, "N", "N"},  // the approval as entered
      {"E09", 55, "0000000500}", "0000000500}"},
      {"E10", 6, "N", "N"},
      {"E10", 12, "                              ", "                              "},
      {"E10", 15, "      ", "      "},
      {"E10", 35, " ", "N"},
      {"E10", 43, " ", "N"},
      {"E10", 67, "20140430", "20140430"},
      {"E11", 43, "Y", "Y"},
      {"E12", 43, " ", "N"},
  };
  // Reads the lines of the latest run, so it has to be called between a write and the next one.
  // The fatal length check leaves only this lambda, and the second batch is still tested when the
  // first one fails.
  auto check = [&](bool original) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message()
                   << c.no << " field " << c.field << (original ? " original" : " amendment"));
      const QString line = detailOf(c.no);
      ASSERT_EQ(line.size(), 1200);
      EXPECT_EQ(field(line, kIr8aDetail, c.field), q(original ? c.original : c.amendment));
    }
  };
  written(writeIr8aFile);
  EXPECT_EQ(field(lines.first(), kIr8aHeader, 12), q("O"));
  check(true);

  // The end date follows the calendar: February 2016 is in a leap year, so field 48 becomes
  // 20160229. The change comes after the original batch has been checked, since both batches read
  // the same parameter row.
  sql(q("UPDATE IR8APARA SET COMM_PERIOD2 = '201602'"));
  options.batch = q("A");
  written(writeIr8aFile, q("IR8A-A.txt"));
  EXPECT_EQ(field(lines.first(), kIr8aHeader, 12), q("A"));
  check(false);
}

TEST_P(Ir8aFileTest, ProblemsAreLoggedInFieldOrderAndTheRecordIsStillWritten) {
  sql(
      q("UPDATE IR8APARA SET COMPANY_TYPE = '2', PAYER_ID = '', AUTHORISED_PERSON = '', "
        "COMM_PAYMENT = ''"));
  sql(q("UPDATE PAYPARA1 SET COMPANY = ''"));
  // No identity, no name, a short postal code, an unknown nationality, no sex or birth date,
  // compensation without Appendix 8A, commission without indicator, no occupation.
  employee("V1",
           {{q("EMP_NAME"), q("")},
            {q("NEW_IC"), q("")},
            {q("POSTAL_CODE"), q("1234")},
            {q("NATIONAL_CODE"), q("XX")},
            {q("SEX"), q("")},
            {q("DOB"), QVariant()}},
           "NONE");
  ir8ar("V1", "C", {{q("GRATUITY2"), q("100")}, {q("COMMISSIONAMT"), q("10")}});
  ir8ar("V1", "L", {{q("GROSSWAGE"), q("100")}});
  // A FIN of the wrong letter; abroad with a nationality whose IRAS code is blank; approved
  // compensation without a date.
  employee("V2", {{q("NEW_IC"), q("")},
                  {q("INCOME_TAX_AC_NO"), q("A1234567B")},
                  {q("IS_EA_OLD"), q("F")},
                  {q("NATIONAL_CODE"), q("ZZ")}});
  // A code row with a blank IRAS code and no code row at all lead to different messages. V2 has
  // the first case and V4 the second, and each is reported twice, for the country and for the
  // nationality.
  code("NAT", "ZZ", "Nowhere", "");
  ir8ar("V2", "C", {{q("GRATUITY2"), q("100")}});
  appendix("V2", {{q("RETRENCH_APPROVED"), q("Y")}});
  // A work permit whose second character is not a blank; a postal code of zeros.
  employee(
      "V3",
      {{q("NEW_IC"), q("")}, {q("EMP_PASS_AC_NO"), q("WP123")}, {q("POSTAL_CODE"), q("000000")}});
  ir8ar("V3", "C");
  // Abroad with a nationality that has no code row.
  employee("V4", {{q("IS_EA_OLD"), q("F")}, {q("NATIONAL_CODE"), q("QQ")}});
  ir8ar("V4", "C");

  written(writeIr8aFile);
  // The first four messages come from the header and stand before those of the employees, which
  // follow in the order of their numbers. The list is compared whole, so a missing, extra or moved
  // message fails the test.
  EXPECT_EQ(logged(),
            (QStringList{
                q("Undefined Company Type!"),
                q("Payer ID Type cannot be blank ! Please select Payer ID Type in Parameter "
                  "Setup. "),
                q("Authorised person cannot be blank ! Please specify authorised person in "
                  "Parameter Setup. "),
                q("Company name cannot be blank!. Please specify company in Parameter Setup. "),
                q("Employee V1 NRIC/Fin/Work Permit#/Passport# cannot be blank!"),
                q("Employee V1 Name cannot be blank !"),
                q("Employee No V1 Postal code must be 6 digits lengths!"),
                q("Employee No V1  Invalid Nationality Code!"),
                q("Employee No V1 Sex cannot be blank !"),
                q("Employee V1 DOB cannot be blank!"),
                q("ERR 1000 Employee # V1 Kindly set the value for Approval obtained from IRAS "
                  "for Compensation/Retrenchment benefits in Benefit In Kind."),
                q("Invalid blank commission indicator!"),
                q("Employee V1 Occupation description cannot be blank!"),
                q("Invalid Fin Number# Employee ID: V2"),
                q("Employee # V2 blank IRAS Country ID : ZZ"),
                q("Employee # V2 blank IRAS national_code ID : ZZ"),
                q("Employee # V2 Approval date from IRAS, must not be blank if "
                  "compensation/retrenchment is not blank"),
                q("Invalid WP Number# Employee ID: V3"),
                q("ERR 1000. Employee No V3 Invalid Postal code!"),
                q("Employee No V4  Invalid Country Code!"),
                q("Employee No V4  Invalid Nationality Code!"),
            }));
  // A header, four details and a trailer: a logged problem does not remove the record.
  ASSERT_EQ(lines.size(), 6);
  for (const QString& l : lines) EXPECT_EQ(l.size(), 1200);
  // The undefined company type 2 is replaced by "9" in this header, while the supplement below
  // keeps the stored value.
  EXPECT_EQ(field(lines[0], kIr8aHeader, 2), q("9"));
  const QString v1 = lines[1], v2 = lines[2];
  EXPECT_EQ(field(v1, kIr8aDetail, 2) + field(v1, kIr8aDetail, 3), QString(13, u' '));
  EXPECT_EQ(field(v1, kIr8aDetail, 15), q("1234  "));
  EXPECT_EQ(field(v1, kIr8aDetail, 17) + field(v1, kIr8aDetail, 18), q("    "));
  EXPECT_EQ(field(v1, kIr8aDetail, 19), q("        "));
  EXPECT_EQ(field(v1, kIr8aDetail, 39) + field(v1, kIr8aDetail, 40), q("YY"));
  // For an address abroad the postal code stays blank, although V2's row has the default 048616.
  // The country is blank because its IRAS code is.
  EXPECT_EQ(field(v2, kIr8aDetail, 6) + field(v2, kIr8aDetail, 15) + field(v2, kIr8aDetail, 16),
            q("F         "));
  // The rejected FIN is still written, with the id type of a FIN.
  EXPECT_EQ(field(v2, kIr8aDetail, 2) + field(v2, kIr8aDetail, 3), q("2A1234567B   "));

  // The supplement checks the person with its own texts and leaves out the rest; an unknown
  // nationality is "999" there.
  ASSERT_TRUE(log.clear().ok());
  // The log has to be emptied before this run, or the messages of the IR8A file would still be in
  // the list. V1 is the only employee with a previous-year row, which explains the three lines and
  // why V2 to V4 are not mentioned.
  written(writeSupplementFile, q("SUP.txt"));
  EXPECT_EQ(logged(),
            (QStringList{
                q("Authorised person cannot be blank ! Please specify authorised person in "
                  "Parameter Setup. "),
                q("NRIC, FIN/Income Tax No, Employment Pass & Passport Number is empty. Employee "
                  "ID: V1"),
                q("Employee Name# empty. Employee ID: V1"),
                q("Employee No V1 Postal code must be 6 digits lengths!"),
                q("Employee No V1 Sex cannot be blank !"),
                q("Employee V1 DOB cannot be blank!"),
                q("Employee V1 Occupation description cannot be blank!"),
            }));
  ASSERT_EQ(lines.size(), 3);
  EXPECT_EQ(field(lines[0], kIr8aHeader, 2), q("2"));  // as stored
  EXPECT_EQ(field(lines[1], kIr8aDetail, 17), q("999"));
}

TEST_P(Ir8aFileTest, ZeroValuesReadNoAppendix8aRecord) {
  employee("E001");
  ir8ar("E001", "C", {{q("GROSSWAGE"), q("100")}, {q("GRATUITY2"), q("50")}});
  appendix("E001", {{q("LIFE_INSURANCE"), q("500")},
                    {q("S45"), q("Y")},
                    {q("RETRENCH_APPROVED"), q("Y")},
                    {q("RETRENCH_APPR_DATE"), QDate(2014, 5, 5)},
                    {q("RETIRE_NAME"), q("Staff Fund")}});
  written(writeIr8aFile);
  EXPECT_EQ(logged(), QStringList{});
  const QString withRecord = lines.at(1);
  EXPECT_EQ(field(withRecord, kIr8aDetail, 26), q("00500"));
  EXPECT_EQ(field(withRecord, kIr8aDetail, 36), q("Y"));
  EXPECT_EQ(field(withRecord, kIr8aDetail, 41), q("20140505"));
  EXPECT_EQ(field(lines.at(2), kIr8aTrailer, 13), q("000000000500"));

  // With this option the Appendix 8A values disappear, but the compensation of 50 comes from the
  // IR8AR row and stays. Field 40 is therefore still "Y", now without a date, and the approval is
  // reported as not set. The first run logged nothing, so that message belongs to this one.
  options.zero = true;
  written(writeIr8aFile, q("ZERO.txt"));
  const QString zero = lines.at(1);
  EXPECT_EQ(field(zero, kIr8aDetail, 26), q("00000"));
  EXPECT_EQ(field(zero, kIr8aDetail, 36), q(" "));
  EXPECT_EQ(field(zero, kIr8aDetail, 40), q("Y"));
  EXPECT_EQ(field(zero, kIr8aDetail, 41), q("        "));
  EXPECT_EQ(field(zero, kIr8aDetail, 68).trimmed(), QString());
  EXPECT_EQ(logged(), QStringList{ir8a_messages::noApproval(q("E001"))});
}

TEST_P(Ir8aFileTest, TooWideValuesAreLoggedAndRecordsKeepTheirLength) {
  // The dot is removed before the length is measured, which leaves 15 characters for a field of
  // 12. The header keeps the first 12, T08LL1234ABC.
  sql(q("UPDATE PAYPARA1 SET CO_REG = 'T08LL1234ABCDE.F'"));
  employee("E001");
  // Ten digits do not fit the nine of field 27, which keeps the leading ones, 123456789. The
  // commission of -0.01 is the smallest signed amount, a single cent written as "J" after ten
  // zeros.
  ir8ar("E001", "C", {{q("GROSSWAGE"), q("1234567890")}, {q("COMMISSIONAMT"), q("-0.01")}});
  written(writeIr8aFile);
  EXPECT_EQ(logged(), (QStringList{q(" Yayer id : T08LL1234ABCDEF exceeds the Max length 12 chars"),
                                   q("IR8A header: Payer ID number is too large for its field!"),
                                   q("Employee E001: Amount is too large for its field!"),
                                   q("Employee E001: Salary is too large for its field!")}));
  ASSERT_EQ(lines.size(), 3);
  for (const QString& l : lines) EXPECT_EQ(l.size(), 1200);
  EXPECT_EQ(field(lines[0], kIr8aHeader, 6), q("T08LL1234ABC"));
  EXPECT_EQ(field(lines[1], kIr8aDetail, 27), q("123456789"));
  EXPECT_EQ(field(lines[1], kIr8aDetail, 46), q("0000000000J"));
  // The totals hold the amount whole.
  EXPECT_EQ(field(lines[2], kIr8aTrailer, 4), q("001234567890"));
}

TEST_P(Ir8aFileTest, MoreEmployeesThanAFileHoldsFailBeforeTheFileIsCreated) {
  // 10,000 employees of the user, each with a row and nothing to report, made by the database.
  sql(
      q("WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < 10000) "
        "INSERT INTO EMPLOYEE (EMP_NO, EMP_NAME, NEW_IC, SEX, DOB, ADDR1, POSTAL_CODE, "
        "NATIONAL_CODE) SELECT 'E' || CAST(10000 + I AS VARCHAR(8)), 'X', 'S1', 'F', "
        "'1980-01-01', 'A', '123456', 'SG' FROM N"));
  sql(
      q("INSERT INTO EMPSERV (EMP_NO, USERID, OCCUPATION) SELECT EMP_NO, 'MASTER', 'ENG' FROM "
        "EMPLOYEE"));
  sql(q("INSERT INTO IR8AR (USERID, EMPCODE, TYPE) SELECT 'MASTER', EMP_NO, 'C' FROM EMPLOYEE"));
  // None of these employees has a previous-year row, yet the supplement fails as well. The limit
  // applies to the selected employees and not to the details a file would get.
  for (Writer writer : {&writeIr8aFile, &writeSupplementFile}) {
    auto count = run(writer);
    ASSERT_FALSE(count.ok());
    EXPECT_EQ(count.message(), q("The maximun number of employee is 9999. Program exit !"));
    // Hidden entries are listed too, so a temporary file left behind would also fail the test.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{});
  }
  // One fewer fits, read in several ranges of employees.
  sql(q("DELETE FROM IR8AR WHERE EMPCODE = 'E10001'"));
  EXPECT_EQ(written(writeIr8aFile).details, 9999);
  // 9999 details with the header and the trailer.
  EXPECT_EQ(lines.size(), 10001);
  EXPECT_EQ(field(lines.at(1), kIr8aDetail, 3).trimmed(), q("S1"));
  EXPECT_EQ(field(lines.last(), kIr8aTrailer, 2), q("9999  "));
  EXPECT_EQ(logged(), QStringList{});
}

TEST_P(Ir8aFileTest, ACancelStopsAtTheNextEmployee) {
  for (const char* no : {"E001", "E002", "E003"}) {
    employee(no);
    ir8ar(no, "C", {{q("GROSSWAGE"), q("10")}});
  }
  // The first step lets E001 through and the second stops the run before E002 is written. A cancel
  // is no error: the writer returns a count with the flag set, and written() goes on to commit.
  progress.stopAt = 2;
  const FileCount count = written(writeIr8aFile);
  EXPECT_TRUE(count.cancelled);
  EXPECT_EQ(count.details, 1);
}

TEST_P(Ir8aFileTest, StatementsDoNotGrowWithTheEmployees) {
  // Kept outside the lambda so that the second call continues the numbering. It adds 40 employees
  // to the first 2, and the files then hold 42.
  int made = 0;
  auto statements = [&](int employees) {
    for (int i = 0; i < employees; ++i, ++made) {
      const QByteArray no = QByteArray("N") + QByteArray::number(100 + made);
      employee(no.constData());
      ir8ar(no.constData(), "C", {{q("GROSSWAGE"), q("10")}});
      ir8ar(no.constData(), "L", {{q("BONUS"), q("10")}});
    }
    // Taken after the inserts, which run statements of their own and grow with the employees.
    const qint64 before = db.statementCount();
    EXPECT_EQ(written(writeIr8aFile, q("F%1.txt").arg(made)).details, made);
    EXPECT_EQ(written(writeSupplementFile, q("S%1.txt").arg(made)).details, made);
    // Computed before logged() is called, because that reads the message table and would add to
    // the count.
    const qint64 used = db.statementCount() - before;
    EXPECT_EQ(logged(), QStringList{});
    return used;
  };
  const qint64 few = statements(2);
  // With 42 employees instead of 2, one query per employee in either writer would add 40
  // statements and break the equality.
  EXPECT_EQ(statements(40), few);
}

// Each TEST_P above runs once for every engine in the list, and the engine's name becomes part of
// the test name.
INSTANTIATE_TEST_SUITE_P(Engines, Ir8aFileTest, testing::ValuesIn(ye::test::engines()),
                         ye::test::engineName);

}  // namespace
