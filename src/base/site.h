#pragma once
// The site: where the program is, which base directory holds the company list, and what the
// settings file "ZOREL.ini" says about the database engine.

#include "base/result.h"

#include <QFileDevice>
#include <QString>

namespace ye {

inline constexpr const char* kSettingsFileName = "ZOREL.ini";

// Values of the settings file. A missing file or key reads as empty.
struct SiteSettings {
  QString dictionary;  // [PATH] DICTIONARY: "YES" opens companies only through an existing file
  QString dir;         // [PATH] DIR: the base directory, when not empty
  QString serverType;  // [SETTING] SERVERTYPE: "REMOTE" puts every database on the server
  // [POSTGRES]: where the server is. The password is never stored here.
  QString pgHost;
  int pgPort = 5432;
  QString pgDatabase;
  QString pgUser;
  QString pgWorkspaceSchema;  // schema of the company list, "workspace" when empty
  QString pgCompanyPrefix;    // company schemas are this + the code, "company_" when empty
  // [SECURITY] SUPERMAS: salted hash of the super-user's password; without it the super-user
  // cannot log in. Set with `yearend-cli set-supermas-password`.
  QString superUserHash;

  bool remote() const {
    return serverType.trimmed().compare(QLatin1String("REMOTE"), Qt::CaseInsensitive) == 0;
  }
  bool useDictionary() const { return dictionary.trimmed().toUpper() == QLatin1String("YES"); }

  static SiteSettings read(const QString& file);
  Status write(const QString& file) const;
};

struct Site {
  QString programDir;  // with a trailing slash
  QString baseDir;     // with a trailing slash
  QString settingsFile;
  SiteSettings settings;

  // The site of a base directory given on the command line: its own settings file.
  static Site forBase(const QString& baseDir);
  // The site of the program: the settings file beside it, whose DIR may move the base.
  static Site forProgram(const QString& programDir);

  QString companyDir(const QString& code) const;
  QString companyDatabaseFile(const QString& code) const;
  QString workspaceDatabaseFile() const;
};

// A company code names a directory and a database schema: letters, digits, '_' and '-', at most
// eight characters.
bool isValidCompanyCode(const QString& code);

// The files a site's users share (company databases, the settings file): read and written by
// their owner and group, nobody else.
inline constexpr QFileDevice::Permissions kSharedFilePermissions =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
    QFileDevice::WriteGroup;
// ".." is not a valid company code (letters, digits, _ and -, at most 8).
QString invalidCompanyCodeMessage(const QString& code);

}  // namespace ye
