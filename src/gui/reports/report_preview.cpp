#include "gui/reports/report_preview.h"

#include "reports/render.h"

#include <QPrinterInfo>

namespace ye::ui {

namespace {

bool samePaper(const reports::PageSetup& a, const reports::PageSetup& b) {
  return a.paper == b.paper && a.orientation == b.orientation && a.margins == b.margins;
}

}  // namespace

QPageSize::PageSizeId paperForPrinter(const QPrinter& printer) {
  const QPrinterInfo info(printer);
  if (printer.outputFormat() != QPrinter::NativeFormat || info.isNull()) return QPageSize::A4;
  return info.defaultPageSize().id() == QPageSize::A4 ? QPageSize::A4 : QPageSize::Letter;
}

reports::PageSetup pageSetupForPrinter(const reports::PageSetup& page, const QPrinter& printer) {
  reports::PageSetup out = page;
  if (page.paperFromPrinter && printer.outputFormat() == QPrinter::NativeFormat &&
      !QPrinterInfo(printer).isNull())
    out.paper = paperForPrinter(printer);
  return out;
}

QString printerOf(const session::YearContext& context) {
  const QStringList printers = QPrinterInfo::availablePrinterNames();
  return context.printerIndex >= 0 && context.printerIndex < printers.size()
             ? printers.at(context.printerIndex)
             : QString();
}

Status printDocument(const reports::Document& document, QPrinter& printer) {
  printer.setFullPage(true);
  return reports::paintDocument(document, printer);
}

detail::PreviewPrinter::PreviewPrinter(const QString& printerName)
    : m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
  if (!printerName.isEmpty()) m_printer->setPrinterName(printerName);
}

ReportPreview::ReportPreview(reports::ReportRun run, const QString& caption, QWidget* parent,
                             const QString& printerName)
    : detail::PreviewPrinter(printerName),
      QPrintPreviewDialog(m_printer.get(), parent),
      m_run(std::move(run)) {
  setObjectName(QStringLiteral("ReportPreview"));
  setWindowTitle(caption);
  setWindowState(windowState() | Qt::WindowMaximized);
  connect(this, &QPrintPreviewDialog::paintRequested, this,
          [this](QPrinter* target) { paint(target); });
}

void ReportPreview::paint(QPrinter* target) {
  const reports::PageSetup setup = pageSetupForPrinter(m_run.report.page, *target);
  if (!m_document || !samePaper(setup, m_laidOutFor)) {
    auto laidOut = m_run.layout(setup);
    if (!laidOut) {
      m_status = laidOut.error();
      return;
    }
    m_document = std::move(*laidOut);
    m_laidOutFor = setup;
  }
  m_status = printDocument(*m_document, *target);
}

Status showPreview(reports::ReportRun run, const QString& caption, QWidget* parent,
                   const QString& printerName) {
  ReportPreview preview(std::move(run), caption, parent, printerName);
  preview.exec();
  return preview.status();
}

}  // namespace ye::ui
