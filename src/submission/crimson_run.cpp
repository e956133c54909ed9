/*
 * Sets up the segment-line submission by choosing its folder and file names and listing its
 * writers in a plan, which it hands to the shared runSubmission. The paths come first, from the
 * default or the changed folder, and crimsonPlan then ties each to its writer.
 */
#include "submission/crimson_run.h"

#include "submission/crimson_files.h"
#include "submission/crimson_ir8a_file.h"

#include <QDir>
#include <QRegularExpression>

namespace ye::submission {

namespace {

// "C:\", "c:/" or the root of this system's file tree.
bool isDriveRoot(const QString& folder) {
  // A single separator must follow the colon: "C:\" and "c:/" match, "C:" and "C:\ZP8\" do not.
  static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:[\\\\/]$"));
  return drive.match(folder).hasMatch() || folder == QLatin1String("/");
}

}  // namespace

// Both forms end in a separator, because the file names are joined directly to the folder.
QString defaultCrimsonFolder() {
#ifdef Q_OS_WIN
  return QStringLiteral("C:\\ZORELOFT\\ZP8\\CrimsonLogic\\");
#else
  return QDir::home().filePath(QStringLiteral("ZORELOFT/ZP8/CrimsonLogic")) + QLatin1Char('/');
#endif
}

ItfPaths defaultCrimsonPaths(const QString& folder, const QString& companyCode) {
  return namedPaths(folder, companyCode, QStringLiteral("_CS_"));
}

// "D:\" keeps "_CS_", while the default folder passed here gets "_IRAS_", as it is no drive root.
ItfPaths changedCrimsonPaths(const QString& folder, const QString& companyCode) {
  return namedPaths(folder, companyCode,
                    isDriveRoot(folder) ? QStringLiteral("_CS_") : QStringLiteral("_IRAS_"));
}

SubmissionPlan crimsonPlan(const ItfOptions& options, const ItfPaths& paths) {
  SubmissionPlan plan;
  plan.steps = {
      {"IR8A", &writeCrimsonIr8aFile, paths.ir8a, &ItfResult::ir8a},
      {"IR8S", &writeCrimsonIr8sFile, paths.ir8s, &ItfResult::ir8s},
      {"Appendix 8A", &writeCrimsonAppendix8aFiles, paths.appendix8a, &ItfResult::appendix8a},
      {"Appendix 8B", &writeCrimsonAppendix8bFile, paths.appendix8b, &ItfResult::appendix8b}};
  if (options.supplement)
    plan.steps.push_back(
        {"IR8A Supplement", &writeCrimsonSupplementFile, paths.supplement, &ItfResult::supplement});
  // This second file has no step of its own; the Appendix 8A step covers both.
  const QString additional = crimsonAdditionalAppendix8aPath(paths.appendix8a);
  plan.targets = {paths.ir8a, paths.ir8s, paths.appendix8a, additional, paths.appendix8b};
  if (options.supplement) plan.targets << paths.supplement;
  // The supplement is listed even when not requested, so one left by an earlier run counts among
  // the files to replace.
  plan.stale = {paths.ir8a, paths.ir8s,       paths.appendix8a,
                additional, paths.appendix8b, paths.supplement};
  return plan;
}

Result<ItfResult> generateCrimson(data::Database& db, const session::YearContext& context,
                                  const ItfOptions& options, const ItfPaths& paths,
                                  Prompter& prompter, Progress& progress, bool checkOnly) {
  return runSubmission(db, context, options, crimsonPlan(options, paths), prompter, progress,
                       checkOnly);
}

}  // namespace ye::submission
