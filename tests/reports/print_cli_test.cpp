// The listings rendered by the command line, read back with other PDF readers.

#include "compute/cpf_rates.h"
#include "support/cli_runner.h"
#include "support/test_db.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ye {
namespace {

using ye::test::runCli;

// A poppler tool's output, or the failure.
QString poppler(const QString& tool, const QStringList& args) {
  // A failure comes back as text instead of stopping the test: the caller's check on the output
  // then fails, and where that check prints the text, the tool's error shows. A tool that does not
  // start or overruns a minute counts as a failure as well.
  QProcess p;
  p.start(tool, args);
  if (!p.waitForFinished(60000) || p.exitCode() != 0)
    return QStringLiteral("%1 failed: %2").arg(tool, QString::fromUtf8(p.readAllStandardError()));
  return QString::fromUtf8(p.readAllStandardOutput());
}

// Reads the count from pdfinfo's output. Without a "Pages:" line, as in the failure text of
// poppler(), it gives -1, which no expected count equals.
int pageCount(const QString& info) {
  const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
  return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// Drives the program as a user would: data goes in through its import command, the report comes
// out through print, and the PDF is read with the poppler tools. Each test has a new site on its
// engine and a new folder for files.
class PrintCli : public testing::TestWithParam<data::Engine> {
 protected:
  ye::test::ScratchSite site{GetParam()};
  QTemporaryDir files;

  QStringList base() const {
    return {QStringLiteral("--base"), site.base(), QStringLiteral("--company"),
            QStringLiteral("ACME")};
  }
  // Writes the text to in.csv and imports it, overwriting the file on each call. The file stays in
  // the folder, which is why the folder listings in the tests expect it. A fatal failure here
  // leaves only this helper, and the test itself goes on.
  void import(const char* table, const QString& csv) {
    const QString path = files.filePath(QStringLiteral("in.csv"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(csv.toUtf8());
    // Closed before the import starts, so that the other process reads the whole text and not what
    // was flushed so far.
    f.close();
    auto r = runCli(QStringList{QStringLiteral("import")} + base() +
                    QStringList{QString::fromLatin1(table), path});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  }
  // The company has to exist before anything can be imported into it. The PAYPARA1 row then sets
  // the year 2014, the printed company name and the password that print logs in with.
  void SetUp() override {
    auto r = runCli(QStringList{QStringLiteral("init")} + base() +
                    QStringList{QStringLiteral("--name"), QStringLiteral("ACME PTE LTD")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    import("PAYPARA1", QStringLiteral("YEAR,COMPANY,MASTER\n2014,ACME PTE LTD,secret1\n"));
  }
  // The password reaches the program through the environment and not as an argument. The variable
  // is added to the system environment, so the child process keeps its search path and other
  // settings.
  static QProcessEnvironment passwordEnv(const QString& password = QStringLiteral("secret1")) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("YEAREND_PASSWORD"), password);
    return env;
  }
  // Prints as MASTER and returns the result unchecked, so the same helper serves runs that are
  // meant to fail.
  ye::test::CliRun print(const QString& report, const QString& pdf,
                         const QString& password = QStringLiteral("secret1")) {
    return runCli(QStringList{QStringLiteral("print"), report, QStringLiteral("--pdf"), pdf} +
                      base() + QStringList{QStringLiteral("--user"), QStringLiteral("MASTER")},
                  passwordEnv(password));
  }
};

TEST_P(PrintCli, ErrorListingIsLandscapeA4WithTheUsersMessagesInOrder) {
  // Logged out of key order, with another user's message among them; enough to need a second
  // page.
  QString csv = QStringLiteral("USERID,MSG\n");
  // The numbers run down from E050 to E001, so a listing sorted by its text would come out the
  // other way round. The other user's message sits in the middle, after E025.
  for (int i = 50; i >= 1; --i) {
    csv +=
        QStringLiteral("MASTER,Employee No E%1 Sex cannot be blank !\n").arg(i, 3, 10, QChar(u'0'));
    if (i == 25) csv += QStringLiteral("OTHER,Invalid Fin Number# Employee ID: X9\n");
  }
  import("ERRORLOG", csv);
  const QString pdf = files.filePath(QStringLiteral("errors.pdf"));
  auto run = print(QStringLiteral("error-listing"), pdf);
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();

  const QString info = poppler(QStringLiteral("pdfinfo"), {pdf});
  // Fifty messages do not fit on one landscape page.
  EXPECT_EQ(pageCount(info), 2) << info.toStdString();
  // 842 by 595 points is A4 on its side: 297 mm / 25.4 * 72 is 841.9.
  EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+842 x 595 pts"))))
      << info.toStdString();
  // pdffonts: name, type, encoding, then the columns emb, sub and uni and the object's number.
  const auto font =
      QRegularExpression(
          QStringLiteral("^\\S*LiberationSans\\S*\\s.*\\s(yes|no)\\s+(yes|no)\\s+(yes|no)"
                         "\\s+\\d+\\s+\\d+\\s*$"),
          QRegularExpression::MultilineOption)
          .match(poppler(QStringLiteral("pdffonts"), {pdf}));
  // With the multiline option the pattern has to match one whole line of the font table, so the
  // three yes or no values belong to the same font.
  ASSERT_TRUE(font.hasMatch());
  EXPECT_EQ(font.captured(1), QStringLiteral("yes"));  // embedded

  const QString text =
      poppler(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
  // Twice for two pages: the heading is repeated on each.
  EXPECT_EQ(text.count(QStringLiteral("IRASLINE ERROR LISTING")), 2) << text.toStdString();
  EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Date :\\s+\\d\\d/\\d\\d/\\d{4}"))));
  // X9 occurs only in the message logged for the user OTHER.
  EXPECT_FALSE(text.contains(QStringLiteral("X9")));
  // Each message is sought after the end of the one before, which proves the order of logging. The
  // padding to three digits keeps E005 from being found inside E050.
  qsizetype at = 0;
  for (int i = 50; i >= 1; --i) {
    const QString line =
        QStringLiteral("Employee No E%1 Sex cannot be blank !").arg(i, 3, 10, QChar(u'0'));
    const qsizetype found = text.indexOf(line, at);
    // A message that is not found gives -1, which is below the current position and fails here
    // too.
    ASSERT_GE(found, at) << line.toStdString();
    at = found + line.size();
  }
  // Only the finished file is left in the folder.
  EXPECT_EQ(QDir(files.path()).entryList(QDir::Files), (QStringList{"errors.pdf", "in.csv"}));
}

// E2 is imported before E1 but must be printed after it, so the report orders the warnings and
// does not repeat the order of the import.
TEST_P(PrintCli, ErrorCheckingReportListsTheWarnings) {
  import("MEMO", QStringLiteral("EMPCODE,MEMO\nE2,Employee E2 has no CPF rate row\n"
                                "E1,Employee E1 is older than the table\n"));
  const QString pdf = files.filePath(QStringLiteral("checking.pdf"));
  auto run = print(QStringLiteral("error-checking"), pdf);
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_EQ(pageCount(poppler(QStringLiteral("pdfinfo"), {pdf})), 1);
  const QString text =
      poppler(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
  EXPECT_TRUE(text.contains(QStringLiteral("ERROR CHECKING REPORT"))) << text.toStdString();
  EXPECT_TRUE(text.contains(
      QRegularExpression(QStringLiteral("\\d\\d/\\d\\d/\\d{4}.*\\d\\d:\\d\\d:\\d\\d"))));
  const qsizetype first = text.indexOf(QStringLiteral("Employee E1 is older than the table"));
  EXPECT_GE(first, 0);
  // Also fails if the second warning is absent, since -1 is not greater than the first position.
  EXPECT_GT(text.indexOf(QStringLiteral("Employee E2 has no CPF rate row")), first);
}

TEST_P(PrintCli, AFailedRunLeavesThePreviousFileAlone) {
  const QString pdf = files.filePath(QStringLiteral("errors.pdf"));
  {
    // The braces end the file's life before the program runs, so the text is on disk and the file
    // is closed.
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("previous");
  }
  struct Case {
    QStringList args;  // report, --pdf target
    const char* password;
    int exitCode;
  };
  // The expected codes tell the kinds of failure apart: an unknown report name gives 2, while a
  // wrong password, a target that is a folder and a target in a folder that does not exist give 1.
  // Two of the rows name the existing PDF as their target, so those runs could have damaged it.
  const Case cases[] = {
      {{QStringLiteral("error-listing"), pdf}, "wrong", 1},
      {{QStringLiteral("no-such-report"), pdf}, "secret1", 2},
      {{QStringLiteral("error-listing"), files.path()}, "secret1", 1},  // a folder
      {{QStringLiteral("error-listing"), files.filePath(QStringLiteral("none/x.pdf"))},
       "secret1",
       1},
  };
  for (const Case& c : cases) {
    auto run = print(c.args[0], c.args[1], QString::fromLatin1(c.password));
    EXPECT_EQ(run.exitCode, c.exitCode) << c.args.join(u' ').toStdString() << run.err.toStdString();
  }
  QFile f(pdf);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray("previous"));
  // The same two files as before the runs: no half-written output stays behind after a failure.
  EXPECT_EQ(QDir(files.path()).entryList(QDir::Files), (QStringList{"errors.pdf", "in.csv"}));
}

TEST_P(PrintCli, APrintToAFullDiskFailsNamingTheTargetAndKeepsTheOldFile) {
  // A disk of 64 KiB of its own, in a private mount namespace, with the previous listing on it
  // and the rest filled.
  QTemporaryDir disk;
  QString csv = QStringLiteral("USERID,MSG\n");
  for (int i = 1; i <= 40; ++i)
    csv += QStringLiteral("MASTER,Employee No E%1 Sex cannot be blank !\n").arg(i);
  import("ERRORLOG", csv);
  const QString pdf = disk.filePath(QStringLiteral("errors.pdf"));
  // The command is built by hand and not through runCli, because it has to run inside the shell
  // that sees the small disk.
  QStringList command{ye::test::cliPath(), QStringLiteral("print"), QStringLiteral("error-listing"),
                      QStringLiteral("--pdf"), pdf};
  command << base() << QStringLiteral("--user") << QStringLiteral("MASTER");
  QString quoted;
  // Each argument goes in single quotes so that the shell takes it as one word, spaces included.
  // An argument with a single quote of its own would break the script.
  for (const QString& a : command) quoted += QStringLiteral(" '%1'").arg(a);
  // The order of the script matters. The old listing is written while there is still room, then dd
  // asks for 100 KiB on a disk of 64 and so fills it, and only then does the print run. Its exit
  // code is saved at once, as the next command would replace it. The status 90 is kept for a mount
  // that fails.
  const QString script =
      QStringLiteral(
          "mount -t tmpfs -o size=64k none '%1' || exit 90; echo previous > '%2'; "
          "dd if=/dev/zero of='%1/filler' bs=1k count=100 2>/dev/null; %3; code=$?; "
          "echo \"exit=$code\"; cat '%2'; ls -a '%1'")
          .arg(disk.path(), pdf, quoted);
  QProcess run;
  run.setProcessEnvironment(passwordEnv());
  // unshare gives the script its own user and mount namespaces, with the user mapped to root so
  // that it may mount. The disk goes away with the script, so the script itself has to print the
  // old file and the folder's contents.
  run.start(QStringLiteral("unshare"),
            {QStringLiteral("-rm"), QStringLiteral("sh"), QStringLiteral("-c"), script});
  ASSERT_TRUE(run.waitForFinished(60000));
  // Where the system forbids such mounts the test is skipped. The exit code looked at here is that
  // of the script; the program's own code is in the "exit=" line of the output.
  if (run.exitCode() == 90 || run.exitStatus() != QProcess::NormalExit || run.exitCode() == 127)
    GTEST_SKIP() << "no private mounts here";
  const QString out = QString::fromUtf8(run.readAllStandardOutput());
  const QString err = QString::fromUtf8(run.readAllStandardError());
  // A full disk has its own exit code, 3, apart from the 1 and 2 of the other failures.
  EXPECT_TRUE(out.contains(QStringLiteral("exit=3"))) << out.toStdString() << err.toStdString();
  EXPECT_TRUE(err.contains(QStringLiteral("disk full"))) << err.toStdString();
  EXPECT_TRUE(err.contains(pdf)) << err.toStdString();
  // The message must name the file the user asked for, not the temporary one the program writes
  // first.
  EXPECT_FALSE(err.contains(QStringLiteral(".part"))) << err.toStdString();
  // The line breaks on both sides make sure that the old content is whole and stands alone on its
  // line.
  EXPECT_TRUE(out.contains(QStringLiteral("\nprevious\n"))) << out.toStdString();
  EXPECT_FALSE(out.contains(QStringLiteral(".part"))) << out.toStdString();  // no temporary left
}

// The January line of E1 adds the rows of cycles E and B and turns the sign of the daily amounts:
// 5.00 + 1.25 gives 6.25, 10.00 + 2.50 gives 12.50, and together they make 18.75. The two
// percentages come from the EMPVOL row of the same month.
TEST_P(PrintCli, VoluntaryReportShowsTheMonthsOfTheChosenEmployees) {
  import("EMPLOYEE", QStringLiteral("EMP_NO,EMP_NAME,HIRED_DATE,FUND_LEVY,CATEGORY\n"
                                    "E1,ZOE TAN,01/01/2010,CLASS1,VOL2\n"
                                    "E2,ADAM LEE,01/01/2010,PR,\n"));
  import("YTDEMPL", QStringLiteral("EMPCODE,PERIOD,CYCLE,NSPRATE,NSPDAILY,EMPLOYEECPF,EMPLOYERCPF\n"
                                   "E1,201401,E,10.00,-5.00,-100.00,150.00\n"
                                   "E1,201401,B,2.50,-1.25,-20.00,30.00\n"
                                   "E2,201403,E,4.00,-4.00,-60.00,80.00\n"));
  import("EMPVOL", QStringLiteral("EMP_NO,PERIOD,EE_VOL,ER_VOL\nE1,201401,5,2.5\n"));
  const QString pdf = files.filePath(QStringLiteral("voluntary.pdf"));
  auto run = print(QStringLiteral("voluntary-report"), pdf);
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_TRUE(poppler(QStringLiteral("pdfinfo"), {pdf})
                  .contains(QRegularExpression(QStringLiteral("Page size:\\s+842 x 595 pts"))));
  QString text =
      poppler(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
  // Without a period the report covers the year to date and names month 12.
  EXPECT_TRUE(text.contains(QStringLiteral("YTD CPF VOLUNTARY REPORT AS AT PERIOD 12")))
      << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("ACME PTE LTD")));
  // ZOE TAN's January: both pay runs, her rates and her actual class.
  EXPECT_TRUE(text.contains(QRegularExpression(
      QStringLiteral("201401\\s+5\\.00%\\s+2\\.50%\\s+6\\.25\\s+12\\.50\\s+18\\.75"))))
      << text.toStdString();
  // The class shown is the employee's CATEGORY, VOL2, and not the CLASS1 in FUND_LEVY.
  EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Actual Fund/Levy :\\s*VOL2"))));
  // By name: ADAM LEE first.
  EXPECT_LT(text.indexOf(QStringLiteral("ADAM LEE")), text.indexOf(QStringLiteral("ZOE TAN")));

  // One employee and one month.
  const QString month = files.filePath(QStringLiteral("month.pdf"));
  // Called through runCli directly, because print() has no place for the extra options.
  run = runCli(QStringList{QStringLiteral("print"), QStringLiteral("voluntary-report"),
                           QStringLiteral("--pdf"), month, QStringLiteral("--from"),
                           QStringLiteral("E2"), QStringLiteral("--to"), QStringLiteral("E2"),
                           QStringLiteral("--period"), QStringLiteral("201403")} +
                   base() + QStringList{QStringLiteral("--user"), QStringLiteral("MASTER")},
               passwordEnv());
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  text =
      poppler(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), month, QStringLiteral("-")});
  // Choosing a period changes the title from YTD to MONTHLY and the month from 12 to 03.
  EXPECT_TRUE(text.contains(QStringLiteral("MONTHLY CPF VOLUNTARY REPORT AS AT PERIOD 03")));
  EXPECT_TRUE(text.contains(QStringLiteral("ADAM LEE")));
  EXPECT_FALSE(text.contains(QStringLiteral("ZOE TAN")));

  // An inverted range is refused before anything is written.
  const QString none = files.filePath(QStringLiteral("none.pdf"));
  run = runCli(QStringList{QStringLiteral("print"), QStringLiteral("voluntary-report"),
                           QStringLiteral("--pdf"), none, QStringLiteral("--from"),
                           QStringLiteral("E2"), QStringLiteral("--to"), QStringLiteral("E1")} +
                   base() + QStringList{QStringLiteral("--user"), QStringLiteral("MASTER")},
               passwordEnv());
  // The choices are wrong here, not the command line, so the code is 1 and the report's own
  // message goes to the error output.
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(run.err.contains(QStringLiteral("Invalid Employee code Range !")))
      << run.err.toStdString();
  EXPECT_FALSE(QFile::exists(none));
}

// E1 is paid in July and December 2014 and E2 only in June, one month before the span. The sheet
// still has twelve month columns, up to June 2015, although the span ends in December.
TEST_P(PrintCli, PayHistoryInLandscapeShowsTheTwelveMonthsFromTheFirstPeriod) {
  import("EMPLOYEE", QStringLiteral("EMP_NO,EMP_NAME,HIRED_DATE\nE1,ZOE TAN,01/01/2010\n"
                                    "E2,ADAM LEE,01/01/2010\n"));
  import("P_HTRX", QStringLiteral("EMPCODE,PERIOD,CYCLE,COMPANY,BASIC,GROSS_WAGE,NETT_WAGE\n"
                                  "E1,201407,E,ACME,4000,4000,3200\n"
                                  "E1,201412,E,ACME,4100.50,4100.50,3280.40\n"
                                  "E2,201406,E,ACME,900,900,900\n"));
  const QString pdf = files.filePath(QStringLiteral("history.pdf"));
  auto run = runCli(QStringList{QStringLiteral("print"), QStringLiteral("pay-history"),
                                QStringLiteral("--pdf"), pdf, QStringLiteral("--period-from"),
                                QStringLiteral("201407"), QStringLiteral("--period-to"),
                                QStringLiteral("201412"), QStringLiteral("--landscape")} +
                        base() + QStringList{QStringLiteral("--user"), QStringLiteral("MASTER")},
                    passwordEnv());
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  const QString info = poppler(QStringLiteral("pdfinfo"), {pdf});
  // A single page, as only one employee has pay in the span.
  EXPECT_EQ(pageCount(info), 1) << info.toStdString();
  EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+842 x 595 pts"))));
  const QString text =
      poppler(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
  EXPECT_TRUE(text.contains(QStringLiteral("PAY HISTORY BY EMPLOYEE FROM PERIOD 201407 To 201412")))
      << text.toStdString();
  EXPECT_TRUE(text.contains(
      QRegularExpression(QStringLiteral("Jul\\s+Aug\\s+Sep\\s+Oct\\s+Nov\\s+Dec\\s+Jan\\s+Feb\\s+"
                                        "Mar\\s+Apr\\s+May\\s+Jun\\s+YTD TOTAL"))))
      << text.toStdString();
  // July is the first column and December the sixth, so four zeros lie between them and six follow
  // up to June. The total is 4,000.00 + 4,100.50 = 8,100.50.
  EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral(
      "Total Basic Salary\\s+4,000.00\\s+(0.00\\s+){4}4,100.50\\s+(0.00\\s+){6}8,100.50"))))
      << text.toStdString();
  // Net pay goes the same way: 3,200.00 + 3,280.40 = 6,480.40.
  EXPECT_TRUE(text.contains(QRegularExpression(
      QStringLiteral("Net Pay\\s+3,200.00\\s+(0.00\\s+){4}3,280.40\\s+(0.00\\s+){6}6,480.40"))));
  EXPECT_FALSE(text.contains(QStringLiteral("ADAM LEE")));  // paid in June only

  // Thirteen months are refused before anything is written.
  const QString none = files.filePath(QStringLiteral("none.pdf"));
  // 201312 to 201412 counts both ends and so is thirteen months, one more than the sheet has
  // columns.
  run = runCli(
      QStringList{QStringLiteral("print"), QStringLiteral("pay-history"), QStringLiteral("--pdf"),
                  none, QStringLiteral("--period-from"), QStringLiteral("201312"),
                  QStringLiteral("--period-to"), QStringLiteral("201412")} +
          base() + QStringList{QStringLiteral("--user"), QStringLiteral("MASTER")},
      passwordEnv());
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(
      run.err.contains(QStringLiteral("Sorry,Period Selected cannot greater than 12 month !")))
      << run.err.toStdString();
  EXPECT_FALSE(QFile::exists(none));
}

// The figures can be worked out by hand. Wages are 12 * 5,000 plus the bonus of 30,000, or 90,000,
// against a cap of 60,000 + 25,000 = 85,000. CPF paid is 18,000 by the employee and 14,400 by the
// employer, 32,400 in all. The approved amount is 30,600, which leaves an excess of 1,800, split
// into 1,000 and 800.
TEST_P(PrintCli, CpfVarianceListsTheExcessAboveTheCeiling) {
  // The 2014 rates, as the payroll stores them.
  const auto rates = compute::standardRates2014();
  // The header takes the column names of the first rate row. Names and values line up because each
  // row is walked in the order of its keys, which needs every row to have the same columns.
  QString csv = QStringList(rates.front().second.toColumns().keys()).join(u',') + u'\n';
  for (const auto& [table, row] : rates) {
    QStringList values;
    for (const QVariant& v : row.toColumns()) values << v.toString();
    csv += values.join(u',') + u'\n';
  }
  import("CPFNEW2", csv);
  import("EMPLOYEE", QStringLiteral("EMP_NO,EMP_NAME,HIRED_DATE,DOB,FUND_LEVY,FUND_AC_NO\n"
                                    "E1,ZOE TAN,01/01/2010,15/06/1980,CLASS1,S7654321Z\n"
                                    "E2,ADAM LEE,01/01/2010,15/06/1980,CLASS1,S1234567A\n"));
  // ZOE TAN: 5000 a month and a bonus of 30000 with CPF paid on all of it; ADAM LEE far below
  // the ceiling.
  csv = QStringLiteral(
      "EMPCODE,PERIOD,CYCLE,CPFOWWAGE,CPFAWWAGE,ACTUAL_AW_PAID,EMPLOYEECPF,"
      "EMPLOYERCPF\n");
  // The month is padded to two digits, giving periods from 201401 to 201412.
  for (int month = 1; month <= 12; ++month)
    csv += QStringLiteral("E1,2014%1,E,5000,0,0,-1000,800\n").arg(month, 2, 10, QChar(u'0'));
  // The bonus is a row of its own in cycle B of December, with its wage in the AW columns. E2 gets
  // one month of 1,000, which makes no excess, so no line is expected for that employee.
  csv += QStringLiteral("E1,201412,B,0,30000,30000,-6000,4800\nE2,201405,E,1000,0,0,-200,170\n");
  import("YTDEMPL", csv);

  const QString pdf = files.filePath(QStringLiteral("variance.pdf"));
  auto run = print(QStringLiteral("cpf-variance"), pdf);
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_TRUE(poppler(QStringLiteral("pdfinfo"), {pdf})
                  .contains(QRegularExpression(QStringLiteral("Page size:\\s+842 x 595 pts"))));
  const QString text =
      poppler(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
  EXPECT_TRUE(text.contains(QStringLiteral("CPF Adjustment Listing"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("ACME PTE LTD")));
  // The listing explains its own sign: the excess in this test is a positive variance.
  EXPECT_TRUE(text.contains(QStringLiteral("Negative variance means short CPF contribution")));
  // The capping, the wages, both parts contributed and approved, and the excess on the 5000 of
  // AW above the AW ceiling of 25000.
  EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral(
      "E1\\s+ZOE TAN\\s+S7654321Z\\s+85,000\\.00\\s+90,000\\.00\\s+60,000\\.00\\s+30,000\\.00\\s+"
      "30,000\\.00\\s+32,400\\.00\\s+30,600\\.00\\s+1,800\\.00\\s+1,000\\.00\\s+800\\.00"))))
      << text.toStdString();
  EXPECT_FALSE(text.contains(QStringLiteral("ADAM LEE")));
}

// The presealed form's test page with the printer's offset, and an offset beyond a feed's play
// refused before anything is written.
TEST_P(PrintCli, ThePresealedTestPageTakesTheOffsetWithinItsPlay) {
  // The offset of -2 checks that a negative number is read as the value of --down and not as
  // another option.
  const QString pdf = files.filePath(QStringLiteral("ruler.pdf"));
  auto run =
      runCli(QStringList{QStringLiteral("print"), QStringLiteral("presealed-test"),
                         QStringLiteral("--pdf"), pdf, QStringLiteral("--right"),
                         QStringLiteral("1.5"), QStringLiteral("--down"), QStringLiteral("-2")} +
                 base() + QStringList{QStringLiteral("--user"), QStringLiteral("MASTER")},
             passwordEnv());
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  // 612 by 792 points is Letter paper upright, 8.5 by 11 inches, unlike the landscape A4 of the
  // listings.
  EXPECT_TRUE(poppler(QStringLiteral("pdfinfo"), {pdf}).contains(QStringLiteral("612 x 792 pts")));
  // The page prints the offset it was given, so a sheet from the printer shows which setting made
  // it.
  EXPECT_TRUE(poppler(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")})
                  .contains(QStringLiteral("offset 1.5 mm right, -2 mm down")));
  const QString none = files.filePath(QStringLiteral("none.pdf"));
  // 31 is just past the limit of 30, and this time the real form is asked for and not the test
  // page.
  run = runCli(
      QStringList{QStringLiteral("print"), QStringLiteral("presealed"), QStringLiteral("--pdf"),
                  none, QStringLiteral("--right"), QStringLiteral("31")} +
          base() + QStringList{QStringLiteral("--user"), QStringLiteral("MASTER")},
      passwordEnv());
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(run.err.contains(QStringLiteral("--right takes millimetres from -30 to 30")))
      << run.err.toStdString();
  // No file at all may appear at the target, not even an empty one.
  EXPECT_FALSE(QFile::exists(none));
}

// Runs the tests once per engine, so each report is printed from every kind of database in the
// list.
INSTANTIATE_TEST_SUITE_P(Engines, PrintCli, testing::ValuesIn(ye::test::engines()),
                         ye::test::engineName);

}  // namespace
}  // namespace ye
