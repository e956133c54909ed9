#pragma once
// The files of one submission run, written all or nothing: each is written to a temporary file
// beside its target, readable by its owner only, and the temporaries become the targets only
// when the whole run succeeded. A run that is voided, cancelled or fails leaves no file of its
// own and the files of the previous run as they were.

#include "base/result.h"

#include <QFile>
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
  Result<QFile*> create(const QString& target);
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

 private:
  struct Entry {
    std::unique_ptr<QFile> file;
    QString temporary;
  };
  std::map<QString, Entry> m_files;
  QStringList m_order;
};

// Writes one record line: the text in the file's character set (Latin-1; a character it cannot
// hold becomes "?") followed by CR LF.
Status writeLine(QFile& file, const QString& record);

}  // namespace ye::submission
