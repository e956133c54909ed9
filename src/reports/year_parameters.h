#pragma once
// The employer's rows of the income year that the printed forms and the checking report read:
// the company (PAYPARA1), the chosen group company (PAYPARA2) and the IRAS parameters (IR8APARA).
// A missing row is not an error: it is said, and the run prints without what it holds.

#include "base/result.h"
#include "data/database.h"
#include "session/year_context.h"

#include <QStringList>

#include <optional>

namespace ye::reports {

namespace year_parameter_messages {
inline const QString kNoCompanyYear = QStringLiteral("Company Year not found!");
inline const QString kNoParameterYear = QStringLiteral("IRPARA Year not found!");
inline const QString kNoGroupCompany = QStringLiteral("Company Name not found !");
}  // namespace year_parameter_messages

struct YearParameters {
  std::optional<data::Row> company;  // PAYPARA1 of the year
  std::optional<data::Row> group;    // PAYPARA2 of the chosen group company
  std::optional<data::Row> params;   // IR8APARA of the year
  QStringList warnings;              // the rows missing, in the order they were looked for

  // The employer the forms name: the chosen group company when found, else the company.
  const data::Row* employer() const { return group ? &*group : company ? &*company : nullptr; }
};

Result<YearParameters> loadYearParameters(const data::Database& db,
                                          const session::YearContext& context);

}  // namespace ye::reports
