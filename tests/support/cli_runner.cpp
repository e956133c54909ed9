/*
 * Runs the command-line program to its end with a fixed time zone and locale, and returns its exit
 * code and decoded output.
 */
#include "support/cli_runner.h"

#include <QProcess>

namespace ye::test {

QString cliPath() {
  const QString env = QString::fromLocal8Bit(qgetenv("YEAREND_CLI"));
  // A variable set to nothing counts as unset.
  return env.isEmpty() ? QStringLiteral(YEAREND_CLI_PATH) : env;
}

QProcessEnvironment environmentWith(const QStringList& vars) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const QString& v : vars) {
    const qsizetype eq = v.indexOf(QLatin1Char('='));
    // Only the first '=' splits: "A=b=c" sets A to "b=c".
    env.insert(v.left(eq), v.mid(eq + 1));
  }
  return env;
}

CliRun runCli(const QStringList& args, const QProcessEnvironment& env, const QByteArray& input) {
  QProcess p;
  QProcessEnvironment e = env;
  // Set last, so these win over the caller's values.
  e.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
  e.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
  p.setProcessEnvironment(e);
  p.start(cliPath(), args);
  CliRun run;
  if (!p.waitForStarted(30000)) {
    run.err = QStringLiteral("cannot start ") + cliPath();
    return run;
  }
  if (!input.isEmpty()) p.write(input);
  // Gives the child end of input, even when nothing was written.
  p.closeWriteChannel();
  p.waitForFinished(600000);
  // A crash reads as -1, like a failed start.
  run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  run.out = QString::fromUtf8(p.readAllStandardOutput());
  run.err = QString::fromUtf8(p.readAllStandardError());
  return run;
}

}  // namespace ye::test
