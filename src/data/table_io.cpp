/*
 * Moves values between the form callers or import lines give, the stored form of a declared column
 * and export text, and writes rows by SQL built from the schema. importedValue refuses what does
 * not fit and then hands on to toStorage, which parses strings through fromString. Single rows go
 * through TableWriter or updateRows with named marks; many rows go through a RowBatch, wrapped by
 * an update, a delete or an insert that supplies the SQL around the batch's rows. A batch keeps
 * its rows in memory until it is full or flushed, so a caller that ends without flush leaves the
 * last rows unsent.
 */
#include "data/table_io.h"

#include "base/dates.h"
#include "base/site.h"
#include "base/text.h"

#include <QLocale>
#include <QRegularExpression>
#include <QTime>
#include <utility>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace ye::data {

namespace {

// Cuts first and trims after, so that a blank left at the cut goes too: "AB CD" with width 3
// becomes "AB " and then "AB". A width of 0 or less means no limit. qMin keeps first() within the
// string, as it must not be asked for more than there is.
QString cutText(const QString& s, int width) {
  return trimTrailingBlanks(width > 0 ? QStringView(s).first(qMin(s.size(), qsizetype(width)))
                                      : QStringView(s));
}

Result<QVariant> parseNumber(const Column& c, const QString& s) {
  static const QRegularExpression decimal(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)$"));
  static const QRegularExpression integer(QStringLiteral("^[+-]?\\d+$"));
  const bool whole =
      c.type == ColType::Integer || c.type == ColType::Short || c.type == ColType::AutoInc;
  if (whole) {
    if (!integer.match(s).hasMatch())
      return fail(QStringLiteral("the value is not a whole number"));
    bool ok = false;
    const qlonglong v = s.toLongLong(&ok);
    // The lower bound is -limit - 1, as two's complement reaches one further down: a Short takes
    // -32768 to 32767. The ok flag catches digits that overflow even 64 bits.
    const qlonglong limit = c.type == ColType::Short ? std::numeric_limits<qint16>::max()
                                                     : std::numeric_limits<qint32>::max();
    if (!ok || v > limit || v < -limit - 1)
      return fail(QStringLiteral("the number is out of range"));
    return QVariant(v);
  }
  if (!decimal.match(s).hasMatch())
    return fail(QStringLiteral("the value is not a number (digits with a decimal point)"));
  const double v = s.toDouble();
  // An amount beyond this is no payroll's; sums of such amounts would overflow.
  constexpr double kMaxAmount = 1e12;
  // A long run of digits passes the pattern yet can convert to infinity, so finiteness is checked
  // for Real as well; the amount limit holds for Money alone and refuses 1000000000000 itself.
  if (!std::isfinite(v) || (c.type == ColType::Money && std::fabs(v) >= kMaxAmount))
    return fail(c.type == ColType::Money ? QStringLiteral("the amount is beyond 999,999,999,999.99")
                                         : QStringLiteral("the number is too large"));
  return QVariant(v);
}

// Text and Memo leave before the trimming below, so their leading blanks survive and an empty
// string stays a text. For the other types a string of blanks means NULL.
Result<QVariant> fromString(const Column& c, const QString& raw) {
  switch (c.type) {
    case ColType::Text: {
      return textValue(cutText(raw, c.width));
    }
    case ColType::Memo:
      return textValue(raw);
    default:
      break;
  }
  const QString s = raw.trimmed();
  if (s.isEmpty()) return QVariant();
  switch (c.type) {
    case ColType::Money:
    case ColType::Real:
    case ColType::Integer:
    case ColType::Short:
    case ColType::AutoInc:
      return parseNumber(c, s);
    case ColType::Date: {
      const QDate d = parseDate(s);
      if (!d.isValid())
        return fail(QStringLiteral("the value is not a date (DD/MM/YYYY or YYYY-MM-DD)"));
      return QVariant(d);
    }
    case ColType::Time: {
      QTime t = QTime::fromString(s, QStringLiteral("HH:mm:ss"));
      // Seconds may be left out: "08:30" fails the first format, passes this one and is stored as
      // the text "08:30:00".
      if (!t.isValid()) t = QTime::fromString(s, QStringLiteral("HH:mm"));
      if (!t.isValid()) return fail(QStringLiteral("the value is not a time (HH:MM:SS)"));
      return QVariant(t.toString(QStringLiteral("HH:mm:ss")));
    }
    case ColType::Logical: {
      const QString u = s.toUpper();
      if (u == QLatin1String("T") || u == QLatin1String("TRUE") || u == QLatin1String("Y") ||
          u == QLatin1String("1"))
        return QVariant(true);
      if (u == QLatin1String("F") || u == QLatin1String("FALSE") || u == QLatin1String("N") ||
          u == QLatin1String("0"))
        return QVariant(false);
      return fail(QStringLiteral("the value is not a logical value (T or F)"));
    }
    case ColType::Bytes: {
      // The abort option makes a stray character an error; by default Qt skips it and decodes the
      // rest.
      auto decoded =
          QByteArray::fromBase64Encoding(s.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
      if (!decoded) return fail(QStringLiteral("the value is not base64 data"));
      return QVariant(*decoded);
    }
    default:
      break;
  }
  return fail(QStringLiteral("unsupported column type"));
}

}  // namespace

Result<QVariant> importedValue(const Table& table, const Column& column, bool key,
                               const QString& raw) {
  if (column.type == ColType::Text) {
    // A blank number of a key is a row from before the column was counted; a blank text key
    // names nobody.
    if (key && raw.trimmed().isEmpty()) return fail(QStringLiteral("a key column cannot be blank"));
    // Trailing blanks do not count towards the width, since toStorage drops them anyway: "AB"
    // followed by three blanks fits a column of width 2. After this check the cut in cutText takes
    // nothing away from an imported text.
    const qsizetype length = trimTrailingBlanks(raw).size();
    if (column.width > 0 && length > column.width)
      return fail(QStringLiteral("the text has %1 characters; the column holds %2")
                      .arg(length)
                      .arg(column.width));
    if (table.name == "MCOMPANY" && column.name == "COMPANY_CODE" &&
        !isValidCompanyCode(raw.trimmed()))
      return fail(QStringLiteral("not a company code (letters, digits, _ and -, at most 8)"));
  }
  return toStorage(column, raw);
}

// isEmpty() is true for a null string as well as an empty one; both are replaced by a literal that
// is empty but not null.
QVariant textValue(const QString& s) {
  return s.isEmpty() ? QVariant(QStringLiteral("")) : QVariant(s);
}

// Chooses by the type the variant holds and then by the column's type. A pairing without a return
// of its own, such as a bool for a Date column, leaves the switch and fails with the variant's
// type name.
Result<QVariant> toStorage(const Column& c, const QVariant& v) {
  if (v.isNull() || !v.isValid()) {
    if (c.type == ColType::Text || c.type == ColType::Memo) return textValue(QString());
    return QVariant();
  }
  switch (v.typeId()) {
    case QMetaType::QString:
      return fromString(c, v.toString());
    case QMetaType::QDate:
      // An invalid QDate can sit in a variant that is not null, so it is turned into NULL here.
      if (c.type == ColType::Date) return v.toDate().isValid() ? v : QVariant();
      break;
    case QMetaType::QDateTime:
      // The time of day is dropped; only the calendar date is kept.
      if (c.type == ColType::Date) return QVariant(v.toDateTime().date());
      break;
    case QMetaType::Bool:
      if (c.type == ColType::Logical) return v;
      break;
    case QMetaType::QByteArray:
      if (c.type == ColType::Bytes) return v;
      break;
    case QMetaType::Double:
    case QMetaType::Float:
      if (c.type == ColType::Money || c.type == ColType::Real) return QVariant(v.toDouble());
      if (c.type == ColType::Integer || c.type == ColType::Short || c.type == ColType::AutoInc) {
        const double d = v.toDouble();
        // 2.0 is stored as 2 and 2.5 is refused rather than rounded. NaN is refused here too,
        // since it is unequal to everything.
        if (d != std::floor(d)) return fail(QStringLiteral("%1 is not a whole number").arg(d));
        return QVariant(static_cast<qlonglong>(d));
      }
      break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
      if (c.type == ColType::Money || c.type == ColType::Real) return QVariant(v.toDouble());
      if (c.type == ColType::Integer || c.type == ColType::Short || c.type == ColType::AutoInc)
        return QVariant(v.toLongLong());
      if (c.type == ColType::Logical) return QVariant(v.toLongLong() != 0);
      // A number for a text column becomes its decimal text and then takes the same path as a
      // string, with the column's width applied.
      if (c.type == ColType::Text) return fromString(c, v.toString());
      break;
    default:
      break;
  }
  return fail(
      QStringLiteral("a %1 value does not fit this column").arg(QString::fromLatin1(v.typeName())));
}

// Gives 0.1 as "0.1" and 1e15 as "1000000000000000". The largest double has 309 digits before the
// point, so the buffer has room for it. to_chars writes no terminating zero, which is why the
// length is taken from r.ptr.
static QString exactNumber(double v) {
  // Shortest fixed-point text that reads back as the same double.
  char buf[400];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  if (r.ec != std::errc()) return QString::number(v, 'f', 4);
  return QString::fromLatin1(buf, r.ptr - buf);
}

QString toExportText(const Column& c, const QVariant& v) {
  if (v.isNull() || !v.isValid()) return {};
  switch (c.type) {
    case ColType::Text:
      // Width 0 asks cutText for the trimming alone, so a stored text is exported in full.
      return cutText(v.toString(), 0);
    case ColType::Memo:
      return v.toString();
    case ColType::Money:
    case ColType::Real:
      return exactNumber(v.toDouble());
    case ColType::Integer:
    case ColType::Short:
    case ColType::AutoInc:
      return QString::number(v.toLongLong());
    case ColType::Date:
      if (v.typeId() == QMetaType::QDate) return v.toDate().toString(Qt::ISODate);
      // A date may also arrive as text; the first ten characters hold YYYY-MM-DD and leave out a
      // time behind it, as in "2024-03-31T00:00:00".
      return v.toString().left(10);
    case ColType::Time:
      if (v.typeId() == QMetaType::QTime) return v.toTime().toString(QStringLiteral("HH:mm:ss"));
      return v.toString();
    case ColType::Logical:
      return v.toBool() ? QStringLiteral("T") : QStringLiteral("F");
    case ColType::Bytes:
      return QString::fromLatin1(v.toByteArray().toBase64());
  }
  return v.toString();
}

Result<const Table*> requireTable(const QString& name) {
  const Table* t = findTable(name.toStdString());
  if (!t) return fail(QStringLiteral("There is no table %1.").arg(name));
  return t;
}

// Tries three sources in turn: the declared key, then the auto-increment column, then the columns
// that are neither Bytes nor Memo. The list is empty when a table has nothing but such columns, so
// a caller must not put ORDER BY before it unchecked.
QString keyOrder(const Table& table) {
  QStringList cols;
  for (auto k : table.key) cols << Dialect::quote(k);
  if (cols.isEmpty()) {
    for (const Column& c : table.columns)
      if (c.type == ColType::AutoInc) cols << Dialect::quote(c.name);
  }
  if (cols.isEmpty()) {
    for (const Column& c : table.columns)
      if (c.type != ColType::Bytes && c.type != ColType::Memo) cols << Dialect::quote(c.name);
  }
  return cols.join(QLatin1String(", "));
}

// Looks up each name before any SQL is built, so an unknown column fails without reaching the
// database. The writer keeps pointers to the table's columns and does not own them; the table must
// outlive the writer.
Result<TableWriter> TableWriter::insertInto(Database& db, const Table& table,
                                            const QStringList& columns) {
  std::vector<const Column*> cols;
  QStringList names, marks;
  int n = 0;
  for (const QString& name : columns) {
    const Column* c = findColumn(table, name.toStdString());
    if (!c)
      return fail(QStringLiteral("The table %1 has no column %2.")
                      .arg(QString::fromUtf8(table.name), name));
    cols.push_back(c);
    names << Dialect::quote(c->name);
    // The mark's number is the column's position in the list; insert() binds P0, P1 and so on by
    // the same position, so the two have to change together.
    const QString mark = QStringLiteral(":P%1").arg(n++);
    // An auto-increment column gets whatever expression the dialect builds around the mark; the
    // value is still bound under the same name.
    marks << (c->type == ColType::AutoInc ? db.dialect().autoIncValue(table, *c, mark) : mark);
  }
  const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                          .arg(Dialect::quote(table.name), names.join(QLatin1String(", ")),
                               marks.join(QLatin1String(", ")));
  auto prepared = db.prepare(sql);
  if (!prepared) return prepared.error();
  return TableWriter(std::move(*prepared), std::move(cols));
}

Status TableWriter::insert(const std::vector<QVariant>& values) {
  Params params;
  for (size_t i = 0; i < m_columns.size(); ++i) {
    // A list that is too short is filled up with invalid values, which toStorage turns into the
    // empty text for text columns and NULL for others. Surplus values are ignored.
    const QVariant in = i < values.size() ? values[i] : QVariant();
    auto v = toStorage(*m_columns[i], in);
    if (!v)
      return fail(
          QStringLiteral("Column %1: %2").arg(QString::fromUtf8(m_columns[i]->name), v.message()));
    params.insert(QStringLiteral("P%1").arg(i), *v);
  }
  auto r = m_statement.exec(params);
  if (!r) return r.error();
  return {};
}

// Builds one UPDATE with named marks. Values {A: 5} and key {K: x} on table T give UPDATE T SET A
// = :P0 WHERE K = :P1, with the names quoted. Conversion errors return before anything is
// executed.
Result<qint64> updateRows(Database& db, const QString& tableName, const QVariantMap& key,
                          const QVariantMap& values) {
  auto table = requireTable(tableName);
  if (!table) return table.error();
  Params params;
  QStringList sets, where;
  int n = 0;
  // Shared by the SET and the WHERE list, with one counter across both so that no mark is used
  // twice. Key values pass through toStorage as well, so they are compared in the form in which
  // the column stores them.
  auto bind = [&](const QString& column, const QVariant& value, QStringList& into,
                  const char* joiner) -> Status {
    const Column* c = findColumn(**table, column.toStdString());
    if (!c) return fail(QStringLiteral("The table %1 has no column %2.").arg(tableName, column));
    auto v = toStorage(*c, value);
    if (!v) return fail(QStringLiteral("Column %1: %2").arg(column, v.message()));
    const QString name = QStringLiteral("P%1").arg(n++);
    params.insert(name, *v);
    into << Dialect::quote(c->name) + QLatin1String(joiner) + name;
    return {};
  };
  for (auto it = values.constBegin(); it != values.constEnd(); ++it)
    if (Status s = bind(it.key(), it.value(), sets, " = :"); !s) return s.error();
  for (auto it = key.constBegin(); it != key.constEnd(); ++it)
    if (Status s = bind(it.key(), it.value(), where, " = :"); !s) return s.error();
  if (sets.isEmpty()) return qint64(0);
  // An empty key leaves out the WHERE clause, and the statement then changes every row of the
  // table.
  return db.exec(
      QStringLiteral("UPDATE %1 SET %2%3")
          .arg(Dialect::quote((*table)->name), sets.join(QLatin1String(", ")),
               where.isEmpty() ? QString()
                               : QStringLiteral(" WHERE ") + where.join(QLatin1String(" AND "))),
      params);
}

// The update runs first and its row count decides: above 0 the work is done, at 0 the row is
// inserted. An error in the update ends it without an insert.
Status upsertRow(Database& db, const QString& table, const QVariantMap& key,
                 const QVariantMap& values) {
  auto changed = updateRows(db, table, key, values);
  if (!changed) return changed.error();
  if (*changed > 0) return {};
  QVariantMap row = values;
  // Where a column stands in both maps, the key's value replaces the one from values, so the
  // inserted row can be found again under the key.
  row.insert(key);
  return insertRow(db, table, row);
}

QVariantMap typedRow(const Table& table, const Row& row) {
  QVariantMap out;
  for (const Column& c : table.columns) {
    const QString name = QString::fromUtf8(c.name);
    // A query may have read only some of the columns; those missing from the row are left out of
    // the map rather than set to NULL.
    if (!row.has(name)) continue;
    // Text and Memo are exempt, so a NULL in such a column still comes out through row.text() as
    // the other texts do.
    if (row.isNull(name) && c.type != ColType::Text && c.type != ColType::Memo) {
      out.insert(name, QVariant());
      continue;
    }
    switch (c.type) {
      case ColType::Text:
      case ColType::Memo:
        out.insert(name, row.text(name));
        break;
      case ColType::Date:
        out.insert(name, row.date(name));
        break;
      case ColType::Logical:
        out.insert(name, row.logical(name));
        break;
      case ColType::Money:
      case ColType::Real:
        out.insert(name, row.real(name));
        break;
      case ColType::Integer:
      case ColType::Short:
      case ColType::AutoInc:
        out.insert(name, row.integer(name));
        break;
      default:
        out.insert(name, row.value(name));
    }
  }
  return out;
}

// Splits the map into two parallel lists in the map's key order, which keeps each value at the
// position of its column. The statement is prepared for this one row; for many rows BatchedInsert
// saves that work.
Status insertRow(Database& db, const QString& tableName, const QVariantMap& values) {
  auto table = requireTable(tableName);
  if (!table) return table.error();
  QStringList cols;
  std::vector<QVariant> vals;
  for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
    cols << it.key();
    vals.push_back(it.value());
  }
  auto w = TableWriter::insertInto(db, **table, cols);
  if (!w) return w.error();
  return w->insert(vals);
}

namespace {

QStringList quoted(const QStringList& names) {
  QStringList out;
  for (const QString& n : names) out << Dialect::quote(n);
  return out;
}

}  // namespace

namespace {

// The server's array type of a column's values.
QString arrayType(ColType type) {
  switch (type) {
    case ColType::Money:
    case ColType::Real:
      return QStringLiteral("double precision[]");
    // All whole-number types travel as 64-bit, matching the toLongLong() text that appendElement
    // writes for them.
    case ColType::Integer:
    case ColType::Short:
    case ColType::AutoInc:
      return QStringLiteral("bigint[]");
    case ColType::Date:
      return QStringLiteral("date[]");
    case ColType::Time:
      return QStringLiteral("time[]");
    case ColType::Logical:
      return QStringLiteral("boolean[]");
    case ColType::Bytes:
      return QStringLiteral("bytea[]");
    case ColType::Text:
    case ColType::Memo:
      break;
  }
  return QStringLiteral("text[]");
}

// One element of an array literal: NULL, or the value's text in double quotes.
void appendElement(QString& out, ColType type, const QVariant& v) {
  if (v.isNull() || !v.isValid()) {
    out += QStringLiteral("NULL");
    return;
  }
  QString text;
  switch (type) {
    case ColType::Money:
    case ColType::Real:
      // The shortest text that reads back as the very same double (no quote or backslash to
      // escape); seventeen digits always would too, but are slower to make and to read.
      out += QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
      return;
    case ColType::Integer:
    case ColType::Short:
    case ColType::AutoInc:
      out += QString::number(v.toLongLong());
      return;
    case ColType::Date:
      text = v.typeId() == QMetaType::QDate ? v.toDate().toString(Qt::ISODate) : v.toString();
      break;
    case ColType::Logical:
      text = v.toBool() ? QStringLiteral("t") : QStringLiteral("f");
      break;
    case ColType::Bytes:
      // The loop below doubles this backslash, and the server's array parser takes one off again,
      // so that bytea receives its hex form: bytes 01 02 are written as "\\x0102" and read as
      // \x0102.
      text = QStringLiteral("\\x") + QString::fromLatin1(v.toByteArray().toHex());
      break;
    case ColType::Text:
    case ColType::Memo:
    case ColType::Time:
      text = v.toString();
      break;
  }
  // The quotes keep commas, braces, blanks and the empty text as plain content, and tell the text
  // NULL from a missing value. Inside them only the quote and the backslash need escaping: a"b
  // becomes "a\"b".
  out += QLatin1Char('"');
  for (QChar c : text) {
    if (c == QLatin1Char('"') || c == QLatin1Char('\\')) out += QLatin1Char('\\');
    out += c;
  }
  out += QLatin1Char('"');
}

}  // namespace

RowBatch::RowBatch(Database& db, std::vector<ColType> columns, int rowsPerStatement,
                   Statement statement)
    : m_db(db), m_columns(std::move(columns)), m_statement(std::move(statement)) {
  // At least 1, since it is a divisor below. With 5 columns SQLite gets at most 32766 / 5 = 6553
  // rows a statement. The server has no such cap here, as it binds one array a column however many
  // rows there are.
  const int perRow = std::max(1, static_cast<int>(m_columns.size()));
  const int rows = rowsPerStatement > 0 ? rowsPerStatement : db.dialect().rowsPerBatch(perRow);
  m_rowsPerStatement =
      db.dialect().isPostgres() ? std::max(1, rows) : std::clamp(rows, 1, kMaxBoundValues / perRow);
}

// On the server the text does not depend on rows: two text columns always give two CAST(? AS
// text[]) arguments. Otherwise 2 columns and 3 rows give VALUES (?, ?), (?, ?), (?, ?). The first
// mark is written outside the loop, so a batch needs at least one column.
QString RowBatch::rowsQuery(int rows) const {
  QString out;
  if (m_db.dialect().isPostgres()) {
    out = QStringLiteral("SELECT * FROM unnest(");
    for (size_t c = 0; c < m_columns.size(); ++c) {
      if (c > 0) out += QStringLiteral(", ");
      out += QStringLiteral("CAST(? AS %1)").arg(arrayType(m_columns[c]));
    }
    return out + QLatin1Char(')');
  }
  QString row = QStringLiteral("(?");
  for (size_t c = 1; c < m_columns.size(); ++c) row += QStringLiteral(", ?");
  row += QLatin1Char(')');
  out = QStringLiteral("VALUES ") + row;
  for (int r = 1; r < rows; ++r) out += QStringLiteral(", ") + row;
  return out;
}

// Turns the row-by-row list into one array literal a column. With 2 columns and a1, b1, a2, b2
// pending, column 0 takes positions 0 and 2 and column 1 takes 1 and 3. The order must match the
// CASTs of rowsQuery.
std::vector<QVariant> RowBatch::arrays() const {
  const size_t n = m_columns.size();
  std::vector<QVariant> out;
  for (size_t c = 0; c < n; ++c) {
    QString array = QStringLiteral("{");
    for (size_t i = c; i < m_pending.size(); i += n) {
      if (i > c) array += QLatin1Char(',');
      appendElement(array, m_columns[c], m_pending[i]);
    }
    out.push_back(array + QLatin1Char('}'));
  }
  return out;
}

Status RowBatch::add(std::vector<QVariant> values) {
  // Forces the row to the exact column count, padding with NULL or cutting. One value too many or
  // too few would shift all later rows, because m_pending has no row boundaries.
  values.resize(m_columns.size());
  for (QVariant& v : values) m_pending.push_back(std::move(v));
  // With 3 columns and 100 rows a statement, the batch goes out when the 300th value is in.
  if (m_pending.size() < m_columns.size() * static_cast<size_t>(m_rowsPerStatement)) return {};
  return send(m_rowsPerStatement);
}

Status RowBatch::flush() {
  // Nothing pending means send() is not reached, and so neither is the flush of m_first: deletes
  // gathered without any following rows need a flush of their own.
  if (m_pending.empty()) return {};
  return send(static_cast<int>(m_pending.size() / m_columns.size()));
}

Status RowBatch::send(int rows) {
  // Runs before this batch's own statement, so replaced rows are gone before their successors
  // arrive. Only a pointer is kept: the other batch must stay alive and at the same address. If
  // its flush fails, this batch's rows stay pending.
  if (m_first) {
    if (Status s = m_first->flush(); !s) return s;
  }
  const bool server = m_db.dialect().isPostgres();
  const int shape = server ? 0 : rows;  // the server's statement is the same for any number
  auto kept = std::find_if(m_prepared.begin(), m_prepared.end(),
                           [shape](const auto& p) { return p.first == shape; });
  std::optional<Database::Prepared> once;
  Database::Prepared* statement = nullptr;
  if (kept != m_prepared.end()) {
    statement = &kept->second;
  } else {
    auto prepared = m_db.prepare(m_statement(rowsQuery(rows)));
    if (!prepared) return prepared.error();
    // A handful of sizes come again and again (a full batch, the rest of equal chunks).
    if (m_prepared.size() < 8) {
      m_prepared.emplace_back(shape, std::move(*prepared));
      statement = &m_prepared.back().second;
    } else {
      // With eight statements kept, a further size is prepared for this call alone and released on
      // return, which bounds the number of open statements.
      statement = &once.emplace(std::move(*prepared));
    }
  }
  auto done = statement->execValues(server ? arrays() : m_pending);
  // Cleared whether or not the statement succeeded, so a failed batch is not sent again by a later
  // flush.
  m_pending.clear();
  if (!done) return done.error();
  return {};
}

BatchedUpdate::BatchedUpdate(Database& db, const QString& table, const QStringList& keyColumns,
                             const QStringList& valueColumns, int rowsPerStatement,
                             ColType valueType)
    : m_keys(keyColumns.size()),
      m_batch(
          db,
          [&] {
            // Key types come first, then value types, the same order as the names in v and the
            // values in add(): 2 keys and 3 values give Text, Text and three times valueType.
            std::vector<ColType> types(static_cast<size_t>(keyColumns.size()), ColType::Text);
            types.resize(types.size() + static_cast<size_t>(valueColumns.size()), valueType);
            return types;
          }(),
          rowsPerStatement,
          [t = Dialect::quote(table), keys = quoted(keyColumns),
           values = quoted(valueColumns)](const QString& rows) {
            QStringList sets, match;
            for (const QString& c : values) sets << c + QStringLiteral(" = v.") + c;
            for (const QString& k : keys)
              match << t + QLatin1Char('.') + k + QStringLiteral(" = v.") + k;
            return QStringLiteral("WITH v(%1) AS (%2) UPDATE %3 SET %4 FROM v WHERE %5")
                .arg((keys + values).join(QStringLiteral(", ")), rows, t,
                     sets.join(QStringLiteral(", ")), match.join(QStringLiteral(" AND ")));
          }) {}

Status BatchedUpdate::add(const QStringList& key, const std::vector<double>& values) {
  std::vector<QVariant> row;
  row.reserve(static_cast<size_t>(m_keys) + values.size());
  // value(k) returns an empty string beyond the end of the list, so a short key is filled with
  // empty texts and the values still start at the right column.
  for (qsizetype k = 0; k < m_keys; ++k) row.push_back(textValue(key.value(k)));
  for (double v : values) row.push_back(v);
  return m_batch.add(std::move(row));
}

// Meant for a batch built with a text valueType. On the server appendElement formats by the
// column's type, and under Real it would send the number read from the text instead of the text.
Status BatchedUpdate::addTexts(const QStringList& key, const QStringList& texts) {
  std::vector<QVariant> row;
  row.reserve(static_cast<size_t>(m_keys + texts.size()));
  for (qsizetype k = 0; k < m_keys; ++k) row.push_back(textValue(key.value(k)));
  for (const QString& t : texts) row.push_back(textValue(t));
  return m_batch.add(std::move(row));
}

BatchedDelete::BatchedDelete(Database& db, const QString& table, const QStringList& keyColumns,
                             int rowsPerStatement)
    : m_batch(db, std::vector<ColType>(static_cast<size_t>(keyColumns.size()), ColType::Text),
              rowsPerStatement,
              [t = Dialect::quote(table),
               keys = quoted(keyColumns).join(QStringLiteral(", "))](const QString& rows) {
                // The keys as a named table, so that SQLite finds the rows through the key's
                // index (IN with a bare list of VALUES reads the whole table).
                return QStringLiteral(
                           "WITH v(%1) AS (%2) DELETE FROM %3 WHERE (%1) IN (SELECT %1 FROM v)")
                    .arg(keys, rows, t);
              }) {}

// Pass the key in full: RowBatch::add fills missing parts with NULL, and a key with a NULL in it
// matches no row.
Status BatchedDelete::add(const QStringList& key) {
  std::vector<QVariant> row;
  for (const QString& k : key) row.push_back(textValue(k));
  return m_batch.add(std::move(row));
}

// m_columns has to stay declared before m_batch, because members are initialised in declaration
// order and both functions below read it while m_batch is being built.
BatchedInsert::BatchedInsert(Database& db, const Table& table, std::vector<const Column*> columns,
                             int rowsPerStatement)
    : m_columns(std::move(columns)),
      m_batch(
          db,
          [this] {
            std::vector<ColType> types;
            for (const Column* c : m_columns) types.push_back(c->type);
            return types;
          }(),
          rowsPerStatement,
          [name = Dialect::quote(table.name), cols = m_columns](const QString& rows) {
            QStringList names;
            for (const Column* c : cols) names << Dialect::quote(c->name);
            return QStringLiteral("INSERT INTO %1 (%2) %3")
                .arg(name, names.join(QStringLiteral(", ")), rows);
          }) {}

Result<BatchedInsert> BatchedInsert::into(Database& db, const QString& tableName,
                                          const QStringList& columns, int rowsPerStatement) {
  auto table = requireTable(tableName);
  if (!table) return table.error();
  std::vector<const Column*> cols;
  for (const QString& name : columns) {
    const Column* c = findColumn(**table, name.toStdString());
    if (!c) return fail(QStringLiteral("The table %1 has no column %2.").arg(tableName, name));
    // The batch binds plain values with no expression around them. TableWriter is the way to write
    // a given number into such a column, since it asks the dialect for one.
    if (c->type == ColType::AutoInc)
      return fail(
          QStringLiteral("The column %1 of %2 is numbered by the database.").arg(name, tableName));
    cols.push_back(c);
  }
  if (cols.empty()) return fail(QStringLiteral("No columns to write into %1.").arg(tableName));
  return BatchedInsert(db, **table, std::move(cols), rowsPerStatement);
}

Status BatchedInsert::add(const std::vector<QVariant>& values) {
  std::vector<QVariant> row;
  row.reserve(m_columns.size());
  for (size_t i = 0; i < m_columns.size(); ++i) {
    // The whole row is converted into a local list first, so a value that fails leaves no half row
    // in the batch.
    auto v = toStorage(*m_columns[i], i < values.size() ? values[i] : QVariant());
    if (!v)
      return fail(
          QStringLiteral("Column %1: %2").arg(QString::fromUtf8(m_columns[i]->name), v.message()));
    row.push_back(std::move(*v));
  }
  // Counts rows handed over, whether sent yet or not; discard() does not lower it.
  ++m_count;
  return m_batch.add(std::move(row));
}

}  // namespace ye::data
