/*
 * Loads the mail settings from an INI file into a plain struct and stores part of them back.
 * Reading puts a marker in place of an absent key and then swaps the marker for a default where
 * the key has one. Each function that writes opens the file itself, flushes it and turns a
 * QSettings error into a failed Status.
 */
#include "mail/mail_settings.h"

#include <QDir>
#include <QSettings>

namespace ye::mail {

namespace {

const QString kMissing = QStringLiteral("N");

// Only an absent key gives the marker. A key that is present without text gives an empty string,
// which defaulted() keeps.
QString keyOr(const QSettings& ini, const char* key) {
  const QVariant v = ini.value(QLatin1String(key));
  return v.isValid() ? v.toString() : kMissing;
}

QString defaulted(const QString& value, const QString& fallback) {
  return value == kMissing ? fallback : value;
}

}  // namespace

MailSettings MailSettings::read(const QString& file, const QString& loginUser) {
  MailSettings out;
  QSettings ini(file, QSettings::IniFormat);
  out.caFile = ini.value(QStringLiteral("SMTP/CAFILE")).toString().trimmed();
  // An absent key gives an empty text here, so plain text stays off unless the file says YES.
  out.allowPlain = ini.value(QStringLiteral("SMTP/PLAIN")).toString().trimmed().toUpper() ==
                   QLatin1String("YES");
  out.name = defaulted(keyOr(ini, "PROFILE/NAME"), loginUser);
  out.tempDir = defaulted(keyOr(ini, "PROFILE/TEMPDIR"), QDir::tempPath());
  out.email = defaulted(keyOr(ini, "PROFILE/EMAIL"), QStringLiteral("NONE"));
  out.dataPath = defaulted(keyOr(ini, "PROFILE/DATAPATH"), QString());
  out.protocol = keyOr(ini, "PROFILE/PROTOCOL");
  out.fileType = keyOr(ini, "PROFILE/FILETYPE");
  out.encryptedPdfText = defaulted(keyOr(ini, "PROFILE/ENCRYPTEDPDF"), QStringLiteral("YES"));
  out.pdfReader = keyOr(ini, "PROFILE/PDFReader");
  out.seePassword = keyOr(ini, "PROFILE/SEEPASSWORD");
  out.passRead = keyOr(ini, "PROFILE/PASSREAD");
  out.smtpServer = keyOr(ini, "IP/SMTP");
  // Only NO turns encryption off, whatever its case and the blanks around it; an absent key has
  // already become YES above.
  out.encryptedPdf = out.encryptedPdfText.trimmed().toUpper() != QLatin1String("NO");
  return out;
}

Status MailSettings::writeBack(const QString& file) const {
  QSettings ini(file, QSettings::IniFormat);
  // PWD is left out on purpose: the server's password lives in the keychain.
  const std::pair<const char*, const QString*> keys[] = {
      {"PROFILE/NAME", &name},
      {"PROFILE/TEMPDIR", &tempDir},
      {"PROFILE/EMAIL", &email},
      {"PROFILE/DATAPATH", &dataPath},
      {"PROFILE/PROTOCOL", &protocol},
      {"PROFILE/FILETYPE", &fileType},
      {"PROFILE/ENCRYPTEDPDF", &encryptedPdfText},
      {"PROFILE/PDFReader", &pdfReader},
      {"IP/SMTP", &smtpServer}};
  for (const auto& [key, value] : keys) ini.setValue(QLatin1String(key), *value);
  // setValue() changes the values in memory, and sync() writes them out, so a write error shows in
  // status() only after it.
  ini.sync();
  if (ini.status() != QSettings::NoError)
    return fail(QStringLiteral("The mail settings could not be written to %1.").arg(file));
  return {};
}

Status allowLocalRelay(const QString& file) {
  QSettings ini(file, QSettings::IniFormat);
  // The presence of the key decides, not its value: a file with PLAIN=NO keeps its NO.
  if (ini.contains(QStringLiteral("SMTP/PLAIN"))) return {};
  ini.setValue(QStringLiteral("SMTP/PLAIN"), QStringLiteral("YES"));
  ini.sync();
  if (ini.status() != QSettings::NoError)
    return fail(QStringLiteral("The mail settings could not be written to %1.").arg(file));
  return {};
}

QString memoFile(const MailSettings& settings) {
  return QDir(settings.tempDir).filePath(QLatin1String(kMailMemoFileName));
}

}  // namespace ye::mail
