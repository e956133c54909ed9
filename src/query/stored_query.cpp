/*
 * Keeps named queries as a QUERYHD header with QUERY lines, and checks that they can be run. A
 * typed rule becomes a line through parseRule, and saveQuery normalises the lines against the
 * field list and replaces the stored set in one transaction. testQuery reads the lines back,
 * builds the condition through the same code that selections use, and lets the database run it.
 * Field number 0 means a line without a field throughout.
 */
#include "query/stored_query.h"

#include "data/dialect.h"
#include "data/table_io.h"
#include "query/selection.h"

#include <algorithm>

namespace ye::query {

namespace m = query_messages;

namespace {

// What the QUERYHD and QUERY columns hold.
constexpr int kNameWidth = 8, kDescriptionWidth = 30, kValueWidth = 40;

// Gives the operator the spelling used for storage: "like" in any case becomes "%". Other text is
// only trimmed, not checked, so callers still have to validate it.
QString normalOp(const QString& op) {
  const QString t = op.trimmed();
  return t.compare(QLatin1String("LIKE"), Qt::CaseInsensitive) == 0 ? QStringLiteral("%") : t;
}

}  // namespace

// "Like" is paired with "%", the form normalOp produces. checkLine accepts only the stored forms
// listed here, so a new operator has to be added to this list before it can be saved.
const std::vector<QueryOperator>& queryOperators() {
  static const std::vector<QueryOperator> ops = {
      {QStringLiteral(">"), QStringLiteral(">")},   {QStringLiteral(">="), QStringLiteral(">=")},
      {QStringLiteral("<"), QStringLiteral("<")},   {QStringLiteral("<="), QStringLiteral("<=")},
      {QStringLiteral("<>"), QStringLiteral("<>")}, {QStringLiteral("="), QStringLiteral("=")},
      {QStringLiteral("Like"), QStringLiteral("%")}};
  return ops;
}

// Numbers of 0 and below are left out, which keeps 0 free for "no field". Field names are put in
// upper case here because fieldByName changes only the name it is asked for.
Result<std::vector<QueryField>> queryFields(const data::Database& db) {
  auto rows =
      db.select(QStringLiteral("SELECT NO2, HEADING, FIELD, TYPE1 FROM RTABLE WHERE DATABASE1 IN "
                               "('EMPLOYEE', 'EMPSERV') AND NO2 > 0 ORDER BY NO2"));
  if (!rows) return rows.error();
  std::vector<QueryField> out;
  out.reserve(rows->size());
  for (const data::Row& r : *rows)
    out.push_back({static_cast<int>(r.integer(u"NO2")), r.text(u"HEADING"),
                   r.text(u"FIELD").trimmed().toUpper(), r.text(u"TYPE1").trimmed().toUpper()});
  return out;
}

// The result points into the caller's vector and is valid only while that vector lives unchanged.
// It is null when no field has the number.
const QueryField* fieldByNumber(const std::vector<QueryField>& fields, int no) {
  for (const QueryField& f : fields)
    if (f.no == no) return &f;
  return nullptr;
}

const QueryField* fieldByName(const std::vector<QueryField>& fields, const QString& name) {
  const QString upper = name.trimmed().toUpper();
  for (const QueryField& f : fields)
    if (f.field == upper) return &f;
  return nullptr;
}

Result<std::vector<QueryHeader>> queryHeaders(const data::Database& db) {
  auto rows = db.select(QStringLiteral("SELECT CODE, DESCRIPTION FROM QUERYHD ORDER BY CODE"));
  if (!rows) return rows.error();
  std::vector<QueryHeader> out;
  for (const data::Row& r : *rows) out.push_back({r.text(u"CODE"), r.text(u"DESCRIPTION")});
  return out;
}

// There are two levels of result: an error when the read fails, and a successful but empty
// optional when no such query exists. Callers must check both, as checkNewName does.
Result<std::optional<QueryHeader>> findQuery(const data::Database& db, const QString& code) {
  auto row =
      db.selectOne(QStringLiteral("SELECT CODE, DESCRIPTION FROM QUERYHD WHERE CODE = :CODE"),
                   {{QStringLiteral("CODE"), code.trimmed()}});
  if (!row) return row.error();
  if (!*row) return std::optional<QueryHeader>();
  return std::optional<QueryHeader>(
      QueryHeader{(*row)->text(u"CODE"), (*row)->text(u"DESCRIPTION")});
}

// The description and the value come back as stored; the other texts are trimmed.
Result<std::vector<QueryLine>> queryLines(const data::Database& db, const QString& code) {
  auto rows = db.select(
      QStringLiteral("SELECT STATUS, FIELDNO, DESCRIPTION, OP, %1, STATUS2, RELATION, TYPE, FIELD "
                     "FROM QUERY WHERE CODE = :CODE ORDER BY CODE, ID")
          .arg(data::Dialect::quote("VALUE")),
      {{QStringLiteral("CODE"), code.trimmed()}});
  if (!rows) return rows.error();
  std::vector<QueryLine> out;
  for (const data::Row& r : *rows)
    out.push_back({r.text(u"STATUS").trimmed(), r.text(u"STATUS2").trimmed(),
                   static_cast<int>(r.integer(u"FIELDNO")), r.text(u"DESCRIPTION"),
                   r.text(u"FIELD").trimmed(), r.text(u"TYPE").trimmed(), r.text(u"OP").trimmed(),
                   r.text(u"VALUE"), r.text(u"RELATION").trimmed()});
  return out;
}

Status checkNewName(const data::Database& db, const QString& code) {
  const QString name = code.trimmed();
  if (name.isEmpty()) return fail(m::kEmptyHeading);
  // buildSelection answers TERM, CONF and HIRE from the pay-group dates without looking at QUERY,
  // so lines saved under those names would never be used. The comparison ignores case.
  static const QStringList reserved = {QStringLiteral("ALL"), QStringLiteral("TERM"),
                                       QStringLiteral("CONF"), QStringLiteral("HIRE")};
  if (reserved.contains(name.toUpper())) return fail(m::kReserved);
  auto found = findQuery(db, name);
  if (!found) return found.error();
  if (*found) return fail(m::kDuplicated);
  return {};
}

namespace {

// The line as it will be stored, or why it cannot be.
Status checkLine(QueryLine& line, const std::vector<QueryField>& fields) {
  // Changes the line in place, and the changed line is what gets stored. One bracket per side is
  // the limit here, although conditionOfRows accepts more and parseRule collects as many as are
  // typed.
  line.open = line.open.trimmed();
  line.close = line.close.trimmed();
  if (!line.open.isEmpty() && line.open != QLatin1String("("))
    return fail(QStringLiteral("\"%1\": a line opens at most one bracket.").arg(line.open));
  if (!line.close.isEmpty() && line.close != QLatin1String(")"))
    return fail(QStringLiteral("\"%1\": a line closes at most one bracket.").arg(line.close));
  // The number alone decides the field. Name, type and heading are overwritten from the field
  // list, so stale texts from the caller cannot disagree with it; with number 0 they are cleared.
  if (line.fieldNo != 0) {
    const QueryField* f = fieldByNumber(fields, line.fieldNo);
    if (!f) return fail(QStringLiteral("There is no field number %1.").arg(line.fieldNo));
    line.field = f->field;
    line.type = f->type;
    line.description = f->heading;
  } else {
    line.field.clear();
    line.type.clear();
    line.description.clear();
  }
  line.op = normalOp(line.op);
  // An empty operator passes, so a line holding only a bracket can be stored. If the line has a
  // field, conditionOfRow refuses it later.
  if (!line.op.isEmpty()) {
    const auto& ops = queryOperators();
    if (std::none_of(ops.begin(), ops.end(),
                     [&](const QueryOperator& o) { return o.stored == line.op; }))
      return fail(QStringLiteral("\"%1\" is not an operator.").arg(line.op));
  }
  // Trimmed before measuring, so outer spaces do not count: 40 characters pass and 41 are refused.
  line.value = line.value.trimmed();
  if (line.value.size() > kValueWidth)
    return fail(QStringLiteral("The value \"%1\" is longer than %2 characters.")
                    .arg(line.value)
                    .arg(kValueWidth));
  line.relation = line.relation.trimmed().toUpper();
  if (!line.relation.isEmpty() && line.relation != QLatin1String("AND") &&
      line.relation != QLatin1String("OR"))
    return fail(QStringLiteral("\"%1\" is not a relation (AND or OR).").arg(line.relation));
  return {};
}

}  // namespace

Status saveQuery(data::Database& db, const QueryHeader& header, std::vector<QueryLine> lines,
                 bool isNew) {
  const QString code = header.code.trimmed();
  if (code.isEmpty()) return fail(m::kEmptyName);
  // Cut to the column, a longer name would land on the selection named by its first characters.
  if (code.size() > kNameWidth)
    return fail(
        QStringLiteral("The name \"%1\" is longer than %2 characters.").arg(code).arg(kNameWidth));
  if (header.description.trimmed().size() > kDescriptionWidth)
    return fail(QStringLiteral("The description \"%1\" is longer than %2 characters.")
                    .arg(header.description.trimmed())
                    .arg(kDescriptionWidth));
  // The duplicate and reserved-name checks apply to new queries only; otherwise saving an existing
  // query under its own name would be refused.
  if (isNew)
    if (Status s = checkNewName(db, code); !s) return s;
  auto fields = queryFields(db);
  if (!fields) return fields.error();
  // Every line is checked before the transaction begins, so a refused line leaves the stored query
  // untouched. Blank lines are dropped but still counted, which keeps the message's line number
  // equal to the caller's.
  std::vector<QueryLine> kept;
  int n = 0;
  for (QueryLine& line : lines) {
    ++n;
    if (line.blank()) continue;
    if (Status s = checkLine(line, *fields); !s)
      return fail(QStringLiteral("Line %1: %2").arg(n).arg(s.message()));
    kept.push_back(std::move(line));
  }

  // From here on each failure returns without reaching commit, so the header and its lines must
  // succeed together.
  data::Transaction tx(db);
  if (Status s = tx.begin(); !s) return s;
  if (Status s = data::upsertRow(db, QStringLiteral("QUERYHD"), {{QStringLiteral("CODE"), code}},
                                 {{QStringLiteral("DESCRIPTION"), header.description.trimmed()}});
      !s)
    return s;
  // The old lines are removed and the whole set is written again, so lines that were deleted or
  // moved need no matching with stored rows.
  if (auto d = db.exec(QStringLiteral("DELETE FROM QUERY WHERE CODE = :CODE"),
                       {{QStringLiteral("CODE"), code}});
      !d)
    return d.error();
  // Rows are inserted in line order and no ID is set here, while the readers sort by ID.
  for (const QueryLine& l : kept) {
    QVariantMap row{{QStringLiteral("CODE"), code},
                    {QStringLiteral("STATUS"), l.open},
                    {QStringLiteral("DESCRIPTION"), l.description},
                    {QStringLiteral("OP"), l.op},
                    {QStringLiteral("VALUE"), l.value},
                    {QStringLiteral("STATUS2"), l.close},
                    {QStringLiteral("RELATION"), l.relation},
                    {QStringLiteral("TYPE"), l.type},
                    {QStringLiteral("FIELD"), l.field}};
    // A line without a field leaves FIELDNO out of the insert instead of writing 0. The clean-up
    // in testQuery therefore treats null and 0 alike.
    if (l.fieldNo != 0) row.insert(QStringLiteral("FIELDNO"), l.fieldNo);
    if (Status s = data::insertRow(db, QStringLiteral("QUERY"), row); !s) return s;
  }
  return tx.commit();
}

Status deleteQuery(data::Database& db, const QString& code) {
  // Lines and header go in one transaction, so a failure between the two deletes is not committed
  // as a header without lines.
  data::Transaction tx(db);
  if (Status s = tx.begin(); !s) return s;
  const data::Params key{{QStringLiteral("CODE"), code.trimmed()}};
  if (auto d = db.exec(QStringLiteral("DELETE FROM QUERY WHERE CODE = :CODE"), key); !d)
    return d.error();
  if (auto d = db.exec(QStringLiteral("DELETE FROM QUERYHD WHERE CODE = :CODE"), key); !d)
    return d.error();
  return tx.commit();
}

Result<Condition> conditionOfLines(const std::vector<QueryLine>& lines, const QString& code) {
  std::vector<SelectionRow> rows;
  int n = 0;
  for (const QueryLine& l : lines) {
    ++n;
    // conditionOfRows skips rows without a field, so a value with no field would silently drop out
    // of the selection. It is refused here instead; lines with neither are passed on and skipped
    // there.
    if (l.field.trimmed().isEmpty() && !l.value.trimmed().isEmpty())
      return fail(m::kInvalidQuery +
                  QStringLiteral("Selection %1, row %2: a field is needed for the value \"%3\"")
                      .arg(code.trimmed())
                      .arg(n)
                      .arg(l.value.trimmed()));
    // The members are filled by position and are all texts, so a swapped pair would still compile.
    // The order must follow SelectionRow: opening bracket, field, operator, value, closing
    // bracket, relation, type.
    rows.push_back({l.open, l.field, l.op, l.value, l.close, l.relation, l.type});
  }
  auto condition = conditionOfRows(rows, QStringLiteral("Selection %1").arg(code.trimmed()));
  if (!condition) return fail(m::kInvalidQuery + condition.message());
  return condition;
}

Result<Condition> testQuery(data::Database& db, const QString& code, const QString& user,
                            const QString& period, bool dropBlankLines) {
  const data::Params key{{QStringLiteral("CODE"), code.trimmed()}};
  // This changes the stored query before anything is tested, outside any transaction opened here.
  // A line with only a bracket or relation also counts as blank and is deleted.
  if (dropBlankLines) {
    auto d = db.exec(QStringLiteral("DELETE FROM QUERY WHERE CODE = :CODE AND COALESCE(TRIM(%1), "
                                    "'') = '' AND COALESCE(FIELDNO, 0) = 0")
                         .arg(data::Dialect::quote("VALUE")),
                     key);
    if (!d) return d.error();
  }
  auto lines = queryLines(db, code);
  if (!lines) return lines.error();
  // Run only for its refusals, and its condition is discarded: buildSelection would skip a value
  // without a field and report nothing.
  if (auto read = conditionOfLines(*lines, code); !read) return read.error();
  auto condition = buildSelection(db, SelectionTable::Query, code, period);
  if (!condition) return fail(m::kInvalidQuery + condition.message());
  data::Params params{{QStringLiteral("USERID"), user}};
  // appendTo yields either nothing or text starting with " and", so it must follow an existing
  // WHERE condition. It also adds its values to params, under names starting with QC that do not
  // clash with USERID, and so has to run before the select.
  const QString sql =
      QStringLiteral(
          "SELECT COUNT(*) FROM EMPLOYEE, EMPSERV WHERE EMPLOYEE.EMP_NO = EMPSERV.EMP_NO AND "
          "EMPSERV.USERID = :USERID") +
      condition->appendTo(db.dialect(), params);
  // The count is ignored. The query passes if the database can run the statement, even when no
  // employee matches.
  if (auto run = db.selectOne(sql, params); !run) return fail(m::kInvalidQuery + run.message());
  return condition;
}

// Reads a rule from left to right, cutting each part off rest. "and (AGE >= 30)" gives connective
// AND, one opening bracket, field AGE, operator ">=", value 30 and one closing bracket. The
// connective is returned beside the line, whose own relation stays unset.
Result<ParsedRule> parseRule(const QString& text, const std::vector<QueryField>& fields) {
  ParsedRule out;
  QString rest = text.trimmed();
  auto bad = [&](const QString& why) {
    return fail(QStringLiteral("Rule \"%1\": %2").arg(text.trimmed(), why));
  };
  for (const char* word : {"AND", "OR"}) {
    const QLatin1String w(word);
    // The word must be followed by a space, a bracket or the end, so a field name that merely
    // begins with OR or AND is not split.
    if (rest.startsWith(w, Qt::CaseInsensitive) &&
        (rest.size() == w.size() || rest.at(w.size()).isSpace() ||
         rest.at(w.size()) == QLatin1Char('('))) {
      out.connective = QString(w);
      rest = rest.mid(w.size()).trimmed();
      break;
    }
  }
  while (rest.startsWith(QLatin1Char('('))) {
    out.line.open += QLatin1Char('(');
    rest = rest.mid(1).trimmed();
  }
  qsizetype i = 0;
  // The name ends at a space or at an operator character, so "AGE>=30" needs no spaces.
  while (i < rest.size() && !rest.at(i).isSpace() && !QStringLiteral("<>=%").contains(rest.at(i)))
    ++i;
  const QString name = rest.left(i);
  rest = rest.mid(i).trimmed();
  if (name.isEmpty()) return bad(QStringLiteral("a field is needed"));
  const QueryField* field = fieldByName(fields, name);
  if (!field) return bad(QStringLiteral("%1 is not a field of the field list").arg(name));

  QString op;
  // Two-character operators come first; with ">" ahead of ">=", the text ">=30" would give the
  // value "=30".
  for (const char* o : {">=", "<=", "<>", "=", "<", ">", "%"})
    if (rest.startsWith(QLatin1String(o))) {
      op = QLatin1String(o);
      break;
    }
  // The word is kept as LIKE until the end because its length is used to cut it from rest; "%"
  // would remove only one character.
  if (op.isEmpty() && rest.startsWith(QLatin1String("LIKE"), Qt::CaseInsensitive) &&
      (rest.size() == 4 || rest.at(4).isSpace()))
    op = QStringLiteral("LIKE");
  if (op.isEmpty()) return bad(QStringLiteral("an operator (= <> < <= > >= Like) is needed"));
  rest = rest.mid(op.size()).trimmed();

  QString value;
  if (rest.startsWith(QLatin1Char('"'))) {
    // The next quote ends the value, with no way to escape one inside it. Brackets between the
    // quotes stay part of the value.
    const qsizetype end = rest.indexOf(QLatin1Char('"'), 1);
    if (end < 0) return bad(QStringLiteral("the value's closing quote is missing"));
    value = rest.mid(1, end - 1);
    rest = rest.mid(end + 1).trimmed();
    for (QChar c : rest)
      if (c != QLatin1Char(')') && !c.isSpace())
        return bad(QStringLiteral("only closing brackets may follow the quoted value"));
    for (QChar c : rest)
      if (c == QLatin1Char(')')) out.line.close += c;
  } else {
    // Without quotes, trailing closing brackets count as the line's own: SALES (HK) gives the
    // value "SALES (HK" and one closing bracket. A value that ends in a bracket must be quoted.
    while (rest.endsWith(QLatin1Char(')'))) {
      out.line.close += QLatin1Char(')');
      rest.chop(1);
      rest = rest.trimmed();
    }
    value = rest;
  }
  // The name and type come from the field list, not from the typed text. The value may be empty,
  // as in "AGE =", which is not refused here.
  out.line.fieldNo = field->no;
  out.line.field = field->field;
  out.line.type = field->type;
  out.line.description = field->heading;
  out.line.op = normalOp(op);
  out.line.value = value;
  return out;
}

}  // namespace ye::query
