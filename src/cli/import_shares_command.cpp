/*
 * Replaces the share options of the year with those of a comma-separated file. It logs in with the
 * right to change data, runs the import and then tells apart an import that failed from one that
 * found problems in the file. Only an import without problems prints the counts of lines,
 * employees and pages.
 */
#include "cli/commands.h"

#include "records/share_import.h"
#include "records/share_options.h"

namespace ye::cli {

QString ImportSharesCommand::name() const { return QStringLiteral("import-shares"); }
QString ImportSharesCommand::summary() const {
  return QStringLiteral(
      "Replace the year's share options with those of a comma-separated file (15 fields a line, "
      "a heading first); a file with a bad line changes nothing.");
}
void ImportSharesCommand::setup(QCommandLineParser& parser) {
  addLoginOptions(parser);
  parser.addPositionalArgument(QStringLiteral("FILE"),
                               QStringLiteral("The share option file (CSV with a heading)."));
}

int ImportSharesCommand::run(QCommandLineParser& parser) {
  const QStringList args = parser.positionalArguments();
  if (args.size() != 1)
    return failure(QStringLiteral("usage: yearend-cli import-shares FILE.csv --base DIR --company "
                                  "CODE --user ID"),
                   kUsage);
  int code = kOk;
  auto session = loginToChange(parser, &code, QStringLiteral("the share option import"));
  if (!session) return failure(session.message(), code);
  NullProgress quiet;
  auto run = records::importShares(*(*session)->db, (*session)->context, args[0], quiet);
  if (!run) return failure(run.message());
  // Each problem gets a line on err(), then failure adds the total and sets kBadInput, so the
  // count comes last, where it is seen after a long list.
  if (!run->problems.empty()) {
    for (const records::ShareImportProblem& p : run->problems) err() << p.describe() << Qt::endl;
    return failure(QStringLiteral("%1 problem(s) found; the share options were left as they were.")
                       .arg(run->problems.size()),
                   kBadInput);
  }
  // The message is trimmed so that the colon follows its last word directly.
  out() << records::share_messages::kImported.trimmed() << ": " << run->lines << " lines, "
        << run->employees << " employees, " << run->pages << " pages" << Qt::endl;
  return kOk;
}

}  // namespace ye::cli
