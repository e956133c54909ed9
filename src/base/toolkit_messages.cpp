/*
 * Replaces Qt's process-wide message handler with one that prints fatal messages only, so it
 * affects just the messages issued after the call.
 */
#include "base/toolkit_messages.h"

#include <QString>
#include <QtGlobal>

#include <cstdio>

namespace ye {

namespace {

void handle(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type != QtFatalMsg) return;
  std::fprintf(stderr, "internal error: %s\n", message.toLocal8Bit().constData());
  // Qt aborts the process once the handler returns from a fatal message, so the text is pushed out
  // first.
  std::fflush(stderr);
}

}  // namespace

void keepToolkitMessagesOut() {
  if (qEnvironmentVariableIntValue("YEAREND_TOOLKIT_MESSAGES") == 1) return;
  qInstallMessageHandler(handle);
}

}  // namespace ye
