/*
 * Runs the CPF recalculation of a year from a small dialog and reports how it ended. The
 * constructor checks that the company year exists and notes a refusal in m_refused, which exec()
 * reads before it shows anything. process() gathers the options, runs the engine on a worker
 * thread behind the progress window, keeps the result in m_lastRun and then shows the ending and,
 * after warnings, the checking report. Clearing the bonus records is a separate path that starts
 * no run and leaves m_lastRun alone.
 */
#include "gui/compute/period_init_screen.h"

#include "data/dialect.h"
#include "gui/reports/report_preview.h"
#include "gui/widgets/messages.h"
#include "gui/widgets/progress_window.h"
#include "gui/widgets/view_only.h"
#include "reports/listings.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ye::ui {

PeriodInitScreen::PeriodInitScreen(data::Database& db, session::YearContext& context,
                                   QWidget* parent)
    : QDialog(parent), m_db(db), m_context(context) {
  setObjectName(QStringLiteral("TFormPrdInit"));
  setWindowTitle(QStringLiteral("Period Initialize"));
  auto* layout = new QVBoxLayout(this);
  for (const QString& line :
       {QStringLiteral("This function will compute:"), QStringLiteral("1. Voluntary Contribution"),
        QStringLiteral("2. Supplementary Bonus"), QStringLiteral("3. CPF contribution")})
    layout->addWidget(new QLabel(line, this));
  auto* start =
      new QLabel(QStringLiteral("Start period : %1    Cycle : E").arg(context.firstPeriod()), this);
  start->setObjectName(QStringLiteral("StartPeriodLabel"));
  layout->addWidget(start);

  // A box starts hidden and unticked, so options() gives false for its settings unless the boxes
  // are brought into view and ticked.
  auto option = [&](const QString& caption, const QString& name) {
    auto* box = new QCheckBox(caption, this);
    box->setObjectName(name);
    box->hide();
    layout->addWidget(box);
    return box;
  };
  m_recalculateWages = option(QStringLiteral("Recalculate Ordinary/Additional Wages ?"),
                              QStringLiteral("RecalculateWagesCheck"));
  m_clearVoluntary =
      option(QStringLiteral("Clear  Voluntary record ?"), QStringLiteral("ClearVoluntaryCheck"));
  m_excludeBonusp = option(QStringLiteral("Excluding BONUSP  except for CPF Contribution "),
                           QStringLiteral("ExcludeBonuspCheck"));
  // Kept for the record; it has no effect and is never offered.
  m_noBonuspInCpfMax = option(QStringLiteral("Do not include BONUSP in the CPFMAX calculation?"),
                              QStringLiteral("NoBonuspInCpfMaxCheck"));

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  auto* processButton = new QPushButton(QStringLiteral("&Process"), this);
  processButton->setObjectName(QStringLiteral("ProcessButton"));
  auto* cancelButton = new QPushButton(QStringLiteral("&Cancel"), this);
  cancelButton->setObjectName(QStringLiteral("CancelButton"));
  // This leaves Process as the button that Enter presses.
  cancelButton->setAutoDefault(false);
  buttons->addWidget(processButton);
  buttons->addWidget(cancelButton);
  layout->addLayout(buttons);
  connect(processButton, &QPushButton::clicked, this, &PeriodInitScreen::process);
  connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
  // Besides the effect on Process, the flag is kept for clearBonus(), which is reached by a key
  // and has no button.
  m_viewOnly = applyViewOnly(context, this, {processButton});

  m_progress = new ProgressWindow(this);
  m_progress->setObjectName(QStringLiteral("TFormInit"));
  m_progress->setWindowTitle(QStringLiteral("Payroll Initialization"));

  auto year = compute::companyYearExists(db, context.year);
  if (!year) {
    // The messages go to the parent, because this dialog is not on screen yet and, once refused,
    // will not be.
    showError(parent, year.message());
    m_refused = true;
  } else if (!*year) {
    showError(parent, compute::recalc_messages::kNoYearOnOpen);
    m_refused = true;
  }
}

PeriodInitScreen::~PeriodInitScreen() = default;

// The refusal is tested here and not in show() or open(), so callers have to open the screen
// through exec().
int PeriodInitScreen::exec() {
  if (m_refused) return QDialog::Rejected;
  return QDialog::exec();
}

// The fourth box, m_noBonuspInCpfMax, is not read here, so its state does not reach the run.
compute::RecalcOptions PeriodInitScreen::options() const {
  compute::RecalcOptions o;
  o.recalculateWages = m_recalculateWages->isChecked();
  o.clearVoluntary = m_clearVoluntary->isChecked();
  o.excludeBonusp = m_excludeBonusp->isChecked();
  return o;
}

void PeriodInitScreen::process() {
  // The run goes on a worker thread with a connection of its own, so that the window repaints
  // and Escape is answered at once. Its questions come back here, the worker waiting.
  ScreenPrompter screen(this);
  WorkerPrompter prompter(*m_progress, screen);
  // What the worker needs is copied into locals on this thread, because the check boxes may be
  // read only here and m_context is shared with the rest of the session. The lambda refers to
  // these locals, which works because the call below returns only when the run has its result.
  const Site site = Site::forBase(m_context.baseDir);
  const session::YearContext context = m_context;
  const compute::RecalcOptions chosen = options();
  const compute::ProcessorFactory factory = m_factory;
  auto run = runOnOwnConnection<compute::RecalcRun>(
      *m_progress, m_db, [&](data::Database& own, Progress& progress) {
        return compute::runRecalculation(own, site, context, chosen, prompter, progress, factory);
      });
  // A run that fails leaves the dialog open and m_lastRun as it was. A stopped run is no failure:
  // it arrives as a result with cancelled set and goes on below.
  if (!run) {
    showError(this, run.message());
    return;
  }
  m_lastRun = *run;
  // The run always says how it ended: the window that showed it is gone by now.
  if (m_lastRun->cancelled)
    inform(this, QStringLiteral("The recalculation was stopped before %1; the months before it "
                                "are done. Process again to complete the year.")
                     .arg(m_lastRun->stoppedBefore));
  else
    inform(this, compute::recalc_messages::ended(*m_lastRun));
  if (m_lastRun->warnings > 0) {
    // A preview that cannot be shown gives a message, and the screen still closes, since the
    // recalculation itself has been done.
    if (Status s = showPreview(reports::errorChecking(m_db, m_context),
                               reports::kCheckingReportCaption, this, printerOf(m_context));
        !s)
      showError(this, s.message());
  }
  // A stopped run closes the screen as accepted too; callers tell the difference from lastRun().
  accept();
}

void PeriodInitScreen::showHiddenOptions() {
  for (QCheckBox* box : {m_recalculateWages, m_clearVoluntary, m_excludeBonusp}) box->show();
}

void PeriodInitScreen::clearBonus() {
  // The view-only test comes before the question, so that a user who may not clear the records is
  // not asked.
  if (m_viewOnly || !confirm(this, compute::recalc_messages::kClearBonus)) return;
  auto cleared = compute::clearBonusRecords(m_db);
  if (!cleared) {
    showError(this, cleared.message());
    return;
  }
  // The screen closes only after the records were cleared; on an error it stays open.
  accept();
}

void PeriodInitScreen::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_F10:
      showHiddenOptions();
      return;
    case Qt::Key_F11:
      clearBonus();
      return;
    default:
      // Other keys go on to QDialog, which closes the screen on Escape and presses the default
      // button on Enter.
      QDialog::keyPressEvent(event);
  }
}

}  // namespace ye::ui
