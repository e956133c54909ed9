#pragma once
// Small file helpers for tests that look at what the program wrote.

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ye::test {

// The whole file, or "<missing>".
inline QByteArray contentOf(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

inline void put(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

// The text of a PDF through poppler's pdftotext, laid out as on the page; pages end with a form
// feed. A failure reads as text that says so.
inline QString pdfText(const QByteArray& pdf) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("document.pdf"));
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return {};
  f.write(pdf);
  f.close();
  QProcess p;
  p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
  if (!p.waitForFinished(60000) || p.exitCode() != 0)
    return QStringLiteral("pdftotext failed: ") + QString::fromUtf8(p.readAllStandardError());
  return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace ye::test
