#pragma once
// Writing and reading declared tables: values are converted to what each column stores (text cut
// to its width, blanks stored as NULL, dates as dates), identifiers quoted, values bound.

#include "base/result.h"
#include "data/database.h"
#include "data/schema.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>
#include <vector>

namespace ye::data {

// The value as the column stores it. Text is cut to the column's width and loses trailing
// blanks; blank text is stored as the empty text (never NULL), other empty input as NULL. Strings
// are parsed by the column's type (numbers with a point, dates DD/MM/YYYY or YYYY-MM-DD, logicals
// T/F); a value the column cannot hold fails with the reason.
Result<QVariant> toStorage(const Column& column, const QVariant& value);

// Text as bound for a text column: blank text is stored as the empty text, never NULL (the
// drivers bind a null string as NULL).
QVariant textValue(const QString& s);

// A value of an imported line, refused rather than changed when it does not fit: a text longer
// than its column, a blank text of the `key`, a company code of the company list that is not one.
Result<QVariant> importedValue(const Table& table, const Column& column, bool key,
                               const QString& raw);

// The stored value as export text: dates YYYY-MM-DD, logicals T/F, numbers exact and without
// exponent, bytes in base64, NULL as the empty text.
QString toExportText(const Column& column, const QVariant& stored);

// The table or a clear error naming it.
Result<const Table*> requireTable(const QString& name);

// ORDER BY list that gives a table's key order.
QString keyOrder(const Table& table);

// A prepared INSERT for a fixed list of columns, executed once per row.
class TableWriter {
 public:
  static Result<TableWriter> insertInto(Database& db, const Table& table,
                                        const QStringList& columns);
  // Values in the order of the column list, converted by toStorage.
  Status insert(const std::vector<QVariant>& values);
  const std::vector<const Column*>& columns() const { return m_columns; }

 private:
  TableWriter(Database::Prepared statement, std::vector<const Column*> columns)
      : m_statement(std::move(statement)), m_columns(std::move(columns)) {}
  Database::Prepared m_statement;
  std::vector<const Column*> m_columns;
};

// The most values one statement binds: SQLite's limit (the server allows twice as many).
inline constexpr int kMaxBoundValues = 32766;

// Rows gathered and sent a batch at a time to one statement, every value bound. On SQLite the
// rows go as a list of VALUES, one ? mark a value; the server takes them as one array a column
// (unnest), so that a statement of thousands of rows has a handful of parameters and is planned
// as fast as one of a single row. A batch holds `rowsPerStatement` rows or, with 0, as many as
// suit the engine (Dialect::rowsPerBatch), never more than kMaxBoundValues values on SQLite;
// the rest goes at flush(). Statements are prepared once for each number of rows met (a few;
// on the server one) and kept: a batch that lives across transactions prepares them once.
class RowBatch {
 public:
  // The statement around `rows`, a query that gives the batch's rows with the columns in order:
  // "VALUES (?, ?), (?, ?)" or "SELECT * FROM unnest(CAST(? AS text[]), ...)".
  using Statement = std::function<QString(const QString& rows)>;
  RowBatch(Database& db, std::vector<ColType> columns, int rowsPerStatement, Statement statement);

  // One row's values, as the columns store them (toStorage); sends the batch once it is full.
  Status add(std::vector<QVariant> values);
  // Sends what is gathered; call it before the transaction ends.
  Status flush();
  // Forgets what is gathered (after the transaction failed).
  void discard() { m_pending.clear(); }
  // A batch whose rows must reach the database before these do (the deletes of rows that these
  // rows replace under the same key): it is flushed first whenever this batch is sent.
  void sendAfter(RowBatch& first) { m_first = &first; }
  int rowsPerStatement() const { return m_rowsPerStatement; }

 private:
  Status send(int rows);
  QString rowsQuery(int rows) const;
  std::vector<QVariant> arrays() const;

  Database& m_db;
  std::vector<ColType> m_columns;
  int m_rowsPerStatement;
  Statement m_statement;
  std::vector<std::pair<int, Database::Prepared>> m_prepared;  // by number of rows
  std::vector<QVariant> m_pending;                             // row after row
  RowBatch* m_first = nullptr;
};

// Updates many rows by their key with few statements: one UPDATE joined with the batch's rows.
// The keys are texts, the new values numbers (or texts, with `valueType`); all are bound.
class BatchedUpdate {
 public:
  BatchedUpdate(Database& db, const QString& table, const QStringList& keyColumns,
                const QStringList& valueColumns, int rowsPerStatement = 0,
                ColType valueType = ColType::Real);
  // Sends the batch once it is full.
  Status add(const QStringList& key, const std::vector<double>& values);
  Status addTexts(const QStringList& key, const QStringList& texts);
  // Sends what is gathered; call it before the transaction ends.
  Status flush() { return m_batch.flush(); }
  void discard() { m_batch.discard(); }

 private:
  qsizetype m_keys;
  RowBatch m_batch;
};

// Deletes many rows by their key with few statements: one DELETE of the rows whose key is among
// the batch's keys, the key texts bound.
class BatchedDelete {
 public:
  BatchedDelete(Database& db, const QString& table, const QStringList& keyColumns,
                int rowsPerStatement = 0);
  // Sends the batch once it is full.
  Status add(const QStringList& key);
  // Sends what is gathered; call it before the transaction ends.
  Status flush() { return m_batch.flush(); }
  void discard() { m_batch.discard(); }

 private:
  friend class BatchedInsert;
  RowBatch m_batch;
};

// Inserts many rows into one table with few statements: the values are converted by toStorage
// and bound, a batch of rows to one INSERT. An auto-increment column is left to the database.
class BatchedInsert {
 public:
  static Result<BatchedInsert> into(Database& db, const QString& table, const QStringList& columns,
                                    int rowsPerStatement = 0);

  // Values in the order of the column list; sends the batch once it is full. A value the
  // column cannot hold fails here, naming the column, and the row is not kept.
  Status add(const std::vector<QVariant>& values);
  // Sends what is gathered; call it before the transaction ends.
  Status flush() { return m_batch.flush(); }
  void discard() { m_batch.discard(); }
  // Deletes that must reach the table before these rows do (rows that replace rows of the same
  // key): they are sent first whenever this batch is sent.
  void sendAfter(BatchedDelete& deletes) { m_batch.sendAfter(deletes.m_batch); }

  // Rows added so far.
  qint64 count() const { return m_count; }
  int rowsPerStatement() const { return m_batch.rowsPerStatement(); }

 private:
  BatchedInsert(Database& db, const Table& table, std::vector<const Column*> columns,
                int rowsPerStatement);

  std::vector<const Column*> m_columns;
  RowBatch m_batch;
  qint64 m_count = 0;
};

// One row, by column name.
Status insertRow(Database& db, const QString& table, const QVariantMap& values);

// Sets the columns of `values` on the rows whose columns equal `key`; returns the rows changed.
Result<qint64> updateRows(Database& db, const QString& table, const QVariantMap& key,
                          const QVariantMap& values);

// Sets the columns of `values` on the rows whose columns equal `key`, or inserts one row with the
// key and the values when there is none.
Status upsertRow(Database& db, const QString& table, const QVariantMap& key,
                 const QVariantMap& values);

// A row read with SELECT * as typed values by column name (upper case): text without trailing
// blanks, dates as QDate, logicals as bool, numbers as double or integer, NULL as invalid.
QVariantMap typedRow(const Table& table, const Row& row);

}  // namespace ye::data
