#include "cli/commands.h"

#include "base/secrets.h"
#include "query/selection.h"
#include "session/employee_selection.h"
#include "session/menu_actions.h"
#include "session/working_set.h"

#include <algorithm>

namespace ye::cli {

QString LoginCommand::name() const { return QStringLiteral("login"); }
QString LoginCommand::summary() const {
  return QStringLiteral("Log in, rebuild the user's employees of the year and show their number.");
}

void LoginCommand::setup(QCommandLineParser& parser) { addLoginOptions(parser); }

int LoginCommand::run(QCommandLineParser& parser) {
  int code = kOk;
  auto session = login(parser, &code);
  if (!session) return failure(session.message(), code);
  auto complete = yearParametersComplete(*(*session)->db, (*session)->context.year);
  if (!complete) return failure(complete.message());
  if (!*complete)
    err() << "The IRAS parameters of " << (*session)->context.yearText()
          << " are incomplete (authorised person, designation, e-mail address)." << Qt::endl;
  auto count = countUserEmployees(*(*session)->db, (*session)->context);
  if (!count) return failure(count.message());
  out() << "Emp Size : " << *count << Qt::endl;
  return kOk;
}

QString EmployeesCommand::name() const { return QStringLiteral("employees"); }
QString EmployeesCommand::summary() const {
  return QStringLiteral("List the user's employees of the year, one number a line.");
}

void EmployeesCommand::setup(QCommandLineParser& parser) {
  addLoginOptions(parser);
  parser.addOption({QStringLiteral("query"), QStringLiteral("Apply the named selection."),
                    QStringLiteral("CODE")});
}

int EmployeesCommand::run(QCommandLineParser& parser) {
  int code = kOk;
  auto session = login(parser, &code);
  if (!session) return failure(session.message(), code);
  session::YearContext& context = (*session)->context;
  const QString selection = parser.value(QStringLiteral("query"));
  if (!selection.isEmpty()) {
    auto named = namedSelections(*(*session)->db);
    if (!named) return failure(named.message());
    const bool known = std::any_of(named->begin(), named->end(),
                                   [&](const ListEntry& e) { return e.code == selection; });
    const QString upper = selection.toUpper();
    const bool special = upper == QLatin1String("TERM") || upper == QLatin1String("HIRE") ||
                         upper == QLatin1String("CONF");
    if (!known && !special)
      return failure(QStringLiteral("There is no selection %1.").arg(selection), kBadInput);
    auto condition = query::buildSelection(*(*session)->db, query::SelectionTable::Query, selection,
                                           context.currentPeriod);
    if (!condition) return failure(condition.message(), kBadInput);
    context.selectionCondition = *condition;
    context.selectionName = selection;
  }
  auto rows = userEmployees(*(*session)->db, context);
  if (!rows) return failure(rows.message());
  for (const auto& r : *rows) out() << r.empNo << '\n';
  out().flush();
  return kOk;
}

QString SetSuperPasswordCommand::name() const { return QStringLiteral("set-supermas-password"); }
QString SetSuperPasswordCommand::summary() const {
  return QStringLiteral(
      "Store the super-user's password (as a salted hash) in the base directory's settings.");
}

void SetSuperPasswordCommand::setup(QCommandLineParser& parser) { addBaseOption(parser); }

int SetSuperPasswordCommand::run(QCommandLineParser& parser) {
  auto s = site(parser);
  if (!s) return failure(s.message(), kUsage);
  QString password;
  const QByteArray env = qgetenv("YEAREND_PASSWORD");
  if (!env.isEmpty()) {
    password = QString::fromUtf8(env);
  } else {
    auto first = promptPassword(QStringLiteral("New super-user password: "));
    auto second = first ? promptPassword(QStringLiteral("Again: ")) : std::nullopt;
    if (!first || !second)
      return failure(QStringLiteral("No password: set YEAREND_PASSWORD or run on a terminal."),
                     kUsage);
    if (*first != *second) return failure(QStringLiteral("The passwords differ."), kBadInput);
    password = *first;
  }
  if (password.size() < 8)
    return failure(QStringLiteral("The password needs at least 8 characters."), kBadInput);
  s->settings.superUserHash = hashPassword(password);
  if (Status st = s->settings.write(s->settingsFile); !st) return failure(st.message());
  out() << "The super-user password is set in " << s->settingsFile << Qt::endl;
  return kOk;
}

}  // namespace ye::cli
