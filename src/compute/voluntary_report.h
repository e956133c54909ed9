#pragma once
// The CPF voluntary contributions of the user's employees, month by month: the figures the CPF
// recalculation left in YTDEMPL, summed over the pay runs of each month, with the voluntary
// rates the employee had in that month.

#include "base/money.h"
#include "base/result.h"
#include "data/database.h"
#include "session/year_context.h"

#include <QStringList>

#include <vector>

namespace ye::compute {

namespace voluntary_messages {
inline const QString kInvalidRange = QStringLiteral("Invalid Employee code Range !");
}  // namespace voluntary_messages

// The period choice that stands for the whole year.
inline const QString kWholeYear = QStringLiteral("DETAIL");

struct VoluntarySelection {
  QString fromEmployee;  // empty: from the first
  QString toEmployee;    // empty: to the last
  QString period = kWholeYear;
  bool contributorsOnly = true;  // leave out months without any voluntary contribution
};

// The choices of the period list: "DETAIL" first, then the twelve periods of the year.
QStringList voluntaryPeriods(const session::YearContext& context);

// Refuses an inverted employee range and a period that is neither "DETAIL" nor one of the year's.
Status checkSelection(const session::YearContext& context, const VoluntarySelection& selection);

struct VoluntaryRow {
  QString empNo, name, fundLevy, category, period;
  Money eeFundRate, erFundRate;  // the employee's default voluntary rates, percent
  // The voluntary rates of the month, percent; none without a rate row for the month.
  std::optional<Money> eeVolRate, erVolRate;
  Money employerVoluntary;  // NSPRATE
  Money employeeVoluntary;  // NSPDAILY turned positive
  Money employeeCpf, employerCpf, ordinaryWages, additionalWages, actualAwPaid;
  Money total;  // both voluntary parts

  // The class the employee's CPF is measured against: the actual class when one is set.
  QString actualFund() const { return category.isEmpty() ? fundLevy : category; }
};

// One row per employee and month of the selection, ordered by name and period, read with one
// statement. The selection must have passed checkSelection.
Result<std::vector<VoluntaryRow>> voluntaryRows(const data::Database& db,
                                                const session::YearContext& context,
                                                const VoluntarySelection& selection);

}  // namespace ye::compute
