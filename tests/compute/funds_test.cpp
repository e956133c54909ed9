// The MOSQ / MENDAKI split of the mosque building fund deductions.

#include "compute/funds.h"
#include "support/fixtures.h"
#include "support/test_db.h"

#include <gtest/gtest.h>

using namespace ye;
using namespace ye::compute;
using namespace ye::data;
using namespace ye::session;
using ye::test::put;

namespace {

// The parse result is dereferenced unchecked, so pass only literals that parse. Amounts are
// written as text to keep the expected cents exact.
Money dollars(const char* s) { return *Money::parse(s); }

// The same 16.00 gives 10.75 and 5.25 in 201403 but 7.50 and 8.50 in 200902, so the period picks
// the scale. In each case the two parts add up to the amount.
TEST(MosqSplit, ScalesBeforeAndAfterMarch2009) {
  struct Case {
    const char* amount;
    const char* period;
    const char* mosq;
    const char* mendaki;
  };
  // The cases sit on and just beside the steps: 15.99 gets the same 8.00 as 12.50, and the
  // remainder of 7.99 goes to the other part. Low amounts are halved with the odd cent going to
  // `mendaki`, so 3.11 gives 1.55 and 1.56, and 3.99 gives 1.99 and 2.00.
  const Case cases[] = {
      {"16.00", "201403", "10.75", "5.25"}, {"12.50", "201403", "8.00", "4.50"},
      {"15.99", "201403", "8.00", "7.99"},  {"5.00", "201403", "3.60", "1.40"},
      {"3.50", "201403", "2.25", "1.25"},   {"3.10", "201403", "1.55", "1.55"},
      {"3.11", "201403", "1.55", "1.56"},   {"16.00", "200901", "7.50", "8.50"},
      {"16.00", "200902", "7.50", "8.50"},  {"8.50", "200812", "5.00", "3.50"},
      {"4.00", "200812", "2.50", "1.50"},   {"3.99", "200812", "1.99", "2.00"},
  };
  for (const Case& c : cases) {
    const MosqSplit s = splitMosq(dollars(c.amount), QString::fromLatin1(c.period));
    EXPECT_EQ(s.mosq, dollars(c.mosq)) << c.amount << " " << c.period;
    EXPECT_EQ(s.mendaki, dollars(c.mendaki)) << c.amount << " " << c.period;
  }
}

TEST(TypedAmount, TakesWhatTheFieldsMaskTakes) {
  struct Case {
    const char* text;
    const char* amount;  // nullptr: refused
  };
  // Five digits before the point pass and six do not; two decimals pass and three do not. Signs
  // and thousands separators are refused, surrounding blanks are ignored. An empty text is a valid
  // zero, which differs from the empty optional of a refusal.
  const Case cases[] = {
      {"12345.67", "12345.67"}, {"123456", nullptr}, {"1.234", nullptr}, {"-1", nullptr},
      {"1,000", nullptr},       {"", "0"},           {"5.", "5"},        {".5", "0.5"},
      {" 7.25 ", "7.25"},       {"1.2.3", nullptr},
  };
  for (const Case& c : cases) {
    const std::optional<Money> got = parseFundAmount(QString::fromLatin1(c.text));
    // The refused cases must branch off first, since `dollars` cannot take a null pointer.
    if (!c.amount)
      EXPECT_FALSE(got.has_value()) << c.text;
    else
      EXPECT_EQ(got, std::optional<Money>(dollars(c.amount))) << c.text;
  }
}

// `deduct` supplies the payroll lines in P_DTRXAW, `generateMosq` turns them into one CONTR_FUND
// row per employee, and `row` reads that row back by SQL. Both tests run on each engine.
class Mosq : public testing::TestWithParam<Engine> {
 protected:
  // `db` refers into `company`, so this order of declaration must be kept.
  ye::test::ScratchCompany company{GetParam()};
  Database& db = company.db();

  // The sign matters: a deduction is passed as a negative amount and a refund as a positive one,
  // while CONTR_FUND holds the deductions as positive figures.
  void deduct(const char* emp, const char* period, double amount) {
    put(db, "P_DTRXAW",
        {{QStringLiteral("PERIOD"), QString::fromLatin1(period)},
         {QStringLiteral("CYCLE"), QStringLiteral("E")},
         {QStringLiteral("EMPCODE"), QString::fromLatin1(emp)},
         {QStringLiteral("ALLW_DED_CODE"), QStringLiteral("MOSQ")},
         {QStringLiteral("AMOUNT"), amount}});
  }
  // YEAR goes through `Dialect::quote` because it is a column name and cannot be a bound value. If
  // the row is missing, the check fails and three zeros are returned.
  std::tuple<double, double, double> row(const char* emp, const char* year = "2014") {
    auto r = db.selectOne(QStringLiteral("SELECT CODE1_AMT, CODE2_AMT, TOTAL_AMT FROM CONTR_FUND "
                                         "WHERE EMP_NO = :E AND %1 = :Y")
                              .arg(Dialect::quote("YEAR")),
                          {{QStringLiteral("E"), QString::fromLatin1(emp)},
                           {QStringLiteral("Y"), QString::fromLatin1(year)}});
    EXPECT_TRUE(r.ok() && r->has_value()) << emp;
    if (!r.ok() || !*r) return {};
    return {(*r)->real(u"CODE1_AMT"), (*r)->real(u"CODE2_AMT"), (*r)->real(u"TOTAL_AMT")};
  }
};

TEST_P(Mosq, GenerationKeepsOverwrittenRows) {
  deduct("E1", "201401", -16);
  deduct("E1", "201402", -3.1);
  deduct("E1", "201403", 2);  // a refund adds nothing
  deduct("E2", "201401", -16);
  deduct("E1", "201501", -16);  // next year's months are not this year's
  // The split of 1.00 and 15.00 is far from the 10.75 and 5.25 that a 16.00 deduction would give,
  // so a regenerated row could not pass for the kept one. ADJUST "T" is what marks it as
  // overwritten.
  put(db, "CONTR_FUND",
      {{QStringLiteral("YEAR"), QStringLiteral("2014")},
       {QStringLiteral("EMP_NO"), QStringLiteral("E2")},
       {QStringLiteral("CATEGORY"), QStringLiteral("MOSQ")},
       {QStringLiteral("CODE1_AMT"), 1.0},
       {QStringLiteral("CODE2_AMT"), 15.0},
       {QStringLiteral("TOTAL_AMT"), 16.0},
       {QStringLiteral("ADJUST"), QStringLiteral("T")}});
  // This row of another year is not marked as overwritten, and generating 2014 has to remove it:
  // the count of 2 below leaves room only for E1 and E2.
  put(db, "CONTR_FUND",
      {{QStringLiteral("YEAR"), QStringLiteral("2013")},
       {QStringLiteral("EMP_NO"), QStringLiteral("E9")},
       {QStringLiteral("CATEGORY"), QStringLiteral("MOSQ")}});
  auto run = generateMosq(db, QStringLiteral("2014"), QStringLiteral("CLERK"));
  ASSERT_TRUE(run.ok()) << run.message().toStdString();
  // `employees` counts the rows generated, here E1, and the overwritten row of E2 is counted in
  // `kept` instead.
  EXPECT_EQ(run->employees, 1);
  EXPECT_EQ(run->kept, 1);
  // Each month is split on its own and the parts are then added: 16.00 gives 10.75 and 5.25, 3.10
  // gives 1.55 and 1.55, together 12.30 and 6.80. The doubles are compared without tolerance.
  EXPECT_EQ(row("E1"), std::make_tuple(12.30, 6.80, 19.10));
  EXPECT_EQ(row("E2"), std::make_tuple(1.0, 15.0, 16.0));
  EXPECT_EQ(ye::test::count(db, QStringLiteral("SELECT COUNT(*) FROM CONTR_FUND")), 2);

  // The payroll changes; the overwritten row still holds the user's split.
  deduct("E2", "201402", -16);
  ASSERT_TRUE(generateMosq(db, QStringLiteral("2014"), QStringLiteral("CLERK")).ok());
  EXPECT_EQ(row("E2"), std::make_tuple(1.0, 15.0, 16.0));
  EXPECT_EQ(row("E1"), std::make_tuple(12.30, 6.80, 19.10));
}

TEST_P(Mosq, AdjustedRowsAreStampedKeptByGenerationAndDeleted) {
  deduct("E1", "201401", -16);
  deduct("E2", "201401", -5);
  ye::test::putEmployee(db, QStringLiteral("E1"),
                        {{QStringLiteral("EMP_NAME"), QStringLiteral("AHMAD")},
                         {QStringLiteral("RFUND_CODE2"), QStringLiteral("MOSQ")}});
  // E2 lacks RFUND_CODE2 "MOSQ". Its row is still generated and listed, but `mosqRows` returns it
  // with an empty name.
  ye::test::putEmployee(db, QStringLiteral("E2"),
                        {{QStringLiteral("EMP_NAME"), QStringLiteral("NOT A CONTRIBUTOR")}});
  ASSERT_TRUE(generateMosq(db, QStringLiteral("2014"), QStringLiteral("CLERK")).ok());

  auto rows = mosqRows(db, QStringLiteral("2014"));
  ASSERT_TRUE(rows.ok()) << rows.message().toStdString();
  ASSERT_EQ(rows->size(), 2u);
  EXPECT_EQ(rows->at(0).name, QStringLiteral("AHMAD"));
  EXPECT_EQ(rows->at(1).name, QString());

  // The user's split: the parts keep adding up to the total.
  MosqRow adjusted = rows->at(0);
  // Setting one part recomputes the other from the total of 16.00: 4.00 leaves 12.00, and then
  // 10.00 leaves 6.00.
  adjusted.setMosq(dollars("4.00"));
  EXPECT_EQ(adjusted.mendaki, dollars("12.00"));
  adjusted.setMendaki(dollars("10.00"));
  EXPECT_EQ(adjusted.mosq, dollars("6.00"));
  // The flag is stored as ADJUST "T". Without it the next generation would replace the split with
  // the payroll's 10.75 and 5.25.
  adjusted.overwrite = true;
  ASSERT_TRUE(saveMosqRow(db, adjusted, QStringLiteral("MASTER")).ok());
  auto stamp =
      db.selectOne(QStringLiteral("SELECT MODIFIED_BY, MODIFIED_DATE, MODIFIED_TIME, "
                                  "ADJUST FROM CONTR_FUND WHERE EMP_NO = 'E1'"));
  ASSERT_TRUE(stamp.ok() && stamp->has_value());
  EXPECT_EQ((*stamp)->text(u"MODIFIED_BY"), QStringLiteral("MASTER"));
  EXPECT_EQ((*stamp)->date(u"MODIFIED_DATE"), QDate::currentDate());
  EXPECT_FALSE((*stamp)->text(u"MODIFIED_TIME").isEmpty());
  EXPECT_EQ((*stamp)->text(u"ADJUST"), QStringLiteral("T"));

  ASSERT_TRUE(generateMosq(db, QStringLiteral("2014"), QStringLiteral("CLERK")).ok());
  EXPECT_EQ(row("E1"), std::make_tuple(6.0, 10.0, 16.0));

  // Deletion goes by year and employee and also removes an overwritten row, which generation would
  // have kept.
  ASSERT_TRUE(deleteMosqRow(db, QStringLiteral("2014"), QStringLiteral("E1")).ok());
  auto left = mosqRows(db, QStringLiteral("2014"));
  ASSERT_TRUE(left.ok());
  ASSERT_EQ(left->size(), 1u);
  EXPECT_EQ(left->front().empNo, QStringLiteral("E2"));

  // A row another user's generation removed meanwhile is written again.
  ASSERT_TRUE(saveMosqRow(db, adjusted, QStringLiteral("MASTER")).ok());
  // `adjusted` is a copy that outlives the deleted row, so saving it has to insert where the
  // earlier save updated.
  EXPECT_EQ(row("E1"), std::make_tuple(6.0, 10.0, 16.0));
}

// Without this the TEST_P bodies above would not run on any engine.
INSTANTIATE_TEST_SUITE_P(Engines, Mosq, testing::ValuesIn(ye::test::engines()),
                         ye::test::engineName);

}  // namespace
