#pragma once
// The mail settings file beside the company list: what it adds to the profile for sending (the
// site's certificate authorities, plain text to a local relay, mailing unprotected forms) and
// the mailing window's own settings, read when the window opens and written back when it
// closes. A password is never written into it.

#include "base/result.h"

#include <QString>

namespace ye::mail {

inline constexpr const char* kMailSettingsFileName = "mpayslip.ini";
// The mailing window's free notes, in its TEMPDIR folder.
inline constexpr const char* kMailMemoFileName = "MPysMemo.txt";

struct MailSettings {
  QString caFile;            // [SMTP] CAFILE
  bool allowPlain = false;   // [SMTP] PLAIN=YES, for a relay on this machine only
  bool encryptedPdf = true;  // [PROFILE] ENCRYPTEDPDF; "NO" mails employees without a password

  // The window's keys of [PROFILE] and [IP] SMTP. A missing key reads as "N", and some of them
  // then take their default: TEMPDIR the system's temporary folder, ENCRYPTEDPDF "YES", NAME
  // the login user, EMAIL "NONE", DATAPATH empty.
  QString name, tempDir, email, dataPath, protocol, fileType, encryptedPdfText, pdfReader,
      seePassword, passRead, smtpServer;

  static MailSettings read(const QString& file, const QString& loginUser = {});
  // Writes the window's keys back, SEEPASSWORD and PASSREAD excepted; every other key of the
  // file is kept as it was.
  Status writeBack(const QString& file) const;
};

// Lets the site send in plain text to a relay on this machine ([SMTP] PLAIN=YES; no other server
// is ever sent to in plain text); a file that already says either way is left as it is.
Status allowLocalRelay(const QString& file);

// Where the window's notes are kept.
QString memoFile(const MailSettings& settings);

}  // namespace ye::mail
