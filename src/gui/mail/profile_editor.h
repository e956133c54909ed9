#pragma once
// The mail profile editor, "Zorel Software : User Profile ": the one EMAILPROFILE row on the page
// "Entry Setup", the placeholders the bodies may use and the three bodies on their tabs. The
// server passwords typed here go to the desktop keychain, never into the row; the boxes never
// show a stored one.

#include "data/database.h"
#include "mail/mail_profile.h"
#include "session/year_context.h"

#include <QDialog>

#include <map>
#include <optional>

class QAction;
class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QWidget;

namespace ye::ui {

namespace profile_editor_text {
inline const QString kTitle = QStringLiteral("Zorel Software : User Profile ");
inline const QString kHeading = QStringLiteral("USER PROFILE");
}  // namespace profile_editor_text

// The company's mail profile, or none when there is none or it cannot be read; a read error is
// shown over `parent`.
std::optional<mail::MailProfile> loadProfileOrSay(const data::Database& db, QWidget* parent);

class ProfileEditor : public QDialog {
  Q_OBJECT
 public:
  ProfileEditor(data::Database& db, const session::YearContext& context, QWidget* parent = nullptr);

  bool editing() const { return m_editing; }
  // "&New", "&Edit", "&Save", "&Cancel", "&Delete".
  void newProfile();
  void edit();
  bool save();
  void cancel();
  void remove();
  // The grid's pop-up "Delete Record": deletes the row without asking.
  void deleteRecord();

  // Closing with unsaved changes saves them; a failed save keeps the window open.
  void reject() override;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void load();
  void showProfile(const mail::MailProfile& p);
  mail::MailProfile fromBoxes() const;
  void setEditing(bool editing);
  void loginToggled(bool on);
  bool closeNow();

  data::Database& m_db;
  const session::YearContext& m_context;
  std::optional<mail::MailProfile> m_profile;
  std::map<QString, QLineEdit*> m_lines;  // by column
  QLineEdit *m_password, *m_lotusPassword;
  QButtonGroup* m_protocal;
  QCheckBox* m_login;
  QPlainTextEdit *m_memo, *m_memo2, *m_memo3;
  QPushButton *m_new, *m_edit, *m_save, *m_cancel, *m_delete, *m_browse;
  QWidget* m_functions;
  QTableWidget* m_grid;
  QAction* m_deleteRecord;
  bool m_editing = false;
  bool m_adding = false;
  bool m_loading = false;
  bool m_viewOnly = false;
};

}  // namespace ye::ui
