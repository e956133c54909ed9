/*
 * Keeps edited rows marked until they are stored, restricts what can be typed into cells, and sets
 * up the table views that use both. Pending rows are held by number in a set, which has to follow
 * every row removal. A store function given by the caller does the writing; it runs when the
 * cursor leaves a pending row, or for the pending rows in turn once an open editor has been
 * committed.
 */
#include "compute/ui/row_grid.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QValidator>

#include <algorithm>

namespace ye::ui {

namespace {

class CheckValidator : public QValidator {
 public:
  CheckValidator(std::function<bool(const QString&)> accepts, QObject* parent)
      : QValidator(parent), m_accepts(std::move(accepts)) {}
  State validate(QString& input, int&) const override {
    // Intermediate is never returned, so the line edit drops the keystroke that leads to a refused
    // text.
    return m_accepts(input) ? Acceptable : Invalid;
  }

 private:
  std::function<bool(const QString&)> m_accepts;
};

}  // namespace

PendingRowsModel::PendingRowsModel(QStringList headers, QObject* parent)
    : QAbstractTableModel(parent), m_headers(std::move(headers)) {}

int PendingRowsModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(m_headers.size());
}

QVariant PendingRowsModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Horizontal && role == Qt::DisplayRole) return m_headers.value(section);
  return QAbstractTableModel::headerData(section, orientation, role);
}

QList<int> PendingRowsModel::pendingRows() const {
  // A QSet has no defined order, hence the sort.
  QList<int> rows(m_pending.begin(), m_pending.end());
  std::sort(rows.begin(), rows.end());
  return rows;
}

void PendingRowsModel::forgetRow(int row) {
  QSet<int> moved;
  // Removing row 5 turns the pending rows 2, 5 and 7 into 2 and 6.
  for (int r : std::as_const(m_pending))
    if (r != row) moved.insert(r > row ? r - 1 : r);
  m_pending = moved;
}

CheckedTextDelegate::CheckedTextDelegate(std::function<bool(const QString&)> accepts,
                                         QObject* parent)
    : QStyledItemDelegate(parent), m_accepts(std::move(accepts)) {}

QWidget* CheckedTextDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                           const QModelIndex&) const {
  auto* editor = new QLineEdit(parent);
  // The editor owns its validator, so both go together.
  editor->setValidator(new CheckValidator(m_accepts, editor));
  return editor;
}

void setUpGrid(QTableView* grid, const QString& objectName) {
  grid->setObjectName(objectName);
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid->setSelectionMode(QAbstractItemView::SingleSelection);
  grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                        QAbstractItemView::AnyKeyPressed);
  grid->verticalHeader()->hide();
  grid->horizontalHeader()->setStretchLastSection(true);
}

void commitOpenEditor(QTableView* grid) {
  const QModelIndex current = grid->currentIndex();
  QWidget* editor = current.isValid() ? grid->indexWidget(current) : nullptr;
  if (!editor) return;
  QAbstractItemDelegate* delegate = grid->itemDelegateForIndex(current);
  // The commit comes first, since closing gives up the editor and its text.
  emit delegate->commitData(editor);
  emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void storeWhenLeavingRow(QTableView* grid, const PendingRowsModel& model, StoreRow store) {
  // The grid needs its model by now, as setModel installs a new selection model. The model
  // referenced here must outlive the connection.
  QObject::connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, grid,
                   [&model, store](const QModelIndex& current, const QModelIndex& previous) {
                     if (previous.isValid() && previous.row() != current.row() &&
                         model.isPending(previous.row()))
                       store(previous.row());
                   });
}

bool storePendingRows(QTableView* grid, const PendingRowsModel& model, const StoreRow& store) {
  commitOpenEditor(grid);
  // pendingRows returns a copy, so store may mark rows as stored during the loop.
  for (int row : model.pendingRows())
    if (!store(row)) return false;
  return true;
}

}  // namespace ye::ui
