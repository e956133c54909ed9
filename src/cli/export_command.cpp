/*
 * Writes one table of a company as CSV to standard output. The table name is resolved first,
 * because the table decides which database tableHome opens. Errors go through failure and the exit
 * code, which keeps messages out of the CSV.
 */
#include "cli/commands.h"

#include "data/csv.h"
#include "data/table_io.h"

#include <QFile>

namespace ye::cli {

QString ExportCommand::name() const { return QStringLiteral("export"); }
QString ExportCommand::summary() const {
  return QStringLiteral("Write a table as CSV to standard output, in key order.");
}

void ExportCommand::setup(QCommandLineParser& parser) {
  addBaseOption(parser);
  addCompanyOption(parser);
  parser.addPositionalArgument(QStringLiteral("TABLE"), QStringLiteral("Table name."));
}

int ExportCommand::run(QCommandLineParser& parser) {
  const QStringList args = parser.positionalArguments();
  if (args.size() != 1)
    return failure(QStringLiteral("usage: yearend-cli export --base DIR --company CODE TABLE"),
                   kUsage);
  auto table = data::requireTable(args.at(0));
  if (!table) return failure(table.message(), kBadInput);
  auto home = tableHome(parser, **table);
  if (!home) return failure(home.message());
  // Wraps the C stdout stream, since exportCsv writes to a device. Closing a QFile opened this way
  // only flushes it and leaves stdout open.
  QFile stdoutFile;
  if (!stdoutFile.open(stdout, QIODevice::WriteOnly))
    return failure(QStringLiteral("Cannot write to standard output."));
  if (Status s = data::exportCsv(home->db(), **table, stdoutFile); !s) return failure(s.message());
  return kOk;
}

}  // namespace ye::cli
