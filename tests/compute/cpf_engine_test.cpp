// The CPF contribution engine on small payrolls: the ceiling on OW, the cycle split, the
// voluntary part, the mid-month rule, a month paid only in a bonus run, AW paid late, the bonus
// fields, the warnings in MEMO, and that a call writes all or nothing and can be repeated.

#include "compute/cpf_engine.h"
#include "data/table_io.h"
#include "support/fixtures.h"
#include "support/recording_prompter.h"
#include "support/test_db.h"

#include <gtest/gtest.h>

using namespace ye;
using namespace ye::compute;
using ye::data::Engine;
using ye::test::count;

namespace {

// Runs the contribution engine on a scratch database of each supported engine and checks the rows
// it leaves behind. A test stores an employee, the payroll's rows of a run and the matching
// YTDEMPL row through the fixture's helpers, calls run or runOk for one period and cycle, and
// reads the outcome back from YTDEMPL, EMPBONUS, MEMO or P_HTRX. SetUp has to store rates,
// parameters, calendar and allowance codes first, because the engine reads its setup from the same
// database. Throughout, employee contributions are negative and employer contributions positive,
// so an employee paying more has a smaller number.
Money dollars(std::int64_t d) { return Money::fromDollars(d); }
QString q(const char* text) { return QString::fromLatin1(text); }

// The month's split as the engine writes it: OW/AW parts of the employee and the employer.
struct Split {
  Money owEe, awEe, owEr, awEr;
  // All four parts are compared, so a test also fails when money moves between OW and AW while the
  // totals stay right.
  bool operator==(const Split&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Split.
// Without it a failed comparison would print the raw bytes of the struct instead of the amounts.
void PrintTo(const Split& s, std::ostream* os) {
  *os << "{ow ee " << s.owEe << ", aw ee " << s.awEe << ", ow er " << s.owEr << ", aw er " << s.awEr
      << "}";
}

// Every test gets its own fixture object and with it a new scratch company, so rows do not leak
// from one test to another. Inside a test they do stay, which is why tests that loop over cases
// delete or rename their employees.
class CpfEngineTest : public testing::TestWithParam<Engine> {
 protected:
  // The company is created first because db(), and so every putRow below, goes through m_company.
  void SetUp() override {
    m_company = std::make_unique<test::ScratchCompany>(GetParam());
    for (auto& [table, row] : standardRates2014()) putRow(table, row.toColumns());
    // A scheme with the rates of the worked example: employer 17 %, employee 20 %.
    for (auto& [table, row] : standardRates2014()) {
      // Every S row is copied, for all its age bands and both year keys, so a COW employee finds a
      // row wherever an S employee does. The second call of standardRates2014 returns new rows, so
      // the changes here do not touch the S rows already stored.
      if (row.category != QLatin1String("S")) continue;
      row.category = q("COW");
      // One unit is a ten-thousandth, so 1700 units are 0.17. Index i holds the rate of band i +
      // 1: bands 1, 2, 4 and, through s5ErOw, 5 get the new employer rate, while erRate[2] for
      // band 3 stays as copied. Employee rates are not changed.
      row.s5ErOw = row.erRate[0] = row.erRate[1] = row.erRate[3] = Money::fromUnits(1700);
      putRow(table, row.toColumns());
    }
    putRow(q("PAYPARA1"),
           {{q("YEAR"), q("2014")}, {q("DEDUCT_MID_CPF"), q("F")}, {q("RESTDAY_FUND"), q("O")}});
    // CpfEngine::create refuses a year without this row; MissingSetupIsReported deletes it to show
    // that.
    putRow(q("IR8APARA"), {{q("YEAR"), q("2014")}, {q("PAID_1997_1998"), q("F")}});
    for (int m = 1; m <= 12; ++m) {
      const QDate start(2014, m, 1);
      // The period is the year and a two-digit month, as in "201403". The middle date is the 15th,
      // and the end is the day before the next month begins, so February 2014 ends on the 28th
      // without a table of month lengths. The mid-month test depends on the 15th lying between its
      // two termination dates.
      putRow(q("PGRP_TRX"), {{q("PAY_GROUP"), q("STD")},
                             {q("YEAR"), 2014},
                             {q("PERIOD"), QStringLiteral("2014%1").arg(m, 2, 10, QChar(u'0'))},
                             {q("START_DATE"), start},
                             {q("MID_DATE"), start.addDays(14)},
                             {q("END_DATE"), start.addMonths(1).addDays(-1)}});
    }
    // AWS, BONUS and BONUSP are the codes the tests post as additional wages, and all three carry
    // fund A. A line with a new code needs an entry here as well.
    const std::pair<const char*, const char*> codes[] = {
        {"AWS", "A"}, {"BONUS", "A"}, {"BONUSP", "A"}, {"TRANS", "O"}, {"MEAL", "N"}};
    for (auto [code, fund] : codes)
      putRow(q("ALLOWNCE"),
             {{q("ALLOW_CODE"), q(code)}, {q("YEAR"), q("2014")}, {q("IS_FUND"), q(fund)}});
  }

  data::Database& db() { return m_company->db(); }

  // The ASSERT leaves only this helper, not the calling test. A failed insert marks the test as
  // failed but the test runs on, so the first message reported is the one to read.
  void putRow(const QString& table, const QVariantMap& values) {
    Status s = data::insertRow(db(), table, values);
    ASSERT_TRUE(s.ok()) << table.toStdString() << ": " << s.message().toStdString();
  }
  // CLASS1 is the class that maps to rate category S, so by default an employee gets the standard
  // rates. Values passed in win over the defaults, which are added only where the key is absent.
  void employee(const QString& no, QVariantMap values = {}) {
    if (!values.contains(q("FUND_LEVY"))) values.insert(q("FUND_LEVY"), q("CLASS1"));
    if (!values.contains(q("PAY_GROUP"))) values.insert(q("PAY_GROUP"), q("STD"));
    test::putEmployee(db(), no, values);
  }
  // The payroll's row of a run and its YTDEMPL row.
  void pay(const QString& emp, const QString& period, const char* cycle, Money basic, Money ee,
           Money er) {
    // CPF_WAGE gets no real wage here, only 1 when either contribution is not zero and 0
    // otherwise. StatementsOfACallDoNotGrowWithItsEmployees relies on that to see the engine
    // replace the 1 by 2000.
    putRow(q("P_HTRX"), {{q("EMPCODE"), emp},
                         {q("PERIOD"), period},
                         {q("CYCLE"), q(cycle)},
                         {q("BASIC"), basic.toDouble()},
                         {q("CPFEMPEE"), ee.toDouble()},
                         {q("CPFEMPER"), er.toDouble()},
                         {q("CPF_WAGE"), (ee.isZero() && er.isZero() ? 0.0 : 1.0)}});
  }
  void ytd(const QString& emp, const QString& period, const char* cycle, Money ow, Money aw,
           Money ee, Money er, Money awPaid, QVariantMap more = {}) {
    // These inserts come after the caller's values and replace equal keys, so "more" can add
    // columns, such as a stale OWCPFEMPEE, but cannot override the ones written here.
    more.insert(q("EMPCODE"), emp);
    more.insert(q("PERIOD"), period);
    more.insert(q("CYCLE"), q(cycle));
    more.insert(q("CPFOWWAGE"), ow.toDouble());
    more.insert(q("CPFAWWAGE"), aw.toDouble());
    more.insert(q("EMPLOYEECPF"), ee.toDouble());
    more.insert(q("EMPLOYERCPF"), er.toDouble());
    more.insert(q("ACTUAL_AW_PAID"), awPaid.toDouble());
    putRow(q("YTDEMPL"), more);
  }
  void line(const QString& emp, const QString& period, const char* cycle, const char* code,
            Money amount) {
    putRow(q("P_DTRXAW"), {{q("EMPCODE"), emp},
                           {q("PERIOD"), period},
                           {q("CYCLE"), q(cycle)},
                           {q("ALLW_DED_CODE"), q(code)},
                           {q("AMOUNT"), amount.toDouble()}});
  }

  // The lines the engine told its progress, by the last run.
  class LoggingProgress : public NullProgress {
   public:
    // The list is held by reference and has to outlive this object; run() passes the fixture's
    // member, which does.
    explicit LoggingProgress(QStringList& lines) : m_lines(lines) {}
    // One call may carry several lines. They are split so that each line becomes one entry of the
    // list, however the engine groups them.
    void log(const QString& lines) override { m_lines << lines.split(QLatin1Char('\n')); }

   private:
    QStringList& m_lines;
  };
  // Cleared at the start of run(), so it holds the lines of the latest call and not those of
  // earlier ones.
  QStringList logged;

  // Builds a new engine for every call, so nothing an engine keeps in memory can help the next
  // call; what carries over is in the database. The engine is always created for 2014, while the
  // year handed to processCycle comes from the period: "200601" passes 2006 and "201501" passes
  // 2015 to an engine made for 2014.
  Result<CycleRun> run(const QString& period, char cycle, const QStringList& employees,
                       RecalcOptions options = {}) {
    logged.clear();
    auto engine = CpfEngine::create(db(), 2014, options, prompter);
    // A failed creation comes back as an ordinary error of the run, so callers have one result to
    // check.
    if (!engine) return engine.error();
    LoggingProgress progress(logged);
    return (*engine)->processCycle(period.left(4).toInt(), period, QChar::fromLatin1(cycle),
                                   employees, progress);
  }
  void runOk(const QString& period, char cycle, const QStringList& employees,
             RecalcOptions options = {}) {
    // As in putRow, a failure here ends this helper but not the test, so the checks after it still
    // run and may fail as a consequence.
    auto r = run(period, cycle, employees, options);
    ASSERT_TRUE(r.ok()) << r.message().toStdString();
  }

  // A column name cannot be a bound parameter, so it is put into the text, while the values are
  // bound. When the row is missing the check fails and the result is minus one unit, -0.0001, an
  // amount no test expects, so the caller's comparison fails too instead of passing on a zero.
  Money field(const QString& emp, const QString& period, const char* cycle, const char* column) {
    auto row = db().selectOne(QStringLiteral("SELECT %1 FROM YTDEMPL WHERE EMPCODE = :E AND "
                                             "PERIOD = :P AND CYCLE = :C")
                                  .arg(q(column)),
                              {{q("E"), emp}, {q("P"), period}, {q("C"), q(cycle)}});
    EXPECT_TRUE(row.ok() && *row) << emp.toStdString() << " " << period.toStdString() << cycle;
    return row.ok() && *row ? (*row)->money(QString::fromLatin1(column)) : Money::fromUnits(-1);
  }
  Split split(const QString& emp, const QString& period, const char* cycle) {
    return {field(emp, period, cycle, "OWCPFEMPEE"), field(emp, period, cycle, "AWCPFEMPEE"),
            field(emp, period, cycle, "OWCPFEMPER"), field(emp, period, cycle, "AWCPFEMPER")};
  }
  // Sorted by employee, so expected lists can be written in a fixed order on both database
  // engines.
  QStringList memo() {
    QStringList out;
    auto rows = db().select(q("SELECT EMPCODE, MEMO FROM MEMO ORDER BY EMPCODE"));
    EXPECT_TRUE(rows.ok()) << rows.message().toStdString();
    if (rows.ok())
      for (const auto& r : *rows) out << r.text(u"MEMO");
    return out;
  }
  // Every YTDEMPL row as text, for comparing whole tables.
  QStringList ytdTable() {
    // The order by key matters, because without it a database may return updated rows in another
    // order and equal tables would compare as different. A null and an empty text both become an
    // empty cell.
    QStringList out;
    auto rows = db().select(q("SELECT * FROM YTDEMPL ORDER BY EMPCODE, PERIOD, CYCLE"));
    EXPECT_TRUE(rows.ok()) << rows.message().toStdString();
    if (!rows.ok()) return out;
    for (const auto& r : *rows) {
      QStringList cells;
      for (int i = 0; i < r.size(); ++i) cells << r.value(i).toString();
      out << cells.join(u'|');
    }
    return out;
  }

  // Kept by the fixture and not cleared by run(), so what was said adds up over all calls of a
  // test.
  test::RecordingPrompter prompter;

 private:
  std::unique_ptr<test::ScratchCompany> m_company;
};

// ---- Statutory amounts, split and voluntary part ---------------------------------------------

TEST_P(CpfEngineTest, OrdinaryWagesAboveTheCeilingAreComputedOnTheCeiling) {
  // 6000 of OW in 2014: due 1000 / 800 on 5000. The payroll took 10 more from the employee.
  employee(q("E001"));
  pay(q("E001"), q("201403"), "E", dollars(6000), dollars(-1010), dollars(800));
  ytd(q("E001"), q("201403"), "E", dollars(6000), Money(), dollars(-1010), dollars(800), Money());
  runOk(q("201403"), 'E', {q("E001")});
  // NSPDAILY takes the employee's excess with its sign, -1010 less -1000. NSPRATE takes the
  // employer's, 800 less 800. The 10 therefore shows up here and not in the split checked below.
  EXPECT_EQ(field(q("E001"), q("201403"), "E", "NSPDAILY"), dollars(-10));
  EXPECT_EQ(field(q("E001"), q("201403"), "E", "NSPRATE"), Money());
  // The month's OW above the ceiling: the OW parts are those on 5000.
  EXPECT_EQ(split(q("E001"), q("201403"), "E"),
            (Split{dollars(-1000), Money(), dollars(800), Money()}));
}

TEST_P(CpfEngineTest, SplitsBandFiveAwPaidInTheCycle) {
  // Employer 17 %, employee 20 %: 1000 of AW paid gives -200 / 170; OW parts are the rest.
  employee(q("E001"), {{q("FUND_LEVY"), q("COW")}});
  // The payroll paid exactly what is due on 5000 + 1000: 20 % is 1200 and 17 % is 1020. That is
  // why both voluntary fields are zero below. The OW parts follow as -1200 + 200 = -1000 and 1020
  // - 170 = 850.
  pay(q("E001"), q("201405"), "E", dollars(5000), dollars(-1200), dollars(1020));
  line(q("E001"), q("201405"), "E", "AWS", dollars(1000));
  ytd(q("E001"), q("201405"), "E", dollars(5000), dollars(1000), dollars(-1200), dollars(1020),
      dollars(1000));
  runOk(q("201405"), 'E', {q("E001")});
  EXPECT_EQ(split(q("E001"), q("201405"), "E"),
            (Split{dollars(-1000), dollars(-200), dollars(850), dollars(170)}));
  EXPECT_EQ(field(q("E001"), q("201405"), "E", "NSPRATE"), Money());
  EXPECT_EQ(field(q("E001"), q("201405"), "E", "NSPDAILY"), Money());
}

TEST_P(CpfEngineTest, VoluntaryPartIsWhatWasPaidAboveTheDueAmountsButNotOneDollar) {
  // 3000 of OW is due 600 / 480.
  struct Case {
    // All four are whole dollars. The extras are amounts paid above the due ones and are positive
    // for both sides, while nspDaily is the stored value and so negative for the employee.
    int erExtra, eeExtra, nspRate, nspDaily;
  };
  // Ten dollars above the due amount count on either side; exactly one dollar counts as nothing.
  // Five dollars too little from the employer also gives 0, so an underpayment does not become a
  // negative voluntary part.
  const Case cases[] = {{10, 0, 10, 0}, {1, 0, 0, 0}, {0, 10, 0, -10}, {0, 1, 0, 0}, {-5, 0, 0, 0}};
  int n = 0;
  for (const Case& c : cases) {
    // Employees are numbered in the order of the cases, E001 for the first. The loop that checks
    // the results resets n and rebuilds the same codes, so both loops have to walk the cases in
    // the same order.
    const QString emp = QStringLiteral("E%1").arg(++n, 3, 10, QChar(u'0'));
    employee(emp);
    pay(emp, q("201402"), "E", dollars(3000), dollars(-600 - c.eeExtra), dollars(480 + c.erExtra));
    ytd(emp, q("201402"), "E", dollars(3000), Money(), dollars(-600 - c.eeExtra),
        dollars(480 + c.erExtra), Money());
  }
  // All five go through one call, so the test would also notice one employee's amounts ending up
  // with another.
  runOk(q("201402"), 'E', {q("E001"), q("E002"), q("E003"), q("E004"), q("E005")});
  n = 0;
  for (const Case& c : cases) {
    const QString emp = QStringLiteral("E%1").arg(++n, 3, 10, QChar(u'0'));
    EXPECT_EQ(field(emp, q("201402"), "E", "NSPRATE"), dollars(c.nspRate)) << n;
    EXPECT_EQ(field(emp, q("201402"), "E", "NSPDAILY"), dollars(c.nspDaily)) << n;
  }
}

// ---- Which cycles are computed -------------------------------------------------------------

TEST_P(CpfEngineTest, MidMonthCycleIsComputedOnlyWhenDeductedOrTerminatedInTheFirstHalf) {
  struct Case {
    const char* deduct;
    QDate terminated;
    bool computed;
  };
  // The middle date of March is the 15th. Leaving on the 10th makes the mid-month run the
  // employee's last and it is computed although the parameter is F; leaving on the 20th does not.
  // An empty date is an employee who stays.
  const Case cases[] = {{"F", {}, false},
                        {"T", {}, true},
                        {"F", QDate(2014, 3, 10), true},
                        {"F", QDate(2014, 3, 20), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.deduct << " " << c.terminated.toString().toStdString());
    // The cases share one database and one employee code, so the rows of the case before have to
    // go first.
    ASSERT_TRUE(db().exec(q("DELETE FROM EMPLOYEE")).ok());
    ASSERT_TRUE(db().exec(q("DELETE FROM P_HTRX")).ok());
    ASSERT_TRUE(db().exec(q("DELETE FROM YTDEMPL")).ok());
    ASSERT_TRUE(
        db().exec(q("UPDATE PAYPARA1 SET DEDUCT_MID_CPF = :D"), {{q("D"), q(c.deduct)}}).ok());
    employee(q("E001"), {{q("TERMINATION_DATE"), c.terminated}});
    pay(q("E001"), q("201403"), "M", dollars(2000), dollars(-400), dollars(320));
    // 123 stands in the split column as a marker. A skipped cycle has to leave it there, and a
    // computed one replaces it with -400, which is 20 % of 2000.
    ytd(q("E001"), q("201403"), "M", dollars(2000), Money(), dollars(-400), dollars(320), Money(),
        {{q("OWCPFEMPEE"), 123.0}});
    auto r = run(q("201403"), 'M', {q("E001")});
    ASSERT_TRUE(r.ok()) << r.message().toStdString();
    // A skipped mid-month cycle still counts its employee and logs the same line, so neither tells
    // whether anything was computed. Only the stored amount does.
    EXPECT_EQ(r->employees, 1);
    EXPECT_EQ(logged, QStringList{q("Employee Code [E001 ]  ok!")});
    EXPECT_EQ(field(q("E001"), q("201403"), "M", "OWCPFEMPEE"),
              c.computed ? dollars(-400) : dollars(123));
  }
}

// The month has no main run, so the bonus row itself must take the split. The wages are 2000 of AW
// and no OW, which puts all of the 400 / 320 into the AW parts. The row count shows that no extra
// row was added for the month.
TEST_P(CpfEngineTest, MonthPaidOnlyInABonusRunGetsItsSplitOnTheBonusRow) {
  employee(q("E001"));
  pay(q("E001"), q("201406"), "B", Money(), dollars(-400), dollars(320));
  line(q("E001"), q("201406"), "B", "BONUS", dollars(2000));
  ytd(q("E001"), q("201406"), "B", Money(), dollars(2000), dollars(-400), dollars(320),
      dollars(2000));
  runOk(q("201406"), 'B', {q("E001")});
  EXPECT_EQ(count(db(), q("SELECT COUNT(*) FROM YTDEMPL")), 1);
  EXPECT_EQ(split(q("E001"), q("201406"), "B"),
            (Split{Money(), dollars(-400), Money(), dollars(320)}));
}

TEST_P(CpfEngineTest, AwPaidLateIsTracedToEarlierMonthsAndIsNotVoluntary) {
  // The employee left in March; March paid CPF on 1000 of AW that January had not paid on.
  // Without January's open AW the extra 200 / 160 would be voluntary.
  for (bool januaryOpen : {true, false}) {
    SCOPED_TRACE(januaryOpen);
    ASSERT_TRUE(db().exec(q("DELETE FROM EMPLOYEE")).ok());
    ASSERT_TRUE(db().exec(q("DELETE FROM P_HTRX")).ok());
    ASSERT_TRUE(db().exec(q("DELETE FROM YTDEMPL")).ok());
    employee(q("E001"), {{q("TERMINATION_DATE"), QDate(2014, 3, 31)}});
    // January's contributions are those on 3000 of OW alone, and its ACTUAL_AW_PAID is zero. With
    // 1000 in CPFAWWAGE that amount is still open for a later month; with zero nothing is.
    ytd(q("E001"), q("201401"), "E", dollars(3000), januaryOpen ? dollars(1000) : Money(),
        dollars(-600), dollars(480), Money());
    // March pays 800 / 640, the amounts due on 4000, while its OW is 3000 with 600 / 480 due. The
    // 1000 in ACTUAL_AW_PAID has no AW of March behind it, so the engine must look to earlier
    // months to explain it.
    pay(q("E001"), q("201403"), "E", dollars(3000), dollars(-800), dollars(640));
    ytd(q("E001"), q("201403"), "E", dollars(3000), Money(), dollars(-800), dollars(640),
        dollars(1000));
    runOk(q("201403"), 'E', {q("E001")});
    EXPECT_EQ(field(q("E001"), q("201403"), "E", "NSPRATE"), januaryOpen ? Money() : dollars(160));
    EXPECT_EQ(field(q("E001"), q("201403"), "E", "NSPDAILY"),
              januaryOpen ? Money() : dollars(-200));
  }
}

// ---- Bonus --------------------------------------------------------------------------------

TEST_P(CpfEngineTest, BonusCodeInTheIncomeYearFillsTheBonusFieldsAndItsVoluntaryPart) {
  // 3000 basic + 1000 BONUSP: due 800 / 640, of which 200 / 160 on the bonus. With 10 % / 5 %
  // voluntary rates the payroll paid 400 / 200 more; the bonus's own voluntary part (100 of the
  // employer's, 50 of the employee's) is taken out.
  employee(q("E001"), {{q("ER_VOLNTRY_FUND"), 10.0}, {q("EE_VOLNTRY_FUND"), 5.0}});
  // The voluntary rates stand both with the employee and in EMPVOL for the period. Without this
  // row the engine would write a warning, and the check for an empty memo at the end would fail.
  putRow(q("EMPVOL"), {{q("EMP_NO"), q("E001")},
                       {q("PERIOD"), q("201406")},
                       {q("ER_VOL"), 10.0},
                       {q("EE_VOL"), 5.0}});
  pay(q("E001"), q("201406"), "E", dollars(3000), dollars(-1000), dollars(1040));
  line(q("E001"), q("201406"), "E", "BONUSP", dollars(1000));
  ytd(q("E001"), q("201406"), "E", dollars(3000), dollars(1000), dollars(-1000), dollars(1040),
      dollars(1000));
  runOk(q("201406"), 'E', {q("E001")});
  EXPECT_EQ(field(q("E001"), q("201406"), "E", "BONUSP"), dollars(1000));
  EXPECT_EQ(field(q("E001"), q("201406"), "E", "BONUSPEE"), dollars(-200));
  // The employer paid 1040 against 640 due, 400 above; less 10 % of the 1000 bonus that leaves
  // 300. The employee paid 1000 against 800, 200 above; less 5 % of the bonus that leaves 150,
  // stored as -150.
  EXPECT_EQ(field(q("E001"), q("201406"), "E", "NSPRATE"), dollars(300));
  EXPECT_EQ(field(q("E001"), q("201406"), "E", "NSPDAILY"), dollars(-150));
  auto bonus =
      db().selectOne(q("SELECT BONUS, BONUSP FROM EMPBONUS WHERE EMPCODE = 'E001' AND "
                       "PERIOD = '201406' AND CYCLE = 'E'"));
  ASSERT_TRUE(bonus.ok() && *bonus);
  EXPECT_EQ((*bonus)->money(u"BONUS"), dollars(1000));
  // BONUSP is a text flag in EMPBONUS but an amount in YTDEMPL, where it was read as 1000 above.
  EXPECT_EQ((*bonus)->text(u"BONUSP"), q("T"));
  EXPECT_TRUE(memo().isEmpty());
}

// ---- Warnings -----------------------------------------------------------------------------

TEST_P(CpfEngineTest, MemoKeepsTheFirstWarningOfEachEmployee) {
  // E001 has an employer rate and no EMPVOL row; E002 is a plain citizen with an employee rate
  // only, which needs no EMPVOL row; E003 has its row.
  employee(q("E001"), {{q("ER_VOLNTRY_FUND"), 5.0}});
  employee(q("E002"), {{q("EE_VOLNTRY_FUND"), 5.0}});
  employee(q("E003"), {{q("ER_VOLNTRY_FUND"), 5.0}});
  putRow(q("EMPVOL"), {{q("EMP_NO"), q("E003")}, {q("PERIOD"), q("201402")}, {q("ER_VOL"), 5.0}});
  for (const char* emp : {"E001", "E002", "E003"}) {
    pay(q(emp), q("201402"), "E", dollars(3000), dollars(-600), dollars(480));
    ytd(q(emp), q("201402"), "E", dollars(3000), Money(), dollars(-600), dollars(480), Money());
    // These rows belong to a period the engine does not recalculate. They have no YTDEMPL row,
    // because the second call is only there to cause a warning for each employee.
    pay(q(emp), q("200601"), "E", dollars(3000), dollars(-600), dollars(480));
  }
  runOk(q("201402"), 'E', {q("E001"), q("E002"), q("E003")});
  // All three now get the warning about the old period, but E001 already has one from the first
  // call and keeps it. The order of the two calls is what makes this visible.
  runOk(q("200601"), 'E', {q("E001"), q("E002"), q("E003")});
  EXPECT_EQ(memo(), (QStringList{
                        q("Warning !,Employee : E001 Voluntary not defined !"),
                        q("Period : 200601. Periods before July 2007 are not recalculated "
                          "!,Employee : E002 !"),
                        q("Period : 200601. Periods before July 2007 are not recalculated "
                          "!,Employee : E003 !"),
                    }));
}

// The call succeeds and counts the employee, yet changes nothing in YTDEMPL and leaves only a
// warning. The stored NSPRATE of 7 is there to be seen: comparing the whole table would show it
// being overwritten or reset.
TEST_P(CpfEngineTest, PeriodsBeforeJuly2007AreNotComputed) {
  employee(q("E001"));
  pay(q("E001"), q("200601"), "E", dollars(3000), dollars(-600), dollars(490));
  ytd(q("E001"), q("200601"), "E", dollars(3000), Money(), dollars(-600), dollars(490), Money(),
      {{q("NSPRATE"), 7.0}});
  const QStringList before = ytdTable();
  auto r = run(q("200601"), 'E', {q("E001")});
  ASSERT_TRUE(r.ok()) << r.message().toStdString();
  EXPECT_EQ(r->employees, 1);
  EXPECT_EQ(ytdTable(), before);
  EXPECT_EQ(memo(), QStringList{q("Period : 200601. Periods before July 2007 are not recalculated "
                                  "!,Employee : E001 !")});
}

// Missing setup for a period is told through the prompter and does not stop the run, while missing
// parameters of the engine's own year stop it from being created.
TEST_P(CpfEngineTest, MissingSetupIsReported) {
  // SetUp stores parameters and calendar for 2014 only, so a period of 2015 finds neither.
  employee(q("E001"), {{q("PAY_GROUP"), q("NIGHT")}});
  pay(q("E001"), q("201501"), "E", dollars(3000), dollars(-600), dollars(480));
  runOk(q("201501"), 'E', {q("E001")});
  // The second call repeats both messages, since a new engine does not know what an earlier one
  // has said.
  runOk(q("201501"), 'E', {q("E001")});
  EXPECT_EQ(prompter.said, (QStringList{q("Database Year not defined yet!  [Year] 2015"),
                                        q("Employee#E001 Warning , Pay Group STD not defined !"),
                                        q("Database Year not defined yet!  [Year] 2015"),
                                        q("Employee#E001 Warning , Pay Group STD not defined !")}));

  ASSERT_TRUE(db().exec(q("DELETE FROM IR8APARA")).ok());
  auto engine = CpfEngine::create(db(), 2014, {}, prompter);
  ASSERT_FALSE(engine.ok());
  EXPECT_EQ(engine.message(), q("2014 Parameters not defined !\n\nYou never define parameter on "
                                "year: 2014\nClose this window and go to Parameter menu first!"));
}

// ---- All or nothing, and again -------------------------------------------------------------

TEST_P(CpfEngineTest, FailedCallWritesNothing) {
  for (const char* emp : {"E001", "E002"}) {
    // Voluntary rates without an EMPVOL row make the engine want to write a warning, so the empty
    // MEMO table below proves that warnings are undone together with the rows.
    employee(q(emp), {{q("EE_VOLNTRY_FUND"), 5.0}, {q("ER_VOLNTRY_FUND"), 5.0}});
    pay(q(emp), q("201402"), "E", dollars(3000), dollars(-610), dollars(490));
    ytd(q(emp), q("201402"), "E", dollars(3000), Money(), dollars(-610), dollars(490), Money());
  }
  // The second employee's row cannot be written.
  if (GetParam() == Engine::Sqlite) {
    ASSERT_TRUE(db().execDdl(q("CREATE TRIGGER boom BEFORE UPDATE ON ytdempl WHEN "
                               "NEW.empcode = 'E002' BEGIN SELECT RAISE(ABORT, 'boom'); END"))
                    .ok());
  } else {
    // RETURN NEW is needed for the rows that pass: a BEFORE trigger that returned null would
    // silently skip the update, and the test would no longer show that E001's change is rolled
    // back.
    ASSERT_TRUE(db().execDdl(q("CREATE FUNCTION boom() RETURNS trigger AS $$ BEGIN IF "
                               "NEW.empcode = 'E002' THEN RAISE EXCEPTION 'boom'; END IF; "
                               "RETURN NEW; END $$ LANGUAGE plpgsql"))
                    .ok());
    ASSERT_TRUE(db().execDdl(q("CREATE TRIGGER boom BEFORE UPDATE ON ytdempl FOR EACH ROW "
                               "EXECUTE FUNCTION boom()"))
                    .ok());
  }
  const QStringList before = ytdTable();
  auto r = run(q("201402"), 'E', {q("E001"), q("E002")});
  ASSERT_FALSE(r.ok());
  EXPECT_TRUE(r.message().contains(q("boom"))) << r.message().toStdString();
  // E001 paid 10 above the due amounts on both sides and so has fields to change, but the table
  // has to be as before for both employees.
  EXPECT_EQ(ytdTable(), before);
  EXPECT_EQ(count(db(), q("SELECT COUNT(*) FROM MEMO")), 0);
  // A transaction left open would swallow or block the next call on this connection.
  EXPECT_FALSE(db().inTransaction());
}

// Every kind of write at once: a bonus run's row updated, a stale "E" row deleted, the month's
// main row (of the weekly cycle "1") inserted, a stored bonus record replaced, a warning, and
// the paid CPF wage rewritten. Six employees or thirty, the call sends as many statements.
TEST_P(CpfEngineTest, StatementsOfACallDoNotGrowWithItsEmployees) {
  // Stores the rows for a group of employees, makes one call for them and returns how many
  // statements that call sent. The prefix keeps the groups apart, since both live in the same
  // database.
  auto statements = [&](const char* prefix, const QString& period, int employees) {
    QStringList names;
    for (int i = 1; i <= employees; ++i) {
      const QString emp = QStringLiteral("%1%2").arg(q(prefix)).arg(i, 3, 10, QChar(u'0'));
      names << emp;
      employee(emp, {{q("ER_VOLNTRY_FUND"), 5.0}});  // no EMPVOL row: a warning
      pay(emp, period, "B", Money(), dollars(-400), dollars(320));
      line(emp, period, "B", "BONUSP", dollars(2000));
      ytd(emp, period, "B", Money(), dollars(2000), dollars(-400), dollars(320), dollars(2000));
      // This "E" row has no payroll row of cycle "E" behind it, which makes it stale. The row
      // below is the opposite case: the payroll has cycle "1" but YTDEMPL does not, so the engine
      // has to insert it.
      ytd(emp, period, "E", dollars(10), Money(), Money(), Money(), Money());
      pay(emp, period, "1", dollars(700), Money(), Money());
      putRow(q("EMPBONUS"),
             {{q("EMPCODE"), emp}, {q("PERIOD"), period}, {q("CYCLE"), q("B")}, {q("BONUS"), 1.0}});
    }
    // Taken after the rows are stored and read again before the checks, so the difference covers
    // the engine's call alone, including its creation.
    const qint64 before = db().statementCount();
    runOk(period, 'B', names, RecalcOptions{true, false, false});
    const qint64 sent = db().statementCount() - before;
    const data::Params p{{q("P"), period}, {q("L"), q(prefix) + q("%")}};
    // Every kind of write is checked to have happened once for each employee; otherwise a call
    // that skipped work could pass with a small, constant count.
    EXPECT_EQ(count(db(), q("SELECT COUNT(*) FROM MEMO WHERE EMPCODE LIKE :L"), p), employees);
    EXPECT_EQ(count(db(),
                    q("SELECT COUNT(*) FROM YTDEMPL WHERE PERIOD = :P AND CYCLE = '1' AND "
                      "EMPCODE LIKE :L"),
                    p),
              employees);
    EXPECT_EQ(count(db(),
                    q("SELECT COUNT(*) FROM YTDEMPL WHERE PERIOD = :P AND CYCLE = 'E' AND "
                      "EMPCODE LIKE :L"),
                    p),
              0);
    EXPECT_EQ(count(db(),
                    q("SELECT COUNT(*) FROM EMPBONUS WHERE PERIOD = :P AND BONUS = 2000 AND "
                      "EMPCODE LIKE :L"),
                    p),
              employees);
    EXPECT_EQ(count(db(),
                    q("SELECT COUNT(*) FROM P_HTRX WHERE PERIOD = :P AND CPF_WAGE = 2000 AND "
                      "EMPCODE LIKE :L"),
                    p),
              employees);
    return sent;
  };
  // A single statement sent per employee would make the second call 24 statements longer than the
  // first.
  const qint64 few = statements("A", q("201403"), 6);
  EXPECT_EQ(statements("B", q("201404"), 30), few);
}

// The engine reads the same YTDEMPL rows it writes, so a result that fed back into the next
// calculation would drift from run to run. The data covers both rate schemes, a month with a main
// and a bonus run, and a month with AW in its main run.
TEST_P(CpfEngineTest, RerunGivesTheSameRows) {
  employee(q("E001"), {{q("ER_VOLNTRY_FUND"), 10.0}});
  employee(q("E002"), {{q("FUND_LEVY"), q("COW")}});
  for (const char* emp : {"E001", "E002"}) {
    // 900 from the employer is above what is due on 5000 in both schemes: 800 at 16 % for E001 and
    // 850 at 17 % for E002. Voluntary amounts are therefore in play when the calls are repeated.
    pay(q(emp), q("201401"), "E", dollars(5000), dollars(-1000), dollars(900));
    ytd(q(emp), q("201401"), "E", dollars(5000), Money(), dollars(-1000), dollars(900), Money());
    pay(q(emp), q("201401"), "B", Money(), dollars(-200), dollars(180));
    line(q(emp), q("201401"), "B", "BONUSP", dollars(1000));
    ytd(q(emp), q("201401"), "B", Money(), dollars(1000), dollars(-200), dollars(180),
        dollars(1000));
    pay(q(emp), q("201402"), "E", dollars(3000), dollars(-600), dollars(480));
    line(q(emp), q("201402"), "E", "AWS", dollars(500));
    ytd(q(emp), q("201402"), "E", dollars(3000), dollars(500), dollars(-700), dollars(560),
        dollars(500));
  }
  const QStringList initial = ytdTable();
  const RecalcOptions options{true, true, false};
  auto runAll = [&] {
    const std::pair<const char*, char> calls[] = {
        {"201401", 'E'}, {"201401", 'B'}, {"201402", 'E'}};
    // January's main run comes before its bonus run and February last, the order in which a
    // payroll would go.
    for (auto [period, cycle] : calls) runOk(q(period), cycle, {q("E001"), q("E002")}, options);
  };
  runAll();
  const QStringList first = ytdTable();
  // Without this the test would also pass if the calls did nothing at all.
  EXPECT_NE(first, initial);
  runAll();
  EXPECT_EQ(ytdTable(), first);
}

// The tests above are only patterns until this line creates them, once for each engine that
// engines() returns. The last argument puts the engine's name into the test name, so a failure
// tells which database it came from.
INSTANTIATE_TEST_SUITE_P(Engines, CpfEngineTest, testing::ValuesIn(ye::test::engines()),
                         ye::test::engineName);

}  // namespace
