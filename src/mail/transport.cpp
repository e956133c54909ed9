/*
 * Sends mail through libcurl, or writes it to a folder, behind one Transport interface. The SMTP
 * factory splits the server name, settles the scheme, port and encryption, and only then builds a
 * transport, whose one curl handle serves all its messages. The checking transport wraps another
 * one and passes on a trimmed copy of the message. Both the SMTP and the dry-run transport get
 * their text from mimeText(), so a message that cannot be built fails before anything is sent or
 * written.
 */
#include "mail/transport.h"

#include "base/output_file.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <curl/curl.h>

namespace ye::mail {

bool isLoopback(const QString& host) {
  const QString h = host.trimmed().toLower();
  if (h == QLatin1String("localhost") || h == QLatin1String("::1")) return true;
  const QStringList parts = h.split(QLatin1Char('.'));
  if (parts.size() != 4 || parts.first() != QLatin1String("127")) return false;
  for (const QString& p : parts) {
    bool ok = false;
    const int n = p.toInt(&ok);
    if (!ok || n < 0 || n > 255) return false;
  }
  return true;
}

void splitServer(const QString& server, QString* host, int* port) {
  const QString s = server.trimmed();
  *port = 0;
  if (s.startsWith(QLatin1Char('['))) {
    // For "[::1]:2525" the bracket closes at index 4, so the host is the three characters "::1"
    // and the port is read from index 6.
    const qsizetype close = s.indexOf(QLatin1Char(']'));
    *host = s.mid(1, close - 1);
    if (close > 0 && s.mid(close + 1).startsWith(QLatin1Char(':')))
      *port = s.mid(close + 2).toInt();
    return;
  }
  const qsizetype colon = s.lastIndexOf(QLatin1Char(':'));
  // Only a single colon separates a port. A bare "::1" has its first colon at 0 and its last at 1,
  // so it falls through and is kept whole as the host.
  if (colon > 0 && s.indexOf(QLatin1Char(':')) == colon) {
    *host = s.left(colon);
    *port = s.mid(colon + 1).toInt();
    return;
  }
  *host = s;
}

namespace {

// The read position in the message text; it only points to the text, which must outlive the
// transfer.
struct Upload {
  const QByteArray* data;
  qsizetype offset = 0;
};

// curl calls this until it returns 0, which marks the end of the text. Each call copies what fits
// in the buffer and moves the offset on.
size_t readUpload(char* buffer, size_t size, size_t count, void* user) {
  auto* u = static_cast<Upload*>(user);
  const qsizetype room = static_cast<qsizetype>(size * count);
  const qsizetype n = qMin(room, u->data->size() - u->offset);
  if (n <= 0) return 0;
  memcpy(buffer, u->data->constData() + u->offset, static_cast<size_t>(n));
  u->offset += n;
  return static_cast<size_t>(n);
}

// "<addr>" for the envelope, as curl sends it.
QByteArray envelope(const QString& address) {
  QString a = address.trimmed();
  // An address that already begins with "<" is taken as complete.
  if (!a.startsWith(QLatin1Char('<'))) a = QLatin1Char('<') + a + QLatin1Char('>');
  return a.toUtf8();
}

// libcurl's global setup; a static instance in the SmtpTransport constructor runs it once, before
// the first handle is made.
class CurlInit {
 public:
  CurlInit() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

// Holds one curl handle for its whole life. The handle keeps its connection between calls of
// send(), so a batch of messages need not connect each time.
class SmtpTransport : public Transport {
 public:
  SmtpTransport(const SmtpSettings& s, QByteArray url) : m_settings(s), m_url(std::move(url)) {
    static CurlInit once;
    m_curl = curl_easy_init();
  }
  ~SmtpTransport() override {
    if (m_curl) curl_easy_cleanup(m_curl);
  }

  Status send(const MailMessage& message) override {
    if (!m_curl) return fail(QStringLiteral("The mail library could not start."));
    auto text = mimeText(message, QDateTime::currentDateTimeUtc());
    if (!text) return text.error();
    const QStringList to = recipientsOf(message.to);
    if (to.isEmpty()) return fail(QStringLiteral("The message has no recipient."));

    CURL* c = m_curl;
    // The reset drops the last message's options, some of which point to locals of that call, but
    // it leaves the open connection in place.
    curl_easy_reset(c);
    char errorText[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(c, CURLOPT_URL, m_url.constData());
    // CURLUSESSL_ALL makes the transfer fail when the server offers no TLS, instead of going on in
    // plain text.
    curl_easy_setopt(c, CURLOPT_USE_SSL,
                     static_cast<long>(m_plain ? CURLUSESSL_NONE : CURLUSESSL_ALL));
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 requires the certificate to name the host that was asked for.
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    const QByteArray ca = QFile::encodeName(m_settings.caFile);
    if (!m_settings.caFile.isEmpty()) curl_easy_setopt(c, CURLOPT_CAINFO, ca.constData());
    const QByteArray user = m_settings.user.toUtf8(), password = m_settings.password.toUtf8();
    if (m_settings.login) {
      curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
      curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());
    }
    const QByteArray from = envelope(message.from);
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, from.constData());
    curl_slist* rcpt = nullptr;
    std::vector<QByteArray> keep;
    for (const QString& r : to) {
      keep.push_back(envelope(r));
      rcpt = curl_slist_append(rcpt, keep.back().constData());
    }
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, rcpt);
    Upload upload{&*text};
    curl_easy_setopt(c, CURLOPT_READFUNCTION, readUpload);
    curl_easy_setopt(c, CURLOPT_READDATA, &upload);
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(text->size()));
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 30L);
    // This limits the whole transfer, connecting included, not only the wait for a reply.
    curl_easy_setopt(c, CURLOPT_TIMEOUT, static_cast<long>(m_settings.timeoutSeconds));
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    // After a failure the connection may be in any state: the next message starts afresh.
    if (m_fresh) curl_easy_setopt(c, CURLOPT_FRESH_CONNECT, 1L);
    const CURLcode rc = curl_easy_perform(c);
    // curl does not copy the recipient list, so it can be freed only after the transfer.
    curl_slist_free_all(rcpt);
    m_fresh = rc != CURLE_OK;
    if (rc == CURLE_OK) return {};
    long reply = 0;
    // The reply stays 0 when the server never answered. A mailbox refused with 550 reads "Error
    // #550", while a failed connection shows curl's own code, "Error #7".
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &reply);
    QString why = QString::fromUtf8(errorText).trimmed();
    if (why.isEmpty()) why = QString::fromUtf8(curl_easy_strerror(rc));
    return fail(
        QStringLiteral("Error #%1, %2").arg(reply ? reply : static_cast<long>(rc)).arg(why));
  }

  void setPlain(bool plain) { m_plain = plain; }

 private:
  SmtpSettings m_settings;
  QByteArray m_url;
  CURL* m_curl = nullptr;
  bool m_plain = false;
  bool m_fresh = false;
};

class CheckedTransport : public Transport {
 public:
  explicit CheckedTransport(std::unique_ptr<Transport> inner) : m_inner(std::move(inner)) {}
  Status send(const MailMessage& message) override {
    if (message.subject.trimmed().isEmpty()) return fail(transport_messages::kNoSubject);
    if (message.to.trimmed().isEmpty()) return fail(transport_messages::kNoRecipient);
    MailMessage kept = message;
    kept.attachments.clear();
    for (const Attachment& a : message.attachments) {
      // The limit counts the files kept, not those listed: of 103 attachments with 2 missing, 101
      // exist and the last of these is dropped.
      if (static_cast<int>(kept.attachments.size()) >= kMaxAttachments) break;
      if (!a.path.isEmpty() && QFileInfo::exists(a.path)) kept.attachments.push_back(a);
    }
    return m_inner->send(kept);
  }

 private:
  std::unique_ptr<Transport> m_inner;
};

// Makes a tag fit for a file name by dropping every other character, so that no path separator
// gets through: "A/B 12" becomes "AB12".
QString safeTag(const QString& tag) {
  QString out;
  for (QChar c : tag)
    if (c.isLetterOrNumber() || c == u'-' || c == u'_') out += c;
  return out.isEmpty() ? QStringLiteral("message") : out;
}

class DryRunTransport : public Transport {
 public:
  explicit DryRunTransport(QString folder) : m_folder(std::move(folder)) {}
  Status send(const MailMessage& message) override {
    if (recipientsOf(message.to).isEmpty())
      return fail(QStringLiteral("The message has no recipient."));
    auto text = mimeText(message, QDateTime::currentDateTimeUtc());
    if (!text) return text.error();
    // The number rises only once the text is built, so a message refused earlier leaves no gap.
    // The first file for the tag AB12 is 0001_AB12.eml.
    ++m_count;
    const QString path = QDir(m_folder).filePath(QStringLiteral("%1_%2.eml")
                                                     .arg(m_count, 4, 10, QLatin1Char('0'))
                                                     .arg(safeTag(message.tag)));
    return writeWholeFile(path, *text);
  }

 private:
  QString m_folder;
  int m_count = 0;
};

}  // namespace

Result<std::unique_ptr<Transport>> smtpTransport(const SmtpSettings& settings) {
  QString host;
  int port = 0;
  splitServer(settings.server, &host, &port);
  if (host.isEmpty()) return fail(QStringLiteral("The mail server is not named."));
  // The request is refused outright, not quietly raised to TLS, so the caller learns that the
  // setting does not suit this server.
  if (settings.allowPlain && !isLoopback(host))
    return fail(
        QStringLiteral(
            "Mail to %1 must go over TLS: plain text is only allowed to a relay on this machine.")
            .arg(host));
  const bool tlsOnConnect = port == 465;
  // splitServer() took the brackets off an IPv6 host; the URL needs them again to tell the address
  // from the port.
  QString h = host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host;
  const QString url = QStringLiteral("%1://%2:%3")
                          .arg(tlsOnConnect ? QStringLiteral("smtps") : QStringLiteral("smtp"), h)
                          .arg(port ? port : 25);
  auto t = std::make_unique<SmtpTransport>(settings, url.toUtf8());
  // Port 465 speaks TLS from the first byte, so it stays encrypted even when plain text is
  // allowed.
  t->setPlain(settings.allowPlain && !tlsOnConnect);
  return std::unique_ptr<Transport>(std::move(t));
}

std::unique_ptr<Transport> checkedTransport(std::unique_ptr<Transport> inner) {
  return std::make_unique<CheckedTransport>(std::move(inner));
}

Result<std::unique_ptr<Transport>> dryRunTransport(const QString& folder) {
  if (!QDir().mkpath(folder))
    return fail(QStringLiteral("The folder %1 cannot be created.").arg(folder));
  return std::unique_ptr<Transport>(std::make_unique<DryRunTransport>(folder));
}

}  // namespace ye::mail
