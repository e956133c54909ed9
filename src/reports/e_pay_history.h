#pragma once
// "E - Pay History": each employee's pay history as a PDF in the document store (form "4"), for
// mailing. The employees are those of the user's computed IR8A rows within the range.

#include "base/progress.h"
#include "base/result.h"
#include "data/database.h"
#include "reports/e_run.h"
#include "reports/pay_history.h"
#include "session/year_context.h"

namespace ye::reports {

namespace e_pay_history_messages {
inline const QString kDone = QStringLiteral("Done");
inline QString stopped(qint64 done, qint64 of) {
  return e_run_messages::stopped(QStringLiteral("pay history"), done, of);
}
}  // namespace e_pay_history_messages

using EPayHistoryResult = ERunResult;

// The pay history of the whole range is worked out once; each employee's document is then
// rendered and stored as the other per-employee runs do (reports/e_run.h). An employee without
// pay in the span gets no document.
Result<EPayHistoryResult> runEPayHistory(data::Database& db, const session::YearContext& context,
                                         const PayHistoryParameters& parameters,
                                         Progress& progress);

}  // namespace ye::reports
