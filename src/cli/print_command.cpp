/*
 * Renders one named report to a PDF file, or hands the line printer's forms over to
 * DosIr8aPrintCommand. A table joins each report name to a check of its options, a builder and the
 * IR8A computation it needs beforehand. PrintCommand::run finds the row, checks the options and
 * the target, logs in, recomputes if the row says so, then builds, lays out and writes the report.
 * The order matters: the checks work without a database, and the builders rely on checked options
 * and fresh rows. The functions ahead of the table turn options into parameters.
 */
#include "cli/commands.h"
#include "cli/form_choices.h"

#include "compute/ir8a.h"
#include "compute/run_state.h"
#include "reports/appendix8a_page.h"
#include "reports/appendix8b.h"
#include "reports/cpf_variance_report.h"
#include "reports/ir8a_checking.h"
#include "reports/ir8a_runs.h"
#include "reports/ir8s_page.h"
#include "reports/listings.h"
#include "reports/pay_history.h"
#include "reports/presealed_page.h"
#include "reports/render.h"
#include "reports/voluntary_report.h"

#include <QPointF>

#include <cmath>

namespace ye::cli {

namespace {

// An option that was not given comes back as an empty text, just like a blank one. Where the
// difference matters, the callers ask isSet first.
QString option(const QCommandLineParser& parser, const char* name) {
  return parser.value(QString::fromLatin1(name)).trimmed();
}

// The voluntary report's choices: the whole range, the whole year and only the months with a
// voluntary contribution unless told otherwise.
compute::VoluntarySelection voluntarySelection(const QCommandLineParser& parser) {
  // Built twice for one command, by the row's check and again by its builder, so that both judge
  // the same values.
  compute::VoluntarySelection selection;
  selection.fromEmployee = option(parser, "from");
  selection.toEmployee = option(parser, "to");
  // Upper case lets "detail" pass for DETAIL. The selection's own default stands when the option
  // is absent; an empty text would replace it.
  if (parser.isSet(QStringLiteral("period"))) selection.period = option(parser, "period").toUpper();
  selection.contributorsOnly = !parser.isSet(QStringLiteral("all"));
  return selection;
}

// The IR8A forms' choices: those of the checking reports, and the department only on the
// customised page.
Status checkIr8aSelection(const QCommandLineParser& parser) {
  // Refused instead of ignored, so that nobody looks for a department on a page that does not
  // print it.
  if (parser.isSet(QStringLiteral("department")) && !parser.isSet(QStringLiteral("customised")))
    return fail(QStringLiteral("--department prints on the customised page: add --customised."));
  return checkFormSelection(parser);
}

// What the IR8A computation is asked for before a report reads the user's rows: the print
// dialog's defaults (original batch, amounts cut to dollars, excluded staff left out).
enum class Recompute { No, Plain, Medisave, FormE };

// The pay history's choices: the whole income year in portrait unless told otherwise.
reports::PayHistoryParameters payHistoryParameters(const QCommandLineParser& parser) {
  // An empty YearContext has to do, because the check runs before the login, when the year is not
  // known yet. The real year reaches payHistoryRun through its own context argument.
  reports::PayHistoryParameters p = reports::defaultPayHistoryParameters(session::YearContext{});
  p.fromEmployee = option(parser, "from");
  p.toEmployee = option(parser, "to");
  // Overwritten only when given: option() returns an empty text otherwise, which would wipe out
  // the default period.
  if (parser.isSet(QStringLiteral("period-from"))) p.fromPeriod = option(parser, "period-from");
  if (parser.isSet(QStringLiteral("period-to"))) p.toPeriod = option(parser, "period-to");
  if (parser.isSet(QStringLiteral("landscape"))) p.format = reports::PayHistoryFormat::Landscape;
  return p;
}

// The IR8A forms of the current year, freshly computed for the user with the dialog's defaults
// (the IR8E wording).
Result<reports::ReportRun> ir8aForms(data::Database& db, const session::YearContext& context,
                                     const QCommandLineParser& parser) {
  // This builder computes the rows itself through computeForForms, which is why its row in the
  // table asks run for no computation.
  reports::FormSelection selection = formSelection(parser);
  selection.types = reports::FormTypes::Current;
  QTextStream errors(stderr);
  CliPrompter prompter(errors);
  NullProgress progress;
  auto counts = reports::computeForForms(db, context, {}, prompter, progress);
  // The counts are not used. The result is tested so that no form is built after a failed
  // computation.
  if (!counts) return counts.error();
  reports::Ir8aPageOptions options;
  options.customised = parser.isSet(QStringLiteral("customised"));
  options.department = parser.isSet(QStringLiteral("department"));
  QStringList missing;
  auto run = reports::ir8aPageRun(db, context, selection, options, &missing);
  // The notes are told whether or not the run succeeded, and they do not change the result that is
  // returned.
  for (const QString& m : missing) prompter.inform(m);
  return run;
}

// The calibration offset of the presealed stationery: millimetres right and down, within the
// play of a printer's feed.
Result<QPointF> presealedOffset(const QCommandLineParser& parser) {
  // Both coordinates start at 0, so an option left out means no shift in that direction.
  QPointF offset;
  // Each pair joins an option name to the QPointF function that returns a reference to the
  // coordinate, so one loop body serves both. For "right" with a value of 1.5, the assignment at
  // the end of the body amounts to offset.rx() = 1.5.
  for (auto [name, coordinate] :
       {std::pair{"right", &QPointF::rx}, std::pair{"down", &QPointF::ry}}) {
    if (!parser.isSet(QString::fromLatin1(name))) continue;
    bool ok = false;
    const double mm = option(parser, name).toDouble(&ok);
    if (!ok || std::abs(mm) > reports::kMaxPresealedOffset)
      return fail(QStringLiteral("--%1 takes millimetres from -%2 to %2, not \"%3\".")
                      .arg(QString::fromLatin1(name))
                      .arg(reports::kMaxPresealedOffset)
                      .arg(option(parser, name)));
    (offset.*coordinate)() = mm;
  }
  return offset;
}

// The offset is dropped here and parsed again by the builder; the call is made for its error
// alone.
Status checkPresealed(const QCommandLineParser& parser) {
  if (auto offset = presealedOffset(parser); !offset) return offset.error();
  return checkFormSelection(parser);
}

// The presealed sheets of both years' forms (the current year's only with --current-only),
// freshly computed as for the IR8A forms.
Result<reports::ReportRun> presealedForms(data::Database& db, const session::YearContext& context,
                                          const QCommandLineParser& parser) {
  // Takes the same course as ir8aForms: select, compute, build, then tell what was missing. Its
  // table row therefore asks for no computation either.
  reports::FormSelection selection = formSelection(parser);
  selection.types = parser.isSet(QStringLiteral("current-only")) ? reports::FormTypes::Current
                                                                 : reports::FormTypes::Both;
  QTextStream errors(stderr);
  CliPrompter prompter(errors);
  NullProgress progress;
  auto counts = reports::computeForForms(db, context, {}, prompter, progress);
  if (!counts) return counts.error();
  reports::PresealedOptions options;
  // Taken without a test because checkPresealed has already accepted the same options. Without
  // that check before it, this line could dereference a failed Result.
  options.offset = *presealedOffset(parser);
  QStringList missing;
  auto run = reports::presealedRun(db, context, selection, options, &missing);
  for (const QString& m : missing) prompter.inform(m);
  return run;
}

// The appendix's choices: the range, the order and the two wordings.
reports::Appendix8bOptions appendix8bOptions(const QCommandLineParser& parser) {
  // Also used by run for the search for duplicates, so the search and the printed appendix get the
  // same range and choices.
  reports::Appendix8bOptions options;
  options.fromEmp = option(parser, "from");
  options.toEmp = option(parser, "to");
  options.byName = parser.isSet(QStringLiteral("by-name"));
  options.form8e = parser.isSet(QStringLiteral("form8e"));
  options.revised = parser.isSet(QStringLiteral("revised"));
  return options;
}

// One row of the table of reports. Plain function pointers are enough because the lambdas in the
// table capture nothing: what a builder needs comes in through its parameters.
struct Printable {
  const char* name;
  // Refuses bad choices before anything is read.
  Status (*check)(const QCommandLineParser&);
  Result<reports::ReportRun> (*build)(data::Database&, const session::YearContext&,
                                      const QCommandLineParser&);
  // A row that leaves this out gets No. A builder that needs freshly computed IR8A rows has to
  // name its kind here or compute for itself, as ir8aForms does.
  Recompute recompute = Recompute::No;
};

// Fills the place of a check for reports without one, so run can call the pointer without a test
// for null.
Status noChoices(const QCommandLineParser&) { return {}; }

// The names are what the user types, and they have to differ. A new row makes its report known to
// run, the summary and the error message at once, while new options still have to be added in
// setup.
const Printable kPrintables[] = {
    {"error-listing", noChoices,
     [](data::Database& db, const session::YearContext& context, const QCommandLineParser&)
         -> Result<reports::ReportRun> { return reports::errorListing(db, context); }},
    {"error-checking", noChoices,
     [](data::Database& db, const session::YearContext& context, const QCommandLineParser&)
         -> Result<reports::ReportRun> { return reports::errorChecking(db, context); }},
    {"cpf-variance", noChoices,
     [](data::Database& db, const session::YearContext& context, const QCommandLineParser&)
         -> Result<reports::ReportRun> { return reports::cpfVarianceReportRun(db, context); }},
    {"voluntary-report",
     [](const QCommandLineParser& parser) {
       // The context is empty because this runs before the login; the builder below passes the
       // real one.
       return compute::checkSelection(session::YearContext{}, voluntarySelection(parser));
     },
     [](data::Database& db, const session::YearContext& context,
        const QCommandLineParser& parser) -> Result<reports::ReportRun> {
       return reports::voluntaryReportRun(db, context, voluntarySelection(parser));
     }},
    {"ir8a", checkIr8aSelection, ir8aForms},
    {"presealed", checkPresealed, presealedForms},
    {"presealed-test", checkPresealed,
     [](data::Database&, const session::YearContext&,
        const QCommandLineParser& parser) -> Result<reports::ReportRun> {
       // Uses neither the database nor the context, though run logs in before it gets here.
       return reports::presealedTestPage(*presealedOffset(parser));
     }},
    {"appendix8a", checkFormSelection,
     [](data::Database& db, const session::YearContext& context,
        const QCommandLineParser& parser) -> Result<reports::ReportRun> {
       // Relies on run having computed the rows, as Recompute::Plain at the end of this entry
       // asks. The notes on what is missing go to the error output and do not stop the report.
       QStringList missing;
       auto run = reports::appendix8aPageRun(db, context, formSelection(parser), {}, &missing);
       QTextStream errors(stderr);
       for (const QString& m : missing) errors << m << Qt::endl;
       return run;
     },
     Recompute::Plain},
    {"ir8s", checkFormSelection,
     [](data::Database& db, const session::YearContext& context,
        const QCommandLineParser& parser) -> Result<reports::ReportRun> {
       reports::Ir8sPageOptions options;
       options.filter = parser.isSet(QStringLiteral("filter"));
       QStringList missing;
       auto run = reports::ir8sPageRun(db, context, formSelection(parser), options, &missing);
       QTextStream errors(stderr);
       for (const QString& m : missing) errors << m << Qt::endl;
       return run;
     },
     Recompute::Plain},
    {"ir8a-checking", checkFormSelection,
     [](data::Database& db, const session::YearContext& context,
        const QCommandLineParser& parser) -> Result<reports::ReportRun> {
       QStringList missing;
       auto run = reports::ir8aCheckingRun(db, context, formSelection(parser), {}, &missing);
       QTextStream errors(stderr);
       for (const QString& m : missing) errors << m << Qt::endl;
       return run;
     },
     Recompute::Plain},
    {"grand-total", checkFormSelection,
     [](data::Database& db, const session::YearContext& context,
        const QCommandLineParser& parser) -> Result<reports::ReportRun> {
       return reports::grandTotalRun(db, context, formSelection(parser));
     },
     Recompute::Plain},
    {"remuneration", checkFormSelection,
     [](data::Database& db, const session::YearContext& context,
        const QCommandLineParser& parser) -> Result<reports::ReportRun> {
       return reports::remunerationRun(db, context, formSelection(parser));
     },
     Recompute::Plain},
    {"form-e", checkFormSelection,
     [](data::Database& db, const session::YearContext& context,
        const QCommandLineParser& parser) -> Result<reports::ReportRun> {
       // A group of companies lists each company on its own pages.
       auto several = reports::severalCompanies(db);
       // Tested before its value is used, so that a failed look-up does not end in a guess between
       // the two layouts.
       if (!several) return several.error();
       // Either way the rows were computed under Recompute::FormE, since the computation comes
       // before this choice. The final true sets this call apart from the one of the plain
       // remuneration report.
       return *several ? reports::remunerationRun(db, context, formSelection(parser), true)
                       : reports::formERun(db, context, formSelection(parser));
     },
     Recompute::FormE},
    {"medisave", checkFormSelection,
     [](data::Database& db, const session::YearContext& context,
        const QCommandLineParser& parser) -> Result<reports::ReportRun> {
       // The matching computation is chosen by Recompute::Medisave, which makes run set
       // options.medisave before this builder is called.
       return reports::medisaveRun(db, context, formSelection(parser));
     },
     Recompute::Medisave},
    {"pay-history",
     [](const QCommandLineParser& parser) {
       return reports::checkPayHistory(session::YearContext{}, payHistoryParameters(parser));
     },
     [](data::Database& db, const session::YearContext& context,
        const QCommandLineParser& parser) -> Result<reports::ReportRun> {
       return reports::payHistoryRun(db, context, payHistoryParameters(parser));
     }},
    {"appendix8b", noChoices,
     [](data::Database& db, const session::YearContext& context,
        const QCommandLineParser& parser) -> Result<reports::ReportRun> {
       return reports::appendix8bRun(db, context, appendix8bOptions(parser));
     }},
};

// dos-ir8a has no row in the table, because run hands it over before it searches there, so its
// name is added by hand. The same text serves the summary, the help and the message about an
// unknown report.
QString printableNames() {
  QStringList names;
  for (const Printable& p : kPrintables) names << QString::fromLatin1(p.name);
  names << QStringLiteral("dos-ir8a");
  return names.join(QLatin1String(", "));
}

}  // namespace

QString PrintCommand::name() const { return QStringLiteral("print"); }
QString PrintCommand::summary() const {
  return QStringLiteral(
             "Render a listing (%1) to a PDF file, or the line printer's IR8A forms "
             "to a printer or a file.")
      .arg(printableNames());
}

// The options of the different reports share one parser. It accepts an option that belongs to
// another report, which then has no effect unless the functions of the chosen row look at it.
void PrintCommand::setup(QCommandLineParser& parser) {
  addLoginOptions(parser);
  parser.addOption(
      {QStringLiteral("pdf"), QStringLiteral("The PDF file to write."), QStringLiteral("FILE")});
  parser.addPositionalArgument(QStringLiteral("REPORT"), printableNames());
  parser.addOption({QStringLiteral("from"),
                    QStringLiteral("The first employee (default: the first)."),
                    QStringLiteral("EMP_NO")});
  parser.addOption({QStringLiteral("to"), QStringLiteral("The last employee (default: the last)."),
                    QStringLiteral("EMP_NO")});
  parser.addOption({QStringLiteral("sort"),
                    QStringLiteral("The IR8A reports' order: number (the default), name, "
                                   "department or cost-centre."),
                    QStringLiteral("ORDER")});
  parser.addOption({QStringLiteral("period"),
                    QStringLiteral("voluntary-report: a period YYYYMM of the year, or DETAIL for "
                                   "the whole year (the default)."),
                    QStringLiteral("PERIOD")});
  parser.addOption({QStringLiteral("period-from"),
                    QStringLiteral("pay-history: the first period (default: January)."),
                    QStringLiteral("YYYYMM")});
  parser.addOption({QStringLiteral("period-to"),
                    QStringLiteral("pay-history: the last period (default: December)."),
                    QStringLiteral("YYYYMM")});
  parser.addOption(
      {QStringLiteral("landscape"),
       QStringLiteral("pay-history: the twelve months side by side on A4 landscape.")});
  parser.addOption({QStringLiteral("customised"),
                    QStringLiteral("ir8a: the customised page, under a band with the company, "
                                   "the employee and his address.")});
  parser.addOption({QStringLiteral("department"),
                    QStringLiteral("ir8a --customised: the employee's department in that band.")});
  parser.addOption({QStringLiteral("right"),
                    QStringLiteral("presealed: move every value this many mm right (or left, "
                                   "negative) for the printer's feed."),
                    QStringLiteral("MM")});
  parser.addOption({QStringLiteral("down"),
                    QStringLiteral("presealed: move every value this many mm down (or up)."),
                    QStringLiteral("MM")});
  parser.addOption({QStringLiteral("current-only"),
                    QStringLiteral("presealed, dos-ir8a: the current year's forms only.")});
  // This option and --printer are not read by the reports of the table; they are there for
  // DosIr8aPrintCommand, which is given the same parser.
  parser.addOption({QStringLiteral("out"),
                    QStringLiteral("dos-ir8a: write the printer's bytes to this file."),
                    QStringLiteral("FILE")});
  parser.addOption({QStringLiteral("printer"),
                    QStringLiteral("dos-ir8a: send them as one raw job to this printer."),
                    QStringLiteral("NAME")});
  parser.addOption({QStringLiteral("by-name"),
                    QStringLiteral("appendix8b: in the order of the employees' names.")});
  parser.addOption({QStringLiteral("form8e"),
                    QStringLiteral("appendix8b: the Appendix 8E heading and wording.")});
  parser.addOption(
      {QStringLiteral("revised"), QStringLiteral("appendix8b: marked \"REVISED COPY\".")});
  parser.addOption({QStringLiteral("filter"),
                    QStringLiteral("ir8s: only the employees with CPF wages of 76,500 or more, "
                                   "overseas, excess or voluntary contributions.")});
  parser.addOption({QStringLiteral("all"),
                    QStringLiteral("voluntary-report: also the months without a voluntary "
                                   "contribution.")});
}

int PrintCommand::run(QCommandLineParser& parser) {
  const QStringList args = parser.positionalArguments();
  // The line printer's forms are raw text, not a PDF.
  if (args.size() == 1 && args.at(0) == QLatin1String("dos-ir8a"))
    return DosIr8aPrintCommand().run(parser);
  // A missing --pdf and an empty one both give an empty text, so a single test covers them.
  // dos-ir8a has already gone its own way and is not held to it here.
  const QString target = parser.value(QStringLiteral("pdf"));
  if (args.size() != 1 || target.isEmpty())
    return failure(
        QStringLiteral(
            "usage: yearend-cli print REPORT --pdf FILE --base DIR "
            "--company CODE --user ID [--from EMP_NO --to EMP_NO --sort ORDER "
            "--period PERIOD|DETAIL --all] [--period-from YYYYMM --period-to YYYYMM "
            "--landscape] [--customised --department] [--by-name --form8e --revised] [--filter]"),
        kUsage);
  // Points into the static table, so it stays valid to the end. Null after the loop means that the
  // name is unknown.
  const Printable* chosen = nullptr;
  for (const Printable& p : kPrintables)
    if (args.at(0) == QLatin1String(p.name)) chosen = &p;
  if (!chosen)
    return failure(QStringLiteral("There is no report %1; choose one of %2.")
                       .arg(args.at(0), printableNames()),
                   kUsage);

  // Bad choices and a bad target are refused before anything is read.
  if (Status s = chosen->check(parser); !s) return failure(s.message(), kBadInput);
  // Tested this early because a bad target would otherwise come to light only after the login and
  // a whole computation.
  if (Status s = checkTarget(target); !s) return failure(s.message(), kBadInput);

  int code = kOk;
  // The login fills code on failure, so the exit status can say more than that it failed.
  auto session = login(parser, &code);
  if (!session) return failure(session.message(), code);
  CliPrompter prompter(err());
  // Needs the open database and so cannot join the checks above. It comes before the computation,
  // so the user hears of an unfinished recalculation ahead of the report; a failed Status ends the
  // command here.
  if (Status s = compute::warnIfRecalculationUnfinished(*(*session)->db, prompter); !s)
    return failure(s.message());
  if (chosen->recompute != Recompute::No) {
    // The reports read the user's IR8A rows as computed now.
    compute::Ir8aOptions options;
    options.batch = QStringLiteral("O");
    // At most one of the two flags is set: Plain leaves both false, Medisave sets this one and
    // FormE the next.
    options.medisave = chosen->recompute == Recompute::Medisave;
    options.formE = chosen->recompute == Recompute::FormE;
    NullProgress progress;
    auto computed =
        compute::computeIr8a(*(*session)->db, (*session)->context, options, prompter, progress);
    // Stops here on failure, since the builder would otherwise print rows that do not come from
    // this computation.
    if (!computed) return failure(computed.message());
  }
  // This test sits here and not in the row's check because it has to read the database, which is
  // open only after the login.
  if (args.at(0) == QLatin1String("appendix8b")) {
    // Duplicate records stop the appendix: the messages are said and the log is emptied.
    auto found = reports::checkAppendix8bDuplicates(*(*session)->db, (*session)->context,
                                                    appendix8bOptions(parser));
    if (!found) return failure(found.message());
    // An empty list means no duplicates, and the appendix goes on to be built. Otherwise the
    // command ends with the messages, one to a line, and no PDF is written.
    if (!found->isEmpty()) {
      // Called for its effect on the log; the pages it returns are not used, only its failure is
      // looked at.
      auto listing = reports::appendix8bErrorListing(*(*session)->db, (*session)->context);
      if (!listing) return failure(listing.message());
      return failure(found->join(u'\n'), kBadInput);
    }
  }
  // By now the options have passed the row's check and the rows it asked for are computed. The
  // builders count on both and do not test them again.
  auto built = chosen->build(*(*session)->db, (*session)->context, parser);
  if (!built) return failure(built.message());
  // A reference into built, which has to stay alive until the report's name is printed at the end.
  const reports::ReportRun& run = *built;
  auto document = run.layout();
  if (!document) return failure(document.message());
  // Writing comes after the layout has succeeded, so a report that cannot be built or laid out
  // does not get as far as the target file.
  if (Status s = reports::writePdfFile(*document, target); !s) return failure(s.message());
  out() << run.report.name << ": " << document->pages.size() << " page(s) written to " << target
        << Qt::endl;
  return kOk;
}

}  // namespace ye::cli
