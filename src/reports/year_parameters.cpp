/*
 * Reads up to three rows from the database into one YearParameters, in the order company,
 * parameters, group company, adding a warning for each row not found. A failed query ends the load
 * with its error instead.
 */
#include "reports/year_parameters.h"

namespace ye::reports {

Result<YearParameters> loadYearParameters(const data::Database& db,
                                          const session::YearContext& context) {
  namespace text = year_parameter_messages;
  YearParameters p;
  const data::Params year{{QStringLiteral("YEAR"), context.yearText()}};
  const QString yearCol = data::Dialect::quote("YEAR");

  auto company =
      db.selectOne(QStringLiteral("SELECT * FROM PAYPARA1 WHERE %1 = :YEAR").arg(yearCol), year);
  // Two layers are tested: the Result fails when the query fails, while a successful one may hold
  // an empty optional, which only adds a warning.
  if (!company) return company.error();
  p.company = std::move(*company);
  if (!p.company) p.warnings << text::kNoCompanyYear;

  auto params =
      db.selectOne(QStringLiteral("SELECT * FROM IR8APARA WHERE %1 = :YEAR").arg(yearCol), year);
  if (!params) return params.error();
  p.params = std::move(*params);
  if (!p.params) p.warnings << text::kNoParameterYear;

  if (!context.groupCompany.isEmpty()) {
    auto group = db.selectOne(QStringLiteral("SELECT * FROM PAYPARA2 WHERE CODE = :CODE"),
                              {{QStringLiteral("CODE"), context.groupCompany}});
    if (!group) return group.error();
    p.group = std::move(*group);
    if (!p.group) p.warnings << text::kNoGroupCompany;
  }
  return p;
}

}  // namespace ye::reports
