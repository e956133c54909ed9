#include "session/session_start.h"

#include "session/login.h"
#include "session/working_set.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace ye {

Result<SessionEntry> enterSession(data::Database& db, const Site& site,
                                  const session::YearContext& context) {
  SessionEntry entry;
  auto right = hasYearEndRight(db, context);
  if (!right) return right.error();
  if (!*right) {
    entry.refusal = SessionEntry::Refusal::NoRight;
    entry.message = login_messages::kNoYearEndRight;
    return entry;
  }
  // The user's working rows belong to one session at a time.
  auto lock = data::SessionLock::acquire(db, site, context.companyCode, context.user);
  if (!lock) {
    entry.refusal = SessionEntry::Refusal::Locked;
    entry.message = lock.message();
    return entry;
  }
  entry.lock = std::move(*lock);
  // The payroll's figures are for the company's users: a file anyone may read is told.
  if (!site.settings.remote()) {
    const QFileInfo file(site.companyDatabaseFile(context.companyCode));
    if (file.exists() && (file.permissions() & (QFile::ReadOther | QFile::WriteOther)))
      entry.warning = QStringLiteral(
                          "Everyone on this computer may read the company database %1. Allow "
                          "its owner and group only (chmod o-rwx).")
                          .arg(QDir::toNativeSeparators(file.absoluteFilePath()));
  }
  return entry;
}

Result<int> prepareSession(data::Database& db, const session::YearContext& context,
                           Progress& progress) {
  // The flags are cleared even when the rebuild failed: the session goes on either way.
  auto size = rebuildWorkingSet(db, context.user, context.year, progress);
  Status flags = clearStaleFurnitureFlags(db);
  if (!size) return size.error();
  if (!flags) return flags.error();
  return *size;
}

}  // namespace ye
