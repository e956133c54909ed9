#pragma once
// Updates that reach every employee at once: the global allowance the IR8A computation adds
// (kept in the year's IR8APARA row) and one remark written into every employee's Appendix 8A
// record.

#include "base/money.h"
#include "base/result.h"
#include "compute/tax_lines.h"
#include "data/database.h"
#include "session/year_context.h"

#include <QStringList>

#include <optional>
#include <vector>

namespace ye::compute {

namespace global_messages {
inline const QString kYearNotFound = QStringLiteral("Company Year not found!");
inline const QString kSaveRecord = QStringLiteral("save record ?");
inline const QString kUpdate = QStringLiteral("Update record ?");
inline const QString kCompleted = QStringLiteral("--COMPLETED --");
}  // namespace global_messages

struct GlobalAllowance {
  QString description;  // DESC
  Money amount;         // ALLW, the yearly amount
  QString method;       // METHOD: "O", "H" or empty
  QString group;        // GROUPID: "N" or empty

  bool operator==(const GlobalAllowance&) const = default;
};

// How the yearly amount is shared out ("O" by calendar days, "H" by months of service).
const std::vector<Choice>& allowanceMethods();
// Who receives it ("N" normal staff).
const std::vector<Choice>& allowanceGroups();

// The year's allowance, or nothing when the year has no IR8APARA row.
Result<std::optional<GlobalAllowance>> loadGlobalAllowance(const data::Database& db, int year);

// Stores the allowance in the year's row, creating the row when it is missing. A method or group
// that is not one of the choices is refused.
Status saveGlobalAllowance(data::Database& db, int year, const GlobalAllowance& allowance);

enum class RemarkField { GratuityRemark, DetailShare, Remark };

// GRATUITY_REMARK, DETAIL_SHARE, REMARK.
QString remarkColumn(RemarkField field);

// The texts that are not blank, trimmed and joined by single blanks.
QString joinRemark(const QStringList& texts);

// Writes the remark into the Appendix 8A main record of the year of every employee of the user's
// selection not terminated before 1 January, creating the record where it is missing. The share
// detail also goes to the first page's remark row of the Appendix 8B records (REMARK1 and
// REMARK2 from the first two texts), created where missing. One transaction; returns the number
// of employees.
Result<qint64> applyGlobalRemark(data::Database& db, const session::YearContext& context,
                                 RemarkField field, const QStringList& texts);

}  // namespace ye::compute
