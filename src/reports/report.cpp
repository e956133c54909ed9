/*
 * Builds report items by value and turns font and paper settings into their Qt counterparts. Every
 * item factory starts from `make`, which sets the kind, name and box and leaves the rest at the
 * defaults of `Item`; the factory then fills in what its kind needs. `sized` and `rightAligned`
 * take an item and hand it back changed, so they can be wrapped around a factory call, as
 * `listingHeaderItems` does.
 */
#include "reports/report.h"

namespace ye::reports {

// Strike-out is a parameter because `ReportFont` has no such member: it belongs to `ItemState`,
// which a hook can change for each printing of an item.
QFont ReportFont::toQFont(bool strikeOut) const {
  QFont f(family);
  f.setPointSizeF(pointSize);
  f.setBold(bold);
  f.setItalic(italic);
  f.setUnderline(underline);
  f.setStrikeOut(strikeOut);
  f.setHintingPreference(QFont::PreferNoHinting);
  f.setStyleStrategy(QFont::PreferOutline);
  return f;
}

namespace {

Item make(ItemKind kind, QString name, QRectF box) {
  Item item;
  item.kind = kind;
  item.name = std::move(name);
  item.box = box;
  return item;
}

}  // namespace

Item labelItem(QString name, QRectF box, QString text) {
  Item item = make(ItemKind::Label, std::move(name), box);
  item.text = std::move(text);
  return item;
}

Item fieldItem(QString name, QRectF box, QString column, QString format) {
  Item item = make(ItemKind::Field, std::move(name), box);
  item.field = std::move(column);
  item.format = std::move(format);
  return item;
}

// The sum's name travels in `field`, the member that holds a column name for a Field item, so
// `kind` must be checked before `field` is interpreted.
Item sumItem(QString name, QRectF box, QString sumName, QString format) {
  Item item = make(ItemKind::Sum, std::move(name), box);
  item.field = std::move(sumName);
  item.format = std::move(format);
  return item;
}

Item systemItem(QString name, QRectF box, SystemValue value, QString format) {
  Item item = make(ItemKind::System, std::move(name), box);
  item.system = value;
  item.format = std::move(format);
  return item;
}

Item lineItem(QString name, QRectF box) { return make(ItemKind::Line, std::move(name), box); }
Item rectItem(QString name, QRectF box) { return make(ItemKind::Rect, std::move(name), box); }
Item hatchItem(QString name, QRectF box) { return make(ItemKind::Hatch, std::move(name), box); }

// Sets the weight both ways: calling it without `bold` makes an already bold item regular again.
Item sized(Item item, double points, bool bold) {
  item.font.pointSize = points;
  item.font.bold = bold;
  return item;
}

// Replaces the whole alignment, so a vertical alignment set earlier goes back to the top.
Item rightAligned(Item item) {
  item.align = Qt::AlignRight | Qt::AlignTop;
  return item;
}

// The two right-hand boxes are 60 mm wide and end at `right`: with `right` = 190 they span 130 to
// 190, and right alignment puts the end of the text at 190.
std::vector<Item> listingHeaderItems(const QString& company, const QString& title,
                                     double titleWidth, double right, double line, double points) {
  return {
      sized(labelItem(QStringLiteral("company"), QRectF(0, 0, titleWidth, 7), company), 12, true),
      sized(labelItem(QStringLiteral("title"), QRectF(0, 8, titleWidth, 6), title), 11, true),
      rightAligned(
          sized(systemItem(QStringLiteral("printed"), QRectF(right - 60, 0, 60, line),
                           SystemValue::PrintDateTime, QStringLiteral("DD/MM/YYYY hh:nn:ss")),
                points)),
      rightAligned(sized(systemItem(QStringLiteral("page"), QRectF(right - 60, 5, 60, line),
                                    SystemValue::PageOfPages),
                         points))};
}

// Qt gives the size of a standard paper upright, so landscape swaps the sides: A4 is 210 x 297 and
// becomes 297 x 210.
QSizeF PageSetup::size() const {
  const QSizeF portrait = QPageSize(paper).size(QPageSize::Millimeter);
  return orientation == QPageLayout::Landscape ? portrait.transposed() : portrait;
}

// Takes the upright paper, not `size()`, because QPageLayout applies the orientation itself; a
// size already turned would be turned twice.
QPageLayout PageSetup::pageLayout() const {
  return QPageLayout(QPageSize(paper), orientation, margins, QPageLayout::Millimeter);
}

}  // namespace ye::reports
