#pragma once
// The control prints over the user's computed IR8A rows (IR8AR), for comparing them with the
// payroll before the forms and the submission go out: the checking report (every item of every
// row, with the grand totals), the grand total of the company, the remuneration listing, the
// Form E listing and the Medisave listing. None of them checks or rejects anything.
//
// Each reads the rows as they stand: the caller first recomputes them (compute::computeIr8a)
// with the options of the run, the Medisave figures for the Medisave listing and the Form E
// figures for Form E.

#include "base/result.h"
#include "data/database.h"
#include "reports/form_selection.h"
#include "reports/layout.h"
#include "session/year_context.h"

#include <QString>

namespace ye::reports {

// Caption of the grand total's preview window.
inline const QString kGrandTotalCaption = QStringLiteral("Grand Total Report");

struct CheckingOptions {
  bool postalCode = false;        // "POSTAL CODE (...)" after the address instead of "(...)"
  bool hideServiceYears = false;  // the length of service left blank
};

// One page an IR8AR row with every item, then the grand totals of the rows printed. The
// selection's ticked lists do not restrict it; its range, conditions, types and order do. A
// missing employer or parameter row of the year goes to `warnings` and the report prints
// without what it holds.
Result<ReportRun> ir8aCheckingRun(const data::Database& db, const session::YearContext& context,
                                  const FormSelection& selection,
                                  const CheckingOptions& options = {},
                                  QStringList* warnings = nullptr);

// "GRAND TOTAL FOR " the company: one page with the current year's totals and the previous
// year's bonus from the supplementary rows; nothing when there is no current-year row. The range
// and the user's conditions apply; the ticked lists, types and order do not.
ReportRun grandTotalRun(const data::Database& db, const session::YearContext& context,
                        const FormSelection& selection);

// "EMPLOYEE REMUNERATION REPORT": one line a row under its employee. With `byCompany` (Form E on
// a database of several companies) every company starts a page under its name and the
// departments are headed; otherwise it is one continuous list.
ReportRun remunerationRun(const data::Database& db, const session::YearContext& context,
                          const FormSelection& selection, bool byCompany = false);

// "FORM E" ("RETURN OF EMPLOYEE REMUNERATION"): the citizens and permanent residents, then the
// others, with the grand total of the remuneration and the employee CPF.
ReportRun formERun(const data::Database& db, const session::YearContext& context,
                   const FormSelection& selection);

// "MEDISAVE REPORT": variance, Medisave and the two employer adjustments of each row.
ReportRun medisaveRun(const data::Database& db, const session::YearContext& context,
                      const FormSelection& selection);

// Lays the run out and writes it as a PDF, whole or not at all; the number of pages.
Result<int> printPdf(const ReportRun& run, const QString& fileName);

// The employee's tax reference as the forms print it: the income tax number, the NRIC when it
// is one (begins with S or T), else the pass number, else the passport.
QString taxReference(const data::Row& employee);

}  // namespace ye::reports
