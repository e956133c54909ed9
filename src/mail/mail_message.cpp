/*
 * Builds the complete MIME text of one message in memory: mimeText checks the addresses, then
 * writes the headers, a base64 body part and one base64 part per attachment, and closes the
 * boundary. The subject and the file names pass through small encoders that flatten control
 * characters and choose between plain ASCII and an encoded form. An error returns in place of the
 * text, so a caller gets a whole message or none.
 */
#include "mail/mail_message.h"

#include <QFile>
#include <QLocale>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace ye::mail {

namespace {

bool isAscii(const QString& s) {
  for (QChar c : s)
    if (c.unicode() > 126 || (c.unicode() < 32 && c != u'\t')) return false;
  return true;
}

// Control characters (line breaks above all) never reach a header.
QString oneLine(const QString& text) {
  QString s = text;
  for (QChar& c : s)
    if (c.unicode() < 32 || c.unicode() == 127) c = u' ';
  return s;
}

// A header value: as it is when plain ASCII, else an RFC 2047 encoded word.
QByteArray headerText(const QString& text) {
  const QString s = oneLine(text);
  if (isAscii(s)) return s.toUtf8();
  return "=?UTF-8?B?" + s.toUtf8().toBase64() + "?=";
}

// A quoted file name parameter; names beyond ASCII go as RFC 2231 UTF-8.
QByteArray nameParameter(const char* key, const QString& text) {
  const QString name = oneLine(text);
  if (isAscii(name)) {
    QString quoted = name;
    // Backslashes are doubled before quotes are escaped; the other way round, the backslash added
    // for a quote would be doubled as well and the quote would end the parameter early.
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    quoted.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return QByteArray(key) + "=\"" + quoted.toUtf8() + "\"";
  }
  return QByteArray(key) + "*=UTF-8''" + name.toUtf8().toPercentEncoding();
}

// Base64 in lines of 76 characters.
void appendBase64(QByteArray& out, const QByteArray& data) {
  const QByteArray b64 = data.toBase64();
  // mid stops at the end of the data, so 100 encoded characters give lines of 76 and 24, and empty
  // data gives no line.
  for (qsizetype i = 0; i < b64.size(); i += 76) {
    out += b64.mid(i, 76);
    out += "\r\n";
  }
}

QByteArray contentTypeOf(const QString& name) {
  const QString lower = name.toLower();
  if (lower.endsWith(QLatin1String(".pdf"))) return "application/pdf";
  if (lower.endsWith(QLatin1String(".txt"))) return "text/plain; charset=UTF-8";
  if (lower.endsWith(QLatin1String(".zip"))) return "application/zip";
  return "application/octet-stream";
}

QString domainOf(const QString& address) {
  // Takes what follows the last @, or localhost when nothing does, so that the Message-ID has a
  // right-hand side.
  const qsizetype at = address.lastIndexOf(QLatin1Char('@'));
  const QString d = at >= 0 ? address.mid(at + 1).trimmed() : QString();
  return d.isEmpty() ? QStringLiteral("localhost") : d;
}

}  // namespace

bool isPlainAddress(const QString& address) {
  const qsizetype at = address.indexOf(QLatin1Char('@'));
  // The first test covers both a missing @ (-1) and one with nothing before it (0); a first and
  // last position that differ mean a second @.
  if (at <= 0 || at != address.lastIndexOf(QLatin1Char('@')) || at == address.size() - 1)
    return false;
  for (QChar c : address)
    if (c.unicode() <= 32 || c.unicode() == 127 || QStringLiteral("<>\"(),;:[]\\").contains(c))
      return false;
  return true;
}

QStringList recipientsOf(const QString& to) {
  QStringList out;
  for (const QString& part : to.split(QRegularExpression(QStringLiteral("[;,]"))))
    if (!part.trimmed().isEmpty()) out << part.trimmed();
  return out;
}

Result<QByteArray> mimeText(const MailMessage& m, const QDateTime& date) {
  for (const QString& address : QStringList{m.from.trimmed()} + recipientsOf(m.to))
    if (!isPlainAddress(address))
      return fail(QStringLiteral("The e-mail address \"%1\" is not valid.").arg(oneLine(address)));
  QRandomGenerator* random = QRandomGenerator::system();
  // Base64 text has neither underscores nor hyphens, so no encoded part can contain a line that
  // looks like this boundary.
  const QByteArray boundary = "=_yearend_" + QByteArray::number(random->generate64(), 36) +
                              QByteArray::number(random->generate64(), 36);
  QByteArray out;
  out.reserve(4096);
  // The C locale keeps day and month names English, and the UTC time fits the fixed +0000: 08:30
  // at UTC+8 is written as 00:30:00.
  out +=
      "Date: " +
      QLocale::c().toString(date.toUTC(), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss")).toLatin1() +
      " +0000\r\n";
  out += "From: <" + m.from.trimmed().toUtf8() + ">\r\n";
  out += "To: " + recipientsOf(m.to).join(QStringLiteral(", ")).toUtf8() + "\r\n";
  out += "Subject: " + headerText(m.subject) + "\r\n";
  out += "Message-ID: <" + QByteArray::number(random->generate64(), 36) + "." +
         QByteArray::number(date.toMSecsSinceEpoch(), 36) + "@" + domainOf(m.from).toUtf8() +
         ">\r\n";
  out += "MIME-Version: 1.0\r\n";
  out += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
  out += "--" + boundary + "\r\n";
  out += "Content-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: base64\r\n\r\n";
  QString body = m.body;
  // Existing CRLF pairs are reduced to LF first; otherwise the next step would turn each into CR
  // CR LF.
  body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  body.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  appendBase64(out, body.toUtf8());
  for (const Attachment& a : m.attachments) {
    QFile f(a.path);
    if (!f.open(QIODevice::ReadOnly))
      return fail(
          QStringLiteral("The attachment %1 cannot be read: %2").arg(a.name, f.errorString()));
    const QByteArray data = f.readAll();
    out += "--" + boundary + "\r\n";
    out += "Content-Type: " + contentTypeOf(a.name) + "; " + nameParameter("name", a.name) + "\r\n";
    out += "Content-Transfer-Encoding: base64\r\n";
    out += "Content-Disposition: attachment; " + nameParameter("filename", a.name) + "\r\n\r\n";
    appendBase64(out, data);
  }
  out += "--" + boundary + "--\r\n";
  return out;
}

}  // namespace ye::mail
