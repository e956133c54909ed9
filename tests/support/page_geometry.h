#pragma once
// Where the texts of a laid-out page lie, for tests that check that no text runs through a
// ruled line or over a hatched box.

#include "reports/layout.h"

#include <QRectF>
#include <QStringList>

#include <utility>
#include <vector>

namespace ye::test {

// Where a text line lies on the paper, in mm.
struct Extent {
  double left, right, top, bottom;
};

inline Extent extentOf(const reports::PlacedItem& item, const reports::TextLine& line) {
  const double pt = item.font.pointSize * 25.4 / 72;
  return {line.origin.x(), line.origin.x() + line.width, line.origin.y() - 0.905 * pt,
          line.origin.y() + 0.212 * pt};
}

// The texts that a ruled line runs through or that lie over hatching, as "text / rule".
inline QStringList crossings(const reports::Page& page) {
  using reports::ItemKind;
  struct Segment {
    QString name;
    QPointF from, to;
  };
  std::vector<Segment> rules;
  std::vector<const reports::PlacedItem*> hatches;
  for (const reports::PlacedItem& p : page.items) {
    const QRectF b = p.box;
    if (p.kind == ItemKind::Line) rules.push_back({p.name, b.topLeft(), b.bottomRight()});
    if (p.kind == ItemKind::Rect)
      for (auto [from, to] :
           {std::pair{b.topLeft(), b.topRight()}, std::pair{b.bottomLeft(), b.bottomRight()},
            std::pair{b.topLeft(), b.bottomLeft()}, std::pair{b.topRight(), b.bottomRight()}})
        rules.push_back({p.name, from, to});
    if (p.kind == ItemKind::Hatch) hatches.push_back(&p);
  }
  QStringList out;
  for (const reports::PlacedItem& p : page.items)
    for (const reports::TextLine& line : p.lines) {
      if (line.text.trimmed().isEmpty()) continue;
      const Extent e = extentOf(p, line);
      for (const Segment& r : rules) {
        const bool upright = qFuzzyCompare(r.from.x(), r.to.x());
        const bool crosses = upright ? (e.left < r.from.x() && r.from.x() < e.right &&
                                        e.top < r.to.y() && r.from.y() < e.bottom)
                                     : (e.top < r.from.y() && r.from.y() < e.bottom &&
                                        e.left < r.to.x() && r.from.x() < e.right);
        if (crosses) out << p.name + QStringLiteral(" / ") + r.name;
      }
      for (const reports::PlacedItem* h : hatches)
        if (e.left < h->box.right() && h->box.left() < e.right && e.top < h->box.bottom() &&
            h->box.top() < e.bottom)
          out << p.name + QStringLiteral(" / ") + h->name;
    }
  return out;
}

}  // namespace ye::test
