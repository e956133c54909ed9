#pragma once
// TForm1, "Zorel Software : Mail E - IRAS": the employees with documents of the year, ticked for
// mailing; the document, password and archive runs through the profile's channel; the preview,
// the password list, the password generation and the profile editor. A run goes on a worker
// thread with its own connection; the window stays usable after it, the employees not mailed
// still ticked for another try.

#include "data/database.h"
#include "mail/mail_profile.h"
#include "mail/mail_run.h"
#include "mail/transport.h"
#include "query/condition.h"
#include "session/year_context.h"

#include <QDialog>

#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QTabWidget;
class QTableWidget;

namespace ye::ui {

namespace mail_window_text {
inline const QString kTitle = QStringLiteral("Zorel Software : Mail E - IRAS");
inline const QString kQueryError =
    QStringLiteral("Please correct Query expert formula. Error found in query selection : ");
inline const QString kExchangeOpen =
    QStringLiteral("MS Exchanges server connection already established.");
inline const QString kExchangeNone = QStringLiteral(
    "User not logon into MS Exchange Server. MS Exchanges server connection not yet "
    "established.");
inline const QString kServerPassword = QStringLiteral("Mail server password");
inline const QString kArchivePassword = QStringLiteral("Archive password");
}  // namespace mail_window_text

class MailWindow : public QDialog {
  Q_OBJECT
 public:
  MailWindow(data::Database& db, session::YearContext& context, QWidget* parent = nullptr);
  ~MailWindow() override;

  // The list, in its order; the ticked employees.
  QStringList listed() const;
  QStringList ticked() const;
  void setTicked(const QString& empNo, bool on);
  void selectAll();
  void unselectAll();
  // "Select &All": ticks the listed employees the chosen stored query selects (all of them
  // without one), employee by employee in the progress window; `needsQuery`: nothing without a
  // query.
  void selectByQuery(bool needsQuery);
  void reload(mail::ListOrder order);

  // The runs; nothing when a check stopped them before they began.
  std::optional<mail::MailRunResult> sendDocuments();
  std::optional<mail::MailRunResult> sendPasswords();

  void preview();
  void editProfile();
  void editPasswords();
  void generatePasswords();
  // "Refresh Query": the chosen stored query narrows the list.
  bool refreshQuery();
  void loginExchange();
  void logoffExchange();

  QString statusText() const;
  // A dry run writes each message as a .eml file into the folder instead of sending it.
  void setDryRun(const QString& folder);
  // Closing writes the window's settings back and keeps the notes.
  void done(int result) override;

 private:
  QString settingsFile() const;
  void loadNotes();
  void readProfile();
  void fillList(const std::vector<mail::Recipient>& list);
  // The ticked employees once the profile passed its checks; empty (and the user told why) when
  // nothing may go.
  QStringList readyToSend();
  std::unique_ptr<mail::Transport> openTransport();
  std::optional<mail::MailRunResult> runMail(mail::RunKind kind);
  std::optional<mail::MailRunResult> runArchive();
  void afterRun(const mail::MailRunResult& result, const QString& completed, bool listing,
                bool passwords);
  void showSentListing(const mail::MailRunResult& result, bool passwords);

  data::Database& m_db;
  session::YearContext& m_context;
  std::optional<mail::MailProfile> m_profile;
  mail::MailSettings m_settings;
  std::vector<mail::Recipient> m_list;
  mail::ListOrder m_order = mail::ListOrder::EmpNo;
  query::Condition m_query;
  std::unique_ptr<mail::Transport> m_exchange;  // kept between sends, like a logon
  QTabWidget* m_pages;
  QTableWidget* m_grid;
  QComboBox* m_queries;
  QCheckBox* m_dryRun;
  QPlainTextEdit* m_notes;
  QString m_notesRead;
  QLineEdit* m_dryRunFolder;
  QLabel *m_state, *m_period, *m_server;
  QMenu* m_send;
};

}  // namespace ye::ui
