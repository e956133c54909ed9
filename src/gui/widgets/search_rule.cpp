/*
 * Tests texts against what was typed and scans a model row by row with that same test, so both
 * functions share one case-insensitive rule.
 */
#include "gui/widgets/search_rule.h"

#include <QAbstractItemModel>

namespace ye::ui {

bool searchMatches(SearchRule rule, const QString& text, const QString& typed) {
  // Without this guard an empty search would match every text, since startsWith and contains both
  // accept an empty string.
  if (typed.isEmpty()) return false;
  return rule == SearchRule::Prefix ? text.startsWith(typed, Qt::CaseInsensitive)
                                    : text.contains(typed, Qt::CaseInsensitive);
}

int firstMatchingRow(const QAbstractItemModel& model, const QList<int>& columns,
                     const QString& typed, SearchRule rule) {
  if (typed.isEmpty()) return -1;
  for (int row = 0; row < model.rowCount(); ++row)
    for (int column : columns)
      if (searchMatches(rule, model.data(model.index(row, column)).toString(), typed)) return row;
  return -1;
}

}  // namespace ye::ui
