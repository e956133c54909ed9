#pragma once
// Protects a generated document before it leaves the program: AES-256 encryption with the
// employee's password to open it, printing allowed (normal and full quality) and copying,
// changing, annotating, form filling, extraction for accessibility and assembly denied. The owner
// password is drawn afresh for every file, so nobody holds a key that lifts the restrictions.

#include "base/result.h"

#include <QByteArray>
#include <QString>

namespace ye::mail {

// An empty user password gives a document that opens without one but keeps the restrictions.
Result<QByteArray> protectPdf(const QByteArray& pdf, const QString& userPassword);

// A random text of `length` letters and digits from the system's random source.
QString randomSecret(int length);

}  // namespace ye::mail
