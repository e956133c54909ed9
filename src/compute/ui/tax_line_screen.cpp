/*
 * Shows the allowance codes of a year in an editable grid and writes a changed row to the database
 * when the cursor leaves it. The model holds the rows with their stored and dirty flags, and
 * storeRow turns these into an insert, an update or the removal of a blank new row. Sorting,
 * adding and saving on close use the same path, and a refused row stops them. m_busy is set around
 * cursor moves and removals that must not trigger another store through rowLeft. Text in an open
 * editor has to be committed before the flags are read.
 */
#include "compute/ui/tax_line_screen.h"

#include "app/menu_actions.h"
#include "app/ui/edit_grid.h"
#include "app/ui/lookup_dialog.h"
#include "app/ui/messages.h"
#include "compute/tax_lines.h"

#include <QAbstractTableModel>
#include <QComboBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSpinBox>
#include <QVBoxLayout>

#include <vector>

namespace ye::ui {

namespace text = tax_line_screen_text;

namespace {

// A grid title: "~" breaks it over two lines.
QString columnTitle(const QString& title) {
  // "Benefit ~In Kind" becomes "Benefit" above "In Kind"; trimming removes the blank before the
  // mark.
  QStringList lines = title.split(QLatin1Char('~'));
  for (QString& line : lines) line = line.trimmed();
  return lines.join(QLatin1Char('\n'));
}

std::vector<GridChoice> gridChoices(const std::vector<compute::Choice>& choices) {
  std::vector<GridChoice> out;
  for (const compute::Choice& c : choices) out.push_back({c.label, c.value});
  return out;
}

// The label of a stored value; a value the list does not offer shows as it is.
QString labelOf(const std::vector<compute::Choice>& choices, const QString& value) {
  // Only the stored value is trimmed for the comparison, so blanks around it do not hide a match.
  // The fallback returns it untrimmed.
  const QString v = value.trimmed();
  for (const compute::Choice& c : choices)
    if (c.value == v) return c.label;
  return value;
}

}  // namespace

// The codes of the year as the grid edits them: each row remembers whether it is stored and
// whether it was changed since.
class AllowanceCodeModel : public QAbstractTableModel {
 public:
  // A new row starts with both flags false and counts as blank. Its first edit sets dirty, which
  // makes it an insert; a stored row with dirty set is an update, and one without it needs
  // nothing.
  struct Line {
    compute::AllowanceCode code;
    bool stored = false;
    bool dirty = false;
  };

  AllowanceCodeModel(bool readOnly, QObject* parent)
      : QAbstractTableModel(parent), m_readOnly(readOnly) {}

  int rowCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : static_cast<int>(m_lines.size());
  }
  int columnCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : 5;
  }

  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
    const compute::AllowanceCode& c = m_lines.at(index.row()).code;
    switch (index.column()) {
      case TaxLineScreen::CodeColumn:
        return c.code;
      case TaxLineScreen::DescriptionColumn:
        return c.description;
      case TaxLineScreen::TaxColumn:
        // The display role gives the label and the edit role the raw value, so an editor starts
        // from what is stored, not from its wording.
        return role == Qt::EditRole ? c.taxLine : labelOf(compute::taxLineChoices(), c.taxLine);
      case TaxLineScreen::BenefitColumn:
        return role == Qt::EditRole ? c.benefitField
                                    : labelOf(compute::benefitChoices(), c.benefitField);
      case TaxLineScreen::GlCodeColumn:
        return c.glCode;
      default:
        return {};
    }
  }

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
      return QAbstractTableModel::headerData(section, orientation, role);
    // The titles go by position and must keep the order of the column numbers used in data and
    // setData. A section past the end gives an empty title.
    static const QStringList titles = {
        QStringLiteral("Code"), QStringLiteral("Description"), QStringLiteral("TAX"),
        columnTitle(QStringLiteral("Benefit ~In Kind")), QStringLiteral("GL Code")};
    return titles.value(section);
  }

  Qt::ItemFlags flags(const QModelIndex& index) const override {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    // The code itself is read-only once stored.
    if (!m_readOnly &&
        (index.column() != TaxLineScreen::CodeColumn || !m_lines.at(index.row()).stored))
      f |= Qt::ItemIsEditable;
    return f;
  }

  bool setData(const QModelIndex& index, const QVariant& value, int role) override {
    // The flags are checked here too, so a write to a stored code or on a view-only screen is
    // refused even when it does not come from an editor.
    if (!index.isValid() || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
      return false;
    Line& line = m_lines.at(index.row());
    QString* field = nullptr;
    switch (index.column()) {
      case TaxLineScreen::CodeColumn:
        field = &line.code.code;
        break;
      case TaxLineScreen::DescriptionColumn:
        field = &line.code.description;
        break;
      case TaxLineScreen::TaxColumn:
        field = &line.code.taxLine;
        break;
      case TaxLineScreen::BenefitColumn:
        field = &line.code.benefitField;
        break;
      case TaxLineScreen::GlCodeColumn:
        field = &line.code.glCode;
        break;
      default:
        return false;
    }
    QString v = value.toString();
    // Only the code loses its outer blanks; the other fields are kept as typed.
    if (index.column() == TaxLineScreen::CodeColumn) v = v.trimmed();
    // An unchanged value leaves dirty alone. Opening and closing the editor on a new row therefore
    // keeps it blank, and storeRow later drops it instead of adding an empty code.
    if (*field == v) return true;
    *field = v;
    line.dirty = true;
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
    return true;
  }

  void reset(const std::vector<compute::AllowanceCode>& codes) {
    beginResetModel();
    m_lines.clear();
    for (const compute::AllowanceCode& c : codes) m_lines.push_back({c, true, false});
    endResetModel();
  }

  // The new row goes to the end whatever the sort order is; it finds its sorted place at the next
  // reload.
  int append(Line line) {
    const int row = rowCount();
    beginInsertRows({}, row, row);
    m_lines.push_back(std::move(line));
    endInsertRows();
    return row;
  }

  void remove(int row) {
    beginRemoveRows({}, row, row);
    m_lines.erase(m_lines.begin() + row);
    endRemoveRows();
  }

  // The reference holds only until rows are added, removed or reset. Changes made through it tell
  // the view nothing, so rowChanged has to follow.
  Line& line(int row) { return m_lines.at(row); }
  const Line& line(int row) const { return m_lines.at(row); }
  void rowChanged(int row) { emit dataChanged(index(row, 0), index(row, columnCount() - 1)); }

 private:
  bool m_readOnly;
  std::vector<Line> m_lines;
};

// Builds the widgets first, then the connections, and loads the rows last. A viewData right of
// "T", in either case and with blanks around it, makes the screen view-only; this is settled
// before the model is created, because the model is given its own flag.
TaxLineScreen::TaxLineScreen(data::Database& db, data::YearContext& context, QWidget* parent)
    : QDialog(parent),
      m_db(db),
      m_context(context),
      m_viewOnly(context.rights.viewData.trimmed().toUpper() == QLatin1String("T")) {
  setObjectName(QStringLiteral("TFormAllowCode"));
  setWindowTitle(text::kTitle);
  auto* layout = new QVBoxLayout(this);

  auto* top = new QHBoxLayout;
  m_searchLabel = new QLabel(text::kSearchCode, this);
  m_searchLabel->setObjectName(QStringLiteral("SearchLabel"));
  m_search = new QLineEdit(this);
  m_search->setObjectName(QStringLiteral("SearchEdit"));
  m_searchLabel->setBuddy(m_search);
  top->addWidget(m_searchLabel);
  top->addWidget(m_search, 1);
  auto* sortLabel = new QLabel(QStringLiteral("Sort By"), this);
  m_sort = new QComboBox(this);
  m_sort->setObjectName(QStringLiteral("SortCombo"));
  m_sort->addItems({QStringLiteral("Code"), QStringLiteral("Description")});
  sortLabel->setBuddy(m_sort);
  top->addWidget(sortLabel);
  top->addWidget(m_sort);
  auto* fixedLabel = new QLabel(QStringLiteral("Fixed Col"), this);
  m_fixedColumns = new QSpinBox(this);
  m_fixedColumns->setObjectName(QStringLiteral("FixedColSpin"));
  // The upper limit is the number of columns in the model.
  m_fixedColumns->setRange(0, 5);
  fixedLabel->setBuddy(m_fixedColumns);
  top->addWidget(fixedLabel);
  top->addWidget(m_fixedColumns);
  layout->addLayout(top);

  m_model = new AllowanceCodeModel(m_viewOnly, this);
  m_grid = new EditGrid(this);
  m_grid->setObjectName(QStringLiteral("CodeGrid"));
  m_grid->setModel(m_model);
  m_grid->delegate()->setChoices(TaxColumn, gridChoices(compute::taxLineChoices()));
  m_grid->delegate()->setChoices(BenefitColumn, gridChoices(compute::benefitChoices()));
  m_grid->delegate()->setMaxLength(CodeColumn, 8);
  m_grid->delegate()->setMaxLength(DescriptionColumn, 30);
  m_grid->delegate()->setMaxLength(GlCodeColumn, 30);
  m_grid->verticalHeader()->hide();
  const int charWidth = QFontMetrics(m_grid->font()).averageCharWidth();
  const int widths[] = {10, 32, 38, 22, 14};
  // Each width gets two characters of extra room: the code column is 10 + 2 = 12 average
  // characters wide.
  for (int c = 0; c < 5; ++c) m_grid->setColumnWidth(c, (widths[c] + 2) * charWidth);
  if (m_viewOnly) m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_grid->installEventFilter(this);
  layout->addWidget(m_grid, 1);

  auto* bottom = new QHBoxLayout;
  auto* footer = new QLabel(text::kFooter, this);
  footer->setObjectName(QStringLiteral("FooterLabel"));
  bottom->addWidget(footer, 1);
  auto* close = new QPushButton(QStringLiteral("&Close"), this);
  close->setObjectName(QStringLiteral("CloseButton"));
  // Otherwise Enter in the search field could also press Close, as a dialog makes an auto-default
  // button its default.
  close->setAutoDefault(false);
  bottom->addWidget(close);
  layout->addLayout(bottom);

  connect(close, &QPushButton::clicked, this, &TaxLineScreen::reject);
  connect(m_search, &QLineEdit::textEdited, this, &TaxLineScreen::search);
  // Enter moves on to the next control.
  connect(m_search, &QLineEdit::returnPressed, this, [this] { focusNextChild(); });
  connect(m_sort, &QComboBox::currentIndexChanged, this,
          [this](int index) { sortByDescription(index == 1); });
  connect(m_fixedColumns, &QSpinBox::valueChanged, m_grid, &EditGrid::setFrozenColumns);
  // setModel installs the selection model, so this connection has to come after it.
  connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          &TaxLineScreen::rowLeft);
  connect(m_grid, &QTableView::doubleClicked, this, &TaxLineScreen::doubleClicked);
  connect(m_grid, &EditGrid::rightClicked, this, [this](const QModelIndex& index) {
    if (m_viewOnly) return;
    // This move can store the row being left through rowLeft, which may put the cursor back. A
    // click outside the rows has no index and applies to the current row.
    if (index.isValid()) m_grid->setCurrentIndex(index);
    // The row under the mouse is the one deleted, unless the row being left was refused.
    if (index.isValid() && m_grid->currentIndex().row() != index.row()) return;
    deleteCurrent();
  });

  // The year's company row is only looked for: the codes can be kept without it.
  auto company = companyNameOfYear(m_db, m_context.yearText());
  if (!company)
    showError(this, company.message());
  else if (!*company)
    warn(this, compute::tax_line_messages::kCompanyUndefined);

  reload();
  resize(900, 520);
}

TaxLineScreen::~TaxLineScreen() = default;

void TaxLineScreen::reload() {
  // The guard lasts to the end of the method, so neither the reset nor the new cursor position
  // makes rowLeft store a row.
  QScopedValueRollback busy(m_busy, true);
  auto codes = compute::allowanceCodes(m_db, m_context.yearText(), m_byDescription);
  if (!codes) {
    showError(this, codes.message());
    // After a failed read the grid is emptied, so no rows from the previous read stay open to
    // edits.
    m_model->reset({});
    return;
  }
  m_model->reset(*codes);
  if (m_model->rowCount() > 0) m_grid->setCurrentIndex(m_model->index(0, CodeColumn));
}

bool TaxLineScreen::hasChanges() const {
  // A blank new row is not a change, so closing with one in the grid asks nothing.
  for (int row = 0; row < m_model->rowCount(); ++row)
    if (m_model->line(row).dirty) return true;
  return false;
}

void TaxLineScreen::removeRow(int row) {
  // Removing the current row moves the cursor; without the guard rowLeft would run in the middle
  // of the removal and try to store a row.
  QScopedValueRollback busy(m_busy, true);
  m_model->remove(row);
}

// Returns true when the caller may go on: the row was stored, had no changes, was blank and is now
// removed, or is out of range. The row may thus be gone after a true result. On failure dirty
// stays set, so the row is tried again at the next occasion.
bool TaxLineScreen::storeRow(int row) {
  if (row < 0 || row >= m_model->rowCount()) return true;
  // removeRow invalidates this reference, so nothing may use it after that call.
  AllowanceCodeModel::Line& line = m_model->line(row);
  if (!line.stored && !line.dirty) {
    // A new row left untouched is no code: it goes, as a cancelled insert.
    removeRow(row);
    return true;
  }
  if (!line.dirty) return true;
  ScreenPrompter prompter(this);
  if (!line.stored) {
    auto added = compute::addAllowanceCode(m_db, m_context, line.code, prompter);
    if (!added) {
      showError(this, added.message());
      return false;
    }
    // The row takes over the code as addAllowanceCode returned it. With stored set, later edits
    // become updates and the code cell is locked.
    line.code = *added;
    line.stored = true;
  } else {
    if (Status s = compute::updateAllowanceCode(m_db, m_context, line.code, prompter); !s) {
      showError(this, s.message());
      return false;
    }
  }
  line.dirty = false;
  m_model->rowChanged(row);
  return true;
}

// Runs when the cursor has already moved, so a refusal can only be answered by moving it back.
void TaxLineScreen::rowLeft(const QModelIndex& current, const QModelIndex& previous) {
  Q_UNUSED(current);
  if (m_busy || !previous.isValid()) return;
  const int row = previous.row();
  if (storeRow(row)) return;
  // A refused row keeps the cursor, in edit.
  QScopedValueRollback busy(m_busy, true);
  // If the cursor went from row 3 to row 5 and row 3 was refused, this move reports row 5 as the
  // row left. The guard keeps rowLeft from storing that one.
  m_grid->setCurrentIndex(m_model->index(row, previous.column()));
}

// Stores from top to bottom and stops at the first refusal with the cursor on that row; the rows
// stored before it remain stored.
bool TaxLineScreen::save() {
  m_grid->commitEditor();
  for (int row = 0; row < m_model->rowCount();) {
    const int before = m_model->rowCount();
    const bool untouchedNew = !m_model->line(row).stored && !m_model->line(row).dirty;
    if (!m_model->line(row).dirty && !untouchedNew) {
      ++row;
      continue;
    }
    if (!storeRow(row)) {
      QScopedValueRollback busy(m_busy, true);
      m_grid->setCurrentIndex(m_model->index(row, CodeColumn));
      return false;
    }
    // storeRow removes a blank new row, and the next row then takes its number. With 4 rows and a
    // blank one at index 3, the count falls to 3, row stays 3 and the loop ends.
    if (m_model->rowCount() == before) ++row;
  }
  return true;
}

bool TaxLineScreen::addCode() {
  if (m_viewOnly) return false;
  // Without the commit, a new row with its first text still in the editor would pass for blank
  // below.
  m_grid->commitEditor();
  const QModelIndex current = m_grid->currentIndex();
  if (current.isValid()) {
    const AllowanceCodeModel::Line& line = m_model->line(current.row());
    if (!line.stored && !line.dirty) {
      // Already on a new row.
      m_grid->setCurrentIndex(m_model->index(current.row(), CodeColumn));
      m_grid->edit(m_grid->currentIndex());
      return true;
    }
    // Blank rows were handled above, so storeRow removes nothing here and the row numbers stay
    // valid.
    if (!storeRow(current.row())) return false;
  }
  AllowanceCodeModel::Line line;
  // Year and fund are filled in without setting dirty, so the row still counts as blank until a
  // cell is changed.
  line.code.year = m_context.currentPeriod.left(4);
  line.code.fund = QStringLiteral("N");
  const int row = m_model->append(line);
  {
    // The row being left has just been stored, so rowLeft is not needed for this move.
    QScopedValueRollback busy(m_busy, true);
    m_grid->setCurrentIndex(m_model->index(row, CodeColumn));
  }
  m_grid->scrollTo(m_grid->currentIndex());
  m_grid->edit(m_grid->currentIndex());
  return true;
}

// Returns true only when the row has gone from the grid. A stored row is deleted in the database
// first and stays in the grid if that fails or is declined.
bool TaxLineScreen::deleteCurrent() {
  if (m_viewOnly) return false;
  const QModelIndex current = m_grid->currentIndex();
  if (!current.isValid()) return false;
  m_grid->commitEditor();
  if (!confirm(this, text::kConfirmDelete)) return false;
  const int row = current.row();
  const AllowanceCodeModel::Line line = m_model->line(row);
  if (line.stored) {
    ScreenPrompter prompter(this);
    auto deleted = compute::deleteAllowanceCode(m_db, m_context, line.code.code, prompter);
    if (!deleted) {
      showError(this, deleted.message());
      return false;
    }
    // A false result is no error: the row stays and no message is shown here.
    if (!*deleted) return false;
  }
  // A row never stored (an empty code among them) goes at once.
  removeRow(row);
  if (m_model->rowCount() > 0) {
    QScopedValueRollback busy(m_busy, true);
    // The cursor goes to the row that moved up, or to the new last row. Deleting index 4 of 5 rows
    // leaves 4, and the smaller of 4 and 3 gives index 3.
    m_grid->setCurrentIndex(
        m_model->index(qMin(row, m_model->rowCount() - 1), qMax(0, current.column())));
  }
  return true;
}

void TaxLineScreen::sortByDescription(bool byDescription) {
  if (byDescription == m_byDescription) return;
  // What was changed is stored before the list is read again in the other order.
  if (!save()) {
    QSignalBlocker block(m_sort);
    m_sort->setCurrentIndex(m_byDescription ? 1 : 0);
    return;
  }
  // Set before reload, which reads the rows in the order given by this member.
  m_byDescription = byDescription;
  {
    QSignalBlocker block(m_sort);
    // Keeps the combo box in step when the call did not come from it.
    m_sort->setCurrentIndex(byDescription ? 1 : 0);
  }
  m_searchLabel->setText(byDescription ? text::kSearchDesc : text::kSearchCode);
  reload();
  // reload put the cursor on the first row and the searched column has changed, so the text is
  // looked up again.
  if (!m_search->text().isEmpty()) search(m_search->text());
}

// Looks only in the column the list is sorted by, and leaves the cursor alone when no row is
// found. The move is not guarded by m_busy, so leaving a changed row stores it as usual.
void TaxLineScreen::search(const QString& searchText) {
  const int column = m_byDescription ? DescriptionColumn : CodeColumn;
  const int row = firstRowStartingWith(*m_model, {column}, searchText);
  if (row < 0) return;
  const QModelIndex current = m_grid->currentIndex();
  m_grid->setCurrentIndex(m_model->index(row, current.isValid() ? current.column() : column));
}

void TaxLineScreen::doubleClicked(const QModelIndex& index) {
  if (m_viewOnly) return;
  // A double click adds a code, except on a column of an "IS_" field (the tax line), where it
  // opens the drop-down.
  if (index.isValid() && index.column() == TaxColumn) {
    m_grid->edit(index);
    return;
  }
  addCode();
}

bool TaxLineScreen::eventFilter(QObject* watched, QEvent* event) {
  // Returning true consumes the key, so the grid does not act on it as well.
  if (watched == m_grid && event->type() == QEvent::KeyPress) {
    switch (static_cast<QKeyEvent*>(event)->key()) {
      case Qt::Key_Insert:
        addCode();
        return true;
      case Qt::Key_F4:
        deleteCurrent();
        return true;
      default:
        break;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// QDialog also calls reject for Escape and for the window's close box, so those ways of closing
// ask about changes too.
void TaxLineScreen::reject() {
  m_grid->commitEditor();
  if (hasChanges()) {
    if (confirm(this, text::kSaveOnClose)) {
      // A refused row keeps the dialog open with the cursor on it.
      if (!save()) return;
    } else {
      reload();  // No: the changes are dropped.
    }
  }
  QDialog::reject();
}

}  // namespace ye::ui
