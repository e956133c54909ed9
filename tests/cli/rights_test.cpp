// The view-data right on the command line: every command that changes shared data or writes the
// submission files refuses a view-only login with exit 1 and says why, and changes nothing; the
// same command works for a login with the right to change data. Looking stays allowed.

#include "support/cli_runner.h"
#include "support/test_db.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ye;
using ye::test::runCli;

namespace {

// Runs the same commands under different logins on a fresh demo company and compares exit codes,
// messages and files written. The login helper sets the password in the shared environment and
// adds the user to the arguments, so each call replaces the login of the one before. One output
// folder serves a whole test, which makes the order of commands matter.
QString q(const char* s) { return QString::fromLatin1(s); }

class Rights : public testing::TestWithParam<data::Engine> {
 protected:
  void SetUp() override {
    env = ye::test::environmentWith(site.environment());
    auto made = runCli({q("demo"), q("--base"), site.base(), q("--company"), q("DEMO")}, env);
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
  }
  ye::test::CliRun as(const char* user, const char* password, QStringList args) {
    env.insert(q("YEAREND_PASSWORD"), q(password));
    args << q("--base") << site.base() << q("--company") << q("DEMO") << q("--user") << q(user);
    return runCli(args, env);
  }
  // Counts plain files only; a subfolder would go unnoticed.
  QStringList written() const { return QDir(out.path()).entryList(QDir::Files); }

  ye::test::ScratchSite site{GetParam()};
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  QTemporaryDir out;
};

TEST_P(Rights, CommandsThatChangeDataRefuseAViewOnlyLoginAndWorkForAClerk) {
  // "generate itf" has to stay last: once the clerk has run it the output folder is no longer
  // empty, and the emptiness check for a later command would fail.
  const std::vector<std::pair<const char*, QStringList>> commands{
      {"recalc", {q("recalc")}},
      {"mosq", {q("mosq")}},
      {"link-employees", {q("link-employees")}},
      {"ir8s new", {q("ir8s"), q("new"), q("000001")}},
      {"params set", {q("params"), q("set"), q("DESIGNATION"), q("FINANCE MANAGER")}},
      {"query save", {q("query"), q("save"), q("WOMEN"), q("--rule"), q("SEX = F")}},
      {"generate itf", {q("generate"), q("itf"), q("--out"), out.path()}},
  };
  for (const auto& [name, args] : commands) {
    SCOPED_TRACE(name);
    // The viewer goes first. Had the refused "query save" stored WOMEN after all, the clerk's save
    // of the same name would be turned down as a duplicate.
    auto refused = as("VIEWER", "viewer", args);
    EXPECT_EQ(refused.exitCode, 1) << refused.out.toStdString() << refused.err.toStdString();
    EXPECT_TRUE(refused.err.contains(q("Your login may only view data: ")))
        << refused.err.toStdString();
    EXPECT_TRUE(written().isEmpty());

    auto done = as("CLERK1", "clerk1", args);
    EXPECT_EQ(done.exitCode, 0) << done.out.toStdString() << done.err.toStdString();
  }
  // Shows that the folder checked in the loop is really the one the command writes to, so its
  // emptiness after a refusal means something.
  EXPECT_FALSE(written().isEmpty());

  // The viewer's refused change left the parameter as the clerk saved it.
  auto shown = as("VIEWER", "viewer", {q("params"), q("show")});
  EXPECT_EQ(shown.exitCode, 0) << shown.err.toStdString();
  EXPECT_TRUE(shown.out.contains(q("DESIGNATION=FINANCE MANAGER"))) << shown.out.toStdString();
}

TEST_P(Rights, AViewOnlyLoginStillComputesChecksAndPrints) {
  QTemporaryDir pdf;
  // Here "generate itf" carries --check-only and no output folder; without that flag the same
  // login is refused in the test above.
  const std::vector<std::pair<const char*, QStringList>> looks{
      {"compute", {q("compute")}},
      {"generate itf --check-only", {q("generate"), q("itf"), q("--check-only")}},
      {"params show", {q("params"), q("show")}},
      {"query test", {q("query"), q("test"), q("SALES")}},
      {"print", {q("print"), q("cpf-variance"), q("--pdf"), pdf.filePath(q("v.pdf"))}},
  };
  for (const auto& [name, args] : looks) {
    SCOPED_TRACE(name);
    auto r = as("VIEWER", "viewer", args);
    EXPECT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
  }
  // Exit code 0 alone doesn't prove that anything was printed. A missing file has size 0 and fails
  // here just as an empty one does.
  EXPECT_TRUE(QFileInfo(pdf.filePath(q("v.pdf"))).size() > 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, Rights, testing::ValuesIn(ye::test::engines()),
                         ye::test::engineName);

}  // namespace
