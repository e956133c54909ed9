// The recalculation screen: its hidden options, the run with its log and the warnings printed
// afterwards, clearing the bonus records, and a year without company setup.

#include "compute/ui/period_init_screen.h"
#include "app/ui/progress_window.h"
#include "gui_support.h"
#include "support/fixtures.h"
#include "support/test_db.h"

#include <QApplication>
#include <QCheckBox>
#include <QTemporaryDir>
#include <QTest>

using namespace ye;
using namespace ye::test;
using data::Engine;

namespace {

// Leaves a warning for its first employee, as the engine does.
class Warner : public compute::CycleProcessor {
 public:
  explicit Warner(data::Database& db) : m_db(db) {}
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
  data::Database& m_db;
};

class PeriodInitScreen : public testing::TestWithParam<Engine> {
 protected:
  void SetUp() override {
    context.year = 2014;
    context.user = QStringLiteral("CLERK");
    context.companyCode = QStringLiteral("ACME");
    context.baseDir = base.path() + QLatin1Char('/');
    put(db, "PAYPARA1", {{"YEAR", "2014"}, {"COMPANY", "ACME PTE LTD"}});
    put(db, "IR8APARA", {{"YEAR", "2014"}});
    putEmployee(db, QStringLiteral("E1"));
    put(db, "EMPSERV", {{"EMP_NO", "E1"}, {"USERID", "CLERK"}});
    put(db, "P_HTRX", {{"PERIOD", "201403"}, {"CYCLE", "E"}, {"EMPCODE", "E1"}});
  }

  ScratchCompany company{GetParam()};
  data::Database& db = company.db();
  QTemporaryDir base;
  data::YearContext context;
  RecordingMessages messages;
};

TEST_P(PeriodInitScreen, ProcessRunsTheYearLogsEachEmployeeAndPrintsTheWarnings) {
  ui::PeriodInitScreen screen(db, context);
  screen.setProcessorFactory([](data::Database& d, int, const compute::RecalcOptions& o,
                                Prompter&) -> Result<std::unique_ptr<compute::CycleProcessor>> {
    EXPECT_TRUE(o.clearVoluntary);
    EXPECT_FALSE(o.recalculateWages);
    return std::unique_ptr<compute::CycleProcessor>(new Warner(d));
  });
  screen.show();
  auto* clear = child<QCheckBox>(&screen, "ClearVoluntaryCheck");
  EXPECT_FALSE(clear->isVisible());
  QTest::keyClick(&screen, Qt::Key_F10);
  EXPECT_TRUE(clear->isVisible());
  EXPECT_FALSE(child<QCheckBox>(&screen, "NoBonuspInCpfMaxCheck")->isVisible());
  clear->setChecked(true);

  bool previewed = false;
  whenModal(QStringLiteral("ReportPreview"), [&](QWidget* preview) {
    previewed = preview->windowTitle() == QStringLiteral("Checking report");
    static_cast<QDialog*>(preview)->done(QDialog::Accepted);
  });
  click(&screen, "ProcessButton");
  EXPECT_TRUE(previewed);
  ASSERT_TRUE(screen.lastRun().has_value());
  EXPECT_EQ(screen.lastRun()->calls, 1);
  EXPECT_EQ(screen.lastRun()->warnings, 1);
  EXPECT_EQ(screen.progressWindow().logText(),
            QStringLiteral("Employee Code [E1 ]  ok!\n - END OF PROCESS - "));
  EXPECT_EQ(screen.result(), QDialog::Accepted);
  EXPECT_EQ(messages.told, QStringList());
}

TEST_P(PeriodInitScreen, F11ClearsTheBonusRecordsOnlyWhenConfirmed) {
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

TEST_P(PeriodInitScreen, AYearWithoutCompanySetupIsRefusedAndCancelDoesNothing) {
  {
    ui::PeriodInitScreen screen(db, context);
    bool ran = false;
    screen.setProcessorFactory([&](data::Database&, int, const compute::RecalcOptions&,
                                   Prompter&) -> Result<std::unique_ptr<compute::CycleProcessor>> {
      ran = true;
      return fail(QStringLiteral("not expected"));
    });
    whenModal(QStringLiteral("TFormPrdInit"), [](QWidget* w) { click(w, "CancelButton"); });
    EXPECT_EQ(screen.exec(), QDialog::Rejected);
    EXPECT_FALSE(ran);
  }
  ASSERT_TRUE(db.exec(QStringLiteral("DELETE FROM PAYPARA1")).ok());
  ui::PeriodInitScreen screen(db, context);
  EXPECT_EQ(screen.exec(), QDialog::Rejected);
  EXPECT_EQ(messages.told, QStringList{compute::recalc_messages::kNoYearOnOpen});
}

// Presses Escape on the progress window in the middle of its first call.
class Interrupted : public compute::CycleProcessor {
 public:
  Result<compute::CycleRun> processCycle(int, const QString& period, QChar,
                                         const QStringList& employees,
                                         Progress& progress) override {
    seen << period;
    if (seen.size() == 1)
      for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("TFormInit") && w->isVisible())
          QTest::keyClick(w, Qt::Key_Escape);
    compute::CycleRun run;
    for (int i = 0; i < employees.size(); ++i) progress.step();
    return run;
  }
  QStringList seen;
};

TEST_P(PeriodInitScreen, EscapeOnTheProgressStopsTheRunBetweenCalls) {
  put(db, "P_HTRX", {{"PERIOD", "201404"}, {"CYCLE", "E"}, {"EMPCODE", "E1"}});
  ui::PeriodInitScreen screen(db, context);
  auto* processor = new Interrupted;
  screen.setProcessorFactory([&](data::Database&, int, const compute::RecalcOptions&,
                                 Prompter&) -> Result<std::unique_ptr<compute::CycleProcessor>> {
    return std::unique_ptr<compute::CycleProcessor>(processor);
  });
  screen.show();
  messages.answers = {true};  // "Terminate processing ?"
  click(&screen, "ProcessButton");
  ASSERT_TRUE(screen.lastRun().has_value());
  EXPECT_TRUE(screen.lastRun()->cancelled);
  EXPECT_EQ(screen.lastRun()->stoppedBefore, QStringLiteral("201404 E"));
  EXPECT_EQ(messages.asked.size(), 1);
  EXPECT_TRUE(messages.asked.value(0).endsWith(QStringLiteral("Terminate processing ?")));
  ASSERT_EQ(messages.told.size(), 1);
  EXPECT_TRUE(messages.told.first().contains(QStringLiteral("201404 E")));
}

INSTANTIATE_TEST_SUITE_P(Engines, PeriodInitScreen, testing::ValuesIn(engines()), engineName);

}  // namespace
