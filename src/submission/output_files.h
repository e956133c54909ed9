#pragma once
// The files of one submission run, written all or nothing: each is written to a temporary file
// beside its target, readable by its owner only, and the temporaries become the targets only
// when the whole run succeeded. A run that is voided, cancelled or fails leaves no file of its
// own and the files of the previous run as they were.
//
// Putting several files in place cannot be one step. Before the first rename a journal beside
// the first target lists the targets; it goes when the last one is in place. A run stopped in
// between (a kill, a power cut) leaves the journal, and the next run reports that the files
// named there may be of two runs. Temporaries that a stopped run left are removed.

#include "base/output_file.h"
#include "base/result.h"

#include <QString>
#include <QStringList>

#include <map>
#include <memory>

namespace ye::submission {

// The folder of `target` exists and is a folder; the error names the target.
Status checkFolderOf(const QString& target);

class OutputFiles {
 public:
  OutputFiles() = default;
  OutputFiles(const OutputFiles&) = delete;
  OutputFiles& operator=(const OutputFiles&) = delete;
  ~OutputFiles();  // abandons what was not committed

  // Opens the temporary file of `target` for writing. A target that is a directory, or that
  // this run already writes, is refused.
  Result<OutputFile*> create(const QString& target);
  // The target is not wanted after all (it ended without details): its temporary goes.
  void drop(const QString& target);
  // The targets written so far, in the order they were created.
  QStringList targets() const { return m_order; }

  // Closes the temporaries and puts each in place of its target; the `stale` targets this run
  // did not write are removed, so that the set on disk is this run's. Files are replaced one by
  // one: a failure midway (the disk) names the file.
  Status commit(const QStringList& stale = {});
  // Removes every temporary.
  void abandon();

  // What the run found of a run before it that was stopped: files that may be of two runs,
  // temporaries removed. For the user, once.
  QStringList notices() const { return m_notices; }

  // The journal kept beside `firstTarget` while the files are put in place.
  static QString journalOf(const QString& firstTarget);

  // Stops commit() after this many files are in place, as a kill would (tests only).
  void stopAfterRenamesForTest(int renames) { m_stopAfter = renames; }

 private:
  void recover(const QString& target);

  std::map<QString, std::unique_ptr<OutputFile>> m_files;
  QStringList m_order;
  QStringList m_notices;
  QStringList m_checkedJournals;
  int m_stopAfter = -1;
};

// Writes one record line: the text in the file's character set (Latin-1; a character it cannot
// hold becomes "?") followed by CR LF.
Status writeLine(OutputFile& file, const QString& record);

}  // namespace ye::submission
