/*
 * Lets the user type an employee number or take it from a list of number and name pairs.
 * loadEmployeeChoices builds that list once, and the edits hold it by shared pointer, so both ends
 * of a range can use the same one. The button and Alt+Down both lead to pick, which runs the
 * lookup and writes the chosen number back. A typed number is not compared with the list here.
 */
#include "gui/widgets/employee_number_edit.h"

#include "gui/widgets/lookup_dialog.h"
#include "gui/widgets/messages.h"
#include "gui/widgets/progress_window.h"
#include "session/employee_selection.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

namespace ye::ui {

EmployeeChoices loadEmployeeChoices(data::Database& db, const session::YearContext& context,
                                    QWidget* parent) {
  // Made before anything can fail, so that each return gives a list that may be empty but is not
  // null; setWidestRange dereferences it without a test.
  auto choices = std::make_shared<std::vector<QStringList>>();
  ProgressWindow opening(parent);
  auto selection = EmployeeSelection::open(db, context, opening.progress());
  // The progress window is finished with before an error box can open.
  opening.finish();
  if (!selection) {
    showError(parent, selection.message());
    return choices;
  }
  auto employees = selection->selectionList(EmployeeSelection::Order::EmpNo);
  if (!employees) {
    showError(parent, employees.message());
    return choices;
  }
  choices->reserve(employees->size());
  // The number goes first: pick and setWidestRange take value 0, and the lookup's columns are in
  // this order.
  for (const EmployeeListRow& e : *employees) choices->push_back({e.empNo, e.name});
  return choices;
}

EmployeeNumberEdit::EmployeeNumberEdit(const char* editName, const char* lookupName,
                                       QWidget* parent)
    : QWidget(parent), m_edit(new QLineEdit(this)) {
  m_edit->setObjectName(QString::fromLatin1(editName));
  m_edit->setMaxLength(12);
  // Key presses go to the line edit, which has the focus, so Alt+Down has to be caught there.
  m_edit->installEventFilter(this);
  auto* button = new QToolButton(this);
  button->setObjectName(QString::fromLatin1(lookupName));
  button->setText(QStringLiteral("..."));
  button->setToolTip(QStringLiteral("Choose an employee (Alt+Down)"));
  // The button takes no focus, so Tab passes over it and a click leaves the cursor in the line
  // edit.
  button->setFocusPolicy(Qt::NoFocus);
  connect(button, &QToolButton::clicked, this, [this] { pick(); });
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(m_edit, 1);
  row->addWidget(button);
  setFocusProxy(m_edit);
}

QString EmployeeNumberEdit::text() const { return m_edit->text().trimmed(); }

void EmployeeNumberEdit::setText(const QString& text) { m_edit->setText(text); }

void EmployeeNumberEdit::pick() {
  LookupDialog dialog(QStringLiteral("Employee"),
                      {{QStringLiteral("EMP_NO"), 12}, {QStringLiteral("EMP_NAME"), 30}},
                      *m_choices, 0, this);
  dialog.setObjectName(QStringLiteral("EmployeeLookupDialog"));
  dialog.setSearchText(text());
  // OK can be pressed on an empty list, so the row is tested as well. In either case the typed
  // text stays.
  if (dialog.exec() != QDialog::Accepted || dialog.currentRow() < 0) return;
  m_edit->setText(dialog.currentValues().value(0));
  m_edit->setFocus();
}

bool EmployeeNumberEdit::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_edit && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // The modifiers must be Alt alone; Alt+Shift+Down goes on to the line edit.
    if (key->key() == Qt::Key_Down && key->modifiers() == Qt::AltModifier) {
      pick();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void setWidestRange(EmployeeNumberEdit* from, EmployeeNumberEdit* to,
                    const EmployeeChoices& choices) {
  from->setChoices(choices);
  to->setChoices(choices);
  // With no choices the texts stay as they were. Otherwise the list's order decides: 1001, 1005,
  // 1090 gives 1001 to 1090, and a single employee fills both ends.
  if (choices->empty()) return;
  from->setText(choices->front().value(0));
  to->setText(choices->back().value(0));
}

}  // namespace ye::ui
