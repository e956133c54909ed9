#pragma once
// The run logs as printed listings: the submission error listing (the user's ERRORLOG rows)
// and the error checking report of the CPF recalculation (the MEMO rows).

#include "data/database.h"
#include "reports/layout.h"
#include "session/year_context.h"

#include <QString>

namespace ye::reports {

// Captions of their preview windows.
inline const QString kErrorListingCaption = QStringLiteral("Error Report");
inline const QString kCheckingReportCaption = QStringLiteral("Checking report");

// "IRASLINE ERROR LISTING": landscape, one line per message of the user in the order logged.
// On a printer it takes the printer's A4 or Letter; its lines follow the width of the paper.
// Other runs' listings of the same log carry their own title.
Report errorListingReport(QPageSize::PageSizeId paper = QPageSize::A4,
                          const QString& title = QStringLiteral("IRASLINE ERROR LISTING"));
ReportRun errorListing(const data::Database& db, const session::YearContext& context);

// "ERROR CHECKING REPORT": one line per warning of the last CPF recalculation.
Report errorCheckingReport();
ReportRun errorChecking(const data::Database& db, const session::YearContext& context);

}  // namespace ye::reports
