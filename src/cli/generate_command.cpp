/*
 * Writes the submission files of the user's employees in one of two formats, or just runs the
 * checks. Options are settled first, then the login, then the preparation checks, and only when
 * these pass does the generating run start. Problems from the preparation and from a voided run
 * are gathered in one list, which a shared report step prints and, if asked, saves as CSV. The
 * result decides the exit code: problems in the data give kBadInput, errors and a cancelled run
 * give kFailure.
 */
#include "cli/commands.h"

#include "base/output_file.h"
#include "data/csv.h"
#include "submission/crimson_run.h"
#include "submission/itf_checks.h"
#include "submission/itf_run.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace ye::cli {

QString GenerateCommand::name() const { return QStringLiteral("generate"); }
QString GenerateCommand::summary() const {
  return QStringLiteral(
      "Write the submission files of the user's employees into a folder, all or nothing: the "
      "Income Tax Format (itf) or the segment-line format (crimson).");
}
// Declares the options of both formats in one set, since the parser does not know the format yet.
// run() refuses --fund for any format but crimson.
void GenerateCommand::setup(QCommandLineParser& parser) {
  addLoginOptions(parser);
  parser.addPositionalArgument(QStringLiteral("FORMAT"), QStringLiteral("itf or crimson"));
  parser.addOption(
      {QStringLiteral("out"), QStringLiteral("The folder of the files."), QStringLiteral("DIR")});
  parser.addOption({QStringLiteral("batch"),
                    QStringLiteral("O for the original submission (the default), A for an "
                                   "amendment."),
                    QStringLiteral("O|A")});
  parser.addOption(
      {QStringLiteral("zero"), QStringLiteral("Global update of the submission to zero values.")});
  parser.addOption(
      {QStringLiteral("include-ir21"), QStringLiteral("Include the employees marked for IR21.")});
  parser.addOption(
      {QStringLiteral("supplement"), QStringLiteral("Also write the IR8A supplement file.")});
  parser.addOption({QStringLiteral("fund"),
                    QStringLiteral("crimson: the fund the contributions went to, cpf (the "
                                   "default) or pension (a designated pension or provident "
                                   "fund)."),
                    QStringLiteral("cpf|pension")});
  parser.addOption({QStringLiteral("check-only"),
                    QStringLiteral("Run the checks and the validation; write no file.")});
  parser.addOption({QStringLiteral("strict"),
                    QStringLiteral("Employees sharing an identity number void the run instead of "
                                   "being a warning.")});
  parser.addOption({QStringLiteral("errors"),
                    QStringLiteral("Also write the problems found as CSV (employee, file, "
                                   "message)."),
                    QStringLiteral("FILE.csv")});
}

namespace {

// One line of the report. The employee and file are empty when a problem belongs to neither, as
// with an unmapped nationality code.
struct Problem {
  QString employee, file, message;
};

}  // namespace

// The steps up to the login touch no data, so wrong usage ends early with kUsage. From there each
// stage either returns or hands on to the next; files are reported as written only at the very
// end.
int GenerateCommand::run(QCommandLineParser& parser) {
  const QStringList args = parser.positionalArguments();
  // Compares the whole list, so a missing format, a second argument or different case such as
  // "ITF" is refused. After this, args.first() is sure to exist.
  if (args != QStringList{QStringLiteral("itf")} && args != QStringList{QStringLiteral("crimson")})
    return failure(
        QStringLiteral("Say which submission: yearend-cli generate itf|crimson --out DIR"), kUsage);
  const bool crimson = args.first() == QLatin1String("crimson");
  const auto format =
      crimson ? submission::SubmissionFormat::Crimson : submission::SubmissionFormat::IncomeTax;
  const bool checkOnly = parser.isSet(QStringLiteral("check-only"));
  const QString outDir = parser.value(QStringLiteral("out")).trimmed();
  // A check needs no folder, but one that is given must exist even then, as the next test shows.
  // The folder is not created here.
  if (outDir.isEmpty() && !checkOnly)
    return failure(QStringLiteral("--out DIR names the folder of the files."), kUsage);
  if (!outDir.isEmpty() && !QFileInfo(outDir).isDir())
    return failure(QStringLiteral("%1 is not a folder.").arg(outDir), kUsage);
  submission::ItfOptions options;
  // The default applies only when the option is absent. An explicit empty value stays empty and is
  // refused below, unlike in export-xlsx.
  options.batch = parser.isSet(QStringLiteral("batch"))
                      ? parser.value(QStringLiteral("batch")).trimmed().toUpper()
                      : QStringLiteral("O");
  if (options.batch != QLatin1String("O") && options.batch != QLatin1String("A"))
    return failure(QStringLiteral("--batch takes O or A, not \"%1\".").arg(options.batch), kUsage);
  options.zero = parser.isSet(QStringLiteral("zero"));
  // The option is the reverse of the field: employees marked for IR21 are left out unless
  // --include-ir21 is given.
  options.excludeIr21 = !parser.isSet(QStringLiteral("include-ir21"));
  options.supplement = parser.isSet(QStringLiteral("supplement"));
  if (parser.isSet(QStringLiteral("fund"))) {
    const QString fund = parser.value(QStringLiteral("fund")).trimmed().toLower();
    // Tested before the value, so "generate itf --fund xyz" is told that the option does not
    // belong there. Without --fund the field keeps its default.
    if (!crimson)
      return failure(QStringLiteral("--fund is an option of generate crimson."), kUsage);
    if (fund != QLatin1String("cpf") && fund != QLatin1String("pension"))
      return failure(QStringLiteral("--fund takes cpf or pension, not \"%1\".").arg(fund), kUsage);
    options.designatedFund = fund == QLatin1String("pension");
  }
  options.strict = parser.isSet(QStringLiteral("strict"));
  const QString errorsFile = parser.value(QStringLiteral("errors")).trimmed();

  int code = kOk;
  // Checking only writes the user's own error log; the files need the right to change data.
  auto session = checkOnly ? login(parser, &code)
                           : loginToChange(parser, &code, submission::run_messages::kWhat);
  // The exit code comes from the login, which distinguishes the kinds of refusal; a fixed code
  // here would lose that.
  if (!session) return failure(session.message(), code);
  data::Database& db = *(*session)->db;
  const session::YearContext& context = (*session)->context;

  // Filled by the findings object and by a voided run. It must outlive both the lambda and the
  // findings object, which hold references to it.
  std::vector<Problem> problems;
  // Prints the problems, writes the CSV if asked and returns the exit code for run() to pass on.
  // It is called on the paths that stop on problems, so a successful run leaves the --errors file
  // unwritten. If the CSV cannot be written, kFailure replaces kBadInput.
  auto report = [&]() -> int {
    for (const Problem& p : problems)
      out() << (p.employee.isEmpty() ? QString() : p.employee + QStringLiteral(": ")) << p.message
            << Qt::endl;
    if (!errorsFile.isEmpty()) {
      // The fields go through csvField because names and messages may hold commas or quotes. The
      // text is built whole and converted to UTF-8 before the write.
      QByteArray csv = "EMPLOYEE,FILE,MESSAGE\n";
      for (const Problem& p : problems)
        csv += (data::csvField(p.employee) + QLatin1Char(',') + data::csvField(p.file) +
                QLatin1Char(',') + data::csvField(p.message) + QLatin1Char('\n'))
                   .toUtf8();
      if (Status s = writeWholeFile(errorsFile, csv); !s) return failure(s.message());
    }
    return problems.empty() ? kOk : kBadInput;
  };

  // What must be fixed before any file is written: every finding is listed.
  class ListedFindings : public submission::PreparationFindings {
   public:
    // A local class cannot capture the variables of run(), so the list and the format are passed
    // in. The list is held by reference, so findings land directly in what report() prints.
    ListedFindings(std::vector<Problem>& problems, submission::SubmissionFormat format)
        : m_problems(problems), m_format(format) {}
    // Adds nothing to the report; the codes that count as problems are those passed to
    // stillUnmapped().
    void unmappedNationalities(const QStringList&) override {}
    void stillUnmapped(const QStringList& codes) override {
      for (const QString& nationality : codes)
        m_problems.push_back({{},
                              {},
                              submission::check_messages::kMappingStillUndefined +
                                  QStringLiteral(" (nationality code ") + nationality +
                                  QLatin1Char(')')});
    }
    // One entry per employee, with the message that belongs to the check and the format and the
    // name in brackets, so that each line can be understood alone.
    void employeesToFix(submission::EmployeeCheck check,
                        std::vector<submission::CheckRow> rows) override {
      for (const submission::CheckRow& r : rows)
        m_problems.push_back({r.empNo,
                              {},
                              submission::stopMessageOf(check, m_format) + QStringLiteral(" (") +
                                  r.name + QLatin1Char(')')});
    }
    // Asks for every check to be made, so that one run can list all that must be fixed rather than
    // the first kind of problem.
    bool checksEverything() const override { return true; }

   private:
    std::vector<Problem>& m_problems;
    submission::SubmissionFormat m_format;
  } findings(problems, format);
  auto ready = submission::prepareItf(db, context, findings);
  if (!ready) return failure(ready.message());
  // Two different outcomes: an empty result above is an error of the checking itself, while false
  // means the checks ran and found something to fix.
  if (!*ready) {
    err() << "Nothing was written: fix these first." << Qt::endl;
    return report();
  }

  // A check without --out still needs paths to hand to the run, so the temporary folder stands in.
  // No file is written there, as checkOnly is passed along.
  const QString folder = outDir.isEmpty() ? QDir::tempPath() : QDir(outDir).absolutePath();
  // The itf paths take the year after the session's year: for 2014 they are built with 2015. The
  // crimson paths depend on the folder and the company code alone.
  const submission::ItfPaths paths =
      crimson ? submission::defaultCrimsonPaths(folder, context.companyCode)
              : submission::defaultItfPaths(folder, context.companyCode, context.year + 1);
  CliPrompter prompter(err());
  NullProgress progress;
  // Both generators take the same arguments and give the same kind of result, so everything after
  // this point serves both formats.
  auto run =
      crimson
          ? submission::generateCrimson(db, context, options, paths, prompter, progress, checkOnly)
          : submission::generateItf(db, context, options, paths, prompter, progress, checkOnly);
  if (!run) return failure(run.message());
  if (run->cancelled) return failure(submission::run_messages::kCancelled);
  // A voided run is not an error of the program: its entries become problems and the exit code is
  // kBadInput. It is tested before checkOnly, otherwise a check would claim to have found nothing.
  if (run->voided) {
    for (const auto& e : run->entries) problems.push_back({e.employee, e.file, e.message});
    err() << submission::log_messages::kVoided << Qt::endl;
    return report();
  }
  if (checkOnly) {
    out() << "The checks and the validation found nothing; no file was written." << Qt::endl;
    return kOk;
  }
  for (const submission::ItfFile& f : run->files) {
    out() << QDir::toNativeSeparators(f.path) << ": " << f.records << " records, SHA-256 "
          << f.sha256 << Qt::endl;
    // Shows at most the first 151 characters of the trailer, without the blanks at its ends; a
    // file with no trailer gets no such line.
    if (!f.trailer.isEmpty()) out() << "  trailer " << f.trailer.left(151).trimmed() << Qt::endl;
  }
  out() << "IR8A " << run->ir8a << ", IR8S " << run->ir8s << ", Appendix 8A " << run->appendix8a
        << ", Appendix 8B " << run->appendix8b << ", supplement " << run->supplement
        << "; amendments " << run->amendments << Qt::endl;
  out() << submission::run_messages::kSucceeded << Qt::endl;
  return kOk;
}

}  // namespace ye::cli
