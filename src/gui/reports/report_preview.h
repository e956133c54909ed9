#pragma once
// Reports on screen and on the printer. The preview lays the report out for the paper of the
// printer it would print on and paints the same pages the PDF writer would. A form run of
// thousands of pages is laid out only where it is looked at, so its first page shows at once.

#include "base/result.h"
#include "reports/layout.h"
#include "reports/page_sequence.h"
#include "session/year_context.h"

#include <QAbstractScrollArea>
#include <QDialog>
#include <QPrinter>

#include <memory>
#include <optional>

class QLabel;
class QSpinBox;

namespace ye::ui {

// The paper of a report that follows the printer: A4 when the printer's default paper is A4,
// Letter for any other; the report's own paper when there is no real printer (PDF output).
QPageSize::PageSizeId paperForPrinter(const QPrinter& printer);
reports::PageSetup pageSetupForPrinter(const reports::PageSetup& page, const QPrinter& printer);

// The printer chosen at login (its place in the system's list), or empty for the default.
QString printerOf(const session::YearContext& context);

// Prints a run's pages `first` to `last` (from 1; 0: to the end), laid out for the printer's
// paper a page at a time, with a progress window that can stop it.
Status printRun(const reports::ReportRun& run, QPrinter& printer, QWidget* parent = nullptr,
                int first = 1, int last = 0);

// The pages one below the other, painted only where they are in view. Keys: Page Up / Page Down
// a page, Home / End the first and last page, Ctrl++ / Ctrl+- zoom.
class PreviewPages : public QAbstractScrollArea {
  Q_OBJECT
 public:
  explicit PreviewPages(reports::PageSequence& pages, QWidget* parent = nullptr);

  int pageCount() const { return m_count; }
  // The page at the top of the view, from 0.
  int currentPage() const;
  void showPage(int index);
  // Screen pixels per millimetre of paper; fitting follows the window's size until zoomed.
  void fitWidth();
  void fitPage();
  void zoomBy(double factor);
  double pixelsPerMm() const { return m_scale; }
  // The failure of the last page laid out, if any.
  const Status& status() const { return m_status; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  enum class Fit { Width, Page, None };
  QSizeF paperPx() const;
  double pitch() const;  // from the top of one page to the top of the next, px
  void updateScale();
  void updateBars();

  reports::PageSequence& m_pages;
  int m_count = 0;
  double m_scale = 3;
  Fit m_fit = Fit::Width;
  Status m_status;
};

namespace detail {
// Owns the preview's printer; a base of the dialog so that the printer outlives it.
struct PreviewPrinter {
  explicit PreviewPrinter(const QString& printerName);
  std::unique_ptr<QPrinter> m_printer;
};
}  // namespace detail

// The preview window: maximised, with the caller's caption, a bar to move between pages, zoom
// and print (Ctrl+P); printing lays the pages out for the chosen printer's paper.
class ReportPreview : private detail::PreviewPrinter, public QDialog {
 public:
  // An empty printer name takes the system's default printer.
  ReportPreview(reports::ReportRun run, const QString& caption, QWidget* parent = nullptr,
                const QString& printerName = {});
  ~ReportPreview() override;

  // What the preview shows.
  const reports::ReportRun& run() const { return m_run; }
  // The failure of the last layout or painting, if any.
  Status status() const;
  PreviewPages* pages() const { return m_view; }
  // Prints every page on the preview's printer, with a progress window that can stop it.
  Status print();

 private:
  void choosePrinter();
  void pageShown();

  reports::ReportRun m_run;
  std::unique_ptr<reports::PageSequence> m_pages;
  PreviewPages* m_view = nullptr;
  QSpinBox* m_pageNumber = nullptr;
  QLabel* m_pageCount = nullptr;
  Status m_status;
};

// Shows the preview and returns when it is closed.
Status showPreview(reports::ReportRun run, const QString& caption, QWidget* parent = nullptr,
                   const QString& printerName = {});

}  // namespace ye::ui
