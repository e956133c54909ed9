/*
 * Edits the employee links in a table and stores a changed row when the cursor leaves it. m_rows
 * runs parallel to the grid's rows and remembers the stored link of each and whether it has
 * changed; m_pending is the one row in edit, or -1. A typed cell goes through cellEdited, which
 * marks the row, and then through post(), which checks and saves it, or dropPending(), which takes
 * it back. Where code writes to the grid without meaning an edit, it sets m_quiet so that the
 * handlers stay out.
 */
#include "gui/records/linked_employees_screen.h"

#include "base/dates.h"
#include "gui/widgets/edit_grid.h"
#include "gui/widgets/lookup_dialog.h"
#include "gui/widgets/messages.h"
#include "gui/widgets/row_grid.h"
#include "gui/widgets/view_only.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>

namespace ye::ui {

namespace {

// A name column directly follows its number column; cellEdited counts on this when it writes the
// name to column + 1.
enum Column { kFrom = 0, kFromName = 1, kTo = 2, kToName = 3, kHired = 4 };

const char* const kTitles[] = {"Employee No ", "Name", "Linked  to Employee ", "Name",
                               "Hired Date"};

bool isNumberColumn(int column) { return column == kFrom || column == kTo; }

}  // namespace

LinkedEmployeesScreen::LinkedEmployeesScreen(data::Database& db, session::YearContext& context,
                                             QWidget* parent)
    : QDialog(parent), m_db(db), m_context(context) {
  setObjectName(QStringLiteral("TFormEmpLink"));
  setWindowTitle(QStringLiteral("Linked Employee data record"));
  auto* layout = new QVBoxLayout(this);

  m_grid = new QTableWidget(0, static_cast<int>(std::size(kTitles)), this);
  m_grid->setObjectName(QStringLiteral("LinkGrid"));
  auto* delegate = new GridDelegate(m_grid);
  for (int c = 0; c < m_grid->columnCount(); ++c) delegate->setMaxLength(c, c == kHired ? 10 : 12);
  m_grid->setItemDelegate(delegate);
  m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
  // Double-click is not among the triggers, because on a number column it opens the employee
  // picker.
  m_grid->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed |
                          QAbstractItemView::SelectedClicked);
  m_grid->verticalHeader()->hide();
  for (int c = 0; c < m_grid->columnCount(); ++c)
    m_grid->setHorizontalHeaderItem(c, new QTableWidgetItem(QString::fromLatin1(kTitles[c])));
  const int total = setColumnWidthsInChars(m_grid, {12, 30, 19, 30, 12});
  m_grid->installEventFilter(this);
  layout->addWidget(m_grid, 1);

  // Keys of the grid, also while a cell is being edited.
  auto addKey = [this](const char* name, const QString& text, const QKeySequence& key,
                       std::function<void()> act) {
    auto* action = new QAction(text, m_grid);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(key);
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(action, &QAction::triggered, this, std::move(act));
    m_grid->addAction(action);
  };
  addKey("DeleteAction", QStringLiteral("Delete"), QKeySequence(Qt::Key_F4),
         [this] { deleteCurrent(); });
  addKey("InsertAction", QStringLiteral("Insert"), QKeySequence(Qt::Key_Insert),
         [this] { insertRow(qMax(0, m_grid->currentRow())); });
  addKey("PickEmployeeAction", QStringLiteral("Choose employee"),
         QKeySequence(Qt::ALT | Qt::Key_Down), [this] { pickEmployee(); });

  auto* buttons = new QHBoxLayout;
  auto* clear = new QPushButton(QStringLiteral("Clear All"), this);
  clear->setObjectName(QStringLiteral("ClearAllButton"));
  auto* generateButton = new QPushButton(QStringLiteral("Generate"), this);
  generateButton->setObjectName(QStringLiteral("GenerateButton"));
  auto* close = new QPushButton(QStringLiteral("&Close"), this);
  close->setObjectName(QStringLiteral("CloseButton"));
  for (QPushButton* b : {clear, generateButton, close}) {
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  buttons->insertStretch(2);
  layout->addLayout(buttons);

  connect(clear, &QPushButton::clicked, this, &LinkedEmployeesScreen::clearAll);
  connect(generateButton, &QPushButton::clicked, this, &LinkedEmployeesScreen::generate);
  connect(close, &QPushButton::clicked, this, &LinkedEmployeesScreen::reject);
  // itemChanged fires for text set by code as well as for typed text, which is why cellEdited
  // looks at m_quiet first.
  connect(m_grid, &QTableWidget::itemChanged, this,
          [this](QTableWidgetItem* item) { cellEdited(item->row(), item->column()); });
  connect(m_grid, &QTableWidget::currentCellChanged, this, &LinkedEmployeesScreen::currentMoved);
  connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this](int, int column) {
    if (isNumberColumn(column)) pickEmployee();
  });

  if (applyViewOnly(m_context, this, {clear, generateButton}, {m_grid})) {
    m_viewOnly = true;
    for (QAction* a : m_grid->actions()) a->setEnabled(false);
  }
  loadCandidates();
  reload();
  resize(total + 40, 420);
}

void LinkedEmployeesScreen::loadCandidates() {
  auto candidates = records::linkCandidates(m_db);
  if (!candidates) {
    showError(this, candidates.message());
    return;
  }
  m_candidates = std::move(*candidates);
  for (const records::LinkCandidate& c : m_candidates) m_names.insert(c.empNo, c.name);
}

// A number that is not among the candidates gives an empty name; it is not refused here.
QString LinkedEmployeesScreen::nameOf(const QString& empNo) const {
  return m_names.value(empNo.trimmed());
}

// Items are made on first use and reused afterwards. Callers set m_quiet around the call, since
// setText raises itemChanged and the row would be marked as edited.
void LinkedEmployeesScreen::setRow(int row, const records::Link& link, const QString& fromName,
                                   const QString& toName) {
  const QString texts[] = {link.from, fromName, link.to, toName, formatDate(link.hired)};
  for (int c = 0; c < static_cast<int>(std::size(texts)); ++c) {
    QTableWidgetItem* item = m_grid->item(row, c);
    if (!item) {
      item = new QTableWidgetItem;
      // The names follow the numbers; they are not typed.
      if (c == kFromName || c == kToName) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
      m_grid->setItem(row, c, item);
    }
    item->setText(texts[c]);
  }
}

void LinkedEmployeesScreen::reload() {
  auto links = records::listLinks(m_db);
  // Quiet until the grid and m_rows agree again: changing the row count can move the cursor and
  // setText raises itemChanged, and the handlers would then act on indexes that do not fit yet.
  m_quiet = true;
  m_grid->setRowCount(0);
  m_rows.clear();
  m_pending = -1;
  if (links) {
    m_grid->setRowCount(static_cast<int>(links->size()));
    for (int r = 0; r < static_cast<int>(links->size()); ++r) {
      const records::LinkRow& l = links->at(r);
      setRow(r, l.link, l.fromName, l.toName);
      m_rows.push_back({l.link, false});
    }
    if (!m_rows.empty()) m_grid->setCurrentCell(0, kFrom);
  }
  m_quiet = false;
  if (!links) showError(this, links.message());
}

void LinkedEmployeesScreen::cellEdited(int row, int column) {
  if (m_quiet || row < 0 || row >= static_cast<int>(m_rows.size())) return;
  m_pending = row;
  m_rows[row].changed = true;
  if (isNumberColumn(column)) {
    // Writing the name raises itemChanged again, and quiet keeps that from counting as another
    // edit. A number typed in column 2 puts its name in column 3.
    m_quiet = true;
    m_grid->item(row, column + 1)->setText(nameOf(m_grid->item(row, column)->text()));
    m_quiet = false;
  }
}

void LinkedEmployeesScreen::currentMoved(int row, int column, int previousRow, int previousColumn) {
  Q_UNUSED(column);
  if (m_quiet || row == previousRow || m_pending < 0 || m_pending != previousRow) return;
  // Leaving the row stores it, once the move is over and the grid no longer works on its rows;
  // a refused row takes the cursor back.
  QTimer::singleShot(0, this, [this, previousRow, previousColumn] {
    // By the time the timer fires, another action may have stored or dropped the row.
    if (m_pending != previousRow) return;
    finishEditing();
    // The move back starts from a row that is not pending, so currentMoved ignores it.
    if (!post()) m_grid->setCurrentCell(previousRow, previousColumn);
  });
}

// True means that nothing is left in edit, also when nothing was pending; false leaves m_pending
// and the typed text in place for correction. It reads the cells and not an open editor, so
// callers run finishEditing first.
bool LinkedEmployeesScreen::post() {
  if (m_pending < 0) return true;
  const int row = m_pending;
  GridRow& r = m_rows[row];
  if (!r.changed) {
    // A new row left as it came holds nothing worth storing.
    if (!r.stored) dropPending();
    m_pending = -1;
    return true;
  }
  const QString hiredText = m_grid->item(row, kHired)->text().trimmed();
  const QDate hired = parseDate(hiredText);
  if (!hiredText.isEmpty() && !hired.isValid()) {
    showError(this, QStringLiteral("%1 is not a date (DD/MM/YYYY).").arg(hiredText));
    return false;
  }
  const records::Link link{m_grid->item(row, kFrom)->text().trimmed(),
                           m_grid->item(row, kTo)->text().trimmed(), hired};
  // A row that has a stored link passes it along with the new one; a new row has none and goes to
  // saveLink.
  Status s = r.stored ? records::updateLink(m_db, *r.stored, link) : records::saveLink(m_db, link);
  if (!s) {
    showError(this, s.message());
    return false;
  }
  r.stored = link;
  r.changed = false;
  m_pending = -1;
  m_quiet = true;
  // Rewrites the date in the form the grid uses; without quiet this would mark the row as changed
  // again.
  m_grid->item(row, kHired)->setText(formatDate(hired));
  m_quiet = false;
  return true;
}

// Ends the edit without saving: a stored row gets its stored values back, and a new one leaves
// both the grid and m_rows, whose indexes have to stay equal.
void LinkedEmployeesScreen::dropPending() {
  if (m_pending < 0) return;
  const int row = m_pending;
  m_pending = -1;
  m_quiet = true;
  if (const auto& stored = m_rows[row].stored) {
    setRow(row, *stored, nameOf(stored->from), nameOf(stored->to));
    m_rows[row].changed = false;
  } else {
    m_grid->removeRow(row);
    m_rows.erase(m_rows.begin() + row);
  }
  m_quiet = false;
}

// `at` has to lie between 0 and the number of rows, where the number itself appends. The row in
// edit is settled first, and if it is refused no row is inserted.
void LinkedEmployeesScreen::insertRow(int at) {
  finishEditing();
  if (!post()) return;
  m_quiet = true;
  m_grid->insertRow(at);
  setRow(at, {}, {}, {});
  m_rows.insert(m_rows.begin() + at, GridRow{});
  m_grid->setCurrentCell(at, kFrom);
  m_quiet = false;
  // Pending though nothing is typed yet, so that leaving the row or closing the window can remove
  // it again.
  m_pending = at;
}

void LinkedEmployeesScreen::deleteCurrent() {
  finishEditing();
  const int row = m_grid->currentRow();
  if (row < 0 || row >= static_cast<int>(m_rows.size())) return;
  if (!confirm(this, QStringLiteral("Delete record ?"))) return;
  // Deletes by the stored link, not by the text now in the cells. A row without one only leaves
  // the grid.
  if (const auto& stored = m_rows[row].stored) {
    if (Status s = records::deleteLink(m_db, *stored); !s) {
      showError(this, s.message());
      return;
    }
  }
  if (m_pending == row) m_pending = -1;
  // Rows below the deleted one move up: with row 3 deleted, a pending row 5 is now row 4.
  if (m_pending > row) --m_pending;
  m_quiet = true;
  m_grid->removeRow(row);
  m_rows.erase(m_rows.begin() + row);
  m_quiet = false;
}

void LinkedEmployeesScreen::pickEmployee() {
  // Double-click comes here without going through an action, so disabling the actions does not
  // cover it.
  if (m_viewOnly) return;
  finishEditing();
  const int row = m_grid->currentRow();
  const int column = m_grid->currentColumn();
  if (row < 0 || !isNumberColumn(column)) return;
  std::vector<QStringList> rows;
  rows.reserve(m_candidates.size());
  for (const records::LinkCandidate& c : m_candidates)
    rows.push_back({c.empNo, c.name, formatDate(c.hired), formatDate(c.lastPayment)});
  LookupDialog dialog(QStringLiteral("Employee"),
                      {{QStringLiteral("EMP_NO"), 12},
                       {QStringLiteral("EMP_NAME"), 30},
                       {QStringLiteral("HIRED_DATE"), 10},
                       {QStringLiteral("LAST_PAYMENT_DATE"), 10}},
                      rows, 0, this);
  dialog.setObjectName(QStringLiteral("EmployeeLookupDialog"));
  dialog.setSearchText(m_grid->item(row, column)->text().trimmed());
  if (dialog.exec() != QDialog::Accepted || dialog.currentRow() < 0) return;
  // m_quiet is off here, so this counts as typing: cellEdited fills in the name and marks the row
  // as pending.
  m_grid->item(row, column)->setText(dialog.currentValues().value(0));
}

void LinkedEmployeesScreen::clearAll() {
  // Every link goes, those typed by hand too: asked first.
  if (m_viewOnly || !confirm(this, records::link_messages::kClearAll)) return;
  finishEditing();
  dropPending();
  if (auto removed = records::clearLinks(m_db); !removed) showError(this, removed.message());
  reload();
}

void LinkedEmployeesScreen::generate() {
  finishEditing();
  // The run replaces every link, so a change in progress has nothing left to apply to.
  dropPending();
  auto run = records::generateLinks(m_db, m_context.year);
  // Read again before the outcome is told, also after a failure, so the grid behind the message
  // shows what the database holds.
  reload();
  if (!run) {
    showError(this, run.message());
    return;
  }
  inform(this, run->message);
}

// Brings an open editor's text into its cell, and so through cellEdited, before the caller looks
// at m_pending.
void LinkedEmployeesScreen::finishEditing() { commitOpenEditor(m_grid); }

bool LinkedEmployeesScreen::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_grid && event->type() == QEvent::KeyPress && !m_viewOnly) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // Down past the last row opens a new one, unless that row is a new one still empty.
    const int last = m_grid->rowCount() - 1;
    // In an empty grid both the current row and `last` are -1, so Down opens row 0; with 3 rows,
    // Down on row 2 opens row 3. The key is consumed even when insertRow stops at a refused row.
    if (key->key() == Qt::Key_Down && key->modifiers() == Qt::NoModifier &&
        m_grid->currentRow() == last &&
        !(last >= 0 && !m_rows[last].stored && !m_rows[last].changed)) {
      insertRow(last + 1);
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void LinkedEmployeesScreen::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  // Serves these keys when the focus is outside the grid, for example on a button; inside it the
  // grid's own actions take them.
  if ((key == Qt::Key_F4 || key == Qt::Key_Insert) && !m_viewOnly) {
    if (key == Qt::Key_F4)
      deleteCurrent();
    else
      insertRow(qMax(0, m_grid->currentRow()));
    return;
  }
  QDialog::keyPressEvent(event);
}

// Closing asks about a changed row, while leaving the row stores it without asking. A refused
// store keeps the window open, and an untouched new row is dropped without a question.
void LinkedEmployeesScreen::reject() {
  finishEditing();
  if (m_pending >= 0) {
    if (m_rows[m_pending].changed) {
      if (confirm(this, QStringLiteral("save record ?"))) {
        if (!post()) return;
      } else {
        dropPending();
      }
    } else {
      dropPending();
    }
  }
  QDialog::reject();
}

}  // namespace ye::ui
