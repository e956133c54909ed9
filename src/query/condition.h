#pragma once
// Employee restrictions as a tree: the user's selection, the exclusion, a named selection, the
// group company. Columns are checked against the declared tables, operators against a fixed
// list, and values are always bound, so nothing a user typed ever becomes SQL text.

#include "base/result.h"
#include "data/database.h"

#include <QDate>
#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

namespace ye::query {

enum class Op { Eq, Ne, Lt, Gt, Le, Ge, Like };

// "=", "<>", "<", ">", "<=", ">=", or "%" (LIKE). Anything else: none.
std::optional<Op> parseOp(const QString& text);
QString opText(Op op);

enum class DatePart { Year, Month, Day };

class Condition {
 public:
  Condition() = default;  // no restriction

  // A column of EMPLOYEE or EMPSERV (or EMP_BNK through the employee's bank rows) compared
  // with a value. The column must be declared in the table.
  static Result<Condition> compare(const QString& table, const QString& column, Op op,
                                   const QVariant& value);
  // The column's year, month or day compared with a whole number.
  static Result<Condition> comparePart(const QString& table, const QString& column, DatePart part,
                                       Op op, int value);
  static Result<Condition> isNull(const QString& table, const QString& column);
  // TABLE.COLUMN between two dates, both inclusive.
  static Result<Condition> between(const QString& table, const QString& column, const QDate& from,
                                   const QDate& to);
  // Employees whose bank row (EMP_BNK) has the column compared with the value, or no value.
  static Result<Condition> bank(const QString& column, std::optional<Op> op, const QVariant& value);

  // TABLE.COLUMN is one of `values` (each in the column's own type, each bound). A blank text
  // column counts as the empty text, so that the negation keeps the rows without a value. No
  // values: none is refused.
  static Result<Condition> in(const QString& table, const QString& column,
                              const QVariantList& values);

  // Every part must hold / any part must hold.
  static Condition all(std::vector<Condition> parts);
  static Condition any(std::vector<Condition> parts);
  Condition negated() const;

  bool isEmpty() const { return !m_node; }

  // The condition to append to a WHERE clause: " and (...)", or "" when empty. Values are
  // added to `params` under names that start with `prefix` (distinct per condition appended
  // to one statement).
  QString appendTo(const data::Dialect& dialect, data::Params& params,
                   const QString& prefix = QStringLiteral("QC")) const;
  // The same text with the values shown in place, for messages; never executed.
  QString display() const;

  struct Node;

 private:
  explicit Condition(std::shared_ptr<const Node> node) : m_node(std::move(node)) {}
  std::shared_ptr<const Node> m_node;

  friend class SequenceBuilder;

 public:
  const Node* node() const { return m_node.get(); }
  static Condition fromNode(std::shared_ptr<const Node> node) { return Condition(std::move(node)); }
};

// Rows of a stored selection in order: optional opening brackets, a condition, closing
// brackets and the connective to the next row. The brackets must balance; the result means
// exactly what the rows read as, with AND binding tighter than OR.
class SequenceBuilder {
 public:
  Status add(int open, Condition leaf, int close, const QString& relation);
  Result<Condition> finish() const;

 private:
  struct Term {
    int open;
    Condition leaf;
    int close;
    QString relation;  // "AND", "OR", "" for the last
  };
  std::vector<Term> m_terms;
};

}  // namespace ye::query
