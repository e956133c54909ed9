#pragma once
// The mailing runs: each ticked employee gets one message with all his documents of the year,
// each protected with his own password, or one message with his password; the archive run sends
// every ticked employee's documents in one encrypted zip to the profile's own address. A failed
// send is reported with the server's reply and the run goes on.

#include "base/progress.h"
#include "base/prompter.h"
#include "base/result.h"
#include "data/database.h"
#include "mail/mail_profile.h"
#include "mail/mail_settings.h"
#include "mail/transport.h"
#include "query/condition.h"
#include "session/year_context.h"

#include <QDate>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ye::mail {

namespace run_messages {
inline const QString kNoneSelected = QStringLiteral("No employee has been selected.");
inline const QString kReady = QStringLiteral("Ready to send");
inline const QString kSendCompleted = QStringLiteral("Send Completed");
inline const QString kEmailCompleted = QStringLiteral("Email Sending completed.");
inline const QString kPasswordCompleted = QStringLiteral("Password Sending completed.");
inline const QString kIrasCompleted = QStringLiteral("IRAS Sending completed.");
inline const QString kProcessCompleted = QStringLiteral("Process Completed");
inline const QString kSmtpCheck =
    QStringLiteral("Please check SMTP server configuration on your PC.");
inline const QString kNotesCheck =
    QStringLiteral("Please check Lotus Notes configuration on your PC.");
inline const QString kExchangeCheck =
    QStringLiteral("Please check MS Exchanges server configuration on your PC.");
inline const QString kDefaultSubject = QStringLiteral("Mail IRAS");
inline const QString kDefaultPasswordSubject = QStringLiteral("IRAS Password");
inline const QString kArchiveSubject = QStringLiteral("IRAS Document");
inline const QString kArchiveName = QStringLiteral("IRAS_DOCUMENT.ZIP");
inline QString missingEmployee(const QString& empNo) {
  return QStringLiteral("Employee ") + empNo +
         QStringLiteral(" can not located, execution aborted !");
}
inline QString blankPassword(const QString& empNo) {
  return QStringLiteral("Password for ") + empNo + QStringLiteral(" is blank. ") +
         QStringLiteral("Cancel Operation?");
}
inline QString sending(const QString& empNo) {
  return QStringLiteral("Sending To Employee(") + empNo + QStringLiteral(")");
}
inline QString processing(const QString& empNo) {
  return QStringLiteral("Process Employee(") + empNo + QStringLiteral(")");
}
inline QString sendError(const QString& error, const QString& recipient) {
  return error + QStringLiteral(" Email# ") + recipient;
}
// A dry run's end: what was "sent" went into files.
inline QString dryRunNote(const QString& folder) {
  return QStringLiteral("Dry run: nothing went to a server; the messages are in ") + folder;
}
}  // namespace run_messages

// A row of the mailing list, with the fields the placeholders take.
struct Recipient {
  QString empNo, name, email, password, department, alias, sexTitle, newIc, addr1, addr2, addr3,
      postalCode;
  QDate terminated;
};

// The columns the list may be ordered by.
enum class ListOrder { EmpNo, EmpName, Email, Department };

// The user's employees with a document of the year and an e-mail address, under the user's
// conditions and the chosen stored query.
Result<std::vector<Recipient>> mailingList(const data::Database& db,
                                           const session::YearContext& context,
                                           const query::Condition& query = {},
                                           ListOrder order = ListOrder::EmpNo);

// The text with every placeholder replaced for the employee, in the table's order.
QString mergePlaceholders(QString text, const Recipient& r, const QDate& today);

// The attachment names: "WQX_YA2014_IR8A_E001.pdf" on SMTP, "E001IR8A.pdf" on the other
// channels, the archive's "KVL5300_IR8A_E001_2014_2014.PDF". The employee number keeps its
// letters and digits.
QString cleanEmployeeNumber(const QString& empNo);
QString documentName(Channel channel, const QString& year, const QString& shortName,
                     const QString& empNo);
QString archiveDocumentName(const QString& year, const QString& shortName, const QString& empNo);
QString formShortName(const QString& type);

// Whether the site mails the SMTP documents one employee at a time (the CUSTOM setting); else
// the SMTP document commands run the archive run.
Result<bool> perEmployeeSmtp(const data::Database& db);

// The SMTP settings of a channel: the SMTP channel's server, user and login; Exchange and Lotus
// Notes submit to their own server with a login.
SmtpSettings smtpSettingsFor(const MailProfile& profile, const MailSettings& settings,
                             const QString& password);

// Asked for the server password with the keychain entry of the profile's channel and the
// profile's stored copy; nullopt when none is given.
using ServerPassword =
    std::function<std::optional<QString>(const QString& key, const QString& stored)>;

// The transport to the profile's server, with the Exchange and Lotus Notes checks around it. The
// password is asked for only when the server wants a login; a null transport when none is given.
Result<std::unique_ptr<Transport>> serverTransport(const MailProfile& profile,
                                                   const MailSettings& settings,
                                                   const QString& companyCode,
                                                   const ServerPassword& password);

struct Outcome {
  QString empNo, name, email;
  enum class Kind { Sent, Failed, Skipped } kind = Kind::Sent;
  QString reason;  // the server's reply, or why it was skipped
};

struct MailRunResult {
  std::vector<Outcome> outcomes;
  bool stopped = false;  // cancelled, or stopped by a question
  QString stopReason;
  int count(Outcome::Kind kind) const;
  // "12 sent, 1 failed: ..." and never "completed" after a failure.
  QString summary(const QString& completed) const;
};

struct StoredDocument {
  QString type;
  QByteArray pdf;
};
// One employee's documents of the year, by form, as generated (unprotected): for the preview.
Result<std::vector<StoredDocument>> documentsOf(const data::Database& db, const QString& year,
                                                const QString& empNo);

// The sent listing of a run: the employees mailed, leaving out those who left before the month
// of `today`.
std::vector<Outcome> sentListing(const MailRunResult& run, const std::vector<Recipient>& list,
                                 const QDate& today);
inline QString sentListingHeading(bool passwords, const QString& period) {
  const QDate month =
      QDate::fromString(period.left(6) + QStringLiteral("01"), QStringLiteral("yyyyMMdd"));
  return (passwords ? QStringLiteral("Mail IRAS Password ") : QStringLiteral("Mail IRAS Form ")) +
         QLocale::c().toString(month, QStringLiteral("MMM yyyy")) + QStringLiteral(" ") +
         QStringLiteral("successful send out employee listing");
}

enum class RunKind { Documents, Passwords };

struct RunRequest {
  RunKind kind = RunKind::Documents;
  QStringList empNos;  // the ticked employees, in list order
  bool encryptedPdf = true;
  QDate today = QDate::currentDate();
};

// What the end of a run says when everybody was mailed: the SMTP runs of a site that mails
// employee by employee "Email Sending completed.", the archive run "Process Completed", the
// Exchange document run "IRAS Sending completed.", the Lotus Notes one its status, the other
// password runs "Password Sending completed.".
QString completedText(Channel channel, RunKind kind, bool perEmployeeSmtp);

// A document or password run. Attachment files live in a private folder that is removed when
// the run ends, however it ends.
Result<MailRunResult> runMail(const data::Database& db, const session::YearContext& context,
                              const MailProfile& profile, const RunRequest& request,
                              Transport& transport, Prompter& prompter, Progress& progress);

// The archive run: the ticked employees' documents unprotected in one zip encrypted with
// `zipPassword`, mailed from and to the profile's address.
Result<MailRunResult> runArchive(const data::Database& db, const session::YearContext& context,
                                 const MailProfile& profile, const QStringList& empNos,
                                 const QString& zipPassword, Transport& transport,
                                 Progress& progress);

}  // namespace ye::mail
