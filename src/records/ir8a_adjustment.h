#pragma once
// Manual IR8A adjustments (IR8A_ADJ): one row per year, employee and IRAS year ("C" current,
// "L" last). The computation puts an original ("O") adjustment in place of the computed IR8A
// and adds an amendment ("A") to it, as the difference to the form filed before.

#include "base/fixed.h"
#include "base/progress.h"
#include "base/prompter.h"
#include "base/result.h"
#include "data/database.h"
#include "session/year_context.h"

#include <QDate>
#include <QMap>
#include <QString>

#include <optional>
#include <vector>

namespace ye::records {

namespace adjustment_messages {
inline const QString kPickEmployee = QStringLiteral("Please select an Employee No.");
inline const QString kDeleteRecord = QStringLiteral("Delete Record?");
inline const QString kNote = QStringLiteral(
    "Important Note: You may input the adjustment in the event of the manual adjustment is "
    "required.");
inline const QString kOriginalNote =
    QStringLiteral("Original : The values will overwrite the system generated IR8A");
inline const QString kAmendmentNote = QStringLiteral(
    "Amendment : The values input in this form will be the difference for the IR8A form "
    "previously submitted");
inline QString taken(const QString& empNo, const QString& type) {
  return QStringLiteral("Employee# %1 already has an adjustment for the %2 year.")
      .arg(empNo, type == QLatin1String("L") ? QStringLiteral("last") : QStringLiteral("current"));
}
inline QString notComputed(const QString& empNo) {
  return QStringLiteral("Employee# %1 has no computed IR8A for the year; nothing was filled in.")
      .arg(empNo);
}
}  // namespace adjustment_messages

// The amount columns of an adjustment, in the order of the screen.
const QStringList& adjustmentAmountColumns();

struct Adjustment {
  QString empNo;
  QString type = QStringLiteral("C");   // TYPE: "C" current year, "L" last year
  QString batch = QStringLiteral("A");  // BATCH_IND: "O" original, "A" amendment
  QMap<QString, Money> amounts;         // by column name; a missing column is 0

  Money amount(const QString& column) const { return amounts.value(column); }
};

// A row of the adjustment list: the employee of one stored adjustment.
struct AdjustedEmployee {
  QString empNo, name, payGroup, department, type;
  QDate lastPayment, hired, terminated;
};

// The user's employees (with the user's and the extra condition) that have an adjustment for the
// year, once per adjustment, in employee number order.
Result<std::vector<AdjustedEmployee>> adjustedEmployees(const data::Database& db,
                                                        const session::YearContext& context);

// What the picker of a new adjustment offers: the user's employees without any adjustment for
// the year, in employee number order.
struct AdjustmentCandidate {
  QString empNo, name;
  QDate lastPayment, terminated, hired;
};
Result<std::vector<AdjustmentCandidate>> adjustmentCandidates(const data::Database& db,
                                                              const session::YearContext& context);

// The employee's adjustments of the year, current year first.
Result<std::vector<Adjustment>> loadAdjustments(const data::Database& db,
                                                const session::YearContext& context,
                                                const QString& empNo);

// Stores `adjustment`. `storedType` names the row it replaces (the type it was read with), or is
// empty for a new row; a change of type moves the row. A type the employee already has another
// row of is refused. GRATUITYAMT and TOTAL, which the screen does not show, are stored as the
// adjustment holds them (as read, or as a computation filled them in).
Status saveAdjustment(data::Database& db, const session::YearContext& context,
                      const Adjustment& adjustment, const QString& storedType = {});

// Removes every adjustment of the employee for the year; returns how many rows went.
Result<qint64> deleteAdjustments(data::Database& db, const session::YearContext& context,
                                 const QString& empNo);

// Computes the employee's IR8A afresh, without linked employees and without adjustments, and
// returns the amounts an adjustment starts from; nothing when the computation kept no current
// year row for him. The user's IR8AR rows are those of this run afterwards, as after any run.
Result<std::optional<QMap<QString, Money>>> computedAmounts(data::Database& db,
                                                            const session::YearContext& context,
                                                            const QString& empNo,
                                                            Prompter& prompter, Progress& progress);

}  // namespace ye::records
