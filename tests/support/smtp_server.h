#pragma once
// A real SMTP server on loopback for the mail tests (python3's aiosmtpd): STARTTLS with a
// throw-away certificate made for the test, a login, and every accepted message kept as a file.

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace ye::test {

class SmtpServer {
 public:
  static inline const QString kUser = QStringLiteral("mailer");
  static inline const QString kPassword = QStringLiteral("s3cret-pw");

  // A submission server (STARTTLS and a login required), or a relay on this machine that takes
  // mail in plain text without a login.
  enum class Kind { Submission, LocalRelay };
  // `refused`: recipients the server refuses besides those starting with "refused";
  // `replyDelayMs`: how long it takes over each message before it answers.
  explicit SmtpServer(const QStringList& refused = {}, Kind kind = Kind::Submission,
                      int replyDelayMs = 0);
  ~SmtpServer();
  bool ok() const { return m_port > 0; }
  QString error() const { return m_error; }
  int port() const { return m_port; }
  QString server() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }
  // The certificate, which is also the authority that signed it.
  QString caFile() const { return m_dir.filePath(QStringLiteral("cert.pem")); }
  // The messages received so far, in the order they arrived, as Python's mail parser read
  // them; the raw text starts with the envelope in X-Envelope-From / X-Envelope-To lines.
  struct Received {
    QByteArray raw;
    QString body;
    struct File {
      QString name, type;
      QByteArray bytes;
    };
    QList<File> files;
    QString header(const char* name) const;  // the first such header line's value
  };
  QList<Received> received() const;

 private:
  QTemporaryDir m_dir;
  QProcess m_process;
  int m_port = 0;
  QString m_error;
};

}  // namespace ye::test
