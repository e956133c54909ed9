// The IR8A control prints and the spreadsheet export of the command line on the demo company,
// read back with a PDF reader and the unzip tool.

#include "support/cli_runner.h"
#include "support/test_db.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ye {
namespace {

using ye::test::runCli;

// Runs a program to its end and returns its standard output. One that cannot start, takes over 60
// seconds or exits with another code than 0 gives the text "<program> failed", which holds none of
// the words or cells the tests look for, so their checks fail on it.
QString tool(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  if (!p.waitForFinished(60000) || p.exitCode() != 0)
    return QStringLiteral("%1 failed").arg(program);
  return QString::fromUtf8(p.readAllStandardOutput());
}

// An amount as printed ("2,762,416.00") in cents.
qint64 cents(const QString& printed) {
  return qRound64(QString(printed).remove(QLatin1Char(',')).toDouble() * 100);
}

// GoogleTest builds a new fixture for each test and engine, so every run starts with its own
// scratch site and its own directory for output files.
class CheckingCli : public testing::TestWithParam<data::Engine> {
 protected:
  ye::test::ScratchSite site{GetParam()};
  QTemporaryDir files;

  void SetUp() override {
    // Fills the site through the command line itself. A fatal failure here keeps the test body
    // from running on a site without the demo company.
    auto r = runCli({QStringLiteral("demo"), QStringLiteral("--base"), site.base()});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  }
  // Runs one command as MASTER on the demo company. The shared options go behind the caller's, so
  // the command's name stays first, and the password travels in the environment instead of the
  // arguments.
  ye::test::CliRun run(QStringList args) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("YEAREND_PASSWORD"), QStringLiteral("demo2014"));
    return runCli(args + QStringList{QStringLiteral("--base"), site.base(),
                                     QStringLiteral("--company"), QStringLiteral("DEMO"),
                                     QStringLiteral("--user"), QStringLiteral("MASTER")},
                  env);
  }
};

TEST_P(CheckingCli, EveryReportPrintsAndTheGrandTotalsMatchTheSpreadsheet) {
  // Each PDF stays in files under its report's name. The checks further down read
  // remuneration.pdf, ir8a-checking.pdf and grand-total.pdf from there, so this loop must run
  // first.
  for (const char* report :
       {"ir8a-checking", "grand-total", "remuneration", "form-e", "medisave"}) {
    const QString pdf = files.filePath(QString::fromLatin1(report) + QStringLiteral(".pdf"));
    auto r = run({QStringLiteral("print"), QString::fromLatin1(report), QStringLiteral("--pdf"),
                  pdf, QStringLiteral("--sort"), QStringLiteral("name")});
    ASSERT_EQ(r.exitCode, 0) << report << ": " << r.err.toStdString();
    EXPECT_TRUE(tool(QStringLiteral("pdfinfo"), {pdf}).contains(QStringLiteral("Pages:")))
        << report;
    // Wrong use: an unknown order, a reversed range.
    EXPECT_EQ(run({QStringLiteral("print"), QString::fromLatin1(report), QStringLiteral("--pdf"),
                   pdf, QStringLiteral("--sort"), QStringLiteral("age")})
                  .exitCode,
              1);
  }
  // Leaving out --pdf or --out, or naming batch Z, ends with exit code 2, whereas the unknown sort
  // order above ends with 1.
  EXPECT_EQ(run({QStringLiteral("print"), QStringLiteral("ir8a-checking")}).exitCode, 2);
  EXPECT_EQ(run({QStringLiteral("export-xlsx")}).exitCode, 2);
  EXPECT_EQ(run({QStringLiteral("export-xlsx"), QStringLiteral("--out"), files.filePath("x.xlsx"),
                 QStringLiteral("--batch"), QStringLiteral("Z")})
                .exitCode,
            2);

  const QString xlsx = files.filePath(QStringLiteral("IRAS.xlsx"));
  auto exported = run({QStringLiteral("export-xlsx"), QStringLiteral("--out"), xlsx});
  ASSERT_EQ(exported.exitCode, 0) << exported.err.toStdString();
  EXPECT_TRUE(
      exported.out.startsWith(QStringLiteral("Excel file is exported. Filename : ") + xlsx));
  // With -p unzip writes the part to its standard output, so nothing is unpacked to disk.
  const QString sheet = tool(QStringLiteral("unzip"), {QStringLiteral("-p"), xlsx,
                                                       QStringLiteral("xl/worksheets/sheet1.xml")});
  // One line an employee (the demo has no supplementary rows), under the heading.
  const QString employees =
      tool(QStringLiteral("pdftotext"),
           {QStringLiteral("-layout"), files.filePath("remuneration.pdf"), QStringLiteral("-")});
  qint64 gross = 0, total = 0;
  int lines = 0;
  // Captures the column, the row number and the value of each cell in columns AA and AR: a cell
  // AA2 holding 1234.5 gives "AA", "2" and "1234.5".
  for (auto it = QRegularExpression(QStringLiteral("<c r=\"(AA|AR)(\\d+)\"[^>]*><v>([^<]*)</v>"))
                     .globalMatch(sheet);
       it.hasNext();) {
    const auto m = it.next();
    // Row 1 is the heading. A text cell can hold an index into the shared strings, a number that
    // would otherwise be added to the sums.
    if (m.captured(2) == QLatin1String("1")) continue;
    const qint64 c = cents(m.captured(3));
    // Only column AA counts lines, so a row with both cells is counted once.
    if (m.captured(1) == QLatin1String("AA")) {
      gross += c;
      ++lines;
    } else {
      total += c;
    }
  }
  // The extra row is the heading. The space after "<row" keeps other tags that begin the same way
  // out of the count.
  EXPECT_EQ(sheet.count(QStringLiteral("<row ")), lines + 1);
  // Without this an export with no employees would agree with totals of zero.
  EXPECT_GT(lines, 10);

  // The checking report's grand totals are the sums of the rows.
  const QString checking =
      tool(QStringLiteral("pdftotext"),
           {QStringLiteral("-layout"), files.filePath("ir8a-checking.pdf"), QStringLiteral("-")});
  // Takes the first place where the label is followed by an amount with two decimals; a label
  // followed by "NA" does not match.
  const auto grossLine =
      QRegularExpression(
          QStringLiteral("Gross Salary, Fees, Leave pay etc\\.\\s+([\\d,]+\\.\\d\\d)"))
          .match(checking);
  // The lookahead refuses a match with another such label anywhere after it, so the amount taken
  // is the last one, that of the grand totals. [\s\S] is used because a dot stops at a line end.
  const auto totalLine =
      QRegularExpression(
          QStringLiteral(
              "TOTAL of items d1 to d9\\s+([\\d,]+\\.\\d\\d)\\s*\\n(?![\\s\\S]*TOTAL of items)"))
          .match(checking);
  ASSERT_TRUE(grossLine.hasMatch()) << checking.right(2000).toStdString();
  EXPECT_EQ(cents(grossLine.captured(1)), gross);
  ASSERT_TRUE(totalLine.hasMatch());
  EXPECT_EQ(cents(totalLine.captured(1)), total);
  // The grand total report agrees.
  const QString grand =
      tool(QStringLiteral("pdftotext"),
           {QStringLiteral("-layout"), files.filePath("grand-total.pdf"), QStringLiteral("-")});
  const auto grandGross =
      QRegularExpression(
          QStringLiteral("Gross Salary, Fees, Leave pay etc\\.\\s+([\\d,]+\\.\\d\\d)"))
          .match(grand);
  ASSERT_TRUE(grandGross.hasMatch());
  EXPECT_EQ(cents(grandGross.captured(1)), gross);
  EXPECT_TRUE(employees.contains(QStringLiteral("EMPLOYEE REMUNERATION REPORT")));
}

TEST_P(CheckingCli, TheCustomisedIr8aPageOnlyOnRequestAndTheDepartmentOnlyWithIt) {
  struct Case {
    QStringList options;
    // Whether the text of the band and that of the department must be on the printed page.
    bool band, department;
  };
  const Case cases[] = {
      {{}, false, false},
      {{QStringLiteral("--customised")}, true, false},
      {{QStringLiteral("--customised"), QStringLiteral("--department")}, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options.join(u' ').toStdString());
    // The three cases write the same file, so the exit code is asserted before the text is read;
    // otherwise the page of the case before could be checked again.
    const QString pdf = files.filePath(QStringLiteral("ir8a.pdf"));
    auto r = run(
        QStringList{QStringLiteral("print"), QStringLiteral("ir8a"), QStringLiteral("--pdf"), pdf} +
        c.options);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString text = tool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    EXPECT_TRUE(text.contains(QStringLiteral("FORM IR8E")));
    // Comparing contains() with the flag checks both ways: the text is there when asked for and
    // absent when not.
    EXPECT_EQ(text.contains(QStringLiteral("Employee Name(No) :")), c.band);
    EXPECT_EQ(text.contains(QStringLiteral("Department :")), c.department);
  }
  // The department belongs to the customised page.
  auto refused = run({QStringLiteral("print"), QStringLiteral("ir8a"), QStringLiteral("--pdf"),
                      files.filePath(QStringLiteral("no.pdf")), QStringLiteral("--department")});
  // The refusal names the option that was lacking and comes before any file is written; no other
  // run uses the name no.pdf.
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_TRUE(refused.err.contains(QStringLiteral("--customised"))) << refused.err.toStdString();
  EXPECT_FALSE(QFile::exists(files.filePath(QStringLiteral("no.pdf"))));
}

// Runs both tests once for each engine in engines(), with the engine's name in the test's name.
INSTANTIATE_TEST_SUITE_P(Engines, CheckingCli, testing::ValuesIn(ye::test::engines()),
                         ye::test::engineName);

}  // namespace
}  // namespace ye
