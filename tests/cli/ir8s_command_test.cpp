// The IR8S record from the command line: "&New" for one employee and the listing of what he has.

#include "support/cli_runner.h"
#include "support/test_db.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ye;
using ye::test::runCli;

namespace {

// Each test drives the command-line program against a scratch company, once for each database
// engine, and judges it by exit code and printed text. SetUp creates the company first and then
// fills its tables through the import command, so the rows come in by the same route as a user's.
// run() completes the arguments with site, company and login, while env carries the password.
// Employee 100 has wages and bonuses; employee 200 left before the year 2014 that PAYPARA1 sets.
class Ir8sCommand : public testing::TestWithParam<data::Engine> {
 protected:
  ye::test::ScratchSite site{GetParam()};
  QTemporaryDir files;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();

  void SetUp() override {
    env.insert(QStringLiteral("YEAREND_PASSWORD"), QStringLiteral("secret1"));
    ASSERT_EQ(runCli({QStringLiteral("init"), QStringLiteral("--base"), site.base(),
                      QStringLiteral("--company"), QStringLiteral("ACME"), QStringLiteral("--name"),
                      QStringLiteral("ACME")})
                  .exitCode,
              0);
    importCsv("PAYPARA1", "YEAR,COMPANY,MASTER\n2014,ACME PTE LTD,secret1\n");
    importCsv("EMPLOYEE",
              "EMP_NO,EMP_NAME,HIRED_DATE,TERMINATION_DATE\n"
              "100,ONE,01/03/2010,\n200,GONE,01/03/2010,31/12/2013\n");
    importCsv("YTDEMPL", "EMPCODE,PERIOD,CYCLE,CPFOWWAGE,CPFAWWAGE\n100,201412,E,5000,10000\n");
    // One bonus falls in December 2014 and one in January 2015, on either side of the year end.
    importCsv("EMPBONUS", "EMPCODE,PERIOD,CYCLE,BONUS\n100,201412,E,4000\n100,201501,E,6000\n");
  }
  void importCsv(const char* table, const char* csv) {
    const QString path = files.filePath(QString::fromLatin1(table) + QStringLiteral(".csv"));
    QFile f(path);
    // A failed ASSERT leaves just this helper, so SetUp goes on to the next table; GoogleTest then
    // skips the test body because a fatal failure was recorded.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(csv);
    // Closing flushes the buffered text, so the import reads the whole file.
    f.close();
    auto r = run({QStringLiteral("import"), QString::fromLatin1(table), path}, false);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  }
  ye::test::CliRun run(QStringList args, bool asUser = true) {
    args << QStringLiteral("--base") << site.base() << QStringLiteral("--company")
         << QStringLiteral("ACME");
    if (asUser) args << QStringLiteral("--user") << QStringLiteral("MASTER");
    return runCli(args, env);
  }
};

TEST_P(Ir8sCommand, NewGeneratesOnceAndShowListsTheRows) {
  auto generated = run({QStringLiteral("ir8s"), QStringLiteral("new"), QStringLiteral("100")});
  ASSERT_EQ(generated.exitCode, 0) << generated.err.toStdString();
  EXPECT_EQ(generated.out.trimmed(), QStringLiteral("100: 12 months and 3 refund rows generated"));
  // The months already exist by now, so a repeated "new" has to add nothing rather than duplicate
  // them.
  auto again = run({QStringLiteral("ir8s"), QStringLiteral("new"), QStringLiteral("100")});
  EXPECT_EQ(again.out.trimmed(), QStringLiteral("100: 0 months and 0 refund rows generated"));

  auto shown = run({QStringLiteral("ir8s"), QStringLiteral("show"), QStringLiteral("100")});
  ASSERT_EQ(shown.exitCode, 0) << shown.err.toStdString();
  // The 12000.00 stands nowhere in the input; it equals the 10000 of CPFAWWAGE less the 4000 bonus
  // of 201412 plus the 6000 of 201501.
  EXPECT_TRUE(
      shown.out.contains(QStringLiteral("201412\t5000.00\t0.00\t0.00\t12000.00\t0.00\t0.00\t\t\n")))
      << shown.out.toStdString();
  EXPECT_TRUE(shown.out.trimmed().endsWith(QStringLiteral("12 months, 3 refund rows")));

  // Not in the list of the year: exit 1 with the reason, nothing written.
  auto refused = run({QStringLiteral("ir8s"), QStringLiteral("new"), QStringLiteral("200")});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_TRUE(refused.err.contains(
      QStringLiteral("Employee 200 is not in your list of employees of the year.")))
      << refused.err.toStdString();
  auto none = run({QStringLiteral("ir8s"), QStringLiteral("show"), QStringLiteral("200")});
  EXPECT_EQ(none.exitCode, 1);

  // A missing employee number is a usage error with exit 2, kept apart from the exit 1 of a
  // refused employee.
  EXPECT_EQ(run({QStringLiteral("ir8s"), QStringLiteral("new")}).exitCode, 2);
}

INSTANTIATE_TEST_SUITE_P(Engines, Ir8sCommand, testing::ValuesIn(ye::test::engines()),
                         ye::test::engineName);

}  // namespace
