/*
 * Shows the employees who have a benefit record and leads from each row to its record screen, with
 * a second way in through two CSV imports. The overrides answer the base list: readRows fills it,
 * and the other three add, open or delete one employee's record through the database and year
 * context held here. An import asks for a file, runs on a database connection of its own behind
 * the progress window, reports one outcome and then has the list read again.
 */
#include "gui/records/benefit_list_screen.h"

#include "gui/records/employee_record_screen.h"
#include "gui/widgets/messages.h"
#include "gui/widgets/progress_window.h"
#include "gui/widgets/view_only.h"
#include "records/employee_record.h"

#include <QFileDialog>
#include <QMenu>
#include <QPushButton>

namespace ye::ui {

namespace im = records::benefit_import_messages;
using records::BenefitImport;

BenefitListScreen::BenefitListScreen(data::Database& db, session::YearContext& context,
                                     QWidget* parent)
    : EmployeeListScreen(QStringLiteral("Additional Employee Record"),
                         QStringLiteral("TFormAddEmp"), parent),
      m_db(db),
      m_context(context) {
  QPushButton* import = addButton(QStringLiteral("&Import"), QStringLiteral("ImportButton"));
  auto* menu = new QMenu(import);
  menu->setObjectName(QStringLiteral("ImportMenu"));
  QAction* details = menu->addAction(im::kDetailsCaption);
  details->setObjectName(QStringLiteral("ImportDetailsAction"));
  QAction* address = menu->addAction(im::kAddressCaption);
  address->setObjectName(QStringLiteral("ImportAddressAction"));
  import->setMenu(menu);
  // Both actions lead to the same method; the kind decides the chooser's caption and is passed on
  // to the import.
  connect(details, &QAction::triggered, this, [this] { runImport(BenefitImport::Details); });
  connect(address, &QAction::triggered, this, [this] { runImport(BenefitImport::Address); });

  m_progress = new ProgressWindow(this);
  m_progress->setObjectName(QStringLiteral("ImportProgress"));
  m_progress->setWindowTitle(QStringLiteral("Progress Bar"));
  // An empty answer, which the file dialog gives when it is cancelled, means that no import runs.
  m_chooseFile = [this](BenefitImport kind) {
    return QFileDialog::getOpenFileName(
        this, kind == BenefitImport::Details ? im::kDetailsCaption : im::kAddressCaption, {},
        QStringLiteral("CSV (*.CSV *.csv)"));
  };

  // The import button joins the base list's changing controls, so that a view-only user is kept
  // from importing as well as from editing.
  std::vector<QWidget*> changing = changeControls();
  changing.push_back(import);
  applyViewOnly(m_context, this, changing);
  reread();
  resize(900, 480);
}

BenefitListScreen::~BenefitListScreen() = default;

bool BenefitListScreen::readRows(std::vector<ListedEmployee>& rows) {
  auto listed = records::benefitList(m_db, m_context);
  if (!listed) {
    showError(this, listed.message());
    return false;
  }
  // The last member of each row is left empty here.
  for (const records::BenefitListRow& e : *listed)
    rows.push_back(
        {e.empNo, e.name, e.payGroup, e.department, e.lastPayment, e.hired, e.terminated, {}});
  return true;
}

QString BenefitListScreen::newRecord() {
  EmployeeRecordScreen screen(m_db, m_context, QString(), this);
  screen.exec();
  // The number comes back for an employee who was opened, even if the record was not saved; it is
  // empty when none was chosen.
  return screen.record() ? screen.record()->employee().empNo : QString();
}

void BenefitListScreen::editRecord(const ListedEmployee& row) {
  EmployeeRecordScreen screen(m_db, m_context, row.empNo, this);
  screen.exec();
}

bool BenefitListScreen::deleteRecord(const ListedEmployee& row) {
  auto removed = records::deleteEmployeeRecord(m_db, m_context, row.empNo);
  if (!removed) showError(this, removed.message());
  return true;
}

void BenefitListScreen::runImport(BenefitImport kind) {
  const QString file = m_chooseFile ? m_chooseFile(kind) : QString();
  if (!file.isEmpty()) {
    // The import works on a copy of the year context, not on the object the other screens share.
    const session::YearContext context = m_context;
    auto run = runOnOwnConnection<records::BenefitImportRun>(
        *m_progress, m_db, [&](data::Database& own, Progress& progress) {
          return records::importBenefits(own, context, kind, file, progress);
        });
    // The order matters: a failed run has no result to look into, and problems are reported ahead
    // of a cancellation. The summary is shown only when none of the three applies.
    if (!run)
      showError(this, run.message());
    else if (!run->problems.isEmpty())
      showError(this, QStringLiteral("Nothing was imported. The file has these problems:\n") +
                          run->problems.join(QLatin1Char('\n')));
    else if (run->cancelled)
      inform(this, QStringLiteral("The import was stopped; nothing was imported."));
    else
      inform(this, run->summary());
  }
  // The list is read again after every outcome, a cancelled chooser included, and is given the
  // current employee's number, or an empty one without a current row.
  const ListedEmployee* at = current();
  reread(at ? at->empNo : QString());
}

}  // namespace ye::ui
