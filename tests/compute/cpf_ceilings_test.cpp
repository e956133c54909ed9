// The yearly CPF ceiling check: the AW ceiling, the excess and short contributions month by
// month, the small differences let go, the check against the paid totals, the rules of other
// years, and which employees get a row.

#include "compute/cpf_ceilings.h"
#include "compute/cpf_rates.h"
#include "support/fixtures.h"
#include "support/test_db.h"

#include <gtest/gtest.h>

#include <map>

using namespace ye;
using namespace ye::compute;
using namespace ye::data;
using namespace ye::session;
using ye::test::put;
using ye::test::putEmployee;

namespace {

Money m(const char* s) { return *Money::parse(s); }
QString q(const char* s) { return QString::fromLatin1(s); }

// What the check made of an employee's year.
struct Figures {
  const char* awDifference;
  const char* employee;
  const char* employer;
  const char* variance;
  const char* recomputedEmployee;
  const char* recomputedEmployer;
};

void expectFigures(const CpfVariance& v, const Figures& f) {
  EXPECT_EQ(v.awDifference, m(f.awDifference));
  EXPECT_EQ(v.employeeVariance, m(f.employee));
  EXPECT_EQ(v.employerVariance, m(f.employer));
  EXPECT_EQ(v.variance, m(f.variance));
  EXPECT_EQ(v.recomputedEmployeeCpf, m(f.recomputedEmployee));
  EXPECT_EQ(v.recomputedEmployerCpf, m(f.recomputedEmployer));
}

class CpfCeilings : public testing::TestWithParam<Engine> {
 protected:
  void SetUp() override {
    context.user = q("MASTER");
    for (const auto& [table, row] : standardRates2014())
      put(db, qPrintable(table), row.toColumns());
  }

  // An employee of the user; born 1980 (the first age band all year), a citizen.
  void employee(const char* no, QVariantMap values = {}, const char* user = "MASTER") {
    if (!values.contains(q("FUND_LEVY"))) values.insert(q("FUND_LEVY"), q("CLASS1"));
    putEmployee(db, q(no), values);
    put(db, "EMPSERV", {{q("EMP_NO"), q(no)}, {q("USERID"), q(user)}});
  }

  void ytd(const char* no, const QString& period, const char* cycle, const char* ow,
           const char* aw = "0", const char* paid = "0", const char* ee = "0",
           const char* er = "0") {
    put(db, "YTDEMPL",
        {{q("EMPCODE"), q(no)},
         {q("PERIOD"), period},
         {q("CYCLE"), q(cycle)},
         {q("CPFOWWAGE"), q(ow)},
         {q("CPFAWWAGE"), q(aw)},
         {q("ACTUAL_AW_PAID"), q(paid)},
         {q("EMPLOYEECPF"), q(ee)},
         {q("EMPLOYERCPF"), q(er)}});
  }

  // A month's OW in every month of 2014 (end-month run), without contributions.
  void ordinaryWages(const char* no, const char* ow) {
    for (int month = 1; month <= 12; ++month)
      ytd(no, QStringLiteral("2014%1").arg(month, 2, 10, QChar(u'0')), "E", ow);
  }

  std::map<QString, CpfVariance> byEmployee() {
    auto rows = cpfVariances(db, context);
    EXPECT_TRUE(rows.ok()) << rows.message().toStdString();
    std::map<QString, CpfVariance> out;
    if (rows.ok())
      for (const CpfVariance& v : *rows) out[v.empNo] = v;
    return out;
  }

  CpfVariance one(const char* no) {
    auto row = cpfVarianceOf(db, context, q(no));
    EXPECT_TRUE(row.ok()) << row.message().toStdString();
    EXPECT_TRUE(row.ok() && row->has_value()) << no;
    return row.ok() && *row ? **row : CpfVariance{};
  }

  // Employees with OW of 5000 a month and a bonus in December, each checked.
  struct Bonus {
    const char* no;
    const char* aw;
    const char* paid;
    const char* employeeCpf;  // paid in the year
    const char* employerCpf;
    const char* employee;  // the variances expected
    const char* employer;
    const char* variance;
  };
  void checkBonuses(const std::vector<Bonus>& cases) {
    for (const Bonus& c : cases) {
      employee(c.no);
      ordinaryWages(c.no, "5000");
      ytd(c.no, q("201412"), "B", "0", c.aw, c.paid, c.employeeCpf, c.employerCpf);
    }
    auto rows = byEmployee();
    for (const Bonus& c : cases) {
      SCOPED_TRACE(c.no);
      const CpfVariance& v = rows[q(c.no)];
      EXPECT_EQ(v.employeeVariance, m(c.employee));
      EXPECT_EQ(v.employerVariance, m(c.employer));
      EXPECT_EQ(v.variance, m(c.variance));
    }
  }

  ye::test::ScratchCompany company{GetParam()};
  Database& db = company.db();
  YearContext context;
};

TEST_P(CpfCeilings, AwPaidAboveTheCeilingIsAnExcessOfTheContributionsOnIt) {
  // OW 5000 a month with 1000 / 800 paid on it; a bonus of 30000 in December, CPF paid on all
  // of it (the month's 35000 at 20 % / 16 %: 7000 and 5600 in all).
  employee("E1", {{q("EMP_NAME"), q("TAN AH KOW")},
                  {q("FUND_AC_NO"), q("S1234567A")},
                  {q("CATEGORY"), q("VOL2")}});
  for (int month = 1; month <= 12; ++month)
    ytd("E1", QStringLiteral("2014%1").arg(month, 2, 10, QChar(u'0')), "E", "5000", "0", "0",
        "-1000", "800");
  ytd("E1", q("201412"), "B", "0", "30000", "30000", "-6000", "4800");

  const CpfVariance v = one("E1");
  EXPECT_EQ(v.name, q("TAN AH KOW"));
  EXPECT_EQ(v.fundAcNo, q("S1234567A"));
  EXPECT_EQ(v.ow, m("60000"));
  EXPECT_EQ(v.aw, m("30000"));
  EXPECT_EQ(v.paid, m("30000"));
  EXPECT_EQ(v.employeeCpf, m("-18000"));
  EXPECT_EQ(v.employerCpf, m("14400"));
  EXPECT_EQ(v.owaw, m("85000"));
  EXPECT_EQ(v.owSubject, m("60000"));
  EXPECT_EQ(v.cpfMax, m("25000"));
  // 5000 of AW at 20 % / 16 %; the rates give what was paid.
  expectFigures(v, {"-5000", "1000", "800", "1800", "-18000", "14400"});
}

TEST_P(CpfCeilings, TheExcessIsPricedInTheMonthsThatCrossTheCeilingAndAfter) {
  // Fifty in May 2014: 16 % / 20 % up to May, 14 % / 18.5 % from June. AW paid in March
  // (20000, within the AW ceiling), June (8000, crosses it by 3000) and December (2000).
  employee("E1", {{q("DOB"), QDate(1964, 5, 20)}});
  ordinaryWages("E1", "5000");
  ytd("E1", q("201403"), "B", "0", "20000", "20000");
  ytd("E1", q("201406"), "B", "0", "8000", "8000");
  ytd("E1", q("201412"), "B", "0", "2000", "2000");
  // The paid totals are what the rates give (checked below), so they leave the excess alone.
  ytd("E1", q("201401"), "S", "0", "0", "0", "-17325", "13500");

  // June's 3000 and December's 2000 at 18.5 % / 14 %, none of March's; every month's capped OW
  // and AW paid at the month's rates.
  expectFigures(one("E1"), {"-5000", "925", "700", "1625", "-17325", "13500"});
}

TEST_P(CpfCeilings, AwNotPaidUnderTheCeilingIsShortInPeriodOrder) {
  // AW ceiling 25000 of which 17000 paid: 8000 short, taken from March's unpaid 3000 (a month
  // of 5000) and 5000 of December's unpaid 10000 (a month of 22000).
  employee("E1");
  ordinaryWages("E1", "5000");
  ytd("E1", q("201403"), "B", "0", "3000", "0");
  ytd("E1", q("201412"), "B", "0", "27000", "17000");
  ytd("E1", q("201401"), "S", "0", "0", "0", "-15400", "12320");

  expectFigures(one("E1"), {"8000", "-1600", "-1280", "-2880", "-15400", "12320"});
}

TEST_P(CpfCeilings, OrdinaryWagesCountUpToTheMonthsCeiling) {
  // 6000 a month counts as 5000, also when paid in two runs of a month: the AW ceiling stays
  // 25000, so 25000 of AW with CPF paid on all of it is no excess.
  employee("CAPPED");
  for (int month = 1; month <= 12; ++month) {
    const QString period = QStringLiteral("2014%1").arg(month, 2, 10, QChar(u'0'));
    ytd("CAPPED", period, "M", "3000");
    ytd("CAPPED", period, "E", "3000");
  }
  ytd("CAPPED", q("201412"), "B", "0", "25000", "25000");
  // Below the yearly ceiling nothing is measured; at it a short payment is.
  employee("BELOW");
  ordinaryWages("BELOW", "5000");
  ytd("BELOW", q("201412"), "B", "0", "24999.99", "0");
  employee("AT");
  ordinaryWages("AT", "5000");
  ytd("AT", q("201412"), "B", "0", "25000", "20000");

  auto rows = byEmployee();
  ASSERT_EQ(rows.size(), 3u);
  const CpfVariance& capped = rows[q("CAPPED")];
  EXPECT_EQ(capped.ow, m("72000"));
  EXPECT_EQ(capped.owSubject, m("60000"));
  EXPECT_EQ(capped.cpfMax, m("25000"));
  EXPECT_EQ(capped.awDifference, Money());
  EXPECT_EQ(capped.variance, Money());

  const CpfVariance& below = rows[q("BELOW")];
  EXPECT_EQ(below.owaw, m("85000"));
  EXPECT_EQ(below.awDifference, Money());
  EXPECT_EQ(below.employeeVariance, Money());
  EXPECT_EQ(below.variance, Money());

  const CpfVariance& at = rows[q("AT")];
  EXPECT_EQ(at.awDifference, m("5000"));
  EXPECT_EQ(at.employeeVariance, m("-1000"));
  EXPECT_EQ(at.employerVariance, m("-800"));
}

TEST_P(CpfCeilings, DifferencesOfOneToThreeDollarsAreLetGo) {
  // AW ceiling 25000; on 3.50 the employer's part rounds to a dollar, the employee's to none.
  checkBonuses({
      {"EX250", "25002.50", "25002.50", "0", "0", "0", "0", "0"},
      {"EX300", "25003", "25003", "0", "0", "0", "0", "0"},
      {"EX350", "25003.50", "25003.50", "0", "0", "0", "1", "1"},
      {"SH250", "25002.50", "24997.50", "0", "0", "0", "0", "0"},
      {"SH350", "25003.50", "24996.50", "0", "0", "0", "-1", "-1"},
  });
}

TEST_P(CpfCeilings, PaidTotalsSettleOrCorrectTheExcess) {
  // The rates give 18000 / 14400 for the year and 1000 / 800 on the 5000 above the ceiling.
  checkBonuses({
      {"ASRATES", "30000", "30000", "-18000", "14400", "1000", "800", "1800"},
      // The payroll already kept to the ceiling: nothing to claim back.
      {"KEPT", "30000", "30000", "-17000", "13600", "0", "0", "0"},
      // Paid 10 / 5 beyond the rates: claimed back as well.
      {"OVER", "30000", "30000", "-18010", "14405", "1010", "805", "1815"},
      // The employee paid 1500 short of the rates, more than his excess: the rest, by its size.
      {"SHORT", "30000", "30000", "-16500", "14400", "500", "800", "1300"},
  });
}

TEST_P(CpfCeilings, TheCategoryComesFromTheFundClass) {
  // A permanent resident since June 2013, whatever the actual class says: the first year's
  // 5 % / 4 % up to June 2014, then the second year's 15 % / 9 %, also in December, when the
  // excess is priced. A class outside the rate tables has its difference but no contributions.
  employee("PR", {{q("FUND_LEVY"), q("PR")},
                  {q("CATEGORY"), q("CLASS1")},
                  {q("PR_APPROVE_DATE"), QDate(2013, 6, 1)}});
  employee("FW", {{q("FUND_LEVY"), q("FW")}});
  ordinaryWages("PR", "5000");
  ytd("PR", q("201412"), "B", "0", "30000", "30000", "-10500", "6600");
  ordinaryWages("FW", "5000");
  ytd("FW", q("201412"), "B", "0", "30000", "30000");
  auto rows = byEmployee();
  EXPECT_EQ(rows[q("PR")].recomputedEmployeeCpf, m("-10500"));
  EXPECT_EQ(rows[q("PR")].recomputedEmployerCpf, m("6600"));
  EXPECT_EQ(rows[q("PR")].employeeVariance, m("750"));
  EXPECT_EQ(rows[q("PR")].employerVariance, m("450"));
  EXPECT_EQ(rows[q("FW")].awDifference, m("-5000"));
  EXPECT_EQ(rows[q("FW")].variance, Money());
  EXPECT_EQ(rows[q("FW")].recomputedEmployeeCpf, Money());
}

TEST_P(CpfCeilings, OtherYearsHaveTheirOwnCeilings) {
  // Late 2011: the raised ceiling, unless the employee had left and was last paid before it.
  struct Leaver {
    const char* no;
    QDate terminated, lastPayment;
    const char* owaw;
  };
  const Leaver leavers[] = {
      {"L1", QDate(2011, 8, 20), QDate(2011, 8, 31), "76500"},
      {"L2", QDate(2011, 8, 20), QDate(2011, 9, 30), "79333"},
      {"L3", QDate(), QDate(2011, 8, 31), "79333"},
      {"L4", QDate(2011, 8, 20), QDate(), "79333"},
  };
  for (const Leaver& l : leavers) {
    employee(l.no,
             {{q("TERMINATION_DATE"), l.terminated}, {q("LAST_PAYMENT_DATE"), l.lastPayment}});
    ytd(l.no, q("201108"), "E", "4000");
  }
  context.year = 2011;
  auto rows = byEmployee();
  for (const Leaver& l : leavers) EXPECT_EQ(rows[q(l.no)].owaw, m(l.owaw)) << l.no;

  // Before 2004: 100000 on the OW as paid; above 72000 of OW the AW ceiling is 40 % of it; below
  // the ceiling any AW not paid on is short.
  struct Old {
    const char* no;
    const char* ow;
    const char* aw;
    const char* paid;
    const char* cpfMax;
    const char* difference;
  };
  const Old old[] = {
      {"O1", "80000", "30000", "30000", "32000", "0"},
      {"O2", "60000", "50000", "50000", "40000", "-10000"},
      {"O3", "50000", "20000", "15000", "50000", "5000"},
  };
  for (const Old& o : old) {
    employee(o.no);
    ytd(o.no, q("200306"), "E", o.ow, o.aw, o.paid);
  }
  context.year = 2003;
  rows = byEmployee();
  ASSERT_EQ(rows.size(), 3u);
  for (const Old& o : old) {
    SCOPED_TRACE(o.no);
    EXPECT_EQ(rows[q(o.no)].owaw, m("100000"));
    EXPECT_EQ(rows[q(o.no)].cpfMax, m(o.cpfMax));
    EXPECT_EQ(rows[q(o.no)].awDifference, m(o.difference));
  }
}

TEST_P(CpfCeilings, RowsAreTheUsersEmployeesWithWagesInTheYear) {
  employee("E3");
  employee("E1", {{q("HIDE_WAGE"), q("T")}});
  employee("E2");
  employee("NOYTD");
  employee("OTHER", {}, "CLERK");
  employee("LASTYEAR");
  for (const char* no : {"E3", "E1", "E2", "OTHER"}) ytd(no, q("201405"), "E", "1000");
  ytd("LASTYEAR", q("201312"), "E", "1000");
  ytd("LASTYEAR", q("201501"), "E", "1000");
  // Several runs of one month are one month.
  ytd("E2", q("201405"), "B", "0", "500", "500");

  const qint64 before = db.statementCount();
  auto rows = cpfVariances(db, context);
  const qint64 forAll = db.statementCount() - before;
  ASSERT_TRUE(rows.ok()) << rows.message().toStdString();
  QStringList numbers;
  for (const CpfVariance& v : *rows) numbers << v.empNo;
  EXPECT_EQ(numbers, (QStringList{"E1", "E2", "E3"}));
  EXPECT_EQ(rows->at(1).aw, m("500"));

  // One employee: the same reading, narrowed; none for those without a row of the user's.
  const qint64 start = db.statementCount();
  EXPECT_EQ(one("E2").paid, m("500"));
  EXPECT_EQ(db.statementCount() - start, forAll);
  for (const char* no : {"NOYTD", "OTHER", "LASTYEAR", "NOBODY"}) {
    auto none = cpfVarianceOf(db, context, q(no));
    ASSERT_TRUE(none.ok()) << none.message().toStdString();
    EXPECT_FALSE(none->has_value()) << no;
  }
  EXPECT_TRUE(cpfVarianceOf(db, context, q("E3  "))->has_value());

  // The hide-wage right and the selection in force narrow the list.
  context.rights.hideWage = q("T");
  auto notE3 = query::Condition::compare(q("EMPLOYEE"), q("EMP_NO"), query::Op::Ne, q("E3"));
  ASSERT_TRUE(notE3.ok());
  context.selectionCondition = *notE3;
  rows = cpfVariances(db, context);
  ASSERT_TRUE(rows.ok());
  ASSERT_EQ(rows->size(), 1u);
  EXPECT_EQ(rows->front().empNo, q("E2"));
}

TEST_P(CpfCeilings, AFailedReadIsReported) {
  employee("E1");
  ytd("E1", q("201405"), "E", "1000");
  ASSERT_TRUE(db.execDdl(QStringLiteral("DROP TABLE ytdempl")).ok());
  auto rows = cpfVariances(db, context);
  ASSERT_FALSE(rows.ok());
  EXPECT_FALSE(rows.message().isEmpty());
  EXPECT_FALSE(cpfVarianceOf(db, context, q("E1")).ok());
}

INSTANTIATE_TEST_SUITE_P(Engines, CpfCeilings, testing::ValuesIn(ye::test::engines()),
                         ye::test::engineName);

}  // namespace
