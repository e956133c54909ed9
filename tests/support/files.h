#pragma once
// Small file helpers for tests that look at what the program wrote.

#include <QByteArray>
#include <QFile>
#include <QString>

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

}  // namespace ye::test
