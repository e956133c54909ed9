// The CPF recalculation from the command line on the demo company: the voluntary parts the demo
// payroll paid come out exactly, and a run killed in the middle then run again ends where an
// uninterrupted run ends.

#include "support/cli_runner.h"
#include "support/test_db.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <map>

using namespace ye;
using ye::test::runCli;

namespace {

// Runs the recalculation on demo companies and judges it by table exports taken before and after,
// or from two companies side by side. One helper creates a company of a given size, another builds
// the recalculation's arguments, and the export helper's text is either compared whole or summed
// per employee and month. The argument list is kept apart from the running of it because one test
// starts the program itself in order to kill it. Companies in a test share one site and differ by
// code.
class Recalc : public testing::TestWithParam<data::Engine> {
 protected:
  void SetUp() override {
    env = ye::test::environmentWith(site.environment());
    env.insert(QStringLiteral("YEAREND_PASSWORD"), QStringLiteral("demo2014"));
  }

  // ASSERT needs a function returning void, and on failure it leaves only this helper, not the
  // calling test.
  void demo(const QString& code, int employees) {
    auto r = runCli(
        {QStringLiteral("demo"), QStringLiteral("--base"), site.base(), QStringLiteral("--company"),
         code, QStringLiteral("--employees"), QString::number(employees)},
        env);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  }
  QStringList recalcArgs(const QString& code) const {
    return {QStringLiteral("recalc"),
            QStringLiteral("--base"),
            site.base(),
            QStringLiteral("--company"),
            code,
            QStringLiteral("--user"),
            QStringLiteral("MASTER")};
  }
  QString exported(const QString& code, const char* table) {
    auto r = runCli({QStringLiteral("export"), QStringLiteral("--base"), site.base(),
                     QStringLiteral("--company"), code, QString::fromLatin1(table)},
                    env);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    return r.out;
  }
  // Σ of a column per employee and month, from an export.
  static std::map<QString, double> monthly(const QString& csv, const char* column) {
    // Columns are found by the names in the header line, so their order in the export doesn't
    // matter. Fields are split at each comma, which presumes values without commas in them.
    const QStringList lines = csv.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QStringList head = lines.value(0).split(QLatin1Char(','));
    const auto at = [&](const char* name) { return head.indexOf(QString::fromLatin1(name)); };
    const int emp = at("EMPCODE"), period = at("PERIOD"), value = at(column);
    EXPECT_GE(value, 0) << column;
    std::map<QString, double> sums;
    for (const QString& line : lines.mid(1)) {
      const QStringList f = line.split(QLatin1Char(','));
      // Several rows of one employee and month add up under one key: rows of 100 and 50 give 150.
      // The sums are doubles, hence the tolerance where they are compared.
      sums[f.value(emp) + QLatin1Char(' ') + f.value(period)] += f.value(value).toDouble();
    }
    return sums;
  }

  ye::test::ScratchSite site{GetParam()};
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
};

TEST_P(Recalc, TheDemoPayrollsVoluntaryPartsComeOutExactly) {
  demo(QStringLiteral("DEMO"), 60);
  // The demo paid statutory CPF plus, for some, an employer voluntary part, which it noted.
  const auto paid = monthly(exported(QStringLiteral("DEMO"), "YTDEMPL"), "NSPRATE");
  // The figures in paid have to be exported before this run, since the later ones come from the
  // same table and column.
  auto r = runCli(recalcArgs(QStringLiteral("DEMO")), env);
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_TRUE(r.out.contains(QStringLiteral("0 warnings"))) << r.out.toStdString();

  const QString after = exported(QStringLiteral("DEMO"), "YTDEMPL");
  const auto employer = monthly(after, "NSPRATE");
  const auto employee = monthly(after, "NSPDAILY");
  // Equal sizes, together with at() throwing on a missing key below, mean that both exports cover
  // the same employees and months.
  ASSERT_EQ(employer.size(), paid.size());
  int voluntaryMonths = 0;
  for (const auto& [month, amount] : paid) {
    EXPECT_NEAR(employer.at(month), amount, 0.001) << month.toStdString();
    EXPECT_NEAR(employee.at(month), 0, 0.001) << month.toStdString();
    if (amount != 0) ++voluntaryMonths;
  }
  // Statutory payers and voluntary payers both: the comparison proves something either way.
  EXPECT_GT(voluntaryMonths, 10);
  EXPECT_GT(static_cast<int>(paid.size()) - voluntaryMonths, 100);
}

TEST_P(Recalc, ARunKilledInTheMiddleAndRunAgainEndsLikeAnUninterruptedRun) {
  // Both companies need the same number of employees, because their exports are compared as whole
  // texts at the end.
  demo(QStringLiteral("WHOLE"), 400);
  demo(QStringLiteral("KILLED"), 400);
  auto whole = runCli(recalcArgs(QStringLiteral("WHOLE")), env);
  ASSERT_EQ(whole.exitCode, 0) << whole.err.toStdString();

  // runCli hands back a finished run, so the one to be killed is started directly.
  QProcess killed;
  killed.setProcessEnvironment(env);
  killed.start(ye::test::cliPath(), recalcArgs(QStringLiteral("KILLED")));
  ASSERT_TRUE(killed.waitForStarted());
  QByteArray seen;
  // Output is gathered across reads because the marker may arrive in two pieces. The loop also
  // ends when the process stops by itself, so a run that fails early cannot hang the test.
  while (!seen.contains("Period : 201406") && killed.state() == QProcess::Running) {
    killed.waitForReadyRead(100);
    seen += killed.readAllStandardError();
  }
  ASSERT_TRUE(seen.contains("Period : 201406")) << seen.toStdString();
  killed.kill();
  // The process must be gone before its exit status is read and before the second run opens the
  // same company.
  killed.waitForFinished();
  // A run that had finished normally would leave nothing to pick up, and the comparison below
  // would pass without testing an interruption.
  ASSERT_EQ(killed.exitStatus(), QProcess::CrashExit) << "the run ended before it was killed";

  // The second run gets exactly the same arguments; nothing tells it that an earlier one was cut
  // short.
  auto again = runCli(recalcArgs(QStringLiteral("KILLED")), env);
  ASSERT_EQ(again.exitCode, 0) << again.err.toStdString();
  for (const char* table : {"YTDEMPL", "EMPBONUS"})
    EXPECT_EQ(exported(QStringLiteral("KILLED"), table), exported(QStringLiteral("WHOLE"), table))
        << table;
}

INSTANTIATE_TEST_SUITE_P(Engines, Recalc, testing::ValuesIn(ye::test::engines()),
                         ye::test::engineName);

}  // namespace
