/*
 * Turns the command-line switches into compute options, logs in and runs the IR8A computation for
 * the user's employees, then prints the counts. On request it goes on to list payroll history sums
 * as a tab-separated table. Option errors are found before the login, so a mistyped call opens no
 * database. The history listing comes strictly after the computation, and its own permission check
 * does too.
 */
#include "cli/commands.h"

#include "compute/history_sums.h"
#include "compute/ir8a.h"

namespace ye::cli {

QString ComputeCommand::name() const { return QStringLiteral("compute"); }
QString ComputeCommand::summary() const {
  return QStringLiteral(
      "Compute the IR8A and Appendix 8A figures of the year for the user's employees; the rows "
      "stay in IR8AR for export.");
}
void ComputeCommand::setup(QCommandLineParser& parser) {
  addLoginOptions(parser);
  parser.addOption({QStringLiteral("batch"),
                    QStringLiteral("O for the original submission, A for an amendment."),
                    QStringLiteral("O|A")});
  parser.addOption({QStringLiteral("zero"),
                    QStringLiteral("Turn every amount but the funds into its negative (to cancel "
                                   "a submission).")});
  parser.addOption({QStringLiteral("no-round-down"),
                    QStringLiteral("Keep the cents instead of cutting to whole dollars.")});
  parser.addOption({QStringLiteral("no-round-funds"),
                    QStringLiteral("Report the community funds as deducted, not rounded up.")});
  parser.addOption(
      {QStringLiteral("include-ir21"), QStringLiteral("Include the employees marked for IR21.")});
  parser.addOption(
      {QStringLiteral("from"), QStringLiteral("First employee number."), QStringLiteral("EMP")});
  parser.addOption(
      {QStringLiteral("to"), QStringLiteral("Last employee number."), QStringLiteral("EMP")});
  parser.addOption({QStringLiteral("medisave"),
                    QStringLiteral("Assemble the contributions for the Medisave listing.")});
  parser.addOption(
      {QStringLiteral("form-e"), QStringLiteral("Leave out the yearly other allowance (Form E).")});
  parser.addOption({QStringLiteral("history-sums"),
                    QStringLiteral("Afterwards list the payroll history sums per employee (the "
                                   "master user only).")});
}

int ComputeCommand::run(QCommandLineParser& parser) {
  compute::Ir8aOptions options;
  // Input is normalised before the test, so " a" becomes "A" and passes. An empty value is
  // accepted as well and handed on as it is.
  options.batch = parser.value(QStringLiteral("batch")).trimmed().toUpper();
  if (!options.batch.isEmpty() && options.batch != QLatin1String("O") &&
      options.batch != QLatin1String("A"))
    return failure(QStringLiteral("--batch takes O or A, not \"%1\".").arg(options.batch), kUsage);
  options.fromEmp = parser.value(QStringLiteral("from")).trimmed();
  options.toEmp = parser.value(QStringLiteral("to")).trimmed();
  // The two tests differ when just one end is given: --from 0001 alone compares false with true
  // and is refused. Both ends or neither pass.
  if (options.fromEmp.isEmpty() != options.toEmp.isEmpty())
    return failure(QStringLiteral("--from and --to go together."), kUsage);
  options.globalZero = parser.isSet(QStringLiteral("zero"));
  // This option and excludeIr21 are on by default and the switch turns them off, hence the
  // negation; the other switches are copied straight.
  options.roundDown = !parser.isSet(QStringLiteral("no-round-down"));
  options.noRoundFunds = parser.isSet(QStringLiteral("no-round-funds"));
  options.excludeIr21 = !parser.isSet(QStringLiteral("include-ir21"));
  options.medisave = parser.isSet(QStringLiteral("medisave"));
  options.formE = parser.isSet(QStringLiteral("form-e"));

  int code = kOk;
  auto session = login(parser, &code);
  if (!session) return failure(session.message(), code);
  // Questions during the computation are answered with yes and echoed to standard error, so the
  // run never waits for input.
  CliPrompter prompter(err());
  NullProgress progress;
  auto run =
      compute::computeIr8a(*(*session)->db, (*session)->context, options, prompter, progress);
  if (!run) return failure(run.message());
  out() << run->kept << " IR8A records kept, " << run->adjusted << " adjusted, " << run->skippedIr21
        << " skipped as IR21, of " << run->employees << " employees" << Qt::endl;
  if (!parser.isSet(QStringLiteral("history-sums"))) return kOk;
  // The computation has finished and its counts are printed by now, so a user who is refused here
  // exits with 1 although the IR8A run itself succeeded.
  if (!compute::showsHistorySums((*session)->context))
    return failure(QStringLiteral("--history-sums is for the master user."), kBadInput);
  auto sums = compute::historySums(*(*session)->db, (*session)->context);
  if (!sums) return failure(sums.message());
  // The heading and the values come from separate places; h.sums must follow the order of
  // historySumColumns() or figures land under the wrong column.
  out() << "EMPCODE\t" << compute::historySumColumns().join(QLatin1Char('\t')) << Qt::endl;
  for (const compute::HistorySum& h : *sums) {
    out() << h.empNo;
    // The tab goes before each amount, so a row starts with the employee number and has no
    // trailing tab.
    for (const Money& m : h.sums) out() << '\t' << QString::fromStdString(m.toString(2));
    out() << Qt::endl;
  }
  return kOk;
}

}  // namespace ye::cli
