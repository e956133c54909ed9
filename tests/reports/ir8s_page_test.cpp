// The printed IR8S form and the E-IR8S run: the page of an employee with refunds read back by
// another PDF reader, who the employee filter keeps, and the documents the E-run stores.

#include "reports/ir8s_page.h"
#include "reports/e_forms.h"
#include "reports/render.h"
#include "support/files.h"
#include "support/fixtures.h"
#include "support/stored_documents.h"
#include "support/test_db.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <map>

#include <gtest/gtest.h>

namespace ye::reports {
namespace {

using test::put;

// The one user of these tests: the session context, the EMPSERV rows written by default and all
// IR8AR rows carry it. An employee stored under another user therefore falls outside the runs.
const QString kUser = QStringLiteral("MASTER");
QString s(const char* text) { return QString::fromUtf8(text); }

// The print date is a day of the year after the one reported: with it the runs print the 2014
// figures on a form headed 2015, and the date itself appears beside the authorised person as
// 20/02/2015.
session::YearContext masterContext() {
  session::YearContext c;
  c.user = kUser;
  c.builtInUser = true;
  c.printDate = QDate(2015, 2, 20);
  return c;
}

// Stores an employee as two rows, the employee itself and an EMPSERV row that ties the number to a
// user. NEW_IC is inserted last, so it replaces one passed in the values and every employee has
// the same number.
void employee(data::Database& db, const QString& emp, const QString& user = kUser,
              QVariantMap values = {}) {
  values.insert(s("NEW_IC"), s("S7654321Z"));
  test::putEmployee(db, emp, values);
  put(db, "EMPSERV", {{s("EMP_NO"), emp}, {s("USERID"), user}});
}

// Writes one payroll month in cycle 1, wages first and then the employer's and the employee's
// contribution, for ordinary and then additional wages. Amounts may be negative; the additional
// part defaults to zero.
void month(data::Database& db, const QString& emp, const QString& period, double ow, double owEr,
           double owEe, double aw = 0, double awEr = 0, double awEe = 0) {
  put(db, "YTDEMPL",
      {{s("EMPCODE"), emp},
       {s("PERIOD"), period},
       {s("CYCLE"), s("1")},
       {s("CPFOWWAGE"), ow},
       {s("OWCPFEMPER"), owEr},
       {s("OWCPFEMPEE"), owEe},
       {s("CPFAWWAGE"), aw},
       {s("AWCPFEMPER"), awEr},
       {s("AWCPFEMPEE"), awEe}});
}

// The keys are inserted over the given values, so a caller can't choose another user, employee or
// type here.
void form(data::Database& db, const QString& emp, QVariantMap values) {
  values.insert(s("USERID"), kUser);
  values.insert(s("EMPCODE"), emp);
  values.insert(s("TYPE"), s("C"));
  put(db, "IR8AR", values);
}

// The wages are for the whole calendar month that starts at the given date, which must be the
// first of a month: 01/04/2014 gives a period up to 30/04/2014 and payment on 01/05/2014.
// Interest, employee refund and refund date are the same in each row, so only the wages and the
// employer's refund tell refunds apart.
void refund(data::Database& db, const QString& emp, double wages, double erRefund,
            const QDate& from) {
  put(db, "IRREFUND",
      {{s("EMPCODE"), emp},
       {s("YEAR1"), s("2014")},
       {s("ADD_WAGES"), wages},
       {s("ADD_FROM_DATE"), from},
       {s("ADD_TO_DATE"), from.addMonths(1).addDays(-1)},
       {s("ADD_PAY_DATE"), from.addMonths(1)},
       {s("ER_REFUND"), erRefund},
       {s("ER_INT"), 1.25},
       {s("REFUND_ER_DATE"), QDate(2014, 11, 3)},
       {s("EE_REFUND"), 77.5},
       {s("EE_INT"), 0.5}});
}

// E001 has months, a bonus of the next year, an excess contribution and four refunds; the
// others are there for the filter: E002 to E005 have CPF wages just at or below 76 500,
// E006 no wages of the year, E007 belongs to another user.
void fillCompany(data::Database& db) {
  put(db, "PAYPARA1",
      {{s("YEAR"), s("2014")},
       {s("COMPANY"), s("ACME PTE LTD")},
       {s("CO_REG"), s("199912345K")},
       {s("CTEL_NO"), s("62220000")}});
  put(db, "IR8APARA",
      {{s("YEAR"), s("2014")},
       {s("AUTHORISED_PERSON"), s("MARY LIM")},
       {s("DESIGNATION"), s("HR MANAGER")},
       {s("BONUS_PAID_1999"), s("T")}});
  // The PR date lies one day before the first one that prints, and the hiring date lies in the
  // reported year, so the page must leave out the first and show the second.
  employee(db, s("E001"), kUser,
           {{s("EMP_NAME"), s("ZOE TAN")},
            {s("PR_APPROVE_DATE"), QDate(2002, 12, 30)},
            {s("HIRED_DATE"), QDate(2014, 3, 1)}});
  month(db, s("E001"), s("201401"), 5000, 850, 1000);
  // The negative employer's contribution tests sign and sum at once: the month prints 100.00, yet
  // the total is 850 - 100 + 850 = 1,600.00.
  month(db, s("E001"), s("201403"), 5000, -100, 1000);
  month(db, s("E001"), s("201412"), 5000, 850, 1000, 10000, 1700, -2000);
  // A bonus of the year paid in the next: brought into December.
  put(db, "EMPBONUS",
      {{s("EMPCODE"), s("E001")},
       {s("PERIOD"), s("201502")},
       {s("CYCLE"), s("1")},
       {s("BONUS"), 2000.0}});
  form(db, s("E001"), {{s("PAYMENT_IN_LIEU"), 321.5}, {s("VOLEMPEE"), 45.0}});
  // IS_CAPPING is not given here, and the page test still expects the "No" box to be ticked from
  // PR_CONT_STATUS "F" alone.
  put(db, "IRDX8A",
      {{s("EMPCODE"), s("E001")},
       {s("YEAR"), s("2014")},
       {s("REC_ID"), s("O")},
       {s("REMARK"), s("PAID IN ARREARS")},
       {s("PR_CONT_STATUS"), s("F")}});
  // Each refund has wages of its own, so the page test can see from the amounts that the first
  // three are printed and that 9,999.00 is not.
  refund(db, s("E001"), 1111, 222, QDate(2014, 4, 1));
  refund(db, s("E001"), 3333, 444, QDate(2014, 5, 1));
  refund(db, s("E001"), 5555, 666, QDate(2014, 6, 1));
  refund(db, s("E001"), 9999, 888, QDate(2014, 7, 1));

  employee(db, s("E002"));
  // 70 000 ordinary and 6 500 additional wages make 76 500 exactly, the lowest sum that the ticked
  // filter keeps on wages alone.
  month(db, s("E002"), s("201405"), 70000, 0, 0, 6500);
  // These three have the same 76 499.99, a cent short. Whatever separates them under the filter
  // must come from the extra rows below: an overseas contribution for E004, a VARIANCE for E005
  // and nothing for E003.
  for (const char* emp : {"E003", "E004", "E005"}) {
    employee(db, s(emp));
    month(db, s(emp), s("201405"), 70000, 0, 0, 6499.99);
  }
  put(db, "IRDX8A",
      {{s("EMPCODE"), s("E004")},
       {s("YEAR"), s("2014")},
       {s("REC_ID"), s("O")},
       {s("OVERSEA_CONT_EE"), 10.0}});
  form(db, s("E005"), {{s("VARIANCE"), 0.01}});
  employee(db, s("E006"));
  // 90 000 would pass the limit, so only the year 2013 can keep E006 out. E007 below has the same
  // wages in 2014, and only his user can keep him out.
  month(db, s("E006"), s("201305"), 90000, 0, 0);
  employee(db, s("E007"), s("OTHER"));
  month(db, s("E007"), s("201405"), 90000, 0, 0);
}

// Collects the names in row order, so a comparison with a list checks the order of the pages too.
// The status is checked with EXPECT because ASSERT can't be used in a function that returns a
// value.
QStringList printed(const ReportRun& run) {
  QStringList out;
  // The employee number is not on the page; the names tell the pages apart in the rows.
  Status st = run.rows->forEach([&](const data::Row& r) {
    out << r.text(u"name");
    return true;
  });
  EXPECT_TRUE(st.ok());
  return out;
}

// ---- The rules of the page -------------------------------------------------------------------

// A row of the given values and, empty, of the other columns named.
data::Row row(const QVariantMap& values, const QStringList& others = {}) {
  // QVariantMap gives its keys and its values in the same ascending key order, which is what keeps
  // column i and value i together. A column added later needs its value added in the same step.
  QStringList columns = values.keys();
  std::vector<QVariant> v;
  for (auto it = values.begin(); it != values.end(); ++it) v.push_back(it.value());
  for (const QString& c : others)
    if (!columns.contains(c)) {
      columns << c;
      v.emplace_back();
    }
  return data::Row(std::make_shared<data::RowShape>(columns), v);
}

// An employee query row: every column the page reads.
data::Row employeeRow(const QVariantMap& values) {
  // The columns come from the query's own list, so a column added there is present here as well,
  // empty unless a test sets it. Spaces and a table prefix are cut off: " X.EMP_NO" becomes
  // "EMP_NO". A name that occurs twice is taken once by row().
  QStringList columns;
  for (const QString& c : ir8sEmployeeColumns().split(u','))
    columns << c.trimmed().section(u'.', -1);
  return row(values, columns);
}

data::Row appendixRow(const QVariantMap& values) {
  return row(values, {s("EMPCODE"), s("REC_ID"), s("REMARK"), s("IS_CAPPING"), s("PR_CONT_STATUS"),
                      s("RENOUNCEMENT_SPR"), s("OVERSEA_CONT_EE")});
}

// The contributions stay empty, not zero; the tests that use these rows look at the two wage
// columns only.
data::Row monthRow(const char* period, double ow, double aw) {
  return row({{s("EMPCODE"), s("E1")},
              {s("PERIOD"), s(period)},
              {s("CPFOWWAGE"), ow},
              {s("CPFAWWAGE"), aw}},
             {s("OWCPFEMPER"), s("OWCPFEMPEE"), s("AWCPFEMPER"), s("AWCPFEMPEE")});
}

data::Row bonusRow(const char* period, double bonus, const char* bonusp = "") {
  return row({{s("EMPCODE"), s("E1")},
              {s("PERIOD"), s(period)},
              {s("BONUS"), bonus},
              {s("BONUSP"), s(bonusp)}});
}

// One context is changed step by step, so the order of the blocks matters: first payroll months
// with bonuses, then the same without next year's bonus, then a record that takes the place of
// both.
TEST(Ir8sPage, TheMonthsComeFromTheRecordOnceItHoldsJanuaryElseFromThePayrollWithBonuses) {
  Ir8sPageContext page;
  page.year = 2014;
  page.previousYearBonus = true;
  // The limit for the previous year's bonus: 201402 lies before it and is taken off, 201404 lies
  // after it and stays.
  page.bonusPeriod = s("201403");
  page.bonusPaidNextYear = true;
  page.monthly[s("E1")] = {monthRow("201402", 100, 500), monthRow("201404", 100, 700),
                           monthRow("201406", 100, 900), monthRow("201411", 100, 0),
                           monthRow("201412", 100, 1000)};
  page.bonuses[s("E1")] = {
      bonusRow("201402", 50),       // up to the previous year's bonus period: taken off
      bonusRow("201404", 60),       // after it, without BONUSP: stays
      bonusRow("201406", 70, "T"),  // BONUSP: taken off
      bonusRow("201412", 80),       // of the year in December: already in its wages
      bonusRow("201502", 300),      // paid next year: added to December only
      bonusRow("201601", 999)};     // beyond next December: not counted
  // E1 is the key under which the months, the bonuses and the record are filed in the context, so
  // the row must carry the same number.
  const data::Row employee = employeeRow({{s("EMP_NO"), s("E1")}});
  auto t = ir8sPageTexts(employee, page, {});
  EXPECT_EQ(t[s("m02c1")], s("100.00"));
  // Additional wages less the bonus: 500 - 50 = 450 here and 900 - 70 = 830 in June, while April
  // keeps its 700. December becomes 1,000 + 300 = 1,300, with the 80 of its own bonus neither
  // added nor taken off.
  EXPECT_EQ(t[s("m02c4")], s("450.00"));
  EXPECT_EQ(t[s("m04c4")], s("700.00"));
  EXPECT_EQ(t[s("m06c4")], s("830.00"));
  EXPECT_EQ(t[s("m11c4")], s("0.00"));
  EXPECT_EQ(t[s("m12c4")], s("1,300.00"));
  // The totals are those of the adjusted months: 450 + 700 + 830 + 0 + 1,300 = 3,280, and five
  // times 100 for the ordinary wages.
  EXPECT_EQ(t[s("t4")], s("3,280.00"));
  EXPECT_EQ(t[s("t1")], s("500.00"));

  // Without the option for bonuses paid next year, December keeps its own wages.
  page.bonusPaidNextYear = false;
  EXPECT_EQ(ir8sPageTexts(employee, page, {})[s("m12c4")], s("1,000.00"));

  // Once the record holds January, its months are printed as they stand, 0.00 where it has
  // none, and no bonus is adjusted.
  page.ir8s[s("E1")] = {monthRow("201401", 10, 20), monthRow("201412", 30, -40)};
  // The payroll months and bonuses are still in the context, so 0.00 in February, where they would
  // give 450.00, proves that the two sources are not mixed. The totals follow the record: 10 + 30
  // = 40 and 20 - 40 = -20. Unlike a contribution, negative wages keep their sign.
  t = ir8sPageTexts(employee, page, {});
  EXPECT_EQ(t[s("m01c1")], s("10.00"));
  EXPECT_EQ(t[s("m02c1")], s("0.00"));
  EXPECT_EQ(t[s("m02c4")], s("0.00"));
  EXPECT_EQ(t[s("m12c4")], s("-40.00"));
  EXPECT_EQ(t[s("t1")], s("40.00"));
  EXPECT_EQ(t[s("t4")], s("-20.00"));
}

TEST(Ir8sPage, DatesAndTheCpfBoard) {
  Ir8sPageContext page;
  page.year = 2014;
  // Only E2 has a linked date. His own row says 01/02/2014, so the expected 04/05/2009 shows that
  // the linked date wins and is not held to the reported year.
  page.linkedHired.insert(s("E2"), QDate(2009, 5, 4));
  // An empty appendix means that no IRDX8A row is filed for the case. Only the texts listed are
  // compared, so a case says nothing about the rest of the page.
  struct Case {
    const char* what;
    QVariantMap employee;
    QVariantMap appendix;
    std::vector<std::pair<const char*, QString>> texts;
  };
  const Case cases[] = {
      {"PR granted the day before 31/12/2002 prints blank",
       {{s("EMP_NO"), s("E1")}, {s("PR_APPROVE_DATE"), QDate(2002, 12, 30)}},
       {},
       {{"prDate", QString()}}},
      {"PR granted on 31/12/2002 prints",
       {{s("EMP_NO"), s("E1")}, {s("PR_APPROVE_DATE"), QDate(2002, 12, 31)}},
       {},
       {{"prDate", s("31/12/2002")}}},
      {"a linked employee's commencement prints whatever its year",
       {{s("EMP_NO"), s("E2")}, {s("HIRED_DATE"), QDate(2014, 2, 1)}},
       {},
       {{"commencement", s("04/05/2009")}}},
      {"hired and left in other years",
       {{s("EMP_NO"), s("E1")},
        {s("HIRED_DATE"), QDate(2013, 2, 1)},
        {s("TERMINATION_DATE"), QDate(2015, 1, 31)}},
       {},
       {{"commencement", QString()}, {"cessation", QString()}}},
      {"hired and left in the year",
       {{s("EMP_NO"), s("E1")},
        {s("HIRED_DATE"), QDate(2014, 2, 1)},
        {s("TERMINATION_DATE"), QDate(2014, 10, 31)}},
       {},
       {{"commencement", s("01/02/2014")}, {"cessation", s("31/10/2014")}}},
      {"full contributions approved",
       {{s("EMP_NO"), s("E1")}},
       {{s("IS_CAPPING"), s("T")}, {s("PR_CONT_STATUS"), s("T")}},
       {{"yesBox", s("X")}, {"noBox", QString()}}},
      {"neither box without the capping",
       {{s("EMP_NO"), s("E1")}},
       {{s("IS_CAPPING"), s("F")}, {s("PR_CONT_STATUS"), s("T")}},
       {{"yesBox", QString()}, {"noBox", QString()}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The context is shared by all cases, and the last two both file a row under E1. Without the
    // clearing, one case could be judged by the row of another.
    page.irdx8a.clear();
    if (!c.appendix.isEmpty())
      page.irdx8a.emplace(c.employee.value(s("EMP_NO")).toString(), appendixRow(c.appendix));
    const auto t = ir8sPageTexts(employeeRow(c.employee), page, {});
    for (const auto& [name, text] : c.texts) EXPECT_EQ(t[s(name)], text) << name;
  }
}

// The tests run once per database engine, and googletest builds a new fixture for each, so rows
// stored by one test don't reach the next.
class Ir8sRuns : public testing::TestWithParam<data::Engine> {
 protected:
  test::ScratchCompany company{GetParam()};
  session::YearContext context = masterContext();
};

// Follows E001 through the whole chain of run, layout, PDF and text read back, then looks at the
// row texts for what the extracted text can't show, such as struck labels.
TEST_P(Ir8sRuns, ThePageHoldsTheMonthsTheContributionsAndThreeRefunds) {
  fillCompany(company.db());
  FormSelection selection;
  selection.fromEmp = s("E001");
  selection.toEmp = s("E001");
  auto run = ir8sPageRun(company.db(), context, selection, {});
  ASSERT_TRUE(run.ok()) << run.message().toStdString();
  auto doc = run->layout();
  ASSERT_TRUE(doc.ok()) << doc.message().toStdString();
  ASSERT_EQ(doc->pages.size(), 1u);
  auto pdf = pdfBytes(*doc);
  ASSERT_TRUE(pdf.ok());
  const QString text = test::pdfText(*pdf);
  // Regular expressions in the order of the page. Gaps are matched as any white space because the
  // extracted spacing is not fixed, and a closing line break makes sure that no further figure
  // follows in the row.
  const QStringList inOrder = {
      s("FORM IR8S\\s+2015"),
      s("FOR THE YEAR ENDED 31 DEC 2014"),
      s("by 1 Mar 2015 for his submission"),
      s("ZOE TAN"),
      s("S7654321Z"),
      s("199912345K"),
      s("DATE OF COMMENCEMENT\\s+01/03/2014"),
      s("JAN\\s+5,000\\.00\\s+850\\.00\\s+1,000\\.00\\s+0\\.00\\s+0\\.00\\s+0\\.00\\n"),
      s("FEB\\s+0\\.00\\s+0\\.00\\s+0\\.00\\s+0\\.00\\s+0\\.00\\s+0\\.00\\n"),
      // A negative contribution prints without its sign.
      s("MAR\\s+5,000\\.00\\s+100\\.00\\s+1,000\\.00"),
      // December: the bonus paid in the next year is added to the additional wages.
      s("DEC\\s+5,000\\.00\\s+850\\.00\\s+1,000\\.00\\s+12,000\\.00\\s+1,700\\.00\\s+2,000\\."
        "00\\n"),
      s("TOTAL\\s+15,000\\.00\\s+1,600\\.00\\s+3,000\\.00\\s+12,000\\.00\\s+1,700\\.00\\s+2,000\\."
        "00\\n"),
      s("Employer's Contribution :\\s+\\$\\s+321\\.50\\s+Employee's Contribution "
        ":\\s+\\$\\s+45\\.00"),
      s("made in 2014"),
      s("1,111\\.00\\s+01/04/2014 to "
        "30/04/2014\\s+01/05/2014\\s+222\\.00\\s+1\\.25\\s+03/11/2014\\s+"
        "77\\.50\\s+0\\.50\\n"),
      s("3,333\\.00"),
      s("5,555\\.00"),
      s("PAID IN ARREARS"),
      s("MARY LIM\\s+20/02/2015"),
      s("ACME PTE LTD\\s+62220000\\s+HR MANAGER"),
      s("IR8S\\(1/2015\\)"),
  };
  qsizetype from = 0;
  // Each search starts where the last match ended, so a text that is present but in the wrong
  // place fails too. The first miss ends the test, as the later positions would mean nothing, and
  // prints the extracted text.
  for (const QString& pattern : inOrder) {
    const auto m = QRegularExpression(pattern).match(text, from);
    ASSERT_TRUE(m.hasMatch()) << pattern.toStdString() << "\n" << text.toStdString();
    from = m.capturedEnd();
  }
  // The fourth refund is not printed; a PR date before 31/12/2002 is not either.
  EXPECT_FALSE(text.contains(s("9,999.00")));
  EXPECT_FALSE(text.contains(s("30/12/2002")));
  // PR_CONT_STATUS "F" ticks "No" and strikes nothing but the FIN label of an NRIC holder.
  auto texts = run->rows;
  Status st = texts->forEach([&](const data::Row& r) {
    EXPECT_EQ(r.text(u"noBox"), s("X"));
    EXPECT_TRUE(r.text(u"yesBox").isEmpty());
    EXPECT_FALSE(r.text(u"S_finLabel").isEmpty());
    EXPECT_TRUE(r.text(u"S_nricLabel").isEmpty());
    return true;
  });
  EXPECT_TRUE(st.ok());
}

// The same company is run with and without the filter. E006 and E007 are in neither list, so the
// year and the user count even when the box is unticked.
TEST_P(Ir8sRuns, TheEmployeeFilter) {
  fillCompany(company.db());
  struct Case {
    const char* what;
    bool filter;
    QStringList who;
  };
  const Case cases[] = {
      {"unticked: every employee of the user with CPF wages in the year",
       false,
       {s("ZOE TAN"), s("Employee E002"), s("Employee E003"), s("Employee E004"),
        s("Employee E005")}},
      // E001 by his employer's excess contribution; E002 at 76 500 exactly; E004 by his
      // overseas contribution; E005 by his excess contribution; E003 is a cent short.
      {"ticked", true, {s("ZOE TAN"), s("Employee E002"), s("Employee E004"), s("Employee E005")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Ir8sPageOptions options;
    options.filter = c.filter;
    // The empty selection sets no range of employee numbers, so the company's rows and the filter
    // alone decide who is printed.
    auto run = ir8sPageRun(company.db(), context, {}, options);
    ASSERT_TRUE(run.ok()) << run.message().toStdString();
    EXPECT_EQ(printed(*run), c.who);
  }
  // A range whose start lies after its end is refused with a message; it is neither swapped nor
  // treated as empty.
  FormSelection reversed;
  reversed.fromEmp = s("E005");
  reversed.toEmp = s("E001");
  auto bad = ir8sPageRun(company.db(), context, reversed, {});
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.message(), form_messages::kInvalidRange);
}

// Nothing is stored in PAYPARA1 or IR8APARA here. The run still succeeds, and what is lacking is
// reported through the optional list, the company row first.
TEST_P(Ir8sRuns, MissingParameterRowsAreSaidAndThePagePrints) {
  employee(company.db(), s("E001"));
  month(company.db(), s("E001"), s("201401"), 100, 0, 0);
  QStringList warnings;
  auto run = ir8sPageRun(company.db(), context, {}, {}, &warnings);
  ASSERT_TRUE(run.ok()) << run.message().toStdString();
  EXPECT_EQ(warnings, (QStringList{ir8s_page_messages::kNoCompanyYear,
                                   ir8s_page_messages::kNoParameterYear}));
  auto doc = run->layout();
  ASSERT_TRUE(doc.ok());
  EXPECT_EQ(doc->pages.size(), 1u);
}

TEST_P(Ir8sRuns, TheERunStoresOneValidPdfPerEmployeeKeptAndReplacesThem) {
  fillCompany(company.db());
  NullProgress none;
  Ir8sPageOptions options;
  options.filter = true;
  auto first = runEIr8s(company.db(), context, {}, options, none);
  ASSERT_TRUE(first.ok()) << first.message().toStdString();
  // The four that the ticked filter keeps on the printed form: E001, E002, E004 and E005.
  EXPECT_EQ(first->written, 4);
  auto listed = listEForms(company.db(), context);
  ASSERT_TRUE(listed.ok());
  QStringList who;
  for (const EFormEntry& e : *listed) {
    who << e.empNo;
    EXPECT_EQ(e.type, e_form::kIr8s);
    auto pdf = readEForm(company.db(), context, e.empNo, e_form::kIr8s);
    // The result has two layers, the call's success and the presence of a document. Both must be
    // checked before the double dereference below.
    ASSERT_TRUE(pdf.ok() && pdf->has_value());
    QTemporaryDir dir;
    const QString path = dir.filePath(s("d.pdf"));
    test::put(path, **pdf);
    QProcess qpdf;
    // Needs the qpdf program on the path of the machine that runs the tests. Its check ends with 0
    // only if it found neither errors nor warnings in the file.
    qpdf.start(s("qpdf"), {s("--check"), path});
    qpdf.waitForFinished(60000);
    EXPECT_EQ(qpdf.exitCode(), 0) << qpdf.readAllStandardOutput().toStdString();
  }
  EXPECT_EQ(who, (QStringList{s("E001"), s("E002"), s("E004"), s("E005")}));
  auto e001 = readEForm(company.db(), context, s("E001"), e_form::kIr8s);
  ASSERT_TRUE(e001.ok() && e001->has_value());
  EXPECT_TRUE(test::pdfText(**e001).contains(s("give to your employee BY 1 MAR 2015")));

  // A second run replaces the documents, it does not add to them.
  ASSERT_TRUE(company->exec(s("UPDATE YTDEMPL SET CPFOWWAGE = 80000 WHERE EMPCODE = 'E002'")).ok());
  // With 80,000 ordinary wages E002 still passes the filter, so the same four are kept. The count
  // must stay at 4 and not become 8, and the new amount in his document shows that the old one was
  // really replaced.
  auto second = runEIr8s(company.db(), context, {}, options, none);
  ASSERT_TRUE(second.ok()) << second.message().toStdString();
  EXPECT_EQ(test::count(company.db(), s("SELECT COUNT(*) FROM E_IRAS WHERE TYPE = '2'")), 4);
  auto e002 = readEForm(company.db(), context, s("E002"), e_form::kIr8s);
  ASSERT_TRUE(e002.ok() && e002->has_value());
  EXPECT_TRUE(test::pdfText(**e002).contains(s("80,000.00")));
}

// Read a few employees at a time, each employee's document is the one the run reads at once
// makes: his months, bonuses, refunds and remarks reach it whichever slice he falls in, and the
// filter keeps the same employees.
TEST_P(Ir8sRuns, TheERunInSlicesStoresTheSameDocuments) {
  fillCompany(company.db());
  refund(company.db(), s("E005"), 7777, 111, QDate(2014, 8, 1));
  put(company.db(), "EMPBONUS",
      {{s("EMPCODE"), s("E004")},
       {s("PERIOD"), s("201502")},
       {s("CYCLE"), s("1")},
       {s("BONUS"), 4321.0}});
  NullProgress none;
  auto stored = [&] { return test::takeStoredTexts(company.db(), context, e_form::kIr8s); };
  for (const bool filter : {false, true}) {
    Ir8sPageOptions options;
    options.filter = filter;
    auto whole = runEIr8s(company.db(), context, {}, options, none);
    ASSERT_TRUE(whole.ok()) << whole.message().toStdString();
    const std::map<QString, QString> expected = stored();
    ASSERT_EQ(expected.size(), filter ? 4u : 5u);
    EXPECT_TRUE(expected.at(s("E005")).contains(s("7,777.00")));
    for (const qsizetype size : {1, 2, 3}) {
      auto sliced = runEIr8s(company.db(), context, {}, options, none, size);
      ASSERT_TRUE(sliced.ok()) << sliced.message().toStdString();
      EXPECT_EQ(sliced->employees, whole->employees) << size;
      EXPECT_EQ(sliced->written, whole->written) << size;
      EXPECT_EQ(stored(), expected) << "filter " << filter << ", slices of " << size;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, Ir8sRuns, testing::ValuesIn(test::engines()), test::engineName);

}  // namespace
}  // namespace ye::reports
