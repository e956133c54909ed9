// The IR8A control prints over a small company: what each lists, its groups and its totals, and
// the spreadsheet export read back from its sheet.

#include "reports/ir8a_checking.h"
#include "reports/ir8a_xlsx.h"

#include "support/fixtures.h"
#include "support/test_db.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ye::reports {
namespace {

using test::put;
using test::putEmployee;

const QString kUser = QStringLiteral("CLERK");

class Ir8aChecking : public testing::TestWithParam<data::Engine> {
 protected:
  test::ScratchCompany company{GetParam()};
  data::Database& db = company.db();
  session::YearContext context;

  void SetUp() override {
    context.user = kUser;
    context.companyName = QStringLiteral("ACME PTE LTD");
    context.printDate = QDate(2015, 2, 27);
    put(db, "PAYPARA1", {{"YEAR", "2014"}, {"COMPANY", "ACME PTE LTD"}, {"CO_REG", "199900001K"}});
    // A citizen with a current and a supplementary row, a foreigner, and an employee of the
    // user's who is not in the range asked.
    putEmployee(db, "E1",
                {{"EMP_NAME", "TAN AH KOW"},
                 {"NEW_IC", "S1234567D"},
                 {"FUND_AC_NO", "S1234567D"},
                 {"MARITAL_STATUS", "X"},
                 {"SEX", "M"}});
    putEmployee(db, "E2",
                {{"EMP_NAME", "JOHN SMITH"},
                 {"NEW_IC", "G7654321N"},
                 {"PASSPORT_NO", "P998877"},
                 {"SEX", "M"}});
    putEmployee(db, "E3", {{"EMP_NAME", "LIM MEI"}, {"NEW_IC", "S7654321A"}, {"SEX", "F"}});
    for (const char* e : {"E1", "E2", "E3"}) put(db, "EMPSERV", {{"EMP_NO", e}, {"USERID", kUser}});
    row("E1", "C",
        {{"GROSSWAGE", 60000.25},
         {"BONUS", 5000.0},
         {"TRANSAMT", 1200.0},
         {"TOTAL", 1200.0},
         {"CPFEE", 12000.0},
         {"VARIANCE", 300.0},
         {"VOLEMPER", 450.5},
         {"FOOD", 20.0}});
    row("E1", "L", {{"BONUS", 3000.0}, {"CPFEE", 600.0}});
    row("E2", "C",
        {{"GROSSWAGE", 90000.5},
         {"COMMISSIONAMT", 800.0},
         {"TOTAL", 800.0},
         {"VOLEMPER", 100.0},
         {"LEAVEPAY", 5.25}});
    row("E3", "C", {{"GROSSWAGE", 1000.0}});
    // Another user's rows are never read.
    put(db, "IR8AR",
        {{"USERID", "OTHER"},
         {"EMPCODE", "E1"},
         {"TYPE", "C"},
         {"BATCH_IND", "O"},
         {"GROSSWAGE", 999999.0}});
  }
  void row(const char* emp, const char* type, QVariantMap amounts) {
    amounts.insert("USERID", kUser);
    amounts.insert("EMPCODE", emp);
    amounts.insert("TYPE", type);
    amounts.insert("BATCH_IND", "O");
    put(db, "IR8AR", amounts);
  }
  FormSelection range(const char* from = "E1", const char* to = "E2") const {
    FormSelection s;
    s.fromEmp = QString::fromLatin1(from);
    s.toEmp = QString::fromLatin1(to);
    s.types = FormTypes::Both;
    return s;
  }
  static Document laidOut(const ReportRun& run) {
    auto doc = run.layout();
    EXPECT_TRUE(doc.ok()) << doc.message().toStdString();
    return doc.ok() ? std::move(*doc) : Document{};
  }
  static QStringList all(const Document& doc, QStringView name) {
    QStringList out;
    for (const Page& p : doc.pages) out << p.texts(name);
    return out;
  }
};

TEST_P(Ir8aChecking, CheckingReportPrintsEveryRowAndTheGrandTotalsOfThem) {
  auto run = ir8aCheckingRun(db, context, range());
  ASSERT_TRUE(run.ok()) << run.message().toStdString();
  const Document doc = laidOut(*run);
  // E1 current, E1 supplementary, E2, then the totals.
  ASSERT_EQ(doc.pages.size(), 4u);
  EXPECT_EQ(all(doc, u"empNo"), (QStringList{"E1", "E1", "E2"}));
  EXPECT_EQ(doc.pages[0].texts(u"supplementary"), QStringList{});
  EXPECT_EQ(doc.pages[1].texts(u"supplementary"), QStringList{"Supplementary"});
  EXPECT_EQ(doc.pages[0].texts(u"marital"), QStringList{"SINGLE"});  // "X" reads as single
  EXPECT_EQ(doc.pages[0].texts(u"employerRef"), QStringList{"199900001K"});
  EXPECT_EQ(all(doc, u"taxRef"), (QStringList{"S1234567D", "S1234567D", "P998877"}));
  EXPECT_FALSE(doc.pages[0].find(u"nric")->strikeOut);
  EXPECT_TRUE(doc.pages[2].find(u"nric")->strikeOut);
  EXPECT_EQ(all(doc, u"GROSSWAGE"), (QStringList{"60,000.25", "NA", "90,000.50"}));
  // Allowances are no item of a supplementary form.
  EXPECT_EQ(all(doc, u"TRANSAMT"), (QStringList{"1,200.00", "NA", "NA"}));
  // The grand totals are the sums of the rows printed, E3 (out of range) and the other user's
  // rows left out.
  const Page& totals = doc.pages[3];
  EXPECT_EQ(totals.texts(u"grand_GROSSWAGE"), QStringList{"150,000.75"});
  EXPECT_EQ(totals.texts(u"grand_BONUS"), QStringList{"8,000.00"});
  EXPECT_EQ(totals.texts(u"grand_CPFEE"), QStringList{"12,600.00"});
  EXPECT_EQ(totals.texts(u"grand_TOTAL"), QStringList{"2,000.00"});

  // A reversed range runs nothing.
  auto reversed = ir8aCheckingRun(db, context, range("E2", "E1"));
  ASSERT_FALSE(reversed.ok());
  EXPECT_EQ(reversed.message(), form_messages::kInvalidRange);
}

TEST_P(Ir8aChecking, MissingRowsOfTheYearAreSaidAndTheReportStillPrints) {
  // The company has no IRAS parameters for the year.
  QStringList warnings{QStringLiteral("left over")};
  auto run = ir8aCheckingRun(db, context, range(), {}, &warnings);
  ASSERT_TRUE(run.ok()) << run.message().toStdString();
  EXPECT_EQ(warnings, QStringList{QStringLiteral("IRPARA Year not found!")});
  EXPECT_EQ(laidOut(*run).pages.size(), 4u);

  // Nor a company row: both said, the employer's reference blank, every page still there.
  ASSERT_TRUE(db.exec(QStringLiteral("DELETE FROM PAYPARA1")).ok());
  run = ir8aCheckingRun(db, context, range(), {}, &warnings);
  ASSERT_TRUE(run.ok()) << run.message().toStdString();
  EXPECT_EQ(warnings, (QStringList{QStringLiteral("Company Year not found!"),
                                   QStringLiteral("IRPARA Year not found!")}));
  const Document doc = laidOut(*run);
  ASSERT_EQ(doc.pages.size(), 4u);
  EXPECT_EQ(all(doc, u"empNo"), (QStringList{"E1", "E1", "E2"}));
  EXPECT_EQ(doc.pages[0].texts(u"employerRef"), QStringList{QString()});

  // With the year's parameters in place nothing is said.
  put(db, "PAYPARA1", {{"YEAR", "2014"}, {"COMPANY", "ACME PTE LTD"}});
  put(db, "IR8APARA", {{"YEAR", "2014"}});
  ASSERT_TRUE(ir8aCheckingRun(db, context, range(), {}, &warnings).ok());
  EXPECT_TRUE(warnings.isEmpty()) << warnings.join(u'|').toStdString();
}

TEST_P(Ir8aChecking, GrandTotalTakesTheCurrentYearAndThePreviousYearsBonus) {
  put(db, "IRDX8A",
      {{"EMPCODE", "E2"},
       {"YEAR", "2014"},
       {"REC_ID", "1"},
       {"FUND_PAID_EMPLOYER", 250.0},
       {"OVERSEA_CONT_EE", 40.0}});
  const Document doc = laidOut(grandTotalRun(db, context, range("E1", "E3")));
  ASSERT_EQ(doc.pages.size(), 1u);
  const Page& p = doc.pages[0];
  EXPECT_EQ(p.texts(u"title"), QStringList{"GRAND TOTAL FOR ACME PTE LTD"});
  EXPECT_EQ(p.texts(u"GROSSWAGE"), QStringList{"151,000.75"});
  EXPECT_EQ(p.texts(u"BONUS"), QStringList{"5,000.00"});
  EXPECT_EQ(p.texts(u"PREV_BONUS"), QStringList{"3,000.00"});
  EXPECT_EQ(p.texts(u"PREV_CPFEE"), QStringList{"600.00"});
  EXPECT_EQ(p.texts(u"FUND_PAID_EMPLOYER"), QStringList{"250.00"});
  EXPECT_EQ(p.texts(u"OVERSEA_CONT_EE"), QStringList{"40.00"});
  EXPECT_EQ(p.texts(u"ACTUAL_CPFEE"), QStringList{"12,000.00"});

  // Only supplementary rows in the range: nothing to print.
  db.exec(QStringLiteral("DELETE FROM IR8AR WHERE TYPE = 'C'")).value();
  EXPECT_TRUE(all(laidOut(grandTotalRun(db, context, range())), u"GROSSWAGE").isEmpty());
}

TEST_P(Ir8aChecking, ListingsBreakAndTotalAsAsked) {
  // The remuneration listing: one heading an employee with his running count, one line a row.
  const Document rem = laidOut(remunerationRun(db, context, range("E1", "E3")));
  ASSERT_EQ(rem.pages.size(), 1u);
  EXPECT_EQ(all(rem, u"seq"), (QStringList{"1", "2", "3"}));
  EXPECT_EQ(all(rem, u"GROSSWAGE"), (QStringList{"60000.25", "0.00", "90000.50", "1000.00"}));
  EXPECT_EQ(all(rem, u"total_GROSSWAGE"), QStringList{"151000.75"});
  EXPECT_TRUE(all(rem, u"companyName").isEmpty());

  // Several companies: each on its own pages under its name, with its totals.
  put(db, "CODE", {{"CATEGORY", "COM"}, {"CODE", "A"}, {"DESC", "ALPHA PTE LTD"}});
  put(db, "CODE", {{"CATEGORY", "COM"}, {"CODE", "B"}, {"DESC", "BETA PTE LTD"}});
  db.exec(QStringLiteral("UPDATE EMPLOYEE SET COMPANY_CODE = 'A'")).value();
  db.exec(QStringLiteral("UPDATE EMPLOYEE SET COMPANY_CODE = 'B' WHERE EMP_NO = 'E2'")).value();
  const Document grouped = laidOut(remunerationRun(db, context, range("E1", "E3"), true));
  ASSERT_EQ(grouped.pages.size(), 2u);
  EXPECT_EQ(grouped.pages[0].texts(u"companyName"), QStringList{"ALPHA PTE LTD"});
  EXPECT_EQ(grouped.pages[0].texts(u"company_GROSSWAGE"), QStringList{"61000.25"});
  EXPECT_EQ(grouped.pages[1].texts(u"companyName"), QStringList{"BETA PTE LTD"});
  EXPECT_EQ(grouped.pages[1].texts(u"company_GROSSWAGE"), QStringList{"90000.50"});

  // Form E: citizens and residents first, then the others, each with its heading.
  const Document formE = laidOut(formERun(db, context, range("E1", "E3")));
  EXPECT_EQ(
      all(formE, u"groupTitle"),
      (QStringList{"SINGAPOREAN CITIZEN INCLUDING PERMANENT RESIDENT", "NON SINGAPOREAN CITIZEN"}));
  EXPECT_EQ(all(formE, u"EMP_NO"), (QStringList{"E1", "E1", "E3", "E2"}));
  // The passport shows only for an employee without a CPF account.
  EXPECT_EQ(all(formE, u"ID_NO"), (QStringList{"", "", "", "P998877"}));
  EXPECT_EQ(all(formE, u"total_GROSSWAGE"), QStringList{"151,001"});
  EXPECT_EQ(all(formE, u"total_CPFEE"), QStringList{"12,600"});

  // The Medisave listing sums its four amounts.
  const Document medisave = laidOut(medisaveRun(db, context, range("E1", "E3")));
  EXPECT_EQ(all(medisave, u"EMP_NO"), (QStringList{"E1", "E1", "E2", "E3"}));
  EXPECT_EQ(all(medisave, u"total_VOLEMPER").size(), 1);
  EXPECT_TRUE(all(medisave, u"total_VOLEMPER").value(0).startsWith(QStringLiteral("550.50")));
  EXPECT_TRUE(all(medisave, u"total_LEAVEPAY").value(0).startsWith(QStringLiteral("5.25")));
}

// The text of one part of an .xlsx, through the unzip tool.
QString unzipped(const QString& file, const QString& part) {
  QProcess p;
  p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, part});
  if (!p.waitForFinished(30000) || p.exitCode() != 0) return QStringLiteral("unzip failed");
  return QString::fromUtf8(p.readAllStandardOutput());
}

TEST_P(Ir8aChecking, SpreadsheetHoldsOneLineARowWithNumbersAndReplacesAFileOnlyWhole) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("IRAS.xlsx"));
  auto lines = exportIr8aXlsx(db, context, range("E1", "E3"), QStringLiteral("O"), file);
  ASSERT_TRUE(lines.ok()) << lines.message().toStdString();
  EXPECT_EQ(*lines, 4);
  const QString sheet = unzipped(file, QStringLiteral("xl/worksheets/sheet1.xml"));
  EXPECT_EQ(sheet.count(QStringLiteral("<row ")), 5) << sheet.toStdString();
  EXPECT_TRUE(sheet.contains(QStringLiteral("<pane xSplit=\"4\" ySplit=\"1\"")))
      << sheet.toStdString();
  // GROSSWAGE is the 27th column (AA): numbers, not texts, summing to the checking total.
  const QRegularExpression gross(QStringLiteral("<c r=\"AA(\\d+)\"[^>]*><v>([^<]*)</v>"));
  double sum = 0;
  int cells = 0;
  for (auto it = gross.globalMatch(sheet); it.hasNext();) {
    const auto m = it.next();
    if (m.captured(1) == QLatin1String("1")) continue;  // the heading
    sum += m.captured(2).toDouble();
    ++cells;
  }
  EXPECT_EQ(cells, 4);
  EXPECT_DOUBLE_EQ(sum, 151000.75);
  const QString strings = unzipped(file, QStringLiteral("xl/sharedStrings.xml"));
  for (const QString& name : ir8aXlsxColumns())
    EXPECT_TRUE(strings.contains(name)) << name.toStdString();
  EXPECT_TRUE(strings.contains(QStringLiteral("JOHN SMITH")));

  // A run that fails leaves the previous file as it was and no temporary beside it.
  QFile old(file);
  ASSERT_TRUE(old.open(QIODevice::ReadOnly));
  const QByteArray before = old.readAll();
  old.close();
  ASSERT_TRUE(db.execDdl(QStringLiteral("DROP TABLE EMPSERV")).ok());
  EXPECT_FALSE(exportIr8aXlsx(db, context, range(), QStringLiteral("O"), file).ok());
  ASSERT_TRUE(old.open(QIODevice::ReadOnly));
  EXPECT_EQ(old.readAll(), before);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"IRAS.xlsx"});
}

INSTANTIATE_TEST_SUITE_P(Engines, Ir8aChecking, testing::ValuesIn(test::engines()),
                         test::engineName);

}  // namespace
}  // namespace ye::reports
