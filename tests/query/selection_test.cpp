// Stored selections: every kind of row selects what its text says, values stay values, and no
// selection reaches another user's employees.

#include "query/selection.h"
#include "session/employee_selection.h"
#include "session/working_set.h"
#include "support/fixtures.h"
#include "support/test_db.h"

#include <gtest/gtest.h>

using namespace ye;
using namespace ye::data;
using namespace ye::session;
using ye::test::put;
using ye::test::putEmployee;

namespace {

// SetUp stores five employees and two users' working sets. A test then writes QUERY rows with
// addRow, and select turns them into a condition and lists the employees of user ME that it picks.
class Selection : public testing::TestWithParam<Engine> {
 protected:
  ye::test::ScratchCompany company{GetParam()};
  Database& db = company.db();
  YearContext context;

  void SetUp() override {
    // The values an expected list depends on. An invalid confirm date is stored as null, and an
    // empty bank means that no bank row is written.
    struct Emp {
      const char* no;
      const char* name;
      const char* dept;
      double fund;
      QDate hired;
      QDate confirm;
      const char* bank;
    };
    // E1 has an apostrophe in the name, E4 a blank department, and E2 and E4 neither a
    // confirmation date nor a bank. The cases below count on these gaps.
    const Emp emps[] = {
        {"E1", "O'BRIEN", "SALES", 10, QDate(2001, 3, 15), QDate(2014, 12, 5), "7171"},
        {"E2", "TAN AH KOW", "SALES", 0, QDate(2014, 12, 1), {}, ""},
        {"E3", "TANAKA", "ADMIN", 25.5, QDate(2010, 7, 1), QDate(2011, 1, 1), "7339"},
        {"E4", "LIM", "", 0, QDate(2014, 3, 3), {}, ""},
    };
    for (const Emp& e : emps) {
      putEmployee(db, QString::fromLatin1(e.no),
                  {{QStringLiteral("EMP_NAME"), QString::fromLatin1(e.name)},
                   {QStringLiteral("DEPARTMENT_CODE"), QString::fromLatin1(e.dept)},
                   {QStringLiteral("EE_VOLNTRY_FUND"), e.fund},
                   {QStringLiteral("HIRED_DATE"), e.hired},
                   {QStringLiteral("CONFIRM_DUE_DATE"),
                    e.confirm.isValid() ? QVariant(e.confirm) : QVariant()}});
      // E2 and E4 get no EMP_BNK row at all, which is why the case "BANK_ID = blank" expects
      // nobody: it asks for a bank row whose bank is empty. Only E3 gets a branch.
      if (*e.bank)
        put(db, "EMP_BNK",
            {{QStringLiteral("EMP_NO"), QString::fromLatin1(e.no)},
             {QStringLiteral("BANK_ID"), QString::fromLatin1(e.bank)},
             {QStringLiteral("BANK_BRANCH"),
              qstrcmp(e.no, "E3") == 0 ? QStringLiteral("012") : QString()}});
    }
    // Another user's working set holds an employee this user does not have.
    putEmployee(db, QStringLiteral("X9"),
                {{QStringLiteral("EMP_NAME"), QStringLiteral("O'BRIEN")}});
    NullProgress progress;
    // Gives the other user a working set that holds X9, who has the same name as E1. A selection
    // by that name would return two employees if it reached beyond the user's own.
    ASSERT_TRUE(rebuildWorkingSet(db, QStringLiteral("OTHER"), 2014, progress).ok());
    ASSERT_TRUE(
        db.exec(QStringLiteral("DELETE FROM EMPSERV WHERE EMP_NO = 'X9' AND USERID = 'ME'")).ok());
    // Rebuilding brings in the employees for ME, so X9 has to be taken out again after it and not
    // only before.
    ASSERT_TRUE(rebuildWorkingSet(db, QStringLiteral("ME"), 2014, progress).ok());
    ASSERT_TRUE(
        db.exec(QStringLiteral("DELETE FROM EMPSERV WHERE EMP_NO = 'X9' AND USERID = 'ME'")).ok());
    // Career columns of the working set.
    ASSERT_TRUE(
        db.exec(QStringLiteral("UPDATE EMPSERV SET DEPARTMENT = 'D1' WHERE EMP_NO = 'E3'")).ok());
    // Like the department above, set on the working set and not on EMPLOYEE, so the case on UNIT
    // can only match through EMPSERV.
    ASSERT_TRUE(db.exec(QStringLiteral("UPDATE EMPSERV SET UNIT = 'U7' WHERE EMP_NO = 'E4'")).ok());
    ASSERT_TRUE(
        db.exec(QStringLiteral("UPDATE EMPSERV SET EFFECTIVE_DATE = :D WHERE EMP_NO = 'E3'"),
                {{QStringLiteral("D"), QDate(2014, 6, 1)}})
            .ok());
    // The one pay period on file for 201412, from 1 to 31 December 2014. The period codes HIRE,
    // CONF and TERM are tested against its dates.
    put(db, "PGRP_TRX",
        {{QStringLiteral("PAY_GROUP"), QStringLiteral("M")},
         {QStringLiteral("YEAR"), 2014},
         {QStringLiteral("PERIOD"), QStringLiteral("201412")},
         {QStringLiteral("START_DATE"), QDate(2014, 12, 1)},
         {QStringLiteral("END_DATE"), QDate(2014, 12, 31)}});
    context.user = QStringLiteral("ME");
  }

  // Stores one line of a selection; lines with the same code belong together. The brackets go into
  // STATUS and STATUS2, and RELATION is the connective to the line that follows. Left out, these
  // three are null.
  void addRow(const QString& code, const QString& field, const QString& op, const QString& value,
              const QString& type, const QString& open = {}, const QString& close = {},
              const QString& relation = {}) {
    put(db, "QUERY",
        {{QStringLiteral("CODE"), code},
         {QStringLiteral("FIELD"), field},
         {QStringLiteral("OP"), op},
         {QStringLiteral("VALUE"), value},
         {QStringLiteral("TYPE"), type},
         {QStringLiteral("STATUS"), open},
         {QStringLiteral("STATUS2"), close},
         {QStringLiteral("RELATION"), relation}});
  }

  // Runs a stored selection the way a login does: the condition is built, put in force in the
  // context, then applied by userEmployees. An error from either step is handed back with its
  // message. The condition stays in the context afterwards, where a test can read it.
  Result<QStringList> select(const QString& code) {
    auto c =
        query::buildSelection(db, query::SelectionTable::Query, code, QStringLiteral("201412"));
    // Returns before the context is touched, so a refused selection leaves the earlier condition
    // in force.
    if (!c) return c.error();
    context.selectionCondition = *c;
    auto rows = userEmployees(db, context);
    if (!rows) return rows.error();
    QStringList out;
    for (const auto& r : *rows) out << r.empNo;
    return out;
  }
};

TEST_P(Selection, EachKindOfRowSelectsWhatItSays) {
  struct Case {
    const char* field;
    const char* op;
    const char* value;
    const char* type;
    // The whole result in order; an employee too many fails as well as one missing.
    QStringList expected;
  };
  // Some rows sit on a limit. E3 was hired on 01/07/2010 itself, so ">=" must include that day.
  // "MONTH 03" finds E1 of 2001 and E4 of 2014, whatever the year. The last two values hold quotes
  // and OR conditions; they are compared as plain text, match no name and select nobody.
  const Case cases[] = {
      {"EE_VOLNTRY_FUND", ">", "5", "N", {"E1", "E3"}},       // number on EMPLOYEE
      {"AGE", ">=", "30", "N", {"E1", "E2", "E3", "E4"}},     // number on the working set
      {"DEPARTMENT", "=", "D1", "A", {"E3"}},                 // career column of the working set
      {"DEPARTMENT_CODE", "=", "", "A", {"E4"}},              // empty value: no value
      {"DEPARTMENT_CODE", "<>", "SALES", "A", {"E3", "E4"}},  // blank counts as different
      {"EMP_NAME", "%", "TAN%", "A", {"E2", "E3"}},           // "%" is LIKE
      {"HIRED_DATE", ">=", "01/07/2010", "D", {"E2", "E3", "E4"}},
      {"HIRED_DATE", "=", "YEAR 2014", "D", {"E2", "E4"}},
      {"HIRED_DATE", "=", "MONTH 03", "D", {"E1", "E4"}},
      {"CONFIRM_DUE_DATE", "=", "", "D", {"E2", "E4"}},
      {"CONFIRM_DUE_DATE", "<>", "", "D", {"E1", "E3"}},
      {"BANK_ID", "=", "7171", "A", {"E1"}},
      {"BANK_ID", "=", "", "A", {}},  // only employees whose bank row has no bank
      {"EE_VOLNTRY_FUND", "<", "1", "I", {"E2", "E4"}},  // "I" reads like "N"
      {"UNIT", "=", "U7", "A", {"E4"}},                  // the working set's unit
      {"EFFECTIVE_DATE", "=", "MONTH 06", "D", {"E3"}},  // a date of the working set
      {"HIRED_DATE", "=", "DAY 15", "D", {"E1"}},
      {"BANK_BRANCH", "=", "012", "A", {"E3"}},
      {"BANK_ID", "=", "71719", "A", {}},  // compared whole, not cut to the column's 4
      {"EMP_NAME", "=", "O'BRIEN", "A", {"E1"}},
      {"EMP_NAME", "=", "') OR 1=1 OR ('", "A", {}},
      {"EMP_NAME", "%", "%' OR '1'='1", "A", {}},
  };
  int n = 0;
  for (const Case& c : cases) {
    // A new code for each case (C1, C2 and so on), so the rows of earlier cases do not join in.
    const QString code = QStringLiteral("C%1").arg(++n);
    addRow(code, QString::fromLatin1(c.field), QString::fromLatin1(c.op),
           QString::fromLatin1(c.value), QString::fromLatin1(c.type));
    auto got = select(code);
    // Fatal, because the result is read on the next line.
    ASSERT_TRUE(got.ok()) << c.field << " " << c.value << ": " << got.message().toStdString();
    EXPECT_EQ(*got, c.expected) << c.field << " " << c.op << " " << c.value;
  }
}

// SALES holds E1 and E2, and TAN% matches E2 and E3, so the bracket leaves E2; the fund above 20
// adds E3 with 25.5. Grouped the other way, SALES AND (TAN% OR fund above 20), the result would be
// E2 alone, so the expected list shows that the brackets count.
TEST_P(Selection, BracketsAndConnectivesKeepTheirMeaning) {
  // (SALES AND name LIKE TAN%) OR fund > 20  → E2, E3
  addRow(QStringLiteral("B"), QStringLiteral("DEPARTMENT_CODE"), QStringLiteral("="),
         QStringLiteral("SALES"), QStringLiteral("A"), QStringLiteral("("), {},
         QStringLiteral("AND"));
  addRow(QStringLiteral("B"), QStringLiteral("EMP_NAME"), QStringLiteral("%"),
         QStringLiteral("TAN%"), QStringLiteral("A"), {}, QStringLiteral(")"),
         QStringLiteral("OR"));
  addRow(QStringLiteral("B"), QStringLiteral("EE_VOLNTRY_FUND"), QStringLiteral(">"),
         QStringLiteral("20"), QStringLiteral("N"), {}, {}, QStringLiteral("AND"));  // trailing
  // A line without a field is passed over, along with the AND that leads to it; its value plays no
  // part in the result.
  addRow(QStringLiteral("B"), {}, QStringLiteral("="), QStringLiteral("ignored"),
         QStringLiteral("A"));
  auto got = select(QStringLiteral("B"));
  ASSERT_TRUE(got.ok()) << got.message().toStdString();
  EXPECT_EQ(*got, (QStringList{QStringLiteral("E2"), QStringLiteral("E3")}));
  // Reads the condition that select left in the context; its display text shows the operator "%"
  // as LIKE.
  EXPECT_TRUE(context.selectionCondition.display().contains(QStringLiteral("LIKE 'TAN%'")));
}

TEST_P(Selection, BadRowsRefuseTheSelection) {
  struct Case {
    const char* field;
    const char* op;
    const char* value;
    const char* type;
    const char* open;
    const char* close;
    // A part of the message, not the whole of it.
    const char* expected;
  };
  // Each row has one thing wrong: the column, the operator, the number, the date (31 February), a
  // bracket left open, or a mark that is no bracket. The second row puts a statement in the field
  // name, which is refused as an unknown column.
  const Case cases[] = {
      {"NO_SUCH", "=", "x", "A", "", "", "no column NO_SUCH"},
      {"EMP_NAME); DROP TABLE EMPLOYEE; --", "=", "x", "A", "", "", "no column"},
      {"EMP_NAME", "!=", "x", "A", "", "", "not an operator"},
      {"EE_VOLNTRY_FUND", ">", "five", "N", "", "", "not a number"},
      {"HIRED_DATE", ">", "31/02/2014", "D", "", "", "not a date"},
      {"EMP_NAME", "=", "x", "A", "(", "", "not closed"},
      {"EMP_NAME", "=", "x", "A", "1", "", "not an opening bracket"},
  };
  int n = 0;
  for (const Case& c : cases) {
    // The numbered codes X1, X2 and so on stay apart from XR, used below.
    const QString code = QStringLiteral("X%1").arg(++n);
    addRow(code, QString::fromLatin1(c.field), QString::fromLatin1(c.op),
           QString::fromLatin1(c.value), QString::fromLatin1(c.type), QString::fromLatin1(c.open),
           QString::fromLatin1(c.close));
    auto got = select(code);
    ASSERT_FALSE(got.ok()) << c.field;
    EXPECT_TRUE(got.message().contains(QString::fromLatin1(c.expected)))
        << got.message().toStdString();
  }
  // A connective other than AND or OR.
  addRow(QStringLiteral("XR"), QStringLiteral("EMP_NAME"), QStringLiteral("="), QStringLiteral("x"),
         QStringLiteral("A"), {}, {}, QStringLiteral("XOR"));
  // Gives the XOR a second line to join; a connective with nothing usable after it is passed over,
  // as the bracket test shows.
  addRow(QStringLiteral("XR"), QStringLiteral("EMP_NO"), QStringLiteral("="), QStringLiteral("E1"),
         QStringLiteral("A"));
  // The underscore is needed because xor is an operator word in C++.
  auto xor_ = select(QStringLiteral("XR"));
  ASSERT_FALSE(xor_.ok());
  EXPECT_TRUE(xor_.message().contains(QStringLiteral("not a connective")))
      << xor_.message().toStdString();
  // E1 to E4 and X9 are all still there, so none of the refused texts was run as a statement.
  EXPECT_EQ(ye::test::count(db, QStringLiteral("SELECT COUNT(*) FROM EMPLOYEE")), 5);
}

// No QUERY rows are added for these three codes; they work from the pay period that SetUp stored.
TEST_P(Selection, PeriodCodesUseThePayGroupsOfThePeriod) {
  auto hired = select(QStringLiteral("HIRE"));
  ASSERT_TRUE(hired.ok()) << hired.message().toStdString();
  // E2 was hired on 1 December 2014, the first day of the period, so the start date is included.
  // E4, hired in March, is not.
  EXPECT_EQ(*hired, QStringList{QStringLiteral("E2")});
  auto confirm = select(QStringLiteral("CONF"));
  ASSERT_TRUE(confirm.ok());
  // E1 is due on 5 December 2014; E3's date in 2011 lies outside the period.
  EXPECT_EQ(*confirm, QStringList{QStringLiteral("E1")});
  // 31 December is the last day of the period, so finding E4 below shows that the end date is
  // included too.
  ASSERT_TRUE(
      db.exec(QStringLiteral("UPDATE EMPLOYEE SET TERMINATION_DATE = :D WHERE EMP_NO = 'E4'"),
              {{QStringLiteral("D"), QDate(2014, 12, 31)}})
          .ok());
  auto terminated = select(QStringLiteral("TERM"));
  ASSERT_TRUE(terminated.ok()) << terminated.message().toStdString();
  EXPECT_EQ(*terminated, QStringList{QStringLiteral("E4")});
}

INSTANTIATE_TEST_SUITE_P(Engines, Selection, testing::ValuesIn(ye::test::engines()),
                         ye::test::engineName);

}  // namespace
