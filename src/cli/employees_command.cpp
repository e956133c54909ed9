/*
 * Prints the employee numbers of the logged-in user for the year, one to a line so that other
 * programs can read them. Login supplies the database and the year context; an optional named
 * selection is turned into a condition and stored in that context. This has to happen before the
 * employee query, which reads the context. All rows are fetched before the first is printed, so a
 * failure leaves no partial list.
 */
#include "cli/commands.h"

#include "query/selection.h"
#include "session/employee_selection.h"
#include "session/menu_actions.h"

#include <algorithm>

namespace ye::cli {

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
    // Listed codes are compared exactly, so a code typed in another case does not match here.
    const bool known = std::any_of(named->begin(), named->end(),
                                   [&](const ListEntry& e) { return e.code == selection; });
    const QString upper = selection.toUpper();
    // These three codes pass without being listed, in any case: "term" is accepted, though the
    // code is handed on as typed.
    const bool special = upper == QLatin1String("TERM") || upper == QLatin1String("HIRE") ||
                         upper == QLatin1String("CONF");
    if (!known && !special)
      return failure(QStringLiteral("There is no selection %1.").arg(selection), kBadInput);
    auto condition = query::buildSelection(*(*session)->db, query::SelectionTable::Query, selection,
                                           context.currentPeriod);
    if (!condition) return failure(condition.message(), kBadInput);
    // Without --query both fields keep what login put there.
    context.selectionCondition = *condition;
    context.selectionName = selection;
  }
  auto rows = userEmployees(*(*session)->db, context);
  if (!rows) return failure(rows.message());
  for (const auto& r : *rows) out() << r.empNo << '\n';
  out().flush();
  return kOk;
}

}  // namespace ye::cli
