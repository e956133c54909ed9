// The set-up commands: parameters, the MOSQ split and the employee links from the command line.

#include "support/cli_runner.h"
#include "support/test_db.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ye;
using ye::test::runCli;

namespace {

// Exercises the params, mosq and link-employees commands on a small company, once for each
// database engine. SetUp creates the company and imports the few rows that the tests rely on. The
// tests then run a command as MASTER through run() and read the outcome back with "params show" or
// an export. Import and export are called without a user, which is what the false argument to
// run() is for.
class SetupCommands : public testing::TestWithParam<data::Engine> {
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
    // Both rows carry the same tax number: 100 leaves on 30/06/2014 and 205 starts on 01/09/2014.
    // That makes them the one pair for link-employees to find.
    importCsv("EMPLOYEE",
              "EMP_NO,EMP_NAME,HIRED_DATE,TERMINATION_DATE,INCOME_TAX_AC_NO\n"
              "100,ONE,01/03/2010,30/06/2014,S1234567A\n205,ONE AGAIN,01/09/2014,,S1234567A\n");
    // A single deduction of 16, stored as a negative amount, is what the mosq command has to
    // split.
    importCsv("P_DTRXAW", "PERIOD,CYCLE,EMPCODE,ALLW_DED_CODE,AMOUNT\n201403,E,205,MOSQ,-16\n");
  }
  void importCsv(const char* table, const char* csv) {
    const QString path = files.filePath(QString::fromLatin1(table) + QStringLiteral(".csv"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(csv);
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

TEST_P(SetupCommands, ParametersAreCheckedLikeTheScreen) {
  // Three attempts in turn: a value that is itself invalid, a valid one whose accompanying entries
  // are missing, and a complete set.
  auto refused = run({QStringLiteral("params"), QStringLiteral("set"), QStringLiteral("PAYER_ID"),
                      QStringLiteral("X")});
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_TRUE(refused.err.contains(QStringLiteral("Invalid Payer ID!")))
      << refused.err.toStdString();

  // Without the declaration nothing is saved.
  auto incomplete = run({QStringLiteral("params"), QStringLiteral("set"),
                         QStringLiteral("PAYER_ID"), QStringLiteral("8")});
  EXPECT_EQ(incomplete.exitCode, 1);
  EXPECT_TRUE(incomplete.err.contains(QStringLiteral("Item 5")));

  // One call takes several name and value pairs. The payer ID 8 that was refused alone passes
  // here, together with the entries it depends on.
  auto saved =
      run({QStringLiteral("params"), QStringLiteral("set"), QStringLiteral("PAYER_ID"),
           QStringLiteral("8"), QStringLiteral("AUTHORISED_PERSON"), QStringLiteral("TAN AH KOW"),
           QStringLiteral("DESIGNATION"), QStringLiteral("DIRECTOR"), QStringLiteral("EMAIL_ADDR"),
           QStringLiteral("tan@example.com")});
  EXPECT_EQ(saved.exitCode, 0) << saved.err.toStdString();
  auto shown = run({QStringLiteral("params"), QStringLiteral("show")});
  EXPECT_EQ(shown.exitCode, 0);
  EXPECT_TRUE(shown.out.contains(QStringLiteral("PAYER_ID=8\n")));
  EXPECT_TRUE(shown.out.contains(QStringLiteral("AUTHORISED_PERSON=TAN AH KOW\n")));
  // This date was not among the values set; it is the last day of the year 2014 given in PAYPARA1.
  EXPECT_TRUE(shown.out.contains(QStringLiteral("DIRECTOR_APPROVAL=31/12/2014\n")));
  // The login now finds the year set up.
  EXPECT_FALSE(run({QStringLiteral("login")}).err.contains(QStringLiteral("incomplete")));
}

TEST_P(SetupCommands, MosqAndLinks) {
  auto mosq = run({QStringLiteral("mosq")});
  EXPECT_EQ(mosq.exitCode, 0) << mosq.err.toStdString();
  EXPECT_TRUE(mosq.out.contains(QStringLiteral("1 employees written")));
  auto fund = run({QStringLiteral("export"), QStringLiteral("CONTR_FUND")}, false);
  // The two parts add up to the deduction, 10.75 + 5.25 = 16, and are stored without its minus
  // sign. The match stops at a comma, so later columns are not compared.
  EXPECT_TRUE(fund.out.contains(QStringLiteral("2014,205,MOSQ,10.75,5.25,16,")));

  auto links = run({QStringLiteral("link-employees")});
  EXPECT_EQ(links.exitCode, 0) << links.err.toStdString();
  EXPECT_TRUE(links.out.contains(QStringLiteral("Number of record(s) linked: 1")));
  auto merged = run({QStringLiteral("export"), QStringLiteral("EMPMERGE")}, false);
  // The earlier number comes first, then the later one with its hire date. The input 01/09/2014
  // was read day first and is exported as 2014-09-01.
  EXPECT_TRUE(merged.out.contains(QStringLiteral("100,205,2014-09-01")));
}

INSTANTIATE_TEST_SUITE_P(Engines, SetupCommands, testing::ValuesIn(ye::test::engines()),
                         ye::test::engineName);

}  // namespace
