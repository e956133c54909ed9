/*
 * Runs the adjustment command: list prints the adjusted employees, while show, query and delete
 * work on one employee. run() checks the arguments before it logs in, and checks that the employee
 * belongs to the user before it touches the employee's records. Query stores freshly computed
 * amounts as an adjustment, then falls through to the printing that show uses. Each failing step
 * returns at once with a message and an exit code.
 */
#include "cli/commands.h"

#include "records/ir8a_adjustment.h"
#include "session/employee_selection.h"

#include <algorithm>

namespace ye::cli {

namespace {

const QString kUsageText = QStringLiteral(
    "usage: yearend-cli adjustment list|show EMP|query EMP|delete EMP [--type C|L] "
    "[--batch O|A] --base DIR --company CODE --user ID");

// Any value other than "L" reads as the current year.
QString typeName(const QString& type) {
  return type == QLatin1String("L") ? QStringLiteral("last year") : QStringLiteral("current year");
}

// Likewise, anything but "O" counts as an amendment.
QString batchName(const QString& batch) {
  return batch == QLatin1String("O") ? QStringLiteral("original") : QStringLiteral("amendment");
}

}  // namespace

QString AdjustmentCommand::name() const { return QStringLiteral("adjustment"); }
QString AdjustmentCommand::summary() const {
  return QStringLiteral("List, show, fill from a computation or delete manual IR8A adjustments.");
}
void AdjustmentCommand::setup(QCommandLineParser& parser) {
  addLoginOptions(parser);
  parser.addOption({QStringLiteral("type"),
                    QStringLiteral("IRAS year of the adjustment query fills: C current (the "
                                   "default) or L last."),
                    QStringLiteral("C|L"), QStringLiteral("C")});
  parser.addOption({QStringLiteral("batch"),
                    QStringLiteral("Batch of the adjustment query fills: O original or A "
                                   "amendment (the default)."),
                    QStringLiteral("O|A"), QStringLiteral("A")});
  parser.addPositionalArgument(QStringLiteral("action"), QStringLiteral("list|show|query|delete"));
  parser.addPositionalArgument(QStringLiteral("EMP"), QStringLiteral("employee number"));
}

int AdjustmentCommand::run(QCommandLineParser& parser) {
  const QStringList args = parser.positionalArguments();
  // value() gives an empty string when the argument is missing, so a bare command ends in the
  // usage text.
  const QString action = args.value(0);
  const QString type = parser.value(QStringLiteral("type")).toUpper();
  const QString batch = parser.value(QStringLiteral("batch")).toUpper();
  const bool list = action == QLatin1String("list");
  // List stands alone and the other actions need exactly one employee number. Type and batch are
  // checked for every action, though only query uses them; their defaults C and A pass.
  if ((list && args.size() != 1) || (!list && args.size() != 2) ||
      !QStringList{QStringLiteral("list"), QStringLiteral("show"), QStringLiteral("query"),
                   QStringLiteral("delete")}
           .contains(action) ||
      (type != QLatin1String("C") && type != QLatin1String("L")) ||
      (batch != QLatin1String("O") && batch != QLatin1String("A")))
    return failure(kUsageText, kUsage);
  const QString empNo = args.value(1);

  int code = kOk;
  // Query and delete write to the database, so they log in through loginToChange(); list and show
  // use the plain login.
  const bool changes = action == QLatin1String("query") || action == QLatin1String("delete");
  auto session = changes ? loginToChange(parser, &code, QStringLiteral("changing adjustments"))
                         : login(parser, &code);
  if (!session) return failure(session.message(), code);
  data::Database& db = *(*session)->db;
  const session::YearContext& context = (*session)->context;

  if (list) {
    // List needs no employee number, so it is answered before the ownership check.
    auto rows = records::adjustedEmployees(db, context);
    if (!rows) return failure(rows.message());
    for (const records::AdjustedEmployee& a : *rows)
      out() << a.empNo << '\t' << a.name << '\t' << typeName(a.type) << Qt::endl;
    return kOk;
  }

  // The employee must be one of the user's: nothing is shown or changed for anyone else.
  auto mine = userEmployees(db, context);
  if (!mine) return failure(mine.message());
  if (std::none_of(mine->begin(), mine->end(),
                   [&](const EmployeeListRow& e) { return e.empNo == empNo; }))
    return failure(QStringLiteral("Employee# %1 is not one of your employees.").arg(empNo),
                   kBadInput);

  if (action == QLatin1String("delete")) {
    // Not limited by --type or --batch: neither is passed on, and the count printed is the one the
    // call returns.
    auto gone = records::deleteAdjustments(db, context, empNo);
    if (!gone) return failure(gone.message());
    out() << QStringLiteral("%1 adjustment(s) of employee# %2 deleted.").arg(*gone).arg(empNo)
          << Qt::endl;
    return kOk;
  }

  // Loaded before query saves, because the save depends on which types are already stored.
  auto stored = records::loadAdjustments(db, context, empNo);
  if (!stored) return failure(stored.message());
  if (action == QLatin1String("query")) {
    CliPrompter prompter(err());
    NullProgress quiet;
    auto computed = records::computedAmounts(db, context, empNo, prompter, quiet);
    if (!computed) return failure(computed.message());
    // Two levels of result: the first test catches a failed computation, this one a computation
    // that ran but has no amounts for the employee.
    if (!*computed) return failure(records::adjustment_messages::notComputed(empNo), kBadInput);
    records::Adjustment a;
    a.empNo = empNo;
    a.type = type;
    a.batch = batch;
    a.amounts = **computed;
    // Only the type is compared, not the batch. With a current-year original stored, a query for C
    // and A finds it, and "C" goes to the save as its last argument; with no match that argument
    // is empty.
    const bool exists = std::any_of(stored->begin(), stored->end(),
                                    [&](const records::Adjustment& s) { return s.type == type; });
    if (Status s = records::saveAdjustment(db, context, a, exists ? type : QString()); !s)
      return failure(s.message(), kBadInput);
    // Read again so that the output shows what is now stored, including an adjustment of the other
    // type.
    stored = records::loadAdjustments(db, context, empNo);
    if (!stored) return failure(stored.message());
  }
  // An employee without adjustments prints nothing, and the command still succeeds.
  for (const records::Adjustment& a : *stored) {
    out() << empNo << ' ' << typeName(a.type) << ' ' << batchName(a.batch) << Qt::endl;
    // One line per amount column, with the name padded to 20 characters and the amount to two
    // decimals.
    for (const QString& column : records::adjustmentAmountColumns())
      out() << "  " << column.leftJustified(20) << ' '
            << QString::fromStdString(a.amount(column).toString(2)) << Qt::endl;
  }
  return kOk;
}

}  // namespace ye::cli
