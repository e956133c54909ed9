#pragma once
// One outgoing message and its MIME text: a plain UTF-8 body and files attached under the names
// the recipient sees.

#include "base/result.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <vector>

namespace ye::mail {

struct Attachment {
  QString path;  // the file on disk
  QString name;  // the name the recipient sees
};

struct MailMessage {
  QString from;
  QString to;  // one address, or several separated by ";" or ","
  QString subject;
  QString body;
  std::vector<Attachment> attachments;
  QString tag;  // names the message in a dry run's folder (the employee number)
};

// The addresses of a To text, trimmed, empty ones left out.
QStringList recipientsOf(const QString& to);

// The message as sent (CRLF lines); a missing attachment file is an error that names it.
Result<QByteArray> mimeText(const MailMessage& message, const QDateTime& date);

}  // namespace ye::mail
