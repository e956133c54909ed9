// The global allowance of the year and the remark written into every employee's Appendix 8A
// record (and, for the share detail, the Appendix 8B remark row).

#include "compute/global_update.h"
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

// Each text is trimmed, blank ones are dropped and the rest are joined by one space, so a gap in
// the middle leaves no double space. Three blank texts give an empty remark, not a string of
// separators.
TEST(GlobalRemark, OnlyTextsThatAreNotBlankAreJoined) {
  struct Case {
    QStringList texts;
    const char* joined;
  } cases[] = {
      {{QStringLiteral("Paid"), QStringLiteral("in"), QStringLiteral("cash")}, "Paid in cash"},
      {{QStringLiteral(" Paid  "), QString(), QStringLiteral("cash ")}, "Paid cash"},
      {{QString(), QStringLiteral("   "), QString()}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(joinRemark(c.texts), QLatin1String(c.joined));
}

// SetUp builds five employees of whom only E1 and E2 fall within `context`, and the helpers write
// the rows they need directly. The tests then call the functions with that context and read the
// tables back through `column` or plain SQL, once per engine.
class GlobalUpdate : public testing::TestWithParam<Engine> {
 protected:
  void SetUp() override {
    context.user = QStringLiteral("CLERK");
    context.userCondition =
        *query::Condition::compare(QStringLiteral("EMPLOYEE"), QStringLiteral("PAY_GROUP"),
                                   query::Op::Eq, QStringLiteral("MTH"));
    // E1 and E2 are the clerk's; E3 left before the year, E4 is another user's, E5 is outside
    // the clerk's condition.
    employee("E1", "CLERK");
    employee("E2", "CLERK");
    // Terminated on the last day before 2014, the nearest date that still puts the employee
    // outside the year.
    employee("E3", "CLERK", {{QStringLiteral("TERMINATION_DATE"), QDate(2013, 12, 31)}});
    employee("E4", "OTHER");
    employee("E5", "CLERK", {{QStringLiteral("PAY_GROUP"), QStringLiteral("WK")}});
    // E1 already has its main record (and a second place of residence) for the year.
    irdx8a("E1", "2014", "O", 1);
    irdx8a("E1", "2014", "P", 2);
    // With a record for 2013 only, E2 exercises the creation of a 2014 record, while E1 exercises
    // the update of an existing one.
    irdx8a("E2", "2013", "O", 1);
  }

  // PAY_GROUP defaults to MTH, the value the clerk's condition asks for, so a caller passes it
  // only to fall outside that condition. The map is taken by value because the default is added to
  // it.
  void employee(const char* emp, const char* user, QVariantMap more = {}) {
    if (!more.contains(QStringLiteral("PAY_GROUP")))
      more.insert(QStringLiteral("PAY_GROUP"), QStringLiteral("MTH"));
    putEmployee(db, QString::fromLatin1(emp), more);
    put(db, "EMPSERV",
        {{QStringLiteral("EMP_NO"), QString::fromLatin1(emp)},
         {QStringLiteral("USERID"), QString::fromLatin1(user)}});
  }
  // Both text columns start as "OLD", so a test can see which of them a run changed and which it
  // left alone.
  void irdx8a(const char* emp, const char* year, const char* recId, int place) {
    put(db, "IRDX8A",
        {{QStringLiteral("EMPCODE"), QString::fromLatin1(emp)},
         {QStringLiteral("YEAR"), QString::fromLatin1(year)},
         {QStringLiteral("REC_ID"), QString::fromLatin1(recId)},
         {QStringLiteral("REC_COUNT_ID"), place},
         {QStringLiteral("REMARK"), QStringLiteral("OLD")},
         {QStringLiteral("DETAIL_SHARE"), QStringLiteral("OLD")}});
  }
  // The column of the employee's rows of the year with that record id, in place order.
  QStringList column(const char* col, const char* emp, const char* recId = "O",
                     const char* year = "2014") {
    QStringList out;
    // Column names cannot be bound as parameters, so they are quoted and put into the text, while
    // the values are bound. An employee without records gives an empty list, which differs from a
    // list holding one empty text.
    auto rows =
        db.select(QStringLiteral("SELECT %1 AS V, REC_COUNT_ID FROM IRDX8A WHERE "
                                 "EMPCODE = :E AND %2 = :Y AND REC_ID = :R "
                                 "ORDER BY REC_COUNT_ID")
                      .arg(Dialect::quote(QString::fromLatin1(col)), Dialect::quote("YEAR")),
                  {{QStringLiteral("E"), QString::fromLatin1(emp)},
                   {QStringLiteral("Y"), QString::fromLatin1(year)},
                   {QStringLiteral("R"), QString::fromLatin1(recId)}});
    EXPECT_TRUE(rows.ok()) << rows.message().toStdString();
    if (rows.ok())
      for (const Row& r : *rows) out << r.text(u"V");
    return out;
  }

  // `db` is taken from `company`, which must therefore be declared before it.
  ye::test::ScratchCompany company{GetParam()};
  Database& db = company.db();
  YearContext context;
};

TEST_P(GlobalUpdate, AMissingYearRowIsCreatedAndTheDescriptionKept) {
  // A year without a row is a successful result holding an empty optional, not an error.
  auto none = loadGlobalAllowance(db, 2014);
  ASSERT_TRUE(none.ok()) << none.message().toStdString();
  EXPECT_FALSE(none->has_value());

  const GlobalAllowance allowance{QStringLiteral("TRANSPORT"), *Money::parse("1200.50"),
                                  QStringLiteral("H"), QStringLiteral("N")};
  ASSERT_TRUE(saveGlobalAllowance(db, 2014, allowance).ok());
  auto saved = loadGlobalAllowance(db, 2014);
  ASSERT_TRUE(saved.ok() && saved->has_value());
  EXPECT_EQ(**saved, allowance);

  // Saving again changes the row in place; "NA" stores empty values.
  const GlobalAllowance none2{QStringLiteral("TRANSPORT"), Money(), QString(), QString()};
  // The description stays while the amount and both codes are cleared. The count of 1 below shows
  // that the second save updated the row and did not add another.
  ASSERT_TRUE(saveGlobalAllowance(db, 2014, none2).ok());
  EXPECT_EQ(**loadGlobalAllowance(db, 2014), none2);
  EXPECT_EQ(count(db, QStringLiteral("SELECT COUNT(*) FROM IR8APARA")), 1);

  // "H" and "N" were accepted above in the same two positions where "X" and "C" are refused here.
  // The load afterwards shows that a refused save writes nothing.
  EXPECT_FALSE(
      saveGlobalAllowance(db, 2014, {QString(), Money(), QStringLiteral("X"), QString()}).ok());
  EXPECT_FALSE(
      saveGlobalAllowance(db, 2014, {QString(), Money(), QString(), QStringLiteral("C")}).ok());
  EXPECT_EQ(**loadGlobalAllowance(db, 2014), none2);
}

TEST_P(GlobalUpdate, TheRemarkReachesEveryEmployeeOfTheUserInTheYear) {
  auto done = applyGlobalRemark(db, context, RemarkField::Remark,
                                {QStringLiteral("Paid"), QString(), QStringLiteral("in cash")});
  ASSERT_TRUE(done.ok()) << done.message().toStdString();
  // Counts employees, whether their record was updated, as for E1, or created, as for E2.
  EXPECT_EQ(*done, 2);

  EXPECT_EQ(column("REMARK", "E1"), QStringList{QStringLiteral("Paid in cash")});
  // Only the column chosen by the RemarkField may change, and only in the main record "O"; the "P"
  // record of the same year keeps its text.
  EXPECT_EQ(column("DETAIL_SHARE", "E1"), QStringList{QStringLiteral("OLD")});
  EXPECT_EQ(column("REMARK", "E1", "P"), QStringList{QStringLiteral("OLD")});
  // E2's main record is created; its record of another year is left alone.
  EXPECT_EQ(column("REMARK", "E2"), QStringList{QStringLiteral("Paid in cash")});
  EXPECT_EQ(column("REC_COUNT_ID", "E2"), QStringList{QStringLiteral("1")});
  EXPECT_EQ(column("REMARK", "E2", "O", "2013"), QStringList{QStringLiteral("OLD")});
  // An empty list means that no record was created for them, which is stricter than an unchanged
  // remark.
  for (const char* emp : {"E3", "E4", "E5"}) EXPECT_EQ(column("REMARK", emp), QStringList()) << emp;
  // Only the share detail touches the Appendix 8B records.
  EXPECT_EQ(count(db, QStringLiteral("SELECT COUNT(*) FROM APPD8B")), 0);

  // Running again finds the records it made.
  ASSERT_TRUE(applyGlobalRemark(db, context, RemarkField::GratuityRemark,
                                {QStringLiteral("Gratuity"), QString(), QString()})
                  .ok());
  // A single element shows that the second run reused the record created by the first. The remark
  // checked next shows that the earlier column survived.
  EXPECT_EQ(column("GRATUITY_REMARK", "E2"), QStringList{QStringLiteral("Gratuity")});
  EXPECT_EQ(column("REMARK", "E2"), QStringList{QStringLiteral("Paid in cash")});
}

TEST_P(GlobalUpdate, TheShareDetailAlsoFillsTheRemarkRowOfTheFirstSharePage) {
  auto share = [&](const char* emp, const char* year, int page, const char* type) {
    put(db, "APPD8B",
        {{QStringLiteral("EMP_NO"), QString::fromLatin1(emp)},
         {QStringLiteral("YEAR"), QString::fromLatin1(year)},
         {QStringLiteral("GRPID"), page},
         {QStringLiteral("TYPE"), QString::fromLatin1(type)},
         {QStringLiteral("REMARK1"), QStringLiteral("OLD")}});
  };
  // Only this row is the target. Each of the next three differs from it in one key, the page, the
  // type or the year, and must keep "OLD".
  share("E1", "2014", 1, "REM");
  share("E1", "2014", 2, "REM");
  share("E1", "2014", 1, "A_ESOP");
  share("E1", "2013", 1, "REM");

  // At 150 characters this text is too long for one Appendix 8B remark column but still fits the
  // joined detail: 8 + 150 + 7 makes 165, within the 200 allowed below.
  const QString longText(150, u'x');
  auto done = applyGlobalRemark(db, context, RemarkField::DetailShare,
                                {QStringLiteral("Options"), longText, QStringLiteral("vested")});
  ASSERT_TRUE(done.ok()) << done.message().toStdString();

  const QString joined = QStringLiteral("Options ") + longText + QStringLiteral(" vested");
  EXPECT_EQ(column("DETAIL_SHARE", "E1"), QStringList{joined.left(200)});
  EXPECT_EQ(column("DETAIL_SHARE", "E2"), QStringList{joined.left(200)});

  // The full ordering makes the rows comparable as one list on each engine, with A_ESOP ahead of
  // REM within a page.
  auto remarks = db.select(QStringLiteral("SELECT EMP_NO, %1 AS Y, GRPID, %2 AS T, REMARK1, "
                                          "REMARK2 FROM APPD8B ORDER BY EMP_NO, %1, GRPID, %2")
                               .arg(Dialect::quote("YEAR"), Dialect::quote("TYPE")));
  ASSERT_TRUE(remarks.ok()) << remarks.message().toStdString();
  QStringList got;
  // REMARK2 is reduced to its first three characters and its length, so the long text cut to 100
  // characters reads "xxx100" and an empty one reads "0".
  for (const Row& r : *remarks)
    got << QStringList{r.text(u"EMP_NO"),
                       r.text(u"Y"),
                       r.text(u"GRPID"),
                       r.text(u"T"),
                       r.text(u"REMARK1"),
                       r.text(u"REMARK2").left(3) + QString::number(r.text(u"REMARK2").size())}
               .join(u' ');
  // The three texts are stored separately here, not joined: REMARK1 holds only "Options". E2 had
  // no share rows at all, so its REM row on page 1 was created by the run.
  EXPECT_EQ(got, (QStringList{
                     QStringLiteral("E1 2013 1 REM OLD 0"),
                     QStringLiteral("E1 2014 1 A_ESOP OLD 0"),
                     QStringLiteral("E1 2014 1 REM Options xxx100"),
                     QStringLiteral("E1 2014 2 REM OLD 0"),
                     QStringLiteral("E2 2014 1 REM Options xxx100"),
                 }));
}

// The suite needs this line to run at all; the engine passed in reaches the fixture through
// `GetParam`.
INSTANTIATE_TEST_SUITE_P(Engines, GlobalUpdate, testing::ValuesIn(ye::test::engines()),
                         ye::test::engineName);

}  // namespace
