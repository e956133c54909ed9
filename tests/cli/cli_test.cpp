// The command line as users run it: set-up, import and export, login, exit codes.

#include "support/cli_runner.h"
#include "support/test_db.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ye;
using ye::test::runCli;

namespace {

// Starts from an empty site on the engine under test; a test sets up its companies itself with
// init(), and passes its CSV files through a temporary directory that goes away with the fixture.
class Cli : public testing::TestWithParam<data::Engine> {
 protected:
  ye::test::ScratchSite site{GetParam()};
  QTemporaryDir files;

  // The options that pick site and company, kept apart from the command so that tests can also
  // build a command line with an environment of their own.
  QStringList base(const char* company = "ACME") const {
    return {QStringLiteral("--base"), site.base(), QStringLiteral("--company"),
            QString::fromLatin1(company)};
  }
  // The file is closed, and so flushed, when `f` goes out of scope, before the command that reads
  // it starts. A second call with the same name replaces the content.
  QString write(const char* name, const QString& content) {
    const QString path = files.filePath(QString::fromLatin1(name));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content.toUtf8());
    return path;
  }
  // A failed assertion leaves only this helper, not the calling test, which then goes on and fails
  // at its next step.
  void init(const char* company = "ACME") {
    auto r = runCli(QStringList{QStringLiteral("init")} + base(company) +
                    QStringList{QStringLiteral("--name"), QStringLiteral("ACME PTE LTD")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  }
  ye::test::CliRun run(const char* command, const QStringList& args, const char* company = "ACME") {
    return runCli(QStringList{QString::fromLatin1(command)} + base(company) + args);
  }
};

// Covers column names that are not plain identifiers, a quoted comma, trailing blanks, a negative
// amount and both ways of writing a date.
TEST_P(Cli, ImportExportRoundTripWithSpecialColumnNames) {
  init();
  // arg() replaces only a '%' followed by a number, so %1 becomes forty X while the '%' in
  // 2%BASE_SALARY stays as it is.
  const QString csv =
      QStringLiteral(
          "EMPCODE,YEAR,REC_ID,REC_COUNT_ID,AV/RENT_EMPLOYER,2%BASE_SALARY,ADDR1,OCCP_FROM\n"
          "E1,2014,O,1,24000.55,12.5,\"12 Orchard Rd, #05-01   \",01/03/2014\n"
          "E2,2014,O,1,-3.1,0,%1,2014-12-31\n")
          .arg(QString(40, QLatin1Char('X')));
  auto in = run("import", {QStringLiteral("IRDX8A"), write("irdx8a.csv", csv)});
  ASSERT_EQ(in.exitCode, 0) << in.err.toStdString();
  EXPECT_TRUE(in.out.contains(QStringLiteral("2 rows imported")));

  auto out = run("export", {QStringLiteral("IRDX8A")});
  ASSERT_EQ(out.exitCode, 0) << out.err.toStdString();
  const QStringList lines = out.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  // The heading and the two rows; the checks below index all three.
  ASSERT_EQ(lines.size(), 3);
  EXPECT_TRUE(lines[0].contains(QStringLiteral("AV/RENT_EMPLOYER")));
  EXPECT_TRUE(lines[1].contains(QStringLiteral("24000.55")));
  EXPECT_TRUE(lines[1].contains(QStringLiteral("\"12 Orchard Rd, #05-01\"")));  // blanks gone
  // 01/03/2014 is read day first, as 1 March, and comes out in ISO form.
  EXPECT_TRUE(lines[1].contains(QStringLiteral("2014-03-01")));
  // The commas on both sides show that all forty characters came back, neither cut nor padded.
  EXPECT_TRUE(
      lines[2].contains(QLatin1Char(',') + QString(40, QLatin1Char('X')) + QLatin1Char(',')));

  // The export imports into a fresh company and exports identically.
  init("COPY");
  ASSERT_EQ(run("import", {QStringLiteral("IRDX8A"), write("again.csv", out.out)}, "COPY").exitCode,
            0);
  // Compared as whole text: a change in column order, row order or number format between the two
  // companies would show here.
  EXPECT_EQ(run("export", {QStringLiteral("IRDX8A")}, "COPY").out, out.out);
}

// init() has already put ACME in the list; the import has to add BETA and leave ACME in place.
TEST_P(Cli, TheCompanyListImportsAndExportsLikeAnyTable) {
  init();
  auto in =
      run("import", {QStringLiteral("MCOMPANY"),
                     write("companies.csv", QStringLiteral("COMPANY_CODE,COMPANY_NAME,TOTAL_STAFF\n"
                                                           "BETA,BETA TRADING PTE LTD,12\n"))});
  ASSERT_EQ(in.exitCode, 0) << in.err.toStdString();
  const QString out = run("export", {QStringLiteral("MCOMPANY")}).out;
  EXPECT_TRUE(out.contains(QStringLiteral("ACME,ACME PTE LTD"))) << out.toStdString();
  EXPECT_TRUE(out.contains(QStringLiteral("BETA,BETA TRADING PTE LTD,12"))) << out.toStdString();
}

// The rows have no column besides the memo, so the export must give them back in the order they
// were imported.
TEST_P(Cli, ATableOfAMemoAloneExportsInStorageOrder) {
  init();
  auto in =
      run("import", {QStringLiteral("PASSDEF"),
                     write("passdef.csv", QStringLiteral("MEMO\nfirst rule\nsecond rule\n"))});
  ASSERT_EQ(in.exitCode, 0) << in.err.toStdString();
  auto out = run("export", {QStringLiteral("PASSDEF")});
  EXPECT_EQ(out.exitCode, 0) << out.err.toStdString();
  EXPECT_EQ(out.out, QStringLiteral("MEMO\nfirst rule\nsecond rule\n")) << out.out.toStdString();
}

// Not run per engine: without a prepared site, init falls back on SQLite files. Neither "new" nor
// "new/site" exists beforehand, so both levels have to be made.
TEST(CliInit, MakesTheBaseDirectoryWithItsSettingsFile) {
  QTemporaryDir dir;
  const QString base = dir.filePath(QStringLiteral("new/site"));
  auto r =
      runCli({QStringLiteral("init"), QStringLiteral("--base"), base, QStringLiteral("--company"),
              QStringLiteral("ACME"), QStringLiteral("--name"), QStringLiteral("ACME PTE LTD")});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_TRUE(QFile::exists(base + QStringLiteral("/ZOREL.ini")));
  EXPECT_TRUE(QFile::exists(base + QStringLiteral("/COMPANY/ACME/ACME.sqlite")));
  // The company list belongs to the site, so it is exported without --company.
  auto list = runCli(
      {QStringLiteral("export"), QStringLiteral("--base"), base, QStringLiteral("MCOMPANY")});
  EXPECT_EQ(list.exitCode, 0) << list.err.toStdString();
  EXPECT_TRUE(list.out.contains(QStringLiteral("ACME,ACME PTE LTD"))) << list.out.toStdString();
}

// Every bad file is tried against a company that already holds one good row, and the exports
// afterwards show whether any part of a refused file was kept.
TEST_P(Cli, BadCsvExitsOneNamingLineAndColumnAndChangesNothing) {
  init();
  const QString good = write("good.csv", QStringLiteral("EMPCODE,PERIOD,CPFOWWAGE\nE0,201401,1\n"));
  ASSERT_EQ(run("import", {QStringLiteral("IR8S"), good}).exitCode, 0);
  const QString before = run("export", {QStringLiteral("IR8S")}).out;
  struct Case {
    // A table to import into, the faulty file, and the part of the message that must name the
    // place.
    const char* table;
    const char* csv;
    const char* expected;
  };
  const Case cases[] = {
      {"IR8S", "EMPCODE,PERIOD,NOPE\nE1,201401,1\n", "line 1: column NOPE"},
      {"IR8S", "EMPCODE,PERIOD,CPFOWWAGE\nE1,201401,1\nE2,201402,abc\n",
       "line 3: column CPFOWWAGE"},
      {"IR8S", "EMPCODE,PERIOD,CPFOWWAGE\nE1,201401,1\nE2,201402\n", "line 3"},
      {"IRREFUND", "EMPCODE,YEAR1,ADD_PAY_DATE\nE1,2014,31/02/2014\n",
       "line 2: column ADD_PAY_DATE"},
      {"MCOMPANY", "COMPANY_CODE,COMPANY_NAME\n../../x,EVIL\n",
       "line 2: column COMPANY_CODE: not a company code"},
  };
  for (const Case& c : cases) {
    auto r =
        run("import", {QString::fromLatin1(c.table), write("bad.csv", QString::fromLatin1(c.csv))});
    EXPECT_EQ(r.exitCode, 1) << c.csv;
    EXPECT_TRUE(r.err.contains(QString::fromLatin1(c.expected))) << r.err.toStdString();
  }
  // Only the good row E0 may be there, so the text must equal the export taken before the loop.
  EXPECT_EQ(run("export", {QStringLiteral("IR8S")}).out, before);
  // One line break means the heading alone: the row with the impossible date left nothing behind.
  EXPECT_EQ(run("export", {QStringLiteral("IRREFUND")}).out.count(QLatin1Char('\n')), 1);
}

// The codes told apart here: 2 for a wrong command line, 1 for a name that is refused, 3 for a
// company database that cannot be used.
TEST_P(Cli, UsageAndUnknownThingsHaveTheirExitCodes) {
  init();
  EXPECT_EQ(runCli({QStringLiteral("no-such-command")}).exitCode, 2);
  // The table to export is not given, which is a usage error; a table that is given but unknown,
  // as in the next line, is not.
  EXPECT_EQ(runCli({QStringLiteral("export"), QStringLiteral("--base"), site.base()}).exitCode, 2);
  EXPECT_EQ(run("export", {QStringLiteral("NOTABLE")}).exitCode, 1);
  // A company that was never set up is not made by reading it.
  auto missing = run("export", {QStringLiteral("EMPLOYEE")}, "NONE");
  EXPECT_EQ(missing.exitCode, 3);
  EXPECT_TRUE(missing.err.contains(QStringLiteral("does not exist"))) << missing.err.toStdString();
  // Asked a second time on purpose: had the first attempt created the company, this one would
  // succeed.
  EXPECT_EQ(run("export", {QStringLiteral("EMPLOYEE")}, "NONE").exitCode, 3);
  EXPECT_EQ(run("init", {QStringLiteral("--name"), QStringLiteral("Bad")}, "../X").exitCode, 1);
  // A code that is not one stops every command alike, before anything is opened.
  const QString csv = write("x.csv", QStringLiteral("EMP_NO\nE1\n"));
  const QStringList user{QStringLiteral("--user"), QStringLiteral("MASTER")};
  // The remaining arguments are well formed, so the company code is the only thing left to refuse.
  const std::pair<const char*, QStringList> commands[] = {
      {"export", {QStringLiteral("EMPLOYEE")}},
      {"import", {QStringLiteral("EMPLOYEE"), csv}},
      {"login", user},
      {"recalc", user},
      {"mosq", user},
  };
  for (const auto& [command, args] : commands) {
    auto bad = run(command, args, "../X");
    EXPECT_EQ(bad.exitCode, 1) << command << bad.err.toStdString();
    EXPECT_TRUE(bad.err.contains(QStringLiteral("not a valid company code"))) << command;
  }
}

// SQLite takes a file of zero bytes for a new, empty database, so the program has to tell this
// case apart itself.
TEST_P(Cli, AnEmptyCompanyDatabaseIsDamagedNotANewCompany) {
  if (GetParam() != data::Engine::Sqlite) GTEST_SKIP() << "a file of its own on SQLite only";
  init();
  const QString file = site.base() + QStringLiteral("/COMPANY/ACME/ACME.sqlite");
  ASSERT_TRUE(QFileInfo::exists(file));
  // The write-ahead log may still hold pages of the database; left in place, it could bring back
  // content after the file is emptied.
  for (const QString& extra : {file + QStringLiteral("-wal"), file + QStringLiteral("-shm")})
    QFile::remove(extra);
  QFile(file).resize(0);
  const std::pair<const char*, QStringList> commands[] = {
      {"export", {QStringLiteral("EMPLOYEE")}},
      {"login", {QStringLiteral("--user"), QStringLiteral("MASTER")}},
  };
  for (const auto& [command, args] : commands) {
    auto r = run(command, args);
    EXPECT_EQ(r.exitCode, 3) << command;
    EXPECT_TRUE(r.err.contains(QStringLiteral("is damaged (it is empty)"))) << r.err.toStdString();
  }
  EXPECT_EQ(QFileInfo(file).size(), 0);  // not made into a new company
}

// Checks the rights of the files as they are made, then loosens one of them and expects a notice,
// not a refusal.
TEST_P(Cli, CompanyFilesAreTheSitesOnlyAndAnOpenOneIsToldAtLogin) {
  if (GetParam() != data::Engine::Sqlite) GTEST_SKIP() << "files of their own on SQLite only";
  init();
  // Gives the master user a password, which both logins below need.
  ASSERT_EQ(
      run("import", {QStringLiteral("PAYPARA1"),
                     write("p.csv", QStringLiteral("YEAR,COMPANY,MASTER\n2014,ACME,s3cret\n"))})
          .exitCode,
      0);
  const QString file = site.base() + QStringLiteral("/COMPANY/ACME/ACME.sqlite");
  // Any one of these bits would let other accounts on the computer at the file, so the mask must
  // come out empty.
  const auto others = QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
  EXPECT_EQ(QFileInfo(file).permissions() & others, QFile::Permissions()) << file.toStdString();
  EXPECT_EQ(QFileInfo(site.base() + QStringLiteral("/mcompany.sqlite")).permissions() & others,
            QFile::Permissions());

  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("YEAREND_PASSWORD"), QStringLiteral("s3cret"));
  const QStringList login = QStringList{QStringLiteral("login")} + base() +
                            QStringList{QStringLiteral("--user"), QStringLiteral("MASTER")};
  auto quiet = runCli(login, env);
  ASSERT_EQ(quiet.exitCode, 0) << quiet.err.toStdString();
  EXPECT_FALSE(quiet.err.contains(QStringLiteral("Everyone")));
  // Adds the one right to those already there; replacing them could shut the owner out and make
  // the login fail for another reason.
  QFile::setPermissions(file, QFileInfo(file).permissions() | QFile::ReadOther);
  auto told = runCli(login, env);
  // The login still succeeds: the open file is only reported.
  EXPECT_EQ(told.exitCode, 0);
  EXPECT_TRUE(
      told.err.contains(QStringLiteral("Everyone on this computer may read the company "
                                       "database")))
      << told.err.toStdString();
}

// Goes from the master user's login to the super-user's on one company. The order matters: the
// super-user is tried before his password is set, then it is set, then he is tried with the right
// and a wrong one.
TEST_P(Cli, LoginPrintsTheWorkingSetAndRefusesWrongPasswords) {
  init();
  // The year is 2014. E1 and E3 were hired by its end, E2 only on 01/01/2015, so the working set
  // counts two. The query SALES matches E1 and E2 by department, but E2 is not in the set, which
  // leaves E1 alone.
  const std::pair<const char*, QString> tables[] = {
      {"PAYPARA1", QStringLiteral("YEAR,COMPANY,MASTER\n2014,ACME PTE LTD,secret1\n")},
      {"EMPLOYEE", QStringLiteral("EMP_NO,EMP_NAME,HIRED_DATE,DEPARTMENT_CODE\n"
                                  "E1,ONE,01/01/2010,SALES\nE2,TWO,01/01/2015,SALES\n"
                                  "E3,THREE,01/06/2014,ADMIN\n")},
      {"QUERYHD", QStringLiteral("CODE,DESCRIPTION\nSALES,Sales staff\n")},
      {"QUERY", QStringLiteral("CODE,FIELD,OP,VALUE,TYPE\nSALES,DEPARTMENT_CODE,=,SALES,A\n")},
  };
  // Each round writes t.csv anew, which works because the import before it has already finished.
  for (const auto& [table, csv] : tables) {
    auto r = run("import", {QString::fromLatin1(table), write("t.csv", csv)});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  }
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("YEAREND_PASSWORD"), QStringLiteral("secret1"));
  const QStringList master =
      base() + QStringList{QStringLiteral("--user"), QStringLiteral("MASTER")};
  auto ok = runCli(QStringList{QStringLiteral("login")} + master, env);
  EXPECT_EQ(ok.exitCode, 0) << ok.err.toStdString();
  EXPECT_EQ(ok.out.trimmed(), QStringLiteral("Emp Size : 2"));
  EXPECT_TRUE(ok.err.contains(QStringLiteral("incomplete")));
  // The password may turn up on neither stream, not even within a message.
  EXPECT_FALSE(ok.out.contains(QStringLiteral("secret1")) ||
               ok.err.contains(QStringLiteral("secret1")));

  auto list = runCli(QStringList{QStringLiteral("employees")} + master +
                         QStringList{QStringLiteral("--query"), QStringLiteral("SALES")},
                     env);
  EXPECT_EQ(list.exitCode, 0) << list.err.toStdString();
  EXPECT_EQ(list.out, QStringLiteral("E1\n"));

  env.insert(QStringLiteral("YEAREND_PASSWORD"), QStringLiteral("wrong"));
  auto bad = runCli(QStringList{QStringLiteral("login")} + master, env);
  EXPECT_EQ(bad.exitCode, 1);
  EXPECT_TRUE(bad.err.contains(QStringLiteral("Invalid Pasword !")));

  // The super-user logs in only once his password is set, and the settings hold no clear text.
  const QStringList super =
      base() + QStringList{QStringLiteral("--user"), QStringLiteral("SUPERMAS")};
  // This is the very password set further down, so the refusal here comes from none being set yet,
  // not from a wrong guess.
  env.insert(QStringLiteral("YEAREND_PASSWORD"), QStringLiteral("Sup3r-Secret"));
  EXPECT_EQ(runCli(QStringList{QStringLiteral("login")} + super, env).exitCode, 1);
  const QStringList setPassword{QStringLiteral("set-supermas-password"), QStringLiteral("--base"),
                                site.base()};
  // The login's YEAREND_PASSWORD is never taken for it: asked on the terminal, or given twice.
  EXPECT_EQ(runCli(setPassword, env).exitCode, 2);
  const QStringList fromStdin = setPassword + QStringList{QStringLiteral("--stdin")};
  // Both entries agree, so it is the password itself that is refused here; the next pair differs
  // only in the case of its last letter.
  EXPECT_EQ(runCli(fromStdin, env, "short\nshort\n").exitCode, 1);
  EXPECT_EQ(runCli(fromStdin, env, "Sup3r-Secret\nSup3r-SecreT\n").exitCode, 1);
  auto set = runCli(fromStdin, env, "Sup3r-Secret\nSup3r-Secret\n");
  ASSERT_EQ(set.exitCode, 0) << set.err.toStdString();
  QFile ini(site.base() + QStringLiteral("/ZOREL.ini"));
  ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
  EXPECT_EQ(ini.permissions() & (QFile::ReadOther | QFile::WriteOther), QFile::Permissions());
  const QByteArray settings = ini.readAll();
  EXPECT_TRUE(settings.contains("SUPERMAS="));
  // The entry for the super-user must exist, but the password must not be readable in it.
  EXPECT_FALSE(settings.contains("Sup3r-Secret"));
  auto superLogin = runCli(QStringList{QStringLiteral("login")} + super, env);
  EXPECT_EQ(superLogin.exitCode, 0) << superLogin.err.toStdString();
  EXPECT_EQ(superLogin.out.trimmed(), QStringLiteral("Emp Size : 2"));
  // One letter in another case is enough to be refused.
  env.insert(QStringLiteral("YEAREND_PASSWORD"), QStringLiteral("Sup3r-SecreT"));
  EXPECT_EQ(runCli(QStringList{QStringLiteral("login")} + super, env).exitCode, 1);
}

INSTANTIATE_TEST_SUITE_P(Engines, Cli, testing::ValuesIn(ye::test::engines()),
                         ye::test::engineName);

}  // namespace
