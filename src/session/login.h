#pragma once
// The login: who the user is, which rights and employee restrictions are in force. One
// credential check serves every way of closing the dialog, every attempt counts towards the
// three allowed, and a stored password that is empty never matches.

#include "base/result.h"
#include "base/site.h"
#include "data/database.h"
#include "session/year_context.h"

namespace ye {

// How the user asked to log in: the "&Login" button or closing the dialog.
enum class LoginPath { Button, Close };

struct LoginOutcome {
  enum class Kind {
    LoggedIn,   // the values are ready in the login
    Rejected,   // stay in the dialog with the message
    Exhausted,  // the attempts are used up: close without a login
  };
  Kind kind = Kind::Rejected;
  QString message;
  bool focusPassword = false;  // else the ID
};

namespace login_messages {
inline const QString kInvalidPasswordButton = QStringLiteral("Invalid Pasword !");
inline const QString kInvalidPasswordClose = QStringLiteral("Invalid Password!");
inline const QString kInvalidIdButton = QStringLiteral("Invalid ID !");
inline const QString kInvalidIdClose = QStringLiteral("Unauthorized user");
inline const QString kNoMenuRight =
    QStringLiteral("Sorry, You do not have the access right to run the IRAS program!");
inline const QString kNoYearEndRight = QStringLiteral(
    "Sorry, you do not have access for IRAS application.\nThe application will "
    "terminated.");
}  // namespace login_messages

class Login {
 public:
  static constexpr int kMaxAttempts = 3;

  Login(const data::Database& company, const SiteSettings& settings, session::YearContext& context);

  // One attempt. On LoggedIn the context holds the user, rights, conditions and printer.
  LoginOutcome attempt(const QString& id, const QString& password, LoginPath path);
  int attempts() const { return m_attempts; }

  // The index of the user's own printer from PASS, or -1; the screens check it against the
  // printers installed.
  int requestedPrinter() const { return m_requestedPrinter; }
  // The site restriction message shown to the built-in users ("Query : ..."), if any.
  const QString& siteNotice() const { return m_siteNotice; }

 private:
  Result<LoginOutcome> check(const QString& id, const QString& password, LoginPath path);
  Status applySiteRestriction();

  const data::Database& m_db;
  const SiteSettings& m_settings;
  session::YearContext& m_context;
  int m_attempts = 0;
  int m_requestedPrinter = -1;
  QString m_siteNotice;
};

// The strict check after login: the built-in users pass; any other user needs a PASSTBL row
// for "PayHistory1" or "Processitem" with access granted.
Result<bool> hasYearEndRight(const data::Database& company, const session::YearContext& context);

// A CUSTOM setting, or the empty text.
Result<QString> customSetting(const data::Database& company, const QString& module,
                              const QString& parameter);

}  // namespace ye
