#pragma once
// The Income Tax Format run: the IR8A figures of the user's selection are recomputed, then the
// IR8A, IR8S, Appendix 8A, Appendix 8B and (on request) supplement files are written, all or
// nothing. A run whose validation logged anything, that the user cancelled, or that failed
// leaves no file of its own and the previous files as they were.

#include "base/progress.h"
#include "base/prompter.h"
#include "base/result.h"
#include "data/database.h"
#include "session/year_context.h"
#include "submission/itf_writer.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace ye::submission {

namespace run_messages {
inline const QString kNoCompanyYear = QStringLiteral("DataBase Year not defined !");
inline const QString kNoParameterYear = QStringLiteral("IR8A Year not defined !");
inline const QString kSucceeded = QStringLiteral("All files have been generated successfully.");
inline const QString kCancelled = QStringLiteral("User cancels the process....");
inline const QString kCancelQuestion = QStringLiteral("Cancel the process..........");
inline const QString kSamePath = QStringLiteral("Two files of the run have the same name: %1");
inline const QString kWhat = QStringLiteral("writing the submission files");
}  // namespace run_messages

struct ItfPaths {
  QString ir8a, ir8s, appendix8a, supplement, appendix8b;
};

// The company code as it may appear in a file name: letters, digits, "_" and "-" only.
QString fileCode(const QString& companyCode);
// The folder the panel starts in: C:\ZORELOFT\ZP8\IRAS\ on Windows, the same folders under the
// user's home directory elsewhere.
QString defaultItfFolder();
// folder + code + stem + "IR8A.txt", "IR8S.txt", "App8A.txt", "IR8ASUP.txt" and "APP8B.txt",
// with a separator after the folder unless it already ends with one ("/" or "\\").
ItfPaths namedPaths(const QString& folder, const QString& companyCode, const QString& stem);
// folder + code + "_IRAS_IR8A_" + year of assessment + ".txt", and so on.
ItfPaths defaultItfPaths(const QString& folder, const QString& companyCode, int assessmentYear);
// folder + code + "_IR8A.txt", and so on ("Change Path").
ItfPaths changedItfPaths(const QString& folder, const QString& companyCode);

// The paths must name distinct files, none of them a folder.
Status checkPaths(const ItfPaths& paths, bool supplement);

struct ItfFile {
  QString path;
  qint64 records = 0;  // lines
  QString trailer;     // the trailer record, when the file has one
  QByteArray sha256;   // hex
};

struct ItfResult {
  qint64 ir8a = 0, ir8s = 0, appendix8a = 0, appendix8b = 0, supplement = 0;
  qint64 amendments = 0;  // adjusted rows of the recomputation
  bool cancelled = false;
  bool voided = false;                   // the validation logged messages: no file was kept
  QStringList messages;                  // what the validation logged, in order
  QStringList warnings;                  // employees sharing an identity number
  std::vector<ErrorLog::Entry> entries;  // the same with their file and employee
  std::vector<ItfFile> files;            // the files in place, when the run succeeded
};

// Before the files are written, employees sharing an identity number are put to the user
// through `prompter` with the question whether to go on (No: the run ends as cancelled); under
// the strict option they are validation errors instead.
Result<QStringList> checkDuplicateIdentities(data::Database& db,
                                             const session::YearContext& context,
                                             const ItfOptions& options, ErrorLog& log,
                                             Prompter& prompter, bool* goOn);

// What makes a run of one format: its writers in order, each with its path and the count it
// sets, and the files it may leave.
struct SubmissionStep {
  const char* name;  // names the file in the log
  Result<FileCount> (*write)(WriterContext&, OutputFiles&, const QString&);
  QString path;
  qint64 ItfResult::*count;
};
struct SubmissionPlan {
  std::vector<SubmissionStep> steps;
  QStringList targets;  // every file the run may write: named, distinct, none a folder
  // The files of an earlier run that a successful run removes when it did not write them, so
  // that the set on disk is the run's own.
  QStringList stale;
  bool clearIrasAddress = false;  // the working table of the Income Tax Format's addresses
};
// The paths must name distinct files, none of them a folder, each in a folder that exists.
Status checkTargets(const QStringList& targets);

// The run of a format: the right to change data (unless `checkOnly`), the paths, the year's
// rows, the user's log cleared, the IR8A figures recomputed, at most 9999 employees, then the
// writers in order; the files are put in place only when every writer succeeded and the
// validation logged nothing. See generateItf.
Result<ItfResult> runSubmission(data::Database& db, const session::YearContext& context,
                                const ItfOptions& options, const SubmissionPlan& plan,
                                Prompter& prompter, Progress& progress, bool checkOnly);

// The run. With `checkOnly` everything is done but no file is kept. A request to stop that
// `progress` reports is put to the user through `prompter` as "Cancel the process.........." at
// the next employee: Yes ends the run as cancelled, No withdraws the request and the run goes
// on. The run leaves `progress` open at its end: the caller shows how it ended and closes it.
Result<ItfResult> generateItf(data::Database& db, const session::YearContext& context,
                              const ItfOptions& options, const ItfPaths& paths, Prompter& prompter,
                              Progress& progress, bool checkOnly = false);

}  // namespace ye::submission
