#pragma once
// The yearly CPF ceiling check: each employee's CPF wages of the year against the yearly
// OW+AW ceiling, and the CPF paid on additional wages above the ceiling (excess, to be claimed
// back; the IR8S amounts) or not paid on additional wages below it (short). Read-only: it works
// on what the CPF recalculation left in YTDEMPL and writes nothing.

#include "base/money.h"
#include "base/result.h"
#include "data/database.h"
#include "session/year_context.h"

#include <QDate>
#include <QString>

#include <optional>
#include <vector>

namespace ye::compute {

struct CpfVariance {
  QString empNo, name, fundAcNo;
  QDate prApproved, terminated, lastPayment;
  // The year's sums: CPFOWWAGE, CPFAWWAGE, EMPLOYEECPF (negative as stored), EMPLOYERCPF and
  // ACTUAL_AW_PAID (the AW on which CPF was actually paid).
  Money ow, aw, employeeCpf, employerCpf, paid;

  Money owaw;    // the yearly OW+AW ceiling
  Money cpfMax;  // the AW ceiling: owaw less the OW subject to CPF
  // The contributions on the AW difference, positive for an excess (paid too much) and
  // negative for a short payment; variance is employee + employer, except that an excess
  // corrected by the paid totals counts the employee part by its size.
  Money variance, employeeVariance, employerVariance;

  // How they came about.
  Money owSubject;     // the months' OW, each capped at the month's ceiling
  Money awDifference;  // AW allowed under the ceiling less AW on which CPF was paid
  // The contributions the rates give on every month's capped OW and AW paid (employee
  // negative), checked against what was paid.
  Money recomputedEmployeeCpf, recomputedEmployerCpf;
};

// One row per employee of the user (the working set in EMPSERV, with the user's conditions and
// the hide-wage right) that has YTDEMPL rows in the year, in employee-number order. Reads the
// monthly rows of all employees with one statement, whatever their number.
Result<std::vector<CpfVariance>> cpfVariances(const data::Database& db,
                                              const session::YearContext& context);

// The same for the employees whose numbers lie between first and last, both included, in the
// database's order of the numbers.
Result<std::vector<CpfVariance>> cpfVariancesBetween(const data::Database& db,
                                                     const session::YearContext& context,
                                                     const QString& first, const QString& last);

// The same for one employee of the user, or nothing when he has no YTDEMPL row in the year.
Result<std::optional<CpfVariance>> cpfVarianceOf(const data::Database& db,
                                                 const session::YearContext& context,
                                                 const QString& empNo);

}  // namespace ye::compute
