/*
 * Provides a table view with an editor chosen by column and, if wanted, fixed columns on the left.
 * The delegate opens a drop-down or a text field and moves the value between editor and model. The
 * fixed columns are a second view laid over the first; both use the same model, selection and
 * delegate, and signals from headers and scroll bars keep them in step, with updateOverlay
 * restoring the layout as a whole. Keys pressed in the overlay are passed to the grid, and right
 * clicks in either view leave as the same signal.
 */
#include "gui/widgets/edit_grid.h"

#include "gui/widgets/row_grid.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>

namespace ye::ui {

// ---- GridDelegate ----------------------------------------------------------------------------

void GridDelegate::setChoices(int column, std::vector<GridChoice> choices) {
  // A column with choices gets a drop-down even when the list is empty. createEditor looks here
  // first, so a maximum length set for the same column has no effect.
  m_choices[column] = std::move(choices);
}

void GridDelegate::setMaxLength(int column, int length) { m_maxLength[column] = length; }

QWidget* GridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
  QWidget* editor = nullptr;
  if (auto choices = m_choices.find(index.column()); choices != m_choices.end()) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QStringLiteral("ChoiceEditor"));
    // The label is what the user reads, the value travels as item data and is what setModelData
    // writes, such as "FEMALE" and "F".
    for (const GridChoice& c : choices->second) combo->addItem(c.label, c.value);
    combo->setMaxVisibleItems(static_cast<int>(choices->second.size()));
    // Choosing an entry is the edit: it goes to the model at once, as a drop-down list does.
    connect(combo, &QComboBox::activated, this,
            [this, combo] { emit const_cast<GridDelegate*>(this)->commitData(combo); });
    editor = combo;
  } else {
    editor = QStyledItemDelegate::createEditor(parent, option, index);
    // The standard delegate picks its editor by the type of the cell's value, so only a text field
    // can take the length limit.
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
      line->setObjectName(QStringLiteral("TextEditor"));
      if (auto length = m_maxLength.find(index.column()); length != m_maxLength.end())
        line->setMaxLength(length->second);
    }
  }
  m_editor = editor;
  return editor;
}

// Looks for the cell's trimmed edit value among the item values. Without a match the index is set
// to -1 and nothing is selected, instead of showing the first entry as if it were the cell's
// value.
void GridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  if (auto* combo = qobject_cast<QComboBox*>(editor)) {
    const QString value = index.data(Qt::EditRole).toString().trimmed();
    int found = -1;
    for (int i = 0; i < combo->count() && found < 0; ++i)
      if (combo->itemData(i).toString() == value) found = i;
    combo->setCurrentIndex(found);
    return;
  }
  QStyledItemDelegate::setEditorData(editor, index);
}

void GridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                const QModelIndex& index) const {
  if (auto* combo = qobject_cast<QComboBox*>(editor)) {
    // With nothing selected the model is not written, so a code missing from the list survives
    // opening and closing the editor.
    if (combo->currentIndex() >= 0)
      model->setData(index, combo->currentData().toString(), Qt::EditRole);
    return;
  }
  QStyledItemDelegate::setModelData(editor, model, index);
}

void GridDelegate::destroyEditor(QWidget* editor, const QModelIndex& index) const {
  // Compared first, so that the late removal of an old editor does not forget a newer one.
  if (m_editor == editor) m_editor.clear();
  QStyledItemDelegate::destroyEditor(editor, index);
}

// ---- The view of the fixed columns -----------------------------------------------------------

// Lies over the left part of the grid and shows only the fixed columns; it shares the grid's
// model, selection and delegate, and leaves the keyboard to the grid.
class EditGrid::Overlay : public QTableView {
 public:
  explicit Overlay(EditGrid* grid) : QTableView(grid), m_grid(grid) {
    setObjectName(QStringLiteral("FrozenColumns"));
    setFocusPolicy(Qt::NoFocus);
    // The bars are hidden but still hold the scroll position; the grid's vertical bar is linked to
    // this one.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Must be the same mode as the grid's: the two bars exchange raw values, which would otherwise
    // count rows in one view and pixels in the other.
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setFrameShape(QFrame::NoFrame);
    verticalHeader()->hide();
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  }

 protected:
  void focusInEvent(QFocusEvent*) override { m_grid->setFocus(); }
  // Sent on to the grid, so that cursor moves and Enter follow its rules wherever the key arrives.
  void keyPressEvent(QKeyEvent* event) override { QApplication::sendEvent(m_grid, event); }

 private:
  EditGrid* m_grid;
};

// ---- EditGrid --------------------------------------------------------------------------------

EditGrid::EditGrid(QWidget* parent) : QTableView(parent), m_delegate(new GridDelegate(this)) {
  setItemDelegate(m_delegate);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  setSelectionMode(QAbstractItemView::SingleSelection);
  // A double click is not among the triggers, which leaves doubleClicked free for the user of the
  // grid.
  setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed |
                  QAbstractItemView::AnyKeyPressed);
}

void EditGrid::setModel(QAbstractItemModel* model) {
  // Goes first because it gives the grid a new selection model. The overlay must take that one
  // over after its own setModel, which would otherwise leave it with a separate selection.
  QTableView::setModel(model);
  if (m_overlay) {
    m_overlay->setModel(model);
    m_overlay->setSelectionModel(selectionModel());
    updateOverlay();
  }
}

// The overlay is kept once created, so the count decides whether there is a fixed view to speak
// of.
QTableView* EditGrid::frozenView() const { return m_frozenCount > 0 ? m_overlay : nullptr; }

void EditGrid::setFrozenColumns(int count) {
  // A negative count is taken as 0, which hides an existing overlay.
  m_frozenCount = qMax(0, count);
  if (m_frozenCount > 0 && !m_overlay) createOverlay();
  updateOverlay();
}

void EditGrid::createOverlay() {
  m_overlay = new Overlay(this);
  m_overlay->setModel(model());
  m_overlay->setSelectionModel(selectionModel());
  m_overlay->setItemDelegate(m_delegate);
  m_overlay->setSelectionBehavior(selectionBehavior());
  m_overlay->setSelectionMode(selectionMode());
  m_overlay->setEditTriggers(editTriggers());
  // Lets eventFilter see the presses that land on the overlay and so never reach the grid.
  m_overlay->viewport()->installEventFilter(this);
  viewport()->stackUnder(m_overlay);

  connect(horizontalHeader(), &QHeaderView::sectionResized, this,
          [this](int column, int, int size) {
            m_overlay->setColumnWidth(column, size);
            updateOverlay();
          });
  connect(verticalHeader(), &QHeaderView::sectionResized, this,
          [this](int row, int, int size) { m_overlay->setRowHeight(row, size); });
  // Linked in both directions. This does not go round in circles, because a scroll bar signals
  // only when its value really changes.
  connect(verticalScrollBar(), &QScrollBar::valueChanged, m_overlay->verticalScrollBar(),
          &QScrollBar::setValue);
  connect(m_overlay->verticalScrollBar(), &QScrollBar::valueChanged, verticalScrollBar(),
          &QScrollBar::setValue);
  connect(m_overlay, &QTableView::doubleClicked, this, &QTableView::doubleClicked);
}

// Hidden columns add nothing: two fixed columns of 100 and 260 pixels give 360, or 260 when the
// first is hidden.
int EditGrid::frozenWidth() const {
  int width = 0;
  if (!model()) return 0;
  for (int c = 0; c < qMin(m_frozenCount, model()->columnCount()); ++c)
    if (!isColumnHidden(c)) width += columnWidth(c);
  return width;
}

void EditGrid::updateOverlay() {
  if (!m_overlay) return;
  if (m_frozenCount == 0 || !model()) {
    m_overlay->hide();
    return;
  }
  const int columns = model()->columnCount();
  for (int c = 0; c < columns; ++c) {
    m_overlay->setColumnHidden(c, c >= m_frozenCount || isColumnHidden(c));
    m_overlay->setColumnWidth(c, columnWidth(c));
  }
  for (int r = 0; r < model()->rowCount(); ++r) m_overlay->setRowHeight(r, rowHeight(r));
  m_overlay->horizontalHeader()->setFixedHeight(horizontalHeader()->height());
  // Starts beside the row header and inside the frame. The header's height is added to the
  // viewport's because the overlay brings a column header of its own that covers the grid's.
  m_overlay->setGeometry(verticalHeader()->width() + frameWidth(), frameWidth(), frozenWidth(),
                         viewport()->height() + horizontalHeader()->height());
  m_overlay->verticalScrollBar()->setValue(verticalScrollBar()->value());
  m_overlay->show();
}

// The overlay's height depends on the viewport, so it is laid out again once the base class has
// handled the new size.
void EditGrid::resizeEvent(QResizeEvent* event) {
  QTableView::resizeEvent(event);
  updateOverlay();
}

QModelIndex EditGrid::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) {
  QModelIndex current = QTableView::moveCursor(cursorAction, modifiers);
  // A scrolling column that the move reaches from the right must not end under the fixed ones.
  if (m_frozenCount > 0 && current.isValid() && current.column() >= m_frozenCount &&
      visualRect(current).left() < frozenWidth()) {
    // With 360 pixels fixed, a column whose left edge is at 300 is hidden by 60. A scroll value of
    // 200 becomes 200 + 300 - 360 = 140, and the column then starts right at 360.
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() + visualRect(current).left() -
                                    frozenWidth());
  }
  return current;
}

void EditGrid::scrollTo(const QModelIndex& index, ScrollHint hint) {
  // The fixed columns never scroll sideways; only the row is brought into view.
  if (m_frozenCount > 0 && index.column() < m_frozenCount) {
    // The base class may scroll sideways to reach the column's place under the overlay, so the
    // offset is saved and put back.
    const int offset = horizontalScrollBar()->value();
    QTableView::scrollTo(index, hint);
    horizontalScrollBar()->setValue(offset);
    return;
  }
  QTableView::scrollTo(index, hint);
  // A scrolling column must not stay under the fixed ones.
  if (m_frozenCount > 0 && index.isValid() && visualRect(index).left() < frozenWidth())
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() + visualRect(index).left() -
                                    frozenWidth());
}

void EditGrid::commitEditor() { commitOpenEditor(this); }

void EditGrid::keyPressEvent(QKeyEvent* event) {
  // Escape outside an editor belongs to the window (it closes it), never to the cell.
  if (event->key() == Qt::Key_Escape && state() != QAbstractItemView::EditingState) {
    // An ignored key event goes on to the parent widget, which is how a QDialog gets to close.
    event->ignore();
    return;
  }
  // Enter goes on to the next column, and from the last one to the next row.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
      state() != QAbstractItemView::EditingState && model() && model()->rowCount() > 0) {
    // Hidden columns are skipped. In a grid of four visible columns, Enter in column 3 of row 0
    // leads to column 0 of row 1; in the last row it returns to column 0 of that same row. Without
    // a current cell it starts at the first one.
    const QModelIndex current = currentIndex();
    if (current.isValid()) {
      int column = current.column() + 1;
      while (column < model()->columnCount() && isColumnHidden(column)) ++column;
      int row = current.row();
      if (column >= model()->columnCount()) {
        column = 0;
        if (row + 1 < model()->rowCount()) ++row;
      }
      setCurrentIndex(model()->index(row, column));
    } else {
      setCurrentIndex(model()->index(0, 0));
    }
    // Accepted so that Enter does not also press the dialog's default button.
    event->accept();
    return;
  }
  QTableView::keyPressEvent(event);
}

void EditGrid::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) {
    // The base class does not see a right press, so it does not move the cursor or the selection.
    // The index is invalid when the press lands outside the cells.
    emit rightClicked(indexAt(event->position().toPoint()));
    event->accept();
    return;
  }
  QTableView::mousePressEvent(event);
}

bool EditGrid::eventFilter(QObject* watched, QEvent* event) {
  if (m_overlay && watched == m_overlay->viewport() && event->type() == QEvent::MouseButtonPress) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::RightButton) {
      // The position is relative to the overlay's viewport, so the overlay must find the cell.
      // Returning true ends the event there, as accepting it does in mousePressEvent.
      emit rightClicked(m_overlay->indexAt(mouse->position().toPoint()));
      return true;
    }
  }
  return QTableView::eventFilter(watched, event);
}

}  // namespace ye::ui
