/*
 * Turns a password into a storable text and checks a password against such a text. hashPassword()
 * joins scheme, iteration count, salt and hash with "$", a character Base64 does not use, so
 * verifyPassword() can split them again. The check repeats the derivation with the stored count
 * and salt, so texts made with another count still verify.
 */
#include "base/secrets.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QStringList>

namespace ye {

namespace {

QByteArray pbkdf2(const QByteArray& password, const QByteArray& salt, int iterations, int length) {
  QByteArray out;
  QMessageAuthenticationCode mac(QCryptographicHash::Sha256, password);
  // Blocks count from 1 and give 32 bytes each; a length of 40 takes two blocks and cuts 64 bytes
  // to 40.
  for (quint32 block = 1; out.size() < length; ++block) {
    QByteArray counter(4, '\0');
    counter[0] = static_cast<char>((block >> 24) & 0xff);
    counter[1] = static_cast<char>((block >> 16) & 0xff);
    counter[2] = static_cast<char>((block >> 8) & 0xff);
    counter[3] = static_cast<char>(block & 0xff);
    mac.reset();
    mac.addData(salt);
    mac.addData(counter);
    QByteArray u = mac.result();
    QByteArray t = u;
    // The first round is already in t, so 60000 iterations run this loop 59999 times.
    for (int i = 1; i < iterations; ++i) {
      mac.reset();
      mac.addData(u);
      u = mac.result();
      for (qsizetype j = 0; j < t.size(); ++j) t[j] = static_cast<char>(t[j] ^ u[j]);
    }
    out += t;
  }
  return out.left(length);
}

bool constantTimeEqual(const QByteArray& a, const QByteArray& b) {
  if (a.size() != b.size()) return false;
  // Differences are gathered over the whole length, so the time taken does not show where the
  // first one lies.
  unsigned char diff = 0;
  for (qsizetype i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

}  // namespace

QString hashPassword(const QString& password, int iterations) {
  QByteArray salt(16, '\0');
  // A fresh salt gives equal passwords different texts.
  for (auto& c : salt) c = static_cast<char>(QRandomGenerator::system()->bounded(256));
  const QByteArray hash = pbkdf2(password.toUtf8(), salt, iterations, 32);
  return QStringLiteral("pbkdf2-sha256$%1$%2$%3")
      .arg(iterations)
      .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(hash.toBase64()));
}

bool verifyPassword(const QString& password, const QString& encoded) {
  const QStringList parts = encoded.trimmed().split(QLatin1Char('$'));
  if (parts.size() != 4 || parts[0] != QLatin1String("pbkdf2-sha256")) return false;
  bool ok = false;
  const int iterations = parts[1].toInt(&ok);
  // The upper bound limits how long a damaged count can keep the check running.
  if (!ok || iterations < 1 || iterations > 10'000'000) return false;
  const QByteArray salt = QByteArray::fromBase64(parts[2].toLatin1());
  const QByteArray expected = QByteArray::fromBase64(parts[3].toLatin1());
  if (salt.isEmpty() || expected.isEmpty()) return false;
  // The derived length follows the stored hash, because unequal sizes would compare as different.
  return constantTimeEqual(
      pbkdf2(password.toUtf8(), salt, iterations, static_cast<int>(expected.size())), expected);
}

}  // namespace ye
