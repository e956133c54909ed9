/*
 * Lets the user type or look up the IRAS code of each payroll nationality in a grid. The model
 * holds a copy of the rows with a changed mark on each, and storeRow is the one way an edit
 * reaches the database: rowLeft calls it when the current row changes, save when the dialog
 * closes. Opening fills the default codes first, then loads the IRAS list, then the grid. While
 * m_busy is set, rowLeft ignores the row changes the screen makes itself.
 */
#include "compute/ui/nationality_code_screen.h"

#include "app/ui/edit_grid.h"
#include "app/ui/lookup_dialog.h"
#include "app/ui/messages.h"

#include <QAbstractTableModel>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTableView>
#include <QVBoxLayout>

namespace ye::ui {

namespace text = nationality_screen_text;

// The nationalities as the grid edits them; only the IRAS code can change.
class NationalityCodeModel : public QAbstractTableModel {
 public:
  struct Line {
    compute::NationalityCode code;
    // Set by setData, cleared once storeRow has written the row or the list is loaded again.
    bool dirty = false;
  };

  NationalityCodeModel(bool readOnly, QObject* parent)
      : QAbstractTableModel(parent), m_readOnly(readOnly) {}

  int rowCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : static_cast<int>(m_lines.size());
  }
  int columnCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : 3;
  }

  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
    const compute::NationalityCode& c = m_lines.at(index.row()).code;
    switch (index.column()) {
      case NationalityCodeScreen::CodeColumn:
        return c.code;
      case NationalityCodeScreen::DescriptionColumn:
        return c.description;
      case NationalityCodeScreen::IrasCodeColumn:
        return c.irasCode;
      default:
        return {};
    }
  }

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
      return QAbstractTableModel::headerData(section, orientation, role);
    static const QStringList titles = {QStringLiteral("CODE"), QStringLiteral("DESC"),
                                       QStringLiteral("IRASCODE")};
    return titles.value(section);
  }

  Qt::ItemFlags flags(const QModelIndex& index) const override {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (!m_readOnly && index.column() == NationalityCodeScreen::IrasCodeColumn)
      f |= Qt::ItemIsEditable;
    return f;
  }

  bool setData(const QModelIndex& index, const QVariant& value, int role) override {
    // Asks flags() again because the lookup calls this directly, without the view's own check that
    // the cell is editable.
    if (!index.isValid() || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
      return false;
    Line& line = m_lines.at(index.row());
    const QString v = value.toString().trimmed();
    // An unchanged value is accepted without marking the row, so opening an editor and leaving it
    // writes nothing.
    if (line.code.irasCode == v) return true;
    line.code.irasCode = v;
    line.dirty = true;
    emit dataChanged(index, index);
    return true;
  }

  void reset(const std::vector<compute::NationalityCode>& codes) {
    beginResetModel();
    m_lines.clear();
    for (const compute::NationalityCode& c : codes) m_lines.push_back({c, false});
    endResetModel();
  }

  Line& line(int row) { return m_lines.at(row); }
  const Line& line(int row) const { return m_lines.at(row); }
  // Changes made through line() send no signal, so storeRow calls this to have the view repaint
  // the row.
  void rowChanged(int row) { emit dataChanged(index(row, 0), index(row, columnCount() - 1)); }

 private:
  bool m_readOnly;
  std::vector<Line> m_lines;
};

NationalityCodeScreen::NationalityCodeScreen(data::Database& db, data::YearContext& context,
                                             QWidget* parent)
    : QDialog(parent),
      m_db(db),
      m_context(context),
      m_viewOnly(context.rights.viewData.trimmed().toUpper() == QLatin1String("T")) {
  setObjectName(QStringLiteral("TFormCodeSetup"));
  setWindowTitle(text::kTitle);
  auto* layout = new QVBoxLayout(this);

  m_model = new NationalityCodeModel(m_viewOnly, this);
  m_grid = new EditGrid(this);
  m_grid->setObjectName(QStringLiteral("CodeGrid"));
  m_grid->setModel(m_model);
  m_grid->delegate()->setMaxLength(IrasCodeColumn, 8);
  m_grid->verticalHeader()->hide();
  const int charWidth = QFontMetrics(m_grid->font()).averageCharWidth();
  const int widths[] = {10, 40, 10};
  // Widths are in characters with two to spare: the description gets 42 average characters.
  for (int c = 0; c < 3; ++c) m_grid->setColumnWidth(c, (widths[c] + 2) * charWidth);
  if (m_viewOnly) m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  layout->addWidget(m_grid, 1);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  auto* lookup = new QPushButton(QStringLiteral("&Lookup"), this);
  lookup->setObjectName(QStringLiteral("LookupButton"));
  // Buttons in a dialog are auto-default in Qt, so Enter pressed in the grid could otherwise click
  // one.
  lookup->setAutoDefault(false);
  lookup->setEnabled(!m_viewOnly);
  auto* close = new QPushButton(QStringLiteral("&Close"), this);
  close->setObjectName(QStringLiteral("CloseButton"));
  close->setAutoDefault(false);
  buttons->addWidget(lookup);
  buttons->addWidget(close);
  layout->addLayout(buttons);

  connect(lookup, &QPushButton::clicked, this, [this] { lookUpIrasCode(); });
  connect(close, &QPushButton::clicked, this, &NationalityCodeScreen::reject);
  connect(m_grid, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
    if (index.isValid() && index.column() == IrasCodeColumn) lookUpIrasCode();
  });
  // Must follow setModel, which gives the view a new selection model; a connection made earlier
  // would be to the old one.
  connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          &NationalityCodeScreen::rowLeft);

  // The defaults first, so that the list shows them; a failure is shown and the screen stays.
  if (auto filled = compute::applyDefaultNationalityCodes(m_db); !filled)
    showError(this, filled.message());
  // Loaded once for the life of the screen. After a failure m_iras stays empty and the lookup has
  // no rows to offer.
  if (auto iras = compute::irasNationalities(m_db); !iras)
    showError(this, iras.message());
  else
    m_iras = std::move(*iras);
  reload();
  resize(560, 460);
}

NationalityCodeScreen::~NationalityCodeScreen() = default;

void NationalityCodeScreen::reload() {
  // Resetting the model and moving to the first row must not reach rowLeft as if the user had left
  // a row.
  QScopedValueRollback busy(m_busy, true);
  auto codes = compute::nationalityCodes(m_db);
  if (!codes) {
    showError(this, codes.message());
    m_model->reset({});
    return;
  }
  m_model->reset(*codes);
  if (m_model->rowCount() > 0) m_grid->setCurrentIndex(m_model->index(0, IrasCodeColumn));
}

bool NationalityCodeScreen::hasChanges() const {
  for (int row = 0; row < m_model->rowCount(); ++row)
    if (m_model->line(row).dirty) return true;
  return false;
}

bool NationalityCodeScreen::storeRow(int row) {
  // True means there is nothing left to store, so rows out of range and unchanged rows count as
  // stored.
  if (row < 0 || row >= m_model->rowCount()) return true;
  NationalityCodeModel::Line& line = m_model->line(row);
  if (!line.dirty) return true;
  // A code that is not in the IRAS list comes back cleared.
  auto stored = compute::setNationalityCode(m_db, line.code.code, line.code.irasCode);
  // The row keeps its changed mark, so the next attempt tries it again.
  if (!stored) {
    showError(this, stored.message());
    return false;
  }
  // A typed code the IRAS list lacks turns blank in the grid here, with no message.
  line.code.irasCode = *stored;
  line.dirty = false;
  m_model->rowChanged(row);
  return true;
}

void NationalityCodeScreen::rowLeft(const QModelIndex& current, const QModelIndex& previous) {
  Q_UNUSED(current);
  if (m_busy || !previous.isValid()) return;
  const int row = previous.row();
  if (storeRow(row)) return;
  // The row could not be stored, so the user is put back on it. Without the guard this move would
  // call rowLeft again for the row just entered.
  QScopedValueRollback busy(m_busy, true);
  m_grid->setCurrentIndex(m_model->index(row, previous.column()));
}

// Commits the open editor first, as its text is not in the model yet. Rows are stored one by one
// up to the first failure; those before it stay stored.
bool NationalityCodeScreen::save() {
  m_grid->commitEditor();
  for (int row = 0; row < m_model->rowCount(); ++row) {
    if (storeRow(row)) continue;
    QScopedValueRollback busy(m_busy, true);
    m_grid->setCurrentIndex(m_model->index(row, IrasCodeColumn));
    return false;
  }
  return true;
}

bool NationalityCodeScreen::lookUpIrasCode() {
  if (m_viewOnly) return false;
  const QModelIndex current = m_grid->currentIndex();
  if (!current.isValid()) return false;
  // Brings text still being typed into the model, so that the lookup starts at that code.
  m_grid->commitEditor();
  const int row = current.row();
  const QString value = m_model->line(row).code.irasCode;
  std::vector<QStringList> rows;
  int chosen = -1;
  for (const compute::IrasNationality& n : m_iras) {
    if (chosen < 0 && !value.isEmpty() && n.code.trimmed() == value) chosen = int(rows.size());
    rows.push_back({n.code, n.nationality, n.country});
  }
  LookupDialog dialog(text::kLookupTitle,
                      {{QStringLiteral("IRAS_NAT_CODE"), 5},
                       {QStringLiteral("NATIONALITY"), 30},
                       {QStringLiteral("COUNTRY"), 30}},
                      rows, 2, this);
  dialog.setObjectName(QStringLiteral("IrasNationalityLookup"));
  if (chosen >= 0) dialog.grid()->selectRow(chosen);
  if (dialog.exec() != QDialog::Accepted) return false;
  const QStringList values = dialog.currentValues();
  if (values.isEmpty()) return false;
  // Goes through setData to be trimmed and marked as changed; the database gets it when the row is
  // left or the dialog is saved.
  m_model->setData(m_model->index(row, IrasCodeColumn), values.first(), Qt::EditRole);
  return true;
}

// The Close button and the Esc key both end here. Yes closes only if every row could be stored.
void NationalityCodeScreen::reject() {
  m_grid->commitEditor();
  if (hasChanges()) {
    // Rows left earlier are already in the database, so No drops just the edits not stored yet.
    if (confirm(this, text::kSaveOnClose)) {
      if (!save()) return;
    } else {
      reload();  // No: the changes are dropped.
    }
  }
  QDialog::reject();
}

}  // namespace ye::ui
