// Several clerks on one company at the same time, each on his own connection and thread, each
// limited to his own employees: one recalculation runs while the others' attempts are refused,
// then everyone computes and writes the Income Tax Format files at once. Every clerk must end
// with exactly the rows and files he gets working alone.

#include "compute/period_init.h"
#include "data/session_lock.h"
#include "demo/demo_company.h"
#include "session/login.h"
#include "session/working_set.h"
#include "submission/itf_checks.h"
#include "submission/itf_run.h"
#include "support/fixtures.h"
#include "support/recording_prompter.h"
#include "support/test_db.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>

using namespace ye;
using namespace ye::test;
using data::Engine;

namespace {

using namespace std::chrono_literals;

// Far longer than any run here takes, even on a busy machine: a clerk still waiting after it
// is taken for stuck, and the test fails instead of hanging.
constexpr auto kPatience = 240s;
constexpr int kClerks = 4;
const QString kCompany = QStringLiteral("DEMO");

QString q(const char* s) { return QString::fromLatin1(s); }

// Where the clerks' threads meet: points counted by name, each waited for with the bound. A
// clerk whose session fails calls the meetings off, so that nobody waits for him in vain.
class Meetings {
 public:
  void arrive(const std::string& point) {
    std::lock_guard lock(m_mutex);
    ++m_counts[point];
    m_changed.notify_all();
  }
  // False when the point was not reached in time or the meetings were called off.
  bool await(const std::string& point, int count) {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, kPatience, [&] { return m_off || m_counts[point] >= count; }) &&
           !m_off;
  }
  // The same, called off or not.
  bool awaitAll(const std::string& point, int count) {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, kPatience, [&] { return m_counts[point] >= count; });
  }
  void callOff() {
    std::lock_guard lock(m_mutex);
    m_off = true;
    m_changed.notify_all();
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::map<std::string, int> m_counts;
  bool m_off = false;
};

// Runs the functions on threads of their own and waits for all of them. One that is still
// running after the bound fails the test and ends the program: it would hang otherwise.
void runThreads(Meetings& meetings, const std::vector<std::function<void()>>& work) {
  std::vector<std::thread> threads;
  for (const auto& w : work)
    threads.emplace_back([&meetings, w] {
      w();
      meetings.arrive("done");
    });
  if (!meetings.awaitAll("done", static_cast<int>(work.size()))) {
    ADD_FAILURE() << "A clerk's session was still running after " << kPatience.count()
                  << " seconds: a deadlock or a lock never released.";
    std::fflush(nullptr);
    std::_Exit(EXIT_FAILURE);
  }
  for (std::thread& t : threads) t.join();
}

struct Clerk {
  QString id, password;
  QString first, last;  // his employees, by number
  bool recalculates = false;
  QString folder;  // of his files
  // What his session saw.
  QString failure;
  std::optional<compute::RecalcRun> recalc;
  QString refusal;  // what his own recalculation attempt was told
};

// One clerk's day on his own connection, as the program runs it: the login and the working
// set, the recalculation (or an attempt at it), then the foreign addresses marked and the Income
// Tax Format files. With `meetings` the clerks work together: the recalculation holds on until
// every other clerk has tried his, and nobody writes files before it has ended.
Status workday(const ScratchCompany& company, const Site& site, Clerk& clerk, Meetings* meetings) {
  std::unique_ptr<data::Database> db;
  try {
    db = company.connectAgain();
  } catch (const std::exception& e) {
    return fail(QString::fromStdString(e.what()));
  }
  session::YearContext context;
  context.companyCode = kCompany;
  context.baseDir = site.baseDir;
  Login login(*db, site.settings, context);
  const LoginOutcome outcome = login.attempt(clerk.id, clerk.password, LoginPath::Button);
  if (outcome.kind != LoginOutcome::Kind::LoggedIn)
    return fail(QStringLiteral("Login refused: ") + outcome.message);
  auto right = hasYearEndRight(*db, context);
  if (!right) return right.error();
  if (!*right) return fail(login_messages::kNoYearEndRight);
  auto session = data::SessionLock::acquire(*db, site, kCompany, clerk.id);
  if (!session) return session.error();
  NullProgress progress;
  if (auto set = rebuildWorkingSet(*db, clerk.id, context.year, progress); !set) return set.error();
  if (Status s = clearStaleFurnitureFlags(*db); !s) return s;
  RecordingPrompter prompter;

  if (clerk.recalculates) {
    compute::ProcessorFactory factory = compute::cpfEngineFactory();
    if (meetings)
      factory = [meetings, engine = factory](
                    data::Database& d, int year, const compute::RecalcOptions& o,
                    Prompter& p) -> Result<std::unique_ptr<compute::CycleProcessor>> {
        // The run holds the company's lock by now.
        meetings->arrive("held");
        if (!meetings->await("refused", kClerks - 1))
          return fail(QStringLiteral("The other clerks never finished trying to recalculate."));
        return engine(d, year, o, p);
      };
    auto run = compute::runRecalculation(*db, site, context, {}, prompter, progress, factory);
    if (!run) return run.error();
    clerk.recalc = *run;
  } else if (meetings) {
    if (!meetings->await("held", 1)) return fail(QStringLiteral("No recalculation started."));
    auto run = compute::runRecalculation(*db, site, context, {}, prompter, progress);
    clerk.refusal = run ? QStringLiteral("(it ran)") : run.message();
    meetings->arrive("refused");
  }
  if (meetings) {
    meetings->arrive("recalculated");
    if (!meetings->await("recalculated", kClerks))
      return fail(QStringLiteral("The recalculation did not end."));
  }

  if (auto marked = submission::markForeignAddresses(*db, context); !marked) return marked.error();
  auto itf = submission::generateItf(
      *db, context, {}, submission::defaultItfPaths(clerk.folder, kCompany, context.year + 1),
      prompter, progress);
  if (!itf) return itf.error();
  return {};
}

// What a clerk is left with.
struct Outcome {
  std::map<QString, QString> ir8a;  // employee and type: the other columns
  QStringList errorLog;
  std::map<QString, QString> files;  // name: contents
};

class ManyUsers : public testing::TestWithParam<Engine> {
 protected:
  void SetUp() override {
    Status made = generateDemoCompany(db, DemoOptions{.employees = 120});
    ASSERT_TRUE(made.ok()) << made.message().toStdString();
    auto rows = db.select(q("SELECT EMP_NO FROM EMPLOYEE ORDER BY EMP_NO"));
    ASSERT_TRUE(rows.ok()) << rows.message().toStdString();
    ASSERT_GE(rows->size(), 80u);
    // Each clerk sees a quarter of the employees, through his own selection.
    const size_t share = rows->size() / kClerks;
    for (int i = 0; i < kClerks; ++i) {
      Clerk& c = clerks[i];
      c.id = QStringLiteral("PAYCLK%1").arg(i + 1);
      c.password = QStringLiteral("pw%1").arg(i + 1);
      c.first = rows->at(i * share).text(u"EMP_NO");
      c.last = rows->at(i == kClerks - 1 ? rows->size() - 1 : (i + 1) * share - 1).text(u"EMP_NO");
      c.recalculates = i == 0;
      put(db, "PASS",
          {{q("ID"), c.id},
           {q("PASSWORD"), c.password},
           {q("HIDEWAGE"), q("N")},
           {q("VIEWDATA"), q("N")},
           {q("AUDIT"), q("N")},
           {q("QUERY"), q("T")}});
      for (const char* menu : {"PayHistory1", "Processitem"})
        put(db, "PASSTBL", {{q("ID"), c.id}, {q("MENU"), q(menu)}, {q("ACCESS"), true}});
      put(db, "PQUERY",
          {{q("CODE"), c.id},
           {q("FIELD"), q("EMP_NO")},
           {q("OP"), q(">=")},
           {q("VALUE"), c.first},
           {q("TYPE"), q("A")},
           {q("RELATION"), q("AND")}});
      put(db, "PQUERY",
          {{q("CODE"), c.id},
           {q("FIELD"), q("EMP_NO")},
           {q("OP"), q("<=")},
           {q("VALUE"), c.last},
           {q("TYPE"), q("A")}});
    }
    // One of the last clerk's employees has no sex: his run ends with an error log, no files.
    auto cleared = db.exec(q("UPDATE EMPLOYEE SET SEX = '' WHERE EMP_NO = :NO"),
                           {{q("NO"), clerks[kClerks - 1].last}});
    ASSERT_TRUE(cleared.ok()) << cleared.message().toStdString();
  }

  // Every clerk once, one after the other, or all at the same time.
  void runAlone() {
    for (Clerk& c : clerks) {
      Meetings meetings;
      runThreads(meetings, {[this, clerk = &c] { session(*clerk, nullptr); }});
    }
  }
  void runTogether() {
    Meetings meetings;
    std::vector<std::function<void()>> work;
    for (Clerk& c : clerks)
      work.push_back([this, clerk = &c, &meetings] { session(*clerk, &meetings); });
    runThreads(meetings, work);
  }
  void session(Clerk& c, Meetings* meetings) {
    Status s = workday(company, site, c, meetings);
    if (s) return;
    c.failure = s.message();
    if (meetings) meetings->callOff();
  }

  Outcome outcomeOf(const Clerk& c) {
    Outcome out;
    const data::Params user{{q("USERID"), c.id}};
    auto rows = db.select(q("SELECT * FROM IR8AR WHERE USERID = :USERID"), user);
    EXPECT_TRUE(rows.ok()) << rows.message().toStdString();
    for (const data::Row& r : rows.ok() ? *rows : data::Rows{}) {
      QStringList values;
      for (int i = 0; i < r.size(); ++i)
        if (r.names().at(i) != QLatin1String("USERID"))
          values << r.names().at(i) + QLatin1Char('=') + r.value(i).toString();
      out.ir8a[r.text(u"EMPCODE") + QLatin1Char('|') + r.text(u"TYPE")] =
          values.join(QLatin1Char(' '));
    }
    auto log = db.select(q("SELECT MSG FROM ERRORLOG WHERE USERID = :USERID ORDER BY ID"), user);
    EXPECT_TRUE(log.ok()) << log.message().toStdString();
    for (const data::Row& r : log.ok() ? *log : data::Rows{}) out.errorLog << r.text(u"MSG");
    const QDir folder(c.folder);
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden)) {
      QFile f(folder.filePath(name));
      EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
      out.files[name] = QString::fromLatin1(f.readAll());
    }
    return out;
  }

  ScratchCompany company{GetParam()};
  data::Database& db = company.db();
  QTemporaryDir base;
  Site site = Site::forBase(base.path());
  Clerk clerks[kClerks];
};

TEST_P(ManyUsers, ClerksWorkingTogetherEndWithWhatEachGetsAlone) {
  QTemporaryDir files;
  auto freshFolders = [&](const QString& round) {
    for (Clerk& c : clerks) {
      c.folder = files.filePath(round + QLatin1Char('/') + c.id);
      ASSERT_TRUE(QDir().mkpath(c.folder));
      c.recalc.reset();
      c.refusal.clear();
    }
  };
  freshFolders(q("alone"));
  runAlone();
  std::vector<Outcome> alone;
  for (const Clerk& c : clerks) {
    ASSERT_TRUE(c.failure.isEmpty()) << c.id.toStdString() << ": " << c.failure.toStdString();
    alone.push_back(outcomeOf(c));
  }
  ASSERT_TRUE(clerks[0].recalc.has_value());
  const compute::RecalcRun recalcAlone = *clerks[0].recalc;
  EXPECT_GT(recalcAlone.employees, 0);

  // What the comparison rests on: each clerk has rows of his own employees only, the first
  // three have their files and the last one his error log instead.
  std::set<QString> seen;
  for (int i = 0; i < kClerks; ++i) {
    SCOPED_TRACE(clerks[i].id.toStdString());
    EXPECT_GT(alone[i].ir8a.size(), 10u);
    for (const auto& [key, row] : alone[i].ir8a) {
      const QString employee = key.section(QLatin1Char('|'), 0, 0);
      EXPECT_GE(employee, clerks[i].first);
      EXPECT_LE(employee, clerks[i].last);
      EXPECT_TRUE(seen.insert(key).second) << key.toStdString();
    }
    const bool last = i == kClerks - 1;
    EXPECT_EQ(alone[i].errorLog.isEmpty(), !last) << alone[i].errorLog.join(q("\n")).toStdString();
    EXPECT_EQ(alone[i].files.count(q("DEMO_IRAS_IR8A_2015.txt")), last ? 0u : 1u);
    if (last) {
      EXPECT_TRUE(alone[i].files.empty());
    }
  }

  // Then all of them at once, a few times over, each time from nothing of their own.
  const QString busy =
      q("Another user is running the CPF recalculation on company DEMO. Please "
        "wait until it has finished.");
  for (int round = 1; round <= 3; ++round) {
    SCOPED_TRACE(round);
    for (const char* table : {"IR8AR", "ERRORLOG", "EMPSERV"})
      for (const Clerk& c : clerks)
        ASSERT_TRUE(
            db.exec(q("DELETE FROM %1 WHERE USERID = :USERID").arg(q(table)), {{q("USERID"), c.id}})
                .ok());
    freshFolders(QStringLiteral("together%1").arg(round));
    runTogether();

    for (int i = 0; i < kClerks; ++i) {
      const Clerk& c = clerks[i];
      SCOPED_TRACE(c.id.toStdString());
      EXPECT_TRUE(c.failure.isEmpty()) << c.failure.toStdString();
      if (c.recalculates) {
        ASSERT_TRUE(c.recalc.has_value());
        EXPECT_EQ(c.recalc->employees, recalcAlone.employees);
        EXPECT_EQ(c.recalc->calls, recalcAlone.calls);
        EXPECT_EQ(c.recalc->warnings, recalcAlone.warnings);
      } else {
        EXPECT_EQ(c.refusal, busy);
      }
      const Outcome together = outcomeOf(c);
      EXPECT_EQ(together.ir8a, alone[i].ir8a);
      EXPECT_EQ(together.errorLog, alone[i].errorLog);
      EXPECT_EQ(together.files, alone[i].files);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, ManyUsers, testing::ValuesIn(engines()), engineName);

}  // namespace
