/*
 * Edits a stored query as a name, a description and a grid of condition lines, then tests it,
 * lists it or makes it the menu's selection. m_code names the query being worked on and is empty
 * when there is none; m_adding covers the time from "&New" until its header is stored. Lines go
 * from the database through showLines into the grid and return through gridLines, which rebuilds
 * them from the cells and the data hidden in them. m_filling keeps changes made by the code from
 * being taken for typing. Closing offers to save, tests the query and then asks whether to use it.
 */
#include "gui/query/query_screen.h"

#include "gui/reports/report_preview.h"
#include "gui/widgets/lookup_dialog.h"
#include "gui/widgets/messages.h"
#include "gui/widgets/view_only.h"
#include "reports/query_listing.h"
#include "session/menu_actions.h"
#include "session/query_values.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace ye::ui {

namespace m = query::query_messages;

namespace {

// Data hidden on the NO cell: the field and its type, which the visible texts do not hold.
// gridLines reads them back for saving and pickValue uses them to find the value list.
constexpr int kFieldRole = Qt::UserRole;
constexpr int kTypeRole = Qt::UserRole + 1;

// A cell chosen from a fixed list: the operators or the relations.
class ChoiceDelegate : public QStyledItemDelegate {
 public:
  ChoiceDelegate(QStringList choices, QObject* parent)
      : QStyledItemDelegate(parent), m_choices(std::move(choices)) {}
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                        const QModelIndex&) const override {
    auto* box = new QComboBox(parent);
    box->addItems(m_choices);
    return box;
  }
  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    auto* box = static_cast<QComboBox*>(editor);
    // A text that is not among the choices gives -1 from findText, which becomes 0, so the editor
    // opens on the first choice.
    box->setCurrentIndex(std::max(0, box->findText(index.data().toString())));
  }
  void setModelData(QWidget* editor, QAbstractItemModel* model,
                    const QModelIndex& index) const override {
    // The cell receives the label; gridLines turns operator labels into their stored form later.
    model->setData(index, static_cast<QComboBox*>(editor)->currentText());
  }

 private:
  QStringList m_choices;
};

// An operator missing from the table is passed through trimmed, here and in opStored, so loading
// and saving a line does not lose it.
QString opLabel(const QString& stored) {
  for (const query::QueryOperator& o : query::queryOperators())
    if (o.stored == stored.trimmed()) return o.label;
  return stored.trimmed();
}

// The reverse of opLabel, applied when the grid is read.
QString opStored(const QString& label) {
  for (const query::QueryOperator& o : query::queryOperators())
    if (o.label == label.trimmed()) return o.stored;
  return label.trimmed();
}

// Measured in the wide letter M, which is why the callers halve the result: with an M of 10
// pixels, 26 characters give 260 and a column of 130.
int charWidth(const QWidget* w, int chars) {
  return QFontMetrics(w->font()).horizontalAdvance(QLatin1Char('M')) * chars;
}

// "What to do with this query ?": put it in force, or leave the menu's selection as it is.
bool askUseQuery(QWidget* parent) {
  QDialog dialog(parent);
  dialog.setObjectName(QStringLiteral("QueryChoiceDialog"));
  dialog.setWindowTitle(m::kWhatToDo);
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(new QLabel(m::kWhatToDo, &dialog));
  auto* use = new QRadioButton(m::kUseQuery, &dialog);
  use->setObjectName(QStringLiteral("UseQueryChoice"));
  use->setChecked(true);
  auto* keep = new QRadioButton(m::kUnchanged, &dialog);
  keep->setObjectName(QStringLiteral("UnchangedChoice"));
  layout->addWidget(use);
  layout->addWidget(keep);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  layout->addWidget(buttons);
  // "Use" is preselected, but closing the dialog without OK still counts as leaving the selection
  // unchanged.
  return dialog.exec() == QDialog::Accepted && use->isChecked();
}

}  // namespace

QueryScreen::QueryScreen(data::Database& db, session::YearContext& context, QWidget* parent)
    : QDialog(parent), m_db(db), m_context(context) {
  setObjectName(QStringLiteral("TFormQuery"));
  setWindowTitle(QStringLiteral("Query Generator"));
  auto* layout = new QVBoxLayout(this);

  auto* header = new QHBoxLayout;
  auto* nameLabel = new QLabel(QStringLiteral("Query Name :  "), this);
  m_name = new QComboBox(this);
  m_name->setObjectName(QStringLiteral("QueryName"));
  m_name->setEditable(true);
  // Typed text must not become an entry by itself; a new name enters the list when loadNames reads
  // it from the database.
  m_name->setInsertPolicy(QComboBox::NoInsert);
  m_name->lineEdit()->setMaxLength(8);
  // A table as the drop-down shows the description beside each name.
  auto* list = new QTableView(m_name);
  list->horizontalHeader()->setVisible(false);
  list->verticalHeader()->setVisible(false);
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_name->setView(list);
  nameLabel->setBuddy(m_name);
  auto* descriptionLabel = new QLabel(QStringLiteral("Description :"), this);
  m_description = new QLineEdit(this);
  m_description->setObjectName(QStringLiteral("Description"));
  m_description->setMaxLength(30);
  descriptionLabel->setBuddy(m_description);
  header->addWidget(nameLabel);
  header->addWidget(m_name);
  header->addWidget(descriptionLabel);
  header->addWidget(m_description, 1);
  layout->addLayout(header);

  auto* body = new QHBoxLayout;
  m_grid = new QTableWidget(0, ColumnCount, this);
  m_grid->setObjectName(QStringLiteral("ConditionGrid"));
  m_grid->setHorizontalHeaderLabels(
      {QStringLiteral("("), QStringLiteral("NO"), QStringLiteral("DESCRIPTION"),
       QStringLiteral("OP"), QStringLiteral("VALUE"), QStringLiteral(")"), QStringLiteral("REL")});
  // The widths, the header labels above and the texts in showLines share one column order and have
  // to be changed together.
  const int widths[ColumnCount] = {3, 7, 26, 5, 44, 2, 6};
  for (int c = 0; c < ColumnCount; ++c) m_grid->setColumnWidth(c, charWidth(m_grid, widths[c]) / 2);
  m_grid->setToolTip(QStringLiteral("Click grid Title to select code\nDate Format  DD/MM/YYYY"));
  QStringList ops;
  for (const query::QueryOperator& o : query::queryOperators()) ops << o.label;
  m_grid->setItemDelegateForColumn(Op, new ChoiceDelegate(ops, m_grid));
  m_grid->setItemDelegateForColumn(
      Relation,
      new ChoiceDelegate({QStringLiteral("AND"), QStringLiteral("OR"), QString()}, m_grid));
  // The filter sees F2, F4 and Return before the grid applies its own meaning to them.
  m_grid->installEventFilter(this);
  // Stays off until a query has been loaded or a new name stored, since lines need a query to
  // belong to.
  m_grid->setEnabled(false);
  body->addWidget(m_grid, 3);

  m_fieldList = new QTableWidget(0, 2, this);
  m_fieldList->setObjectName(QStringLiteral("FieldList"));
  m_fieldList->setHorizontalHeaderLabels({QStringLiteral("No"), QStringLiteral("HEADING")});
  m_fieldList->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_fieldList->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_fieldList->verticalHeader()->setVisible(false);
  m_fieldList->setColumnWidth(0, charWidth(m_fieldList, 10) / 2);
  m_fieldList->setColumnWidth(1, charWidth(m_fieldList, 53) / 2);
  body->addWidget(m_fieldList, 2);
  layout->addLayout(body, 1);

  auto* buttons = new QHBoxLayout;
  auto addButton = [&](const QString& caption, const char* name) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(QString::fromLatin1(name));
    // Keeps Return in the name or description from pressing a button.
    b->setAutoDefault(false);
    buttons->addWidget(b);
    return b;
  };
  QPushButton* add = addButton(QStringLiteral("&New"), "NewButton");
  QPushButton* remove = addButton(QStringLiteral("&Delete "), "DeleteButton");
  QPushButton* store = addButton(QStringLiteral("&Save "), "SaveButton");
  QPushButton* cancelButton = addButton(QStringLiteral("&Cancel "), "CancelButton");
  m_preview = addButton(QStringLiteral("Preview"), "PreviewButton");
  QPushButton* close = addButton(QStringLiteral("&Close"), "CloseButton");
  layout->addLayout(buttons);

  connect(add, &QPushButton::clicked, this, &QueryScreen::newQuery);
  connect(remove, &QPushButton::clicked, this, &QueryScreen::deleteQuery);
  connect(store, &QPushButton::clicked, this, [this] { save(); });
  connect(cancelButton, &QPushButton::clicked, this, &QueryScreen::cancel);
  connect(m_preview, &QPushButton::clicked, this, &QueryScreen::preview);
  connect(close, &QPushButton::clicked, this, &QueryScreen::reject);
  connect(m_name, &QComboBox::activated, this,
          [this](int index) { chooseName(m_name->itemText(index)); });
  connect(m_name->lineEdit(), &QLineEdit::editingFinished, this,
          [this] { chooseName(m_name->currentText()); });
  // textEdited reports typing only, so the setText calls that load or clear the description do not
  // mark the query as changed.
  connect(m_description, &QLineEdit::textEdited, this, [this] { m_dirty = true; });
  connect(m_grid, &QTableWidget::itemChanged, this,
          [this](QTableWidgetItem* item) { lineEdited(item->row(), item->column()); });
  connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this,
          &QueryScreen::lookUpField);
  connect(m_fieldList, &QTableWidget::itemDoubleClicked, this, [this](QTableWidgetItem* item) {
    // Without a query the double click has no line to fill. On an empty grid a line is added
    // first, and with no current row the first one is taken.
    if (m_code.isEmpty()) return;
    if (m_grid->rowCount() == 0) appendLine();
    const int row = std::max(0, m_grid->currentRow());
    setFieldOfLine(row, m_fieldList->item(item->row(), 0)->text().toInt());
  });

  auto fields = query::queryFields(m_db);
  // If the fields cannot be read the screen still opens, but m_fields stays empty and every number
  // typed is refused by setFieldOfLine.
  if (!fields) {
    showError(this, fields.message());
  } else {
    m_fields = std::move(*fields);
    m_fieldList->setRowCount(static_cast<int>(m_fields.size()));
    for (int r = 0; r < static_cast<int>(m_fields.size()); ++r) {
      m_fieldList->setItem(r, 0, new QTableWidgetItem(QString::number(m_fields[r].no)));
      m_fieldList->setItem(r, 1, new QTableWidgetItem(m_fields[r].heading));
    }
  }
  // loadNames gives the picker a new model, which may select its first entry; clearScreen
  // afterwards leaves it with nothing chosen.
  loadNames();
  clearScreen();
  applyViewOnly(context, this, {add, remove, store, m_description}, {m_grid});
  resize(980, 520);
}

// Rereads the names and descriptions while keeping the text shown in the picker. After a failed
// read the old list stays.
void QueryScreen::loadNames() {
  auto headers = query::queryHeaders(m_db);
  if (!headers) {
    showError(this, headers.message());
    return;
  }
  const QString shown = m_name->currentText();
  // Owned by the picker, so setModel deletes it when the next reload replaces it.
  auto* model = new QStandardItemModel(static_cast<int>(headers->size()), 2, m_name);
  for (int r = 0; r < static_cast<int>(headers->size()); ++r) {
    model->setItem(r, 0, new QStandardItem(headers->at(r).code));
    model->setItem(r, 1, new QStandardItem(headers->at(r).description));
  }
  const QSignalBlocker quiet(m_name);
  m_name->setModel(model);
  m_name->setModelColumn(0);
  auto* view = static_cast<QTableView*>(m_name->view());
  // 8 and 30 are the input limits of the name and the description; 38 is their sum, and the added
  // pixels leave room for margins.
  view->setColumnWidth(0, charWidth(view, 8) / 2 + 20);
  view->setColumnWidth(1, charWidth(view, 30) / 2);
  view->setMinimumWidth(charWidth(view, 38) / 2 + 40);
  // Setting the model can replace the text with the first name, so the earlier text is put back.
  m_name->setEditText(shown);
}

// Returns to the state with no query: no code, no lines, no pending changes and the grid off.
// Nothing stored is touched.
void QueryScreen::clearScreen() {
  {
    const QSignalBlocker quiet(m_name);
    m_name->setCurrentIndex(-1);
    m_name->setEditText(QString());
  }
  m_description->clear();
  m_code.clear();
  // chooseName ignores a repeat of the last name tried, so it must be forgotten here for the same
  // query to be opened again.
  m_lastTried.clear();
  m_adding = false;
  m_dirty = false;
  m_valid = false;
  showLines({});
  m_grid->setEnabled(false);
}

// Rebuilds the whole grid and gives every cell an item, which setFieldOfLine and lineEdited rely
// on when they use items without a null check. Item pointers taken before the call are no longer
// valid after it.
void QueryScreen::showLines(const std::vector<query::QueryLine>& lines) {
  m_filling = true;
  m_grid->setRowCount(0);
  m_grid->setRowCount(static_cast<int>(lines.size()));
  for (int r = 0; r < static_cast<int>(lines.size()); ++r) {
    const query::QueryLine& l = lines[static_cast<size_t>(r)];
    // Field number 0 means no field and is shown as a blank cell; gridLines reads the blank back
    // as 0.
    const QString texts[ColumnCount] = {
        l.open,        l.fieldNo ? QString::number(l.fieldNo) : QString(),
        l.description, opLabel(l.op),
        l.value,       l.close,
        l.relation};
    for (int c = 0; c < ColumnCount; ++c) {
      auto* item = new QTableWidgetItem(texts[c]);
      // The description follows from the field number, so it cannot be typed over.
      if (c == Description) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
      if (c == No) {
        item->setData(kFieldRole, l.field);
        item->setData(kTypeRole, l.type);
      }
      m_grid->setItem(r, c, item);
    }
  }
  m_filling = false;
}

// Reads every row, blank ones included, in grid order. A missing cell counts as empty text, and a
// NO cell without a valid number gives 0.
std::vector<query::QueryLine> QueryScreen::gridLines() const {
  std::vector<query::QueryLine> out;
  for (int r = 0; r < m_grid->rowCount(); ++r) {
    auto text = [&](int c) { return m_grid->item(r, c) ? m_grid->item(r, c)->text() : QString(); };
    query::QueryLine l;
    l.open = text(Open);
    l.fieldNo = text(No).trimmed().toInt();
    l.description = text(Description);
    l.op = opStored(text(Op));
    l.value = text(Value);
    l.close = text(Close);
    l.relation = text(Relation);
    if (auto* no = m_grid->item(r, No)) {
      l.field = no->data(kFieldRole).toString();
      l.type = no->data(kTypeRole).toString();
    }
    out.push_back(l);
  }
  return out;
}

// Serves both signals of the picker. During "&New" it stores the header under the name; otherwise
// it loads the query of that name. A failure leaves m_code as it was.
void QueryScreen::chooseName(const QString& typed) {
  const QString name = typed.trimmed();
  // Leaving the picker with the loaded name unchanged must not reread the query, since that would
  // throw away unsaved lines.
  if (!m_adding && !m_code.isEmpty() && name == m_code) return;
  // Read before it is reset: the first report of a typed name sees true and a second one false,
  // which is how the repeat is told apart.
  const bool edited = m_name->lineEdit()->isModified();
  m_name->lineEdit()->setModified(false);
  // Return in the picker reports the name twice (edited, then activated): one answer is enough.
  if (!edited && name == m_lastTried) return;
  // Remembered even if the name is then refused, so the error appears once. Typing the same name
  // again sets the modified flag and lets it through.
  m_lastTried = name;
  if (m_adding) {
    // Leaving the name after "&New" stores the header; leaving it untouched stores nothing yet.
    if (name.isEmpty() && !edited) return;
    if (Status s = requireChangeRight(m_context, QStringLiteral("a new selection")); !s) {
      showError(this, s.message());
      return;
    }
    if (Status s = query::checkNewName(m_db, name); !s) {
      showError(this, s.message());
      return;
    }
    // Stored without lines, so that the query exists before lines are entered.
    if (Status s = query::saveQuery(m_db, {name, m_description->text()}, {}, true); !s) {
      showError(this, s.message());
      return;
    }
    m_adding = false;
    m_code = name;
    m_dirty = false;
    loadNames();
    // The new grid has no rows yet; the first comes from appendLine when a field is picked from
    // the list or the header lookup.
    m_grid->setEnabled(true);
    return;
  }
  // An empty name is an error only if the user emptied it; passing through an untouched blank
  // picker stays silent.
  if (name.isEmpty()) {
    if (edited) showError(this, m::kEmptyCode);
    return;
  }
  auto found = query::findQuery(m_db, name);
  if (!found) {
    showError(this, found.message());
    return;
  }
  if (!*found) {
    showError(this, m::kInvalidCode);
    const QSignalBlocker quiet(m_name);
    // Goes back to the query still loaded, or to blank when there is none.
    m_name->setEditText(m_code);
    return;
  }
  // Read before anything is replaced, so a failed read leaves the current code, description and
  // lines in place.
  auto lines = query::queryLines(m_db, (*found)->code);
  if (!lines) {
    showError(this, lines.message());
    return;
  }
  // From here the spelling found in the database is used, not the typed one.
  m_code = (*found)->code;
  {
    const QSignalBlocker quiet(m_name);
    m_name->setEditText(m_code);
  }
  m_description->setText((*found)->description);
  showLines(*lines);
  m_dirty = false;
  m_valid = false;
  m_grid->setEnabled(true);
}

// Changes the number, the hidden field and type, and the heading together so that they cannot
// disagree. Number 0 clears all four, and so does an unknown one after its message: a 999 that no
// field has ends as a blank cell.
void QueryScreen::setFieldOfLine(int row, int no) {
  if (row < 0 || row >= m_grid->rowCount()) return;
  const query::QueryField* f = no ? query::fieldByNumber(m_fields, no) : nullptr;
  if (no && !f) {
    showError(this, QStringLiteral("There is no field number %1.").arg(no));
  }
  // Without the flag each change below would come back through lineEdited into this method.
  m_filling = true;
  QTableWidgetItem* item = m_grid->item(row, No);
  item->setText(f ? QString::number(f->no) : QString());
  item->setData(kFieldRole, f ? f->field : QString());
  item->setData(kTypeRole, f ? f->type : QString());
  m_grid->item(row, Description)->setText(f ? f->heading : QString());
  m_filling = false;
  m_dirty = true;
}

// Reacts to changes by the user and to the value set by pickValue. A relation entered on the last
// line calls for another line, so one is appended.
void QueryScreen::lineEdited(int row, int column) {
  if (m_filling) return;
  m_dirty = true;
  if (column == No) {
    const QString text = m_grid->item(row, No)->text().trimmed();
    // A blank cell is valid and means no field. "12" gives 12, "" gives 0 without a message, and
    // "x" gives 0 after one.
    bool ok = text.isEmpty();
    const int no = text.isEmpty() ? 0 : text.toInt(&ok);
    if (!ok) showError(this, QStringLiteral("\"%1\" is not a field number.").arg(text));
    setFieldOfLine(row, ok ? no : 0);
  } else if (column == Relation && row == m_grid->rowCount() - 1 &&
             !m_grid->item(row, Relation)->text().isEmpty()) {
    // After the editor has closed.
    QTimer::singleShot(0, this, &QueryScreen::appendLine);
  }
}

// Reads the grid, adds an empty line and shows everything again, so the new row gets its items and
// flags from showLines. With two lines the cursor lands in NO of row 2. m_dirty is left alone, as
// a blank line alone is no change.
void QueryScreen::appendLine() {
  if (m_code.isEmpty()) return;
  showLines([&] {
    auto lines = gridLines();
    lines.push_back({});
    return lines;
  }());
  m_grid->setCurrentCell(m_grid->rowCount() - 1, No);
  m_grid->setFocus();
}

// Removes the line from the grid only; the stored query changes at the next save.
void QueryScreen::deleteLine() {
  const int row = m_grid->currentRow();
  if (row < 0) return;
  if (!confirm(this, m::kDeleteLine)) return;
  m_grid->removeRow(row);
  m_dirty = true;
}

// Offers the values that fit the field of the current line, in a calendar or a list, and writes
// the choice to its VALUE cell.
void QueryScreen::pickValue() {
  const int row = m_grid->currentRow();
  if (row < 0) return;
  QTableWidgetItem* no = m_grid->item(row, No);
  auto list = session::valueListFor(m_db, m_context, no->data(kTypeRole).toString(),
                                    no->data(kFieldRole).toString());
  if (!list) {
    showError(this, list.message());
    return;
  }
  QString value;
  if (list->calendar) {
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("CalendarDialog"));
    dialog.setWindowTitle(list->title);
    auto* calendar = new QCalendarWidget(&dialog);
    calendar->setObjectName(QStringLiteral("Calendar"));
    calendar->setSelectedDate(QDate::currentDate());
    // The calendar has no buttons: a double click or Return on a day takes it, and closing the
    // window takes nothing.
    connect(calendar, &QCalendarWidget::activated, &dialog, &QDialog::accept);
    (new QVBoxLayout(&dialog))->addWidget(calendar);
    if (dialog.exec() != QDialog::Accepted) return;
    // The same form as the grid's tool tip asks for: 9 March 2024 becomes "09/03/2024".
    value = calendar->selectedDate().toString(QStringLiteral("dd/MM/yyyy"));
  } else {
    // No columns means there is nothing to choose from, so the value stays to be typed.
    if (list->columns.empty()) return;
    std::vector<LookupColumn> columns;
    for (const session::ValueColumn& c : list->columns) columns.push_back({c.title, c.widthChars});
    LookupDialog dialog(list->title, columns, list->rows, 0, this);
    dialog.setObjectName(QStringLiteral("ValuePicker"));
    if (dialog.exec() != QDialog::Accepted || dialog.currentRow() < 0) return;
    // Of the row picked, only the column named by the list is used.
    value = dialog.currentValues().value(list->taken);
  }
  // m_filling is off here, so this passes through lineEdited and marks the query as changed.
  m_grid->item(row, Value)->setText(value);
}

// The header clicked decides the order: NO keeps the order of m_fields, the others sort by
// heading. Whichever it was, the field goes into the current line.
void QueryScreen::lookUpField(int section) {
  if (m_code.isEmpty()) return;
  const QString title = m_grid->horizontalHeaderItem(section)->text();
  // A copy is sorted, so the order in m_fields is kept for later lookups by number.
  std::vector<query::QueryField> sorted = m_fields;
  if (!title.startsWith(QLatin1String("No"), Qt::CaseInsensitive))
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const query::QueryField& a, const query::QueryField& b) {
                       return a.heading < b.heading;
                     });
  std::vector<QStringList> rows;
  for (const query::QueryField& f : sorted) rows.push_back({QString::number(f.no), f.heading});
  LookupDialog dialog(QStringLiteral("Fields"),
                      {{QStringLiteral("NO"), 10}, {QStringLiteral("HEADING"), 30}}, rows, 1, this);
  dialog.setObjectName(QStringLiteral("FieldLookup"));
  if (dialog.exec() != QDialog::Accepted || dialog.currentRow() < 0) return;
  // An empty grid gets its first line here, after the choice, so a cancelled lookup leaves no
  // blank line behind.
  if (m_grid->rowCount() == 0) appendLine();
  setFieldOfLine(std::max(0, m_grid->currentRow()), dialog.currentValues().value(0).toInt());
}

bool QueryScreen::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_grid && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Only VALUE has a list to offer; in other columns F2 keeps its usual meaning for the grid.
    if (key == Qt::Key_F2 && m_grid->currentColumn() == Value) {
      pickValue();
      return true;
    }
    if (key == Qt::Key_F4) {
      deleteLine();
      return true;
    }
    // Return at the end of a line moves on to NO of the next one. With three rows, Return on row 1
    // goes to row 2, and on row 2 it adds row 3.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_grid->currentColumn() == Relation) {
      if (m_grid->currentRow() == m_grid->rowCount() - 1)
        appendLine();
      else
        m_grid->setCurrentCell(m_grid->currentRow() + 1, No);
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void QueryScreen::keyPressEvent(QKeyEvent* event) {
  // While adding, Escape drops the new query and keeps the window open. Otherwise QDialog turns
  // Escape into reject(), with its questions and test.
  if (event->key() == Qt::Key_Escape && m_adding) {
    cancel();
    return;
  }
  QDialog::keyPressEvent(event);
}

// Stores the query and then tests it. The result is true only if both succeed; a query that fails
// the test is stored all the same, with m_dirty off, so false does not mean that nothing was
// written.
bool QueryScreen::save() {
  // What the open cell editor holds belongs to the line being saved.
  if (QWidget* editor = m_grid->indexWidget(m_grid->currentIndex()))
    QMetaObject::invokeMethod(m_grid, "commitData", Q_ARG(QWidget*, editor));
  if (Status s = requireChangeRight(m_context, QStringLiteral("saving a selection")); !s) {
    showError(this, s.message());
    return false;
  }
  // For an existing query the loaded code counts, not the picker's text, so typing another name
  // cannot redirect the save.
  const QString name = m_adding ? m_name->currentText().trimmed() : m_code;
  if (name.isEmpty()) {
    showError(this, m::kEmptyName);
    return false;
  }
  if (Status s = query::saveQuery(m_db, {name, m_description->text()}, gridLines(), m_adding); !s) {
    showError(this, s.message());
    return false;
  }
  // The query is stored from here on, so a later save updates it even if the test below fails.
  m_adding = false;
  m_code = name;
  m_dirty = false;
  loadNames();
  {
    const QSignalBlocker quiet(m_name);
    m_name->setEditText(m_code);
  }
  m_grid->setEnabled(true);
  auto tested = query::testQuery(m_db, m_code, m_context.user, m_context.currentPeriod);
  // The blank lines are gone now.
  if (auto lines = query::queryLines(m_db, m_code); lines) showLines(*lines);
  m_valid = tested.ok();
  if (!tested) showError(this, tested.message());
  return m_valid;
}

void QueryScreen::preview() {
  // Off until the preview is finished, so a second click cannot start another run.
  m_preview->setEnabled(false);
  // A user with view-only rights cannot save, so the listing uses the query as stored and needs
  // only a loaded one.
  const bool stored = m_context.rights.viewOnly() ? !m_code.isEmpty() : save();
  if (stored) {
    // save() reports only success, so the test runs again to obtain the condition for the listing.
    auto condition = query::testQuery(m_db, m_code, m_context.user, m_context.currentPeriod,
                                      !m_context.rights.viewOnly());
    // A failed test is wrapped as a failed run, so both kinds of error reach the one message
    // below.
    auto run = condition ? reports::queryListing(m_db, m_context, *condition, m_description->text())
                         : Result<reports::ReportRun>(condition.error());
    if (!run)
      showError(this, run.message());
    else if (Status s = showPreview(std::move(*run), reports::kQueryListingCaption, this,
                                    printerOf(m_context));
             !s)
      showError(this, s.message());
  }
  m_preview->setEnabled(true);
}

void QueryScreen::newQuery() {
  clearScreen();
  // Must follow clearScreen, which resets it. Nothing is stored until the name is left or the
  // query saved.
  m_adding = true;
  m_name->setFocus();
}

void QueryScreen::deleteQuery() {
  // Also covers a query still being added, whose code is empty until it is stored.
  if (m_code.isEmpty()) return;
  if (Status s = requireChangeRight(m_context, QStringLiteral("deleting a selection")); !s) {
    showError(this, s.message());
    return;
  }
  if (Status s = query::deleteQuery(m_db, m_code); !s) {
    showError(this, s.message());
    return;
  }
  // Cleared first because loadNames puts back whatever text it finds in the picker, which would be
  // the deleted name.
  clearScreen();
  loadNames();
}

// Drops unsaved edits without asking. A header already stored after "&New" stays in the database.
void QueryScreen::cancel() { clearScreen(); }

// Every way of closing that ends here passes up to three gates: saving changes, testing the query
// and using it. An error at one of them keeps the window open. With no query loaded it closes at
// once, even in the middle of "&New".
void QueryScreen::reject() {
  if (m_dirty && !m_code.isEmpty() && !m_context.rights.viewOnly()) {
    if (confirm(this, m::kSaveQuestion)) {
      if (!save()) return;
    } else {
      // The refusal is remembered, so if the test below keeps the window open the next attempt
      // does not ask again.
      m_dirty = false;
    }
  }
  // The stored query is tested, not the grid, so edits the user declined to save play no part.
  if (!m_code.isEmpty()) {
    auto tested = query::testQuery(m_db, m_code, m_context.user, m_context.currentPeriod,
                                   !m_context.rights.viewOnly());
    if (!tested) {
      showError(this, tested.message());
      return;
    }
    if (askUseQuery(this)) {
      if (Status s = chooseSelection(m_db, m_context, {m_code, m_description->text()}); !s) {
        showError(this, s.message());
        return;
      }
      // The dialog ends as rejected either way, so this flag is what records that the query was
      // taken.
      m_used = true;
    }
  }
  QDialog::reject();
}

}  // namespace ye::ui
