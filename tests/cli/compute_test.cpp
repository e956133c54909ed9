// The IR8A computation from the command line on the demo company, after the CPF recalculation:
// the gross wage and the employee CPF of every employee, summed here independently from the
// payroll tables, and two users computing at the same time.

#include "data/csv.h"
#include "support/cli_runner.h"
#include "support/test_db.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <cmath>
#include <map>

using namespace ye;
using ye::test::runCli;

namespace {

// An exported table: its rows as column name → text.
using Table = std::vector<std::map<QString, QString>>;

// Checks the computed IR8A records against sums made here from exported payroll tables, and checks
// that two users can compute at once. Everything goes through the command line: a test builds its
// company, runs recalc and then compute, and reads tables back as CSV text with exported(). That
// order is needed, because the expected figures are added up from the tables as the recalculation
// left them. SetUp prepares only the environment, since the two tests ask for companies of
// different sizes.
class Compute : public testing::TestWithParam<data::Engine> {
 protected:
  void SetUp() override {
    env = ye::test::environmentWith(site.environment());
    env.insert(QStringLiteral("YEAREND_PASSWORD"), QStringLiteral("demo2014"));
  }

  QStringList args(const char* command, const char* user = "MASTER") const {
    return {QString::fromLatin1(command), QStringLiteral("--base"), site.base(),
            QStringLiteral("--company"),  QStringLiteral("DEMO"),   QStringLiteral("--user"),
            QString::fromLatin1(user)};
  }
  void run(const QStringList& a, const QProcessEnvironment& e) {
    auto r = runCli(a, e);
    ASSERT_EQ(r.exitCode, 0) << a.join(QLatin1Char(' ')).toStdString() << "\n"
                             << r.err.toStdString();
  }
  // The first CSV row supplies the column names for all the others. A row shorter than the heading
  // gets empty text for the missing cells, and a failed parse is recorded and gives an empty
  // table, so callers can loop over the result without a check.
  Table exported(const char* table) {
    auto r =
        runCli({QStringLiteral("export"), QStringLiteral("--base"), site.base(),
                QStringLiteral("--company"), QStringLiteral("DEMO"), QString::fromLatin1(table)},
               env);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    auto rows = data::parseCsv(r.out);
    EXPECT_TRUE(rows.ok()) << rows.message().toStdString();
    Table out;
    if (!rows.ok() || rows->empty()) return out;
    const QStringList head = rows->front();
    for (size_t i = 1; i < rows->size(); ++i) {
      std::map<QString, QString> row;
      for (qsizetype c = 0; c < head.size(); ++c) row[head[c]] = (*rows)[i].value(c);
      out.push_back(std::move(row));
    }
    return out;
  }
  // at() throws on an unknown column, so a misspelt name fails the test instead of counting as 0.
  // Empty text in a known column does count as 0.
  static double num(const std::map<QString, QString>& row, const char* column) {
    return row.at(QString::fromLatin1(column)).toDouble();
  }
  static QString str(const std::map<QString, QString>& row, const char* column) {
    return row.at(QString::fromLatin1(column));
  }
  // Comparing text is enough because a period is six digits, year then month: "201312" sorts
  // before "201401" and "201501" after "201412".
  static bool inYear(const QString& period) {
    return period >= QLatin1String("201401") && period <= QLatin1String("201412");
  }
  // Whole dollars of an amount summed in cents, cut towards zero.
  static double cut(double amount) { return std::trunc(std::round(amount * 100) / 100); }

  ye::test::ScratchSite site{GetParam()};
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
};

TEST_P(Compute, GrossWageAndEmployeeCpfOfEveryEmployeeAddUpFromThePayroll) {
  run({QStringLiteral("demo"), QStringLiteral("--base"), site.base(), QStringLiteral("--company"),
       QStringLiteral("DEMO")},
      env);
  run(args("recalc"), env);
  auto r = runCli(args("compute"), env);
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_TRUE(r.out.contains(QStringLiteral("IR8A records kept"))) << r.out.toStdString();

  // What the payroll says, per employee.
  std::map<QString, QString> taxLine;
  // Only codes of the year 2014 are kept. A code without such a row is looked up as empty text
  // further down, which is not "1", so its amounts stay out of the gross wage.
  for (const auto& row : exported("ALLOWNCE"))
    if (str(row, "YEAR") == QLatin1String("2014"))
      taxLine[str(row, "ALLOW_CODE")] = str(row, "IS_TAX");
  std::map<QString, QString> otLine, shiftLine;
  for (const auto& row : exported("PPARA_OT"))
    if (str(row, "YEAR") == QLatin1String("2014")) otLine[str(row, "OTTYPE")] = str(row, "IS_TAX");
  for (const auto& row : exported("PPARA_SF"))
    if (str(row, "YEAR") == QLatin1String("2014"))
      shiftLine[str(row, "SHIFT_STATUS")] = str(row, "IS_TAX");
  std::map<QString, double> gross, cpf, voluntary, supplementCpf, basic;
  for (const auto& row : exported("P_HTRX")) {
    if (!inYear(str(row, "PERIOD"))) continue;
    const QString emp = str(row, "EMPCODE");
    // The three amounts are added with the sign they are stored with.
    gross[emp] += num(row, "BASIC") + num(row, "TOTAL_NPL") + num(row, "RESTAMT");
    cpf[emp] += num(row, "CPFEMPEE");
    basic[emp] += num(row, "BASIC");
  }
  for (const auto& row : exported("P_DTRXAW"))
    if (inYear(str(row, "PERIOD")) && taxLine[str(row, "ALLW_DED_CODE")] == QLatin1String("1"))
      gross[str(row, "EMPCODE")] += num(row, "AMOUNT");
  for (const auto& row : exported("P_DTRXOT"))
    if (inYear(str(row, "PERIOD")) && otLine[str(row, "OTTYPE")] == QLatin1String("1"))
      gross[str(row, "EMPCODE")] += num(row, "AMOUNT");
  for (const auto& row : exported("P_DTRXSF"))
    if (inYear(str(row, "PERIOD")) && shiftLine[str(row, "SHIFT_STATUS")] == QLatin1String("1"))
      gross[str(row, "EMPCODE")] += num(row, "AMOUNT");
  for (const auto& row : exported("YTDEMPL")) {
    const QString emp = str(row, "EMPCODE"), period = str(row, "PERIOD");
    // These amounts keep their sign until the total is used, while the supplement line below takes
    // the absolute value of each row before adding it.
    if (inYear(period)) voluntary[emp] += num(row, "NSPDAILY");
    // The CPF on last year's bonus, paid in January, belongs to last year's supplement.
    if (period == QLatin1String("201401")) supplementCpf[emp] += std::fabs(num(row, "BONUSPEE"));
  }

  int checked = 0;
  // The table holds rows of several users and types, so one user and one type are picked to have a
  // single record for each employee.
  for (const auto& row : exported("IR8AR")) {
    if (str(row, "USERID") != QLatin1String("MASTER") || str(row, "TYPE") != QLatin1String("C"))
      continue;
    const QString emp = str(row, "EMPCODE");
    SCOPED_TRACE(emp.toStdString());
    if (!cpf.count(emp)) continue;  // no pay history: nothing to compare
    // Rounding to cents before cutting matters: a sum held as 2999.9999999 becomes 3000, where
    // cutting alone would give 2999. A true 1234.56 still becomes 1234.
    EXPECT_DOUBLE_EQ(num(row, "GROSSWAGE"), cut(gross[emp]));
    // For example, CPF of 2400 with 100 voluntary and 300 for the supplement leaves 2000. If the
    // deductions exceed the CPF, the expected amount is 0, not a negative one.
    const double expected =
        std::max(0.0, std::fabs(cpf[emp]) - std::fabs(voluntary[emp]) - supplementCpf[emp]);
    EXPECT_NEAR(num(row, "CPFEE"), expected, 0.00001);
    ++checked;
  }
  // Without this count the loop would also pass if the filters let no record through.
  EXPECT_GT(checked, 40);

  // The master user may list the history sums the computation started from.
  auto sums = runCli(args("compute") << QStringLiteral("--history-sums"), env);
  ASSERT_EQ(sums.exitCode, 0) << sums.err.toStdString();
  const QStringList lines = sums.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  // The column headings are the second line and the employees start at the third, so there must be
  // more than two lines before any of them is indexed.
  ASSERT_GT(lines.size(), 2);
  EXPECT_TRUE(lines[1].startsWith(QStringLiteral("EMPCODE\tBASIC\tSHIFTAMT")))
      << lines[1].toStdString();
  int listed = 0;
  for (qsizetype i = 2; i < lines.size(); ++i) {
    const QStringList cells = lines[i].split(QLatin1Char('\t'));
    // Stops at a row of the wrong width before its cells are used by position.
    ASSERT_EQ(cells.size(), 13) << lines[i].toStdString();
    // Half a cent of tolerance absorbs the rounding of sums kept as floating point. An employee
    // without pay in the year is looked up as 0, so a listed amount for him would fail.
    EXPECT_NEAR(cells[1].toDouble(), basic[cells[0]], 0.005) << cells[0].toStdString();
    ++listed;
  }
  EXPECT_GT(listed, 40);
  QProcessEnvironment clerk = env;
  // The clerk may run compute itself, as the next test does, so the exit code 1 here comes from
  // asking for the history sums.
  clerk.insert(QStringLiteral("YEAREND_PASSWORD"), QStringLiteral("clerk1"));
  EXPECT_EQ(runCli(args("compute", "CLERK1") << QStringLiteral("--history-sums"), clerk).exitCode,
            1);
}

// The larger company makes both runs longer, which gives them time to overlap.
TEST_P(Compute, TwoUsersComputingAtTheSameTimeKeepTheirOwnIdenticalRows) {
  run({QStringLiteral("demo"), QStringLiteral("--base"), site.base(), QStringLiteral("--company"),
       QStringLiteral("DEMO"), QStringLiteral("--employees"), QStringLiteral("600")},
      env);
  run(args("recalc"), env);
  // Both log in once first, so that their working sets exist before they race.
  QProcessEnvironment clerk = env;
  clerk.insert(QStringLiteral("YEAREND_PASSWORD"), QStringLiteral("clerk1"));
  run(args("employees", "CLERK1"), clerk);

  // Separate processes are used because runCli returns only when its command has ended. Both are
  // started before either is waited for.
  QProcess first, second;
  first.setProcessEnvironment(env);
  second.setProcessEnvironment(clerk);
  first.start(ye::test::cliPath(), args("compute"));
  second.start(ye::test::cliPath(), args("compute", "CLERK1"));
  for (QProcess* p : {&first, &second}) {
    // The limit is in milliseconds, two minutes for each wait.
    ASSERT_TRUE(p->waitForFinished(120000));
    EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
  }

  std::map<QString, std::map<QString, QString>> byUser[2];
  // Each row is taken as a copy because its USERID is removed before it is stored. That column has
  // to differ between the users, and all the others are compared as text.
  for (auto row : exported("IR8AR")) {
    const int user = str(row, "USERID") == QLatin1String("MASTER") ? 0 : 1;
    // An employee can have a row for each type, so the key joins the two, as in "000001|C".
    const QString key = str(row, "EMPCODE") + QLatin1Char('|') + str(row, "TYPE");
    row.erase(QStringLiteral("USERID"));
    byUser[user][key] = row;
  }
  // Two empty sets would be equal as well, so the size is checked before the comparison.
  EXPECT_GT(byUser[0].size(), 500u);
  EXPECT_EQ(byUser[0], byUser[1]);
}

INSTANTIATE_TEST_SUITE_P(Engines, Compute, testing::ValuesIn(ye::test::engines()),
                         ye::test::engineName);

}  // namespace
