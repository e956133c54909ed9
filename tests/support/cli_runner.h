#pragma once
// Runs the built yearend-cli as a child process, the way users and scripts run it.

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace ye::test {

struct CliRun {
  int exitCode = -1;
  QString out;
  QString err;
};

QString cliPath();
// The system's environment with each "NAME=value" of `vars` set over it.
QProcessEnvironment environmentWith(const QStringList& vars);
CliRun runCli(const QStringList& args,
              const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(),
              const QByteArray& input = {});

}  // namespace ye::test
