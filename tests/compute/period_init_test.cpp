// The recalculation run around the engine: which months and cycles it visits and in what order,
// which employees take part, the company's year check, stopping between calls, and one run per
// company at a time.

#include "compute/period_init.h"
#include "compute/run_state.h"
#include "data/csv.h"
#include "data/session_lock.h"
#include "data/table_io.h"
#include "demo/demo_company.h"
#include "session/working_set.h"
#include "support/fixtures.h"
#include "support/recording_prompter.h"
#include "support/test_db.h"

#include <QBuffer>
#include <QTemporaryDir>

using namespace ye;
using namespace ye::test;
using compute::CycleRun;
using data::Engine;

namespace {

// Stands in for the engine: remembers each call and its employees.
struct Calls {
  QStringList seen;  // "2014 201401 E"
  QStringList employees;
  // Still zero after a refused run, which shows that not even the engine was made.
  int factories = 0;
};

// The run is handed the processor and may end its life, so everything to be checked afterwards is
// written to a Calls that the fixture owns.
class Recorder : public compute::CycleProcessor {
 public:
  explicit Recorder(Calls& calls) : m_calls(calls) {}
  Result<CycleRun> processCycle(int processingYear, const QString& period, QChar cycle,
                                const QStringList& employees, Progress& progress) override {
    m_calls.seen << QStringLiteral("%1 %2 %3").arg(processingYear).arg(period).arg(cycle);
    // Replaced on each call, so it holds the employees of the last call only.
    m_calls.employees = employees;
    CycleRun run;
    for (const QString& e : employees) {
      // The answer is ignored on purpose of the check: a call that has begun goes through all its
      // employees, and stopping is left to the run between calls.
      progress.step();
      run.log << QStringLiteral("Employee Code [%1 ]  ok!").arg(e);
    }
    run.employees = static_cast<int>(employees.size());
    return run;
  }

 private:
  Calls& m_calls;
};

// Says "stop" at the given step, as a user confirming "Terminate processing ?" would.
class StoppingProgress : public NullProgress {
 public:
  explicit StoppingProgress(int stopAt) : m_stopAt(stopAt) {}
  // Once the given step is reached the answer stays false for all later steps, so it does not
  // matter at which of them the run looks.
  bool step() override { return ++m_steps < m_stopAt; }
  void log(const QString& lines) override { logged << lines; }
  QStringList logged;

 private:
  int m_steps = 0;
  int m_stopAt;
};

class PeriodInit : public testing::TestWithParam<Engine> {
 protected:
  // A complete but small starting point: the year 2014 is set up and 2015 is not, and both
  // employees share a pay group and belong to CLERK. The company code is also what the run lock is
  // taken under.
  void SetUp() override {
    context.year = 2014;
    context.user = QStringLiteral("CLERK");
    context.companyCode = QStringLiteral("ACME");
    put(db, "PAYPARA1", {{"YEAR", "2014"}});
    put(db, "IR8APARA", {{"YEAR", "2014"}, {"BONUS_PAID_1999", "T"}});
    for (const char* e : {"E1", "E2"}) {
      putEmployee(db, QString::fromLatin1(e), {{"PAY_GROUP", "STD"}});
      put(db, "EMPSERV", {{"EMP_NO", e}, {"USERID", "CLERK"}});
    }
  }

  // One history row is enough to make a month and cycle one to visit. It does not limit who takes
  // part: the rows are all E1's, yet E2 is passed to the calls too.
  void payroll(const char* period, const char* cycle) {
    put(db, "P_HTRX", {{"PERIOD", period}, {"CYCLE", cycle}, {"EMPCODE", "E1"}});
  }

  Result<compute::RecalcRun> run(Progress& progress) {
    // The factory replaces the real engine with a Recorder, so these tests see the order of the
    // calls without any CPF being computed.
    compute::ProcessorFactory factory = [this](data::Database&, int, const compute::RecalcOptions&,
                                               Prompter&) {
      ++calls.factories;
      return Result<std::unique_ptr<compute::CycleProcessor>>(
          std::unique_ptr<compute::CycleProcessor>(new Recorder(calls)));
    };
    return compute::runRecalculation(db, site, context, {}, prompter, progress, factory);
  }

  ScratchCompany company{GetParam()};
  data::Database& db = company.db();
  // The directory must exist before the site built on its path and outlive it, which the order of
  // the members ensures.
  QTemporaryDir base;
  Site site = Site::forBase(base.path());
  session::YearContext context;
  RecordingPrompter prompter;
  Calls calls;
};

// Within a month the order is M, E, B and then the numbered cycles, whatever order the rows were
// added in. Of 2015 only 201503 B qualifies: cycle 1 is not visited in the next year, and 201507
// is past its first half.
TEST_P(PeriodInit, VisitsTheMonthsAndCyclesInOrderAndTheNextYearsFirstHalfWhenAsked) {
  // Rows out of order, a cycle the next year's months never visit, and one after June.
  for (auto [period, cycle] : {std::pair{"201402", "E"},
                               {"201401", "B"},
                               {"201401", "E"},
                               {"201401", "M"},
                               {"201412", "3"},
                               {"201503", "B"},
                               {"201503", "1"},
                               {"201507", "E"}})
    payroll(period, cycle);
  NullProgress progress;
  auto done = run(progress);
  ASSERT_TRUE(done.ok()) << done.message().toStdString();
  // No row for 2015 in the company setup: the income year only.
  EXPECT_EQ(calls.seen, (QStringList{"2014 201401 M", "2014 201401 E", "2014 201401 B",
                                     "2014 201402 E", "2014 201412 3"}));

  // The setup row for 2015 is all that was missing for the next year's months to be visited.
  put(db, "PAYPARA1", {{"YEAR", "2015"}});
  // The record lives as long as the test, so it is emptied to keep the second run's calls apart
  // from the first's.
  calls.seen.clear();
  done = run(progress);
  ASSERT_TRUE(done.ok()) << done.message().toStdString();
  // The first five are the calls for 2014 again. What follows them is processed as year 2015.
  EXPECT_EQ(calls.seen.mid(5), QStringList{"2015 201503 B"});
  EXPECT_EQ(done->calls, 6);
  EXPECT_FALSE(done->cancelled);
}

TEST_P(PeriodInit, AYearWithoutCompanySetupIsRefusedBeforeAnythingRuns) {
  ASSERT_TRUE(db.exec(QStringLiteral("DELETE FROM PAYPARA1")).ok());
  // A warning left from an earlier run. A run that starts empties this table, so the row's
  // survival shows that the refusal came first.
  put(db, "MEMO", {{"EMPCODE", "E1"}, {"MEMO", "from the last run"}});
  NullProgress progress;
  auto done = run(progress);
  ASSERT_FALSE(done.ok());
  EXPECT_EQ(done.message(), compute::recalc_messages::noYear(2014));
  EXPECT_EQ(calls.factories, 0);
  EXPECT_EQ(count(db, QStringLiteral("SELECT COUNT(*) FROM MEMO")), 1);
}

TEST_P(PeriodInit, EmployeesFollowThePayGroupYearAndTheLeaversSelection) {
  // E3 left before the pay group's year began on 26 December 2013, and E4 is hired after it ends,
  // so both are out. E5 left on 10 January 2014, inside the year, and stays in.
  putEmployee(db, QStringLiteral("E3"),
              {{"PAY_GROUP", "STD"}, {"TERMINATION_DATE", QDate(2013, 12, 20)}});
  putEmployee(db, QStringLiteral("E4"), {{"PAY_GROUP", "STD"}, {"HIRED_DATE", QDate(2015, 2, 1)}});
  putEmployee(db, QStringLiteral("E5"),
              {{"PAY_GROUP", "STD"}, {"TERMINATION_DATE", QDate(2014, 1, 10)}});
  putEmployee(db, QStringLiteral("E6"));  // another user's
  for (const char* e : {"E3", "E4", "E5"}) put(db, "EMPSERV", {{"EMP_NO", e}, {"USERID", "CLERK"}});
  put(db, "EMPSERV", {{"EMP_NO", "E6"}, {"USERID", "OTHER"}});
  // The pay group's year runs from 26 December to 25 December.
  put(db, "PGRP_HDR",
      {{"PAY_GROUP", "STD"},
       {"YEAR", 2014},
       {"START_DATE", QDate(2013, 12, 26)},
       {"END_DATE", QDate(2014, 12, 25)}});
  put(db, "PGRP_TRX",
      {{"PAY_GROUP", "STD"},
       {"YEAR", 2014},
       {"PERIOD", "201401"},
       {"START_DATE", QDate(2013, 12, 26)},
       {"END_DATE", QDate(2014, 1, 25)}});

  auto employees = compute::recalcEmployees(db, context);
  ASSERT_TRUE(employees.ok()) << employees.message().toStdString();
  EXPECT_EQ(*employees, (QStringList{"E1", "E2", "E5"}));

  // The TERM selection narrows the list to leavers, but the limits of the year still hold: E5 is
  // left, and E3, who also has a termination date, remains out.
  context.selectionName = QStringLiteral("TERM");
  employees = compute::recalcEmployees(db, context);
  ASSERT_TRUE(employees.ok()) << employees.message().toStdString();
  EXPECT_EQ(*employees, QStringList{"E5"});
}

TEST_P(PeriodInit, ACancelStopsBetweenCallsAndALaterRunStartsAgain) {
  for (const char* period : {"201401", "201402", "201403"}) payroll(period, "E");
  put(db, "MEMO", {{"EMPCODE", "E1"}, {"MEMO", "from the last run"}});
  // Cancelled during the second call (the bar's middle third): it still completes, the third
  // never starts.
  StoppingProgress stopping(1500);
  auto done = run(stopping);
  ASSERT_TRUE(done.ok()) << done.message().toStdString();
  // A cancel is a successful result with a flag, not an error.
  EXPECT_TRUE(done->cancelled);
  // Names the first call that did not start, so the user can be told how far the figures are new.
  EXPECT_EQ(done->stoppedBefore, QStringLiteral("201403 E"));
  EXPECT_EQ(calls.seen, (QStringList{"2014 201401 E", "2014 201402 E"}));
  // Both employees went through the second call although the stop was asked for during it.
  EXPECT_EQ(calls.employees, (QStringList{"E1", "E2"}));
  // Each call's lines arrive in the log as one text, joined by line breaks. The closing line is
  // logged after a cancel as well.
  EXPECT_EQ(stopping.logged.value(0),
            QStringLiteral("Employee Code [E1 ]  ok!\nEmployee Code [E2 ]  ok!"));
  EXPECT_EQ(stopping.logged.value(1), compute::recalc_messages::kEndOfProcess);
  // The run began by emptying the warnings of the one before.
  EXPECT_EQ(count(db, QStringLiteral("SELECT COUNT(*) FROM MEMO")), 0);

  // The year is half recalculated: what reads its figures says so until a run completes.
  EXPECT_EQ(compute::recalculationUnfinished(db).value(), true);
  // A prompter of its own, so that only this warning is in it and none of the messages from the
  // run.
  RecordingPrompter reader;
  ASSERT_TRUE(compute::warnIfRecalculationUnfinished(db, reader).ok());
  EXPECT_EQ(reader.said, QStringList{compute::run_state_messages::kRecalculationUnfinished});

  calls.seen.clear();
  NullProgress progress;
  done = run(progress);
  ASSERT_TRUE(done.ok());
  // The new run begins again at January and does not resume at the month where the last one
  // stopped.
  EXPECT_EQ(calls.seen.size(), 3);
  EXPECT_EQ(compute::recalculationUnfinished(db).value(), false);
}

// Writes a row for every call, each in its own transaction as the engine does, and fails at
// one call.
class FailingWriter : public compute::CycleProcessor {
 public:
  // failAt has the form of a period and a cycle, such as "201402 B", to match the text built for
  // each call.
  FailingWriter(data::Database& db, QString failAt) : m_db(db), m_failAt(std::move(failAt)) {}
  Result<CycleRun> processCycle(int, const QString& period, QChar cycle, const QStringList&,
                                Progress&) override {
    const QString call = period + QLatin1Char(' ') + cycle;
    // Fails before opening a transaction, so what has to be undone is the work of the earlier
    // calls of the same month.
    if (call == m_failAt) return fail(QStringLiteral("stopped at ") + call);
    // The commit below succeeds for each call, yet it must not be final on its own: the run can
    // still undo it when a later cycle of the month fails.
    data::Transaction tx(m_db);
    if (Status s = tx.begin(); !s) return s.error();
    if (Status s = data::insertRow(
            m_db, QStringLiteral("MEMO"),
            {{QStringLiteral("EMPCODE"), QStringLiteral("E1")}, {QStringLiteral("MEMO"), call}});
        !s)
      return s.error();
    if (Status s = tx.commit(); !s) return s.error();
    return CycleRun{};
  }

 private:
  data::Database& m_db;
  QString m_failAt;
};

TEST_P(PeriodInit, AMonthIsWrittenWholeOrNotAtAll) {
  // E is visited before B, so in February the E row has been written and committed when the B call
  // fails.
  payroll("201401", "E");
  payroll("201402", "E");
  payroll("201402", "B");
  // The writer uses the database the run passes in, so its transactions take place inside the
  // run's own on the same connection.
  compute::ProcessorFactory factory = [](data::Database& on, int, const compute::RecalcOptions&,
                                         Prompter&) {
    return Result<std::unique_ptr<compute::CycleProcessor>>(
        std::unique_ptr<compute::CycleProcessor>(
            new FailingWriter(on, QStringLiteral("201402 B"))));
  };
  NullProgress none;
  auto done = compute::runRecalculation(db, site, context, {}, prompter, none, factory);
  ASSERT_FALSE(done.ok());
  // January stands; February's first cycle went with its second.
  auto rows = db.select(QStringLiteral("SELECT MEMO FROM MEMO ORDER BY MEMO"));
  ASSERT_TRUE(rows.ok()) << rows.message().toStdString();
  ASSERT_EQ(rows->size(), 1u);
  EXPECT_EQ(rows->front().text(u"MEMO"), QStringLiteral("201401 E"));
  // A failure leaves the same mark as a cancel, since January's figures are new and the later ones
  // are not.
  EXPECT_EQ(compute::recalculationUnfinished(db).value(), true);
}

TEST_P(PeriodInit, ASecondRecalculationOfTheCompanyIsRefusedWhileOneRuns) {
  payroll("201401", "E");
  // The lock is held from a second connection to the same company, as another session would hold
  // it.
  auto other = company.connectAgain();
  {
    // Released at the end of the inner block, which is what lets the last run go through.
    auto held =
        data::acquireRunLock(*other, site, context.companyCode, compute::recalc_messages::kRunName);
    ASSERT_TRUE(held.ok()) << held.message().toStdString();
    NullProgress progress;
    auto refused = run(progress);
    ASSERT_FALSE(refused.ok());
    EXPECT_TRUE(refused.message().contains(QStringLiteral("CPF recalculation")))
        << refused.message().toStdString();
    // The refusal comes before the first call, so nothing was computed beside the other run.
    EXPECT_TRUE(calls.seen.isEmpty());
  }
  NullProgress progress;
  EXPECT_TRUE(run(progress).ok());
  EXPECT_EQ(calls.seen.size(), 1);
}

// The engine takes employees in chunks; where the chunks end must not change a figure.
TEST_P(PeriodInit, ChunksOfEmployeesGiveTheSameRowsAsOneChunk) {
  // Builds the same demo company afresh for each chunk size, recalculates it with the real engine
  // and returns the resulting tables as one text. A chunk of 0 keeps the engine's own size.
  auto recalculated = [&](int chunk) {
    ScratchCompany demo(GetParam());
    Status made = generateDemoCompany(demo.db(), DemoOptions{});
    EXPECT_TRUE(made.ok()) << made.message().toStdString();
    session::YearContext year;
    year.user = QStringLiteral("MASTER");
    year.companyCode = QStringLiteral("DEMO");
    NullProgress progress;
    // The run takes its employees from the user's working set, so that has to be built before it.
    EXPECT_TRUE(rebuildWorkingSet(demo.db(), year.user, year.year, progress).ok());
    compute::ProcessorFactory factory = compute::cpfEngineFactory();
    if (chunk > 0)
      factory = [chunk](data::Database& d, int incomeYear, const compute::RecalcOptions& o,
                        Prompter& p) -> Result<std::unique_ptr<compute::CycleProcessor>> {
        // Does what the standard factory is used for above, but keeps hold of the engine long
        // enough to set the chunk size before wrapping it.
        auto engine = compute::CpfEngine::create(d, incomeYear, o, p);
        if (!engine) return engine.error();
        (*engine)->setChunkSize(chunk);
        return compute::wrapEngine(std::move(*engine));
      };
    auto run = compute::runRecalculation(demo.db(), site, year, {}, prompter, progress, factory);
    EXPECT_TRUE(run.ok()) << run.message().toStdString();
    QString out;
    // Compared as exported CSV, so a difference in any exported value or in the number of rows
    // shows up.
    for (const char* table : {"YTDEMPL", "EMPBONUS", "MEMO"}) {
      QBuffer buf;
      buf.open(QIODevice::WriteOnly);
      EXPECT_TRUE(
          data::exportCsv(demo.db(), **data::requireTable(QString::fromLatin1(table)), buf).ok());
      out += QString::fromUtf8(buf.data());
    }
    return out;
  };
  const QString whole = recalculated(0);
  // Two empty exports would also be equal. Requiring over 500 lines makes sure there are figures
  // to compare.
  EXPECT_GT(whole.count(QLatin1Char('\n')), 500);
  // A small odd size puts the chunk ends at other employees than the default does.
  EXPECT_EQ(recalculated(7), whole);
}

INSTANTIATE_TEST_SUITE_P(Engines, PeriodInit, testing::ValuesIn(engines()), engineName);

}  // namespace
