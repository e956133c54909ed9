// The IR8A and IR8S forms from the command line on the demo company: printed to a PDF, rendered
// into the document store, listed, exported and cleared; a view-only login may print but not store.

#include "support/cli_runner.h"
#include "support/test_db.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

using namespace ye;
using ye::test::runCli;

namespace {

// Drives the e-forms and print commands through runCli on a freshly made demo company and judges
// them by exit code, output text and the files they leave. Nothing passes between two runs except
// what the site holds and what lies in the temporary folder, so each test is one ordered sequence.
// Documents must be stored before they can be listed or exported, and the check that a view-only
// login stored nothing has to come before the first successful store. The list command serves as
// the view into the store: a heading, then one line a document.
QString q(const char* s) { return QString::fromLatin1(s); }

// GoogleTest builds a new fixture for each test and engine, so documents stored by one test do not
// show up in the lists of another.
class EFormsCommand : public testing::TestWithParam<data::Engine> {
 protected:
  ye::test::ScratchSite site{GetParam()};
  QTemporaryDir files;

  // Calls runCli directly because run() would add a company and a login to the command that has
  // yet to create them. A failed assertion here keeps the test body from running.
  void SetUp() override {
    auto r = runCli({q("demo"), q("--base"), site.base(), q("--employees"), q("12")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  }
  // The caller gives the command and its own options; the site, company and user are appended
  // after them. The password goes through YEAREND_PASSWORD, not the argument list. Copying the
  // system environment first keeps settings such as PATH for the child.
  ye::test::CliRun run(QStringList args, const char* user = "MASTER",
                       const char* password = "demo2014") {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(q("YEAREND_PASSWORD"), q(password));
    args << q("--base") << site.base() << q("--company") << q("DEMO") << q("--user") << q(user);
    return runCli(args, env);
  }
};

TEST_P(EFormsCommand, PrintStoreListExportAndClear) {
  const QString pdf = files.filePath(q("forms.pdf"));
  auto printed = run({q("print"), q("ir8a"), q("--pdf"), pdf, q("--sort"), q("name")});
  ASSERT_EQ(printed.exitCode, 0) << printed.err.toStdString();
  // Without a match captured(1) is empty and toInt() gives 0, so a missing page count fails the
  // next check too.
  const auto pages =
      QRegularExpression(q("(\\d+) page\\(s\\)")).match(printed.out).captured(1).toInt();
  EXPECT_GT(pages, 0) << printed.out.toStdString();

  // Options added to a print command that has just succeeded, with the message they must cause, so
  // the refusal can come only from them.
  struct Bad {
    QStringList args;
    const char* message;
  };
  for (const Bad& b :
       {Bad{{q("--from"), q("000009"), q("--to"), q("000001")}, "Invalid Employee No# range !"},
        Bad{{q("--sort"), q("age")}, "--sort takes"}}) {
    auto refused = run(QStringList{q("print"), q("ir8a"), q("--pdf"), pdf} + b.args);
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains(q(b.message))) << refused.err.toStdString();
  }

  // A view-only login prints but may not store documents.
  auto viewer = run({q("e-forms"), q("ir8a")}, "VIEWER", "viewer");
  EXPECT_EQ(viewer.exitCode, 1) << viewer.out.toStdString();
  EXPECT_TRUE(viewer.err.contains(q("may only view data"))) << viewer.err.toStdString();

  auto stored = run({q("e-forms"), q("ir8a")});
  ASSERT_EQ(stored.exitCode, 0) << stored.err.toStdString();
  EXPECT_TRUE(stored.out.contains(q("IRAS Done")));
  // Only IR8A documents are stored at this point, so the lines must all carry type 1.
  auto listed = run({q("e-forms"), q("list")});
  ASSERT_EQ(listed.exitCode, 0) << listed.err.toStdString();
  const QStringList lines = listed.out.trimmed().split(u'\n');
  // Fatal, because lines.at(1) below needs at least one document after the heading.
  ASSERT_GT(lines.size(), 1);
  EXPECT_EQ(lines.first(), q("EMPNO,YEAR,TYPE,BYTES"));
  const QString first = lines.at(1).section(u',', 0, 0);
  for (const QString& line : lines.mid(1))
    EXPECT_TRUE(QRegularExpression(q("^\\w+,2014,1,\\d+$")).match(line).hasMatch())
        << line.toStdString();

  // A folder of its own: the PDF printed earlier lies one level up and would otherwise be counted
  // among the exported files.
  const QString out = files.filePath(q("out"));
  QDir().mkpath(out);
  auto exported = run({q("e-forms"), q("export"), q("--out"), out, q("--employee"), first});
  ASSERT_EQ(exported.exitCode, 0) << exported.err.toStdString();
  const QStringList written = QDir(out).entryList(QDir::Files);
  // The file name is the employee number followed by the form, so 000001 would give
  // 000001IR8A.pdf. Comparing whole lists also proves that no other employee was exported.
  ASSERT_EQ(written, QStringList{first + q("IR8A.pdf")});
  QProcess check;
  check.start(q("qpdf"), {q("--check"), QDir(out).filePath(written.first())});
  // Also false when qpdf cannot be started, so the test needs that program on the PATH.
  ASSERT_TRUE(check.waitForFinished(60000));
  EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardOutput().toStdString();

  // The pay histories join the IR8A documents, one an employee paid in the year; a refused span
  // stores nothing.
  auto tooLong = run({q("e-forms"), q("pay-history"), q("--period-from"), q("201301"),
                      q("--period-to"), q("201402")});
  // January 2013 to February 2014 is 14 months counting both ends, two over the limit.
  EXPECT_EQ(tooLong.exitCode, 1);
  EXPECT_TRUE(tooLong.err.contains(q("cannot greater than 12 month"))) << tooLong.err.toStdString();
  auto histories = run({q("e-forms"), q("pay-history")});
  ASSERT_EQ(histories.exitCode, 0) << histories.err.toStdString();
  EXPECT_TRUE(histories.out.contains(q("Done")));
  const QStringList both = run({q("e-forms"), q("list")}).out.trimmed().split(u'\n');
  // Type 4 marks a pay history; the commas around the fields keep a byte count or employee number
  // from matching.
  const qsizetype payHistories = std::count_if(
      both.begin(), both.end(), [](const QString& l) { return l.contains(q(",2014,4,")); });
  // Not everyone need have been paid in the year, so more than half is enough: with 12 IR8A
  // documents there must be at least 7 histories.
  EXPECT_GT(payHistories, (lines.size() - 1) / 2);
  // Less the heading and the histories, the list must be as long as before, so the new type sits
  // beside the IR8A documents and replaces none.
  EXPECT_EQ(both.size() - 1 - payHistories, lines.size() - 1);

  auto cleared = run({q("e-forms"), q("clear")});
  ASSERT_EQ(cleared.exitCode, 0) << cleared.err.toStdString();
  // Clearing without naming a form removes both types.
  EXPECT_EQ(run({q("e-forms"), q("list")}).out.trimmed(), q("EMPNO,YEAR,TYPE,BYTES"));
}

TEST_P(EFormsCommand, TheIr8sFormsPrintedFilteredAndStoredForTheRange) {
  auto pages = [](const ye::test::CliRun& r) {
    return QRegularExpression(q("(\\d+) page\\(s\\)")).match(r.out).captured(1).toInt();
  };
  const QString pdf = files.filePath(q("ir8s.pdf"));
  auto all = run({q("print"), q("ir8s"), q("--pdf"), pdf});
  ASSERT_EQ(all.exitCode, 0) << all.err.toStdString();
  EXPECT_TRUE(all.out.startsWith(q("IR8S: "))) << all.out.toStdString();
  auto filtered = run({q("print"), q("ir8s"), q("--pdf"), pdf, q("--filter")});
  ASSERT_EQ(filtered.exitCode, 0) << filtered.err.toStdString();
  EXPECT_GT(pages(all), 0);
  // Equality is allowed, since the filter may find nobody to leave out.
  EXPECT_LE(pages(filtered), pages(all));
  auto backward = run(
      {q("print"), q("ir8s"), q("--pdf"), pdf, q("--from"), q("000009"), q("--to"), q("000001")});
  EXPECT_EQ(backward.exitCode, 1);
  EXPECT_TRUE(backward.err.contains(q("Invalid Employee No# range !")));

  auto viewer = run({q("e-forms"), q("ir8s")}, "VIEWER", "viewer");
  EXPECT_EQ(viewer.exitCode, 1);
  // Read as MASTER, the store is still empty after the refused login.
  EXPECT_EQ(run({q("e-forms"), q("list")}).out.trimmed(), q("EMPNO,YEAR,TYPE,BYTES"));

  // The range's employees get one document each; the whole run then adds the others.
  auto some = run({q("e-forms"), q("ir8s"), q("--from"), q("000001"), q("--to"), q("000003")});
  ASSERT_EQ(some.exitCode, 0) << some.err.toStdString();
  EXPECT_TRUE(some.out.contains(q("IR8S Done")));
  // Runs the list anew at each call and returns the employee numbers of the type 2 documents.
  // Repeats are kept, which the last check of the test relies on.
  auto stored = [&] {
    QStringList out;
    for (const QString& line : run({q("e-forms"), q("list")}).out.trimmed().split(u'\n').mid(1))
      if (line.section(u',', 2, 2) == q("2")) out << line.section(u',', 0, 0);
    return out;
  };
  const QStringList first = stored();
  EXPECT_FALSE(first.isEmpty());
  // Comparing as text works because the numbers are padded with zeros to one width.
  for (const QString& e : first)
    EXPECT_TRUE(e >= q("000001") && e <= q("000003")) << e.toStdString();
  auto everyone = run({q("e-forms"), q("ir8s")});
  ASSERT_EQ(everyone.exitCode, 0) << everyone.err.toStdString();
  QStringList second = stored();
  // Ties the store to the unfiltered print: as many documents as pages. This must precede
  // removeDuplicates(), which changes the list.
  EXPECT_EQ(second.size(), pages(all));
  // The return value is the number of entries removed; 0 means that the employees of the first
  // range were not stored a second time.
  EXPECT_EQ(second.removeDuplicates(), 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, EFormsCommand, testing::ValuesIn(ye::test::engines()),
                         ye::test::engineName);

}  // namespace
