#pragma once
// Runs that leave the year half done when they are stopped (a kill, a power cut, a cancel):
// each records its start in RUNSTATE and removes the row when it completes, so that whatever
// reads the figures afterwards can say they are not to be trusted.

#include "base/prompter.h"
#include "base/result.h"
#include "data/database.h"

#include <QString>

namespace ye::compute {

namespace run_state_messages {
inline const QString kRecalculationUnfinished = QStringLiteral(
    "The last CPF recalculation did not finish: the CPF figures of the year may be half "
    "recalculated. Run the CPF recalculation again before relying on them.");
}  // namespace run_state_messages

// The CPF recalculation started (by `user`) and has not completed yet.
Status markRecalculationStarted(data::Database& db, const QString& user);
// ... and completed.
Status markRecalculationFinished(data::Database& db);
Result<bool> recalculationUnfinished(const data::Database& db);
// Tells `prompter` when the last recalculation did not finish; the caller goes on.
Status warnIfRecalculationUnfinished(const data::Database& db, Prompter& prompter);

}  // namespace ye::compute
