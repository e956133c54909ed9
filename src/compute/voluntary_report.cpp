/*
 * Checks a report selection and turns the payroll rows of the matching employees into one total
 * line per employee and month. The selection check runs again inside the report query, so a bad
 * range or period ends there with an error and no SQL is sent. The query returns pay runs in name,
 * number and period order; a single pass adds them into a current line and closes that line when
 * the employee or the period changes. The filter on contributors comes after the summing, because
 * a month's contribution is known once its runs are added up.
 */
#include "compute/voluntary_report.h"

#include "base/periods.h"

namespace ye::compute {

QStringList voluntaryPeriods(const session::YearContext& context) {
  QStringList out{kWholeYear};
  for (int month = 1; month <= 12; ++month) out << periodOf(context.year, month);
  return out;
}

// The range is compared as text, character by character, so "10" sorts before "9"; an open end on
// either side skips the comparison. The period is matched untrimmed against the list.
Status checkSelection(const session::YearContext& context, const VoluntarySelection& selection) {
  const QString from = selection.fromEmployee.trimmed(), to = selection.toEmployee.trimmed();
  if (!from.isEmpty() && !to.isEmpty() && from > to) return fail(voluntary_messages::kInvalidRange);
  if (!voluntaryPeriods(context).contains(selection.period))
    return fail(
        QStringLiteral("%1 is not a period of %2.").arg(selection.period, context.yearText()));
  return {};
}

Result<std::vector<VoluntaryRow>> voluntaryRows(const data::Database& db,
                                                const session::YearContext& context,
                                                const VoluntarySelection& selection) {
  if (Status s = checkSelection(context, selection); !s) return s.error();
  const bool wholeYear = selection.period == kWholeYear;
  // A single month uses the same two bounds as the whole year, with both set to that month, so one
  // statement serves both cases.
  data::Params params{
      {QStringLiteral("USERID"), context.user},
      {QStringLiteral("PERIOD1"), wholeYear ? context.firstPeriod() : selection.period},
      {QStringLiteral("PERIOD2"), wholeYear ? context.lastPeriod() : selection.period}};
  QString sql = QStringLiteral(
      "SELECT EMPLOYEE.EMP_NO, EMPLOYEE.EMP_NAME, EMPLOYEE.FUND_LEVY, EMPLOYEE.CATEGORY, "
      "EMPLOYEE.EE_VOLNTRY_FUND, EMPLOYEE.ER_VOLNTRY_FUND, YTDEMPL.PERIOD, YTDEMPL.NSPRATE, "
      "YTDEMPL.NSPDAILY, YTDEMPL.EMPLOYEECPF, YTDEMPL.EMPLOYERCPF, YTDEMPL.CPFOWWAGE, "
      "YTDEMPL.CPFAWWAGE, YTDEMPL.ACTUAL_AW_PAID, EMPVOL.EE_VOL, EMPVOL.ER_VOL "
      "FROM EMPLOYEE "
      "JOIN EMPSERV ON EMPSERV.EMP_NO = EMPLOYEE.EMP_NO AND EMPSERV.USERID = :USERID "
      "JOIN YTDEMPL ON YTDEMPL.EMPCODE = EMPLOYEE.EMP_NO "
      "LEFT JOIN EMPVOL ON EMPVOL.EMP_NO = YTDEMPL.EMPCODE AND EMPVOL.PERIOD = YTDEMPL.PERIOD "
      "WHERE YTDEMPL.PERIOD >= :PERIOD1 AND YTDEMPL.PERIOD <= :PERIOD2");
  if (!selection.fromEmployee.trimmed().isEmpty()) {
    sql += QStringLiteral(" AND EMPLOYEE.EMP_NO >= :FROMEMP");
    params.insert(QStringLiteral("FROMEMP"), selection.fromEmployee.trimmed());
  }
  if (!selection.toEmployee.trimmed().isEmpty()) {
    sql += QStringLiteral(" AND EMPLOYEE.EMP_NO <= :TOEMP");
    params.insert(QStringLiteral("TOEMP"), selection.toEmployee.trimmed());
  }
  // Both conditions extend the WHERE clause, so they must be appended before the ORDER BY, and
  // they receive params to add to.
  sql += context.employeeCondition().appendTo(db.dialect(), params) +
         context.hideWageCondition().appendTo(db.dialect(), params, QStringLiteral("HW"));
  // The pay runs of a month arrive together and are summed here, exactly; the number stays in
  // the order so that two employees of one name are never mixed.
  sql += QStringLiteral(" ORDER BY EMPLOYEE.EMP_NAME, EMPLOYEE.EMP_NO, YTDEMPL.PERIOD");

  std::vector<VoluntaryRow> out;
  std::optional<VoluntaryRow> current;
  // Closes the current line, if there is one. The reset leaves nothing to be added twice when
  // flush is called again.
  auto flush = [&] {
    if (!current) return;
    current->total = current->employerVoluntary + current->employeeVoluntary;
    // Taking the absolute employee part stops opposite signs from cancelling: employee -50 and
    // employer 50 give 50 + 50 = 100 and the line is kept, though its total is 0.
    const bool contributed =
        !(current->employeeVoluntary.abs() + current->employerVoluntary).isZero();
    if (contributed || !selection.contributorsOnly) out.push_back(*current);
    current.reset();
  };
  // Row::money reads NULL as zero, so the null test comes first: a month without an EMPVOL row
  // stays apart from a month with a rate of 0.
  auto rate = [](const data::Row& r, QStringView column) {
    return r.isNull(column) ? std::optional<Money>() : std::optional<Money>(r.money(column));
  };
  Status s = db.forEach(sql, params, [&](const data::Row& r) {
    const QString empNo = r.text(u"EMP_NO"), period = r.text(u"PERIOD");
    // This comparison with the previous row relies on the ORDER BY: runs of one month that were
    // not adjacent would end up in separate lines.
    if (!current || current->empNo != empNo || current->period != period) {
      flush();
      current = VoluntaryRow{};
      current->empNo = empNo;
      current->name = r.text(u"EMP_NAME");
      current->fundLevy = r.text(u"FUND_LEVY");
      current->category = r.text(u"CATEGORY");
      current->period = period;
      current->eeFundRate = r.money(u"EE_VOLNTRY_FUND");
      current->erFundRate = r.money(u"ER_VOLNTRY_FUND");
      current->eeVolRate = rate(r, u"EE_VOL");
      current->erVolRate = rate(r, u"ER_VOL");
    }
    current->employerVoluntary += r.money(u"NSPRATE");
    // Employee contributions are deductions, stored negative.
    current->employeeVoluntary -= r.money(u"NSPDAILY");
    current->employeeCpf += r.money(u"EMPLOYEECPF");
    current->employerCpf += r.money(u"EMPLOYERCPF");
    current->ordinaryWages += r.money(u"CPFOWWAGE");
    current->additionalWages += r.money(u"CPFAWWAGE");
    current->actualAwPaid += r.money(u"ACTUAL_AW_PAID");
    return true;
  });
  if (!s) return s.error();
  // No following row closes the last line, so it is flushed here.
  flush();
  return out;
}

}  // namespace ye::compute
