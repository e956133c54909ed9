/*
 * Holds the open temporaries of a run, keyed by absolute target path, with a separate list that
 * keeps the order of creation. create() first deals with what a stopped run left beside the
 * target, then opens a new temporary. commit() closes them all, writes the journal, renames,
 * removes stale files and deletes the journal last. Until then, dropping an entry discards its
 * temporary.
 */
#include "submission/output_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace ye::submission {

Status checkFolderOf(const QString& target) {
  const QString path = QFileInfo(target).absoluteFilePath();
  const QFileInfo folder(QFileInfo(path).absolutePath());
  if (!folder.exists())
    return fail(QStringLiteral("Cannot create %1: the folder %2 does not exist.")
                    .arg(QDir::toNativeSeparators(path),
                         QDir::toNativeSeparators(folder.absoluteFilePath())));
  if (!folder.isDir())
    return fail(QStringLiteral("Cannot create %1: %2 is a file, not a folder.")
                    .arg(QDir::toNativeSeparators(path),
                         QDir::toNativeSeparators(folder.absoluteFilePath())));
  return {};
}

OutputFiles::~OutputFiles() { abandon(); }

// For "/out/A.txt" this is "/out/.A.txt.journal". The path is made absolute first, so each
// spelling of a target leads to the same journal.
QString OutputFiles::journalOf(const QString& firstTarget) {
  const QFileInfo info(QFileInfo(firstTarget).absoluteFilePath());
  return info.dir().filePath(QStringLiteral(".%1.journal").arg(info.fileName()));
}

void OutputFiles::recover(const QString& target) {
  for (const QString& name : removeLeftoverTemporaries(target))
    m_notices << QStringLiteral("A stopped run left the temporary file %1; it was removed.")
                     .arg(QDir::toNativeSeparators(QFileInfo(target).dir().filePath(name)));
  const QString journal = journalOf(target);
  // A target may be created again after a drop; its journal is looked at only once per run.
  if (m_checkedJournals.contains(journal)) return;
  m_checkedJournals << journal;
  QFile file(journal);
  if (!file.open(QIODevice::ReadOnly)) return;
  QStringList names;
  for (const QByteArray& line : file.readAll().split('\n'))
    if (!line.isEmpty()) names << QDir::toNativeSeparators(QString::fromUtf8(line));
  file.close();
  m_notices << QStringLiteral(
                   "The run before this one was stopped while it put its files in place: %1 "
                   "may be of two different runs. This run replaces them.")
                   .arg(names.join(QStringLiteral(", ")));
  QFile::remove(journal);
}

Result<OutputFile*> OutputFiles::create(const QString& target) {
  const QString path = QFileInfo(target).absoluteFilePath();
  if (m_files.count(path))
    return fail(QStringLiteral("%1 is named for two files of the run.")
                    .arg(QDir::toNativeSeparators(target)));
  if (Status s = checkFolderOf(path); !s) return s.error();
  // Must come before open(), or the cleanup could take the new temporary for a leftover.
  recover(path);
  auto file = std::make_unique<OutputFile>(path);
  if (Status s = file->open(); !s) return s.error();
  // The pointer stays owned by m_files: it is valid until the target is dropped, committed or
  // abandoned.
  OutputFile* out = file.get();
  m_files.emplace(path, std::move(file));
  m_order << path;
  return out;
}

void OutputFiles::drop(const QString& target) {
  const QString path = QFileInfo(target).absoluteFilePath();
  auto it = m_files.find(path);
  if (it == m_files.end()) return;
  m_files.erase(it);  // the file abandons its temporary
  m_order.removeAll(path);
}

Status OutputFiles::commit(const QStringList& stale) {
  // All files are finished before the first rename, so an error on closing, such as a full disk,
  // comes while the previous files are still untouched.
  for (const QString& target : m_order)
    if (Status s = m_files.at(target)->finish(); !s) return s;
  QString journal;
  if (!m_order.isEmpty()) {
    journal = journalOf(m_order.front());
    // Stale targets are listed too, since a stop before their removal leaves files of the earlier
    // run among the new ones.
    QStringList names = m_order;
    for (const QString& s : stale)
      if (!names.contains(QFileInfo(s).absoluteFilePath()))
        names << QFileInfo(s).absoluteFilePath();
    if (Status s = writeWholeFile(journal, names.join(u'\n').toUtf8() + '\n'); !s) return s;
  }
  int renamed = 0;
  for (const QString& target : m_order) {
    // The default of -1 matches no count. With 2, two files are renamed and the third pass
    // returns, leaving the journal behind.
    if (renamed++ == m_stopAfter) return fail(QStringLiteral("Stopped for the test."));
    if (Status s = m_files.at(target)->rename(); !s) return s;
  }
  for (const QString& s : stale) {
    const QString path = QFileInfo(s).absoluteFilePath();
    if (!m_files.count(path) && QFileInfo(path).isFile()) QFile::remove(path);
  }
  if (!journal.isEmpty()) QFile::remove(journal);
  m_files.clear();
  m_order.clear();
  return {};
}

void OutputFiles::abandon() {
  m_files.clear();
  m_order.clear();
}

// Latin-1 gives one byte per character, so field positions in the text are also byte positions in
// the file.
Status writeLine(OutputFile& file, const QString& record) {
  QByteArray bytes = record.toLatin1();
  bytes += "\r\n";
  return file.write(bytes);
}

}  // namespace ye::submission
