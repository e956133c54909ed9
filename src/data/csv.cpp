/*
 * Converts between CSV text and database tables. CsvReader pulls one physical line at a time from
 * a device, decodes it and feeds its characters through a small state machine until a record is
 * complete; a quoted field carries its state over to the next line. The import takes the first
 * record as the heading, resolves its names to columns and then inserts the remaining records
 * inside one transaction. The export goes the other way, quoting fields so that the reader gets
 * them back unchanged.
 */
#include "data/csv.h"

#include "data/table_io.h"

#include <QBuffer>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>

namespace ye::data {

QString csvField(const QString& value) {
  const bool needs = value.contains(QLatin1Char(',')) || value.contains(QLatin1Char('"')) ||
                     value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r')) ||
                     value.startsWith(QLatin1Char(' ')) || value.endsWith(QLatin1Char(' '));
  if (!needs) return value;
  QString q = value;
  // Inner quotes are doubled before the outer pair goes on, otherwise the outer pair would be
  // doubled too: 5" pipe becomes "5"" pipe".
  q.replace(QLatin1Char('"'), QLatin1String("\"\""));
  return QLatin1Char('"') + q + QLatin1Char('"');
}

namespace {

// The characters of bytes 0x80 to 0x9F in the Windows code page; 0 where it has none.
constexpr char16_t kWindows1252[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Tab, line feed and carriage return pass here because the reader deals with line breaks itself.
bool isRefusedControl(QChar c) {
  const char16_t u = c.unicode();
  return (u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r') || u == 0x7F;
}

// A name or heading as an error message shows it: at most 40 characters.
QString shown(const QString& s) { return s.size() <= 40 ? s : s.first(40) + QStringLiteral("..."); }

}  // namespace

// Stricter than isRefusedControl: line breaks count as non-text here as well.
bool holdsNonText(QStringView field) {
  for (const QChar c : field)
    if ((c.unicode() < 0x20 && c != QLatin1Char('\t')) || c.unicode() == 0x7F ||
        c.unicode() == 0xFFFD)
      return true;
  return false;
}

// UTF-8 is tried on the whole content first, and a single bad sequence sends all of it through the
// code page. A lone byte 0xE9, for example, is not valid UTF-8 and comes out as U+00E9. The byte
// order mark is cut off before either attempt.
QString decodeUtf8OrWindows1252(const QByteArray& bytes) {
  const QByteArray text = bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes;
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString out = utf8.decode(text);
  if (!utf8.hasError()) return out;
  out.clear();
  out.reserve(text.size());
  for (const char ch : text) {
    const auto b = static_cast<unsigned char>(ch);
    // Outside 0x80 to 0x9F a Windows-1252 byte equals its Unicode code point, so just that range
    // needs the table: 0x80 takes entry 0 and becomes U+20AC.
    if (b < 0x80 || b >= 0xA0)
      out += QChar(b);
    else
      out += QChar(kWindows1252[b - 0x80] ? kWindows1252[b - 0x80] : 0xFFFD);
  }
  return out;
}

// Unlike decodeUtf8OrWindows1252, this keeps to the chosen encoding and fails on the first byte
// that does not fit. The messages use m_line, so next() must count the line before calling it.
Result<QString> CsvReader::decode(const QByteArray& bytes) const {
  if (m_encoding == TextEncoding::Windows1252) {
    QString out;
    out.reserve(bytes.size());
    for (const char ch : bytes) {
      const auto b = static_cast<unsigned char>(ch);
      if (b < 0x80 || b >= 0xA0) {
        out += QChar(b);
        continue;
      }
      if (kWindows1252[b - 0x80] == 0)
        return fail(QStringLiteral("line %1: byte 0x%2 is not a character of windows-1252")
                        .arg(m_line)
                        .arg(b, 2, 16, QLatin1Char('0')));
      out += QChar(kWindows1252[b - 0x80]);
    }
    return out;
  }
  // Decoding line by line cannot split a character, since the line feed byte never occurs inside a
  // multi-byte UTF-8 sequence. With the Stateless flag, a sequence cut off at the end of the bytes
  // counts as an error.
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString out = decoder.decode(bytes);
  if (decoder.hasError())
    return fail(QStringLiteral("line %1: the text is not UTF-8 (a file in the Windows code page "
                               "is read with --encoding windows-1252)")
                    .arg(m_line));
  return out;
}

// Works in two modes, inside and outside quotes. Inside, commas and line breaks are plain content,
// and the outer loop fetches further lines until the closing quote; outside, a line feed ends the
// record. The reader stops right after that line, so the next call goes on from there.
Result<std::optional<CsvRecord>> CsvReader::next() {
  CsvRecord record;
  QString field;
  bool quoted = false;     // inside a quoted field
  bool wasQuoted = false;  // the current field began with a quote
  bool any = false;        // the record has content
  record.line = m_line + 1;
  while (!m_in.atEnd()) {
    QByteArray bytes = m_in.readLine();
    // An empty read before the end of the device means that reading failed, since even a blank
    // line returns its line feed.
    if (bytes.isEmpty() && !m_in.atEnd())
      return fail(QStringLiteral("line %1: %2").arg(m_line + 1).arg(m_in.errorString()));
    ++m_line;
    if (m_line == 1 && bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
    auto text = decode(bytes);
    if (!text) return text.error();
    const qsizetype n = text->size();
    for (qsizetype i = 0; i < n; ++i) {
      const QChar c = text->at(i);
      if (quoted) {
        if (c == u'"') {
          // A quote directly followed by another stands for one literal quote, and the second is
          // skipped: "a""b" gives a"b. A single one closes the field, but wasQuoted stays true so
          // that later text can be refused.
          if (i + 1 < n && text->at(i + 1) == u'"') {
            field += u'"';
            ++i;
          } else {
            quoted = false;
          }
        } else if (isRefusedControl(c)) {
          return fail(QStringLiteral("line %1: a control character (code %2) in a value")
                          .arg(m_line)
                          .arg(c.unicode()));
        } else {
          field += c;
        }
        continue;
      }
      // A quote opens a quoted field just at its start; after other text, as in ab"c, it is kept
      // as an ordinary character.
      if (c == u'"' && field.isEmpty() && !wasQuoted) {
        quoted = wasQuoted = any = true;
      } else if (c == u',') {
        // The field after a comma exists even when nothing follows, so a line holding one comma
        // yields two empty fields.
        record.fields << field;
        field.clear();
        wasQuoted = false;
        any = true;
      } else if (c == u'\r' && i + 1 < n && text->at(i + 1) == u'\n') {
        continue;
      } else if (c == u'\n') {
        // A line of "" alone is a record with one empty field, because the opening quote has set
        // any; a line with nothing on it is skipped.
        if (any || !field.isEmpty()) {
          record.fields << field;
          return std::optional<CsvRecord>(std::move(record));
        }
        record.line = m_line + 1;  // a blank line
      } else if (isRefusedControl(c)) {
        return fail(QStringLiteral("line %1: a control character (code %2) in a value")
                        .arg(m_line)
                        .arg(c.unicode()));
      } else {
        if (wasQuoted)
          return fail(QStringLiteral("line %1: text after a closing quote").arg(m_line));
        field += c;
        any = true;
      }
    }
  }
  // The message names the line where the record began, as the missing quote lies somewhere after
  // it and the reader has by now run to the end.
  if (quoted) return fail(QStringLiteral("line %1: a quoted field is not closed").arg(record.line));
  if (!any && field.isEmpty()) return std::optional<CsvRecord>();
  // The last record may lack a final line feed and still counts.
  record.fields << field;
  return std::optional<CsvRecord>(std::move(record));
}

// The text goes back to UTF-8 bytes so that the same reader handles strings and files. Line
// numbers are appended to what the caller's vector already holds.
Result<std::vector<QStringList>> parseCsv(const QString& text, std::vector<int>* lines) {
  QByteArray bytes = text.toUtf8();
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  CsvReader reader(buffer, TextEncoding::Utf8);
  std::vector<QStringList> records;
  while (true) {
    auto next = reader.next();
    if (!next) return next.error();
    if (!*next) return records;
    records.push_back(std::move((*next)->fields));
    if (lines) lines->push_back((*next)->line);
  }
}

Result<qint64> importCsv(Database& db, const Table& table, const QByteArray& content,
                         const QString& fileName, TextEncoding encoding) {
  // QBuffer wants a pointer to a modifiable array, so the const content needs a copy that lives as
  // long as the buffer.
  QByteArray copy = content;
  QBuffer buffer(&copy);
  buffer.open(QIODevice::ReadOnly);
  return importCsv(db, table, buffer, fileName, encoding);
}

// The heading is checked in full before the transaction opens. After that, an early return leaves
// the rollback to the Transaction destructor; when the caller already had a transaction open,
// undoing the rows falls to the caller.
Result<qint64> importCsv(Database& db, const Table& table, QIODevice& in, const QString& fileName,
                         TextEncoding encoding) {
  CsvReader reader(in, encoding);
  auto first = reader.next();
  if (!first) return fail(fileName + QStringLiteral(": ") + first.message());
  if (!*first) return fail(fileName + QStringLiteral(": the file has no heading line"));

  const QString tableName = QString::fromUtf8(table.name);
  auto where = [&](int line) { return QStringLiteral("%1: line %2").arg(fileName).arg(line); };

  QStringList heading;
  QSet<QString> seen;
  const Column* autoInc = nullptr;
  for (const QString& raw : (*first)->fields) {
    const QString name = raw.trimmed();
    const Column* c = findColumn(table, name.toStdString());
    if (!c)
      return fail(QStringLiteral("%1: column %2: the table %3 has no such column")
                      .arg(where(1), shown(name), tableName));
    // Names are compared in upper case, so Period and PERIOD in one heading count as the same
    // column.
    if (seen.contains(name.toUpper()))
      return fail(QStringLiteral("%1: column %2: named twice").arg(where(1), shown(name)));
    seen.insert(name.toUpper());
    if (c->type == ColType::AutoInc) autoInc = c;
    heading << name;
  }

  Transaction tx(db);
  if (Status s = tx.begin(); !s) return s.error();
  auto writer = TableWriter::insertInto(db, table, heading);
  if (!writer) return writer.error();
  std::vector<bool> isKey;
  // isKey runs parallel to the writer's columns, which the loop below pairs by position with the
  // fields of a record.
  for (const Column* c : writer->columns())
    isKey.push_back(std::find(table.key.begin(), table.key.end(), c->name) != table.key.end());

  qint64 count = 0;
  std::vector<QVariant> values;
  while (true) {
    auto next = reader.next();
    if (!next) return fail(fileName + QStringLiteral(": ") + next.message());
    if (!*next) break;
    const CsvRecord& record = **next;
    // Neither short nor long lines are padded or cut, since values are matched to columns by
    // position alone and could land in the wrong one.
    if (record.fields.size() != heading.size())
      return fail(QStringLiteral("%1: the line has %2 values, the heading names %3")
                      .arg(where(record.line))
                      .arg(record.fields.size())
                      .arg(heading.size()));
    values.clear();
    for (qsizetype f = 0; f < record.fields.size(); ++f) {
      const Column& c = *writer->columns()[static_cast<size_t>(f)];
      auto v = importedValue(table, c, isKey[static_cast<size_t>(f)], record.fields.at(f));
      if (!v)
        return fail(QStringLiteral("%1: column %2: %3")
                        .arg(where(record.line), heading.at(f), v.message()));
      values.push_back(*v);
    }
    if (Status s = writer->insert(values); !s)
      return fail(QStringLiteral("%1: %2").arg(where(record.line), s.message()));
    ++count;
  }
  // Rows that bring their own automatic numbers can run ahead of the engine's counter, so it is
  // brought in line before the commit. An empty statement from the dialect means there is nothing
  // to run.
  if (autoInc) {
    if (const QString sync = db.dialect().syncAutoIncrement(table, *autoInc); !sync.isEmpty())
      if (auto s = db.exec(sync); !s) return s.error();
  }
  if (Status s = tx.commit(); !s) return s.error();
  return count;
}

Status exportCsv(const Database& db, const Table& table, QIODevice& out) {
  // Names and select columns are built in the same order, which lets the row values below be
  // matched to table.columns by index.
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
  // Returning false makes forEach stop but still report success, so a failed write has to be
  // remembered in its own flag.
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
