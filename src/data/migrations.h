#pragma once
// Brings a database to the schema the program declares. Each version is applied in its own
// transaction under a lock, so two programs opening one new database at once do not collide.

#include "app/result.h"
#include "data/database.h"
#include "data/schema.h"

namespace ye::data {

// The version a database records (0 for a database that has never been set up).
Result<int> schemaVersion(const Database& db);

// Creates the tables of `scope` and applies every pending version. A database recorded at a
// newer version than this program knows is refused.
Status migrate(Database& db, Scope scope);

}  // namespace ye::data
