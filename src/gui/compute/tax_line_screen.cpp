/*
 * Shows the pay codes of a year in a grid and stores each changed row by itself.
 * AllowanceCodeModel holds the rows together with a flag saying whether the database has them.
 * RowStorer calls storeRow when the cursor leaves a row, and storeRow drops, adds or updates it.
 * The sort is done by reading the list again, so unsaved rows are stored before the order changes.
 * Where the code itself replaces rows or moves the cursor after dealing with a row, it holds
 * m_rows for that stretch.
 */
#include "gui/compute/tax_line_screen.h"

#include "compute/tax_lines.h"
#include "gui/widgets/edit_grid.h"
#include "gui/widgets/messages.h"
#include "gui/widgets/row_grid.h"
#include "gui/widgets/search_rule.h"
#include "gui/widgets/view_only.h"
#include "session/menu_actions.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <vector>

namespace ye::ui {

namespace text = tax_line_screen_text;

namespace {

// A grid title: "~" breaks it over two lines.
QString columnTitle(const QString& title) {
  // "Benefit ~In Kind" splits into "Benefit " and "In Kind"; trimming takes off the blank beside
  // the mark, so the header reads "Benefit" over "In Kind". A title without the mark stays on one
  // line.
  QStringList lines = title.split(QLatin1Char('~'));
  for (QString& line : lines) line = line.trimmed();
  return lines.join(QLatin1Char('\n'));
}

// The order of the list is kept, and with it the order of the drop-down. The label comes first and
// the value second in GridChoice.
std::vector<GridChoice> gridChoices(const std::vector<compute::Choice>& choices) {
  std::vector<GridChoice> out;
  for (const compute::Choice& c : choices) out.push_back({c.label, c.value});
  return out;
}

// The label of a stored value; a value the list does not offer shows as it is.
QString labelOf(const std::vector<compute::Choice>& choices, const QString& value) {
  // Blanks around the stored value are ignored for the comparison only. If nothing matches, the
  // value goes back untrimmed, so the user sees exactly what is stored.
  const QString v = value.trimmed();
  for (const compute::Choice& c : choices)
    if (c.value == v) return c.label;
  return value;
}

}  // namespace

// The codes of the year as the grid edits them; a new row is not stored until it is left or
// saved with something typed in it.
struct AllowanceCodeLine {
  compute::AllowanceCode code;
  // False for a row made by addCode, true for one read by reset or stored by storeRow. It decides
  // between add and update, whether the code may still be typed, and whether deleting has to touch
  // the database.
  bool stored = false;
};

// For the tax line and benefit columns the model gives two answers: the label for display, and the
// bare stored value for editing, which is what the drop-down's choices are keyed by. Edits change
// the row in memory; writing to the database is left to the screen's storeRow.
class AllowanceCodeModel : public RowsModel<AllowanceCodeLine> {
 public:
  AllowanceCodeModel(bool readOnly, QObject* parent)
      : RowsModel({QStringLiteral("Code"), QStringLiteral("Description"), QStringLiteral("TAX"),
                   columnTitle(QStringLiteral("Benefit ~In Kind")), QStringLiteral("GL Code")},
                  parent),
        m_readOnly(readOnly) {}

  // A new row left as it came goes, as a cancelled insert.
  bool isUntouchedNew(int row) const { return !at(row).stored && !isPending(row); }
  // An untouched new row has nothing to write, yet it is reported here as well, so that leaving it
  // leads to storeRow, which removes it.
  bool wantsStoring(int row) const override { return isPending(row) || isUntouchedNew(row); }

  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
    const compute::AllowanceCode& c = at(index.row()).code;
    switch (index.column()) {
      case TaxLineScreen::CodeColumn:
        return c.code;
      case TaxLineScreen::DescriptionColumn:
        return c.description;
      case TaxLineScreen::TaxColumn:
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

  Qt::ItemFlags flags(const QModelIndex& index) const override {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    // The code itself is read-only once stored.
    if (!m_readOnly && (index.column() != TaxLineScreen::CodeColumn || !at(index.row()).stored))
      f |= Qt::ItemIsEditable;
    return f;
  }

  // Asks flags() again rather than relying on the view, so a view-only grid and the code of a
  // stored row refuse a change whoever calls this.
  bool setData(const QModelIndex& index, const QVariant& value, int role) override {
    if (!index.isValid() || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
      return false;
    compute::AllowanceCode& code = edit(index.row()).code;
    // Points at the member behind the column, so that the comparison and the assignment below are
    // written once for the five columns.
    QString* field = nullptr;
    switch (index.column()) {
      case TaxLineScreen::CodeColumn:
        field = &code.code;
        break;
      case TaxLineScreen::DescriptionColumn:
        field = &code.description;
        break;
      case TaxLineScreen::TaxColumn:
        field = &code.taxLine;
        break;
      case TaxLineScreen::BenefitColumn:
        field = &code.benefitField;
        break;
      case TaxLineScreen::GlCodeColumn:
        field = &code.glCode;
        break;
      default:
        return false;
    }
    QString v = value.toString();
    // The code is the key a row is deleted by, so it is trimmed before the comparison: typing "AB
    // " over "AB" counts as no change. The other columns keep their blanks.
    if (index.column() == TaxLineScreen::CodeColumn) v = v.trimmed();
    // Accepting the same text again succeeds without calling changed().
    if (*field == v) return true;
    *field = v;
    changed(index.row());
    return true;
  }

  // Marks the rows as stored, which locks their code column and makes storeRow update them instead
  // of adding them. Rows held before are replaced, changed ones included.
  void reset(const std::vector<compute::AllowanceCode>& codes) {
    std::vector<AllowanceCodeLine> lines;
    for (const compute::AllowanceCode& c : codes) lines.push_back({c, true});
    setRows(std::move(lines));
  }

 private:
  bool m_readOnly;
};

// Builds the controls first, then the model, the grid and the RowStorer, and reads the codes last,
// because reload uses both the grid and m_rows.
TaxLineScreen::TaxLineScreen(data::Database& db, session::YearContext& context, QWidget* parent)
    : QDialog(parent), m_db(db), m_context(context), m_viewOnly(context.rights.viewOnly()) {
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
  m_fixedColumns->setRange(0, 5);
  fixedLabel->setBuddy(m_fixedColumns);
  top->addWidget(fixedLabel);
  top->addWidget(m_fixedColumns);
  layout->addLayout(top);

  m_model = new AllowanceCodeModel(m_viewOnly, this);
  m_grid = new EditGrid(this);
  m_grid->setObjectName(QStringLiteral("CodeGrid"));
  m_grid->setModel(m_model);
  // The user picks a label; the value beside it is what goes into the model.
  m_grid->delegate()->setChoices(TaxColumn, gridChoices(compute::taxLineChoices()));
  m_grid->delegate()->setChoices(BenefitColumn, gridChoices(compute::benefitChoices()));
  m_grid->delegate()->setMaxLength(CodeColumn, 8);
  m_grid->delegate()->setMaxLength(DescriptionColumn, 30);
  m_grid->delegate()->setMaxLength(GlCodeColumn, 30);
  m_grid->verticalHeader()->hide();
  const int columns = setColumnWidthsInChars(m_grid, {10, 40, 40, 20, 14});
  // The model already withholds the editable flag from a view-only user; here the grid is also
  // told not to try opening an editor.
  if (m_viewOnly) m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  layout->addWidget(m_grid, 1);

  auto* bottom = new QHBoxLayout;
  auto* footer = new QLabel(text::kFooter, this);
  footer->setObjectName(QStringLiteral("FooterLabel"));
  bottom->addWidget(footer, 1);
  auto* close = new QPushButton(QStringLiteral("&Close"), this);
  close->setObjectName(QStringLiteral("CloseButton"));
  // A push button in a dialog is otherwise pressed by Enter, and Enter in the search field would
  // close the screen instead of moving on.
  close->setAutoDefault(false);
  bottom->addWidget(close);
  layout->addLayout(bottom);

  connect(close, &QPushButton::clicked, this, &TaxLineScreen::reject);
  // textEdited comes from typing alone, so text set by code would not move the cursor.
  connect(m_search, &QLineEdit::textEdited, this, &TaxLineScreen::search);
  // Enter moves on to the next control.
  connect(m_search, &QLineEdit::returnPressed, this, [this] { focusNextChild(); });
  connect(m_sort, &QComboBox::currentIndexChanged, this,
          [this](int index) { sortByDescription(index == 1); });
  connect(m_fixedColumns, &QSpinBox::valueChanged, m_grid, &EditGrid::setFrozenColumns);
  // A changed row is stored when the cursor leaves it; a refused one keeps the cursor, in edit.
  m_rows = new RowStorer(m_grid, *m_model, [this](int row) { return storeRow(row); });
  m_rows->keepRefusedRows(CodeColumn);
  connect(m_grid, &QTableView::doubleClicked, this, &TaxLineScreen::doubleClicked);
  connect(m_grid, &EditGrid::rightClicked, this, [this](const QModelIndex& index) {
    if (m_viewOnly) return;
    if (index.isValid()) m_grid->setCurrentIndex(index);
    // The row under the mouse is the one deleted, unless the row being left was refused.
    if (index.isValid() && m_grid->currentIndex().row() != index.row()) return;
    deleteCurrent();
  });

  // The year's company row is only looked for: the codes can be kept without it.
  auto company = companyNameOfYear(m_db, m_context.yearText());
  // There are two separate cases: the read itself failed, or it worked and found no row for the
  // year. Neither stops the screen from opening.
  if (!company)
    showError(this, company.message());
  else if (!*company)
    warn(this, compute::tax_line_messages::kCompanyUndefined);

  reload();
  applyViewOnly(context, this, {});  // the line that says why nothing can be changed
  // Leaves 60 pixels beyond the columns but opens at least 900 wide: columns of 1000 give 1060,
  // columns of 800 still give 900.
  resize(qMax(900, columns + 60), 520);
}

TaxLineScreen::~TaxLineScreen() = default;

// Also serves as the "No" answer when the screen closes, since reading again throws away unsaved
// rows. Other callers have to store first. If the read fails the grid is emptied, so no outdated
// codes stay on show.
void TaxLineScreen::reload() {
  // Stays in force to the end of the function and so covers both the exchange of the rows and the
  // move to the first one.
  auto held = m_rows->hold();
  auto codes = compute::allowanceCodes(m_db, m_context.yearText(), m_byDescription);
  if (!codes) {
    showError(this, codes.message());
    m_model->reset({});
    return;
  }
  m_model->reset(*codes);
  if (m_model->rowCount() > 0) m_grid->setCurrentIndex(m_model->index(0, CodeColumn));
}

bool TaxLineScreen::hasChanges() const { return m_model->hasPending(); }

void TaxLineScreen::removeRow(int row) {
  auto held = m_rows->hold();
  m_model->removeRowAt(row);
}

// True means that the row needs no more attention and may be left; false means that the core
// refused it and the user has been told. The row may be gone after a true result, so callers must
// not go on using its number without a check.
bool TaxLineScreen::storeRow(int row) {
  // No current row, which comes as -1, counts as nothing to store.
  if (row < 0 || row >= m_model->rowCount()) return true;
  if (m_model->isUntouchedNew(row)) {
    removeRow(row);
    return true;
  }
  if (!m_model->isPending(row)) return true;
  // Works on a copy, so after a refusal the model still holds what the user typed and the row is
  // still pending.
  AllowanceCodeLine line = m_model->at(row);
  ScreenPrompter prompter(this);
  if (!line.stored) {
    auto added = compute::addAllowanceCode(m_db, m_context, line.code, prompter);
    if (!added) {
      showError(this, added.message());
      return false;
    }
    // Takes the code as the core returned it, not as it was typed, so the grid shows what was
    // stored.
    line = {*added, true};
  } else {
    if (Status s = compute::updateAllowanceCode(m_db, m_context, line.code, prompter); !s) {
      showError(this, s.message());
      return false;
    }
  }
  m_model->setStored(row, std::move(line));
  return true;
}

bool TaxLineScreen::save() { return m_rows->storeAll(); }

bool TaxLineScreen::addCode() {
  if (m_viewOnly) return false;
  // Text still in an open editor must reach the model first; otherwise a row being typed in could
  // pass for an untouched one.
  m_grid->commitEditor();
  const QModelIndex current = m_grid->currentIndex();
  if (current.isValid()) {
    if (m_model->isUntouchedNew(current.row())) {
      // Already on a new row.
      m_grid->setCurrentIndex(m_model->index(current.row(), CodeColumn));
      m_grid->edit(m_grid->currentIndex());
      return true;
    }
    // The row being left is stored here by hand, so the cursor move below can be made with m_rows
    // held.
    if (!storeRow(current.row())) return false;
  }
  AllowanceCodeLine line;
  // The year is the first four characters of the period: "202403" gives "2024".
  line.code.year = m_context.currentPeriod.left(4);
  line.code.fund = QStringLiteral("N");
  const int row = m_model->appendRow(std::move(line));
  {
    auto held = m_rows->hold();
    m_grid->setCurrentIndex(m_model->index(row, CodeColumn));
  }
  m_grid->scrollTo(m_grid->currentIndex());
  m_grid->edit(m_grid->currentIndex());
  return true;
}

bool TaxLineScreen::deleteCurrent() {
  if (m_viewOnly) return false;
  const QModelIndex current = m_grid->currentIndex();
  if (!current.isValid()) return false;
  // Closes the editor before the question, so that what is deleted is the row as the grid shows
  // it.
  m_grid->commitEditor();
  if (!confirm(this, text::kConfirmDelete)) return false;
  const int row = current.row();
  const AllowanceCodeLine line = m_model->at(row);
  if (line.stored) {
    ScreenPrompter prompter(this);
    auto deleted = compute::deleteAllowanceCode(m_db, m_context, line.code.code, prompter);
    if (!deleted) {
      showError(this, deleted.message());
      return false;
    }
    // The call went through but the code was not deleted, which is no error; the row stays and
    // nothing more is shown.
    if (!*deleted) return false;
  }
  // A row never stored (an empty code among them) goes at once.
  removeRow(row);
  // The cursor stays at the same position, or goes to the last row if that position is gone: after
  // deleting row 4 of rows 0 to 4, four are left and qMin(4, 3) gives 3.
  if (m_model->rowCount() > 0) {
    auto held = m_rows->hold();
    m_grid->setCurrentIndex(
        m_model->index(qMin(row, m_model->rowCount() - 1), qMax(0, current.column())));
  }
  return true;
}

void TaxLineScreen::sortByDescription(bool byDescription) {
  // Ends the call when the order is already the wanted one, so choosing the same entry does not
  // read the list again.
  if (byDescription == m_byDescription) return;
  // What was changed is stored before the list is read again in the other order.
  if (!save()) {
    // The combo box may already show the new order. It is set back with its signals blocked, or
    // the change would call this method again.
    QSignalBlocker block(m_sort);
    m_sort->setCurrentIndex(m_byDescription ? 1 : 0);
    return;
  }
  m_byDescription = byDescription;
  {
    QSignalBlocker block(m_sort);
    m_sort->setCurrentIndex(byDescription ? 1 : 0);
  }
  m_searchLabel->setText(byDescription ? text::kSearchDesc : text::kSearchCode);
  reload();
  // reload has put the cursor on the first row, so the text still in the search field is looked up
  // again, now in the column of the new order.
  if (!m_search->text().isEmpty()) search(m_search->text());
}

// Looks in the column the list is sorted by. Without a match the cursor stays where it is; with
// one it changes row but keeps its column, and the row being left is stored as on any other move.
void TaxLineScreen::search(const QString& searchText) {
  const int column = m_byDescription ? DescriptionColumn : CodeColumn;
  const int row = firstMatchingRow(*m_model, {column}, searchText);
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

// Insert and F4 end here. Other keys go on to QDialog, which among other things turns Escape into
// reject().
void TaxLineScreen::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Insert:
      addCode();
      return;
    case Qt::Key_F4:
      deleteCurrent();
      return;
    default:
      QDialog::keyPressEvent(event);
  }
}

void TaxLineScreen::reject() {
  // No drops the changes.
  if (m_rows->storeBeforeClosing(this, text::kSaveOnClose, [this] { reload(); })) QDialog::reject();
}

}  // namespace ye::ui
