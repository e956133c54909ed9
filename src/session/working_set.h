#pragma once
// The user's working set: the employees of the year in EMPSERV with their age, length of
// service and last career step, rebuilt at every login.

#include "base/progress.h"
#include "base/result.h"
#include "data/database.h"

namespace ye {

struct WorkingSetFigures {
  double age = 0;
  double serviceMonths = 0;
  double serviceYears = 0;
};

// Age in the year: years since the year of birth plus the month of birth in twelfths (two
// decimals). Service: days to the termination date, or to the end of the year counting both
// ends, in months of 365/12 days (four decimals) and years (two decimals); never negative.
WorkingSetFigures workingSetFigures(int year, const QDate& born, const QDate& hired,
                                    const QDate& terminated);

// Rebuilds the user's EMPSERV rows: updates those that exist, adds the missing ones, leaves the
// others in place. Reads with a fixed number of statements and writes in one transaction.
// Returns the number of employees of the year. A cancel keeps nothing half-written: the rows
// written so far are committed whole.
Result<int> rebuildWorkingSet(data::Database& db, const QString& user, int year,
                              Progress& progress);

// The furniture mark is meaningless without a residence value; it is cleared at login.
Status clearStaleFurnitureFlags(data::Database& db);

// The year counts as set up when its parameter row has the declaration fields.
Result<bool> yearParametersComplete(const data::Database& db, int year);

}  // namespace ye
