/*
 * Lists the payroll's nationality codes in a grid where one column can be changed, by typing or by
 * choosing from a list read once at opening. Both ways end in NationalityCodeModel::setData(),
 * which reports the row as changed; RowStorer later passes it to storeRow(), which writes it and
 * puts the value that was really stored back into the grid. The constructor applies the defaults
 * before the first reload(), and has to create RowStorer before that too, because reload() takes a
 * hold on it.
 */
#include "gui/compute/nationality_code_screen.h"

#include "gui/widgets/edit_grid.h"
#include "gui/widgets/lookup_dialog.h"
#include "gui/widgets/messages.h"
#include "gui/widgets/row_grid.h"
#include "gui/widgets/view_only.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace ye::ui {

namespace text = nationality_screen_text;

// The nationalities as the grid edits them; only the IRAS code can change.
class NationalityCodeModel : public RowsModel<compute::NationalityCode> {
 public:
  NationalityCodeModel(bool readOnly, QObject* parent)
      : RowsModel({QStringLiteral("CODE"), QStringLiteral("DESC"), QStringLiteral("IRASCODE")},
                  parent),
        m_readOnly(readOnly) {}

  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
    const compute::NationalityCode& c = at(index.row());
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

  Qt::ItemFlags flags(const QModelIndex& index) const override {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    // This is the one place that decides what can be edited; setData() asks flags() instead of
    // repeating the test.
    if (!m_readOnly && index.column() == NationalityCodeScreen::IrasCodeColumn)
      f |= Qt::ItemIsEditable;
    return f;
  }

  // A value is refused on a read-only model and outside the IRAS code column, whether it comes
  // from the editor or from the lookup.
  bool setData(const QModelIndex& index, const QVariant& value, int role) override {
    if (!index.isValid() || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
      return false;
    const QString v = value.toString().trimmed();
    // An unchanged value is accepted without reporting a change, so that it does not cause a
    // store. Typing "301 " over "301" ends here, because the blanks are trimmed first.
    if (at(index.row()).irasCode == v) return true;
    edit(index.row()).irasCode = v;
    changed(index.row());
    return true;
  }

 private:
  bool m_readOnly;
};

NationalityCodeScreen::NationalityCodeScreen(data::Database& db, session::YearContext& context,
                                             QWidget* parent)
    : QDialog(parent), m_db(db), m_context(context), m_viewOnly(context.rights.viewOnly()) {
  setObjectName(QStringLiteral("TFormCodeSetup"));
  setWindowTitle(text::kTitle);
  auto* layout = new QVBoxLayout(this);

  // The model gets its read-only state once, here, so m_viewOnly has to be set before the body of
  // the constructor runs.
  m_model = new NationalityCodeModel(m_viewOnly, this);
  m_grid = new EditGrid(this);
  m_grid->setObjectName(QStringLiteral("CodeGrid"));
  m_grid->setModel(m_model);
  // The limit belongs to the delegate; a code chosen in the lookup goes to setData() without
  // passing through an editor.
  m_grid->delegate()->setMaxLength(IrasCodeColumn, 8);
  m_grid->verticalHeader()->hide();
  setColumnWidthsInChars(m_grid, {10, 40, 10});
  if (m_viewOnly) m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  layout->addWidget(m_grid, 1);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  auto* lookup = new QPushButton(QStringLiteral("&Lookup"), this);
  lookup->setObjectName(QStringLiteral("LookupButton"));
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
    // A double click on the code or the description opens no lookup, as neither can be changed.
    if (index.isValid() && index.column() == IrasCodeColumn) lookUpIrasCode();
  });
  // A changed row is stored when the cursor leaves it; a refused one keeps the cursor, in edit.
  m_rows = new RowStorer(m_grid, *m_model, [this](int row) { return storeRow(row); });
  m_rows->keepRefusedRows(IrasCodeColumn);

  // The defaults first, so that the list shows them; a failure is shown and the screen stays.
  if (auto filled = compute::applyDefaultNationalityCodes(m_db); !filled)
    showError(this, filled.message());
  // When the list cannot be read m_iras stays empty. The screen still opens, but the lookup then
  // has no rows to offer.
  if (auto iras = compute::irasNationalities(m_db); !iras)
    showError(this, iras.message());
  else
    m_iras = std::move(*iras);
  reload();
  applyViewOnly(context, this, {});  // the line that says why nothing can be changed
  resize(560, 460);
}

NationalityCodeScreen::~NationalityCodeScreen() = default;

void NationalityCodeScreen::reload() {
  // The hold lasts until the function returns, so that replacing the rows and moving the cursor is
  // not taken for the user leaving a changed row.
  auto held = m_rows->hold();
  auto codes = compute::nationalityCodes(m_db);
  if (!codes) {
    showError(this, codes.message());
    // The grid is emptied, so that rows from an earlier read do not pass for the current ones.
    m_model->setRows({});
    return;
  }
  m_model->setRows(std::move(*codes));
  // The cursor starts in the IRAS code column, the one that can be edited.
  if (m_model->rowCount() > 0) m_grid->setCurrentIndex(m_model->index(0, IrasCodeColumn));
}

// Text still in an open editor is not counted until it has been committed to the model.
bool NationalityCodeScreen::hasChanges() const { return m_model->hasPending(); }

bool NationalityCodeScreen::storeRow(int row) {
  // This is a copy, so the row in the grid keeps what was typed when the store is refused.
  compute::NationalityCode code = m_model->at(row);
  // A code that is not in the IRAS list comes back cleared.
  auto stored = compute::setNationalityCode(m_db, code.code, code.irasCode);
  if (!stored) {
    showError(this, stored.message());
    return false;
  }
  code.irasCode = *stored;
  m_model->setStored(row, std::move(code));
  return true;
}

bool NationalityCodeScreen::save() { return m_rows->storeAll(); }

// The chosen code goes into the model only. Writing it to the database is left to RowStorer, as
// for a typed one.
bool NationalityCodeScreen::lookUpIrasCode() {
  if (m_viewOnly) return false;
  const QModelIndex current = m_grid->currentIndex();
  if (!current.isValid()) return false;
  // An open editor is committed first, so that the value read below, which selects the matching
  // entry of the list, is the one just typed.
  m_grid->commitEditor();
  const int row = current.row();
  const QString value = m_model->at(row).irasCode;
  std::vector<QStringList> rows;
  int chosen = -1;
  for (const compute::IrasNationality& n : m_iras) {
    // The index is taken before the entry is added: when the third one matches, rows holds two
    // entries and chosen becomes 2, its own position. The first match wins, and an empty code
    // selects nothing.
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
  // Accepting without a current row, as in an empty list, changes nothing.
  if (values.isEmpty()) return false;
  // The first value is the IRAS code because the rows above were built with n.code in front.
  m_model->setData(m_model->index(row, IrasCodeColumn), values.first(), Qt::EditRole);
  return true;
}

// The discard action passed along is reload(), which replaces the edited rows with those of the
// database. The dialog stays open when storeBeforeClosing() returns false.
void NationalityCodeScreen::reject() {
  // No drops the changes.
  if (m_rows->storeBeforeClosing(this, text::kSaveOnClose, [this] { reload(); })) QDialog::reject();
}

}  // namespace ye::ui
