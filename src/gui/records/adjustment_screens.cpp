#include "gui/records/adjustment_screens.h"

#include "base/progress.h"
#include "gui/widgets/employee_picker.h"
#include "gui/widgets/messages.h"
#include "gui/widgets/money_edit.h"
#include "gui/widgets/view_only.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ye::ui {

namespace m = records::adjustment_messages;

namespace {

// One amount on the form. The column name is at once the key in the record's amounts, the key in
// m_amounts and the object name of the edit, so a new amount needs only a new table entry here.
struct AmountField {
  const char* column;
  const char* label;
};

// The income side of the form, then the deductions.
const AmountField kIncome[] = {
    {"GROSSWAGE", "a) Gross Salary, Fees,  Leave Pay, Wages and Overtime Pay: "},
    {"BONUS", "b) Bonus (non-contractual  && contractual)"},
    {"DIRECTORFEE", "c) Director Fees"},
    {"TRANSAMT", "d) Allowances  : Transport"},
    {"ENTERAMT", "Entertainment"},
    {"OTHERAMT", "Others"},
    {"COMMISSIONAMT", "d1) Gross Commission"},
    {"PENSIONAMT", "2) Pension :"},
};
const AmountField kLumpSums[] = {
    {"GRATUITY1", "d2) Lump sump payment :         Gratuity "},
    {"GRATUITY2", "Compensation for loss of office "},
    {"GRATUITY3", "Notice Pay "},
    {"GRATUITY4", "Ex-gratia payment "},
    {"GRATUITY5", "Others (please state nature) "},
    {"VARIANCE",
     "g) Excess/Voluntary contribution to CPF by employer (less amount refunded/to be refunded)"},
    {"PROFIT",
     "h) Gains and profits from Employee Stock Option (ESOP)/ Other forms of Employee Share "},
    {"PROFIT_BEFORE_2003", "Share option profit for S(10)G "},
    {"PROFIT_AFTER_2003", "Share option profit for S(10)B "},
    {"VALUEINKIND", "i) Value of Benefits-in-kind "},
};
const AmountField kDeductions[] = {
    {"CPFEE",
     "a) EMPLOYEE'S COMPULSORY  contribution to *  CPF / Designated Pension/Provident Fund"},
    {"FUNDAMT",
     "b) Donations deducted through salaries for Mendaki / Community Chest / SINDA / CDAC / ECF "
     "/ other tax exempt donations"},
    {"MOSQ", "c) Contributions,   deducted through salaries for Mosque Building Fund "},
};

// Anything other than L reads as the current year, an empty type included.
QString typeCaption(const QString& type) {
  return type == QLatin1String("L") ? QStringLiteral("Last Year") : QStringLiteral("Current Year");
}

}  // namespace

// ---- the list ----

AdjustmentListScreen::AdjustmentListScreen(data::Database& db, session::YearContext& context,
                                           QWidget* parent)
    : EmployeeListScreen(QStringLiteral("Adjustment Employee Record"),
                         QStringLiteral("TFormAddEmpAdj"), parent),
      m_db(db),
      m_context(context) {
  // The buttons belong to the base class and are found by object name, so the names here have to
  // match those it sets.
  applyViewOnly(m_context, this,
                {findChild<QPushButton*>(QStringLiteral("DeleteButton")),
                 findChild<QPushButton*>(QStringLiteral("NewButton"))});
  resize(900, 480);
}

bool AdjustmentListScreen::readRows(std::vector<ListedEmployee>& rows) {
  auto listed = records::adjustedEmployees(m_db, m_context);
  if (!listed) {
    showError(this, listed.message());
    return false;
  }
  // The type travels with the row and comes back as its tag in editRecord(), which uses it to open
  // the right one of an employee's rows.
  for (const records::AdjustedEmployee& a : *listed)
    rows.push_back(
        {a.empNo, a.name, a.payGroup, a.department, a.lastPayment, a.hired, a.terminated, a.type});
  return true;
}

QString AdjustmentListScreen::newRecord() {
  AdjustmentScreen screen(m_db, m_context, this);
  screen.exec();
  return screen.employee();
}

void AdjustmentListScreen::editRecord(const ListedEmployee& row) {
  AdjustmentScreen screen(m_db, m_context, this, row.empNo, row.name, row.tag);
  screen.exec();
}

bool AdjustmentListScreen::deleteRecord(const ListedEmployee& row) {
  // Only the employee number is passed, not the tag, so the deletion is not limited to the type of
  // the listed row.
  auto gone = records::deleteAdjustments(m_db, m_context, row.empNo);
  if (!gone) {
    showError(this, gone.message());
    return false;
  }
  return true;
}

// ---- one employee's adjustment ----

AdjustmentScreen::AdjustmentScreen(data::Database& db, session::YearContext& context,
                                   QWidget* parent, const QString& empNo, const QString& name,
                                   const QString& type)
    : QDialog(parent), m_db(db), m_context(context), m_empNo(empNo) {
  setObjectName(QStringLiteral("TUntEmpAdj"));
  setWindowTitle(QStringLiteral("Adjustment"));
  auto* layout = new QVBoxLayout(this);

  auto* header = new QHBoxLayout;
  auto* codeLabel = new QLabel(QStringLiteral("Employee Code "), this);
  header->addWidget(codeLabel);
  m_employee = new EmployeePicker(this, "EmployeePicker", SearchRule::Contains);
  codeLabel->setBuddy(m_employee);
  header->addWidget(m_employee, 1);
  header->addWidget(new QLabel(QStringLiteral("Employee Name  "), this));
  m_name = new QLabel(name, this);
  m_name->setObjectName(QStringLiteral("EmployeeName"));
  m_name->setMinimumWidth(240);
  header->addWidget(m_name, 1);
  layout->addLayout(header);

  auto* choices = new QHBoxLayout;
  choices->addWidget(new QLabel(QStringLiteral("Record"), this));
  m_rows = new QComboBox(this);
  m_rows->setObjectName(QStringLiteral("StoredRows"));
  choices->addWidget(m_rows);
  choices->addSpacing(24);
  choices->addWidget(new QLabel(QStringLiteral("IRAS Year"), this));
  m_type = new QComboBox(this);
  m_type->setObjectName(QStringLiteral("IrasYear"));
  m_type->addItem(QStringLiteral("Current Year"), QStringLiteral("C"));
  m_type->addItem(QStringLiteral("Last Year"), QStringLiteral("L"));
  choices->addWidget(m_type);
  choices->addSpacing(24);
  choices->addWidget(new QLabel(QStringLiteral("Batch Indicator"), this));
  m_batch = new QComboBox(this);
  m_batch->setObjectName(QStringLiteral("BatchIndicator"));
  m_batch->addItem(QStringLiteral("Original"), QStringLiteral("O"));
  m_batch->addItem(QStringLiteral("Amendment"), QStringLiteral("A"));
  choices->addWidget(m_batch);
  choices->addStretch(1);
  layout->addLayout(choices);

  auto* columns = new QHBoxLayout;
  auto addGroup = [this, columns](const QString& title, const AmountField* first,
                                  const AmountField* last) {
    auto* box = new QGroupBox(title, this);
    auto* form = new QFormLayout(box);
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    for (const AmountField* f = first; f != last; ++f) {
      auto* edit = new MoneyEdit(box);
      const QString column = QString::fromLatin1(f->column);
      edit->setObjectName(column);
      edit->setMinimumWidth(110);
      // With a buddy the label reads "&&" as one ampersand, as the caption means it.
      auto* label = new QLabel(QString::fromUtf8(f->label), box);
      label->setWordWrap(true);
      label->setMinimumWidth(220);
      label->setMaximumWidth(300);
      label->setBuddy(edit);
      form->addRow(label, edit);
      m_amounts.insert(column, edit);
      connect(edit, &QLineEdit::textEdited, this, &AdjustmentScreen::changed);
    }
    columns->addWidget(box, 1, Qt::AlignTop);
  };
  addGroup(QStringLiteral("Income"), std::begin(kIncome), std::end(kIncome));
  addGroup(QStringLiteral("Lump sums, gains and benefits"), std::begin(kLumpSums),
           std::end(kLumpSums));
  addGroup(QStringLiteral("Deductions"), std::begin(kDeductions), std::end(kDeductions));
  layout->addLayout(columns);

  auto* note = new QLabel(
      m::kNote + QStringLiteral("\n") + m::kOriginalNote + QStringLiteral("\n") + m::kAmendmentNote,
      this);
  note->setObjectName(QStringLiteral("Note"));
  note->setWordWrap(true);
  layout->addWidget(note);

  auto* buttons = new QHBoxLayout;
  m_save = new QPushButton(QStringLiteral("&Save"), this);
  m_save->setObjectName(QStringLiteral("SaveButton"));
  m_cancel = new QPushButton(QStringLiteral("&Cancel"), this);
  m_cancel->setObjectName(QStringLiteral("CancelButton"));
  m_query = new QPushButton(QStringLiteral("&Query"), this);
  m_query->setObjectName(QStringLiteral("QueryButton"));
  auto* close = new QPushButton(QStringLiteral("&Close"), this);
  close->setObjectName(QStringLiteral("CloseButton"));
  buttons->addStretch(1);
  for (QPushButton* b : {m_save, m_cancel, m_query, close}) {
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  layout->addLayout(buttons);
  connect(m_save, &QPushButton::clicked, this, &AdjustmentScreen::save);
  connect(m_cancel, &QPushButton::clicked, this, &AdjustmentScreen::cancel);
  connect(m_query, &QPushButton::clicked, this, &AdjustmentScreen::query);
  connect(close, &QPushButton::clicked, this, &AdjustmentScreen::reject);
  connect(m_type, &QComboBox::currentIndexChanged, this, &AdjustmentScreen::changed);
  connect(m_batch, &QComboBox::currentIndexChanged, this, &AdjustmentScreen::changed);
  connect(m_rows, &QComboBox::activated, this, [this](int index) {
    if (index < 0) return;
    if (m_dirty && !confirm(this, QStringLiteral("Save record?"))) {
      showStored(m_rows->itemData(index).toString());
      return;
    }
    if (m_dirty && !save()) return;
    showStored(m_rows->itemData(index).toString());
  });

  if (m_empNo.isEmpty()) {
    // New: the user's employees without an adjustment, searched by number or name as typed.
    auto candidates = records::adjustmentCandidates(m_db, m_context);
    if (!candidates) showError(this, candidates.message());
    m_employee->addItem(QString(), QString());
    if (candidates)
      for (const records::AdjustmentCandidate& c : *candidates)
        m_employee->addEmployee(c.empNo, c.name);
    m_employee->setCurrentIndex(0);
    connect(m_employee, &QComboBox::activated, this, &AdjustmentScreen::chooseEmployee);
    m_rows->setEnabled(false);
    display(records::Adjustment());
  } else {
    m_employee->addItem(m_empNo, m_empNo);
    m_employee->setEnabled(false);
    showStored(type);
  }
  m_viewOnly = applyViewOnly(m_context, this, {m_save, m_cancel, m_query});
  if (m_viewOnly) {
    for (MoneyEdit* e : m_amounts) e->setReadOnly(true);
    m_type->setEnabled(false);
    m_batch->setEnabled(false);
  }
}

void AdjustmentScreen::chooseEmployee(int index) {
  const QString empNo = m_employee->empNoAt(index);
  if (empNo == m_empNo) return;
  m_empNo = empNo;
  m_name->setText(m_employee->nameAt(index));
  // A new row for the employee; nothing is stored before "&Save".
  records::Adjustment fresh;
  fresh.empNo = m_empNo;
  m_storedType.clear();
  display(fresh);
}

// Reads the employee's rows afresh and shows the one of the given type. If reading fails, the form
// stays as it is. The argument may be m_storedType itself, as in cancel(), so it must not be used
// once that member has been changed below.
void AdjustmentScreen::showStored(const QString& type) {
  auto rows = records::loadAdjustments(m_db, m_context, m_empNo);
  if (!rows) {
    showError(this, rows.message());
    return;
  }
  // chosen points into m_stored, so the vector must not change between here and the call that
  // displays the row.
  m_stored = std::move(*rows);
  m_rows->clear();
  const records::Adjustment* chosen = nullptr;
  for (const records::Adjustment& a : m_stored) {
    m_rows->addItem(typeCaption(a.type), a.type);
    if (a.type == type) chosen = &a;
  }
  // Without a row of the wanted type the first one is shown. With rows C and L, asking for L shows
  // the second, while an empty type shows C.
  if (!chosen && !m_stored.empty()) chosen = &m_stored.front();
  // With a single row there is nothing to switch to.
  m_rows->setEnabled(m_stored.size() > 1);
  if (!chosen) {
    // Deleted meanwhile: the screen starts a new row for the employee.
    records::Adjustment fresh;
    fresh.empNo = m_empNo;
    m_storedType.clear();
    display(fresh);
    return;
  }
  m_rows->setCurrentIndex(m_rows->findData(chosen->type));
  // Set from the loaded row, not from the type combo: the user may change the combo afterwards,
  // and the save needs the type the row had before.
  m_storedType = chosen->type;
  display(*chosen);
}

// Fills the form from a record and leaves it clean. The record is kept in m_shown as the base for
// typed().
void AdjustmentScreen::display(const records::Adjustment& adjustment) {
  m_filling = true;
  m_shown = adjustment;
  for (auto it = m_amounts.begin(); it != m_amounts.end(); ++it)
    (*it)->setValue(adjustment.amount(it.key()));
  // findData() gives -1 for an unknown or empty code; max(-1, 0) then selects the first entry, so
  // the combo box is not left without a choice.
  m_type->setCurrentIndex(std::max(m_type->findData(adjustment.type), 0));
  m_batch->setCurrentIndex(std::max(m_batch->findData(adjustment.batch), 0));
  m_filling = false;
  // Comes last, so the form counts as unchanged whatever was typed before.
  setClean();
}

records::Adjustment AdjustmentScreen::typed() const {
  // Starts from the record shown, so values the form has no field for survive a save; the fields
  // then overwrite their own columns.
  records::Adjustment a = m_shown;
  a.empNo = m_empNo;
  a.type = m_type->currentData().toString();
  a.batch = m_batch->currentData().toString();
  for (auto it = m_amounts.begin(); it != m_amounts.end(); ++it)
    a.amounts.insert(it.key(), (*it)->value());
  return a;
}

void AdjustmentScreen::changed() {
  // Ignores the signals that display() itself causes.
  if (m_filling) return;
  m_dirty = true;
  setWindowModified(true);
}

void AdjustmentScreen::setClean() {
  m_dirty = false;
  setWindowModified(false);
}

// Returns true only when the row was stored, so callers stay on the current record after false.
bool AdjustmentScreen::save() {
  if (m_viewOnly) return false;
  if (m_empNo.isEmpty()) {
    warn(this, m::kPickEmployee);
    // Amounts without an employee are not kept: the form is blanked, which also clears the dirty
    // mark. A close answered with Yes therefore stays open here, and the next close goes through
    // without a question.
    display(records::Adjustment());
    return false;
  }
  const records::Adjustment a = typed();
  // The old type goes along with the new record, since the user may have turned a C row into an L
  // row; for a new row it is empty.
  if (Status s = records::saveAdjustment(m_db, m_context, a, m_storedType); !s) {
    // What the user typed stays on the screen.
    showError(this, s.message());
    return false;
  }
  if (m_employee->isEnabled()) {
    // A stored employee is no longer one to start a new adjustment for.
    m_employee->setEnabled(false);
  }
  // Reading back refreshes the list of rows and m_storedType, so a second save refers to the row
  // just written.
  showStored(a.type);
  return true;
}

// Drops what was typed without asking. A new row goes back to empty amounts but keeps its
// employee; a stored one is read again from the database.
void AdjustmentScreen::cancel() {
  if (m_storedType.isEmpty()) {
    records::Adjustment fresh;
    fresh.empNo = m_empNo;
    display(fresh);
  } else {
    showStored(m_storedType);
  }
}

// Replaces the amounts with computed ones and stores them at once, without waiting for Save. The
// year type and batch indicator chosen on the form are kept.
void AdjustmentScreen::query() {
  if (m_viewOnly) return;
  if (m_empNo.isEmpty()) {
    warn(this, m::kPickEmployee);
    display(records::Adjustment());
    return;
  }
  ScreenPrompter prompter(this);
  NullProgress progress;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  auto computed = records::computedAmounts(m_db, m_context, m_empNo, prompter, progress);
  // Restored before any of the messages below is shown.
  QApplication::restoreOverrideCursor();
  if (!computed) {
    showError(this, computed.message());
    return;
  }
  // The call can succeed and still carry no amounts; that is reported as information, and the form
  // keeps what was typed.
  if (!*computed) {
    inform(this, m::notComputed(m_empNo));
    return;
  }
  records::Adjustment a = typed();
  // The first star opens the result, the second the optional amounts inside it. The whole set is
  // replaced, so typed amounts do not mix with computed ones.
  a.amounts = **computed;
  m_shown = a;
  if (Status s = records::saveAdjustment(m_db, m_context, a, m_storedType); !s) {
    showError(this, s.message());
    return;
  }
  // Once a row is stored the record belongs to this employee, as after save().
  m_employee->setEnabled(false);
  showStored(a.type);
}

void AdjustmentScreen::reject() {
  // Answering No closes and drops the changes; Yes closes only if the save succeeds. A view-only
  // user is not asked, since save() would refuse and the dialog could not be left with Yes.
  if (m_dirty && !m_viewOnly) {
    if (confirm(this, QStringLiteral("Save record?"))) {
      if (!save()) return;
    }
  }
  QDialog::reject();
}

}  // namespace ye::ui
