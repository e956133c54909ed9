#pragma once
// Reports on screen and on the printer. The preview lays the report out for the paper of the
// printer it would print on and paints the same pages the PDF writer would.

#include "base/result.h"
#include "reports/layout.h"
#include "session/year_context.h"

#include <QPrintPreviewDialog>
#include <QPrinter>

#include <memory>
#include <optional>

namespace ye::ui {

// The paper of a report that follows the printer: A4 when the printer's default paper is A4,
// Letter for any other; the report's own paper when there is no real printer (PDF output).
QPageSize::PageSizeId paperForPrinter(const QPrinter& printer);
reports::PageSetup pageSetupForPrinter(const reports::PageSetup& page, const QPrinter& printer);

// The printer chosen at login (its place in the system's list), or empty for the default.
QString printerOf(const session::YearContext& context);

// Paints the pages on the printer from the paper's corner.
Status printDocument(const reports::Document& document, QPrinter& printer);

namespace detail {
// Owns the preview's printer; a base of the dialog so that the printer outlives it.
struct PreviewPrinter {
  explicit PreviewPrinter(const QString& printerName);
  std::unique_ptr<QPrinter> m_printer;
};
}  // namespace detail

// The preview window: maximised, with the caller's caption; its Print button prints the pages
// laid out for the chosen printer.
class ReportPreview : private detail::PreviewPrinter, public QPrintPreviewDialog {
 public:
  // An empty printer name takes the system's default printer.
  ReportPreview(reports::ReportRun run, const QString& caption, QWidget* parent = nullptr,
                const QString& printerName = {});
  // What the preview shows.
  const reports::ReportRun& run() const { return m_run; }
  // The failure of the last layout or painting, if any.
  const Status& status() const { return m_status; }

 private:
  void paint(QPrinter* printer);

  reports::ReportRun m_run;
  std::optional<reports::Document> m_document;
  reports::PageSetup m_laidOutFor;
  Status m_status;
};

// Shows the preview and returns when it is closed.
Status showPreview(reports::ReportRun run, const QString& caption, QWidget* parent = nullptr,
                   const QString& printerName = {});

}  // namespace ye::ui
