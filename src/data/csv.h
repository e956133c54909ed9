#pragma once
// CSV import and export of any declared table. The first line names the columns; values are
// typed by the table's declaration. An import is all or nothing.

#include "base/result.h"
#include "data/database.h"
#include "data/schema.h"

#include <QIODevice>
#include <QString>
#include <QStringList>

#include <optional>

namespace ye::data {

// The character sets an import reads: UTF-8 (a leading byte order mark is skipped), or the
// Windows code page of many payroll exports.
enum class TextEncoding { Utf8, Windows1252 };

// The text of a whole file that is UTF-8 (a leading byte order mark is skipped) or, when it is
// not, in the Windows code page, for the imports whose screens have no choice of encoding. A
// byte the code page leaves undefined reads as U+FFFD, which the imports' checks refuse.
QString decodeUtf8OrWindows1252(const QByteArray& bytes);

// Whether a field holds what no text of an import may: a control character other than tab, or
// U+FFFD (a byte the file's encoding does not define).
bool holdsNonText(QStringView field);
inline const QString kNonTextReason = QStringLiteral(
    "holds a control character or a byte that is not a character of the file's encoding");

// One record of a CSV file and the line it starts on.
struct CsvRecord {
  QStringList fields;
  int line = 0;
};

// Reads CSV records one at a time from a device, so that a file of any size takes little
// memory. Fields may be quoted with '"' (a doubled quote inside stands for one, and a quoted
// field may span lines); blank lines are skipped. Text that is not of the encoding, and
// control characters other than tab (and line breaks inside quotes), are refused naming the
// line.
class CsvReader {
 public:
  CsvReader(QIODevice& in, TextEncoding encoding) : m_in(in), m_encoding(encoding) {}
  // The next record, or none at the end of the file.
  Result<std::optional<CsvRecord>> next();

 private:
  Result<QString> decode(const QByteArray& bytes) const;

  QIODevice& m_in;
  TextEncoding m_encoding;
  int m_line = 0;
};

// Splits CSV text into records of fields. Fields may be quoted with '"' (a doubled quote inside
// stands for one, and a quoted field may span lines). `lines` receives the line number on
// which each record starts.
Result<std::vector<QStringList>> parseCsv(const QString& text, std::vector<int>* lines = nullptr);

// One CSV field, quoted when it holds a comma, a quote, a line break or outer blanks.
QString csvField(const QString& value);

// Inserts the file's rows in one transaction, read and inserted a row at a time. A bad line
// refuses the whole file with its name, line, column and the reason (never a value of the row),
// and leaves the table as it was: nothing is changed to make a value fit (a text longer than its
// column, a key left blank, a number beyond what the column holds are refused). Returns the
// rows inserted.
Result<qint64> importCsv(Database& db, const Table& table, QIODevice& in, const QString& fileName,
                         TextEncoding encoding = TextEncoding::Utf8);
Result<qint64> importCsv(Database& db, const Table& table, const QByteArray& content,
                         const QString& fileName, TextEncoding encoding = TextEncoding::Utf8);

// Writes every row of the table in key order, heading first.
Status exportCsv(const Database& db, const Table& table, QIODevice& out);

}  // namespace ye::data
