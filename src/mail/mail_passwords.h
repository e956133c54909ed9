#pragma once
// The employees' mail passwords (EMPLOYEE.E_PASS), with which each one's documents open:
// drawn for everybody at once, or viewed and typed one by one in the password list.

#include "base/result.h"
#include "data/database.h"
#include "session/year_context.h"

#include <QDate>
#include <QString>

#include <vector>

namespace ye::mail {

namespace password_messages {
inline const QString kGenerateQuestion =
    QStringLiteral("It will overwrites all the passwords, Continue?");
inline const QString kListTitle = QStringLiteral("Change Password");
}  // namespace password_messages

// Eight digits from the system's random source, a draw below 10 000 000 padded with zeros.
QString drawMailPassword();

// A new password for every employee of the company (not only the listed ones), in one
// transaction; returns how many were given one.
Result<qint64> generateMailPasswords(data::Database& db);

struct PasswordEntry {
  QString empNo, name, password;
};

// The password list: the employees of the mailing list (`empNos`) by name, leaving out those
// whose termination date lies in a month before today's.
Result<std::vector<PasswordEntry>> passwordList(const data::Database& db, const QStringList& empNos,
                                                const QDate& today);

// Sets one employee's password (at most 16 characters).
Status setMailPassword(data::Database& db, const QString& empNo, const QString& password);

}  // namespace ye::mail
