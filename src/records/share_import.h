#pragma once
// The share option import: a comma-separated file, one exercised grant a line, replaces every
// share option row of the year. The layout is the one employers' files already use: a heading
// line, then 15 fields a line, no quoting:
//
//   0 section (A_ESOP, B_EESOP, C_CSOP, D_ERIS)   1 employee number   2 not used
//   3 plan type (ESOP, ESOW or blank)   4 not used   5 grant date   6 exercise date
//   (day/month/year) 7 exercise price   8 market value at grant   9 market value at exercise   10
//   shares acquired 11, 12 the gross gains (not read: the gains are computed from fields 7 to 10)
//   13, 14 remarks: written to the remark row of the page the line lands on when not blank; a
//          later line of the same page with a remark replaces it
//
// The whole file is read and checked before anything changes; a file with any bad line, or a
// run that is cancelled, leaves the year's rows as they were.

#include "base/progress.h"
#include "base/result.h"
#include "data/database.h"
#include "session/year_context.h"

#include <QString>

#include <vector>

namespace ye::records {

inline constexpr int kShareImportFields = 15;

// A bad line of the file: where it is and what is wrong with it.
struct ShareImportProblem {
  QString file;
  int line = 0;   // from 1, the heading being line 1
  int field = 0;  // from 1; 0 for the line as a whole
  QString text;
  QString describe() const;
};

struct ShareImport {
  bool cancelled = false;  // nothing was changed
  qint64 lines = 0;        // share lines read
  qint64 pages = 0;        // pages created
  qint64 employees = 0;
  std::vector<ShareImportProblem> problems;  // with any, nothing was changed
  bool changed() const { return !cancelled && problems.empty(); }
};

// Reads and checks the whole file, then replaces the year's share option rows in one
// transaction. A file that cannot be read is an error; bad lines come back as problems.
Result<ShareImport> importShares(data::Database& db, const session::YearContext& context,
                                 const QString& file, Progress& progress);

}  // namespace ye::records
