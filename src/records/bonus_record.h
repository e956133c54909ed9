#pragma once
// Direct correction of the bonus and voluntary-contribution columns of the payroll's monthly
// totals (YTDEMPL), one employee's rows of the year at a time. The CPF recalculation writes these
// columns; this is where a clerk mends one row by hand.

#include "base/money.h"
#include "base/result.h"
#include "data/database.h"
#include "session/year_context.h"

#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace ye::records {

namespace bonus_messages {
inline const QString kChange = QStringLiteral("changing the bonus record");
inline QString rowGone(const QString& period, const QString& cycle) {
  return QStringLiteral("The monthly totals of period %1 cycle %2 are no longer there.")
      .arg(period, cycle);
}
}  // namespace bonus_messages

// The editable amounts, in column order.
enum BonusAmount {
  kBonusP,
  kBonusPee,
  kBonusPer,
  kNspRate,
  kNspDaily,
  kActualAwPaid,
  kBonusAmounts
};
extern const std::array<const char*, kBonusAmounts> kBonusColumns;

struct BonusRow {
  QString period, cycle;  // the key, not edited
  std::array<std::optional<Money>, kBonusAmounts> amounts;
};

// The employee's YTDEMPL rows of the year, in period and cycle order.
Result<std::vector<BonusRow>> bonusRows(const data::Database& db,
                                        const session::YearContext& context, const QString& empNo);

// Stores the editable amounts of one row.
Status saveBonusRow(data::Database& db, const session::YearContext& context, const QString& empNo,
                    const BonusRow& row);

}  // namespace ye::records
