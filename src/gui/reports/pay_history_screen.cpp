/*
 * Collects the period range, employee range and layout options of a pay history, then either
 * previews the report or generates documents from the same choices. Both paths read the widgets
 * through parameters(), check the values, and do the slow work on a worker with its own connection
 * under a progress window before telling the user how it ended. The generating screen is the same
 * dialog with its buttons switched after construction, so a change to the shared widgets affects
 * both.
 */
#include "gui/reports/pay_history_screen.h"

#include "gui/reports/report_preview.h"
#include "gui/widgets/employee_number_edit.h"
#include "gui/widgets/messages.h"
#include "gui/widgets/progress_window.h"
#include "gui/widgets/view_only.h"
#include "reports/e_pay_history.h"
#include "reports/ir8a_runs.h"
#include "session/employee_selection.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace ye::ui {

namespace {
// These texts are both the items of the format box and the values it is compared with, so the
// choice is recognised by its wording, not by its index.
const QString kPortrait = QStringLiteral("Portrait Format");
const QString kLandscape = QStringLiteral("Landscape Format");
}  // namespace

PayHistoryScreen::PayHistoryScreen(data::Database& db, session::YearContext& context,
                                   QWidget* parent)
    : QDialog(parent), m_db(db), m_context(context) {
  setObjectName(QStringLiteral("TQRprnForm"));
  setWindowTitle(reports::kPayHistoryCaption);
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;

  const reports::PayHistoryParameters defaults = reports::defaultPayHistoryParameters(m_context);
  // The items go in before the default is selected, because setCurrentText on a box that is not
  // editable does nothing when the text is not in the list; an unknown default leaves the first
  // period selected.
  auto periodBox = [this](const char* name, const QString& current) {
    auto* box = new QComboBox(this);
    box->setObjectName(QString::fromLatin1(name));
    box->addItems(reports::payHistoryPeriods(m_context));
    box->setCurrentText(current);
    return box;
  };
  m_fromPeriod = periodBox("FromPeriodCombo", defaults.fromPeriod);
  m_toPeriod = periodBox("ToPeriodCombo", defaults.toPeriod);
  auto* periods = new QHBoxLayout;
  periods->addWidget(m_fromPeriod);
  periods->addWidget(new QLabel(QStringLiteral("To"), this));
  periods->addWidget(m_toPeriod);
  form->addRow(QStringLiteral("From Period"), periods);

  m_from = new EmployeeNumberEdit("FromEmployeeEdit", "FromEmployeeLookup", this);
  m_to = new EmployeeNumberEdit("ToEmployeeEdit", "ToEmployeeLookup", this);
  auto* employees = new QHBoxLayout;
  employees->addWidget(m_from, 1);
  employees->addWidget(new QLabel(QStringLiteral("To"), this));
  employees->addWidget(m_to, 1);
  form->addRow(QStringLiteral("Employee"), employees);

  m_format = new QComboBox(this);
  m_format->setObjectName(QStringLiteral("PrintFormatCombo"));
  m_format->addItems({kPortrait, kLandscape});
  form->addRow(QStringLiteral("Print Format"), m_format);

  // Each call adds its row to the form at once, so the order of the calls below is the order on
  // screen.
  auto check = [this, form](const char* name, const QString& caption) {
    auto* box = new QCheckBox(caption, this);
    box->setObjectName(QString::fromLatin1(name));
    form->addRow(box);
    return box;
  };
  m_byName = check("SortByNameCheck", QStringLiteral("Sorted by Employee Name ?"));
  m_newPage = check("NewPageCheck", QStringLiteral("New page for second half ?"));
  m_hideHeader = check("HideHeaderCheck", QStringLiteral("Hide Employee Header"));
  // The halves only exist on the portrait layout.
  connect(m_format, &QComboBox::currentTextChanged, this,
          [this](const QString& text) { m_newPage->setEnabled(text == kPortrait); });
  layout->addLayout(form);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  auto* process = new QPushButton(QStringLiteral("P&rocess"), this);
  process->setObjectName(QStringLiteral("ProcessButton"));
  process->setDefault(true);
  m_process = process;
  // "E - Pay History" shows "Generate" in place of "P&rocess".
  m_generate = new QPushButton(QStringLiteral("&Generate"), this);
  m_generate->setObjectName(QStringLiteral("GenerateButton"));
  // Without auto-default, a button that gets the focus does not take over the Enter key from the
  // dialog's default button.
  m_generate->setAutoDefault(false);
  m_generate->hide();
  auto* exit = new QPushButton(QStringLiteral("E&xit"), this);
  exit->setObjectName(QStringLiteral("ExitButton"));
  exit->setAutoDefault(false);
  buttons->addWidget(process);
  buttons->addWidget(m_generate);
  buttons->addWidget(exit);
  layout->addLayout(buttons);
  connect(process, &QPushButton::clicked, this, &PayHistoryScreen::process);
  connect(m_generate, &QPushButton::clicked, this, &PayHistoryScreen::generate);
  connect(exit, &QPushButton::clicked, this, &QDialog::reject);

  // Comes after both employee fields are built, since it fills them.
  loadEmployees();
  m_fromPeriod->setFocus();
}

reports::PayHistoryParameters PayHistoryScreen::parameters() const {
  reports::PayHistoryParameters p;
  p.fromPeriod = m_fromPeriod->currentText();
  p.toPeriod = m_toPeriod->currentText();
  p.fromEmployee = m_from->text();
  p.toEmployee = m_to->text();
  p.format = m_format->currentText() == kLandscape ? reports::PayHistoryFormat::Landscape
                                                   : reports::PayHistoryFormat::Portrait;
  p.sortByName = m_byName->isChecked();
  // A disabled box keeps its tick. Tick it in portrait, then switch to landscape: isChecked() is
  // still true but isEnabled() is false, so the option goes out as false; back in portrait the
  // tick counts again.
  p.newPageForSecondHalf = m_newPage->isEnabled() && m_newPage->isChecked();
  p.hideEmployeeHeader = m_hideHeader->isChecked();
  return p;
}

void PayHistoryScreen::loadEmployees() {
  setWidestRange(m_from, m_to, loadEmployeeChoices(m_db, m_context, this));
}

void PayHistoryScreen::process() {
  const reports::PayHistoryParameters p = parameters();
  if (Status s = reports::checkPayHistory(m_context, p); !s) {
    showError(this, s.message());
    return;
  }
  // The lines are worked out on a worker with a connection of its own, so that the window
  // repaints and Escape stops the run.
  ProgressWindow window(this);
  // The worker reads this copy and p, not the context shared with the window; both are locals that
  // must outlive the run.
  const session::YearContext context = m_context;
  auto history = runOnOwnConnection<reports::PayHistory>(
      window, m_db, [&](data::Database& own, Progress& progress) {
        return reports::preparePayHistory(own, context, p, &progress);
      });
  // The order of the tests matters: the result may be dereferenced only once it is known to have
  // succeeded, and a cancelled run must leave quietly before its lines are looked at, or it could
  // be reported as having no history.
  if (!history) {
    showError(this, history.message());
    return;
  }
  if (history->cancelled) return;
  if (history->lines.empty()) {
    inform(this, QStringLiteral("There is no pay history of the employees chosen from %1 to %2.")
                     .arg(p.fromPeriod, p.toPeriod));
    return;
  }
  ReportPreview preview(reports::payHistoryRun(m_context, p, *history),
                        reports::kPayHistoryPreviewCaption, this, printerOf(m_context));
  preview.setObjectName(QStringLiteral("PayHistoryPreview"));
  preview.exec();
  // The status is read after exec() returns, so a failure while the preview was open is reported
  // too.
  if (!preview.status()) showError(this, preview.status().message());
}

void PayHistoryScreen::showGenerate() {
  m_process->hide();
  m_generate->show();
  // A dialog has one default button, so this takes Enter away from the hidden process button.
  m_generate->setDefault(true);
  m_format->setCurrentText(kPortrait);
  applyViewOnly(m_context, this, {m_generate});
}

void PayHistoryScreen::generate() {
  const reports::PayHistoryParameters p = parameters();
  if (Status s = reports::checkPayHistory(m_context, p); !s) {
    showError(this, s.message());
    return;
  }
  // The IR8A rows are computed afresh first: the documents go to the employees they hold.
  ProgressWindow window(this);
  window.setWindowTitle(QStringLiteral("Progress Bar"));
  ScreenPrompter screen(&window);
  WorkerPrompter prompter(window, screen);
  const session::YearContext context = m_context;
  auto run = runOnOwnConnection<reports::EPayHistoryResult>(
      window, m_db,
      [&](data::Database& own, Progress& progress) -> Result<reports::EPayHistoryResult> {
        auto counts = reports::computeForForms(own, context, {}, prompter, progress);
        if (!counts) return counts.error();
        // A stop during the computation is handed back as a cancelled result, not an error, so no
        // documents are started and the outcome below is a warning.
        if (counts->cancelled) {
          reports::EPayHistoryResult none;
          none.cancelled = true;
          return none;
        }
        return reports::runEPayHistory(own, context, p, progress);
      });
  // The window object lives until the method returns, so it is finished here, before a message
  // opens.
  window.finish();
  if (!run)
    showError(this, run.message());
  else if (run->cancelled)
    warn(this, reports::e_pay_history_messages::stopped(run->done, run->employees));
  else
    inform(this, reports::e_pay_history_messages::kDone);
}

EPayHistoryScreen::EPayHistoryScreen(data::Database& db, session::YearContext& context,
                                     QWidget* parent)
    : PayHistoryScreen(db, context, parent) {
  // The base constructor has already created both buttons and the format box, which this call
  // needs.
  showGenerate();
}

}  // namespace ye::ui
