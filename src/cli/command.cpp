/*
 * Supplies what the commands share: the two output streams, common options, opening of the
 * databases, and login. Opening builds up from site() through workspace() to company(), each
 * passing an earlier error on unchanged. login() goes further, from the options to a prepared
 * session, and reports an exit code beside its error. The password prompt needs a terminal and
 * restores its echo even when an interrupt ends the program.
 */
#include "cli/command.h"

#include "session/login.h"
#include "session/menu_actions.h"
#include "session/session_start.h"
#include "session/working_set.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <signal.h>
#include <termios.h>
#include <unistd.h>
#include <cstdio>
#include <iostream>
#include <string>

namespace ye::cli {

// One stream for all commands, so that text still in its buffer keeps its order with what another
// function writes.
QTextStream& Command::out() {
  static QTextStream s(stdout);
  return s;
}

QTextStream& Command::err() {
  static QTextStream s(stderr);
  return s;
}

int Command::failure(const QString& message, int code) {
  // Buffered output goes out first, so it comes before the message when both streams share a
  // terminal. The code is handed back for the caller to return directly.
  out().flush();
  err() << message << Qt::endl;
  return code;
}

// Looks only at whether the path is a folder and its parent exists; nothing is created and write
// permission is not tested.
Status Command::checkTarget(const QString& target) {
  const QFileInfo file(target);
  if (file.isDir()) return fail(QStringLiteral("%1 is a folder.").arg(target));
  if (!file.absoluteDir().exists())
    return fail(QStringLiteral("The folder of %1 does not exist.").arg(target));
  return {};
}

void Command::addBaseOption(QCommandLineParser& parser) {
  parser.addOption({QStringLiteral("base"),
                    QStringLiteral("Base directory holding the company list and its settings."),
                    QStringLiteral("DIR")});
}

void Command::addCompanyOption(QCommandLineParser& parser) {
  parser.addOption(
      {QStringLiteral("company"), QStringLiteral("Company code."), QStringLiteral("CODE")});
}

Result<Site> Command::site(const QCommandLineParser& parser) {
  const QString base = parser.value(QStringLiteral("base"));
  if (base.isEmpty()) return fail(QStringLiteral("--base DIR is required."));
  return Site::forBase(base);
}

Result<std::unique_ptr<data::Workspace>> Command::workspace(const QCommandLineParser& parser) {
  auto s = site(parser);
  if (!s) return s.error();
  // serverPassword is passed as a function, so no prompt appears at this point.
  return data::Workspace::open(*s, serverPassword);
}

Result<std::unique_ptr<data::Database>> Command::company(const QCommandLineParser& parser,
                                                         bool create) {
  // Checked before the workspace is opened, so a forgotten option costs no connection or prompt.
  const QString code = parser.value(QStringLiteral("company"));
  if (code.isEmpty()) return fail(QStringLiteral("--company CODE is required."));
  auto ws = workspace(parser);
  if (!ws) return ws.error();
  // The workspace is local and ends with this call; only the company database goes to the caller.
  return (*ws)->openCompany(code, create);
}

// Fills one member of the home according to the table's scope; the other keeps its initial state.
Result<TableHome> Command::tableHome(const QCommandLineParser& parser, const data::Table& table) {
  TableHome home;
  if (table.scope == data::Scope::Workspace) {
    auto opened = workspace(parser);
    if (!opened) return opened.error();
    home.workspace = std::move(*opened);
  } else {
    auto opened = company(parser);
    if (!opened) return opened.error();
    home.company = std::move(*opened);
  }
  return home;
}

void Command::addLoginOptions(QCommandLineParser& parser) {
  addBaseOption(parser);
  addCompanyOption(parser);
  parser.addOption({QStringLiteral("user"),
                    QStringLiteral("Login ID; the password comes from YEAREND_PASSWORD or a "
                                   "prompt."),
                    QStringLiteral("ID")});
}

namespace {

// Writes the working-set progress nowhere: the command line is quiet unless it fails.
class QuietProgress : public NullProgress {};

}  // namespace

// *code is set ahead of each stage, so a plain error return already carries the right one: kUsage
// for missing options, kFailure for opening and preparing. A refused login or entry changes it to
// kBadInput, and only the end sets kOk.
Result<std::unique_ptr<CliSession>> Command::login(const QCommandLineParser& parser, int* code) {
  *code = kUsage;
  const QString user = parser.value(QStringLiteral("user"));
  if (user.isEmpty()) return fail(QStringLiteral("--user ID is required."));
  const QString companyCode = parser.value(QStringLiteral("company"));
  if (companyCode.isEmpty()) return fail(QStringLiteral("--company CODE is required."));

  *code = kFailure;
  auto session = std::make_unique<CliSession>();
  auto ws = workspace(parser);
  if (!ws) return ws.error();
  session->workspace = std::move(*ws);
  auto db = session->workspace->openCompany(companyCode, false);
  if (!db) return db.error();
  session->db = std::move(*db);

  QString password;
  const QByteArray env = qgetenv("YEAREND_PASSWORD");
  // A variable that is set but empty counts as missing and leads to the prompt.
  if (!env.isEmpty()) {
    password = QString::fromUtf8(env);
  } else {
    auto typed = promptPassword(QStringLiteral("Password: "));
    if (!typed) {
      *code = kUsage;
      return fail(QStringLiteral("No password: set YEAREND_PASSWORD or run on a terminal."));
    }
    password = *typed;
  }

  // The company and base directory must be in the context before the login, as this and the later
  // steps are all given it.
  session->context.companyCode = companyCode;
  session->context.baseDir = session->workspace->site().baseDir;
  Login login(*session->db, session->workspace->site().settings, session->context);
  const LoginOutcome outcome = login.attempt(user, password, LoginPath::Button);
  password.fill(QLatin1Char(' '));
  if (outcome.kind != LoginOutcome::Kind::LoggedIn) {
    *code = kBadInput;
    return fail(outcome.message.isEmpty() ? QStringLiteral("Login refused.") : outcome.message);
  }
  // Two ways to fail: an error of the call itself keeps kFailure, while a refusal arrives as a
  // value with its own message.
  auto entered = enterSession(*session->db, session->workspace->site(), session->context);
  if (!entered) return entered.error();
  if (entered->refusal != SessionEntry::Refusal::None) {
    *code = kBadInput;
    return fail(entered->message);
  }
  // Moved into the session so that the lock lives on after this function's locals are gone.
  session->lock = std::move(entered->lock);
  if (!entered->warning.isEmpty()) err() << entered->warning << Qt::endl;

  QuietProgress progress;
  auto size = prepareSession(*session->db, session->context, progress);
  if (!size) return size.error();
  session->employees = *size;
  auto name = companyNameOfYear(*session->db, session->context.yearText());
  if (!name) return name.error();
  // The Result holds an optional, hence the two stars; a year without a name leaves companyName as
  // it was.
  if (*name) session->context.companyName = **name;
  *code = kOk;
  return session;
}

Result<std::unique_ptr<CliSession>> Command::loginToChange(const QCommandLineParser& parser,
                                                           int* code, const QString& what) {
  auto session = login(parser, code);
  if (!session) return session;
  // login() has already set kOk here, so a missing right must replace it. The session is then
  // dropped on return.
  if (Status s = session::requireChangeRight((*session)->context, what); !s) {
    *code = kBadInput;
    return s.error();
  }
  return session;
}

std::optional<QString> serverPassword() {
  // Without a terminal the server's own means decide (a password file, trust).
  return promptPassword(QStringLiteral("Server password: ")).value_or(QString());
}

namespace {

// The terminal's settings while a password is typed without echo, for the signal handler.
termios g_typing{};

// Ctrl-C or a TERM at the prompt: the terminal gets its echo back before the program ends.
void restoreEchoAndEnd(int sig) {
  // Echo is restored before the default action is put back and the signal raised again. The signal
  // is blocked while its handler runs, so it takes effect on return, and the parent process sees a
  // death by that signal.
  tcsetattr(STDIN_FILENO, TCSANOW, &g_typing);
  signal(sig, SIG_DFL);
  raise(sig);
}

}  // namespace

std::optional<QString> promptPassword(const QString& prompt) {
  if (!isatty(STDIN_FILENO)) return std::nullopt;
  // The prompt goes to stderr, which keeps it out of redirected standard output.
  std::cerr << prompt.toStdString() << std::flush;
  termios old{};
  tcgetattr(STDIN_FILENO, &old);
  // Must be filled before the handlers are installed, since they write it to the terminal.
  g_typing = old;
  struct sigaction ending {
  }, oldInt{}, oldTerm{};
  ending.sa_handler = restoreEchoAndEnd;
  sigemptyset(&ending.sa_mask);
  sigaction(SIGINT, &ending, &oldInt);
  sigaction(SIGTERM, &ending, &oldTerm);
  termios quiet = old;
  quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  // Echo goes off only once both handlers are in place; the other way round, Ctrl-C in between
  // would leave the terminal silent.
  tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
  std::string line;
  std::getline(std::cin, line);
  // Undone in the same spirit: echo first, then the earlier handlers.
  tcsetattr(STDIN_FILENO, TCSANOW, &old);
  sigaction(SIGINT, &oldInt, nullptr);
  sigaction(SIGTERM, &oldTerm, nullptr);
  // The Enter key was not echoed either, so the line is ended here.
  std::cerr << std::endl;
  // End of input without any text gives an empty password; nullopt is kept for the case without a
  // terminal.
  return QString::fromStdString(line);
}

}  // namespace ye::cli
