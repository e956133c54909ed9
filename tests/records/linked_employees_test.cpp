// Links between two employee numbers of one person, found through the shared tax number.

#include "records/linked_employees.h"
#include "support/fixtures.h"
#include "support/test_db.h"

#include <gtest/gtest.h>

using namespace ye;
using namespace ye::data;
using namespace ye::records;
using ye::test::putEmployee;

namespace {

class Links : public testing::TestWithParam<Engine> {
 protected:
  ye::test::ScratchCompany company{GetParam()};
  Database& db = company.db();

  void emp(const char* no, const char* tax, QDate hired, QDate terminated = {},
           const char* companyCode = "HQ") {
    putEmployee(db, QString::fromLatin1(no),
                {{QStringLiteral("INCOME_TAX_AC_NO"), QString::fromLatin1(tax)},
                 {QStringLiteral("HIRED_DATE"), hired.isValid() ? QVariant(hired) : QVariant()},
                 {QStringLiteral("TERMINATION_DATE"),
                  terminated.isValid() ? QVariant(terminated) : QVariant()},
                 {QStringLiteral("COMPANY_CODE"), QString::fromLatin1(companyCode)}});
  }

  QStringList stored() {
    auto rows = db.select(
        QStringLiteral("SELECT EMP_NO1, EMP_NO2, HIRED_DATE FROM EMPMERGE ORDER BY EMP_NO1"));
    EXPECT_TRUE(rows.ok());
    QStringList out;
    for (const auto& r : *rows)
      out << r.text(u"EMP_NO1") + QStringLiteral(">") + r.text(u"EMP_NO2") + QStringLiteral("@") +
                 r.date(u"HIRED_DATE").toString(Qt::ISODate);
    return out;
  }
};

TEST_P(Links, TheCasesOfOnePersonUnderTwoNumbers) {
  // Leaver re-hired: 100 left on 30/06/2014, 205 joined on 01/09/2014.
  emp("100", "S1234567A", QDate(2010, 3, 1), QDate(2014, 6, 30));
  emp("205", "S1234567A", QDate(2014, 9, 1));
  // Both left in the year, in either order.
  emp("300", "S2", QDate(2012, 1, 1), QDate(2014, 3, 31));
  emp("301", "S2", QDate(2013, 1, 1), QDate(2014, 9, 30));
  emp("400", "S3", QDate(2012, 1, 1), QDate(2014, 9, 30));
  emp("401", "S3", QDate(2013, 1, 1), QDate(2014, 3, 31));
  // Both on the same day: A to B, dated with B's hire date.
  emp("500", "S4", QDate(2012, 1, 1), QDate(2014, 5, 31));
  emp("501", "S4", QDate(2013, 6, 1), QDate(2014, 5, 31));
  // No link: nobody left in the year; another company; partner gone before the year.
  emp("600", "S5", QDate(2012, 1, 1));
  emp("601", "S5", QDate(2013, 1, 1));
  emp("700", "S6", QDate(2012, 1, 1), QDate(2014, 4, 30), "HQ");
  emp("701", "S6", QDate(2014, 5, 1), {}, "BRANCH");
  emp("800", "S7", QDate(2013, 1, 1), QDate(2014, 4, 30));
  emp("801", "S7", QDate(2010, 1, 1), QDate(2012, 12, 31));
  // Blank tax numbers are nobody's: they never link.
  emp("900", "", QDate(2012, 1, 1), QDate(2014, 4, 30));
  emp("901", "", QDate(2014, 5, 1));
  emp("902", "   ", QDate(2012, 1, 1), QDate(2014, 4, 30));
  emp("903", "   ", QDate(2014, 5, 1));
  // Three numbers: the latest-hired leaver and the latest-hired other one.
  emp("A1", "S8", QDate(2010, 1, 1), QDate(2014, 2, 28));
  emp("A2", "S8", QDate(2014, 3, 1), QDate(2014, 6, 30));
  emp("A3", "S8", QDate(2014, 7, 1));

  auto run = generateLinks(db, 2014);
  ASSERT_TRUE(run.ok()) << run.message().toStdString();
  const QStringList expected{
      QStringLiteral("100>205@2014-09-01"), QStringLiteral("300>301@2012-01-01"),
      QStringLiteral("401>400@2012-01-01"), QStringLiteral("501>500@2012-01-01"),
      QStringLiteral("A2>A3@2014-07-01")};
  EXPECT_EQ(stored(), expected);
  EXPECT_EQ(run->message, QStringLiteral("Link process done.\nNumber of record(s) linked: 5"));

  // The automatic linking never replaces links that exist.
  ASSERT_TRUE(db.exec(QStringLiteral("DELETE FROM EMPMERGE WHERE EMP_NO1 <> '100'")).ok());
  auto again = autoLink(db, 2014);
  ASSERT_TRUE(again.ok());
  EXPECT_FALSE(again->has_value());
  EXPECT_EQ(stored().size(), 1);
}

TEST_P(Links, NothingToLinkAndHandEntries) {
  emp("1", "S1", QDate(2012, 1, 1));
  emp("2", "", QDate(2012, 1, 1));
  emp("3", "", QDate(2012, 1, 1));
  auto run = autoLink(db, 2014);
  ASSERT_TRUE(run.ok() && run->has_value());
  EXPECT_EQ((*run)->message, link_messages::kNothingToLink);

  Status same = saveLink(db, {QStringLiteral("1"), QStringLiteral("1"), {}});
  EXPECT_EQ(same.message(), QStringLiteral("Duplicated From & To EmployeeNo#!"));
  EXPECT_TRUE(saveLink(db, {QStringLiteral("1"), QStringLiteral("2"), QDate(2014, 1, 1)}).ok());
  EXPECT_EQ(stored(), QStringList{QStringLiteral("1>2@2014-01-01")});
}

TEST_P(Links, HandEditsTouchOneStoredLink) {
  emp("1", "S1", QDate(2012, 1, 1));
  emp("2", "S2", QDate(2013, 1, 1));
  const Link twice{QStringLiteral("1"), QStringLiteral("2"), {}};
  const Link dated{QStringLiteral("2"), QStringLiteral("9"), QDate(2014, 1, 1)};
  for (const Link& l : {twice, twice, dated}) ASSERT_TRUE(saveLink(db, l).ok());

  // Names come from the employee master; a number it lacks has none.
  auto rows = listLinks(db);
  ASSERT_TRUE(rows.ok()) << rows.message().toStdString();
  ASSERT_EQ(rows->size(), 3u);
  EXPECT_EQ(rows->at(2).fromName, QStringLiteral("Employee 2"));
  EXPECT_EQ(rows->at(2).toName, QString());

  // Of two identical rows only one goes, and a refused edit leaves the stored row as it was.
  ASSERT_TRUE(deleteLink(db, twice).ok());
  EXPECT_EQ(stored(), (QStringList{"1>2@", "2>9@2014-01-01"}));
  Status refused = updateLink(db, dated, {QStringLiteral("2"), QStringLiteral("2"), {}});
  EXPECT_EQ(refused.message(), link_messages::kDuplicated);
  ASSERT_TRUE(updateLink(db, dated, {QStringLiteral("2"), QStringLiteral("1"), {}}).ok());
  EXPECT_EQ(stored(), (QStringList{"1>2@", "2>1@"}));

  auto cleared = clearLinks(db);
  ASSERT_TRUE(cleared.ok());
  EXPECT_EQ(*cleared, 2);
  EXPECT_TRUE(stored().isEmpty());

  auto candidates = linkCandidates(db);
  ASSERT_TRUE(candidates.ok());
  ASSERT_EQ(candidates->size(), 2u);
  EXPECT_EQ(candidates->at(1).hired, QDate(2013, 1, 1));
}

INSTANTIATE_TEST_SUITE_P(Engines, Links, testing::ValuesIn(ye::test::engines()),
                         ye::test::engineName);

}  // namespace
