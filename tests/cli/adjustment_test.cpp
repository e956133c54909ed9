// Manual IR8A adjustments from the command line on the demo company: filled from the
// computation, listed, refused to a view-only login and to an employee who is not the user's.

#include "support/cli_runner.h"
#include "support/test_db.h"

#include <gtest/gtest.h>

using namespace ye;
using ye::test::runCli;

namespace {

// Drives the adjustment subcommands through the command line against a demo company that SetUp
// builds anew for each test and engine. The test is one chain on employee 000001: query stores an
// adjustment, list shows it, refused calls try to touch it, and the last delete removes it. The
// order matters, since each step relies on the record the steps before it left behind.
class AdjustmentCommand : public testing::TestWithParam<data::Engine> {
 protected:
  void SetUp() override {
    env = ye::test::environmentWith(site.environment());
    auto demo = runCli({QStringLiteral("demo"), QStringLiteral("--base"), site.base()}, env);
    ASSERT_EQ(demo.exitCode, 0) << demo.err.toStdString();
  }

  // The password travels in the environment and the login on the command line. The environment is
  // copied, so one call's password does not carry over to the next.
  ye::test::CliRun run(QStringList args, const char* user = "MASTER",
                       const char* password = "demo2014") {
    QProcessEnvironment e = env;
    e.insert(QStringLiteral("YEAREND_PASSWORD"), QString::fromLatin1(password));
    args.prepend(QStringLiteral("adjustment"));
    args << QStringLiteral("--base") << site.base() << QStringLiteral("--company")
         << QStringLiteral("DEMO") << QStringLiteral("--user") << QString::fromLatin1(user);
    return runCli(args, e);
  }

  ye::test::ScratchSite site{GetParam()};
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
};

TEST_P(AdjustmentCommand, QueryListShowAndDelete) {
  auto query = run({QStringLiteral("query"), QStringLiteral("000001"), QStringLiteral("--batch"),
                    QStringLiteral("O")});
  ASSERT_EQ(query.exitCode, 0) << query.err.toStdString();
  EXPECT_TRUE(query.out.contains(QStringLiteral("000001 current year original")))
      << query.out.toStdString();
  // The demo's first employee earned a salary: the gross wage is filled, not zero.
  EXPECT_TRUE(query.out.contains(QStringLiteral("GROSSWAGE")));
  // The spaces are those of the printed column. If its width changes, this text must change too,
  // or a zero wage would no longer be noticed.
  EXPECT_FALSE(query.out.contains(QStringLiteral("GROSSWAGE             0.00")));

  auto list = run({QStringLiteral("list")});
  ASSERT_EQ(list.exitCode, 0) << list.err.toStdString();
  EXPECT_TRUE(list.out.startsWith(QStringLiteral("000001\t"))) << list.out.toStdString();

  auto viewer = run({QStringLiteral("delete"), QStringLiteral("000001")}, "VIEWER", "viewer");
  EXPECT_EQ(viewer.exitCode, 1) << viewer.err.toStdString();
  auto stranger = run({QStringLiteral("show"), QStringLiteral("NOBODY")});
  EXPECT_EQ(stranger.exitCode, 1);
  EXPECT_TRUE(stranger.err.contains(QStringLiteral("not one of your employees")));
  // A delete without an employee number is an incomplete command line and exits 2, where the two
  // refusals above exit 1.
  EXPECT_EQ(run({QStringLiteral("delete")}).exitCode, 2);

  auto gone = run({QStringLiteral("delete"), QStringLiteral("000001")});
  ASSERT_EQ(gone.exitCode, 0) << gone.err.toStdString();
  // The count of one also shows that the viewer's delete left the record in place.
  EXPECT_TRUE(gone.out.contains(QStringLiteral("1 adjustment(s)")));
  EXPECT_TRUE(run({QStringLiteral("list")}).out.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Engines, AdjustmentCommand, testing::ValuesIn(ye::test::engines()),
                         ye::test::engineName);

}  // namespace
