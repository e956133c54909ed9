/*
 * Selects the user's employees within the asked range and stores a pay history document for those
 * with lines to show. The query yields an ordered list of employee numbers, which
 * storeEDocumentsInSlices cuts up and passes back to the lambda here. For each slice the lambda
 * reads the history once, splits it by employee and returns the jobs with a renderer. That
 * renderer runs later on several threads, so it works only from the split data and the parameters,
 * not from the database.
 */
#include "reports/e_pay_history.h"

#include "reports/e_forms.h"
#include "reports/render.h"

#include <map>
#include <memory>

namespace ye::reports {

Result<EPayHistoryResult> runEPayHistory(data::Database& db, const session::YearContext& context,
                                         const PayHistoryParameters& parameters,
                                         Progress& progress) {
  if (Status s = session::requireChangeRight(context, QStringLiteral("Storing the documents")); !s)
    return s.error();
  if (Status s = checkPayHistory(context, parameters); !s) return s.error();
  data::Params params{{QStringLiteral("USERID"), context.user}};
  // DISTINCT matters because each number becomes a job: a repeated one would be rendered and
  // counted twice. WHERE 1 = 1 lets either bound below be added with AND.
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
  // The order is needed by the slices, which use their first and last numbers as a range.
  sql += QStringLiteral(" ORDER BY EMPLOYEE.EMP_NO");
  QStringList employees;
  Status s = db.forEach(sql, params, [&](const data::Row& r) {
    employees << r.text(u"EMP_NO");
    return true;
  });
  if (!s) return s.error();

  // A slice of employees at a time: their lines worked out at once, then one document each
  // from his share of them.
  return storeEDocumentsInSlices(
      db, context, e_form::kPayHistory, QStringLiteral("pay history"), employees, kESlice,
      [&](const QStringList& slice) -> Result<ESlice> {
        // Anyone the range brings in beyond the slice's own list gets no document, since the jobs
        // come from the slice.
        PayHistoryParameters range = parameters;
        range.fromEmployee = slice.first().trimmed();
        range.toEmployee = slice.last().trimmed();
        auto history = preparePayHistory(db, context, range);
        if (!history) return history.error();
        // Shared, because the renderer is called after this lambda has returned and its copy of
        // the pointer keeps the map alive.
        auto byEmployee = std::make_shared<std::map<QString, PayHistory>>();
        for (const PayHistoryEmployee& e : history->employees)
          (*byEmployee)[e.empNo.trimmed()].employees.push_back(e);
        for (PayHistoryLine& line : history->lines)
          (*byEmployee)[line.empNo.trimmed()].lines.push_back(std::move(line));
        history->lines.clear();

        ESlice out;
        out.jobs.reserve(static_cast<size_t>(slice.size()));
        for (const QString& emp : slice) out.jobs.push_back({emp.trimmed(), {}});
        out.render = [&, byEmployee](const EDocumentJob& job) -> Result<QByteArray> {
          // find does not insert, so the threads can look up employees in the shared map at the
          // same time.
          const auto found = byEmployee->find(job.empNo);
          if (found == byEmployee->end() || found->second.lines.empty()) return QByteArray();
          PayHistoryParameters one = parameters;
          one.fromEmployee = one.toEmployee = job.empNo;
          auto document = payHistoryRun(context, one, found->second).layout();
          if (!document) return document.error();
          return pdfBytes(*document);
        };
        return out;
      },
      progress);
}

}  // namespace ye::reports
