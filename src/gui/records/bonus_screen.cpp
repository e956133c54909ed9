#include "gui/records/bonus_screen.h"

#include "gui/widgets/employee_picker.h"
#include "gui/widgets/messages.h"
#include "gui/widgets/row_grid.h"
#include "gui/widgets/view_only.h"
#include "records/bonus_record.h"
#include "records/ir8s_record.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace ye::ui {

namespace {

// The grid's columns from kFirstAmount on map to a row's amounts by subtraction: column 2 is
// amounts[0] and column 7 is amounts[5]. A new column ahead of the amounts must be added here, in
// the headers and in the width list alike.
enum Column { kPeriod, kCycle, kFirstAmount };

}  // namespace

// Holds the rows in memory and turns grid text into amounts. It writes nothing to the database;
// refused text goes to the callback given at construction, because the model has no window to show
// a message in.
class BonusRowsModel : public RowsModel<records::BonusRow> {
 public:
  BonusRowsModel(std::function<void(const QString&)> refused, QObject* parent)
      : RowsModel(
            {QStringLiteral("PERIOD"), QStringLiteral("CYCLE"), QStringLiteral("BONUSP"),
             QStringLiteral("BONUSPEE"), QStringLiteral("BONUSPER"), QStringLiteral("Voluntary Er"),
             QStringLiteral("Voluntary Ee"), QStringLiteral("Earned Additional Wages")},
            parent),
        m_refused(std::move(refused)) {}

  Qt::ItemFlags flags(const QModelIndex& index) const override {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // Period and cycle identify the row and stay fixed; the amount columns alone can be edited.
    return index.column() < kFirstAmount ? f : f | Qt::ItemIsEditable;
  }

  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid()) return {};
    if (role == Qt::TextAlignmentRole && index.column() >= kFirstAmount)
      return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
    const records::BonusRow& r = at(index.row());
    if (index.column() == kPeriod) return r.period;
    if (index.column() == kCycle) return r.cycle;
    const auto& amount = r.amounts[index.column() - kFirstAmount];
    // An amount that is absent shows as a blank cell, which keeps it apart from a stored zero.
    return amount ? QString::fromStdString(amount->toString(2)) : QString();
  }

  bool setData(const QModelIndex& index, const QVariant& value, int role) override {
    if (!index.isValid() || role != Qt::EditRole || index.column() < kFirstAmount) return false;
    // Text that does not parse leaves the amount as it was; the reason goes to the callback and
    // false tells the view that nothing was set.
    auto parsed = records::parseGridAmount(value.toString());
    if (!parsed) {
      m_refused(parsed.message());
      return false;
    }
    auto& amount = edit(index.row()).amounts[index.column() - kFirstAmount];
    // Leaving a cell without altering its amount does not report the row as changed.
    if (*parsed == amount) return false;
    amount = *parsed;
    changed(index.row());
    return true;
  }

 private:
  std::function<void(const QString&)> m_refused;
};

BonusScreen::BonusScreen(data::Database& db, session::YearContext& context, QWidget* parent)
    : QDialog(parent), m_db(db), m_context(context) {
  setObjectName(QStringLiteral("TFormBonus1"));
  setWindowTitle(QStringLiteral("Bonus Record"));
  auto* layout = new QVBoxLayout(this);

  auto* top = new QHBoxLayout;
  m_picker = new EmployeePicker(this, "EmpNoCombo", SearchRule::Prefix);
  auto* label = new QLabel(QStringLiteral("Employee#"), this);
  label->setBuddy(m_picker);
  top->addWidget(label);
  top->addWidget(m_picker);
  top->addStretch(1);
  layout->addLayout(top);
  connect(m_picker, &QComboBox::activated, this,
          [this](int index) { chooseEmployee(m_picker->empNoAt(index)); });

  m_model = new BonusRowsModel(
      [this](const QString& message) {
        QTimer::singleShot(0, this, [this, message] { showError(this, message); });
      },
      this);
  m_grid = new QTableView(this);
  m_grid->setModel(m_model);
  setUpGrid(m_grid, QStringLiteral("BonusGrid"));
  m_grid->setSelectionBehavior(QAbstractItemView::SelectItems);
  m_grid->setItemDelegate(new CheckedTextDelegate(records::isGridAmountPrefix, m_grid));
  const int width = setColumnWidthsInChars(m_grid, {8, 5, 12, 12, 12, 12, 12, 14});
  m_rows = new RowStorer(m_grid, *m_model, [this](int row) { return storeRow(row); });
  m_rows->keepRefusedRows(kFirstAmount);
  layout->addWidget(m_grid, 1);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(makeCloseButton(this));
  layout->addLayout(buttons);
  applyViewOnly(m_context, this, {}, {m_grid});

  auto employees = records::recordEmployees(m_db, m_context, records::EmployeeOrder::EmpNo);
  if (employees)
    m_picker->setEmployees(*employees);
  else
    showError(this, employees.message());
  chooseEmployee(employees && !employees->empty() ? employees->front().empNo : QString());
  resize(width + 60, 480);
}

BonusScreen::~BonusScreen() = default;

void BonusScreen::chooseEmployee(const QString& empNo) {
  if (empNo != m_empNo && !m_rows->storeAll()) {
    m_picker->showEmployee(m_empNo);
    return;
  }
  m_empNo = empNo;
  m_picker->showEmployee(m_empNo);
  loadRows();
}

void BonusScreen::loadRows() {
  if (m_empNo.isEmpty()) {
    m_model->setRows({});
    return;
  }
  auto rows = records::bonusRows(m_db, m_context, m_empNo);
  if (!rows) {
    showError(this, rows.message());
    return;
  }
  // The hold lasts to the end of the function, so it covers both the exchange of the rows and the
  // move of the current cell.
  const auto hold = m_rows->hold();
  m_model->setRows(std::move(*rows));
  if (m_model->rowCount() > 0) m_grid->setCurrentIndex(m_model->index(0, kFirstAmount));
}

bool BonusScreen::storeRow(int row) {
  // The row is marked as stored only after the database has taken it; on failure the mark is
  // withheld and false goes back to the storer.
  if (Status s = records::saveBonusRow(m_db, m_context, m_empNo, m_model->at(row)); !s) {
    showError(this, s.message());
    return false;
  }
  m_model->markStored(row);
  return true;
}

void BonusScreen::reject() {
  // A refused store keeps the dialog open, so that the typed amount can be corrected.
  if (!m_rows->storeAll()) return;
  QDialog::reject();
}

}  // namespace ye::ui
