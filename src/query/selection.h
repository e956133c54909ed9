#pragma once
// Stored selections (QUERY, and the per-user PQUERY and CQUERY) turned into conditions.

#include "base/result.h"
#include "data/database.h"
#include "query/condition.h"

namespace ye::query {

enum class SelectionTable { Query, UserSelection /* PQUERY */, UserExclusion /* CQUERY */ };

// The condition of one selection code: its rows in key order, rows without a field skipped.
// The codes "TERM", "HIRE" and "CONF" need no rows: they select the employees terminated, hired
// or due for confirmation within `period`, over the pay groups that have that period. A row
// that cannot be read (unknown column, bad operator, unbalanced brackets, a value that is not
// of the column's type) refuses the whole selection with the row named.
Result<Condition> buildSelection(const data::Database& db, SelectionTable table,
                                 const QString& code, const QString& period);

// The condition of one stored row, as the selection reads it.
struct SelectionRow {
  QString status, field, op, value, status2, relation, type;
};
Result<Condition> conditionOfRow(const SelectionRow& row);
// The condition of rows in order, as buildSelection reads them; failures start with `what`.
Result<Condition> conditionOfRows(const std::vector<SelectionRow>& rows, const QString& what);

}  // namespace ye::query
