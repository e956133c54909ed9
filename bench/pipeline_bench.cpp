// The year-end pipeline on demo companies of several sizes: the CPF recalculation, the IR8A
// computation, the Income Tax Format run and the segment-line run, each next to its floor: the same
// process reading every input row of the step once and writing every output row once with plain
// statements. On SQLite each step also has its raw floor: the same reading and writing through the
// engine's own C interface, without the program's data layer (--raw FILE STEP WORKDIR).
// Each step and each floor runs in a child process of its own, so that its peak memory is its
// own (on the server: the program's memory, not the server's).
//
//   yearend-bench [--employees 1000,10000,50000] [--steps recalc,compute,itf,crimson] [--postgres]
//                 [--recalculate-wages]
//
// --recalculate-wages runs the recalculation with that option, which rewrites the paid CPF wage
// of every pay row: the demo payroll is consistent, so without it the run has few rows to write.
//
// A submission file holds at most 9999 employees, so each submission step runs on slices
// of the employees in number order, each slice a run of its own (its computation included), as
// a company of that size submits; its time is the sum of the slices, its memory the largest.
//
// With --postgres the same runs go to a PostgreSQL server too, the one named by
// YEAREND_TEST_PG_HOST / _PORT / _DATABASE / _USER (and YEAREND_PG_PASSWORD) as for the tests;
// scripts/bench starts a throw-away server for it. Each company is a schema of its own, dropped
// afterwards. The floors change nothing the steps read: they write rows back unchanged, or rows
// of a user of their own which they remove afterwards, or files of their own.

#include "base/progress.h"
#include "base/prompter.h"
#include "base/site.h"
#include "compute/ir8a.h"
#include "compute/period_init.h"
#include "data/database.h"
#include "data/dialect.h"
#include "data/migrations.h"
#include "demo/demo_company.h"
#include "session/working_set.h"
#include "submission/crimson_run.h"
#include "submission/itf_run.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>

using namespace ye;

namespace {

class QuietPrompter : public Prompter {
 public:
  void inform(const QString&) override {}
  void error(const QString&) override {}
  bool confirm(const QString&) override { return true; }
};

long peakKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

[[noreturn]] void die(const QString& why) {
  QTextStream(stderr) << why << Qt::endl;
  std::exit(1);
}

template <class T>
T need(Result<T> r) {
  if (!r) die(r.message());
  return std::move(*r);
}

void need(const Status& s) {
  if (!s) die(s.message());
}

QString env(const char* name) { return QString::fromLocal8Bit(qgetenv(name)); }

// The server the tests use, from the environment.
data::PgSettings server() {
  data::PgSettings s;
  s.host = env("YEAREND_TEST_PG_HOST");
  s.port = env("YEAREND_TEST_PG_PORT").toInt();
  s.database = env("YEAREND_TEST_PG_DATABASE");
  s.user = env("YEAREND_TEST_PG_USER");
  s.password = env("YEAREND_PG_PASSWORD");
  if (s.database.isEmpty())
    die(
        QStringLiteral("--postgres needs a server: YEAREND_TEST_PG_HOST, _PORT, _DATABASE and "
                       "_USER (scripts/bench starts one)."));
  return s;
}

// A company: "sqlite FILE" or "pg SCHEMA".
std::unique_ptr<data::Database> open(const QString& engine, const QString& where, bool create) {
  return need(engine == QLatin1String("pg") ? data::Database::openPostgres(server(), where, create)
                                            : data::Database::openSqlite(where, create));
}

const QString kUser = QStringLiteral("MASTER");
const QString kFloorUser = QStringLiteral("BENCHFLOOR");

session::YearContext benchContext() {
  session::YearContext context;
  context.user = kUser;
  context.companyCode = QStringLiteral("BENCH");
  return context;
}

struct Measure {
  double seconds = 0;
  qint64 statements = 0;
};

// Times `work` and counts the statements it sends.
template <class F>
Measure measure(data::Database& db, F work) {
  QElapsedTimer clock;
  clock.start();
  const qint64 before = db.statementCount();
  work();
  return {clock.elapsed() / 1000.0, db.statementCount() - before};
}

// Reads every row of a selection once and drops it; returns how many there were.
qint64 readAll(data::Database& db, const QString& sql, const data::Params& params = {}) {
  qint64 rows = 0;
  need(db.forEach(sql, params, [&](const data::Row&) {
    ++rows;
    return true;
  }));
  return rows;
}

// The rows of the payroll tables in a period range, every column.
void readPayroll(data::Database& db, const QString& from, const QString& to,
                 std::initializer_list<const char*> tables) {
  const data::Params range{{QStringLiteral("A"), from}, {QStringLiteral("B"), to}};
  for (const char* table : tables) {
    const QString column =
        QString::fromLatin1(qstrcmp(table, "CPFTRX") == 0 ? "PPERIOD" : "PERIOD");
    readAll(db,
            QStringLiteral("SELECT * FROM %1 WHERE %2 >= :A AND %2 <= :B")
                .arg(QString::fromLatin1(table), column),
            range);
  }
}

void readTables(data::Database& db, std::initializer_list<const char*> tables) {
  for (const char* table : tables)
    readAll(db, QStringLiteral("SELECT * FROM %1").arg(QString::fromLatin1(table)));
}

// --- The recalculation ---

// Reads what the run reads; writes every year-to-date row of the run's months once, with the
// values it holds.
void recalcFloor(data::Database& db) {
  const int y = session::kIncomeYear;
  // The year and month joined as text: "%101".arg(y) would read as the placeholder %10.
  const QString from = QString::number(y) + QStringLiteral("01"),
                to = QString::number(y + 1) + QStringLiteral("06");
  readPayroll(db, from, to,
              {"P_HTRX", "P_DTRXAW", "P_DTRXOT", "P_DTRXSF", "P_DTRXRD", "CPFTRX", "EMPBONUS"});
  readTables(db, {"EMPLOYEE", "EMPSERV", "EMPVOL"});
  const QStringList columns{QStringLiteral("OWCPFEMPEE"), QStringLiteral("AWCPFEMPEE"),
                            QStringLiteral("OWCPFEMPER"), QStringLiteral("AWCPFEMPER"),
                            QStringLiteral("NSPRATE"),    QStringLiteral("NSPDAILY")};
  QStringList sets;
  for (const QString& c : columns) sets << QStringLiteral("%1 = :%1").arg(c);
  need(db.begin());
  auto update = need(db.prepare(QStringLiteral("UPDATE YTDEMPL SET %1 WHERE EMPCODE = :EMPCODE "
                                               "AND PERIOD = :PERIOD AND CYCLE = :CYCLE")
                                    .arg(sets.join(QStringLiteral(", ")))));
  const data::Params range{{QStringLiteral("A"), from}, {QStringLiteral("B"), to}};
  // Read whole, as the step reads them, then written back row by row.
  const data::Rows rows = need(db.select(
      QStringLiteral("SELECT * FROM YTDEMPL WHERE PERIOD >= :A AND PERIOD <= :B"), range));
  for (const data::Row& r : rows) {
    data::Params values;
    for (const QString& c : columns) values.insert(c, r.value(c));
    for (const char* key : {"EMPCODE", "PERIOD", "CYCLE"})
      values.insert(QString::fromLatin1(key), r.value(QString::fromLatin1(key)));
    need(update.exec(values));
  }
  need(db.commit());
}

// --- The computation ---

// The user's IR8A rows as the last computation left them, read before the clock starts.
data::Rows userRows(data::Database& db) {
  return need(db.select(QStringLiteral("SELECT * FROM IR8AR WHERE USERID = :U"),
                        {{QStringLiteral("U"), kUser}}));
}

// Reads what the computation reads and writes its rows once: the user's rows again, under a
// user of the floor's own, one INSERT each.
void computeFloor(data::Database& db, const data::Rows& rows) {
  const int y = session::kIncomeYear;
  readPayroll(db, QString::number(y) + QStringLiteral("01"),
              QString::number(y + 1) + QStringLiteral("12"),
              {"P_HTRX", "P_DTRXAW", "P_DTRXOT", "P_DTRXSF", "YTDEMPL"});
  readTables(db, {"EMPLOYEE", "EMPSERV", "IRDX8A", "CONTR_FUND", "APPD8B", "IRREFUND", "EMPMISC"});
  if (rows.empty()) return;
  QStringList names, marks;
  for (const QString& name : rows.front().names()) {
    names << data::Dialect::quote(name);
    marks << QLatin1Char(':') + name;
  }
  need(db.begin());
  auto insert = need(
      db.prepare(QStringLiteral("INSERT INTO IR8AR (%1) VALUES (%2)")
                     .arg(names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")))));
  for (const data::Row& r : rows) {
    data::Params values;
    for (int i = 0; i < r.size(); ++i) values.insert(r.names().at(i), r.value(i));
    values.insert(QStringLiteral("USERID"), kFloorUser);
    need(insert.exec(values));
  }
  need(db.commit());
}

void removeFloorRows(data::Database& db) {
  need(db.exec(QStringLiteral("DELETE FROM IR8AR WHERE USERID = :U"),
               {{QStringLiteral("U"), kFloorUser}}));
}

// --- The Income Tax Format run ---

constexpr int kMaxPerFile = 9999;

// The user's employees in slices of at most 9999, each as a selection.
std::vector<query::Condition> slices(data::Database& db) {
  const data::Rows employees =
      need(db.select(QStringLiteral("SELECT EMP_NO FROM EMPSERV WHERE USERID = :U ORDER BY EMP_NO"),
                     {{QStringLiteral("U"), kUser}}));
  const qsizetype n = static_cast<qsizetype>(employees.size());
  const qsizetype parts = std::max<qsizetype>(1, (n + kMaxPerFile - 1) / kMaxPerFile);
  const qsizetype size = (n + parts - 1) / parts;
  std::vector<query::Condition> out;
  for (qsizetype first = 0; first < n; first += size) {
    const qsizetype last = std::min(n, first + size) - 1;
    auto from = need(query::Condition::compare(QStringLiteral("EMPLOYEE"), QStringLiteral("EMP_NO"),
                                               query::Op::Ge, employees[first].text(u"EMP_NO")));
    auto to = need(query::Condition::compare(QStringLiteral("EMPLOYEE"), QStringLiteral("EMP_NO"),
                                             query::Op::Le, employees[last].text(u"EMP_NO")));
    out.push_back(query::Condition::all({from, to}));
  }
  return out;
}

// A submission run of either format over the slices.
void runSubmission(data::Database& db, const QString& folder, bool crimson) {
  QuietPrompter prompter;
  NullProgress progress;
  int slice = 0;
  for (const query::Condition& selection : slices(db)) {
    session::YearContext context = benchContext();
    context.selectionCondition = selection;
    const QString dir = QStringLiteral("%1/slice%2/").arg(folder).arg(++slice);
    QDir().mkpath(dir);
    const submission::ItfOptions options;
    const auto run = need(
        crimson ? submission::generateCrimson(
                      db, context, options,
                      submission::defaultCrimsonPaths(dir, context.companyCode), prompter, progress)
                : submission::generateItf(
                      db, context, options,
                      submission::defaultItfPaths(dir, context.companyCode, context.year + 1),
                      prompter, progress));
    if (run.cancelled) die(QStringLiteral("the submission run was cancelled"));
  }
}

// Reads what the run reads (its computation's inputs and the computed rows) and writes one
// line for every record it could write: an IR8A, IR8S, Appendix 8A or 8B row.
void itfFloor(data::Database& db, const data::Rows& rows, const QString& folder) {
  computeFloor(db, rows);
  QFile out(folder + QStringLiteral("/floor.txt"));
  if (!out.open(QIODevice::WriteOnly)) die(QStringLiteral("cannot write %1").arg(out.fileName()));
  const QByteArray line = QByteArray(600, ' ') + "\r\n";
  auto write = [&](const QString& sql, const data::Params& params) {
    need(db.forEach(sql, params, [&](const data::Row&) {
      out.write(line);
      return true;
    }));
  };
  const data::Params user{{QStringLiteral("U"), kUser}};
  write(QStringLiteral("SELECT * FROM IR8AR WHERE USERID = :U"), user);
  for (const char* table : {"IR8S", "IRDX8A", "APPD8B"})
    write(QStringLiteral("SELECT * FROM %1").arg(QString::fromLatin1(table)), {});
  readTables(db, {"IRREFUND", "EMPMERGE"});
  if (!out.flush()) die(QStringLiteral("cannot write %1").arg(out.fileName()));
}

// --- The raw floor: the engine's own C interface, SQLite only ---
//
// The same reading and writing as the floors above, without the program's data layer: each
// selection prepared once and stepped through, every column of every row taken in the kind
// it is stored in; the rows written back bound from the values read.

class RawSqlite {
 public:
  explicit RawSqlite(const QString& file) {
    if (sqlite3_open_v2(file.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) !=
        SQLITE_OK)
      die(QStringLiteral("cannot open %1").arg(file));
    sqlite3_busy_timeout(m_db, 30000);
  }
  ~RawSqlite() { sqlite3_close(m_db); }

  qint64 statements() const { return m_statements; }

  sqlite3_stmt* prepare(const QByteArray& sql) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(m_db, sql.constData(), -1, &stmt, nullptr) != SQLITE_OK)
      die(QStringLiteral("%1: %2").arg(QString::fromUtf8(sqlite3_errmsg(m_db)),
                                       QString::fromUtf8(sql)));
    return stmt;
  }

  // Steps through a prepared statement, handing each row on; the statement is reset.
  template <class F>
  void each(sqlite3_stmt* stmt, F onRow) {
    ++m_statements;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) onRow(stmt);
    if (rc != SQLITE_DONE) die(QString::fromUtf8(sqlite3_errmsg(m_db)));
    sqlite3_reset(stmt);
  }

  // Reads every column of every row of a selection, in its stored kind.
  void readAll(const QByteArray& sql, const QList<QByteArray>& texts = {}) {
    sqlite3_stmt* stmt = prepare(sql);
    for (int i = 0; i < texts.size(); ++i)
      sqlite3_bind_text(stmt, i + 1, texts[i].constData(), -1, SQLITE_TRANSIENT);
    each(stmt, [&](sqlite3_stmt* row) { touch(row); });
    sqlite3_finalize(stmt);
  }

  void touch(sqlite3_stmt* row) {
    const int n = sqlite3_column_count(row);
    for (int i = 0; i < n; ++i) {
      switch (sqlite3_column_type(row, i)) {
        case SQLITE_INTEGER:
          m_sum += static_cast<double>(sqlite3_column_int64(row, i));
          break;
        case SQLITE_FLOAT:
          m_sum += sqlite3_column_double(row, i);
          break;
        case SQLITE_NULL:
          break;
        default:
          (void)sqlite3_column_text(row, i);
          m_sum += sqlite3_column_bytes(row, i);
      }
    }
  }

  void exec(const char* sql) {
    ++m_statements;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
      die(QString::fromUtf8(sqlite3_errmsg(m_db)));
  }

  // Every row of a selection, each column's value kept for binding again.
  std::vector<std::vector<sqlite3_value*>> keep(const QByteArray& sql, QList<QByteArray>* names) {
    sqlite3_stmt* stmt = prepare(sql);
    std::vector<std::vector<sqlite3_value*>> rows;
    for (int i = 0; names && i < sqlite3_column_count(stmt); ++i)
      *names << QByteArray(sqlite3_column_name(stmt, i));
    each(stmt, [&](sqlite3_stmt* row) {
      std::vector<sqlite3_value*> values;
      for (int i = 0; i < sqlite3_column_count(row); ++i)
        values.push_back(sqlite3_value_dup(sqlite3_column_value(row, i)));
      rows.push_back(std::move(values));
    });
    sqlite3_finalize(stmt);
    return rows;
  }

  static void free(std::vector<std::vector<sqlite3_value*>>& rows) {
    for (auto& row : rows)
      for (sqlite3_value* v : row) sqlite3_value_free(v);
    rows.clear();
  }

  void write(sqlite3_stmt* stmt) {
    ++m_statements;
    if (sqlite3_step(stmt) != SQLITE_DONE) die(QString::fromUtf8(sqlite3_errmsg(m_db)));
    sqlite3_reset(stmt);
  }

 private:
  sqlite3* m_db = nullptr;
  qint64 m_statements = 0;
  double m_sum = 0;  // what was read, so that no reading is left out
};

void rawPayroll(RawSqlite& raw, const QByteArray& from, const QByteArray& to,
                std::initializer_list<const char*> tables) {
  for (const char* table : tables) {
    const char* column = qstrcmp(table, "CPFTRX") == 0 ? "PPERIOD" : "PERIOD";
    raw.readAll(
        QByteArray("SELECT * FROM ") + table + " WHERE " + column + " >= ? AND " + column + " <= ?",
        {from, to});
  }
}

void rawTables(RawSqlite& raw, std::initializer_list<const char*> tables) {
  for (const char* table : tables) raw.readAll(QByteArray("SELECT * FROM ") + table);
}

void rawRecalc(RawSqlite& raw) {
  const QByteArray y = QByteArray::number(session::kIncomeYear);
  const QByteArray from = y + "01", to = QByteArray::number(session::kIncomeYear + 1) + "06";
  rawPayroll(raw, from, to,
             {"P_HTRX", "P_DTRXAW", "P_DTRXOT", "P_DTRXSF", "P_DTRXRD", "CPFTRX", "EMPBONUS"});
  rawTables(raw, {"EMPLOYEE", "EMPSERV", "EMPVOL"});
  raw.exec("BEGIN IMMEDIATE");
  auto rows = raw.keep(
      "SELECT OWCPFEMPEE, AWCPFEMPEE, OWCPFEMPER, AWCPFEMPER, NSPRATE, NSPDAILY, "
      "EMPCODE, PERIOD, CYCLE FROM YTDEMPL WHERE PERIOD >= '" +
          from + "' AND PERIOD <= '" + to + "'",
      nullptr);
  sqlite3_stmt* update = raw.prepare(
      "UPDATE YTDEMPL SET OWCPFEMPEE = ?, AWCPFEMPEE = ?, OWCPFEMPER = ?, AWCPFEMPER = ?, "
      "NSPRATE = ?, NSPDAILY = ? WHERE EMPCODE = ? AND PERIOD = ? AND CYCLE = ?");
  for (const auto& row : rows) {
    for (size_t i = 0; i < row.size(); ++i)
      sqlite3_bind_value(update, static_cast<int>(i + 1), row[i]);
    raw.write(update);
  }
  sqlite3_finalize(update);
  RawSqlite::free(rows);
  raw.exec("COMMIT");
}

// The user's IR8A rows, kept before the clock starts as the floor above keeps them.
struct RawIr8a {
  QList<QByteArray> names;
  std::vector<std::vector<sqlite3_value*>> rows;
};

RawIr8a rawUserRows(RawSqlite& raw) {
  RawIr8a out;
  out.rows = raw.keep("SELECT * FROM IR8AR WHERE USERID = '" + kUser.toLatin1() + "'", &out.names);
  return out;
}

void rawCompute(RawSqlite& raw, const RawIr8a& ir8a) {
  const QByteArray y = QByteArray::number(session::kIncomeYear);
  rawPayroll(raw, y + "01", QByteArray::number(session::kIncomeYear + 1) + "12",
             {"P_HTRX", "P_DTRXAW", "P_DTRXOT", "P_DTRXSF", "YTDEMPL"});
  rawTables(raw, {"EMPLOYEE", "EMPSERV", "IRDX8A", "CONTR_FUND", "APPD8B", "IRREFUND", "EMPMISC"});
  if (ir8a.rows.empty()) return;
  QByteArray names, marks;
  int user = -1;
  for (int i = 0; i < ir8a.names.size(); ++i) {
    names += (i ? ", \"" : "\"") + ir8a.names[i] + '"';
    marks += i ? ", ?" : "?";
    if (ir8a.names[i].toUpper() == "USERID") user = i;
  }
  raw.exec("BEGIN IMMEDIATE");
  sqlite3_stmt* insert = raw.prepare("INSERT INTO IR8AR (" + names + ") VALUES (" + marks + ")");
  const QByteArray floorUser = kFloorUser.toLatin1();
  for (const auto& row : ir8a.rows) {
    for (size_t i = 0; i < row.size(); ++i) {
      if (static_cast<int>(i) == user)
        sqlite3_bind_text(insert, user + 1, floorUser.constData(), -1, SQLITE_STATIC);
      else
        sqlite3_bind_value(insert, static_cast<int>(i + 1), row[i]);
    }
    raw.write(insert);
  }
  sqlite3_finalize(insert);
  raw.exec("COMMIT");
}

// The user's computed rows, each written as `bytes` blanks to the file of its form: `files` are
// the run's output files, `target` says which one each selection's rows go to (several where a
// row makes a record in more than one file).
struct RawRecords {
  QByteArray sql;
  std::vector<std::pair<int, qsizetype>> target;  // file, bytes a row
};

void rawSubmission(RawSqlite& raw, const RawIr8a& ir8a, const QString& folder,
                   const QStringList& files, const std::vector<RawRecords>& records) {
  rawCompute(raw, ir8a);
  std::vector<std::unique_ptr<QFile>> out;
  for (const QString& name : files) {
    out.push_back(std::make_unique<QFile>(folder + QStringLiteral("/") + name));
    if (!out.back()->open(QIODevice::WriteOnly))
      die(QStringLiteral("cannot write %1").arg(out.back()->fileName()));
  }
  for (const RawRecords& r : records) {
    std::vector<std::pair<QFile*, QByteArray>> to;
    for (const auto& [file, bytes] : r.target)
      to.emplace_back(out[static_cast<size_t>(file)].get(), QByteArray(bytes - 2, ' ') + "\r\n");
    sqlite3_stmt* stmt = raw.prepare(r.sql);
    raw.each(stmt, [&](sqlite3_stmt* row) {
      raw.touch(row);
      for (const auto& [file, line] : to) file->write(line);
    });
    sqlite3_finalize(stmt);
  }
  rawTables(raw, {"IRREFUND", "EMPMERGE"});
  for (const auto& file : out)
    if (!file->flush()) die(QStringLiteral("cannot write %1").arg(file->fileName()));
}

QByteArray rawUserIr8a() { return "SELECT * FROM IR8AR WHERE USERID = '" + kUser.toLatin1() + "'"; }

// The fixed-length format: one 600-character line a record, in one file.
void rawItf(RawSqlite& raw, const RawIr8a& ir8a, const QString& folder) {
  const std::vector<std::pair<int, qsizetype>> line{{0, 602}};
  rawSubmission(raw, ir8a, folder, {QStringLiteral("raw.txt")},
                {{rawUserIr8a(), line},
                 {"SELECT * FROM IR8S", line},
                 {"SELECT * FROM IRDX8A", line},
                 {"SELECT * FROM APPD8B", line}});
}

// The segment-line format: its six files, each record as many bytes as the run writes for one
// on the demo company (a record is several segment lines there). The supplement file gets
// nothing, as the run without amendments writes no supplement.
void rawCrimson(RawSqlite& raw, const RawIr8a& ir8a, const QString& folder) {
  rawSubmission(raw, ir8a, folder,
                {QStringLiteral("IR8A.txt"), QStringLiteral("IR8S.txt"),
                 QStringLiteral("App8A.txt"), QStringLiteral("App8A_AdditionalRecord.txt"),
                 QStringLiteral("APP8B.txt"), QStringLiteral("Supplement.txt")},
                {{rawUserIr8a(), {{0, 1830}}},
                 {"SELECT * FROM IR8S", {{1, 2610}}},
                 {"SELECT * FROM IRDX8A", {{2, 870}, {3, 130}}},
                 {"SELECT * FROM APPD8B", {{4, 2820}}}});
}

// The raw floor of a step on a company made before: prints as runOne does.
int runRaw(const QString& file, const QString& step, const QString& workDir) {
  RawSqlite raw(file);
  QElapsedTimer clock;
  if (step == QLatin1String("recalc")) {
    clock.start();
    rawRecalc(raw);
  } else {
    RawIr8a ir8a = rawUserRows(raw);
    QTemporaryDir folder(workDir + QStringLiteral("/raw-XXXXXX"));
    const qint64 before = raw.statements();
    clock.start();
    if (step == QLatin1String("compute"))
      rawCompute(raw, ir8a);
    else if (step == QLatin1String("crimson"))
      rawCrimson(raw, ir8a, folder.path());
    else
      rawItf(raw, ir8a, folder.path());
    const double seconds = clock.elapsed() / 1000.0;
    const qint64 statements = raw.statements() - before;
    raw.exec(("DELETE FROM IR8AR WHERE USERID = '" + kFloorUser.toLatin1() + "'").constData());
    RawSqlite::free(ir8a.rows);
    std::printf("%.3f %lld %ld\n", seconds, static_cast<long long>(statements), peakKb());
    return 0;
  }
  std::printf("%.3f %lld %ld\n", clock.elapsed() / 1000.0, static_cast<long long>(raw.statements()),
              peakKb());
  return 0;
}

// The raw floor of a per-employee document run (bench/e_forms.sh runs it after the run, on the
// same company): its computation where the run has one, each document's input rows read once,
// and every document the run stored written back once as the employee's E_IRAS row, the
// stored documents themselves (read before the clock) standing for the PDFs, so that the
// blobs are the real documents' size.
struct RawEForm {
  const char* name;
  const char* type;  // E_IRAS.TYPE
  bool computes;
  std::vector<const char*> reads;
};

const std::vector<RawEForm>& rawEForms() {
  // The user's employees with their computed rows, as the runs select them.
  static const char* const kForms =
      "SELECT * FROM EMPLOYEE JOIN EMPSERV ON EMPSERV.EMP_NO = EMPLOYEE.EMP_NO JOIN IR8AR ON "
      "IR8AR.EMPCODE = EMPLOYEE.EMP_NO WHERE IR8AR.USERID = 'MASTER' ORDER BY EMPLOYEE.EMP_NO";
  static const std::vector<RawEForm> forms{
      {"ir8a",
       "1",
       true,
       {kForms, "SELECT * FROM IRDX8A", "SELECT * FROM EMPMERGE", "SELECT * FROM PAY_BANK",
        "SELECT * FROM CODE"}},
      {"ir8s",
       "2",
       true,
       {kForms, "SELECT * FROM IR8S", "SELECT * FROM YTDEMPL", "SELECT * FROM EMPBONUS",
        "SELECT * FROM IRREFUND", "SELECT * FROM IRDX8A", "SELECT * FROM EMPMERGE"}},
      {"appendix8a", "3", true, {kForms, "SELECT * FROM IRDX8A"}},
      {"pay-history",
       "4",
       true,
       {kForms, "SELECT * FROM P_HTRX", "SELECT * FROM P_DTRXAW", "SELECT * FROM P_DTRXOT",
        "SELECT * FROM P_DTRXSF", "SELECT * FROM ALLOWNCE", "SELECT * FROM CODE"}},
      {"appendix8b", "5", false, {"SELECT * FROM EMPLOYEE", "SELECT * FROM APPD8B"}}};
  return forms;
}

int runRawEForm(const QString& file, const QString& form) {
  const auto& forms = rawEForms();
  const auto f = std::find_if(forms.begin(), forms.end(),
                              [&](const RawEForm& e) { return form == QLatin1String(e.name); });
  if (f == forms.end()) die(QStringLiteral("no raw floor for the form %1").arg(form));
  RawSqlite raw(file);
  RawIr8a ir8a = rawUserRows(raw);
  auto stored = raw.keep(
      QByteArray("SELECT REPORT, EMPNO, \"YEAR\", TYPE FROM E_IRAS WHERE TYPE = '") + f->type + "'",
      nullptr);
  if (stored.empty()) die(QStringLiteral("no %1 documents stored: run the form first").arg(form));
  const qint64 before = raw.statements();
  QElapsedTimer clock;
  clock.start();
  if (f->computes) rawCompute(raw, ir8a);
  for (const char* sql : f->reads) raw.readAll(sql);
  raw.exec("BEGIN IMMEDIATE");
  sqlite3_stmt* update =
      raw.prepare("UPDATE E_IRAS SET REPORT = ? WHERE EMPNO = ? AND \"YEAR\" = ? AND TYPE = ?");
  for (const auto& row : stored) {
    for (size_t i = 0; i < row.size(); ++i)
      sqlite3_bind_value(update, static_cast<int>(i + 1), row[i]);
    raw.write(update);
  }
  sqlite3_finalize(update);
  raw.exec("COMMIT");
  const double seconds = clock.elapsed() / 1000.0;
  const qint64 statements = raw.statements() - before;
  raw.exec(("DELETE FROM IR8AR WHERE USERID = '" + kFloorUser.toLatin1() + "'").constData());
  RawSqlite::free(stored);
  RawSqlite::free(ir8a.rows);
  std::printf("%.3f %lld %ld\n", seconds, static_cast<long long>(statements), peakKb());
  return 0;
}

// --- The processes ---

// Makes the demo company of one size.
int makeCompany(const QString& engine, const QString& where, int employees) {
  auto db = open(engine, where, true);
  need(data::migrate(*db, data::Scope::Company));
  DemoOptions options;
  options.employees = employees;
  need(generateDemoCompany(*db, options));
  NullProgress progress;
  need(rebuildWorkingSet(*db, kUser, session::kIncomeYear, progress));
  // A server company in use has its statistics and its visibility map: its own background
  // vacuum would otherwise be catching up on the fresh tables during the first steps timed.
  if (db->dialect().isPostgres()) need(db->exec(QStringLiteral("VACUUM ANALYZE")));
  return 0;
}

// One step (or its floor) on a company made before, in this process: prints "seconds
// statements peak-kilobytes".
int runOne(const QString& engine, const QString& where, const QString& step, bool floorOnly,
           const QString& workDir, bool recalculateWages) {
  auto db = open(engine, where, false);
  QuietPrompter prompter;
  NullProgress progress;
  const session::YearContext context = benchContext();
  Measure m;
  if (step == QLatin1String("recalc")) {
    if (floorOnly) {
      m = measure(*db, [&] { recalcFloor(*db); });
    } else {
      const Site site = Site::forBase(workDir);
      compute::RecalcOptions options;
      options.recalculateWages = recalculateWages;
      m = measure(*db, [&] {
        need(compute::runRecalculation(*db, site, context, options, prompter, progress));
      });
    }
  } else if (step == QLatin1String("compute")) {
    if (floorOnly) {
      const data::Rows rows = userRows(*db);
      m = measure(*db, [&] { computeFloor(*db, rows); });
      removeFloorRows(*db);
    } else {
      m = measure(*db, [&] {
        need(compute::computeIr8a(*db, context, compute::Ir8aOptions{}, prompter, progress));
      });
    }
  } else if (step == QLatin1String("itf") || step == QLatin1String("crimson")) {
    // Both formats read and write the same rows: one floor serves them.
    QTemporaryDir folder(workDir + QStringLiteral("/") + step + QStringLiteral("-XXXXXX"));
    if (floorOnly) {
      const data::Rows rows = userRows(*db);
      m = measure(*db, [&] { itfFloor(*db, rows, folder.path()); });
      removeFloorRows(*db);
    } else {
      m = measure(*db,
                  [&] { runSubmission(*db, folder.path(), step == QLatin1String("crimson")); });
    }
  } else {
    die(QStringLiteral("unknown step %1").arg(step));
  }
  std::printf("%.3f %lld %ld\n", m.seconds, static_cast<long long>(m.statements), peakKb());
  return 0;
}

int dropSchema(const QString& schema) {
  auto db = open(QStringLiteral("pg"), QStringLiteral("public"), false);
  need(db->execDdl(
      QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(data::Dialect::quote(schema))));
  return 0;
}

const QStringList kSteps{QStringLiteral("recalc"), QStringLiteral("compute"), QStringLiteral("itf"),
                         QStringLiteral("crimson")};

bool isSubmission(const QString& step) {
  return step == QLatin1String("itf") || step == QLatin1String("crimson");
}

QString stepTitle(const QString& step) {
  if (step == QLatin1String("recalc")) return QStringLiteral("recalculation");
  if (step == QLatin1String("compute")) return QStringLiteral("computation");
  if (step == QLatin1String("crimson")) return QStringLiteral("Crimson run");
  return QStringLiteral("ITF run");
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  const bool recalculateWages = args.contains(QStringLiteral("--recalculate-wages"));
  // The children: --make ENGINE WHERE N, --one ENGINE WHERE STEP WORKDIR [floor], --drop SCHEMA,
  // each perhaps followed by the options. A child never goes on to start children of its own.
  const QString mode = args.value(1);
  if (mode == QLatin1String("--make"))
    return args.size() >= 5 ? makeCompany(args.at(2), args.at(3), args.at(4).toInt()) : 2;
  if (mode == QLatin1String("--raw"))
    return args.size() >= 5 ? runRaw(args.at(2), args.at(3), args.at(4)) : 2;
  if (mode == QLatin1String("--raw-e-form"))
    return args.size() >= 4 ? runRawEForm(args.at(2), args.at(3)) : 2;
  if (mode == QLatin1String("--one"))
    return args.size() >= 6
               ? runOne(args.at(2), args.at(3), args.at(4),
                        args.mid(6).contains(QStringLiteral("floor")), args.at(5), recalculateWages)
               : 2;
  if (mode == QLatin1String("--drop")) return args.size() >= 3 ? dropSchema(args.at(2)) : 2;

  QStringList sizes = {QStringLiteral("1000"), QStringLiteral("10000"), QStringLiteral("50000")};
  if (const qsizetype i = args.indexOf(QStringLiteral("--employees")); i > 0 && i + 1 < args.size())
    sizes = args.at(i + 1).split(QLatin1Char(','));
  QStringList steps = kSteps;
  if (const qsizetype i = args.indexOf(QStringLiteral("--steps")); i > 0 && i + 1 < args.size())
    steps = args.at(i + 1).split(QLatin1Char(','));
  for (const QString& step : steps)
    if (!kSteps.contains(step))
      die(QStringLiteral("--steps takes %1, not \"%2\"").arg(kSteps.join(QLatin1Char(',')), step));
  const bool postgres = args.contains(QStringLiteral("--postgres"));
  if (postgres) (void)server();

  QTextStream out(stdout);
  out << "Year-end pipeline on the demo company, income year " << session::kIncomeYear
      << (recalculateWages ? ", recalculating wages" : "") << "; "
      << ::sysconf(_SC_NPROCESSORS_ONLN) << " cores";
  if (postgres) {
    const data::PgSettings pg = server();
    out << "; PostgreSQL at " << pg.host << ':' << pg.port;
  }
  out << '\n';
  auto header = QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9 %10")
                    .arg(QStringLiteral("engine"), 10)
                    .arg(QStringLiteral("employees"), 9)
                    .arg(QStringLiteral("step"), 13)
                    .arg(QStringLiteral("make s"), 7)
                    .arg(QStringLiteral("floor s"), 8)
                    .arg(QStringLiteral("floor stm"), 9)
                    .arg(QStringLiteral("step s"), 8)
                    .arg(QStringLiteral("step stm"), 8)
                    .arg(QStringLiteral("x floor"), 7)
                    .arg(QStringLiteral("peak MB"), 7);
  out << header << QStringLiteral(" %1").arg(QStringLiteral("floor MB"), 8)
      << QStringLiteral(" %1 %2").arg(QStringLiteral("raw s"), 7).arg(QStringLiteral("x raw"), 6);
  if (postgres) out << QStringLiteral(" %1").arg(QStringLiteral("x SQLite"), 8);
  out << '\n';
  out.flush();

  QTemporaryDir dir;
  for (const QString& size : sizes) {
    auto child = [&](QStringList childArgs) {
      if (recalculateWages) childArgs << QStringLiteral("--recalculate-wages");
      QProcess p;
      p.start(app.applicationFilePath(), childArgs);
      if (!p.waitForFinished(-1) || p.exitCode() != 0)
        die(QStringLiteral("the run of %1 employees (%2) failed: %3")
                .arg(size, childArgs.join(QLatin1Char(' ')),
                     QString::fromLocal8Bit(p.readAllStandardError())));
      return QString::fromLatin1(p.readAllStandardOutput()).trimmed().split(QLatin1Char(' '));
    };
    // The seconds a step took on SQLite, for the server's ratio.
    QHash<QString, double> onSqlite;
    auto line = [&](const QString& engine, const QString& step, double make,
                    const QStringList& floor, const QStringList& run, const QStringList& raw) {
      const double ratio = run.at(0).toDouble() / qMax(0.001, floor.at(0).toDouble());
      const QString rawSeconds = raw.isEmpty() ? QStringLiteral("-") : raw.at(0);
      const QString rawRatio =
          raw.isEmpty()
              ? QStringLiteral("-")
              : QString::number(run.at(0).toDouble() / qMax(0.001, raw.at(0).toDouble()), 'f', 1);
      out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9 %10")
                 .arg(engine, 10)
                 .arg(size, 9)
                 .arg(stepTitle(step), 13)
                 .arg(QString::number(make, 'f', 1), 7)
                 .arg(floor.at(0), 8)
                 .arg(floor.at(1), 9)
                 .arg(run.at(0), 8)
                 .arg(run.at(1), 8)
                 .arg(QString::number(ratio, 'f', 1), 7)
                 .arg(QString::number(run.at(2).toDouble() / 1024, 'f', 0), 7)
          << QStringLiteral(" %1").arg(QString::number(floor.at(2).toDouble() / 1024, 'f', 0), 8)
          << QStringLiteral(" %1 %2").arg(rawSeconds, 7).arg(rawRatio, 6);
      if (postgres) {
        if (engine == QLatin1String("SQLite"))
          onSqlite.insert(step, run.at(0).toDouble());
        else
          out << QStringLiteral(" %1").arg(
              QString::number(run.at(0).toDouble() / qMax(0.001, onSqlite.value(step)), 'f', 1), 8);
      }
      out << '\n';
      out.flush();
    };
    // The steps in order on one company; the floor of a submission run goes before the run,
    // which leaves the user's rows of its last slice only. A second submission run's floor
    // would then read and write a slice's rows where the first read the whole company's, so
    // the computation is run again (untimed) before it.
    auto pipeline = [&](const QString& engine, const QString& title, const QString& where) {
      QElapsedTimer made;
      made.start();
      child({QStringLiteral("--make"), engine, where, size});
      const double make = made.elapsed() / 1000.0;
      bool sliced = false;
      for (const QString& step : kSteps) {
        // The runs of the files need the rows of a computation.
        const bool reported = steps.contains(step);
        const bool needed =
            step == QLatin1String("compute") &&
            (steps.contains(QStringLiteral("itf")) || steps.contains(QStringLiteral("crimson")));
        if (!reported && !needed) continue;
        const QStringList base{QStringLiteral("--one"), engine, where, step, dir.path()};
        QStringList floor, run, raw;
        const bool onSqliteFile = engine == QLatin1String("sqlite");
        auto rawFloor = [&] {
          if (onSqliteFile) raw = child({QStringLiteral("--raw"), where, step, dir.path()});
        };
        if (isSubmission(step)) {
          if (sliced)
            child({QStringLiteral("--one"), engine, where, QStringLiteral("compute"), dir.path()});
          floor = child(base + QStringList{QStringLiteral("floor")});
          rawFloor();
          run = child(base);
          sliced = true;
        } else {
          run = child(base);
          if (reported) {
            floor = child(base + QStringList{QStringLiteral("floor")});
            rawFloor();
          }
        }
        if (reported) line(title, step, make, floor, run, raw);
      }
    };
    pipeline(QStringLiteral("sqlite"), QStringLiteral("SQLite"),
             dir.filePath(size + QStringLiteral(".sqlite")));
    if (postgres) {
      const QString schema = QStringLiteral("bench_%1_%2").arg(::getpid()).arg(size);
      pipeline(QStringLiteral("pg"), QStringLiteral("PostgreSQL"), schema);
      child({QStringLiteral("--drop"), schema});
    }
  }
  return 0;
}
