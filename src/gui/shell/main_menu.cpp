/*
 * Builds the year-end menu as a grid of buttons, some with drop-down menus, and opens the screens
 * behind them modally on one shared database and year context. Plain buttons and menu entries
 * start disabled and are enabled as they are wired, so whatever is still grey afterwards gets the
 * tip that it is not available. The caller runs prepare before exec, because it resets the
 * selection and fills the title and status line. Query and company choices change the shared
 * context, after which the texts and the employee count that depend on it are refreshed. A wish to
 * end the program is kept in a flag that the caller reads once exec has returned.
 */
#include "gui/shell/main_menu.h"

#include "gui/compute/cpf_variance_screen.h"
#include "gui/compute/fund_class_screen.h"
#include "gui/compute/global_update_screen.h"
#include "gui/compute/mosq_screen.h"
#include "gui/compute/nationality_code_screen.h"
#include "gui/compute/period_init_screen.h"
#include "gui/compute/tax_line_screen.h"
#include "gui/compute/voluntary_report_screen.h"
#include "gui/compute/voluntary_screen.h"
#include "gui/mail/mail_window.h"
#include "gui/query/adhoc_query_screen.h"
#include "gui/query/query_screen.h"
#include "gui/records/adjustment_screens.h"
#include "gui/records/benefit_list_screen.h"
#include "gui/records/bonus_screen.h"
#include "gui/records/ir8s_screen.h"
#include "gui/records/linked_employees_screen.h"
#include "gui/records/parameters_screen.h"
#include "gui/records/share_import_screen.h"
#include "gui/records/share_screen.h"
#include "gui/reports/appendix8b_screen.h"
#include "gui/reports/form_dialog.h"
#include "gui/reports/pay_history_screen.h"
#include "gui/submission/file_checker_dialog.h"
#include "gui/submission/itf_panel.h"
#include "gui/widgets/lookup_dialog.h"
#include "gui/widgets/messages.h"
#include "records/linked_employees.h"
#include "session/employee_selection.h"
#include "session/menu_actions.h"

#include <QAction>
#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <type_traits>

namespace ye::ui {

namespace {

// Works in two passes: first the keys that captions already name are collected, then each
// remaining caption gets an ampersand before its first free letter or digit. In the Query menu,
// "Query Expert" takes Q, "Query Selection" then takes U, "Adhoc Query" A, "Select Company" S, and
// "Quick Search By NRIC" finds Q and U gone and takes I.
void giveMnemonics(QMenu* menu) {
  QSet<QChar> taken;
  const QList<QAction*> actions = menu->actions();
  for (QAction* a : actions) {
    // The sequence reads like "Alt+V", so its last character is the key.
    const QKeySequence key = QKeySequence::mnemonic(a->text());
    if (!key.isEmpty()) taken.insert(key.toString().back().toUpper());
  }
  for (QAction* a : actions) {
    QString text = a->text();
    if (a->isSeparator() || text.contains(QLatin1Char('&'))) continue;
    // A caption whose letters and digits are all taken keeps its text and gets no key.
    for (qsizetype i = 0; i < text.size(); ++i) {
      const QChar c = text.at(i).toUpper();
      if (!c.isLetterOrNumber() || taken.contains(c)) continue;
      taken.insert(c);
      text.insert(i, QLatin1Char('&'));
      a->setText(text);
      break;
    }
  }
}

// The two labels differ only in the space before the colon: the first stands while no query has
// been chosen, the second after one has.
const QString kQueryAtStart = QStringLiteral("Query: ");
const QString kQueryChosen = QStringLiteral("Query : ");

// An invalid date, such as that of an employee with no termination, becomes an empty cell.
QString shownDate(const QDate& date) {
  return date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

}  // namespace

// The order matters: controls are created, plain buttons are disabled, screens are wired, and only
// then are tips and keys given out. The database and the context are held by reference and must
// outlive the menu. The status panels stay empty until prepare fills them.
MainMenu::MainMenu(data::Database& db, session::YearContext& context, QWidget* parent)
    : QDialog(parent), m_db(db), m_context(context), m_queryLabel(kQueryAtStart) {
  setObjectName(QStringLiteral("MainMenu"));
  setWindowTitle(QStringLiteral("Year End Program"));
  auto* layout = new QVBoxLayout(this);
  m_buttons = new QGridLayout;
  layout->addLayout(m_buttons);

  // Four rows; the numbered buttons are the year-end steps in the order they are meant to be
  // taken. Screens not part of this program yet are there, but disabled.
  addButton(QStringLiteral("1.) Tax Line Setup"), QStringLiteral("TaxLineSetupButton"), 0, 0);
  addButton(QStringLiteral("Benefits In Kind"), QStringLiteral("BenefitsInKindButton"), 0, 1);
  addButton(QStringLiteral("Appendix 8A"), QStringLiteral("Appendix8AButton"), 0, 2);
  QPushButton* voluntary = addButton(QStringLiteral("Voluntary CPF Setup"),
                                     QStringLiteral("VoluntaryCpfButton"), 0, 3, true);
  QAction* singaporean = addEntry(voluntary->menu(), QStringLiteral("Singaporean"),
                                  QStringLiteral("SingaporeanAction"));
  QAction* pr = addEntry(voluntary->menu(), QStringLiteral("PR"), QStringLiteral("PrAction"));
  // Kept for the users who look for it; it has nothing to do.
  addEntry(voluntary->menu(), QStringLiteral("Template Setup"),
           QStringLiteral("TemplateSetupAction"));

  QPushButton* settings = addButton(QStringLiteral("2.) IRAS Settings"),
                                    QStringLiteral("IrasSettingsButton"), 1, 0, true);
  QAction* parameters =
      addEntry(settings->menu(), QStringLiteral("Parameters"), QStringLiteral("ParametersAction"));
  QAction* links = addEntry(settings->menu(), QStringLiteral("Linked Employee Setup"),
                            QStringLiteral("LinkedEmployeeSetupAction"));
  QAction* nationality = addEntry(settings->menu(), QStringLiteral("IRASLINE Code Setup"),
                                  QStringLiteral("IraslineCodeSetupAction"));
  QAction* country = addEntry(settings->menu(), QStringLiteral("IRASLINE Country Code Setup"),
                              QStringLiteral("IraslineCountryCodeSetupAction"));
  addButton(QStringLiteral("Modify IR8S "), QStringLiteral("ModifyIr8sButton"), 1, 1);
  addButton(QStringLiteral("IR8S Report"), QStringLiteral("Ir8sReportButton"), 1, 2);
  addButton(QStringLiteral("MOSQ Setup"), QStringLiteral("MosqSetupButton"), 1, 3);

  addButton(QStringLiteral("3.) Recalculate CPF *"), QStringLiteral("RecalculateCpfButton"), 2, 0);
  QPushButton* query =
      addButton(QStringLiteral("&Query"), QStringLiteral("QueryButton"), 2, 1, true);
  QAction* expert =
      addEntry(query->menu(), QStringLiteral("Query Expert"), QStringLiteral("QueryExpertAction"));
  QAction* selection = addEntry(query->menu(), QStringLiteral("Query Selection"),
                                QStringLiteral("QuerySelectionAction"));
  QAction* adhoc =
      addEntry(query->menu(), QStringLiteral("Adhoc Query"), QStringLiteral("AdhocQueryAction"));
  QAction* company = addEntry(query->menu(), QStringLiteral("Select Company"),
                              QStringLiteral("SelectCompanyAction"));
  QAction* nric = addEntry(query->menu(), QStringLiteral("Quick Search By NRIC"),
                           QStringLiteral("QuickSearchByNricAction"));
  QPushButton* reports =
      addButton(QStringLiteral("Reports"), QStringLiteral("ReportsButton"), 2, 2, true);
  QAction* voluntaryReport = addEntry(reports->menu(), QStringLiteral("&Voluntary Report"),
                                      QStringLiteral("VoluntaryReportAction"));
  QAction* payHistory = addEntry(reports->menu(), QStringLiteral("&Pay History Report By Employee"),
                                 QStringLiteral("PayHistoryReportAction"));
  addEntry(reports->menu(), QStringLiteral("Appendix 8B Report"),
           QStringLiteral("Appendix8BReportAction"));
  // Hidden until F9 reveals it, but wired below like the others, so it works as soon as it is
  // seen.
  addEntry(reports->menu(), QStringLiteral("Modify Bonus Record"),
           QStringLiteral("ModifyBonusRecordAction"))
      ->setVisible(false);
  addButton(QStringLiteral("Global Allowance"), QStringLiteral("GlobalAllowanceButton"), 2, 3);

  QPushButton* ir8a =
      addButton(QStringLiteral("4.) IR8A Report"), QStringLiteral("Ir8aReportButton"), 3, 0, true);
  QMenu* forms = ir8a->menu();
  addEntry(forms, QStringLiteral("&IR8A Report"), QStringLiteral("Ir8aReportAction"));
  addEntry(forms, QStringLiteral("IR8A &Checking Report"),
           QStringLiteral("Ir8aCheckingReportAction"));
  addEntry(forms, QStringLiteral("Grand Total IR8A Checking Report "),
           QStringLiteral("GrandTotalCheckingReportAction"));
  addEntry(forms, QStringLiteral("FORM E"), QStringLiteral("FormEAction"))->setVisible(false);
  addEntry(forms, QStringLiteral("Employee Medisave Report"),
           QStringLiteral("MedisaveReportAction"));
  addEntry(forms, QStringLiteral("IR8A Checking Report Landscape format"),
           QStringLiteral("CheckingReportLandscapeAction"));
  m_eIrasMenu = forms->addMenu(QStringLiteral("E- IRAS (For Email / Web Report)"));
  m_eIrasMenu->setObjectName(QStringLiteral("EIrasMenu"));
  m_eIrasMenu->menuAction()->setObjectName(QStringLiteral("EIrasMenuAction"));
  // Stays hidden until prepare has asked whether this context is to see it.
  m_eIrasMenu->menuAction()->setVisible(false);
  addEntry(m_eIrasMenu, QStringLiteral("E - IR8A Report"), QStringLiteral("EIr8aReportAction"));
  addEntry(m_eIrasMenu, QStringLiteral("E - IR8S Report"), QStringLiteral("EIr8sReportAction"));
  addEntry(m_eIrasMenu, QStringLiteral("E - Appendix 8A"), QStringLiteral("EAppendix8AAction"));
  addEntry(m_eIrasMenu, QStringLiteral("E - Appendix 8B"), QStringLiteral("EAppendix8BAction"));
  addEntry(m_eIrasMenu, QStringLiteral("E - Pay History"), QStringLiteral("EPayHistoryAction"));
  addEntry(m_eIrasMenu, QStringLiteral("Mail E - IRAS"), QStringLiteral("MailEIrasAction"));
  QAction* clear = addEntry(m_eIrasMenu, QStringLiteral("Clear All E-IRAS Records"),
                            QStringLiteral("ClearEIrasAction"));
  QAction* adjustments =
      addEntry(forms, QStringLiteral("IR8A Adjustment"), QStringLiteral("Ir8aAdjustmentAction"));

  QPushButton* submission = addButton(QStringLiteral("5.) e-Submission"),
                                      QStringLiteral("ESubmissionButton"), 3, 1, true);
  QAction* incomeTax = addEntry(submission->menu(), QStringLiteral("Income Tax Format"),
                                QStringLiteral("IncomeTaxFormatAction"));
  QAction* crimson = addEntry(submission->menu(), QStringLiteral("Crimson Logic Format"),
                              QStringLiteral("CrimsonLogicFormatAction"));
  QAction* checker = addEntry(submission->menu(), QStringLiteral("IRAS File Checker"),
                              QStringLiteral("IrasFileCheckerAction"));
  addButton(QStringLiteral("CPF Excess/Short"), QStringLiteral("CpfExcessShortButton"), 3, 2);
  addButton(QStringLiteral("Shares Option"), QStringLiteral("SharesOptionButton"), 3, 3);

  // Buttons without a menu open a screen of their own; those not part of this program yet are
  // disabled.
  for (QPushButton* b : findChildren<QPushButton*>())
    if (!b->menu()) b->setEnabled(false);
  // openOn also enables the control, so these calls must come after the loop that disables the
  // plain buttons.
  openOn<TaxLineScreen>(button(QStringLiteral("TaxLineSetupButton")));
  openOn<MosqScreen>(button(QStringLiteral("MosqSetupButton")));
  openOn<PeriodInitScreen>(button(QStringLiteral("RecalculateCpfButton")));
  openOn<BenefitListScreen>(button(QStringLiteral("BenefitsInKindButton")));
  // The listing is a function and not a screen class with exec, so openOn cannot wire it and the
  // button is enabled by hand.
  QPushButton* excess = button(QStringLiteral("CpfExcessShortButton"));
  excess->setEnabled(true);
  connect(excess, &QPushButton::clicked, this, [this, excess] {
    // One listing at a time.
    excess->setEnabled(false);
    printCpfVariance(this, m_db, m_context);
    excess->setEnabled(true);
  });
  openOn<GlobalUpdateScreen>(button(QStringLiteral("GlobalAllowanceButton")));
  openOn<VoluntaryScreen>(singaporean);
  openOn<FundClassScreen>(pr);
  openOn<LinkedEmployeesScreen>(links);
  openOn<NationalityCodeScreen>(nationality);
  // Both code setup entries open the same screen.
  openOn<NationalityCodeScreen>(country);
  openOn<VoluntaryReportScreen>(voluntaryReport);
  openOn<PayHistoryScreen>(payHistory);
  openOn<ItfPanel>(incomeTax);
  openOn<CrimsonPanel>(crimson);
  openOn<FileCheckerDialog>(checker);
  openOn<AdjustmentListScreen>(adjustments);
  openOn<ShareScreen>(button(QStringLiteral("SharesOptionButton")));
  openOn<Ir8sScreen>(button(QStringLiteral("ModifyIr8sButton")));
  openOn<BonusScreen>(entry(QStringLiteral("ModifyBonusRecordAction")));
  openOn<Ir8aReportDialog>(entry(QStringLiteral("Ir8aReportAction")));
  openOn<EIr8aReportDialog>(entry(QStringLiteral("EIr8aReportAction")));
  openOn<Appendix8bScreen>(entry(QStringLiteral("Appendix8BReportAction")));
  // The form dialogs come from one template and differ in the mode given as its argument. This
  // lets openOn build each of them with the same three constructor arguments as the other screens.
  openOn<FormDialogOf<form_mode::kEAppendix8b>>(entry(QStringLiteral("EAppendix8BAction")));
  openOn<EPayHistoryScreen>(entry(QStringLiteral("EPayHistoryAction")));
  openOn<MailWindow>(entry(QStringLiteral("MailEIrasAction")));
  openOn<FormDialogOf<form_mode::kAppendix8a>>(button(QStringLiteral("Appendix8AButton")));
  openOn<FormDialogOf<form_mode::kEAppendix8a>>(entry(QStringLiteral("EAppendix8AAction")));
  openOn<FormDialogOf<form_mode::kIr8s>>(button(QStringLiteral("Ir8sReportButton")));
  openOn<FormDialogOf<form_mode::kEIr8s>>(entry(QStringLiteral("EIr8sReportAction")));
  openOn<FormDialogOf<form_mode::kChecking>>(entry(QStringLiteral("Ir8aCheckingReportAction")));
  openOn<FormDialogOf<form_mode::kGrandTotal>>(
      entry(QStringLiteral("GrandTotalCheckingReportAction")));
  openOn<FormDialogOf<form_mode::kFormE>>(entry(QStringLiteral("FormEAction")));
  openOn<FormDialogOf<form_mode::kMedisave>>(entry(QStringLiteral("MedisaveReportAction")));
  openOn<FormDialogOf<form_mode::kLandscape>>(
      entry(QStringLiteral("CheckingReportLandscapeAction")));
  // These entries run code of the menu itself and do not go through openOn, so nothing else would
  // enable them.
  for (QAction* a : {selection, company, nric, clear, parameters, expert, adhoc})
    a->setEnabled(true);
  // Query Expert recounts the employees whenever it closes, Adhoc Query only when a query was
  // used.
  connect(expert, &QAction::triggered, this, [this] { openQueryScreen<QueryScreen>(true); });
  connect(adhoc, &QAction::triggered, this, [this] { openQueryScreen<AdhocQueryScreen>(false); });
  connect(parameters, &QAction::triggered, this, &MainMenu::editIrasParameters);
  connect(selection, &QAction::triggered, this, &MainMenu::querySelection);
  connect(company, &QAction::triggered, this, &MainMenu::selectCompany);
  connect(nric, &QAction::triggered, this, &MainMenu::quickSearchByNric);
  connect(clear, &QAction::triggered, this, &MainMenu::clearEIrasRecords);

  // What is not there yet says so where the user looks: the tooltip and the status tip. Every
  // entry of a drop-down answers a key of its own: the first letter of its caption that no other
  // entry of the menu has taken, unless the caption names one.
  const QString notYet = QStringLiteral("Not available: this screen is not part of this version.");
  // Must follow the wiring, as it goes by what is still disabled. Template Setup, for one, is not
  // wired and so gets the tip in the loop over the menus.
  for (QPushButton* b : findChildren<QPushButton*>())
    if (!b->isEnabled()) b->setToolTip(notYet);
  // The search goes through all levels, so the E-IRAS submenu is included, and each menu has its
  // own set of taken keys. Hidden entries take part too, so their keys do not clash with others
  // once F9 reveals them.
  for (QMenu* m : findChildren<QMenu*>()) {
    giveMnemonics(m);
    // Qt does not show the tooltips of menu entries unless the menu is told to.
    m->setToolTipsVisible(true);
    for (QAction* a : m->actions())
      if (!a->isEnabled()) {
        a->setToolTip(notYet);
        a->setStatusTip(notYet);
      }
  }

  // The share option import has no entry of its own: F10 reaches it.
  auto* importShares = new QAction(QStringLiteral("Import Share option "), this);
  // The action sits in no menu; keyPressEvent finds it by this name, so the two must match.
  importShares->setObjectName(QStringLiteral("ImportShareAction"));
  openOn<ShareImportScreen>(importShares);

  auto* status = m_status = new QStatusBar(this);
  status->setObjectName(QStringLiteral("StatusBar"));
  status->setSizeGripEnabled(false);
  m_userPanel = new QLabel(status);
  m_userPanel->setObjectName(QStringLiteral("UserIdPanel"));
  m_sizePanel = new QLabel(status);
  m_sizePanel->setObjectName(QStringLiteral("EmpSizePanel"));
  m_queryPanel = new QLabel(status);
  m_queryPanel->setObjectName(QStringLiteral("QueryPanel"));
  status->addWidget(m_userPanel, 1);
  status->addWidget(m_sizePanel, 1);
  // With stretches of 1, 1 and 2 the query panel gets about half of the line, leaving room for the
  // name of the selection.
  status->addWidget(m_queryPanel, 2);
  // A taller window keeps its status line at the bottom.
  layout->addStretch(1);
  layout->addWidget(status);

  // Kept because Escape returns the window to this size.
  m_designedSize = QSize(760, 300);
  resize(m_designedSize);
}

// Runs the screen and, if a query was used, updates the label, title and status line from the
// context. The recount comes last, so it works on the selection the screen left behind;
// recountAlways asks for it even when no query was used.
template <class Screen>
void MainMenu::openQueryScreen(bool recountAlways) {
  Screen screen(m_db, m_context, this);
  screen.exec();
  if (screen.usedQuery()) {
    m_queryLabel = kQueryChosen;
    setWindowTitle(menuCaption(m_context));
    showStatus();
  }
  if (recountAlways || screen.usedQuery()) recount();
}

// Enables the trigger and makes it open its screen. A new Screen is built for each opening and
// destroyed when it closes, so only what it put in the database or the context remains. Screen
// needs a constructor taking the database, the context and a parent, and an exec.
template <class Screen, class Trigger>
void MainMenu::openOn(Trigger* trigger) {
  trigger->setEnabled(true);
  auto open = [this] {
    Screen screen(m_db, m_context, this);
    screen.exec();
  };
  // Actions and buttons announce a click by different signals, and only the branch for the given
  // type is used. The lambda takes no argument, so the checked state that the signal carries is
  // dropped.
  if constexpr (std::is_same_v<Trigger, QAction>)
    connect(trigger, &QAction::triggered, this, open);
  else
    connect(trigger, &QPushButton::clicked, this, open);
}

QPushButton* MainMenu::addButton(const QString& caption, const QString& name, int row, int column,
                                 bool withMenu) {
  auto* b = new QPushButton(caption, this);
  b->setObjectName(name);
  // Push buttons in a dialog are auto-default, which would let Enter press one; here a step should
  // start only on purpose.
  b->setAutoDefault(false);
  b->setMinimumHeight(48);
  m_buttons->addWidget(b, row, column);
  if (withMenu) {
    // setMenu does not take ownership, so the button is made the parent. That also lets
    // findChildren reach the menu from the window.
    auto* menu = new QMenu(b);
    menu->setObjectName(name + QStringLiteral("Menu"));
    b->setMenu(menu);
  }
  return b;
}

// The entry starts disabled; the caller enables it through openOn or by hand.
QAction* MainMenu::addEntry(QMenu* menu, const QString& caption, const QString& name) {
  QAction* a = menu->addAction(caption);
  a->setObjectName(name);
  a->setEnabled(false);
  return a;
}

// Null when no action has that name. The constructor passes the result straight to openOn, so a
// name changed in addEntry must be changed in these lookups too.
QAction* MainMenu::entry(const QString& objectName) const {
  return findChild<QAction*>(objectName);
}

// Null for an unknown name, with the same need as entry to keep the names in step.
QPushButton* MainMenu::button(const QString& objectName) const {
  return findChild<QPushButton*>(objectName);
}

// Failures and missing data are shown one after another, but none of them keeps the menu from
// opening. The context is put in order before the title, status line and count are made from it.
void MainMenu::prepare() {
  const QString year = m_context.yearText();
  // There are three outcomes: the read failed, the year has no company, or the name was found. A
  // failed read leaves the name in the context as it was.
  auto name = companyNameOfYear(m_db, year);
  if (!name) {
    showError(this, name.message());
  } else if (!*name) {
    warn(this, menu_messages::kNoCompanyYear + year);
    // Cleared so that a name set earlier does not stand for a year that has none.
    m_context.companyName.clear();
  } else {
    m_context.companyName = **name;
  }

  auto parameters = irasParametersDefined(m_db, year);
  if (!parameters)
    showError(this, parameters.message());
  else if (!*parameters)
    warn(this, menu_messages::kNoIrasParameter);

  // Each showing starts with every employee of the user: no named selection, no group company.
  clearSelection(m_context);
  // The condition and the company code belong together; resetting only one would leave the filter
  // and the company shown in disagreement.
  m_context.groupCondition = query::Condition();
  m_context.groupCompany.clear();
  m_queryLabel = kQueryAtStart;
  setWindowTitle(menuCaption(m_context));
  showStatus();
  recount();

  auto eIras = eIrasMenuShown(m_db, m_context);
  if (!eIras) showError(this, eIras.message());
  // After an error there is no value to read, so ok() is tested first and the submenu stays
  // hidden.
  m_eIrasMenu->menuAction()->setVisible(eIras.ok() && *eIras);
}

// Refreshes the user and query panels only. The size panel needs a database count and is left to
// recount.
void MainMenu::showStatus() {
  m_userPanel->setText(QStringLiteral("User ID :") + m_context.user);
  m_queryPanel->setText(m_queryLabel + m_context.selectionName);
}

// If the count fails, the panel keeps its previous text.
void MainMenu::recount() {
  auto count = countUserEmployees(m_db, m_context);
  if (!count) {
    showError(this, count.message());
    return;
  }
  m_sizePanel->setText(QStringLiteral("Emp Size : ") + QString::number(*count));
}

// Choosing sets the named selection and cancelling clears it; both then refresh the status line
// and the count. If the choice cannot be applied, the error is shown and the label, status line
// and count stay as they were.
void MainMenu::querySelection() {
  auto list = namedSelections(m_db);
  if (!list) {
    showError(this, list.message());
    return;
  }
  std::vector<QStringList> rows;
  // The dialog's row is used below as an index into the list, so the rows must keep the list's
  // order: row 2 stands for list->at(2).
  for (const ListEntry& e : *list) rows.push_back({e.code, e.name});
  LookupDialog dialog(QStringLiteral("Query Selection"),
                      {{QStringLiteral("CODE"), 8}, {QStringLiteral("DESCRIPTION"), 30}}, rows, 0,
                      this);
  dialog.setObjectName(QStringLiteral("QuerySelectionDialog"));
  // Cancelling undoes the selection: every employee of the user is listed again.
  if (dialog.exec() != QDialog::Accepted || dialog.currentRow() < 0) {
    clearSelection(m_context);
    m_queryLabel = kQueryAtStart;
  } else if (Status s = chooseSelection(m_db, m_context, list->at(dialog.currentRow())); !s) {
    showError(this, s.message());
    return;
  } else {
    m_queryLabel = kQueryChosen;
  }
  showStatus();
  recount();
}

// Works like querySelection, but on the group company. It renews the title and the count and
// leaves the status line alone, since neither the user nor the named selection changes here.
void MainMenu::selectCompany() {
  auto list = groupCompanies(m_db);
  if (!list) {
    showError(this, list.message());
    return;
  }
  std::vector<QStringList> rows;
  for (const ListEntry& e : *list) rows.push_back({e.code, e.name});
  LookupDialog dialog(QStringLiteral("Select Company"),
                      {{QStringLiteral("CODE"), 8}, {QStringLiteral("Company"), 40}}, rows, 0,
                      this);
  dialog.setObjectName(QStringLiteral("SelectCompanyDialog"));
  // Cancelling undoes the company chosen before, if any: the whole group is listed again.
  const bool chosen = dialog.exec() == QDialog::Accepted && dialog.currentRow() >= 0;
  // Choosing and clearing both return a Status, so one check serves both. On failure the title and
  // the count are left as they are.
  if (Status s = chosen ? chooseGroupCompany(m_context, list->at(dialog.currentRow()))
                        : clearGroupCompany(m_db, m_context);
      !s) {
    showError(this, s.message());
    return;
  }
  setWindowTitle(menuCaption(m_context));
  recount();
}

// For looking only: the result of the dialog is ignored, so neither the selection nor the count
// changes.
void MainMenu::quickSearchByNric() {
  auto employees = userEmployees(m_db, m_context);
  if (!employees) {
    showError(this, employees.message());
    return;
  }
  // The order is that of plain text. The sort is stable, so employees with equal numbers, blank
  // ones included, keep the order in which userEmployees gave them.
  std::stable_sort(
      employees->begin(), employees->end(),
      [](const EmployeeListRow& a, const EmployeeListRow& b) { return a.newIc < b.newIc; });
  std::vector<QStringList> rows;
  rows.reserve(employees->size());
  // The seven cells follow the order of the column headings given to the dialog below; a change to
  // one list needs the same change to the other.
  for (const EmployeeListRow& e : *employees)
    rows.push_back({e.newIc, e.empNo, e.name, e.payGroup, shownDate(e.hired),
                    shownDate(e.terminated), shownDate(e.lastPayment)});
  LookupDialog dialog(QStringLiteral("Quick Search By NRIC"),
                      {{QStringLiteral("NRIC / FIN"), 12},
                       {QStringLiteral("Employee No"), 12},
                       {QStringLiteral("Name"), 30},
                       {QStringLiteral("Pay Group"), 8},
                       {QStringLiteral("Hired"), 10},
                       {QStringLiteral("Terminated"), 10},
                       {QStringLiteral("Last Paid"), 10}},
                      rows, 0, this);
  dialog.setObjectName(QStringLiteral("NricSearchDialog"));
  dialog.exec();
}

// Nothing is removed unless the question is answered with OK, and success is reported only after
// the removal has gone through without an error.
void MainMenu::clearEIrasRecords() {
  if (!confirm(this, menu_messages::kClearEIrasQuestion, menu_messages::kClearEIrasTitle,
               Question::OkCancel))
    return;
  auto removed = clearEIrasYear(m_db, m_context);
  if (!removed) {
    showError(this, removed.message());
    return;
  }
  inform(this, menu_messages::kSuccess);
}

// Employees are linked first and the parameters open afterwards, even when the linking failed.
void MainMenu::editIrasParameters() {
  // Linking writes the links; a view-only login only looks at the parameters.
  if (!m_context.rights.viewOnly()) {
    // Override cursors stack up, so this one is taken off again before any message is shown;
    // otherwise the message would appear under the wait cursor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    auto linked = records::autoLink(m_db, m_context.year);
    QApplication::restoreOverrideCursor();
    // Besides an error, the answer may be empty, in which case there is nothing to tell the user.
    if (!linked)
      showError(this, linked.message());
    else if (*linked)
      inform(this, (*linked)->message);
  }
  if (editParameters(m_db, m_context, this) == records::CloseResult::EndProgram) {
    // Set before the dialog closes: runSession reads it through programEnded() after exec and then
    // ends the program instead of showing the list again.
    m_programEnded = true;
    done(QDialog::Rejected);
  }
}

bool MainMenu::event(QEvent* event) {
  // A dialog has no main window's status bar: the menu's own line shows the entries' tips.
  if (event->type() == QEvent::StatusTip) {
    // An empty tip is how Qt says that the pointer has left the entry, so it clears the line.
    const QString tip = static_cast<QStatusTipEvent*>(event)->tip();
    if (tip.isEmpty())
      m_status->clearMessage();
    else
      m_status->showMessage(tip);
    // Reported as handled, so the tip does not travel on to the parent window.
    return true;
  }
  return QDialog::event(event);
}

// Works one way: nothing hides the entries again while this menu exists, but the menu of the next
// session starts with them hidden. A name that is not found is passed over.
void MainMenu::revealHiddenEntries() {
  for (const char* name : {"ModifyBonusRecordAction", "FormEAction"})
    if (QAction* a = entry(QString::fromLatin1(name))) a->setVisible(true);
}

// F9, F10 and Escape end here; other keys go on to the dialog.
void MainMenu::keyPressEvent(QKeyEvent* event) {
  // The buttons leave function keys to the window, whatever has the focus.
  switch (event->key()) {
    case Qt::Key_F9:
      revealHiddenEntries();
      return;
    // F10 is consumed even when the action is disabled, and then nothing happens.
    case Qt::Key_F10:
      if (QAction* import = entry(QStringLiteral("ImportShareAction")); import->isEnabled())
        import->trigger();
      return;
    // Left to QDialog, Escape would reject the dialog and so close the menu and end the session.
    case Qt::Key_Escape:
      // Escape puts the window back to its designed size; the close button ends the menu.
      resize(m_designedSize);
      return;
    default:
      QDialog::keyPressEvent(event);
  }
}

}  // namespace ye::ui
