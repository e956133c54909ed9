// The login, the working set and the year rules on both engines.

#include "base/secrets.h"
#include "data/session_lock.h"
#include "session/employee_selection.h"
#include "session/login.h"
#include "session/working_set.h"
#include "support/fixtures.h"
#include "support/test_db.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace ye;
using namespace ye::data;
using namespace ye::session;
using ye::test::count;
using ye::test::put;
using ye::test::putEmployee;

namespace {

// Runs the working-set, year, login and session-lock checks against a fresh scratch company
// database, once per engine that the suite is instantiated with. A typical test puts rows into the
// tables, calls rebuild() to fill EMPSERV for one user, and then compares what workingSet() or a
// direct query reads back. LoginTable extends this fixture with stored users and a shared context,
// so its tests log in first and then check which rights and employees follow from that login.
// Order matters there: the login fills the context that the later employee and rights queries
// read.
class Workspace : public testing::TestWithParam<Engine> {
 protected:
  // Must stay declared before db: members are initialised in declaration order, and db is a
  // reference obtained from this object. GoogleTest builds a new fixture for each test, so rows
  // put by one test are not carried over in this member to the next.
  ye::test::ScratchCompany company{GetParam()};
  Database& db = company.db();
  NullProgress progress;

  // Rebuilds the set for the fixed year 2014 and returns the row count the rebuild reports. A
  // failure is recorded with its message and gives -1, which can't equal an expected count. EXPECT
  // is used because the ASSERT macros return without a value and so don't compile in a function
  // returning int.
  int rebuild(const QString& user) {
    auto n = rebuildWorkingSet(db, user, 2014, progress);
    EXPECT_TRUE(n.ok()) << n.message().toStdString();
    return n.ok() ? *n : -1;
  }

  // Reads back the employee numbers stored for one user. The ORDER BY makes the result comparable
  // with a fixed list, whatever order the rows were inserted in.
  QStringList workingSet(const QString& user) {
    auto rows =
        db.select(QStringLiteral("SELECT EMP_NO FROM EMPSERV WHERE USERID = :U ORDER BY EMP_NO"),
                  {{QStringLiteral("U"), user}});
    EXPECT_TRUE(rows.ok());
    QStringList out;
    for (const auto& r : *rows) out << r.text(u"EMP_NO");
    return out;
  }
};

// A plain TEST, not one per engine, because the figures are computed from dates alone and need no
// database.
TEST(WorkingSetFigures, AgeAndService) {
  struct Case {
    QDate born, hired, terminated;
    double age, months, years;
  };
  // Age fits the difference in years plus the birth month over twelve, ignoring the day: January
  // 1960 gives 54 + 1/12 = 54.08, December 1960 gives 54 + 12/12 = 55. Service months are days *
  // 12 / 365 to four decimals and years are days / 365 to two. Without a termination, 31 December
  // is counted, so 1 July gives 184 days, 6.0493 months and 0.5 years. A termination day is not
  // counted: 1 January to 30 June is 180 days, hence 5.9178 and 0.49.
  const Case cases[] = {
      {QDate(1960, 1, 31), QDate(2014, 1, 1), {}, 54.08, 12.0, 1.0},          // 365 days
      {QDate(1960, 3, 1), QDate(2013, 12, 31), {}, 54.25, 12.0329, 1.0},      // 366 days
      {QDate(1960, 12, 1), QDate(2014, 7, 1), {}, 55.0, 6.0493, 0.5},         // 184 days
      {QDate(1990, 6, 1), QDate(2014, 5, 1), QDate(2014, 3, 1), 24.5, 0, 0},  // terminated first
      {QDate(1990, 6, 1), QDate(2014, 1, 1), QDate(2014, 6, 30), 24.5, 5.9178, 0.49},
  };
  for (const Case& c : cases) {
    const WorkingSetFigures f = workingSetFigures(2014, c.born, c.hired, c.terminated);
    // These comparisons allow only a few units in the last place, so they also check the rounding:
    // an unrounded 54.0833 would fail against 54.08.
    EXPECT_DOUBLE_EQ(f.age, c.age) << c.born.toString(Qt::ISODate).toStdString();
    EXPECT_DOUBLE_EQ(f.serviceMonths, c.months) << c.hired.toString(Qt::ISODate).toStdString();
    EXPECT_DOUBLE_EQ(f.serviceYears, c.years) << c.hired.toString(Qt::ISODate).toStdString();
  }
}

// Tests both edges of 2014. A hire on 31 December is in and one on 1 January 2015 is out; a last
// payment on 31 December 2013 is out and one on 1 January 2014 is in. With ESTILL, who has no last
// payment here, that leaves three of the five employees.
TEST_P(Workspace, WorkingSetHoldsTheEmployeesOfTheYearOnce) {
  putEmployee(db, QStringLiteral("E31DEC"), {{QStringLiteral("HIRED_DATE"), QDate(2014, 12, 31)}});
  putEmployee(db, QStringLiteral("E1JAN"), {{QStringLiteral("HIRED_DATE"), QDate(2015, 1, 1)}});
  putEmployee(db, QStringLiteral("ELEFT13"),
              {{QStringLiteral("LAST_PAYMENT_DATE"), QDate(2013, 12, 31)}});
  putEmployee(db, QStringLiteral("ELEFT14"),
              {{QStringLiteral("LAST_PAYMENT_DATE"), QDate(2014, 1, 1)},
               {QStringLiteral("TERMINATION_DATE"), QDate(2014, 1, 1)}});
  // The employee row says CLERK while the career rows below say SUPV and MGR, so the occupation
  // found in EMPSERV shows which row it was taken from.
  putEmployee(db, QStringLiteral("ESTILL"),
              {{QStringLiteral("OCCUPATION_CODE"), QStringLiteral("CLERK")}});
  put(db, "EMP_PROS",
      {{QStringLiteral("EMP_CODE"), QStringLiteral("ESTILL")},
       {QStringLiteral("PAY_EFFECTIVE_DATE"), QDate(2014, 4, 1)},
       {QStringLiteral("OCCUPATION"), QStringLiteral("SUPV")},
       {QStringLiteral("NEW_SALARY"), 3200.0},
       {QStringLiteral("DEPARTMENT"), QStringLiteral("SALES")}});
  put(db, "EMP_PROS",
      {{QStringLiteral("EMP_CODE"), QStringLiteral("ESTILL")},
       {QStringLiteral("PAY_EFFECTIVE_DATE"), QDate(2015, 4, 1)},
       {QStringLiteral("OCCUPATION"), QStringLiteral("MGR")},
       {QStringLiteral("NEW_SALARY"), 5000.0}});

  EXPECT_EQ(rebuild(QStringLiteral("CLERK1")), 3);
  // The repeated call must replace the user's rows. If it appended them, the list compared below
  // would hold each employee twice.
  EXPECT_EQ(rebuild(QStringLiteral("CLERK1")), 3);
  const QStringList expected{QStringLiteral("E31DEC"), QStringLiteral("ELEFT14"),
                             QStringLiteral("ESTILL")};
  EXPECT_EQ(workingSet(QStringLiteral("CLERK1")), expected);
  // Another user's rows are separate, and two users whose IDs share their first eight
  // characters are two users.
  EXPECT_EQ(rebuild(QStringLiteral("CLERK1LONG_A")), 3);
  EXPECT_EQ(rebuild(QStringLiteral("CLERK1LONG_B")), 3);
  // Three users with three rows each. If IDs were cut to eight characters, both long ones would
  // become CLERK1LO and the total would be 6.
  EXPECT_EQ(count(db, QStringLiteral("SELECT COUNT(*) FROM EMPSERV")), 9);
  EXPECT_EQ(workingSet(QStringLiteral("CLERK1LONG_A")), expected);

  // Of the two career steps, the one effective 1 April 2014 must win over the one of 1 April 2015,
  // since only the first took effect within the working year.
  auto career = db.selectOne(QStringLiteral(
      "SELECT OCCUPATION, NEW_SALARY, DEPARTMENT FROM EMPSERV WHERE EMP_NO = 'ESTILL' AND "
      "USERID = 'CLERK1'"));
  // Checks both levels, the query result and the optional row inside it, before the double
  // dereference below.
  ASSERT_TRUE(career.ok() && career->has_value());
  EXPECT_EQ((*career)->text(u"OCCUPATION"), QStringLiteral("SUPV"));  // 2015 step not taken
  EXPECT_DOUBLE_EQ((*career)->real(u"NEW_SALARY"), 3200.0);
  EXPECT_EQ((*career)->text(u"DEPARTMENT"), QStringLiteral("SALES"));
}

// Covers two independent things: the computed figures after a round trip through the engine's
// column types, and the clearing of furniture marks in IRDX8A.
TEST_P(Workspace, StoredFiguresAndTheLoginTidyUpReadBackFromTheEngine) {
  // The figures as the engine stores them, for the two ages the selections compare most.
  putEmployee(db, QStringLiteral("E1"),
              {{QStringLiteral("DOB"), QDate(1960, 1, 31)},
               {QStringLiteral("HIRED_DATE"), QDate(2013, 12, 31)}});
  putEmployee(db, QStringLiteral("E2"),
              {{QStringLiteral("DOB"), QDate(1960, 12, 1)},
               {QStringLiteral("HIRED_DATE"), QDate(2014, 5, 1)},
               {QStringLiteral("TERMINATION_DATE"), QDate(2014, 3, 1)}});
  // E2 is hired after the termination date but still counts as an employee of the year; only the
  // length of service drops to zero.
  ASSERT_EQ(rebuild(QStringLiteral("CLERK1")), 2);
  auto rows =
      db.select(QStringLiteral("SELECT EMP_NO, AGE, LEN_OF_SVS_MTH, LEN_OF_SVS_YRS FROM "
                               "EMPSERV WHERE USERID = 'CLERK1' ORDER BY EMP_NO"));
  ASSERT_TRUE(rows.ok() && rows->size() == 2) << rows.message().toStdString();
  EXPECT_DOUBLE_EQ((*rows)[0].real(u"AGE"), 54.08);
  // Hired on 31 December 2013 and still employed gives 366 days, and 366 * 12 / 365 = 12.0329. A
  // column keeping fewer than four decimals would lose this value.
  EXPECT_DOUBLE_EQ((*rows)[0].real(u"LEN_OF_SVS_MTH"), 12.0329);
  EXPECT_DOUBLE_EQ((*rows)[0].real(u"LEN_OF_SVS_YRS"), 1.0);
  EXPECT_DOUBLE_EQ((*rows)[1].real(u"AGE"), 55.0);
  EXPECT_DOUBLE_EQ((*rows)[1].real(u"LEN_OF_SVS_MTH"), 0.0);  // terminated before hired

  // The furniture mark stays only where there is a residence value.
  struct Place {
    const char* emp;
    QVariant value;
    const char* mark;
  };
  // Three kinds of residence value: zero, null and a real amount. Zero counts as no value, so E1
  // loses its mark just as E2 does.
  for (const Place& p :
       {Place{"E1", 0.0, "F"}, Place{"E2", QVariant(), "P"}, Place{"E3", 1200.0, "F"}})
    put(db, "IRDX8A",
        {{QStringLiteral("EMPCODE"), QString::fromLatin1(p.emp)},
         {QStringLiteral("YEAR"), QStringLiteral("2014")},
         {QStringLiteral("REC_ID"), QStringLiteral("O")},
         {QStringLiteral("REC_COUNT_ID"), 1},
         {QStringLiteral("RESIDENCE_VALUE"), p.value},
         {QStringLiteral("FURNITURE_INDICATOR"), QString::fromLatin1(p.mark)}});
  ASSERT_TRUE(clearStaleFurnitureFlags(db).ok());
  auto marks =
      db.select(QStringLiteral("SELECT EMPCODE, FURNITURE_INDICATOR FROM IRDX8A ORDER BY EMPCODE"));
  ASSERT_TRUE(marks.ok() && marks->size() == 3);
  // QString() compares equal to any empty string, so the check passes whether the engine hands
  // back a null or an empty text.
  EXPECT_EQ((*marks)[0].text(u"FURNITURE_INDICATOR"), QString());
  EXPECT_EQ((*marks)[1].text(u"FURNITURE_INDICATOR"), QString());
  EXPECT_EQ((*marks)[2].text(u"FURNITURE_INDICATOR"), QStringLiteral("F"));
}

// Compares the two year rules on the same employees. They agree except where someone was
// terminated before the group's year and last paid exactly on its first day: rule A still accepts
// that employee and rule B does not.
TEST_P(Workspace, YearRulesFollowThePayGroupCalendar) {
  // Pay group P's year runs from 26 December 2013; group Q has no December period.
  put(db, "PGRP_TRX",
      {{QStringLiteral("PAY_GROUP"), QStringLiteral("P")},
       {QStringLiteral("YEAR"), 2014},
       {QStringLiteral("PERIOD"), QStringLiteral("201401")},
       {QStringLiteral("START_DATE"), QDate(2013, 12, 26)},
       {QStringLiteral("END_DATE"), QDate(2014, 1, 25)}});
  put(db, "PGRP_TRX",
      {{QStringLiteral("PAY_GROUP"), QStringLiteral("P")},
       {QStringLiteral("YEAR"), 2014},
       {QStringLiteral("PERIOD"), QStringLiteral("201412")},
       {QStringLiteral("START_DATE"), QDate(2014, 11, 26)},
       {QStringLiteral("END_DATE"), QDate(2014, 12, 25)}});
  YearContext context;
  auto cal = PayGroupCalendar::load(db, context);
  ASSERT_TRUE(cal.ok()) << cal.message().toStdString();
  // A group without period rows falls back to the calendar year's end. P ends on 25 December
  // instead, taken from its period 201412.
  EXPECT_EQ(cal->end(QStringLiteral("Q")), QDate(2014, 12, 31));

  const QString P = QStringLiteral("P");
  // The dates are given in the order hired, last paid, terminated, after the pay group; an empty
  // date means the event has not happened.
  struct Case {
    const char* what;
    EmploymentDates e;
    bool a, b;
  };
  // P's year is 26 December 2013 to 25 December 2014. So a last payment on 27 December 2013 is
  // inside it although the calendar year is 2013, and a hire on 28 December 2014 is outside it
  // although the calendar year is 2014.
  const Case cases[] = {
      {"last paid 27/12/2013 within the group's year",
       {P, QDate(2010, 1, 1), QDate(2013, 12, 27), {}},
       true,
       true},
      {"last paid before the group's year",
       {P, QDate(2010, 1, 1), QDate(2013, 12, 20), {}},
       false,
       false},
      {"hired after the group's end", {P, QDate(2014, 12, 28), {}, {}}, false, false},
      {"terminated last year, paid after the start",
       {P, QDate(2010, 1, 1), QDate(2014, 1, 10), QDate(2013, 12, 20)},
       true,
       true},
      {"terminated before the start, paid on the start",
       {P, QDate(2010, 1, 1), QDate(2013, 12, 26), QDate(2013, 12, 20)},
       true,
       false},
      {"still employed", {QStringLiteral("Q"), QDate(2010, 1, 1), {}, {}}, true, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(belongsToYearA(c.e, *cal), c.a) << c.what;
    EXPECT_EQ(belongsToYearB(c.e, *cal), c.b) << c.what;
  }
}

// Adds the tables a login reads. The users differ in one respect each, so a refusal can be traced
// to the password, the ID or the menu rights.
class LoginTable : public Workspace {
 protected:
  SiteSettings settings;
  // Passed by reference to each login in a test and read afterwards for the user, rights and
  // conditions. It outlives the Login objects, so a later login works on what an earlier one left.
  YearContext context;

  // Runs before each test body, so tests can change or add to these rows, as the ones for an empty
  // company password and for a PASS row named MASTER do.
  void SetUp() override {
    put(db, "PAYPARA1",
        {{QStringLiteral("YEAR"), QStringLiteral("2014")},
         {QStringLiteral("COMPANY"), QStringLiteral("ACME PTE LTD")},
         {QStringLiteral("MASTER"), QStringLiteral("m-pass")}});
    put(db, "PASS",
        {{QStringLiteral("ID"), QStringLiteral("CLERK")},
         {QStringLiteral("PASSWORD"), QStringLiteral("c-pass")},
         {QStringLiteral("HIDEWAGE"), QStringLiteral("T")}});
    // One allowed menu is enough for CLERK to log in and, as a later test shows, to hold the
    // year-end right.
    put(db, "PASSTBL",
        {{QStringLiteral("ID"), QStringLiteral("CLERK")},
         {QStringLiteral("MENU"), QStringLiteral("PayHistory1")},
         {QStringLiteral("ACCESS"), true}});
    put(db, "PASS", {{QStringLiteral("ID"), QStringLiteral("EMPTY")}});  // no password at all
    put(db, "PASS",
        {{QStringLiteral("ID"), QStringLiteral("NORIGHT")},
         {QStringLiteral("PASSWORD"), QStringLiteral("n-pass")}});
    // Both menus are refused explicitly. That differs from having no menu rows at all: "master"
    // below has none and can still log in, only without the year-end right.
    for (const char* menu : {"PayHistory1", "Processitem"})
      put(db, "PASSTBL",
          {{QStringLiteral("ID"), QStringLiteral("NORIGHT")},
           {QStringLiteral("MENU"), QString::fromLatin1(menu)},
           {QStringLiteral("ACCESS"), false}});
    // Lower-case "master" is a user of its own, without the year-end right.
    put(db, "PASS",
        {{QStringLiteral("ID"), QStringLiteral("master")},
         {QStringLiteral("PASSWORD"), QStringLiteral("x-pass")}});
    // The settings hold a hash instead of the password, so the tests type the plain text and the
    // login has to verify it against this value.
    settings.superUserHash = hashPassword(QStringLiteral("super-secret"), 1000);
  }

  // Makes a single attempt with a Login of its own, so the count of attempts starts afresh on each
  // call. Tests that go through many credentials depend on this, because one shared Login would be
  // exhausted at its fourth attempt. Pass message to receive the text shown to the user.
  LoginOutcome::Kind once(const char* id, const char* pw, LoginPath path,
                          QString* message = nullptr) {
    Login login(db, settings, context);
    const LoginOutcome o = login.attempt(QString::fromLatin1(id), QString::fromLatin1(pw), path);
    if (message) *message = o.message;
    return o.kind;
  }
};

// Each credential pair must give the same outcome on both paths; only the wording of a refusal may
// differ between them.
TEST_P(LoginTable, OneCredentialCheckOnBothPaths) {
  using K = LoginOutcome::Kind;
  struct Case {
    const char* id;
    const char* pw;
    K kind;
    const char* buttonMessage;
    const char* closeMessage;
  };
  // "C-PASS" shows that passwords are case-sensitive. EMPTY has no stored password, and typing
  // nothing must not match that. NORIGHT gives the correct password, so its refusal comes from the
  // menu rights and reads the same on both paths.
  const Case cases[] = {
      {"MASTER", "m-pass", K::LoggedIn, "", ""},
      {"MASTER", "wrong", K::Rejected, "Invalid Pasword !", "Invalid Password!"},
      {"SUPERMAS", "super-secret", K::LoggedIn, "", ""},
      {"SUPERMAS", "wrong", K::Rejected, "Invalid Pasword !", "Invalid Password!"},
      {"CLERK", "c-pass", K::LoggedIn, "", ""},
      {"CLERK", "C-PASS", K::Rejected, "Invalid Pasword !", "Invalid Password!"},
      {"NOBODY", "x", K::Rejected, "Invalid ID !", "Unauthorized user"},
      {"EMPTY", "", K::Rejected, "Invalid Pasword !", "Invalid Password!"},
      {"NORIGHT", "n-pass", K::Rejected,
       "Sorry, You do not have the access right to run the IRAS program!",
       "Sorry, You do not have the access right to run the IRAS program!"},
  };
  for (const Case& c : cases) {
    for (LoginPath path : {LoginPath::Button, LoginPath::Close}) {
      QString message;
      EXPECT_EQ(once(c.id, c.pw, path, &message), c.kind) << c.id << " " << c.pw;
      const char* expected = path == LoginPath::Button ? c.buttonMessage : c.closeMessage;
      // The texts are compared exactly, including spelling and spacing, so any change of wording
      // in the login must be made here too.
      EXPECT_EQ(message, QString::fromLatin1(expected)) << c.id << " " << c.pw;
    }
  }
}

// Once PASS has a row for MASTER, that row decides. The company password no longer works, and a
// login with the row's own password is treated as an ordinary user, not the built-in one.
TEST_P(LoginTable, PassRowForMasterOverridesTheCompanyPassword) {
  put(db, "PASS",
      {{QStringLiteral("ID"), QStringLiteral("MASTER")},
       {QStringLiteral("PASSWORD"), QStringLiteral("own-pass")}});
  put(db, "PASSTBL",
      {{QStringLiteral("ID"), QStringLiteral("MASTER")},
       {QStringLiteral("MENU"), QStringLiteral("Processitem")},
       {QStringLiteral("ACCESS"), true}});
  for (LoginPath path : {LoginPath::Button, LoginPath::Close}) {
    EXPECT_EQ(once("MASTER", "m-pass", path), LoginOutcome::Kind::Rejected);
    EXPECT_EQ(once("MASTER", "own-pass", path), LoginOutcome::Kind::LoggedIn);
    // Read after the successful attempt, because that login is the one that sets the context for
    // the session.
    EXPECT_FALSE(context.builtInUser);
  }
}

// A blank company password means that no password fits. The single space covers an entry that
// would equal the stored value if blanks were trimmed before comparing.
TEST_P(LoginTable, AnEmptyCompanyPasswordLetsNobodyInAsMaster) {
  ASSERT_TRUE(db.exec(QStringLiteral("UPDATE PAYPARA1 SET MASTER = ''")).ok());
  for (LoginPath path : {LoginPath::Button, LoginPath::Close}) {
    EXPECT_EQ(once("MASTER", "", path), LoginOutcome::Kind::Rejected);
    EXPECT_EQ(once("MASTER", " ", path), LoginOutcome::Kind::Rejected);
  }
}

TEST_P(LoginTable, ASiteThatKeepsItsSecondBranchOutRestrictsEveryLogin) {
  // E3 has no branch. Only employees known to be in the second branch are kept out, so E3 must
  // remain visible; a condition that demanded the main branch would lose it.
  for (const auto& [emp, branch] : {std::pair{"E1", "MAIN"}, {"E2", "SECOND"}, {"E3", ""}})
    putEmployee(db, QString::fromLatin1(emp),
                {{QStringLiteral("BRANCH_CODE"), QString::fromLatin1(branch)}});
  put(db, "CUSTOM",
      {{QStringLiteral("MODULE"), QStringLiteral("CUSTOMID1")},
       {QStringLiteral("PARAMETER"), QStringLiteral("VORTAIN")},
       {QStringLiteral("PARAMETER_VALUE"), QStringLiteral("VORTAIN")}});
  // One built-in and one ordinary user, since the restriction has to apply to both kinds of login.
  for (const char* user : {"MASTER", "CLERK"}) {
    SCOPED_TRACE(user);
    // Constructed here instead of through once(), because siteNotice() is asked of the same object
    // after the attempt.
    Login login(db, settings, context);
    const LoginOutcome o = login.attempt(
        QString::fromLatin1(user),
        QString::fromLatin1(qstrcmp(user, "MASTER") == 0 ? "m-pass" : "c-pass"), LoginPath::Button);
    ASSERT_EQ(o.kind, LoginOutcome::Kind::LoggedIn) << o.message.toStdString();
    // Still three: the working set holds all employees of the year, and the branch restriction
    // takes effect only when userEmployees() reads it. The login must come first, as it supplies
    // context.user.
    ASSERT_EQ(rebuild(context.user), 3);
    auto seen = userEmployees(db, context);
    ASSERT_TRUE(seen.ok()) << seen.message().toStdString();
    QStringList numbers;
    for (const auto& e : *seen) numbers << e.empNo;
    EXPECT_EQ(numbers, (QStringList{QStringLiteral("E1"), QStringLiteral("E3")}));
    if (context.builtInUser) {  // the built-in users are told what restricts them
      EXPECT_TRUE(login.siteNotice().startsWith(QStringLiteral("Query : ")))
          << login.siteNotice().toStdString();
    }
  }
}

// With no stored hash the super user is switched off. Neither an empty password nor the one that
// worked before is accepted.
TEST_P(LoginTable, SuperUserNeedsTheStoredHash) {
  settings.superUserHash.clear();
  EXPECT_EQ(once("SUPERMAS", "", LoginPath::Close), LoginOutcome::Kind::Rejected);
  EXPECT_EQ(once("SUPERMAS", "super-secret", LoginPath::Button), LoginOutcome::Kind::Rejected);
}

// One Login is kept for the whole test so that its count carries over. The three refusals mix both
// paths and two IDs, which shows that the limit belongs to the dialog and not to a user or a path.
TEST_P(LoginTable, EveryAttemptCountsAndTheFourthEndsTheDialog) {
  Login login(db, settings, context);
  EXPECT_EQ(login.attempt(QStringLiteral("CLERK"), QStringLiteral("a"), LoginPath::Button).kind,
            LoginOutcome::Kind::Rejected);
  EXPECT_EQ(login.attempt(QStringLiteral("CLERK"), QStringLiteral("b"), LoginPath::Close).kind,
            LoginOutcome::Kind::Rejected);
  EXPECT_EQ(login.attempt(QStringLiteral("X"), QStringLiteral("c"), LoginPath::Close).kind,
            LoginOutcome::Kind::Rejected);
  // Even the right password is not checked any more.
  EXPECT_EQ(
      login.attempt(QStringLiteral("CLERK"), QStringLiteral("c-pass"), LoginPath::Button).kind,
      LoginOutcome::Kind::Exhausted);
  // No attempt succeeded, so the context must not name a user.
  EXPECT_TRUE(context.user.isEmpty());
}

// The right depends on how the login was made, not on comparing the name with MASTER. All three
// logins share one context, so each must also replace what the previous one left, such as the
// built-in mark.
TEST_P(LoginTable, StrictRightCheckTrustsHowTheUserLoggedIn) {
  ASSERT_EQ(once("master", "x-pass", LoginPath::Button), LoginOutcome::Kind::LoggedIn);
  auto right = hasYearEndRight(db, context);
  ASSERT_TRUE(right.ok());
  EXPECT_FALSE(*right);  // not the built-in MASTER, whatever the case of the name

  // CLERK gets the right through an allowed menu row, and the same login copies HIDEWAGE from PASS
  // into the context.
  ASSERT_EQ(once("CLERK", "c-pass", LoginPath::Close), LoginOutcome::Kind::LoggedIn);
  EXPECT_EQ(context.rights.hideWage, QStringLiteral("T"));
  EXPECT_TRUE(*hasYearEndRight(db, context));

  ASSERT_EQ(once("MASTER", "m-pass", LoginPath::Close), LoginOutcome::Kind::LoggedIn);
  EXPECT_TRUE(context.builtInUser);
  EXPECT_TRUE(*hasYearEndRight(db, context));
}

// E4 stays outside the SALES department, so its absence from the lists shows that the user's own
// selection row is applied.
TEST_P(LoginTable, UserConditionsComeFromTheUsersSelections) {
  for (const char* e : {"E1", "E2", "E3", "E4"}) putEmployee(db, QString::fromLatin1(e));
  ASSERT_TRUE(db.exec(QStringLiteral("UPDATE EMPLOYEE SET DEPARTMENT_CODE = 'SALES' WHERE "
                                     "EMP_NO IN ('E1', 'E2', 'E3')"))
                  .ok());
  ASSERT_TRUE(
      db.exec(QStringLiteral("UPDATE EMPLOYEE SET HIDE_WAGE = 'T' WHERE EMP_NO = 'E2'")).ok());
  ASSERT_TRUE(db.exec(QStringLiteral("UPDATE PASS SET QUERY = 'T' WHERE ID = 'CLERK'")).ok());
  put(db, "PQUERY",
      {{QStringLiteral("CODE"), QStringLiteral("CLERK")},
       {QStringLiteral("FIELD"), QStringLiteral("DEPARTMENT_CODE")},
       {QStringLiteral("OP"), QStringLiteral("=")},
       {QStringLiteral("VALUE"), QStringLiteral("SALES")},
       {QStringLiteral("TYPE"), QStringLiteral("A")}});
  // An exclusion row without a field is no exclusion; one with a field removes E3.
  put(db, "CQUERY", {{QStringLiteral("CODE"), QStringLiteral("CLERK")}});
  ASSERT_EQ(once("CLERK", "c-pass", LoginPath::Button), LoginOutcome::Kind::LoggedIn);
  // The CQUERY row without a field must add nothing. Turned into a condition, it would be
  // incomplete SQL or would exclude the wrong employees.
  EXPECT_TRUE(context.exclusionCondition.isEmpty());
  // Needed before the first list, which reads the user's working set. It is not repeated later:
  // the set itself stays the same and only the conditions on it change.
  rebuild(QStringLiteral("CLERK"));
  // Captures the context by reference, so each call uses the conditions as they stand at that
  // moment.
  auto list = [&] {
    auto rows = userEmployees(db, context);
    EXPECT_TRUE(rows.ok()) << rows.message().toStdString();
    QStringList out;
    for (const auto& r : *rows) out << r.empNo;
    return out;
  };
  EXPECT_EQ(list(),
            (QStringList{QStringLiteral("E1"), QStringLiteral("E2"), QStringLiteral("E3")}));

  put(db, "CQUERY",
      {{QStringLiteral("CODE"), QStringLiteral("CLERK")},
       {QStringLiteral("FIELD"), QStringLiteral("EMP_NO")},
       {QStringLiteral("OP"), QStringLiteral("=")},
       {QStringLiteral("VALUE"), QStringLiteral("E3")},
       {QStringLiteral("TYPE"), QStringLiteral("A")}});
  // CLERK logs in again because the conditions are put into the context at login; the exclusion
  // row added just above came after the first one.
  ASSERT_EQ(once("CLERK", "c-pass", LoginPath::Button), LoginOutcome::Kind::LoggedIn);
  // The hide-wage right "T" leaves out E2 only; employees without the mark stay.
  context.selectionCondition = context.hideWageCondition();
  EXPECT_EQ(list(), (QStringList{QStringLiteral("E1"), QStringLiteral("E3")}));
  context.rights.hideWage = QStringLiteral("Q");
  context.selectionCondition = context.hideWageCondition();
  EXPECT_EQ(list(), (QStringList{QStringLiteral("E1"), QStringLiteral("E2")}));
}

// The lock is held per user and for as long as its object lives. Two connections stand for two
// running programs: the second is refused for CLERK, with a message that names the user, but may
// lock CLERK2.
TEST_P(Workspace, SecondSessionOfOneUserIsRefusedUntilTheFirstEnds) {
  QTemporaryDir base;
  const Site site = Site::forBase(base.path());
  auto other = company.connectAgain();
  {
    // Kept inside the inner block so that its destructor gives the lock up at the closing brace,
    // before the same user is tried again.
    auto first = SessionLock::acquire(db, site, QStringLiteral("ACME"), QStringLiteral("CLERK"));
    ASSERT_TRUE(first.ok()) << first.message().toStdString();
    auto second =
        SessionLock::acquire(*other, site, QStringLiteral("ACME"), QStringLiteral("CLERK"));
    ASSERT_FALSE(second.ok());
    EXPECT_TRUE(second.message().contains(QStringLiteral("CLERK")));
    auto otherUser =
        SessionLock::acquire(*other, site, QStringLiteral("ACME"), QStringLiteral("CLERK2"));
    EXPECT_TRUE(otherUser.ok()) << otherUser.message().toStdString();
  }
  // Taken over the other connection, so it succeeds only if the first connection's lock is really
  // gone.
  auto again = SessionLock::acquire(*other, site, QStringLiteral("ACME"), QStringLiteral("CLERK"));
  EXPECT_TRUE(again.ok()) << again.message().toStdString();
}

// A program that dies can't unlock, so the lock must end with whatever held it. The crash is
// imitated by dropping a connection on Postgres and by ending a whole process on the other engine.
TEST_P(Workspace, LockOfACrashedProgramDoesNotBlock) {
  QTemporaryDir base;
  const Site site = Site::forBase(base.path());
  if (GetParam() == Engine::Postgres) {
    // A connection that goes away without unlocking.
    auto crashed = company.connectAgain();
    auto lock = SessionLock::acquire(*crashed, site, QStringLiteral("ACME"), QStringLiteral("U"));
    ASSERT_TRUE(lock.ok());
    (void)lock->release();  // the program dies: the lock object is never destroyed
    // Destroying the connection is what has to free the lock, since the lock object was given up
    // above and its destructor won't run.
    crashed.reset();
  } else {
    // The child takes the lock and ends with _exit, which skips destructors and exit handlers. A
    // normal return would unlock properly and would also let the child carry on running the
    // remaining tests.
    const pid_t child = fork();
    if (child == 0) {
      auto lock = SessionLock::acquire(db, site, QStringLiteral("ACME"), QStringLiteral("U"));
      _exit(lock.ok() ? 0 : 1);  // ends without releasing anything
    }
    int status = 0;
    waitpid(child, &status, 0);
    // Exit status 0 means the child did get the lock. Without this check the final acquire could
    // succeed merely because nothing had ever been locked.
    ASSERT_EQ(WEXITSTATUS(status), 0);
  }
  auto lock = SessionLock::acquire(db, site, QStringLiteral("ACME"), QStringLiteral("U"));
  EXPECT_TRUE(lock.ok()) << lock.message().toStdString();
}

// Each parameterised fixture needs its own instantiation. LoginTable derives from Workspace but
// does not inherit its tests, so leaving out either statement would leave that fixture's tests
// without engines to run on.
INSTANTIATE_TEST_SUITE_P(Engines, Workspace, testing::ValuesIn(ye::test::engines()),
                         ye::test::engineName);
INSTANTIATE_TEST_SUITE_P(Engines, LoginTable, testing::ValuesIn(ye::test::engines()),
                         ye::test::engineName);

}  // namespace
