#pragma once
// The IR8A figures of a run as a spreadsheet: one line an IR8AR row of the user (the batch asked
// for, and the rows an adjustment replaced), the employee's particulars and every amount, under
// a heading line that stays in view. Amounts are numbers in a money format, dates are dates.
//
// The workbook is written beside the target and renamed into place when complete, so an
// existing file is replaced only by a whole new one.

#include "base/result.h"
#include "data/database.h"
#include "reports/form_selection.h"
#include "session/year_context.h"

#include <QString>
#include <QStringList>

namespace ye::reports {

namespace xlsx_messages {
inline QString exported(const QString& fileName) {
  return QStringLiteral("Excel file is exported. Filename : ") + fileName;
}
}  // namespace xlsx_messages

// The heading line, in the order of the columns.
const QStringList& ir8aXlsxColumns();

// Writes the user's rows of the selection (range, ticked lists, conditions; both types) with
// `batch` ("O" or "A"); the number of lines written below the heading.
Result<int> exportIr8aXlsx(const data::Database& db, const session::YearContext& context,
                           const FormSelection& selection, const QString& batch,
                           const QString& fileName);

}  // namespace ye::reports
