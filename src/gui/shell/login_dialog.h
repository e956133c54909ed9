#pragma once
// The login dialog. "&Login" and every other way of closing it except "&Logout" run the same
// credential check; after three checked attempts the next closes it without a login.

#include "session/login.h"

#include <QDialog>

class QDateEdit;
class QLineEdit;
class QPushButton;

namespace ye::ui {

class LoginDialog : public QDialog {
  Q_OBJECT
 public:
  LoginDialog(Login& login, session::YearContext& context, QWidget* parent = nullptr);

  // The window's close button comes here: a login attempt, not a way out.
  void reject() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Escape leaves without a login, as "Logout" does.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void attempt(LoginPath path);
  void loggedIn();
  void logout();

  Login& m_login;
  session::YearContext& m_context;
  QLineEdit* m_id;
  QLineEdit* m_password;
  QDateEdit* m_printDate;
};

}  // namespace ye::ui
