#pragma once
// The mail servers' passwords: kept in the desktop keychain under the company's name, never in
// the profile, a settings file, a log or a message. Without a keychain the program asks once per
// run and keeps the answer in memory only.

#include "base/result.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace ye::mail {

enum class SecretKind { Smtp, LotusNotes };

class SecretStore {
 public:
  virtual ~SecretStore() = default;
  // The stored secret, none when nothing is stored; an error when there is no keychain.
  virtual Result<std::optional<QString>> read(const QString& key) = 0;
  virtual Status write(const QString& key, const QString& secret) = 0;
  virtual Status remove(const QString& key) = 0;
};

// The desktop keychain (the Secret Service, KWallet, the platform's own store). Needs a running
// Qt event dispatcher on the calling thread's application.
std::unique_ptr<SecretStore> desktopKeychain();

// The secrets kept in memory for this run of the program only: where there is no keychain the
// program asks once and remembers the answer here.
SecretStore& runSecrets();

// The key of a company's server password.
QString secretKey(const QString& companyCode, SecretKind kind);

// Where a run's password comes from, in this order: the one given (the command line's
// environment), the keychain, what the payroll program left in the profile, then one question
// (none when `ask` is empty or gets no answer). Asked at most once per resolver.
class PasswordResolver {
 public:
  PasswordResolver(SecretStore* store, QString key, QString stored,
                   std::function<std::optional<QString>()> ask, QString given = {})
      : m_store(store),
        m_key(std::move(key)),
        m_stored(std::move(stored)),
        m_ask(std::move(ask)),
        m_given(std::move(given)) {}
  std::optional<QString> password();

 private:
  SecretStore* m_store;
  QString m_key, m_stored;
  std::function<std::optional<QString>()> m_ask;
  QString m_given;
  std::optional<QString> m_answer;
  bool m_resolved = false;
};

}  // namespace ye::mail
