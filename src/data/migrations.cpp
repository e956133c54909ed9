/*
 * Compares the version recorded in schema_version with the declared one and runs the DDL of each
 * missing version in ascending order, recording each as it finishes. The version is read first
 * without the lock, so an up-to-date database returns early, and again under it, because only that
 * second reading decides where the work starts.
 */
#include "data/migrations.h"

#include <QDateTime>
#include <QSet>

namespace ye::data {

namespace {

const QString kVersionTable = QStringLiteral("schema_version");

Result<QSet<QString>> existingTables(const Database& db) {
  auto rows = db.select(db.dialect().listTables());
  if (!rows) return rows.error();
  QSet<QString> names;
  // Lower case here matches the lowered declared names that applyVersion looks up.
  for (const Row& r : *rows) names.insert(r.value(0).toString().toLower());
  return names;
}

Status applyVersion(Database& db, Scope scope, int version, const QSet<QString>& present) {
  const Dialect& d = db.dialect();
  for (const Table& t : allTables()) {
    if (t.scope != scope) continue;
    const bool tableIsNew = t.since == version;
    const QString name = QString::fromUtf8(t.name).toLower();
    if (tableIsNew) {
      // A table the payroll program created already is taken as it stands.
      if (present.contains(name)) continue;
      for (const QString& sql : d.createTable(t))
        if (Status s = db.execDdl(sql); !s) return s;
      continue;
    }
    // A table declared for a later version does not exist yet: at version 2, one with since 3
    // waits, while one with since 1 may gain columns and indexes.
    if (t.since > version) continue;
    for (const Column& c : t.columns)
      if (c.since == version)
        if (Status s = db.execDdl(d.addColumn(t, c)); !s) return s;
    for (size_t i = 0; i < t.indexes.size(); ++i)
      if (t.indexes[i].since == version)
        if (Status s = db.execDdl(d.addIndex(t, i)); !s) return s;
  }
  // Recorded even when the scope had nothing to change, so the number keeps pace with the
  // declarations.
  auto r = db.exec(QStringLiteral("INSERT INTO schema_version (version, applied) VALUES (:V, :D)"),
                   {{QStringLiteral("V"), version},
                    {QStringLiteral("D"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate)}});
  if (!r) return r.error();
  return {};
}

}  // namespace

Result<int> schemaVersion(const Database& db) {
  auto tables = existingTables(db);
  if (!tables) return tables.error();
  // Asked first because selecting from a missing table is an error, which on PostgreSQL would also
  // abort the open transaction.
  if (!tables->contains(kVersionTable)) return 0;
  auto row = db.selectOne(QStringLiteral("SELECT MAX(version) AS v FROM schema_version"));
  if (!row) return row.error();
  // MAX over an empty table gives one NULL row, which integer() reads as 0.
  return *row ? static_cast<int>((*row)->integer(u"V")) : 0;
}

Status migrate(Database& db, Scope scope) {
  const int latest = latestSchemaVersion();
  auto current = schemaVersion(db);
  if (!current) return current.error();
  if (*current == latest) return {};
  if (*current > latest)
    return fail(QStringLiteral("The database %1 is at schema version %2, newer than this "
                               "program knows (%3). Use a newer program.")
                    .arg(db.describe())
                    .arg(*current)
                    .arg(latest));

  Transaction tx(db);
  if (Status s = tx.begin(); !s) return s;
  if (const QString lock = db.dialect().migrationLock(); !lock.isEmpty())
    if (auto r = db.exec(lock); !r) return r.error();
  if (Status s = db.execDdl(QStringLiteral(
          "CREATE TABLE IF NOT EXISTS schema_version (version integer PRIMARY KEY, applied "
          "varchar(32))"));
      !s)
    return s;
  // Another program may have migrated while this one waited for the lock.
  auto again = schemaVersion(db);
  if (!again) return again.error();
  auto present = existingTables(db);
  if (!present) return present.error();
  // From 1 to a latest of 3 this applies 2, then 3; if another program already finished, it
  // applies none.
  for (int v = *again + 1; v <= latest; ++v)
    if (Status s = applyVersion(db, scope, v, *present); !s) return s;
  return tx.commit();
}

}  // namespace ye::data
