// The pay history report: the checks of its choices, the lines worked out from the pay history
// (keys, labels, halves, columns and totals) and the report as a PDF reader reads it.

#include "reports/pay_history.h"

#include "session/year_context.h"
#include "support/files.h"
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

// One table drives the check, and several rows are wrong in two ways, so the expected message
// shows which rule goes first. The length of the span is refused ahead of the employee range, and
// the employee range ahead of the order of the periods: 201405 to 201403 with E2 to E1 reports the
// employees. An empty period gets the refusal for an unknown period, not the one for a reversed
// span.
TEST(PayHistoryChecks, SpanRangesAndPeriodsAreCheckedInOrder) {
  const session::YearContext context;
  struct Case {
    const char *from, *to, *fromEmp, *toEmp;
    QString refusal;  // empty: accepted
  };
  // Spans count both ends: 201307 to 201406 is twelve months and passes, 201301 to 201401 is
  // thirteen and does not. The default context accepts periods of 2014 and 2013, so 201501 is
  // refused although its span is a single month.
  const Case cases[] = {
      {"201401", "201412", "", "", {}},
      {"201307", "201406", "E1", "E2", {}},  // twelve across the year end
      {"201405", "201405", "E1", "E1", {}},
      {"201301", "201401", "", "", pay_history_messages::kTooLong},      // thirteen
      {"201312", "201412", "E2", "E1", pay_history_messages::kTooLong},  // the span goes first
      {"201401", "201412", "E2", "E1", pay_history_messages::kInvalidEmployeeRange},
      {"201405", "201403", "E2", "E1", pay_history_messages::kInvalidEmployeeRange},
      {"201405", "201403", "", "", pay_history_messages::kInvalidPeriodRange},
      {"201412", "201301", "", "", pay_history_messages::kInvalidPeriodRange},
      {"201501", "201501", "", "", QStringLiteral("201501 is not a period of 2014 or 2013.")},
      {"201401", "", "", "", QStringLiteral(" is not a period of 2014 or 2013.")},
      {"201213", "201401", "", "", QStringLiteral("201213 is not a period of 2014 or 2013.")},
  };
  for (const Case& c : cases) {
    // Fresh choices for each row, so nothing carries over from the row before.
    PayHistoryParameters p;
    p.fromPeriod = QString::fromLatin1(c.from);
    p.toPeriod = QString::fromLatin1(c.to);
    p.fromEmployee = QString::fromLatin1(c.fromEmp);
    p.toEmployee = QString::fromLatin1(c.toEmp);
    const Status s = checkPayHistory(context, p);
    // An accepted row compares an empty string with its empty refusal, so this one line checks
    // both the acceptance and the exact wording of a refusal.
    EXPECT_EQ(s.ok() ? QString() : s.message(), c.refusal) << c.from << ".." << c.to;
  }
}

TEST(PayHistoryChecks, ColumnsRollOverTheYearEnd) {
  EXPECT_EQ(payHistoryColumns(QStringLiteral("201407")).front(), QStringLiteral("201407"));
  // Index 6 is July plus six months, month 13, which has to become January 2015 and not 201413.
  EXPECT_EQ(payHistoryColumns(QStringLiteral("201407")).at(6), QStringLiteral("201501"));
  // Headings carry the month alone, so the years of a span that rolls over can be told apart only
  // by the column periods.
  EXPECT_EQ(payHistoryHeadings(QStringLiteral("201407")),
            (QStringList{"Jul", "Aug", "Sep", "Oct", "Nov", "Dec", "Jan", "Feb", "Mar", "Apr",
                         "May", "Jun"}));
}

// Flattens a line to one string so that whole reports can be compared as lists, order included.
// The fund and tax marks run together: NY is fund N and tax Y, and a line without marks leaves the
// field empty. All seven fields go into one arg call, so a percent sign inside a label would not
// be taken for a place marker.
QString describe(const PayHistoryLine& l) {
  QStringList values;
  for (const Money& v : l.values) values << QString::fromStdString(v.toString(2));
  return QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
      .arg(l.id, l.code, l.label, l.isFund + l.isTax, values.join(u','),
           QString::fromStdString(l.total.toString(2)), l.empNo);
}

// Each test gets a company of its own on the engine given as the parameter, filled by SetUp with
// two employees. The expected strings and line counts in the tests rest on exactly these rows, so
// a row added or changed here can alter several of them.
class PayHistoryData : public testing::TestWithParam<data::Engine> {
 protected:
  void SetUp() override {
    Status filled = test::loggedInCompany(db, context, QStringLiteral("DEMO PTE LTD"), 2);
    // A fatal failure here ends SetUp, and the test body is then not run, so no test goes on
    // without its login.
    ASSERT_TRUE(filled.ok()) << filled.message().toStdString();
    // A fixed date keeps the printed report independent of the day the test runs.
    context.printDate = QDate(2015, 2, 27);
    auto allowance = [&](const char* code, const char* desc, const char* fund, const char* tax) {
      put(db, "ALLOWNCE",
          {{"ALLOW_CODE", QString::fromLatin1(code)},
           {"YEAR", "2014"},
           {"DESC", QString::fromLatin1(desc)},
           {"IS_FUND", QString::fromLatin1(fund)},
           {"IS_TAX", QString::fromLatin1(tax)}});
    };
    // The first four codes cover the four pairs of fund and tax marks. Their prefixes bear on
    // sorting and labels: -LOAN comes out under the key _LOAN with no prefix in its label, while
    // @$MEAL and $ADV are labelled @$Meal and $Advance.
    allowance("TRANS", "Transport", "Y", "Y");
    allowance("-LOAN", "Loan repayment", "N", "N");
    allowance("@$MEAL", "Meal", "N", "Y");
    allowance("$ADV", "Advance", "Y", "N");
    allowance("ZERO", "Nothing paid", "N", "N");
    put(db, "ALLOWNCE", {{"ALLOW_CODE", "XYZ"}, {"YEAR", "2013"}, {"DESC", "Last year's code"}});

    // The map is taken by value because the key columns are added to it before the row is written.
    auto pay = [&](const char* emp, const char* period, const char* cycle, QVariantMap v) {
      v.insert("EMPCODE", QString::fromLatin1(emp));
      v.insert("PERIOD", QString::fromLatin1(period));
      v.insert("CYCLE", QString::fromLatin1(cycle));
      v.insert("COMPANY", "DEMO");
      put(db, "P_HTRX", v);
    };
    // January has two rows, cycles E and B, which the report has to add up: gross 3200 + 1000
    // gives 4200, and net 2560 + 1000 gives 3560.
    pay("E001", "201401", "E",
        {{"BASIC", 3000.0},
         {"TOTAL_NPL", 100.0},
         {"GROSS_WAGE", 3200.0},
         {"CPF_WAGE", 3200.0},
         {"CPFEMPEE", -640.0},
         {"NETT_WAGE", 2560.0},
         {"CPFEMPER", 544.0},
         {"TOTAL_CPF", 1184.0},
         {"SICKLV_CUR", 1.0}});
    pay("E001", "201401", "B", {{"GROSS_WAGE", 1000.0}, {"NETT_WAGE", 1000.0}});
    pay("E001", "201407", "E", {{"BASIC", 3100.0}, {"GROSS_WAGE", 3100.0}, {"NETT_WAGE", 2480.0}});
    pay("E001", "201312", "E", {{"BASIC", 9999.0}, {"NETT_WAGE", 9999.0}});  // before the span
    pay("E002", "201403", "E", {{"BASIC", 1000.0}, {"NETT_WAGE", 1000.0}});

    auto item = [&](const char* period, const char* code, double amount) {
      put(db, "P_DTRXAW",
          {{"EMPCODE", "E001"},
           {"PERIOD", QString::fromLatin1(period)},
           {"CYCLE", "E"},
           {"ALLW_DED_CODE", QString::fromLatin1(code)},
           {"AMOUNT", amount}});
    };
    item("201401", "TRANS", 200);
    item("201401", "-LOAN", -50);
    item("201401", "@$MEAL", 30);
    // An amount of zero: the expected lists hold no line for this code, although its allowance
    // exists.
    item("201401", "ZERO", 0);
    item("201401", "XYZ", 10);
    item("201407", "TRANS", 150);
    item("201407", "$ADV", -100);
    // The January and July overtime rows carry different descriptions, which shows whose text
    // names a merged line: OT 1.5 over the whole year, OT 2.0 once the span starts in July.
    put(db, "P_DTRXOT",
        {{"EMPCODE", "E001"},
         {"PERIOD", "201401"},
         {"CYCLE", "E"},
         {"OT_DESC", "OT 1.5"},
         {"OTHRS", 4.0}});
    put(db, "P_DTRXOT",
        {{"EMPCODE", "E001"},
         {"PERIOD", "201407"},
         {"CYCLE", "E"},
         {"OT_DESC", "OT 2.0"},
         {"OTHRS", 2.5}});
    put(db, "YTDEMPL",
        {{"EMPCODE", "E001"}, {"PERIOD", "201401"}, {"CYCLE", "E"}, {"CPFOWWAGE", 3200.0}});
    put(db, "EMPBONUS",
        {{"EMPCODE", "E001"}, {"PERIOD", "201412"}, {"CYCLE", "B"}, {"BONUS", 500.0}});
    // Outside a report of 2014, but within the twelve columns that start at July 2014, so it shows
    // in the landscape lines and not in the portrait ones.
    put(db, "EMPBONUS",
        {{"EMPCODE", "E001"},
         {"PERIOD", "201501"},
         {"CYCLE", "B"},
         {"BONUS", 700.0},
         {"EMPLOYEECPF", -140.0}});
  }

  // Uses EXPECT because a fatal assertion cannot stand in a function that returns a value. After a
  // failure the caller gets an empty history, so a test has to check the size before it indexes
  // into the result.
  PayHistory prepare(const PayHistoryParameters& p) {
    auto history = preparePayHistory(db, context, p);
    EXPECT_TRUE(history.ok()) << history.message().toStdString();
    return history.ok() ? *history : PayHistory{};
  }
  QStringList lines(const PayHistory& h) {
    QStringList out;
    for (const PayHistoryLine& l : h.lines) out << describe(l);
    return out;
  }

  // Must stay declared before db: members are initialised in this order, and db refers to the
  // database that company owns.
  test::ScratchCompany company{GetParam()};
  data::Database& db = company.db();
  session::YearContext context;
};

// The expected list is the complete report of E001, so an extra, lost or misplaced line fails.
// Lines sort by half and then by the character values of the code: space, $, @, capitals,
// underscore, small z, tilde. That is why ~OT1 closes each half, and why _LOAN follows the
// capitals where a leading minus would have put it before them.
TEST_P(PayHistoryData, PortraitSplitsTheYearInHalvesOrderedByKey) {
  PayHistoryParameters p = defaultPayHistoryParameters(context);
  p.fromEmployee = p.toEmployee = QStringLiteral("E001");
  const PayHistory h = prepare(p);
  ASSERT_EQ(h.employees.size(), 1u);
  EXPECT_EQ(h.employees[0].empNo, QStringLiteral("E001"));
  // Gives the six columns of a half with the amount in the first, which is January or July, and
  // the same amount as total: 100.00 becomes 100.00, five times 0.00, then 100.00.
  auto first = [&](const char* value, const char* total = nullptr) {
    return QStringLiteral("%1,0.00,0.00,0.00,0.00,0.00|%2")
        .arg(QString::fromLatin1(value), QString::fromLatin1(total ? total : value));
  };
  // The bonus line is spelled out in full because December is the sixth column of the second half.
  EXPECT_EQ(lines(h), (QStringList{
                          "1| 1|Total Basic Salary||" + first("3000.00") + "|E001",
                          "1| 2|Total No Pay Leave||" + first("100.00") + "|E001",
                          "1|@$MEAL|@$Meal|NY|" + first("30.00") + "|E001",
                          "1|TRANS|Transport|YY|" + first("200.00") + "|E001",
                          // A code of another year is not this year's allowance.
                          "1|XYZ|XYZ Code Not found||" + first("10.00") + "|E001",
                          "1|_LOAN|Loan repayment|NN|" + first("-50.00") + "|E001",
                          // Both pay runs of January.
                          "1|z00|Gross Wages||" + first("4200.00") + "|E001",
                          "1|z01|CPF Wages||" + first("3200.00") + "|E001",
                          "1|z02|Employee CPF||" + first("-640.00") + "|E001",
                          "1|zzz|Net Pay||" + first("3560.00") + "|E001",
                          "1|zzz1|Employer CPF||" + first("544.00") + "|E001",
                          "1|zzz2|Total CPF||" + first("1184.00") + "|E001",
                          "1|zzz201|CPF Ordinary Wages||" + first("3200.00") + "|E001",
                          "1|zzz23|Sick leave taken ||" + first("1.00") + "|E001",
                          "1|~OT1|OT 1.5||" + first("4.00") + "|E001",
                          "2| 1|Total Basic Salary||" + first("3100.00") + "|E001",
                          "2|$ADV|$Advance|YN|" + first("-100.00") + "|E001",
                          "2|TRANS|Transport|YY|" + first("150.00") + "|E001",
                          "2|z00|Gross Wages||" + first("3100.00") + "|E001",
                          "2|zzz|Net Pay||" + first("2480.00") + "|E001",
                          "2|zzz25|BONUSP 2014||0.00,0.00,0.00,0.00,0.00,500.00|500.00|E001",
                          // Detail lines merge by position and keep their first label.
                          "2|~OT1|OT 1.5||" + first("2.50") + "|E001",
                      }));
  EXPECT_FALSE(h.cancelled);
}

// The twelve columns run on from the first period even though the chosen span ends after six, so
// amounts of early 2015 can appear in a report that ends at 201412.
TEST_P(PayHistoryData, LandscapeHoldsTwelveColumnsFromTheFirstPeriod) {
  PayHistoryParameters p;
  p.fromPeriod = QStringLiteral("201407");
  p.toPeriod = QStringLiteral("201412");
  p.format = PayHistoryFormat::Landscape;
  const PayHistory h = prepare(p);
  // E002 was paid only in March, before the span.
  ASSERT_EQ(h.employees.size(), 1u);
  const QStringList got = lines(h);
  // The nine are basic salary, advance, transport, gross, net, overtime, the December bonus, and
  // the two lines of the January bonus and its CPF.
  EXPECT_EQ(got.size(), 9) << got.join(u'\n').toStdString();
  EXPECT_EQ(got.first(),
            QStringLiteral("1| 1|Total Basic Salary||3100.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,"
                           "0.00,0.00,0.00,0.00|3100.00|E001"));
  // The bonus of the following January lands in the seventh column, under its own year.
  EXPECT_TRUE(got.contains(QStringLiteral(
      "1|zzzz25|BONUSP 2015||0.00,0.00,0.00,0.00,0.00,0.00,700.00,0.00,0.00,0.00,0.00,0.00|"
      "700.00|E001")))
      << got.join(u'\n').toStdString();
  // The following year's key has one z more than the first year's zzz25, which sorts its lines
  // after those of the first year.
  EXPECT_TRUE(got.contains(QStringLiteral(
      "1|zzzz26|BONUSP CPF EMPLOYEE 2015||0.00,0.00,0.00,0.00,0.00,0.00,-140.00,0.00,0.00,0.00,"
      "0.00,0.00|-140.00|E001")));
  EXPECT_TRUE(got.contains(QStringLiteral(
      "1|~OT1|OT 2.0||2.50,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00|2.50|E001")));
}

TEST_P(PayHistoryData, OnlyTheUsersEmployeesInRangeAndByNameWhenAsked) {
  PayHistoryParameters p = defaultPayHistoryParameters(context);
  p.sortByName = true;
  // AARON comes before EMPLOYEE 1, so E002 can lead only if the names decide; by number E001 would
  // be first.
  ASSERT_TRUE(db.exec(QStringLiteral("UPDATE EMPLOYEE SET EMP_NAME = 'AARON' WHERE EMP_NO = "
                                     "'E002'"))
                  .ok());
  PayHistory h = prepare(p);
  ASSERT_EQ(h.employees.size(), 2u);
  EXPECT_EQ(h.employees[0].empNo, QStringLiteral("E002"));
  EXPECT_EQ(h.lines.front().empNo, QStringLiteral("E002"));

  // Raising the lower end alone drops E001 and leaves one employee.
  p.fromEmployee = QStringLiteral("E002");
  EXPECT_EQ(prepare(p).employees.size(), 1u);
  // Another user sees none of them.
  context.user = QStringLiteral("CLERK9");
  EXPECT_TRUE(prepare(defaultPayHistoryParameters(context)).employees.empty());
}

TEST_P(PayHistoryData, CancellingStopsAtTheEmployeeBeingProcessed) {
  struct StopAtSecond : NullProgress {
    QStringList texts;
    int steps = 0;
    void message(const QString& text) override { texts << text; }
    // The first call gives 1 < 2 and lets the run go on; the second gives 2 < 2 and stops it.
    bool step() override { return ++steps < 2; }
  } progress;
  auto h = preparePayHistory(db, context, defaultPayHistoryParameters(context), &progress);
  // Cancelling is not an error: the status is ok, the flag is set, and the employee finished
  // before the stop is kept.
  ASSERT_TRUE(h.ok());
  EXPECT_TRUE(h->cancelled);
  EXPECT_EQ(h->employees.size(), 1u);
  // Both texts are there with only one employee kept, because the message for an employee goes out
  // before the step that can stop the run.
  EXPECT_EQ(progress.texts,
            (QStringList{"Process Trx Record : E001", "Process Trx Record : E002"}));
}

TEST_P(PayHistoryData, OneEmployeesPdfReadsMonthsAmountsAndTotalsInOrder) {
  // The employee range is left at its default; the number passed to payHistoryPdf narrows the
  // report, and the query line then reads E001 to E001.
  PayHistoryParameters p = defaultPayHistoryParameters(context);
  auto pdf = payHistoryPdf(db, context, p, QStringLiteral("E001"));
  ASSERT_TRUE(pdf.ok()) << pdf.message().toStdString();
  const QString text = test::pdfText(*pdf);
  const QString s = QStringLiteral("\\s+");
  // These are regular expressions, hence the escaped brackets and dollar sign. The \s+ spans
  // whatever gap the text extraction leaves between two columns.
  const QStringList expected{
      "DEMO PTE LTD",
      "PAY HISTORY BY EMPLOYEE FROM PERIOD 201401 To 201412",
      "Query : ALL plus \\(Emp :E001 To Emp :E001 \\)",
      "Userid : MASTER",
      "Employee's code :" + s + "E001" + s + "EMPLOYEE 1",
      "CPF" + s + "TAX" + s + "Jan" + s + "Feb" + s + "Mar" + s + "Apr" + s + "May" + s + "Jun" +
          s + "YTD TOTAL",
      "Total Basic Salary" + s + "3,000.00" + s + "0.00" + s + "0.00" + s + "0.00" + s + "0.00" +
          s + "0.00" + s + "3,000.00",
      "Transport" + s + "Y" + s + "Y" + s + "200.00",
      "Loan repayment" + s + "N" + s + "N" + s + "-50.00",
      "Gross Wages" + s + "4,200.00",
      "Net Pay" + s + "3,560.00" + s + "(0.00\\s+){5}3,560.00",
      "OT 1.5" + s + "4.00",
      "Jul" + s + "Aug" + s + "Sep" + s + "Oct" + s + "Nov" + s + "Dec" + s + "YTD TOTAL",
      "Total Basic Salary" + s + "3,100.00",
      "BONUSP 2014" + s + "(0.00\\s+){5}500.00" + s + "500.00",
      "Note : \\[\\$\\] & \\[NPL\\] & \\[ABS\\]",
  };
  // Each search starts where the last match ended, so the texts must come in this order. It also
  // lets "Total Basic Salary" be listed twice, first for January's half and then for July's.
  qsizetype at = 0;
  for (const QString& pattern : expected) {
    const auto m = QRegularExpression(pattern).match(text, at);
    ASSERT_TRUE(m.hasMatch()) << pattern.toStdString() << "\n" << text.toStdString();
    at = m.capturedEnd();
  }
  // The amount of December 2013, one month before the span.
  EXPECT_FALSE(text.contains(QStringLiteral("9,999.00")));

  // Nothing to store for an employee without pay in the span.
  p.fromPeriod = QStringLiteral("201302");
  p.toPeriod = QStringLiteral("201303");
  // Both periods are valid ones of 2013 but have no pay rows, so the call succeeds with empty
  // bytes.
  auto none = payHistoryPdf(db, context, p, QStringLiteral("E001"));
  ASSERT_TRUE(none.ok());
  EXPECT_TRUE(none->isEmpty());
  // A refused choice is an error, not an empty document.
  p.toPeriod = QStringLiteral("201301");
  // 201301 lies before the 201302 still set as the first period, so the span is reversed.
  auto refused = payHistoryPdf(db, context, p, QStringLiteral("E001"));
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.message(), pay_history_messages::kInvalidPeriodRange);
}

TEST_P(PayHistoryData, LayoutsFollowTheFormatAndTheHeaderChoices) {
  PayHistoryParameters p = defaultPayHistoryParameters(context);
  p.fromEmployee = p.toEmployee = QStringLiteral("E001");
  p.newPageForSecondHalf = true;
  p.hideEmployeeHeader = true;
  auto doc = payHistoryRun(context, p, prepare(p)).layout();
  ASSERT_TRUE(doc.ok()) << doc.message().toStdString();
  ASSERT_EQ(doc->pages.size(), 2u);  // each half on its page
  EXPECT_EQ(doc->pages[0].setup.paper, QPageSize::Letter);
  EXPECT_TRUE(doc->pages[0].texts(u"empName").isEmpty());
  EXPECT_TRUE(doc->pages[0].texts(u"department").isEmpty());
  EXPECT_EQ(doc->pages[1].texts(u"month").first(), QStringLiteral("Jul"));
  // The rule above the net pay only.
  int rules = 0;
  for (const Page& page : doc->pages)
    for (const PlacedItem& item : page.items) rules += item.name == QLatin1String("netPayRule");
  // One in each half, since January and July both give a net pay line.
  EXPECT_EQ(rules, 2);

  // The choice of a new page for the second half stays on, yet one page is expected, as landscape
  // puts the twelve months in a single row of columns.
  p.format = PayHistoryFormat::Landscape;
  p.fromPeriod = QStringLiteral("201307");
  p.toPeriod = QStringLiteral("201406");
  doc = payHistoryRun(context, p, prepare(p)).layout();
  ASSERT_TRUE(doc.ok()) << doc.message().toStdString();
  ASSERT_EQ(doc->pages.size(), 1u);
  // The sheet is A4 on its side. The bound checked at the end is its 297 mm width less 8 mm at the
  // right, with 0.01 mm allowed for rounding.
  EXPECT_EQ(doc->pages[0].setup.orientation, QPageLayout::Landscape);
  EXPECT_EQ(doc->pages[0].texts(u"month"), (QStringList{"Jul", "Aug", "Sep", "Oct", "Nov", "Dec",
                                                        "Jan", "Feb", "Mar", "Apr", "May", "Jun"}));
  // Every item stays on the paper.
  for (const PlacedItem& item : doc->pages[0].items)
    EXPECT_LE(item.box.right(), 297 - 8 + 0.01) << item.name.toStdString();
}

// Runs each test of the fixture once for every engine in the list, with the engine in the test's
// name.
INSTANTIATE_TEST_SUITE_P(Engines, PayHistoryData, testing::ValuesIn(test::engines()),
                         test::engineName);

}  // namespace
}  // namespace ye::reports
