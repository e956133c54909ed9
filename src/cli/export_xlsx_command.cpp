/*
 * Computes the IR8A figures for the logged-in user and writes a range of them to a spreadsheet.
 * The arguments, the range and the target are checked before the login, so a typing error costs
 * neither a password prompt nor a session lock. After the login the order is fixed: warn about an
 * unfinished recalculation, compute, then export. A failure at any step ends the command before
 * the later ones.
 */
#include "cli/commands.h"

#include "compute/ir8a.h"
#include "compute/run_state.h"
#include "reports/ir8a_xlsx.h"

namespace ye::cli {

QString ExportXlsxCommand::name() const { return QStringLiteral("export-xlsx"); }
QString ExportXlsxCommand::summary() const {
  return QStringLiteral(
      "Compute the IR8A figures of the user's employees and export them to a spreadsheet.");
}

void ExportXlsxCommand::setup(QCommandLineParser& parser) {
  addLoginOptions(parser);
  parser.addOption(
      {QStringLiteral("out"), QStringLiteral("The .xlsx file to write."), QStringLiteral("FILE")});
  parser.addOption(
      {QStringLiteral("from"), QStringLiteral("The first employee."), QStringLiteral("EMP_NO")});
  parser.addOption(
      {QStringLiteral("to"), QStringLiteral("The last employee."), QStringLiteral("EMP_NO")});
  parser.addOption({QStringLiteral("batch"),
                    QStringLiteral("O for the original submission (the default), A for an "
                                   "amendment."),
                    QStringLiteral("O|A")});
}

// The range goes to the export alone. The computation gets the session's context and the batch but
// no range, so --from and --to shorten the spreadsheet and not the computing.
int ExportXlsxCommand::run(QCommandLineParser& parser) {
  const QString target = parser.value(QStringLiteral("out"));
  if (target.isEmpty() || !parser.positionalArguments().isEmpty())
    return failure(QStringLiteral("usage: yearend-cli export-xlsx --out FILE.xlsx --base DIR "
                                  "--company CODE --user ID [--from EMP_NO --to EMP_NO --batch "
                                  "O|A]"),
                   kUsage);
  QString batch = parser.value(QStringLiteral("batch")).trimmed().toUpper();
  // An empty value is treated like a missing option and means the original submission. Case and
  // surrounding blanks do not matter: " a " becomes "A".
  if (batch.isEmpty()) batch = QStringLiteral("O");
  if (batch != QLatin1String("O") && batch != QLatin1String("A"))
    return failure(QStringLiteral("--batch takes O or A, not \"%1\".").arg(batch), kUsage);
  reports::FormSelection selection;
  selection.fromEmp = parser.value(QStringLiteral("from")).trimmed();
  selection.toEmp = parser.value(QStringLiteral("to")).trimmed();
  if (Status s = reports::checkRange(selection); !s) return failure(s.message(), kBadInput);
  // Catches a folder given as the file, or a file in a folder that does not exist, before the
  // computation is spent on it.
  if (Status s = checkTarget(target); !s) return failure(s.message(), kBadInput);

  int code = kOk;
  auto session = login(parser, &code);
  if (!session) return failure(session.message(), code);
  // Writes to the error stream and answers every question with yes, so the run needs no one at the
  // keyboard and the normal output holds just the result.
  CliPrompter prompter(err());
  if (Status s = compute::warnIfRecalculationUnfinished(*(*session)->db, prompter); !s)
    return failure(s.message());
  compute::Ir8aOptions options;
  options.batch = batch;
  NullProgress progress;
  // The same batch is used here and for the export below, so that the two steps refer to the same
  // submission.
  auto computed =
      compute::computeIr8a(*(*session)->db, (*session)->context, options, prompter, progress);
  if (!computed) return failure(computed.message());
  auto lines =
      reports::exportIr8aXlsx(*(*session)->db, (*session)->context, selection, batch, target);
  if (!lines) return failure(lines.message());
  out() << reports::xlsx_messages::exported(target) << " (" << *lines << " line(s))" << Qt::endl;
  return kOk;
}

}  // namespace ye::cli
