// The line printer's IR8A text: one employee's page byte for byte against a golden file, the
// supplementary and identity rules where they land on the page, and the print run over a
// company (rows, order, cancel, the file written whole).

#include "reports/dos_ir8a.h"
#include "reports/raw_print.h"
#include "support/files.h"
#include "support/fixtures.h"
#include "support/test_db.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ye::reports {
namespace {

using test::put;

QString q(const char* s) { return QString::fromLatin1(s); }

// A row as the run reads it: every column of the page, empty unless given.
data::Row pageRow(const QVariantMap& values) {
  QStringList columns;
  std::vector<QVariant> v;
  for (auto it = values.begin(); it != values.end(); ++it) {
    columns << it.key();
    v.push_back(it.value());
  }
  for (QString c : dosIr8aColumns().split(u',')) {
    c = c.trimmed().section(u' ', -1).section(u'.', -1);
    if (!columns.contains(c)) {
      columns << c;
      v.emplace_back();
    }
  }
  return data::Row(std::make_shared<data::RowShape>(columns), v);
}

data::Row irdx8aRow(const QVariantMap& values) {
  QStringList columns;
  std::vector<QVariant> v;
  for (auto it = values.begin(); it != values.end(); ++it) {
    columns << it.key();
    v.push_back(it.value());
  }
  return data::Row(std::make_shared<data::RowShape>(columns), v);
}

// The employer and the year's parameters of the golden page.
DosPageContext goldenContext() {
  DosPageContext c;
  Ir8aPageContext& p = c.page;
  p.year = 2014;
  p.printDate = QDate(2015, 2, 20);
  p.employerName = q("ACME PTE LTD");
  p.employerTaxRef = q("199912345K");
  p.employerAddr1 = q("1 RAFFLES PLACE");
  p.employerAddr2 = q("#20-01 ONE TOWER");
  p.employerAddr3 = q("SINGAPORE");
  p.employerPostal = q("048616");
  p.employerTel = q("62220000");
  p.commPeriod1 = q("201401");
  p.commPeriod2 = q("201412");
  p.commPayment = q("O");
  p.authorisedPerson = q("MARY LIM");
  p.designation = q("HR MANAGER");
  p.taxBorne = q("T");
  p.directorApproval = QDate(2014, 4, 30);
  p.bonusDeclared = QDate(2014, 12, 1);
  p.bonusDeclaredLastYear = QDate(2013, 12, 2);
  p.occupations.insert(q("ACC"), q("ACCOUNTANT"));
  c.benefitsNote = q("CAR");
  return c;
}

// ZOE TAN: an NRIC and a tax reference, hired and gone within the year, every amount of the
// form filled in, the CDAC fund given to.
data::Row goldenRow() {
  return pageRow({{q("EMP_NO"), q("E001")},
                  {q("EMP_NAME"), q("ZOE TAN")},
                  {q("NEW_IC"), q("S7654321Z")},
                  {q("INCOME_TAX_AC_NO"), q("T12345678")},
                  {q("DOB"), QDate(1980, 7, 4)},
                  {q("SEX"), q("F")},
                  {q("MARITAL_STATUS"), q("M")},
                  {q("ADDR1"), q("10 ORCHARD ROAD")},
                  {q("ADDR2"), q("#05-01")},
                  {q("ADDR3"), q("SINGAPORE")},
                  {q("POSTAL_CODE"), q("238826")},
                  {q("HIRED_DATE"), QDate(2014, 2, 3)},
                  {q("TERMINATION_DATE"), QDate(2014, 11, 28)},
                  {q("OCCUPATION_CODE"), q("ACC")},
                  {q("LEN_OF_SVS_YRS"), 0.8},
                  {q("TYPE"), q("C")},
                  {q("GROSSWAGE"), 60000.0},
                  {q("NSPAMT"), 250.0},
                  {q("BONUS"), 5000.0},
                  {q("DIRECTORFEE"), 2000.0},
                  {q("TRANSAMT"), 1200.0},
                  {q("ENTERAMT"), 100.0},
                  {q("OTHERAMT"), 300.0},
                  {q("COMMISSIONAMT"), 2500.0},
                  {q("PENSIONAMT"), 0.0},
                  {q("GRATUITYAMT"), 1500.0},
                  {q("GRATUITY1"), 1000.0},
                  {q("GRATUITY3"), 500.0},
                  {q("VARIANCE"), 0.0},
                  {q("PROFIT"), 700.0},
                  {q("VALUEINKIND"), 4000.0},
                  {q("TOTAL"), 12300.0},
                  {q("CPFEE"), 12000.0},
                  {q("FUNDAMT"), 36.0},
                  {q("MOSQ"), 0.0},
                  {q("ISCDAC"), q("X")}});
}

void addIrdx8a(DosPageContext& c) {
  c.page.irdx8a.emplace(q("E001"), irdx8aRow({{q("EMPCODE"), q("E001")},
                                              {q("LUMPSUM_DESC1"), q("RETRENCHMENT")},
                                              {q("LUMPSUM_DESC2"), q("ONE MONTH A YEAR")},
                                              {q("FUND_DESC"), q("ACME STAFF FUND")},
                                              {q("ACCRUED_1"), 100.0},
                                              {q("ACCRUED_2"), 900.0},
                                              {q("FUND_PAID_EMPLOYER"), 0.0},
                                              {q("TAX_REMARK"), q("FULLY BORNE")},
                                              {q("DIRECTOR_APPROVAL"), QDate(2014, 3, 15)}}));
}

// The page's lines as the printer gets them, each with its own ending.
QList<QByteArray> printerLines(const QByteArray& bytes) {
  QList<QByteArray> out;
  qsizetype from = 0;
  while (from < bytes.size()) {
    qsizetype at = bytes.indexOf('\n', from);
    if (at < 0) {
      out << bytes.mid(from);
      break;
    }
    qsizetype next = at + 1;
    while (next < bytes.size() && bytes[next] == '\r') ++next;
    out << bytes.mid(from, next - from);
    from = next;
  }
  return out;
}

TEST(DosIr8aPage, OneEmployeesBytesAreTheGoldenFile) {
  DosPageContext c = goldenContext();
  addIrdx8a(c);
  const DosPage page = dosIr8aPage(goldenRow(), c);
  const QByteArray golden =
      test::contentOf(QStringLiteral(YEAREND_GOLDEN_DIR "/dos/ir8a_one_employee.txt"));
  if (page.bytes != golden) {
    // Point at the first line that differs.
    const QList<QByteArray> got = printerLines(page.bytes), want = printerLines(golden);
    for (qsizetype i = 0; i < qMax(got.size(), want.size()); ++i)
      ASSERT_EQ(got.value(i).toStdString(), want.value(i).toStdString()) << "line " << i + 1;
  }
  EXPECT_EQ(page.bytes, golden);
  // The viewer: 63 lines, the codes left out, a blank line 80 blanks.
  ASSERT_EQ(page.lines.size(), kDosPageLines);
  EXPECT_EQ(page.lines[0], QString());
  EXPECT_EQ(page.lines[2], QString(80, u' '));
  EXPECT_EQ(page.lines[62], q("   "));
  for (const QString& l : page.lines) EXPECT_FALSE(l.contains(u'\x1b') || l.contains(u'\x0c'));
}

TEST(DosIr8aPage, TheLinesAndTheirEndings) {
  const DosPage page = dosIr8aPage(goldenRow(), goldenContext());
  // Lines 1 and 2 set the printer up; line 2 has no ending of its own.
  const QByteArray setup(
      "\x1b@\n\x1b"
      "2"
      "\x1b:");
  ASSERT_TRUE(page.bytes.startsWith(setup));
  const QList<QByteArray> rest = printerLines(page.bytes.mid(setup.size()));
  ASSERT_EQ(rest.size(), kDosPageLines - 2);
  auto line = [&](int n) { return rest.value(n - 3); };
  // LF alone where the form wants no carriage return: the tax references, the employee's last
  // address line, the amount lines.
  for (int n : {7, 14, 17, 20, 22, 24, 28, 32, 33, 34, 38, 42, 47, 48, 49, 50, 53, 54})
    EXPECT_TRUE(line(n).endsWith('\n')) << "line " << n;
  for (int n : {3, 4, 10, 12, 13, 26, 27, 30, 31, 36, 37, 39, 41, 45, 46, 55, 58, 62})
    EXPECT_TRUE(line(n).endsWith("\n\r")) << "line " << n;
  EXPECT_EQ(line(63), QByteArray("   \x0c"));
}

TEST(DosIr8aPage, SupplementaryAndIdentityRules) {
  const DosPageContext c = goldenContext();
  auto lineOf = [&](const QVariantMap& values, int n) {
    return dosIr8aPage(pageRow(values), c).lines.value(n - 1);
  };
  // A supplementary row: the word ends in column 93, the line ends LF CR CR; the allowances
  // read NA and sum to nothing; no NSP note, no director's fee date.
  const QVariantMap supp{{q("TYPE"), q("L")},       {q("TRANSAMT"), 50.0},
                         {q("ENTERAMT"), 20.0},     {q("OTHERAMT"), 5.0},
                         {q("NSPAMT"), 10.0},       {q("DIRECTORFEE"), 100.0},
                         {q("COMMISSIONAMT"), 9.0}, {q("BONUS"), 1500.0}};
  const QString mark = lineOf(supp, 4);
  EXPECT_EQ(mark.size(), 93);
  EXPECT_TRUE(mark.endsWith(q("Supplementary")));
  EXPECT_EQ(mark.trimmed(), q("Supplementary"));
  EXPECT_TRUE(dosIr8aPage(pageRow(supp), c).bytes.contains("Supplementary\n\r\r"));
  EXPECT_EQ(lineOf(supp, 28).simplified(), q("NA NA NA 0.00"));
  EXPECT_EQ(lineOf(supp, 28), QString(5 + 23, u' ') + q("NA") + QString(18, u' ') + q("NA") +
                                  QString(18, u' ') + q("NA") + QString(16, u' ') + q("0.00"));
  EXPECT_EQ(lineOf(supp, 20).simplified(), q("0.00"));
  EXPECT_EQ(lineOf(supp, 24).simplified(), q("100.00"));
  // Last year's bonus was declared on last year's date.
  EXPECT_EQ(lineOf(supp, 22).simplified(), q("02 12 1,500.00"));
  // The commission's period and strikes are not printed for last year's form.
  EXPECT_EQ(lineOf(supp, 26).simplified(), q("9.00"));
  EXPECT_EQ(lineOf({{q("TYPE"), q("C")}}, 4), QString(80, u' '));

  struct Case {
    const char* what;
    QVariantMap row;
    const char* id;
  } cases[] = {
      {"an NRIC beats the tax reference",
       {{q("NEW_IC"), q("S7654321Z")}, {q("INCOME_TAX_AC_NO"), q("T999")}},
       "S7654321Z"},
      {"a T number too",
       {{q("NEW_IC"), q("T0123456J")}, {q("INCOME_TAX_AC_NO"), q("A1")}},
       "T0123456J"},
      {"a FIN does not", {{q("NEW_IC"), q("G1234567X")}, {q("INCOME_TAX_AC_NO"), q("A1")}}, "A1"},
      {"no reference: the pass",
       {{q("EMP_PASS_AC_NO"), q("WP7")}, {q("PASSPORT_NO"), q("P1")}},
       "WP7"},
      {"then the passport", {{q("PASSPORT_NO"), q("P1")}}, "P1"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    EXPECT_EQ(lineOf(k.row, 7), QString(4, u' ') + q("199912345K").leftJustified(50) + q(k.id));
  }
}

TEST(DosIr8aPage, FieldRulesOfTheCurrentYearsForm) {
  DosPageContext c = goldenContext();
  auto lineOf = [&](const QVariantMap& values, int n) {
    return dosIr8aPage(pageRow(values), c).lines.value(n - 1);
  };
  struct Case {
    const char* what;
    QVariantMap row;
    int line;
    const char* simplified;
  } cases[] = {
      {"marital status P",
       {{q("MARITAL_STATUS"), q("P")}, {q("SEX"), q("M")}},
       10,
       "MALE SEPARATED"},
      {"an unknown status reads SINGLE", {{q("MARITAL_STATUS"), q("Z")}}, 10, "FEMALE SINGLE"},
      {"an occupation without a code row shows the code",
       {{q("OCCUPATION_CODE"), q("XYZ")}},
       14,
       "XYZ"},
      {"dates of another year are left out",
       {{q("HIRED_DATE"), QDate(2010, 1, 4)}, {q("TERMINATION_DATE"), QDate(2015, 1, 31)}},
       17,
       ""},
      {"a bonus without a director's approval: the company's declaration",
       {{q("BONUS"), 10.0}},
       22,
       "01 12 10.00"},
      {"no bonus, no date", {{q("BONUS"), 0.0}}, 22, "0.00"},
      {"a director's fee of 0 has no date", {{q("DIRECTORFEE"), 0.0}}, 24, "0.00"},
      {"lump sums all 0: NA years", {{q("LEN_OF_SVS_YRS"), 4.0}}, 31, "NA"},
      {"the tax remark needs IRDX8A", {}, 47, ""},
      {"no CPF: no fund name", {{q("CPFEE"), 0.0}}, 49, ""},
      {"every fund struck when none is marked",
       {},
       54,
       "------------ --------------- ---- ------ ------"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    EXPECT_EQ(lineOf(k.row, k.line).simplified(), q(k.simplified));
  }
  // Monthly commission: the other-than-monthly mark is blank, the monthly one struck.
  c.page.commPayment = q("M");
  const QString commission = lineOf({{q("COMMISSIONAMT"), 5.0}}, 26);
  EXPECT_EQ(commission, QString(5, u' ') + q("2014/01").rightJustified(28) + QString(6, u' ') +
                            q("2014/12").leftJustified(18) + QString(7, u' ') + q(" ----------") +
                            q("5.00").rightJustified(15));
  // Tax not borne by the employer.
  c.page.taxBorne = q("F");
  EXPECT_EQ(lineOf({}, 46), QString(36, u' ') + q("NO "));
}

// ---- The run over a company ------------------------------------------------------------------

class DosIr8aRun : public testing::TestWithParam<data::Engine> {};

const QString kUser = QStringLiteral("MASTER");

session::YearContext context() {
  session::YearContext c;
  c.user = kUser;
  c.builtInUser = true;
  c.printDate = QDate(2015, 2, 20);
  return c;
}

void fill(data::Database& db) {
  put(db, "PAYPARA1",
      {{q("YEAR"), q("2014")}, {q("COMPANY"), q("ACME PTE LTD")}, {q("CO_REG"), q("199912345K")}});
  put(db, "IR8APARA", {{q("YEAR"), q("2014")}, {q("DESC"), q("CAR")}});
  for (const char* emp : {"E003", "E001", "E002"}) {
    const QString e = q(emp);
    test::putEmployee(db, e, {{q("EMP_NAME"), q("NAME ") + e}, {q("NEW_IC"), q("S000") + e}});
    put(db, "EMPSERV", {{q("EMP_NO"), e}, {q("USERID"), kUser}});
    put(db, "IR8AR",
        {{q("USERID"), kUser},
         {q("EMPCODE"), e},
         {q("TYPE"), q("C")},
         {q("BATCH_IND"), q("O")},
         {q("GROSSWAGE"), 100.0},
         {q("VALUEINKIND"), 1.0}});
  }
  put(db, "IR8AR",
      {{q("USERID"), kUser},
       {q("EMPCODE"), q("E002")},
       {q("TYPE"), q("L")},
       {q("BATCH_IND"), q("O")},
       {q("BONUS"), 7.0}});
}

class Stopping : public Progress {
 public:
  int stopAt = -1, steps = 0, maximum = -1;
  QString text;
  void show(int m, const QString& t) override {
    maximum = m;
    text = t;
  }
  void message(const QString&) override {}
  bool step() override { return ++steps != stopAt; }
  void close() override {}
};

// The identity numbers of the pages in `lines`, in order (line 7 of each page).
QStringList pagesOf(const QStringList& lines) {
  QStringList out;
  for (qsizetype i = 6; i < lines.size(); i += kDosPageLines)
    out << lines[i].section(u' ', -1) +
               (lines[i - 3].contains(q("Supplementary")) ? q("/L") : q(""));
  return out;
}

TEST_P(DosIr8aRun, TheSelectionsRowsInItsOrderToTheFile) {
  test::ScratchCompany company(GetParam());
  fill(company.db());
  QTemporaryDir dir;
  const QString target = dir.filePath(q("IR8A.txt"));
  FormSelection selection;
  selection.types = FormTypes::Both;
  Stopping progress;
  DosFileSink file(target);
  ASSERT_TRUE(file.open().ok());
  auto printed = printDosIr8a(company.db(), context(), selection, &file, progress, true);
  ASSERT_TRUE(printed.ok()) << printed.message().toStdString();
  ASSERT_TRUE(file.commit().ok());
  EXPECT_EQ(printed->rows, 4);
  EXPECT_EQ(progress.maximum, 4);
  EXPECT_EQ(progress.text, dos_print_messages::kProgress);
  EXPECT_EQ(pagesOf(printed->lines),
            (QStringList{q("S000E001"), q("S000E002"), q("S000E002/L"), q("S000E003")}));
  const QByteArray bytes = test::contentOf(target);
  EXPECT_EQ(bytes.count('\x0c'), 4);
  EXPECT_TRUE(bytes.startsWith("\x1b@\n"));
  // The benefits note of the parameters, beside the value in kind.
  EXPECT_TRUE(printed->lines[41].contains(q("(CAR)")));

  // The current year only, a range and the order by name.
  selection.types = FormTypes::Current;
  selection.fromEmp = q("E002");
  auto current = printDosIr8a(company.db(), context(), selection, nullptr, progress, true);
  ASSERT_TRUE(current.ok());
  EXPECT_EQ(pagesOf(current->lines), (QStringList{q("S000E002"), q("S000E003")}));
  selection.toEmp = q("E001");
  EXPECT_EQ(printDosIr8a(company.db(), context(), selection, nullptr, progress, true).message(),
            form_messages::kInvalidRange);
}

TEST_P(DosIr8aRun, ACancelStopsAfterThePageInHand) {
  test::ScratchCompany company(GetParam());
  fill(company.db());
  Stopping progress;
  progress.stopAt = 2;
  auto printed = printDosIr8a(company.db(), context(), {}, nullptr, progress, true);
  ASSERT_TRUE(printed.ok());
  EXPECT_TRUE(printed->cancelled);
  EXPECT_EQ(printed->printed, 2);
  EXPECT_EQ(printed->lines.size(), 2 * kDosPageLines);
}

// A sink that fails: the run stops with its message.
class FullDisk : public DosSink {
 public:
  Status write(const QByteArray&) override { return fail(q("disk full")); }
};

TEST_P(DosIr8aRun, AFailedWriteStopsTheRun) {
  test::ScratchCompany company(GetParam());
  fill(company.db());
  Stopping progress;
  FullDisk sink;
  auto printed = printDosIr8a(company.db(), context(), {}, &sink, progress, false);
  EXPECT_EQ(printed.message(), q("disk full"));
  EXPECT_EQ(progress.steps, 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, DosIr8aRun, testing::ValuesIn(test::engines()), test::engineName);

// Without a print system to reach, or with a printer it does not know, the job is refused with
// the error number; nothing is printed.
TEST(RawPrintJob, APrinterThatCannotBeOpenedIsSaid) {
  auto job = RawPrintJob::open(q("no-such-printer-here"), dos_print_messages::kDocument);
  ASSERT_FALSE(job.ok());
  EXPECT_TRUE(job.message().startsWith(q("error "))) << job.message().toStdString();
  EXPECT_TRUE(job.message().contains(q("no-such-printer-here")));
}

}  // namespace
}  // namespace ye::reports
