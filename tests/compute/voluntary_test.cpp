// The employees' voluntary CPF rates by month: one employee's missing months, every contributor
// at once, and deleting an employee's months.

#include "compute/voluntary.h"
#include "support/fixtures.h"
#include "support/test_db.h"

#include <gtest/gtest.h>

using namespace ye;
using namespace ye::compute;
using namespace ye::data;
using namespace ye::session;
using ye::test::count;
using ye::test::put;
using ye::test::putEmployee;

namespace {

// Tests the monthly voluntary rates in EMPVOL, from filling and listing them to saving and
// deleting. The helpers write employees, pay group calendars and existing months directly, then
// the tests call the compute functions and read the table back as text or row counts. Two ways of
// filling are contrasted: for one employee existing months are kept, for all contributors they are
// replaced. Both cover the 24 months from January of the income year, and months outside that span
// must survive every operation. Each test gets a fresh scratch company, on the engine given by the
// parameter.
class Voluntary : public testing::TestWithParam<Engine> {
 protected:
  ye::test::ScratchCompany company{GetParam()};
  Database& db = company.db();

  // Puts a month in place without the functions under test, including months they would not create
  // themselves.
  void rate(const char* emp, const char* period, double ee, double er) {
    put(db, "EMPVOL",
        {{QStringLiteral("EMP_NO"), QString::fromLatin1(emp)},
         {QStringLiteral("PERIOD"), QString::fromLatin1(period)},
         {QStringLiteral("EE_VOL"), ee},
         {QStringLiteral("ER_VOL"), er}});
  }
  // "ee/er" of the employee's month, or "-" when there is no row.
  std::string rateOf(const char* emp, const char* period) {
    auto r = db.selectOne(
        QStringLiteral("SELECT EE_VOL, ER_VOL FROM EMPVOL WHERE EMP_NO = :E AND PERIOD = :P"),
        {{QStringLiteral("E"), QString::fromLatin1(emp)},
         {QStringLiteral("P"), QString::fromLatin1(period)}});
    EXPECT_TRUE(r.ok()) << r.message().toStdString();
    // A failed query also ends here, after the expectation above has recorded it, so the row is
    // read only when there is one.
    if (!r.ok() || !*r) return "-";
    // Two fixed decimals make the text comparable: 1.5 and 2.0 become 1.50/2.00.
    return (*r)->money(u"EE_VOL").toString(2) + "/" + (*r)->money(u"ER_VOL").toString(2);
  }
  // Counts every period of the employee, so months outside the 24 are included in the expected
  // figures.
  qint64 rows(const char* emp) {
    return count(db, QStringLiteral("SELECT COUNT(*) FROM EMPVOL WHERE EMP_NO = :E"),
                 {{QStringLiteral("E"), QString::fromLatin1(emp)}});
  }
  // The default rates are added only when the caller gave none. An explicit 0.0 counts as given,
  // which is how employees without a rate are set up.
  void contributor(const char* emp, const char* group, QVariantMap more = {}) {
    more.insert(QStringLiteral("PAY_GROUP"), QString::fromLatin1(group));
    if (!more.contains(QStringLiteral("EE_VOLNTRY_FUND")))
      more.insert(QStringLiteral("EE_VOLNTRY_FUND"), 1.5);
    if (!more.contains(QStringLiteral("ER_VOLNTRY_FUND")))
      more.insert(QStringLiteral("ER_VOLNTRY_FUND"), 2.0);
    putEmployee(db, QString::fromLatin1(emp), more);
  }
  // Pay group MTH runs from 26 December 2013 to 25 December 2014; WK has no calendar.
  void payGroupYear() {
    // The first and last periods are enough here, because the tests depend only on where the
    // group's year starts and ends.
    put(db, "PGRP_TRX",
        {{QStringLiteral("PAY_GROUP"), QStringLiteral("MTH")},
         {QStringLiteral("YEAR"), 2014},
         {QStringLiteral("PERIOD"), QStringLiteral("201401")},
         {QStringLiteral("START_DATE"), QDate(2013, 12, 26)},
         {QStringLiteral("END_DATE"), QDate(2014, 1, 25)}});
    put(db, "PGRP_TRX",
        {{QStringLiteral("PAY_GROUP"), QStringLiteral("MTH")},
         {QStringLiteral("YEAR"), 2014},
         {QStringLiteral("PERIOD"), QStringLiteral("201412")},
         {QStringLiteral("START_DATE"), QDate(2014, 11, 26)},
         {QStringLiteral("END_DATE"), QDate(2014, 12, 25)}});
    // Has no dates that could exclude it, and both default rates: the plain case of a contributor.
    contributor("A", "MTH");
    // Last paid before the group's year began.
    contributor("B", "MTH", {{QStringLiteral("LAST_PAYMENT_DATE"), QDate(2013, 12, 20)}});
    // Last paid before 1 January but within the group's first period.
    contributor("C", "MTH",
                {{QStringLiteral("LAST_PAYMENT_DATE"), QDate(2013, 12, 28)},
                 {QStringLiteral("EE_VOLNTRY_FUND"), 0.0}});
    // Hired after the group's year ended, though before 31 December.
    contributor("D", "MTH", {{QStringLiteral("HIRED_DATE"), QDate(2014, 12, 27)}});
    // No voluntary rates.
    contributor(
        "E", "MTH",
        {{QStringLiteral("EE_VOLNTRY_FUND"), 0.0}, {QStringLiteral("ER_VOLNTRY_FUND"), 0.0}});
    // A group without a calendar: 1 January is the start.
    contributor("F", "WK", {{QStringLiteral("LAST_PAYMENT_DATE"), QDate(2013, 12, 31)}});
  }
};

TEST(VoluntaryPeriods, RunFromTheIncomeYearToTheEndOfTheNext) {
  const QStringList periods = voluntaryPeriods(2014);
  ASSERT_EQ(periods.size(), 24);
  EXPECT_EQ(periods.first(), QStringLiteral("201401"));
  // Index 12 is the first month of the second year, so the list runs on without a gap or a
  // repeated December.
  EXPECT_EQ(periods.at(12), QStringLiteral("201501"));
  EXPECT_EQ(periods.last(), QStringLiteral("201512"));
}

TEST_P(Voluntary, AddFillsOnlyTheMissingMonthsWithTheDefaultRates) {
  contributor("A", "MTH");
  putEmployee(db, QStringLiteral("Z"));  // no default rates at all
  // Lies within the span with rates unlike the defaults, so an overwrite would show.
  rate("A", "201403", 5, 6);
  rate("A", "201312", 7, 7);  // outside the 24 months

  auto added = addVoluntaryRates(db, 2014, QStringLiteral("A"));
  ASSERT_TRUE(added.ok()) << added.message().toStdString();
  // 24 months less the existing 201403. With that month and 201312 the employee then has 25 rows.
  EXPECT_EQ(*added, 23);
  EXPECT_EQ(rateOf("A", "201403"), "5.00/6.00");
  EXPECT_EQ(rateOf("A", "201401"), "1.50/2.00");
  EXPECT_EQ(rateOf("A", "201512"), "1.50/2.00");
  EXPECT_EQ(rateOf("A", "201312"), "7.00/7.00");
  EXPECT_EQ(rows("A"), 25);

  // A second run finds nothing missing and adds nothing, so repeating the call is harmless to
  // existing months.
  auto again = addVoluntaryRates(db, 2014, QStringLiteral("A"));
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(*again, 0);

  // Missing default rates are no error: the months are created with zero rates.
  ASSERT_TRUE(addVoluntaryRates(db, 2014, QStringLiteral("Z")).ok());
  EXPECT_EQ(rateOf("Z", "201406"), "0.00/0.00");

  auto months = voluntaryRates(db, 2014, QStringLiteral("A"));
  ASSERT_TRUE(months.ok());
  ASSERT_EQ(months->size(), 24u);
  EXPECT_EQ(months->front().period, QStringLiteral("201401"));
  // Index 2 is 201403, still with its own rate of 5. The 25th row, 201312, is not listed because
  // it precedes the income year.
  EXPECT_EQ(months->at(2).ee, Money::fromDollars(5));
}

TEST_P(Voluntary, TheUsersEmployeesAreOfferedByTheirPayGroupsYear) {
  payGroupYear();
  // CLERK's working set holds every employee but D; C works in sales.
  for (const char* e : {"A", "B", "C", "E", "F"})
    put(db, "EMPSERV",
        {{QStringLiteral("EMP_NO"), QString::fromLatin1(e)},
         {QStringLiteral("USERID"), QStringLiteral("CLERK")}});
  ASSERT_TRUE(
      db.exec(QStringLiteral("UPDATE EMPLOYEE SET DEPARTMENT_CODE = 'SALES' WHERE EMP_NO = 'C'"))
          .ok());
  YearContext clerk;
  clerk.user = QStringLiteral("CLERK");
  // Returns the employee numbers in list order. The context is a parameter, so the same data can
  // be viewed by different users.
  auto names = [&](const YearContext& context, bool contributorsOnly) {
    QStringList out;
    auto list = voluntaryEmployees(db, context, contributorsOnly);
    EXPECT_TRUE(list.ok()) << list.message().toStdString();
    if (list.ok())
      for (const VoluntaryEmployee& e : *list) out << e.empNo;
    return out;
  };
  // B was last paid on 20 December, before the group's start on the 26th, while C was paid on the
  // 28th and stays. F has no calendar, so 31 December falls before its start of 1 January. D is
  // not in the working set.
  EXPECT_EQ(names(clerk, false), (QStringList{"A", "C", "E"}));
  // One rate above zero is enough: C has 0 and 2.0 and stays, E has two zeros and drops out.
  EXPECT_EQ(names(clerk, true), (QStringList{"A", "C"}));
  // Limited to one department, or another login's working set.
  auto sales =
      ye::query::Condition::compare(QStringLiteral("EMPLOYEE"), QStringLiteral("DEPARTMENT_CODE"),
                                    ye::query::Op::Eq, QStringLiteral("SALES"));
  ASSERT_TRUE(sales.ok());
  // A copy, so the condition does not carry over to the unrestricted clerk.
  YearContext limited = clerk;
  limited.userCondition = *sales;
  EXPECT_EQ(names(limited, false), QStringList{"C"});
  YearContext other;
  other.user = QStringLiteral("OTHER");
  // A user without a working set gets an empty list, not an error and not all employees.
  EXPECT_EQ(names(other, false), QStringList());
}

TEST_P(Voluntary, AddAllRewritesTheMonthsOfEveryContributorOfTheYear) {
  payGroupYear();
  rate("A", "201405", 9, 9);  // replaced by the default rates
  rate("A", "201312", 7, 7);  // outside the 24 months
  rate("B", "201402", 3, 3);  // B is skipped and keeps it
  rate("E", "201402", 4, 4);  // not a contributor

  // Taken after the setup, so the difference covers the run's own statements only. A run working
  // month by month would need at least 48 and break the limit.
  const qint64 before = db.statementCount();
  auto run = addAllVoluntaryRates(db, 2014);
  ASSERT_TRUE(run.ok()) << run.message().toStdString();
  // A fixed handful of statements, however many employees and months.
  EXPECT_LE(db.statementCount() - before, 4);
  // A and C qualify, and 2 x 24 months gives the 48 rows. B, D and F fail on their dates, E on its
  // zero rates. No user context is passed, so working sets play no part.
  EXPECT_EQ(run->employees, 2);
  EXPECT_EQ(run->rows, 48);

  EXPECT_EQ(rateOf("A", "201405"), "1.50/2.00");
  EXPECT_EQ(rateOf("A", "201312"), "7.00/7.00");
  EXPECT_EQ(rows("A"), 25);
  // A zero rate is written as it is, next to the employer's 2.00.
  EXPECT_EQ(rateOf("C", "201501"), "0.00/2.00");
  EXPECT_EQ(rows("C"), 24);
  EXPECT_EQ(rateOf("B", "201402"), "3.00/3.00");
  // A skipped employee neither gains months nor loses the one he had.
  EXPECT_EQ(rows("B"), 1);
  EXPECT_EQ(rows("D"), 0);
  EXPECT_EQ(rows("F"), 0);
  EXPECT_EQ(rateOf("E", "201402"), "4.00/4.00");
}

TEST_P(Voluntary, DeleteTakesTheEmployeesMonthsOnly) {
  contributor("A", "MTH");
  contributor("B", "MTH");
  ASSERT_TRUE(addVoluntaryRates(db, 2014, QStringLiteral("A")).ok());
  ASSERT_TRUE(addVoluntaryRates(db, 2014, QStringLiteral("B")).ok());
  // The first month after the span that ends with 201512, so a delete without an upper limit would
  // take it too.
  rate("A", "201601", 1, 1);

  auto removed = deleteVoluntaryRates(db, 2014, QStringLiteral("A"));
  ASSERT_TRUE(removed.ok()) << removed.message().toStdString();
  EXPECT_EQ(*removed, 24);
  // The row left is 201601; B's months are untouched.
  EXPECT_EQ(rows("A"), 1);
  EXPECT_EQ(rows("B"), 24);
}

TEST_P(Voluntary, AnEditedMonthIsStoredEvenWhenItsRowWasDeletedMeanwhile) {
  contributor("A", "MTH");
  ASSERT_TRUE(addVoluntaryRates(db, 2014, QStringLiteral("A")).ok());
  ASSERT_TRUE(saveVoluntaryRate(db, QStringLiteral("A"),
                                {QStringLiteral("201407"), *Money::parse("2.5"), Money()})
                  .ok());
  // Both rates are replaced: the zero employer rate overwrites the default 2.00 instead of being
  // taken as not given.
  EXPECT_EQ(rateOf("A", "201407"), "2.50/0.00");
  ASSERT_TRUE(deleteVoluntaryRates(db, 2014, QStringLiteral("A")).ok());
  // The row no longer exists, so the save has to insert it. An update alone would change nothing
  // and lose the edit.
  ASSERT_TRUE(saveVoluntaryRate(db, QStringLiteral("A"),
                                {QStringLiteral("201407"), Money::fromDollars(1), Money()})
                  .ok());
  EXPECT_EQ(rateOf("A", "201407"), "1.00/0.00");
  // Only the edited month comes back; saving does not refill the other 23.
  EXPECT_EQ(rows("A"), 1);
}

INSTANTIATE_TEST_SUITE_P(Engines, Voluntary, testing::ValuesIn(ye::test::engines()),
                         ye::test::engineName);

}  // namespace
