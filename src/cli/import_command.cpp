#include "cli/commands.h"

#include "data/csv.h"
#include "data/table_io.h"

#include <QFile>

namespace ye::cli {

QString ImportCommand::name() const { return QStringLiteral("import"); }
QString ImportCommand::summary() const {
  return QStringLiteral("Add the rows of a CSV file to a table, all or nothing.");
}

void ImportCommand::setup(QCommandLineParser& parser) {
  addBaseOption(parser);
  addCompanyOption(parser);
  parser.addPositionalArgument(QStringLiteral("TABLE"), QStringLiteral("Table name."));
  parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("CSV file with a heading."));
}

int ImportCommand::run(QCommandLineParser& parser) {
  const QStringList args = parser.positionalArguments();
  if (args.size() != 2)
    return failure(
        QStringLiteral("usage: yearend-cli import --base DIR --company CODE TABLE FILE.csv"),
        kUsage);
  auto table = data::requireTable(args.at(0));
  if (!table) return failure(table.message(), kBadInput);
  QFile file(args.at(1));
  if (!file.open(QIODevice::ReadOnly))
    return failure(QStringLiteral("Cannot read %1: %2").arg(args.at(1), file.errorString()),
                   kBadInput);
  const QByteArray content = file.readAll();
  auto home = tableHome(parser, **table);
  if (!home) return failure(home.message());
  auto n = data::importCsv(home->db(), **table, content, args.at(1));
  if (!n) return failure(n.message(), kBadInput);
  out() << *n << " rows imported into " << args.at(0).toUpper() << Qt::endl;
  return kOk;
}

}  // namespace ye::cli
