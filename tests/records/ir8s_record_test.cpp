// The IR8S record: the employee list of the year, "&New" from the payroll's monthly totals with
// the linked number and the bonus correction, the period and refund checks, the saves, the
// deletes and the check of the stored rows; and the bonus record grid's rows.

#include "records/ir8s_record.h"
#include "records/bonus_record.h"
#include "support/fixtures.h"
#include "support/recording_prompter.h"
#include "support/test_db.h"

#include <gtest/gtest.h>

using namespace ye;
using namespace ye::records;
using data::Engine;
using ye::test::count;
using ye::test::put;
using ye::test::putEmployee;

namespace {

// Exercises the IR8S page from end to end on each engine: who is listed, what generation writes,
// which periods and refund rows are accepted, and what deleting leaves behind. The helpers put
// payroll rows straight into the tables, generate and the save functions turn them into IR8S and
// IRREFUND rows, and months and shown read the outcome back as the screen would. The bonus case
// works on the payroll totals themselves. An employee has to be in the user's EMPSERV set before
// generation accepts him, so employee() comes first in the cases.
Money dollars(const char* text) { return *Money::parse(text); }

class Ir8s : public testing::TestWithParam<Engine> {
 protected:
  // Set before employee() is called, which copies it into EMPSERV; the year is left at the
  // context's default, and the periods below rely on that being 2014.
  void SetUp() override { context.user = QStringLiteral("MASTER"); }

  // Adds the employee and his place in the user's working set. Cases that need somebody outside
  // that set call putEmployee directly.
  void employee(const char* no, QVariantMap values = {}) {
    putEmployee(db, QString::fromLatin1(no), values);
    put(db, "EMPSERV",
        {{QStringLiteral("EMP_NO"), QString::fromLatin1(no)},
         {QStringLiteral("USERID"), context.user}});
  }
  // One row per month and cycle, so two calls for the same month with cycles E and B give amounts
  // that generation must add up. The employee's shares are passed as negative numbers.
  void totals(const char* emp, const char* period, const char* cycle, double ow, double aw,
              double owEr = 0, double owEe = 0, double awEr = 0, double awEe = 0) {
    put(db, "YTDEMPL",
        {{QStringLiteral("EMPCODE"), QString::fromLatin1(emp)},
         {QStringLiteral("PERIOD"), QString::fromLatin1(period)},
         {QStringLiteral("CYCLE"), QString::fromLatin1(cycle)},
         {QStringLiteral("CPFOWWAGE"), ow},
         {QStringLiteral("CPFAWWAGE"), aw},
         {QStringLiteral("OWCPFEMPER"), owEr},
         {QStringLiteral("OWCPFEMPEE"), owEe},
         {QStringLiteral("AWCPFEMPER"), awEr},
         {QStringLiteral("AWCPFEMPEE"), awEe}});
  }
  void bonus(const char* emp, const char* period, double amount, const char* cycle = "E") {
    put(db, "EMPBONUS",
        {{QStringLiteral("EMPCODE"), QString::fromLatin1(emp)},
         {QStringLiteral("PERIOD"), QString::fromLatin1(period)},
         {QStringLiteral("CYCLE"), QString::fromLatin1(cycle)},
         {QStringLiteral("BONUS"), amount}});
  }
  // A failed read is recorded and gives an empty list, so callers check the size before they index
  // into it.
  std::vector<Ir8sMonth> months(const char* emp) {
    auto rows = ir8sMonths(db, context, QString::fromLatin1(emp));
    EXPECT_TRUE(rows.ok()) << rows.message().toStdString();
    return rows.ok() ? *rows : std::vector<Ir8sMonth>{};
  }
  // The month's amount as the screen shows it, blank for none.
  static QString shown(const Ir8sMonth& m, int amount) {
    return m.amounts[amount] ? QString::fromStdString(m.amounts[amount]->toString(2)) : QString();
  }
  // On failure returns -1 for both counts, which cannot be mistaken for the valid outcome of 0
  // rows added.
  NewRun generate(const char* emp) {
    auto run = generateIr8s(db, context, QString::fromLatin1(emp));
    EXPECT_TRUE(run.ok()) << run.message().toStdString();
    return run.ok() ? *run : NewRun{-1, -1};
  }

  // Declared before db, which refers into it and is initialised after it.
  ye::test::ScratchCompany company{GetParam()};
  data::Database& db = company.db();
  session::YearContext context;
};

TEST_P(Ir8s, TheListLeavesOutWhoWasGoneBeforeThePayGroupsYearBegan) {
  // The pay group's year starts on 26/12/2013 and ends on 25/12/2014.
  ye::test::putPayPeriod(db, QStringLiteral("G1"), 2014, QStringLiteral("201401"),
                         QDate(2013, 12, 26), QDate(2014, 1, 25));
  // The first and the last period are enough to fix the bounds of the group's year; the months
  // between are not stored.
  ye::test::putPayPeriod(db, QStringLiteral("G1"), 2014, QStringLiteral("201412"),
                         QDate(2014, 11, 26), QDate(2014, 12, 25));
  // Takes the map by value, so the pay group is added to a copy and the caller's values stay as
  // they are.
  auto g1 = [](QVariantMap v) {
    v.insert(QStringLiteral("PAY_GROUP"), QStringLiteral("G1"));
    return v;
  };
  // Has no dates at all and is therefore in. The name ZED puts him last by name though he is first
  // by number, so the two orders cannot be confused.
  employee("A", g1({{QStringLiteral("EMP_NAME"), QStringLiteral("ZED")}}));
  // Terminated before the first period began: out, although paid later.
  employee("B", g1({{QStringLiteral("TERMINATION_DATE"), QDate(2013, 12, 20)},
                    {QStringLiteral("LAST_PAYMENT_DATE"), QDate(2014, 1, 31)}}));
  // Terminated on the first day of the group's year: in, though before 1 January.
  employee("C", g1({{QStringLiteral("TERMINATION_DATE"), QDate(2013, 12, 26)},
                    {QStringLiteral("EMP_NAME"), QStringLiteral("AMY")}}));
  // Last paid on 25/12/2013, one day before the group's year begins: out.
  employee("D", g1({{QStringLiteral("LAST_PAYMENT_DATE"), QDate(2013, 12, 25)}}));
  // Hired on 26/12/2014, one day after the group's year ends: out, whereas F with the same date
  // and no group is in.
  employee("E", g1({{QStringLiteral("HIRED_DATE"), QDate(2014, 12, 26)}}));
  // Without the group's calendar the calendar year counts: hired 26/12/2014 is in.
  employee("F", {{QStringLiteral("HIRED_DATE"), QDate(2014, 12, 26)}});
  // Not in the user's working set.
  putEmployee(db, QStringLiteral("G"));

  auto byNumber = ir8sEmployees(db, context, EmployeeOrder::EmpNo);
  ASSERT_TRUE(byNumber.ok()) << byNumber.message().toStdString();
  QStringList numbers;
  for (const RecordEmployee& e : *byNumber) numbers << e.empNo;
  EXPECT_EQ(numbers, (QStringList{QStringLiteral("A"), QStringLiteral("C"), QStringLiteral("F")}));

  auto byName = ir8sEmployees(db, context, EmployeeOrder::EmpName);
  ASSERT_TRUE(byName.ok());
  QStringList names;
  for (const RecordEmployee& e : *byName) names << e.name;
  // F was given no name, so the fixture's own "Employee F" sorts between AMY and ZED.
  EXPECT_EQ(names, (QStringList{QStringLiteral("AMY"), QStringLiteral("Employee F"),
                                QStringLiteral("ZED")}));

  // "&New" is only for the employees of the list.
  auto refused = generateIr8s(db, context, QStringLiteral("B"));
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.message(), ir8s_messages::notListed(QStringLiteral("B")));
  // The refusal comes before anything is written, so no month is left behind.
  EXPECT_EQ(count(db, QStringLiteral("SELECT COUNT(*) FROM IR8S")), 0);
}

TEST_P(Ir8s, NewSumsTheLinkedNumberAndCorrectsTheAdditionalWagesByTheBonuses) {
  employee("NEW");
  // The person's earlier number, whose figures are carried into NEW.
  putEmployee(db, QStringLiteral("OLD"));
  // EMP_NO1 is the earlier number and EMP_NO2 the present one, so the totals of OLD flow into NEW.
  // OLD is not in the working set and counts all the same.
  put(db, "EMPMERGE",
      {{QStringLiteral("EMP_NO1"), QStringLiteral("OLD")},
       {QStringLiteral("EMP_NO2"), QStringLiteral("NEW")}});
  totals("OLD", "201402", "E", 3000.10, 0, 510.02, -600.02);
  // The third decimal is deliberate: 3000.10 + 1000.205 is 4000.305, which pins how half a cent is
  // rounded.
  totals("NEW", "201402", "E", 1000.205, 200, 170, -200, 34, -40);
  // The second cycle of the month: additional wages 200 + 800 = 1000, employer's share 34 + 136 =
  // 170, employee's share -40 - 160 = -200.
  totals("NEW", "201402", "B", 0, 800, 0, 0, 136, -160);
  // An unrelated employee's totals stay out.
  totals("OTHER", "201402", "E", 99999, 99999);
  totals("NEW", "201406", "E", 5000, 3000);
  totals("NEW", "201412", "E", 5000, 10000);
  // The bonus correction: a month's own bonus rows are taken out of its additional wages...
  bonus("NEW", "201406", 1000, "E");
  // Bonus rows of both cycles count: June becomes 3000 - 1000 - 500 = 1500.
  bonus("NEW", "201406", 500, "B");
  // ... December loses its own and gains those of the following year's months.
  bonus("NEW", "201412", 4000);
  // Dated in the next year but added to December: 10000 - 4000 + 6000 = 12000.
  bonus("NEW", "201501", 6000);
  // Outside the walk: the linked number's bonus, and one after the next year's December.
  bonus("OLD", "201412", 777);
  // 201601 lies beyond the next year's twelve months; were it counted, December would show 12888.
  bonus("NEW", "201601", 888);

  const NewRun run = generate("NEW");
  EXPECT_EQ(run.months, 12);
  // The refund rows come with the months in the same run but are counted apart.
  EXPECT_EQ(run.refundRows, 3);
  const auto rows = months("NEW");
  ASSERT_EQ(rows.size(), 12u);
  EXPECT_EQ(rows[0].period, QStringLiteral("201401"));
  EXPECT_EQ(rows[11].period, QStringLiteral("201412"));

  const Ir8sMonth& feb = rows[1];
  EXPECT_EQ(shown(feb, kCpfOwWage), QStringLiteral("4000.31"));  // 3000.10 + 1000.205, two decimals
  EXPECT_EQ(shown(feb, kCpfAwWage), QStringLiteral("1000.00"));
  // 510.02 of the old number and 170 of the new one.
  EXPECT_EQ(shown(feb, kOwCpfEmper), QStringLiteral("680.02"));
  EXPECT_EQ(shown(feb, kOwCpfEmpee), QStringLiteral("-800.02"));
  EXPECT_EQ(shown(feb, kAwCpfEmper), QStringLiteral("170.00"));
  EXPECT_EQ(shown(feb, kAwCpfEmpee), QStringLiteral("-200.00"));
  // The approved amounts are the user's to enter.
  EXPECT_EQ(shown(feb, kApprOw), QString());
  EXPECT_EQ(shown(feb, kApprAw), QString());

  EXPECT_EQ(shown(rows[5], kCpfAwWage), QStringLiteral("1500.00"));
  EXPECT_EQ(shown(rows[11], kCpfAwWage), QStringLiteral("12000.00"));
  // The bonus correction touches the additional wages and leaves the ordinary wages as the payroll
  // has them.
  EXPECT_EQ(shown(rows[11], kCpfOwWage), QStringLiteral("5000.00"));

  // A month without totals is generated empty.
  for (int a = 0; a < kIr8sAmounts; ++a) EXPECT_EQ(shown(rows[0], a), QString()) << a;
  // Read from the table itself, because shown() works on loaded months and would not tell how a
  // blank amount is stored.
  auto january =
      db.selectOne(QStringLiteral("SELECT CPFAWWAGE, EMPLOYEECPF FROM IR8S WHERE EMPCODE = 'NEW' "
                                  "AND PERIOD = '201401'"));
  ASSERT_TRUE(january.ok() && *january);
  // A blank month holds NULL and not 0, so the user can tell "no figure" from "nothing paid".
  EXPECT_TRUE((*january)->isNull(u"CPFAWWAGE"));
  EXPECT_EQ(count(db, QStringLiteral("SELECT COUNT(*) FROM IRREFUND WHERE EMPCODE = 'NEW' AND "
                                     "YEAR1 = '2014' AND ADD_WAGES IS NULL")),
            3);

  // A second "&New" finds everything there and adds nothing.
  const NewRun again = generate("NEW");
  EXPECT_EQ(again.months, 0);
  EXPECT_EQ(again.refundRows, 0);
  EXPECT_EQ(count(db, QStringLiteral("SELECT COUNT(*) FROM IR8S")), 12);
}

// The two halves differ in which month exists beforehand: E1 has January, which blocks the months,
// and E2 has March, which does not.
TEST_P(Ir8s, AJanuaryRowStopsTheMonthsButNotTheRefundRows) {
  employee("E1");
  totals("E1", "201403", "E", 2000, 0);
  put(db, "IR8S",
      {{QStringLiteral("EMPCODE"), QStringLiteral("E1")},
       {QStringLiteral("PERIOD"), QStringLiteral("201401")},
       {QStringLiteral("CPFOWWAGE"), 1.0}});
  const NewRun run = generate("E1");
  EXPECT_EQ(run.months, 0);
  EXPECT_EQ(run.refundRows, 3);
  // The January row stays alone: the March totals of 2000 are not brought in.
  EXPECT_EQ(months("E1").size(), 1u);

  // Without a January row the missing months come, and a month the user kept stays his.
  employee("E2");
  totals("E2", "201403", "E", 2000, 0);
  put(db, "IR8S",
      {{QStringLiteral("EMPCODE"), QStringLiteral("E2")},
       {QStringLiteral("PERIOD"), QStringLiteral("201403")},
       {QStringLiteral("CPFOWWAGE"), 1234.5}});
  // One refund row of the year is enough to hold back all three, as the count of 0 below shows.
  put(db, "IRREFUND",
      {{QStringLiteral("EMPCODE"), QStringLiteral("E2")},
       {QStringLiteral("YEAR1"), QStringLiteral("2014")}});
  const NewRun second = generate("E2");
  // Twelve months less the March row already there.
  EXPECT_EQ(second.months, 11);
  EXPECT_EQ(second.refundRows, 0);
  const auto rows = months("E2");
  ASSERT_EQ(rows.size(), 12u);
  // The user's own figure, not the 2000 of the payroll totals.
  EXPECT_EQ(shown(rows[2], kCpfOwWage), QStringLiteral("1234.50"));
}

TEST_P(Ir8s, PeriodsOutsideTheYearAreRefused) {
  // The typed check lets the bare year through, while checkPeriod below refuses the same text
  // because it wants a full month.
  EXPECT_TRUE(checkTypedPeriod(context, QStringLiteral("2014")).ok());
  EXPECT_EQ(checkTypedPeriod(context, QStringLiteral("201501")).message(),
            ir8s_messages::kInvalidTypedPeriod);
  // In turn: month 00, month 13, a digit short, a letter in the month, and no month at all.
  for (const char* bad : {"201400", "201413", "20141", "20140A", "2014"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(checkPeriod(context, QString::fromLatin1(bad)).message(),
              ir8s_messages::kInvalidPeriod);
  }

  employee("E1");
  Ir8sMonth month;
  month.period = QStringLiteral("201413");
  auto refused = saveIr8sMonth(db, context, QStringLiteral("E1"), month);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.message(), ir8s_messages::kInvalidPeriod);
  EXPECT_EQ(count(db, QStringLiteral("SELECT COUNT(*) FROM IR8S")), 0);

  // Stored, then moved to another month, then onto a month the employee already has.
  month.period = QStringLiteral("201405");
  // A negative amount is allowed and has to keep its sign through the save and the move.
  month.amounts[kApprOw] = dollars("-12.5");
  auto stored = saveIr8sMonth(db, context, QStringLiteral("E1"), month);
  ASSERT_TRUE(stored.ok()) << stored.message().toStdString();
  // The returned month remembers the row it was stored as, so changing its period and saving it
  // again moves that row and does not add a second one.
  stored->period = QStringLiteral("201406");
  auto moved = saveIr8sMonth(db, context, QStringLiteral("E1"), *stored);
  ASSERT_TRUE(moved.ok()) << moved.message().toStdString();
  // A fresh month has no stored row behind it and is inserted, here without any amounts.
  Ir8sMonth other;
  other.period = QStringLiteral("201407");
  ASSERT_TRUE(saveIr8sMonth(db, context, QStringLiteral("E1"), other).ok());
  moved->period = QStringLiteral("201407");
  auto clash = saveIr8sMonth(db, context, QStringLiteral("E1"), *moved);
  ASSERT_FALSE(clash.ok());
  EXPECT_EQ(clash.message(), ir8s_messages::periodTaken(QStringLiteral("201407")));
  const auto rows = months("E1");
  // May is gone, June holds the moved row and July the new one; the refused clash changed neither.
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].period, QStringLiteral("201406"));
  EXPECT_EQ(shown(rows[0], kApprOw), QStringLiteral("-12.50"));
}

// Compares the full list of warnings for each row, so their order and repetition count as well as
// their text. The second part shows that warnings do not stop a save.
TEST_P(Ir8s, RefundChecks) {
  struct Case {
    const char* name;
    RefundRow row;
    QStringList expected;
  };
  namespace w = ir8s_messages;
  const QDate jan(2014, 1, 1), jun(2014, 6, 30), jul(2014, 7, 15), aug(2014, 8, 1);
  const auto some = std::optional<Money>(dollars("100"));
  // The base of several cases: wages from January to June, paid on 15 July, refunded on 1 August,
  // a sequence that draws no warning. The copies below each change some of the dates.
  RefundRow complete;
  complete.addWages = some;
  complete.addFrom = jan;
  complete.addTo = jun;
  complete.addPaid = jul;
  complete.eeRefund = complete.eeInterest = complete.erRefund = complete.erInterest = some;
  complete.refundEe = complete.refundEr = aug;
  // Lacks the wages and their dates but has everything on the refund side; the same warning is
  // expected twice.
  RefundRow refundsOnly;
  refundsOnly.eeRefund = refundsOnly.eeInterest = refundsOnly.erRefund = refundsOnly.erInterest =
      some;
  refundsOnly.refundEe = refundsOnly.refundEr = aug;
  // A blank end date is treated as lying before the start, so this row draws the order warning as
  // well as the one for incomplete wages.
  RefundRow fromOnly;
  fromOnly.addFrom = jan;
  RefundRow reversed = complete;
  reversed.addFrom = jul;
  reversed.addTo = jun;
  reversed.addPaid = jul;
  // Keeps the dates in proper sequence, from December 2013 to March 2015, so that nothing but the
  // year is wrong. Five dates lie outside 2014, yet two warnings are expected.
  RefundRow otherYear = complete;
  otherYear.addFrom = QDate(2013, 12, 1);
  otherYear.addTo = QDate(2015, 1, 31);
  otherYear.addPaid = QDate(2015, 2, 1);
  otherYear.refundEe = otherYear.refundEr = QDate(2015, 3, 1);
  RefundRow early = complete;
  // Refunded on 30 June, before the payment of 15 July; the employee's and the employer's side are
  // each warned about.
  early.refundEe = early.refundEr = jun;
  RefundRow amountsWithoutDates;
  // One amount of a side, either the refund or the interest, is enough to require that side's
  // date. With no refund date set, the warning about blank wages does not come.
  amountsWithoutDates.erRefund = amountsWithoutDates.eeInterest = some;
  RefundRow datesWithoutAmounts;
  datesWithoutAmounts.addWages = some;
  datesWithoutAmounts.addFrom = jan;
  datesWithoutAmounts.addTo = jun;
  datesWithoutAmounts.addPaid = jul;
  // The reverse: a refund date asks for both the refund and the interest of its side, which makes
  // four warnings.
  datesWithoutAmounts.refundEr = datesWithoutAmounts.refundEe = aug;
  const Case cases[] = {
      {"empty", {}, {}},
      {"complete", complete, {}},
      {"refunds without wages", refundsOnly, {w::kWagesAndFromBlank, w::kWagesAndFromBlank}},
      {"from date alone", fromOnly, {w::kToBeforeFrom, w::kWagesIncomplete}},
      {"to before from", reversed, {w::kToBeforeFrom}},
      {"dates of other years", otherYear, {w::dateWithin(2014), w::dateWithin(2014)}},
      {"refunded before paid", early, {w::kEeRefundBeforePaid, w::kErRefundBeforePaid}},
      {"amounts without dates", amountsWithoutDates, {w::kErDateBlank, w::kEeDateBlank}},
      {"dates without amounts",
       datesWithoutAmounts,
       {w::kErRefundBlank, w::kErInterestBlank, w::kEeRefundBlank, w::kEeInterestBlank}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(refundWarnings(context, c.row), c.expected);
  }

  // The warnings are told and the row is stored all the same; then it is changed in place.
  employee("E1");
  ye::test::RecordingPrompter prompter;
  auto stored = saveRefundRow(db, context, QStringLiteral("E1"), refundsOnly, prompter);
  ASSERT_TRUE(stored.ok()) << stored.message().toStdString();
  // The texts told during the save are the same list refundWarnings gave for this row.
  EXPECT_EQ(prompter.said, (QStringList{w::kWagesAndFromBlank, w::kWagesAndFromBlank}));
  EXPECT_GT(stored->recNo, 0);
  // The stored copy carries the record number given by the first save. That number makes the next
  // save an update, so one row remains.
  stored->addWages = dollars("250.75");
  ASSERT_TRUE(saveRefundRow(db, context, QStringLiteral("E1"), *stored, prompter).ok());
  auto rows = refundRows(db, context, QStringLiteral("E1"));
  ASSERT_TRUE(rows.ok());
  ASSERT_EQ(rows->size(), 1u);
  EXPECT_EQ(*rows->at(0).addWages, dollars("250.75"));
  EXPECT_EQ(rows->at(0).refundEr, aug);
}

TEST_P(Ir8s, DeletesAndTheCheckOfStoredRows) {
  employee("E1");
  employee("E2");
  putEmployee(db, QStringLiteral("NOTMINE"));
  // Gives E1 twelve months and three refund rows, which the counts of the deletes below start
  // from.
  ASSERT_EQ(generate("E1").months, 12);
  put(db, "IR8S",
      {{QStringLiteral("EMPCODE"), QStringLiteral("E1")},
       {QStringLiteral("PERIOD"), QStringLiteral("201501")}});
  // Put into the table directly, since saveIr8sMonth refuses month 13.
  put(db, "IR8S",
      {{QStringLiteral("EMPCODE"), QStringLiteral("E2")},
       {QStringLiteral("PERIOD"), QStringLiteral("201413")}});
  // Has a from and a to date but no wages, which is what the warning about incomplete wages is
  // for.
  put(db, "IRREFUND",
      {{QStringLiteral("EMPCODE"), QStringLiteral("E2")},
       {QStringLiteral("YEAR1"), QStringLiteral("2014")},
       {QStringLiteral("ADD_FROM_DATE"), QDate(2014, 3, 1)},
       {QStringLiteral("ADD_TO_DATE"), QDate(2014, 3, 31)}});
  // Another user's employee is not looked at.
  put(db, "IR8S",
      {{QStringLiteral("EMPCODE"), QStringLiteral("NOTMINE")},
       {QStringLiteral("PERIOD"), QStringLiteral("201400")}});

  auto findings = checkStoredIr8s(db, context);
  ASSERT_TRUE(findings.ok()) << findings.message().toStdString();
  // Both come from the rows put in by hand: E1's generated blanks draw no finding, and neither
  // does his row of 201501.
  ASSERT_EQ(findings->size(), 2u);
  EXPECT_EQ(findings->at(0).empNo, QStringLiteral("E2"));
  EXPECT_EQ(findings->at(0).severity, Severity::Error);
  // Compared by its beginning, since the finding may add details after the message.
  EXPECT_TRUE(findings->at(0).text.startsWith(ir8s_messages::kInvalidPeriod));
  EXPECT_EQ(findings->at(1).severity, Severity::Warning);
  EXPECT_EQ(findings->at(1).text, ir8s_messages::kWagesIncomplete);

  auto one = deleteIr8sMonth(db, context, QStringLiteral("E1"), QStringLiteral("201403"));
  ASSERT_TRUE(one.ok());
  EXPECT_EQ(*one, 1);
  auto all = deleteIr8sMonths(db, context, QStringLiteral("E1"));
  ASSERT_TRUE(all.ok());
  // Twelve generated months less the one just deleted; 201501 is not counted.
  EXPECT_EQ(*all, 11);
  // The next year's row is not on the page and stays.
  EXPECT_EQ(count(db, QStringLiteral("SELECT COUNT(*) FROM IR8S WHERE EMPCODE = 'E1'")), 1);
  auto refunds = deleteRefundRows(db, context, QStringLiteral("E1"));
  ASSERT_TRUE(refunds.ok());
  EXPECT_EQ(*refunds, 3);
  // What remains is the row of E2, as the delete is confined to one employee.
  EXPECT_EQ(count(db, QStringLiteral("SELECT COUNT(*) FROM IRREFUND")), 1);

  // A view-only login changes nothing.
  context.rights.viewData = QStringLiteral("T");
  // E2 is in the working set, so it is the login's rights and not the list that make this fail.
  EXPECT_FALSE(generateIr8s(db, context, QStringLiteral("E2")).ok());
  EXPECT_FALSE(deleteRefundRows(db, context, QStringLiteral("E2")).ok());
  EXPECT_EQ(count(db, QStringLiteral("SELECT COUNT(*) FROM IRREFUND")), 1);
}

// Covers finished cell texts first, then the looser rule for a text still being typed.
TEST_P(Ir8s, GridAmounts) {
  struct Case {
    const char* text;
    bool ok;
    const char* value;  // nullptr: blank
  };
  // Blank text is a valid empty amount. A dot may lead or trail, but there must be a digit, at
  // most two decimals, and no thousands separator or exponent; thirteen digits are too many.
  const Case cases[] = {{"", true, nullptr},          {"  ", true, nullptr},
                        {"12", true, "12"},           {"-0.5", true, "-0.5"},
                        {"1234.56", true, "1234.56"}, {"5.", true, "5"},
                        {".25", true, "0.25"},        {"-.5", true, "-0.5"},
                        {"1.234", false, nullptr},    {"1,000", false, nullptr},
                        {"-", false, nullptr},        {".", false, nullptr},
                        {"1e3", false, nullptr},      {"1234567890123", false, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto parsed = parseGridAmount(QString::fromLatin1(c.text));
    ASSERT_EQ(parsed.ok(), c.ok);
    if (!c.ok) continue;
    // A blank parses without error to an amount that is not there, which is different from 0.
    if (c.value)
      EXPECT_EQ(**parsed, dollars(c.value));
    else
      EXPECT_FALSE(parsed->has_value());
  }
  // The minus sign alone is no amount, but it has to pass here or nobody could begin to type a
  // negative one.
  EXPECT_TRUE(isGridAmountPrefix(QStringLiteral("-")));
  EXPECT_FALSE(isGridAmountPrefix(QStringLiteral("1a")));
}

TEST_P(Ir8s, BonusRowsOfTheYearAreEditedInPlace) {
  employee("E1");
  // December of the year before: not among the rows of the page, but it counts in the table total
  // at the end.
  totals("E1", "201312", "E", 1, 1);
  totals("E1", "201405", "E", 1000, 500);
  totals("E1", "201405", "B", 0, 800);
  auto rows = bonusRows(db, context, QStringLiteral("E1"));
  ASSERT_TRUE(rows.ok()) << rows.message().toStdString();
  ASSERT_EQ(rows->size(), 2u);
  // Within one month the rows are ordered by cycle, so B comes before E although E was put in
  // first.
  EXPECT_EQ(rows->at(0).cycle, QStringLiteral("B"));
  BonusRow row = rows->at(1);
  EXPECT_EQ(row.cycle, QStringLiteral("E"));
  // An amount nobody has entered is absent, not zero.
  EXPECT_FALSE(row.amounts[kNspRate].has_value());
  row.amounts[kNspRate] = dollars("12.34");
  row.amounts[kActualAwPaid] = dollars("-1.5");
  ASSERT_TRUE(saveBonusRow(db, context, QStringLiteral("E1"), row).ok());
  auto again = bonusRows(db, context, QStringLiteral("E1"));
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(*again->at(1).amounts[kNspRate], dollars("12.34"));
  EXPECT_EQ(*again->at(1).amounts[kActualAwPaid], dollars("-1.5"));
  // The rest of the row is the payroll's and stays.
  EXPECT_EQ(count(db, QStringLiteral("SELECT COUNT(*) FROM YTDEMPL WHERE EMPCODE = 'E1' AND "
                                     "PERIOD = '201405' AND CYCLE = 'E' AND CPFAWWAGE = 500")),
            1);

  // A row the payroll removed meanwhile is not made up again.
  row.period = QStringLiteral("201406");
  // Saving only updates: no E row exists for 201406, so the save reports it gone.
  EXPECT_EQ(saveBonusRow(db, context, QStringLiteral("E1"), row).message(),
            bonus_messages::rowGone(QStringLiteral("201406"), QStringLiteral("E")));
  // Still the three rows put in at the start, so neither the update nor the refused save added
  // one.
  EXPECT_EQ(count(db, QStringLiteral("SELECT COUNT(*) FROM YTDEMPL")), 3);
}

INSTANTIATE_TEST_SUITE_P(Engines, Ir8s, testing::ValuesIn(ye::test::engines()),
                         ye::test::engineName);

}  // namespace
