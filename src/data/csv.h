#pragma once
// CSV import and export of any declared table. The first line names the columns; values are
// typed by the table's declaration. An import is all or nothing.

#include "base/result.h"
#include "data/database.h"
#include "data/schema.h"

#include <QIODevice>
#include <QString>
#include <QStringList>

namespace ye::data {

// Splits CSV text into records of fields. Fields may be quoted with '"' (a doubled quote inside
// stands for one, and a quoted field may span lines). `lines` receives the line number on
// which each record starts.
Result<std::vector<QStringList>> parseCsv(const QString& text, std::vector<int>* lines = nullptr);

// One CSV field, quoted when it holds a comma, a quote, a line break or outer blanks.
QString csvField(const QString& value);

// Inserts the file's rows in one transaction. A bad line refuses the whole file with its name,
// line, column and the reason, and leaves the table as it was. Returns the rows inserted.
Result<qint64> importCsv(Database& db, const Table& table, const QByteArray& content,
                         const QString& fileName);

// Writes every row of the table in key order, heading first.
Status exportCsv(const Database& db, const Table& table, QIODevice& out);

}  // namespace ye::data
