#pragma once
// The workspace connection, which holds the company list MCOMPANY, and the way to a company's
// own database on the engine the site uses.

#include "base/result.h"
#include "base/site.h"
#include "data/database.h"

#include <functional>
#include <memory>
#include <vector>

namespace ye::data {

struct CompanyEntry {
  QString code;
  QString name;
  qint64 totalStaff = 0;
};

// Supplies the server password when neither the environment nor the settings give one (a
// prompt in the screens or on a terminal). Returns an empty optional when the user declines.
using PasswordSource = std::function<std::optional<QString>()>;

class Workspace {
 public:
  // Opens the company list of the site, creating its table when missing.
  static Result<std::unique_ptr<Workspace>> open(const Site& site,
                                                 const PasswordSource& askPassword = {});

  const Site& site() const { return m_site; }
  Database& db() { return *m_db; }

  Result<std::vector<CompanyEntry>> companies() const;
  // Adds the company to the list, or renames it when it is there already.
  Status addCompany(const QString& code, const QString& name);
  Status setTotalStaff(const QString& code, qint64 staff);

  // Opens the company's database and brings its tables up to date. With `create` a missing
  // database is made; a site that works through dictionaries never creates one.
  Result<std::unique_ptr<Database>> openCompany(const QString& code, bool create = false) const;

 private:
  Workspace(Site site, PgSettings pg, std::unique_ptr<Database> db)
      : m_site(std::move(site)), m_pg(std::move(pg)), m_db(std::move(db)) {}
  Site m_site;
  PgSettings m_pg;
  std::unique_ptr<Database> m_db;
};

// The server settings of a site with the password from YEAREND_PG_PASSWORD, else the source.
Result<PgSettings> serverSettings(const SiteSettings& settings, const PasswordSource& ask);

// The schema that holds one company on the server.
QString companySchema(const SiteSettings& settings, const QString& code);

}  // namespace ye::data
