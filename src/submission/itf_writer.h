#pragma once
// What every writer of the Income Tax Format run is given, and what it gives back. The run
// recomputes the IR8A figures of the user's selection first, then calls the writers in order;
// each reads its rows for the user, logs what is wrong through the error log and goes on.

#include "base/progress.h"
#include "base/prompter.h"
#include "base/result.h"
#include "data/database.h"
#include "session/year_context.h"
#include "submission/error_log.h"
#include "submission/output_files.h"
#include "submission/record_layout.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace ye::submission {

struct ItfOptions {
  QString batch = QStringLiteral("O");  // "O" original, "A" amendment
  bool zero = false;                    // the figures were computed as zero values
  bool excludeIr21 = true;
  bool supplement = false;  // write the IR8A supplement file
  // The fund the employee's contributions went to, as the segment-line IR8A file names it: the
  // CPF, or a designated pension or provident fund.
  bool designatedFund = false;
  // Two employees of the files with one identity number void the run instead of being a
  // warning the user may go past.
  bool strict = false;
};

// The selection as the writers of one run read it alike, read once for the run (which changes
// none of the rows a selection is made of): its employees, and where its blocks of employees
// begin and end.
struct SelectionMemo {
  // The numbers of the employees (of every IR8AR type), as stored and in order; one more than
  // a file holds at most.
  std::optional<QStringList> numbers;
  // The first and last numbers of each block, by IR8AR type and block size.
  QHash<QString, std::vector<std::pair<QString, QString>>> blocks;
};

struct WriterContext {
  data::Database& db;
  const session::YearContext& context;  // user, year of income, selection conditions
  const ItfOptions& options;
  ErrorLog& log;
  Progress& progress;             // step() false: the user asked to stop
  Prompter& prompter;             // message boxes that are not validation messages
  QDate today;                    // the batch date of the headers
  SelectionMemo* memo = nullptr;  // the run's; none: each writer reads the selection itself
};

// What a writer made of its file.
struct FileCount {
  qint64 details = 0;      // detail records written
  bool cancelled = false;  // the user stopped it; the run leaves no file
};

// The writers, in the order of the run. Each creates its file(s) through `files` (a file that
// ends without details is dropped where its rules say so), logs what is wrong and goes on, and
// fails only when it cannot go on (the database, the disk, more employees than a file holds).
Result<FileCount> writeIr8aFile(WriterContext& ctx, OutputFiles& files, const QString& target);
Result<FileCount> writeIr8sFile(WriterContext& ctx, OutputFiles& files, const QString& target);
Result<FileCount> writeAppendix8aFile(WriterContext& ctx, OutputFiles& files,
                                      const QString& target);
// Up to five numbered files named from the base path; the count is that of the last file
// written.
Result<FileCount> writeAppendix8bFiles(WriterContext& ctx, OutputFiles& files,
                                       const QString& basePath);
Result<FileCount> writeSupplementFile(WriterContext& ctx, OutputFiles& files,
                                      const QString& target);

// Renders the record and writes it as one line. Fields whose value had to be cut to fit are
// logged for `who` ("Employee 000123", "IR8A header"), never cut silently.
Status writeRecord(OutputFile& file, const Record& record, ErrorLog& log, const QString& who);

}  // namespace ye::submission
