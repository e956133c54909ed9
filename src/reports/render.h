#pragma once
// Painting laid-out pages: to a PDF (a file or bytes) or to any paged device such as a printer.
// Nothing is measured here; the layout already fixed every line and position.

#include "base/result.h"
#include "reports/layout.h"

#include <QByteArray>
#include <QIODevice>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QString>

#include <memory>

namespace ye::reports {

// Paints one page on any painter (a screen view), `pixelsPerMm` device pixels to the
// millimetre, from the paper's corner.
void paintPage(const Page& page, QPainter& painter, double pixelsPerMm);

// Paints pages one after another on a paged device, as they come: a long run is printed without
// holding all its pages. The device must paint from the paper's corner (a PDF writer with no
// margins, a printer in full-page mode); each page gets its own paper and orientation.
class PagePainter {
 public:
  explicit PagePainter(QPagedPaintDevice& device) : m_device(device) {}
  ~PagePainter();
  PagePainter(const PagePainter&) = delete;
  PagePainter& operator=(const PagePainter&) = delete;

  Status add(const Page& page);
  Status finish();

 private:
  QPagedPaintDevice& m_device;
  std::unique_ptr<QPainter> m_painter;
};

// Paints every page. The device must paint from the paper's corner (a PDF writer with no
// margins, a printer in full-page mode); each page gets its own paper and orientation.
Status paintDocument(const Document& document, QPagedPaintDevice& device);

// The document as a PDF with the report font embedded.
Status writePdf(const Document& document, QIODevice& out);
Result<QByteArray> pdfBytes(const Document& document);
// Written to a temporary file beside `fileName` and renamed into place only when complete, so a
// failed run leaves the previous file as it was.
Status writePdfFile(const Document& document, const QString& fileName);

}  // namespace ye::reports
