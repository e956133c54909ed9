/*
 * Edits two things on two pages: one allowance record for the year, and a remark that is applied
 * to employees in one go. The allowance is loaded when the screen opens and kept in m_saved;
 * display() puts it into the fields, shown() reads the fields back, and reject() compares the two
 * to decide whether to offer saving. save() renews m_saved after a successful write. The remark
 * page has no such saved copy: process() asks for confirmation and applies the three lines at
 * once.
 */
#include "gui/compute/global_update_screen.h"

#include "compute/funds.h"
#include "gui/widgets/messages.h"
#include "gui/widgets/row_grid.h"
#include "gui/widgets/view_only.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QValidator>

namespace ye::ui {

namespace {

// The validator and shown() give the parser the same limit, so an amount the field lets in can
// also be read back.
constexpr int kAmountDigits = 9;

class AmountValidator : public QValidator {
 public:
  using QValidator::QValidator;
  State validate(QString& input, int&) const override {
    // Intermediate is never returned, so a keystroke that would leave a text the parser rejects is
    // refused at once.
    return compute::parseTypedAmount(input, kAmountDigits, 2) ? Acceptable : Invalid;
  }
};

QComboBox* choiceList(QWidget* parent, const char* name,
                      const std::vector<compute::Choice>& choices) {
  auto* combo = new QComboBox(parent);
  combo->setObjectName(QString::fromLatin1(name));
  // The label is what the user sees; the value travels as item data, by which display() finds the
  // entry and shown() reads it.
  for (const compute::Choice& c : choices) combo->addItem(c.label, c.value);
  return combo;
}

// A form row stretches its field over the row; a button keeps the width of its caption.
QWidget* atNaturalWidth(QPushButton* button) {
  auto* row = new QWidget(button->parentWidget());
  auto* box = new QHBoxLayout(row);
  box->setContentsMargins(0, 0, 0, 0);
  button->setParent(row);
  box->addWidget(button);
  box->addStretch(1);
  return row;
}

QPushButton* button(QWidget* parent, const QString& caption, const char* name) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(QString::fromLatin1(name));
  // Push buttons in a dialog are auto-default; without this, Enter in a text field could press
  // Save or Process.
  b->setAutoDefault(false);
  return b;
}

// The remark fields as the clerk knows them from the employee's record.
QString remarkCaption(compute::RemarkField field) {
  switch (field) {
    case compute::RemarkField::GratuityRemark:
      return QStringLiteral("Gratuity / compensation details");
    case compute::RemarkField::DetailShare:
      return QStringLiteral("Share option details");
    case compute::RemarkField::Remark:
      return QStringLiteral("IR8S remarks");
  }
  // Reached only by a field without a caption above, which then shows its column name.
  return compute::remarkColumn(field);
}

}  // namespace

GlobalUpdateScreen::GlobalUpdateScreen(data::Database& db, session::YearContext& context,
                                       QWidget* parent)
    : QDialog(parent), m_db(db), m_context(context) {
  setObjectName(QStringLiteral("TFormGlobal"));
  setWindowTitle(QStringLiteral("Global Employee Update "));
  auto* layout = new QVBoxLayout(this);
  m_pages = new QTabWidget(this);
  m_pages->setObjectName(QStringLiteral("PageControl"));
  layout->addWidget(m_pages);

  auto* allowance = new QWidget(m_pages);
  allowance->setObjectName(QStringLiteral("AllowanceTab"));
  auto* allowanceForm = new QFormLayout(allowance);
  m_description = new QLineEdit(allowance);
  m_description->setObjectName(QStringLiteral("DescriptionEdit"));
  m_description->setMaxLength(30);
  m_amount = new QLineEdit(allowance);
  m_amount->setObjectName(QStringLiteral("AmountEdit"));
  m_amount->setValidator(new AmountValidator(m_amount));
  m_amount->setAlignment(Qt::AlignRight);
  m_method = choiceList(allowance, "MethodCombo", compute::allowanceMethods());
  m_group = choiceList(allowance, "GroupCombo", compute::allowanceGroups());
  allowanceForm->addRow(QStringLiteral("Description "), m_description);
  allowanceForm->addRow(QStringLiteral("Yearly Amount"), m_amount);
  allowanceForm->addRow(QStringLiteral("Method"), m_method);
  allowanceForm->addRow(QStringLiteral("Type payment"), m_group);
  QPushButton* saveButton = button(allowance, QStringLiteral("&Save"), "SaveButton");
  connect(saveButton, &QPushButton::clicked, this, [this] { save(); });
  allowanceForm->addRow(QString(), atNaturalWidth(saveButton));
  m_pages->addTab(allowance, QStringLiteral("Global Allowance"));

  auto* remark = new QWidget(m_pages);
  remark->setObjectName(QStringLiteral("RemarkTab"));
  auto* remarkForm = new QFormLayout(remark);
  m_field = new QComboBox(remark);
  m_field->setObjectName(QStringLiteral("RemarkFieldCombo"));
  // The field's number goes along as item data, for process() to cast back.
  for (compute::RemarkField f : {compute::RemarkField::GratuityRemark,
                                 compute::RemarkField::DetailShare, compute::RemarkField::Remark})
    m_field->addItem(remarkCaption(f), static_cast<int>(f));
  remarkForm->addRow(QStringLiteral("Remark Field"), m_field);
  for (int i = 0; i < 3; ++i) {
    m_texts[i] = new QLineEdit(remark);
    m_texts[i]->setObjectName(QStringLiteral("Remark%1Edit").arg(i + 1));
    remarkForm->addRow(i == 0 ? QStringLiteral("Description") : QString(), m_texts[i]);
  }
  QPushButton* processButton = button(remark, QStringLiteral("Process"), "ProcessButton");
  connect(processButton, &QPushButton::clicked, this, &GlobalUpdateScreen::process);
  remarkForm->addRow(QString(), atNaturalWidth(processButton));
  m_pages->addTab(remark, QStringLiteral("Global Remark"));

  // Three outcomes: the load failed, it found nothing for the year, or it found the allowance.
  // Only the last changes m_saved; display() follows in each case, so the fields start from
  // m_saved.
  auto loaded = compute::loadGlobalAllowance(m_db, m_context.year);
  if (!loaded) {
    showError(this, loaded.message());
  } else if (!*loaded) {
    warn(this, compute::global_messages::kYearNotFound);
  } else {
    m_saved = **loaded;
  }
  display(m_saved);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(makeCloseButton(this));
  layout->addLayout(buttons);
  std::vector<QWidget*> writers{saveButton, processButton, m_description, m_amount,
                                m_method,   m_group,       m_field};
  for (QLineEdit* text : m_texts) writers.push_back(text);
  applyViewOnly(m_context, this, writers);
  resize(560, 300);
}

void GlobalUpdateScreen::display(const compute::GlobalAllowance& allowance) {
  m_description->setText(allowance.description);
  m_amount->setText(QString::fromStdString(allowance.amount.toString(2)));
  // findData() gives -1 for a value that is not in the list; max() turns that into 0, the first
  // entry, instead of a blank combo box.
  m_method->setCurrentIndex(std::max(m_method->findData(allowance.method), 0));
  m_group->setCurrentIndex(std::max(m_group->findData(allowance.group), 0));
}

std::optional<compute::GlobalAllowance> GlobalUpdateScreen::shown() const {
  // An amount that does not parse makes the whole result empty, which save() reports and reject()
  // takes as a change.
  const std::optional<Money> amount = compute::parseTypedAmount(m_amount->text(), kAmountDigits, 2);
  if (!amount) return std::nullopt;
  return compute::GlobalAllowance{m_description->text(), *amount,
                                  m_method->currentData().toString(),
                                  m_group->currentData().toString()};
}

bool GlobalUpdateScreen::save() {
  const std::optional<compute::GlobalAllowance> allowance = shown();
  if (!allowance) {
    showError(this, QStringLiteral("The yearly amount is not a number."));
    return false;
  }
  if (Status s = compute::saveGlobalAllowance(m_db, m_context.year, *allowance); !s) {
    showError(this, s.message());
    return false;
  }
  // Only after the write, so that a failed save still counts as a change when the screen closes.
  m_saved = *allowance;
  return true;
}

void GlobalUpdateScreen::process() {
  if (!confirm(this, compute::global_messages::kUpdate)) return;
  const auto field = static_cast<compute::RemarkField>(m_field->currentData().toInt());
  // All three lines are passed on as typed, empty ones included.
  auto done = compute::applyGlobalRemark(
      m_db, m_context, field, {m_texts[0]->text(), m_texts[1]->text(), m_texts[2]->text()});
  if (!done) {
    showError(this, done.message());
    return;
  }
  inform(this, compute::global_messages::kCompleted);
}

void GlobalUpdateScreen::reject() {
  // With 500 saved and 600 in the field the two differ and the question comes up: No closes and
  // drops the 600, Yes closes only if save() succeeds. Equal values skip the question, and an
  // empty shown() never equals m_saved.
  if (shown() != m_saved && confirm(this, compute::global_messages::kSaveRecord) && !save()) return;
  QDialog::reject();
}

}  // namespace ye::ui
