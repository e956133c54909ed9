/*
 * Recomputes the user's IR8AR rows and counts the employees in them, and separately turns the
 * selected rows into one PDF per employee. The document run queries twice: first for the employee
 * numbers alone, then for the full rows of one slice at a time, which it hands to the store with a
 * callback that renders each job. It computes nothing itself, so its pages show what the rows hold
 * at that moment.
 */
#include "reports/ir8a_runs.h"

#include "reports/e_forms.h"
#include "reports/render.h"

namespace ye::reports {

Result<FormCounts> computeForForms(data::Database& db, const session::YearContext& context,
                                   const FormComputeOptions& chosen, Prompter& prompter,
                                   Progress& progress) {
  compute::Ir8aOptions options;
  options.noRoundFunds = chosen.noRoundFunds;
  options.globalZero = false;
  options.roundDown = !chosen.noRoundDown;
  options.excludeIr21 = chosen.excludeIr21;
  options.batch = chosen.batch;
  options.medisave = chosen.medisave;
  options.formE = chosen.formE;
  auto run = compute::computeIr8a(db, context, options, prompter, progress);
  if (!run) return run.error();
  FormCounts counts;
  counts.ir21 = run->skippedIr21;
  counts.cancelled = run->cancelled;
  // Counts employees, not rows. The CASE gives NULL for other batches, which COUNT skips, so
  // someone with both an ordinary and an 'A' or 'R' row counts once, as amended. With 10
  // employees, 3 of them amended, the dialog gets 3 and 7.
  auto rows = db.selectOne(
      QStringLiteral("SELECT COUNT(DISTINCT EMPCODE) AS ALLFORMS, COUNT(DISTINCT CASE WHEN "
                     "BATCH_IND IN ('A', 'R') THEN EMPCODE END) AS AMENDED FROM IR8AR WHERE "
                     "USERID = :USERID"),
      {{QStringLiteral("USERID"), context.user}});
  if (!rows) return rows.error();
  if (*rows) {
    counts.amendment = (*rows)->integer(u"AMENDED");
    counts.original = (*rows)->integer(u"ALLFORMS") - counts.amendment;
  }
  return counts;
}

Result<ERunResult> runEIr8a(data::Database& db, const session::YearContext& context,
                            FormSelection selection, Ir8aPageOptions options, Progress& progress,
                            qsizetype sliceSize) {
  if (Status s = ensureReportFont(); !s) return s.error();
  options.ir8e = true;
  options.electronic = true;
  options.customised = false;  // the documents are the form itself
  selection.fromEmp.clear();
  selection.toEmp.clear();
  selection.types = FormTypes::Both;
  selection.sort = FormSort::EmpNo;
  selection.formE = false;
  auto page = loadIr8aPageContext(db, context);
  if (!page) return page.error();
  // The employees in number order; each slice of them is read with its rows (a current and a
  // supplementary form make two pages of one document) just before its documents are made.
  QStringList employees;
  {
    // Sorting by EmpNo above brings an employee's rows together, so comparing with the last number
    // is enough to drop duplicates.
    const FormQuery fq = formQuery(db, context, selection, QStringLiteral("EMPLOYEE.EMP_NO"));
    if (Status s = db.forEach(fq.sql, fq.params,
                              [&](const data::Row& r) {
                                const QString empNo = r.text(u"EMP_NO");
                                if (employees.isEmpty() || employees.last() != empNo)
                                  employees << empNo;
                                return true;
                              });
        !s)
      return s.error();
  }
  const Report report = ir8aPageReport();
  return storeEDocumentsInSlices(
      db, context, e_form::kIr8a, QStringLiteral("IR8A"), employees, sliceSize,
      [&](const QStringList& slice) -> Result<ESlice> {
        // The slice's first and last numbers become the range, which relies on the list having the
        // same order as the query.
        FormSelection range = selection;
        range.fromEmp = slice.first();
        range.toEmp = slice.last();
        const FormQuery fq = formQuery(db, context, range, ir8aPageColumns());
        auto jobs = jobsByEmployee(db, fq.sql, fq.params);
        if (!jobs) return jobs.error();
        ESlice out;
        out.jobs = std::move(*jobs);
        // Runs after this callback has returned, so it may capture the outer function's report,
        // page and options by reference, but not range or fq.
        out.render = [&](const EDocumentJob& job) -> Result<QByteArray> {
          auto source = ir8aPageSource(std::make_shared<RowsSource>(job.rows), *page, options);
          auto doc = layoutReport(report, *source);
          if (!doc) return doc.error();
          return pdfBytes(*doc);
        };
        return out;
      },
      progress);
}

}  // namespace ye::reports
