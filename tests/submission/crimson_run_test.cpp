// The segment-line run as a whole on the demo company: its files in place only when the whole
// run succeeded; a voided, a cancelled and an unwritable run leave the previous set as it was.
// Also the names of its files.

#include "submission/crimson_run.h"
#include "demo/demo_company.h"
#include "session/working_set.h"
#include "submission/crimson_common.h"
#include "submission/crimson_files.h"
#include "submission/itf_checks.h"
#include "support/recording_prompter.h"
#include "support/test_db.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

using namespace ye;
using namespace ye::test;
using submission::ItfPaths;
using submission::ItfResult;

namespace {

// Runs the whole segment-line generation on a scratch company and looks at the output folder
// afterwards. The fixture builds the demo company, its working set and the year context; a test
// then writes an earlier set of files, calls run and checks both the result and the folder. A good
// run has to replace the earlier files, while one that is voided, cancelled or fails has to leave
// the folder unchanged. The path rules are tested apart, without a database.
QString q(const char* s) { return QString::fromLatin1(s); }

TEST(CrimsonRunNames, DefaultAndChangedPaths) {
  const ItfPaths d = submission::defaultCrimsonPaths(q("/data/out/"), q("ABC"));
  EXPECT_EQ(QStringList({d.ir8a, d.ir8s, d.appendix8a, d.supplement, d.appendix8b}),
            QStringList({q("/data/out/ABC_CS_IR8A.txt"), q("/data/out/ABC_CS_IR8S.txt"),
                         q("/data/out/ABC_CS_App8A.txt"), q("/data/out/ABC_CS_IR8ASUP.txt"),
                         q("/data/out/ABC_CS_APP8B.txt")}));
  struct Case {
    const char* folder;
    const char* ir8a;
    const char* appendix8b;
  };
  const Case cases[] = {
      {"C:\\", "C:\\ABC_CS_IR8A.txt", "C:\\ABC_CS_APP8B.txt"},
      {"/", "/ABC_CS_IR8A.txt", "/ABC_CS_APP8B.txt"},
      {"/data/out", "/data/out/ABC_IRAS_IR8A.txt", "/data/out/ABC_IRAS_APP8B.txt"},
      {"D:\\IRAS\\", "D:\\IRAS\\ABC_IRAS_IR8A.txt", "D:\\IRAS\\ABC_IRAS_APP8B.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    const ItfPaths p = submission::changedCrimsonPaths(q(c.folder), q("ABC"));
    EXPECT_EQ(p.ir8a, q(c.ir8a));
    EXPECT_EQ(p.appendix8b, q(c.appendix8b));
  }
  // A company code never makes a path of its own.
  EXPECT_EQ(submission::defaultCrimsonPaths(q("/out/"), q("../A B")).ir8a,
            q("/out/AB_CS_IR8A.txt"));
}

// A window whose Cancel button is pressed at one step.
class RequestingProgress : public Progress {
 public:
  int requestAt = -1;
  int steps = 0;
  void show(int, const QString&) override {}
  void message(const QString&) override {}
  // The count rises on each call, whatever the outcome. With requestAt 1002 the first 1001 calls
  // return true and the later ones false, until withdrawCancel sets -1; a negative value means no
  // request.
  bool step() override { return ++steps < requestAt || requestAt < 0; }
  void withdrawCancel() override { requestAt = -1; }
  void close() override {}
};

// Maps each file name to a hash of its bytes, so comparing two maps shows files added, removed or
// changed. Hidden and system files are listed too, or a leftover temporary could go unseen.
std::map<QString, QByteArray> contents(const QString& folder) {
  std::map<QString, QByteArray> out;
  for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
    QFile f(QDir(folder).filePath(name));
    out[name] = f.open(QIODevice::ReadOnly)
                    ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex()
                    : QByteArray("(unreadable)");
  }
  return out;
}

class CrimsonRun : public testing::TestWithParam<data::Engine> {
 protected:
  // The order matters: the working set is built from the demo data, for the same user that the
  // context names afterwards. A failed ASSERT here keeps the test body from running.
  void SetUp() override {
    DemoOptions demo;
    demo.employees = kDemoSpecialEmployees;
    ASSERT_TRUE(generateDemoCompany(db, demo).ok());
    NullProgress none;
    auto built = rebuildWorkingSet(db, q("MASTER"), session::kIncomeYear, none);
    ASSERT_TRUE(built.ok()) << built.message().toStdString();
    auto marked = submission::markForeignAddresses(db, context);
    ASSERT_TRUE(marked.ok()) << marked.message().toStdString();
    context.user = q("MASTER");
    context.companyCode = q("DEMO");
    options.supplement = true;
  }
  ItfPaths pathsIn(const QTemporaryDir& dir) const {
    return submission::changedCrimsonPaths(dir.path(), q("DEMO"));
  }
  Result<ItfResult> run(const ItfPaths& paths, Progress& progress, Prompter& prompter) {
    return submission::generateCrimson(db, context, options, paths, prompter, progress);
  }
  Result<ItfResult> run(const ItfPaths& paths) {
    NullProgress none;
    RecordingPrompter yes;
    return run(paths, none, yes);
  }
  // A set of files as an earlier run left them.
  static void writePrevious(const ItfPaths& p) {
    // The additional Appendix 8A file has no field of its own among the paths used here; its path
    // is derived from appendix8a, so it is listed separately to complete the set.
    for (const QString& path : {p.ir8a, p.ir8s, p.appendix8a, p.supplement, p.appendix8b,
                                submission::crimsonAdditionalAppendix8aPath(p.appendix8a)}) {
      QFile f(path);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
      f.write("previous " + path.toUtf8());
    }
  }

  // Members are initialised in the order they are declared, so company must stay above db, which
  // is obtained from it.
  ScratchCompany company{GetParam()};
  data::Database& db = company.db();
  session::YearContext context;
  submission::ItfOptions options;
};

TEST_P(CrimsonRun, TheDemoYearEndsInEveryFileOfTheFormat) {
  QTemporaryDir dir;
  const ItfPaths paths = pathsIn(dir);
  writePrevious(paths);
  auto result = run(paths);
  ASSERT_TRUE(result.ok()) << result.message().toStdString();
  ASSERT_FALSE(result->voided) << result->messages.join(u'\n').toStdString();
  ASSERT_FALSE(result->cancelled);
  EXPECT_GT(result->ir8a, 2);
  EXPECT_GT(result->ir8s, 0);
  EXPECT_GT(result->appendix8a, 0);
  EXPECT_GT(result->appendix8b, 0);
  // Every file of the run in place, no temporary beside them; each ends with the closing line.
  const auto files = contents(dir.path());
  // An earlier file that the run neither replaced nor removed, or a temporary left behind, would
  // make the folder hold more files than the result lists.
  EXPECT_EQ(files.size(), result->files.size());
  for (const submission::ItfFile& f : result->files) {
    QFile file(f.path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_FALSE(bytes.startsWith("previous")) << f.path.toStdString();
    EXPECT_TRUE(bytes.endsWith("\r\nRES  ZZ\r\n")) << f.path.toStdString();
  }
  QFile ir8a(paths.ir8a);
  ASSERT_TRUE(ir8a.open(QIODevice::ReadOnly));
  const QList<QByteArray> lines = ir8a.readAll().split('\n');
  // The count is padded to four characters: 12 gives LIN, two blanks, 12, two blanks. Splitting at
  // the line feed leaves the carriage return on the line, so it is part of the match.
  EXPECT_EQ(lines.count(QByteArray("LIN  ") + QByteArray::number(result->ir8a) +
                        QByteArray(4 - QByteArray::number(result->ir8a).size(), ' ') + '\r'),
            1);
}

TEST_P(CrimsonRun, AVoidedACancelledAndAnUnwritableRunLeaveThePreviousSet) {
  enum class Spoil { Voided, Cancelled, Unwritable };
  for (const Spoil spoil : {Spoil::Voided, Spoil::Cancelled, Spoil::Unwritable}) {
    SCOPED_TRACE(static_cast<int>(spoil));
    QTemporaryDir dir;
    ItfPaths paths = pathsIn(dir);
    writePrevious(paths);
    RequestingProgress progress;
    RecordingPrompter prompter;  // Yes to every question
    if (spoil == Spoil::Voided) {
      // The three rounds share one database, so this round sets the type back to 6 before it ends;
      // otherwise the next rounds would start from the voiding value.
      ASSERT_TRUE(db.exec(q("UPDATE IR8APARA SET COMPANY_TYPE = '2'")).ok());
    }
    if (spoil == Spoil::Cancelled) progress.requestAt = 1002;  // in the IR8A file
    if (spoil == Spoil::Unwritable) {
      QFile blocker(dir.filePath(q("blocked")));
      ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
      // The parent of this path is a plain file, so nothing can be created beneath it, whatever
      // the folder's permissions.
      paths.appendix8b = dir.filePath(q("blocked/DEMO_APP8B.txt"));
    }
    // Taken after the blocker is made, so that file counts as part of what must stay.
    const auto previous = contents(dir.path());

    auto result = run(paths, progress, prompter);
    EXPECT_EQ(contents(dir.path()), previous);
    switch (spoil) {
      case Spoil::Voided:
        ASSERT_TRUE(result.ok()) << result.message().toStdString();
        EXPECT_TRUE(result->voided);
        EXPECT_EQ(result->messages, QStringList{submission::crimson_messages::kInvalidCompanyType});
        EXPECT_TRUE(result->files.empty());
        ASSERT_TRUE(db.exec(q("UPDATE IR8APARA SET COMPANY_TYPE = '6'")).ok());
        break;
      case Spoil::Cancelled:
        ASSERT_TRUE(result.ok()) << result.message().toStdString();
        EXPECT_TRUE(result->cancelled);
        EXPECT_TRUE(prompter.said.contains(submission::crimson_messages::kCancelQuestion));
        break;
      case Spoil::Unwritable:
        ASSERT_FALSE(result.ok());
        EXPECT_TRUE(result.message().contains(QDir::toNativeSeparators(paths.appendix8b)))
            << result.message().toStdString();
        break;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, CrimsonRun, testing::ValuesIn(engines()), engineName);

}  // namespace
