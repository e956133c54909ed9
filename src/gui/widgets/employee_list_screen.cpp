/*
 * Keeps a vector of employees and a table model in step, row for row, so that a grid row number is
 * also an index into the vector. reread fills both from the derived screen's readRows and then
 * places the cursor; the lookup box, the navigation buttons and reread move it through moveTo.
 * Edit, delete and new go to the derived screen's virtual functions, and the list is read again
 * afterwards so that it shows what they changed.
 */
#include "gui/widgets/employee_list_screen.h"

#include "gui/widgets/messages.h"
#include "gui/widgets/row_grid.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace ye::ui {

namespace {

// The header labels, the column widths and the texts put together in reread follow this order, so
// a new column must be added in all of them. Columns stays last because its value is the number of
// columns.
enum Column { EmpNo, Name, PayGroup, Department, LastPayment, Hired, Terminated, Columns };

// 5 March 2024 gives 05/03/2024; a date that is not set gives an empty cell.
QString shown(const QDate& d) {
  return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

}  // namespace

EmployeeListScreen::EmployeeListScreen(const QString& title, const QString& objectName,
                                       QWidget* parent)
    : QDialog(parent) {
  setObjectName(objectName);
  setWindowTitle(title);
  auto* layout = new QVBoxLayout(this);

  auto* search = new QHBoxLayout;
  search->addWidget(new QLabel(QStringLiteral("Search By "), this));
  m_searchBy = new QComboBox(this);
  m_searchBy->setObjectName(QStringLiteral("SearchBy"));
  m_searchBy->addItems({QStringLiteral("EMP_NO"), QStringLiteral("EMP_NAME")});
  search->addWidget(m_searchBy);
  auto* lookupLabel = new QLabel(QStringLiteral("Lookup"), this);
  search->addWidget(lookupLabel);
  m_lookup = new QLineEdit(this);
  m_lookup->setObjectName(QStringLiteral("Lookup"));
  m_lookup->setPlaceholderText(QStringLiteral("Search EMP_NO"));
  lookupLabel->setBuddy(m_lookup);
  search->addWidget(m_lookup, 1);
  layout->addLayout(search);
  // A change of column searches at once for the text already typed, so the cursor can move without
  // a keystroke.
  connect(m_searchBy, &QComboBox::currentTextChanged, this, [this](const QString& column) {
    m_lookup->setPlaceholderText(QStringLiteral("Search ") + column);
    lookup(m_lookup->text());
  });
  // textEdited comes only from the user's typing, not from setText.
  connect(m_lookup, &QLineEdit::textEdited, this, &EmployeeListScreen::lookup);

  m_model = new QStandardItemModel(0, Columns, this);
  m_model->setHorizontalHeaderLabels(
      {QStringLiteral("EMP_NO"), QStringLiteral("EMP_NAME"), QStringLiteral("PAY_GROUP"),
       QStringLiteral("DEPARTMENT"), QStringLiteral("LAST_PAYMENT_DATE"),
       QStringLiteral("HIRED_DATE"), QStringLiteral("TERMINATION_DATE")});
  m_grid = new QTableView(this);
  m_grid->setModel(m_model);
  setUpGrid(m_grid, QStringLiteral("EmployeeGrid"));
  m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  const int width = setColumnWidthsInChars(m_grid, {12, 40, 10, 12, 18, 12, 17});
  // The grid asks for its columns' width plus 40, but for no more than 1000: a width of 900 gives
  // 940, one of 980 gives 1000. Wider columns scroll.
  m_grid->setMinimumWidth(std::min(width + 40, 1000));
  layout->addWidget(m_grid, 1);
  connect(m_grid, &QTableView::doubleClicked, this, &EmployeeListScreen::editCurrent);

  auto* navigation = new QHBoxLayout;
  // The end buttons need no code of their own: their step is far larger than the list, and moveBy
  // cuts it to the first or last row.
  const struct {
    const char *caption, *name, *tip;
    int step;
  } moves[] = {{"|<", "FirstButton", "First", -1000000},    {"<<", "Back10Button", "Back 10", -10},
               {"<", "PriorButton", "Prior", -1},           {">", "NextButton", "Next", 1},
               {">>", "Forward10Button", "Forward 10", 10}, {">|", "LastButton", "Last", 1000000}};
  for (const auto& m : moves) {
    auto* b = new QPushButton(QString::fromLatin1(m.caption), this);
    b->setObjectName(QString::fromLatin1(m.name));
    b->setToolTip(QString::fromLatin1(m.tip));
    // Push buttons in a QDialog are auto-default, so without this Enter in the lookup box could
    // press one of them.
    b->setAutoDefault(false);
    const int step = m.step;
    connect(b, &QPushButton::clicked, this, [this, step] { moveBy(step); });
    navigation->addWidget(b);
  }
  navigation->addStretch(1);
  layout->addLayout(navigation);

  m_actions = new QHBoxLayout;
  m_edit = new QPushButton(QStringLiteral("&Edit"), this);
  m_edit->setObjectName(QStringLiteral("EditButton"));
  m_delete = new QPushButton(QStringLiteral("&Delete"), this);
  m_delete->setObjectName(QStringLiteral("DeleteButton"));
  m_new = new QPushButton(QStringLiteral("&New"), this);
  m_new->setObjectName(QStringLiteral("NewButton"));
  for (QPushButton* b : {m_edit, m_delete, m_new}) {
    b->setAutoDefault(false);
    m_actions->addWidget(b);
  }
  m_actions->addStretch(1);
  m_actions->addWidget(makeCloseButton(this));
  layout->addLayout(m_actions);
  connect(m_edit, &QPushButton::clicked, this, &EmployeeListScreen::editCurrent);
  connect(m_delete, &QPushButton::clicked, this, &EmployeeListScreen::deleteCurrent);
  // An empty result from newRecord, when nothing was added, makes reread keep the cursor's
  // position.
  connect(m_new, &QPushButton::clicked, this, [this] { reread(newRecord()); });
}

// Position 3 is just after Edit, Delete and New and before the stretch and the close button. A
// later button goes in front of an earlier one: adding A and then B gives Edit, Delete, New, B, A.
QPushButton* EmployeeListScreen::addButton(const QString& caption, const QString& objectName) {
  auto* b = new QPushButton(caption, this);
  b->setObjectName(objectName);
  b->setAutoDefault(false);
  m_actions->insertWidget(3, b);
  return b;
}

std::vector<QWidget*> EmployeeListScreen::changeControls() const { return {m_new, m_delete}; }

void EmployeeListScreen::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The first read waits until here because readRows belongs to the derived class and can't be
  // called from this class's constructor. m_read keeps a later show from reading again, also when
  // reread was called before the first show.
  if (!m_read) reread();
}

QStringList EmployeeListScreen::listed() const {
  QStringList out;
  for (const ListedEmployee& e : m_rows) out << e.empNo;
  return out;
}

// Replaces the rows and the model together, then finds the cursor's place. Pointers got from
// current() before the call are no longer valid after it.
void EmployeeListScreen::reread(const QString& keep) {
  m_read = true;
  // The position has to be taken before the model is emptied, which drops the current index.
  const QModelIndex at = m_grid->currentIndex();
  int row = at.isValid() ? at.row() : 0;
  std::vector<ListedEmployee> rows;
  // A failed read leaves an empty list, even when readRows had already added some rows.
  if (!readRows(rows)) rows.clear();
  m_rows = std::move(rows);
  m_model->setRowCount(0);
  for (const ListedEmployee& e : m_rows) {
    QList<QStandardItem*> items;
    for (const QString& text : {e.empNo, e.name, e.payGroup, e.department, shown(e.lastPayment),
                                shown(e.hired), shown(e.terminated)})
      items << new QStandardItem(text);
    m_model->appendRow(items);
  }
  // The last row whose number is not above keep wins, which relies on rows sorted by number as
  // text. With 1001, 1003 and 1005, keep 1004 gives row 1; a keep below them all gives row 0.
  if (!keep.isEmpty()) {
    row = 0;
    for (size_t i = 0; i < m_rows.size(); ++i)
      if (m_rows[i].empNo <= keep) row = static_cast<int>(i);
  }
  // When the list got shorter the cursor goes to the new last row. An empty list gives -1, which
  // moveTo ignores.
  moveTo(std::min(row, static_cast<int>(m_rows.size()) - 1));
}

// The pointer goes into m_rows and holds only until the next reread; copy the row before anything
// that may read the list again.
const ListedEmployee* EmployeeListScreen::current() const {
  const QModelIndex at = m_grid->currentIndex();
  if (!at.isValid() || at.row() >= static_cast<int>(m_rows.size())) return nullptr;
  return &m_rows.at(static_cast<size_t>(at.row()));
}

// A row outside the list is ignored. The cursor keeps its column, so the grid doesn't jump
// sideways; with no current cell the column is -1 and becomes 0.
void EmployeeListScreen::moveTo(int row) {
  if (row < 0 || row >= m_model->rowCount()) return;
  const int column = std::max(m_grid->currentIndex().column(), 0);
  m_grid->setCurrentIndex(m_model->index(row, column));
  // Selects the whole row explicitly, since setCurrentIndex by itself follows the grid's own
  // selection settings.
  m_grid->selectionModel()->select(m_model->index(row, column),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  m_grid->scrollTo(m_model->index(row, column));
}

void EmployeeListScreen::moveBy(int rows) {
  // On an empty list the upper bound for std::clamp would be -1, below the lower bound 0, which
  // std::clamp does not allow.
  if (m_model->rowCount() == 0) return;
  const int now = std::max(m_grid->currentIndex().row(), 0);
  // With 25 rows and the cursor on row 20, "Forward 10" asks for row 30 and gets row 24.
  moveTo(std::clamp(now + rows, 0, m_model->rowCount() - 1));
}

void EmployeeListScreen::lookup(const QString& text) {
  // Case counts, as in the list the payroll program keeps; no match leaves the cursor.
  if (text.isEmpty()) return;
  // Index 1 is EMP_NAME, by the order in which the constructor fills the box.
  const bool byName = m_searchBy->currentIndex() == 1;
  for (size_t i = 0; i < m_rows.size(); ++i)
    if ((byName ? m_rows[i].name : m_rows[i].empNo).startsWith(text, Qt::CaseSensitive)) {
      moveTo(static_cast<int>(i));
      return;
    }
}

void EmployeeListScreen::editCurrent() {
  const ListedEmployee* row = current();
  // A double click on the grid comes here too, so a disabled Edit button must stop it as well.
  if (!row || !m_edit->isEnabled()) return;
  // A copy, because current() points into m_rows and the row is still needed for the reread.
  const ListedEmployee chosen = *row;
  editRecord(chosen);
  reread(chosen.empNo);
}

void EmployeeListScreen::deleteCurrent() {
  if (!confirm(this, QStringLiteral("Delete Record?"))) return;
  const ListedEmployee* row = current();
  if (!row) return;
  const ListedEmployee chosen = *row;
  // The deleted number is no longer listed, so reread puts the cursor on the row before it, or on
  // the first row when there is none before.
  if (deleteRecord(chosen)) reread(chosen.empNo);
}

}  // namespace ye::ui
