#pragma once
// The payroll history sums the IR8A computation starts from, per employee of the user for the
// income year: what the master user looks at after a computation to see where a figure came
// from.

#include "base/money.h"
#include "base/result.h"
#include "data/database.h"
#include "session/year_context.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace ye::compute {

struct HistorySum {
  QString empNo;
  std::vector<Money> sums;  // in the order of historySumColumns()
};

// The columns summed, as the list heads them ("MSO" is the leave balance ANLV_BAL).
const QStringList& historySumColumns();

// The sums of the user's employees with payroll history in the year, in employee order.
Result<std::vector<HistorySum>> historySums(const data::Database& db,
                                            const session::YearContext& context);

// Whether the login is the one the sums are shown to: the built-in master user.
bool showsHistorySums(const session::YearContext& context);

}  // namespace ye::compute
