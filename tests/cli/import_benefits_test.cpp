// yearend-cli import-benefits: the counts of a good file, every bad line of a bad one with
// nothing written, and the refusal of a view-only login.

#include "support/cli_runner.h"
#include "support/test_db.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ye;
using ye::test::runCli;

namespace {

// Runs the command line against a fresh demo company in a scratch site, once for each engine under
// test. CSV text is built in memory, written to a temporary folder and passed to the import under
// a chosen login. An export of IRDX8A before and after a refused import shows whether anything was
// written.
QString q(const char* s) { return QString::fromLatin1(s); }

// A details line: the amounts 0, the sharers in the 49th field.
QByteArray detailsLine(const char* emp, const char* from = "01/01/2014") {
  QByteArray line = QByteArray(emp) + ",0,1 ORCHARD ROAD,,,238801," + from + ",31/12/2014,365";
  // The literal above fills fields 0 to 8, counted from zero, with the start date at field 6. The
  // loop adds fields 9 to 47, leaving 30, 40 and 47 empty, so the final 2 lands at index 48.
  for (int i = 9; i <= 47; ++i) line += i == 30 || i == 40 || i == 47 ? "," : ",0";
  return line + ",2\n";
}

class ImportBenefits : public testing::TestWithParam<data::Engine> {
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
  QString file(const char* name, const QByteArray& content) {
    const QString path = dir.filePath(q(name));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
    // The QFile is closed and flushed as it goes out of scope here, so the content is on disk
    // before a caller passes the path to the CLI.
    return path;
  }
  QString records() {
    return runCli({q("export"), q("--base"), site.base(), q("--company"), q("DEMO"), q("IRDX8A")},
                  env)
        .out;
  }

  ye::test::ScratchSite site{GetParam()};
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  QTemporaryDir dir;
};

TEST_P(ImportBenefits, CountsTheLinesOrListsEveryBadOneAndWritesNothing) {
  // 000016 has a main record in the demo; 000003 has none yet.
  const QString good =
      file("good.csv", "EMP,RESIDENCE...\n" + detailsLine("000016") + detailsLine("000003"));
  auto done = as("CLERK1", "clerk1", {q("import-benefits"), q("details"), good});
  EXPECT_EQ(done.exitCode, 0) << done.err.toStdString();
  EXPECT_EQ(done.out, q("Updated 1, inserted 1, skipped 0 line(s).\n"));

  const QString before = records();
  const QString bad =
      file("bad.csv", "EMP\n" + detailsLine("000002") + detailsLine("000004", "32/01/2014") +
                          detailsLine("999999"));
  auto refused = as("CLERK1", "clerk1", {q("import-benefits"), q("details"), bad});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_TRUE(refused.err.contains(bad + q(", line 3, field 6 (OCCP_FROM): is not a date")))
      << refused.err.toStdString();
  EXPECT_TRUE(refused.err.contains(bad + q(", line 4, field 0: employee 999999")))
      << refused.err.toStdString();
  EXPECT_EQ(records(), before);

  auto viewer = as("VIEWER", "viewer", {q("import-benefits"), q("address"), good});
  EXPECT_EQ(viewer.exitCode, 1);
  EXPECT_TRUE(viewer.err.contains(q("Your login may only view data: ")))
      << viewer.err.toStdString();
  EXPECT_EQ(as("CLERK1", "clerk1", {q("import-benefits"), q("both"), good}).exitCode, 2);
}

INSTANTIATE_TEST_SUITE_P(Engines, ImportBenefits, testing::ValuesIn(ye::test::engines()),
                         ye::test::engineName);

}  // namespace
