/*
 * Runs a mail server script as a child process and hands back the messages it stored. The
 * constructor makes a key and certificate in the temporary directory, starts the script on them
 * and takes the port from its first output line. A step that fails returns early with m_error set
 * and the port still 0, so ok() has to be checked before server() is used. received() rereads the
 * mail folder on each call.
 */
#include "support/smtp_server.h"

#include <QDir>
#include <QFile>

namespace ye::test {

SmtpServer::SmtpServer(const QStringList& refused, Kind kind, int replyDelayMs) {
  const QString cert = caFile(), key = m_dir.filePath(QStringLiteral("key.pem"));
  QProcess openssl;
  openssl.start(
      QStringLiteral("openssl"),
      {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
       QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-days"),
       QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
       QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1,DNS:localhost"),
       QStringLiteral("-keyout"), key, QStringLiteral("-out"), cert});
  // waitForFinished also returns false when openssl could not be started, so a machine without it
  // ends here too.
  if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0) {
    m_error = QStringLiteral("openssl: ") + QString::fromUtf8(openssl.readAllStandardError());
    return;
  }
  QDir(m_dir.path()).mkdir(QStringLiteral("mail"));
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  if (kind == Kind::LocalRelay)
    env.insert(QStringLiteral("SMTP_SERVER_RELAY"), QStringLiteral("1"));
  // Passed on in seconds: 1500 ms becomes 1.5.
  if (replyDelayMs > 0)
    env.insert(QStringLiteral("SMTP_SERVER_DELAY"), QString::number(replyDelayMs / 1000.0));
  m_process.setProcessEnvironment(env);
  m_process.start(QStringLiteral("/usr/bin/python3"),
                  {QStringLiteral(YEAREND_SMTP_SERVER_SCRIPT), cert, key, kUser, kPassword,
                   m_dir.filePath(QStringLiteral("mail")), refused.join(QLatin1Char(','))});
  // A started process is not yet a listening server, so this also waits for its first output,
  // which holds the port.
  if (!m_process.waitForStarted(10000) || !m_process.waitForReadyRead(30000)) {
    m_error = QStringLiteral("the SMTP server did not start: ") +
              QString::fromUtf8(m_process.readAllStandardError());
    return;
  }
  m_port = m_process.readLine().trimmed().toInt();
  if (m_port <= 0) m_error = QString::fromUtf8(m_process.readAllStandardError());
}

SmtpServer::~SmtpServer() {
  // The child has to be gone before m_dir deletes the files it works on; one that outlasts the
  // closed input by ten seconds is killed.
  if (m_process.state() != QProcess::NotRunning) {
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(10000)) {
      m_process.kill();
      m_process.waitForFinished(5000);
    }
  }
}

QString SmtpServer::Received::header(const char* name) const {
  // With the colon in the key, asking for "To" does not match a line such as "Topic: x".
  const QByteArray key = QByteArray(name).toLower() + ":";
  for (const QByteArray& line : raw.split('\n')) {
    // The first blank line ends the headers, so body text that looks like one is not matched.
    if (line.trimmed().isEmpty()) break;
    if (line.toLower().startsWith(key)) return QString::fromUtf8(line.mid(key.size()).trimmed());
  }
  return {};
}

QList<SmtpServer::Received> SmtpServer::received() const {
  QDir mail(m_dir.filePath(QStringLiteral("mail")));
  QList<Received> out;
  for (const QString& name : mail.entryList({QStringLiteral("*.eml")}, QDir::Files, QDir::Name)) {
    Received r;
    QFile f(mail.filePath(name));
    if (f.open(QIODevice::ReadOnly)) r.raw = f.readAll();
    QDir parts(mail.filePath(name.chopped(4) + QStringLiteral(".parts")));
    QFile body(parts.filePath(QStringLiteral("body.txt")));
    if (body.open(QIODevice::ReadOnly)) r.body = QString::fromUtf8(body.readAll());
    QFile names(parts.filePath(QStringLiteral("names.txt")));
    if (names.open(QIODevice::ReadOnly)) {
      // Counts non-empty lines only: the first goes with 0.bin, the second with 1.bin.
      int i = 0;
      for (const QByteArray& line : names.readAll().split('\n')) {
        if (line.isEmpty()) continue;
        const QList<QByteArray> cells = line.split('\t');
        QFile bin(parts.filePath(QStringLiteral("%1.bin").arg(i++)));
        QByteArray bytes = bin.open(QIODevice::ReadOnly) ? bin.readAll() : QByteArray();
        r.files.push_back(
            {QString::fromUtf8(cells.value(0)), QString::fromUtf8(cells.value(1)), bytes});
      }
    }
    out << r;
  }
  return out;
}

}  // namespace ye::test
