#include "submission/output_files.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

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

Result<QFile*> OutputFiles::create(const QString& target) {
  const QString path = QFileInfo(target).absoluteFilePath();
  if (QFileInfo(path).isDir())
    return fail(
        QStringLiteral("%1 is a folder, not a file.").arg(QDir::toNativeSeparators(target)));
  if (m_files.count(path))
    return fail(QStringLiteral("%1 is named for two files of the run.")
                    .arg(QDir::toNativeSeparators(target)));
  if (Status s = checkFolderOf(path); !s) return s.error();
  const QFileInfo info(path);
  Entry e;
  e.temporary = info.dir().filePath(
      QStringLiteral(".%1.%2.part")
          .arg(info.fileName())
          .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
  e.file = std::make_unique<QFile>(e.temporary);
  if (!e.file->open(QIODevice::WriteOnly | QIODevice::NewOnly))
    return fail(QStringLiteral("Cannot create %1: %2")
                    .arg(QDir::toNativeSeparators(path), e.file->errorString()));
  e.file->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  QFile* file = e.file.get();
  m_files.emplace(path, std::move(e));
  m_order << path;
  return file;
}

void OutputFiles::drop(const QString& target) {
  const QString path = QFileInfo(target).absoluteFilePath();
  auto it = m_files.find(path);
  if (it == m_files.end()) return;
  it->second.file->close();
  QFile::remove(it->second.temporary);
  m_files.erase(it);
  m_order.removeAll(path);
}

Status OutputFiles::commit(const QStringList& stale) {
  for (auto& [target, e] : m_files) {
    if (!e.file->flush())
      return fail(QStringLiteral("Cannot write %1: %2")
                      .arg(QDir::toNativeSeparators(target), e.file->errorString()));
    e.file->close();
    if (e.file->error() != QFileDevice::NoError)
      return fail(QStringLiteral("Cannot write %1: %2")
                      .arg(QDir::toNativeSeparators(target), e.file->errorString()));
  }
  for (const QString& target : m_order) {
    Entry& e = m_files.at(target);
    QFile::remove(target);
    if (!QFile::rename(e.temporary, target))
      return fail(QStringLiteral("Cannot put %1 in place.").arg(QDir::toNativeSeparators(target)));
    e.temporary.clear();
  }
  for (const QString& s : stale) {
    const QString path = QFileInfo(s).absoluteFilePath();
    if (!m_files.count(path) && QFileInfo(path).isFile()) QFile::remove(path);
  }
  m_files.clear();
  m_order.clear();
  return {};
}

void OutputFiles::abandon() {
  for (auto& [target, e] : m_files) {
    e.file->close();
    if (!e.temporary.isEmpty()) QFile::remove(e.temporary);
  }
  m_files.clear();
  m_order.clear();
}

Status writeLine(QFile& file, const QString& record) {
  QByteArray bytes = record.toLatin1();
  bytes += "\r\n";
  if (file.write(bytes) != bytes.size())
    return fail(QStringLiteral("Cannot write %1: %2")
                    .arg(QDir::toNativeSeparators(file.fileName()), file.errorString()));
  return {};
}

}  // namespace ye::submission
