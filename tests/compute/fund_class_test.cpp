// The actual fund class of the employees, chosen from the year's classes.

#include "compute/fund_class.h"
#include "support/fixtures.h"
#include "support/test_db.h"

#include <gtest/gtest.h>

using namespace ye;
using namespace ye::compute;
using namespace ye::data;
using namespace ye::session;
using ye::test::put;
using ye::test::putEmployee;

namespace {

// Every test runs once per database engine, on a scratch company built for that engine. The
// helpers write straight to FW_LEVY, EMPLOYEE and EMPSERV, and `actual` reads CATEGORY back by
// SQL, so the functions under test are checked against the tables and not against each other.
class FundClassSetup : public testing::TestWithParam<Engine> {
 protected:
  void levy(const char* year, const char* cls, const char* desc) {
    put(db, "FW_LEVY",
        {{QStringLiteral("YEAR"), QString::fromLatin1(year)},
         {QStringLiteral("CLASS"), QString::fromLatin1(cls)},
         {QStringLiteral("DESC"), QString::fromLatin1(desc)},
         {QStringLiteral("CATEGORY"), QStringLiteral("S")}});
  }
  // An employee in the working set of the user CLERK.
  void employee(const char* emp, const char* paid, QDate terminated = {},
                const char* department = "ADMIN") {
    // The class paid goes into FUND_LEVY. The actual class lives in CATEGORY, which stays unset
    // here until `setActualClass` fills it.
    QVariantMap values{{QStringLiteral("FUND_LEVY"), QString::fromLatin1(paid)},
                       {QStringLiteral("DEPARTMENT_CODE"), QString::fromLatin1(department)}};
    // A default QDate is invalid, so an employee without a date gets no TERMINATION_DATE and
    // counts as still employed.
    if (terminated.isValid()) values.insert(QStringLiteral("TERMINATION_DATE"), terminated);
    putEmployee(db, QString::fromLatin1(emp), values);
    put(db, "EMPSERV",
        {{QStringLiteral("EMP_NO"), QString::fromLatin1(emp)},
         {QStringLiteral("USERID"), QStringLiteral("CLERK")}});
  }
  QString actual(const char* emp) {
    auto r = db.selectOne(QStringLiteral("SELECT CATEGORY FROM EMPLOYEE WHERE EMP_NO = :E"),
                          {{QStringLiteral("E"), QString::fromLatin1(emp)}});
    // EXPECT and not ASSERT, because ASSERT can only be used in functions returning void. The "?"
    // returned below then fails the caller's comparison without dereferencing a missing row.
    EXPECT_TRUE(r.ok() && r->has_value());
    return r.ok() && *r ? (*r)->text(u"CATEGORY") : QStringLiteral("?");
  }

  // `db` is bound from `company`, so `company` must stay declared first.
  ye::test::ScratchCompany company{GetParam()};
  Database& db = company.db();
};

// E2 leaves on 1 January 2014 and is still listed, while E3 left one day earlier and is not. E4 is
// employed but drops out through its class FWL.
TEST_P(FundClassSetup, ListsTheUsersEmployeesOfTheCpfClassesStillEmployedInTheYear) {
  employee("E1", "CLASS1");
  employee("E2", "PR", QDate(2014, 1, 1), "SALES");
  employee("E3", "PR", QDate(2013, 12, 31));
  employee("E4", "FWL");
  employee("E5", "PENSION");
  auto listed = [&](const YearContext& context) {
    auto list = fundClassEmployees(db, context);
    // A failed query also yields an empty list, so this check is what tells it apart from the
    // empty list expected for OTHER.
    EXPECT_TRUE(list.ok()) << list.message().toStdString();
    QStringList got;
    if (list.ok())
      for (const FundClassEmployee& e : *list) got << e.empNo + QLatin1Char(':') + e.paidClass;
    return got;
  };
  YearContext clerk;
  clerk.user = QStringLiteral("CLERK");
  EXPECT_EQ(listed(clerk), (QStringList{QStringLiteral("E1:CLASS1"), QStringLiteral("E2:PR"),
                                        QStringLiteral("E5:PENSION")}));
  // A clerk limited to one department sees its employees only; another login, none of CLERK's.
  auto sales =
      ye::query::Condition::compare(QStringLiteral("EMPLOYEE"), QStringLiteral("DEPARTMENT_CODE"),
                                    ye::query::Op::Eq, QStringLiteral("SALES"));
  ASSERT_TRUE(sales.ok());
  YearContext limited = clerk;
  limited.userCondition = *sales;
  EXPECT_EQ(listed(limited), QStringList{QStringLiteral("E2:PR")});
  YearContext other;
  other.user = QStringLiteral("OTHER");
  EXPECT_EQ(listed(other), QStringList());
}

TEST_P(FundClassSetup, TheActualClassMustBeOneOfTheYearsClassesOrEmpty) {
  levy("2014", "VOL1", "VOLUNTARY 1");
  levy("2014", "PR", "PERMANENT RESIDENT");
  levy("2013", "OLD", "LAST YEAR ONLY");
  employee("E1", "CLASS1");

  auto classes = fundClasses(db, 2014);
  ASSERT_TRUE(classes.ok()) << classes.message().toStdString();
  // The 2013 class OLD must not be counted. ASSERT stops the test before `front()` could be called
  // on an empty list.
  ASSERT_EQ(classes->size(), 2u);
  // PR was inserted after VOL1 but comes first, so the list does not follow the order of
  // insertion.
  EXPECT_EQ(classes->front().code, QStringLiteral("PR"));
  EXPECT_EQ(classes->front().description, QStringLiteral("PERMANENT RESIDENT"));

  ASSERT_TRUE(setActualClass(db, 2014, QStringLiteral("E1"), QStringLiteral("VOL1")).ok());
  EXPECT_EQ(actual("E1"), QStringLiteral("VOL1"));

  // OLD exists only in 2013, vol1 differs from VOL1 in case alone, and XYZ is in no year. Each
  // refusal must leave the VOL1 stored above.
  for (const char* refused : {"OLD", "vol1", "XYZ"}) {
    Status s = setActualClass(db, 2014, QStringLiteral("E1"), QString::fromLatin1(refused));
    EXPECT_FALSE(s.ok()) << refused;
    EXPECT_EQ(s.message(), QStringLiteral("Invalid Class Code !"));
    EXPECT_EQ(actual("E1"), QStringLiteral("VOL1"));
  }

  ASSERT_TRUE(setActualClass(db, 2014, QStringLiteral("E1"), QString()).ok());
  // QString compares null and empty as equal, so this accepts either as the cleared class.
  EXPECT_EQ(actual("E1"), QString());
}

INSTANTIATE_TEST_SUITE_P(Engines, FundClassSetup, testing::ValuesIn(ye::test::engines()),
                         ye::test::engineName);

}  // namespace
