#pragma once
// The ad hoc query: one field, any number of its values picked from a list, and the condition
// that the field is (or is not) one of them. The field's column comes from a fixed list and the
// values are bound, so nothing picked becomes SQL text.

#include "base/result.h"
#include "data/database.h"
#include "query/condition.h"

#include <QString>

#include <vector>

namespace ye::query {

struct AdhocField {
  enum class Source { Employees, Names, Category, Levy, PayType };
  QString caption;  // as offered, blanks included ("Company ")
  Source source;
  QString category;  // Source::Category: the CODE category
  QString table, column;
  QString code1Title, code2Title;
  // The value a marked row gives the condition: its second value (the number of a name) or its
  // first.
  bool takesCode2 = false;
};

// The choices of "Query Field", in the order offered ("Employee#" first).
const std::vector<AdhocField>& adhocFields();
// By caption (blanks and case ignored) or by the condition's column name; null when none.
const AdhocField* findAdhocField(const QString& name);

struct AdhocValue {
  QString code1, code2;
  QString taken(const AdhocField& field) const { return field.takesCode2 ? code2 : code1; }
};

// The value list of a field. The employee lists cover every employee paid in or after the year,
// not only the user's working set.
Result<std::vector<AdhocValue>> adhocValues(const data::Database& db, const AdhocField& field,
                                            int year);

// The field is one of `values` (the values taken, in the order marked), or with `exclude` is not
// one of them; an employee without a value for the field is not one of them. No values: none.
Result<Condition> adhocCondition(const AdhocField& field, const QStringList& values, bool exclude);

}  // namespace ye::query
