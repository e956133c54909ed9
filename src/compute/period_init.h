#pragma once
// The CPF recalculation of a year: the contribution engine over every month and pay cycle of the
// income year (and, when the year's bonus is paid in the next one, the first six months of the
// following year), for the user's employees. One recalculation of a company runs at a time.

#include "base/progress.h"
#include "base/prompter.h"
#include "base/result.h"
#include "base/site.h"
#include "compute/cpf_engine.h"
#include "data/database.h"
#include "session/year_context.h"

#include <QStringList>

#include <functional>
#include <memory>

namespace ye::compute {

namespace recalc_messages {
inline QString noYear(int year) {
  return QStringLiteral(
             "%1 Database Year not defined !\n\nYou never define parameter on year: %1\nClose "
             "this window and go to Parameter menu first!")
      .arg(year);
}
inline const QString kNoYearOnOpen = QStringLiteral("Database Year not defined ! ");
inline const QString kClearBonus =
    QStringLiteral("Are you sure you want to clear Bonus which affect the variance report?");
inline const QString kEndOfProcess = QStringLiteral(" - END OF PROCESS - ");
inline const QString kRunName = QStringLiteral("the CPF recalculation");
}  // namespace recalc_messages

// One call of the engine: a period and a cycle, worked out for the employees given.
class CycleProcessor {
 public:
  virtual ~CycleProcessor() = default;
  virtual Result<CycleRun> processCycle(int processingYear, const QString& period, QChar cycle,
                                        const QStringList& employees, Progress& progress) = 0;
};

// Makes the processor of one run (the CPF engine; tests put a recorder in its place).
using ProcessorFactory = std::function<Result<std::unique_ptr<CycleProcessor>>(
    data::Database& db, int incomeYear, const RecalcOptions& options, Prompter& prompter)>;

// The CPF engine as the run's processor.
ProcessorFactory cpfEngineFactory();
std::unique_ptr<CycleProcessor> wrapEngine(std::unique_ptr<CpfEngine> engine);

struct RecalcRun {
  int calls = 0;      // period and cycle calls that had payroll rows
  int employees = 0;  // employees taking part
  bool cancelled = false;
  QString stoppedBefore;  // when cancelled: the period and cycle not processed, "201405 E"
  qint64 warnings = 0;    // MEMO rows left for the error checking report
};

namespace recalc_messages {
// How a run that was not cancelled ended, as the screen and the command line say it.
inline QString ended(const RecalcRun& run) {
  QString text = QStringLiteral("%1 employees recalculated over %2 periods and cycles.")
                     .arg(run.employees)
                     .arg(run.calls);
  if (run.warnings > 0)
    text += QStringLiteral(" %1 warnings: see the error checking report.").arg(run.warnings);
  return text;
}
}  // namespace recalc_messages

// The employees of the run, in employee-number order: the user's working set with the
// selection in force, less those terminated before their pay group's start of the year or hired
// after its end. With the selection named "TERM" only those terminated within the pay-group
// period of the first month take part.
Result<QStringList> recalcEmployees(const data::Database& db, const session::YearContext& context);

// Whether the payroll's parameters (PAYPARA1) have a row for the year.
Result<bool> companyYearExists(const data::Database& db, int year);

// The whole run. Refused while another recalculation of the company runs. MEMO is emptied
// first. Each call of the engine is written whole or not at all; a cancel (through the
// progress) stops between calls, and the next run starts again from January.
Result<RecalcRun> runRecalculation(data::Database& db, const Site& site,
                                   const session::YearContext& context,
                                   const RecalcOptions& options, Prompter& prompter,
                                   Progress& progress,
                                   const ProcessorFactory& factory = cpfEngineFactory());

// Empties EMPBONUS, of every employee and year.
Result<qint64> clearBonusRecords(data::Database& db);

}  // namespace ye::compute
