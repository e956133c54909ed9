/*
 * Lets editable grids track changed rows and hand them to a store callback. The model keeps the
 * numbers of pending rows; RowStorer listens to the grid's selection model and offers the row the
 * cursor leaves, while storeAll() first takes in an open editor and then walks the rows in order.
 * RowStorer sees the model as const, so clearing a row's mark is left to the callback. The other
 * functions make checked editors, size columns and set up the grid and its close button.
 */
#include "gui/widgets/row_grid.h"

#include "gui/widgets/messages.h"

#include <QDialog>
#include <QFontMetrics>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QValidator>

#include <algorithm>

namespace ye::ui {

namespace {

// Knows no Intermediate state, so a keystroke the check refuses never enters the line. A check
// meant for 12.5 that refused "12." would make 12.5 impossible to type.
class CheckValidator : public QValidator {
 public:
  CheckValidator(std::function<bool(const QString&)> accepts, QObject* parent)
      : QValidator(parent), m_accepts(std::move(accepts)) {}
  State validate(QString& input, int&) const override {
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
  // value() gives an empty heading for a section out of range.
  if (orientation == Qt::Horizontal && role == Qt::DisplayRole) return m_headers.value(section);
  return QAbstractTableModel::headerData(section, orientation, role);
}

QList<int> PendingRowsModel::pendingRows() const {
  QList<int> rows(m_pending.begin(), m_pending.end());
  // A QSet has no order of its own.
  std::sort(rows.begin(), rows.end());
  return rows;
}

void PendingRowsModel::forgetRow(int row) {
  // Marks are bare row numbers and must follow the rows: with 2, 5 and 7 pending, removing row 5
  // leaves 2 and 6.
  QSet<int> moved;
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

QPushButton* makeCloseButton(QDialog* screen) {
  auto* close = new QPushButton(QStringLiteral("&Close"), screen);
  close->setObjectName(QStringLiteral("CloseButton"));
  // Push buttons in a dialog are auto-default unless told otherwise, and Enter could then press
  // this one.
  close->setAutoDefault(false);
  QObject::connect(close, &QPushButton::clicked, screen, &QDialog::reject);
  return close;
}

int setColumnWidthInChars(QTableView* grid, int column, int chars) {
  const QFontMetrics metrics(grid->font());
  // Codes, numbers and dates are digits and capitals, wider than the average letter.
  const int charWidth =
      chars <= 12 ? qMax(metrics.averageCharWidth(), metrics.horizontalAdvance(QLatin1Char('N')))
                  : metrics.averageCharWidth();
  QHeaderView* header = grid->horizontalHeader();
  header->setStretchLastSection(true);
  // Never narrower than the column's heading, which would be cut at both ends.
  int heading = 0;
  const QFontMetrics headerMetrics(header->font());
  const QString title =
      grid->model() ? grid->model()->headerData(column, Qt::Horizontal).toString() : QString();
  for (const QString& line : title.split(QLatin1Char('\n')))
    heading = qMax(heading, headerMetrics.horizontalAdvance(line));
  heading += 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header) + 8;
  // For 10 characters of 9 pixels the cells need (10 + 2) * 9 = 108; a heading of 130 would win.
  const int width = qMax((chars + 2) * charWidth, heading);
  grid->setColumnWidth(column, width);
  return width;
}

int setColumnWidthsInChars(QTableView* grid, std::initializer_list<int> widths) {
  int column = 0;
  int total = 0;
  // The sum holds the widths asked for, without what the last column gains by stretching.
  for (int chars : widths) total += setColumnWidthInChars(grid, column++, chars);
  return total;
}

void commitOpenEditor(QAbstractItemView* grid) {
  const QModelIndex current = grid->currentIndex();
  if (!current.isValid()) return;
  QList<QAbstractItemView*> views{grid};
  // A shared selection model means that `current` names the same cell in both views.
  for (auto* over : grid->findChildren<QAbstractItemView*>(Qt::FindDirectChildrenOnly))
    if (over->selectionModel() == grid->selectionModel()) views << over;
  for (QAbstractItemView* view : views) {
    QWidget* editor = view->indexWidget(current);
    if (!editor) continue;
    // The view's own slots, not the delegate's signals: a delegate shared by two views would
    // reach the one that does not hold the editor too.
    QMetaObject::invokeMethod(view, "commitData", Qt::DirectConnection, Q_ARG(QWidget*, editor));
    // Committing comes first, because closing discards the editor with its text. Both slots are
    // protected in the view, hence the calls by name.
    QMetaObject::invokeMethod(
        view, "closeEditor", Qt::DirectConnection, Q_ARG(QWidget*, editor),
        Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::NoHint));
    return;
  }
}

RowStorer::RowStorer(QTableView* grid, const PendingRowsModel& model, StoreRow store)
    : QObject(grid), m_grid(grid), m_model(model), m_store(std::move(store)) {
  // The grid needs its model before this: a view has no selection model until setModel(), and a
  // later setModel() brings a new one that this connection does not follow.
  connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          &RowStorer::rowLeft);
}

void RowStorer::rowLeft(const QModelIndex& current, const QModelIndex& previous) {
  if (m_held || !previous.isValid() || previous.row() == current.row()) return;
  const int row = previous.row();
  // Tested from left to right: the store runs only for a row that wants it, and a refusal moves
  // the cursor back only if keepRefusedRows() set a column.
  if (!m_model.wantsStoring(row) || m_store(row) || m_refusedColumn < 0) return;
  // The move back leaves a row too; without the guard, the row just reached would go to the store.
  auto held = hold();
  m_grid->setCurrentIndex(m_model.index(row, previous.column()));
}

bool RowStorer::storeAll() {
  commitOpenEditor(m_grid);
  // A store may drop the row it was given (a new row left empty): the next one moves up.
  for (int row = 0; row < m_model.rowCount();) {
    if (!m_model.wantsStoring(row)) {
      ++row;
      continue;
    }
    const int before = m_model.rowCount();
    if (!m_store(row)) {
      // Rows stored before this one stay stored; only the cursor moves to the refused row.
      if (m_refusedColumn >= 0) {
        auto held = hold();
        m_grid->setCurrentIndex(m_model.index(row, m_refusedColumn));
      }
      return false;
    }
    // If storing row 1 of 4 drops it, 3 remain and row stays 1, now the former row 2.
    if (m_model.rowCount() == before) ++row;
  }
  return true;
}

bool RowStorer::storeBeforeClosing(QWidget* screen, const QString& question,
                                   const std::function<void()>& drop) {
  // Text still in an open editor must reach the model first, or it would not count as pending
  // below.
  commitOpenEditor(m_grid);
  if (!m_model.hasPending()) return true;
  if (confirm(screen, question)) return storeAll();
  if (drop) drop();
  return true;
}

}  // namespace ye::ui
