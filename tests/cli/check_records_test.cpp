// yearend-cli check-records on the demo company: clean as the demo comes, then a stored record
// with a warning and one with an error, listed with their employees; an error exits 1.

#include "support/cli_runner.h"
#include "support/files.h"
#include "support/test_db.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ye;
using ye::test::runCli;

namespace {

class CheckRecords : public testing::TestWithParam<data::Engine> {
 protected:
  void SetUp() override {
    env = ye::test::environmentWith(site.environment());
    env.insert(QStringLiteral("YEAREND_PASSWORD"), QStringLiteral("demo2014"));
    auto demo = runCli({QStringLiteral("demo"), QStringLiteral("--base"), site.base()}, env);
    ASSERT_EQ(demo.exitCode, 0) << demo.err.toStdString();
  }
  ye::test::CliRun run(QStringList args) {
    args << QStringLiteral("--base") << site.base() << QStringLiteral("--company")
         << QStringLiteral("DEMO");
    return runCli(args, env);
  }

  ye::test::ScratchSite site{GetParam()};
  QTemporaryDir files;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
};

TEST_P(CheckRecords, ListsEachFindingWithItsEmployeeAndFailsOnAnError) {
  const QStringList check = {QStringLiteral("check-records"), QStringLiteral("--user"),
                             QStringLiteral("MASTER")};
  // The baseline: with no findings before the import, both lines found later must come from the
  // two imported rows.
  auto clean = run(check);
  EXPECT_EQ(clean.exitCode, 0) << clean.err.toStdString();
  EXPECT_TRUE(clean.out.isEmpty()) << clean.out.toStdString();

  // 000003 paid for home leave without an OHQ status (a warning); 000004 paid more for the hotel
  // than it cost (an error).
  const QString csv = files.filePath(QStringLiteral("IRDX8A.csv"));
  // Each row fills the columns of one rule and leaves the other's at 0, so two rows give exactly
  // two findings.
  ye::test::put(csv,
                "EMPCODE,YEAR,REC_ID,REC_COUNT_ID,COST_OF_HOME,HOTEL_ACCOMMODATION,HOTEL_AMT\n"
                "000003,2014,O,1,800,0,0\n"
                "000004,2014,O,1,0,100,500\n");
  auto imported = run({QStringLiteral("import"), QStringLiteral("IRDX8A"), csv});
  ASSERT_EQ(imported.exitCode, 0) << imported.err.toStdString();

  auto found = run(check);
  // One error is enough for exit code 1, even with a warning beside it.
  EXPECT_EQ(found.exitCode, 1) << found.err.toStdString();
  const QStringList lines = found.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  // Stops the test here on any other count, as the lines are indexed below. The totals go to
  // stderr and so are not among them.
  ASSERT_EQ(lines.size(), 2) << found.out.toStdString();
  // The fields are parted by tabs: employee, kind of record, severity, then the message.
  EXPECT_TRUE(lines[0].startsWith(QStringLiteral("000003\tEmployee record\twarning\t")));
  EXPECT_TRUE(lines[0].contains(QStringLiteral("OHQ status must be Yes or No !")));
  EXPECT_TRUE(lines[1].startsWith(QStringLiteral("000004\tEmployee record\terror\t")));
  EXPECT_TRUE(lines[1].contains(QStringLiteral("Hotel amount")));
  EXPECT_TRUE(found.err.contains(QStringLiteral("1 error(s), 1 warning(s).")));
}

INSTANTIATE_TEST_SUITE_P(Engines, CheckRecords, testing::ValuesIn(ye::test::engines()),
                         ye::test::engineName);

}  // namespace
