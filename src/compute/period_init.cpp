/*
 * Recalculates a year's payroll by feeding month and cycle calls, one after another, to a
 * processor obtained from a factory. The run first checks the change right, takes the run lock and
 * confirms the year exists, and only then clears MEMO and marks the recalculation as started. It
 * next selects the employees, builds the call list and drops calls without payroll rows. Each
 * month's calls share one transaction, and the started mark is lifted only when the run was not
 * cancelled and no step failed. The factory hides the engine behind an interface, so the loop
 * depends only on processCycle.
 */
#include "compute/period_init.h"

#include "compute/run_state.h"
#include "data/dialect.h"
#include "data/session_lock.h"

#include <QSet>

#include <optional>

namespace ye::compute {

namespace {

// The list order is the processing order within each month.
const QList<QChar> kCycles = {QLatin1Char('M'), QLatin1Char('E'), QLatin1Char('B'),
                              QLatin1Char('S'), QLatin1Char('1'), QLatin1Char('2'),
                              QLatin1Char('3'), QLatin1Char('4'), QLatin1Char('5')};
const QList<QChar> kFollowingYearCycles = {QLatin1Char('M'), QLatin1Char('E'), QLatin1Char('B'),
                                           QLatin1Char('S')};

// The month is padded to two digits, so year 2023 and month 3 give "202303". For four-digit years,
// text order therefore equals calendar order, which the PERIOD range in runRecalculation relies
// on.
QString periodOf(int year, int month) {
  return QStringLiteral("%1%2").arg(year).arg(month, 2, 10, QLatin1Char('0'));
}

// The engine's run as the recalculation sees it.
class EngineProcessor : public CycleProcessor {
 public:
  explicit EngineProcessor(std::unique_ptr<CpfEngine> engine) : m_engine(std::move(engine)) {}
  Result<CycleRun> processCycle(int processingYear, const QString& period, QChar cycle,
                                const QStringList& employees, Progress& progress) override {
    return m_engine->processCycle(processingYear, period, cycle, employees, progress);
  }

 private:
  std::unique_ptr<CpfEngine> m_engine;
};

// Passes the engine's steps on and remembers a cancel, which the run honours between calls so
// that every call is written whole.
class CallProgress : public Progress {
 public:
  explicit CallProgress(Progress& outer) : m_outer(outer) {}
  void show(int maximum, const QString& text) override { m_outer.show(maximum, text); }
  void message(const QString& text) override { m_outer.message(text); }
  void log(const QString& line) override { m_outer.log(line); }
  // Answers true even after a cancel, so the engine is not told to stop in the middle of a call.
  // The flag stays set once raised, and the loop reads it at the next change of month.
  bool step() override {
    if (!m_outer.step()) m_cancelled = true;
    return true;
  }
  // Swallowed because the bar spans all calls; runRecalculation closes the outer progress itself
  // at the end.
  void close() override {}
  bool cancelled() const { return m_cancelled; }

 private:
  Progress& m_outer;
  bool m_cancelled = false;
};

}  // namespace

// A failed query comes back as an error, distinct from false, which means that PAYPARA1 has no row
// for the year.
Result<bool> companyYearExists(const data::Database& db, int year) {
  auto row = db.selectOne(
      QStringLiteral("SELECT %1 FROM PAYPARA1 WHERE %1 = :YEAR").arg(data::Dialect::quote("YEAR")),
      {{QStringLiteral("YEAR"), QString::number(year)}});
  if (!row) return row.error();
  return row->has_value();
}

ProcessorFactory cpfEngineFactory() {
  return [](data::Database& db, int incomeYear, const RecalcOptions& options,
            Prompter& prompter) -> Result<std::unique_ptr<CycleProcessor>> {
    auto engine = CpfEngine::create(db, incomeYear, options, prompter);
    if (!engine) return engine.error();
    return wrapEngine(std::move(*engine));
  };
}

// Takes over the engine; the returned processor owns it and destroys it with itself.
std::unique_ptr<CycleProcessor> wrapEngine(std::unique_ptr<CpfEngine> engine) {
  return std::make_unique<EngineProcessor>(std::move(engine));
}

// Selects in the database by user and employee condition, then filters by date in code, because
// the limits depend on each employee's pay group. An employee whose group has no row for the year
// is not filtered by the year's dates. The result is ordered by EMP_NO.
Result<QStringList> recalcEmployees(const data::Database& db, const session::YearContext& context) {
  data::Params params{{QStringLiteral("USERID"), context.user}};
  const QString sql =
      QStringLiteral(
          "SELECT EMPLOYEE.EMP_NO, EMPLOYEE.PAY_GROUP, EMPLOYEE.HIRED_DATE, "
          "EMPLOYEE.TERMINATION_DATE FROM EMPLOYEE, EMPSERV WHERE EMPLOYEE.EMP_NO = "
          "EMPSERV.EMP_NO AND EMPSERV.USERID = :USERID") +
      context.employeeCondition().appendTo(db.dialect(), params) +
      QStringLiteral(" ORDER BY EMPLOYEE.EMP_NO");

  // The pay groups' year, and their first month for the leavers' selection.
  auto groups = db.select(
      QStringLiteral("SELECT PAY_GROUP, START_DATE, END_DATE FROM PGRP_HDR WHERE %1 = :YEAR")
          .arg(data::Dialect::quote("YEAR")),
      {{QStringLiteral("YEAR"), context.year}});
  if (!groups) return groups.error();
  QHash<QString, std::pair<QDate, QDate>> year;
  for (const data::Row& g : *groups)
    year.insert(g.text(u"PAY_GROUP"), {g.date(u"START_DATE"), g.date(u"END_DATE")});
  // The selection name TERM, in any case and with surrounding blanks ignored, narrows the list to
  // employees terminated within the first period of their pay group.
  const bool leaversOnly = context.selectionName.trimmed().toUpper() == QLatin1String("TERM");
  QHash<QString, std::pair<QDate, QDate>> firstMonth;
  if (leaversOnly) {
    auto months = db.select(
        QStringLiteral("SELECT PAY_GROUP, START_DATE, END_DATE FROM PGRP_TRX WHERE PERIOD = :P"),
        {{QStringLiteral("P"), context.firstPeriod()}});
    if (!months) return months.error();
    for (const data::Row& m : *months)
      firstMonth.insert(m.text(u"PAY_GROUP"), {m.date(u"START_DATE"), m.date(u"END_DATE")});
  }

  // Streamed: only the numbers are kept.
  QStringList out;
  Status s = db.forEach(sql, params, [&](const data::Row& e) {
    const QString group = e.text(u"PAY_GROUP");
    const QDate hired = e.date(u"HIRED_DATE"), terminated = e.date(u"TERMINATION_DATE");
    if (auto g = year.constFind(group); g != year.constEnd()) {
      // Both comparisons are strict: with a year starting 1 January, a termination on that day
      // keeps the employee, one on 31 December before it does not. A missing date on either side
      // excludes nobody. Returning true without appending just moves on to the next row.
      if (terminated.isValid() && g->first.isValid() && terminated < g->first) return true;
      if (hired.isValid() && g->second.isValid() && hired > g->second) return true;
    }
    if (leaversOnly) {
      // A group without a row for the first period yields a pair of invalid dates, so its leavers
      // are left out.
      const auto m = firstMonth.value(group);
      if (!terminated.isValid() || !m.first.isValid() || !m.second.isValid() ||
          terminated < m.first || terminated > m.second)
        return true;
    }
    out << e.text(u"EMP_NO");
    return true;
  });
  if (!s) return s.error();
  return out;
}

Result<RecalcRun> runRecalculation(data::Database& db, const Site& site,
                                   const session::YearContext& context,
                                   const RecalcOptions& options, Prompter& prompter,
                                   Progress& progress, const ProcessorFactory& factory) {
  if (Status s = session::requireChangeRight(context, recalc_messages::kRunName); !s)
    return s.error();
  // Held in a local so that it lives until the function returns, covering every write below.
  auto lock = data::acquireRunLock(db, site, context.companyCode, recalc_messages::kRunName);
  if (!lock) return lock.error();

  const int year = context.year;
  auto exists = companyYearExists(db, year);
  if (!exists) return exists.error();
  if (!*exists) return fail(recalc_messages::noYear(year));

  // Emptied without a condition, so the warnings counted at the end are those written since this
  // point.
  if (auto cleared = db.exec(QStringLiteral("DELETE FROM MEMO")); !cleared) return cleared.error();
  // From here on a stopped run leaves the year half recalculated: recorded until one completes.
  if (Status s = markRecalculationStarted(db, context.user); !s) return s.error();
  // An error return from here on leaves the started mark in place, just as a cancel does.
  auto processor = factory(db, year, options, prompter);
  if (!processor) return processor.error();
  auto employees = recalcEmployees(db, context);
  if (!employees) return employees.error();

  // The months to go through, in order.
  struct Call {
    int processingYear;
    QString period;
    QChar cycle;
  };
  std::vector<Call> calls;
  // Twelve months by nine cycles give 108 calls, month by month, so the calls of one month stay
  // adjacent. The transaction handling in the loop depends on that.
  for (int month = 1; month <= 12; ++month)
    for (QChar cycle : kCycles) calls.push_back({year, periodOf(year, month), cycle});
  auto nextYear = companyYearExists(db, year + 1);
  if (!nextYear) return nextYear.error();
  // The first six months of the following year are added, up to 24 more calls, only if that year
  // exists and the income year's IR8APARA row has BONUS_PAID_1999 set to "T".
  if (*nextYear) {
    auto bonus =
        db.selectOne(QStringLiteral("SELECT BONUS_PAID_1999 FROM IR8APARA WHERE %1 = :YEAR")
                         .arg(data::Dialect::quote("YEAR")),
                     {{QStringLiteral("YEAR"), QString::number(year)}});
    if (!bonus) return bonus.error();
    if (*bonus && (*bonus)->text(u"BONUS_PAID_1999").trimmed() == QLatin1String("T"))
      for (int month = 1; month <= 6; ++month)
        for (QChar cycle : kFollowingYearCycles)
          calls.push_back({year + 1, periodOf(year + 1, month), cycle});
  }

  // A call without payroll rows has nothing to do; one look tells which have.
  auto paid = db.select(QStringLiteral("SELECT DISTINCT PERIOD, CYCLE FROM P_HTRX WHERE PERIOD "
                                       ">= :FIRST AND PERIOD <= :LAST"),
                        {{QStringLiteral("FIRST"), periodOf(year, 1)},
                         {QStringLiteral("LAST"), periodOf(year + 1, 6)}});
  if (!paid) return paid.error();
  // Keys join period and the first character of the cycle, such as "202303M", to match the
  // single-character cycle of a call.
  QSet<QString> withRows;
  for (const data::Row& r : *paid) withRows.insert(r.text(u"PERIOD") + r.text(u"CYCLE").left(1));

  // Must come before the progress is set up, since the number of stages is taken from the
  // remaining calls.
  std::erase_if(calls, [&](const Call& c) { return !withRows.contains(c.period + c.cycle); });

  RecalcRun run;
  run.employees = static_cast<int>(employees->size());
  // One bar over the calls, not one per call.
  StagedProgress staged(progress, static_cast<int>(calls.size()));
  CallProgress callProgress(staged);
  // The cycles of a month are written in one transaction, so that a stopped run leaves every
  // employee-month either as it was or wholly recalculated; a cancel takes effect between
  // months.
  std::optional<data::Transaction> month;
  QString monthOf;
  for (const Call& call : calls) {
    // The empty starting value makes the first call open a transaction. After that, going from
    // "202303" to "202304" commits March before April begins.
    if (call.period != monthOf) {
      if (month) {
        if (Status s = month->commit(); !s) return s.error();
        month.reset();
      }
      // Checked after the commit, so the finished month is kept. A cancel during the last month
      // finds no further month to stop before, and the run counts as complete.
      if (callProgress.cancelled()) {
        run.cancelled = true;
        run.stoppedBefore = call.period + QLatin1Char(' ') + call.cycle;
        break;
      }
      monthOf = call.period;
      month.emplace(db);
      if (Status s = month->begin(); !s) return s.error();
    }
    staged.nextStage();
    callProgress.show(static_cast<int>(employees->size()),
                      CpfEngine::caption(call.cycle, call.period));
    auto done =
        (*processor)
            ->processCycle(call.processingYear, call.period, call.cycle, *employees, callProgress);
    // Returns without committing the current month; months committed earlier stay recalculated.
    if (!done) return done.error();
    ++run.calls;
    if (!done->log.isEmpty()) progress.log(done->log.join(QLatin1Char('\n')));
    progress.log(recalc_messages::kEndOfProcess);
  }
  // The last month has no later call to trigger its commit. Nothing is open here after a cancel or
  // when no calls remained.
  if (month) {
    if (Status s = month->commit(); !s) return s.error();
  }

  if (!run.cancelled) {
    if (Status s = markRecalculationFinished(db); !s) return s.error();
  }
  auto warnings = db.selectOne(QStringLiteral("SELECT COUNT(*) AS N FROM MEMO"));
  if (!warnings) return warnings.error();
  run.warnings = *warnings ? (*warnings)->integer(u"N") : 0;
  progress.close();
  return run;
}

// Deletes the rows of all employees, with no year or user condition.
Result<qint64> clearBonusRecords(data::Database& db) {
  return db.exec(QStringLiteral("DELETE FROM EMPBONUS"));
}

}  // namespace ye::compute
