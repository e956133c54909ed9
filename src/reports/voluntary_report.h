#pragma once
// The CPF voluntary report: the voluntary contributions of the user's employees month by month,
// one group an employee, on A4 landscape.

#include "compute/voluntary_report.h"
#include "data/database.h"
#include "reports/layout.h"
#include "session/year_context.h"

#include <QString>

namespace ye::reports {

// Caption of its preview window.
inline const QString kVoluntaryReportCaption = QStringLiteral("CPF Voluntary Report");

// "YTD CPF VOLUNTARY REPORT AS AT PERIOD 12" for the whole year, else the monthly title with the
// month of the period.
QString voluntaryReportTitle(const QString& period);

// The report for one period choice; the whole year adds each employee's totals under his
// months. The heading carries the company and the selection in force.
Report voluntaryReport(const session::YearContext& context, const QString& period);

// The computed rows as the report reads them.
RowsSource voluntaryReportRows(const std::vector<compute::VoluntaryRow>& rows);

// The report over the user's employees; the rows are read when it is laid out. The selection
// must have passed compute::checkSelection, or laying out fails with its message.
ReportRun voluntaryReportRun(const data::Database& db, const session::YearContext& context,
                             const compute::VoluntarySelection& selection);

}  // namespace ye::reports
