/*
 * Keeps one RUNSTATE row while a CPF recalculation is under way, so that its presence afterwards
 * shows the run did not complete. Starting writes the row, finishing deletes it, and the two
 * readers only look whether it is there.
 */
#include "compute/run_state.h"

#include "data/table_io.h"

#include <QDateTime>

namespace ye::compute {

namespace {
const QString kRecalculation = QStringLiteral("CPF RECALCULATION");
}

Status markRecalculationStarted(data::Database& db, const QString& user) {
  // RUN alone is the key, so starting again after a stopped run replaces the user and time in the
  // same row.
  return data::upsertRow(db, QStringLiteral("RUNSTATE"), {{QStringLiteral("RUN"), kRecalculation}},
                         {{QStringLiteral("USERID"), user},
                          {QStringLiteral("STARTED"), QDateTime::currentDateTime().toString(
                                                          QStringLiteral("yyyy-MM-dd HH:mm:ss"))}});
}

Status markRecalculationFinished(data::Database& db) {
  auto done = db.exec(QStringLiteral("DELETE FROM RUNSTATE WHERE RUN = :RUN"),
                      {{QStringLiteral("RUN"), kRecalculation}});
  if (!done) return done.error();
  return {};
}

Result<bool> recalculationUnfinished(const data::Database& db) {
  auto row = db.selectOne(QStringLiteral("SELECT RUN FROM RUNSTATE WHERE RUN = :RUN"),
                          {{QStringLiteral("RUN"), kRecalculation}});
  if (!row) return row.error();
  return row->has_value();
}

Status warnIfRecalculationUnfinished(const data::Database& db, Prompter& prompter) {
  auto unfinished = recalculationUnfinished(db);
  if (!unfinished) return unfinished.error();
  // An unfinished run is not an error here; only a failed query is returned as one.
  if (*unfinished) prompter.inform(run_state_messages::kRecalculationUnfinished);
  return {};
}

}  // namespace ye::compute
