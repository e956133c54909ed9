#pragma once
// The mail profile: the one EMAILPROFILE row (channel, server, sender, subjects, bodies). The
// passwords of the servers are never kept in the row by this program: they live in the desktop
// keychain (see mail_secrets.h); one the payroll program left in PWD is still read.

#include "base/result.h"
#include "data/database.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace ye::mail {

namespace profile_messages {
inline const QString kOnlyOne =
    QStringLiteral("System only allow one User Profile for administrator.");
inline const QString kDeleteQuestion = QStringLiteral("Are you sure want to delete this record ?");
inline const QString kUnsaved =
    QStringLiteral("Data has not saved yet. System will save your last transaction.");
inline const QString kSaveFailed =
    QStringLiteral("System could not saved transaction, Error found. ");
inline const QString kNoProfile = QStringLiteral("Please define user profile.");
inline const QString kNoUserId = QStringLiteral("Please define USER ID in user profile.");
inline const QString kNoUserName = QStringLiteral("Please define USER NAME in user profile.");
inline const QString kNoIp = QStringLiteral("Please define IP in user profile.");
inline const QString kNoEmail = QStringLiteral("Please define EMAIL ACCOUNT in user profile.");
inline const QString kNoDataPath = QStringLiteral("Please define DATA PATH in user profile.");
}  // namespace profile_messages

// PROTOCAL.
enum class Channel { Exchange, LotusNotes, Smtp };
Channel channelOf(const QString& protocal);
QString protocalOf(Channel channel);

// The placeholders offered in the editor's "List of Function".
QStringList placeholderList();

struct MailProfile {
  QString userId, ip, name, email, dataPath, protocal = QStringLiteral("2"), fileType, passRead;
  QString desc1, desc2, desc3, memo, memo2, memo3;
  QString loginRequired = QStringLiteral("FALSE");
  QString lotusServer, lotusUser, lotusFile, clientEmail, tempFolder;
  // What the payroll program may have left in PWD / LOTUS_PASSWORD: used when no other password
  // is given, never shown and never written back.
  QString storedPassword, storedLotusPassword;

  Channel channel() const { return channelOf(protocal); }
  bool loginNeeded() const { return loginRequired.trimmed().toUpper() == QLatin1String("TRUE"); }
};

// The first EMAILPROFILE row, or none.
Result<std::optional<MailProfile>> loadProfile(const data::Database& db);

// Stores the profile: updates the row, or adds it when the table is empty. PWD and
// LOTUS_PASSWORD are left as they are.
Status saveProfile(data::Database& db, const MailProfile& profile);
// Adds the one row ("&New"): refused with kOnlyOne when there is one already.
Status addProfile(data::Database& db, const MailProfile& profile);
Status deleteProfile(data::Database& db);

// The fields the command line and the editor set by column name, secrets excluded.
QStringList profileFields();
// A copy with one field changed; an unknown field, or a secret, is refused.
Result<MailProfile> withField(const MailProfile& profile, const QString& field,
                              const QString& value);
// The value of a field by column name (empty for an unknown one).
QString fieldValue(const MailProfile& profile, const QString& field);

// The checks before any run: the profile and its server, sender and folder fields.
Status checkForSending(const std::optional<MailProfile>& profile);

}  // namespace ye::mail
