#pragma once
// "E - Pay History": each employee's pay history as a PDF in the document store (form "4"), for
// mailing. The employees are those of the user's computed IR8A rows within the range.

#include "base/progress.h"
#include "base/result.h"
#include "data/database.h"
#include "reports/pay_history.h"
#include "session/year_context.h"

namespace ye::reports {

namespace e_pay_history_messages {
inline const QString kDone = QStringLiteral("Done");
inline QString stopped(qint64 done, qint64 of) {
  return QStringLiteral(
             "The run stopped: %1 of %2 employees have their pay history document; the others "
             "keep what they had.")
      .arg(done)
      .arg(of);
}
}  // namespace e_pay_history_messages

struct EPayHistoryResult {
  qint64 employees = 0;  // of the range with a computed IR8A row
  qint64 done = 0;       // reached: stored, or without pay in the span
  qint64 written = 0;    // documents stored
  bool cancelled = false;
};

// Renders in memory and stores the documents in batches, each batch in one transaction: a stop
// or a failure keeps the batches stored and leaves the other employees' documents as they were.
// An employee without pay in the span gets no document.
Result<EPayHistoryResult> runEPayHistory(data::Database& db, const session::YearContext& context,
                                         const PayHistoryParameters& parameters,
                                         Progress& progress);

}  // namespace ye::reports
