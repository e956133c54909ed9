// The settings file beside the program: where the companies are, and whether a company database
// may be made on demand.

#include "base/site.h"
#include "data/workspace.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ye;

namespace {

void writeFile(const QString& path, const QByteArray& content) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(content);
}

TEST(Site, TheSettingsFileMayMoveTheBaseDirectory) {
  QTemporaryDir program, elsewhere;
  // No settings file: the companies live beside the program.
  const Site bare = Site::forProgram(program.path());
  EXPECT_EQ(bare.baseDir, program.path() + u'/');
  EXPECT_TRUE(bare.settings.serverType.isEmpty());

  writeFile(program.filePath(QLatin1String(kSettingsFileName)),
            QStringLiteral("[PATH]\nDIR=%1\nDICTIONARY=yes\n[SETTING]\nSERVERTYPE=remote\n")
                .arg(elsewhere.path())
                .toUtf8());
  const Site moved = Site::forProgram(program.path());
  EXPECT_EQ(moved.baseDir, elsewhere.path() + u'/');
  EXPECT_EQ(moved.settingsFile, program.filePath(QLatin1String(kSettingsFileName)));
  EXPECT_EQ(moved.companyDatabaseFile(QStringLiteral("ACME")),
            elsewhere.path() + QStringLiteral("/COMPANY/ACME/ACME.sqlite"));
  EXPECT_TRUE(moved.settings.useDictionary());  // any case
  EXPECT_TRUE(moved.settings.remote());

  // What the program writes back it reads again, and other values survive.
  SiteSettings settings = moved.settings;
  settings.superUserHash = QStringLiteral("salt$hash");
  ASSERT_TRUE(settings.write(moved.settingsFile).ok());
  const SiteSettings again = SiteSettings::read(moved.settingsFile);
  EXPECT_EQ(again.dir, elsewhere.path());
  EXPECT_EQ(again.superUserHash, QStringLiteral("salt$hash"));
  EXPECT_TRUE(again.useDictionary());
}

TEST(Site, WithADictionaryACompanyIsOpenedButNeverMade) {
  QTemporaryDir base;
  writeFile(base.filePath(QLatin1String(kSettingsFileName)),
            QByteArrayLiteral("[PATH]\nDICTIONARY=YES\n"));
  const Site site = Site::forBase(base.path());
  auto ws = data::Workspace::open(site);
  ASSERT_TRUE(ws.ok()) << ws.message().toStdString();
  auto made = (*ws)->openCompany(QStringLiteral("NEWCO"), /*create=*/true);
  ASSERT_FALSE(made.ok());
  EXPECT_TRUE(made.message().contains(QStringLiteral("does not exist")))
      << made.message().toStdString();
  EXPECT_FALSE(QFile::exists(site.companyDatabaseFile(QStringLiteral("NEWCO"))));

  // Without the dictionary the same call makes the database.
  writeFile(base.filePath(QLatin1String(kSettingsFileName)), QByteArrayLiteral("[PATH]\n"));
  auto free = data::Workspace::open(Site::forBase(base.path()));
  ASSERT_TRUE(free.ok()) << free.message().toStdString();
  EXPECT_TRUE((*free)->openCompany(QStringLiteral("NEWCO"), true).ok());
  EXPECT_TRUE(QFile::exists(site.companyDatabaseFile(QStringLiteral("NEWCO"))));
}

}  // namespace
