/*
 * Shows a report run page by page on screen and sends it to a printer. ReportPreview owns the run
 * and a PageSequence laid out for its printer's paper; PreviewPages asks that sequence only for
 * the pages in view and paints them at a scale in pixels per millimetre. The scroll bar holds the
 * position: the page buttons and the number box move it, and each change of it sets the number box
 * again. Printing builds a sequence of its own in printRun, for the paper of the printer it is
 * given.
 */
#include "gui/reports/report_preview.h"

#include "gui/widgets/messages.h"
#include "gui/widgets/progress_window.h"
#include "reports/render.h"

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace ye::ui {

namespace {

constexpr double kGap = 12;  // px around and between pages
constexpr double kMinScale = 0.5, kMaxScale = 20;

}  // namespace

QPageSize::PageSizeId paperForPrinter(const QPrinter& printer) {
  const QPrinterInfo info(printer);
  if (printer.outputFormat() != QPrinter::NativeFormat || info.isNull()) return QPageSize::A4;
  return info.defaultPageSize().id() == QPageSize::A4 ? QPageSize::A4 : QPageSize::Letter;
}

reports::PageSetup pageSetupForPrinter(const reports::PageSetup& page, const QPrinter& printer) {
  reports::PageSetup out = page;
  // The same test as in paperForPrinter, needed here as well: for PDF output that function answers
  // A4, which would replace the report's own paper.
  if (page.paperFromPrinter && printer.outputFormat() == QPrinter::NativeFormat &&
      !QPrinterInfo(printer).isNull())
    out.paper = paperForPrinter(printer);
  return out;
}

QString printerOf(const session::YearContext& context) {
  const QStringList printers = QPrinterInfo::availablePrinterNames();
  // The index is a place in the list as it is now, and printers can have been removed since it was
  // chosen; one out of range falls back to the default.
  return context.printerIndex >= 0 && context.printerIndex < printers.size()
             ? printers.at(context.printerIndex)
             : QString();
}

// --- the pages -------------------------------------------------------------------------------

PreviewPages::PreviewPages(reports::PageSequence& pages, QWidget* parent)
    : QAbstractScrollArea(parent), m_pages(pages) {
  setObjectName(QStringLiteral("PreviewPages"));
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setAutoFillBackground(false);
  auto counted = m_pages.count();
  // If counting fails, m_count stays 0 and the error waits in m_status. currentPage and showPage
  // test for 0 first, since std::clamp must not get the range 0 to -1.
  if (counted)
    m_count = *counted;
  else
    m_status = counted.error();
  verticalScrollBar()->setSingleStep(40);
  horizontalScrollBar()->setSingleStep(40);
  connect(verticalScrollBar(), &QScrollBar::valueChanged, viewport(),
          qOverload<>(&QWidget::update));
  connect(horizontalScrollBar(), &QScrollBar::valueChanged, viewport(),
          qOverload<>(&QWidget::update));
  updateScale();
}

QSizeF PreviewPages::paperPx() const { return m_pages.paper().size() * m_scale; }

// A4 at scale 3 is 630 by 891 px, so its pitch is 903.
double PreviewPages::pitch() const { return paperPx().height() + kGap; }

int PreviewPages::currentPage() const {
  if (m_count == 0) return 0;
  // The page holding the middle of the top third of the view.
  const double y = verticalScrollBar()->value() + viewport()->height() / 3.0;
  // The point measured lies a third of the way down the view. Taking off half a gap puts the
  // border between two pages in the middle of the gap: with a pitch of 903 and a view 900 px high,
  // scroll value 605 gives 899 / 903, page 0, and 610 gives 904 / 903, page 1.
  return std::clamp(static_cast<int>((y - kGap / 2) / pitch()), 0, m_count - 1);
}

void PreviewPages::showPage(int index) {
  if (m_count == 0) return;
  index = std::clamp(index, 0, m_count - 1);
  // Page i is painted kGap below i * pitch, so the gap stays visible above it. The scroll bar cuts
  // the value to its range, which must therefore be up to date.
  verticalScrollBar()->setValue(static_cast<int>(std::lround(index * pitch())));
}

void PreviewPages::fitWidth() {
  m_fit = Fit::Width;
  updateScale();
}

void PreviewPages::fitPage() {
  m_fit = Fit::Page;
  updateScale();
}

void PreviewPages::zoomBy(double factor) {
  // Read before the scale changes, because currentPage works from the old pitch and scroll value.
  // The bars then get their new range before showPage moves them.
  const int page = currentPage();
  m_fit = Fit::None;
  m_scale = std::clamp(m_scale * factor, kMinScale, kMaxScale);
  updateBars();
  showPage(page);
  viewport()->update();
}

void PreviewPages::updateScale() {
  const QSizeF paper = m_pages.paper().size();
  const int page = currentPage();
  const QSize room = viewport()->size();
  // A view 654 px wide gives A4 (654 - 24) / 210 = 3. A whole page takes the smaller of the two
  // ratios, so that both sides fit. The clamp below also catches a view narrower than its gaps,
  // where the result is negative.
  if (m_fit == Fit::Width && paper.width() > 0)
    m_scale = (room.width() - 2 * kGap) / paper.width();
  else if (m_fit == Fit::Page && paper.width() > 0 && paper.height() > 0)
    m_scale = std::min((room.width() - 2 * kGap) / paper.width(),
                       (room.height() - 2 * kGap) / paper.height());
  m_scale = std::clamp(m_scale, kMinScale, kMaxScale);
  updateBars();
  showPage(page);
  viewport()->update();
}

void PreviewPages::updateBars() {
  const QSizeF page = paperPx();
  // Each page brings a gap above it, and one more closes the last: 3 pages at a pitch of 903 make
  // 2721 px, so a view 900 px high scrolls up to 1821.
  const double height = m_count * pitch() + kGap;
  verticalScrollBar()->setRange(0, std::max(0, static_cast<int>(height) - viewport()->height()));
  verticalScrollBar()->setPageStep(viewport()->height());
  const double width = page.width() + 2 * kGap;
  horizontalScrollBar()->setRange(0, std::max(0, static_cast<int>(width) - viewport()->width()));
  horizontalScrollBar()->setPageStep(viewport()->width());
}

void PreviewPages::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  if (m_fit == Fit::None)
    updateBars();
  else
    updateScale();
}

void PreviewPages::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  painter.fillRect(viewport()->rect(), palette().color(QPalette::Dark));
  if (m_count == 0) return;
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  const QSizeF page = paperPx();
  const double left =
      std::max(kGap, (viewport()->width() - page.width()) / 2) - horizontalScrollBar()->value();
  const int top = verticalScrollBar()->value();
  // Starts at the first page that can still be seen and stops below the view, so the other pages
  // are not laid out here. At scroll value 910 and pitch 903 that is page 1, drawn at y = 5.
  for (int i = std::max(0, static_cast<int>(top / pitch())); i < m_count; ++i) {
    const double y = kGap + i * pitch() - top;
    if (y > viewport()->height()) break;
    const QRectF sheet(QPointF(left, y), page);
    painter.fillRect(sheet.translated(3, 3), Qt::black);
    painter.fillRect(sheet, Qt::white);
    auto laidOut = m_pages.page(i);
    if (!laidOut) {
      // A page that fails shows its message on its own sheet and the rest are still painted. The
      // error stays in m_status until another failure replaces it.
      m_status = laidOut.error();
      painter.setPen(Qt::red);
      painter.drawText(sheet.adjusted(10, 10, -10, -10), Qt::TextWordWrap, laidOut.message());
      continue;
    }
    painter.save();
    painter.translate(sheet.topLeft());
    // The clip keeps marks beyond the paper's edge off the next sheet; save and restore bring back
    // viewport coordinates for it.
    painter.setClipRect(QRectF(QPointF(0, 0), page));
    reports::paintPage(*laidOut, painter, m_scale);
    painter.restore();
  }
}

void PreviewPages::keyPressEvent(QKeyEvent* event) {
  const bool control = event->modifiers() & Qt::ControlModifier;
  switch (event->key()) {
    case Qt::Key_PageDown:
      showPage(currentPage() + 1);
      return;
    case Qt::Key_PageUp:
      showPage(currentPage() - 1);
      return;
    case Qt::Key_Home:
      showPage(0);
      return;
    case Qt::Key_End:
      showPage(m_count - 1);
      return;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
      if (control) return zoomBy(1.25);
      break;
    case Qt::Key_Minus:
      if (control) return zoomBy(0.8);
      break;
    default:
      break;
  }
  QAbstractScrollArea::keyPressEvent(event);
}

// --- the window ------------------------------------------------------------------------------

detail::PreviewPrinter::PreviewPrinter(const QString& printerName)
    : m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
  if (!printerName.isEmpty()) m_printer->setPrinterName(printerName);
}

ReportPreview::ReportPreview(reports::ReportRun run, const QString& caption, QWidget* parent,
                             const QString& printerName)
    : detail::PreviewPrinter(printerName), QDialog(parent), m_run(std::move(run)) {
  setObjectName(QStringLiteral("ReportPreview"));
  setWindowTitle(caption);
  setWindowFlag(Qt::WindowMaximizeButtonHint);
  setWindowState(windowState() | Qt::WindowMaximized);
  m_pages = std::make_unique<reports::PageSequence>(
      m_run, pageSetupForPrinter(m_run.report.page, *m_printer));

  auto* bar = new QToolBar(this);
  bar->setObjectName(QStringLiteral("PreviewBar"));
  // The slots read m_view when they are triggered, so the actions may be made before the view
  // exists.
  auto add = [&](const char* name, const QString& text, QKeySequence key, auto slot) {
    QAction* a = bar->addAction(text);
    a->setObjectName(QString::fromLatin1(name));
    if (!key.isEmpty()) {
      a->setShortcut(key);
      a->setToolTip(text + QStringLiteral(" (") + key.toString(QKeySequence::NativeText) +
                    QLatin1Char(')'));
    }
    connect(a, &QAction::triggered, this, slot);
    return a;
  };
  add("FirstPageAction", tr("First"), {}, [this] { m_view->showPage(0); });
  add("PreviousPageAction", tr("Previous"), {},
      [this] { m_view->showPage(m_view->currentPage() - 1); });
  m_pageNumber = new QSpinBox(bar);
  m_pageNumber->setObjectName(QStringLiteral("PageNumberSpin"));
  m_pageNumber->setAccelerated(true);
  bar->addWidget(m_pageNumber);
  m_pageCount = new QLabel(bar);
  m_pageCount->setObjectName(QStringLiteral("PageCountLabel"));
  bar->addWidget(m_pageCount);
  add("NextPageAction", tr("Next"), {}, [this] { m_view->showPage(m_view->currentPage() + 1); });
  add("LastPageAction", tr("Last"), {}, [this] { m_view->showPage(m_view->pageCount() - 1); });
  bar->addSeparator();
  add("ZoomOutAction", tr("Zoom Out"), QKeySequence::ZoomOut, [this] { m_view->zoomBy(0.8); });
  add("ZoomInAction", tr("Zoom In"), QKeySequence::ZoomIn, [this] { m_view->zoomBy(1.25); });
  add("FitWidthAction", tr("Fit Width"), {}, [this] { m_view->fitWidth(); });
  add("FitPageAction", tr("Whole Page"), {}, [this] { m_view->fitPage(); });
  bar->addSeparator();
  add("PrintAction", tr("&Print..."), QKeySequence::Print, [this] { choosePrinter(); });
  add("CloseAction", tr("&Close"), {}, [this] { reject(); });

  // The view keeps a reference to the pages. As a child widget it is deleted by the QDialog base
  // after m_pages is gone, so its destructor must not touch them.
  m_view = new PreviewPages(*m_pages, this);
  m_pageNumber->setRange(m_view->pageCount() > 0 ? 1 : 0, m_view->pageCount());
  m_pageCount->setText(tr(" of %1 ").arg(m_view->pageCount()));
  connect(m_pageNumber, &QSpinBox::valueChanged, this, [this](int number) {
    if (number - 1 != m_view->currentPage()) m_view->showPage(number - 1);
  });
  connect(m_view->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { pageShown(); });

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(bar);
  layout->addWidget(m_view, 1);
  m_view->setFocus();
  pageShown();
}

ReportPreview::~ReportPreview() = default;

// A failed print comes before a layout failure; the next print that succeeds clears it.
Status ReportPreview::status() const { return !m_status ? m_status : m_view->status(); }

void ReportPreview::pageShown() {
  // Signals are blocked so that scrolling only updates the number and does not come back as a
  // request to jump to the top of that page.
  const QSignalBlocker quiet(m_pageNumber);
  m_pageNumber->setValue(m_view->currentPage() + 1);
}

void ReportPreview::choosePrinter() {
  // The dialog changes m_printer itself, so the choice stays for later prints. The pages on screen
  // keep the paper they were laid out for.
  QPrintDialog dialog(m_printer.get(), this);
  dialog.setOption(QAbstractPrintDialog::PrintToFile);
  dialog.setMinMax(1, std::max(1, m_view->pageCount()));
  if (dialog.exec() != QDialog::Accepted) return;
  if (Status s = print(); !s) showError(this, s.message());
}

Status ReportPreview::print() {
  // Page range 3 to 5 gives 3 and 5; any other choice gives 1 and 0, the whole run.
  const int first = m_printer->printRange() == QPrinter::PageRange ? m_printer->fromPage() : 1;
  const int last = m_printer->printRange() == QPrinter::PageRange ? m_printer->toPage() : 0;
  return m_status = printRun(m_run, *m_printer, this, first, last);
}

Status printRun(const reports::ReportRun& run, QPrinter& printer, QWidget* parent, int first,
                int last) {
  printer.setFullPage(true);
  reports::PageSequence pages(run, pageSetupForPrinter(run.report.page, printer));
  auto count = pages.count();
  if (!count) return count.error();
  if (last <= 0 || last > *count) last = *count;
  first = std::max(first, 1);

  ProgressWindow window(parent);
  window.start(std::max(0, last - first + 1), QObject::tr("Printing..."));
  reports::PagePainter painter(printer);
  std::optional<Error> error;
  bool stopped = false;
  const Status read = pages.forEach([&](const reports::Page& page) {
    if (page.number < first) return true;
    if (page.number > last) return false;
    if (Status s = painter.add(page); !s) {
      error = s.error();
      return false;
    }
    window.setText(QObject::tr("Printing page %1 of %2...").arg(page.number).arg(last));
    // Asked after the page was added, so the page at which the user stops has already gone to the
    // painter.
    if (!window.progress().step()) {
      stopped = true;
      return false;
    }
    return true;
  });
  // Finished also after a stop or a failure. Of several failures the one from reading the pages is
  // returned first; a stop is told to the user but counts as success.
  const Status finished = painter.finish();
  window.finish();
  if (!read) return read;
  if (error) return *error;
  if (!finished) return finished;
  if (stopped)
    inform(parent, QObject::tr("Printing was stopped; the pages sent stay with the printer."));
  return {};
}

Status showPreview(reports::ReportRun run, const QString& caption, QWidget* parent,
                   const QString& printerName) {
  ReportPreview preview(std::move(run), caption, parent, printerName);
  preview.exec();
  return preview.status();
}

}  // namespace ye::ui
