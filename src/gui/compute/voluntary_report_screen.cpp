#include "gui/compute/voluntary_report_screen.h"

#include "compute/run_state.h"
#include "compute/voluntary_report.h"
#include "gui/reports/report_preview.h"
#include "gui/widgets/lookup_dialog.h"
#include "gui/widgets/messages.h"
#include "gui/widgets/progress_window.h"
#include "reports/voluntary_report.h"
#include "session/employee_selection.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace ye::ui {

VoluntaryReportScreen::VoluntaryReportScreen(data::Database& db, session::YearContext& context,
                                             QWidget* parent)
    : QDialog(parent), m_db(db), m_context(context) {
  setObjectName(QStringLiteral("TFormVolRpt"));
  setWindowTitle(reports::kVoluntaryReportCaption);
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;

  // An employee number with its lookup button beside it.
  auto employeeEdit = [this, form](const char* name, const char* lookupName, const QString& label) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setMaxLength(12);
    edit->installEventFilter(this);
    auto* button = new QToolButton(this);
    button->setObjectName(QString::fromLatin1(lookupName));
    button->setText(QStringLiteral("..."));
    button->setToolTip(QStringLiteral("Choose an employee (Alt+Down)"));
    button->setFocusPolicy(Qt::NoFocus);
    connect(button, &QToolButton::clicked, this, [this, edit] { pickEmployee(edit); });
    auto* row = new QWidget(this);
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->addWidget(edit, 1);
    rowLayout->addWidget(button);
    form->addRow(label, row);
    return edit;
  };
  m_from =
      employeeEdit("FromEmployeeEdit", "FromEmployeeLookup", QStringLiteral("From Employee :"));
  m_to = employeeEdit("ToEmployeeEdit", "ToEmployeeLookup", QStringLiteral("To Employee :"));

  m_period = new QComboBox(this);
  m_period->setObjectName(QStringLiteral("PeriodCombo"));
  m_period->addItems(compute::voluntaryPeriods(m_context));
  m_period->setCurrentText(compute::kWholeYear);
  form->addRow(QStringLiteral("Period :"), m_period);

  m_contributorsOnly =
      new QCheckBox(QStringLiteral("Print Employee with Voluntary Contribution ? "), this);
  m_contributorsOnly->setObjectName(QStringLiteral("ContributorsOnlyCheck"));
  m_contributorsOnly->setChecked(true);
  form->addRow(m_contributorsOnly);
  layout->addLayout(form);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  auto* print = new QPushButton(QStringLiteral("&Print"), this);
  print->setObjectName(QStringLiteral("PrintButton"));
  print->setDefault(true);
  auto* close = new QPushButton(QStringLiteral("&Close"), this);
  close->setObjectName(QStringLiteral("CloseButton"));
  close->setAutoDefault(false);
  buttons->addWidget(print);
  buttons->addWidget(close);
  layout->addLayout(buttons);

  connect(print, &QPushButton::clicked, this, &VoluntaryReportScreen::preview);
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  loadEmployees();
  m_from->setFocus();
}

void VoluntaryReportScreen::loadEmployees() {
  ProgressWindow opening(this);
  auto selection = EmployeeSelection::open(m_db, m_context, opening.progress());
  if (!selection) {
    opening.finish();
    showError(this, selection.message());
    return;
  }
  auto employees = selection->selectionList(EmployeeSelection::Order::EmpNo);
  if (!employees) {
    showError(this, employees.message());
    return;
  }
  for (const EmployeeListRow& e : *employees) m_employees.push_back({e.empNo, e.name});
  // The range starts as wide as the user's list.
  if (!m_employees.empty()) {
    m_from->setText(m_employees.front().at(0));
    m_to->setText(m_employees.back().at(0));
  }
}

bool VoluntaryReportScreen::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && (watched == m_from || watched == m_to)) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Down && key->modifiers() == Qt::AltModifier) {
      pickEmployee(static_cast<QLineEdit*>(watched));
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void VoluntaryReportScreen::pickEmployee(QLineEdit* edit) {
  LookupDialog dialog(QStringLiteral("Employee"),
                      {{QStringLiteral("EMP_NO"), 12}, {QStringLiteral("EMP_NAME"), 30}},
                      m_employees, 0, this);
  dialog.setObjectName(QStringLiteral("EmployeeLookupDialog"));
  dialog.setSearchText(edit->text().trimmed());
  if (dialog.exec() != QDialog::Accepted || dialog.currentRow() < 0) return;
  edit->setText(dialog.currentValues().value(0));
  edit->setFocus();
}

void VoluntaryReportScreen::preview() {
  compute::VoluntarySelection selection;
  selection.fromEmployee = m_from->text().trimmed();
  selection.toEmployee = m_to->text().trimmed();
  selection.period = m_period->currentText();
  selection.contributorsOnly = m_contributorsOnly->isChecked();
  if (Status s = compute::checkSelection(m_context, selection); !s) {
    showError(this, s.message());
    m_from->setFocus();
    m_from->selectAll();
    return;
  }
  ScreenPrompter prompter(this);
  if (Status s = compute::warnIfRecalculationUnfinished(m_db, prompter); !s) {
    showError(this, s.message());
    return;
  }
  ReportPreview window(reports::voluntaryReportRun(m_db, m_context, selection),
                       reports::kVoluntaryReportCaption, this, printerOf(m_context));
  window.setObjectName(QStringLiteral("VoluntaryReportPreview"));
  window.exec();
  if (!window.status()) showError(this, window.status().message());
}

}  // namespace ye::ui
