#pragma once
// What the query generator's value picker offers for a condition line: a calendar for a date
// field, else a list whose chosen row gives the value. Which list follows the line's field.

#include "base/result.h"
#include "data/database.h"
#include "session/year_context.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace ye::session {

struct ValueColumn {
  QString title;
  int widthChars;
};

struct ValueList {
  bool calendar = false;  // a date: the picker is a calendar, the value "DD/MM/YYYY"
  QString title;
  std::vector<ValueColumn> columns;
  std::vector<QStringList> rows;
  int taken = 0;  // the column whose text becomes the value
};

// The list for a line's `type` and `field` (first match: a date; the LIST types; pay groups;
// employees; levy classes; banks; the code fields' CODE categories; names). A field with no list
// gives an empty one without columns.
Result<ValueList> valueListFor(const data::Database& db, const YearContext& context,
                               const QString& type, const QString& field);

}  // namespace ye::session
