/*
 * Keeps named employee selections from the command line: one action word decides whether they are
 * listed, shown, deleted, tested or saved. run() checks the number of arguments, logs in with the
 * right the action needs, and looks the name up once; save, which may work on a name not yet
 * stored, is handled before the test that refuses unknown names. Rules given to save are parsed,
 * joined, checked as a whole and then stored, and the stored result is tested.
 */
#include "cli/commands.h"

#include "query/stored_query.h"
#include "session/employee_selection.h"

namespace ye::cli {

namespace {

const QString kUsageText = QStringLiteral(
    "usage: yearend-cli query list|show NAME|delete NAME|test NAME|save NAME [--description TEXT] "
    "--rule \"FIELD OP VALUE\" [--rule \"AND|OR FIELD OP VALUE\"]... [--replace] "
    "--base DIR --company CODE --user ID");

// Looks the stored form up in the operator table and gives its label; a form not in the table is
// shown as it is stored.
QString shownOp(const QString& stored) {
  for (const query::QueryOperator& o : query::queryOperators())
    if (o.stored == stored) return o.label;
  return stored;
}

// A line as a rule the save action reads back: brackets, field, operator, value, relation.
QString shownLine(const query::QueryLine& l) {
  QStringList parts;
  if (!l.open.isEmpty()) parts << l.open;
  parts << (l.field.isEmpty() ? QStringLiteral("?") : l.field) << shownOp(l.op)
        << QLatin1Char('"') + l.value + QLatin1Char('"');
  if (!l.close.isEmpty()) parts << l.close;
  // The relation comes last because it is kept with the earlier of the two lines it joins, while
  // --rule takes it at the start of the later one.
  if (!l.relation.isEmpty()) parts << l.relation;
  return parts.join(QLatin1Char(' '));
}

}  // namespace

QString QueryCommand::name() const { return QStringLiteral("query"); }
QString QueryCommand::summary() const {
  return QStringLiteral("List, show, delete, test or save named employee selections.");
}

void QueryCommand::setup(QCommandLineParser& parser) {
  addLoginOptions(parser);
  parser.addOption({QStringLiteral("description"), QStringLiteral("The selection's description."),
                    QStringLiteral("TEXT")});
  parser.addOption({QStringLiteral("rule"),
                    QStringLiteral("A condition line: [AND|OR] [(] FIELD OP VALUE [)]; repeat in "
                                   "order."),
                    QStringLiteral("RULE")});
  parser.addOption(
      {QStringLiteral("replace"), QStringLiteral("save: replace a selection that exists.")});
  parser.addPositionalArgument(QStringLiteral("action"),
                               QStringLiteral("list|show|delete|test|save"));
  parser.addPositionalArgument(QStringLiteral("NAME"), QStringLiteral("the selection's name"));
}

int QueryCommand::run(QCommandLineParser& parser) {
  namespace m = query::query_messages;
  const QStringList args = parser.positionalArguments();
  const QString action = args.value(0);
  const bool list = action == QLatin1String("list");
  // list takes no name and the other actions take exactly one, so "list A" and "show" alone both
  // end in the usage text.
  if ((list && args.size() != 1) || (!list && args.size() != 2) ||
      !QStringList{QStringLiteral("list"), QStringLiteral("show"), QStringLiteral("delete"),
                   QStringLiteral("test"), QStringLiteral("save")}
           .contains(action))
    return failure(kUsageText, kUsage);
  const QString name = args.value(1).trimmed();
  const bool save = action == QLatin1String("save");
  if (save && parser.values(QStringLiteral("rule")).isEmpty()) return failure(kUsageText, kUsage);

  int code = kOk;
  // save and delete write to the database and therefore log in through loginToChange; the others
  // use the plain login.
  const bool changes = save || action == QLatin1String("delete");
  auto session = changes ? loginToChange(parser, &code, QStringLiteral("changing selections"))
                         : login(parser, &code);
  if (!session) return failure(session.message(), code);
  data::Database& db = *(*session)->db;
  session::YearContext& context = (*session)->context;

  if (list) {
    auto headers = query::queryHeaders(db);
    if (!headers) return failure(headers.message());
    for (const query::QueryHeader& h : *headers) out() << h.code << '\t' << h.description << '\n';
    out().flush();
    return kOk;
  }

  // Tested after trimming, so a name of blanks counts as empty.
  if (name.isEmpty()) return failure(save ? m::kEmptyName : m::kEmptyCode, kBadInput);
  auto header = query::findQuery(db, name);
  if (!header) return failure(header.message());

  if (save) {
    auto fields = query::queryFields(db);
    if (!fields) return failure(fields.message());
    std::vector<query::QueryLine> lines;
    for (const QString& text : parser.values(QStringLiteral("rule"))) {
      auto rule = query::parseRule(text, *fields);
      if (!rule) return failure(rule.message(), kBadInput);
      // Nothing stands before the first rule for a connective to join.
      if (lines.empty() && !rule->connective.isEmpty())
        return failure(QStringLiteral("The first rule cannot start with %1.").arg(rule->connective),
                       kBadInput);
      // The connective given with a rule joins it to the one before: it is stored with that one.
      if (!lines.empty())
        lines.back().relation =
            rule->connective.isEmpty() ? QStringLiteral("AND") : rule->connective;
      // For DEPT = A followed by OR DEPT = B, the first line ends up with relation OR; the last
      // line keeps the relation parseRule gave it, as no rule follows.
      lines.push_back(rule->line);
    }
    const bool exists = header->has_value();
    if (exists && !parser.isSet(QStringLiteral("replace")))
      return failure(m::kDuplicated, kBadInput);
    // Only a name that is not stored yet is checked; with --replace the existing one is taken as
    // it stands.
    if (!exists)
      if (Status s = query::checkNewName(db, name); !s) return failure(s.message(), kBadInput);
    // A selection that cannot be read is refused before anything is stored.
    if (auto condition = query::conditionOfLines(lines, name); !condition)
      return failure(condition.message(), kBadInput);
    // The last argument tells whether the name is new; lines is moved from and must not be used
    // afterwards.
    Status s = query::saveQuery(db, {name, parser.value(QStringLiteral("description"))},
                                std::move(lines), !exists);
    if (!s) return failure(s.message(), kBadInput);
    // Works by name on what is stored, so it has to follow saveQuery.
    auto tested = query::testQuery(db, name, context.user, context.currentPeriod);
    if (!tested) return failure(tested.message(), kBadInput);
    out() << name << ": saved" << Qt::endl;
    return kOk;
  }

  if (!*header) return failure(m::kInvalidCode, kBadInput);

  if (action == QLatin1String("show")) {
    auto lines = query::queryLines(db, name);
    if (!lines) return failure(lines.message());
    out() << (*header)->code << '\t' << (*header)->description << '\n';
    for (const query::QueryLine& l : *lines) out() << shownLine(l) << '\n';
    out().flush();
    return kOk;
  }
  if (action == QLatin1String("delete")) {
    if (Status s = query::deleteQuery(db, name); !s) return failure(s.message());
    out() << name << ": deleted" << Qt::endl;
    return kOk;
  }

  // test: the selection is valid, and this many of the user's employees of the year are in it.
  auto condition =
      query::testQuery(db, name, context.user, context.currentPeriod, !context.rights.viewOnly());
  if (!condition) return failure(condition.message(), kBadInput);
  // userEmployees reads the context, so the tested condition is put there first to count the
  // employees it selects.
  context.selectionCondition = *condition;
  auto employees = userEmployees(db, context);
  if (!employees) return failure(employees.message());
  out() << name << ": valid, " << employees->size() << " employees" << Qt::endl;
  return kOk;
}

}  // namespace ye::cli
