/*
 * Builds the login form and turns each way of leaving it into either a credential check or a plain
 * exit. The Login button and the window's close both end in attempt(), which hands the typed
 * values to the Login object and acts on the outcome; logout() skips the check. The print date,
 * and after a successful login the printer, are written to the YearContext passed in by reference,
 * so they outlive the dialog.
 */
#include "gui/shell/login_dialog.h"

#include "gui/widgets/messages.h"

#include <QDateEdit>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace ye::ui {

LoginDialog::LoginDialog(Login& login, session::YearContext& context, QWidget* parent)
    : QDialog(parent), m_login(login), m_context(context) {
  setObjectName(QStringLiteral("LoginDialog"));
  setWindowTitle(QStringLiteral("Login Dialog"));
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;

  m_id = new QLineEdit(QStringLiteral("MASTER"), this);
  m_id->setObjectName(QStringLiteral("IdEdit"));
  m_id->setMaxLength(12);
  form->addRow(QStringLiteral("ID :"), m_id);

  m_password = new QLineEdit(this);
  m_password->setObjectName(QStringLiteral("PasswordEdit"));
  m_password->setEchoMode(QLineEdit::Password);
  // Nothing of the password leaves the field: no menu, no drag.
  m_password->setContextMenuPolicy(Qt::NoContextMenu);
  m_password->setDragEnabled(false);
  form->addRow(QStringLiteral("Password : "), m_password);

  m_printDate = new QDateEdit(QDate::currentDate(), this);
  m_printDate->setObjectName(QStringLiteral("PrintDateEdit"));
  m_printDate->setCalendarPopup(true);
  m_printDate->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
  form->addRow(QStringLiteral("Print Date :"), m_printDate);
  layout->addLayout(form);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  auto* loginButton = new QPushButton(QStringLiteral("&Login"), this);
  loginButton->setObjectName(QStringLiteral("LoginButton"));
  // Enter in a field presses Login. With auto-default off, Logout does not take over that role
  // when it gets the focus.
  loginButton->setDefault(true);
  auto* logoutButton = new QPushButton(QStringLiteral("L&ogout"), this);
  logoutButton->setObjectName(QStringLiteral("LogoutButton"));
  logoutButton->setAutoDefault(false);
  buttons->addWidget(loginButton);
  buttons->addWidget(logoutButton);
  layout->addLayout(buttons);

  connect(loginButton, &QPushButton::clicked, this, [this] { attempt(LoginPath::Button); });
  connect(logoutButton, &QPushButton::clicked, this, &LoginDialog::logout);
  m_id->installEventFilter(this);
  m_password->installEventFilter(this);
  // The ID is filled in already, so typing starts at the password.
  m_password->setFocus();
}

bool LoginDialog::eventFilter(QObject* watched, QEvent* event) {
  // A click into the ID or the password selects the whole text, after the field has placed
  // its cursor.
  if (event->type() == QEvent::MouseButtonRelease) {
    // The field is also the timer's context: if it is destroyed first, the call is dropped.
    if (auto* edit = qobject_cast<QLineEdit*>(watched))
      QTimer::singleShot(0, edit, [edit] { edit->selectAll(); });
  }
  return QDialog::eventFilter(watched, event);
}

void LoginDialog::reject() { attempt(LoginPath::Close); }

// Names the base class on purpose: a plain reject() would run the override above and attempt a
// login.
void LoginDialog::logout() { QDialog::reject(); }

void LoginDialog::keyPressEvent(QKeyEvent* event) {
  // Escape leaves as "Logout" does; the window's close button stays a login attempt.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    // QDialog's own handling of Escape calls reject(), which here would check the credentials.
    logout();
    return;
  }
  QDialog::keyPressEvent(event);
}

void LoginDialog::attempt(LoginPath path) {
  // Stored before the check, so a rejected attempt also leaves its date in the context.
  m_context.printDate = m_printDate->date();
  const LoginOutcome outcome = m_login.attempt(m_id->text(), m_password->text(), path);
  switch (outcome.kind) {
    case LoginOutcome::Kind::LoggedIn:
      loggedIn();
      QDialog::accept();
      return;
    case LoginOutcome::Kind::Exhausted:
      m_password->clear();
      // The base version again, since the override would start another attempt from inside this
      // one.
      QDialog::reject();
      return;
    case LoginOutcome::Kind::Rejected:
      m_password->clear();
      warn(this, outcome.message);
      if (outcome.focusPassword) {
        m_password->setFocus();
      } else {
        m_id->setFocus();
        m_id->selectAll();
      }
      return;
  }
}

void LoginDialog::loggedIn() {
  m_password->clear();
  const int requested = m_login.requestedPrinter();
  // An index outside the installed printers becomes -1: with 3 printers, 2 is kept and 3 turns
  // into -1.
  m_context.printerIndex =
      requested >= 0 && requested < QPrinterInfo::availablePrinters().size() ? requested : -1;
  if (!m_login.siteNotice().isEmpty()) inform(this, m_login.siteNotice());
}

}  // namespace ye::ui
