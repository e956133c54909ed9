/*
 * Adds the rows of a CSV file to one table of a company. Table name, encoding and file are all
 * checked before the database is opened, so a wrong argument never reaches it. The open file is
 * then handed to the import together with its name and encoding, and the number of rows comes
 * back.
 */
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
  // The default is given to the parser, so value() returns "utf-8" when the option is absent and
  // no empty case arises.
  parser.addOption({QStringLiteral("encoding"),
                    QStringLiteral("The file's character set: utf-8 (the default) or "
                                   "windows-1252."),
                    QStringLiteral("NAME"), QStringLiteral("utf-8")});
}

int ImportCommand::run(QCommandLineParser& parser) {
  const QStringList args = parser.positionalArguments();
  if (args.size() != 2)
    return failure(
        QStringLiteral("usage: yearend-cli import --base DIR --company CODE TABLE FILE.csv"),
        kUsage);
  auto table = data::requireTable(args.at(0));
  if (!table) return failure(table.message(), kBadInput);
  // Lower-casing lets "UTF-8" and "CP1252" through. The short forms "utf8" and "cp1252" are
  // accepted too, though the message names only the long ones.
  const QString encodingName = parser.value(QStringLiteral("encoding")).toLower();
  data::TextEncoding encoding = data::TextEncoding::Utf8;
  if (encodingName == QLatin1String("windows-1252") || encodingName == QLatin1String("cp1252"))
    encoding = data::TextEncoding::Windows1252;
  else if (encodingName != QLatin1String("utf-8") && encodingName != QLatin1String("utf8"))
    return failure(QStringLiteral("--encoding is utf-8 or windows-1252."), kUsage);
  // The file must stay open until importCsv has returned, since that reads from it.
  QFile file(args.at(1));
  if (!file.open(QIODevice::ReadOnly))
    return failure(QStringLiteral("Cannot read %1: %2").arg(args.at(1), file.errorString()),
                   kBadInput);
  auto home = tableHome(parser, **table);
  if (!home) return failure(home.message());
  auto n = data::importCsv(home->db(), **table, file, args.at(1), encoding);
  // This tests the result and not the count: an import of 0 rows is a success and prints "0 rows
  // imported".
  if (!n) return failure(n.message(), kBadInput);
  out() << *n << " rows imported into " << args.at(0).toUpper() << Qt::endl;
  return kOk;
}

}  // namespace ye::cli
