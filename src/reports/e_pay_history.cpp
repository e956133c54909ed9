/*
 * Produces pay history PDFs for a range of employees, one slice at a time. The sorted employee
 * numbers are read first; the ends of each slice become the range for preparePayHistory, whose
 * result is split by employee into a map. storeEDocuments then calls back from its threads to
 * render from that map and stores the PDFs. Counts are carried from slice to slice, so progress
 * and messages speak of the whole run.
 */
#include "reports/e_pay_history.h"

#include "reports/e_forms.h"
#include "reports/render.h"

#include <map>

namespace ye::reports {

namespace {

// Employees whose pay history is worked out together.
constexpr qsizetype kSlice = 500;

}  // namespace

Result<EPayHistoryResult> runEPayHistory(data::Database& db, const session::YearContext& context,
                                         const PayHistoryParameters& parameters,
                                         Progress& progress) {
  if (Status s = session::requireChangeRight(context, QStringLiteral("Storing the documents")); !s)
    return s.error();
  if (Status s = checkPayHistory(context, parameters); !s) return s.error();
  data::Params params{{QStringLiteral("USERID"), context.user}};
  // DISTINCT matters because an employee can have several IR8AR rows, such as types 'C' and 'L',
  // but must get one job.
  QString sql = QStringLiteral(
      "SELECT DISTINCT EMPLOYEE.EMP_NO FROM EMPLOYEE JOIN IR8AR ON IR8AR.EMPCODE = "
      "EMPLOYEE.EMP_NO AND IR8AR.USERID = :USERID WHERE 1 = 1");
  if (!parameters.fromEmployee.isEmpty()) {
    sql += QStringLiteral(" AND EMPLOYEE.EMP_NO >= :EMP1");
    params.insert(QStringLiteral("EMP1"), parameters.fromEmployee);
  }
  if (!parameters.toEmployee.isEmpty()) {
    sql += QStringLiteral(" AND EMPLOYEE.EMP_NO <= :EMP2");
    params.insert(QStringLiteral("EMP2"), parameters.toEmployee);
  }
  sql += QStringLiteral(" ORDER BY EMPLOYEE.EMP_NO");
  QStringList employees;
  Status s = db.forEach(sql, params, [&](const data::Row& r) {
    employees << r.text(u"EMP_NO");
    return true;
  });
  if (!s) return s.error();

  // A slice of employees at a time: their lines worked out at once, then one document each
  // from his share of them; memory stays that of one slice.
  EPayHistoryResult result;
  result.employees = employees.size();
  // The bar's range is set once for the whole run; passing an ERunSlice below keeps
  // storeEDocuments from setting it again.
  progress.show(static_cast<int>(employees.size()), e_run_messages::kGenerating);
  // With 1200 employees the slices hold 500, 500 and 200, as mid() stops at the end of the list.
  for (qsizetype first = 0; first < employees.size(); first += kSlice) {
    const QStringList slice = employees.mid(first, kSlice);
    PayHistoryParameters range = parameters;
    // First and last bound the slice only because the query sorted the numbers.
    range.fromEmployee = slice.first().trimmed();
    range.toEmployee = slice.last().trimmed();
    auto history = preparePayHistory(db, context, range);
    if (!history) return history.error();
    std::map<QString, PayHistory> byEmployee;
    for (const PayHistoryEmployee& e : history->employees)
      byEmployee[e.empNo.trimmed()].employees.push_back(e);
    for (PayHistoryLine& line : history->lines)
      byEmployee[line.empNo.trimmed()].lines.push_back(std::move(line));
    history->lines.clear();

    std::vector<EDocumentJob> jobs;
    jobs.reserve(static_cast<size_t>(slice.size()));
    // The jobs carry no rows: the renderer finds its data in the map by the trimmed number, the
    // same form the map's keys have.
    for (const QString& emp : slice) jobs.push_back({emp.trimmed(), {}});
    auto stored = storeEDocuments(
        db, context, e_form::kPayHistory, QStringLiteral("pay history"), std::move(jobs),
        [&](const EDocumentJob& job) -> Result<QByteArray> {
          // Several threads run this at once, so it uses find(); operator[] could insert and
          // change the map under the others. Capturing by reference works because storeEDocuments
          // joins its threads before returning.
          const auto found = byEmployee.find(job.empNo);
          if (found == byEmployee.end() || found->second.lines.empty()) return QByteArray();
          PayHistoryParameters one = parameters;
          one.fromEmployee = one.toEmployee = job.empNo;
          auto document = payHistoryRun(context, one, found->second).layout();
          if (!document) return document.error();
          return pdfBytes(*document);
        },
        progress, ERunSlice{result.done, result.employees});
    if (!stored) return stored.error();
    // Added after the call, so a slice is told only what came before it: the second of 1200
    // employees' slices starts from 500 done.
    result.done += stored->done;
    result.written += stored->written;
    if (stored->cancelled) {
      result.cancelled = true;
      break;
    }
  }
  return result;
}

}  // namespace ye::reports
