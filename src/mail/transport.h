#pragma once
// Delivery of messages: one interface, with the SMTP channel (libcurl), the checks the Exchange
// and Lotus Notes channels make before they hand a message to their server, and a dry run that
// keeps each message as a .eml file in a folder instead of sending it.

#include "base/result.h"
#include "mail/mail_message.h"

#include <QString>

#include <memory>

namespace ye::mail {

namespace transport_messages {
inline const QString kNoSubject = QStringLiteral("Subject is missing!");
inline const QString kNoRecipient = QStringLiteral("Recipient To is missing!");
}  // namespace transport_messages

// At most this many files go with one message on the Exchange and Lotus Notes channels.
inline constexpr int kMaxAttachments = 100;

class Transport {
 public:
  virtual ~Transport() = default;
  // Sends one message; a failure carries the server's reply.
  virtual Status send(const MailMessage& message) = 0;
};

struct SmtpSettings {
  QString server;  // host or host:port; port 465 means TLS from the start, any other STARTTLS
  QString user, password;
  bool login = false;
  QString caFile;  // the site's own certificate authorities, when not the system's
  // Plain text without TLS; honoured only for a relay on this machine.
  bool allowPlain = false;
  int timeoutSeconds = 60;
};

// Whether a server name is this machine (localhost, 127.x, ::1).
bool isLoopback(const QString& host);
// Splits "host:port" (also "[v6]:port"); the port is 0 when none is given.
void splitServer(const QString& server, QString* host, int* port);

// One connection to the server, kept for the messages that follow and opened again after a
// failure. Refuses plain text to any server but a local relay.
Result<std::unique_ptr<Transport>> smtpTransport(const SmtpSettings& settings);

// The Exchange and Lotus Notes channels' checks around another transport: the subject, then a
// recipient, must be there; attachment files that no longer exist are left out; at most
// kMaxAttachments go.
std::unique_ptr<Transport> checkedTransport(std::unique_ptr<Transport> inner);

// Writes each message into the folder as "<n>_<tag>.eml", numbered from 1.
Result<std::unique_ptr<Transport>> dryRunTransport(const QString& folder);

}  // namespace ye::mail
