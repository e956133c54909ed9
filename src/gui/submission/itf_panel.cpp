/*
 * Runs the generation of submission files from one panel class that serves two formats. A constant
 * table per format supplies the names, the default paths, the path check and the run function, and
 * SubmissionPanel calls through it. A press of Generate goes through generate(), which checks the
 * right and the paths and lets prepareItf report findings through ScreenFindings, then through
 * writeFiles(), which runs the format's function on a worker thread. Paths and options live in the
 * widgets and are read from there when needed; the counts come back in the run's result.
 */
#include "gui/submission/itf_panel.h"

#include "gui/compute/history_sums_list.h"
#include "gui/compute/nationality_code_screen.h"
#include "gui/reports/report_preview.h"
#include "gui/submission/employee_code_dialog.h"
#include "gui/widgets/folder_dialogs.h"
#include "gui/widgets/messages.h"
#include "gui/widgets/progress_window.h"
#include "gui/widgets/view_only.h"
#include "reports/listings.h"
#include "submission/crimson_run.h"
#include "submission/itf_checks.h"
#include "submission/itf_common.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ye::ui {

namespace text = itf_panel_text;

// The table is a function-local static, so the reference handed out stays valid after the call;
// SubmissionPanel stores that reference and relies on it. The values are given by position and
// must follow the member order of SubmissionPanelFormat.
const SubmissionPanelFormat& incomeTaxPanelFormat() {
  static const SubmissionPanelFormat format{
      submission::SubmissionFormat::IncomeTax,
      "TFormIRMenu",
      &text::kTitle,
      "TFormGenIRASTxt",
      {"Edit1", "edt8S", "edt8a", "edtSUPP", "EditIR8AB"},
      true,
      &submission::defaultItfFolder,
      [](const QString& folder, const session::YearContext& c) {
        // The paths are made for the year after the context's: a context year of 2023 passes 2024.
        return submission::defaultItfPaths(folder, c.companyCode, c.year + 1);
      },
      &submission::changedItfPaths,
      [](const submission::ItfPaths& paths, const submission::ItfOptions& options) {
        return submission::checkPaths(paths, options.supplement);
      },
      &submission::generateItf};
  return format;
}

// Has the same shape as the income tax table, so the panel code need not know which one it holds.
// The default paths take no year here, and the static IR21 label is left out.
const SubmissionPanelFormat& crimsonPanelFormat() {
  static const SubmissionPanelFormat format{
      submission::SubmissionFormat::Crimson,
      "TFormGenerate",
      &text::kCrimsonTitle,
      "TForm2",
      {"Edit1", "Edit2", "Edit3", "Edit4", "EditIR8AB"},
      false,
      &submission::defaultCrimsonFolder,
      [](const QString& folder, const session::YearContext& c) {
        return submission::defaultCrimsonPaths(folder, c.companyCode);
      },
      &submission::changedCrimsonPaths,
      [](const submission::ItfPaths& paths, const submission::ItfOptions& options) {
        return submission::checkTargets(submission::crimsonPlan(options, paths).targets);
      },
      &submission::generateCrimson};
  return format;
}

// Builds the widgets first and fills them last, since setPaths() and the supplement setting write
// into them. The database, context and format are kept by reference and must outlive the dialog.
SubmissionPanel::SubmissionPanel(data::Database& db, session::YearContext& context,
                                 const SubmissionPanelFormat& format, QWidget* parent)
    : QDialog(parent), m_db(db), m_context(context), m_format(format) {
  setObjectName(QString::fromLatin1(format.objectName));
  setWindowTitle(*format.title);
  auto* layout = new QVBoxLayout(this);

  auto* files = new QGroupBox(QStringLiteral("File Detail"), this);
  auto* form = new QFormLayout(files);
  auto path = [&](const char* name, const char* label) {
    auto* edit = new QLineEdit(files);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setMinimumWidth(420);
    form->addRow(QString::fromLatin1(label), edit);
    return edit;
  };
  m_ir8a = path(format.pathNames[0], "IR8A");
  m_ir8s = path(format.pathNames[1], "IR8S");
  m_appendix8a = path(format.pathNames[2], "Appendix 8A");
  m_supplement = path(format.pathNames[3], "IR8A Supplement");
  m_appendix8b = path(format.pathNames[4], "IR8AB ");
  auto* change = new QPushButton(QStringLiteral("..."), files);
  change->setObjectName(QStringLiteral("Button3"));
  change->setToolTip(QStringLiteral("Change Path"));
  change->setAutoDefault(false);
  auto* changeRow = new QHBoxLayout;
  changeRow->addWidget(change);
  changeRow->addStretch(1);
  form->addRow(QString(), changeRow);
  layout->addWidget(files);

  m_supplementBox = new QCheckBox(QStringLiteral("Generate  IR8A Supplement File ?"), this);
  m_supplementBox->setObjectName(QStringLiteral("CheckBoxIr8a"));
  auto* options = new QFormLayout;
  m_fund = new QComboBox(this);
  m_fund->setObjectName(QStringLiteral("wwDBComboBoxCPF"));
  // The item data, not the caption, is what options() reads: "1" turns designatedFund on, and for
  // the batch box below "O" or "A" is passed on as it stands.
  m_fund->addItem(QStringLiteral("CPF "), QStringLiteral("0"));
  m_fund->addItem(QStringLiteral("Designated Pension/Provident Fund"), QStringLiteral("1"));
  m_batch = new QComboBox(this);
  m_batch->setObjectName(QStringLiteral("wwDBComboBoxBATCH"));
  m_batch->addItem(QStringLiteral("Original"), QStringLiteral("O"));
  m_batch->addItem(QStringLiteral("Amendment"), QStringLiteral("A"));
  options->addRow(QString(), m_supplementBox);
  options->addRow(QStringLiteral("Name of CPF Fund"), m_fund);
  options->addRow(QStringLiteral("Batch Indicator"), m_batch);
  m_zero = new QCheckBox(QStringLiteral("Global update IRAS submission to zero values?"), this);
  m_zero->setObjectName(QStringLiteral("chkZero"));
  m_ir21 = new QCheckBox(QStringLiteral("Staffs Excludes From IR8A Submission Run ?"), this);
  m_ir21->setObjectName(QStringLiteral("chkIR21"));
  m_ir21->setChecked(true);
  options->addRow(QString(), m_zero);
  options->addRow(QString(), m_ir21);
  layout->addLayout(options);

  auto label = [&](const char* name, const char* caption) {
    auto* l = new QLabel(QString::fromLatin1(caption), this);
    l->setObjectName(QString::fromLatin1(name));
    layout->addWidget(l);
    return l;
  };
  m_countIr8a = label("LabelIR8A", "Total IR8A Employee Count : 0 ");
  m_countIr8s = label("LabelCountIR8S", "Total IR8S Employee Count : 0 ");
  m_countAppendix8a = label("LabelCountAP8A", "Total  AP8A  Employee Count :0 ");
  m_countSupplement = label("LabelIR8ASUP", "Total IR8A Supplement Employee Count : 0 ");
  m_countAppendix8b = label("LabelCountIR8AB", "Total   IR8AB Employee Count :  0");
  m_amendment = label("lblAmendment", "Amendment : 0");
  if (format.ir21Count) label("lblIR21COUNT", "Total   IR21 Employee Count :  0 NOT ACTIVE");

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  m_generate = new QPushButton(QStringLiteral("&Generate"), this);
  m_generate->setObjectName(QStringLiteral("BitBtn2"));
  auto* close = new QPushButton(QStringLiteral("&Close"), this);
  close->setObjectName(QStringLiteral("BitBtn1"));
  close->setAutoDefault(false);
  buttons->addWidget(m_generate);
  buttons->addWidget(close);
  layout->addLayout(buttons);
  connect(change, &QPushButton::clicked, this, &SubmissionPanel::changePath);
  connect(m_generate, &QPushButton::clicked, this, [this] { generate(); });
  connect(close, &QPushButton::clicked, this, &SubmissionPanel::reject);
  applyViewOnly(m_context, this, {m_generate});

  // The default folder and names; the folder is made when missing.
  const QString folder = format.folder();
  QDir().mkpath(folder);
  setPaths(format.defaults(folder, m_context));
  // The supplement only when a bonus of the previous year was paid in this one.
  auto parameters = submission::yearParameters(m_db, m_context.yearText());
  // Tested in two steps: the read may fail, and it may succeed without a row. In both cases, and
  // for a value other than T after trimming, the flag is false.
  const bool previousBonus = parameters && *parameters &&
                             (*parameters)->text(u"PAID_1997_1998").trimmed() == QLatin1String("T");
  m_supplementBox->setEnabled(previousBonus);
  // options() looks at the tick and not at whether the box is enabled, so the tick has to be
  // cleared as well when the box is disabled.
  m_supplementBox->setChecked(previousBonus);
}

submission::ItfPaths SubmissionPanel::paths() const {
  // The braces fill ItfPaths by position, so the order of the boxes matters. Trimming keeps stray
  // blanks at either end out of the file names.
  return {m_ir8a->text().trimmed(), m_ir8s->text().trimmed(), m_appendix8a->text().trimmed(),
          m_supplement->text().trimmed(), m_appendix8b->text().trimmed()};
}

void SubmissionPanel::setPaths(const submission::ItfPaths& p) {
  m_ir8a->setText(QDir::toNativeSeparators(p.ir8a));
  m_ir8s->setText(QDir::toNativeSeparators(p.ir8s));
  m_appendix8a->setText(QDir::toNativeSeparators(p.appendix8a));
  m_supplement->setText(QDir::toNativeSeparators(p.supplement));
  m_appendix8b->setText(QDir::toNativeSeparators(p.appendix8b));
}

submission::ItfOptions SubmissionPanel::options() const {
  submission::ItfOptions o;
  o.batch = m_batch->currentData().toString();
  o.zero = m_zero->isChecked();
  o.excludeIr21 = m_ir21->isChecked();
  o.supplement = m_supplementBox->isChecked();
  o.designatedFund = m_fund->currentData().toString() == QLatin1String("1");
  return o;
}

void SubmissionPanel::changePath() {
  // The picker starts in the folder of the IR8A box. Once a folder is chosen, all five boxes are
  // rewritten, so names typed by hand are replaced too.
  const auto folder = selectPath(this, QFileInfo(m_ir8a->text()).absolutePath());
  if (!folder) return;
  setPaths(m_format.changed(*folder, m_context.companyCode));
}

namespace {

// The checks' findings as the screens answer them: the mapping screen for the nationality
// codes, then a dialog where the user completes the employees a check found.
class ScreenFindings : public submission::PreparationFindings {
 public:
  ScreenFindings(data::Database& db, session::YearContext& context, QWidget* panel,
                 submission::SubmissionFormat format)
      : m_db(db), m_context(context), m_panel(panel), m_format(format) {}
  // The mapping screen is modal, so prepareItf gets control back when the user has closed it; the
  // codes passed in are not used.
  void unmappedNationalities(const QStringList&) override {
    inform(m_panel, submission::check_messages::kMappingUndefined);
    NationalityCodeScreen mapping(m_db, m_context, m_panel);
    mapping.exec();
  }
  void stillUnmapped(const QStringList&) override {
    inform(m_panel, submission::check_messages::kMappingStillUndefined);
  }
  void employeesToFix(submission::EmployeeCheck check,
                      std::vector<submission::CheckRow> rows) override {
    // The outcome of exec() is not looked at: the stop message follows whether or not the user
    // completed the rows, since the press ends in either case.
    EmployeeCodeDialog dialog(m_db, m_context, check, std::move(rows), m_panel);
    dialog.exec();
    inform(m_panel, submission::stopMessageOf(check, m_format));
  }
  bool checksEverything() const override { return false; }

 private:
  data::Database& m_db;
  session::YearContext& m_context;
  QWidget* m_panel;
  submission::SubmissionFormat m_format;
};

}  // namespace

bool SubmissionPanel::generate() {
  if (Status s = session::requireChangeRight(m_context, submission::run_messages::kWhat); !s) {
    showError(this, s.message());
    return false;
  }
  // Comes before prepareItf, so that a refused path is reported before the user is led through a
  // correction dialog.
  if (Status s = m_format.checkPaths(paths(), options()); !s) {
    showError(this, s.message());
    return false;
  }
  // Each check that finds something opens its dialog and ends the press; the next press of
  // "&Generate" finds nothing left to fix.
  ScreenFindings findings(m_db, m_context, this, m_format.format);
  auto ready = submission::prepareItf(m_db, m_context, findings);
  if (!ready) {
    showError(this, ready.message());
    return false;
  }
  // A good result holding false means the files must not be written; unlike a failure it carries
  // no message, since the findings object has already spoken to the user.
  if (!*ready) return false;
  return writeFiles();
}

bool SubmissionPanel::writeFiles() {
  // The panel stays up under the progress window (hiding a modal dialog would end its event
  // loop and leave the menu below it blocked); it shows the counts once the run is over.
  m_generate->setEnabled(false);
  ProgressWindow window(this);
  window.setObjectName(QString::fromLatin1(m_format.progressName));
  window.setWindowTitle(text::kProgressTitle);
  window.setCancelMode(ProgressWindow::CancelMode::Request);
  // The run goes on a worker thread with a connection of its own, so that the window repaints
  // and its button is answered at once; its questions come back here, the worker waiting.
  ScreenPrompter screen(&window);
  WorkerPrompter prompter(window, screen);
  // Copies taken on the GUI thread before the worker starts: widgets may not be read from another
  // thread, and later edits in the panel do not reach the run under way.
  const session::YearContext context = m_context;
  const submission::ItfOptions chosen = options();
  const submission::ItfPaths where = paths();
  // The lambda refers to locals of this method, which works because the call hands back the
  // finished result and so does not return while the worker still runs.
  const auto run = runOnOwnConnection<submission::ItfResult>(
      window, m_db,
      [&](data::Database& own, Progress& progress) {
        return m_format.run(own, context, chosen, where, prompter, progress, false);
      },
      AfterRun::KeepShown);
  bool ok = false;
  if (!run) {
    // KeepShown leaves the window up after the run, so both branches have to close it with
    // finish(). Here that comes first, and the error stands over the panel itself.
    window.finish();
    showError(this, run.message());
  } else {
    // Success is said only of files that are in place; the window shows how the run ended
    // until the last message is answered.
    if (run->cancelled)
      window.ended(submission::run_messages::kCancelled);
    else if (run->voided)
      window.ended(submission::log_messages::kVoided);
    else
      window.ended(submission::run_messages::kSucceeded, true);
    // Also done after a cancelled or voided run, whose counts then describe files that were not
    // kept.
    showCounts(*run);
    // The last messages stand over the progress window, which stands over the panel.
    if (run->cancelled) {
      // Cancelling is tested first, so a cancelled run is not reported as voided even when it had
      // logged messages.
      inform(&window, submission::run_messages::kCancelled);
    } else if (!run->messages.isEmpty()) {
      // The listing is shown before the closing warning. A preview that fails gives its own error,
      // and the warning about the voided run still follows.
      if (Status s = showPreview(reports::errorListing(m_db, m_context), text::kErrorReport,
                                 &window, printerOf(m_context));
          !s)
        showError(&window, s.message());
      warn(&window, submission::log_messages::kVoided);
    } else {
      inform(&window, submission::log_messages::kCompleted);
      ok = true;
    }
    window.finish();
    // The sums the computation started from, for the master user to check a figure against.
    if (!run->cancelled) showHistorySumsToMaster(this, m_db, m_context);
  }
  // Reached after a failed run as well, as the method has no early return; adding one above would
  // leave the button disabled.
  m_generate->setEnabled(true);
  return ok;
}

// Called when a run gave a result, so after a failed one the earlier counts stay up. The captions
// are rebuilt whole and repeat the constructor's wording; a change has to be made in both places.
void SubmissionPanel::showCounts(const submission::ItfResult& r) {
  m_countIr8a->setText(QStringLiteral("Total IR8A Employee Count : %1").arg(r.ir8a));
  m_countIr8s->setText(QStringLiteral("Total IR8S Employee Count : %1").arg(r.ir8s));
  m_countAppendix8a->setText(QStringLiteral("Total  AP8A  Employee Count :%1").arg(r.appendix8a));
  m_countSupplement->setText(
      QStringLiteral("Total IR8A Supplement Employee Count : %1").arg(r.supplement));
  m_countAppendix8b->setText(
      QStringLiteral("Total   IR8AB Employee Count :  %1").arg(r.appendix8b));
  m_amendment->setText(QStringLiteral("Amendment : %1").arg(r.amendments));
}

}  // namespace ye::ui
