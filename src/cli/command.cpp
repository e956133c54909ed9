#include "cli/command.h"

#include <QCoreApplication>

#include <cstdio>
#include <iostream>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace ye::cli {

QTextStream& Command::out() {
  static QTextStream s(stdout);
  return s;
}

QTextStream& Command::err() {
  static QTextStream s(stderr);
  return s;
}

int Command::failure(const QString& message, int code) {
  out().flush();
  err() << message << Qt::endl;
  return code;
}

void Command::addBaseOption(QCommandLineParser& parser) {
  parser.addOption({QStringLiteral("base"),
                    QStringLiteral("Base directory holding the company list and its settings."),
                    QStringLiteral("DIR")});
}

void Command::addCompanyOption(QCommandLineParser& parser) {
  parser.addOption({QStringLiteral("company"), QStringLiteral("Company code."),
                    QStringLiteral("CODE")});
}

Result<Site> Command::site(const QCommandLineParser& parser) {
  const QString base = parser.value(QStringLiteral("base"));
  if (base.isEmpty()) return fail(QStringLiteral("--base DIR is required."));
  return Site::forBase(base);
}

Result<std::unique_ptr<data::Workspace>> Command::workspace(const QCommandLineParser& parser) {
  auto s = site(parser);
  if (!s) return s.error();
  return data::Workspace::open(*s, [] { return promptPassword(QStringLiteral("Server password: ")); });
}

Result<std::unique_ptr<data::Database>> Command::company(const QCommandLineParser& parser,
                                                         bool create) {
  const QString code = parser.value(QStringLiteral("company"));
  if (code.isEmpty()) return fail(QStringLiteral("--company CODE is required."));
  auto ws = workspace(parser);
  if (!ws) return ws.error();
  return (*ws)->openCompany(code, create);
}

std::optional<QString> promptPassword(const QString& prompt) {
  if (!isatty(STDIN_FILENO)) return std::nullopt;
  std::cerr << prompt.toStdString() << std::flush;
  termios old{};
  tcgetattr(STDIN_FILENO, &old);
  termios quiet = old;
  quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
  std::string line;
  std::getline(std::cin, line);
  tcsetattr(STDIN_FILENO, TCSANOW, &old);
  std::cerr << std::endl;
  return QString::fromStdString(line);
}

}  // namespace ye::cli
