#pragma once
// The IR8A form as plain text for pre-printed stationery on a line printer: one 63-line page
// per computed IR8A row of the user, each value at a fixed column, lines ended by LF CR, the
// printer set up by escape codes at the top of each page and the page ended by a form feed.
// The same lines, without their control bytes, are what the report viewer shows.
//
// The rows are those of the print dialog's selection (form_selection.h), read in its order, so
// the text and the IR8A print of the same choices hold the same employees.

#include "base/progress.h"
#include "base/result.h"
#include "data/database.h"
#include "reports/form_selection.h"
#include "reports/ir8a_page.h"
#include "session/year_context.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace ye::reports {

namespace dos_print_messages {
inline const QString kProgress = QStringLiteral("Printing in progress !");
inline const QString kDocument = QStringLiteral("IR8A.txt");
inline const QString kViewerCaption = QStringLiteral("Report Viewer");
inline QString stopped(qint64 done, qint64 of) {
  return QStringLiteral("Printing stopped after %1 of %2 form(s).").arg(done).arg(of);
}
}  // namespace dos_print_messages

inline constexpr int kDosPageLines = 63;

// What the page reads besides the row: the employer, the year's parameters and the code lists
// of the printed form, and the note on benefits in kind (IR8APARA DESC).
struct DosPageContext {
  Ir8aPageContext page;
  QString benefitsNote;
};

Result<DosPageContext> loadDosPageContext(const data::Database& db,
                                          const session::YearContext& context);

// The columns a page reads (those of the printed form and the marital status).
const QString& dosIr8aColumns();

// One row's page: the bytes for the printer, and its 63 lines for the viewer (a blank line as
// 80 blanks, the escape codes and the form feed left out).
struct DosPage {
  QByteArray bytes;
  QStringList lines;
};
DosPage dosIr8aPage(const data::Row& row, const DosPageContext& page);

// Where the bytes of a run go: a raw printer job or a file. `write` is called once a page.
class DosSink {
 public:
  virtual ~DosSink() = default;
  virtual Status write(const QByteArray& bytes) = 0;
};

struct DosPrintResult {
  qint64 rows = 0;     // of the selection
  qint64 printed = 0;  // pages written
  bool cancelled = false;
  QStringList lines;     // for the viewer, when asked for
  QStringList warnings;  // a missing parameter row; the pages print without it
};

// The pages of the selection's rows to `sink` (none: the viewer's lines only), under a progress
// sized to the rows; a cancel stops after the page in hand, and what was written stays (the
// job is ended by its owner). A failed write stops the run with its message.
Result<DosPrintResult> printDosIr8a(const data::Database& db, const session::YearContext& context,
                                    const FormSelection& selection, DosSink* sink,
                                    Progress& progress, bool keepLines);

}  // namespace ye::reports
