/*
 * Runs the message filter inside the test process, with stderr redirected to a file, to see which
 * Qt messages still get through.
 */
#include "base/toolkit_messages.h"

#include <gtest/gtest.h>

#include <QTemporaryFile>

#include <unistd.h>
#include <cstdio>

namespace {

// What the process writes to stderr while `speak` runs.
template <class Speak>
QByteArray stderrOf(Speak speak) {
  QTemporaryFile file;
  EXPECT_TRUE(file.open());
  // Pending stdio bytes belong to the real stderr; the second flush puts what `speak` wrote into
  // the file before the descriptor goes back.
  std::fflush(stderr);
  const int saved = dup(STDERR_FILENO);
  dup2(file.handle(), STDERR_FILENO);
  speak();
  std::fflush(stderr);
  dup2(saved, STDERR_FILENO);
  close(saved);
  file.seek(0);
  return file.readAll();
}

TEST(ToolkitMessages, WarningsStayOffStderrAndFatalOnesAreShown) {
  ye::keepToolkitMessagesOut();
  EXPECT_EQ(stderrOf([] {
              qWarning("QPainter::begin: Paint device returned engine == 0");
              qCritical("QSqlDatabasePrivate::removeDatabase: connection still in use");
            }),
            QByteArray());
  EXPECT_DEATH(qFatal("cannot go on"), "internal error: cannot go on");
  // Null restores Qt's own handler; the last check then proves that the capture can see a message.
  qInstallMessageHandler(nullptr);
  EXPECT_FALSE(stderrOf([] { qWarning("shown again"); }).isEmpty());
}

}  // namespace
