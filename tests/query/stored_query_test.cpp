// Selections saved by the generator and the command line select exactly the employees their rules
// describe, checked against the same rules worked out here on the fixture's own rows; names and
// lines that cannot be stored are refused with nothing stored; a selection that cannot be read is
// reported and never run. The ad hoc query's condition selects the marked values or their
// complement.

#include "query/stored_query.h"
#include "query/adhoc_query.h"
#include "session/employee_selection.h"
#include "session/menu_actions.h"
#include "session/working_set.h"
#include "support/fixtures.h"
#include "support/test_db.h"

#include <gtest/gtest.h>

#include <functional>

using namespace ye;
using namespace ye::data;
using namespace ye::session;
using ye::test::count;
using ye::test::put;
using ye::test::putEmployee;
namespace m = ye::query::query_messages;

namespace {

// One fixture employee. SetUp writes these values to the tables, and the expected results are
// computed from the same values, so a changed row moves both sides together.
struct Emp {
  const char* no;
  const char* name;
  const char* dept;  // EMPLOYEE.DEPARTMENT_CODE and EMPSERV.DEPARTMENT
  const char* sex;
  QDate hired;
  const char* division;
};

// Keep the rows in order of employee number, because results are compared as ordered lists. The
// rows cover special cases: an apostrophe in E1's name, one name shared by E3 and E5, and E4 with
// neither department nor division.
const Emp kEmps[] = {
    {"E1", "O'BRIEN", "SALES", "M", QDate(2001, 3, 15), "NORTH"},
    {"E2", "TAN AH KOW", "SALES", "F", QDate(2014, 12, 1), "SOUTH"},
    {"E3", "TANAKA", "ADMIN", "F", QDate(2010, 7, 1), "NORTH"},
    {"E4", "LIM", "", "M", QDate(2014, 3, 3), ""},
    {"E5", "TANAKA", "FIN", "M", QDate(2012, 1, 1), "SOUTH"},
};

class StoredQuery : public testing::TestWithParam<Engine> {
 protected:
  // Must stand before db, which is a reference into it and is initialised second.
  ye::test::ScratchCompany company{GetParam()};
  Database& db = company.db();
  YearContext context;

  void SetUp() override {
    // The order of the steps matters: employees first, then the working set built from them, then
    // the updates of its EMPSERV rows, which can only change rows that are already there.
    for (const Emp& e : kEmps)
      putEmployee(db, QString::fromLatin1(e.no),
                  {{QStringLiteral("EMP_NAME"), QString::fromLatin1(e.name)},
                   {QStringLiteral("DEPARTMENT_CODE"), QString::fromLatin1(e.dept)},
                   {QStringLiteral("SEX"), QString::fromLatin1(e.sex)},
                   {QStringLiteral("HIRED_DATE"), e.hired}});
    NullProgress progress;
    ASSERT_TRUE(rebuildWorkingSet(db, QStringLiteral("ME"), 2014, progress).ok());
    // DEPARTMENT and DIVISION are set directly in the working set, so that a rule on EMPSERV has
    // known values to find.
    for (const Emp& e : kEmps)
      ASSERT_TRUE(db.exec(QStringLiteral("UPDATE EMPSERV SET DEPARTMENT = :D, DIVISION = :V WHERE "
                                         "EMP_NO = :E"),
                          {{QStringLiteral("D"), QString::fromLatin1(e.dept)},
                           {QStringLiteral("V"), QString::fromLatin1(e.division)},
                           {QStringLiteral("E"), QString::fromLatin1(e.no)}})
                      .ok());
    const char* fields[][4] = {{"EMPLOYEE", "EMP_NAME", "Name", "A"},
                               {"EMPLOYEE", "DEPARTMENT_CODE", "Department", "A"},
                               {"EMPLOYEE", "SEX", "Sex", "A"},
                               {"EMPLOYEE", "HIRED_DATE", "Hired Date", "D"},
                               {"EMPSERV", "DIVISION", "Division", "A"}};
    int no = 0;
    // NO2 is ten times the position: name 10, department 20, sex 30, hired date 40, division 50.
    // The tests below use 20 and 30 as field numbers and 31 as one that does not exist, so add new
    // fields at the end.
    for (const auto& f : fields) {
      ++no;
      put(db, "RTABLE",
          {{QStringLiteral("NO"), no},
           {QStringLiteral("NO2"), no * 10},
           {QStringLiteral("DATABASE1"), QString::fromLatin1(f[0])},
           {QStringLiteral("FIELD"), QString::fromLatin1(f[1])},
           {QStringLiteral("HEADING"), QString::fromLatin1(f[2])},
           {QStringLiteral("TYPE1"), QString::fromLatin1(f[3])}});
    }
    // A column the tables have but the field list does not offer.
    put(db, "RTABLE",
        {{QStringLiteral("NO"), 99},
         {QStringLiteral("NO2"), 0},
         {QStringLiteral("DATABASE1"), QStringLiteral("EMPLOYEE")},
         {QStringLiteral("FIELD"), QStringLiteral("NEW_IC")},
         {QStringLiteral("TYPE1"), QStringLiteral("A")}});
    // A header without lines. The tests use it as a name already taken, as a selection to replace
    // and as one without rules, and it is the one extra row in their QUERYHD counts.
    put(db, "QUERYHD", {{QStringLiteral("CODE"), QStringLiteral("SALES")}});
    context.user = QStringLiteral("ME");
  }

  // The lines of rules as the command line reads them.
  std::vector<query::QueryLine> linesOf(const QStringList& rules) {
    auto fields = query::queryFields(db);
    EXPECT_TRUE(fields.ok());
    std::vector<query::QueryLine> lines;
    for (const QString& r : rules) {
      auto rule = query::parseRule(r, *fields);
      EXPECT_TRUE(rule.ok()) << rule.message().toStdString();
      // A rule that failed to parse has already been reported; skipping it avoids reading a value
      // that is not there.
      if (!rule) continue;
      // A rule is written with the connective in front of it, but a stored line keeps the relation
      // to the line after it. So the connective moves back one line: "OR SEX = F )" as second rule
      // puts OR on the first line. A rule without one counts as AND, and the last line keeps no
      // relation.
      if (!lines.empty())
        lines.back().relation =
            rule->connective.isEmpty() ? QStringLiteral("AND") : rule->connective;
      lines.push_back(rule->line);
    }
    return lines;
  }

  // The user's employees under a condition put in force as the menu does it.
  QStringList employeesUnder(const query::Condition& condition) {
    // The condition stays in the context after the call, until the next call or a menu action sets
    // another.
    context.selectionCondition = condition;
    auto rows = userEmployees(db, context);
    EXPECT_TRUE(rows.ok()) << rows.message().toStdString();
    QStringList out;
    if (rows)
      for (const auto& r : *rows) out << r.empNo;
    // The numbers stay in the order userEmployees returned them, so a comparison with where()
    // checks the order too.
    return out;
  }

  // Applies a rule written in C++ to the fixture rows, giving the expected numbers without asking
  // the database.
  static QStringList where(const std::function<bool(const Emp&)>& keep) {
    QStringList out;
    for (const Emp& e : kEmps)
      if (keep(e)) out << QString::fromLatin1(e.no);
    return out;
  }
};

// Takes each set of rules through save, test and menu choice, and compares the employees found
// with those the C++ predicate keeps.
TEST_P(StoredQuery, ASavedSelectionSelectsWhatItsRulesSay) {
  auto is = [](const char* a, const char* b) { return qstrcmp(a, b) == 0; };
  struct Case {
    QStringList rules;
    std::function<bool(const Emp&)> expected;
  };
  // Later cases guard details of the values. The quoted text with "OR (1=1" in it has to stay one
  // value and match nobody; were it to reach the SQL as code, everyone would be selected.
  // "DEPARTMENT_CODE <> SALES" must keep E4, whose department is empty, beside E3 and E5.
  const Case cases[] = {
      // Brackets keep OR inside them; AND binds tighter than OR without them.
      {{"( DEPARTMENT_CODE = SALES", "OR SEX = F )", "AND HIRED_DATE >= 01/01/2012"},
       [&](const Emp& e) {
         // The bracket lets E1, E2 and E3 through; the date then drops E1, hired in 2001, and E3,
         // hired in 2010, so E2 alone is left.
         return (is(e.dept, "SALES") || is(e.sex, "F")) && e.hired >= QDate(2012, 1, 1);
       }},
      {{"DEPARTMENT_CODE = SALES", "OR SEX = F", "AND HIRED_DATE >= 01/01/2012"},
       [&](const Emp& e) {
         // Without brackets the date limits only the women, so E1 comes in through SALES despite
         // 2001, and the result is E1 and E2.
         return is(e.dept, "SALES") || (is(e.sex, "F") && e.hired >= QDate(2012, 1, 1));
       }},
      {{"EMP_NAME Like TAN%"}, [](const Emp& e) { return QByteArray(e.name).startsWith("TAN"); }},
      {{"EMP_NAME % %A%"}, [](const Emp& e) { return QByteArray(e.name).contains('A'); }},
      {{"EMP_NAME = O'BRIEN"}, [&](const Emp& e) { return is(e.name, "O'BRIEN"); }},
      {{"EMP_NAME = \"O'BRIEN) OR (1=1\""}, [](const Emp&) { return false; }},
      {{"HIRED_DATE < 01/06/2011"}, [](const Emp& e) { return e.hired < QDate(2011, 6, 1); }},
      {{"DEPARTMENT_CODE <> SALES"}, [&](const Emp& e) { return !is(e.dept, "SALES"); }},
      {{"DIVISION = NORTH"}, [&](const Emp& e) { return is(e.division, "NORTH"); }},
  };
  int n = 0;
  for (const Case& c : cases) {
    // The cases become Q1, Q2 and so on by position. The checks after the loop read Q1 and Q4, so
    // putting a case in front of those changes what they find.
    const QString code = QStringLiteral("Q%1").arg(++n);
    SCOPED_TRACE(c.rules.join(QLatin1Char(' ')).toStdString());
    ASSERT_TRUE(query::saveQuery(db, {code, QStringLiteral("test")}, linesOf(c.rules), true).ok());
    auto tested = query::testQuery(db, code, context.user, context.currentPeriod);
    ASSERT_TRUE(tested.ok()) << tested.message().toStdString();
    // This puts the tested condition into the context; the menu choice that follows is expected to
    // set its own there.
    EXPECT_EQ(employeesUnder(*tested), where(c.expected));
    // What the menu's "Query Selection" puts in force is the same.
    ASSERT_TRUE(chooseSelection(db, context, {code, QStringLiteral("test")}).ok());
    // The argument is the context's own condition, so the assignment inside the helper changes
    // nothing and the query runs under what the menu set.
    EXPECT_EQ(employeesUnder(context.selectionCondition), where(c.expected));
  }
  // The stored lines read back as they were written.
  auto lines = query::queryLines(db, QStringLiteral("Q1"));
  ASSERT_TRUE(lines.ok());
  ASSERT_EQ(lines->size(), 3u);
  EXPECT_EQ(lines->at(0).open, QStringLiteral("("));
  // The field number is NO2 and not NO: department is the second field of the list, so it reads
  // 20.
  EXPECT_EQ(lines->at(0).fieldNo, 20);
  // The OR was written before the second rule but is stored on the first line, as linesOf moved
  // it.
  EXPECT_EQ(lines->at(0).relation, QStringLiteral("OR"));
  EXPECT_EQ(lines->at(1).close, QStringLiteral(")"));
  EXPECT_EQ(lines->at(2).relation, QString());
  // The type comes from the field list, where HIRED_DATE is marked D; the rule's text does not
  // state it.
  EXPECT_EQ(lines->at(2).type, QStringLiteral("D"));
  EXPECT_EQ(query::queryLines(db, QStringLiteral("Q4"))->front().op, QStringLiteral("%"));
}

TEST_P(StoredQuery, NewNamesAreCheckedAndNothingIsStoredForABadOne) {
  // "term" and "Conf" show that reserved names are refused in any mix of cases. SALES collides
  // with the header that SetUp stored.
  const std::pair<const char*, QString> cases[] = {
      {"", m::kEmptyName},    {"ALL", m::kReserved},  {"term", m::kReserved},
      {"Conf", m::kReserved}, {"HIRE", m::kReserved}, {"SALES", m::kDuplicated},
  };
  for (const auto& [name, message] : cases) {
    Status s = query::saveQuery(db, {QString::fromLatin1(name), QStringLiteral("x")},
                                linesOf({QStringLiteral("SEX = F")}), true);
    ASSERT_FALSE(s.ok()) << name;
    // The whole message is compared, since each reason for a refusal has its own text.
    EXPECT_EQ(s.message(), message) << name;
  }
  // The header alone, as the generator stores it when a new name is left, says why for itself.
  EXPECT_EQ(query::checkNewName(db, QStringLiteral("  ")).message(), m::kEmptyHeading);
  // The one header is SALES from SetUp; no refused name may add a header or a line.
  EXPECT_EQ(count(db, QStringLiteral("SELECT COUNT(*) FROM QUERYHD")), 1);
  EXPECT_EQ(count(db, QStringLiteral("SELECT COUNT(*) FROM QUERY")), 0);
}

// QUERYHD and QUERY keep eight characters of a name: a longer one would be stored under its
// first eight, where another selection may already stand.
TEST_P(StoredQuery, ANameOrDescriptionTheHeaderCannotHoldIsRefused) {
  const QString kept = QStringLiteral("ABCDEFGH");
  ASSERT_TRUE(query::saveQuery(db, {kept, QStringLiteral("kept")},
                               linesOf({QStringLiteral("SEX = F")}), true)
                  .ok());
  // The flag is the isNew argument. A name of nine characters must be refused for a new selection
  // and for a replacement alike. The third case keeps a valid, existing name, so only its
  // description of 31 characters can be the reason.
  const std::tuple<const char*, QString, bool> cases[] = {
      {"long name, new", QStringLiteral("ABCDEFGHX"), true},
      {"long name, replacing", QStringLiteral("ABCDEFGHX"), false},
      {"long description", kept, false},
  };
  for (const auto& [what, name, isNew] : cases) {
    const QString description = QLatin1String(what) == QLatin1String("long description")
                                    ? QString(31, QLatin1Char('D'))
                                    : QStringLiteral("other");
    // The rule differs from the kept one on purpose: were anything written under ABCDEFGH, its
    // value would read M instead of F below.
    Status s =
        query::saveQuery(db, {name, description}, linesOf({QStringLiteral("SEX = M")}), isNew);
    EXPECT_FALSE(s.ok()) << what;
  }
  auto lines = query::queryLines(db, kept);
  ASSERT_TRUE(lines.ok());
  ASSERT_EQ(lines->size(), 1u);
  EXPECT_EQ(lines->front().value, QStringLiteral("F"));
  EXPECT_EQ(query::findQuery(db, kept)->value().description, QStringLiteral("kept"));
  // SALES from SetUp and ABCDEFGH; a header for the cut name would collide with the latter or make
  // a third.
  EXPECT_EQ(count(db, QStringLiteral("SELECT COUNT(*) FROM QUERYHD")), 2);
}

TEST_P(StoredQuery, LinesTheTablesCannotHoldAreRefusedWhole) {
  // Each bad line is copied from the one before with the earlier fault taken out and a new one put
  // in, so every case has a single fault. Changing one line therefore reaches those copied from
  // it.
  query::QueryLine twoBrackets;
  twoBrackets.open = QStringLiteral("((");
  twoBrackets.fieldNo = 30;
  twoBrackets.op = QStringLiteral("=");
  twoBrackets.value = QStringLiteral("F");
  query::QueryLine longValue = twoBrackets;
  longValue.open.clear();
  // One character above the limit of 40 that the message names.
  longValue.value = QString(41, QLatin1Char('X'));
  query::QueryLine unknownField = longValue;
  unknownField.value = QStringLiteral("F");
  unknownField.fieldNo = 31;
  query::QueryLine badOp = unknownField;
  badOp.fieldNo = 30;
  badOp.op = QStringLiteral("!=");
  const std::pair<query::QueryLine, const char*> cases[] = {{twoBrackets, "at most one bracket"},
                                                            {longValue, "longer than 40"},
                                                            {unknownField, "no field number 31"},
                                                            {badOp, "not an operator"}};
  for (const auto& [line, why] : cases) {
    // A good line goes first and the bad one second. This shows that the message counts lines from
    // one, and the empty QUERY table afterwards shows that the good line was not stored by itself.
    Status s = query::saveQuery(db, {QStringLiteral("SALES"), QStringLiteral("changed")},
                                {linesOf({QStringLiteral("SEX = M")}).front(), line}, false);
    ASSERT_FALSE(s.ok()) << why;
    EXPECT_TRUE(s.message().startsWith(QStringLiteral("Line 2: "))) << s.message().toStdString();
    EXPECT_TRUE(s.message().contains(QString::fromLatin1(why))) << s.message().toStdString();
  }
  EXPECT_EQ(count(db, QStringLiteral("SELECT COUNT(*) FROM QUERY")), 0);
  // SetUp gave SALES no description, so an empty one proves that "changed" was not written,
  // although the fault was in a line and not in the header.
  EXPECT_EQ(query::findQuery(db, QStringLiteral("SALES"))->value().description, QString());
}

TEST_P(StoredQuery, AnInvalidSelectionIsReportedAndNotRun) {
  // Has a value and an operator but no field, which makes it an incomplete rule and not a blank
  // line that may be dropped.
  query::QueryLine noField;
  noField.value = QStringLiteral("SALES");
  noField.op = QStringLiteral("=");
  const std::pair<std::vector<query::QueryLine>, const char*> cases[] = {
      {linesOf({QStringLiteral("( SEX = F")}), "not closed"},
      {linesOf({QStringLiteral("SEX = F )")}), "no opening bracket"},
      {linesOf({QStringLiteral("HIRED_DATE > 31/02/2014")}), "is not a date"},
      {{noField}, "a field is needed"},
  };
  int n = 0;
  for (const auto& [lines, why] : cases) {
    const QString code = QStringLiteral("BAD%1").arg(++n);
    // Saving succeeds here: it refuses what the tables cannot hold, while open brackets,
    // impossible dates and missing fields only come out when the selection is tested.
    ASSERT_TRUE(query::saveQuery(db, {code, {}}, lines, true).ok()) << why;
    auto tested = query::testQuery(db, code, context.user, context.currentPeriod);
    ASSERT_FALSE(tested.ok()) << why;
    // The message opens with the general text and then gives the reason, so both parts are
    // checked.
    EXPECT_TRUE(tested.message().startsWith(m::kInvalidQuery)) << tested.message().toStdString();
    EXPECT_TRUE(tested.message().contains(QString::fromLatin1(why)))
        << tested.message().toStdString();
    // The command line checks the same before it stores anything.
    EXPECT_FALSE(query::conditionOfLines(lines, code).ok()) << why;
  }
}

TEST_P(StoredQuery, BlankLinesGoWhenTestedAndNoLinesSelectEveryone) {
  std::vector<query::QueryLine> lines(2);  // neither field nor value
  lines.push_back(linesOf({QStringLiteral("SEX = F")}).front());
  ASSERT_TRUE(query::saveQuery(db, {QStringLiteral("F"), {}}, lines, true).ok());
  put(db, "QUERY", {{QStringLiteral("CODE"), QStringLiteral("F")}});  // as another program left it
  auto tested = query::testQuery(db, QStringLiteral("F"), context.user, context.currentPeriod);
  ASSERT_TRUE(tested.ok()) << tested.message().toStdString();
  // Of the two blank lines, the rule and the row that holds only a code, just the rule is left
  // once the test has run.
  EXPECT_EQ(count(db, QStringLiteral("SELECT COUNT(*) FROM QUERY WHERE CODE = 'F'")), 1);
  EXPECT_EQ(employeesUnder(*tested), where([](const Emp& e) { return *e.sex == 'F'; }));

  auto none = query::testQuery(db, QStringLiteral("SALES"), context.user, context.currentPeriod);
  ASSERT_TRUE(none.ok()) << none.message().toStdString();
  // A selection without lines is valid and gives an empty condition, which limits nothing: all
  // five employees come back.
  EXPECT_TRUE(none->isEmpty());
  EXPECT_EQ(employeesUnder(*none).size(), std::size(kEmps));

  ASSERT_TRUE(query::deleteQuery(db, QStringLiteral("F")).ok());
  // The lines must go with the header; left behind, they would belong to the next selection saved
  // as F.
  EXPECT_EQ(count(db, QStringLiteral("SELECT COUNT(*) FROM QUERY")), 0);
  EXPECT_FALSE(query::findQuery(db, QStringLiteral("F"))->has_value());
}

TEST_P(StoredQuery, RulesNameOnlyFieldsOfTheFieldList) {
  auto fields = query::queryFields(db);
  ASSERT_TRUE(fields.ok());
  // Field names are looked up in the field list and not passed on, so SQL text in place of a name
  // is refused like any unknown field. The other cases lack an operator, a field or the closing
  // quote.
  const std::pair<const char*, const char*> cases[] = {
      {"NEW_IC = S1", "not a field of the field list"},  // a column, but not offered
      {"EMP_NAME;DROP TABLE EMPLOYEE = x", "not a field"},
      {"SEX F", "an operator"},
      {"= F", "a field is needed"},
      {"EMP_NAME = \"O'BRIEN", "closing quote"},
  };
  for (const auto& [text, why] : cases) {
    auto rule = query::parseRule(QString::fromLatin1(text), *fields);
    ASSERT_FALSE(rule.ok()) << text;
    EXPECT_TRUE(rule.message().contains(QString::fromLatin1(why))) << rule.message().toStdString();
  }
}

TEST_P(StoredQuery, AdhocConditionSelectsTheMarkedValuesOrTheirComplement) {
  auto field = [](const char* caption) {
    const query::AdhocField* f = query::findAdhocField(QString::fromLatin1(caption));
    EXPECT_NE(f, nullptr) << caption;
    return f;
  };
  // Builds the condition and runs it. After a reported failure the empty condition takes its
  // place, so the comparison still has a list to work on.
  auto under = [&](const query::AdhocField* f, const QStringList& values, bool exclude) {
    auto c = query::adhocCondition(*f, values, exclude);
    EXPECT_TRUE(c.ok()) << c.message().toStdString();
    return employeesUnder(c ? *c : query::Condition());
  };
  const QStringList marked{QStringLiteral("FIN"), QStringLiteral("SALES")};
  auto inMarked = [](const Emp& e) {
    return qstrcmp(e.dept, "FIN") == 0 || qstrcmp(e.dept, "SALES") == 0;
  };
  // FIN and SALES give E1, E2 and E5. The complement is E3 and E4, and E4 is the one at risk: with
  // a NULL department, a plain NOT IN in SQL would leave him out.
  EXPECT_EQ(under(field("Department"), marked, false), where(inMarked));
  // Everyone else, the employee without a department included.
  EXPECT_EQ(under(field("Department"), marked, true),
            where([&](const Emp& e) { return !inMarked(e); }));

  // The two division choices are one list and one condition.
  put(db, "CODE",
      {{QStringLiteral("CATEGORY"), QStringLiteral("DIV")},
       {QStringLiteral("CODE"), QStringLiteral("NORTH")},
       {QStringLiteral("DESC"), QStringLiteral("North")}});
  // The caption is looked up with the spelling used here, so correcting it in the test alone would
  // make the lookup fail.
  auto a = query::adhocValues(db, *field("Divison Code"), 2014);
  auto b = query::adhocValues(db, *field("Division"), 2014);
  ASSERT_TRUE(a.ok() && b.ok());
  ASSERT_EQ(a->size(), 1u);
  ASSERT_EQ(b->size(), 1u);
  EXPECT_EQ(a->front().code1, b->front().code1);
  EXPECT_EQ(under(field("Divison Code"), {QStringLiteral("NORTH")}, false),
            under(field("Division"), {QStringLiteral("NORTH")}, false));
  EXPECT_EQ(under(field("Division"), {QStringLiteral("NORTH")}, false),
            where([](const Emp& e) { return qstrcmp(e.division, "NORTH") == 0; }));

  // "Name": the list shows names, the condition takes the numbers. E3 and E5 share a name;
  // marking E5's row selects E5 alone.
  auto names = query::adhocValues(db, *field("Name"), 2014);
  ASSERT_TRUE(names.ok());
  QStringList taken;
  // For this field code1 is the name shown and code2 the employee number. taken() returns what the
  // condition needs, here the number, which keeps E3 out although he has the same name.
  for (const query::AdhocValue& v : *names)
    if (v.code1 == QLatin1String("TANAKA") && v.code2 == QLatin1String("E5"))
      taken << v.taken(*field("Name"));
  EXPECT_EQ(taken, QStringList{QStringLiteral("E5")});
  EXPECT_EQ(under(field("Name"), taken, false), QStringList{QStringLiteral("E5")});

  // Nothing marked: no condition.
  auto nothing = query::adhocCondition(*field("Department"), {}, true);
  ASSERT_TRUE(nothing.ok());
  // Holds even with exclude set: an empty list of marks means no limit, whichever way the choice
  // is turned.
  EXPECT_TRUE(nothing->isEmpty());
}

TEST_P(StoredQuery, TheAdhocQueryReplacesTheGroupCompany) {
  // The group company is chosen first so that there is something to replace. If it stayed in
  // force, the final list would be empty instead of E2 and E4.
  ASSERT_TRUE(chooseGroupCompany(context, {QStringLiteral("SUB"), QStringLiteral("SUB PTE")}).ok());
  const query::AdhocField* f = query::findAdhocField(QStringLiteral("Employee#"));
  auto c = query::adhocCondition(*f, {QStringLiteral("E2"), QStringLiteral("E4")}, false);
  ASSERT_TRUE(c.ok());
  ASSERT_TRUE(useAdhocQuery(db, context, *c).ok());
  EXPECT_EQ(context.selectionName, QStringLiteral("AD-HOC"));
  EXPECT_TRUE(context.groupCompany.isEmpty());
  auto rows = userEmployees(db, context);  // no employee is in the company SUB
  ASSERT_TRUE(rows.ok());
  QStringList got;
  for (const auto& r : *rows) got << r.empNo;
  EXPECT_EQ(got, (QStringList{QStringLiteral("E2"), QStringLiteral("E4")}));
}

INSTANTIATE_TEST_SUITE_P(Engines, StoredQuery, testing::ValuesIn(ye::test::engines()),
                         ye::test::engineName);

}  // namespace
