// Selections on SQLite through the engine's own statement interface. Qt's driver copies every
// value of a row into a cache of variants, then again out of it, and prepares each statement
// anew; here each value becomes its variant once, straight from the statement, and the
// statements a run sends chunk after chunk stay prepared. The values are those the driver
// gives: integers as qlonglong, reals as double, text as QString, blobs as QByteArray, NULL as
// a null QString; parameters bind as the driver binds them.

#include "base/money.h"
#include "data/database.h"

#include <QDate>
#include <QHash>
#include <QSqlDriver>
#include <QSqlQuery>

#include <algorithm>

#include <sqlite3.h>

namespace ye::data {

namespace {

// More distinct statements than this and the idle ones are let go: the cache is for the few a
// run repeats, not for every statement a session ever sends.
constexpr qsizetype kKeptStatements = 64;

Error statementError(sqlite3* db, const QString& sql) {
  QString text = QString::fromUtf8(sqlite3_errmsg(db)).trimmed().section(u'\n', 0, 0).trimmed();
  if (text.isEmpty()) text = QStringLiteral("unknown database error");
  return fail(text + QStringLiteral("\nStatement: ") + sql.simplified());
}

// Whether the driver would bind the value as NULL (a null string, byte array or date included).
bool boundAsNull(const QVariant& v) {
  if (v.isNull()) return true;
  switch (v.typeId()) {
    case QMetaType::QString:
      return static_cast<const QString*>(v.constData())->isNull();
    case QMetaType::QByteArray:
      return static_cast<const QByteArray*>(v.constData())->isNull();
    case QMetaType::QDate:
      return !static_cast<const QDate*>(v.constData())->isValid();
    default:
      return false;
  }
}

// Binds one value; false for a kind left to the driver.
bool bindValue(sqlite3_stmt* stmt, int i, const QVariant& given) {
  // Dates as dates, never date-times, as on the driver's path.
  const QVariant v =
      given.typeId() == QMetaType::QDateTime ? QVariant(given.toDateTime().date()) : given;
  if (boundAsNull(v)) return sqlite3_bind_null(stmt, i) == SQLITE_OK;
  switch (v.typeId()) {
    case QMetaType::Bool:
      return sqlite3_bind_int(stmt, i, v.toBool() ? 1 : 0) == SQLITE_OK;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
      return sqlite3_bind_int64(stmt, i, v.toLongLong()) == SQLITE_OK;
    case QMetaType::Double:
      return sqlite3_bind_double(stmt, i, v.toDouble()) == SQLITE_OK;
    case QMetaType::QByteArray: {
      const QByteArray& b = *static_cast<const QByteArray*>(v.constData());
      return sqlite3_bind_blob64(stmt, i, b.constData(), static_cast<sqlite3_uint64>(b.size()),
                                 SQLITE_TRANSIENT) == SQLITE_OK;
    }
    case QMetaType::QString:
    case QMetaType::QDate: {
      const QString text = v.toString();  // a date as YYYY-MM-DD
      return sqlite3_bind_text16(stmt, i, text.utf16(), static_cast<int>(text.size() * 2),
                                 SQLITE_TRANSIENT) == SQLITE_OK;
    }
    default:
      return false;
  }
}

// Whether the value is of a kind bound here.
bool bindableValue(const QVariant& v) {
  if (boundAsNull(v)) return true;
  switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Double:
    case QMetaType::QByteArray:
    case QMetaType::QString:
    case QMetaType::QDate:
    case QMetaType::QDateTime:
      return true;
    default:
      return false;
  }
}

bool bindable(const Params& params) {
  return std::all_of(params.begin(), params.end(), bindableValue);
}

// The engine's statement of `sql`, kept for reuse; null when the text holds no statement.
int prepareKept(sqlite3* db, const QString& sql, sqlite3_stmt** stmt) {
  const QByteArray text = sql.toUtf8();
  *stmt = nullptr;
  const int rc = sqlite3_prepare_v3(db, text.constData(), static_cast<int>(text.size()),
                                    SQLITE_PREPARE_PERSISTENT, stmt, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_finalize(*stmt);
    *stmt = nullptr;
  }
  return rc;
}

// Ready for the next execution, its values let go.
void rewindStatement(sqlite3_stmt* stmt) {
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
}

QVariant columnValue(sqlite3_stmt* stmt, int i) {
  switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_INTEGER:
      return QVariant(static_cast<qlonglong>(sqlite3_column_int64(stmt, i)));
    case SQLITE_FLOAT:
      return QVariant(sqlite3_column_double(stmt, i));
    case SQLITE_NULL:
      return QVariant(QMetaType::fromType<QString>());
    case SQLITE_BLOB: {
      const void* data = sqlite3_column_blob(stmt, i);
      return QVariant(QByteArray(static_cast<const char*>(data), sqlite3_column_bytes(stmt, i)));
    }
    default: {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
      return QVariant(QString::fromUtf8(text, sqlite3_column_bytes(stmt, i)));
    }
  }
}

}  // namespace

struct Database::Direct {
  struct Kept {
    sqlite3_stmt* stmt = nullptr;
    bool busy = false;  // being read: a selection started from inside its own loop prepares anew
  };

  sqlite3* db = nullptr;
  QHash<QString, Kept> kept;

  ~Direct() {
    for (Kept& k : kept) sqlite3_finalize(k.stmt);
  }

  void letIdleGo() {
    for (auto it = kept.begin(); it != kept.end();) {
      if (it->busy) {
        ++it;
      } else {
        sqlite3_finalize(it->stmt);
        it = kept.erase(it);
      }
    }
  }
};

void Database::DirectDeleter::operator()(Direct* direct) const { delete direct; }

void Database::setDirectReads(bool on) {
  if (!on || engine() != Engine::Sqlite) {
    m_direct.reset();
    return;
  }
  if (m_direct) return;
  const QVariant handle = m_db.driver()->handle();
  if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0) return;
  sqlite3* db = *static_cast<sqlite3* const*>(handle.constData());
  if (!db) return;
  m_direct.reset(new Direct);
  m_direct->db = db;
}

Status Database::directForEach(const QString& sql, const Params& params,
                               const std::function<bool(Row&)>& onRow, bool* handled) const {
  *handled = false;
  if (!bindable(params)) return {};
  *handled = true;
  Direct& d = *m_direct;

  // The kept statement, or a statement of this call's own when it is being read already.
  Direct::Kept own;
  Direct::Kept* use = nullptr;
  auto found = d.kept.find(sql);
  if (found != d.kept.end() && !found->busy) {
    use = &*found;
  } else {
    sqlite3_stmt* stmt = nullptr;
    if (prepareKept(d.db, sql, &stmt) != SQLITE_OK) return statementError(d.db, sql);
    if (!stmt) return {};  // nothing but blanks or comments: no rows
    Direct::Kept fresh{stmt, false};
    if (found == d.kept.end()) {
      if (d.kept.size() >= kKeptStatements) d.letIdleGo();
      use = &*d.kept.insert(sql, fresh);
    } else {
      own = fresh;
      use = &own;
    }
  }
  // QHash may move its entries when another statement is kept from inside the loop: the
  // statement is held here, the busy mark looked up again at the end.
  sqlite3_stmt* const stmt = use->stmt;
  const bool isOwn = use == &own;
  if (!isOwn) use->busy = true;
  struct Done {
    Direct& d;
    const QString& sql;
    sqlite3_stmt* stmt;
    bool isOwn;
    ~Done() {
      if (isOwn) {
        sqlite3_finalize(stmt);
        return;
      }
      rewindStatement(stmt);
      auto it = d.kept.find(sql);
      if (it != d.kept.end() && it->stmt == stmt) it->busy = false;
    }
  } done{d, sql, stmt, isOwn};

  ++m_statements;
  const int count = sqlite3_bind_parameter_count(stmt);
  for (int i = 1; i <= count; ++i) {
    const char* mark = sqlite3_bind_parameter_name(stmt, i);
    if (!mark) continue;  // a ? mark, which stays NULL as on the driver's path
    auto value = parameter(params, QString::fromUtf8(mark + 1), sql);
    if (!value) return value.error();
    if (!bindValue(stmt, i, **value)) return statementError(d.db, sql);
  }

  std::shared_ptr<const RowShape> shape;
  int n = 0;
  for (;;) {
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_DONE) return {};
    if (rc != SQLITE_ROW) return statementError(d.db, sql);
    if (!shape) {
      // Named on the first row of each run: a kept statement prepares itself anew after a
      // change of the schema, and its columns may then be others.
      n = sqlite3_column_count(stmt);
      QStringList names;
      names.reserve(n);
      for (int i = 0; i < n; ++i) names << QString::fromUtf8(sqlite3_column_name(stmt, i));
      shape = std::make_shared<const RowShape>(std::move(names));
    }
    std::vector<QVariant> values;
    values.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) values.push_back(columnValue(stmt, i));
    Row row(shape, std::move(values));
    try {
      if (!onRow(row)) return {};
    } catch (const AmountOverflow& overflow) {
      return fail(whoseRow(row) + QString::fromStdString(overflow.what()));
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Batched writes: the same values bound straight into the engine's statement. Qt's driver finds
// each bound name among the statement's placeholders anew, which grows with the batch.

Database::Prepared::~Prepared() { sqlite3_finalize(m_direct); }

void Database::Prepared::prepareDirect(const Database& db) {
  if (!db.m_direct) return;
  sqlite3_stmt* stmt = nullptr;
  if (prepareKept(db.m_direct->db, m_sql, &stmt) != SQLITE_OK || !stmt)
    return;  // the driver's statement, prepared already, says what is wrong when it runs
  std::vector<int> index;
  const int count = sqlite3_bind_parameter_count(stmt);
  if (m_positional > 0) {
    for (int i = 1; i <= m_positional; ++i) index.push_back(i);
    if (count != m_positional) index.clear();
  } else {
    for (const QString& mark : m_marks) {
      const int i = sqlite3_bind_parameter_index(stmt, mark.toUtf8().constData());
      if (i <= 0) {
        index.clear();
        break;
      }
      index.push_back(i);
    }
  }
  // A statement whose marks the two read differently stays with the driver alone.
  if (index.size() != static_cast<size_t>(placeholderCount()) ||
      (m_positional == 0 && count != static_cast<int>(m_marks.size()))) {
    sqlite3_finalize(stmt);
    return;
  }
  m_direct = stmt;
  m_directIndex = std::move(index);
}

Result<qint64> Database::Prepared::execDirect(const std::vector<const QVariant*>& values,
                                              bool* handled) {
  *handled = false;
  for (const QVariant* v : values)
    if (!bindableValue(*v)) return qint64(0);
  *handled = true;
  sqlite3* db = sqlite3_db_handle(m_direct);
  struct Rewind {
    sqlite3_stmt* stmt;
    ~Rewind() { rewindStatement(stmt); }
  } rewound{m_direct};
  for (size_t i = 0; i < values.size(); ++i)
    if (!bindValue(m_direct, m_directIndex[i], *values[i]))
      return statementError(db, m_sql.left(2000));
  ++*m_counter;
  int rc;
  while ((rc = sqlite3_step(m_direct)) == SQLITE_ROW) {
  }
  if (rc != SQLITE_DONE) return statementError(db, m_sql.left(2000));
  return static_cast<qint64>(sqlite3_changes64(db));
}

}  // namespace ye::data
