#include "gui/records/benefit_list_screen.h"

#include "base/dates.h"
#include "gui/records/employee_record_screen.h"
#include "gui/widgets/messages.h"
#include "gui/widgets/progress_window.h"
#include "gui/widgets/row_grid.h"
#include "gui/widgets/view_only.h"
#include "records/employee_record.h"

#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace ye::ui {

namespace im = records::benefit_import_messages;
using records::BenefitImport;

namespace {

enum Column { kEmpNo, kName, kPayGroup, kDepartment, kLastPayment, kHired, kTerminated };

}  // namespace

BenefitListScreen::BenefitListScreen(data::Database& db, session::YearContext& context,
                                     QWidget* parent)
    : QDialog(parent), m_db(db), m_context(context) {
  setObjectName(QStringLiteral("TFormAddEmp"));
  setWindowTitle(QStringLiteral("Additional Employee Record"));
  auto* layout = new QVBoxLayout(this);

  auto* search = new QHBoxLayout;
  search->addWidget(new QLabel(QStringLiteral("Search By "), this));
  m_searchBy = new QComboBox(this);
  m_searchBy->setObjectName(QStringLiteral("SearchByCombo"));
  m_searchBy->addItems({QStringLiteral("EMP_NO"), QStringLiteral("EMP_NAME")});
  search->addWidget(m_searchBy);
  search->addWidget(new QLabel(QStringLiteral("Lookup"), this));
  m_lookup = new QLineEdit(this);
  m_lookup->setObjectName(QStringLiteral("LookupEdit"));
  search->addWidget(m_lookup, 1);
  layout->addLayout(search);
  connect(m_lookup, &QLineEdit::textEdited, this, &BenefitListScreen::lookup);

  m_grid = new QTableWidget(0, 7, this);
  m_grid->setObjectName(QStringLiteral("BenefitGrid"));
  m_grid->setHorizontalHeaderLabels(
      {QStringLiteral("EMP_NO"), QStringLiteral("EMP_NAME"), QStringLiteral("PAY_GROUP"),
       QStringLiteral("DEPARTMENT_CODE"), QStringLiteral("LAST_PAYMENT_DATE"),
       QStringLiteral("HIRED_DATE"), QStringLiteral("TERMINATION_DATE")});
  m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
  m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_grid->verticalHeader()->hide();
  const int width = setColumnWidthsInChars(m_grid, {12, 40, 8, 8, 10, 10, 10});
  layout->addWidget(m_grid, 1);
  connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this] { openRecord(false); });

  auto* buttons = new QHBoxLayout;
  auto navigation = [&](const char* text, const char* name, int by) {
    auto* b = new QPushButton(QString::fromLatin1(text), this);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    b->setMaximumWidth(40);
    buttons->addWidget(b);
    connect(b, &QPushButton::clicked, this, [this, by] { move(by); });
  };
  navigation("|<", "FirstButton", -1000000);
  navigation("<<", "Back10Button", -10);
  navigation("<", "PriorButton", -1);
  navigation(">", "NextButton", 1);
  navigation(">>", "Forward10Button", 10);
  navigation(">|", "LastButton", 1000000);
  buttons->addStretch();
  auto* edit = new QPushButton(QStringLiteral("&Edit"), this);
  edit->setObjectName(QStringLiteral("EditButton"));
  auto* remove = new QPushButton(QStringLiteral("&Delete"), this);
  remove->setObjectName(QStringLiteral("DeleteButton"));
  auto* add = new QPushButton(QStringLiteral("&New"), this);
  add->setObjectName(QStringLiteral("NewButton"));
  auto* import = new QPushButton(QStringLiteral("&Import"), this);
  import->setObjectName(QStringLiteral("ImportButton"));
  auto* menu = new QMenu(import);
  menu->setObjectName(QStringLiteral("ImportMenu"));
  QAction* details = menu->addAction(im::kDetailsCaption);
  details->setObjectName(QStringLiteral("ImportDetailsAction"));
  QAction* address = menu->addAction(im::kAddressCaption);
  address->setObjectName(QStringLiteral("ImportAddressAction"));
  import->setMenu(menu);
  auto* close = makeCloseButton(this);
  for (QPushButton* b : {edit, remove, add, import, close}) {
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  layout->addLayout(buttons);
  connect(edit, &QPushButton::clicked, this, [this] { openRecord(false); });
  connect(add, &QPushButton::clicked, this, [this] { openRecord(true); });
  connect(remove, &QPushButton::clicked, this, &BenefitListScreen::deleteCurrent);
  connect(details, &QAction::triggered, this, [this] { runImport(BenefitImport::Details); });
  connect(address, &QAction::triggered, this, [this] { runImport(BenefitImport::Address); });

  m_progress = new ProgressWindow(this);
  m_progress->setObjectName(QStringLiteral("ImportProgress"));
  m_progress->setWindowTitle(QStringLiteral("Progress Bar"));
  m_chooseFile = [this](BenefitImport kind) {
    return QFileDialog::getOpenFileName(
        this, kind == BenefitImport::Details ? im::kDetailsCaption : im::kAddressCaption, {},
        QStringLiteral("CSV (*.CSV *.csv)"));
  };

  if (applyViewOnly(m_context, this, {remove, add, import})) details->setEnabled(false);
  reload();
  resize(width + 40, 480);
}

BenefitListScreen::~BenefitListScreen() = default;

QStringList BenefitListScreen::listed() const {
  QStringList out;
  for (int r = 0; r < m_grid->rowCount(); ++r) out << m_grid->item(r, kEmpNo)->text();
  return out;
}

void BenefitListScreen::reload(const QString& keep) {
  auto rows = records::benefitList(m_db, m_context);
  m_grid->setRowCount(0);
  if (!rows) {
    showError(this, rows.message());
    return;
  }
  m_grid->setRowCount(static_cast<int>(rows->size()));
  int current = rows->empty() ? -1 : 0;
  for (int r = 0; r < static_cast<int>(rows->size()); ++r) {
    const records::BenefitListRow& e = rows->at(r);
    const QString cells[] = {e.empNo,
                             e.name,
                             e.payGroup,
                             e.department,
                             formatDate(e.lastPayment),
                             formatDate(e.hired),
                             formatDate(e.terminated)};
    for (int c = 0; c < 7; ++c) m_grid->setItem(r, c, new QTableWidgetItem(cells[c]));
    if (!keep.isEmpty() && e.empNo <= keep) current = r;
  }
  if (current >= 0) m_grid->selectRow(current);
}

void BenefitListScreen::lookup(const QString& text) {
  if (text.isEmpty()) return;
  // Case counts: the first row whose column begins with exactly what was typed.
  const int column = m_searchBy->currentIndex() == 1 ? kName : kEmpNo;
  for (int r = 0; r < m_grid->rowCount(); ++r)
    if (m_grid->item(r, column)->text().startsWith(text, Qt::CaseSensitive)) {
      m_grid->selectRow(r);
      m_grid->scrollToItem(m_grid->item(r, column));
      return;
    }
}

void BenefitListScreen::move(int by) {
  const int rows = m_grid->rowCount();
  if (rows == 0) return;
  const int at = qBound(0, m_grid->currentRow() + by, rows - 1);
  m_grid->selectRow(at);
}

QString BenefitListScreen::currentEmpNo() const {
  const int row = m_grid->currentRow();
  return row < 0 ? QString() : m_grid->item(row, kEmpNo)->text();
}

void BenefitListScreen::openRecord(bool newRecord) {
  const QString empNo = currentEmpNo();
  if (!newRecord && empNo.isEmpty()) return;
  {
    EmployeeRecordScreen screen(m_db, m_context, newRecord ? QString() : empNo, this);
    screen.exec();
    if (newRecord && screen.record()) {
      reload(screen.record()->employee().empNo);
      return;
    }
  }
  reload(empNo);
}

void BenefitListScreen::deleteCurrent() {
  if (!confirm(this, records::emprec_messages::kDeleteRecord)) return;
  const QString empNo = currentEmpNo();
  if (empNo.isEmpty()) return;
  auto removed = records::deleteEmployeeRecord(m_db, m_context, empNo);
  if (!removed) showError(this, removed.message());
  reload(empNo);
}

void BenefitListScreen::runImport(BenefitImport kind) {
  const QString file = m_chooseFile ? m_chooseFile(kind) : QString();
  if (!file.isEmpty()) {
    const session::YearContext context = m_context;
    auto run = runOnOwnConnection<records::BenefitImportRun>(
        *m_progress, m_db, [&](data::Database& own, Progress& progress) {
          return records::importBenefits(own, context, kind, file, progress);
        });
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
  reload(currentEmpNo());
}

}  // namespace ye::ui
