/*
 * Gathers bytes in a temporary beside the target and moves it over the target only once everything
 * has been written. The order of calls is open(), any number of write(), then commit(), or
 * finish() with a later rename(). The descriptor and the temporary's name together tell the state:
 * both are set while writing, only the name after a successful finish(), neither after rename() or
 * abandon(). The destructor abandons whatever is left, so a caller can simply return on an error.
 */
#include "base/output_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace ye {

namespace {

QString native(const QString& path) { return QDir::toNativeSeparators(path); }

// A used-up quota (EDQUOT) is told like a full disk; codes not named here get the system's own
// text.
QString reason(int error) {
  if (error == ENOSPC || error == EDQUOT) return QStringLiteral("disk full");
  if (error == EFBIG) return QStringLiteral("file too large");
  return QString::fromLocal8Bit(std::strerror(error));
}

QByteArray encoded(const QString& path) { return QFile::encodeName(path); }

}  // namespace

OutputFile::OutputFile(const QString& target) : m_target(QFileInfo(target).absoluteFilePath()) {}

OutputFile::~OutputFile() { abandon(); }

// The error number comes in as an argument, so library calls made while the message is built
// cannot change it.
Status OutputFile::failure(const char* doing, int error) const {
  return fail(QStringLiteral("Cannot %1 %2: %3")
                  .arg(QLatin1String(doing), native(m_target), reason(error)));
}

Status OutputFile::open() {
  const QFileInfo info(m_target);
  if (info.isDir())
    return fail(QStringLiteral("%1 is a folder, not a file.").arg(native(m_target)));
  const QFileInfo folder(info.absolutePath());
  if (!folder.exists())
    return fail(QStringLiteral("Cannot create %1: the folder %2 does not exist.")
                    .arg(native(m_target), native(folder.absoluteFilePath())));
  if (!folder.isDir())
    return fail(QStringLiteral("Cannot create %1: %2 is a file, not a folder.")
                    .arg(native(m_target), native(folder.absoluteFilePath())));
  // O_EXCL makes the open fail with EEXIST when the name is taken, so an existing file is never
  // opened for writing. Only that error draws another random name, 16 tries at most.
  for (int attempt = 0; attempt < 16 && m_fd < 0; ++attempt) {
    // The number is padded to eight hex digits: for list.csv, 0xa1f3 gives
    // ".list.csv.0000a1f3.part". removeLeftoverTemporaries() looks for exactly this form, so the
    // two must change together.
    m_temporary = info.dir().filePath(
        QStringLiteral(".%1.%2.part")
            .arg(info.fileName())
            .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
    m_fd = ::open(encoded(m_temporary).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (m_fd < 0 && errno != EEXIST) {
      // Saved first, since the next calls may change errno. With the name cleared, abandon() has
      // nothing to unlink.
      const int error = errno;
      m_temporary.clear();
      return failure("create", error);
    }
  }
  if (m_fd < 0) return failure("create", EEXIST);
  // The lock tells a later run that this temporary is still being written.
  ::flock(m_fd, LOCK_EX | LOCK_NB);
  return {};
}

Status OutputFile::write(const QByteArray& bytes) {
  if (m_fd < 0) return failure("write", EBADF);
  // Lines are gathered and written a block at a time: one system call per line would be most
  // of the time of a file of short lines.
  m_buffer += bytes;
  // With kBlock at 65536, 65535 gathered bytes still wait and one more sends them all.
  if (m_buffer.size() < kBlock) return {};
  return flush();
}

Status OutputFile::flush() {
  if (m_fd < 0) return failure("write", EBADF);
  const QByteArray bytes = std::exchange(m_buffer, QByteArray());
  const char* at = bytes.constData();
  qsizetype left = bytes.size();
  // write(2) may take fewer bytes than asked: if 60 of 100 are taken, the next round offers the
  // other 40. A call interrupted by a signal before it wrote anything is repeated unchanged.
  while (left > 0) {
    const ssize_t n = ::write(m_fd, at, static_cast<size_t>(left));
    if (n < 0) {
      if (errno == EINTR) continue;
      return failure("write", errno);
    }
    at += n;
    left -= n;
  }
  return {};
}

Status OutputFile::finish() {
  if (m_fd < 0) return failure("write", EBADF);
  if (Status s = flush(); !s) return s;
  // EINVAL means that the file does not support syncing, which is no write error.
  if (::fsync(m_fd) != 0 && errno != EINVAL) return failure("write", errno);
  const int fd = m_fd;
  // Reset before the close, so that abandon() cannot close the same number twice when close()
  // reports an error.
  m_fd = -1;
  if (::close(fd) != 0) return failure("write", errno);
  return {};
}

Status OutputFile::rename() {
  // Only a finished temporary may be moved: the descriptor must be closed and the name still
  // known.
  if (m_temporary.isEmpty() || m_fd >= 0) return failure("put in place", EBADF);
  // rename(2) replaces the target in one step; a symbolic link is replaced, not followed.
  if (std::rename(encoded(m_temporary).constData(), encoded(m_target).constData()) != 0)
    return failure("put in place", errno);
  // A second rename() is now refused, and abandon() has nothing to remove.
  m_temporary.clear();
  return {};
}

Status OutputFile::commit() {
  if (Status s = finish(); !s) return s;
  return rename();
}

// May be called in any state and repeatedly; after a successful commit() it finds nothing to do.
void OutputFile::abandon() {
  m_buffer.clear();
  if (m_fd >= 0) {
    ::close(m_fd);
    m_fd = -1;
  }
  if (!m_temporary.isEmpty()) {
    ::unlink(encoded(m_temporary).constData());
    m_temporary.clear();
  }
}

Status writeWholeFile(const QString& target, const QByteArray& bytes) {
  OutputFile file(target);
  if (Status s = file.open(); !s) return s;
  if (Status s = file.write(bytes); !s) return s;
  return file.commit();
}

QStringList removeLeftoverTemporaries(const QString& target) {
  const QFileInfo info(QFileInfo(target).absoluteFilePath());
  // The wildcard below also lets ".list.csv.old.part" through; this pattern insists on eight hex
  // digits. The file name is escaped so that its dots match only dots.
  const QRegularExpression pattern(QStringLiteral("^\\.%1\\.[0-9a-f]{8}\\.part$")
                                       .arg(QRegularExpression::escape(info.fileName())));
  QStringList removed;
  const QDir dir = info.dir();
  const QStringList names =
      dir.entryList({QStringLiteral(".%1.*.part").arg(info.fileName())},
                    QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
  for (const QString& name : names) {
    if (!pattern.match(name).hasMatch()) continue;
    const QByteArray path = encoded(dir.filePath(name));
    // The lock is tested through a descriptor, so the file is opened first; O_NOFOLLOW refuses a
    // symbolic link put under that name.
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) continue;
    // A writer that is still running holds the lock.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::unlink(path.constData()) == 0) removed << name;
    ::close(fd);
  }
  return removed;
}

}  // namespace ye
