/*
 * Gives tests throw-away databases on SQLite or PostgreSQL and fills them with login fixtures. The
 * environment decides through testServer() whether PostgreSQL takes part; engines() turns that
 * into the list of engines, and the scratch classes rely on it by using the server settings
 * unchecked. SQLite data goes away with the temporary directory, while PostgreSQL data sits in
 * randomly named schemas that the destructors drop. Constructors report failure by throwing, the
 * fixture functions by returning a Status.
 */
#include "support/test_db.h"

#include "base/progress.h"
#include "base/site.h"
#include "data/migrations.h"
#include "data/table_io.h"
#include "session/working_set.h"
#include "session/year_context.h"

#include <QProcessEnvironment>
#include <QUuid>

#include <cstdio>
#include <cstdlib>

namespace ye::test {

namespace {

QString env(const char* name) { return QString::fromLocal8Bit(qgetenv(name)); }

// The prefix plus 12 random hex digits, so that runs sharing a server do not meet in one schema.
QString uniqueName(const char* prefix) {
  return QString::fromLatin1(prefix) +
         QUuid::createUuid().toString(QUuid::Id128).left(12).toLower();
}

// Called from destructors, so it gives up quietly. An empty name means SQLite, where there is no
// schema to drop.
void dropSchema(const QString& schema) {
  auto server = testServer();
  if (!server || schema.isEmpty()) return;
  auto admin = data::Database::openPostgres(*server, QStringLiteral("public"));
  if (!admin) return;
  (void)(*admin)->execDdl(
      QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(data::Dialect::quote(schema)));
}

}  // namespace

// The database name alone decides whether a server counts as given; the other variables are taken
// as they are, and an unset port becomes 0.
std::optional<data::PgSettings> testServer() {
  if (env("YEAREND_TEST_PG_DATABASE").isEmpty()) return std::nullopt;
  data::PgSettings s;
  s.host = env("YEAREND_TEST_PG_HOST");
  s.port = env("YEAREND_TEST_PG_PORT").toInt();
  s.database = env("YEAREND_TEST_PG_DATABASE");
  s.user = env("YEAREND_TEST_PG_USER");
  s.password = env("YEAREND_PG_PASSWORD");
  return s;
}

std::vector<data::Engine> engines() {
  std::vector<data::Engine> out{data::Engine::Sqlite};
  if (testServer()) {
    out.push_back(data::Engine::Postgres);
  } else if (env("YEAREND_TEST_REQUIRE_PG") == QLatin1String("1")) {
    std::fprintf(stderr, "YEAREND_TEST_REQUIRE_PG is set but no server is given\n");
    std::exit(1);
  }
  return out;
}

// GoogleTest accepts only letters, digits and underscores in these names.
std::string engineName(const testing::TestParamInfo<data::Engine>& info) {
  return info.param == data::Engine::Sqlite ? "Sqlite" : "Postgres";
}

ScratchDatabase::ScratchDatabase(data::Engine engine) : m_engine(engine) {
  if (engine == data::Engine::Sqlite) {
    auto db = data::Database::openSqlite(m_dir.filePath(QStringLiteral("test.sqlite")));
    if (!db) throw std::runtime_error(db.message().toStdString());
    m_db = std::move(*db);
  } else {
    // Needs a server: pass Postgres only when engines() lists it.
    m_schema = uniqueName("t_");
    auto db = data::Database::openPostgres(*testServer(), m_schema);
    if (!db) throw std::runtime_error(db.message().toStdString());
    m_db = std::move(*db);
  }
}

ScratchDatabase::~ScratchDatabase() {
  // Members are destroyed after this body, so the connection is closed by hand first; its open
  // transaction could otherwise hold locks that block the drop. Connections from connectAgain()
  // should be gone by now for the same reason.
  m_db.reset();
  dropSchema(m_schema);
}

std::unique_ptr<data::Database> ScratchDatabase::connectAgain() const {
  auto db = m_engine == data::Engine::Sqlite
                ? data::Database::openSqlite(m_dir.filePath(QStringLiteral("test.sqlite")))
                : data::Database::openPostgres(*testServer(), m_schema);
  if (!db) throw std::runtime_error(db.message().toStdString());
  return std::move(*db);
}

ScratchCompany::ScratchCompany(data::Engine engine) : ScratchDatabase(engine) {
  // The base class is complete at this point, so a throw still runs its destructor and drops the
  // schema.
  if (Status s = data::migrate(db(), data::Scope::Company); !s)
    throw std::runtime_error(s.message().toStdString());
}

// For SQLite the settings keep their defaults and m_workspaceSchema stays empty, which the
// destructor takes as nothing to drop.
ScratchSite::ScratchSite(data::Engine engine) : m_engine(engine) {
  SiteSettings settings;
  if (engine == data::Engine::Postgres) {
    auto server = testServer();
    settings.serverType = QStringLiteral("REMOTE");
    settings.pgHost = server->host;
    settings.pgPort = server->port;
    settings.pgDatabase = server->database;
    settings.pgUser = server->user;
    // Company schemas are named after the code; a per-test workspace keeps runs apart, and
    // tests use company codes of their own.
    m_workspaceSchema = uniqueName("w_");
    settings.pgWorkspaceSchema = m_workspaceSchema;
    settings.pgCompanyPrefix = m_workspaceSchema + QStringLiteral("_c_");
  }
  (void)settings.write(m_dir.filePath(QLatin1String(kSettingsFileName)));
}

// Opens a workspace and company connection of its own for the one statement and closes both on
// return. The first step to fail gives the error.
Status ScratchSite::exec(const QString& company, const QString& statement) const {
  auto ws = data::Workspace::open(Site::forBase(base()),
                                  [] { return std::optional<QString>(QString()); });
  if (!ws) return ws.error();
  auto db = (*ws)->openCompany(company);
  if (!db) return db.error();
  auto done = (*db)->exec(statement);
  if (!done) return done.error();
  return {};
}

ScratchSite::~ScratchSite() {
  if (m_workspaceSchema.isEmpty()) return;
  dropSchema(m_workspaceSchema);
  auto server = testServer();
  auto admin = data::Database::openPostgres(*server, QStringLiteral("public"));
  if (!admin) return;
  // The site keeps no list of the companies made in it, so their schemas are looked up by prefix.
  // In LIKE a bare underscore matches any character, hence the backslashes around the "c". The
  // workspace schema lacks that "_c_" part and is dropped separately above.
  auto schemas =
      (*admin)->select(QStringLiteral("SELECT nspname FROM pg_namespace WHERE nspname LIKE :P"),
                       {{QStringLiteral("P"), m_workspaceSchema + QStringLiteral("\\_c\\_%")}});
  if (!schemas) return;
  for (const auto& row : *schemas) dropSchema(row.text(u"NSPNAME"));
}

// The inherited environment carries the server password along; only the time zone and locale are
// replaced.
QStringList ScratchSite::environment() const {
  QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
  e.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
  e.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
  return e.toStringList();
}

Status fillLoginCompany(data::Database& db, const QString& companyName, int employees) {
  const QString year = QString::number(session::kIncomeYear);
  const std::vector<std::pair<QString, QVariantMap>> rows = {
      {QStringLiteral("PAYPARA1"),
       {{QStringLiteral("YEAR"), year},
        {QStringLiteral("COMPANY"), companyName},
        {QStringLiteral("MASTER"), kMasterPassword}}},
      {QStringLiteral("IR8APARA"),
       {{QStringLiteral("YEAR"), year},
        {QStringLiteral("AUTHORISED_PERSON"), QStringLiteral("TAN AH KOW")},
        {QStringLiteral("DESIGNATION"), QStringLiteral("DIRECTOR")},
        {QStringLiteral("EMAIL_ADDR"), QStringLiteral("hr@example.com")}}},
      {QStringLiteral("PASS"),
       {{QStringLiteral("ID"), kClerkId}, {QStringLiteral("PASSWORD"), kClerkPassword}}},
      {QStringLiteral("PASSTBL"),
       {{QStringLiteral("ID"), kClerkId},
        {QStringLiteral("MENU"), QStringLiteral("PayHistory1")},
        {QStringLiteral("ACCESS"), true}}},
      {QStringLiteral("PASSTBL"),
       {{QStringLiteral("ID"), kClerkId},
        {QStringLiteral("MENU"), QStringLiteral("Processitem")},
        {QStringLiteral("ACCESS"), true}}},
  };
  // Stops at the first row that fails; the rows before it are not taken back here.
  for (const auto& [table, values] : rows)
    if (Status s = data::insertRow(db, table, values); !s) return s;
  // With i = 1 this gives E001 and S0000099A, with i = 3 E003 and S0000097A, so sorting by number
  // and by NEW_IC give opposite orders. The count has to stay within 100, where 100 - i reaches 0.
  for (int i = 1; i <= employees; ++i) {
    Status s = data::insertRow(
        db, QStringLiteral("EMPLOYEE"),
        {{QStringLiteral("EMP_NO"), QStringLiteral("E%1").arg(i, 3, 10, QLatin1Char('0'))},
         {QStringLiteral("EMP_NAME"), QStringLiteral("EMPLOYEE %1").arg(i)},
         {QStringLiteral("NEW_IC"), QStringLiteral("S%1A").arg(100 - i, 7, 10, QLatin1Char('0'))},
         {QStringLiteral("PAY_GROUP"), QStringLiteral("MTH")},
         {QStringLiteral("DOB"), QDate(1980, 3, 1)},
         {QStringLiteral("HIRED_DATE"), QDate(2010, 1, 1)}});
    if (!s) return s;
  }
  return {};
}

Status loggedInCompany(data::Database& db, session::YearContext& context,
                       const QString& companyName, int employees) {
  // The rows come first and the user is set before the rebuild, which is given both. context.year
  // is used as the caller set it, while the rows carry session::kIncomeYear, so the two should
  // agree. If filling fails, the context is left untouched.
  if (Status s = fillLoginCompany(db, companyName, employees); !s) return s;
  context.companyName = companyName;
  context.user = QStringLiteral("MASTER");
  NullProgress progress;
  auto built = rebuildWorkingSet(db, context.user, context.year, progress);
  if (!built) return built.error();
  return {};
}

}  // namespace ye::test
