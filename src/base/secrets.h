#pragma once
// Passwords the program itself checks are kept as salted hashes (PBKDF2-HMAC-SHA256), never as
// text: "pbkdf2-sha256$<iterations>$<salt base64>$<hash base64>".

#include <QString>

namespace ye {

QString hashPassword(const QString& password, int iterations = 60000);
bool verifyPassword(const QString& password, const QString& encoded);

}  // namespace ye
