// The Appendix 8B from the command line on the demo company: the appendix to a PDF, a duplicate
// record refusing it with the messages, and the documents stored by the E-run.

#include "support/cli_runner.h"
#include "support/files.h"
#include "support/fixtures.h"
#include "support/test_db.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ye;
using ye::test::runCli;

namespace {

QString q(const char* s) { return QString::fromLatin1(s); }

class Appendix8bCommand : public testing::TestWithParam<data::Engine> {
 protected:
  void SetUp() override {
    auto r = runCli({q("demo"), q("--base"), site.base(), q("--employees"), q("12")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  }
  ye::test::CliRun run(QStringList args) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(q("YEAREND_PASSWORD"), q("demo2014"));
    args << q("--base") << site.base() << q("--company") << q("DEMO") << q("--user") << q("MASTER");
    return runCli(args, env);
  }
  void sql(const QString& statement) {
    Status done = site.exec(q("DEMO"), statement);
    ASSERT_TRUE(done.ok()) << done.message().toStdString();
  }

  ye::test::ScratchSite site{GetParam()};
  QTemporaryDir files;
};

TEST_P(Appendix8bCommand, PrintsRefusesDuplicatesAndStoresDocuments) {
  const QString pdf = files.filePath(q("a8b.pdf"));
  auto printed = run({q("print"), q("appendix8b"), q("--pdf"), pdf, q("--revised")});
  ASSERT_EQ(printed.exitCode, 0) << printed.err.toStdString();
  const QString text = test::pdfText(test::contentOf(pdf));
  EXPECT_TRUE(text.contains(q("Appendix 8B"))) << text.toStdString();
  EXPECT_TRUE(text.contains(q("REVISED COPY")));
  EXPECT_TRUE(text.contains(q("SECTION E")));
  // The dates of grant and exercise as dates, whatever the engine keeps them as.
  EXPECT_TRUE(
      text.contains(QRegularExpression(q("ESOP\\s+\\d\\d/\\d\\d/\\d{4}\\s+\\d\\d/\\d\\d/\\d{4}"))))
      << text.toStdString();
  EXPECT_FALSE(text.contains(q("DD/MM")));

  auto stored = run({q("e-forms"), q("appendix8b")});
  ASSERT_EQ(stored.exitCode, 0) << stored.err.toStdString();
  EXPECT_TRUE(stored.out.contains(q("Share option Done"))) << stored.out.toStdString();
  auto listed = run({q("e-forms"), q("list")});
  ASSERT_EQ(listed.exitCode, 0) << listed.err.toStdString();
  EXPECT_TRUE(listed.out.contains(q(",2014,5,"))) << listed.out.toStdString();

  // A copy of a filled row: the appendix is refused with the message, and nothing is written.
  sql(test::copyOfFirstShareRow());
  const QString refusedPdf = files.filePath(q("refused.pdf"));
  auto refused = run({q("print"), q("appendix8b"), q("--pdf"), refusedPdf});
  EXPECT_EQ(refused.exitCode, 1) << refused.out.toStdString();
  EXPECT_TRUE(
      refused.err.contains(q("Duplicate sub-record exists. Please combine the same "
                             "transaction in one record.")))
      << refused.err.toStdString();
  EXPECT_FALSE(QFile::exists(refusedPdf));
}

INSTANTIATE_TEST_SUITE_P(Engines, Appendix8bCommand, testing::ValuesIn(ye::test::engines()),
                         ye::test::engineName);

}  // namespace
