/*
 * Logs in, runs three checks over the stored records of the open company and prints one
 * tab-separated line per finding to standard output. The totals go to standard error, so
 * redirected output holds findings only. Findings are grouped by kind of record, and a check that
 * fails ends the run after the lines of the earlier kinds are already out.
 */
#include "cli/commands.h"

#include "records/ir8s_record.h"
#include "records/record_check.h"
#include "records/share_options.h"

#include <algorithm>

namespace ye::cli {

QString CheckRecordsCommand::name() const { return QStringLiteral("check-records"); }
QString CheckRecordsCommand::summary() const {
  return QStringLiteral(
      "Run the save checks of the record screens on every stored record of your employees.");
}
void CheckRecordsCommand::setup(QCommandLineParser& parser) { addLoginOptions(parser); }

int CheckRecordsCommand::run(QCommandLineParser& parser) {
  int code = kOk;
  auto session = login(parser, &code);
  if (!session) return failure(session.message(), code);
  const data::Database& db = *(*session)->db;
  const session::YearContext& context = (*session)->context;

  struct Kind {
    QString name;
    Result<records::Findings> (*check)(const data::Database&, const session::YearContext&);
  };
  const Kind kinds[] = {
      {QStringLiteral("Employee record"), records::checkStoredEmployeeRecords},
      {QStringLiteral("IR8S"), records::checkStoredIr8s},
      {QStringLiteral("Share options"), records::checkStoredShareOptions},
  };
  qint64 warnings = 0, errors = 0;
  for (const Kind& kind : kinds) {
    auto findings = kind.check(db, context);
    if (!findings) return failure(findings.message());
    // The stable sort keeps the findings of one employee in the order the check reported them;
    // sorting happens within one kind, not across kinds.
    std::stable_sort(
        findings->begin(), findings->end(),
        [](const records::Finding& a, const records::Finding& b) { return a.empNo < b.empNo; });
    for (const records::Finding& f : *findings) {
      const bool error = f.severity == records::Severity::Error;
      (error ? errors : warnings) += 1;
      out() << f.empNo << '\t' << kind.name << '\t' << (error ? "error" : "warning") << '\t'
            << f.text.trimmed() << Qt::endl;
    }
  }
  err() << QStringLiteral("%1 error(s), %2 warning(s).").arg(errors).arg(warnings) << Qt::endl;
  // Warnings alone still count as success: 0 errors and 5 warnings exit with 0, a single error
  // with 1.
  return errors > 0 ? kBadInput : kOk;
}

}  // namespace ye::cli
