#pragma once
// The CPF contribution engine: for one period and pay cycle it explains the contributions the
// payroll paid. From the cycle's wages and the rate tables it splits the month's contributions
// into their OW and AW parts, finds what was paid above the statutory amounts (the voluntary
// part) and follows the bonus that belongs to one year but is paid in another. Results go to
// YTDEMPL, EMPBONUS and P_HTRX (with the wage option); warnings go to MEMO.
//
// Every call takes its employees in chunks: for each chunk a fixed set of selections reads what
// it needs, the chunk is worked out in memory and written in one transaction.
//
// The steps for each employee, as the comments in the code number them:
//   1 reset, company year and pay group        9  rate row of the period
//   2 the cycle's pay row                      10 the month so far (other cycles)
//   3 wages of the cycle and bonus codes       11 band of the month's wages
//   4 two passes: actual class, paid class     12 contributions: a prior-year bonus, b bonus
//   5 category, age, residence                    employee share, c deferred-bonus stop,
//   6 voluntary rates                             d the month (statutory and split)
//   7 deferred bonus in the assessment year    13 the cycle's row (pass 1)
//   8 mid-month cycle                          14 voluntary amounts and bonus fields (pass 1)
//                                              15 the month settlement (pass 2)

#include "base/progress.h"
#include "base/prompter.h"
#include "base/result.h"
#include "compute/cpf_rates.h"
#include "data/database.h"

#include <QChar>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

namespace ye::compute {

struct RecalcOptions {
  bool recalculateWages = false;  // "Recalculate Ordinary/Additional Wages ?"
  bool clearVoluntary = false;    // "Clear  Voluntary record ?"
  bool excludeBonusp = false;     // "Excluding BONUSP  except for CPF Contribution "
};

struct CycleRun {
  int employees = 0;  // employees that had a P_HTRX row for the period and cycle
  // Lines for the run's log once the call has ended. The engine tells its lines ("Employee
  // Code [" + number + " ]  ok!" per such employee) to the call's progress as it goes instead.
  QStringList log;
};

// What the engine reads once per run: the income year's parameters and code tables.
struct EngineSetup;
// The employees of the calls in chunks of the database's order, found once per run.
struct EngineChunks;
// The batched writers of a run.
struct EngineWrites;

class CpfEngine {
 public:
  ~CpfEngine();

  // Reads once what every call shares: the rate tables, the code tables of the income year
  // (ALLOWNCE, PPARA_OT, PPARA_SF, PAYPARA1), IR8APARA of the income year and the pay groups.
  // Without the IR8APARA row it fails with "<year> Parameters not defined !...". Messages of
  // the engine ("Database Year not defined yet!  [Year] <year>", the missing pay group) go to
  // the prompter's inform(), each once per run.
  static Result<std::unique_ptr<CpfEngine>> create(data::Database& db, int incomeYear,
                                                   const RecalcOptions& options,
                                                   Prompter& prompter);

  // One period and cycle for the given employees (employee-number order), a chunk of employees
  // per transaction: on failure nothing of the failing chunk is written, and an employee's
  // month is never written in part. Numbers without an EMPLOYEE row are passed over.
  // `processingYear` is the income year, or the following year while its first six months are
  // processed. Warnings go to MEMO, the first one of each employee kept. One progress step per
  // employee; the call always completes or rolls back.
  Result<CycleRun> processCycle(int processingYear, const QString& period, QChar cycle,
                                const QStringList& employees, Progress& progress);

  // Employees read and written together (2,500 unless changed, as tests do to see several).
  void setChunkSize(int employees) { m_chunkSize = qMax(1, employees); }

  // The progress caption of a call: "Process End Month Payroll Period : 201403".
  static QString caption(QChar cycle, const QString& period);

 private:
  CpfEngine(data::Database& db, int incomeYear, const RecalcOptions& options, Prompter& prompter,
            std::unique_ptr<EngineSetup> setup);
  Result<const EngineChunks*> chunksOf(const QStringList& employees);

  data::Database& m_db;
  int m_incomeYear;
  RecalcOptions m_options;
  Prompter& m_prompter;
  std::unique_ptr<EngineSetup> m_setup;
  QSet<QString> m_told;  // messages already shown in this run
  int m_chunkSize = 2500;
  std::unique_ptr<EngineChunks> m_chunks;
  std::unique_ptr<EngineWrites> m_writes;
  QStringList m_chunkedList;  // the employees m_chunks holds, and in chunks of which size
  int m_chunkedSize = 0;
};

// Employment status for a period from the pay group's dates: "N" normal, "M" terminated in the
// first half, "T" terminated before the period ("NT" when still paid in it), "NA" hired too
// late for the cycle, "C" hired within the period.
struct StatusDates {
  QDate hired, terminated, lastPaid;
  bool semiMonthly = false;
};
QString employmentStatus(const StatusDates& e, const QDate& start, const QDate& mid,
                         const QDate& end, QChar cycle);

}  // namespace ye::compute
