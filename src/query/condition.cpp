/*
 * Builds employee conditions as small trees and renders them as SQL with bound parameters or as
 * readable text. The factories check the table and column against the schema and convert the
 * values, so a rendered tree holds only declared names. An empty condition has no node and means
 * no restriction; grouping drops it, and rendering it yields nothing. SequenceBuilder collects
 * rows with their own brackets and connectives, and checks the brackets only when it finishes.
 */
#include "query/condition.h"

#include "base/text.h"
#include "data/dialect.h"
#include "data/schema.h"
#include "data/table_io.h"

namespace ye::query {

using data::ColType;
using data::Dialect;

// Returns nothing for an unknown sign such as "!=", which leaves the error to the caller. "%" is
// another way to write LIKE.
std::optional<Op> parseOp(const QString& text) {
  const QString t = text.trimmed();
  if (t == QLatin1String("=")) return Op::Eq;
  if (t == QLatin1String("<>")) return Op::Ne;
  if (t == QLatin1String("<")) return Op::Lt;
  if (t == QLatin1String(">")) return Op::Gt;
  if (t == QLatin1String("<=")) return Op::Le;
  if (t == QLatin1String(">=")) return Op::Ge;
  if (t == QLatin1String("%") || t.compare(QLatin1String("LIKE"), Qt::CaseInsensitive) == 0)
    return Op::Like;
  return std::nullopt;
}

QString opText(Op op) {
  switch (op) {
    case Op::Eq:
      return QStringLiteral("=");
    case Op::Ne:
      return QStringLiteral("<>");
    case Op::Lt:
      return QStringLiteral("<");
    case Op::Gt:
      return QStringLiteral(">");
    case Op::Le:
      return QStringLiteral("<=");
    case Op::Ge:
      return QStringLiteral(">=");
    case Op::Like:
      return QStringLiteral("LIKE");
  }
  return {};
}

// One struct serves all kinds, and `kind` tells which fields count. A Not node has exactly one
// part, and groups made by all() and any() have at least two.
struct Condition::Node {
  enum class Kind { Compare, Part, IsNull, Between, In, Bank, All, Any, Not, Sequence };
  Kind kind;
  // Leaves
  QString table, column;  // upper case, as declared
  // Set for text and memo columns; rendering then treats NULL as empty text.
  bool textColumn = false;
  Op op = Op::Eq;
  // Only Bank nodes read this: false asks for a blank column instead of a comparison.
  bool hasOp = true;
  DatePart part = DatePart::Year;
  // `value2` is the upper end of a Between.
  QVariant value, value2;
  QVariantList values;  // In
  // Groups
  std::vector<Condition> parts;
  // Sequences: per part, brackets and the connective that follows
  std::vector<int> open, close;
  // Runs parallel to `parts`, as do `open` and `close`. The last entry is stored but never
  // rendered.
  std::vector<QString> relations;
};

namespace {

// Walks a tree and writes its text. With a dialect, `params` must be set as well, since each value
// is added there and only its placeholder goes into the SQL.
struct Renderer {
  const Dialect* dialect;  // null: display with literal values
  data::Params* params;
  QString prefix;

  QString column(const Condition::Node& n) const {
    return Dialect::quote(n.table) + QLatin1Char('.') + Dialect::quote(n.column);
  }

  QString value(const QVariant& v) const {
    if (!dialect) {
      if (v.typeId() == QMetaType::QDate)
        return QLatin1Char('\'') + v.toDate().toString(Qt::ISODate) + QLatin1Char('\'');
      if (v.typeId() == QMetaType::QString) {
        // Quotes are doubled as in SQL, so O'Neil shows as 'O''Neil'.
        QString s = v.toString();
        s.replace(QLatin1Char('\''), QLatin1String("''"));
        return QLatin1Char('\'') + s + QLatin1Char('\'');
      }
      return v.toString();
    }
    // Counting starts after the parameters already present and skips names in use. With one
    // parameter there and the prefix C, the first name tried is C2; if that is taken, C3 follows.
    // The caller's own parameters are thus never overwritten.
    int n = static_cast<int>(params->size());
    QString name;
    do {
      name = prefix + QString::number(++n);
    } while (params->contains(name));
    params->insert(name, v);
    return QLatin1Char(':') + name;
  }

  QString part(DatePart p, const QString& col) const {
    const char code = p == DatePart::Year ? 'Y' : p == DatePart::Month ? 'M' : 'D';
    static const Dialect shown(data::Engine::Postgres);  // messages read as standard SQL
    return (dialect ? *dialect : shown).datePart(code, col);
  }

  QString render(const Condition::Node& n) const;
};

QString Renderer::render(const Condition::Node& n) const {
  using K = Condition::Node::Kind;
  switch (n.kind) {
    // One arg() call fills all the places at once, so a "%1" inside a displayed value is not taken
    // for a place to fill.
    case K::Compare:
      // Text compares as stored blank-or-NULL alike, so that "<> 'T'" keeps rows without a value.
      return QStringLiteral("%1 %2 %3")
          .arg(n.textColumn ? QStringLiteral("COALESCE(%1, '')").arg(column(n)) : column(n),
               opText(n.op), value(n.value));
    case K::Part:
      return QStringLiteral("%1 %2 %3").arg(part(n.part, column(n)), opText(n.op), value(n.value));
    case K::IsNull:
      // Blank text is stored as the empty text; older rows may still hold NULL.
      return n.textColumn ? QStringLiteral("COALESCE(%1, '') = ''").arg(column(n))
                          : QStringLiteral("%1 IS NULL").arg(column(n));
    // Both ends are included. The two values may be numbered in either order, as C++ does not fix
    // the order in which arguments are evaluated, but each placeholder is bound to its own value.
    case K::Between:
      return QStringLiteral("(%1 >= %2 AND %1 <= %3)")
          .arg(column(n), value(n.value), value(n.value2));
    case K::In: {
      QStringList marks;
      for (const QVariant& v : n.values) marks << value(v);
      return QStringLiteral("%1 IN (%2)")
          .arg(n.textColumn ? QStringLiteral("COALESCE(%1, '')").arg(column(n)) : column(n),
               marks.join(QStringLiteral(", ")));
    }
    // The test runs in a subquery over EMP_BNK, so the outer statement needs only EMPLOYEE, and an
    // employee with several bank rows is not repeated. One matching row is enough. An employee
    // with no bank row at all fails even the blank test, since the subquery never lists that
    // number.
    case K::Bank: {
      const QString col =
          Dialect::quote(QStringLiteral("EMP_BNK")) + QLatin1Char('.') + Dialect::quote(n.column);
      const QString test = n.hasOp
                               ? QStringLiteral("%1 %2 %3").arg(col, opText(n.op), value(n.value))
                               : QStringLiteral("COALESCE(%1, '') = ''").arg(col);
      return QStringLiteral("%1 IN (SELECT %2 FROM %3 WHERE %4)")
          .arg(Dialect::quote(QStringLiteral("EMPLOYEE")) + QStringLiteral(".") +
                   Dialect::quote(QStringLiteral("EMP_NO")),
               Dialect::quote(QStringLiteral("EMP_NO")), Dialect::quote(QStringLiteral("EMP_BNK")),
               test);
    }
    case K::All:
    case K::Any: {
      QStringList parts;
      // Each part gets its own brackets, so an OR group inside an AND group keeps its meaning.
      for (const Condition& c : n.parts)
        if (!c.isEmpty()) parts << QLatin1Char('(') + render(*c.node()) + QLatin1Char(')');
      return parts.join(n.kind == K::All ? QLatin1String(" AND ") : QLatin1String(" OR "));
    }
    case K::Not:
      return QStringLiteral("NOT (%1)").arg(render(*n.parts.front().node()));
    // Adds only the brackets the rows carry, so SQL's precedence applies. The rows A OR, B AND, C
    // read as A OR (B AND C); opening one bracket at A and closing it at B gives (A OR B) AND C.
    case K::Sequence: {
      QString out;
      for (size_t i = 0; i < n.parts.size(); ++i) {
        out += QString(n.open[i], QLatin1Char('('));
        out += render(*n.parts[i].node());
        out += QString(n.close[i], QLatin1Char(')'));
        if (i + 1 < n.parts.size()) out += QLatin1Char(' ') + n.relations[i] + QLatin1Char(' ');
      }
      return out;
    }
  }
  return {};
}

// The gate for every name that reaches the SQL: three tables are allowed, and the column must be
// declared in the schema. Callers take the column name from the returned declaration, not from the
// text they were given.
Result<const data::Column*> checkedColumn(const QString& table, const QString& column) {
  const QString t = table.trimmed().toUpper();
  if (t != QLatin1String("EMPLOYEE") && t != QLatin1String("EMPSERV") &&
      t != QLatin1String("EMP_BNK"))
    return fail(QStringLiteral("Employee conditions cannot name the table %1.").arg(table));
  auto decl = data::requireTable(t);
  if (!decl) return decl.error();
  const data::Column* c = data::findColumn(**decl, column.trimmed().toUpper().toStdString());
  if (!c) return fail(QStringLiteral("The table %1 has no column %2.").arg(t, column.trimmed()));
  return c;
}

// The value in the column's own type (a date for a date column, a number for a number column).
// A text is compared whole: cut to the column's width it would match stored values it does not
// name ('SALESMANAGER' would select 'SALESMAN').
Result<QVariant> typedValue(const data::Column& c, const QVariant& value) {
  if ((c.type == ColType::Text || c.type == ColType::Memo) && value.typeId() == QMetaType::QString)
    return data::textValue(trimTrailingBlanks(value.toString()));
  // The conversion's own message is put behind the column name, so the user sees which field was
  // refused.
  auto v = data::toStorage(c, value);
  if (!v) return fail(QStringLiteral("%1: %2").arg(QString::fromUtf8(c.name), v.message()));
  return v;
}

}  // namespace

Result<Condition> Condition::compare(const QString& table, const QString& column, Op op,
                                     const QVariant& value) {
  auto c = checkedColumn(table, column);
  if (!c) return c.error();
  const bool text = (*c)->type == ColType::Text || (*c)->type == ColType::Memo;
  // Checked before the value is converted, because a pattern is not a value of the column's type.
  if (op == Op::Like && !text)
    return fail(QStringLiteral("LIKE needs a text column; %1 is not one.").arg(column));
  QVariant v;
  if (op == Op::Like) {
    // The pattern is kept as typed, trailing blanks included, since each character in it can
    // matter.
    v = value.toString();
  } else {
    auto typed = typedValue(**c, value);
    if (!typed) return typed.error();
    v = *typed;
    // A comparison with NULL is never true in SQL, so it is refused here; isNull() builds the test
    // for a missing value.
    if (v.isNull()) return fail(QStringLiteral("%1: a value is needed.").arg(column));
  }
  auto node = std::make_shared<Node>();
  node->kind = Node::Kind::Compare;
  node->table = table.trimmed().toUpper();
  node->column = QString::fromUtf8((*c)->name);
  node->textColumn = text;
  node->op = op;
  node->value = v;
  return Condition(node);
}

Result<Condition> Condition::comparePart(const QString& table, const QString& column, DatePart part,
                                         Op op, int value) {
  auto c = checkedColumn(table, column);
  if (!c) return c.error();
  if ((*c)->type != ColType::Date)
    return fail(QStringLiteral("%1 is not a date column.").arg(column));
  // The part is compared as a whole number, for which a pattern has no meaning.
  if (op == Op::Like) return fail(QStringLiteral("LIKE cannot compare a part of a date."));
  auto node = std::make_shared<Node>();
  node->kind = Node::Kind::Part;
  node->table = table.trimmed().toUpper();
  node->column = QString::fromUtf8((*c)->name);
  node->part = part;
  node->op = op;
  node->value = value;
  return Condition(node);
}

Result<Condition> Condition::isNull(const QString& table, const QString& column) {
  auto c = checkedColumn(table, column);
  if (!c) return c.error();
  auto node = std::make_shared<Node>();
  node->kind = Node::Kind::IsNull;
  node->table = table.trimmed().toUpper();
  node->column = QString::fromUtf8((*c)->name);
  node->textColumn = (*c)->type == ColType::Text || (*c)->type == ColType::Memo;
  return Condition(node);
}

Result<Condition> Condition::between(const QString& table, const QString& column, const QDate& from,
                                     const QDate& to) {
  auto c = checkedColumn(table, column);
  if (!c) return c.error();
  if ((*c)->type != ColType::Date)
    return fail(QStringLiteral("%1 is not a date column.").arg(column));
  auto node = std::make_shared<Node>();
  node->kind = Node::Kind::Between;
  node->table = table.trimmed().toUpper();
  node->column = QString::fromUtf8((*c)->name);
  // The dates are kept in the order given; if `from` is later than `to`, no row can match.
  node->value = from;
  node->value2 = to;
  return Condition(node);
}

Result<Condition> Condition::in(const QString& table, const QString& column,
                                const QVariantList& values) {
  auto c = checkedColumn(table, column);
  if (!c) return c.error();
  // IN with an empty list is not valid SQL, so a caller with nothing picked has to handle that
  // before, as adhocCondition() does.
  if (values.isEmpty()) return fail(QStringLiteral("%1: no value is given.").arg(column));
  auto node = std::make_shared<Node>();
  node->kind = Node::Kind::In;
  node->table = table.trimmed().toUpper();
  node->column = QString::fromUtf8((*c)->name);
  node->textColumn = (*c)->type == ColType::Text || (*c)->type == ColType::Memo;
  for (const QVariant& v : values) {
    // Each value is checked as in compare(), and the first bad one fails the whole condition, so a
    // list is never silently shortened.
    auto typed = typedValue(**c, v);
    if (!typed) return typed.error();
    if (typed->isNull())
      return fail(QStringLiteral("%1: \"%2\" is not a value.").arg(column, v.toString()));
    node->values << *typed;
  }
  return Condition(node);
}

// Without an operator the condition asks for a blank column and `value` is ignored. With one, the
// value is compared as text.
Result<Condition> Condition::bank(const QString& column, std::optional<Op> op,
                                  const QVariant& value) {
  auto c = checkedColumn(QStringLiteral("EMP_BNK"), column);
  if (!c) return c.error();
  auto node = std::make_shared<Node>();
  node->kind = Node::Kind::Bank;
  node->table = QStringLiteral("EMP_BNK");
  node->column = QString::fromUtf8((*c)->name);
  node->hasOp = op.has_value();
  if (op) {
    node->op = *op;
    node->value = value.toString();
  }
  return Condition(node);
}

namespace {

// Reduces a group to its simplest form: nothing left gives an empty condition, and a single part
// is returned without a node around it. An any() over only empty parts therefore restricts
// nothing, rather than matching nobody.
Condition group(std::vector<Condition> parts, Condition::Node::Kind kind) {
  std::vector<Condition> kept;
  for (auto& p : parts)
    if (!p.isEmpty()) kept.push_back(std::move(p));
  if (kept.empty()) return Condition();
  if (kept.size() == 1) return kept.front();
  auto node = std::make_shared<Condition::Node>();
  node->kind = kind;
  node->parts = std::move(kept);
  return Condition::fromNode(node);
}

}  // namespace

Condition Condition::all(std::vector<Condition> parts) {
  return group(std::move(parts), Node::Kind::All);
}

Condition Condition::any(std::vector<Condition> parts) {
  return group(std::move(parts), Node::Kind::Any);
}

Condition Condition::negated() const {
  // The opposite of no restriction is still no restriction here, not a condition that matches
  // nobody.
  if (isEmpty()) return *this;
  auto node = std::make_shared<Node>();
  node->kind = Node::Kind::Not;
  node->parts = {*this};
  return Condition(node);
}

// The text begins with AND, so the statement it is added to must already have a WHERE condition.
// The outer brackets keep an OR inside from reaching that condition. The values go into `params`,
// which must be bound together with the text.
QString Condition::appendTo(const data::Dialect& dialect, data::Params& params,
                            const QString& prefix) const {
  if (isEmpty()) return {};
  Renderer r{&dialect, &params, prefix};
  return QStringLiteral(" AND (") + r.render(*node()) + QLatin1Char(')');
}

QString Condition::display() const {
  if (isEmpty()) return {};
  // Without a dialect the values are written as literals and no parameters are needed.
  Renderer r{nullptr, nullptr, {}};
  return QStringLiteral(" and (") + r.render(*node()) + QLatin1Char(')');
}

// Checks one row by itself and stores its connective in upper case, ready for rendering. A
// rejected row is not added. Whether the brackets balance can only be told in finish().
Status SequenceBuilder::add(int open, Condition leaf, int close, const QString& relation) {
  if (open < 0 || close < 0) return fail(QStringLiteral("Brackets cannot be negative."));
  if (leaf.isEmpty()) return fail(QStringLiteral("A selection row needs a condition."));
  const QString rel = relation.trimmed().toUpper();
  if (!rel.isEmpty() && rel != QLatin1String("AND") && rel != QLatin1String("OR"))
    return fail(QStringLiteral("\"%1\" is not a connective (AND or OR).").arg(relation.trimmed()));
  m_terms.push_back({open, std::move(leaf), close, rel});
  return {};
}

Result<Condition> SequenceBuilder::finish() const {
  int depth = 0;
  for (const Term& t : m_terms) {
    depth += t.open;
    depth -= t.close;
    // Tested after every row, not just at the end: one row that closes a bracket and a later one
    // that opens it sum to 0, yet the depth is -1 after the first.
    if (depth < 0) return fail(QStringLiteral("A closing bracket has no opening bracket."));
  }
  if (depth != 0) return fail(QStringLiteral("An opening bracket is not closed."));
  // No rows give an empty condition, so a selection left blank restricts nothing.
  if (m_terms.empty()) return Condition();
  auto node = std::make_shared<Condition::Node>();
  node->kind = Condition::Node::Kind::Sequence;
  for (size_t i = 0; i < m_terms.size(); ++i) {
    node->parts.push_back(m_terms[i].leaf);
    node->open.push_back(m_terms[i].open);
    node->close.push_back(m_terms[i].close);
    // A blank connective between two rows reads as AND; the last row's connective has
    // nothing to join and is dropped.
    node->relations.push_back(m_terms[i].relation.isEmpty() ? QStringLiteral("AND")
                                                            : m_terms[i].relation);
  }
  return Condition(node);
}

}  // namespace ye::query
