#pragma once
// "Query Listing": the user's employees of the year that a selection gives, by name.

#include "base/result.h"
#include "data/database.h"
#include "query/condition.h"
#include "reports/data_source.h"
#include "reports/layout.h"
#include "session/year_context.h"

namespace ye::reports {

inline const QString kQueryListingCaption = QStringLiteral("Query Report");

// The employees of the user's working set under the user's own restriction and `selection`,
// left out when not of the year by their pay group's calendar, ordered by name; the report
// titled "Query Listing : " + description ends with their count.
Result<ReportRun> queryListing(const data::Database& db, const session::YearContext& context,
                               const query::Condition& selection, const QString& description);

}  // namespace ye::reports
