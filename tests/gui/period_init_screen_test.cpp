// The recalculation screen: its hidden options, the run on a worker thread with its own
// connection, its log and the warnings printed afterwards, the engine's questions asked on the
// interface thread, a run refused while another runs, clearing the bonus records, and a year
// without company setup.

#include "gui/compute/period_init_screen.h"
#include "gui/widgets/progress_window.h"
#include "gui_support.h"
#include "support/fixtures.h"
#include "support/test_db.h"

#include "data/session_lock.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>

using namespace ye;
using namespace ye::test;
using data::Engine;

namespace {

// Leaves a warning for its first employee, as the engine does.
class Warner : public compute::CycleProcessor {
 public:
  explicit Warner(data::Database& db) : m_db(db) {}
  // Steps and logs once per employee, then writes one MEMO row for the first of them, which the
  // screen counts as a warning. With E1 alone in 201403 the log gets "Employee Code [E1 ]  ok!"
  // and the memo reads "warned in 201403". A failed insert ends the call with its error.
  Result<compute::CycleRun> processCycle(int, const QString& period, QChar,
                                         const QStringList& employees,
                                         Progress& progress) override {
    compute::CycleRun run;
    for (const QString& e : employees) {
      progress.step();
      run.log << QStringLiteral("Employee Code [%1 ]  ok!").arg(e);
    }
    Status s = data::insertRow(m_db, QStringLiteral("MEMO"),
                               {{QStringLiteral("EMPCODE"), employees.value(0)},
                                {QStringLiteral("MEMO"), QStringLiteral("warned in ") + period}});
    if (!s) return s.error();
    return run;
  }

 private:
  // The connection handed to the factory, not owned here, so it has to outlive the processor.
  data::Database& m_db;
};

// Sets up the least a run needs: the company setup of 2014, one employee and one pay record. Tests
// that need more periods, bonus records or a missing setup change these rows before they open the
// screen.
class PeriodInitScreen : public testing::TestWithParam<Engine> {
 protected:
  void SetUp() override {
    context.year = 2014;
    context.user = QStringLiteral("CLERK");
    context.companyCode = QStringLiteral("ACME");
    // QTemporaryDir gives its path without a closing slash, so one is added.
    context.baseDir = base.path() + QLatin1Char('/');
    put(db, "PAYPARA1", {{"YEAR", "2014"}, {"COMPANY", "ACME PTE LTD"}});
    put(db, "IR8APARA", {{"YEAR", "2014"}});
    putEmployee(db, QStringLiteral("E1"));
    put(db, "EMPSERV", {{"EMP_NO", "E1"}, {"USERID", "CLERK"}});
    // The periods and cycles with pay decide how often the processor is called: this single row
    // gives one call, for 201403 E.
    put(db, "P_HTRX", {{"PERIOD", "201403"}, {"CYCLE", "E"}, {"EMPCODE", "E1"}});
  }

  ScratchCompany company{GetParam()};
  data::Database& db = company.db();
  QTemporaryDir base;
  session::YearContext context;
  RecordingMessages messages;
};

TEST_P(PeriodInitScreen, ProcessRunsTheYearLogsEachEmployeeAndPrintsTheWarnings) {
  ui::PeriodInitScreen screen(db, context);
  // The checks inside the factory see the options as the screen passes them on, so they prove that
  // the ticked box arrives as clearVoluntary while recalculateWages stays false.
  screen.setProcessorFactory([](data::Database& d, int, const compute::RecalcOptions& o,
                                Prompter&) -> Result<std::unique_ptr<compute::CycleProcessor>> {
    EXPECT_TRUE(o.clearVoluntary);
    EXPECT_FALSE(o.recalculateWages);
    return std::unique_ptr<compute::CycleProcessor>(new Warner(d));
  });
  screen.show();
  auto* clear = child<QCheckBox>(&screen, "ClearVoluntaryCheck");
  EXPECT_FALSE(clear->isVisible());
  // F10 brings up the hidden box, which is then ticked. NoBonuspInCpfMaxCheck stays hidden even
  // after the key.
  QTest::keyClick(&screen, Qt::Key_F10);
  EXPECT_TRUE(clear->isVisible());
  EXPECT_FALSE(child<QCheckBox>(&screen, "NoBonuspInCpfMaxCheck")->isVisible());
  clear->setChecked(true);

  bool previewed = false;
  // Queued before the click, since the preview opens before the click returns. Its title is
  // compared here, while the window still exists.
  whenModal(QStringLiteral("ReportPreview"), [&](QWidget* preview) {
    previewed = preview->windowTitle() == QStringLiteral("Checking report");
    static_cast<QDialog*>(preview)->done(QDialog::Accepted);
  });
  click(&screen, "ProcessButton");
  EXPECT_TRUE(previewed);
  // Stops the test when there was no run, because reading an empty optional is undefined.
  ASSERT_TRUE(screen.lastRun().has_value());
  EXPECT_EQ(screen.lastRun()->calls, 1);
  EXPECT_EQ(screen.lastRun()->warnings, 1);
  // The first line comes from Warner and the closing one from the screen, joined by a line break.
  EXPECT_EQ(screen.progressWindow().logText(),
            QStringLiteral("Employee Code [E1 ]  ok!\n - END OF PROCESS - "));
  EXPECT_EQ(screen.result(), QDialog::Accepted);
  // The end is said, then the warnings are shown.
  EXPECT_EQ(messages.told, QStringList{QStringLiteral(
                               "1 employees recalculated over 1 periods and cycles. 1 warnings: "
                               "see the error checking report.")});
}

// The same key is pressed twice with different answers. After No the screen stays open and the
// count remains 1; after Yes the screen closes and the count is 0. Two questions in all show that
// neither press skipped the confirmation.
TEST_P(PeriodInitScreen, F11ClearsTheBonusRecordsOnlyWhenConfirmed) {
  // A record of 201312, outside the context's year 2014, so the clearing is seen to reach beyond
  // the current year.
  put(db, "EMPBONUS", {{"EMPCODE", "E1"}, {"PERIOD", "201312"}, {"CYCLE", "B"}, {"BONUS", 100}});
  ui::PeriodInitScreen screen(db, context);
  screen.show();
  messages.answers = {false};
  QTest::keyClick(&screen, Qt::Key_F11);
  EXPECT_TRUE(screen.isVisible());
  EXPECT_EQ(count(db, QStringLiteral("SELECT COUNT(*) FROM EMPBONUS")), 1);
  messages.answers = {true};
  QTest::keyClick(&screen, Qt::Key_F11);
  EXPECT_FALSE(screen.isVisible());
  EXPECT_EQ(count(db, QStringLiteral("SELECT COUNT(*) FROM EMPBONUS")), 0);
  EXPECT_EQ(messages.asked.size(), 2);
}

// The first screen lives in its own block, so it is gone before the setup row is deleted. Both
// parts go through exec, because the missing year is found on opening and its result is what the
// caller gets.
TEST_P(PeriodInitScreen, AYearWithoutCompanySetupIsRefusedAndCancelDoesNothing) {
  {
    ui::PeriodInitScreen screen(db, context);
    bool ran = false;
    screen.setProcessorFactory([&](data::Database&, int, const compute::RecalcOptions&,
                                   Prompter&) -> Result<std::unique_ptr<compute::CycleProcessor>> {
      ran = true;
      return fail(QStringLiteral("not expected"));
    });
    // Must be queued before exec, which does not return until the dialog is closed.
    whenModal(QStringLiteral("TFormPrdInit"), [](QWidget* w) { click(w, "CancelButton"); });
    EXPECT_EQ(screen.exec(), QDialog::Rejected);
    EXPECT_FALSE(ran);
  }
  ASSERT_TRUE(db.exec(QStringLiteral("DELETE FROM PAYPARA1")).ok());
  ui::PeriodInitScreen screen(db, context);
  // No handler is queued this time: the screen has to refuse by itself, and exec returns without
  // anybody closing it.
  EXPECT_EQ(screen.exec(), QDialog::Rejected);
  // The list holds this one message, so cancelling the first screen told the user nothing.
  EXPECT_EQ(messages.told, QStringList{compute::recalc_messages::kNoYearOnOpen});
}

// Presses Escape on the progress window in the middle of its first call, as the user would
// while the worker runs, and goes on once the answer to "Terminate processing ?" is in.
class Interrupted : public compute::CycleProcessor {
 public:
  explicit Interrupted(ui::ProgressWindow& window) : m_window(window) {}
  // On the first call it asks for the cancel and waits until the request is in, then finishes
  // normally. The results of step are ignored on purpose of the test: the call in progress
  // completes and the run ends before the next one.
  Result<compute::CycleRun> processCycle(int, const QString& period, QChar,
                                         const QStringList& employees,
                                         Progress& progress) override {
    seen << period;
    if (seen.size() == 1) {
      // This code runs on the worker, so the key is posted: postEvent may be called from another
      // thread, delivers on the window's own thread and takes over the event.
      QCoreApplication::postEvent(&m_window,
                                  new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
      // Waits at most 10000 ms in steps of 5, so a request that never comes leads to a failed
      // check and not to an endless test.
      for (int waited = 0; !m_window.cancelFlag().requested() && waited < 10000; waited += 5)
        QThread::msleep(5);
    }
    compute::CycleRun run;
    for (int i = 0; i < employees.size(); ++i) progress.step();
    return run;
  }
  QStringList seen;

 private:
  ui::ProgressWindow& m_window;
};

TEST_P(PeriodInitScreen, EscapeOnTheProgressStopsTheRunBetweenCalls) {
  // A second paid period gives the run something to stop before: it makes the call for 201403 E
  // and leaves out 201404 E.
  put(db, "P_HTRX", {{"PERIOD", "201404"}, {"CYCLE", "E"}, {"EMPCODE", "E1"}});
  ui::PeriodInitScreen screen(db, context);
  // Made here because it needs the screen's progress window. Ownership passes to the run when the
  // factory wraps the pointer, so the test does not touch it after the click.
  auto* processor = new Interrupted(screen.progressWindow());
  screen.setProcessorFactory([&](data::Database&, int, const compute::RecalcOptions&,
                                 Prompter&) -> Result<std::unique_ptr<compute::CycleProcessor>> {
    return std::unique_ptr<compute::CycleProcessor>(processor);
  });
  screen.show();
  messages.answers = {true};  // "Terminate processing ?"
  click(&screen, "ProcessButton");
  ASSERT_TRUE(screen.lastRun().has_value());
  EXPECT_TRUE(screen.lastRun()->cancelled);
  // Names the first period and cycle that was not processed.
  EXPECT_EQ(screen.lastRun()->stoppedBefore, QStringLiteral("201404 E"));
  EXPECT_EQ(messages.asked.size(), 1);
  // A recorded question starts with its window title, hence the comparison of the end alone.
  EXPECT_TRUE(messages.asked.value(0).endsWith(QStringLiteral("Terminate processing ?")));
  ASSERT_EQ(messages.told.size(), 1);
  EXPECT_TRUE(messages.told.first().contains(QStringLiteral("201404 E")));
}

// Remembers on which thread each message was shown.
class ThreadMessages : public RecordingMessages {
 public:
  // Notes the thread first and then records as usual, so told can still be checked. The flag is
  // only ever lowered, so one message from the wrong thread is enough to fail the test.
  void tell(QWidget* parent, ui::MessageIcon icon, const QString& title,
            const QString& text) override {
    if (QThread::currentThread() != qApp->thread()) onInterfaceThread = false;
    RecordingMessages::tell(parent, icon, title, text);
  }
  bool ask(QWidget* parent, const QString& title, const QString& text,
           ui::Question question) override {
    if (QThread::currentThread() != qApp->thread()) onInterfaceThread = false;
    return RecordingMessages::ask(parent, title, text, question);
  }
  // Atomic because a message shown from the worker would write it there while the test owns it on
  // the interface thread.
  std::atomic<bool> onInterfaceThread{true};
};

// Asks the engine's questions from the worker and writes through the connection it is given.
// What the processor saw; kept by the test, since the run owns and deletes the processor.
struct AskingSeen {
  // Set by the factory; the other two are set by processCycle. All start as false, so a step that
  // never happens fails its check, and the test reads them once the click has returned.
  bool made = false;
  bool onWorker = false;
  bool answered = false;
};

class Asking : public compute::CycleProcessor {
 public:
  Asking(data::Database& db, Prompter& prompter, AskingSeen& seen)
      : m_db(db), m_prompter(prompter), m_seen(seen) {}
  // Informs, then asks, then writes. The result of confirm is needed before the call can go on, so
  // the worker waits for the interface thread, which must keep handling events meanwhile.
  Result<compute::CycleRun> processCycle(int, const QString&, QChar, const QStringList& employees,
                                         Progress& progress) override {
    m_seen.onWorker = QThread::currentThread() != qApp->thread();
    m_prompter.inform(QStringLiteral("Database Year not defined yet!  [Year] 2014"));
    m_seen.answered = m_prompter.confirm(QStringLiteral("Go on ?"));
    for (int i = 0; i < employees.size(); ++i) progress.step();
    // This row serves two checks: it must be visible through the screen's connection afterwards,
    // and it counts as the run's one warning.
    Status s = data::insertRow(m_db, QStringLiteral("MEMO"),
                               {{QStringLiteral("EMPCODE"), employees.value(0)},
                                {QStringLiteral("MEMO"), QStringLiteral("written by the worker")}});
    if (!s) return s.error();
    return compute::CycleRun{};
  }

 private:
  data::Database& m_db;
  Prompter& m_prompter;
  AskingSeen& m_seen;
};

TEST_P(PeriodInitScreen, TheRunWorksOnItsOwnConnectionAndAsksOnTheInterfaceThread) {
  // Built after the fixture's recorder and takes the messages in its place for this test.
  ThreadMessages shown;
  shown.answers = {true};
  ui::PeriodInitScreen screen(db, context);
  AskingSeen seen;
  // Kept for comparing addresses only; the connection behind it belongs to the run and is not used
  // after it.
  data::Database* used = nullptr;
  screen.setProcessorFactory([&](data::Database& d, int, const compute::RecalcOptions&,
                                 Prompter& p) -> Result<std::unique_ptr<compute::CycleProcessor>> {
    used = &d;
    seen.made = true;
    return std::unique_ptr<compute::CycleProcessor>(new Asking(d, p, seen));
  });
  screen.show();
  // The MEMO row is a warning, so the run ends with the report preview, which has to be closed for
  // the click to return.
  whenModal(QStringLiteral("ReportPreview"),
            [](QWidget* preview) { static_cast<QDialog*>(preview)->done(QDialog::Accepted); });
  click(&screen, "ProcessButton");
  ASSERT_TRUE(seen.made);
  EXPECT_TRUE(seen.onWorker);
  EXPECT_NE(used, &db);
  EXPECT_TRUE(seen.answered);
  ASSERT_FALSE(shown.told.isEmpty());
  // The engine's message comes first, ahead of what the screen says at the end of the run.
  EXPECT_EQ(shown.told.front(), QStringLiteral("Database Year not defined yet!  [Year] 2014"));
  EXPECT_EQ(shown.asked.size(), 1);
  EXPECT_TRUE(shown.onInterfaceThread);
  // Committed by the worker's connection, seen by the screen's.
  EXPECT_EQ(count(db, QStringLiteral("SELECT COUNT(*) FROM MEMO")), 1);
  ASSERT_TRUE(screen.lastRun().has_value());
  EXPECT_EQ(screen.lastRun()->warnings, 1);
}

TEST_P(PeriodInitScreen, ARunIsRefusedWhileAnotherRecalculationOfTheCompanyRuns) {
  // The lock is held through a second connection, as another user's run would hold it. Site,
  // company code and run name must match those the screen uses, or the two runs would not meet.
  auto other = company.connectAgain();
  const Site site = Site::forBase(context.baseDir);
  auto held =
      data::acquireRunLock(*other, site, context.companyCode, compute::recalc_messages::kRunName);
  ASSERT_TRUE(held.ok()) << held.message().toStdString();
  ui::PeriodInitScreen screen(db, context);
  bool made = false;
  screen.setProcessorFactory([&](data::Database&, int, const compute::RecalcOptions&,
                                 Prompter&) -> Result<std::unique_ptr<compute::CycleProcessor>> {
    // Stays false as long as the lock is asked for before the processor is made.
    made = true;
    return fail(QStringLiteral("not expected"));
  });
  screen.show();
  click(&screen, "ProcessButton");
  EXPECT_FALSE(made);
  ASSERT_EQ(messages.told.size(), 1);
  EXPECT_TRUE(messages.told.first().contains(QStringLiteral("CPF recalculation")))
      << messages.told.first().toStdString();
  // No run was recorded for the refusal, so the value found at the end can only come from the
  // second click.
  EXPECT_FALSE(screen.lastRun().has_value());
  EXPECT_TRUE(screen.isVisible());

  // Once the other run has ended, the screen runs.
  held->reset();
  screen.setProcessorFactory([&](data::Database& d, int, const compute::RecalcOptions&,
                                 Prompter&) -> Result<std::unique_ptr<compute::CycleProcessor>> {
    made = true;
    return std::unique_ptr<compute::CycleProcessor>(new Warner(d));
  });
  whenModal(QStringLiteral("ReportPreview"),
            [](QWidget* preview) { static_cast<QDialog*>(preview)->done(QDialog::Accepted); });
  click(&screen, "ProcessButton");
  EXPECT_TRUE(made);
  EXPECT_TRUE(screen.lastRun().has_value());
}

INSTANTIATE_TEST_SUITE_P(Engines, PeriodInitScreen, testing::ValuesIn(engines()), engineName);

}  // namespace
