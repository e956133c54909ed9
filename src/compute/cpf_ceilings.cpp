#include "compute/cpf_ceilings.h"

#include "compute/cpf_rates.h"

#include <algorithm>

namespace ye::compute {

namespace {

// One month of an employee: the sums over its pay runs.
struct Month {
  QString period;
  Money ow, aw, paid;
};

struct Employee {
  CpfVariance v;
  QDate born;
  QString fundLevy;
  std::vector<Month> months;  // in period order
};

// A ceiling of the schedule by one of its own names, which cannot fail.
Money ceilingOf(const char* name, const QString& period, const QDate& terminated = {}) {
  auto amount = ceiling(QString::fromLatin1(name), period, terminated);
  return amount ? *amount : Money();
}

// A difference this small only carries the rounding of the wages and is let go.
bool negligible(Money difference) {
  const Money size = difference.abs();
  return size >= Money::fromDollars(1) && size <= Money::fromDollars(3);
}

// The AW ceiling and the AW difference; false when the year's wages stay below the ceiling
// and nothing is owed either way.
bool measure(CpfVariance& v, const session::YearContext& context) {
  const QString last = context.lastPeriod();
  if (context.year >= 2004) {
    if (v.ow + v.aw < v.owaw) return false;
    v.cpfMax = v.owaw - v.owSubject;
    v.awDifference = std::min(v.aw, v.cpfMax) - v.paid;
    return true;
  }
  // Before 2004 the ceiling was measured on the year's OW as paid; an OW above the yearly OW
  // ceiling left a percentage of itself for AW.
  if (v.ow + v.aw >= v.owaw) {
    v.cpfMax = v.ow > ceilingOf("OW", last)
                   ? v.ow.mulDiv(ceilingOf("PERCENT", last).units(), 100 * Money::kUnitsPerDollar)
                   : v.owaw - v.ow;
    v.awDifference = std::min(v.aw, v.cpfMax) - v.paid;
  } else {
    v.cpfMax = v.owaw - v.ow;
    v.awDifference = v.aw - v.paid;
  }
  return true;
}

// Prices the AW difference month by month with the month's rates and checks the result
// against the contributions paid.
void walk(Employee& e, const RateTables& rates) {
  CpfVariance& v = e.v;
  const bool excess = v.awDifference <= Money();
  Money paidSoFar;              // excess: AW paid so far in the year
  Money left = v.awDifference;  // short: AW still to be priced
  Money employee, employer;     // positive while walking
  for (const Month& m : e.months) {
    Money share;
    if (excess) {
      // The AW paid beyond the AW ceiling: part of the month that crosses it, every month
      // after it whole.
      const Money before = paidSoFar;
      paidSoFar += m.paid;
      if (paidSoFar > v.cpfMax) share = paidSoFar - std::max(before, v.cpfMax);
    } else if (left > Money()) {
      // The AW on which nothing was paid, earliest first, until the difference is priced.
      const Money unpaid = m.aw - m.paid;
      if (unpaid > Money()) {
        share = std::min(unpaid, left);
        left -= share;
      }
    }

    // The category comes from the class the payroll pays by. The rate row is the one the CPF
    // recalculation used for the month, so that the totals below compare like with like.
    const auto category = categoryFor(e.fundLevy, e.born, v.prApproved, m.period);
    if (!category) continue;
    const RateRow* row = rates.find(m.period, category->cpfCat, category->age);
    if (!row) continue;
    const Money wage = std::min(m.ow, ceilingOf("OWLIMIT", m.period)) + m.paid;
    const Band band = bandFor(*row, wage);
    const Contribution due = contribute(band, wage);
    v.recomputedEmployeeCpf += due.ee;
    v.recomputedEmployerCpf += due.er;
    if (!share.isZero()) {
      const Contribution onShare = contribute(band, share);
      employee += onShare.ee.abs();
      employer += onShare.er;
    }
  }

  if (negligible(v.awDifference)) {
    employee = Money();
    employer = Money();
  }
  // A short payment is owed to the fund: negative.
  if (v.awDifference > Money()) {
    employee = -employee;
    employer = -employer;
  }
  v.employeeVariance = employee;
  v.employerVariance = employer;
  v.variance = employee + employer;

  // What was paid already allows for the difference: nothing is left to settle.
  const Money paidTotal = v.employeeCpf.abs() + v.employerCpf;
  const Money recomputed = v.recomputedEmployeeCpf.abs() + v.recomputedEmployerCpf;
  if (recomputed - employee - employer == paidTotal) {
    v.variance = v.employeeVariance = v.employerVariance = Money();
    return;
  }
  // An excess grows by what was paid beyond the rates and shrinks by what was paid short of
  // them (employee amounts negative on both sides).
  if (employee > Money()) {
    const Money dEmployee = v.recomputedEmployeeCpf - v.employeeCpf;
    const Money dEmployer = v.recomputedEmployerCpf - v.employerCpf;
    Money adjusted = employee + dEmployee;
    if (dEmployee.abs() > employee) adjusted = adjusted.abs();
    v.employeeVariance = adjusted;
    v.employerVariance = employer - dEmployer;
    v.variance = v.employerVariance + v.employeeVariance.abs();
  }
}

void compute(Employee& e, const session::YearContext& context, const RateTables& rates) {
  CpfVariance& v = e.v;
  // The raised ceiling of September to December 2011 is not for those who had left and were
  // last paid before it came in.
  const bool leftBefore =
      v.terminated.isValid() && v.lastPayment.isValid() && v.lastPayment < QDate(2011, 9, 1);
  v.owaw = ceilingOf("OWAW", context.lastPeriod(), leftBefore ? v.lastPayment : QDate());
  for (const Month& m : e.months) v.owSubject += std::min(m.ow, ceilingOf("OWLIMIT", m.period));
  if (measure(v, context)) walk(e, rates);
}

// The employees of the user: one of them, those of a range of numbers, or all.
struct Which {
  std::optional<QString> empNo;
  std::optional<std::pair<QString, QString>> range;
};

Result<std::vector<CpfVariance>> variances(const data::Database& db,
                                           const session::YearContext& context,
                                           const Which& which) {
  auto rates = RateTables::load(db);
  if (!rates) return rates.error();

  data::Params params{{QStringLiteral("USERID"), context.user},
                      {QStringLiteral("PERIOD1"), context.firstPeriod()},
                      {QStringLiteral("PERIOD2"), context.lastPeriod()}};
  QString sql = QStringLiteral(
                    "SELECT EMPLOYEE.EMP_NO, EMPLOYEE.EMP_NAME, EMPLOYEE.FUND_AC_NO, "
                    "EMPLOYEE.PR_APPROVE_DATE, "
                    "EMPLOYEE.TERMINATION_DATE, EMPLOYEE.LAST_PAYMENT_DATE, EMPLOYEE.DOB, "
                    "EMPLOYEE.FUND_LEVY, "
                    "YTDEMPL.PERIOD, YTDEMPL.CPFOWWAGE, YTDEMPL.CPFAWWAGE, YTDEMPL.EMPLOYEECPF, "
                    "YTDEMPL.EMPLOYERCPF, YTDEMPL.ACTUAL_AW_PAID "
                    "FROM EMPLOYEE "
                    "JOIN EMPSERV ON EMPSERV.EMP_NO = EMPLOYEE.EMP_NO AND EMPSERV.USERID = :USERID "
                    "JOIN YTDEMPL ON YTDEMPL.EMPCODE = EMPLOYEE.EMP_NO "
                    "WHERE %1 >= :PERIOD1 AND %1 <= :PERIOD2")
                    .arg(db.dialect().unindexed(QStringLiteral("YTDEMPL.PERIOD")));
  if (which.empNo) {
    sql += QStringLiteral(" AND EMPLOYEE.EMP_NO = :EMPNO");
    params.insert(QStringLiteral("EMPNO"), which.empNo->trimmed());
  }
  if (which.range) {
    sql += QStringLiteral(" AND EMPLOYEE.EMP_NO >= :EMPFIRST AND EMPLOYEE.EMP_NO <= :EMPLAST");
    params.insert(QStringLiteral("EMPFIRST"), which.range->first);
    params.insert(QStringLiteral("EMPLAST"), which.range->second);
  }
  sql += context.employeeCondition().appendTo(db.dialect(), params) +
         context.hideWageCondition().appendTo(db.dialect(), params, QStringLiteral("HW"));
  sql += QStringLiteral(" ORDER BY EMPLOYEE.EMP_NO, YTDEMPL.PERIOD");

  std::vector<CpfVariance> out;
  std::optional<Employee> current;
  auto flush = [&] {
    if (!current) return;
    compute(*current, context, *rates);
    out.push_back(std::move(current->v));
    current.reset();
  };
  Status s = db.forEach(sql, params, [&](const data::Row& r) {
    const QString no = r.text(u"EMP_NO");
    if (!current || current->v.empNo != no) {
      flush();
      current = Employee{};
      CpfVariance& v = current->v;
      v.empNo = no;
      v.name = r.text(u"EMP_NAME");
      v.fundAcNo = r.text(u"FUND_AC_NO");
      v.prApproved = r.date(u"PR_APPROVE_DATE");
      v.terminated = r.date(u"TERMINATION_DATE");
      v.lastPayment = r.date(u"LAST_PAYMENT_DATE");
      current->born = r.date(u"DOB");
      current->fundLevy = r.text(u"FUND_LEVY");
    }
    // The pay runs of a month arrive together.
    const QString period = r.text(u"PERIOD");
    if (current->months.empty() || current->months.back().period != period)
      current->months.push_back(Month{period, {}, {}, {}});
    Month& m = current->months.back();
    const Money ow = r.money(u"CPFOWWAGE"), aw = r.money(u"CPFAWWAGE");
    const Money paid = r.money(u"ACTUAL_AW_PAID");
    m.ow += ow;
    m.aw += aw;
    m.paid += paid;
    CpfVariance& v = current->v;
    v.ow += ow;
    v.aw += aw;
    v.paid += paid;
    v.employeeCpf += r.money(u"EMPLOYEECPF");
    v.employerCpf += r.money(u"EMPLOYERCPF");
    return true;
  });
  if (!s) return s.error();
  flush();
  return out;
}

}  // namespace

Result<std::vector<CpfVariance>> cpfVariances(const data::Database& db,
                                              const session::YearContext& context) {
  return variances(db, context, {});
}

Result<std::vector<CpfVariance>> cpfVariancesBetween(const data::Database& db,
                                                     const session::YearContext& context,
                                                     const QString& first, const QString& last) {
  return variances(db, context, {std::nullopt, std::make_pair(first, last)});
}

Result<std::optional<CpfVariance>> cpfVarianceOf(const data::Database& db,
                                                 const session::YearContext& context,
                                                 const QString& empNo) {
  auto rows = variances(db, context, {empNo, std::nullopt});
  if (!rows) return rows.error();
  if (rows->empty()) return std::optional<CpfVariance>();
  return std::optional<CpfVariance>(std::move(rows->front()));
}

}  // namespace ye::compute
