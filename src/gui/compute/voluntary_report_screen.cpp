/*
 * Collects an employee range, a period and a contributors-only choice, and shows the matching
 * voluntary contribution report in a modal preview. The constructor builds the controls, fills the
 * range last and connects Print to preview(). That method copies the controls into a selection,
 * has it checked against the year, then runs the check for an unfinished recalculation, and opens
 * the preview when neither step fails. The dialog stays open afterwards, so another range can
 * follow.
 */
#include "gui/compute/voluntary_report_screen.h"

#include "compute/run_state.h"
#include "compute/voluntary_report.h"
#include "gui/reports/report_preview.h"
#include "gui/widgets/employee_number_edit.h"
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

  m_from = new EmployeeNumberEdit("FromEmployeeEdit", "FromEmployeeLookup", this);
  m_to = new EmployeeNumberEdit("ToEmployeeEdit", "ToEmployeeLookup", this);
  form->addRow(QStringLiteral("From Employee :"), m_from);
  form->addRow(QStringLiteral("To Employee :"), m_to);

  m_period = new QComboBox(this);
  m_period->setObjectName(QStringLiteral("PeriodCombo"));
  m_period->addItems(compute::voluntaryPeriods(m_context));
  // On a combo box that is not editable, setCurrentText() can only select an existing entry, so
  // kWholeYear has to be among the periods just added; otherwise the first one stays chosen.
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
  // With auto-default on, Close would become the default button while it has the focus; this way
  // Enter keeps meaning Print.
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
  // The range starts as wide as the user's list.
  setWidestRange(m_from, m_to, loadEmployeeChoices(m_db, m_context, this));
}

void VoluntaryReportScreen::preview() {
  compute::VoluntarySelection selection;
  selection.fromEmployee = m_from->text();
  selection.toEmployee = m_to->text();
  selection.period = m_period->currentText();
  selection.contributorsOnly = m_contributorsOnly->isChecked();
  if (Status s = compute::checkSelection(m_context, selection); !s) {
    showError(this, s.message());
    // The cursor returns to the start of the range with its text selected, so the next keystroke
    // replaces it, whichever part of the selection was refused.
    m_from->setFocus();
    m_from->edit()->selectAll();
    return;
  }
  ScreenPrompter prompter(this);
  if (Status s = compute::warnIfRecalculationUnfinished(m_db, prompter); !s) {
    showError(this, s.message());
    return;
  }
  // exec() blocks until the preview is closed. The window is a local object that outlives the
  // call, so its status can still be read to report a failed run.
  ReportPreview window(reports::voluntaryReportRun(m_db, m_context, selection),
                       reports::kVoluntaryReportCaption, this, printerOf(m_context));
  window.setObjectName(QStringLiteral("VoluntaryReportPreview"));
  window.exec();
  if (!window.status()) showError(this, window.status().message());
}

}  // namespace ye::ui
