/*
 * Lets one holder at a time own a named lock, either for a user in a company or for a run. Both
 * entry points choose a kind and a busy message and end in acquireNamed, which takes an advisory
 * lock on a Postgres server and otherwise an flock on a file in the company's directory. The
 * returned object is the lock: destroying it releases whichever of the two it holds.
 */
#include "data/session_lock.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QThread>

#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <cerrno>

namespace ye::data {

namespace {

// A stable 63-bit key for the server's advisory locks.
qint64 lockKey(const QString& scope, const QString& name) {
  const QByteArray h = QCryptographicHash::hash((scope + QLatin1Char('\n') + name).toUtf8(),
                                                QCryptographicHash::Sha256);
  qint64 key = 0;
  // Packs the first eight hash bytes, highest first. The mask below then clears the sign bit, so a
  // leading byte FF becomes 7F and the key is never negative.
  for (int i = 0; i < 8; ++i) key = (key << 8) | static_cast<unsigned char>(h[i]);
  return key & 0x7fffffffffffffffLL;
}

}  // namespace

QString sessionInUseMessage(const QString& user, const QString& companyCode) {
  return QStringLiteral(
             "The user %1 is already working on company %2 in another session. "
             "Close that session first, or log in with another user ID.")
      .arg(user, companyCode);
}

SessionLock::~SessionLock() {
  // The advisory lock belongs to the connection that took it, so the Database must outlive this
  // object.
  if (m_db) {
    (void)m_db->exec(QStringLiteral("SELECT pg_advisory_unlock(:K)"),
                     {{QStringLiteral("K"), m_key}});
  }
  if (m_fd >= 0) {
    ::flock(m_fd, LOCK_UN);
    ::close(m_fd);
  }
}

Result<std::unique_ptr<SessionLock>> SessionLock::acquire(Database& db, const Site& site,
                                                          const QString& companyCode,
                                                          const QString& user) {
  return acquireNamed(db, site, companyCode, QStringLiteral("user"), user,
                      sessionInUseMessage(user, companyCode));
}

Result<std::unique_ptr<SessionLock>> acquireRunLock(Database& db, const Site& site,
                                                    const QString& companyCode,
                                                    const QString& run) {
  return SessionLock::acquireNamed(
      db, site, companyCode, QStringLiteral("run"), run,
      QStringLiteral("Another user is running %1 on company %2. Please wait until it "
                     "has finished.")
          .arg(run, companyCode));
}

Result<std::unique_ptr<SessionLock>> SessionLock::acquireNamed(Database& db, const Site& site,
                                                               const QString& companyCode,
                                                               const QString& kind,
                                                               const QString& name,
                                                               const QString& busy) {
  std::unique_ptr<SessionLock> lock(new SessionLock());
  if (db.engine() == Engine::Postgres) {
    const qint64 key = lockKey(db.describe() + QLatin1Char('/') + kind, name);
    // The server frees the lock of a connection that went away only once its backend
    // has ended, which can lag the disconnect a little: look again for a moment before
    // calling the lock taken.
    for (int attempt = 0;; ++attempt) {
      auto row = db.selectOne(QStringLiteral("SELECT pg_try_advisory_lock(:K) AS GOT"),
                              {{QStringLiteral("K"), key}});
      if (!row) return row.error();
      if ((*row)->logical(u"GOT")) break;
      // Attempts 0 to 10 make eleven tries with ten pauses of 100 ms, so a taken lock is reported
      // after about a second.
      if (attempt == 10) return fail(busy);
      QThread::msleep(100);
    }
    // Set only once the lock is held, because the destructor unlocks whenever m_db is set.
    lock->m_db = &db;
    lock->m_key = key;
    return lock;
  }
  const QString dir = site.companyDir(companyCode) + QStringLiteral("/locks");
  if (!QDir().mkpath(dir)) return fail(QStringLiteral("Cannot create %1.").arg(dir));
  // Hashing the name keeps slashes and other special characters out of the path.
  const QString file =
      dir + QLatin1Char('/') + kind + QLatin1Char('-') +
      QString::fromLatin1(
          QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha1).toHex().left(16)) +
      QStringLiteral(".lock");
  // O_CLOEXEC keeps a started child program from inheriting the descriptor and holding the lock
  // after this process has closed it.
  const int fd = ::open(QFile::encodeName(file).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0)
    return fail(
        QStringLiteral("Cannot open %1: %2").arg(file, QString::fromLocal8Bit(strerror(errno))));
  // The flock marks the use, not the file, which stays on disk; the kernel drops the lock when the
  // process ends.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return fail(busy);
  }
  lock->m_fd = fd;
  return lock;
}

}  // namespace ye::data
