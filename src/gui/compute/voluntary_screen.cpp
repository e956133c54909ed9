/*
 * Lets the user pick an employee by number or by name and edit that employee's voluntary rates,
 * one row per period. Either list leads to chooseEmployee(), which stores pending edits, moves
 * both lists to the same person and has loadRates() fill the model. Edits pass the rate parser
 * into the model, and the row storer writes them through storeRow() under m_empNo. Since a reload
 * replaces the model's rows, edits must be stored before the employee changes or the rates are
 * read again; deleting is the exception.
 */
#include "gui/compute/voluntary_screen.h"

#include "gui/widgets/messages.h"
#include "gui/widgets/row_grid.h"
#include "gui/widgets/view_only.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace ye::ui {

namespace {

// The order has to match the captions VoluntaryModel hands to RowsModel, as these values serve as
// column numbers.
enum Column { Period, Ee, Er };

// An editable list of employees whose typed text turns to upper case, as the codes and names
// are kept.
QComboBox* employeeList(QWidget* parent, const char* name) {
  auto* combo = new QComboBox(parent);
  combo->setObjectName(QString::fromLatin1(name));
  combo->setEditable(true);
  combo->setInsertPolicy(QComboBox::NoInsert);
  QLineEdit* edit = combo->lineEdit();
  QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
    // setText() moves the cursor to the end, so its position is kept and put back. Typing b
    // between A and C leaves the cursor at 2; without the restore it would jump to 3 and the next
    // letter would land after C. setText() does not emit textEdited, so the slot does not trigger
    // itself.
    const int cursor = edit->cursorPosition();
    edit->setText(text.toUpper());
    edit->setCursorPosition(cursor);
  });
  return combo;
}

}  // namespace

// Grid model of one employee's rates: the period is fixed, the two rate columns are editable. It
// holds no employee number; the screen supplies that when it stores a row.
class VoluntaryModel : public RowsModel<compute::VoluntaryRate> {
 public:
  explicit VoluntaryModel(QObject* parent)
      : RowsModel({QStringLiteral("Period"), QStringLiteral("Vol 'Ee"), QStringLiteral("Vol ' Er")},
                  parent) {}

  Qt::ItemFlags flags(const QModelIndex& index) const override {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    return index.column() == Period ? f : f | Qt::ItemIsEditable;
  }

  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid()) return {};
    if (role == Qt::TextAlignmentRole && index.column() != Period)
      return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    // Display and edit role share the text below, so an editor opens with exactly what the cell
    // shows.
    if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
    const compute::VoluntaryRate& r = at(index.row());
    switch (index.column()) {
      case Period:
        return r.period;
      case Ee:
        return QString::fromStdString(r.ee.toString(2));
      case Er:
        return QString::fromStdString(r.er.toString(2));
      default:
        return {};
    }
  }

  bool setData(const QModelIndex& index, const QVariant& value, int role) override {
    if (!index.isValid() || role != Qt::EditRole || index.column() == Period) return false;
    // Text the parser refuses leaves the row untouched and is not reported as a change. The
    // delegates of both rate columns test with the same parser, so the two agree on what is a
    // valid rate.
    const std::optional<Money> rate = compute::parseVoluntaryRate(value.toString());
    if (!rate) return false;
    (index.column() == Ee ? edit(index.row()).ee : edit(index.row()).er) = *rate;
    changed(index.row());
    return true;
  }
};

VoluntaryScreen::VoluntaryScreen(data::Database& db, session::YearContext& context, QWidget* parent)
    : QDialog(parent), m_db(db), m_context(context) {
  setObjectName(QStringLiteral("TFormVol"));
  setWindowTitle(QStringLiteral("Employee Voluntary Contribution Setup"));
  auto* layout = new QVBoxLayout(this);

  auto* pick = new QGridLayout;
  m_byNumber = employeeList(this, "EmpNoCombo");
  m_byName = employeeList(this, "EmpNameCombo");
  auto* numberLabel = new QLabel(QStringLiteral("Employee No"), this);
  numberLabel->setBuddy(m_byNumber);
  auto* nameLabel = new QLabel(QStringLiteral("Name"), this);
  nameLabel->setBuddy(m_byName);
  pick->addWidget(numberLabel, 0, 0);
  pick->addWidget(m_byNumber, 0, 1);
  pick->addWidget(nameLabel, 1, 0);
  pick->addWidget(m_byName, 1, 1);
  pick->setColumnStretch(1, 1);
  layout->addLayout(pick);
  // activated reports a choice by the user, not a setCurrentIndex() call, so chooseEmployee() can
  // move both lists without being called again.
  for (QComboBox* list : {m_byNumber, m_byName})
    connect(list, &QComboBox::activated, this,
            [this, list](int index) { chooseEmployee(list->itemData(index).toString()); });

  m_contributorsOnly =
      new QCheckBox(QStringLiteral("Show  employees who contributed voluntary Fund ?"), this);
  m_contributorsOnly->setObjectName(QStringLiteral("ContributorsOnlyCheck"));
  connect(m_contributorsOnly, &QCheckBox::toggled, this, [this] {
    // Stored first because the reload ends in loadRates(), which replaces the rows, and
    // chooseEmployee() does not store when the employee stays the same.
    if (m_rows->storeAll()) loadEmployees();
  });
  layout->addWidget(m_contributorsOnly);

  m_model = new VoluntaryModel(this);
  m_grid = new QTableView(this);
  m_grid->setModel(m_model);
  setUpGrid(m_grid, QStringLiteral("VolGrid"));
  auto* rates = new CheckedTextDelegate(
      [](const QString& text) { return compute::parseVoluntaryRate(text).has_value(); }, this);
  m_grid->setItemDelegateForColumn(Ee, rates);
  m_grid->setItemDelegateForColumn(Er, rates);
  m_rows = new RowStorer(m_grid, *m_model, [this](int row) { return storeRow(row); });
  layout->addWidget(m_grid, 1);

  auto* buttons = new QHBoxLayout;
  auto button = [&](const QString& caption, const char* name, void (VoluntaryScreen::*act)()) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, act);
    buttons->addWidget(b);
    return b;
  };
  QWidget* writers[] = {
      button(QStringLiteral("Add"), "AddButton", &VoluntaryScreen::add),
      button(QStringLiteral("&Add All"), "AddAllButton", &VoluntaryScreen::addAll),
      button(QStringLiteral("Delete"), "DeleteButton", &VoluntaryScreen::remove)};
  buttons->addStretch(1);
  buttons->addWidget(makeCloseButton(this));
  layout->addLayout(buttons);
  applyViewOnly(m_context, this, {std::begin(writers), std::end(writers)}, {m_grid});

  // Has to come after the model, the grid and the row storer exist, as it runs through
  // chooseEmployee() and loadRates().
  loadEmployees();
  resize(460, 560);
}

VoluntaryScreen::~VoluntaryScreen() = default;

void VoluntaryScreen::loadEmployees() {
  auto employees = compute::voluntaryEmployees(m_db, m_context, m_contributorsOnly->isChecked());
  if (!employees) {
    showError(this, employees.message());
    return;
  }
  m_byNumber->clear();
  m_byName->clear();
  bool stillOffered = false;
  for (const compute::VoluntaryEmployee& e : *employees) {
    m_byNumber->addItem(e.empNo, e.empNo);
    // Remembers whether the current employee survives the new filter; if not, the screen falls
    // back to no employee and an empty grid.
    stillOffered = stillOffered || e.empNo == m_empNo;
  }
  // The number list is already filled in the order received, so the same vector can be re-sorted
  // for the name list. The stable sort keeps employees with equal names in that order; each entry
  // carries the number, which tells them apart.
  std::stable_sort(employees->begin(), employees->end(),
                   [](const auto& a, const auto& b) { return a.name < b.name; });
  for (const compute::VoluntaryEmployee& e : *employees) m_byName->addItem(e.name, e.empNo);
  chooseEmployee(stillOffered ? m_empNo : QString());
}

void VoluntaryScreen::chooseEmployee(const QString& empNo) {
  // storeRow() writes under m_empNo, so pending edits must go out before it changes, or they would
  // be filed under the next employee. A refused row stops the switch.
  if (empNo != m_empNo && !m_rows->storeAll()) return;
  m_empNo = empNo;
  // An employee not in the lists gives -1 from findData(), which leaves both without a selection.
  m_byNumber->setCurrentIndex(m_byNumber->findData(empNo));
  m_byName->setCurrentIndex(m_byName->findData(empNo));
  loadRates();
}

void VoluntaryScreen::loadRates() {
  if (m_empNo.isEmpty()) {
    m_model->setRows({});
    return;
  }
  auto rates = compute::voluntaryRates(m_db, m_context.year, m_empNo);
  if (!rates) {
    showError(this, rates.message());
    return;
  }
  m_model->setRows(std::move(*rates));
  // Starts on the first editable cell, so a rate can be typed at once.
  if (m_model->rowCount() > 0) m_grid->setCurrentIndex(m_model->index(0, Ee));
}

bool VoluntaryScreen::storeRow(int row) {
  if (Status s = compute::saveVoluntaryRate(m_db, m_empNo, m_model->at(row)); !s) {
    showError(this, s.message());
    return false;
  }
  // Reached only after a successful save, so a refused row still counts as changed.
  m_model->markStored(row);
  return true;
}

void VoluntaryScreen::add() {
  // Stored first, since loadRates() rereads the rows. It does so after a failure too, so the grid
  // shows what the database holds.
  if (m_empNo.isEmpty() || !m_rows->storeAll()) return;
  auto added = compute::addVoluntaryRates(m_db, m_context.year, m_empNo);
  if (!added) showError(this, added.message());
  loadRates();
}

void VoluntaryScreen::addAll() {
  if (!m_rows->storeAll()) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  auto run = compute::addAllVoluntaryRates(m_db, m_context.year);
  // Restored before a possible error message, which would otherwise appear under the wait cursor.
  QApplication::restoreOverrideCursor();
  if (!run) showError(this, run.message());
  loadRates();
}

void VoluntaryScreen::remove() {
  // Pending edits are not stored here: they belong to the rates being deleted, and the reload
  // drops them.
  if (m_empNo.isEmpty() || !confirm(this, compute::voluntary_messages::kDelete)) return;
  auto removed = compute::deleteVoluntaryRates(m_db, m_context.year, m_empNo);
  if (!removed) showError(this, removed.message());
  loadRates();
}

void VoluntaryScreen::reject() {
  if (!m_rows->storeAll()) return;
  QDialog::reject();
}

}  // namespace ye::ui
