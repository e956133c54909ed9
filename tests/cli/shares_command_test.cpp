// The share option commands: an import that stores a good file and refuses a bad one whole,
// listing its lines, and the recalculation.

#include "support/cli_runner.h"
#include "support/files.h"
#include "support/test_db.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ye;
using ye::test::runCli;

namespace {

// Imports share option files into a scratch company and follows their effect through exports of
// the APPD8B table. SetUp creates the company with two employees; the test then imports a good
// file, a bad one and finally recalculates, comparing the stored rows after each step. The steps
// build on each other, as the text saved after the good import is the yardstick for the later
// ones. It runs once for each database engine.
QString q(const char* s) { return QString::fromLatin1(s); }

class SharesCommands : public testing::TestWithParam<data::Engine> {
 protected:
  void SetUp() override {
    env.insert(q("YEAREND_PASSWORD"), q("secret1"));
    ASSERT_EQ(runCli({q("init"), q("--base"), site.base(), q("--company"), q("ACME"), q("--name"),
                      q("ACME")})
                  .exitCode,
              0);
    importCsv("PAYPARA1", "YEAR,COMPANY,CO_REG,MASTER\n2014,ACME PTE LTD,199912345K,secret1\n");
    importCsv("EMPLOYEE", "EMP_NO,EMP_NAME,HIRED_DATE\n100,ONE,01/03/2010\n205,TWO,01/09/2014\n");
  }
  void importCsv(const char* table, const char* csv) {
    const QString path = files.filePath(q(table) + q(".csv"));
    test::put(path, csv);
    auto r = run({q("import"), q(table), path}, false);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  }
  test::CliRun run(QStringList args, bool asUser = true) {
    args << q("--base") << site.base() << q("--company") << q("ACME");
    if (asUser) args << q("--user") << q("MASTER");
    return runCli(args, env);
  }
  QString stored() { return run({q("export"), q("APPD8B")}, false).out; }

  test::ScratchSite site{GetParam()};
  QTemporaryDir files;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
};

TEST_P(SharesCommands, ImportStoresAGoodFileRefusesABadOneAndRecalcRuns) {
  const QString good = files.filePath(q("TAX.CSV"));
  test::put(good,
            "heading\n"
            "B_EESOP,100,ONE,ESOP,S1,01/02/2012,15/07/2014,1.00,1.50,2.25,1000,0,0,,\n"
            "A_ESOP,205,TWO,ESOW,S2,01/02/2013,15/07/2014,0,0,1.33335,250,0,0,,\n");
  auto r = run({q("import-shares"), good});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_TRUE(r.out.contains(q("Import data completed: 2 lines, 2 employees, 2 pages")))
      << r.out.toStdString();
  const QString before = stored();
  // For employee 100 the gain is (2.25 - 1.50) x 1000 = 750.
  EXPECT_TRUE(before.contains(q(",750,"))) << before.toStdString();
  // For employee 205 it is 1.33335 x 250 = 333.3375, which is stored as 333.33: the fraction of a
  // cent is cut off, as rounding would give 333.34.
  EXPECT_TRUE(before.contains(q(",333.33,"))) << before.toStdString();
  // One heading line and 13 rows for each of the two employees, 27 line ends in all.
  EXPECT_EQ(before.count(u'\n'), 1 + 2 * 13);

  const QString bad = files.filePath(q("BAD.CSV"));
  test::put(bad,
            "heading\n"
            "A_ESOP,100,ONE,ESOP,S1,01/02/2012,15/07/2014,1,1,2,10,0,0,,\n"
            "A_ESOP,999,NOBODY,ESOP,S1,01/02/2012,15/07/2014,1,1,2,10,0,0,,\n"
            "A_ESOP,100,ONE,ESOP,S1,2012-02-01,15/07/2014,1,1,2,10,0,0,,\n");
  r = run({q("import-shares"), bad});
  EXPECT_EQ(r.exitCode, 1);
  // Both bad lines are reported from one run, so the check goes on after the first error.
  EXPECT_TRUE(r.err.contains(q("BAD.CSV line 3, field 2: employee \"999\"")))
      << r.err.toStdString();
  EXPECT_TRUE(r.err.contains(q("BAD.CSV line 4, field 6:"))) << r.err.toStdString();
  EXPECT_EQ(stored(), before);

  r = run({q("shares"), q("recalc")});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  // The 24 rows are 12 for each employee, one fewer than the 13 each has in the table.
  EXPECT_TRUE(r.out.startsWith(q("Process Recalculation Done ! 24 rows of 2 employees")))
      << r.out.toStdString();
  // The gains stand; the empty slots now hold zeros where they held nothing.
  const QString after = stored();
  EXPECT_TRUE(after.contains(q(",750,"))) << after.toStdString();
  EXPECT_TRUE(after.contains(q(",333.33,"))) << after.toStdString();
  // Recalculating changes values in place and neither adds nor removes rows.
  EXPECT_EQ(after.count(u'\n'), before.count(u'\n'));
  EXPECT_EQ(run({q("shares"), q("nonsense")}).exitCode, 2);
}

INSTANTIATE_TEST_SUITE_P(Engines, SharesCommands, testing::ValuesIn(ye::test::engines()),
                         ye::test::engineName);

}  // namespace
