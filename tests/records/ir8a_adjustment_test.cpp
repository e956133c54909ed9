// Manual IR8A adjustments: stored by employee and IRAS year, filled from a fresh computation,
// and taken by the next computation.

#include "records/ir8a_adjustment.h"
#include "compute/ir8a.h"
#include "support/fixtures.h"
#include "support/recording_prompter.h"
#include "support/test_db.h"

#include <gtest/gtest.h>

using namespace ye;
using namespace ye::data;
using namespace ye::records;
using ye::test::put;
using ye::test::putEmployee;

namespace {

// Checks that manual adjustments survive a round trip through the database, stay apart from the
// computed figures, and take effect in the next computation of their batch. The fixture seeds one
// small 2014 payroll for three employees in a scratch database, and each case runs again for every
// engine. A case saves rows through saveAdjustment, then reads them back with the list and load
// functions or runs computedAmounts or computeIr8a over the same db and context. Steps within a
// case build on the rows stored before them.
Money m(const char* s) { return *Money::parse(s); }
QString q(const char* s) { return QString::fromLatin1(s); }

class Adjustments : public testing::TestWithParam<Engine> {
 protected:
  void SetUp() override {
    // Must equal the USERID of the EMPSERV rows below and the one computedGross selects by, or the
    // three employees fall outside the user's set.
    context.user = q("MASTER");
    put(db, "PAYPARA1", {{q("YEAR"), q("2014")}, {q("COMPANY"), q("TEST CO")}});
    put(db, "IR8APARA",
        {{q("YEAR"), q("2014")}, {q("PAID_1997_1998"), q("F")}, {q("BONUS_PAID_1999"), q("F")}});
    // INCLUDE2 is kept in a row of its own under the year 9998, apart from the row of 2014.
    put(db, "IR8APARA", {{q("YEAR"), q("9998")}, {q("INCLUDE2"), q("T")}});
    // The two tax codes steer the amounts to different fields: code 71 brings the 1000 into
    // GRATUITY1, code 72 the 5000 into GRATUITY2.
    for (auto [code, tax] : {std::pair{"GRAT", "71"}, std::pair{"LOSS", "72"}})
      put(db, "ALLOWNCE",
          {{q("ALLOW_CODE"), q(code)}, {q("YEAR"), q("2014")}, {q("IS_TAX"), q(tax)}});
    for (const char* no : {"E1", "E2", "E3"}) {
      putEmployee(db, q(no), {{q("EMP_NAME"), q("Name of ") + q(no)}});
      put(db, "EMPSERV", {{q("EMP_NO"), q(no)}, {q("USERID"), q("MASTER")}});
      put(db, "P_HTRX",
          {{q("PERIOD"), q("201403")},
           {q("CYCLE"), q("E")},
           {q("EMPCODE"), q(no)},
           {q("BASIC"), q("4000")}});
    }
    // E1 leaves with a gratuity and compensation for loss of office.
    for (auto [code, amount] : {std::pair{"GRAT", "1000"}, std::pair{"LOSS", "5000"}})
      put(db, "P_DTRXAW",
          {{q("PERIOD"), q("201403")},
           {q("CYCLE"), q("E")},
           {q("EMPCODE"), q("E1")},
           {q("ALLW_DED_CODE"), q(code)},
           {q("AMOUNT"), q(amount)}});
  }

  // Fills GROSSWAGE alone; a case that needs another amount adds it to the map afterwards.
  Adjustment adjustment(const char* emp, const char* type, const char* batch, const char* gross) {
    Adjustment a;
    a.empNo = q(emp);
    a.type = q(type);
    a.batch = q(batch);
    a.amounts.insert(q("GROSSWAGE"), m(gross));
    return a;
  }
  // Gives nothing both for a failed query and for a missing row, but the failure is also recorded
  // by the EXPECT, so in a passing case an empty result means there is no row.
  std::optional<Money> computedGross(const char* emp) {
    auto r = db.selectOne(q("SELECT GROSSWAGE FROM IR8AR WHERE USERID = 'MASTER' AND EMPCODE = "
                            ":E AND TYPE = 'C'"),
                          {{q("E"), q(emp)}});
    EXPECT_TRUE(r.ok()) << r.message().toStdString();
    if (!r.ok() || !*r) return std::nullopt;
    return (*r)->money(u"GROSSWAGE");
  }

  // Has to stay above db, which is a reference into it: members are initialised in the order of
  // declaration.
  ye::test::ScratchCompany company{GetParam()};
  Database& db = company.db();
  session::YearContext context;
  ye::test::RecordingPrompter prompter;
  NullProgress progress;
};

TEST_P(Adjustments, AreStoredByEmployeeAndIrasYearAndListedOncePerRow) {
  ASSERT_TRUE(saveAdjustment(db, context, adjustment("E2", "C", "O", "1234.56")).ok());
  ASSERT_TRUE(saveAdjustment(db, context, adjustment("E2", "L", "A", "10")).ok());

  // A second row of a year the employee has is refused, the stored one unchanged.
  Status twice = saveAdjustment(db, context, adjustment("E2", "C", "A", "1"));
  // The batch does not make a row distinct: C with batch A is refused because C with batch O is
  // there.
  ASSERT_FALSE(twice.ok());
  EXPECT_EQ(twice.message(), adjustment_messages::taken(q("E2"), q("C")));
  // So is moving a row onto the year of the other.
  EXPECT_FALSE(saveAdjustment(db, context, adjustment("E2", "L", "O", "1"), q("C")).ok());

  auto stored = loadAdjustments(db, context, q("E2"));
  ASSERT_TRUE(stored.ok());
  ASSERT_EQ(stored->size(), 2u);
  EXPECT_EQ(stored->at(0).type, q("C"));
  EXPECT_EQ(stored->at(0).batch, q("O"));
  EXPECT_EQ(stored->at(0).amount(q("GROSSWAGE")), m("1234.56"));
  EXPECT_EQ(stored->at(1).amount(q("GROSSWAGE")), m("10"));

  auto listed = adjustedEmployees(db, context);
  ASSERT_TRUE(listed.ok());
  // E2 appears twice, once for C and once for L, so the size counts rows and not employees.
  ASSERT_EQ(listed->size(), 2u);
  EXPECT_EQ(listed->at(0).empNo, q("E2"));
  EXPECT_EQ(listed->at(0).name, q("Name of E2"));
  auto candidates = adjustmentCandidates(db, context);
  ASSERT_TRUE(candidates.ok());
  // Candidates are those without a stored row, which leaves E1 and E3 once E2 has been adjusted.
  ASSERT_EQ(candidates->size(), 2u);
  EXPECT_EQ(candidates->at(0).empNo, q("E1"));
  EXPECT_EQ(candidates->at(1).empNo, q("E3"));

  // Edited in place, then deleted with both rows.
  Adjustment edited = stored->at(0);
  edited.amounts[q("BONUS")] = m("99.90");
  // The last argument names the year the row was loaded under. Without it the save would count as
  // a new C row and be refused like the second save above.
  ASSERT_TRUE(saveAdjustment(db, context, edited, q("C")).ok());
  EXPECT_EQ(loadAdjustments(db, context, q("E2"))->at(0).amount(q("BONUS")), m("99.90"));
  auto gone = deleteAdjustments(db, context, q("E2"));
  ASSERT_TRUE(gone.ok());
  EXPECT_EQ(*gone, 2);
  EXPECT_TRUE(adjustedEmployees(db, context)->empty());
}

TEST_P(Adjustments, AViewOnlyLoginChangesNothing) {
  context.rights.viewData = q("T");
  EXPECT_FALSE(saveAdjustment(db, context, adjustment("E1", "C", "O", "1")).ok());
  EXPECT_FALSE(deleteAdjustments(db, context, q("E1")).ok());
  EXPECT_EQ(ye::test::count(db, q("SELECT COUNT(*) FROM IR8A_ADJ")), 0);
}

TEST_P(Adjustments, QueryFillsTheComputedFiguresNotTheAdjustedOnes) {
  // An original adjustment of E1 is in force; the query still starts from the payroll.
  ASSERT_TRUE(saveAdjustment(db, context, adjustment("E1", "C", "O", "1.00")).ok());
  // The result has two layers: ok() tells whether the query worked, has_value() whether there were
  // figures for the employee.
  auto computed = computedAmounts(db, context, q("E1"), prompter, progress);
  ASSERT_TRUE(computed.ok()) << computed.message().toStdString();
  ASSERT_TRUE(computed->has_value());
  const QMap<QString, Money>& a = **computed;
  // This is the BASIC of the payroll row; the 1.00 of the stored adjustment would show here if it
  // were applied.
  EXPECT_EQ(a.value(q("GROSSWAGE")), m("4000"));
  EXPECT_EQ(a.value(q("GRATUITY1")), m("1000"));
  EXPECT_EQ(a.value(q("GRATUITY2")), m("5000"));
  // Compensation for loss of office is not part of the lump sum.
  EXPECT_EQ(a.value(q("GRATUITYAMT")), m("1000"));
  EXPECT_EQ(a.value(q("PROFIT_AFTER_2003")), a.value(q("PROFIT")));

  // An unknown number is a successful query without figures, while a null number is an error.
  EXPECT_FALSE(computedAmounts(db, context, q("NOBODY"), prompter, progress)->has_value());
  EXPECT_FALSE(computedAmounts(db, context, QString(), prompter, progress).ok());
}

TEST_P(Adjustments, AnAmendmentTakesTheNextAmendmentRun) {
  ASSERT_TRUE(saveAdjustment(db, context, adjustment("E3", "C", "A", "250.00")).ok());
  compute::Ir8aOptions amendment;
  // Matches the batch of the adjustment saved above, which is how the run comes to take it.
  amendment.batch = q("A");
  auto run = compute::computeIr8a(db, context, amendment, prompter, progress);
  ASSERT_TRUE(run.ok()) << run.message().toStdString();
  // Only the amended employee is in an amendment run, with the figures of his adjustment.
  EXPECT_EQ(computedGross("E3"), m("250"));
  // E2 has the same payroll as E3 but no adjustment, so the run writes no row for him.
  EXPECT_FALSE(computedGross("E2").has_value());
}

INSTANTIATE_TEST_SUITE_P(Engines, Adjustments, testing::ValuesIn(ye::test::engines()),
                         ye::test::engineName);

}  // namespace
