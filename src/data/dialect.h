#pragma once
// Everything that differs between SQLite and PostgreSQL lives here: identifier quoting, column
// types, DDL, transaction start and the few statements that have no common spelling.

#include "data/schema.h"

#include <QString>
#include <QStringList>

#include <string_view>

namespace ye::data {

enum class Engine { Sqlite, Postgres };

class Dialect {
 public:
  explicit Dialect(Engine engine) : m_engine(engine) {}
  Engine engine() const { return m_engine; }
  bool isPostgres() const { return m_engine == Engine::Postgres; }

  // Every identifier in one physical case (lower), always double-quoted, so that names with
  // '/', '%', a leading digit or a reserved word work the same on both engines.
  static QString quote(std::string_view identifier);
  static QString quote(const QString& identifier);
  static QString quote(const char* identifier) { return quote(std::string_view(identifier)); }

  QString columnType(const Column& column) const;
  // CREATE TABLE and CREATE INDEX statements for a declared table.
  QStringList createTable(const Table& table) const;
  QString addColumn(const Table& table, const Column& column) const;
  // A column in a condition whose index must not be used: SQLite, which plans without
  // statistics, would read a range of periods through the period index and filter the
  // employees, where a range of employees through the key reads only their rows.
  QString unindexed(const QString& column) const {
    return isPostgres() ? column : QLatin1Char('+') + column;
  }
  // The statement that adds the table's index `index` (of table.indexes) to a table that exists.
  QString addIndex(const Table& table, size_t index) const;
  // Lists the tables the connection's schema holds (one column, lower-case names).
  QString listTables() const;

  QString beginTransaction() const;
  // The year, month or day of a date column as a whole number.
  QString datePart(char part, const QString& column) const;
  // Brings the identity counter of an auto-increment column past its largest value, after
  // rows were written with explicit values (PostgreSQL keeps a separate sequence).
  QString syncAutoIncrement(const Table& table, const Column& column) const;
  // The value expression for an auto-increment column written through a parameter: the
  // parameter when given, else the next value of the column's counter.
  QString autoIncValue(const Table& table, const Column& column, const QString& param) const;
  // Locks a table against other writers until the transaction ends (SQLite's BEGIN IMMEDIATE
  // already holds the database's write lock: nothing to add).
  QString lockTable(const QString& table) const;
  // Takes the lock that serialises schema migrations of one database, inside a transaction.
  QString migrationLock() const;
  // Rows a batched write sends in one statement when the caller leaves it to the engine, for
  // rows of `boundPerRow` values. On the server every statement is a round trip and the rows go
  // as arrays, so a batch is long (a hundred thousand values); SQLite runs in the process, and
  // the driver names every bound value, which the engine looks up by going through the names:
  // a few hundred values per statement write fastest there.
  int rowsPerBatch(int boundPerRow) const;

 private:
  Engine m_engine;
};

}  // namespace ye::data
