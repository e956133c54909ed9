/*
 * Runs SQL on SQLite or PostgreSQL through Qt's database classes and hands results back as rows
 * whose values are converted to text, money, numbers or dates when read. Selections meet in
 * eachRow, which tries the direct path first, then on PostgreSQL a statement kept prepared in
 * m_kept, and last a query of its own. Writes go through exec, prepared per call, or through a
 * Prepared made once and executed many times. Each connection has its own name in Qt's registry,
 * and its queries must be gone before that name is removed. A connection has at most one
 * transaction, tracked in m_inTransaction, which a nested Transaction joins.
 */
#include "data/database.h"

#include "base/money.h"
#include "base/site.h"
#include "base/text.h"

#include <QAtomicInteger>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <utility>

namespace ye::data {

namespace {

QString nextConnectionName() {
  // Qt replaces a connection when its name is added again, so every opening needs a fresh name;
  // the atomic counter keeps the names apart when several threads open at once.
  static QAtomicInteger<qint64> counter;
  return QStringLiteral("yearend-%1").arg(counter.fetchAndAddRelaxed(1));
}

// The driver's reason, its first line: the lines after it (PostgreSQL's DETAIL) may quote the
// values of the row.
QString errorText(const QSqlError& e) {
  QString text = e.databaseText().trimmed().section(u'\n', 0, 0).trimmed();
  if (text.isEmpty()) text = e.text().trimmed();
  if (text.isEmpty()) text = QStringLiteral("unknown database error");
  return text;
}

Error sqlError(const QSqlError& e, const QString& sql) {
  // The statement is shown with its placeholders, not with the values bound to them.
  return fail(errorText(e) + QStringLiteral("\nStatement: ") + sql.simplified());
}

// Opens the connection added as `name`, or removes it again and fails with `failure` and the
// driver's reason.
Status openOrRemove(QSqlDatabase& db, const QString& name, const QString& failure) {
  if (db.open()) return {};
  // Read before the handle is emptied, because the driver's error goes with it. The handle is the
  // caller's, passed by reference, and Qt wants no copy of it in use when the name is removed.
  const QString text = errorText(db.lastError());
  db = QSqlDatabase();
  QSqlDatabase::removeDatabase(name);
  return fail(failure + text);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Rows

RowShape::RowShape(QStringList names) : m_names(std::move(names)) {
  // PostgreSQL reports unquoted names in lower case and SQLite as they were written; one case for
  // both lets indexOf succeed on its exact pass.
  for (QString& n : m_names) n = n.toUpper();
}

// Gives the first match, so of two columns named alike in a join only the first can be read by
// name; -1 when there is none.
int RowShape::indexOf(QStringView name) const {
  // The names are upper case and the program asks in upper case: an exact match first, which
  // is a length test for most columns.
  for (int i = 0; i < m_names.size(); ++i)
    if (m_names.at(i) == name) return i;
  for (int i = 0; i < m_names.size(); ++i)
    if (m_names.at(i).compare(name, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

int RowShape::require(QStringView name) const {
  const int i = indexOf(name);
  // A column the statement does not select is a slip of the program, not a value: said at once
  // rather than read as empty or zero.
  if (i < 0)
    throw MissingColumn(QStringLiteral("The row has no column %1 (it has %2).")
                            .arg(name.toString(), m_names.join(QStringLiteral(", "))));
  return i;
}

Columns::Columns(std::initializer_list<QStringView> names) {
  m_names.reserve(names.size());
  for (QStringView n : names) m_names.push_back(n.toString());
  // -1 stands for a position not looked up yet; rebind replaces it.
  m_index.assign(m_names.size(), -1);
}

Columns::Columns(const QStringList& names) : m_names(names.begin(), names.end()) {
  m_index.assign(m_names.size(), -1);
}

// Looks the names up once for a row shape, so that the rows sharing it can be read by position
// without a search per row. A name the shape lacks throws MissingColumn out of require.
void Columns::rebind(const std::shared_ptr<const RowShape>& shape) {
  for (size_t i = 0; i < m_names.size(); ++i) m_index[i] = shape->require(m_names[i]);
  m_shape = shape;
}

const QVariant& Row::at(QStringView name) const {
  // require throws instead of returning -1, so the cast never sees a negative index.
  return m_values[static_cast<size_t>(m_shape->require(name))];
}

bool Row::isNull(QStringView name) const { return at(name).isNull(); }

QVariant Row::value(QStringView name) const { return at(name); }

namespace {

// The stored text of a value that holds one, else null.
const QString* storedText(const QVariant& v) {
  // The pointer leads into the variant's own storage and is good only while that variant lives
  // unchanged.
  return v.typeId() == QMetaType::QString ? static_cast<const QString*>(v.constData()) : nullptr;
}

// Counts the characters up to the last one that is not a blank: "AB  " gives 2, a text of blanks
// only gives 0. Tabs are kept.
qsizetype withoutTrailingBlanks(QStringView s) {
  qsizetype end = s.size();
  while (end > 0 && s[end - 1] == u' ') --end;
  return end;
}

QString textOf(const QVariant& v) {
  // Null reads as empty text, just as a blank value does; a caller that must tell them apart asks
  // isNull.
  if (v.isNull()) return {};
  if (const QString* s = storedText(v)) {
    // Shared, not copied, unless there are blanks to cut.
    const qsizetype end = withoutTrailingBlanks(*s);
    return end == s->size() ? *s : s->left(end);
  }
  if (v.typeId() == QMetaType::QDate) return v.toDate().toString(Qt::ISODate);
  return trimTrailingBlanks(v.toString());
}

double realOf(const QVariant& v) {
  // The kinds the engines hand back, read without the variant's conversion machinery.
  switch (v.typeId()) {
    case QMetaType::Double:
      return *static_cast<const double*>(v.constData());
    case QMetaType::LongLong:
      return static_cast<double>(*static_cast<const qlonglong*>(v.constData()));
    default:
      // Null and text that is not a number both come out as 0 here, without an error.
      return v.toDouble();
  }
}

qint64 integerOf(const QVariant& v) {
  if (v.typeId() == QMetaType::LongLong) return *static_cast<const qlonglong*>(v.constData());
  return v.toLongLong();
}

bool logicalOf(const QVariant& v) {
  if (v.typeId() == QMetaType::QString) {
    // Text is judged here because QVariant's own conversion takes every text but an empty one, "0"
    // and "false" as true, so "N" or "F" would count as yes. Case and outer blanks do not matter,
    // and any other text is false.
    const QString s = v.toString().trimmed().toUpper();
    return s == QLatin1String("T") || s == QLatin1String("TRUE") || s == QLatin1String("1") ||
           s == QLatin1String("Y");
  }
  return v.toBool();
}

QDate dateOf(const QVariant& v) {
  if (v.isNull()) return {};
  if (v.typeId() == QMetaType::QDate) return v.toDate();
  if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().date();
  // SQLite hands dates back as text. The first ten characters are the date even when a time
  // follows, as in "2014-05-31 00:00:00"; text that is no ISO date gives an invalid QDate.
  return QDate::fromString(v.toString().left(10), Qt::ISODate);
}

Money moneyOf(const QVariant& v, QStringView column) {
  try {
    return moneyFrom(v);
  } catch (const AmountOverflow& overflow) {
    // The column is known only here and the employee only in eachRow, so the message is built in
    // two steps and reads like "Employee 0012: BASIC: " followed by the reason.
    throw AmountOverflow(column.toString().toUpper().toStdString() + ": " + overflow.what());
  }
}

}  // namespace

QString Row::text(QStringView name) const { return textOf(at(name)); }
double Row::real(QStringView name) const { return realOf(at(name)); }
Money Row::money(QStringView name) const { return moneyOf(at(name), name); }
Scaled5 Row::scaled5(QStringView name) const { return scaled5From(at(name)); }
qint64 Row::integer(QStringView name) const { return integerOf(at(name)); }
bool Row::logical(QStringView name) const { return logicalOf(at(name)); }
QDate Row::date(QStringView name) const { return dateOf(at(name)); }

QString Row::text(int index) const { return textOf(slot(index)); }

// Compares stored text in place, without making a cut copy for each row. Trailing blanks of the
// stored value are ignored but those of `expected` count, so pass it without any.
bool Row::textIs(int index, QStringView expected) const {
  const QVariant& v = slot(index);
  if (const QString* s = storedText(v))
    return QStringView(*s).first(withoutTrailingBlanks(*s)) == expected;
  return textOf(v) == expected;
}

double Row::real(int index) const { return realOf(slot(index)); }
Money Row::money(int index) const { return moneyOf(slot(index), m_shape->names().at(index)); }
Scaled5 Row::scaled5(int index) const { return scaled5From(slot(index)); }
qint64 Row::integer(int index) const { return integerOf(slot(index)); }
bool Row::logical(int index) const { return logicalOf(slot(index)); }
QDate Row::date(int index) const { return dateOf(slot(index)); }

QString whoseRow(const Row& row) {
  // EMPCODE is preferred when a row has both. The columns are asked for with has first, because
  // text would throw on a missing one while an overflow is being reported.
  for (const char16_t* key : {u"EMPCODE", u"EMP_NO"})
    if (row.has(key)) return QStringLiteral("Employee %1: ").arg(row.text(key));
  return {};
}

double stored(Money m) { return m.toDouble(); }

// The way back from stored: amounts travel as doubles and become Money again here. A null amount
// reads as zero.
Money moneyFrom(const QVariant& stored) { return Money::fromDouble(realOf(stored)); }

Scaled5 scaled5From(const QVariant& stored) { return Scaled5::fromDouble(realOf(stored)); }

// ---------------------------------------------------------------------------------------------
// Connections

Database::Database(QSqlDatabase db, Engine engine, QString description, QString place)
    : m_db(std::move(db)),
      m_dialect(engine),
      m_description(std::move(description)),
      m_place(std::move(place)) {}

Database::~Database() {
  // Copied first, because m_db is emptied before the name is removed.
  const QString name = m_db.connectionName();
  // Work that was never committed is undone, not kept.
  if (m_inTransaction) (void)rollback();
  m_direct.reset();  // its statements go before the connection
  // The kept selections hold queries on this connection, so they are destroyed before it closes.
  m_kept.clear();
  m_db.close();
  m_db = QSqlDatabase();
  QSqlDatabase::removeDatabase(name);
}

Result<std::unique_ptr<Database>> Database::openSqlite(const QString& file, bool create) {
  // Asked before opening, since opening creates a missing file. The answer decides both the
  // refusal and whether the file's rights are set below.
  const bool exists = QFileInfo::exists(file);
  if (!create && !exists) return fail(QStringLiteral("The database %1 does not exist.").arg(file));
  const QString name = nextConnectionName();
  QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
  db.setDatabaseName(file);
  // A statement that meets another connection's lock waits up to 30 seconds before it fails as
  // busy.
  db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=30000"));
  if (Status s = openOrRemove(db, name, QStringLiteral("Cannot open %1: ").arg(file)); !s)
    return s.error();
  // A new database is the site's users' only; SQLite gives its journal files the same rights.
  if (!exists) QFile::setPermissions(file, kSharedFilePermissions);
  std::unique_ptr<Database> out(new Database(db, Engine::Sqlite, file, file));
  // WAL lets readers go on while another connection writes, and with synchronous=NORMAL a power
  // cut may lose the last commits but does not damage the file. LIKE is made case sensitive, as it
  // is on PostgreSQL. Except for the journal mode, which stays with the file, these settings last
  // only for the connection and are needed at each opening.
  for (const char* pragma : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL",
                             "PRAGMA foreign_keys=OFF", "PRAGMA case_sensitive_like=ON"}) {
    if (Status s = out->raw(QString::fromLatin1(pragma)); !s) return s.error();
  }
  out->setDirectReads(true);
  return out;
}

Result<std::unique_ptr<Database>> Database::openPostgres(const PgSettings& settings,
                                                         const QString& schema, bool create) {
  const QString name = nextConnectionName();
  QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
  db.setHostName(settings.host);
  db.setPort(settings.port);
  db.setDatabaseName(settings.database);
  db.setUserName(settings.user);
  db.setPassword(settings.password);
  // In seconds: an unreachable server is reported after about ten rather than after the system's
  // own, longer wait.
  db.setConnectOptions(QStringLiteral("connect_timeout=10"));
  // This text appears in error messages, so it names the user, server and schema but leaves out
  // the password.
  const QString where = QStringLiteral("PostgreSQL %1@%2:%3/%4 schema %5")
                            .arg(settings.user, settings.host)
                            .arg(settings.port)
                            .arg(settings.database, schema);
  if (Status s = openOrRemove(db, name, QStringLiteral("Cannot connect to %1: ").arg(where)); !s)
    return s.error();
  std::unique_ptr<Database> out(new Database(db, Engine::Postgres, where, schema));
  if (Status s = startServerSession(*out, schema, create); !s) return s.error();
  return out;
}

// Prepares a new server session for one company's schema. The settings belong to the session, so
// every connection needs this call before its first statement, clones included.
Status Database::startServerSession(Database& db, const QString& schema, bool create) {
  const QString quoted = Dialect::quote(schema);
  if (!create) {
    // The CREATE SCHEMA below would quietly make a missing schema, so an opening that must not
    // create one looks in the catalogue first.
    auto found = db.selectOne(QStringLiteral("SELECT 1 FROM pg_namespace WHERE nspname = :S"),
                              {{QStringLiteral("S"), schema.toLower()}});
    if (!found) return found.error();
    if (!*found)
      return fail(QStringLiteral("The company database %1 does not exist.").arg(db.m_description));
  }
  // The order matters: lowering the message level first silences the notice for a schema that
  // already exists, and the schema must be there before unqualified table names are directed to
  // it.
  for (const QString& sql :
       {QStringLiteral("SET client_min_messages TO WARNING"),
        QStringLiteral("CREATE SCHEMA IF NOT EXISTS %1").arg(quoted),
        QStringLiteral("SET search_path TO %1").arg(quoted),
        QStringLiteral("SET datestyle TO ISO, YMD"), QStringLiteral("SET TIME ZONE 'UTC'")}) {
    if (Status s = db.raw(sql); !s) return s;
  }
  return {};
}

Result<std::unique_ptr<Database>> Database::openAnother() const {
  if (engine() == Engine::Sqlite) return openSqlite(m_place, false);
  // The thread-safe clone: it reads the settings of the named connection, whichever thread
  // that belongs to.
  const QString name = nextConnectionName();
  QSqlDatabase db = QSqlDatabase::cloneDatabase(m_db.connectionName(), name);
  if (Status s =
          openOrRemove(db, name, QStringLiteral("Cannot connect to %1: ").arg(m_description));
      !s)
    return s.error();
  std::unique_ptr<Database> out(new Database(db, Engine::Postgres, m_description, m_place));
  // Cloning copies the connection's settings but not the state of the server session, so the
  // search path and date style are set again.
  if (Status s = startServerSession(*out, m_place, false); !s) return s.error();
  return out;
}

Status Database::raw(const QString& sql) {
  QSqlQuery q(m_db);
  ++m_statements;
  if (!q.exec(sql)) return sqlError(q.lastError(), sql);
  return {};
}

namespace {

// The placeholders of a statement outside quotes and comments: each :NAME once, in order of
// appearance, and the count of positional ? marks.
void scanPlaceholders(const QString& sql, QStringList* names, int* positional) {
  // Matched with regard to case, so :Emp and :EMP are listed as two names; parameter later finds
  // the same value for both.
  QSet<QString> seen;
  const qsizetype n = sql.size();
  QChar quote;
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = sql.at(i);
    if (!quote.isNull()) {
      // A doubled quote inside a literal, as in 'it''s', closes it here and opens it again at the
      // next character, so the rest of the literal is still skipped.
      if (c == quote) quote = QChar();
      continue;
    }
    if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
      quote = c;
    } else if (c == QLatin1Char('-') && i + 1 < n && sql.at(i + 1) == QLatin1Char('-')) {
      while (i < n && sql.at(i) != QLatin1Char('\n')) ++i;
    } else if (c == QLatin1Char('?')) {
      if (positional) ++*positional;
    } else if (c == QLatin1Char(':')) {
      if (i + 1 < n && sql.at(i + 1) == QLatin1Char(':')) {  // a cast, ::type
        // Steps over the second colon, so that the type in x::date is not taken for a placeholder.
        ++i;
        continue;
      }
      qsizetype j = i + 1;
      // A name must start with a letter or an underscore, so the colon of an array slice such as
      // [1:2] is passed over.
      if (j < n && (sql.at(j).isLetter() || sql.at(j) == QLatin1Char('_'))) {
        while (j < n && (sql.at(j).isLetterOrNumber() || sql.at(j) == QLatin1Char('_'))) ++j;
        const QString name = sql.mid(i + 1, j - i - 1);
        if (names && !seen.contains(name)) {
          seen.insert(name);
          *names << name;
        }
        // Stops on the name's last character, because the loop's own ++i then moves past it.
        i = j - 1;
      }
    }
  }
}

}  // namespace

QStringList Database::placeholders(const QString& sql) {
  QStringList out;
  scanPlaceholders(sql, &out, nullptr);
  return out;
}

namespace {

// Bind values the way both drivers store them: dates as dates (ISO text on SQLite), never
// date-times.
QVariant bindable(const QVariant& v) {
  if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().date();
  return v;
}

}  // namespace

Result<const QVariant*> Database::parameter(const Params& params, const QString& name,
                                            const QString& sql) {
  auto it = params.constFind(name);
  if (it == params.constEnd()) {
    // Parameters are matched without regard to case, as the engines match identifiers.
    for (auto jt = params.constBegin(); jt != params.constEnd(); ++jt)
      if (jt.key().compare(name, Qt::CaseInsensitive) == 0) it = jt;
  }
  // A forgotten value is an error, not a null: bound as null it would make a condition match
  // nothing without a word.
  if (it == params.constEnd())
    return fail(QStringLiteral("No value for the parameter :%1\nStatement: %2")
                    .arg(name, sql.simplified()));
  // Points into `params`, so it may be used only as long as the caller's map lives unchanged.
  return &it.value();
}

namespace {

Status bindAll(QSqlQuery& q, const QStringList& names, const Params& params, const QString& sql) {
  // Goes by the statement's names, not by the map's, so one set of values can serve several
  // statements that each use a part of it.
  for (const QString& name : names) {
    auto value = Database::parameter(params, name, sql);
    if (!value) return value.error();
    q.bindValue(QLatin1Char(':') + name, bindable(**value));
  }
  return {};
}

}  // namespace

Result<std::unique_ptr<QSqlQuery>> Database::run(const QString& sql, const Params& params,
                                                 bool forwardOnly) const {
  auto q = std::make_unique<QSqlQuery>(m_db);
  // Has to be set before the statement is executed; it spares Qt from caching rows for moving
  // backwards.
  q->setForwardOnly(forwardOnly);
  ++m_statements;
  const QStringList names = placeholders(sql);
  if (names.isEmpty()) {
    if (!q->exec(sql)) return sqlError(q->lastError(), sql);
    return q;
  }
  if (!q->prepare(sql)) return sqlError(q->lastError(), sql);
  if (Status s = bindAll(*q, names, params, sql); !s) return s.error();
  if (!q->exec()) return sqlError(q->lastError(), sql);
  return q;
}

// Built once per result and shared by all its rows, so the column names are not stored again with
// each row.
static std::shared_ptr<const RowShape> shapeOf(const QSqlRecord& rec) {
  QStringList names;
  names.reserve(rec.count());
  for (int i = 0; i < rec.count(); ++i) names << rec.fieldName(i);
  return std::make_shared<const RowShape>(std::move(names));
}

static Row rowOf(const QSqlQuery& q, const std::shared_ptr<const RowShape>& shape) {
  std::vector<QVariant> values;
  const int n = static_cast<int>(shape->names().size());
  values.reserve(static_cast<size_t>(n));
  // The values are taken out of the query, so a Row stays good after the query moves on or is
  // finished.
  for (int i = 0; i < n; ++i) values.push_back(q.value(i));
  return Row(shape, std::move(values));
}

// The most selections a server connection keeps prepared; the texts of a run are a few dozen.
constexpr size_t kKeptSelections = 256;
// The executions of a kept selection before it is prepared anew. The server plans the first
// five executions of a prepared statement for their values, and may then go over to one plan
// for any values, which for a chunk of employees reads the year's rows the slow way.
constexpr int kKeptRuns = 5;

// Hands back an executed statement marked busy. A null result is no failure: it tells eachRow to
// run a query of its own, because the text has no placeholders, the limit is reached, or the same
// text is still being read.
Result<Database::Kept*> Database::executeKept(const QString& sql, const Params& params,
                                              bool again) const {
  auto it = m_kept.find(sql);
  // runs is 5 after the fifth execution, so the sixth call drops the statement and prepares it
  // afresh. A busy one is left alone, since an outer loop is still reading from it.
  if (it != m_kept.end() && !it->second.busy && it->second.runs >= kKeptRuns) {
    m_kept.erase(it);
    it = m_kept.end();
  }
  if (it == m_kept.end()) {
    QStringList names = placeholders(sql);
    if (names.isEmpty() || m_kept.size() >= kKeptSelections) return nullptr;
    auto q = std::make_unique<QSqlQuery>(m_db);
    q->setForwardOnly(true);
    ++m_statements;
    if (!q->prepare(sql)) return sqlError(q->lastError(), sql);
    it = m_kept.emplace(sql, Kept{std::move(q), std::move(names), false}).first;
  } else {
    if (it->second.busy) return nullptr;
    ++m_statements;
  }
  Kept& kept = it->second;
  ++kept.runs;
  if (Status s = bindAll(*kept.query, kept.names, params, sql); !s) return s.error();
  if (!kept.query->exec()) {
    // Copied before finish, which may clear the query's error.
    const QSqlError error = kept.query->lastError();
    kept.query->finish();
    // Another connection changed the table since it was prepared ("cached plan must not change
    // result type"): prepared anew, where no transaction is open that the error has ended.
    if (!again && !m_inTransaction && error.nativeErrorCode() == QLatin1String("0A000")) {
      // The erase ends the life of `kept`, so nothing may use it from here on. Passing true lets
      // the same error through the second time instead of preparing without end.
      m_kept.erase(it);
      return executeKept(sql, params, true);
    }
    return sqlError(error, sql);
  }
  // Set only after a successful execution. A row callback that selects with the same text then
  // gets a query of its own instead of restarting the one being read.
  kept.busy = true;
  return &kept;
}

void Database::release(Kept& kept) const {
  // The rest of the rows are read so that the connection is free for the next statement.
  while (kept.query->next()) {
  }
  kept.query->finish();
  kept.busy = false;
}

Status Database::eachRow(const QString& sql, const Params& params,
                         const std::function<bool(Row&)>& onRow) const {
  if (m_direct) {
    bool handled = false;
    Status s = directForEach(sql, params, onRow, &handled);
    // The direct path may decline a statement; its status counts only when it says it handled it,
    // otherwise the driver runs the statement.
    if (handled) return s;
  }
  std::unique_ptr<QSqlQuery> own;
  Kept* kept = nullptr;
  if (m_dialect.isPostgres()) {
    auto found = executeKept(sql, params);
    if (!found) return found.error();
    kept = *found;
  }
  if (!kept) {
    auto q = run(sql, params, true);
    if (!q) return q.error();
    own = std::move(*q);
  }
  QSqlQuery& q = kept ? *kept->query : *own;
  // Releases the kept selection on every way out: the end of the rows, a callback that stops
  // early, an error, or an exception such as MissingColumn. Without it the entry would stay busy
  // and never be reused.
  struct Release {
    const Database& db;
    Kept* kept;
    ~Release() {
      if (kept) db.release(*kept);
    }
  } release{*this, kept};
  auto shape = shapeOf(q.record());
  while (q.next()) {
    Row row = rowOf(q, shape);
    try {
      if (!onRow(row)) break;
    } catch (const AmountOverflow& overflow) {
      // An amount too large ends the whole read with an error naming the employee. Other
      // exceptions pass through to the caller.
      return fail(whoseRow(row) + QString::fromStdString(overflow.what()));
    }
  }
  // next() gives false both at the end of the rows and when fetching fails; only the error tells a
  // complete result from a broken one.
  if (q.lastError().isValid()) return sqlError(q.lastError(), sql);
  return {};
}

Status Database::forEach(const QString& sql, const Params& params,
                         const std::function<bool(const Row&)>& onRow) const {
  return eachRow(sql, params, [&](Row& row) { return onRow(row); });
}

Result<Rows> Database::select(const QString& sql, const Params& params) const {
  Rows rows;
  Status s = eachRow(sql, params, [&](Row& r) {
    // eachRow hands out a modifiable row so that it can be moved rather than copied; forEach shows
    // its callers a const one.
    rows.push_back(std::move(r));
    return true;
  });
  if (!s) return s.error();
  return rows;
}

Result<std::optional<Row>> Database::selectOne(const QString& sql, const Params& params) const {
  std::optional<Row> row;
  Status s = eachRow(sql, params, [&](Row& r) {
    row = std::move(r);
    // Stops after the first row. No row at all is not an error but an empty optional.
    return false;
  });
  if (!s) return s.error();
  return row;
}

Result<qint64> Database::exec(const QString& sql, const Params& params) const {
  auto q = run(sql, params, true);
  if (!q) return q.error();
  // Qt gives -1 when the driver cannot tell the number.
  return static_cast<qint64>((*q)->numRowsAffected());
}

Status Database::execDdl(const QString& sql) const {
  // A changed table may change what a kept selection gives back.
  m_kept.clear();
  QSqlQuery q(m_db);
  ++m_statements;
  if (!q.exec(sql)) return sqlError(q.lastError(), sql);
  return {};
}

Status Database::begin() {
  // Transactions do not nest at this level; code that may run inside another one uses Transaction,
  // which joins it.
  if (m_inTransaction) return fail(QStringLiteral("A transaction is already open."));
  if (Status s = raw(m_dialect.beginTransaction()); !s) return s;
  m_inTransaction = true;
  return {};
}

Status Database::commit() {
  if (!m_inTransaction) return fail(QStringLiteral("No transaction is open."));
  Status s = raw(QStringLiteral("COMMIT"));
  // A failed commit is followed by a rollback, so the connection is never left inside a
  // transaction that the flag below says is closed.
  if (!s) {
    (void)raw(QStringLiteral("ROLLBACK"));
  }
  m_inTransaction = false;
  return s;
}

Status Database::rollback() {
  if (!m_inTransaction) return {};
  // Cleared before the statement is sent, so that even a failed rollback is not tried a second
  // time by the destructor.
  m_inTransaction = false;
  return raw(QStringLiteral("ROLLBACK"));
}

Database::Prepared::Prepared(std::unique_ptr<QSqlQuery> query, QString sql,
                             QStringList placeholders, int positional, qint64* counter)
    : m_query(std::move(query)),
      m_counter(counter),
      m_sql(std::move(sql)),
      m_placeholders(std::move(placeholders)),
      m_positional(positional) {
  // The marks are made once here, so that execValues need not build ":NAME" texts for every row it
  // binds.
  m_marks.reserve(m_placeholders.size());
  for (const QString& name : m_placeholders) m_marks << QLatin1Char(':') + name;
}
// The source gives up its direct statement through std::exchange, so after a move only the new
// object holds it.
Database::Prepared::Prepared(Prepared&& other) noexcept
    : m_query(std::move(other.m_query)),
      m_direct(std::exchange(other.m_direct, nullptr)),
      m_directIndex(std::move(other.m_directIndex)),
      m_counter(other.m_counter),
      m_sql(std::move(other.m_sql)),
      m_placeholders(std::move(other.m_placeholders)),
      m_marks(std::move(other.m_marks)),
      m_positional(other.m_positional) {}

Result<qint64> Database::Prepared::exec(const Params& params) {
  if (m_direct) {
    std::vector<const QVariant*> values;
    values.reserve(static_cast<size_t>(m_placeholders.size()));
    for (const QString& name : m_placeholders) {
      auto value = Database::parameter(params, name, m_sql);
      if (!value) return value.error();
      values.push_back(*value);
    }
    bool handled = false;
    auto n = execDirect(values, &handled);
    if (handled) return n;
  }
  if (Status s = bindAll(*m_query, m_placeholders, params, m_sql); !s) return s.error();
  ++*m_counter;
  if (!m_query->exec()) return sqlError(m_query->lastError(), m_sql);
  // Read before finish, which ends the result and leaves the statement ready for the next
  // execution.
  const qint64 n = m_query->numRowsAffected();
  m_query->finish();
  return n;
}

// Takes one value per distinct name in order of first appearance, or one per ? mark. For VALUES
// (:A, :B, :A) that is two values, the first filling both places of :A.
Result<qint64> Database::Prepared::execValues(const std::vector<QVariant>& values) {
  if (values.size() != static_cast<size_t>(placeholderCount()))
    return fail(QStringLiteral("%1 values for %2 parameters\nStatement: %3")
                    .arg(values.size())
                    .arg(placeholderCount())
                    .arg(m_sql.left(200).simplified()));
  if (m_direct) {
    std::vector<const QVariant*> pointers;
    pointers.reserve(values.size());
    for (const QVariant& v : values) pointers.push_back(&v);
    bool handled = false;
    auto n = execDirect(pointers, &handled);
    if (handled) return n;
  }
  if (m_positional > 0) {
    for (size_t i = 0; i < values.size(); ++i)
      m_query->bindValue(static_cast<int>(i), bindable(values[i]));
  } else {
    for (qsizetype i = 0; i < m_marks.size(); ++i)
      m_query->bindValue(m_marks.at(i), bindable(values[static_cast<size_t>(i)]));
  }
  ++*m_counter;
  // The text is cut because an insert of many rows can be very long.
  if (!m_query->exec()) return sqlError(m_query->lastError(), m_sql.left(2000));
  const qint64 n = m_query->numRowsAffected();
  m_query->finish();
  return n;
}

Result<Database::Prepared> Database::prepare(const QString& sql) const {
  auto q = std::make_unique<QSqlQuery>(m_db);
  q->setForwardOnly(true);
  if (!q->prepare(sql)) return sqlError(q->lastError(), sql.left(2000));
  QStringList names;
  int positional = 0;
  scanPlaceholders(sql, &names, &positional);
  // Names win over ? marks: as soon as there is one, values are bound by name and the marks are
  // not counted.
  if (!names.isEmpty()) positional = 0;
  // The Prepared keeps the address of this connection's statement counter and a query on it, so it
  // must not outlive the Database.
  Prepared prepared(std::move(q), sql, std::move(names), positional, &m_statements);
  prepared.prepareDirect(*this);
  return prepared;
}

// ---------------------------------------------------------------------------------------------

Transaction::~Transaction() {
  // Leaving the scope without a commit, by an early return or an exception, undoes the work. A
  // joined one never sets m_open and so leaves the outer transaction alone.
  if (m_open) (void)m_db.rollback();
}

Status Transaction::begin() {
  if (m_db.inTransaction()) {
    m_joined = true;
    return {};
  }
  Status s = m_db.begin();
  m_open = s.ok();
  return s;
}

Status Transaction::commit() {
  // The changes become permanent only when the outer transaction commits, so a caller that fails
  // inside a joined one must pass the failure outwards for them to be undone.
  if (m_joined) return {};
  // Cleared whatever the outcome, because Database::commit rolls back by itself when it fails and
  // nothing is left for the destructor.
  m_open = false;
  return m_db.commit();
}

}  // namespace ye::data
