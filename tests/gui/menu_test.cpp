// The year-end menu's own entries: what it shows when it opens, the named selection and the
// group company it puts in force, the employee search and clearing the e-mail documents.

#include "base/progress.h"
#include "data/table_io.h"
#include "gui/shell/main_menu.h"
#include "gui/widgets/lookup_dialog.h"
#include "gui_support.h"
#include "records/linked_employees.h"
#include "session/working_set.h"
#include "support/fixtures.h"
#include "support/test_db.h"

#include <QAction>
#include <QGridLayout>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QTableView>
#include <QTest>

using namespace ye;
using namespace ye::test;
using data::Engine;

namespace {

// Drives the year-end menu against a scratch database of three employees, with the whole suite
// repeated for the engines it is instantiated with. A test first shapes the rows and the session
// context, then builds the menu with open(), since the menu takes its title, counts and visible
// entries from them. Dialogs are modal, so the handler that works on one is registered before the
// entry is triggered. What the menu did is then read back from its labels, the shared context, the
// recorded messages and the tables.
class Menu : public testing::TestWithParam<Engine> {
 protected:
  void SetUp() override {
    Status filled = loggedInCompany(db, context, QStringLiteral("DEMO PTE LTD"), 3);
    ASSERT_TRUE(filled.ok()) << filled.message().toStdString();
    // A group company selection must leave this code alone and change groupCompany instead; the
    // group company test checks both.
    context.companyCode = QStringLiteral("DEMO");
  }

  // ASSERT_TRUE leaves just this helper, not the test that called it: a failed insert marks the
  // test as failed, yet its remaining lines still run. The same holds for exec().
  void insert(const char* table, const QVariantMap& values) {
    Status s = data::insertRow(db, QString::fromLatin1(table), values);
    ASSERT_TRUE(s.ok()) << s.message().toStdString();
  }
  void exec(const QString& sql) {
    auto r = db.exec(sql);
    ASSERT_TRUE(r.ok()) << r.message().toStdString();
  }
  // May be called again within a test to see changed rows or context. The new menu replaces the
  // old one, so pointers to entries or buttons taken earlier are dead after the call.
  ui::MainMenu& open() {
    menu = std::make_unique<ui::MainMenu>(db, context);
    menu->prepare();
    return *menu;
  }
  // Needs open() first, as menu is null until then.
  QString panel(const char* name) { return child<QLabel>(menu.get(), name)->text(); }
  // Triggers an entry whose dialog `act` then works on.
  void choose(const char* entry, const char* dialog, std::function<void(ui::LookupDialog*)> act) {
    // Registered before the trigger because trigger() does not return while the dialog's event
    // loop runs. For the same reason act has to close the dialog itself, or the test hangs here.
    // The cast is unchecked, so the name passed in must belong to a LookupDialog.
    whenModal(QString::fromLatin1(dialog),
              [act](QWidget* w) { act(static_cast<ui::LookupDialog*>(w)); });
    menu->entry(QString::fromLatin1(entry))->trigger();
  }

  // Declaration order matters: db refers into company, and menu comes last so that it is destroyed
  // first, while the database and context it was built on still exist.
  ScratchCompany company{GetParam()};
  data::Database& db = company.db();
  session::YearContext context;
  // Collects what was told and asked. A test queues its replies in answers before the step that
  // asks; with none queued, the clear confirmation below counts as cancelled.
  RecordingMessages messages;
  std::unique_ptr<ui::MainMenu> menu;
};

TEST_P(Menu, MissingYearRowsAreReportedAndTheMenuStillOpens) {
  // The company's year row is still there at this point, so the title keeps the company name and a
  // single message is expected.
  exec(QStringLiteral("DELETE FROM IR8APARA"));
  open();
  EXPECT_EQ(messages.told,
            QStringList{QStringLiteral("IRAS Parameter not defined!. Please update the setup.")});
  EXPECT_EQ(menu->windowTitle(),
            QStringLiteral("2015 ASSESSMENT FOR YEAR 2014 INCOME.  [DEMO PTE LTD]"));

  // IR8APARA is already empty, so now both rows are missing. Both messages must come, company year
  // first, and the title's brackets are left empty, while the employee count still reads 3.
  exec(QStringLiteral("DELETE FROM PAYPARA1"));
  messages.told.clear();
  open();
  EXPECT_EQ(messages.told,
            (QStringList{QStringLiteral("Unable to Locate Company Year 2014"),
                         QStringLiteral("IRAS Parameter not defined!. Please update the setup.")}));
  EXPECT_EQ(menu->windowTitle(), QStringLiteral("2015 ASSESSMENT FOR YEAR 2014 INCOME.  []"));
  EXPECT_EQ(panel("EmpSizePanel"), QStringLiteral("Emp Size : 3"));
}

TEST_P(Menu, SixteenButtonsInFourRowsAndOnlyTheBuiltOnesWork) {
  struct Expected {
    const char* name;
    const char* caption;
    int row, column;
    bool enabled;
  };
  // Rows and columns count from zero: "4.) IR8A Report" at 3, 0 is the first button of the last
  // row.
  const Expected buttons[] = {
      {"TaxLineSetupButton", "1.) Tax Line Setup", 0, 0, true},
      {"BenefitsInKindButton", "Benefits In Kind", 0, 1, true},
      {"Appendix8AButton", "Appendix 8A", 0, 2, true},
      {"VoluntaryCpfButton", "Voluntary CPF Setup", 0, 3, true},
      {"IrasSettingsButton", "2.) IRAS Settings", 1, 0, true},
      {"ModifyIr8sButton", "Modify IR8S ", 1, 1, true},
      {"Ir8sReportButton", "IR8S Report", 1, 2, true},
      {"MosqSetupButton", "MOSQ Setup", 1, 3, true},
      {"RecalculateCpfButton", "3.) Recalculate CPF *", 2, 0, true},
      {"QueryButton", "&Query", 2, 1, true},
      {"ReportsButton", "Reports", 2, 2, true},
      {"GlobalAllowanceButton", "Global Allowance", 2, 3, true},
      {"Ir8aReportButton", "4.) IR8A Report", 3, 0, true},
      {"ESubmissionButton", "5.) e-Submission", 3, 1, true},
      {"CpfExcessShortButton", "CPF Excess/Short", 3, 2, true},
      {"SharesOptionButton", "Shares Option", 3, 3, true},
  };
  open();
  auto* grid = menu->findChild<QGridLayout*>();
  ASSERT_NE(grid, nullptr);
  // The loop below looks up just the names in the table, so this count is what catches an extra
  // item in the grid.
  EXPECT_EQ(grid->count(), 16);
  for (const Expected& e : buttons) {
    SCOPED_TRACE(e.name);
    QPushButton* b = menu->button(QString::fromLatin1(e.name));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->text(), QString::fromLatin1(e.caption));
    // Starting at -1 makes a button that is missing from the grid fail the position checks, since
    // no expected row or column is negative. The two spans are required by the call but not
    // compared.
    int row = -1, column = -1, rows = 0, columns = 0;
    grid->getItemPosition(grid->indexOf(b), &row, &column, &rows, &columns);
    EXPECT_EQ(row, e.row);
    EXPECT_EQ(column, e.column);
    EXPECT_EQ(b->isEnabled(), e.enabled);
    // What is not there yet says why.
    EXPECT_EQ(b->toolTip().startsWith(QStringLiteral("Not available: ")), !e.enabled);
  }
  // Each entry of a drop-down has a key of its own.
  for (QMenu* m : menu->findChildren<QMenu*>()) {
    // A fresh set for each drop-down, so two different menus may use the same letter.
    QSet<QString> keys;
    for (QAction* a : m->actions()) {
      // mnemonic() turns a text such as "&Query" into Alt+Q and gives an empty sequence when the
      // text has no marked letter, which the next check rejects.
      const QString key = QKeySequence::mnemonic(a->text()).toString();
      EXPECT_FALSE(key.isEmpty()) << a->text().toStdString();
      EXPECT_FALSE(keys.contains(key)) << a->text().toStdString();
      keys.insert(key);
    }
  }
  QAction* checker = menu->entry(QStringLiteral("IrasFileCheckerAction"));
  EXPECT_TRUE(checker->isEnabled());
  EXPECT_TRUE(checker->statusTip().isEmpty());
}

TEST_P(Menu, TheEmailDocumentsAreOfferedWhenTheSiteAsksOrToTheSuperUser) {
  // Either parameter is enough for whoever is logged in; without one, the name SUPERMAS and the
  // built-in flag are needed together. The fourth case passes on E-PAYSLIP alone, and the last
  // fails because builtIn is false.
  struct Case {
    const char* parameter;
    const char* user;
    bool builtIn;
    bool shown;
  } cases[] = {
      {nullptr, "MASTER", true, false},
      {"OTHER", "MASTER", true, false},
      {"E-IR8A", "MASTER", true, true},
      {"E-PAYSLIP", "CLERK", false, true},
      {nullptr, "SUPERMAS", true, true},
      // A PASS user who happens to be called SUPERMAS is not the super-user.
      {nullptr, "SUPERMAS", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.parameter ? c.parameter : "-") + " " + c.user);
    // Without this the E-PAYSLIP row of the fourth case would still be there in the last one and
    // show the entry for the wrong reason.
    exec(QStringLiteral("DELETE FROM CUSTOM"));
    if (c.parameter)
      insert("CUSTOM", {{QStringLiteral("MODULE"), QStringLiteral("ANY")},
                        {QStringLiteral("PARAMETER"), QString::fromLatin1(c.parameter)}});
    context.user = QString::fromLatin1(c.user);
    context.builtInUser = c.builtIn;
    open();
    // An action's visibility is its own flag, so this works although the menu window is never
    // shown.
    EXPECT_EQ(menu->entry(QStringLiteral("EIrasMenuAction"))->isVisible(), c.shown);
  }
}

TEST_P(Menu, ANamedSelectionNarrowsTheListAndCancelUndoesIt) {
  // A0 has a heading but no condition rows; it gives the search below a second code to tell A1
  // from.
  insert("QUERYHD", {{QStringLiteral("CODE"), QStringLiteral("A0")},
                     {QStringLiteral("DESCRIPTION"), QStringLiteral("NOBODY")}});
  insert("QUERYHD", {{QStringLiteral("CODE"), QStringLiteral("A1")},
                     {QStringLiteral("DESCRIPTION"), QStringLiteral("FIRST ONLY")}});
  // The one condition, EMP_NO = E001, is what brings the count from 3 down to 1.
  insert("QUERY", {{QStringLiteral("CODE"), QStringLiteral("A1")},
                   {QStringLiteral("FIELD"), QStringLiteral("EMP_NO")},
                   {QStringLiteral("OP"), QStringLiteral("=")},
                   {QStringLiteral("VALUE"), QStringLiteral("E001")},
                   {QStringLiteral("TYPE"), QStringLiteral("A")}});
  // The user's own restriction still lets all three through, and marks the selection's name.
  context.userCondition =
      *query::Condition::compare(QStringLiteral("EMPLOYEE"), QStringLiteral("PAY_GROUP"),
                                 query::Op::Eq, QStringLiteral("MTH"));
  open();
  EXPECT_EQ(panel("QueryPanel"), QStringLiteral("Query: ALL"));

  // The lower-case text must find A1, so the search has to ignore case.
  choose("QuerySelectionAction", "QuerySelectionDialog", [](ui::LookupDialog* d) {
    d->setSearchText(QStringLiteral("a1"));
    click(d, "OkButton");
  });
  EXPECT_EQ(panel("QueryPanel"), QStringLiteral("Query : A1 (AR)"));
  EXPECT_EQ(panel("EmpSizePanel"), QStringLiteral("Emp Size : 1"));
  EXPECT_EQ(context.selectionDescription, QStringLiteral("FIRST ONLY"));

  // Cancel does not keep the earlier choice: it drops the selection, so the caption, the count and
  // the description in the context all go back to their unselected state.
  choose("QuerySelectionAction", "QuerySelectionDialog",
         [](ui::LookupDialog* d) { click(d, "CancelButton"); });
  EXPECT_EQ(panel("QueryPanel"), QStringLiteral("Query: ALL"));
  EXPECT_EQ(panel("EmpSizePanel"), QStringLiteral("Emp Size : 3"));
  EXPECT_TRUE(context.selectionDescription.isEmpty());
  EXPECT_TRUE(messages.told.isEmpty()) << messages.told.join(u'\n').toStdString();
}

TEST_P(Menu, AGroupCompanyRenamesTheMenuAndCancelUndoesIt) {
  insert("PAYPARA2", {{QStringLiteral("CODE"), QStringLiteral("GC1")},
                      {QStringLiteral("COMPANY"), QStringLiteral("GROUP ONE PTE LTD")}});
  // Two of the three employees move to GC1, hence the count of 2 once it is selected.
  exec(QStringLiteral("UPDATE EMPSERV SET COMPANY = 'GC1' WHERE EMP_NO IN ('E001', 'E002')"));
  open();

  // No search text is typed, so OK has to take the row the dialog starts on.
  choose("SelectCompanyAction", "SelectCompanyDialog",
         [](ui::LookupDialog* d) { click(d, "OkButton"); });
  const QString caption =
      QStringLiteral("2015 ASSESSMENT FOR YEAR 2014 INCOME.  [GROUP ONE PTE LTD]");
  EXPECT_EQ(menu->windowTitle(), caption);
  EXPECT_EQ(panel("EmpSizePanel"), QStringLiteral("Emp Size : 2"));
  EXPECT_EQ(context.groupCompany, QStringLiteral("GC1"));
  EXPECT_EQ(context.companyCode, QStringLiteral("DEMO"));

  choose("SelectCompanyAction", "SelectCompanyDialog",
         [](ui::LookupDialog* d) { click(d, "CancelButton"); });
  EXPECT_EQ(menu->windowTitle(),
            QStringLiteral("2015 ASSESSMENT FOR YEAR 2014 INCOME.  [DEMO PTE LTD]"));
  EXPECT_EQ(panel("EmpSizePanel"), QStringLiteral("Emp Size : 3"));
  EXPECT_TRUE(context.groupCompany.isEmpty());
}

TEST_P(Menu, QuickSearchListsByIdentityNumberAndFindsOne) {
  open();
  QStringList order;
  QString found;
  // Everything is read inside the handler, while the dialog is open, and kept in locals for the
  // checks after it has closed. Column 1 holds the employee number.
  choose("QuickSearchByNricAction", "NricSearchDialog", [&](ui::LookupDialog* d) {
    const QAbstractItemModel* model = d->grid()->model();
    for (int r = 0; r < model->rowCount(); ++r) order << model->index(r, 1).data().toString();
    d->setSearchText(QStringLiteral("s0000098"));
    found = d->currentValues().value(1);
    click(d, "CancelButton");
  });
  // The reverse of employee number order, so a list sorted by employee number instead of identity
  // number would fail here.
  EXPECT_EQ(order,
            (QStringList{QStringLiteral("E003"), QStringLiteral("E002"), QStringLiteral("E001")}));
  EXPECT_EQ(found, QStringLiteral("E002"));
}

TEST_P(Menu, ClearingTheEmailDocumentsAsksAndTakesTheUsersYearOrEveryonesForTheSuperUser) {
  // One document of the user's own for the year, one of another user for the same year and one of
  // his own for an earlier year, so a clear that ignores either the user or the year shows up.
  for (const auto& [emp, year, user] :
       {std::tuple{"E001", "2014", "MASTER"}, std::tuple{"E002", "2014", "CLERK"},
        std::tuple{"E001", "2013", "MASTER"}})
    insert("E_IRAS", {{QStringLiteral("EMPNO"), QString::fromLatin1(emp)},
                      {QStringLiteral("YEAR"), QString::fromLatin1(year)},
                      {QStringLiteral("TYPE"), QStringLiteral("1")},
                      {QStringLiteral("USERID"), QString::fromLatin1(user)}});
  // Sorted by year and then user, so the lists compared below do not depend on the order in which
  // the engine returns rows.
  auto years = [&] {
    QStringList out;
    auto rows =
        db.select(QStringLiteral("SELECT \"year\" AS Y, USERID FROM E_IRAS ORDER BY 1, USERID"));
    for (const auto& r : *rows) out << r.text(u"Y") + QLatin1Char(' ') + r.text(u"USERID");
    return out;
  };
  open();
  const QAction* clear = menu->entry(QStringLiteral("ClearEIrasAction"));
  ASSERT_TRUE(clear->isEnabled());

  // Nothing is queued in answers, so the question is recorded, the reply is no and all three rows
  // must survive.
  menu->clearEIrasRecords();  // answered Cancel
  EXPECT_EQ(messages.asked,
            QStringList{QStringLiteral("Clear confirmation.. | You are about to clear all records "
                                       "in E-IRAS database. Are you sure ?")});
  EXPECT_EQ(years().size(), 3);

  messages.answers = {true};
  menu->clearEIrasRecords();
  // Another user's documents of the year stay.
  EXPECT_EQ(years(), (QStringList{QStringLiteral("2013 MASTER"), QStringLiteral("2014 CLERK")}));
  EXPECT_EQ(messages.told, QStringList{QStringLiteral("Success")});

  // The super-user clears every user's documents of the year.
  context.user = QStringLiteral("SUPERMAS");
  context.builtInUser = true;
  messages.answers = {true};
  menu->clearEIrasRecords();
  // Even the super-user's clear stays within the income year, so the 2013 document is left.
  EXPECT_EQ(years(), QStringList{QStringLiteral("2013 MASTER")});
}

TEST_P(Menu, ParametersLinkEmployeesOnlyWhileNoLinksExist) {
  // E001 left in the year and came back as E003 under the same tax number.
  exec(
      QStringLiteral("UPDATE EMPLOYEE SET INCOME_TAX_AC_NO = 'S1234567A', HIRED_DATE = "
                     "'2010-01-01' WHERE EMP_NO IN ('E001', 'E003')"));
  exec(QStringLiteral("UPDATE EMPLOYEE SET TERMINATION_DATE = '2014-03-31' WHERE EMP_NO = 'E001'"));
  exec(QStringLiteral("UPDATE EMPLOYEE SET HIRED_DATE = '2014-06-01' WHERE EMP_NO = 'E003'"));
  exec(QStringLiteral("UPDATE IR8APARA SET PAYER_ID = '8'"));
  open();
  messages.told.clear();
  int screens = 0;
  auto closeScreen = [&](QWidget* screen) {
    ++screens;
    messages.answers = {false};  // "Save Record ? "
    click(screen, "CloseButton");
    // A screen that refused to close would keep trigger() from returning. It is forced shut after
    // the failure is recorded, so the test reports the messages instead of hanging.
    if (screen->isVisible()) {
      ADD_FAILURE() << "the parameters did not close: " << messages.told.join('|').toStdString();
      static_cast<QDialog*>(screen)->done(QDialog::Rejected);
    }
  };
  whenModal(QStringLiteral("TFormParam"), closeScreen);
  menu->entry(QStringLiteral("ParametersAction"))->trigger();
  // One pair shares a tax number, so exactly one link is reported.
  EXPECT_EQ(messages.told, QStringList{records::link_messages::done(1)});
  EXPECT_EQ(count(db, QStringLiteral("SELECT COUNT(*) FROM EMPMERGE WHERE EMP_NO1 = 'E001' AND "
                                     "EMP_NO2 = 'E003'")),
            1);

  // The link the user corrected stays as it is.
  exec(QStringLiteral("UPDATE EMPMERGE SET EMP_NO2 = 'E002'"));
  messages.told.clear();
  whenModal(QStringLiteral("TFormParam"), closeScreen);
  menu->entry(QStringLiteral("ParametersAction"))->trigger();
  EXPECT_EQ(messages.told, QStringList());
  EXPECT_EQ(count(db, QStringLiteral("SELECT COUNT(*) FROM EMPMERGE WHERE EMP_NO2 = 'E002'")), 1);
  // Proves that the handler ran on both openings; the second one expects no messages, so a screen
  // that never appeared could otherwise pass unnoticed.
  EXPECT_EQ(screens, 2);
  // Leaving the parameters can also end the program when the declaration is incomplete; neither of
  // these closings may take that way out.
  EXPECT_FALSE(menu->programEnded());
}

TEST_P(Menu, SetupEntriesOpenTheirScreens) {
  open();
  // F9 reveals the bonus record's entry.
  QTest::keyClick(menu.get(), Qt::Key_F9);
  // Pairs the name of an action or a button with the screen it must open. Two entries may share a
  // screen, as the two code setups do.
  const std::pair<const char*, const char*> entries[] = {
      {"TaxLineSetupButton", "TFormAllowCode"},
      {"MosqSetupButton", "TFormMOSQ"},
      {"GlobalAllowanceButton", "TFormGlobal"},
      {"SingaporeanAction", "TFormVol"},
      {"PrAction", "TFormLEvySetup"},
      {"LinkedEmployeeSetupAction", "TFormEmpLink"},
      {"IraslineCodeSetupAction", "TFormCodeSetup"},
      {"IraslineCountryCodeSetupAction", "TFormCodeSetup"},
      {"VoluntaryReportAction", "TFormVolRpt"},
      {"RecalculateCpfButton", "TFormPrdInit"},
      {"ModifyIr8sButton", "TFormIR8SS"},
      {"ModifyBonusRecordAction", "TFormBonus1"},
      {"QueryExpertAction", "TFormQuery"},
      {"AdhocQueryAction", "TFormACQuery"},
  };
  for (const auto& [trigger, screen] : entries) {
    SCOPED_TRACE(trigger);
    bool opened = false;
    whenModal(QString::fromLatin1(screen), [&](QWidget* w) {
      opened = true;
      // Ends the screen's modal loop directly, without pressing one of its own buttons, so that
      // trigger() or click() below can return.
      static_cast<QDialog*>(w)->done(QDialog::Rejected);
    });
    // The name is tried as an action first; a null result means it names a button.
    if (QAction* a = menu->entry(QString::fromLatin1(trigger))) {
      ASSERT_TRUE(a->isEnabled());
      a->trigger();
    } else {
      QPushButton* b = menu->button(QString::fromLatin1(trigger));
      ASSERT_NE(b, nullptr);
      ASSERT_TRUE(b->isEnabled());
      b->click();
    }
    EXPECT_TRUE(opened);
  }
}

// The engine reaches the fixture through GetParam(), which picks the scratch company's database,
// and engineName labels the runs.
INSTANTIATE_TEST_SUITE_P(Engines, Menu, testing::ValuesIn(engines()), engineName);

}  // namespace
