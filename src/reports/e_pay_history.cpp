#include "reports/e_pay_history.h"

#include "reports/e_forms.h"

namespace ye::reports {

namespace {

constexpr size_t kBatch = 64;

}  // namespace

Result<EPayHistoryResult> runEPayHistory(data::Database& db, const session::YearContext& context,
                                         const PayHistoryParameters& parameters,
                                         Progress& progress) {
  if (Status s = session::requireChangeRight(context, QStringLiteral("Storing the documents")); !s)
    return s.error();
  if (Status s = checkPayHistory(context, parameters); !s) return s.error();
  data::Params params{{QStringLiteral("USERID"), context.user}};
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

  EPayHistoryResult result;
  result.employees = employees.size();
  EFormWriter writer(db, context, e_form::kPayHistory);
  std::vector<EFormDocument> batch;
  qint64 reached = 0;  // employees of the batch not yet stored
  auto store = [&]() -> Status {
    if (Status w = writer.write(batch); !w) return w;
    result.written += static_cast<qint64>(batch.size());
    result.done += reached;
    batch.clear();
    reached = 0;
    return {};
  };
  progress.show(static_cast<int>(employees.size()), QStringLiteral("Generating PDF file..."));
  for (const QString& emp : employees) {
    progress.message(QStringLiteral("Generating PDF file...") + emp);
    auto pdf = payHistoryPdf(db, context, parameters, emp);
    if (!pdf) {
      // What was rendered before the failure is kept.
      if (Status w = store(); !w) return w.error();
      return fail(pdf.message() + QStringLiteral("\n") +
                  e_pay_history_messages::stopped(result.done, result.employees));
    }
    if (!pdf->isEmpty()) batch.push_back({emp, *pdf});
    ++reached;
    if (batch.size() >= kBatch)
      if (Status w = store(); !w) return w.error();
    if (!progress.step()) {
      result.cancelled = true;
      break;
    }
  }
  if (Status w = store(); !w) return w.error();
  if (Status r = removeUnnamedEForms(db); !r) return r.error();
  return result;
}

}  // namespace ye::reports
