#include "cli/commands.h"

#include "compute/run_state.h"
#include "reports/cpf_variance_report.h"
#include "reports/ir8a_runs.h"
#include "reports/listings.h"
#include "reports/render.h"
#include "reports/voluntary_report.h"

#include <QDir>
#include <QFileInfo>

namespace ye::cli {

namespace {

QString option(const QCommandLineParser& parser, const char* name) {
  return parser.value(QString::fromLatin1(name)).trimmed();
}

// The voluntary report's choices: the whole range, the whole year and only the months with a
// voluntary contribution unless told otherwise.
compute::VoluntarySelection voluntarySelection(const QCommandLineParser& parser) {
  compute::VoluntarySelection selection;
  selection.fromEmployee = option(parser, "from");
  selection.toEmployee = option(parser, "to");
  if (parser.isSet(QStringLiteral("period"))) selection.period = option(parser, "period").toUpper();
  selection.contributorsOnly = !parser.isSet(QStringLiteral("all"));
  return selection;
}

struct Printable {
  const char* name;
  // Refuses bad choices before anything is read.
  Status (*check)(const QCommandLineParser&);
  Result<reports::ReportRun> (*build)(data::Database&, const session::YearContext&,
                                      const QCommandLineParser&);
};

Status noChoices(const QCommandLineParser&) { return {}; }

const std::pair<const char*, reports::FormSort> kSorts[] = {
    {"number", reports::FormSort::EmpNo},
    {"name", reports::FormSort::Name},
    {"department", reports::FormSort::Department},
    {"cost-centre", reports::FormSort::CostCentre},
};

// The form's selection: the range and the order; the current year's forms.
Result<reports::FormSelection> formSelection(const QCommandLineParser& parser) {
  reports::FormSelection selection;
  selection.fromEmp = option(parser, "from");
  selection.toEmp = option(parser, "to");
  if (parser.isSet(QStringLiteral("sort"))) {
    const QString sort = option(parser, "sort");
    bool known = false;
    for (const auto& [name, value] : kSorts)
      if (sort == QLatin1String(name)) {
        selection.sort = value;
        known = true;
      }
    if (!known)
      return fail(QStringLiteral("--sort takes number, name, department or cost-centre, not "
                                 "\"%1\".")
                      .arg(sort));
  }
  if (Status s = reports::checkRange(selection); !s) return s.error();
  return selection;
}

// The IR8A forms, freshly computed for the user.
Result<reports::ReportRun> ir8aForms(data::Database& db, const session::YearContext& context,
                                     const QCommandLineParser& parser) {
  auto selection = formSelection(parser);
  if (!selection) return selection.error();
  QTextStream errors(stderr);
  CliPrompter prompter(errors);
  NullProgress progress;
  auto counts = reports::computeForForms(db, context, {}, prompter, progress);
  if (!counts) return counts.error();
  // The dialog's defaults: the IR8E wording.
  QStringList missing;
  auto run = reports::ir8aPageRun(db, context, *selection, reports::Ir8aPageOptions{}, &missing);
  for (const QString& m : missing) prompter.inform(m);
  return run;
}

const Printable kPrintables[] = {
    {"error-listing", noChoices,
     [](data::Database& db, const session::YearContext& context, const QCommandLineParser&) {
       return Result<reports::ReportRun>(reports::errorListing(db, context));
     }},
    {"error-checking", noChoices,
     [](data::Database& db, const session::YearContext& context, const QCommandLineParser&) {
       return Result<reports::ReportRun>(reports::errorChecking(db, context));
     }},
    {"cpf-variance", noChoices,
     [](data::Database& db, const session::YearContext& context, const QCommandLineParser&) {
       return Result<reports::ReportRun>(reports::cpfVarianceReportRun(db, context));
     }},
    {"voluntary-report",
     [](const QCommandLineParser& parser) {
       return compute::checkSelection(session::YearContext{}, voluntarySelection(parser));
     },
     [](data::Database& db, const session::YearContext& context, const QCommandLineParser& parser) {
       return Result<reports::ReportRun>(
           reports::voluntaryReportRun(db, context, voluntarySelection(parser)));
     }},
    {"ir8a",
     [](const QCommandLineParser& parser) {
       auto selection = formSelection(parser);
       return selection ? Status() : Status(selection.error());
     },
     ir8aForms},
};

QString printableNames() {
  QStringList names;
  for (const Printable& p : kPrintables) names << QString::fromLatin1(p.name);
  return names.join(QLatin1String(", "));
}

}  // namespace

QString PrintCommand::name() const { return QStringLiteral("print"); }
QString PrintCommand::summary() const {
  return QStringLiteral("Render a listing (%1) to a PDF file.").arg(printableNames());
}

void PrintCommand::setup(QCommandLineParser& parser) {
  addLoginOptions(parser);
  parser.addOption(
      {QStringLiteral("pdf"), QStringLiteral("The PDF file to write."), QStringLiteral("FILE")});
  parser.addPositionalArgument(QStringLiteral("REPORT"), printableNames());
  parser.addOption({QStringLiteral("from"),
                    QStringLiteral("voluntary-report, ir8a: the first employee (default: the "
                                   "first)."),
                    QStringLiteral("EMP_NO")});
  parser.addOption({QStringLiteral("to"),
                    QStringLiteral("voluntary-report, ir8a: the last employee (default: the "
                                   "last)."),
                    QStringLiteral("EMP_NO")});
  parser.addOption({QStringLiteral("period"),
                    QStringLiteral("voluntary-report: a period YYYYMM of the year, or DETAIL for "
                                   "the whole year (the default)."),
                    QStringLiteral("PERIOD")});
  parser.addOption({QStringLiteral("sort"),
                    QStringLiteral("ir8a: the order, number (the default), name, department or "
                                   "cost-centre."),
                    QStringLiteral("ORDER")});
  parser.addOption({QStringLiteral("all"),
                    QStringLiteral("voluntary-report: also the months without a voluntary "
                                   "contribution.")});
}

int PrintCommand::run(QCommandLineParser& parser) {
  const QStringList args = parser.positionalArguments();
  const QString target = parser.value(QStringLiteral("pdf"));
  if (args.size() != 1 || target.isEmpty())
    return failure(QStringLiteral("usage: yearend-cli print REPORT --pdf FILE --base DIR "
                                  "--company CODE --user ID [--from EMP_NO --to EMP_NO "
                                  "--period PERIOD|DETAIL --all --sort ORDER]"),
                   kUsage);
  const Printable* chosen = nullptr;
  for (const Printable& p : kPrintables)
    if (args.at(0) == QLatin1String(p.name)) chosen = &p;
  if (!chosen)
    return failure(QStringLiteral("There is no report %1; choose one of %2.")
                       .arg(args.at(0), printableNames()),
                   kUsage);

  // Bad choices and a bad target are refused before anything is read.
  if (Status s = chosen->check(parser); !s) return failure(s.message(), kBadInput);
  const QFileInfo file(target);
  if (file.isDir()) return failure(QStringLiteral("%1 is a folder.").arg(target), kBadInput);
  if (!file.absoluteDir().exists())
    return failure(QStringLiteral("The folder of %1 does not exist.").arg(target), kBadInput);

  int code = kOk;
  auto session = login(parser, &code);
  if (!session) return failure(session.message(), code);
  CliPrompter prompter(err());
  if (Status s = compute::warnIfRecalculationUnfinished(*(*session)->db, prompter); !s)
    return failure(s.message());
  auto built = chosen->build(*(*session)->db, (*session)->context, parser);
  if (!built) return failure(built.message());
  const reports::ReportRun& run = *built;
  auto document = run.layout();
  if (!document) return failure(document.message());
  if (Status s = reports::writePdfFile(*document, target); !s) return failure(s.message());
  out() << run.report.name << ": " << document->pages.size() << " page(s) written to " << target
        << Qt::endl;
  return kOk;
}

}  // namespace ye::cli
