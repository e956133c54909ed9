// Selections and batched writes on the server through libpq, on the connection Qt's driver
// opened. The driver sends PREPARE, EXECUTE with every value pasted in as a literal, and
// DEALLOCATE for each statement, three round trips and a parse each time, and reads a result
// object per row; here each statement is prepared once per connection and kept, its values go
// as parameters, and a selection comes back in one result. The values are those the driver
// gives (integers as int or qlonglong by their column, reals as double, dates and times as
// QDate and QTime, bytea as QByteArray, other text as QString, NULL as a null value of the
// column's kind); parameters are sent as the driver would bind them.

#include "base/money.h"
#include "data/database.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QTime>

#include <charconv>
#include <cstdlib>

#include <libpq-fe.h>

namespace ye::data {

namespace {

// More distinct statements than this and the least recently used goes: the cache is for the
// statements a run repeats, not for every statement a session ever sends.
constexpr qsizetype kKeptStatements = 128;

// The type oids of the server's catalogue the driver reads as other than text.
enum : Oid {
  kBool = 16,
  kBytea = 17,
  kInt8 = 20,
  kInt2 = 21,
  kInt4 = 23,
  kOid = 26,
  kXid = 28,
  kCid = 29,
  kFloat4 = 700,
  kFloat8 = 701,
  kDate = 1082,
  kTime = 1083,
  kTimestamp = 1114,
  kTimestampTz = 1184,
  kTimeTz = 1266,
  kNumeric = 1700,
  kRegproc = 24,
};

QMetaType kindOf(Oid type) {
  switch (type) {
    case kBool:
      return QMetaType::fromType<bool>();
    case kInt2:
    case kInt4:
    case kOid:
    case kRegproc:
    case kXid:
    case kCid:
      return QMetaType::fromType<int>();
    case kInt8:
      return QMetaType::fromType<qlonglong>();
    case kFloat4:
    case kFloat8:
    case kNumeric:
      return QMetaType::fromType<double>();
    case kDate:
      return QMetaType::fromType<QDate>();
    case kTime:
    case kTimeTz:
      return QMetaType::fromType<QTime>();
    case kTimestamp:
    case kTimestampTz:
      return QMetaType::fromType<QDateTime>();
    case kBytea:
      return QMetaType::fromType<QByteArray>();
    default:
      return QMetaType::fromType<QString>();
  }
}

double realFrom(const char* text, int length) {
  double d = 0;
  const auto [end, ec] = std::from_chars(text, text + length, d);
  if (ec == std::errc() && end == text + length) return d;
  // The server's own words for the values beyond numbers.
  const QByteArray word = QByteArray(text, length).toLower();
  if (word == "nan") return qQNaN();
  if (word == "infinity") return qInf();
  if (word == "-infinity") return -qInf();
  return QByteArray(text, length).toDouble();
}

QVariant columnValue(const PGresult* result, int row, int column, QMetaType kind) {
  if (PQgetisnull(result, row, column)) return QVariant(kind);
  const char* text = PQgetvalue(result, row, column);
  const int length = PQgetlength(result, row, column);
  switch (kind.id()) {
    case QMetaType::Bool:
      return QVariant(text[0] == 't');
    case QMetaType::Int:
      return QVariant(static_cast<int>(std::strtol(text, nullptr, 10)));
    case QMetaType::LongLong:
      return QVariant(static_cast<qlonglong>(std::strtoll(text, nullptr, 10)));
    case QMetaType::Double:
      return QVariant(realFrom(text, length));
    case QMetaType::QDate: {
      // YYYY-MM-DD under the session's ISO date style, read without a parser.
      if (length == 10 && text[4] == '-' && text[7] == '-') {
        auto digits = [&](int from, int count) {
          int n = 0;
          for (int i = from; i < from + count; ++i) n = n * 10 + (text[i] - '0');
          return n;
        };
        return QVariant(QDate(digits(0, 4), digits(5, 2), digits(8, 2)));
      }
      return QVariant(QDate::fromString(QString::fromLatin1(text, length), Qt::ISODate));
    }
    case QMetaType::QTime:
      return QVariant(QTime::fromString(QString::fromLatin1(text, length), Qt::ISODate));
    case QMetaType::QDateTime: {
      QString stamp = QString::fromLatin1(text, length);
      // An offset of whole hours ("+08") in the form the ISO reading takes.
      if (!stamp.endsWith(u'Z') && stamp.size() > 2 && stamp.at(stamp.size() - 3) == u'+')
        stamp += QStringLiteral(":00");
      return QVariant(QDateTime::fromString(stamp, Qt::ISODate));
    }
    case QMetaType::QByteArray: {
      size_t size = 0;
      unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &size);
      QByteArray out(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(size));
      PQfreemem(bytes);
      return QVariant(out);
    }
    default:
      return QVariant(QString::fromUtf8(text, length));
  }
}

// A value as the server's text form, or NULL: what the driver would bind.
struct Value {
  QByteArray text;
  bool null = false;
  bool binary = false;
};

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
    case QMetaType::QTime:
      return !static_cast<const QTime*>(v.constData())->isValid();
    default:
      return false;
  }
}

// The value's text; false for a kind left to the driver.
bool valueOf(const QVariant& given, Value* out) {
  // Dates as dates, never date-times, as on the driver's path.
  const QVariant v =
      given.typeId() == QMetaType::QDateTime ? QVariant(given.toDateTime().date()) : given;
  out->null = false;
  out->binary = false;
  if (boundAsNull(v)) {
    out->null = true;
    return true;
  }
  switch (v.typeId()) {
    case QMetaType::Bool:
      out->text = v.toBool() ? QByteArrayLiteral("true") : QByteArrayLiteral("false");
      return true;
    case QMetaType::Int:
    case QMetaType::LongLong:
      out->text = QByteArray::number(v.toLongLong());
      return true;
    case QMetaType::UInt:
    case QMetaType::ULongLong:
      out->text = QByteArray::number(v.toULongLong());
      return true;
    case QMetaType::Double:
      out->text = QByteArray::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
      return true;
    case QMetaType::QString:
      out->text = static_cast<const QString*>(v.constData())->toUtf8();
      return true;
    case QMetaType::QDate:
      out->text = static_cast<const QDate*>(v.constData())->toString(Qt::ISODate).toLatin1();
      return true;
    case QMetaType::QTime:
      out->text = static_cast<const QTime*>(v.constData())->toString(Qt::ISODateWithMs).toLatin1();
      return true;
    case QMetaType::QByteArray:
      out->text = *static_cast<const QByteArray*>(v.constData());
      out->binary = true;
      return true;
    default:
      return false;
  }
}

// The libpq form of a list of values; false when one is of a kind left to the driver.
struct Values {
  std::vector<Value> values;
  std::vector<const char*> pointers;
  std::vector<int> lengths;
  std::vector<int> formats;

  bool set(const std::vector<const QVariant*>& given) {
    values.resize(given.size());
    for (size_t i = 0; i < given.size(); ++i)
      if (!valueOf(*given[i], &values[i])) return false;
    pointers.resize(values.size());
    lengths.resize(values.size());
    formats.resize(values.size());
    for (size_t i = 0; i < values.size(); ++i) {
      const Value& v = values[i];
      pointers[i] = v.null ? nullptr : v.text.constData();
      lengths[i] = static_cast<int>(v.text.size());
      formats[i] = v.binary ? 1 : 0;
    }
    return true;
  }
};

// The first line of the server's message, as the driver gives it.
QString messageOf(const PGresult* result, PGconn* conn) {
  const char* raw = result ? PQresultErrorMessage(result) : nullptr;
  if (!raw || !*raw) raw = PQerrorMessage(conn);
  QString text = QString::fromUtf8(raw).trimmed().section(u'\n', 0, 0).trimmed();
  if (text.isEmpty()) text = QStringLiteral("unknown database error");
  return text;
}

struct ResultDeleter {
  void operator()(PGresult* r) const { PQclear(r); }
};
using ResultPtr = std::unique_ptr<PGresult, ResultDeleter>;

bool succeeded(const PGresult* r) {
  const ExecStatusType status = PQresultStatus(r);
  return status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK;
}

// A plan made before a change of the schema by another connection, which the server refuses
// to run for columns that are now others.
bool stalePlan(const PGresult* r) {
  const char* state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
  return state && qstrcmp(state, "0A000") == 0;
}

}  // namespace

struct Database::Served {
  struct Kept {
    QByteArray name;
    QStringList placeholders;  // :NAME ones, in the order of their numbers
    int positional = 0;        // ? marks, in a statement without names
    quint64 used = 0;
  };

  PGconn* conn = nullptr;
  QHash<QString, Kept> kept;
  quint64 clock = 0;
  quint64 named = 0;

  // The kept statement of `sql`, prepared on the server when new; null in `out` for a
  // statement left to the driver (one that mixes :NAME and ? marks).
  Status statement(const QString& sql, const Kept** out) {
    *out = nullptr;
    auto found = kept.find(sql);
    if (found != kept.end()) {
      found->used = ++clock;
      *out = &*found;
      return {};
    }
    Kept k;
    const QString text = Database::numbered(sql, &k.placeholders, &k.positional);
    if (text.isEmpty()) return {};
    if (kept.size() >= kKeptStatements) letOneGo();
    k.name = "ye_" + QByteArray::number(++named);
    const int count = k.positional > 0 ? k.positional : static_cast<int>(k.placeholders.size());
    ResultPtr r(PQprepare(conn, k.name.constData(), text.toUtf8().constData(), count, nullptr));
    if (!r || !succeeded(r.get()))
      return fail(messageOf(r.get(), conn) + QStringLiteral("\nStatement: ") +
                  sql.left(2000).simplified());
    k.used = ++clock;
    *out = &*kept.insert(sql, k);
    return {};
  }

  void forget(const QString& sql) {
    auto it = kept.find(sql);
    if (it == kept.end()) return;
    deallocate(it->name);
    kept.erase(it);
  }

  void letOneGo() {
    auto oldest = kept.begin();
    for (auto it = kept.begin(); it != kept.end(); ++it)
      if (it->used < oldest->used) oldest = it;
    if (oldest == kept.end()) return;
    deallocate(oldest->name);
    kept.erase(oldest);
  }

  void deallocate(const QByteArray& name) {
    // In a transaction that has failed the server refuses even this; the name is never used
    // again, and the statement goes with the session.
    ResultPtr r(PQexec(conn, ("DEALLOCATE " + name).constData()));
  }

  // Runs the kept statement of `sql` with `values` in the order of its numbers; null in the
  // result when the statement is left to the driver. A plan the server finds stale is made
  // anew once, outside a transaction (inside, the failure has ended the transaction).
  Result<ResultPtr> run(const QString& sql, const Values& values, bool inTransaction,
                        const Kept** used) {
    for (int attempt = 0;; ++attempt) {
      const Kept* k = nullptr;
      if (Status s = statement(sql, &k); !s) return s.error();
      *used = k;
      if (!k) return ResultPtr();
      ResultPtr r(PQexecPrepared(conn, k->name.constData(),
                                 static_cast<int>(values.pointers.size()), values.pointers.data(),
                                 values.lengths.data(), values.formats.data(), 0));
      if (r && succeeded(r.get())) return r;
      if (attempt == 0 && r && !inTransaction && stalePlan(r.get())) {
        forget(sql);
        continue;
      }
      return fail(messageOf(r.get(), conn) + QStringLiteral("\nStatement: ") +
                  sql.left(2000).simplified());
    }
  }
};

void Database::ServedDeleter::operator()(Served* served) const { delete served; }

void Database::setServed(bool on) {
  if (!on) {
    m_served.reset();
    return;
  }
  if (m_served) return;
  const QVariant handle = m_db.driver()->handle();
  if (!handle.isValid() || qstrcmp(handle.typeName(), "PGconn*") != 0) return;
  PGconn* conn = *static_cast<PGconn* const*>(handle.constData());
  if (!conn) return;
  m_served.reset(new Served);
  m_served->conn = conn;
}

void Database::forgetServed() const {
  // Left on the server until the session ends: dropping them all would drop the driver's too.
  if (m_served) m_served->kept.clear();
}

namespace {

// The values of a statement's parameters by their numbers; false in `handled` when one is of
// a kind left to the driver.
Status valuesOf(const QStringList& names, const Params& params, const QString& sql, Values* out,
                bool* handled) {
  std::vector<const QVariant*> given;
  given.reserve(static_cast<size_t>(names.size()));
  for (const QString& name : names) {
    auto value = Database::parameter(params, name, sql);
    if (!value) return value.error();
    given.push_back(*value);
  }
  *handled = out->set(given);
  return {};
}

}  // namespace

Status Database::servedForEach(const QString& sql, const Params& params,
                               const std::function<bool(Row&)>& onRow, bool* handled) const {
  *handled = false;
  const QStringList names = placeholders(sql);
  Values values;
  if (Status s = valuesOf(names, params, sql, &values, handled); !s) {
    *handled = true;
    return s;
  }
  if (!*handled) return {};
  // A ? mark in a selection is the driver's to refuse.
  if (names.isEmpty() && sql.contains(u'?')) {
    *handled = false;
    return {};
  }
  ++m_statements;
  const Served::Kept* used = nullptr;
  auto result = m_served->run(sql, values, m_inTransaction, &used);
  if (!result) return result.error();
  if (!used) {
    --m_statements;
    *handled = false;
    return {};
  }
  const PGresult* r = result->get();
  const int columns = PQnfields(r);
  const int rows = PQntuples(r);
  if (rows == 0) return {};
  QStringList fieldNames;
  std::vector<QMetaType> kinds;
  fieldNames.reserve(columns);
  kinds.reserve(static_cast<size_t>(columns));
  for (int i = 0; i < columns; ++i) {
    fieldNames << QString::fromUtf8(PQfname(r, i));
    kinds.push_back(kindOf(PQftype(r, i)));
  }
  auto shape = std::make_shared<const RowShape>(std::move(fieldNames));
  for (int at = 0; at < rows; ++at) {
    std::vector<QVariant> rowValues;
    rowValues.reserve(static_cast<size_t>(columns));
    for (int i = 0; i < columns; ++i)
      rowValues.push_back(columnValue(r, at, i, kinds[static_cast<size_t>(i)]));
    Row row(shape, std::move(rowValues));
    try {
      if (!onRow(row)) return {};
    } catch (const AmountOverflow& overflow) {
      return fail(whoseRow(row) + QString::fromStdString(overflow.what()));
    }
  }
  return {};
}

Result<qint64> Database::servedExec(const QString& sql, const Params& params, bool* handled) const {
  *handled = false;
  const QStringList names = placeholders(sql);
  Values values;
  if (Status s = valuesOf(names, params, sql, &values, handled); !s) {
    *handled = true;
    return s.error();
  }
  if (!*handled) return qint64(0);
  ++m_statements;
  const Served::Kept* used = nullptr;
  auto result = m_served->run(sql, values, m_inTransaction, &used);
  if (!result) return result.error();
  if (!used) {
    --m_statements;
    *handled = false;
    return qint64(0);
  }
  return static_cast<qint64>(std::atoll(PQcmdTuples(result->get())));
}

Status Database::Prepared::prepareServed() {
  const Served::Kept* kept = nullptr;
  if (Status s = m_db->m_served->statement(m_sql, &kept); !s) return s;
  m_onServer = kept != nullptr;
  return {};
}

Result<qint64> Database::Prepared::execServed(const std::vector<const QVariant*>& values,
                                              bool* handled) {
  *handled = false;
  Values given;
  if (!given.set(values)) return qint64(0);
  const Served::Kept* used = nullptr;
  ++*m_counter;
  auto result = m_db->m_served->run(m_sql, given, m_db->m_inTransaction, &used);
  if (!result) {
    *handled = true;
    return result.error();
  }
  if (!used) {
    --*m_counter;
    return qint64(0);
  }
  *handled = true;
  return static_cast<qint64>(std::atoll(PQcmdTuples(result->get())));
}

}  // namespace ye::data
