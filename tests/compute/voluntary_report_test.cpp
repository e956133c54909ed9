// The voluntary contributions by employee and month: sums over the pay runs, the rates of the
// month, the filter, the order and the restrictions of the user's list.

#include "compute/voluntary_report.h"
#include "support/fixtures.h"
#include "support/test_db.h"

#include <gtest/gtest.h>

using namespace ye;
using namespace ye::compute;
using namespace ye::data;
using namespace ye::session;
using ye::test::put;
using ye::test::putEmployee;

namespace {

// Checks the voluntary contribution report against a small set of year-to-date rows in a scratch
// database. SetUp stores employees, the user's working set, pay runs and monthly rates; the tests
// then vary the context or the selection and compare the rows that voluntaryRows returns. Expected
// amounts are built from text as Money, and the parse result is dereferenced unchecked, so the
// literals must be valid amounts. The context starts with its default year, which the data assumes
// to be 2014.
Money dollars(const char* s) { return *Money::parse(s); }

class VoluntaryReportRows : public testing::TestWithParam<Engine> {
 protected:
  // Gives every employee a distinct reason to appear or not, so that a wrong row points to one
  // rule. Tests that need stricter rights or a named selection set them on the context afterwards.
  void SetUp() override {
    context.user = QStringLiteral("MASTER");
    // Z1 sorts first by number and last by name.
    employee("Z1", "ZOE", "CLASS1", "VOL2");
    // Without a category, actualFund() falls back to the fund levy PR. Z1 has both, and there the
    // category VOL2 wins over CLASS1.
    employee("A2", "ADAM", "PR", "");
    employee("OTHER", "ANNA", "CLASS1", "");  // another user's
    // Belongs to the user's working set, so it is left out only when the context's hideWage right
    // is T.
    employee("HIDDEN", "AMY", "CLASS1", "", "T");
    // OTHER is missing from this working set on purpose. It has contributions in January, so only
    // the missing EMPSERV row can keep it out of the report.
    for (const char* no : {"Z1", "A2", "HIDDEN"})
      put(db, "EMPSERV",
          {{QStringLiteral("EMP_NO"), QString::fromLatin1(no)},
           {QStringLiteral("USERID"), context.user}});

    // Two pay runs of January, summed; an employer part and an employee part.
    ytd("Z1", "201401", "E", "10.00", "-5.00", "-100.00", "150.00", "1000.00", "0", "0");
    // Adds to cycle E of the same month: employer 10.00 + 2.50 = 12.50, employee 5.00 + 1.25 =
    // 6.25, total 18.75.
    ytd("Z1", "201401", "B", "2.50", "-1.25", "-20.00", "30.00", "0", "500.00", "500.00");
    // February without a voluntary contribution; a month of the year before.
    ytd("Z1", "201402", "E", "0", "0", "-100.00", "150.00", "1000.00", "0", "0");
    // Has contributions of its own, so if the year were not checked it would appear as an extra
    // row.
    ytd("Z1", "201312", "E", "9.00", "-9.00", "-100.00", "150.00", "1000.00", "0", "0");
    // Only an employee part.
    ytd("A2", "201403", "E", "0", "-3.00", "-60.00", "80.00", "600.00", "0", "0");
    ytd("OTHER", "201401", "E", "1.00", "-1.00", "0", "0", "0", "0", "0");
    ytd("HIDDEN", "201401", "E", "1.00", "-1.00", "0", "0", "0", "0", "0");

    put(db, "EMPVOL",
        {{QStringLiteral("EMP_NO"), QStringLiteral("Z1")},
         {QStringLiteral("PERIOD"), QStringLiteral("201401")},
         {QStringLiteral("EE_VOL"), 5.0},
         {QStringLiteral("ER_VOL"), 2.5}});
    // The rates differ from January's 5.0 and 2.5, so a rate taken from the wrong month would be
    // noticed.
    put(db, "EMPVOL",
        {{QStringLiteral("EMP_NO"), QStringLiteral("Z1")},
         {QStringLiteral("PERIOD"), QStringLiteral("201402")},
         {QStringLiteral("EE_VOL"), 4.0},
         {QStringLiteral("ER_VOL"), 0.0}});
  }

  // Everyone gets default rates of 5.0 and 2.5 on the employee record. The report must not fall
  // back on them: A2 has no EMPVOL row and is expected to show no rate.
  void employee(const char* no, const char* name, const char* fund, const char* category,
                const char* hideWage = "") {
    putEmployee(db, QString::fromLatin1(no),
                {{QStringLiteral("EMP_NAME"), QString::fromLatin1(name)},
                 {QStringLiteral("FUND_LEVY"), QString::fromLatin1(fund)},
                 {QStringLiteral("CATEGORY"), QString::fromLatin1(category)},
                 {QStringLiteral("EE_VOLNTRY_FUND"), 5.0},
                 {QStringLiteral("ER_VOLNTRY_FUND"), 2.5},
                 {QStringLiteral("HIDE_WAGE"), QString::fromLatin1(hideWage)}});
  }
  // Parameters follow the report's terms, not the column names: the employer's voluntary part is
  // stored in NSPRATE and the employee's in NSPDAILY. Employee parts are entered as negative
  // amounts, employer parts as positive ones.
  void ytd(const char* no, const char* period, const char* cycle, const char* erVol,
           const char* eeVol, const char* eeCpf, const char* erCpf, const char* ow, const char* aw,
           const char* awPaid) {
    put(db, "YTDEMPL",
        {{QStringLiteral("EMPCODE"), QString::fromLatin1(no)},
         {QStringLiteral("PERIOD"), QString::fromLatin1(period)},
         {QStringLiteral("CYCLE"), QString::fromLatin1(cycle)},
         {QStringLiteral("NSPRATE"), QString::fromLatin1(erVol)},
         {QStringLiteral("NSPDAILY"), QString::fromLatin1(eeVol)},
         {QStringLiteral("EMPLOYEECPF"), QString::fromLatin1(eeCpf)},
         {QStringLiteral("EMPLOYERCPF"), QString::fromLatin1(erCpf)},
         {QStringLiteral("CPFOWWAGE"), QString::fromLatin1(ow)},
         {QStringLiteral("CPFAWWAGE"), QString::fromLatin1(aw)},
         {QStringLiteral("ACTUAL_AW_PAID"), QString::fromLatin1(awPaid)}});
  }

  // Keeps the order of the rows, so comparisons check sorting as well as content. A failed query
  // is reported with EXPECT, because ASSERT cannot be used in a function returning a value, and
  // yields an empty list.
  QStringList keys(const VoluntarySelection& selection) {
    auto rows = voluntaryRows(db, context, selection);
    EXPECT_TRUE(rows.ok()) << rows.message().toStdString();
    QStringList out;
    if (rows.ok())
      for (const VoluntaryRow& r : *rows) out << r.empNo + QLatin1Char('/') + r.period;
    return out;
  }

  ye::test::ScratchCompany company{GetParam()};
  Database& db = company.db();
  YearContext context;
};

TEST_P(VoluntaryReportRows, SumsThePayRunsOfEachMonthWithTheMonthsRates) {
  // Removes HIDDEN. With Z1's February also dropped by the default selection, which takes
  // contributing months only, two rows remain.
  context.rights.hideWage = QStringLiteral("T");
  auto rows = voluntaryRows(db, context, VoluntarySelection{});
  ASSERT_TRUE(rows.ok()) << rows.message().toStdString();
  ASSERT_EQ(rows->size(), 2u);

  // Ordered by name: ADAM before ZOE.
  const VoluntaryRow& adam = rows->at(0);
  EXPECT_EQ(adam.empNo, QStringLiteral("A2"));
  // Stored as -3.00: the report turns the employee's voluntary part positive before adding it to
  // the total.
  EXPECT_EQ(adam.employeeVoluntary, dollars("3.00"));
  EXPECT_EQ(adam.employerVoluntary, Money());
  EXPECT_EQ(adam.total, dollars("3.00"));
  EXPECT_FALSE(adam.eeVolRate.has_value());
  EXPECT_EQ(adam.actualFund(), QStringLiteral("PR"));

  const VoluntaryRow& zoe = rows->at(1);
  EXPECT_EQ(zoe.period, QStringLiteral("201401"));
  EXPECT_EQ(zoe.employerVoluntary, dollars("12.50"));
  EXPECT_EQ(zoe.employeeVoluntary, dollars("6.25"));
  EXPECT_EQ(zoe.total, dollars("18.75"));
  // Unlike the voluntary part, the employee's CPF keeps its stored sign: -100.00 - 20.00.
  EXPECT_EQ(zoe.employeeCpf, dollars("-120.00"));
  EXPECT_EQ(zoe.employerCpf, dollars("180.00"));
  // The wages come from different pay runs, the ordinary ones from cycle E and the additional ones
  // from cycle B, so both must be summed.
  EXPECT_EQ(zoe.ordinaryWages, dollars("1000.00"));
  EXPECT_EQ(zoe.additionalWages, dollars("500.00"));
  EXPECT_EQ(zoe.actualAwPaid, dollars("500.00"));
  EXPECT_EQ(zoe.eeVolRate, dollars("5.00"));
  EXPECT_EQ(zoe.erVolRate, dollars("2.50"));
  EXPECT_EQ(zoe.fundLevy, QStringLiteral("CLASS1"));
  EXPECT_EQ(zoe.actualFund(), QStringLiteral("VOL2"));
}

TEST_P(VoluntaryReportRows, SelectionsNarrowTheRows) {
  struct Case {
    const char* from;
    const char* to;
    const char* period;
    bool contributorsOnly;
    QStringList expected;
  };
  // DETAIL takes all months of the year, and an empty bound leaves that end of the range open. The
  // range compares employee numbers while the result is sorted by name: from B onwards gives
  // HIDDEN (AMY), then Z1 (ZOE). HIDDEN appears because hideWage is not set in this test. In the
  // last case A2 lies within the range but has no January row.
  const Case cases[] = {
      // The month without a voluntary contribution only when asked for.
      {"", "", "DETAIL", true, {"A2/201403", "HIDDEN/201401", "Z1/201401"}},
      {"", "", "DETAIL", false, {"A2/201403", "HIDDEN/201401", "Z1/201401", "Z1/201402"}},
      {"", "", "201402", false, {"Z1/201402"}},
      {"", "", "201402", true, {}},
      {"A2", "A2", "DETAIL", true, {"A2/201403"}},
      {"B", "", "DETAIL", true, {"HIDDEN/201401", "Z1/201401"}},
      {"", "HIDDEN", "201401", true, {"HIDDEN/201401"}},
  };
  for (const Case& c : cases) {
    // Names the failing case in the output, since all of them share one comparison.
    SCOPED_TRACE(std::string(c.from) + ".." + c.to + " " + c.period);
    VoluntarySelection s;
    s.fromEmployee = QString::fromLatin1(c.from);
    s.toEmployee = QString::fromLatin1(c.to);
    s.period = QString::fromLatin1(c.period);
    s.contributorsOnly = c.contributorsOnly;
    EXPECT_EQ(keys(s), c.expected);
  }

  // The named selection in force applies as well.
  auto notZ1 = query::Condition::compare(QStringLiteral("EMPLOYEE"), QStringLiteral("EMP_NO"),
                                         query::Op::Ne, QStringLiteral("Z1"));
  ASSERT_TRUE(notZ1.ok());
  context.selectionCondition = *notZ1;
  // An empty selection still has the context's condition applied, which removes Z1 and leaves the
  // others in name order.
  EXPECT_EQ(keys({}), (QStringList{"A2/201403", "HIDDEN/201401"}));
}

TEST_P(VoluntaryReportRows, RefusesAnInvertedRangeAndAPeriodOutsideTheYear) {
  VoluntarySelection inverted;
  // Both employees exist, so the refusal is due to the order of the bounds and not to an unknown
  // number.
  inverted.fromEmployee = QStringLiteral("Z1");
  inverted.toEmployee = QStringLiteral("A2");
  auto rows = voluntaryRows(db, context, inverted);
  ASSERT_FALSE(rows.ok());
  EXPECT_EQ(rows.message(), QStringLiteral("Invalid Employee code Range !"));

  VoluntarySelection nextYear;
  // The month right after the context's year, the nearest value that must be refused.
  nextYear.period = QStringLiteral("201501");
  EXPECT_FALSE(checkSelection(context, nextYear).ok());
  EXPECT_EQ(voluntaryPeriods(context).size(), 13);
}

INSTANTIATE_TEST_SUITE_P(Engines, VoluntaryReportRows, testing::ValuesIn(ye::test::engines()),
                         ye::test::engineName);

}  // namespace
