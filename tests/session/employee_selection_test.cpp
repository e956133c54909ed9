// The employees a screen offers: the year by each pay group's calendar, the two lists with their
// conditions and orders, another user's working set kept apart, the site-restricted employee
// table, and what opening tells its progress.

#include "session/employee_selection.h"
#include "support/fixtures.h"
#include "support/test_db.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <tuple>

using namespace ye;
using namespace ye::data;
using namespace ye::session;
using ye::test::column;
using ye::test::put;
using ye::test::putEmployee;
using ye::test::putPayPeriod;

namespace {

QString q(const char* s) { return QString::fromLatin1(s); }

class RecordingProgress : public Progress {
 public:
  QStringList seen;  // "show:", "message:", "step", "close"
  void show(int maximum, const QString& text) override {
    seen << q("show:") + QString::number(maximum) + u' ' + text;
  }
  void message(const QString& text) override { seen << q("message:") + text; }
  bool step() override {
    seen << q("step");
    return true;
  }
  void close() override { seen << q("close"); }
};

class Selecting : public testing::TestWithParam<Engine> {
 protected:
  void SetUp() override {
    context.user = q("ME");
    // Group P's year runs from 26 December 2013 to 25 December 2014; group Q has no December
    // period, so its year ends on 31 December.
    for (const auto& [group, period, start, end] :
         {std::tuple{"P", "201401", QDate(2013, 12, 26), QDate(2014, 1, 25)},
          std::tuple{"P", "201412", QDate(2014, 11, 26), QDate(2014, 12, 25)},
          std::tuple{"Q", "201401", QDate(2014, 1, 1), QDate(2014, 1, 31)}})
      putPayPeriod(db, q(group), 2014, q(period), start, end);
    struct Emp {
      const char* no;
      const char* name;
      const char* group;
      QDate hired, lastPaid;
      const char* dept;
    };
    const Emp emps[] = {
        {"E01", "ZED", "P", QDate(2010, 1, 1), QDate(2013, 12, 27), ""},  // paid in P's year
        {"E02", "BOB", "P", QDate(2010, 1, 1), QDate(2013, 12, 20), ""},  // left before it
        {"E03", "CAT", "P", QDate(2014, 12, 28), {}, ""},                 // hired after it
        {"E04", "ADAM", "Q", QDate(2014, 12, 28), {}, ""},                // Q's year ends 31/12
        {"E05", "MARY", "", QDate(2010, 1, 1), {}, ""},                   // no group at all
        {"E07", "HANS", "P", QDate(2010, 1, 1), {}, "HQ"},                // not for this user
    };
    for (const Emp& e : emps) {
      putEmployee(
          db, q(e.no),
          {{q("EMP_NAME"), q(e.name)},
           {q("PAY_GROUP"), q(e.group)},
           {q("HIRED_DATE"), e.hired},
           {q("LAST_PAYMENT_DATE"), e.lastPaid.isValid() ? QVariant(e.lastPaid) : QVariant()},
           {q("DEPARTMENT_CODE"), q(e.dept)}});
      put(db, "EMPSERV", {{q("EMP_NO"), q(e.no)}, {q("USERID"), q("ME")}});
    }
    // Another user's working set: an employee of his own, and one of ME's.
    putEmployee(db, q("E06"), {{q("EMP_NAME"), q("ANNE")}});
    for (const char* no : {"E06", "E01"})
      put(db, "EMPSERV", {{q("EMP_NO"), q(no)}, {q("USERID"), q("OTHER")}});

    auto notHq =
        query::Condition::compare(q("EMPLOYEE"), q("DEPARTMENT_CODE"), query::Op::Ne, q("HQ"));
    ASSERT_TRUE(notHq.ok());
    context.userCondition = *notHq;
  }

  EmployeeSelection open() {
    NullProgress none;
    auto s = EmployeeSelection::open(db, context, none);
    if (!s) throw std::runtime_error(s.message().toStdString());
    return std::move(*s);
  }
  template <class Rows>
  static QStringList numbers(const Result<Rows>& rows) {
    EXPECT_TRUE(rows.ok()) << rows.message().toStdString();
    QStringList out;
    if (rows)
      for (const auto& r : *rows) out << r.empNo;
    return out;
  }

  ye::test::ScratchCompany company{GetParam()};
  Database& db = company.db();
  YearContext context;
};

TEST_P(Selecting, TheSelectionListFollowsThePayGroupYearTheUserAndTheSortChosen) {
  // A named selection in force does not narrow the range pickers' list.
  auto groupQ = query::Condition::compare(q("EMPLOYEE"), q("PAY_GROUP"), query::Op::Eq, q("Q"));
  ASSERT_TRUE(groupQ.ok());
  context.selectionCondition = *groupQ;
  const EmployeeSelection selection = open();
  EXPECT_EQ(numbers(selection.selectionList(EmployeeSelection::Order::EmpNo)),
            (QStringList{q("E01"), q("E04"), q("E05")}));
  EXPECT_EQ(numbers(selection.selectionList(EmployeeSelection::Order::EmpName)),
            (QStringList{q("E04"), q("E05"), q("E01")}));

  // The other user sees his own rows only, E01 included.
  context.user = q("OTHER");
  EXPECT_EQ(numbers(selection.selectionList(EmployeeSelection::Order::EmpNo)),
            (QStringList{q("E01"), q("E06")}));
}

TEST_P(Selecting, TheMarkedListAddsTheNamedSelectionToTheUsersCondition) {
  auto groupP = query::Condition::compare(q("EMPLOYEE"), q("PAY_GROUP"), query::Op::Eq, q("P"));
  ASSERT_TRUE(groupP.ok());
  context.selectionCondition = *groupP;
  auto marked = open().markedList();
  // E07 is in group P but outside the user's condition; E02 and E03 are not of P's year.
  EXPECT_EQ(numbers(marked), QStringList{q("E01")});
  ASSERT_TRUE(marked.ok());
  EXPECT_FALSE(marked->front().selected);

  // What the main menu counts and the command line lists.
  context.selectionCondition = query::Condition();
  EXPECT_EQ(numbers(userEmployees(db, context)), (QStringList{q("E01"), q("E04"), q("E05")}));
  auto size = countUserEmployees(db, context);
  ASSERT_TRUE(size.ok()) << size.message().toStdString();
  EXPECT_EQ(*size, 3);
}

TEST_P(Selecting, TheEmployeeTableTakesTheUsersConditionOnlyOnTheRestrictedSite) {
  auto table = [&] {
    QStringList out;
    Status s = open().employeeTable([&](const Row& r) {
      out << r.text(u"EMP_NO");
      return true;
    });
    EXPECT_TRUE(s.ok()) << s.message().toStdString();
    return out;
  };
  // Every employee of the year, whoever's working set holds him.
  EXPECT_EQ(table(), (QStringList{q("E01"), q("E04"), q("E05"), q("E06"), q("E07")}));
  put(db, "CUSTOM",
      {{q("MODULE"), q("CUSTOMID1")},
       {q("PARAMETER"), q("VORTAIN")},
       {q("PARAMETER_VALUE"), q("VORTAIN")}});
  EXPECT_EQ(table(), (QStringList{q("E01"), q("E04"), q("E05"), q("E06")}));
}

TEST_P(Selecting, OpeningTellsItsThreeStepsAndTheCodesAndAllowancesAreOfTheirKeys) {
  RecordingProgress progress;
  auto selection = EmployeeSelection::open(db, context, progress);
  ASSERT_TRUE(selection.ok()) << selection.message().toStdString();
  EXPECT_EQ(
      progress.seen,
      (QStringList{q("show:3 Opening File wwTableGroup in progress, please wait !"), q("step"),
                   q("message:Opening File wwTableEmp in progress, please wait !"), q("step"),
                   q("message:Opening File wwTableCode in progress, please wait !"), q("step"),
                   q("close")}));

  for (const auto& [category, code] :
       {std::pair{"DEP", "SALES"}, std::pair{"NAT", "SG"}, std::pair{"DEP", "ADMIN"}})
    put(db, "CODE", {{q("CATEGORY"), q(category)}, {q("CODE"), q(code)}});
  for (const auto& [code, year] :
       {std::pair{"TRAVEL", "2014"}, std::pair{"MEAL", "2013"}, std::pair{"BONUS", "2014"}})
    put(db, "ALLOWNCE", {{q("ALLOW_CODE"), q(code)}, {q("YEAR"), q(year)}});
  EXPECT_EQ(column(selection->codes(q("DEP")), u"CODE"), (QStringList{q("ADMIN"), q("SALES")}));
  EXPECT_EQ(column(selection->allowances(), u"ALLOW_CODE"), (QStringList{q("BONUS"), q("TRAVEL")}));
}

INSTANTIATE_TEST_SUITE_P(Engines, Selecting, testing::ValuesIn(ye::test::engines()),
                         ye::test::engineName);

}  // namespace
