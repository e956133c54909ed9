#pragma once
// Databases for tests on both engines. SQLite databases live in a temporary directory;
// PostgreSQL ones in a schema of their own on the server that scripts/test starts (its address
// in YEAREND_TEST_PG_HOST / _PORT / _DATABASE / _USER), dropped afterwards.

#include "data/database.h"
#include "data/workspace.h"
#include "session/year_context.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// Readable Qt values in test failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) {
  *os << '[' << l.join(QStringLiteral(", ")).toStdString() << ']';
}

namespace ye::test {

// The engines this run tests: SQLite always, PostgreSQL when a server is given. With
// YEAREND_TEST_REQUIRE_PG=1 a missing server fails the run instead of narrowing it.
std::vector<data::Engine> engines();
std::string engineName(const testing::TestParamInfo<data::Engine>& info);

// Server settings from the environment, when a server was given.
std::optional<data::PgSettings> testServer();

// A fresh, empty database (no tables) on an engine.
class ScratchDatabase {
 public:
  explicit ScratchDatabase(data::Engine engine);
  ~ScratchDatabase();
  data::Database& db() { return *m_db; }
  data::Database* operator->() { return m_db.get(); }
  // A second connection to the same database, as another user's program would have.
  std::unique_ptr<data::Database> connectAgain() const;
  const QString& schema() const { return m_schema; }

 private:
  data::Engine m_engine;
  QTemporaryDir m_dir;
  QString m_schema;
  std::unique_ptr<data::Database> m_db;
};

// A company database with every table (empty), ready for fixtures.
class ScratchCompany : public ScratchDatabase {
 public:
  explicit ScratchCompany(data::Engine engine);
};

// A base directory with a settings file for the engine, for the command line and workspace.
class ScratchSite {
 public:
  explicit ScratchSite(data::Engine engine);
  ~ScratchSite();
  QString base() const { return m_dir.path(); }
  // Environment for a child process (the server password, the pinned locale).
  QStringList environment() const;
  // Runs one statement on a company of the site, as another program could behind this one's back.
  Status exec(const QString& company, const QString& statement) const;

 private:
  data::Engine m_engine;
  QTemporaryDir m_dir;
  QString m_workspaceSchema;
};

// The logins of a company made by fillLoginCompany.
inline const QString kMasterPassword = QStringLiteral("master1");
inline const QString kClerkId = QStringLiteral("CLERK");
inline const QString kClerkPassword = QStringLiteral("clerk1");

// The rows that let one log into a company for the income year and reach the menu: PAYPARA1
// (the company name and MASTER's password), a complete IR8APARA row, the user CLERK with both
// menu rights, and `employees` employees of the year, E001 upwards, whose identity numbers run
// the other way (the last employee has the smallest).
Status fillLoginCompany(data::Database& db, const QString& companyName, int employees);

// The same company as MASTER sees it after the login: the context names the company and the
// user, and the user's working set holds the employees.
Status loggedInCompany(data::Database& db, session::YearContext& context,
                       const QString& companyName, int employees);

}  // namespace ye::test
