/*
 * Generates the IR8S months and refund rows of one employee, or lists them as tab-separated
 * tables. Both actions share the argument check, the login and the test that the employee is on
 * the IR8S list; they part after that. Generating prints only counts, while showing prints the
 * months, the refund rows and a closing count, each table under its own heading.
 */
#include "cli/commands.h"

#include "base/dates.h"
#include "records/ir8s_record.h"

#include <algorithm>

namespace ye::cli {

namespace {

// A missing amount becomes an empty cell, which keeps it distinct from an amount of zero; the tab
// positions in the row stay the same.
QString amount(const std::optional<Money>& m) {
  return m ? QString::fromStdString(m->toString(2)) : QString();
}

}  // namespace

QString Ir8sCommand::name() const { return QStringLiteral("ir8s"); }
QString Ir8sCommand::summary() const {
  return QStringLiteral(
      "Generate an employee's IR8S months and refund rows (ir8s new EMP), or list them (ir8s "
      "show EMP).");
}
void Ir8sCommand::setup(QCommandLineParser& parser) {
  addLoginOptions(parser);
  parser.addPositionalArgument(QStringLiteral("new|show"), QStringLiteral("What to do."));
  parser.addPositionalArgument(QStringLiteral("EMP"), QStringLiteral("The employee number."));
}

int Ir8sCommand::run(QCommandLineParser& parser) {
  const QStringList args = parser.positionalArguments();
  // The count is tested first, so args[0] is not read from an empty list. One of the two flags
  // must hold to go on, which also guarantees args[1] below.
  const bool generate = args.size() == 2 && args[0] == QLatin1String("new");
  const bool show = args.size() == 2 && args[0] == QLatin1String("show");
  if (!generate && !show)
    return failure(QStringLiteral("usage: yearend-cli ir8s new|show EMP --base DIR --company CODE "
                                  "--user ID"),
                   kUsage);
  const QString empNo = args[1].trimmed();
  int code = kOk;
  // Only generating asks for the right to change data; showing needs a plain login.
  auto session = generate ? loginToChange(parser, &code, records::ir8s_messages::kChange)
                          : login(parser, &code);
  if (!session) return failure(session.message(), code);
  data::Database& db = *(*session)->db;
  const session::YearContext& context = (*session)->context;

  auto listed = records::ir8sEmployees(db, context, records::EmployeeOrder::EmpNo);
  if (!listed) return failure(listed.message());
  // The number must match exactly, apart from the blanks trimmed above. The test covers both
  // actions, so nothing is generated for an employee who is not listed.
  const bool found =
      std::any_of(listed->begin(), listed->end(),
                  [&](const records::RecordEmployee& e) { return e.empNo == empNo; });
  if (!found) return failure(records::ir8s_messages::notListed(empNo), kBadInput);

  if (generate) {
    auto run = records::generateIr8s(db, context, empNo);
    if (!run) return failure(run.message());
    out() << empNo << ": " << run->months << " months and " << run->refundRows
          << " refund rows generated" << Qt::endl;
    return kOk;
  }

  // Both lists are read before anything is printed, so a failure in the second leaves no
  // half-finished output.
  auto months = records::ir8sMonths(db, context, empNo);
  if (!months) return failure(months.message());
  auto refunds = records::refundRows(db, context, empNo);
  if (!refunds) return failure(refunds.message());
  QStringList heading{QStringLiteral("PERIOD")};
  // Cells are matched to headings by position only, so kIr8sColumns must have the order and number
  // of the amounts in a month.
  for (const char* c : records::kIr8sColumns) heading << QString::fromLatin1(c);
  out() << heading.join(QLatin1Char('\t')) << '\n';
  for (const records::Ir8sMonth& m : *months) {
    QStringList cells{m.period};
    for (const auto& a : m.amounts) cells << amount(a);
    out() << cells.join(QLatin1Char('\t')) << '\n';
  }
  // These ten names and the ten cells of each row below must be kept in the same order; nothing
  // checks that they agree.
  out() << "ADD_WAGES\tADD_FROM_DATE\tADD_TO_DATE\tADD_PAY_DATE\tEE_INT\tEE_REFUND\tER_INT\t"
           "ER_REFUND\tREFUND_EE_DATE\tREFUND_ER_DATE\n";
  for (const records::RefundRow& r : *refunds)
    out() << QStringList{amount(r.addWages),    formatDate(r.addFrom), formatDate(r.addTo),
                         formatDate(r.addPaid), amount(r.eeInterest),  amount(r.eeRefund),
                         amount(r.erInterest),  amount(r.erRefund),    formatDate(r.refundEe),
                         formatDate(r.refundEr)}
                 .join(QLatin1Char('\t'))
          << '\n';
  out() << months->size() << " months, " << refunds->size() << " refund rows" << Qt::endl;
  return kOk;
}

}  // namespace ye::cli
