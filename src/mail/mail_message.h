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

// A bare address "user@domain": one "@" with text on both sides, no blank, control character,
// bracket, quote, comma or semicolon (which could reach the envelope or the headers as more than
// an address).
bool isPlainAddress(const QString& address);

// The addresses of a To text, trimmed, empty ones left out.
QStringList recipientsOf(const QString& to);

// The message as sent (CRLF lines). A sender or recipient that is not a plain address, or a
// missing attachment file, is an error that names it; line breaks in the subject and in file
// names become blanks.
Result<QByteArray> mimeText(const MailMessage& message, const QDateTime& date);

}  // namespace ye::mail
