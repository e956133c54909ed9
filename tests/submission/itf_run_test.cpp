// The Income Tax Format run as a whole on the demo company: a request to stop is asked about at
// the next employee (Yes keeps the previous files, No leaves the files as an uninterrupted run
// writes them), a folder that cannot be written fails naming the file, and two users of one
// company keep their own error logs, one after the other and at the same time.

#include "submission/itf_run.h"
#include "demo/demo_company.h"
#include "records/linked_employees.h"
#include "session/working_set.h"
#include "submission/appendix8b_file.h"
#include "submission/duplicate_identities.h"
#include "submission/ir8a_file.h"
#include "submission/itf_checks.h"
#include "submission/year_end_data.h"
#include "support/fixtures.h"
#include "support/recording_prompter.h"
#include "support/test_db.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <unistd.h>

#include <map>
#include <memory>

using namespace ye;
using namespace ye::test;
using data::Engine;
using submission::ItfPaths;
using submission::ItfResult;

namespace {

QString q(const char* s) { return QString::fromLatin1(s); }

// A window whose cancel button is pressed at one step: step() reports the request until the run
// withdraws it.
class RequestingProgress : public Progress {
 public:
  int requestAt = -1;  // 1-based step at which the user presses Cancel; -1 never
  int steps = 0;
  int withdrawn = 0;

  void show(int, const QString&) override {}
  void message(const QString&) override {}
  bool step() override {
    if (++steps == requestAt) m_requested = true;
    return !m_requested;
  }
  void withdrawCancel() override {
    m_requested = false;
    ++withdrawn;
  }
  void close() override {}

 private:
  bool m_requested = false;
};

// Every file of a folder, hidden ones too, with the SHA-256 of its bytes.
std::map<QString, QString> contents(const QString& folder) {
  std::map<QString, QString> out;
  for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
    QFile f(QDir(folder).filePath(name));
    out[name] = f.open(QIODevice::ReadOnly)
                    ? QString::fromLatin1(
                          QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex())
                    : q("(unreadable)");
  }
  return out;
}

// A set of files as a previous run left them, at the paths of a run.
void writePrevious(const ItfPaths& p) {
  for (const QString& path : {p.ir8a, p.ir8s, p.appendix8a, p.supplement,
                              submission::appendix8bFileNames(p.appendix8b).value(0)}) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write("previous " + path.toUtf8());
  }
}

class ItfRun : public testing::TestWithParam<Engine> {
 protected:
  void SetUp() override {
    DemoOptions demo;
    demo.employees = kDemoSpecialEmployees;
    ASSERT_TRUE(generateDemoCompany(db, demo).ok());
    for (const char* user : {"MASTER", "CLERK1"}) {
      NullProgress none;
      auto built = rebuildWorkingSet(db, q(user), session::kIncomeYear, none);
      ASSERT_TRUE(built.ok()) << built.message().toStdString();
      // What the panel does before every run.
      auto marked = submission::markForeignAddresses(db, contextOf(user));
      ASSERT_TRUE(marked.ok()) << marked.message().toStdString();
    }
  }
  static session::YearContext contextOf(const char* user) {
    session::YearContext c;
    c.user = q(user);
    c.companyCode = q("DEMO");
    return c;
  }
  static ItfPaths pathsIn(const QTemporaryDir& dir) {
    return submission::changedItfPaths(dir.path(), q("DEMO"));
  }
  Result<ItfResult> run(data::Database& on, const char* user, const ItfPaths& paths,
                        Progress& progress, Prompter& prompter) {
    submission::ItfOptions options;
    return submission::generateItf(on, contextOf(user), options, paths, prompter, progress);
  }
  Result<ItfResult> run(const char* user, const ItfPaths& paths) {
    NullProgress none;
    RecordingPrompter prompter;
    return run(db, user, paths, none, prompter);
  }
  // The demo's re-hired employee linked to his first number, as the run's warning asks.
  void linkRehired() {
    auto linked = records::generateLinks(db, session::kIncomeYear);
    ASSERT_TRUE(linked.ok()) << linked.message().toStdString();
    ASSERT_EQ(linked->linked, 1);
  }
  QStringList loggedFor(const char* user) {
    QStringList out;
    auto rows = db.select(q("SELECT MSG FROM ERRORLOG WHERE USERID = :USERID ORDER BY ID"),
                          {{q("USERID"), q(user)}});
    EXPECT_TRUE(rows.ok()) << rows.message().toStdString();
    if (rows)
      for (const data::Row& r : *rows) out << r.text(u"MSG");
    return out;
  }

  ScratchCompany company{GetParam()};
  data::Database& db = company.db();
};

TEST_P(ItfRun, ACancelIsAskedAtTheNextEmployeeYesKeepsThePreviousFilesNoChangesNothing) {
  linkRehired();
  QTemporaryDir reference;
  RequestingProgress counted;
  RecordingPrompter quiet;
  auto uninterrupted = run(db, "MASTER", pathsIn(reference), counted, quiet);
  ASSERT_TRUE(uninterrupted.ok()) << uninterrupted.message().toStdString();
  ASSERT_FALSE(uninterrupted->cancelled || uninterrupted->voided)
      << uninterrupted->messages.join(q("|")).toStdString();
  EXPECT_TRUE(quiet.said.isEmpty()) << quiet.said.join(q("|")).toStdString();
  const auto expected = contents(reference.path());
  ASSERT_GE(expected.size(), 3u);
  const int employees = static_cast<int>(uninterrupted->ir8a);
  ASSERT_GT(employees, 2);

  // The button pressed during the recomputation, in the IR8A file, and at the last step of the
  // last file. The bar goes once over the run, the recomputation and each file taking a share
  // of a thousand steps.
  const struct {
    const char* when;
    int step;
  } kPresses[] = {{"recomputation", 2}, {"IR8A file", 1002}, {"last", counted.steps}};
  for (const auto& press : kPresses) {
    for (const bool yes : {true, false}) {
      SCOPED_TRACE(std::string(press.when) + (yes ? " Yes" : " No"));
      QTemporaryDir dir;
      const ItfPaths paths = pathsIn(dir);
      writePrevious(paths);
      const auto previous = contents(dir.path());
      RequestingProgress progress;
      progress.requestAt = press.step;
      RecordingPrompter prompter;
      prompter.answers = {yes};
      prompter.otherwise = false;
      auto result = run(db, "MASTER", paths, progress, prompter);
      ASSERT_TRUE(result.ok()) << result.message().toStdString();
      EXPECT_EQ(prompter.said, QStringList{q("Cancel the process..........")});
      if (yes) {
        EXPECT_TRUE(result->cancelled);
        EXPECT_TRUE(result->files.empty());
        // Nothing of this run is left: no file replaced, no temporary beside them.
        EXPECT_EQ(contents(dir.path()), previous);
        EXPECT_EQ(progress.steps, press.step);
        EXPECT_EQ(progress.withdrawn, 0);
      } else {
        EXPECT_FALSE(result->cancelled);
        EXPECT_EQ(progress.withdrawn, 1);
        EXPECT_EQ(progress.steps, counted.steps);
        EXPECT_EQ(contents(dir.path()), expected);
      }
    }
  }
}

TEST_P(ItfRun, AFileThatCannotBeWrittenFailsTheRunNamingItAndKeepsThePreviousFiles) {
  // The IR8A file can be written; the IR8S file, the next one, cannot: before the run starts
  // when its folder is a file, while the files are written otherwise. Permissions do not stop
  // root; a name too long for the file system stops everyone.
  enum class Blocked { ParentIsAFile, ReadOnlyFolder, NameTooLong };
  for (const Blocked how :
       {Blocked::ParentIsAFile, Blocked::ReadOnlyFolder, Blocked::NameTooLong}) {
    SCOPED_TRACE(static_cast<int>(how));
    if (how == Blocked::ReadOnlyFolder && geteuid() == 0) continue;
    QTemporaryDir dir;
    ItfPaths paths = pathsIn(dir);
    writePrevious(paths);
    const QString blocked = dir.filePath(q("blocked"));
    switch (how) {
      case Blocked::ParentIsAFile: {
        QFile file(blocked);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        paths.ir8s = blocked + q("/DEMO_IR8S.txt");
        break;
      }
      case Blocked::ReadOnlyFolder:
        ASSERT_TRUE(QDir().mkdir(blocked));
        ASSERT_TRUE(QFile::setPermissions(blocked, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        paths.ir8s = blocked + q("/DEMO_IR8S.txt");
        break;
      case Blocked::NameTooLong:
        paths.ir8s = dir.filePath(QString(250, QLatin1Char('S')));
        break;
    }
    const auto previous = contents(dir.path());

    auto result = run("MASTER", paths);
    ASSERT_FALSE(result.ok());
    EXPECT_TRUE(result.message().contains(QDir::toNativeSeparators(paths.ir8s)))
        << result.message().toStdString();
    EXPECT_EQ(contents(dir.path()), previous);
    if (how == Blocked::ReadOnlyFolder)
      QFile::setPermissions(
          blocked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  }
}

// CLERK1 alone sees an employee with an invalid FIN number: only CLERK1's runs are voided and
// only CLERK1's log holds the message, whichever runs first and also when both run at once.
TEST_P(ItfRun, TwoUsersKeepTheirOwnErrorLogsOneAfterTheOtherAndAtTheSameTime) {
  auto picked = db.selectOne(q("SELECT MAX(EMP_NO) AS N FROM EMPSERV WHERE USERID = 'MASTER'"));
  ASSERT_TRUE(picked.ok() && *picked) << picked.message().toStdString();
  const QString faulty = (*picked)->text(u"N");
  ASSERT_FALSE(faulty.isEmpty());
  ASSERT_TRUE(db.exec(q("DELETE FROM EMPSERV WHERE USERID = 'MASTER' AND EMP_NO = :NO"),
                      {{q("NO"), faulty}})
                  .ok());
  ASSERT_TRUE(db.exec(q("UPDATE EMPLOYEE SET NEW_IC = 'X1234567', INCOME_TAX_AC_NO = "
                        "'A1234567B' WHERE EMP_NO = :NO"),
                      {{q("NO"), faulty}})
                  .ok());
  const QStringList clerkMessages{q("Invalid Fin Number# Employee ID: ") + faulty};

  auto expectMaster = [&](const Result<ItfResult>& r, const QTemporaryDir& dir) {
    ASSERT_TRUE(r.ok()) << r.message().toStdString();
    EXPECT_FALSE(r->voided) << r->messages.join(q("|")).toStdString();
    EXPECT_FALSE(r->files.empty());
    EXPECT_EQ(contents(dir.path()).size(), r->files.size());
  };
  auto expectClerk = [&](const Result<ItfResult>& r, const QTemporaryDir& dir) {
    ASSERT_TRUE(r.ok()) << r.message().toStdString();
    EXPECT_TRUE(r->voided);
    EXPECT_EQ(r->messages, clerkMessages);
    EXPECT_TRUE(contents(dir.path()).empty());
  };

  {
    SCOPED_TRACE("one after the other");
    QTemporaryDir master, clerk;
    expectMaster(run("MASTER", pathsIn(master)), master);
    expectClerk(run("CLERK1", pathsIn(clerk)), clerk);
    EXPECT_TRUE(loggedFor("MASTER").isEmpty());
    // MASTER's next run neither clears CLERK1's log nor is voided by it.
    QTemporaryDir again;
    expectMaster(run("MASTER", pathsIn(again)), again);
    EXPECT_EQ(loggedFor("CLERK1"), clerkMessages);
    EXPECT_TRUE(loggedFor("MASTER").isEmpty());
  }
  {
    SCOPED_TRACE("at the same time");
    ASSERT_TRUE(db.exec(q("DELETE FROM ERRORLOG")).ok());
    QTemporaryDir master, clerk;
    struct Side {
      const char* user;
      const QTemporaryDir* dir;
      std::optional<Result<ItfResult>> result;
    } sides[] = {{"MASTER", &master, {}}, {"CLERK1", &clerk, {}}};
    std::vector<std::unique_ptr<QThread>> threads;
    for (Side& side : sides)
      threads.emplace_back(QThread::create([this, &side] {
        auto own = db.openAnother();
        if (!own) {
          side.result = Result<ItfResult>(own.error());
          return;
        }
        NullProgress none;
        RecordingPrompter prompter;
        side.result = run(**own, side.user, pathsIn(*side.dir), none, prompter);
      }));
    for (auto& t : threads) t->start();
    for (auto& t : threads) t->wait();
    ASSERT_TRUE(sides[0].result && sides[1].result);
    expectMaster(*sides[0].result, master);
    expectClerk(*sides[1].result, clerk);
    EXPECT_TRUE(loggedFor("MASTER").isEmpty());
    EXPECT_EQ(loggedFor("CLERK1"), clerkMessages);
  }
}

// The run's view of the year says once that the company's year and the chosen group company are
// missing, before the run's own notice, and the run goes on.
TEST_P(ItfRun, AComputedEmployeeWithABlankNumberVoidsTheRunInsteadOfVanishing) {
  // The payroll program gave one employee no number (import refuses that, the payroll may not).
  for (const char* sql : {"UPDATE EMPLOYEE SET EMP_NO = '' WHERE EMP_NO = '000003'",
                          "UPDATE P_HTRX SET EMPCODE = '' WHERE EMPCODE = '000003'",
                          "UPDATE P_DTRXAW SET EMPCODE = '' WHERE EMPCODE = '000003'",
                          "UPDATE YTDEMPL SET EMPCODE = '' WHERE EMPCODE = '000003'"}) {
    auto done = db.exec(q(sql));
    ASSERT_TRUE(done.ok()) << done.message().toStdString();
  }
  NullProgress none;
  ASSERT_TRUE(rebuildWorkingSet(db, q("MASTER"), session::kIncomeYear, none).ok());

  QTemporaryDir dir;
  auto r = run("MASTER", pathsIn(dir));
  ASSERT_TRUE(r.ok()) << r.message().toStdString();
  EXPECT_TRUE(r->voided);
  EXPECT_TRUE(r->messages.contains(submission::ir8a_messages::notWritten(QString())))
      << r->messages.join(u'\n').toStdString();
  EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

TEST_P(ItfRun, ANameTheFileCannotCarryIsLoggedNotWrittenAsQuestionMarks) {
  auto done = db.exec(q("UPDATE EMPLOYEE SET EMP_NAME = :N WHERE EMP_NO = '000004'"),
                      {{q("N"), QStringLiteral("\u9648\u4f1f\u660e")}});
  ASSERT_TRUE(done.ok()) << done.message().toStdString();
  QTemporaryDir dir;
  auto r = run("MASTER", pathsIn(dir));
  ASSERT_TRUE(r.ok()) << r.message().toStdString();
  EXPECT_TRUE(r->voided);
  const QStringList told = r->messages.filter(q("cannot carry"));
  ASSERT_EQ(told.size(), 1) << r->messages.join(u'\n').toStdString();
  EXPECT_TRUE(told.front().startsWith(q("Employee 000004: "))) << told.front().toStdString();
}

TEST_P(ItfRun, MissingCompanyRowsAreToldOnceAndTheRunGoesOn) {
  ASSERT_TRUE(db.exec(q("DELETE FROM PAYPARA1 WHERE YEAR = '2014'")).ok());
  session::YearContext context = contextOf("MASTER");
  context.groupCompany = q("NOSUCH");
  QTemporaryDir dir;
  NullProgress none;
  RecordingPrompter prompter;
  auto result =
      submission::generateItf(db, context, submission::ItfOptions(), pathsIn(dir), prompter, none);
  ASSERT_TRUE(result.ok()) << result.message().toStdString();
  EXPECT_EQ(prompter.said.mid(0, 3), (QStringList{submission::year_end_messages::kNoCompanyYear,
                                                  submission::year_end_messages::kNoGroupCompany,
                                                  submission::run_messages::kNoCompanyYear}))
      << prompter.said.join(q("|")).toStdString();
  EXPECT_EQ(prompter.said.count(submission::year_end_messages::kNoCompanyYear), 1);
  EXPECT_EQ(prompter.said.count(submission::year_end_messages::kNoGroupCompany), 1);
  EXPECT_FALSE(prompter.said.contains(submission::year_end_messages::kNoIrasYear));
}

TEST_P(ItfRun, EmployeesSharingAnIdentityAreAskedAboutFirstAndStrictVoidsTheRun) {
  // The demo's 000022 left and came back as 000023 with the same NRIC; the two were never
  // linked, so both have an IR8A.
  auto nric = db.selectOne(q("SELECT NEW_IC FROM EMPLOYEE WHERE EMP_NO = '000023'"));
  ASSERT_TRUE(nric.ok() && *nric);
  const QString warning = submission::duplicate_messages::sameIdentity(
      {q("000022"), q("000023")}, (*nric)->text(u"NEW_IC").trimmed());
  const QString question = warning + q("\n") + submission::duplicate_messages::kGoOn;

  // No: nothing is written and the previous files stay.
  QTemporaryDir dir;
  const ItfPaths paths = pathsIn(dir);
  writePrevious(paths);
  const auto previous = contents(dir.path());
  NullProgress none;
  RecordingPrompter no;
  no.otherwise = false;
  auto result = run(db, "MASTER", paths, none, no);
  ASSERT_TRUE(result.ok()) << result.message().toStdString();
  EXPECT_EQ(no.said, QStringList{question});
  EXPECT_EQ(result->warnings, QStringList{warning});
  EXPECT_TRUE(result->cancelled);
  EXPECT_EQ(contents(dir.path()), previous);

  // Yes: a warning, not a void.
  RecordingPrompter yes;
  result = run(db, "MASTER", paths, none, yes);
  ASSERT_TRUE(result.ok()) << result.message().toStdString();
  EXPECT_EQ(yes.said, QStringList{question});
  EXPECT_FALSE(result->cancelled || result->voided) << result->messages.join(q("|")).toStdString();
  EXPECT_EQ(result->warnings, QStringList{warning});
  EXPECT_FALSE(result->files.empty());
  const auto written = contents(dir.path());

  // Strict: a validation error that voids the run, with nothing asked.
  submission::ItfOptions strict;
  strict.strict = true;
  RecordingPrompter quiet;
  result = submission::generateItf(db, contextOf("MASTER"), strict, paths, quiet, none);
  ASSERT_TRUE(result.ok()) << result.message().toStdString();
  EXPECT_TRUE(quiet.said.isEmpty()) << quiet.said.join(q("|")).toStdString();
  EXPECT_TRUE(result->voided);
  EXPECT_EQ(result->messages, QStringList{warning});
  EXPECT_EQ(loggedFor("MASTER"), QStringList{warning});
  EXPECT_EQ(contents(dir.path()), written);

  // Linked, the two numbers are one IR8A: nothing to say.
  linkRehired();
  result = run(db, "MASTER", paths, none, quiet);
  ASSERT_TRUE(result.ok()) << result.message().toStdString();
  EXPECT_TRUE(result->warnings.isEmpty());
  EXPECT_TRUE(quiet.said.isEmpty()) << quiet.said.join(q("|")).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, ItfRun, testing::ValuesIn(engines()), engineName);

}  // namespace
