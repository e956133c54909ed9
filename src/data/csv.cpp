#include "data/csv.h"

#include "data/table_io.h"

#include <QSet>

namespace ye::data {

Result<std::vector<QStringList>> parseCsv(const QString& text, std::vector<int>* lines) {
  std::vector<QStringList> records;
  QStringList fields;
  QString field;
  bool quoted = false;     // inside a quoted field
  bool wasQuoted = false;  // the current field began with a quote
  int line = 1;
  int recordLine = 1;
  const qsizetype n = text.size();
  qsizetype i = (n > 0 && text.at(0) == QChar(0xFEFF)) ? 1 : 0;
  bool any = false;  // the current record has content

  auto endRecord = [&]() {
    fields << field;
    records.push_back(fields);
    if (lines) lines->push_back(recordLine);
    fields.clear();
    field.clear();
    wasQuoted = false;
    any = false;
  };

  for (; i < n; ++i) {
    const QChar c = text.at(i);
    if (quoted) {
      if (c == QLatin1Char('"')) {
        if (i + 1 < n && text.at(i + 1) == QLatin1Char('"')) {
          field += QLatin1Char('"');
          ++i;
        } else {
          quoted = false;
        }
      } else {
        if (c == QLatin1Char('\n')) ++line;
        field += c;
      }
      continue;
    }
    if (c == QLatin1Char('"') && field.isEmpty() && !wasQuoted) {
      quoted = true;
      wasQuoted = true;
      any = true;
    } else if (c == QLatin1Char(',')) {
      fields << field;
      field.clear();
      wasQuoted = false;
      any = true;
    } else if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n')) {
      continue;
    } else if (c == QLatin1Char('\n')) {
      if (any || !field.isEmpty()) endRecord();
      ++line;
      recordLine = line;
    } else {
      if (wasQuoted) return fail(QStringLiteral("line %1: text after a closing quote").arg(line));
      field += c;
      any = true;
    }
  }
  if (quoted) return fail(QStringLiteral("line %1: a quoted field is not closed").arg(recordLine));
  if (any || !field.isEmpty()) endRecord();
  return records;
}

QString csvField(const QString& value) {
  const bool needs = value.contains(QLatin1Char(',')) || value.contains(QLatin1Char('"')) ||
                     value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r')) ||
                     value.startsWith(QLatin1Char(' ')) || value.endsWith(QLatin1Char(' '));
  if (!needs) return value;
  QString q = value;
  q.replace(QLatin1Char('"'), QLatin1String("\"\""));
  return QLatin1Char('"') + q + QLatin1Char('"');
}

Result<qint64> importCsv(Database& db, const Table& table, const QByteArray& content,
                         const QString& fileName) {
  std::vector<int> lines;
  auto records = parseCsv(QString::fromUtf8(content), &lines);
  if (!records) return fail(fileName + QStringLiteral(": ") + records.message());
  if (records->empty()) return fail(fileName + QStringLiteral(": the file has no heading line"));

  const QString tableName = QString::fromUtf8(table.name);
  auto where = [&](size_t record) {
    return QStringLiteral("%1: line %2").arg(fileName).arg(lines[record]);
  };

  QStringList heading;
  QSet<QString> seen;
  const Column* autoInc = nullptr;
  for (const QString& raw : records->front()) {
    const QString name = raw.trimmed();
    const Column* c = findColumn(table, name.toStdString());
    if (!c)
      return fail(QStringLiteral("%1: column %2: the table %3 has no such column")
                      .arg(where(0), name, tableName));
    if (seen.contains(name.toUpper()))
      return fail(QStringLiteral("%1: column %2: named twice").arg(where(0), name));
    seen.insert(name.toUpper());
    if (c->type == ColType::AutoInc) autoInc = c;
    heading << name;
  }

  Transaction tx(db);
  if (Status s = tx.begin(); !s) return s.error();
  auto writer = TableWriter::insertInto(db, table, heading);
  if (!writer) return writer.error();

  qint64 count = 0;
  for (size_t r = 1; r < records->size(); ++r) {
    const QStringList& fields = (*records)[r];
    if (fields.size() != heading.size())
      return fail(QStringLiteral("%1: the line has %2 values, the heading names %3")
                      .arg(where(r))
                      .arg(fields.size())
                      .arg(heading.size()));
    std::vector<QVariant> values;
    values.reserve(static_cast<size_t>(fields.size()));
    for (qsizetype f = 0; f < fields.size(); ++f) {
      const Column& c = *writer->columns()[static_cast<size_t>(f)];
      auto v = toStorage(c, fields.at(f));
      if (!v)
        return fail(QStringLiteral("%1: column %2: %3").arg(where(r), heading.at(f), v.message()));
      values.push_back(*v);
    }
    if (Status s = writer->insert(values); !s)
      return fail(QStringLiteral("%1: %2").arg(where(r), s.message()));
    ++count;
  }
  if (autoInc) {
    if (const QString sync = db.dialect().syncAutoIncrement(table, *autoInc); !sync.isEmpty())
      if (auto s = db.exec(sync); !s) return s.error();
  }
  if (Status s = tx.commit(); !s) return s.error();
  return count;
}

Status exportCsv(const Database& db, const Table& table, QIODevice& out) {
  QStringList names, cols;
  for (const Column& c : table.columns) {
    names << QString::fromUtf8(c.name);
    cols << Dialect::quote(c.name);
  }
  auto write = [&](const QStringList& fields) {
    QStringList quoted;
    for (const QString& f : fields) quoted << csvField(f);
    return out.write((quoted.join(QLatin1Char(',')) + QLatin1Char('\n')).toUtf8()) >= 0;
  };
  if (!write(names)) return fail(QStringLiteral("Cannot write the export."));
  bool failed = false;
  // A table of a memo alone has nothing to order by: it goes out in storage order.
  const QString order = keyOrder(table);
  const QString sql = QStringLiteral("SELECT %1 FROM %2")
                          .arg(cols.join(QLatin1String(", ")), Dialect::quote(table.name)) +
                      (order.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + order);
  Status s = db.forEach(sql, {}, [&](const Row& row) {
    QStringList fields;
    for (size_t i = 0; i < table.columns.size(); ++i)
      fields << toExportText(table.columns[i], row.value(static_cast<int>(i)));
    failed = !write(fields);
    return !failed;
  });
  if (!s) return s;
  if (failed) return fail(QStringLiteral("Cannot write the export."));
  return {};
}

}  // namespace ye::data
