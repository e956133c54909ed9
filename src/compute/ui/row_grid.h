#pragma once
// Pieces the setup grids share: a table model over rows of a core type that remembers which rows
// were edited and not yet stored, an editor that takes only what a check accepts, and storing a
// row when the cursor leaves it, as a record grid does.

#include <QAbstractTableModel>
#include <QSet>
#include <QStringList>
#include <QStyledItemDelegate>

#include <functional>
#include <vector>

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
  void removeRowAt(int row) {
    beginRemoveRows({}, row, row);
    m_rows.erase(m_rows.begin() + row);
    forgetRow(row);
    endRemoveRows();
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

// Takes what an editor still open on the grid holds into the model, and closes the editor.
void commitOpenEditor(QTableView* grid);

// Stores a row through the core; false (after telling the user) when that failed.
using StoreRow = std::function<bool(int row)>;

// Calls `store` with the row the cursor leaves when that row has edits not yet stored.
void storeWhenLeavingRow(QTableView* grid, const PendingRowsModel& model, StoreRow store);

// Takes an open editor's text, then stores every row with edits, in row order; false at the
// first row that could not be stored.
bool storePendingRows(QTableView* grid, const PendingRowsModel& model, const StoreRow& store);

}  // namespace ye::ui
