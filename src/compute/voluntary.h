#pragma once
// The employees' voluntary CPF rates by month (EMPVOL), for the 24 months of the income year and
// the following year: the CPF recalculation takes a month's rates from here before the
// employee's default rates.

#include "base/money.h"
#include "base/result.h"
#include "data/database.h"
#include "session/year_context.h"

#include <QStringList>

#include <optional>
#include <vector>

namespace ye::compute {

namespace voluntary_messages {
inline const QString kDelete = QStringLiteral("Delete record ?");
}  // namespace voluntary_messages

// YYYY01 .. YYYY12 and (YYYY+1)01 .. (YYYY+1)12.
QStringList voluntaryPeriods(int year);

struct VoluntaryEmployee {
  QString empNo, name;
  double eeDefault = 0, erDefault = 0;  // EE_VOLNTRY_FUND, ER_VOLNTRY_FUND (percent)
};

// The user's employees (his working set, under his condition) of the year by their pay group's
// calendar: not last paid before the start of the group's first period, not hired after the end
// of its last. With `contributorsOnly`, only those with a voluntary default rate. In employee
// order.
Result<std::vector<VoluntaryEmployee>> voluntaryEmployees(const data::Database& db,
                                                          const session::YearContext& context,
                                                          bool contributorsOnly);

struct VoluntaryRate {
  QString period;
  Money ee, er;  // EE_VOL, ER_VOL (percent)
};

// The employee's rows of the 24 months, in period order.
Result<std::vector<VoluntaryRate>> voluntaryRates(const data::Database& db, int year,
                                                  const QString& empNo);

// A rate as typed: a percentage of at most 100 with up to two decimals.
std::optional<Money> parseVoluntaryRate(const QString& text);

// Stores the rates of one month (creating the row when it is missing).
Status saveVoluntaryRate(data::Database& db, const QString& empNo, const VoluntaryRate& rate);

// Adds the months the employee has no row for, with the employee's default rates; rows that
// exist keep their rates. Returns the rows added.
Result<qint64> addVoluntaryRates(data::Database& db, int year, const QString& empNo);

struct AddAllRun {
  qint64 employees = 0;  // contributors of the year whose months were written afresh
  qint64 rows = 0;
};

// For every employee of the year with a voluntary default rate, replaces the rows of the 24
// months with the default rates. One transaction, a fixed number of statements.
Result<AddAllRun> addAllVoluntaryRates(data::Database& db, int year);

// Deletes the employee's rows of the 24 months; returns the rows deleted.
Result<qint64> deleteVoluntaryRates(data::Database& db, int year, const QString& empNo);

}  // namespace ye::compute
