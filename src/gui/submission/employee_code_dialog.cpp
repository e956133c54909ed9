/*
 * Shows the employees a check found as rows that can be edited. A table model built from the
 * check's definition puts number and name before the check's own columns, and the grid's delegate
 * gets a drop-down or a length limit for each of these columns. An edit changes the row in the
 * model only; the row storer then calls storeRow, which writes it to the database and, if that
 * succeeds, marks it as stored. Closing goes through reject, which lets the storer deal with
 * unstored rows first.
 */
#include "gui/submission/employee_code_dialog.h"

#include "compute/tax_lines.h"
#include "gui/widgets/edit_grid.h"
#include "gui/widgets/messages.h"
#include "gui/widgets/row_grid.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ye::ui {

using submission::CheckColumn;
using submission::CheckDefinition;
using submission::CheckRow;

// Grid columns 0 and 1 are number and name, so check column i sits at grid column i + 2: grid
// column 3 reads values[1] and is described by columns[1]. Code that changes the two leading
// columns must change this offset in data, flags, setData and the dialog's constructor together.
class CheckRowsModel : public RowsModel<CheckRow> {
 public:
  CheckRowsModel(const CheckDefinition& definition, QObject* parent)
      : RowsModel(headers(definition), parent), m_definition(definition) {}

  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
    const CheckRow& r = at(index.row());
    if (index.column() == 0) return r.empNo;
    if (index.column() == 1) return r.name;
    const QString value = r.values.value(index.column() - 2);
    const CheckColumn& c = m_definition.columns.at(static_cast<size_t>(index.column() - 2));
    // Only the display role spells the gender out. The edit role returns the bare "F" or "M",
    // which the drop-down compares with its item values; a code other than these two is shown as
    // it is.
    if (role == Qt::DisplayRole && c.lookup == CheckColumn::Lookup::Gender)
      return value == QLatin1String("F")   ? QStringLiteral("FEMALE")
             : value == QLatin1String("M") ? QStringLiteral("MALE")
                                           : value;
    return value;
  }

  Qt::ItemFlags flags(const QModelIndex& index) const override {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (index.column() >= 2 &&
        m_definition.columns.at(static_cast<size_t>(index.column() - 2)).editable)
      f |= Qt::ItemIsEditable;
    return f;
  }

  bool setData(const QModelIndex& index, const QVariant& value, int role) override {
    if (!index.isValid() || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
      return false;
    // The text is trimmed before it is compared, so " AB " over a stored "AB" counts as no change:
    // the call succeeds without touching the row.
    const QString v = value.toString().trimmed();
    const int column = index.column() - 2;
    if (at(index.row()).values.value(column) == v) return true;
    edit(index.row()).values[column] = v;
    changed(index.row());
    return true;
  }

 private:
  // Static because the base class initialiser calls it before m_definition is bound. The titles
  // must keep the order that data uses.
  static QStringList headers(const CheckDefinition& definition) {
    QStringList h{QStringLiteral("EMP_NO"), QStringLiteral("EMP_NAME")};
    for (const CheckColumn& c : definition.columns) h << c.title;
    return h;
  }
  // Held by reference, so the definition must outlive the model.
  const CheckDefinition& m_definition;
};

EmployeeCodeDialog::EmployeeCodeDialog(data::Database& db, session::YearContext& context,
                                       submission::EmployeeCheck check, std::vector<CheckRow> rows,
                                       QWidget* parent)
    : QDialog(parent), m_db(db), m_check(check) {
  (void)context;
  const CheckDefinition& definition = submission::checkDefinition(check);
  setObjectName(QStringLiteral("TFormCodeSetupNAT"));
  setWindowTitle(definition.caption);
  auto* layout = new QVBoxLayout(this);
  auto* prompt = new QLabel(definition.prompt, this);
  prompt->setObjectName(QStringLiteral("Prompt"));
  layout->addWidget(prompt);

  m_model = new CheckRowsModel(definition, this);
  m_grid = new EditGrid(this);
  m_grid->setObjectName(QStringLiteral("EmployeeGrid"));
  m_grid->setModel(m_model);
  m_grid->verticalHeader()->hide();
  for (size_t i = 0; i < definition.columns.size(); ++i) {
    const CheckColumn& c = definition.columns[i];
    const int column = static_cast<int>(i) + 2;
    if (c.lookup == CheckColumn::Lookup::Gender) {
      m_grid->delegate()->setChoices(column, {{QStringLiteral("FEMALE"), QStringLiteral("F")},
                                              {QStringLiteral("MALE"), QStringLiteral("M")}});
    } else if (c.lookup == CheckColumn::Lookup::Nationality) {
      std::vector<GridChoice> choices;
      auto codes = compute::nationalityCodes(db);
      // After a failed read the column still gets its drop-down, only without entries; the
      // delegate then has nothing to select and leaves the cell's code alone.
      if (!codes)
        showError(this, codes.message());
      else
        for (const compute::NationalityCode& n : *codes)
          choices.push_back({n.code + QStringLiteral(" - ") + n.description, n.code});
      m_grid->delegate()->setChoices(column, std::move(choices));
    } else {
      // A width above 16 is the limit itself, anything else allows 40 characters: 20 gives 20,
      // while 16 gives 40.
      m_grid->delegate()->setMaxLength(column, c.width > 16 ? c.width : 40);
    }
  }
  layout->addWidget(m_grid, 1);
  m_grid->setColumnWidth(0, 100);
  m_grid->setColumnWidth(1, 260);
  for (int c = 2; c < m_model->columnCount(); ++c) m_grid->setColumnWidth(c, 130);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  auto* close = new QPushButton(QStringLiteral("&Close"), this);
  close->setObjectName(QStringLiteral("CloseButton"));
  close->setAutoDefault(false);
  buttons->addWidget(close);
  layout->addLayout(buttons);
  connect(close, &QPushButton::clicked, this, &EmployeeCodeDialog::reject);

  m_rows = new RowStorer(m_grid, *m_model, [this](int row) { return storeRow(row); });
  m_rows->keepRefusedRows(2);
  m_model->setRows(std::move(rows));
  // The cursor starts in the first row at the first column that can be edited. If column 2 is
  // read-only and column 3 is not, it starts in column 3.
  if (m_model->rowCount() > 0) {
    int first = 2;
    while (first < m_model->columnCount() &&
           !(m_model->flags(m_model->index(0, first)) & Qt::ItemIsEditable))
      ++first;
    m_grid->setCurrentIndex(m_model->index(0, first));
  }
  resize(760, 420);
}

EmployeeCodeDialog::~EmployeeCodeDialog() = default;

bool EmployeeCodeDialog::hasChanges() const { return m_model->hasPending(); }

// The row is marked as stored only after the database accepted it, so a refused row still counts
// in hasChanges. The copy that was written is also the one handed to setStored.
bool EmployeeCodeDialog::storeRow(int row) {
  const CheckRow r = m_model->at(row);
  if (Status s = submission::saveCheckRow(m_db, m_check, r); !s) {
    showError(this, s.message());
    return false;
  }
  m_model->setStored(row, r);
  return true;
}

bool EmployeeCodeDialog::save() { return m_rows->storeAll(); }

// When the storer answers false, QDialog::reject is not called and the dialog stays open.
void EmployeeCodeDialog::reject() {
  if (m_rows->storeBeforeClosing(this, employee_code_text::kSaveOnClose)) QDialog::reject();
}

}  // namespace ye::ui
