#pragma once
// What follows a login, in the one order both front ends take: the right to the year-end
// program, the user's session lock on the company, then the working set of the year and the
// stale furniture flags. The desktop program runs the second step on a worker thread with a
// connection of its own; the command line runs both in turn.

#include "base/progress.h"
#include "base/result.h"
#include "base/site.h"
#include "data/database.h"
#include "data/session_lock.h"
#include "session/year_context.h"

#include <memory>

namespace ye {

struct SessionEntry {
  // Why the session was refused, when it was: the front ends answer each differently (no right
  // ends the desktop program).
  enum class Refusal { None, NoRight, Locked };
  Refusal refusal = Refusal::None;
  QString message;                          // the refusal's text
  std::unique_ptr<data::SessionLock> lock;  // held while the session lasts
  QString warning;  // for the user, the session goes on: the company file is open to everyone
};

// The right to the year-end program and the session lock of the logged-in user. A refusal is a
// result with its reason; a failure of the database is an error.
Result<SessionEntry> enterSession(data::Database& db, const Site& site,
                                  const session::YearContext& context);

// The user's working set of the year rebuilt (telling `progress`) and the stale furniture flags
// cleared, the flags even when the rebuild failed; returns the working set's size.
Result<int> prepareSession(data::Database& db, const session::YearContext& context,
                           Progress& progress);

}  // namespace ye
