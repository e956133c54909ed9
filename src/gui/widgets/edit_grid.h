#pragma once
// An editable grid for the code tables: columns with a fixed drop-down list (label shown, value
// stored), text columns cut to their width, Enter to the next column, a right-click signal, and
// fixed columns that stay in place while the others scroll sideways.

#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>

#include <map>
#include <utility>
#include <vector>

namespace ye::ui {

// One entry of a drop-down column: the label shown and the value stored.
struct GridChoice {
  QString label;
  QString value;
};

// Edits the cells of an EditGrid. The model gives the stored value under Qt::EditRole and what
// to show under Qt::DisplayRole; a drop-down writes the value of the entry chosen.
class GridDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  explicit GridDelegate(QObject* parent = nullptr) : QStyledItemDelegate(parent) {}

  void setChoices(int column, std::vector<GridChoice> choices);
  void setMaxLength(int column, int length);
  // The editor open now, if any.
  QWidget* openEditor() const { return m_editor; }

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model,
                    const QModelIndex& index) const override;
  void destroyEditor(QWidget* editor, const QModelIndex& index) const override;

 private:
  std::map<int, std::vector<GridChoice>> m_choices;
  std::map<int, int> m_maxLength;
  mutable QPointer<QWidget> m_editor;
};

class EditGrid : public QTableView {
  Q_OBJECT
 public:
  explicit EditGrid(QWidget* parent = nullptr);

  GridDelegate* delegate() const { return m_delegate; }

  // The first `count` columns stay in place when the grid scrolls sideways (0: none).
  void setFrozenColumns(int count);
  int frozenColumns() const { return m_frozenCount; }
  // The view that shows the fixed columns over this one (nullptr while none are fixed).
  QTableView* frozenView() const;

  // Writes what the open editor holds into the model and closes it; nothing when none is open.
  // The fixed columns' view counts: it shares the grid's cursor.
  void commitEditor();

  void setModel(QAbstractItemModel* model) override;
  void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

 signals:
  // A right click on a cell (or on no cell: an invalid index).
  void rightClicked(const QModelIndex& index);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;

 private:
  class Overlay;
  void createOverlay();
  void updateOverlay();
  int frozenWidth() const;

  GridDelegate* m_delegate;
  Overlay* m_overlay = nullptr;
  int m_frozenCount = 0;
};

}  // namespace ye::ui
