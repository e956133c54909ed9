#pragma once
// Pieces the setup grids share: a table model over rows of a core type that remembers which rows
// were edited and not yet stored, an editor that takes only what a check accepts, taking over an
// editor still open, and storing the edited rows: the row the cursor leaves, as a record grid
// does, and all of them before the screen reads its rows again or closes.

#include <QAbstractTableModel>
#include <QObject>
#include <QScopedValueRollback>
#include <QSet>
#include <QStringList>
#include <QStyledItemDelegate>

#include <functional>
#include <initializer_list>
#include <vector>

class QAbstractItemView;
class QDialog;
class QPushButton;
class QTableView;

namespace ye::ui {

class PendingRowsModel : public QAbstractTableModel {
 public:
  PendingRowsModel(QStringList headers, QObject* parent);

  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

  bool isPending(int row) const { return m_pending.contains(row); }
  bool hasPending() const { return !m_pending.isEmpty(); }
  // In row order.
  QList<int> pendingRows() const;
  void markStored(int row) { m_pending.remove(row); }
  // A row that goes to the store when the cursor leaves it or the screen stores all: one with
  // edits not yet stored, unless a screen's rows need more (a new row left empty, to drop).
  virtual bool wantsStoring(int row) const { return isPending(row); }

 protected:
  void markPending(int row) { m_pending.insert(row); }
  void clearPending() { m_pending.clear(); }
  // Row numbers above a removed row move up by one.
  void forgetRow(int row);

 private:
  QStringList m_headers;
  QSet<int> m_pending;
};

template <class Row>
class RowsModel : public PendingRowsModel {
 public:
  using PendingRowsModel::PendingRowsModel;

  int rowCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
  }
  void setRows(std::vector<Row> rows) {
    beginResetModel();
    m_rows = std::move(rows);
    clearPending();
    endResetModel();
  }
  const Row& at(int row) const { return m_rows.at(static_cast<size_t>(row)); }
  const std::vector<Row>& rows() const { return m_rows; }
  // A new row at the end, not pending until a cell of it is changed; returns its number.
  int appendRow(Row added) {
    const int row = rowCount();
    beginInsertRows({}, row, row);
    m_rows.push_back(std::move(added));
    endInsertRows();
    return row;
  }
  void removeRowAt(int row) {
    beginRemoveRows({}, row, row);
    m_rows.erase(m_rows.begin() + row);
    forgetRow(row);
    endRemoveRows();
  }
  // The row as the store kept it (it may have filled or cleared fields): no longer pending.
  void setStored(int row, Row stored) {
    edit(row) = std::move(stored);
    markStored(row);
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
  }

 protected:
  Row& edit(int row) { return m_rows.at(static_cast<size_t>(row)); }
  // After a cell of the row was changed: the row waits to be stored and its cells repaint.
  void changed(int row) {
    markPending(row);
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
  }

 private:
  std::vector<Row> m_rows;
};

// A line editor for the cells of a grid that lets through only the texts `accepts` takes (it
// must take every beginning of an acceptable text too).
class CheckedTextDelegate : public QStyledItemDelegate {
 public:
  CheckedTextDelegate(std::function<bool(const QString&)> accepts, QObject* parent);
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override;

 private:
  std::function<bool(const QString&)> m_accepts;
};

// The grid settings the setup screens share: one row selected at a time, editing on a key or a
// double click, the last column filling the width.
void setUpGrid(QTableView* grid, const QString& objectName);

// Column widths given in characters of the grid's font (two more each for the margins; short
// columns, which hold codes, numbers and dates, in capitals), never narrower than the heading;
// the last column fills the grid. Returns the width of them all.
int setColumnWidthsInChars(QTableView* grid, std::initializer_list<int> widths);
int setColumnWidthInChars(QTableView* grid, int column, int chars);

// Takes what the editor open on the current cell holds into the model and closes it; nothing
// when none is open. The editor may be in a view laid over the grid that shares its cursor (the
// fixed columns of an EditGrid).
void commitOpenEditor(QAbstractItemView* grid);

// The screen's "&Close" button (object name CloseButton): it closes as Escape and the window's
// close button do, through the screen's reject(), so that pending rows are stored first.
QPushButton* makeCloseButton(QDialog* screen);

// Stores a row through the core; false (after telling the user) when that failed.
using StoreRow = std::function<bool(int row)>;

// Stores the rows of a grid that `model` says want storing: the row the cursor leaves, and all of
// them on storeAll().
class RowStorer : public QObject {
 public:
  RowStorer(QTableView* grid, const PendingRowsModel& model, StoreRow store);

  // A row the store refused becomes current again, in edit: in the column it was left from when
  // the cursor left it, in `column` when storing all. Without it the cursor goes on and the row
  // stays pending.
  void keepRefusedRows(int column) { m_refusedColumn = column; }

  // While the returned guard lives the screen moves the cursor or the rows itself: a row left is
  // not stored.
  [[nodiscard]] QScopedValueRollback<bool> hold() { return QScopedValueRollback(m_held, true); }

  // Takes an open editor's text, then stores every row that wants it, in row order; false at the
  // first row that could not be stored.
  bool storeAll();

  // Closing with edits not stored: `question` asks whether to keep them; Yes stores them all
  // (false when a row was refused: the screen stays open), No calls `drop`.
  bool storeBeforeClosing(QWidget* screen, const QString& question,
                          const std::function<void()>& drop = {});

 private:
  void rowLeft(const QModelIndex& current, const QModelIndex& previous);

  QTableView* m_grid;
  const PendingRowsModel& m_model;
  StoreRow m_store;
  int m_refusedColumn = -1;
  bool m_held = false;
};

}  // namespace ye::ui
