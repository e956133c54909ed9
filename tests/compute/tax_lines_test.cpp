// The tax line of each pay code, its serial number, its report column and the delete rules.

#include "compute/tax_lines.h"
#include "support/fixtures.h"
#include "support/recording_prompter.h"
#include "support/test_db.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

using namespace ye;
using namespace ye::compute;
using namespace ye::data;
using namespace ye::session;
using ye::test::count;
using ye::test::put;

namespace {

using Recorder = ye::test::RecordingPrompter;

// Exercises allowance codes and nationality codes against a scratch company database, with the
// engine supplied as the test parameter. The allowance tests call the compute functions through
// one shared context and prompter, then count rows in ALLOWNCE and RTABLE to see what was really
// stored. The prompter keeps the messages in order, so a test that compares them exactly depends
// on everything said before, unless it clears the list. The nationality test goes straight to the
// database, because its functions take neither context nor prompter.
class TaxLines : public testing::TestWithParam<Engine> {
 protected:
  ye::test::ScratchCompany company{GetParam()};
  // Must stay below company: members are initialised in declaration order, and this reference is
  // taken from the finished company.
  Database& db = company.db();
  YearContext context;
  Recorder prompter;

  // On success the result holds the stored record with its assigned trnno, which callers can edit
  // and pass on to an update.
  Result<AllowanceCode> add(const char* code, const char* line = "6") {
    AllowanceCode c;
    c.code = QString::fromLatin1(code);
    c.description = QStringLiteral("Code ") + c.code;
    c.taxLine = QString::fromLatin1(line);
    return addAllowanceCode(db, context, c, prompter);
  }
  // Writes the pay transaction directly, since the delete rules depend on the year in PERIOD and
  // on the code. The employee, cycle and amount are fixed because no test here varies them.
  void paid(const char* code, const char* period) {
    put(db, "P_DTRXAW",
        {{QStringLiteral("PERIOD"), QString::fromLatin1(period)},
         {QStringLiteral("CYCLE"), QStringLiteral("E")},
         {QStringLiteral("EMPCODE"), QStringLiteral("E1")},
         {QStringLiteral("ALLW_DED_CODE"), QString::fromLatin1(code)},
         {QStringLiteral("AMOUNT"), 10.0}});
  }
  // Counts the whole table, so the expected figures hold only because the scratch company starts
  // with no report columns: two adds give 2.
  qint64 columns() { return count(db, QStringLiteral("SELECT COUNT(*) FROM RTABLE")); }
};

TEST(TaxLineChoices, OtherAllowanceStoresSix) {
  // The placeholder matches no expected value, so a missing label fails the comparison.
  QString stored = QStringLiteral("?");
  for (const Choice& c : taxLineChoices())
    if (c.label == QLatin1String("63. Allowance - Other")) stored = c.value;
  EXPECT_EQ(stored, QStringLiteral("6"));
}

TEST_P(TaxLines, AddingNumbersTheCodeAndAddsItsReportColumn) {
  auto first = add("TRAN", "61");
  ASSERT_TRUE(first.ok()) << first.message().toStdString();
  auto second = add("OTHR", "6");
  ASSERT_TRUE(second.ok());
  // Numbering starts at 1 in a company without codes and goes up by one per added code.
  EXPECT_EQ(first->trnno, 1);
  EXPECT_EQ(second->trnno, 2);
  EXPECT_EQ(count(db, QStringLiteral("SELECT COUNT(*) FROM ALLOWNCE WHERE ALLOW_CODE = 'OTHR' "
                                     "AND IS_TAX = '6' AND IS_FUND = 'N' AND TRNNO = 2")),
            1);
  EXPECT_EQ(count(db, QStringLiteral("SELECT COUNT(*) FROM RTABLE WHERE FIELD = 'OTHR' AND "
                                     "DATABASE1 = 'ALLW' AND WIDTH = 12 AND HIDE_WAGE = 'T'")),
            1);
  auto duplicate = add("TRAN");
  ASSERT_FALSE(duplicate.ok());
  EXPECT_EQ(duplicate.message(), QStringLiteral("Duplicate Allowance Code found !"));
  EXPECT_EQ(columns(), 2);

  // Copies the stored record, so the code and its trnno stay the same while the description
  // changes. The new description must reach the heading of the existing report column.
  AllowanceCode changed = *second;
  changed.description = QStringLiteral("Other allowance");
  changed.glCode = QStringLiteral("4000");
  ASSERT_TRUE(updateAllowanceCode(db, context, changed, prompter).ok());
  EXPECT_EQ(
      count(db, QStringLiteral("SELECT COUNT(*) FROM RTABLE WHERE HEADING = 'Other allowance'")),
      1);
  // The GL messages are warnings: the update above succeeded in spite of them. As the list was
  // never cleared, this also shows that the two adds and the refused duplicate said nothing
  // through the prompter.
  EXPECT_EQ(prompter.said, (QStringList{QStringLiteral("GL Account# not defined !"),
                                        QStringLiteral("GL Header not defined yet !")}));
}

TEST_P(TaxLines, DeleteRules) {
  // All five can be added, reserved ones included; the restrictions apply on deletion. This gives
  // the starting count of 5 columns.
  for (const char* code : {"MOSQ", "USED", "OLD", "NEVER", "&SYS"}) ASSERT_TRUE(add(code).ok());
  paid("USED", "201406");
  paid("OLD", "200912");
  paid("NEVER", "201501");  // next year's payroll is not this year's

  // A refusal by rule is a successful result holding false, not an error, which is why the result
  // is dereferenced here.
  EXPECT_FALSE(*deleteAllowanceCode(db, context, QStringLiteral("MOSQ"), prompter));
  EXPECT_FALSE(*deleteAllowanceCode(db, context, QStringLiteral("USED"), prompter));
  EXPECT_EQ(prompter.said,
            (QStringList{QStringLiteral("Sorry,delete reserved code not allowed !"),
                         QStringLiteral("Sorry !,Allowance code existed in Transaction")}));
  EXPECT_EQ(columns(), 5);

  // Paid only in other years: the code goes, its report column stays.
  EXPECT_TRUE(*deleteAllowanceCode(db, context, QStringLiteral("OLD"), prompter));
  EXPECT_EQ(columns(), 5);
  EXPECT_TRUE(*deleteAllowanceCode(db, context, QStringLiteral("NEVER"), prompter));
  EXPECT_EQ(columns(), 5);  // paid in 2015, so it keeps its column too

  // Drops the two refusals recorded above, since the next comparison is exact.
  prompter.said.clear();
  // With this answer the question about the reserved code is declined and nothing is deleted; with
  // true the same call goes through.
  prompter.otherwise = false;
  EXPECT_FALSE(*deleteAllowanceCode(db, context, QStringLiteral("&SYS"), prompter));
  EXPECT_EQ(prompter.said, (QStringList{QStringLiteral("You try to delete reserved code  ?"),
                                        QStringLiteral("Press any key to continue !")}));
  prompter.otherwise = true;
  EXPECT_TRUE(*deleteAllowanceCode(db, context, QStringLiteral("&SYS"), prompter));
  EXPECT_EQ(columns(), 4);  // never paid anywhere: its column goes with it
  // MOSQ and USED remain of the five; OLD, NEVER and &SYS are gone.
  EXPECT_EQ(count(db, QStringLiteral("SELECT COUNT(*) FROM ALLOWNCE")), 2);
}

TEST_P(TaxLines, ViewOnlyUserCannotChangeAnything) {
  ASSERT_TRUE(add("TRAN").ok());
  // Has to come after the first add, which would otherwise be refused too and leave nothing to
  // protect.
  context.rights.viewData = QStringLiteral("T");
  EXPECT_FALSE(add("OTHR").ok());
  AllowanceCode c;
  c.code = QStringLiteral("TRAN");
  // Differs from the stored 6, so the count of IS_TAX = '6' below catches both an update and a
  // delete that slipped through.
  c.taxLine = QStringLiteral("1");
  EXPECT_FALSE(updateAllowanceCode(db, context, c, prompter).ok());
  EXPECT_FALSE(deleteAllowanceCode(db, context, QStringLiteral("TRAN"), prompter).ok());
  EXPECT_EQ(count(db, QStringLiteral("SELECT COUNT(*) FROM ALLOWNCE WHERE IS_TAX = '6'")), 1);
  // Reading stays possible for such a user.
  auto listed = allowanceCodes(db, QStringLiteral("2014"));
  ASSERT_TRUE(listed.ok());
  EXPECT_EQ(listed->size(), 1u);
}

TEST_P(TaxLines, TwoUsersAddingAtOnceNeverShareANumber) {
  constexpr int kEach = 15;
  // Each thread appends to its own vector and the vectors are read after the joins, so no lock is
  // needed.
  std::vector<qint64> numbers[2];
  std::thread users[2];
  for (int u = 0; u < 2; ++u)
    users[u] = std::thread([&, u] {
      // Each thread works on its own connection and prompter; only the context is shared.
      auto own = company.connectAgain();
      Recorder quiet;
      for (int i = 0; i < kEach; ++i) {
        AllowanceCode c;
        // The codes run from U0C0 to U1C14 without repeats, so no add can be refused as a
        // duplicate.
        c.code = QStringLiteral("U%1C%2").arg(u).arg(i);
        c.taxLine = QStringLiteral("1");
        auto added = addAllowanceCode(*own, context, c, quiet);
        if (added.ok()) numbers[u].push_back(added->trnno);
      }
    });
  for (auto& t : users) t.join();
  std::set<qint64> all(numbers[0].begin(), numbers[0].end());
  all.insert(numbers[1].begin(), numbers[1].end());
  // Failed adds are skipped in the threads and show up here as a total below 30. The set then
  // checks uniqueness: one shared number would leave 29.
  EXPECT_EQ(numbers[0].size() + numbers[1].size(), 2u * kEach);
  EXPECT_EQ(all.size(), 2u * kEach);
  // The report columns carry a number of their own, which must be just as unique under concurrent
  // adds.
  EXPECT_EQ(
      count(db, QStringLiteral("SELECT COUNT(DISTINCT %1) FROM RTABLE").arg(Dialect::quote("NO"))),
      2 * kEach);
}

TEST_P(TaxLines, NationalityCodesComeFromTheDefaultsAndTheIrasList) {
  put(db, "CODE",
      {{QStringLiteral("CATEGORY"), QStringLiteral("NAT")},
       {QStringLiteral("CODE"), QStringLiteral("SG")}});
  // MY already has 304, so the differing default 999 must not replace it. Only SG is filled, which
  // makes the count 1.
  put(db, "CODE",
      {{QStringLiteral("CATEGORY"), QStringLiteral("NAT")},
       {QStringLiteral("CODE"), QStringLiteral("MY")},
       {QStringLiteral("N1CLAIM"), QStringLiteral("304")}});
  put(db, "IR8ACODE",
      {{QStringLiteral("NATIONAL_CODE"), QStringLiteral("SG")},
       {QStringLiteral("CODE"), QStringLiteral("301")}});
  put(db, "IR8ACODE",
      {{QStringLiteral("NATIONAL_CODE"), QStringLiteral("MY")},
       {QStringLiteral("CODE"), QStringLiteral("999")}});
  put(db, "IRAS_NAT_2007",
      {{QStringLiteral("COUNTRY"), QStringLiteral("JAPAN")},
       {QStringLiteral("IRAS_NAT_CODE"), QStringLiteral("331")}});
  auto filled = applyDefaultNationalityCodes(db);
  ASSERT_TRUE(filled.ok()) << filled.message().toStdString();
  EXPECT_EQ(*filled, 1);
  EXPECT_EQ(
      count(db, QStringLiteral("SELECT COUNT(*) FROM CODE WHERE CODE = 'SG' AND N1CLAIM = '301'")),
      1);
  EXPECT_EQ(
      count(db, QStringLiteral("SELECT COUNT(*) FROM CODE WHERE CODE = 'MY' AND N1CLAIM = '304'")),
      1);
  // The blanks are trimmed, and 331 is accepted because the IRAS list holds it for JAPAN.
  EXPECT_EQ(*setNationalityCode(db, QStringLiteral("MY"), QStringLiteral(" 331 ")),
            QStringLiteral("331"));
  // 123 is not in the IRAS list. The result is empty and the stored code is blanked, rather than
  // left at 331, as the listing below confirms.
  EXPECT_EQ(*setNationalityCode(db, QStringLiteral("MY"), QStringLiteral("123")), QString());

  put(db, "CODE",
      {{QStringLiteral("CATEGORY"), QStringLiteral("RAC")},
       {QStringLiteral("CODE"), QStringLiteral("CH")}});
  auto listed = nationalityCodes(db);
  ASSERT_TRUE(listed.ok()) << listed.message().toStdString();
  ASSERT_EQ(listed->size(), 2u);  // other categories are not nationalities
  EXPECT_EQ(listed->at(0).code, QStringLiteral("MY"));
  EXPECT_EQ(listed->at(0).irasCode, QString());
  EXPECT_EQ(listed->at(1).code, QStringLiteral("SG"));
  EXPECT_EQ(listed->at(1).irasCode, QStringLiteral("301"));

  // Inserted after JAPAN but expected before it, so insertion order cannot pass for country order.
  put(db, "IRAS_NAT_2007",
      {{QStringLiteral("COUNTRY"), QStringLiteral("CHINA")},
       {QStringLiteral("IRAS_NAT_CODE"), QStringLiteral("336")},
       {QStringLiteral("NATIONALITY"), QStringLiteral("CHINESE")}});
  auto iras = irasNationalities(db);
  ASSERT_TRUE(iras.ok()) << iras.message().toStdString();
  ASSERT_EQ(iras->size(), 2u);  // by country
  EXPECT_EQ(iras->at(0).code, QStringLiteral("336"));
  EXPECT_EQ(iras->at(0).nationality, QStringLiteral("CHINESE"));
  EXPECT_EQ(iras->at(1).country, QStringLiteral("JAPAN"));
}

INSTANTIATE_TEST_SUITE_P(Engines, TaxLines, testing::ValuesIn(ye::test::engines()),
                         ye::test::engineName);

}  // namespace
