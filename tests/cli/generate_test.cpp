// The submission runs from the command line on the demo company: the whole sequence ends with
// the files; missing data stops it before any file; a validation message voids it and leaves
// the previous files as they were; wrong usage writes nothing.

#include "data/csv.h"
#include "support/cli_runner.h"
#include "support/test_db.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ye;
using ye::test::runCli;

namespace {

// Runs the generate command into a temporary folder and compares snapshots of that folder, file
// name to SHA-256, taken before and after a run that must fail. A successful run has to come
// first, or there would be no earlier files for the failed one to preserve. Between runs the tests
// change single values directly in the company's database, so each failure has one known cause.
// All commands share one environment, which carries the site's settings and the password.
QString q(const char* s) { return QString::fromLatin1(s); }

class Generate : public testing::TestWithParam<data::Engine> {
 protected:
  void SetUp() override {
    env = ye::test::environmentWith(site.environment());
    env.insert(q("YEAREND_PASSWORD"), q("demo2014"));
    run({q("demo"), q("--base"), site.base(), q("--company"), q("DEMO")});
    run(login("recalc"));
  }
  QStringList login(const char* command) const {
    return {QString::fromLatin1(command),
            q("--base"),
            site.base(),
            q("--company"),
            q("DEMO"),
            q("--user"),
            q("MASTER")};
  }
  QStringList generate(const QStringList& extra = {}, const char* format = "itf") const {
    return QStringList{q("generate"), q(format), q("--out"), out.path()} + login("x").mid(1) +
           extra;
  }
  ye::test::CliRun run(const QStringList& args, int expected = 0) {
    auto r = runCli(args, env);
    EXPECT_EQ(r.exitCode, expected) << args.join(QLatin1Char(' ')).toStdString() << "\n"
                                    << r.out.toStdString() << r.err.toStdString();
    return r;
  }
  // Every file of the folder with its SHA-256.
  std::map<QString, QByteArray> files() const {
    std::map<QString, QByteArray> out_;
    for (const QString& name : QDir(out.path()).entryList(QDir::Files | QDir::Hidden)) {
      QFile f(QDir(out.path()).filePath(name));
      if (f.open(QIODevice::ReadOnly))
        out_[name] = QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex();
    }
    return out_;
  }
  void sql(const QString& statement) {
    Status done = site.exec(q("DEMO"), statement);
    ASSERT_TRUE(done.ok()) << done.message().toStdString();
  }

  ye::test::ScratchSite site{GetParam()};
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  QTemporaryDir out;
};

TEST_P(Generate, TheDemoCompanyEndsWithItsFilesAndMissingDataWithNone) {
  run(login("compute"));
  auto r = run(generate());
  EXPECT_TRUE(r.out.contains(q("All files have been generated successfully.")))
      << r.out.toStdString();
  const auto first = files();
  // The names carry 2015, the year after the 2014 whose parameters the runs read.
  for (const char* name : {"DEMO_IRAS_IR8A_2015.txt", "DEMO_IRAS_IR8S_2015.txt",
                           "DEMO_IRAS_App8A_2015.txt", "DEMO_IRAS_APP8B_2015_1.TXT"})
    EXPECT_TRUE(first.count(q(name))) << name;
  EXPECT_EQ(first.size(), 4u);  // no temporary left behind
  // The output must show the hash of each file as written, in lower-case hex, because toHex()
  // gives that form and contains() minds case.
  for (const auto& [name, hash] : first)
    EXPECT_TRUE(r.out.contains(QString::fromLatin1(hash))) << name.toStdString();

  // One employee's sex cleared: the run names him, exits 1 and leaves the files as they were.
  sql(q("UPDATE EMPLOYEE SET SEX = '' WHERE EMP_NO = '000007'"));
  // Kept apart from the output folder, where the CSV would count as a generated file and upset the
  // comparison.
  QTemporaryDir errors;
  const QString csv = errors.filePath(q("errors.csv"));
  r = run(generate({q("--errors"), csv}), 1);
  EXPECT_TRUE(r.out.contains(q("000007: Please fill in Gender to continue the IRAS submission!")))
      << r.out.toStdString();
  // Equal maps mean the same names with the same contents, so a rewritten file with any difference
  // would show.
  EXPECT_EQ(files(), first);
  QFile f(csv);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  auto rows = data::parseCsv(QString::fromUtf8(f.readAll()));
  ASSERT_TRUE(rows.ok());
  // A heading and one row, as just one employee was spoiled. Fatal because at(1) follows.
  ASSERT_EQ(rows->size(), 2u);
  EXPECT_EQ(rows->at(1).value(0), q("000007"));
}

TEST_P(Generate, AValidationMessageVoidsTheRunAndCheckOnlyWritesNothing) {
  run(generate());
  const auto first = files();
  // Makes sure that the later comparisons have four real files to protect and do not pass on an
  // empty folder.
  ASSERT_EQ(first.size(), 4u);

  // No authorised person: every header logs it.
  sql(q("UPDATE IR8APARA SET AUTHORISED_PERSON = '' WHERE YEAR = '2014'"));
  auto r = run(generate(), 1);
  // The message itself goes to standard output, the summary that voids the run to standard error.
  EXPECT_TRUE(r.out.contains(q("Authorised person cannot be blank !"))) << r.out.toStdString();
  EXPECT_TRUE(r.err.contains(q("There are validation errors reported."))) << r.err.toStdString();
  EXPECT_EQ(files(), first);

  // Fills the field again, so that the check-only run has nothing to complain about and must exit
  // with 0.
  sql(q("UPDATE IR8APARA SET AUTHORISED_PERSON = 'TAN AH KOW' WHERE YEAR = '2014'"));
  // Built by hand because generate() would add an output folder.
  r = runCli(QStringList{q("generate"), q("itf"), q("--check-only")} + login("x").mid(1), env);
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_EQ(files(), first);
}

TEST_P(Generate, EmployeesSharingAnIdentityAreWarnedOfAndStrictVoidsTheRun) {
  // The demo's 000022 came back as 000023 and the two numbers were never linked.
  auto r = run(generate({q("--strict")}), 1);
  const QString named = q("Employees 000022 and 000023 have the same identity number");
  EXPECT_TRUE(r.out.contains(named)) << r.out.toStdString();
  EXPECT_TRUE(r.out.contains(q("\"Linked Employee Setup\""))) << r.out.toStdString();
  EXPECT_TRUE(r.err.contains(q("There are validation errors reported."))) << r.err.toStdString();
  EXPECT_TRUE(files().empty());

  r = run(generate());
  EXPECT_TRUE(r.err.contains(named)) << r.err.toStdString();
  EXPECT_TRUE(r.out.contains(q("All files have been generated successfully.")));
  EXPECT_EQ(files().size(), 4u);

  run(login("link-employees"));
  r = run(generate({q("--strict")}));
  EXPECT_FALSE(r.err.contains(named)) << r.err.toStdString();
}

TEST_P(Generate, TheSegmentLineFormatHasTheExitCodesOfTheOther) {
  run(login("link-employees"));
  // Usage: a fund it does not know, a fund for the other format.
  run(generate({q("--fund"), q("provident")}, "crimson"), 2);
  run(generate({q("--fund"), q("cpf")}), 2);
  run({q("generate"), q("xml"), q("--out"), out.path()}, 2);
  EXPECT_TRUE(files().empty());

  auto r = run(generate({q("--fund"), q("pension")}, "crimson"));
  EXPECT_TRUE(r.out.contains(q("All files have been generated successfully.")))
      << r.out.toStdString();
  const auto first = files();
  for (const char* name :
       {"DEMO_CS_IR8A.txt", "DEMO_CS_IR8S.txt", "DEMO_CS_App8A.txt", "DEMO_CS_APP8B.txt"})
    EXPECT_TRUE(first.count(q(name))) << name;
  QFile ir8a(QDir(out.path()).filePath(q("DEMO_CS_IR8A.txt")));
  ASSERT_TRUE(ir8a.open(QIODevice::ReadOnly));
  EXPECT_TRUE(ir8a.readAll().contains("FTX  AEW                          DESIGNATED PENSION/"));

  // The payer's type is not one the channel takes: exit 1, the files as they were.
  sql(q("UPDATE IR8APARA SET COMPANY_TYPE = '2' WHERE YEAR = '2014'"));
  r = run(generate({}, "crimson"), 1);
  EXPECT_TRUE(r.out.contains(q("Invalid Payer Company Type!"))) << r.out.toStdString();
  EXPECT_EQ(files(), first);
  // Checking only says the same and writes nothing.
  r = runCli(QStringList{q("generate"), q("crimson"), q("--check-only")} + login("x").mid(1), env);
  EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
  EXPECT_EQ(files(), first);

  // A missing gender stops the run before any file, in this format's words.
  sql(q("UPDATE IR8APARA SET COMPANY_TYPE = '6' WHERE YEAR = '2014'"));
  sql(q("UPDATE EMPLOYEE SET SEX = '' WHERE EMP_NO = '000007'"));
  r = run(generate({}, "crimson"), 1);
  EXPECT_TRUE(r.out.contains(q("000007: Please fill in gender to continue the IRAS submission!")))
      << r.out.toStdString();
  EXPECT_EQ(files(), first);
}

INSTANTIATE_TEST_SUITE_P(Engines, Generate, testing::ValuesIn(ye::test::engines()),
                         ye::test::engineName);

}  // namespace
