#pragma once
// The figures of an employee's IR8S that both submission formats write: whether he needs one,
// his monthly CPF wages and contributions, his refunds and his CPF status. They are read a block
// of employees at a time, a few statements a block.

#include "base/money.h"
#include "base/result.h"
#include "data/database.h"
#include "session/year_context.h"
#include "submission/itf_writer.h"
#include "submission/writer_support.h"

#include <QString>

#include <array>
#include <functional>

namespace ye::submission {

// The select list over EMPLOYEE and IR8AR of the files' employee selection.
extern const QString kIr8sEmployeeColumns;

// What an IR8S needs of the employees of a block.
struct Ir8sInputs {
  RowsByEmployee appendix;  // the IRDX8A "O" row of the year, first place first
  RowsByEmployee refunds;   // IRREFUND of the year, in the order they were entered
  RowsByEmployee ir8s;      // the IR8S table's months
  RowsByEmployee monthly;   // YTDEMPL sums per period
  RowsByEmployee bonuses;   // EMPBONUS of the year and the next, in period order
  RowsByEmployee pay;       // pay history of the year: one row when there is any

  // The employee's first IRDX8A "O" row, or none.
  const data::Row* appendixOf(const QString& empNo) const;
};
Result<Ir8sInputs> readIr8sInputs(const data::Database& db, const session::YearContext& context,
                                  const EmployeeBlock& block);

// Goes through the employees of the user's selection with their IR8S inputs, a block at a time
// (progress, cancel and the 9999 limit as every file has them); `write` writes the employee's
// IR8S when he needs one and says whether it did. The employees written are counted.
Result<FileCount> forEachIr8sEmployee(
    WriterContext& ctx, int employees,
    const std::function<Result<bool>(const data::Row&, const Ir8sInputs&)>& write);

// Whether the employee (a row of kIr8sEmployeeColumns) needs an IR8S: a refund, or with pay
// history an excess or voluntary contribution or a payment in lieu, or an overseas posting.
bool needsIr8s(const data::Row& employee, const Ir8sInputs& in);

// The monthly figures, January to December, in the order of kIr8sMonthColumns: from the IR8S
// table as edited when it holds January, else from the payroll's monthly totals (the bonus
// paid for another year taken out of the additional wages); whole dollars, never negative.
using Ir8sMonths = std::array<std::array<Money, 6>, 12>;
Ir8sMonths ir8sMonths(const QString& empNo, const Ir8sInputs& in,
                      const session::YearContext& context);

// A refund amount: rounded to whole dollars, halves away from zero.
Money refundDollars(Money amount);

// Whether the permanent resident pays at full employer and employee rates: the status as
// entered ("T" yes, "F" no, another value unknown), else, for a permanent resident, whether his
// levy is "PR_ER".
QString fullRatesFlag(const data::Row& employee, const data::Row* appendix);

}  // namespace ye::submission
