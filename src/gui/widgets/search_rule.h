#pragma once
// How a search box finds rows as the user types: at the beginning of a text, or anywhere in it.

#include <QList>
#include <QString>

class QAbstractItemModel;

namespace ye::ui {

enum class SearchRule {
  Prefix,    // the text begins with what was typed
  Contains,  // what was typed appears anywhere in the text
};

// Whether `text` matches `typed` by `rule`, ignoring case; an empty `typed` matches nothing.
bool searchMatches(SearchRule rule, const QString& text, const QString& typed);

// The first row (in the model's order) whose text in one of `columns` matches `typed`; -1 when
// none does or `typed` is empty.
int firstMatchingRow(const QAbstractItemModel& model, const QList<int>& columns,
                     const QString& typed, SearchRule rule = SearchRule::Prefix);

}  // namespace ye::ui
