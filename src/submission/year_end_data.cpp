/*
 * Reads the tables of one payroll year. YearEndData::open loads the pay group calendar and up to
 * three parameter rows once and keeps them, while the other methods of the class query the
 * database on each call. A parameter row that does not exist is told to the prompter and stays
 * empty; a query that fails ends the call with its error. The CPF select text is kept apart from
 * the method that runs it, so that other callers can add their own conditions.
 */
#include "submission/year_end_data.h"

namespace ye::submission {

namespace {

// YEAR is also a function name in common SQL engines, so the column goes through the dialect's
// quoting. The bind name :YEAR needs none.
QString yearColumn() { return data::Dialect::quote("YEAR"); }

}  // namespace

// The calendar comes first because the object is constructed with it. The caller gets either a
// complete object or an error, never a half-loaded one.
Result<YearEndData> YearEndData::open(const data::Database& db, const session::YearContext& context,
                                      Prompter& prompter) {
  namespace m = year_end_messages;
  auto calendar = session::PayGroupCalendar::load(db, context);
  if (!calendar) return calendar.error();
  YearEndData data(db, context, std::move(*calendar));
  const data::Params year{{QStringLiteral("YEAR"), context.yearText()}};
  auto company = db.selectOne(
      QStringLiteral("SELECT * FROM PAYPARA1 WHERE %1 = :YEAR").arg(yearColumn()), year);
  if (!company) return company.error();
  data.m_company = std::move(*company);
  // Only a notice: later code has to expect an empty m_company, and likewise an empty m_iras or
  // m_group.
  if (!data.m_company) prompter.inform(m::kNoCompanyYear);
  auto iras = db.selectOne(
      QStringLiteral("SELECT * FROM IR8APARA WHERE %1 = :YEAR").arg(yearColumn()), year);
  if (!iras) return iras.error();
  data.m_iras = std::move(*iras);
  if (!data.m_iras) prompter.inform(m::kNoIrasYear);
  // Without a group company m_group stays empty and no notice is given.
  if (!context.groupCompany.isEmpty()) {
    auto group = db.selectOne(QStringLiteral("SELECT * FROM PAYPARA2 WHERE CODE = :CODE"),
                              {{QStringLiteral("CODE"), context.groupCompany}});
    if (!group) return group.error();
    data.m_group = std::move(*group);
    if (!data.m_group) prompter.inform(m::kNoGroupCompany);
  }
  return data;
}

// An unknown number and an employee whom belongsToYearB turns down both give an empty optional, so
// the caller cannot tell them apart. Only a failed query is an error.
Result<std::optional<data::Row>> YearEndData::employee(const QString& empNo) const {
  auto row = m_db->selectOne(
      QStringLiteral("SELECT EMP_NO, INCOME_TAX_AC_NO, HIRED_DATE, TERMINATION_DATE, BANK_ID, "
                     "PAY_GROUP, LAST_PAYMENT_DATE FROM EMPLOYEE WHERE EMP_NO = :EMP_NO"),
      {{QStringLiteral("EMP_NO"), empNo}});
  if (!row) return row.error();
  if (!*row) return std::optional<data::Row>();
  const data::Row& r = **row;
  // Filled by position: last payment comes before termination, and swapping the two dates would
  // still compile.
  const session::EmploymentDates e{r.text(u"PAY_GROUP"), r.date(u"HIRED_DATE"),
                                   r.date(u"LAST_PAYMENT_DATE"), r.date(u"TERMINATION_DATE")};
  if (!session::belongsToYearB(e, m_calendar)) return std::optional<data::Row>();
  // `r` refers into this row and must not be used after the move.
  return std::move(*row);
}

// Records without a REC_COUNT_ID sort as if it were 1, so they come before those numbered 2 and
// up, whatever the engine does with NULL in a sort.
Result<data::Rows> YearEndData::appendix8a(const QString& empNo, const QString& recId) const {
  return m_db->select(
      QStringLiteral("SELECT * FROM IRDX8A WHERE EMPCODE = :EMPCODE AND %1 = "
                     ":YEAR AND REC_ID = :REC_ID ORDER BY COALESCE(REC_COUNT_ID, 1)")
          .arg(yearColumn()),
      {{QStringLiteral("EMPCODE"), empNo},
       {QStringLiteral("YEAR"), m_context->yearText()},
       {QStringLiteral("REC_ID"), recId}});
}

Result<data::Rows> YearEndData::refunds(const QString& empNo) const {
  return m_db->select(
      QStringLiteral("SELECT * FROM IRREFUND WHERE EMPCODE = :EMPCODE AND "
                     "YEAR1 = :YEAR1 ORDER BY RECNO"),
      {{QStringLiteral("EMPCODE"), empNo}, {QStringLiteral("YEAR1"), m_context->yearText()}});
}

// Adds the grouping that the select text needs, since it mixes plain columns with sums. The names
// PERIOD1 and PERIOD2 must match the placeholders in monthlyCpfTotalsSelect. Rows go to the
// callback one by one, with an employee's periods together and in order.
Status YearEndData::monthlyCpfTotals(const std::function<bool(const data::Row&)>& onRow) const {
  return m_db->forEach(monthlyCpfTotalsSelect(m_db->dialect()) +
                           QStringLiteral(" GROUP BY EMPCODE, PERIOD ORDER BY EMPCODE, PERIOD"),
                       {{QStringLiteral("PERIOD1"), m_context->firstPeriod()},
                        {QStringLiteral("PERIOD2"), m_context->lastPeriod()}},
                       onRow);
}

// The latest period comes first. DISTINCT works on the pair, so a period with two end dates gives
// two entries, the earlier date first.
Result<std::vector<PeriodEnd>> YearEndData::periods() const {
  std::vector<PeriodEnd> out;
  Status s = m_db->forEach(
      QStringLiteral("SELECT DISTINCT PERIOD, END_DATE FROM PGRP_TRX WHERE %1 = :YEAR ORDER BY "
                     "PERIOD DESC, END_DATE")
          .arg(yearColumn()),
      {{QStringLiteral("YEAR"), m_context->year}}, [&](const data::Row& r) {
        out.push_back({r.text(u"PERIOD"), r.date(u"END_DATE")});
        return true;
      });
  if (!s) return s.error();
  return out;
}

// The text ends inside its WHERE clause: a caller may append more AND conditions, then must group
// by EMPCODE and PERIOD. Each sum keeps its column's name, as in SUM(EMPLOYERCPF) AS EMPLOYERCPF,
// so rows are read by the table's own names.
QString monthlyCpfTotalsSelect(const data::Dialect& dialect) {
  QString sums;
  for (const char* column : {"ACTUAL_AW_PAID", "CPFOWWAGE", "OWCPFEMPEE", "AWCPFEMPER",
                             "AWCPFEMPEE", "OWCPFEMPER", "CPFAWWAGE", "EMPLOYERCPF", "EMPLOYEECPF"})
    sums += QStringLiteral(", SUM(%1) AS %1").arg(QLatin1String(column));
  // Read through the employee key: a caller may restrict the employees to a range.
  return QStringLiteral("SELECT EMPCODE, PERIOD") + sums +
         QStringLiteral(" FROM YTDEMPL WHERE %1 >= :PERIOD1 AND %1 <= :PERIOD2")
             .arg(dialect.unindexed(QStringLiteral("PERIOD")));
}

// Both ends of the group range count: 1 to 3 takes groups 1, 2 and 3. A SUM without GROUP BY gives
// one row even when nothing matches, so that case arrives as NULL in N and not as a missing row.
Result<double> shareOptionTotal(const data::Database& db, const session::YearContext& context,
                                int firstGroup, int lastGroup) {
  auto row = db.selectOne(QStringLiteral("SELECT SUM(NUM_SHARE_ACQ) AS N FROM APPD8B WHERE %1 = "
                                         ":YEAR AND GRPID >= :ID1 AND GRPID <= :ID2")
                              .arg(yearColumn()),
                          {{QStringLiteral("YEAR"), context.yearText()},
                           {QStringLiteral("ID1"), firstGroup},
                           {QStringLiteral("ID2"), lastGroup}});
  if (!row) return row.error();
  return *row ? (*row)->real(u"N") : 0.0;
}

}  // namespace ye::submission
