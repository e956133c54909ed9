/*
 * Shows rows of text in a read-only grid under a search box and lets the user settle on one. The
 * constructor copies the rows into a model in their given order, so a row number in the grid is
 * also an index into the caller's rows. Typing runs search, which moves the grid's cursor, and
 * currentRow and currentValues read that same cursor. The search never hides rows.
 */
#include "gui/widgets/lookup_dialog.h"

#include "gui/widgets/row_grid.h"

#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace ye::ui {

LookupDialog::LookupDialog(const QString& title, const std::vector<LookupColumn>& columns,
                           const std::vector<QStringList>& rows, int searchColumn, QWidget* parent)
    : QDialog(parent), m_searchColumn(searchColumn) {
  setWindowTitle(title);
  auto* layout = new QVBoxLayout(this);

  auto* searchRow = new QHBoxLayout;
  // The search says which column it looks in.
  const QString searched = searchColumn >= 0 && searchColumn < static_cast<int>(columns.size())
                               ? columns[static_cast<size_t>(searchColumn)].title
                               : QString();
  auto* label = new QLabel(
      searched.isEmpty() ? QStringLiteral("Search") : QStringLiteral("Search %1").arg(searched),
      this);
  m_search = new QLineEdit(this);
  m_search->setObjectName(QStringLiteral("SearchEdit"));
  label->setBuddy(m_search);
  searchRow->addWidget(label);
  searchRow->addWidget(m_search, 1);
  layout->addLayout(searchRow);

  m_model =
      new QStandardItemModel(static_cast<int>(rows.size()), static_cast<int>(columns.size()), this);
  for (int c = 0; c < static_cast<int>(columns.size()); ++c)
    m_model->setHeaderData(c, Qt::Horizontal, columns[c].title);
  // A row shorter than the columns leaves its last cells empty, and values beyond the last column
  // are dropped.
  for (int r = 0; r < static_cast<int>(rows.size()); ++r)
    for (int c = 0; c < static_cast<int>(columns.size()) && c < rows[r].size(); ++c)
      m_model->setItem(r, c, new QStandardItem(rows[r].at(c)));

  m_grid = new QTableView(this);
  m_grid->setObjectName(QStringLiteral("LookupGrid"));
  m_grid->setModel(m_model);
  // Items of this model are editable by default; without this a double click would open an editor
  // as well as accept the dialog.
  m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
  m_grid->verticalHeader()->hide();
  int total = 0;
  for (int c = 0; c < static_cast<int>(columns.size()); ++c)
    total += setColumnWidthInChars(m_grid, c, columns[static_cast<size_t>(c)].widthChars);
  layout->addWidget(m_grid, 1);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
  ok->setObjectName(QStringLiteral("OkButton"));
  ok->setDefault(true);
  buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("CancelButton"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);

  connect(m_search, &QLineEdit::textEdited, this, &LookupDialog::search);
  connect(m_grid, &QTableView::doubleClicked, this, &QDialog::accept);
  // OK without any typing therefore takes the first row; on an empty list there is no current row.
  if (m_model->rowCount() > 0) m_grid->selectRow(0);
  m_search->setFocus();
  // A wide list scrolls sideways rather than leaving the screen.
  int room = 1200;
  if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
    room = screen->availableGeometry().width() - 40;
  // Columns of 500 pixels give a width of 540, and 3000 on a screen with 1920 available give 1880.
  // The inner qMax keeps the upper limit from falling below 360 on a very small screen.
  resize(qBound(360, total + 40, qMax(360, room)), 400);
}

// Reads the cursor and not how the dialog was closed, so a caller has to check for acceptance
// first.
int LookupDialog::currentRow() const {
  const QModelIndex index = m_grid->currentIndex();
  return index.isValid() ? index.row() : -1;
}

// Gives one string per column, with empty ones for cells that were never filled, or an empty list
// when no row is current.
QStringList LookupDialog::currentValues() const {
  QStringList out;
  const int row = currentRow();
  if (row < 0) return out;
  for (int c = 0; c < m_model->columnCount(); ++c)
    out << m_model->data(m_model->index(row, c)).toString();
  return out;
}

// setText does not emit textEdited, so the search is called directly. It uses the rule in force at
// that moment: a different rule has to be set before this call.
void LookupDialog::setSearchText(const QString& text) {
  m_search->setText(text);
  search(text);
}

void LookupDialog::search(const QString& text) {
  const int row = firstMatchingRow(*m_model, {m_searchColumn}, text, m_rule);
  // selectRow moves the current index along with the selection, which is what currentRow depends
  // on. When nothing matches, the cursor stays on the row it had.
  if (row >= 0) m_grid->selectRow(row);
}

}  // namespace ye::ui
