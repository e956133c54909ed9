/*
 * Turns a submission plan (writers with their paths and result counts) into files on disk, and
 * derives the paths it works on. generateItf builds the plan and runSubmission carries it out:
 * targets are checked, the figures recomputed, duplicate identities looked for, and the writers
 * called one after another with a shared context. The writers share one error log, one selection
 * memo and one set of pending files. The log decides the outcome: a single row in it voids the
 * run, and commit is reached only when it is empty. After the commit the files are read back for
 * their record counts, trailers and hashes.
 */
#include "submission/itf_run.h"

#include "compute/ir8a.h"
#include "submission/appendix8b_file.h"
#include "submission/duplicate_identities.h"
#include "submission/itf_common.h"
#include "submission/writer_support.h"
#include "submission/year_end_data.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace ye::submission {

// The limit to codes below 128 matters because isLetterOrNumber() also accepts accented and
// non-Latin letters. Dropped characters leave no gap: " A&B/01 " gives "AB01". A code with none of
// the accepted characters gives an empty string, and the file name then begins with the stem.
QString fileCode(const QString& companyCode) {
  QString out;
  for (QChar c : companyCode.trimmed())
    if ((c.isLetterOrNumber() && c.unicode() < 128) || c == u'_' || c == u'-') out += c;
  return out;
}

QString defaultItfFolder() {
#ifdef Q_OS_WIN
  return QStringLiteral("C:\\ZORELOFT\\ZP8\\IRAS\\");
#else
  return QDir::home().filePath(QStringLiteral("ZORELOFT/ZP8/IRAS")) + QLatin1Char('/');
#endif
}

namespace {

// Both separators are accepted on every platform, so a folder typed with "/" on Windows does not
// get a second one.
QString folderWithSeparator(const QString& folder) {
  if (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'))) return folder;
  return folder + QDir::separator();
}

}  // namespace

ItfPaths namedPaths(const QString& folder, const QString& companyCode, const QString& stem) {
  const QString head = folderWithSeparator(folder) + fileCode(companyCode) + stem;
  // The values fill ItfPaths in the order its members are declared, with the supplement before
  // Appendix 8B. All are QString, so a swapped pair would still compile and send a writer to the
  // wrong file.
  return {head + QStringLiteral("IR8A.txt"), head + QStringLiteral("IR8S.txt"),
          head + QStringLiteral("App8A.txt"), head + QStringLiteral("IR8ASUP.txt"),
          head + QStringLiteral("APP8B.txt")};
}

// With folder "out/", code "AB 1" and year 2025 the first path is "out/AB1_IRAS_IR8A_2025.txt".
// The order of the values follows ItfPaths, as in namedPaths.
ItfPaths defaultItfPaths(const QString& folder, const QString& companyCode, int assessmentYear) {
  const QString head = folderWithSeparator(folder) + fileCode(companyCode) + QLatin1Char('_');
  const QString tail = QString::number(assessmentYear) + QStringLiteral(".txt");
  return {head + QStringLiteral("IRAS_IR8A_") + tail, head + QStringLiteral("IRAS_IR8S_") + tail,
          head + QStringLiteral("IRAS_App8A_") + tail,
          head + QStringLiteral("IRAS_IR8ASUP_") + tail,
          head + QStringLiteral("IRAS_APP8B_") + tail};
}

ItfPaths changedItfPaths(const QString& folder, const QString& companyCode) {
  return namedPaths(folder, companyCode, QStringLiteral("_"));
}

// Stops at the first bad path, in list order. An empty list passes.
Status checkTargets(const QStringList& targets) {
  QStringList seen;
  for (const QString& p : targets) {
    if (p.trimmed().isEmpty()) return fail(QStringLiteral("Every file of the run needs a name."));
    const QFileInfo info(p);
    if (info.isDir())
      return fail(QStringLiteral("%1 is a folder, not a file.").arg(QDir::toNativeSeparators(p)));
    if (Status s = checkFolderOf(p); !s) return s;
    // Names are compared as absolute paths in capitals, so "out/a.txt" and "out/A.TXT" clash even
    // where the file system would keep them apart, and a relative spelling clashes with the
    // absolute one of the same file.
    const QString key = info.absoluteFilePath().toUpper();
    if (seen.contains(key)) return fail(run_messages::kSamePath.arg(QDir::toNativeSeparators(p)));
    seen << key;
  }
  return {};
}

// The supplement path is compared only when that file is asked for, so an unused one may be empty
// or repeat another. The names derived from the Appendix 8B base path are checked as well, since
// they could meet one of the other files.
Status checkPaths(const ItfPaths& paths, bool supplement) {
  QStringList all{paths.ir8a, paths.ir8s, paths.appendix8a, paths.appendix8b};
  if (supplement) all << paths.supplement;
  return checkTargets(all << appendix8bFileNames(paths.appendix8b));
}

namespace {

// Reads line by line, yet the hash is that of the whole file, because readLine() keeps the line
// ends and the file is opened without text translation. An empty file gives 0 records and no
// trailer.
Result<ItfFile> describe(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly))
    return fail(
        QStringLiteral("Cannot read %1: %2").arg(QDir::toNativeSeparators(path), f.errorString()));
  ItfFile out;
  out.path = path;
  QCryptographicHash hash(QCryptographicHash::Sha256);
  QByteArray last;
  while (!f.atEnd()) {
    const QByteArray line = f.readLine();
    hash.addData(line);
    ++out.records;
    last = line;
  }
  // Only the last line can be the trailer, and only when it starts with "2"; for other files the
  // field stays empty.
  if (last.startsWith('2')) out.trailer = QString::fromLatin1(last).trimmed();
  out.sha256 = hash.result().toHex();
  return out;
}

// The caller's progress as the run sees it: a request to stop is asked about at the next
// employee, and a No withdraws it. The recomputation closes its progress when it ends; the window
// stays up for the files all the same.
class AskingProgress : public Progress {
 public:
  // Both references are kept, not owned: the wrapped progress and the prompter must outlive this
  // object.
  AskingProgress(Progress& progress, Prompter& prompter)
      : m_progress(progress), m_prompter(prompter) {}
  void show(int maximum, const QString& text) override { m_progress.show(maximum, text); }
  void message(const QString& text) override { m_progress.message(text); }
  void log(const QString& lines) override { m_progress.log(lines); }
  // False means the user has already confirmed the stop, so callers end without asking again. On a
  // No the request is withdrawn before true is returned; otherwise it would still be pending at
  // the next step.
  bool step() override {
    if (m_progress.step()) return true;
    if (m_prompter.confirm(run_messages::kCancelQuestion)) return false;
    m_progress.withdrawCancel();
    return true;
  }
  void withdrawCancel() override { m_progress.withdrawCancel(); }
  void close() override {}

 private:
  Progress& m_progress;
  Prompter& m_prompter;
};

}  // namespace

// Sets `*goOn` before anything can fail, so the caller always finds a value there. Under the
// strict option it stays true although messages were logged: the writers still run and add theirs,
// and the filled log voids the run at the end.
Result<QStringList> checkDuplicateIdentities(data::Database& db,
                                             const session::YearContext& context,
                                             const ItfOptions& options, ErrorLog& log,
                                             Prompter& prompter, bool* goOn) {
  *goOn = true;
  auto found = duplicateIdentities(db, context);
  if (!found) return found.error();
  if (found->isEmpty()) return found;
  if (options.strict) {
    log.setFile({});
    for (const QString& message : *found) log.log(message);
    return found;
  }
  *goOn = prompter.confirm(found->join(QLatin1Char('\n')) + QLatin1Char('\n') +
                           duplicate_messages::kGoOn);
  return found;
}

Result<ItfResult> runSubmission(data::Database& db, const session::YearContext& context,
                                const ItfOptions& options, const SubmissionPlan& plan,
                                Prompter& prompter, Progress& shown, bool checkOnly) {
  ItfResult result;
  // One bar over the computation and the files.
  StagedProgress staged(shown, 1 + static_cast<int>(plan.steps.size()));
  AskingProgress progress(staged, prompter);
  if (!checkOnly)
    if (Status s = session::requireChangeRight(context, run_messages::kWhat); !s) return s.error();
  if (Status s = checkTargets(plan.targets); !s) return s.error();
  // The year's data of the run says once what it misses of the company and the year.
  auto yearData = submission::YearEndData::open(db, context, prompter);
  if (!yearData) return yearData.error();
  if (!yearData->companyParameters()) prompter.inform(run_messages::kNoCompanyYear);
  if (!yearData->irasParameters()) prompter.inform(run_messages::kNoParameterYear);
  if (plan.clearIrasAddress)
    if (auto cleared = db.exec(QStringLiteral("UPDATE IRAS_ADDR SET POSTAL_CODE = ''")); !cleared)
      return cleared.error();

  // The log has to start empty, because any row found in it after the writers voids the run.
  ErrorLog log(db, context.user);
  if (Status s = log.clear(); !s) return s.error();

  compute::Ir8aOptions computation;
  computation.batch = options.batch;
  computation.globalZero = options.zero;
  computation.excludeIr21 = options.excludeIr21;
  // Stages advance once here and once per writer, matching the count given to StagedProgress: five
  // for a plan of four writers, six with the supplement.
  staged.nextStage();
  auto computed = compute::computeIr8a(db, context, computation, prompter, progress);
  if (!computed) return computed.error();
  result.amendments = computed->adjusted;
  if (computed->cancelled) {
    result.cancelled = true;
    return result;
  }
  // The files hold at most 9999 employees: found before any of them is made.
  SelectionMemo memo;
  auto numbers = selectionNumbers(db, context, memo);
  if (!numbers) return numbers.error();
  // The list holds at most one number more than a file may, so a size of 10000 means "too many",
  // not the real count.
  const qint64 selected = (*numbers)->size();
  if (selected > kMaxEmployees) return fail(itf_messages::kTooMany);
  bool goOn = true;
  auto duplicates = checkDuplicateIdentities(db, context, options, log, prompter, &goOn);
  if (!duplicates) return duplicates.error();
  result.warnings = *duplicates;
  if (!goOn) {
    result.cancelled = true;
    return result;
  }

  OutputFiles files;
  // The writers get the asking progress, so a step() that returns false to them is a confirmed
  // stop. The memo already holds the numbers read above.
  WriterContext writer{db, context, options, log, progress, prompter, QDate::currentDate(), &memo};
  for (const SubmissionStep& step : plan.steps) {
    log.setFile(QString::fromLatin1(step.name));
    staged.nextStage();
    progress.show(static_cast<int>(selected), QString());
    auto written = step.write(writer, files, step.path);
    if (!written) return written.error();
    // The plan's member pointer picks the count to set. It is stored before the cancel test, so a
    // cancelled result still carries what the writer reported.
    result.*step.count = written->details;
    if (written->cancelled) {
      result.cancelled = true;
      return result;
    }
  }
  // What an earlier, stopped run left behind: told once, the run goes on.
  for (const QString& notice : files.notices()) prompter.inform(notice);
  // Calls to log.log() are not checked one by one. A failure among them has to surface here,
  // before an empty log is taken to mean that nothing was wrong.
  if (!log.status()) return log.status().error();

  auto logged = log.rows();
  if (!logged) return logged.error();
  result.messages = *logged;
  result.entries = log.entries();
  if (!logged->isEmpty()) {
    result.voided = true;
    return result;
  }
  // A check ends here, after the log was judged, so it reports messages and `voided` just as a
  // real run does, but `files` stays empty.
  if (checkOnly) return result;

  // The list is taken before the commit, so it does not depend on what the commit leaves in
  // `files`.
  const QStringList written = files.targets();
  if (Status s = files.commit(plan.stale); !s) return s.error();
  for (const QString& path : written) {
    auto file = describe(path);
    if (!file) return file.error();
    result.files.push_back(*file);
  }
  return result;
}

Result<ItfResult> generateItf(data::Database& db, const session::YearContext& context,
                              const ItfOptions& options, const ItfPaths& paths, Prompter& prompter,
                              Progress& progress, bool checkOnly) {
  SubmissionPlan plan;
  plan.steps = {{"IR8A", &writeIr8aFile, paths.ir8a, &ItfResult::ir8a},
                {"IR8S", &writeIr8sFile, paths.ir8s, &ItfResult::ir8s},
                {"Appendix 8A", &writeAppendix8aFile, paths.appendix8a, &ItfResult::appendix8a},
                {"Appendix 8B", &writeAppendix8bFiles, paths.appendix8b, &ItfResult::appendix8b}};
  if (options.supplement)
    plan.steps.push_back(
        {"IR8A Supplement", &writeSupplementFile, paths.supplement, &ItfResult::supplement});
  plan.targets = {paths.ir8a, paths.ir8s, paths.appendix8a, paths.appendix8b};
  if (options.supplement) plan.targets << paths.supplement;
  plan.targets << appendix8bFileNames(paths.appendix8b);
  // The supplement is listed even when this run does not write it: one left by an earlier run
  // would otherwise stay beside the new files. The same goes for numbered Appendix 8B files when
  // this run makes fewer of them.
  plan.stale = {paths.ir8a, paths.ir8s, paths.appendix8a, paths.supplement};
  plan.stale << appendix8bFileNames(paths.appendix8b);
  plan.clearIrasAddress = true;
  return runSubmission(db, context, options, plan, prompter, progress, checkOnly);
}

}  // namespace ye::submission
