/*
 * Computes the variances under a wait cursor, runs a second check that can also end the run with a
 * message, and only then shows the listing in a modal preview.
 */
#include "gui/compute/cpf_variance_screen.h"

#include "compute/cpf_ceilings.h"
#include "compute/run_state.h"
#include "gui/reports/report_preview.h"
#include "gui/widgets/messages.h"
#include "reports/cpf_variance_report.h"

#include <QApplication>
#include <QCursor>

namespace ye::ui {

void printCpfVariance(QWidget* parent, data::Database& db, session::YearContext& context) {
  QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  auto rows = compute::cpfVariances(db, context);
  // Restored before the first message box can open, on failure as on success, so the user does not
  // face a wait cursor there.
  QApplication::restoreOverrideCursor();
  if (!rows) {
    showError(parent, rows.message());
    return;
  }
  ScreenPrompter prompter(parent);
  if (Status s = compute::warnIfRecalculationUnfinished(db, prompter); !s) {
    showError(parent, s.message());
    return;
  }
  ReportPreview window(reports::cpfVarianceReportRun(context, *rows), reports::kCpfVarianceCaption,
                       parent, printerOf(context));
  window.setObjectName(QStringLiteral("CpfVariancePreview"));
  window.exec();
  if (!window.status()) showError(parent, window.status().message());
}

}  // namespace ye::ui
