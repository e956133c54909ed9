#include "cli/commands.h"

#include "reports/listings.h"
#include "reports/render.h"

#include <QDir>
#include <QFileInfo>

namespace ye::cli {

namespace {

struct Printable {
  const char* name;
  reports::ReportRun (*build)(const data::Database&, const data::YearContext&);
};

const Printable kPrintables[] = {
    {"error-listing", reports::errorListing},
    {"error-checking", reports::errorChecking},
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
}

int PrintCommand::run(QCommandLineParser& parser) {
  const QStringList args = parser.positionalArguments();
  const QString target = parser.value(QStringLiteral("pdf"));
  if (args.size() != 1 || target.isEmpty())
    return failure(QStringLiteral("usage: yearend-cli print REPORT --pdf FILE --base DIR "
                                  "--company CODE --user ID"),
                   kUsage);
  const Printable* chosen = nullptr;
  for (const Printable& p : kPrintables)
    if (args.at(0) == QLatin1String(p.name)) chosen = &p;
  if (!chosen)
    return failure(QStringLiteral("There is no report %1; choose one of %2.")
                       .arg(args.at(0), printableNames()),
                   kUsage);

  // A bad target is refused before anything is read.
  const QFileInfo file(target);
  if (file.isDir()) return failure(QStringLiteral("%1 is a folder.").arg(target), kBadInput);
  if (!file.absoluteDir().exists())
    return failure(QStringLiteral("The folder of %1 does not exist.").arg(target), kBadInput);

  int code = kOk;
  auto session = login(parser, &code);
  if (!session) return failure(session.message(), code);
  const reports::ReportRun run = chosen->build(*(*session)->db, (*session)->context);
  auto document = run.layout();
  if (!document) return failure(document.message());
  if (Status s = reports::writePdfFile(*document, target); !s) return failure(s.message());
  out() << run.report.name << ": " << document->pages.size() << " page(s) written to " << target
        << Qt::endl;
  return kOk;
}

}  // namespace ye::cli
