/*
 * Keeps one open connection to the workspace database and uses the site's settings to reach either
 * engine, a PostgreSQL schema or an SQLite file. open() settles the server login first, connects,
 * brings the tables up to date and then builds the object, which keeps the login so that
 * openCompany() can connect again without asking for the password. The company list methods run on
 * that one connection, while openCompany() hands back a separate connection that the caller owns.
 * Failures come back as Result or Status values.
 */
#include "data/workspace.h"

#include "data/migrations.h"
#include "data/table_io.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace ye::data {

Result<PgSettings> serverSettings(const SiteSettings& settings, const PasswordSource& ask) {
  PgSettings pg;
  if (!settings.pgHost.trimmed().isEmpty()) pg.host = settings.pgHost.trimmed();
  pg.port = settings.pgPort;
  pg.database = settings.pgDatabase.trimmed();
  pg.user = settings.pgUser.trimmed();
  if (pg.database.isEmpty())
    return fail(
        QStringLiteral("The settings file names no server database ([POSTGRES] DATABASE)."));
  // qgetenv gives an empty array for a variable that is unset and for one set to nothing, so both
  // fall through to asking. Without a source to ask, the password stays as PgSettings starts it.
  const QByteArray env = qgetenv("YEAREND_PG_PASSWORD");
  if (!env.isEmpty()) {
    pg.password = QString::fromUtf8(env);
  } else if (ask) {
    // An empty answer leaves the password to the server's own means (a password file, trust).
    auto typed = ask();
    if (!typed) return fail(QStringLiteral("No password was given for the database server."));
    pg.password = *typed;
  }
  return pg;
}

// Only the code is put in lower case; a configured prefix keeps its spelling. With a blank prefix
// the code " AB01 " gives company_ab01.
QString companySchema(const SiteSettings& settings, const QString& code) {
  const QString prefix = settings.pgCompanyPrefix.trimmed().isEmpty()
                             ? QStringLiteral("company_")
                             : settings.pgCompanyPrefix.trimmed();
  return prefix + code.trimmed().toLower();
}

Result<std::unique_ptr<Workspace>> Workspace::open(const Site& site,
                                                   const PasswordSource& askPassword) {
  std::unique_ptr<Database> db;
  PgSettings pg;
  if (site.settings.remote()) {
    auto settings = serverSettings(site.settings, askPassword);
    if (!settings) return settings.error();
    pg = *settings;
    const QString schema = site.settings.pgWorkspaceSchema.trimmed().isEmpty()
                               ? QStringLiteral("workspace")
                               : site.settings.pgWorkspaceSchema.trimmed();
    auto opened = Database::openPostgres(pg, schema);
    if (!opened) return opened.error();
    db = std::move(*opened);
  } else {
    if (!QDir().mkpath(site.baseDir))
      return fail(QStringLiteral("Cannot create the base directory %1.").arg(site.baseDir));
    auto opened = Database::openSqlite(site.workspaceDatabaseFile());
    if (!opened) return opened.error();
    db = std::move(*opened);
  }
  if (Status s = migrate(*db, Scope::Workspace); !s) return s.error();
  // The constructor is private, so make_unique cannot reach it.
  return std::unique_ptr<Workspace>(new Workspace(site, pg, std::move(db)));
}

Result<std::vector<CompanyEntry>> Workspace::companies() const {
  auto rows = m_db->select(QStringLiteral(
      "SELECT COMPANY_CODE, COMPANY_NAME, TOTAL_STAFF FROM MCOMPANY ORDER BY COMPANY_CODE"));
  if (!rows) return rows.error();
  std::vector<CompanyEntry> out;
  for (const Row& r : *rows)
    out.push_back({r.text(u"COMPANY_CODE"), r.text(u"COMPANY_NAME"), r.integer(u"TOTAL_STAFF")});
  return out;
}

Status Workspace::addCompany(const QString& code, const QString& name) {
  if (!isValidCompanyCode(code)) return fail(invalidCompanyCodeMessage(code));
  // Looks for the code without regard to case, so that AB01 and ab01 cannot both be listed. A hit
  // in another spelling is refused below, and the same spelling becomes a rename.
  auto existing = m_db->selectOne(
      QStringLiteral("SELECT COMPANY_CODE FROM MCOMPANY WHERE UPPER(COMPANY_CODE) = :CODE"),
      {{QStringLiteral("CODE"), code.toUpper()}});
  if (!existing) return existing.error();
  if (*existing) {
    if ((*existing)->text(u"COMPANY_CODE") != code)
      return fail(QStringLiteral("The company %1 exists already as %2.")
                      .arg(code, (*existing)->text(u"COMPANY_CODE")));
    auto r = m_db->exec(
        QStringLiteral("UPDATE MCOMPANY SET COMPANY_NAME = :NAME WHERE COMPANY_CODE = :CODE"),
        {{QStringLiteral("NAME"), name.left(40)}, {QStringLiteral("CODE"), code}});
    if (!r) return r.error();
    return {};
  }
  return insertRow(*m_db, QStringLiteral("MCOMPANY"),
                   {{QStringLiteral("COMPANY_CODE"), code},
                    {QStringLiteral("COMPANY_NAME"), name},
                    {QStringLiteral("TOTAL_STAFF"), 0}});
}

Status Workspace::setTotalStaff(const QString& code, qint64 staff) {
  auto r =
      m_db->exec(QStringLiteral("UPDATE MCOMPANY SET TOTAL_STAFF = :N WHERE COMPANY_CODE = :CODE"),
                 {{QStringLiteral("N"), staff}, {QStringLiteral("CODE"), code}});
  if (!r) return r.error();
  return {};
}

namespace {

// The file starts as every SQLite database does; an empty or foreign file is damaged.
Status checkSqliteFile(const QString& file) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly))
    return fail(
        QStringLiteral("Cannot read the company database %1: %2").arg(file, f.errorString()));
  // The length of 16 is given because the signature ends in a zero byte, which a plain C string
  // would leave out. A file shorter than that reads short and so differs as well.
  static const QByteArray kHeader("SQLite format 3\0", 16);
  if (f.read(kHeader.size()) != kHeader)
    return fail(QStringLiteral("The company database %1 is damaged (%2). Restore it from a "
                               "backup; only init makes a company database.")
                    .arg(file, f.size() == 0 ? QStringLiteral("it is empty")
                                             : QStringLiteral("it is not a database")));
  return {};
}

}  // namespace

Result<std::unique_ptr<Database>> Workspace::openCompany(const QString& code, bool create) const {
  if (!isValidCompanyCode(code)) return fail(invalidCompanyCodeMessage(code));
  std::unique_ptr<Database> db;
  if (m_site.settings.remote()) {
    auto opened = Database::openPostgres(m_pg, companySchema(m_site.settings, code), create);
    if (!opened) return opened.error();
    db = std::move(*opened);
  } else {
    const QString file = m_site.companyDatabaseFile(code);
    const bool mayCreate = create && !m_site.settings.useDictionary();
    if (!QFileInfo::exists(file) && !mayCreate)
      return fail(QStringLiteral("The company database %1 does not exist.").arg(file));
    // SQLite takes an empty file for a new database: only a run that makes a company may.
    if (QFileInfo::exists(file) && !mayCreate) {
      if (Status s = checkSqliteFile(file); !s) return s.error();
    }
    // SQLite creates a file but not the directories above it. A run that may not create skips this
    // step, as its file was found above.
    if (mayCreate && !QDir().mkpath(m_site.companyDir(code)))
      return fail(
          QStringLiteral("Cannot create the company directory %1.").arg(m_site.companyDir(code)));
    auto opened = Database::openSqlite(file, mayCreate);
    if (!opened) return opened.error();
    db = std::move(*opened);
  }
  // Both engines, and old and new databases alike, pass through here, so a caller gets a
  // connection with current tables or an error.
  if (Status s = migrate(*db, Scope::Company); !s) return s.error();
  return db;
}

}  // namespace ye::data
