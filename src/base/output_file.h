#pragma once
// One output file written whole or not at all: PDFs, listings, CSV files, submission files.
//
// The bytes go to a temporary file beside the target (".NAME.XXXXXXXX.part", readable by its
// owner only, locked while it is written). Every write is checked; commit() flushes the file to
// the disk and renames it over the target in one step, so the target is always either the old
// file or the whole new one. A target that is a symbolic link is replaced by the file, never
// written through. A full disk is reported as "disk full", naming the target.

#include "base/result.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace ye {

class OutputFile {
 public:
  explicit OutputFile(const QString& target);
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();  // abandons what was not committed

  // Creates the temporary. Refuses a target that is a folder or whose folder is missing.
  Status open();
  // The bytes are kept and written a block at a time; an error may thus be told by a later
  // write or by finish().
  Status write(const QByteArray& bytes);
  // Everything written reaches the disk and the temporary becomes the target.
  Status commit();
  // Everything written reaches the disk; the temporary stays for rename() (a run that puts
  // several files in place together).
  Status finish();
  // The finished temporary takes the place of the target.
  Status rename();
  // Removes the temporary; the target stays as it was.
  void abandon();

  const QString& target() const { return m_target; }
  const QString& temporary() const { return m_temporary; }

 private:
  static constexpr qsizetype kBlock = 64 * 1024;

  Status failure(const char* doing, int error) const;
  // Writes what is kept.
  Status flush();

  QString m_target;  // absolute
  QString m_temporary;
  int m_fd = -1;
  QByteArray m_buffer;
};

// Writes `bytes` as the whole of `target` through an OutputFile.
Status writeWholeFile(const QString& target, const QByteArray& bytes);

// The temporaries of `target` that a stopped or killed writer left behind (no running writer
// holds their lock) are removed; returns their names.
QStringList removeLeftoverTemporaries(const QString& target);

}  // namespace ye
