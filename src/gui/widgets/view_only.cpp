#include "gui/widgets/view_only.h"

#include <QAbstractItemView>
#include <QBoxLayout>
#include <QLabel>
#include <QStatusBar>
#include <QStyledItemDelegate>

namespace ye::ui {

namespace {

// Paints as the grid's own delegate would, and opens no editor: a tick box column set as
// checkable by its model does not toggle either.
class ReadOnlyDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QWidget* createEditor(QWidget*, const QStyleOptionViewItem&, const QModelIndex&) const override {
    return nullptr;
  }
  bool editorEvent(QEvent*, QAbstractItemModel*, const QStyleOptionViewItem&,
                   const QModelIndex&) override {
    return false;
  }
};

}  // namespace

bool applyViewOnly(const session::YearContext& context, QWidget* screen,
                   const std::vector<QWidget*>& controls,
                   const std::vector<QAbstractItemView*>& grids) {
  if (!context.rights.viewOnly()) return false;
  for (QWidget* control : controls) {
    control->setEnabled(false);
    control->setToolTip(kViewOnlyTip);
  }
  for (QAbstractItemView* grid : grids) {
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* readOnly = new ReadOnlyDelegate(grid);
    grid->setItemDelegate(readOnly);
    // Delegates a screen set for its columns would still open their editors.
    const int columns = grid->model() ? grid->model()->columnCount() : 0;
    for (int c = 0; c < columns; ++c) grid->setItemDelegateForColumn(c, readOnly);
  }
  auto* status = new QStatusBar(screen);
  status->setObjectName(QStringLiteral("ViewOnlyStatus"));
  status->setSizeGripEnabled(false);
  status->addWidget(new QLabel(kViewOnlyStatus, status), 1);
  if (auto* box = qobject_cast<QBoxLayout*>(screen->layout()))
    box->addWidget(status);
  else if (screen->layout())
    screen->layout()->addWidget(status);
  return true;
}

}  // namespace ye::ui
