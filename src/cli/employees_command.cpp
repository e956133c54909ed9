/*
 * Lists the employee numbers a logged-in user works with, optionally narrowed by a named selection
 * or by an ad hoc condition on one field. Either filter is turned into a condition and put into
 * the session's context, and the final listing is then made from that context. The two filters
 * exclude each other, since both set the selection. Numbers go to the output and messages
 * elsewhere, so the result can be piped.
 */
#include "cli/commands.h"

#include "query/adhoc_query.h"
#include "query/selection.h"
#include "session/employee_selection.h"
#include "session/menu_actions.h"

#include <algorithm>

namespace ye::cli {

QString EmployeesCommand::name() const { return QStringLiteral("employees"); }
QString EmployeesCommand::summary() const {
  return QStringLiteral("List the user's employees of the year, one number a line.");
}

// The options are independent for the parser; which of them go together is checked in run().
void EmployeesCommand::setup(QCommandLineParser& parser) {
  addLoginOptions(parser);
  parser.addOption({QStringLiteral("query"), QStringLiteral("Apply the named selection."),
                    QStringLiteral("CODE")});
  parser.addOption({QStringLiteral("adhoc"),
                    QStringLiteral("Only employees whose FIELD (an ad hoc query field, as \"Name\" "
                                   "or \"Department\") is one of the values, as the field's value "
                                   "list shows them."),
                    QStringLiteral("FIELD=V1,V2")});
  parser.addOption(
      {QStringLiteral("exclude"), QStringLiteral("With --adhoc: every employee except those.")});
}

namespace {

// The ad hoc condition of "FIELD=V1,V2": each value must be in the field's value list (its first
// column, as the screen shows it); the condition takes what a marked row gives.
Result<query::Condition> adhocOf(const data::Database& db, const QString& argument, bool exclude,
                                 int year) {
  // Only the first "=" separates, so a value may itself contain one. The test refuses both a
  // missing sign (-1) and an empty field name (0), as in "=A".
  const qsizetype eq = argument.indexOf(QLatin1Char('='));
  if (eq <= 0) return fail(QStringLiteral("--adhoc wants FIELD=V1,V2: \"%1\".").arg(argument));
  const query::AdhocField* field = query::findAdhocField(argument.left(eq));
  if (!field)
    return fail(QStringLiteral("\"%1\" is not an ad hoc query field.").arg(argument.left(eq)));
  auto values = query::adhocValues(db, *field, year);
  if (!values) return values.error();
  QStringList taken;
  // "Department=HR, FIN" gives "HR" and "FIN", as the blanks around a value are dropped. Empty
  // parts are kept: "Department=" asks for one empty value, which must be in the list like any
  // other.
  for (const QString& v : argument.mid(eq + 1).split(QLatin1Char(','))) {
    const QString wanted = v.trimmed();
    bool found = false;
    // There is no break after a match, because several rows may show the same first column; all of
    // them are taken. The comparison is case-sensitive.
    for (const query::AdhocValue& a : *values)
      if (a.code1 == wanted) {
        taken << a.taken(*field);
        found = true;
      }
    if (!found)
      return fail(
          QStringLiteral("\"%1\" is not in the list of %2.").arg(wanted, field->caption.trimmed()));
  }
  return query::adhocCondition(*field, taken, exclude);
}

}  // namespace

// Option conflicts are refused before the login, so no password is asked for in vain. An option
// given with an empty value counts as absent, which is why "--exclude --adhoc=" is refused too.
int EmployeesCommand::run(QCommandLineParser& parser) {
  const QString selection = parser.value(QStringLiteral("query"));
  const QString adhoc = parser.value(QStringLiteral("adhoc"));
  if (parser.isSet(QStringLiteral("exclude")) && adhoc.isEmpty())
    return failure(QStringLiteral("--exclude goes with --adhoc."), kUsage);
  if (!adhoc.isEmpty() && !selection.isEmpty())
    return failure(QStringLiteral("--adhoc and --query each set the selection: give one."), kUsage);
  int code = kOk;
  auto session = login(parser, &code);
  if (!session) return failure(session.message(), code);
  session::YearContext& context = (*session)->context;
  if (!selection.isEmpty()) {
    auto named = namedSelections(*(*session)->db);
    if (!named) return failure(named.message());
    // A listed code must match exactly, while TERM, HIRE and CONF are accepted in any case and
    // need not be on the list. So "term" passes here, but a listed "ABC" typed as "abc" does not.
    const bool known = std::any_of(named->begin(), named->end(),
                                   [&](const ListEntry& e) { return e.code == selection; });
    const QString upper = selection.toUpper();
    const bool special = upper == QLatin1String("TERM") || upper == QLatin1String("HIRE") ||
                         upper == QLatin1String("CONF");
    if (!known && !special)
      return failure(QStringLiteral("There is no selection %1.").arg(selection), kBadInput);
    // The code is passed as typed, not in upper case. The current period comes from the context,
    // so this can only be done after the login.
    auto condition = query::buildSelection(*(*session)->db, query::SelectionTable::Query, selection,
                                           context.currentPeriod);
    if (!condition) return failure(condition.message(), kBadInput);
    // Condition and name are set together so that the context does not describe one selection
    // while filtering by another. It must happen before userEmployees() is given the context.
    context.selectionCondition = *condition;
    context.selectionName = selection;
  }
  if (!adhoc.isEmpty()) {
    auto condition =
        adhocOf(*(*session)->db, adhoc, parser.isSet(QStringLiteral("exclude")), context.year);
    if (!condition) return failure(condition.message(), kBadInput);
    if (Status s = useAdhocQuery(*(*session)->db, context, *condition); !s)
      return failure(s.message());
  }
  auto rows = userEmployees(*(*session)->db, context);
  if (!rows) return failure(rows.message());
  // Lines end with a plain newline and the stream is flushed once after the loop, which spares a
  // flush for each employee.
  for (const auto& r : *rows) out() << r.empNo << '\n';
  out().flush();
  return kOk;
}

}  // namespace ye::cli
