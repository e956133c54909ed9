/*
 * Prints the IR8A forms as raw text to either a file or a printer. The options are checked first,
 * then the user is logged in, told of an unfinished recalculation, and the forms' rows are
 * computed afresh before printing. The file sink and the print job go to the same printDosIr8a
 * call; they differ in how they are opened and in the closing step, commit or finish, that must
 * succeed before the count of forms is reported.
 */
#include "cli/commands.h"
#include "cli/form_choices.h"

#include "compute/run_state.h"
#include "reports/dos_ir8a.h"
#include "reports/ir8a_runs.h"
#include "reports/raw_print.h"

namespace ye::cli {

namespace msg = reports::dos_print_messages;

// Reached through "print dos-ir8a", whose options PrintCommand declares.
QString DosIr8aPrintCommand::name() const { return QStringLiteral("print dos-ir8a"); }
QString DosIr8aPrintCommand::summary() const {
  return QStringLiteral("The IR8A forms as raw text for the line printer, to a printer or a file.");
}
void DosIr8aPrintCommand::setup(QCommandLineParser&) {}

int DosIr8aPrintCommand::run(QCommandLineParser& parser) {
  const QString target = parser.value(QStringLiteral("out"));
  const QString printer = parser.value(QStringLiteral("printer")).trimmed();
  const bool toFile = parser.isSet(QStringLiteral("out")),
             toPrinter = parser.isSet(QStringLiteral("printer"));
  // One target exactly: with neither option or with both, the two flags are equal. An empty --out
  // value is refused here too, so the checks below have a name to work on.
  if (toFile == toPrinter || (toFile && target.isEmpty()))
    return failure(
        QStringLiteral("usage: yearend-cli print dos-ir8a (--out FILE | --printer NAME) "
                       "[--from EMP --to EMP] [--sort ORDER] [--current-only] --base DIR "
                       "--company CODE --user ID"),
        kUsage);
  if (Status s = checkFormSelection(parser); !s) return failure(s.message(), kBadInput);
  if (toFile)
    if (Status s = checkTarget(target); !s) return failure(s.message(), kBadInput);

  // Passed to login by pointer, so that a failed login can choose the exit code returned with its
  // message.
  int code = kOk;
  auto session = login(parser, &code);
  if (!session) return failure(session.message(), code);
  data::Database& db = *(*session)->db;
  const session::YearContext& context = (*session)->context;
  CliPrompter prompter(err());
  if (Status s = compute::warnIfRecalculationUnfinished(db, prompter); !s)
    return failure(s.message());
  NullProgress progress;
  // The forms read the user's IR8A rows as computed now, with the print dialog's defaults.
  auto counts = reports::computeForForms(db, context, {}, prompter, progress);
  if (!counts) return failure(counts.message());

  reports::FormSelection selection = formSelection(parser);
  selection.types = parser.isSet(QStringLiteral("current-only")) ? reports::FormTypes::Current
                                                                 : reports::FormTypes::Both;
  if (toFile) {
    reports::DosFileSink file(target);
    if (Status s = file.open(); !s) return failure(s.message());
    auto printed = reports::printDosIr8a(db, context, selection, &file, progress, false);
    if (!printed) return failure(printed.message());
    for (const QString& w : printed->warnings) prompter.inform(w);
    // Reached only when printing succeeded; an error above returns without a commit.
    if (Status s = file.commit(); !s) return failure(s.message());
    out() << msg::kDocument << ": " << printed->printed << " form(s) written to " << target
          << Qt::endl;
    return kOk;
  }
  auto job = reports::RawPrintJob::open(printer, msg::kDocument);
  if (!job) return failure(job.message());
  auto printed = reports::printDosIr8a(db, context, selection, job->get(), progress, false);
  if (!printed) return failure(printed.message());
  for (const QString& w : printed->warnings) prompter.inform(w);
  // As with the file, a failed print run returns before this closing step.
  if (Status s = (*job)->finish(); !s) return failure(s.message());
  out() << msg::kDocument << ": " << printed->printed << " form(s) sent to " << (*job)->printer()
        << " as job " << (*job)->id() << Qt::endl;
  return kOk;
}

}  // namespace ye::cli
