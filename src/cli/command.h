#pragma once
// yearend-cli: one class per command. Exit codes: 0 done, 1 bad input or validation errors,
// 2 wrong usage, 3 failure (database, file system).

#include "base/prompter.h"
#include "base/result.h"
#include "base/site.h"
#include "data/schema.h"
#include "data/session_lock.h"
#include "data/workspace.h"
#include "session/year_context.h"

#include <QCommandLineParser>
#include <QString>
#include <QTextStream>

#include <memory>
#include <vector>

namespace ye::cli {

enum Exit { kOk = 0, kBadInput = 1, kUsage = 2, kFailure = 3 };

// The command line says what the screens would show; questions take the answer the command
// was asked for.
class CliPrompter : public Prompter {
 public:
  explicit CliPrompter(QTextStream& err) : m_err(err) {}
  void inform(const QString& message) override { m_err << message << Qt::endl; }
  void error(const QString& message) override { m_err << message << Qt::endl; }
  bool confirm(const QString& question) override {
    m_err << question << " Yes" << Qt::endl;
    return true;
  }

 private:
  QTextStream& m_err;
};

// The database that holds a table: the workspace's for a workspace table (MCOMPANY), else the
// company's.
struct TableHome {
  std::unique_ptr<data::Workspace> workspace;
  std::unique_ptr<data::Database> company;
  data::Database& db() { return company ? *company : workspace->db(); }
};

// A logged-in session of the command line: the company, the user's context and the lock that
// keeps a second session of the same user out.
struct CliSession {
  std::unique_ptr<data::Workspace> workspace;
  std::unique_ptr<data::Database> db;
  session::YearContext context;
  std::unique_ptr<data::SessionLock> lock;
  int employees = 0;  // the working set's size after the login
};

class Command {
 public:
  virtual ~Command() = default;
  virtual QString name() const = 0;
  virtual QString summary() const = 0;
  // Declares the command's options and positional arguments.
  virtual void setup(QCommandLineParser& parser) = 0;
  virtual int run(QCommandLineParser& parser) = 0;

 protected:
  QTextStream& out();
  QTextStream& err();
  int failure(const QString& message, int code = kFailure);

  // --base DIR: the site of a base directory (its own settings file).
  static void addBaseOption(QCommandLineParser& parser);
  // A file to be written: not a folder, in a folder that exists.
  static Status checkTarget(const QString& target);
  static void addCompanyOption(QCommandLineParser& parser);
  // The site named by --base, or an error for a missing option.
  Result<Site> site(const QCommandLineParser& parser);
  Result<std::unique_ptr<data::Workspace>> workspace(const QCommandLineParser& parser);
  Result<std::unique_ptr<data::Database>> company(const QCommandLineParser& parser,
                                                  bool create = false);
  // The database of --base (and --company for a company table) that holds the table.
  Result<TableHome> tableHome(const QCommandLineParser& parser, const data::Table& table);
  // --user ID, with the password from YEAREND_PASSWORD or a terminal prompt.
  static void addLoginOptions(QCommandLineParser& parser);
  // Opens the company, logs in, checks the right to the year-end program, takes the session
  // lock and rebuilds the working set. The failure's exit code goes to `code`.
  Result<std::unique_ptr<CliSession>> login(const QCommandLineParser& parser, int* code);
  // login() for a command that changes shared data (`what` names it): a view-only login is
  // refused with kBadInput.
  Result<std::unique_ptr<CliSession>> loginToChange(const QCommandLineParser& parser, int* code,
                                                    const QString& what);
};

std::vector<std::unique_ptr<Command>> allCommands();

// Reads a password from the terminal without echo; empty optional when there is no terminal.
std::optional<QString> promptPassword(const QString& prompt);
// The database server's password when the environment has none: a prompt on a terminal, else
// empty.
std::optional<QString> serverPassword();

}  // namespace ye::cli
