/*
 * Draws laid-out pages through a QPainter and turns whole documents into PDF bytes. Canvas scales
 * millimetres to device pixels and draws the items, while PagePainter feeds pages one by one to a
 * paged device and starts its painter at the first. The PDF functions all go through pdfBytes,
 * which tries the program's own writer and falls back to Qt's, so a document is complete in memory
 * before any of it is written out.
 */
#include "reports/render.h"

#include "base/output_file.h"
#include "reports/pdf_file.h"

#include <QBuffer>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>

#include <cmath>

namespace ye::reports {

namespace {

constexpr double kMmPerInch = 25.4;

class Canvas {
 public:
  // At 1200 dpi the scale is 1200 / 25.4, about 47.2 pixels per mm, so a 10 mm line is about 472
  // pixels long.
  Canvas(QPainter& painter, double dpi) : m_painter(painter), m_scale(dpi / kMmPerInch) {}

  // Items are drawn in list order, so a later one lies over an earlier one. Each kind sets its own
  // pen, as the previous item may have left another.
  void paint(const Page& page) {
    for (const PlacedItem& item : page.items) {
      switch (item.kind) {
        case ItemKind::Line:
          m_painter.setPen(pen(item.lineWidth, Qt::black));
          // Runs corner to corner: a box of no height gives a horizontal rule.
          m_painter.drawLine(px(item.box.topLeft()), px(item.box.bottomRight()));
          break;
        case ItemKind::Rect:
          m_painter.setPen(pen(item.lineWidth, Qt::black));
          m_painter.setBrush(Qt::NoBrush);
          m_painter.drawRect(px(item.box));
          break;
        case ItemKind::Hatch:
          hatch(item);
          break;
        default:
          text(item);
          break;
      }
    }
  }

 private:
  QPointF px(QPointF mm) const { return mm * m_scale; }
  QRectF px(const QRectF& mm) const { return {px(mm.topLeft()), mm.size() * m_scale}; }

  // Flat caps end a line exactly at its end points; Qt's default square cap would lengthen it by
  // half its width at both ends.
  QPen pen(double widthMm, const QColor& colour) const {
    QPen p(colour, widthMm * m_scale);
    p.setCapStyle(Qt::FlatCap);
    return p;
  }

  void text(const PlacedItem& item) {
    if (item.lines.empty()) return;
    m_painter.setFont(item.font.toQFont(item.strikeOut));
    m_painter.setPen(Qt::black);
    // The origin is the left end of the text's baseline, not the top of its box.
    for (const TextLine& line : item.lines)
      if (!line.text.isEmpty()) m_painter.drawText(px(line.origin), line.text);
  }

  // Grey lines both ways across the box.
  void hatch(const PlacedItem& item) {
    const QRectF box = item.box;
    // A spacing of zero or less becomes 2 mm; without that the loop below would never advance.
    const double step = item.hatchSpacing > 0 ? item.hatchSpacing : 2;
    // Saved so that the clip ends with this item and does not cut off the ones after it.
    m_painter.save();
    m_painter.setClipRect(px(box));
    m_painter.setPen(pen(0.1, Qt::gray));
    const double h = box.height();
    // Starts one box height to the left, so the slanted lines also fill the left part. For a box
    // 20 wide and 10 high at 0 with step 2, x runs from -10 to 20: 16 steps of two lines each, the
    // clip cutting what sticks out.
    for (double x = box.left() - h; x <= box.right(); x += step) {
      m_painter.drawLine(px(QPointF(x, box.top())), px(QPointF(x + h, box.bottom())));
      m_painter.drawLine(px(QPointF(x, box.bottom())), px(QPointF(x + h, box.top())));
    }
    m_painter.restore();
  }

  QPainter& m_painter;
  double m_scale;  // device pixels per mm
};

bool samePaper(const Page& page, const QPageLayout& layout) {
  return layout.pageSize().id() == page.setup.paper &&
         layout.orientation() == page.setup.orientation;
}

// With no device margins, positions count from the corner of the paper.
void setPaper(QPagedPaintDevice& device, const Page& page) {
  device.setPageSize(QPageSize(page.setup.paper));
  device.setPageOrientation(page.setup.orientation);
  device.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

}  // namespace

// The painter must already be active; it is neither begun nor ended here. The factor of 25.4 is
// divided out again by Canvas.
void paintPage(const Page& page, QPainter& painter, double pixelsPerMm) {
  Canvas(painter, pixelsPerMm * kMmPerInch).paint(page);
}

// Covers a run given up before finish(), such as paintDocument returning early on an error.
PagePainter::~PagePainter() {
  if (m_painter && m_painter->isActive()) m_painter->end();
}

Status PagePainter::add(const Page& page) {
  if (!m_painter) {
    // The first page's paper must be set before the painter begins, since beginning also starts
    // that page.
    setPaper(m_device, page);
    m_painter = std::make_unique<QPainter>();
    if (!m_painter->begin(&m_device))
      return fail(QStringLiteral("Cannot start painting the report."));
    m_painter->setRenderHint(QPainter::Antialiasing);
    m_painter->setRenderHint(QPainter::TextAntialiasing);
  } else {
    // A new paper must be set before the page starts.
    if (!samePaper(page, m_device.pageLayout())) setPaper(m_device, page);
    if (!m_device.newPage())
      return fail(QStringLiteral("Cannot start page %1 of the report.").arg(page.number));
  }
  Canvas(*m_painter, m_device.logicalDpiX()).paint(page);
  return {};
}

Status PagePainter::finish() {
  if (!m_painter) {
    // No page at all: the device still gets its one empty page, as a PDF must have one.
    QPainter painter;
    if (!painter.begin(&m_device)) return fail(QStringLiteral("Cannot start painting the report."));
    if (!painter.end()) return fail(QStringLiteral("Cannot finish the report."));
    return {};
  }
  if (!m_painter->end()) return fail(QStringLiteral("Cannot finish the report."));
  return {};
}

Status paintDocument(const Document& document, QPagedPaintDevice& device) {
  PagePainter painter(device);
  for (const Page& page : document.pages)
    if (Status s = painter.add(page); !s) return s;
  return painter.finish();
}

namespace {

// Qt's writer, for a document the program's own cannot draw.
Status writeWithQt(const Document& document, QIODevice& out) {
  QPdfWriter writer(&out);
  writer.setResolution(1200);
  writer.setTitle(document.title);
  writer.setCreator(QStringLiteral("yearend"));
  return paintDocument(document, writer);
}

}  // namespace

Status writePdf(const Document& document, QIODevice& out) {
  auto bytes = pdfBytes(document);
  if (!bytes) return bytes.error();
  if (out.write(*bytes) != bytes->size())
    return fail(QStringLiteral("Cannot write the report: %1").arg(out.errorString()));
  return {};
}

// An empty result from compactPdf is no error, only the sign to use Qt's writer; an error comes
// back only if that one fails too.
Result<QByteArray> pdfBytes(const Document& document) {
  if (std::optional<QByteArray> pdf = compactPdf(document)) return std::move(*pdf);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (Status s = writeWithQt(document, buffer); !s) return s.error();
  buffer.close();
  return bytes;
}

// The bytes are made first, so a document that cannot be rendered never touches the target file.
Status writePdfFile(const Document& document, const QString& fileName) {
  auto bytes = pdfBytes(document);
  if (!bytes) return bytes.error();
  return writeWholeFile(fileName, *bytes);
}

}  // namespace ye::reports
