/*
 * Reads and writes the settings file and derives the site's paths from it. Both Site factories fix
 * the settings file's path first, then read it; only forProgram() lets the DIR setting move the
 * base directory. The path methods append to baseDir without adding a slash, so they rely on
 * withSlash() having ended it with one.
 */
#include "base/site.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>

namespace ye {

namespace {

QString withSlash(QString dir) {
  // cleanPath() drops a trailing slash except on the root "/", hence the test before one is added.
  // A relative path is taken from the current working directory.
  dir = QDir::cleanPath(QDir(dir).absolutePath());
  if (!dir.endsWith(QLatin1Char('/'))) dir += QLatin1Char('/');
  return dir;
}

}  // namespace

SiteSettings SiteSettings::read(const QString& file) {
  SiteSettings s;
  // The defaults stand when there is no file, port 5432 among them.
  if (!QFileInfo::exists(file)) return s;
  QSettings ini(file, QSettings::IniFormat);
  s.dictionary = ini.value(QStringLiteral("PATH/DICTIONARY")).toString();
  s.dir = ini.value(QStringLiteral("PATH/DIR")).toString();
  s.serverType = ini.value(QStringLiteral("SETTING/SERVERTYPE")).toString();
  s.pgHost = ini.value(QStringLiteral("POSTGRES/HOST")).toString();
  bool ok = false;
  const int port = ini.value(QStringLiteral("POSTGRES/PORT")).toInt(&ok);
  // A port that is missing, not a number or not positive leaves the default.
  if (ok && port > 0) s.pgPort = port;
  s.pgDatabase = ini.value(QStringLiteral("POSTGRES/DATABASE")).toString();
  s.pgUser = ini.value(QStringLiteral("POSTGRES/USER")).toString();
  s.pgWorkspaceSchema = ini.value(QStringLiteral("POSTGRES/WORKSPACE_SCHEMA")).toString();
  s.pgCompanyPrefix = ini.value(QStringLiteral("POSTGRES/COMPANY_SCHEMA_PREFIX")).toString();
  s.superUserHash = ini.value(QStringLiteral("SECURITY/SUPERMAS")).toString();
  return s;
}

Status SiteSettings::write(const QString& file) const {
  QSettings ini(file, QSettings::IniFormat);
  ini.setValue(QStringLiteral("PATH/DICTIONARY"), dictionary);
  ini.setValue(QStringLiteral("PATH/DIR"), dir);
  ini.setValue(QStringLiteral("SETTING/SERVERTYPE"), serverType);
  // Without a host or database the section is not touched: keys already in the file keep their
  // values.
  if (!pgHost.isEmpty() || !pgDatabase.isEmpty()) {
    ini.setValue(QStringLiteral("POSTGRES/HOST"), pgHost);
    ini.setValue(QStringLiteral("POSTGRES/PORT"), pgPort);
    ini.setValue(QStringLiteral("POSTGRES/DATABASE"), pgDatabase);
    ini.setValue(QStringLiteral("POSTGRES/USER"), pgUser);
    ini.setValue(QStringLiteral("POSTGRES/WORKSPACE_SCHEMA"), pgWorkspaceSchema);
    ini.setValue(QStringLiteral("POSTGRES/COMPANY_SCHEMA_PREFIX"), pgCompanyPrefix);
  }
  // An empty hash does not erase a stored one.
  if (!superUserHash.isEmpty()) ini.setValue(QStringLiteral("SECURITY/SUPERMAS"), superUserHash);
  // QSettings delays its writing; syncing now makes status() tell whether the file was really
  // written.
  ini.sync();
  if (ini.status() != QSettings::NoError)
    return fail(QStringLiteral("Cannot write the settings file %1.").arg(file));
  // It holds the super-user's hash and the server's account: the site's users only.
  QFile::setPermissions(file, kSharedFilePermissions);
  return {};
}

Site Site::forBase(const QString& baseDir) {
  Site site;
  site.baseDir = withSlash(baseDir);
  site.programDir = site.baseDir;
  site.settingsFile = site.baseDir + QLatin1String(kSettingsFileName);
  site.settings = SiteSettings::read(site.settingsFile);
  return site;
}

Site Site::forProgram(const QString& programDir) {
  Site site;
  site.programDir = withSlash(programDir);
  site.settingsFile = site.programDir + QLatin1String(kSettingsFileName);
  site.settings = SiteSettings::read(site.settingsFile);
  // A blank DIR means that the program's directory is also the base.
  site.baseDir = site.settings.dir.trimmed().isEmpty() ? site.programDir
                                                       : withSlash(site.settings.dir.trimmed());
  return site;
}

// Code "AB1" under base "/data/" gives "/data/COMPANY/AB1". The code is trimmed but not validated
// here.
QString Site::companyDir(const QString& code) const {
  return baseDir + QStringLiteral("COMPANY/") + code.trimmed();
}

QString Site::companyDatabaseFile(const QString& code) const {
  return companyDir(code) + QLatin1Char('/') + code.trimmed() + QStringLiteral(".sqlite");
}

QString Site::workspaceDatabaseFile() const { return baseDir + QStringLiteral("mcompany.sqlite"); }

// Surrounding blanks make a code invalid here, although the path methods trim them; "AB_1" passes,
// nine letters do not.
bool isValidCompanyCode(const QString& code) {
  static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_-]{1,8}$"));
  return re.match(code).hasMatch();
}

QString invalidCompanyCodeMessage(const QString& code) {
  return QStringLiteral("\"%1\" is not a valid company code (letters, digits, _ and -, at most 8).")
      .arg(code);
}

}  // namespace ye
