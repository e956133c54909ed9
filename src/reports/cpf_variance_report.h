#pragma once
// The CPF adjustment listing: per employee, the CPF wages and contributions of the year against
// the yearly ceiling, with the excess or short contributions on additional wages, on A4
// landscape.

#include "compute/cpf_ceilings.h"
#include "data/database.h"
#include "reports/layout.h"
#include "session/year_context.h"

#include <QString>

#include <vector>

namespace ye::reports {

// Caption of its preview window.
inline const QString kCpfVarianceCaption = QStringLiteral("CPF Variance Report");

// The listing's layout; the heading carries the company.
Report cpfVarianceReport(const session::YearContext& context);

// Whether an employee is listed: his CPF wages reach the yearly ceiling, or he has a variance.
bool listedForVariance(const compute::CpfVariance& row);

// The listed rows as the report reads them, in the order given.
RowsSource cpfVarianceReportRows(const std::vector<compute::CpfVariance>& rows);

// The listing of rows already computed (the screen computes before it opens the preview).
ReportRun cpfVarianceReportRun(const session::YearContext& context,
                               const std::vector<compute::CpfVariance>& rows);
// The listing over the user's employees, computed when it is laid out.
ReportRun cpfVarianceReportRun(const data::Database& db, const session::YearContext& context);

}  // namespace ye::reports
