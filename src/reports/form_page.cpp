/*
 * Turns slots and rules into band items, and texts into the rows that fill them. columns() and
 * row() walk the slots in the same order, texts first and strike-out marks after, so values line
 * up with a shape built from columns().
 */
#include "reports/form_page.h"

namespace ye::reports {

QStringList FormLayout::columns() const {
  QStringList out;
  for (const FormSlot& s : texts) out << s.name;
  if (strikes)
    for (const FormSlot& s : texts) out << QStringLiteral("S_") + s.name;
  return out;
}

void FormLayout::placeOn(Band& band) const {
  for (const FormRule& rule : rules)
    band.items.push_back(rule.kind == ItemKind::Rect ? rectItem(rule.name, rule.box)
                                                     : lineItem(rule.name, rule.box));
  for (const FormSlot& s : texts) {
    Item item = sized(fieldItem(s.name, QRectF(s.x, s.y, s.w, s.h), s.name), s.points, s.bold);
    if (s.right) item = rightAligned(item);
    item.wrap = s.wrap;
    if (strikes) {
      const QString strikeColumn = QStringLiteral("S_") + s.name;
      // The column name is captured by value, as the handler outlives this loop. A non-empty mark
      // strikes the text out.
      item.onPrint = [strikeColumn](const PrintContext& c, ItemState& state) {
        if (const data::Row* row = c.row())
          state.strikeOut = !row->text(c.column(strikeColumn)).isEmpty();
      };
    }
    band.items.push_back(std::move(item));
  }
}

data::Row FormLayout::row(const std::shared_ptr<const data::RowShape>& shape,
                          const QHash<QString, QString>& values,
                          const QSet<QString>& struck) const {
  std::vector<QVariant> out;
  out.reserve(texts.size() * (strikes ? 2 : 1));
  // A name without a value gives an empty string, so later values keep their columns.
  for (const FormSlot& s : texts) out.emplace_back(values.value(s.name));
  if (strikes)
    for (const FormSlot& s : texts)
      out.emplace_back(struck.contains(s.name) ? QStringLiteral("1") : QString());
  return data::Row(shape, std::move(out));
}

}  // namespace ye::reports
