#pragma once
// One working session per user and company: the per-user working rows (EMPSERV, IR8AR,
// ERRORLOG, E_IRAS) of two sessions of one user would collide. The lock belongs to the running
// process: on the server it is a session lock of the connection, on SQLite an exclusive lock on
// a file; either is released by the system when the program ends or crashes, so a lock left
// behind never blocks.

#include "base/result.h"
#include "base/site.h"
#include "data/database.h"

#include <memory>

namespace ye::data {

class SessionLock {
 public:
  ~SessionLock();
  SessionLock(const SessionLock&) = delete;
  SessionLock& operator=(const SessionLock&) = delete;

  // Takes the lock for the user on the company's database, or fails with a message naming the
  // user when another session holds it. On the server the lock lives as long as `db` stays
  // connected.
  static Result<std::unique_ptr<SessionLock>> acquire(Database& db, const Site& site,
                                                      const QString& companyCode,
                                                      const QString& user);
  // A lock of any kind and name within the company.
  static Result<std::unique_ptr<SessionLock>> acquireNamed(Database& db, const Site& site,
                                                           const QString& companyCode,
                                                           const QString& kind, const QString& name,
                                                           const QString& busyMessage);

 private:
  SessionLock() = default;
  Database* m_db = nullptr;
  qint64 m_key = 0;
  int m_fd = -1;
};

// The message of a refused second session.
QString sessionInUseMessage(const QString& user, const QString& companyCode);

// Company-level run lock (the CPF recalculation): same mechanism, one holder per company.
Result<std::unique_ptr<SessionLock>> acquireRunLock(Database& db, const Site& site,
                                                    const QString& companyCode, const QString& run);

}  // namespace ye::data
