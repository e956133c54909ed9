#pragma once
// Named employee selections as the query generator and the command line keep them: a header in
// QUERYHD and condition lines in QUERY, whose fields come only from the report-column table's
// employee fields. Saving checks every line against what the tables can hold, so that what is
// stored reads back exactly as it was written; testing builds the condition and runs it.

#include "base/result.h"
#include "data/database.h"
#include "query/condition.h"

#include <QString>

#include <optional>
#include <vector>

namespace ye::query {

namespace query_messages {
inline const QString kReserved = QStringLiteral("reserved code!");
inline const QString kDuplicated = QStringLiteral("Duplicated Query!");
inline const QString kEmptyHeading = QStringLiteral("Invalid empty Heading!");
inline const QString kEmptyName = QStringLiteral("Empty Query Name not allowed !");
inline const QString kInvalidCode = QStringLiteral("Invalid Query Code");
inline const QString kEmptyCode = QStringLiteral("empty code not accept");
inline const QString kInvalidQuery = QStringLiteral("Invalid Query String Found ! ");
inline const QString kSaveQuestion = QStringLiteral("Do you want Save Query ?");
inline const QString kDeleteLine = QStringLiteral("Are you sure to delete this Line ?");
inline const QString kWhatToDo = QStringLiteral("What to do with this query ?");
inline const QString kUseQuery = QStringLiteral("Use Query");
inline const QString kUnchanged = QStringLiteral("Current Query remain unchanged.");
}  // namespace query_messages

// A field a condition line may name: an RTABLE row of EMPLOYEE or EMPSERV numbered above 0.
struct QueryField {
  int no = 0;
  QString heading, field, type;  // type "N", "I", "D" or "A"
};

// The fields in NO2 order.
Result<std::vector<QueryField>> queryFields(const data::Database& db);
const QueryField* fieldByNumber(const std::vector<QueryField>& fields, int no);
// By column name, ignoring case.
const QueryField* fieldByName(const std::vector<QueryField>& fields, const QString& name);

// One condition line as stored. `op` is the stored operator ("%" for Like).
struct QueryLine {
  QString open, close;  // "" or one bracket
  int fieldNo = 0;
  QString description, field, type, op, value, relation;
  // Neither a value nor a field number: the line is dropped when the selection is saved.
  bool blank() const { return fieldNo == 0 && value.trimmed().isEmpty(); }
};

struct QueryHeader {
  QString code, description;
};

// The operators offered: the label shown and the value stored.
struct QueryOperator {
  QString label, stored;
};
const std::vector<QueryOperator>& queryOperators();

Result<std::vector<QueryHeader>> queryHeaders(const data::Database& db);
Result<std::optional<QueryHeader>> findQuery(const data::Database& db, const QString& code);
// The lines of a selection in key order.
Result<std::vector<QueryLine>> queryLines(const data::Database& db, const QString& code);

// A new selection's name: not empty, not one of the codes the program gives a meaning of its own
// ("ALL", "TERM", "CONF", "HIRE"), not one that exists. The failure carries the message alone.
Status checkNewName(const data::Database& db, const QString& code);

// Stores the header and replaces the selection's lines with `lines` (blank ones dropped), in one
// transaction. A new selection's name is checked first; a name or description longer than the
// header holds is refused. Each line's field is taken from the
// field list by its number (a line naming no field keeps none); a line that the tables could not
// hold as it is (two brackets in one place, a value over 40 characters, an operator or relation
// not offered, a field number not in the list) refuses the save with the line named, and
// nothing is stored.
Status saveQuery(data::Database& db, const QueryHeader& header, std::vector<QueryLine> lines,
                 bool isNew);

// Deletes the lines and then the header.
Status deleteQuery(data::Database& db, const QString& code);

// Tests a stored selection as the generator does before using it: drops its blank lines, builds
// the condition and runs it over the user's working set. A selection that cannot be read or run
// fails with kInvalidQuery followed by the reason; a line with a value but no field is one.
// A login that may not change data tests without dropping the blank lines.
Result<Condition> testQuery(data::Database& db, const QString& code, const QString& user,
                            const QString& period, bool dropBlankLines = true);

// The condition of lines not stored yet, with the same checks and messages as testQuery.
Result<Condition> conditionOfLines(const std::vector<QueryLine>& lines, const QString& code);

// A line written as text, for the command line: "[AND|OR] [(] FIELD OP VALUE [)]". OP is one of
// = <> < <= > >= Like (or %); the value is the rest of the text, without a closing bracket at its
// end unless it is written in double quotes. The connective joins the line to the one before
// it and is given back apart.
struct ParsedRule {
  QString connective;  // "AND", "OR" or "" (the first rule)
  QueryLine line;
};
Result<ParsedRule> parseRule(const QString& text, const std::vector<QueryField>& fields);

}  // namespace ye::query
