#pragma once
// "Change Password": the mail passwords of the employees of the mailing list (those who left
// before this month are not shown), edited in place and stored when the list closes.

#include "data/database.h"
#include "mail/mail_passwords.h"
#include "session/year_context.h"

#include <QDate>
#include <QDialog>
#include <QStringList>

class QTableWidget;

namespace ye::ui {

class PasswordList : public QDialog {
  Q_OBJECT
 public:
  PasswordList(data::Database& db, const session::YearContext& context, const QStringList& listed,
               const QDate& today, QWidget* parent = nullptr);
  // Stores the passwords changed; false (and the list stays) when one was refused.
  bool store();

  // Closing stores what was typed.
  void reject() override;

 private:
  data::Database& m_db;
  std::vector<mail::PasswordEntry> m_entries;
  QTableWidget* m_grid;
  bool m_viewOnly = false;
};

}  // namespace ye::ui
