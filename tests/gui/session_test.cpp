// The way into a company: the company list, the login dialog, the checks after the login and
// the menu, and back to the list when the menu closes.

#include "data/session_lock.h"
#include "data/table_io.h"
#include "data/workspace.h"
#include "gui/shell/company_list_window.h"
#include "gui/shell/login_dialog.h"
#include "gui/shell/main_menu.h"
#include "gui_support.h"
#include "session/login.h"
#include "support/test_db.h"

#include <QAction>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace ye;
using namespace ye::test;
using data::Engine;

namespace {

// Returns an engaged optional holding a null QString, which is not the same as nullopt. The
// workspace takes it as the callback of its open call, and CompanyListEmpty passes a lambda that
// returns the same value.
std::optional<QString> noPassword() { return QString(); }

// Builds a fresh site for each test on the engine given as parameter: three listed companies, a
// database made for DEMO alone, and a shown list window. Tests drive that window through its child
// widgets by object name, and script the dialogs with whenModal before the action that brings them
// up. ACME and XYZ stay without a database, which the refusal test relies on.
class Session : public testing::TestWithParam<Engine> {
 protected:
  void SetUp() override {
    // The result is checked before it is moved from, and ASSERT leaves SetUp at once on failure,
    // so no later line works on a missing workspace.
    auto opened = data::Workspace::open(site, noPassword);
    ASSERT_TRUE(opened.ok()) << opened.message().toStdString();
    workspace = std::move(*opened);
    // The three staff numbers are chosen to be told apart in a sum: 5 + 3 + 2 gives the 10 that
    // the first test reads from the TotalStaff label.
    for (const auto& [code, name, staff] :
         {std::tuple{"ACME", "ACME TRADING", 5}, std::tuple{"DEMO", "DEMO PTE LTD", 3},
          std::tuple{"XYZ", "BETA HOLDINGS", 2}}) {
      ASSERT_TRUE(workspace->addCompany(QString::fromLatin1(code), QString::fromLatin1(name)).ok());
      ASSERT_TRUE(workspace->setTotalStaff(QString::fromLatin1(code), staff).ok());
    }
    // SetUp passes true here, while the tests open DEMO later without that argument. The handle is
    // a local of SetUp, so the tests open their own when they need to look into the company.
    auto db = workspace->openCompany(QStringLiteral("DEMO"), true);
    ASSERT_TRUE(db.ok()) << db.message().toStdString();
    Status filled = fillLoginCompany(**db, QStringLiteral("DEMO PTE LTD"), 3);
    ASSERT_TRUE(filled.ok()) << filled.message().toStdString();
    // NORIGHT gets an ID and a password and no other column. Its login therefore passes the
    // password check and fails at the rights check, as the third refusal case needs.
    filled = data::insertRow(**db, QStringLiteral("PASS"),
                             {{QStringLiteral("ID"), QStringLiteral("NORIGHT")},
                              {QStringLiteral("PASSWORD"), QStringLiteral("pw")}});
    ASSERT_TRUE(filled.ok()) << filled.message().toStdString();
    window = std::make_unique<ui::CompanyListWindow>(*workspace);
    // The list is filled after the companies are added and before the window is shown, so a test
    // starts with the first row, ACME, as the current one.
    ASSERT_TRUE(window->reload().ok());
    window->show();
  }

  // Called from the initialiser of the site member, so it reads scratch while the fixture is still
  // under construction. That works because scratch is declared first.
  Site siteOf() const { return Site::forBase(scratch.base()); }

  // Members are built in the order they are declared and destroyed in reverse. Moving site above
  // scratch would make siteOf() read a base path that does not exist yet.
  ScratchSite scratch{GetParam()};
  Site site = siteOf();
  std::unique_ptr<data::Workspace> workspace;
  // Holds a window built on *workspace, so it stands after workspace and is destroyed before it.
  // Swapping the two would leave the window with a dead workspace during teardown.
  std::unique_ptr<ui::CompanyListWindow> window;
  // Collects what the program tells and asks, in told and asked, and takes scripted replies in
  // answers. Counts build up over a test unless the test clears them.
  RecordingMessages messages;
};

// Both whenModal handlers are set up before the OK click, since the dialogs run inside that click.
// The checks after it can read what the handlers gathered because click() returns when the menu
// has closed.
TEST_P(Session, WalksFromTheListThroughTheLoginToTheMenuAndBack) {
  EXPECT_EQ(child<QLabel>(window.get(), "TotalStaff")->text(), QStringLiteral("10"));
  // Lower-case "de" has to find the upper-case DEMO, so this also checks that the search ignores
  // case.
  QTest::keyClicks(child<QLineEdit>(window.get(), "SearchEdit"), QStringLiteral("de"));
  ASSERT_EQ(window->currentCode(), QStringLiteral("DEMO"));

  QStringList seen;
  whenModal(QStringLiteral("LoginDialog"), [&](QWidget* dialog) {
    auto* password = child<QLineEdit>(dialog, "PasswordEdit");
    password->setText(QStringLiteral("wrong"));
    click(dialog, "LoginButton");
    // Comparing the whole list proves that the wrong password gave exactly one message, and the
    // variant worded for the button rather than for closing the window.
    EXPECT_EQ(messages.told, QStringList{login_messages::kInvalidPasswordButton});
    // A failed attempt empties the field, so the right password has to be set anew before the
    // second press.
    EXPECT_TRUE(password->text().isEmpty());
    password->setText(kMasterPassword);
    click(dialog, "LoginButton");
  });
  whenModal(QStringLiteral("MainMenu"), [&](QWidget* w) {
    auto* menu = static_cast<ui::MainMenu*>(w);
    // The texts are copied out while the menu is alive and compared after the click has returned.
    // The menu pointer is used nowhere outside this handler.
    seen << menu->windowTitle() << child<QLabel>(menu, "UserIdPanel")->text()
         << child<QLabel>(menu, "EmpSizePanel")->text()
         << child<QLabel>(menu, "QueryPanel")->text();
    EXPECT_TRUE(menu->entry(QStringLiteral("QuerySelectionAction"))->isEnabled());
    EXPECT_TRUE(menu->entry(QStringLiteral("IncomeTaxFormatAction"))->isEnabled());
    EXPECT_TRUE(menu->button(QStringLiteral("TaxLineSetupButton"))->isEnabled());
    EXPECT_TRUE(menu->button(QStringLiteral("Appendix8AButton"))->isEnabled());
    // These two entries start hidden. The checks before F9 matter, because without them an entry
    // that was visible from the start would pass the check after it.
    EXPECT_FALSE(menu->entry(QStringLiteral("EIrasMenuAction"))->isVisible());
    EXPECT_FALSE(menu->entry(QStringLiteral("FormEAction"))->isVisible());
    // The key goes to a button inside the menu and not to the menu itself, so the shortcut has to
    // work while a child widget has the focus.
    QTest::keyClick(menu->button(QStringLiteral("QueryButton")), Qt::Key_F9);
    EXPECT_TRUE(menu->entry(QStringLiteral("FormEAction"))->isVisible());
    EXPECT_TRUE(menu->entry(QStringLiteral("ModifyBonusRecordAction"))->isVisible());
    // Escape does not end the session; the close button does.
    QTest::keyClick(menu, Qt::Key_Escape);
    EXPECT_TRUE(menu->isVisible());
    // Ends the modal menu. Without it the OK click would not return and the test would hang.
    menu->close();
  });
  child<QPushButton>(window.get(), "OkButton")->click();

  EXPECT_EQ(seen,
            (QStringList{QStringLiteral("2015 ASSESSMENT FOR YEAR 2014 INCOME.  [DEMO PTE LTD]"),
                         QStringLiteral("User ID :MASTER"), QStringLiteral("Emp Size : 3"),
                         QStringLiteral("Query: ALL")}));
  EXPECT_TRUE(window->isVisible());
  // The one message is the refused password from the first press; neither the good login nor the
  // menu may add another.
  EXPECT_EQ(messages.told.size(), 1);
  // The session let go of the user's lock when the menu closed.
  auto db = workspace->openCompany(QStringLiteral("DEMO"));
  ASSERT_TRUE(db.ok());
  // Acquires the lock for the same company and user as the session just ended. A lock still held
  // would make this fail, as it does in the "session open elsewhere" case below.
  auto lock =
      data::SessionLock::acquire(**db, site, QStringLiteral("DEMO"), QStringLiteral("MASTER"));
  EXPECT_TRUE(lock.ok()) << lock.message().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, Session, testing::ValuesIn(engines()), engineName);

// The rest does not depend on the engine.
class SessionOnFile : public Session {};

// The rows stand in the order ACME, DEMO, XYZ. The test steps through them with keys sent to the
// grid and jumps with text typed into the search field, reading currentCode() after each move.
TEST_P(SessionOnFile, ListMovesRowByRowAndSearchesCodesAndNames) {
  QTableView* grid = child<QTableView>(window.get(), "CompanyGrid");
  EXPECT_EQ(window->currentCode(), QStringLiteral("ACME"));
  // Page Down moves a single row here, from ACME to DEMO, instead of the screenful a plain table
  // view would jump.
  QTest::keyClick(grid, Qt::Key_PageDown);
  EXPECT_EQ(window->currentCode(), QStringLiteral("DEMO"));
  // "beta" occurs in no code. It is found through the name BETA HOLDINGS, whose code is XYZ.
  QTest::keyClicks(child<QLineEdit>(window.get(), "SearchEdit"), QStringLiteral("beta"));
  EXPECT_EQ(window->currentCode(), QStringLiteral("XYZ"));
  QTest::keyClick(grid, Qt::Key_PageUp);
  EXPECT_EQ(window->currentCode(), QStringLiteral("DEMO"));
  EXPECT_FALSE(child<QLabel>(window.get(), "EmptyHint")->isVisible());

  // Enter in the search opens the company found: its login comes up.
  bool loginCame = false;
  whenModal(
      QStringLiteral("LoginDialog"),
      [&](QWidget* w) {
        loginCame = true;
        // Leaves the dialog without giving credentials, so no session starts and the Return key
        // press below can come back.
        static_cast<QDialog*>(w)->done(QDialog::Rejected);
      },
      3000);
  auto* search = child<QLineEdit>(window.get(), "SearchEdit");
  // Empties the field first, as "beta" is still in it and typed keys would be added to that text.
  search->setText(QString());
  QTest::keyClicks(search, QStringLiteral("demo"));
  QTest::keyClick(search, Qt::Key_Return);
  EXPECT_TRUE(loginCame);
}

// One row of the table in the next test: what to choose and enter, then what must be seen
// afterwards. The initialisers are positional, so a field added or moved here changes the meaning
// of every row.
struct Refusal {
  const char* name;
  const char* code;
  // Null means that no login dialog is expected and none is scripted. The logout row needs a
  // non-null value for that reason, though its ID is never typed.
  const char* id;
  const char* password;
  bool logout;
  // Makes the test take the MASTER lock on DEMO itself before the window tries to log in as the
  // same user.
  bool sessionHeldElsewhere;
  // Compared with the end of the one message told. Left empty, it demands that nothing was told at
  // all.
  QString message;
  // Decides two checks at once: programEnded is emitted once and the list is hidden, or it is not
  // emitted and the list stays visible.
  bool programEnds;
};

// Runs four sessions on one window, each stopped at a different point: opening the company, the
// login dialog, the rights check and the session lock. In none of them may the main menu appear.
TEST_P(SessionOnFile, RefusedSessionsReturnToTheListOrEndTheProgram) {
  const Refusal cases[] = {
      // ACME is listed, but its database was never made.
      {"company that cannot be opened", "ACME", nullptr, nullptr, false, false,
       QStringLiteral("ACME.sqlite does not exist."), false},
      {"logout", "DEMO", "MASTER", "", true, false, {}, false},
      {"no right to the program", "DEMO", "NORIGHT", "pw", false, false,
       login_messages::kNoYearEndRight, true},
      {"session open elsewhere", "DEMO", "MASTER", "master1", false, true,
       data::sessionInUseMessage(QStringLiteral("MASTER"), QStringLiteral("DEMO")), false},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.name);
    messages.told.clear();
    // The NORIGHT case leaves the list hidden, so the case after it has to show the window again.
    window->show();
    auto held = workspace->openCompany(QStringLiteral("DEMO"));
    ASSERT_TRUE(held.ok());
    // Declared after held, so the lock is given up at the end of the pass before the database
    // handle it was acquired on. Being local to the loop, it does not reach the next case.
    std::unique_ptr<data::SessionLock> other;
    if (c.sessionHeldElsewhere) {
      auto got = data::SessionLock::acquire(**held, site, QStringLiteral("DEMO"),
                                            QStringLiteral("MASTER"));
      ASSERT_TRUE(got.ok()) << got.message().toStdString();
      other = std::move(*got);
    }
    // A new spy for each case starts its count at zero, which lets the check below expect exactly
    // 0 or 1.
    QSignalSpy ended(window.get(), &ui::CompanyListWindow::programEnded);
    bool menuOpened = false;
    // A menu that opened by mistake would be modal and keep openSelected() from returning. The
    // timer fires inside that nested event loop, notes the menu and closes it, so the test fails
    // instead of hanging.
    QTimer menuWatch;
    QObject::connect(&menuWatch, &QTimer::timeout, [&] {
      // The cast gives null while no modal widget is open or while it is another one, such as the
      // login dialog, which is then left alone.
      auto* menu = qobject_cast<ui::MainMenu*>(QApplication::activeModalWidget());
      if (!menu) return;
      menuOpened = true;
      menu->done(QDialog::Rejected);
    });
    menuWatch.start(10);
    auto* search = child<QLineEdit>(window.get(), "SearchEdit");
    search->clear();
    QTest::keyClicks(search, QString::fromLatin1(c.code));
    // An ASSERT, because a search that stopped on another company would make every later check
    // speak about the wrong case.
    ASSERT_EQ(window->currentCode(), QString::fromLatin1(c.code));
    if (c.id)
      whenModal(QStringLiteral("LoginDialog"), [&](QWidget* dialog) {
        if (c.logout) {
          click(dialog, "LogoutButton");
          return;
        }
        child<QLineEdit>(dialog, "IdEdit")->setText(QString::fromLatin1(c.id));
        child<QLineEdit>(dialog, "PasswordEdit")->setText(QString::fromLatin1(c.password));
        click(dialog, "LoginButton");
      });
    window->openSelected();
    EXPECT_FALSE(menuOpened);
    if (c.message.isEmpty()) {
      EXPECT_EQ(messages.told, QStringList());
    } else {
      ASSERT_EQ(messages.told.size(), 1);
      // Only the end is compared, so text in front of it may vary. The ACME case, for example,
      // names just the file and not the directory before it.
      EXPECT_TRUE(messages.told.first().endsWith(c.message)) << messages.told.first().toStdString();
    }
    EXPECT_EQ(ended.count(), c.programEnds ? 1 : 0);
    EXPECT_EQ(window->isVisible(), !c.programEnds);
  }
}

// Spoils the stored parameters of DEMO, logs in, and answers No when the parameter screen closes.
// The program then has to end without leaving its lock behind.
TEST_P(SessionOnFile, IncompleteDeclarationOpensTheParametersFirstAndMayEndTheProgram) {
  {
    auto db = workspace->openCompany(QStringLiteral("DEMO"));
    ASSERT_TRUE(db.ok());
    // Runs in a block of its own, so the handle is gone before the window opens the same company.
    auto cleared = data::updateRows(**db, QStringLiteral("IR8APARA"), {},
                                    {{QStringLiteral("AUTHORISED_PERSON"), QString()},
                                     {QStringLiteral("PAYER_ID"), QStringLiteral("8")}});
    ASSERT_TRUE(cleared.ok()) << cleared.message().toStdString();
  }
  QSignalSpy ended(window.get(), &ui::CompanyListWindow::programEnded);
  QTest::keyClicks(child<QLineEdit>(window.get(), "SearchEdit"), QStringLiteral("de"));
  whenModal(QStringLiteral("LoginDialog"), [&](QWidget* dialog) {
    child<QLineEdit>(dialog, "PasswordEdit")->setText(kMasterPassword);
    click(dialog, "LoginButton");
  });
  bool asked = false;
  // Set up before openSelected(), like the login handler, because both dialogs come up one after
  // the other within that call.
  whenModal(QStringLiteral("TFormParam"), [&](QWidget* screen) {
    messages.answers = {false};  // do not go back to the declaration
    click(screen, "CloseButton");
    // The flag is set only if closing the screen asked exactly one question, so it shows both that
    // the screen came up and that it asked once.
    asked = messages.asked.size() == 1;
  });
  window->openSelected();
  EXPECT_TRUE(asked) << messages.asked.join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(ended.count(), 1);
  EXPECT_FALSE(window->isVisible());
  // The session let go of its lock on the way out.
  auto db = workspace->openCompany(QStringLiteral("DEMO"));
  ASSERT_TRUE(db.ok());
  EXPECT_TRUE(
      data::SessionLock::acquire(**db, site, QStringLiteral("DEMO"), QStringLiteral("MASTER"))
          .ok());
}

// Session and SessionOnFile are separate suites, so the inherited fixture can run here on SQLite
// alone while the walk above runs on every engine from engines().
INSTANTIATE_TEST_SUITE_P(Sqlite, SessionOnFile, testing::Values(Engine::Sqlite), engineName);

// The login dialog on its own: every way of closing it but "&Logout" checks the credentials.
class LoginDialogTest : public testing::Test {
 protected:
  // The company is filled before the dialog is shown. It has 0 employees, since these tests stop
  // at the login.
  void SetUp() override {
    Status s = fillLoginCompany(company.db(), QStringLiteral("DEMO PTE LTD"), 0);
    ASSERT_TRUE(s.ok()) << s.message().toStdString();
    dialog.show();
  }
  // Replaces the text of both fields and submits nothing. The caller chooses how to submit, by
  // close() or by a button, and that choice is what these tests compare.
  void type(const QString& id, const QString& password) {
    child<QLineEdit>(&dialog, "IdEdit")->setText(id);
    child<QLineEdit>(&dialog, "PasswordEdit")->setText(password);
  }

  ScratchCompany company{Engine::Sqlite};
  session::YearContext context;
  SiteSettings settings;
  // Lives in the fixture and not in the dialog, so its count of attempts carries over when a test
  // opens further dialogs on it.
  Login login{company.db(), settings, context};
  // Built from login and context, so it has to stay below both of them in this list.
  ui::LoginDialog dialog{login, context};
  RecordingMessages messages;
};

// Closes the same dialog three times: with a wrong password, an unknown ID and good credentials.
// The first two attempts keep it open, and the last one accepts it and sets the user in the
// context.
TEST_F(LoginDialogTest, ClosingTheWindowIsALoginAttempt) {
  type(kClerkId, QStringLiteral("bad"));
  dialog.close();
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(messages.told, QStringList{login_messages::kInvalidPasswordClose});
  EXPECT_TRUE(child<QLineEdit>(&dialog, "PasswordEdit")->text().isEmpty());

  type(QStringLiteral("NOBODY"), QStringLiteral("x"));
  dialog.close();
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(messages.told.last(), login_messages::kInvalidIdClose);

  type(kClerkId, kClerkPassword);
  dialog.close();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(context.user, kClerkId);
}

// Three failed presses use up the attempts, so the fourth is rejected even though its credentials
// are right. Two more dialogs on the same Login then show that leaving by Logout or Escape adds no
// attempt.
TEST_F(LoginDialogTest, TheFourthPressEndsWithoutALoginAndLogoutChecksNothing) {
  for (int i = 0; i < 3; ++i) {
    type(QStringLiteral("NOBODY"), QStringLiteral("x"));
    click(&dialog, "LoginButton");
  }
  EXPECT_EQ(messages.told, QStringList(3, login_messages::kInvalidIdButton));
  // Set before the last press to show that the print date reaches the context even when the login
  // is rejected and the user stays empty.
  child<QDateEdit>(&dialog, "PrintDateEdit")->setDate(QDate(2015, 2, 27));
  type(QStringLiteral("MASTER"), kMasterPassword);
  click(&dialog, "LoginButton");
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  EXPECT_TRUE(context.user.isEmpty());
  EXPECT_EQ(context.printDate, QDate(2015, 2, 27));

  ui::LoginDialog second(login, context);
  second.show();
  click(&second, "LogoutButton");
  EXPECT_EQ(second.result(), QDialog::Rejected);
  // Three failures and the rejected fourth press make 4. The Logout press on the second dialog
  // must not turn that into 5.
  EXPECT_EQ(login.attempts(), 4);

  // Escape leaves as "Logout" does, and the two buttons have keys of their own.
  ui::LoginDialog third(login, context);
  third.show();
  QTest::keyClick(&third, Qt::Key_Escape);
  EXPECT_FALSE(third.isVisible());
  EXPECT_EQ(third.result(), QDialog::Rejected);
  EXPECT_EQ(login.attempts(), 4);
  // The mnemonic is taken from the letter after "&" in the button text. Two equal ones would make
  // the Alt shortcut ambiguous.
  EXPECT_NE(QKeySequence::mnemonic(child<QPushButton>(&third, "LoginButton")->text()),
            QKeySequence::mnemonic(child<QPushButton>(&third, "LogoutButton")->text()));
}

TEST(CompanyListEmpty, SaysHowToMakeACompany) {
  // Declared first so that the directory outlives the workspace and the window that work in it.
  QTemporaryDir base;
  auto ws = data::Workspace::open(Site::forBase(base.path()),
                                  [] { return std::optional<QString>(QString()); });
  ASSERT_TRUE(ws.ok()) << ws.message().toStdString();
  ui::CompanyListWindow window(**ws);
  ASSERT_TRUE(window.reload().ok());
  window.show();
  auto* hint = child<QLabel>(&window, "EmptyHint");
  EXPECT_TRUE(hint->isVisible());
  // The hint has to spell out both commands, the one for a demo company and the one for an empty
  // start, so a change to the wording of either has to be made here too.
  EXPECT_TRUE(hint->text().contains(QStringLiteral("yearend-cli demo --base")))
      << hint->text().toStdString();
  EXPECT_TRUE(hint->text().contains(QStringLiteral("yearend-cli init --base")));
}

}  // namespace
