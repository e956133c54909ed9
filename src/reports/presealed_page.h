#pragma once
// The IR8A values printed onto the pre-printed IR8A stationery (letter paper): no captions, each
// value at its place on the sheet, and rows of dashes striking out the boxes that do not apply.
// Printers feed such sheets a little differently, so every position moves by a calibration
// offset, and a test page prints a ruler grid to find it.

#include "data/database.h"
#include "reports/form_selection.h"
#include "reports/ir8a_page.h"
#include "reports/layout.h"
#include "session/year_context.h"

#include <QHash>
#include <QPointF>
#include <QString>

namespace ye::reports {

inline const QString kPresealedCaption = QStringLiteral("Grand Total Report");
// The largest calibration offset, mm either way: more is not a feed but a wrong sheet.
inline constexpr double kMaxPresealedOffset = 30;

struct PresealedOptions {
  bool employeeNumber = false;   // "Print Employee Number on IR8A Form ?"
  bool noServiceYears = false;   // "Do not Print the Service Years?"
  bool postalCode = false;       // "Print (POSTAL CODE )  ?"
  bool removeStatement = false;  // "Remove the \"Signature not required\" statement?"
  bool ir8e = true;              // "To print  IR8E Heading  ?": shows the bank caption
  QPointF offset;                // mm right and down, for the printer's feed
};

// The values of one sheet by slot name (the slot table of the .cpp places them).
QHash<QString, QString> presealedTexts(const data::Row& row, const Ir8aPageContext& page,
                                       const PresealedOptions& options);

// The sheet: one page per row as ir8aPageColumns reads it, moved by the offset.
Report presealedReport(QPointF offset);

// The run over the selection (both types unless the selection asks for one), one sheet a row.
// Missing parameter rows of the year go to `warnings`.
Result<ReportRun> presealedRun(const data::Database& db, const session::YearContext& context,
                               const FormSelection& selection, const PresealedOptions& options,
                               QStringList* warnings = nullptr);

// One sheet with a ruler grid every 10 mm (numbered) and finer marks every 5 mm, moved by the
// offset, to print on plain paper held against the stationery.
ReportRun presealedTestPage(QPointF offset);

}  // namespace ye::reports
