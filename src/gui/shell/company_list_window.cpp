/*
 * Shows the companies with a search box and a staff total, and drives a whole session for the row
 * chosen. The ways of choosing lead through openSelected to runSession, which opens the database,
 * logs in, enters the session, prepares the year and runs the menu modally before the list
 * returns. The constructor leaves the table empty, so reload has to run before there is anything
 * to open. The database and the session lock belong to runSession's locals, while one year context
 * is shared by the steps of the session.
 */
#include "gui/shell/company_list_window.h"

#include "session/session_start.h"

#include "data/session_lock.h"
#include "gui/records/parameters_screen.h"
#include "gui/shell/login_dialog.h"
#include "gui/shell/main_menu.h"
#include "gui/widgets/messages.h"
#include "gui/widgets/progress_window.h"
#include "gui/widgets/search_rule.h"
#include "session/login.h"
#include "session/working_set.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace ye::ui {

CompanyListWindow::CompanyListWindow(data::Workspace& workspace, QWidget* parent)
    : QWidget(parent), m_workspace(workspace) {
  setObjectName(QStringLiteral("CompanyListWindow"));
  // The date in the title is the modification time of the running executable, not today's date, so
  // it tells which build is in use.
  setWindowTitle(QApplication::applicationName() + QLatin1Char(' ') +
                 QFileInfo(QApplication::applicationFilePath())
                     .lastModified()
                     .toString(QStringLiteral("dd/MM/yyyy")));
  auto* layout = new QVBoxLayout(this);

  auto* searchRow = new QHBoxLayout;
  auto* searchLabel = new QLabel(QStringLiteral("Search"), this);
  m_search = new QLineEdit(this);
  m_search->setObjectName(QStringLiteral("SearchEdit"));
  searchLabel->setBuddy(m_search);
  searchRow->addWidget(searchLabel);
  searchRow->addWidget(m_search, 1);
  layout->addLayout(searchRow);

  m_model = new QStandardItemModel(0, 3, this);
  m_model->setHorizontalHeaderLabels(
      {QStringLiteral("Code"), QStringLiteral("Company Name"), QStringLiteral("Staff No")});
  m_grid = new QTableView(this);
  m_grid->setObjectName(QStringLiteral("CompanyGrid"));
  m_grid->setModel(m_model);
  m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
  m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_grid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
  m_grid->verticalHeader()->hide();
  // The table's keys pass through eventFilter first; otherwise Page Up and Page Down would jump a
  // whole page.
  m_grid->installEventFilter(this);
  layout->addWidget(m_grid, 1);
  // Said when the base directory holds no company yet.
  m_emptyHint = new QLabel(this);
  m_emptyHint->setObjectName(QStringLiteral("EmptyHint"));
  m_emptyHint->setWordWrap(true);
  m_emptyHint->setTextInteractionFlags(Qt::TextSelectableByMouse);
  m_emptyHint->hide();
  layout->addWidget(m_emptyHint);

  auto* footer = new QHBoxLayout;
  footer->addWidget(new QLabel(QStringLiteral("Total Staff"), this));
  m_total = new QLabel(this);
  m_total->setObjectName(QStringLiteral("TotalStaff"));
  footer->addWidget(m_total);
  footer->addStretch();
  auto* ok = new QPushButton(QStringLiteral("&OK"), this);
  ok->setObjectName(QStringLiteral("OkButton"));
  auto* exit = new QPushButton(QStringLiteral("Exit"), this);
  exit->setObjectName(QStringLiteral("ExitButton"));
  footer->addWidget(ok);
  footer->addWidget(exit);
  layout->addLayout(footer);

  connect(ok, &QPushButton::clicked, this, &CompanyListWindow::openSelected);
  connect(m_grid, &QTableView::doubleClicked, this, &CompanyListWindow::openSelected);
  connect(exit, &QPushButton::clicked, this, &QWidget::close);
  // textEdited fires for typing only, not for text set by the program.
  connect(m_search, &QLineEdit::textEdited, this, &CompanyListWindow::search);
  // Enter in the search opens the company it found, as Enter in the list does.
  connect(m_search, &QLineEdit::returnPressed, this, &CompanyListWindow::openSelected);
  resize(640, 420);
}

CompanyListWindow::~CompanyListWindow() = default;

// Returns the error before touching the table, so a failed read leaves the old rows in place. The
// company that was current is selected again by its code; if it is gone, or nothing was current,
// row 0 is selected.
Status CompanyListWindow::reload() {
  auto companies = m_workspace.companies();
  if (!companies) return companies.error();
  // Has to be read before the rows are removed, since that takes the current index away.
  const QString current = currentCode();
  m_model->removeRows(0, m_model->rowCount());
  qint64 total = 0;
  int currentRow = 0;
  for (const auto& c : *companies) {
    auto* staff = new QStandardItem(QString::number(c.totalStaff));
    staff->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The row count before appending is the index this row is about to get: with two rows already
    // in, the third company is row 2.
    if (c.code == current) currentRow = m_model->rowCount();
    m_model->appendRow({new QStandardItem(c.code), new QStandardItem(c.name), staff});
    total += c.totalStaff;
  }
  m_total->setText(QString::number(total));
  if (m_model->rowCount() > 0) m_grid->selectRow(currentRow);
  const QString base = QDir::toNativeSeparators(m_workspace.site().baseDir);
  // One arg call fills all three %1 places with the same directory.
  m_emptyHint->setText(
      QStringLiteral("There is no company in %1 yet. Make the demo company with\n"
                     "    yearend-cli demo --base \"%1\"\n"
                     "or a company of your own with\n"
                     "    yearend-cli init --base \"%1\" --company CODE --name NAME\n"
                     "then start the program again.")
          .arg(base));
  m_emptyHint->setVisible(m_model->rowCount() == 0);
  return {};
}

// Empty when no row is current, which openSelected takes as nothing to open.
QString CompanyListWindow::currentCode() const {
  const QModelIndex index = m_grid->currentIndex();
  if (!index.isValid()) return {};
  return m_model->item(index.row(), 0)->text();
}

// Looks in the code and name columns. Text that matches nothing leaves the current row where it
// is.
void CompanyListWindow::search(const QString& text) {
  const int row = firstMatchingRow(*m_model, {0, 1}, text);
  if (row >= 0) m_grid->selectRow(row);
}

void CompanyListWindow::moveRow(int delta) {
  if (m_model->rowCount() == 0) return;
  // Clamped to the table: with 5 rows, a step of 1 from row 4 stays at 4. With no current row the
  // index is -1, so a step either way lands on row 0. The empty table is turned away above because
  // the upper bound would fall below the lower one.
  const int row = qBound(0, m_grid->currentIndex().row() + delta, m_model->rowCount() - 1);
  m_grid->selectRow(row);
}

bool CompanyListWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_grid && event->type() == QEvent::KeyPress) {
    switch (static_cast<QKeyEvent*>(event)->key()) {
      case Qt::Key_PageUp:
        moveRow(-1);
        return true;
      case Qt::Key_PageDown:
        moveRow(1);
        return true;
      case Qt::Key_Escape:
        // The list is never edited here, so there is no pending change to cancel.
        return true;
      default:
        break;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// Made at the first use and kept for later sessions; the window owns it as its child.
ProgressWindow& CompanyListWindow::progressWindow() {
  if (!m_progress) m_progress = new ProgressWindow(this);
  return *m_progress;
}

void CompanyListWindow::openSelected() {
  const QString code = currentCode();
  if (code.isEmpty()) return;
  runSession(code);
}

// Blocks until the session is over. A company that does not open is reported while the list is
// still visible; after hide() each way out must either show the list again or close the window, or
// the program would be left running with nothing on screen.
void CompanyListWindow::runSession(const QString& code) {
  auto opened = m_workspace.openCompany(code, false);
  if (!opened) {
    showError(this, opened.message());
    return;
  }
  std::unique_ptr<data::Database> db = std::move(*opened);
  hide();

  // Only these three fields are set here. The same object then goes through the login and
  // enterSession, and the year read further down must be in it by that time.
  session::YearContext context;
  context.companyCode = code;
  context.baseDir = m_workspace.site().baseDir;
  context.tempDir = m_tempDir;
  {
    // The inner block destroys the dialog and the login before the session is entered.
    Login login(*db, m_workspace.site().settings, context);
    LoginDialog dialog(login, context, this);
    if (dialog.exec() != QDialog::Accepted) {
      show();
      return;
    }
  }

  auto entered = enterSession(*db, m_workspace.site(), context);
  if (!entered) {
    showError(this, entered.message());
    show();
    return;
  }
  // A refusal is a proper answer with its own message, unlike the error above. Only NoRight ends
  // the program; other refusals bring the list back.
  if (entered->refusal != SessionEntry::Refusal::None) {
    showError(this, entered->message);
    if (entered->refusal == SessionEntry::Refusal::NoRight) {
      db.reset();
      emit programEnded();
      close();
    } else {
      show();
    }
    return;
  }
  if (!entered->warning.isEmpty()) warn(this, entered->warning);
  // Taken out of the result so that the lock has one owner here and is held until the menu has
  // closed.
  std::unique_ptr<data::SessionLock> lock = std::move(entered->lock);

  // The session goes on after a failed preparation: the menu still opens, and the user sees
  // what went wrong.
  // The rebuild reads and writes every employee of the year: it runs on a worker thread with a
  // connection of its own, so that the window repaints and Escape is answered at once.
  auto built =
      runOnOwnConnection<int>(progressWindow(), *db, [&](data::Database& own, Progress& progress) {
        // The work must use the worker's own connection, not db, which belongs to this thread.
        return prepareSession(own, context, progress);
      });
  if (!built) showError(this, built.message());
  // A year without the declaration details opens the parameters first; the user may choose to
  // stop there, which ends the program.
  bool endProgram = false;
  // If the check itself fails, the error is shown and the menu opens all the same.
  auto complete = yearParametersComplete(*db, context.year);
  if (!complete)
    showError(this, complete.message());
  else if (!*complete)
    endProgram = editParameters(*db, context, this) == records::CloseResult::EndProgram;

  if (!endProgram) {
    MainMenu menu(*db, context, this);
    menu.prepare();
    menu.exec();
    endProgram = menu.programEnded();
  }
  // Both are let go before the list returns, so no lock or connection is held while the user picks
  // the next company.
  lock.reset();
  db.reset();
  // Set either by the parameters screen before the menu or by the menu itself.
  if (endProgram) {
    emit programEnded();
    close();
    return;
  }
  show();
}

}  // namespace ye::ui
