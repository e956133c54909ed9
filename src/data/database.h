#pragma once
// One connection to a company (or workspace) database, on SQLite or PostgreSQL. Statements take
// named :NAME parameters; every failure carries the engine's text and the statement.

#include "base/money.h"
#include "base/result.h"
#include "data/dialect.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <stdexcept>
#include <unordered_map>
#include <vector>

class QSqlQuery;
struct sqlite3_stmt;

namespace ye::data {

using Params = QVariantMap;

// Connection settings of the PostgreSQL server. The password never comes from the command
// line: the settings file names the server, the environment or a prompt supplies the password.
struct PgSettings {
  QString host = QStringLiteral("localhost");
  int port = 5432;
  QString database;
  QString user;
  QString password;
};

// The column names of a result, shared by its rows; lookups ignore case.
class RowShape {
 public:
  explicit RowShape(QStringList names);
  int indexOf(QStringView name) const;  // -1 when absent
  // The position of a column the rows must have; throws MissingColumn when they have not.
  int require(QStringView name) const;
  const QStringList& names() const { return m_names; }

 private:
  QStringList m_names;  // upper case
};

// Reading a column a row does not have: a fault of the program, thrown and caught where a run
// meets the user (the command line's main, the screens' runs).
class MissingColumn : public std::logic_error {
 public:
  explicit MissingColumn(const QString& message) : std::logic_error(message.toStdString()) {}
};

// The one crossing of amounts to and from storage: a money column holds a double, read back
// to the nearest 1/10000 (share figures to the nearest 1/100000).
[[nodiscard]] double stored(Money m);
[[nodiscard]] Money moneyFrom(const QVariant& stored);
[[nodiscard]] Scaled5 scaled5From(const QVariant& stored);

// One row of a result. Text comes back without trailing blanks; NULL reads as empty/zero; a
// column the row does not have throws MissingColumn (has() asks first).
class Row {
 public:
  Row(std::shared_ptr<const RowShape> shape, std::vector<QVariant> values)
      : m_shape(std::move(shape)), m_values(std::move(values)) {}

  bool has(QStringView name) const { return m_shape->indexOf(name) >= 0; }
  bool isNull(QStringView name) const;
  QVariant value(QStringView name) const;
  QVariant value(int index) const { return m_values.at(index); }
  int size() const { return static_cast<int>(m_values.size()); }
  const QStringList& names() const { return m_shape->names(); }
  const std::shared_ptr<const RowShape>& shape() const { return m_shape; }

  // The same readings by position (a column found once with Columns, then read on every row).
  bool isNull(int index) const { return slot(index).isNull(); }
  QString text(int index) const;
  // Whether the text (without its trailing blanks) is `expected`, compared without a copy.
  bool textIs(int index, QStringView expected) const;
  double real(int index) const;
  Money money(int index) const;
  Scaled5 scaled5(int index) const;
  qint64 integer(int index) const;
  bool logical(int index) const;
  QDate date(int index) const;

  QString text(QStringView name) const;
  double real(QStringView name) const;
  Money money(QStringView name) const;
  Scaled5 scaled5(QStringView name) const;
  qint64 integer(QStringView name) const;
  bool logical(QStringView name) const;
  QDate date(QStringView name) const;

 private:
  const QVariant& at(QStringView name) const;
  const QVariant& slot(int index) const { return m_values[static_cast<size_t>(index)]; }

  std::shared_ptr<const RowShape> m_shape;
  std::vector<QVariant> m_values;
};

using Rows = std::vector<Row>;

// The positions of the columns a loader reads, found by name on the first row of a statement
// and kept while its rows share that shape:
//
//   enum { Code, Amount };
//   data::Columns cols{u"CODE", u"AMOUNT"};
//   db.forEach(sql, params, [&](const data::Row& row) {
//     cols.bind(row);
//     lines.insert(row.text(cols[Code]), row.money(cols[Amount]));
//   });
//
// A name the rows do not have throws MissingColumn on binding, as reading it by name would.
class Columns {
 public:
  Columns(std::initializer_list<QStringView> names);
  explicit Columns(const QStringList& names);
  void bind(const Row& row) {
    if (row.shape().get() != m_shape.get()) rebind(row.shape());
  }
  int operator[](int which) const { return m_index[static_cast<size_t>(which)]; }

 private:
  void rebind(const std::shared_ptr<const RowShape>& shape);
  std::vector<QString> m_names;
  std::vector<int> m_index;
  std::shared_ptr<const RowShape> m_shape;  // held, so that its address names only it
};

// "Employee E1: " for a row of an employee (an EMPCODE or EMP_NO column), else empty: what an
// error about the row's values starts with.
QString whoseRow(const Row& row);

class Database {
 public:
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Opens (creating when missing) the SQLite file in WAL mode with a busy timeout.
  static Result<std::unique_ptr<Database>> openSqlite(const QString& file, bool create = true);
  // Connects to the server and works in `schema`, created when missing (with `create`).
  static Result<std::unique_ptr<Database>> openPostgres(const PgSettings& settings,
                                                        const QString& schema, bool create = true);

  // Another connection to the same database, opened on the calling thread, which it then
  // belongs to (a worker's own connection): the same SQLite file, or the same server, user and
  // schema. The server's password is taken from this connection, where the driver keeps it in
  // memory; it is written nowhere. May be called from any thread while this connection stays
  // open.
  Result<std::unique_ptr<Database>> openAnother() const;

  Engine engine() const { return m_dialect.engine(); }
  const Dialect& dialect() const { return m_dialect; }
  QString describe() const { return m_description; }

  // All rows of a selection.
  Result<Rows> select(const QString& sql, const Params& params = {}) const;
  // The first row of a selection, or none.
  Result<std::optional<Row>> selectOne(const QString& sql, const Params& params = {}) const;
  // Streams a selection row by row; the callback returns false to stop early. An amount beyond
  // what Money holds (AmountOverflow, read or summed in the callback) ends it with an error
  // naming the row's employee and the value.
  Status forEach(const QString& sql, const Params& params,
                 const std::function<bool(const Row&)>& onRow) const;
  // A change; returns the number of rows affected.
  Result<qint64> exec(const QString& sql, const Params& params = {}) const;
  // Schema statements, which the server cannot prepare.
  Status execDdl(const QString& sql) const;

  // Transactions: BEGIN IMMEDIATE on SQLite so that a writer never deadlocks on upgrade.
  Status begin();
  Status commit();
  Status rollback();
  bool inTransaction() const { return m_inTransaction; }

  // A prepared statement executed many times with different values (batched writes).
  class Prepared {
   public:
    Prepared(Prepared&&) noexcept;
    ~Prepared();
    Result<qint64> exec(const Params& params);
    // The values in the order of the statement's placeholders, :NAME or positional ? marks:
    // the many values of a batch, without a map to find each one in.
    Result<qint64> execValues(const std::vector<QVariant>& values);
    const QString& sql() const { return m_sql; }
    int placeholderCount() const {
      return m_positional > 0 ? m_positional : static_cast<int>(m_placeholders.size());
    }

   private:
    friend class Database;
    Prepared(std::unique_ptr<QSqlQuery> query, QString sql, QStringList placeholders,
             int positional, qint64* counter);
    // On SQLite the engine's own statement beside the driver's, with the engine's position of
    // each placeholder; false in `handled` for a value of a kind only the driver binds.
    void prepareDirect(const Database& db);
    Result<qint64> execDirect(const std::vector<const QVariant*>& values, bool* handled);
    std::unique_ptr<QSqlQuery> m_query;
    sqlite3_stmt* m_direct = nullptr;
    std::vector<int> m_directIndex;
    qint64* m_counter;
    QString m_sql;
    QStringList m_placeholders;
    QStringList m_marks;   // the placeholders with their colon, as the driver binds them
    int m_positional = 0;  // ? marks, in a statement without names
  };
  Result<Prepared> prepare(const QString& sql) const;

  // Counts statements sent, for the benchmarks.
  qint64 statementCount() const { return m_statements; }

  // On SQLite, selections are read through the engine's own statements (kept prepared per
  // statement text) rather than through Qt's driver, which builds and copies every value
  // twice; the rows are the same. Off, every selection goes through the driver (the tests
  // compare the two).
  void setDirectReads(bool on);
  bool directReads() const { return m_direct != nullptr; }

  QSqlDatabase& handle() { return m_db; }

  // The :NAME placeholders of a statement, each once, in order of appearance (outside quotes).
  static QStringList placeholders(const QString& sql);
  // The value of the parameter `name` of `sql`, or the error that names it.
  static Result<const QVariant*> parameter(const Params& params, const QString& name,
                                           const QString& sql);

 private:
  Database(QSqlDatabase db, Engine engine, QString description, QString place);
  // The session settings every server connection starts with.
  static Status startServerSession(Database& db, const QString& schema, bool create);
  Result<std::unique_ptr<QSqlQuery>> run(const QString& sql, const Params& params,
                                         bool forwardOnly) const;
  Status raw(const QString& sql);
  // The selection through the engine's own statements; false in `handled` when a value of
  // `params` is of a kind only the driver binds.
  Status directForEach(const QString& sql, const Params& params,
                       const std::function<bool(Row&)>& onRow, bool* handled) const;
  Status eachRow(const QString& sql, const Params& params,
                 const std::function<bool(Row&)>& onRow) const;
  // On the server, a selection with values is kept prepared for the connection by its text,
  // so that one sent again is only executed, for a few executions at a time: the driver would
  // send PREPARE and DEALLOCATE around every execution, three round trips and a parse where
  // one will do.
  struct Kept {
    std::unique_ptr<QSqlQuery> query;
    QStringList names;  // its placeholders
    bool busy = false;  // being read: a selection run from within its own rows gets its own
    int runs = 0;       // executions since it was prepared
  };
  // The kept selection of `sql` executed with `params`, busy until `release`; none where it is
  // not kept (no values, another being read, enough kept already).
  Result<Kept*> executeKept(const QString& sql, const Params& params, bool again = false) const;
  void release(Kept& kept) const;

  struct Direct;
  struct DirectDeleter {
    void operator()(Direct* direct) const;
  };
  QSqlDatabase m_db;
  std::unique_ptr<Direct, DirectDeleter> m_direct;
  Dialect m_dialect;
  QString m_description;
  QString m_place;  // the SQLite file, or the server schema
  bool m_inTransaction = false;
  mutable qint64 m_statements = 0;
  mutable std::unordered_map<QString, Kept> m_kept;
};

// Rolls back on scope exit unless committed.
// A transaction, rolled back unless committed. One begun while another is open joins it: its
// begin and commit do nothing, and the outer one decides (a run that must be whole across steps
// that each commit their own work).
class Transaction {
 public:
  explicit Transaction(Database& db) : m_db(db) {}
  ~Transaction();
  Status begin();
  Status commit();

 private:
  Database& m_db;
  bool m_open = false;
  bool m_joined = false;
};

}  // namespace ye::data
