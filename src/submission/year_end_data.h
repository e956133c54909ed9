#pragma once
// What the submission runs read of the year besides each employee's figures: the company, group
// company and IRAS parameter rows, one employee of the year, his Appendix 8A rows and refunds,
// the monthly CPF totals, the shares acquired under the share-option groups and the year's pay
// periods. An employee belongs to the year by his pay group's calendar (see belongsToYearB).

#include "base/prompter.h"
#include "base/result.h"
#include "data/database.h"
#include "session/year_context.h"

#include <QDate>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace ye::submission {

namespace year_end_messages {
inline const QString kNoCompanyYear = QStringLiteral("Company Year not found!");
inline const QString kNoIrasYear = QStringLiteral("IR8APARA Year not found!");
inline const QString kNoGroupCompany = QStringLiteral("Company Name not found !");
}  // namespace year_end_messages

struct PeriodEnd {
  QString period;
  QDate end;
};

class YearEndData {
 public:
  // Reads the pay groups' calendar and the PAYPARA1 and IR8APARA rows of the year, and the
  // PAYPARA2 row of the group company when one is chosen. A missing row is a warning, told to
  // `prompter` once: the run goes on and finds nothing there. The database and the context
  // must outlive the data.
  static Result<YearEndData> open(const data::Database& db, const session::YearContext& context,
                                  Prompter& prompter);

  const std::optional<data::Row>& companyParameters() const { return m_company; }
  const std::optional<data::Row>& groupCompany() const { return m_group; }
  const std::optional<data::Row>& irasParameters() const { return m_iras; }

  // EMP_NO, INCOME_TAX_AC_NO, HIRED_DATE, TERMINATION_DATE and BANK_ID (with the dates the rule
  // looks at) of the employee, when he belongs to the year.
  Result<std::optional<data::Row>> employee(const QString& empNo) const;
  // The employee's IRDX8A rows of the year with the record ID, first place of residence first
  // (a row from before the places were counted is the first).
  Result<data::Rows> appendix8a(const QString& empNo, const QString& recId) const;
  // The employee's IRREFUND rows of the year, in the order they were entered.
  Result<data::Rows> refunds(const QString& empNo) const;
  // The monthly CPF totals of the year's twelve periods, by employee and period.
  Status monthlyCpfTotals(const std::function<bool(const data::Row&)>& onRow) const;
  // The pay periods of the year with their end dates, the latest first.
  Result<std::vector<PeriodEnd>> periods() const;

 private:
  YearEndData(const data::Database& db, const session::YearContext& context,
              session::PayGroupCalendar calendar)
      : m_db(&db), m_context(&context), m_calendar(std::move(calendar)) {}

  const data::Database* m_db;
  const session::YearContext* m_context;
  session::PayGroupCalendar m_calendar;
  std::optional<data::Row> m_company, m_group, m_iras;
};

// The monthly CPF totals of the periods :PERIOD1 to :PERIOD2: one row per employee and period
// of YTDEMPL, the pay runs of the month summed under the columns' own names. The caller may add
// conditions (" AND ...") and ends the statement with " GROUP BY EMPCODE, PERIOD".
QString monthlyCpfTotalsSelect(const data::Dialect& dialect);

// The shares acquired in the year (NUM_SHARE_ACQ of APPD8B) under the share-option groups
// firstGroup to lastGroup.
Result<double> shareOptionTotal(const data::Database& db, const session::YearContext& context,
                                int firstGroup, int lastGroup);

}  // namespace ye::submission
