// The IR8A computation on small companies: where each kind of pay lands, the roundings, the
// batches, the residence, linked employees, adjustments, and what a failed or stopped run leaves.

#include "compute/ir8a.h"
#include "compute/residence.h"
#include "support/fixtures.h"
#include "support/recording_prompter.h"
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

// The parse result is dereferenced unchecked, so the text must be a well-formed amount.
Money m(const char* s) { return *Money::parse(s); }
QString q(const char* s) { return QString::fromLatin1(s); }

// A progress that asks to stop after a number of employees.
class StopAfter : public NullProgress {
 public:
  // With n = 2 the first step leaves 1 and goes on, the second leaves 0 and asks to stop, so the
  // n-th step is the one that stops the run.
  explicit StopAfter(int n) : m_left(n) {}
  bool step() override { return --m_left > 0; }

 private:
  int m_left;
};

// Each test gets a new fixture, and so its own scratch company, once for each engine it is
// instantiated with. Nothing written by one test is there for the next.
class Ir8a : public testing::TestWithParam<Engine> {
 protected:
  void SetUp() override {
    context.user = q("MASTER");
    put(db, "PAYPARA1", {{q("YEAR"), q("2014")}, {q("COMPANY"), q("TEST CO")}});
    // Both switches start off, so the supplement and the late bonus stay out of the figures until
    // a test turns them on.
    put(db, "IR8APARA",
        {{q("YEAR"), q("2014")}, {q("PAID_1997_1998"), q("F")}, {q("BONUS_PAID_1999"), q("F")}});
    // A second parameter row under another year. Statements that change or delete the parameters
    // therefore name YEAR = '2014', which leaves this row alone.
    put(db, "IR8APARA", {{q("YEAR"), q("9998")}, {q("INCLUDE2"), q("T")}});
    struct Code {
      const char *code, *tax, *bfield;
    };
    // IS_TAX decides where a line lands: here 61 goes to TRANSAMT, 6 to OTHERAMT, 1 to GROSSWAGE
    // and 2 to BONUS, while 12 goes to the appendix column named by BFIELD. MEAL, CDAC and SINDA
    // share the tax code 0, yet the two funds still reach FUNDAMT, so they are told apart by the
    // code itself.
    for (const Code& c : std::initializer_list<Code>{{"TRAN", "61", ""},
                                                     {"OTHER", "6", ""},
                                                     {"GROSS", "1", ""},
                                                     {"BONUS", "2", ""},
                                                     {"CDAC", "0", ""},
                                                     {"SINDA", "0", ""},
                                                     {"MEAL", "0", ""},
                                                     {"DRV1", "12", "DRIVER"},
                                                     {"DRV2", "12", "DRIVER"},
                                                     {"CLUB", "12", "CLUD_FEE"},
                                                     {"BONUS13", "21", ""}})
      put(db, "ALLOWNCE",
          {{q("ALLOW_CODE"), q(c.code)},
           {q("YEAR"), q("2014")},
           {q("IS_TAX"), q(c.tax)},
           {q("BFIELD"), q(c.bfield)}});
  }

  // The EMPSERV row is what puts the employee among the user's own. An employee added with
  // putEmployee alone stays outside the run.
  void employee(const char* no, QVariantMap values = {}, const char* user = "MASTER") {
    putEmployee(db, q(no), values);
    put(db, "EMPSERV", {{q("EMP_NO"), q(no)}, {q("USERID"), q(user)}});
  }
  // The employee's CPF is stored as a deduction, so tests pass it negative and expect it positive
  // in CPFEE: -600 in each of two months becomes 1200.
  void pay(const char* no, const char* period, const char* basic, const char* employeeCpf = "0") {
    put(db, "P_HTRX",
        {{q("PERIOD"), q(period)},
         {q("CYCLE"), q("E")},
         {q("EMPCODE"), q(no)},
         {q("BASIC"), q(basic)},
         {q("CPFEMPEE"), q(employeeCpf)}});
  }
  // Deductions such as the funds are passed negative here too, and come out positive in FUNDAMT.
  void line(const char* no, const char* period, const char* code, const char* amount) {
    put(db, "P_DTRXAW",
        {{q("PERIOD"), q(period)},
         {q("CYCLE"), q("E")},
         {q("EMPCODE"), q(no)},
         {q("ALLW_DED_CODE"), q(code)},
         {q("AMOUNT"), q(amount)}});
  }

  void sql(const QString& statement, const Params& params = {}) {
    auto done = db.exec(statement, params);
    // A fatal assertion in a helper leaves only the helper. The test is marked failed but carries
    // on with its next statement.
    ASSERT_TRUE(done.ok()) << done.message().toStdString();
  }

  // For runs that must succeed: a failure is recorded here and an empty result returned, so the
  // checks that follow can still be evaluated. Tests that expect a failure call computeIr8a
  // themselves.
  Ir8aRun compute(const Ir8aOptions& options = {}, Progress* progress = nullptr) {
    NullProgress none;
    auto run = computeIr8a(db, context, options, prompter, progress ? *progress : none);
    EXPECT_TRUE(run.ok()) << run.message().toStdString();
    return run.ok() ? *run : Ir8aRun{};
  }
  // A column of the user's row, or nothing when there is no row.
  std::optional<Money> amount(const char* no, const char* column, const char* type = "C",
                              const char* user = "MASTER") {
    // A column name cannot be a bound parameter, so it is put into the text of the statement,
    // while the values are bound.
    auto r = db.selectOne(QStringLiteral("SELECT %1 FROM IR8AR WHERE USERID = :U AND EMPCODE = "
                                         ":E AND TYPE = :T")
                              .arg(q(column)),
                          {{q("U"), q(user)}, {q("E"), q(no)}, {q("T"), q(type)}});
    EXPECT_TRUE(r.ok()) << r.message().toStdString();
    // No row and a row holding zero are different answers: the first gives nullopt, the second a
    // Money of zero. Tests use this to tell a dropped employee from one without that kind of pay.
    if (!r.ok() || !*r) return std::nullopt;
    return (*r)->money(QString::fromLatin1(column));
  }
  // A failed query, a missing row and an empty column all give an empty string here. A check for
  // an empty flag therefore needs another check showing that the row exists.
  QString text(const char* no, const char* column, const char* type = "C") {
    auto r = db.selectOne(QStringLiteral("SELECT %1 FROM IR8AR WHERE USERID = 'MASTER' AND "
                                         "EMPCODE = :E AND TYPE = :T")
                              .arg(q(column)),
                          {{q("E"), q(no)}, {q("T"), q(type)}});
    return r.ok() && *r ? (*r)->text(QString::fromLatin1(column)) : QString();
  }
  Money appendix(const char* no, const char* column, const char* recId = "O") {
    // The appendix has column names such as AV/RENT_EMPLOYER, which are not plain identifiers, so
    // the name is quoted. The alias V lets the value be read back without repeating it.
    auto r = db.selectOne(QStringLiteral("SELECT %1 AS V FROM IRDX8A WHERE EMPCODE = :E AND "
                                         "YEAR = '2014' AND REC_ID = :R")
                              .arg(Dialect::quote(column)),
                          {{q("E"), q(no)}, {q("R"), q(recId)}});
    EXPECT_TRUE(r.ok() && *r) << no << " " << column;
    return r.ok() && *r ? (*r)->money(u"V") : Money();
  }
  // Counts the user's rows of every TYPE, so an employee with both a C and an L row would count
  // twice.
  qint64 rows(const char* user = "MASTER") {
    return count(db, q("SELECT COUNT(*) FROM IR8AR WHERE USERID = :U"), {{q("U"), q(user)}});
  }

  // Members are initialised in the order of declaration, so the company must stand before the
  // reference that is taken from it.
  ye::test::ScratchCompany company{GetParam()};
  Database& db = company.db();
  // SetUp fills in the user only. The year keeps its default, and the rows set up by the tests
  // rely on that being 2014.
  YearContext context;
  ye::test::RecordingPrompter prompter;
};

TEST_P(Ir8a, PayLandsInItsLinesAndEmptyRowsGo) {
  // Only untaxed codes and no pay history: no row.
  employee("E0");
  line("E0", "201403", "MEAL", "50");
  // A negative other allowance moves to the gross wage.
  employee("E1");
  pay("E1", "201401", "3000", "-600");
  pay("E1", "201402", "3000", "-600");
  line("E1", "201401", "OTHER", "-250.50");
  line("E1", "201402", "GROSS", "100.75");
  line("E1", "201402", "TRAN", "120");
  // Two benefit codes mapped to the driver: the last one's amount, not the sum.
  employee("E2");
  pay("E2", "201401", "1000");
  line("E2", "201401", "DRV1", "300");
  line("E2", "201402", "DRV2", "500");
  line("E2", "201403", "CLUB", "120");
  line("E2", "201404", "CLUB", "130");

  const Ir8aRun run = compute();
  // All three employees are computed, but E0's row ends up empty and is dropped, so kept is one
  // less than employees.
  EXPECT_EQ(run.employees, 3);
  EXPECT_EQ(run.kept, 2);
  EXPECT_FALSE(amount("E0", "GROSSWAGE").has_value());

  // 6000 + 100.75 - 250.50, cut to the dollar.
  EXPECT_EQ(amount("E1", "GROSSWAGE"), m("5850"));
  // The whole negative amount has moved to the gross wage, so none of the -250.50 may remain here
  // and be counted twice.
  EXPECT_EQ(amount("E1", "OTHERAMT"), m("0"));
  EXPECT_EQ(amount("E1", "TRANSAMT"), m("120"));
  EXPECT_EQ(amount("E1", "CPFEE"), m("1200"));
  EXPECT_EQ(text("E1", "PAIDCPF"), q("T"));
  EXPECT_EQ(text("E1", "BATCH_IND"), q("O"));
  // The total takes in the transport allowance but not the gross wage, which is why it is 120 and
  // not 5970.
  EXPECT_EQ(amount("E1", "TOTAL"), m("120"));

  EXPECT_EQ(appendix("E2", "DRIVER"), m("500"));
  // Lines of one code do add up over the months: 120 + 130 = 250. Only different codes sharing a
  // column replace each other, as DRV1 and DRV2 do.
  EXPECT_EQ(appendix("E2", "CLUD_FEE"), m("250"));
  // The driver's 500 and the club's 250, both taken from the appendix.
  EXPECT_EQ(amount("E2", "VALUEINKIND"), m("750"));
  // The flag follows the CPF deducted: E2's pay carries none, while E1's does and gives T.
  EXPECT_EQ(text("E2", "PAIDCPF"), q("F"));

  // A second run starts the benefits afresh instead of adding to them.
  compute();
  EXPECT_EQ(appendix("E2", "CLUD_FEE"), m("250"));
  EXPECT_EQ(amount("E2", "VALUEINKIND"), m("750"));
}

TEST_P(Ir8a, FundsAndDollarsRoundByTheOptions) {
  employee("E1");
  pay("E1", "201401", "1000");
  line("E1", "201401", "CDAC", "-12.30");
  line("E1", "201402", "BONUS", "1234.99");
  employee("E2");
  pay("E2", "201401", "1000");
  line("E2", "201401", "SINDA", "-3");
  line("E2", "201402", "SINDA", "-2.50");

  struct Case {
    const char* name;
    bool noRoundFunds, roundDown;
    const char *fund1, *bonus1, *fund2, *flag;
  };
  // Funds go up to the next dollar, 12.30 to 13 and 3 + 2.50 = 5.50 to 6, while other pay is cut,
  // 1234.99 to 1234. The two options are independent: keeping the cents of the bonus still rounds
  // the funds.
  for (const Case& c : {Case{"default", false, true, "13", "1234", "6", "X"},
                        Case{"funds as deducted", true, true, "12.30", "1234", "5.50", "X"},
                        Case{"cents kept", false, false, "13", "1234.99", "6", "X"}}) {
    SCOPED_TRACE(c.name);
    Ir8aOptions options;
    options.noRoundFunds = c.noRoundFunds;
    options.roundDown = c.roundDown;
    // Each case computes the same pay again under other options, so the row read below must have
    // been replaced, not added to.
    compute(options);
    EXPECT_EQ(amount("E1", "FUNDAMT"), m(c.fund1));
    EXPECT_EQ(amount("E1", "BONUS"), m(c.bonus1));
    EXPECT_EQ(amount("E2", "FUNDAMT"), m(c.fund2));
    EXPECT_EQ(text("E1", "ISCDAC"), q(c.flag));
    EXPECT_EQ(text("E2", "ISSINDA"), q(c.flag));
    // E1 paid only into CDAC, so the other fund's flag stays empty even though E2 has it set in
    // the same run.
    EXPECT_EQ(text("E1", "ISSINDA"), QString());
  }
}

TEST_P(Ir8a, GlobalZeroTurnsAmountsButFundsNegative) {
  employee("E1");
  pay("E1", "201401", "1000");
  line("E1", "201401", "CDAC", "-5");
  // E2 is served by CLERK, so a run by MASTER must not touch the row that CLERK's run writes.
  employee("E2", {}, "CLERK");
  pay("E2", "201401", "700");
  Ir8aOptions clerk;
  // The user in the context decides both whose employees are taken and under which USERID the rows
  // are stored. It is set back before the second run.
  context.user = q("CLERK");
  compute(clerk);
  context.user = q("MASTER");

  Ir8aOptions options;
  options.globalZero = true;
  compute(options);
  EXPECT_EQ(amount("E1", "GROSSWAGE"), m("-1000"));
  // Funds are the exception to the change of sign: the -5 deducted shows as 5, while the gross
  // wage turns to -1000.
  EXPECT_EQ(amount("E1", "FUNDAMT"), m("5"));
  // Other users' rows are theirs.
  EXPECT_EQ(amount("E2", "GROSSWAGE", "C", "CLERK"), m("700"));
}

TEST_P(Ir8a, ShareOptionsGrantedBefore2003CountOnlyForTheMarkedEmployees) {
  // Both employees get the same two grants, one on the last day before 2003 and one on the first
  // day of it, so only the appendix row added below can make their figures differ.
  for (const char* no : {"E1", "E2"}) {
    employee(no);
    pay(no, "201401", "1000");
    put(db, "APPD8B",
        {{q("EMP_NO"), q(no)},
         {q("YEAR"), q("2014")},
         {q("TYPE"), q("ESOP")},
         {q("DATE_SOG"), QDate(2002, 12, 31)},
         {q("GROSS_SOG"), q("800.60")}});
    put(db, "APPD8B",
        {{q("EMP_NO"), q(no)},
         {q("YEAR"), q("2014")},
         {q("TYPE"), q("ESOP")},
         {q("DATE_SOG"), QDate(2003, 1, 1)},
         {q("GROSS_SOG"), q("1000.50")}});
  }
  // ID_NOS = 'E' in the appendix is the mark. It is given to E1 alone, and E2 has no appendix row
  // when the run starts.
  put(db, "IRDX8A",
      {{q("EMPCODE"), q("E1")},
       {q("YEAR"), q("2014")},
       {q("REC_ID"), q("O")},
       {q("REC_COUNT_ID"), 1},
       {q("ID_NOS"), q("E")}});
  compute();
  EXPECT_EQ(amount("E1", "PROFIT_BEFORE_2003"), m("800"));
  EXPECT_EQ(amount("E2", "PROFIT_BEFORE_2003"), m("0"));
  for (const char* no : {"E1", "E2"}) {
    // PROFIT holds only the grant from 2003 on, 1000.50 cut to 1000, even for E1, whose 800 is
    // shown in its own column and not added here.
    EXPECT_EQ(amount(no, "PROFIT"), m("1000")) << no;
    EXPECT_EQ(amount(no, "PROFIT_AFTER_2003"), m("1000")) << no;
  }
}

TEST_P(Ir8a, BatchesSelectByTheirAdjustmentsWhichReplaceTheComputedRow) {
  for (const char* no : {"E1", "E2", "E3"}) {
    employee(no);
    pay(no, "201401", "1000");
  }
  // E1 is amended; E2's original figures are corrected.
  put(db, "IR8A_ADJ",
      {{q("IRYEAR"), q("2014")},
       {q("EMPCODE"), q("E1")},
       {q("TYPE"), q("C")},
       {q("BATCH_IND"), q("A")},
       {q("GROSSWAGE"), q("1500.70")}});
  put(db, "IR8A_ADJ",
      {{q("IRYEAR"), q("2014")},
       {q("EMPCODE"), q("E2")},
       {q("TYPE"), q("C")},
       {q("BATCH_IND"), q("O")},
       {q("GROSSWAGE"), q("2000")},
       {q("GRATUITY1"), q("300")},
       {q("GRATUITY2"), q("50")},
       {q("MOSQ"), q("2.50")}});
  // An adjustment for somebody outside the user's employees changes nothing.
  putEmployee(db, q("X9"));
  put(db, "IR8A_ADJ",
      {{q("IRYEAR"), q("2014")},
       {q("EMPCODE"), q("X9")},
       {q("TYPE"), q("C")},
       {q("BATCH_IND"), q("O")},
       {q("GROSSWAGE"), q("9999")}});

  Ir8aOptions original;
  // The original batch leaves out E1, whose adjustment belongs to batch A. E2 is taken with its O
  // adjustment, and E3 has none and comes through as computed.
  original.batch = q("O");
  Ir8aRun run = compute(original);
  EXPECT_FALSE(amount("E1", "GROSSWAGE").has_value());
  // The adjustment replaces the computed 1000. Adding to it would give 3000.
  EXPECT_EQ(amount("E2", "GROSSWAGE"), m("2000"));
  // An original row that was corrected is marked R, not O.
  EXPECT_EQ(text("E2", "BATCH_IND"), q("R"));
  // Only GRATUITY1 is carried over. The 50 in GRATUITY2 is neither added here nor found in the
  // total.
  EXPECT_EQ(amount("E2", "GRATUITYAMT"), m("300"));
  EXPECT_EQ(amount("E2", "MOSQ"), m("2.50"));
  EXPECT_EQ(amount("E2", "TOTAL"), m("300"));
  EXPECT_EQ(amount("E3", "GROSSWAGE"), m("1000"));
  EXPECT_FALSE(amount("X9", "GROSSWAGE").has_value());
  // Only E2's adjustment was applied: E1's is for the other batch and X9 is not one of the user's
  // employees.
  EXPECT_EQ(run.adjusted, 1);
  EXPECT_EQ(run.kept, 2);

  Ir8aOptions amendment;
  // In the amendment batch only employees with an A adjustment remain. The rows that the original
  // batch left for E2 and E3 must be gone afterwards.
  amendment.batch = q("A");
  run = compute(amendment);
  EXPECT_EQ(amount("E1", "GROSSWAGE"), m("1500"));
  EXPECT_EQ(text("E1", "BATCH_IND"), q("A"));
  EXPECT_FALSE(amount("E2", "GROSSWAGE").has_value());
  EXPECT_FALSE(amount("E3", "GROSSWAGE").has_value());
  EXPECT_EQ(run.kept, 1);
}

TEST_P(Ir8a, LinkedEmployeesEndInOneRow) {
  employee("E1", {{q("HIRED_DATE"), QDate(2014, 7, 1)}});
  employee("E2", {{q("HIRED_DATE"), QDate(2012, 3, 1)}});
  pay("E1", "201407", "2000", "-400");
  pay("E2", "201401", "3000", "-600");
  line("E1", "201407", "CDAC", "-1");
  // The first number's figures move to the second number's row: E2's 3000 joins E1's 2000, their
  // CPF of 600 and 400 becomes 1000, and E2's own row disappears.
  put(db, "EMPMERGE", {{q("EMP_NO1"), q("E2")}, {q("EMP_NO2"), q("E1")}});
  // A link whose second number has no row keeps the first one's figures.
  employee("E3");
  pay("E3", "201401", "800");
  put(db, "EMPMERGE", {{q("EMP_NO1"), q("E3")}, {q("EMP_NO2"), q("E9")}});

  const Ir8aRun run = compute();
  EXPECT_FALSE(amount("E2", "GROSSWAGE").has_value());
  EXPECT_EQ(amount("E1", "GROSSWAGE"), m("5000"));
  EXPECT_EQ(amount("E1", "CPFEE"), m("1000"));
  EXPECT_EQ(amount("E1", "FUNDAMT"), m("1"));
  EXPECT_EQ(amount("E3", "GROSSWAGE"), m("800"));
  // E1 with the joined figures, and E3, whose link leads nowhere.
  EXPECT_EQ(run.kept, 2);
  // A missing target is reported to the user but does not fail the run.
  EXPECT_TRUE(prompter.said.contains(ir8a_messages::noMergeTarget(q("E9"))))
      << prompter.said.join(q("|")).toStdString();
  // The link takes the hire date of its first number.
  EXPECT_EQ(count(db,
                  q("SELECT COUNT(*) FROM EMPMERGE WHERE EMP_NO1 = 'E2' AND HIRED_DATE = "
                    ":D"),
                  {{q("D"), QDate(2012, 3, 1)}}),
            1);
}

TEST_P(Ir8a, ResidenceIsComputedUnlessTheUserOverwroteIt) {
  // Switches the computation on. Without this row the appendix values would not be expected to
  // change.
  put(db, "PAYPARA", {{q("COMPUTE_RESIDENCE"), q("T")}});
  for (const char* no : {"E1", "E2"}) {
    employee(no);
    pay(no, "201401", "1000");
    // For E1 the rent value for all 365 days is 24000, full furnishing adds half of it, 12000, and
    // the employee's own 1200 comes off: 34800. The old 100 and 40 are there to be replaced,
    // except for E2, where OVERWRITE is set.
    put(db, "IRDX8A",
        {{q("EMPCODE"), q(no)},
         {q("YEAR"), q("2014")},
         {q("REC_ID"), q("O")},
         {q("REC_COUNT_ID"), 1},
         {q("AV/RENT_EMPLOYER"), q("24000")},
         {q("NO_OF_DAY"), q("365")},
         {q("NO_OF_EMP_SHARE"), 1},
         {q("FURNITURE_INDICATOR"), q("F")},
         {q("AVRENT_EMPLOYEE1"), q("1200")},
         {q("RESIDENCE_VALUE"), q("100")},
         {q("FURNITURE_VALUE"), q("40")},
         {q("OVERWRITE"), QString::fromLatin1(no) == q("E2")}});
  }
  compute();
  EXPECT_EQ(appendix("E1", "FURNITURE_VALUE"), m("12000"));
  EXPECT_EQ(appendix("E1", "RESIDENCE_VALUE"), m("34800"));
  // The residence value already contains the furniture. Adding FURNITURE_VALUE again would give
  // 46800.
  EXPECT_EQ(amount("E1", "VALUEINKIND"), m("34800"));
  EXPECT_EQ(amount("E1", "TOTAL"), m("34800"));
  EXPECT_EQ(appendix("E2", "RESIDENCE_VALUE"), m("100"));
  EXPECT_EQ(appendix("E2", "FURNITURE_VALUE"), m("40"));
  // Only the user's residence value is counted, not 140 with the furniture.
  EXPECT_EQ(amount("E2", "VALUEINKIND"), m("100"));
}

TEST_P(Ir8a, SupplementAndLateBonusGoToTheirRows) {
  sql(
      q("UPDATE IR8APARA SET PAID_1997_1998 = 'T', BONUS_PERIOD = '201401', "
        "BONUS_PAID_1999 = 'T', INCLUDE1 = 'T', INCLUDE2 = 'T' WHERE YEAR = '2014'"));
  employee("E1");
  // Each month carries 1000 of CPF, 2000 in all, which is the figure the late bonuses are then
  // taken from and added to.
  pay("E1", "201401", "5000", "-1000");
  pay("E1", "201402", "5000", "-1000");
  // The previous year's bonus paid in January, with its CPF; this year's paid next January.
  line("E1", "201401", "BONUS", "4000");
  line("E1", "201402", "BONUS", "999.99");
  // The B cycle tells which part of the CPF belongs to a bonus: 800 on the 4000 paid in January
  // 2014, and 1200 on the 6000 paid in January 2015.
  for (const auto& [period, bonus, cpf] :
       {std::tuple{"201401", "4000", "-800"}, std::tuple{"201501", "6000", "-1200"}})
    put(db, "YTDEMPL",
        {{q("EMPCODE"), q("E1")},
         {q("PERIOD"), q(period)},
         {q("CYCLE"), q("B")},
         {q("BONUSP"), q(bonus)},
         {q("BONUSPEE"), q(cpf)}});
  compute();
  // Last year's bonus goes to a row of TYPE L with its own CPF, so the C row must not hold it as
  // well.
  EXPECT_EQ(amount("E1", "BONUS", "L"), m("4000"));
  EXPECT_EQ(amount("E1", "CPFEE", "L"), m("800"));
  // February's 999.99 and the 6000 paid next January make 6999.99, cut to the dollar. The 4000 of
  // January is left out.
  EXPECT_EQ(amount("E1", "BONUS"), m("6999"));
  // 2000 paid, 800 of it on last year's bonus, plus the CPF of the bonus paid late.
  EXPECT_EQ(amount("E1", "CPFEE"), m("2400"));
}

TEST_P(Ir8a, AnUndefinedBenefitCodeFailsTheRunBeforeAnythingIsWritten) {
  employee("E1");
  pay("E1", "201401", "1000");
  compute();
  // A good run comes first, so that there is a row whose survival can be checked after the
  // failures.
  ASSERT_EQ(rows(), 1);

  // Tax code 12 makes CAR a benefit, but with no BFIELD there is no appendix column to put its
  // amount in.
  put(db, "ALLOWNCE",
      {{q("ALLOW_CODE"), q("CAR")}, {q("YEAR"), q("2014")}, {q("IS_TAX"), q("12")}});
  line("E1", "201402", "CAR", "700");
  NullProgress none;
  // Called directly, because the compute helper would record the expected failure as a failed
  // check.
  auto run = computeIr8a(db, context, {}, prompter, none);
  ASSERT_FALSE(run.ok());
  EXPECT_EQ(run.message(), ir8a_messages::undefinedBenefit(q("CAR")));
  // Still the figure of the first run: the failure came before the user's old rows were cleared.
  EXPECT_EQ(amount("E1", "GROSSWAGE"), m("1000"));

  // Without its year's parameters there is no run either.
  sql(q("DELETE FROM IR8APARA WHERE YEAR = '2014'"));
  run = computeIr8a(db, context, {}, prompter, none);
  ASSERT_FALSE(run.ok());
  EXPECT_EQ(run.message(), ir8a_messages::kNoParameters);
  EXPECT_EQ(rows(), 1);
}

TEST_P(Ir8a, AnAmountBeyondTheRangeStopsTheRunNamingTheEmployeeAndTheValue) {
  employee("E1");
  pay("E1", "201401", "1000");
  pay("E1", "201402", "1000");
  compute();
  ASSERT_EQ(amount("E1", "GROSSWAGE"), m("2000"));

  // Each month fits; their sum does not.
  sql(q("UPDATE P_HTRX SET BASIC = :V"), {{q("V"), 9.0e14}});
  NullProgress none;
  auto run = computeIr8a(db, context, {}, prompter, none);
  ASSERT_FALSE(run.ok());
  EXPECT_EQ(run.message(),
            q("Employee E1: BASIC: the amount 1.8e+15 is beyond what the program can hold"));

  // A stored amount no payroll has.
  sql(q("UPDATE P_HTRX SET BASIC = :V WHERE PERIOD = '201401'"), {{q("V"), 1000.0}});
  // Now a single stored value is out of range, so the message names that value itself and not a
  // sum with January's 1000.
  sql(q("UPDATE P_HTRX SET BASIC = :V WHERE PERIOD = '201402'"), {{q("V"), 1e20}});
  run = computeIr8a(db, context, {}, prompter, none);
  ASSERT_FALSE(run.ok());
  EXPECT_EQ(run.message(),
            q("Employee E1: BASIC: the amount 1e+20 is beyond what the program can hold"));
  EXPECT_EQ(amount("E1", "GROSSWAGE"), m("2000"));  // the last good run stands
}

TEST_P(Ir8a, AStoppedRunKeepsTheEmployeesItReached) {
  for (const char* no : {"E1", "E2", "E3"}) {
    employee(no);
    pay(no, "201401", "1000");
  }
  // The second step asks to stop, after E2 has been computed. E1 and E2 keep their rows and E3 is
  // never started.
  StopAfter progress(2);
  const Ir8aRun run = compute({}, &progress);
  // A stop is not an error: the run succeeds and says so in this flag, which is why the compute
  // helper can be used here.
  EXPECT_TRUE(run.cancelled);
  EXPECT_EQ(run.processed, 2);
  EXPECT_EQ(run.employees, 3);
  EXPECT_EQ(rows(), 2);
  EXPECT_FALSE(amount("E3", "GROSSWAGE").has_value());
}

TEST_P(Ir8a, Ir21StaffAndRangesAreLeftOut) {
  for (const char* no : {"E1", "E2", "E3"}) {
    employee(no);
    pay(no, "201401", "1000");
  }
  put(db, "EMPMISC", {{q("EMP_NO"), q("E2")}, {q("IR21"), q("T")}});
  // Leaving out IR21 staff is the default, and those left out are counted apart from the rows
  // kept.
  Ir8aRun run = compute();
  EXPECT_EQ(run.skippedIr21, 1);
  EXPECT_EQ(run.kept, 2);

  Ir8aOptions options;
  options.excludeIr21 = false;
  // Both ends of the range are included. With the IR21 exclusion off, E2 comes back in, so the
  // count is two.
  options.fromEmp = q("E2");
  options.toEmp = q("E3");
  run = compute(options);
  EXPECT_EQ(run.employees, 2);
  EXPECT_EQ(run.skippedIr21, 0);
  // E1 had a row from the first run. A run for a range clears the user's earlier rows, also those
  // outside the range.
  EXPECT_FALSE(amount("E1", "GROSSWAGE").has_value());
  EXPECT_EQ(amount("E2", "GROSSWAGE"), m("1000"));
}

TEST_P(Ir8a, YearlyAllowanceByThePartOfTheYearServed) {
  sql(q("UPDATE IR8APARA SET ALLW = 1200 WHERE YEAR = '2014'"));
  // A null left date means still employed. The method names the setting under which the case is
  // checked.
  struct Case {
    const char* no;
    QDate hired, left;
    const char *method, *expected;
  };
  // By method O a whole year gives the full 1200, and A3's 68 days give 1200 × 68 ÷ 365 + 1.00 =
  // 224.56, cut to 224. By method H a whole month is worth 100, so H2 has January and February
  // plus ten days of March, 210. An unknown method gives nothing.
  const Case cases[] = {
      {"A1", QDate(2010, 1, 1), {}, "O", "1200"},
      // 1200 × 183 ÷ 365 + 1.00 = 602.64, cut to the dollar.
      {"A2", QDate(2014, 7, 1), {}, "O", "602"},
      {"A3", QDate(2010, 1, 1), QDate(2014, 3, 10), "O", "224"},
      // Five whole months, then ten days of the hire month at a dollar each.
      {"H1", QDate(2014, 7, 22), {}, "H", "510"},
      {"H2", QDate(2010, 1, 1), QDate(2014, 3, 10), "H", "210"},
      {"X1", QDate(2014, 7, 1), {}, "Z", "0"},
  };
  for (const Case& c : cases) {
    employee(c.no, {{q("HIRED_DATE"), c.hired}, {q("TERMINATION_DATE"), c.left}});
    // The December pay keeps every employee's row from being empty. Without it X1 would have no
    // row at all instead of a zero amount.
    pay(c.no, "201412", "1000");
  }
  for (const char* method : {"O", "H", "Z"}) {
    sql(q("UPDATE IR8APARA SET METHOD = :M WHERE YEAR = '2014'"), {{q("M"), q(method)}});
    compute();
    for (const Case& c : cases) {
      // Every run computes all the employees, but an expected amount holds only under its own
      // method.
      if (q(c.method) != q(method)) continue;
      EXPECT_EQ(amount(c.no, "OTHERAMT"), m(c.expected)) << c.no;
    }
  }
  Ir8aOptions formE;
  // The same method that gave A1 the full 1200 gives nothing once form E is asked for.
  formE.formE = true;
  sql(q("UPDATE IR8APARA SET METHOD = 'O' WHERE YEAR = '2014'"));
  compute(formE);
  EXPECT_EQ(amount("A1", "OTHERAMT"), m("0"));
}

TEST_P(Ir8a, DiagnosticLegendIsRewrittenOnce) {
  compute();
  compute();
  // After two runs the table still holds the legend's lines once, so the second run replaced them.
  EXPECT_EQ(count(db, q("SELECT COUNT(*) FROM IRASDIAGNOSTIC")), diagnosticLegend().size());
  EXPECT_EQ(diagnosticLegend().front(), QString(120, u'='));
  EXPECT_EQ(diagnosticLegend().at(1), q("Variables :"));
}

INSTANTIATE_TEST_SUITE_P(Engines, Ir8a, testing::ValuesIn(ye::test::engines()),
                         ye::test::engineName);

TEST(Residence, ValueOfTheDaysAndSharersWithTheDivisionLast) {
  struct Case {
    const char* name;
    Residence r;
    int days;
    const char *furniture, *residence;
  };
  // In order: the yearly rent value, the days, the sharers, the furnishing, the furniture rent and
  // two amounts taken off. The sixth comes off whatever its sign: -500 lowers 2732.24 + 1092.89 =
  // 3825.13 to 3325.13, and 100 with nothing to value gives -100. Zero sharers are accepted when
  // there is no rent value to share, and 3600.555 less 0.004 is given as 3600.55.
  const Case cases[] = {
      {"whole year, fully furnished",
       {m("24000"), m("365"), 1, q("F"), {}, {}, m("1200")},
       365,
       "12000",
       "34800"},
      {"shared, partly furnished, part of a leap year",
       {m("30000"), m("100"), 3, q("P"), {}, m("-500"), {}},
       366,
       // 30000 × 100 ÷ 366 ÷ 3 = 2732.2404… cut to 2732.24; 40 % cut to 1092.89.
       "1092.89",
       "3325.13"},
      {"furniture rent only",
       {{}, {}, 0, q("F"), m("3600.555"), {}, m("0.004")},
       365,
       "0",
       "3600.55"},
      {"nothing to value", {{}, m("365"), 1, q("F"), {}, m("100"), {}}, 365, "0", "-100"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ResidenceValue v = residenceValue(c.r, c.days);
    EXPECT_EQ(v.furniture, m(c.furniture));
    EXPECT_EQ(v.residence, m(c.residence));
  }
}

}  // namespace
