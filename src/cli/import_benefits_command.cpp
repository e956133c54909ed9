/*
 * Imports one of two kinds of benefit data from a comma-separated file for the logged-in user's
 * year. The first argument picks the kind, which then decides both the caption given to the login
 * for changing data and the import that runs. The import returns either an error, a list of
 * problems in the file or a summary, and each has its own ending here.
 */
#include "cli/commands.h"

#include "records/benefit_imports.h"

namespace ye::cli {

namespace {

const QString kUsageText = QStringLiteral(
    "usage: yearend-cli import-benefits address|details FILE.csv --base DIR "
    "--company CODE --user ID");

}  // namespace

QString ImportBenefitsCommand::name() const { return QStringLiteral("import-benefits"); }
QString ImportBenefitsCommand::summary() const {
  return QStringLiteral(
      "Import the second places of residence (address) or the Appendix 8A details (details) "
      "from a comma-separated file; a file with a bad line changes nothing.");
}
void ImportBenefitsCommand::setup(QCommandLineParser& parser) {
  parser.addPositionalArgument(QStringLiteral("address|details"), QStringLiteral("Which import."));
  parser.addPositionalArgument(QStringLiteral("FILE"),
                               QStringLiteral("Comma-separated file with a heading line."));
  addLoginOptions(parser);
}
int ImportBenefitsCommand::run(QCommandLineParser& parser) {
  const QStringList args = parser.positionalArguments();
  // The count is tested first, which keeps at(0) from being read on an empty list. The words must
  // match exactly, in lower case.
  if (args.size() != 2 ||
      (args.at(0) != QLatin1String("address") && args.at(0) != QLatin1String("details")))
    return failure(kUsageText, kUsage);
  // The check above lets only two words through, so whatever is not "address" is "details". A
  // third kind would need a change in both places.
  const records::BenefitImport kind = args.at(0) == QLatin1String("address")
                                          ? records::BenefitImport::Address
                                          : records::BenefitImport::Details;
  int code = kOk;
  auto session = loginToChange(parser, &code,
                               kind == records::BenefitImport::Address
                                   ? records::benefit_import_messages::kAddressCaption
                                   : records::benefit_import_messages::kDetailsCaption);
  if (!session) return failure(session.message(), code);
  NullProgress progress;
  auto run =
      records::importBenefits(*(*session)->db, (*session)->context, kind, args.at(1), progress);
  if (!run) return failure(run.message());
  // Problems in the file arrive in a successful result, not as an error. Each is printed before
  // the count, and the exit code is kBadInput rather than that of a failed run.
  if (!run->problems.isEmpty()) {
    for (const QString& p : run->problems) err() << p << Qt::endl;
    err() << "Nothing was imported: " << run->problems.size() << " problem(s) in the file."
          << Qt::endl;
    return kBadInput;
  }
  out() << run->summary() << Qt::endl;
  return kOk;
}

}  // namespace ye::cli
