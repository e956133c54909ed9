#pragma once
// An employee's IR8S record: the CPF wages and contributions of each month of the year (IR8S)
// and the refunds of excess CPF (IRREFUND). The months are generated from the payroll's monthly
// totals and then corrected by hand; the IR8S text records and the printout take them in place
// of the payroll totals once the January row exists.

#include "base/money.h"
#include "base/prompter.h"
#include "base/result.h"
#include "data/database.h"
#include "records/record_check.h"
#include "session/year_context.h"

#include <QDate>
#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace ye::records {

namespace ir8s_messages {
// A period typed into the grid that is not of the year.
inline const QString kInvalidTypedPeriod = QStringLiteral("Invalid Period !");
// A row whose period is not a month of the year: it is not stored.
inline const QString kInvalidPeriod = QStringLiteral("invalid Period !");
inline const QString kToBeforeFrom = QStringLiteral("To Date must be greater than From Date !");
inline QString dateWithin(int year) {
  return QStringLiteral("Date must be within %1 Year !").arg(year);
}
inline const QString kPaidBeforeTo =
    QStringLiteral("Paid Date must be greater than or equal to To date !");
inline const QString kEeRefundBeforePaid =
    QStringLiteral("Employee Refund Date must be greater than or equal to Paid Date !");
inline const QString kErRefundBeforePaid =
    QStringLiteral("Employer Refund Date must be greater than or equal to Paid Date !");
inline const QString kWagesIncomplete =
    QStringLiteral("Additional wages & From Date & To date & Payment Date must not be blank !");
inline const QString kErDateBlank =
    QStringLiteral("Refund given to employer Date cannot be blank !");
inline const QString kEeDateBlank =
    QStringLiteral("Refund given to employee Date cannot be blank !");
inline const QString kWagesAndFromBlank =
    QStringLiteral("Addtional Wages and From Date cannot be blank !");
inline const QString kErRefundBlank = QStringLiteral("Refund given to employer cannot be blank !");
inline const QString kErInterestBlank =
    QStringLiteral("Refund amt applicable to interest on employer contribution cannot be blank !");
inline const QString kEeRefundBlank = QStringLiteral("Refund given to employee cannot be blank !");
inline const QString kEeInterestBlank =
    QStringLiteral("Refund amt applicable to interest on employee contribution cannot be blank !");
inline const QString kDeleteRefunds = QStringLiteral("Delete All Refund record ? ");
inline const QString kDeleteMonths = QStringLiteral("Delete All IR8S record ? ");
inline const QString kDeleteRow = QStringLiteral("Delete record ?");
inline const QString kChange = QStringLiteral("changing IR8S records");
inline QString notListed(const QString& empNo) {
  return QStringLiteral("Employee %1 is not in your list of employees of the year.").arg(empNo);
}
inline QString periodTaken(const QString& period) {
  return QStringLiteral("The employee already has an IR8S row for period %1.").arg(period);
}
}  // namespace ir8s_messages

// An amount as typed into a grid: blank (nothing), or a signed decimal number of at most twelve
// whole digits and two decimals. Anything else is refused with the reason.
Result<std::optional<Money>> parseGridAmount(const QString& text);
// Whether `text` may still become an amount as more is typed ("-", "12." are on the way).
bool isGridAmountPrefix(const QString& text);

// An employee of the record screens' lists.
struct RecordEmployee {
  QString empNo, name, payGroup, department;
  QDate hired, lastPayment, terminated;
};
enum class EmployeeOrder { EmpNo, EmpName };

// The user's employees under the user's condition and the extra condition.
Result<std::vector<RecordEmployee>> recordEmployees(const data::Database& db,
                                                    const session::YearContext& context,
                                                    EmployeeOrder order);
// Those of them the IR8S of the year is for, by their pay group's calendar: out when last paid
// or terminated before the start of the group's first period, or hired after the end of its last.
Result<std::vector<RecordEmployee>> ir8sEmployees(const data::Database& db,
                                                  const session::YearContext& context,
                                                  EmployeeOrder order);

// The amounts of a month as the screen shows them, in column order. A blank amount is kept blank.
enum Ir8sAmount {
  kCpfOwWage,
  kOwCpfEmper,
  kOwCpfEmpee,
  kCpfAwWage,
  kAwCpfEmper,
  kAwCpfEmpee,
  kApprOw,
  kApprAw,
  kIr8sAmounts
};
// The stored column of each amount.
extern const std::array<const char*, kIr8sAmounts> kIr8sColumns;

struct Ir8sMonth {
  QString period;
  std::array<std::optional<Money>, kIr8sAmounts> amounts;
  QString storedPeriod;  // the key the row is stored under; empty for a row not stored yet
};

struct RefundRow {
  qint64 recNo = 0;  // 0 for a row not stored yet
  std::optional<Money> addWages, eeInterest, eeRefund, erInterest, erRefund;
  QDate addFrom, addTo, addPaid, refundEe, refundEr;
};

// The employee's months of the year in period order, and his refund rows of the year in the
// order they were entered.
Result<std::vector<Ir8sMonth>> ir8sMonths(const data::Database& db,
                                          const session::YearContext& context,
                                          const QString& empNo);
Result<std::vector<RefundRow>> refundRows(const data::Database& db,
                                          const session::YearContext& context,
                                          const QString& empNo);

// A period typed into the grid: refused unless it begins with the year.
Status checkTypedPeriod(const session::YearContext& context, const QString& period);
// A month to be stored: refused unless it is one of the twelve months of the year.
Status checkPeriod(const session::YearContext& context, const QString& period);
// The warnings a refund row gets before it is stored, in the order they are shown.
QStringList refundWarnings(const session::YearContext& context, const RefundRow& row);

struct NewRun {
  int months = 0;      // IR8S rows generated
  int refundRows = 0;  // empty refund rows added
};

// "&New": when the employee has no January row, the months of the year he has no row for, from
// the payroll's monthly totals of his own and his linked number with the bonus correction; then,
// when he has no refund row of the year, three empty ones. One transaction.
Result<NewRun> generateIr8s(data::Database& db, const session::YearContext& context,
                            const QString& empNo);

// Stores a month (new, or changed under its stored key); returns it as stored.
Result<Ir8sMonth> saveIr8sMonth(data::Database& db, const session::YearContext& context,
                                const QString& empNo, const Ir8sMonth& month);
// Stores a refund row after telling `prompter` each warning it gets; returns it as stored.
Result<RefundRow> saveRefundRow(data::Database& db, const session::YearContext& context,
                                const QString& empNo, const RefundRow& row, Prompter& prompter);

// Deletes one month; all the employee's months of the year; all his refund rows of the year.
// Each returns the rows deleted.
Result<qint64> deleteIr8sMonth(data::Database& db, const session::YearContext& context,
                               const QString& empNo, const QString& period);
Result<qint64> deleteIr8sMonths(data::Database& db, const session::YearContext& context,
                                const QString& empNo);
Result<qint64> deleteRefundRows(data::Database& db, const session::YearContext& context,
                                const QString& empNo);

// The period and refund checks on every stored IR8S and refund row of the year of the user's
// employees, in employee order.
Result<Findings> checkStoredIr8s(const data::Database& db, const session::YearContext& context);

}  // namespace ye::records
