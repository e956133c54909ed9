#pragma once
// A printed form's page: its texts at fixed places and the ruled boxes and lines of the form.
// The forms (IR8A, IR8S, Appendix 8A) work out every text of a page per row and hand the report
// one row of texts; the layout here places them, so each form only says where its texts go.

#include "data/database.h"
#include "reports/report.h"

#include <QHash>
#include <QRectF>
#include <QSet>
#include <QString>

#include <memory>
#include <vector>

namespace ye::reports {

// One text of the page: where it stands (mm from the left margin and the top) and how.
struct FormSlot {
  QString name;
  double x, y, w;
  double points = 8;
  bool bold = false;
  bool right = false;
  bool wrap = false;
  double h = 4;
};

// A ruled line or box of the form, in the same measures as the texts.
struct FormRule {
  QString name;
  ItemKind kind;  // Line or Rect
  QRectF box;
};

struct FormLayout {
  std::vector<FormSlot> texts;
  std::vector<FormRule> rules;
  bool strikes = true;  // a text may be struck out: its row then marks "S_" + name

  // The columns of a page's row: each text, then (with strikes) each strike-out mark.
  QStringList columns() const;
  // The rules, then the texts, onto the band (a page each).
  void placeOn(Band& band) const;
  // A page's row from its texts and the names struck out.
  data::Row row(const std::shared_ptr<const data::RowShape>& shape,
                const QHash<QString, QString>& texts, const QSet<QString>& struck = {}) const;
};

}  // namespace ye::reports
