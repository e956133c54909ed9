#pragma once
// The machinery of the runs that store one PDF per employee in the document store: every core
// renders (each with its own painter, keeping its fonts from one document to the next), this
// thread stores the documents in employee order, in batches of one transaction each. A cancel
// keeps the documents stored so far and leaves the others as they were; a failure stops the run
// and says how many employees were done.

#include "base/progress.h"
#include "base/result.h"
#include "data/database.h"
#include "session/year_context.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace ye::reports {

namespace e_run_messages {
inline const QString kGenerating = QStringLiteral("Generating PDF file...");
// `document` names the form: "IR8A", "Appendix 8A" ...
inline QString stopped(const QString& document, qint64 done, qint64 of) {
  return QStringLiteral(
             "The run stopped: %1 of %2 employees have their %3 document; the others keep what "
             "they had.")
      .arg(done)
      .arg(of)
      .arg(document);
}
}  // namespace e_run_messages

// One employee's rows, from which his document is made.
struct EDocumentJob {
  QString empNo;
  data::Rows rows;
};

struct ERunResult {
  qint64 employees = 0;  // of the selection
  qint64 done = 0;       // reached: stored, or with nothing to show
  qint64 written = 0;    // documents stored
  bool cancelled = false;
};

// Makes one employee's PDF from his rows; empty when he has nothing to show (nothing is stored
// for him then). Called on several threads at once: it may read only what it was given and what
// it captured, never the database.
using EDocumentRenderer = std::function<Result<QByteArray>(const EDocumentJob& job)>;

// A run done in slices (each slice's data read before its documents are made): what the
// slices before this one did, for the messages, and the whole run's size.
struct ERunSlice {
  qint64 doneBefore = 0;
  qint64 employees = 0;
};

// Renders every job and stores each document as the employee's row of `type` for the year,
// replacing the one he had; `document` names the form in the messages. Progress shows
// "Generating PDF file..." and the employee number, one step a document (a slice of a larger
// run leaves the bar's range to its caller).
Result<ERunResult> storeEDocuments(data::Database& db, const session::YearContext& context,
                                   const QString& type, const QString& document,
                                   std::vector<EDocumentJob> jobs, const EDocumentRenderer& render,
                                   Progress& progress,
                                   std::optional<ERunSlice> slice = std::nullopt);

// One slice of a run done in slices: its employees' jobs and how each document is made (the
// renderer may hold the slice's data).
struct ESlice {
  std::vector<EDocumentJob> jobs;
  EDocumentRenderer render;
};
// Reads the data of a slice of the run's employees (in the run's order) and gives its jobs.
using ESlicePreparer = std::function<Result<ESlice>(const QStringList& employees)>;

// Employees whose data a run done in slices reads at once.
inline constexpr qsizetype kESlice = 500;

// storeEDocuments over `employees` (in order), `size` of them at a time, each slice's data read
// by `prepare` just before its documents are made, so that memory stays that of one slice.
// Progress and the result count the whole run; a cancel stops after the slice it falls in.
Result<ERunResult> storeEDocumentsInSlices(data::Database& db, const session::YearContext& context,
                                           const QString& type, const QString& document,
                                           const QStringList& employees, qsizetype size,
                                           const ESlicePreparer& prepare, Progress& progress);

// " AND column >= :SLICE1 AND column <= :SLICE2" over the first and last employee numbers of a
// slice as stored, so that a run's per-employee tables are read for that slice only; nothing for
// an empty slice.
QString sliceCondition(const QStringList& slice, const QString& column, data::Params& params);

// The rows of a selection grouped by employee (EMP_NO), in the order read; the selection must
// order by employee.
Result<std::vector<EDocumentJob>> jobsByEmployee(const data::Database& db, const QString& sql,
                                                 const data::Params& params);

}  // namespace ye::reports
