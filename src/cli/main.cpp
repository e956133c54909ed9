#include "base/site.h"
#include "base/toolkit_messages.h"
#include "cli/command.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <unistd.h>

#include <exception>

using namespace ye::cli;

static int usage(const std::vector<std::unique_ptr<Command>>& commands) {
  QTextStream e(stderr);
  e << "usage: yearend-cli COMMAND [options]\n\ncommands:\n";
  for (const auto& c : commands) e << "  " << c->name().leftJustified(16) << c->summary() << "\n";
  e << "\nyearend-cli COMMAND --help shows the options of a command.\n";
  return kUsage;
}

int main(int argc, char** argv) {
  ye::keepToolkitMessagesOut();
  // Reports need fonts, hence a GUI application; the command line never shows a window, so it
  // runs on the offscreen platform unless told otherwise.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Outside a desktop session (cron, a service) there is no runtime directory; a private one
  // keeps the toolkit from warning about it on every run.
  if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
    const QByteArray dir = QDir::tempPath().toLocal8Bit() + "/yearend-runtime-" +
                           QByteArray::number(static_cast<qint64>(getuid()));
    if (QDir().mkpath(QString::fromLocal8Bit(dir)) &&
        QFile::setPermissions(QString::fromLocal8Bit(dir),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
      qputenv("XDG_RUNTIME_DIR", dir);
  }
  QGuiApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("yearend-cli"));
  auto commands = allCommands();
  const QStringList args = QCoreApplication::arguments();
  if (args.size() < 2) return usage(commands);
  for (const auto& c : commands) {
    if (c->name() != args.at(1)) continue;
    QCommandLineParser parser;
    parser.setApplicationDescription(c->summary());
    parser.addHelpOption();
    c->setup(parser);
    QStringList rest = args;
    rest.removeAt(1);
    if (!parser.parse(rest)) {
      QTextStream(stderr) << parser.errorText() << "\n";
      return kUsage;
    }
    if (parser.isSet(QStringLiteral("help"))) {
      QTextStream(stdout) << parser.helpText();
      return kOk;
    }
    // A company code names a folder or a schema: one that is not a code stops every command
    // alike, before anything is opened.
    if (parser.optionNames().contains(QStringLiteral("company")) &&
        !parser.value(QStringLiteral("company")).isEmpty() &&
        !ye::isValidCompanyCode(parser.value(QStringLiteral("company")))) {
      QTextStream(stderr) << ye::invalidCompanyCodeMessage(parser.value(QStringLiteral("company")))
                          << "\n";
      return kBadInput;
    }
    try {
      return c->run(parser);
    } catch (const std::exception& fault) {
      // A fault of the program (a broken invariant): said, with the failure's exit code.
      QTextStream(stderr) << "Internal fault: " << fault.what() << "\n";
      return kFailure;
    }
  }
  return usage(commands);
}
