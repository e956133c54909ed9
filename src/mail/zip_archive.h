#pragma once
// A deflate zip archive of files, every entry encrypted with AES-256 under one password.

#include "base/result.h"

#include <QString>
#include <QStringList>

namespace ye::mail {

// Writes `archive` holding each file under its own name; refuses an empty password.
Status writeEncryptedZip(const QString& archive, const QStringList& files, const QString& password);

}  // namespace ye::mail
