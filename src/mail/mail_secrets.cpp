#include "mail/mail_secrets.h"

#include <qt6keychain/keychain.h>
#include <QEventLoop>
#include <QHash>
#include <QMutex>
#include <QTimer>

namespace ye::mail {

namespace {

const QString kService = QStringLiteral("yearend");

// Runs a keychain job to its end; a keychain that does not answer within the time is taken as
// none.
bool finish(QKeychain::Job& job) {
  QEventLoop loop;
  bool done = false;
  QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
    done = true;
    loop.quit();
  });
  QTimer::singleShot(10000, &loop, &QEventLoop::quit);
  job.start();
  if (!done) loop.exec();
  return done;
}

class Keychain : public SecretStore {
 public:
  Result<std::optional<QString>> read(const QString& key) override {
    QKeychain::ReadPasswordJob job(kService);
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    job.setKey(key);
    if (!finish(job)) return fail(QStringLiteral("The keychain did not answer."));
    if (job.error() == QKeychain::EntryNotFound) return std::optional<QString>();
    if (job.error() != QKeychain::NoError)
      return fail(QStringLiteral("The keychain is not available: %1").arg(job.errorString()));
    return std::optional<QString>(job.textData());
  }
  Status write(const QString& key, const QString& secret) override {
    QKeychain::WritePasswordJob job(kService);
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    job.setKey(key);
    job.setTextData(secret);
    if (!finish(job)) return fail(QStringLiteral("The keychain did not answer."));
    if (job.error() != QKeychain::NoError)
      return fail(QStringLiteral("The keychain is not available: %1").arg(job.errorString()));
    return {};
  }
  Status remove(const QString& key) override {
    QKeychain::DeletePasswordJob job(kService);
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    job.setKey(key);
    if (!finish(job)) return fail(QStringLiteral("The keychain did not answer."));
    if (job.error() != QKeychain::NoError && job.error() != QKeychain::EntryNotFound)
      return fail(QStringLiteral("The keychain is not available: %1").arg(job.errorString()));
    return {};
  }
};

class MemorySecrets : public SecretStore {
 public:
  Result<std::optional<QString>> read(const QString& key) override {
    QMutexLocker lock(&m_mutex);
    auto it = m_secrets.constFind(key);
    return it == m_secrets.cend() ? std::optional<QString>() : std::optional<QString>(*it);
  }
  Status write(const QString& key, const QString& secret) override {
    QMutexLocker lock(&m_mutex);
    m_secrets.insert(key, secret);
    return {};
  }
  Status remove(const QString& key) override {
    QMutexLocker lock(&m_mutex);
    m_secrets.remove(key);
    return {};
  }

 private:
  QMutex m_mutex;
  QHash<QString, QString> m_secrets;
};

}  // namespace

SecretStore& runSecrets() {
  static MemorySecrets secrets;
  return secrets;
}

std::unique_ptr<SecretStore> desktopKeychain() { return std::make_unique<Keychain>(); }

QString secretKey(const QString& companyCode, SecretKind kind) {
  return QStringLiteral("%1/%2").arg(
      companyCode.trimmed().toUpper(),
      kind == SecretKind::Smtp ? QStringLiteral("smtp") : QStringLiteral("notes"));
}

std::optional<QString> PasswordResolver::password() {
  if (m_resolved) return m_answer;
  m_resolved = true;
  if (!m_given.isEmpty()) return m_answer = m_given;
  if (m_store) {
    auto kept = m_store->read(m_key);
    if (kept && *kept) return m_answer = **kept;
  }
  if (!m_stored.isEmpty()) return m_answer = m_stored;
  if (m_ask) m_answer = m_ask();
  return m_answer;
}

}  // namespace ye::mail
