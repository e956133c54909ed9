#pragma once
// Brings a database to the schema the program declares. The versions it lacks are applied
// together in one transaction under a lock, so two programs opening one new database at once do
// not collide, and a failure leaves the database at the version it had.

#include "base/result.h"
#include "data/database.h"
#include "data/schema.h"

namespace ye::data {

// The version a database records (0 for a database that has never been set up).
Result<int> schemaVersion(const Database& db);

// Creates the tables of `scope` and applies every pending version. A database recorded at a
// newer version than this program knows is refused.
Status migrate(Database& db, Scope scope);

}  // namespace ye::data
