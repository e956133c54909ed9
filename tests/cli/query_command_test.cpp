// yearend-cli query and employees --adhoc on the demo company: a selection saved from rules
// lists what the demo's own stored selection lists, reads back as written, is tested, listed and
// deleted; bad names and unreadable rules give exit 1 with the message and store nothing; the
// ad hoc values select their employees or everyone else.

#include "support/cli_runner.h"
#include "support/test_db.h"

#include <gtest/gtest.h>

using namespace ye;
using ye::test::runCli;

namespace {

// Drives the command-line program against a demo company that is made anew for each test, on each
// database engine. The shared helper adds site, company and user to a command, and a second helper
// on top of it turns the employee listing into a list of lines that tests can compare. Commands
// hand state to each other only through the site, so what one call saves the next one reads, and
// the order of calls within a test matters.
QString q(const char* s) { return QString::fromLatin1(s); }

class QueryCommand : public testing::TestWithParam<data::Engine> {
 protected:
  // The password travels in the environment because cli() passes only the user name. A failed
  // ASSERT here keeps the test body from running without a company.
  void SetUp() override {
    env = ye::test::environmentWith(site.environment());
    env.insert(q("YEAREND_PASSWORD"), q("demo2014"));
    auto made = runCli({q("demo"), q("--base"), site.base(), q("--company"), q("DEMO")}, env);
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
  }
  // The arguments are taken by value, so the options appended here never reach the caller's list.
  ye::test::CliRun cli(QStringList args) {
    args << q("--base") << site.base() << q("--company") << q("DEMO") << q("--user") << q("MASTER");
    return runCli(args, env);
  }
  // Skipping empty parts keeps the final newline from counting as an employee: "A\nB\n" gives two
  // entries, and no output gives an empty list. A failed run is recorded, and its output is still
  // returned.
  QStringList employees(const QStringList& args) {
    auto run = cli(QStringList{q("employees")} + args);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    return run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  }

  ye::test::ScratchSite site{GetParam()};
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
};

TEST_P(QueryCommand, SavedRulesSelectWhatTheyDescribeAndReadBack) {
  const QStringList sales = employees({q("--query"), q("SALES")});
  // Without this check two empty lists would compare equal below and prove nothing.
  ASSERT_FALSE(sales.isEmpty());
  auto saved = cli({q("query"), q("save"), q("SALES2"), q("--description"), q("Sales again"),
                    q("--rule"), q("DEPARTMENT_CODE = SALES")});
  ASSERT_EQ(saved.exitCode, 0) << saved.err.toStdString();
  EXPECT_EQ(employees({q("--query"), q("SALES2")}), sales);

  // Brackets and OR: sales staff, or anyone named with an apostrophe (nobody in the demo), all
  // hired on or before the last day of the year.
  auto both = cli({q("query"), q("save"), q("BOTH"), q("--rule"), q("( DEPARTMENT_CODE = SALES"),
                   q("--rule"), q("OR EMP_NAME Like \"%'%\" )"), q("--rule"),
                   q("AND HIRED_DATE <= 31/12/2014")});
  ASSERT_EQ(both.exitCode, 0) << both.err.toStdString();
  EXPECT_EQ(employees({q("--query"), q("BOTH")}), sales);
  auto shown = cli({q("query"), q("show"), q("BOTH")});
  ASSERT_EQ(shown.exitCode, 0) << shown.err.toStdString();
  // Rules are read back in a normal form, not as typed: values gain quotes, and a connector typed
  // at the head of a rule moves to the end of the line before, so "OR EMP_NAME ..." leaves its OR
  // on the first line.
  EXPECT_EQ(shown.out, q("BOTH\t\n( DEPARTMENT_CODE = \"SALES\" OR\nEMP_NAME Like \"%'%\" ) AND\n"
                         "HIRED_DATE <= \"31/12/2014\"\n"));

  auto tested = cli({q("query"), q("test"), q("BOTH")});
  EXPECT_EQ(tested.exitCode, 0) << tested.err.toStdString();
  EXPECT_EQ(tested.out, QStringLiteral("BOTH: valid, %1 employees\n").arg(sales.size()));
  auto listed = cli({q("query"), q("list")});
  // SALES2 was saved before BOTH yet is listed after it, so the expected order is by code, not by
  // time of saving.
  EXPECT_EQ(listed.out, q("BOTH\t\nSALES\tSALES DEPARTMENT\nSALES2\tSales again\n"));

  ASSERT_EQ(cli({q("query"), q("delete"), q("BOTH")}).exitCode, 0);
  auto gone = cli({q("query"), q("show"), q("BOTH")});
  EXPECT_EQ(gone.exitCode, 1);
  EXPECT_TRUE(gone.err.contains(q("Invalid Query Code")));
}

TEST_P(QueryCommand, BadNamesAndUnreadableRulesAreRefusedAndStoreNothing) {
  // Each case holds what follows "query save" and a part of the message expected. BAD can serve
  // several cases because none of them may store it.
  const std::pair<QStringList, const char*> cases[] = {
      {{q("TERM"), q("--rule"), q("SEX = F")}, "reserved code!"},
      {{q("all"), q("--rule"), q("SEX = F")}, "reserved code!"},
      {{q("SALES"), q("--rule"), q("SEX = F")}, "Duplicated Query!"},
      {{q(""), q("--rule"), q("SEX = F")}, "Empty Query Name not allowed !"},
      {{q("BAD"), q("--rule"), q("HIRED_DATE > 31/02/2014")}, "Invalid Query String Found ! "},
      {{q("BAD"), q("--rule"), q("( SEX = F")}, "Invalid Query String Found ! "},
      {{q("BAD"), q("--rule"), q("NEW_IC = S1")}, "not a field of the field list"},
      {{q("BAD"), q("--rule"), q("OR SEX = F")}, "cannot start with OR"},
  };
  for (const auto& [args, message] : cases) {
    auto run = cli(QStringList{q("query"), q("save")} + args);
    EXPECT_EQ(run.exitCode, 1) << message;
    EXPECT_TRUE(run.err.contains(QString::fromLatin1(message))) << run.err.toStdString();
  }
  // Checked once after all the cases: a single stored refusal would show up as an extra line.
  EXPECT_EQ(cli({q("query"), q("list")}).out, q("SALES\tSALES DEPARTMENT\n"));
  EXPECT_EQ(employees({q("--query"), q("SALES")}).isEmpty(), false);
  // Replacing an existing selection is asked for by name.
  auto replaced =
      cli({q("query"), q("save"), q("SALES"), q("--replace"), q("--rule"), q("SEX = F")});
  EXPECT_EQ(replaced.exitCode, 0) << replaced.err.toStdString();
}

TEST_P(QueryCommand, AdhocValuesSelectTheirEmployeesOrEveryoneElse) {
  const QStringList all = employees({});
  // Positions 0 and 2 must exist, and at least two employees must remain for the --exclude
  // comparison.
  ASSERT_GT(all.size(), 3);
  const QString values = all.at(0) + QLatin1Char(',') + all.at(2);
  EXPECT_EQ(employees({q("--adhoc"), q("Employee#=") + values}),
            (QStringList{all.at(0), all.at(2)}));
  QStringList rest = all;
  // The higher position goes first; removing 0 first would move the employee at 2 down to 1.
  rest.removeAt(2);
  rest.removeAt(0);
  EXPECT_EQ(employees({q("--adhoc"), q("Employee#=") + values, q("--exclude")}), rest);

  auto unknown = cli({q("employees"), q("--adhoc"), q("Department=NOSUCH")});
  EXPECT_EQ(unknown.exitCode, 1);
  EXPECT_TRUE(unknown.err.contains(q("\"NOSUCH\" is not in the list of Department")))
      << unknown.err.toStdString();
  // SQL text stands where a field name belongs. The full listing afterwards must equal the first
  // one, which shows that the employees are still there.
  auto field = cli({q("employees"), q("--adhoc"), q("EMP_NAME); DROP TABLE EMPLOYEE=x")});
  EXPECT_EQ(field.exitCode, 1);
  EXPECT_EQ(employees({}), all);
}

INSTANTIATE_TEST_SUITE_P(Engines, QueryCommand, testing::ValuesIn(ye::test::engines()),
                         ye::test::engineName);

}  // namespace
