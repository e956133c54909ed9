// The mailing window from the demo company's menu: documents mailed to a real SMTP server from a
// worker thread, the employee refused by the server still ticked afterwards and the window and
// the menu answering; the profile editor's one row and its unsaved close; the password list; the
// preview in the program's own viewer.

#include "gui/mail/mail_window.h"
#include "demo/demo_company.h"
#include "demo_menu.h"
#include "gui/mail/field_editor.h"
#include "gui/mail/password_list.h"
#include "gui/mail/profile_editor.h"
#include "mail/mail_profile.h"
#include "mail/mail_secrets.h"
#include "reports/ir8a_runs.h"
#include "support/files.h"
#include "support/fixtures.h"
#include "support/recording_prompter.h"
#include "support/smtp_server.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPdfDocument>
#include <QPdfView>
#include <QPlainTextEdit>
#include <QSettings>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

using namespace ye;
using namespace ye::test;

namespace {

// Reads each byte as one Latin-1 character, so only plain ASCII literals come through unchanged.
QString q(const char* s) { return QString::fromLatin1(s); }

// Builds on the demo menu and adds stored IR8A forms, so that there are documents to mail. A test
// that really sends then points the company at its own server with `useServer`.
class MailWindowTest : public DemoMenuTest {
 protected:
  void SetUp() override {
    // Never the keychain of the machine the tests run on.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
    DemoMenuTest::SetUp();
    RecordingPrompter prompter;
    NullProgress quiet;
    // The figures are computed first, and the E-run then stores the forms made from them. More
    // than three must be written, as the tests pick up to three employees from the top of the
    // list.
    ASSERT_TRUE(reports::computeForForms(db, context, {}, prompter, quiet).ok());
    auto stored = reports::runEIr8a(db, context, {}, {}, quiet);
    ASSERT_TRUE(stored.ok()) << stored.message().toStdString();
    ASSERT_GT(stored->written, 3);
  }
  // Sets up everything a login to the test server needs, in the places the program reads it from:
  // the address and login flag in the profile, the certificate file in mpayslip.ini and the
  // password in this run's secrets. The server must already be running, since its address is
  // copied here, and it must outlive the sending.
  void useServer(const SmtpServer& server) {
    mail::MailProfile p;
    p.userId = p.name = SmtpServer::kUser;
    p.ip = server.server();
    p.email = q("hr@demo.test");
    p.dataPath = files.path();
    p.loginRequired = q("TRUE");
    p.desc1 = q("Forms");
    ASSERT_TRUE(mail::saveProfile(db, p).ok());
    ASSERT_TRUE(db.exec(q("INSERT INTO CUSTOM (MODULE, PARAMETER, PARAMETER_VALUE) VALUES "
                          "('CUSTOMID1', 'KZQ', 'KZQ')"))
                    .ok());
    put(QDir(context.baseDir).filePath(q("mpayslip.ini")),
        "[SMTP]\nCAFILE=" + server.caFile().toUtf8() + "\n");
    // Typed once earlier in this run of the program.
    ASSERT_TRUE(mail::runSecrets()
                    .write(mail::secretKey(context.companyCode, mail::SecretKind::Smtp),
                           SmtpServer::kPassword)
                    .ok());
  }
  // Gives an empty string when the query fails as well as when the employee is not found.
  QString emailOf(const QString& empNo) {
    auto row =
        db.selectOne(q("SELECT EMAIL_AC_NO FROM EMPLOYEE WHERE EMP_NO = :E"), {{q("E"), empNo}});
    return row.ok() && *row ? (*row)->text(u"EMAIL_AC_NO") : QString();
  }
  QTemporaryDir files;
};

TEST_P(MailWindowTest, DocumentsGoFromTheMenuAndTheWindowStaysUsable) {
  ASSERT_TRUE(db.exec(q("UPDATE EMPLOYEE SET E_PASS = '12345678'")).ok());
  // The first three employees of the list; the server refuses the second one's address.
  auto list = mail::mailingList(db, context);
  ASSERT_TRUE(list.ok());
  ASSERT_GE(list->size(), 3u);
  // Taken from the mailing list in its own order, which is also the order in which the mails are
  // expected to arrive.
  const QString e1 = (*list)[0].empNo, e2 = (*list)[1].empNo, e3 = (*list)[2].empNo;
  // The addresses handed to the constructor are the ones this server refuses.
  SmtpServer server({emailOf(e2)});
  ASSERT_TRUE(server.ok()) << server.error().toStdString();
  useServer(server);

  // Proves that the callback ran. If the window never opened, the checks inside it would be
  // skipped without a failure.
  bool shown = false;
  QStringList stillTicked, afterClear;
  QString state;
  // Registered before the menu entry is triggered, because the window is modal and `trigger()`
  // returns only after it is closed. Results are copied to outer variables, as the window is not
  // available afterwards.
  whenModal(q("TForm1"), [&](QWidget* w) {
    shown = true;
    auto* window = static_cast<ui::MailWindow*>(w);
    EXPECT_EQ(window->windowTitle(), q("Zorel Software : Mail E - IRAS"));
    auto* pages = child<QTabWidget>(window, "PageControl1");
    EXPECT_TRUE(pages->isTabVisible(1));   // SMTP
    EXPECT_FALSE(pages->isTabVisible(2));  // MS Exchange
    EXPECT_FALSE(pages->isTabVisible(3));  // Lotus Notes
    EXPECT_EQ(child<QLabel>(window, "StatusServer")->text(), q("Server:") + server.server());
    for (const QString& e : {e1, e2, e3}) window->setTicked(e, true);
    // The ticks and the status read next are those of the finished run, although the sending
    // itself happens on a worker thread.
    click(window, "ButtonSmtpDocument");
    stillTicked = window->ticked();
    state = window->statusText();
    // The window answers after the run: another command works at once.
    QTest::mouseClick(child<QPushButton>(window, "ButtonClearSelection"), Qt::LeftButton);
    afterClear = window->ticked();
    window->reject();
  });
  menu->entry(q("MailEIrasAction"))->trigger();
  ASSERT_TRUE(shown);
  // Three were ticked and the second was refused. Those mailed lose their tick, so what remains is
  // the list for another try.
  EXPECT_EQ(stillTicked, QStringList{e2});
  EXPECT_TRUE(afterClear.isEmpty());
  EXPECT_EQ(state, q("Send Completed"));
  ASSERT_FALSE(messages.told.isEmpty());
  EXPECT_TRUE(messages.told.last().contains(q("2 sent, 1 failed")))
      << messages.told.join(q("|")).toStdString();
  const auto mails = server.received();
  // Two mails for three ticked employees: the refusal in the middle neither counts as a mail nor
  // stops the third one from being sent.
  ASSERT_EQ(mails.size(), 2);
  EXPECT_EQ(mails[0].header("X-Envelope-To"), emailOf(e1));
  ASSERT_EQ(mails[0].files.size(), 1);
  EXPECT_EQ(mails[0].files[0].name, q("WQX_YA2014_IR8A_") + e1 + q(".pdf"));
  expectTheMenuResponds();
}

// The demo company as it comes: its clerk E-runs the IR8A forms from the menu and mails from
// the mailing window to a relay on this machine with the demo's profile, only the relay's port
// being the test's own.
class DemoMailing : public DemoMenuTest {
 protected:
  // The bus address is changed before the base set-up, so that nothing started there can reach the
  // real keychain. Unlike the fixture above, no forms are computed or stored here, because the
  // test does that through the menu.
  void SetUp() override {
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
    DemoMenuTest::SetUp();
  }
};

TEST_P(DemoMailing, TheDemoCompanyERunsAndMailsToARelayFromTheMenu) {
  // As the demo command leaves the site.
  ASSERT_TRUE(mail::allowLocalRelay(
                  QDir(context.baseDir).filePath(QLatin1String(mail::kMailSettingsFileName)))
                  .ok());
  SmtpServer relay({}, SmtpServer::Kind::LocalRelay);
  ASSERT_TRUE(relay.ok()) << relay.error().toStdString();
  // The demo's profile row stays as it is except for the address, which has to carry the port this
  // relay was given.
  ASSERT_TRUE(db.exec(q("UPDATE EMAILPROFILE SET IP = :IP"), {{q("IP"), relay.server()}}).ok());
  ASSERT_TRUE(menu->entry(q("EIrasMenuAction"))->isVisible());

  // Both clicks happen while `trigger()` below is still inside the modal form.
  whenModal(q("TQrFormMenu"), [&](QWidget* w) {
    click(w, "BitBtnGenerate");
    click(w, "BitBtn2");
  });
  menu->entry(q("EIr8aReportAction"))->trigger();
  ASSERT_EQ(messages.told, QStringList{q("IRAS Done")});

  QStringList chosen, afterDocuments;
  QString state;
  whenModal(q("TForm1"), [&](QWidget* w) {
    auto* window = static_cast<ui::MailWindow*>(w);
    // At most two employees are taken, from the top of the list as the window shows it.
    chosen = window->listed().mid(0, 2);
    ASSERT_EQ(chosen.size(), 2);
    for (const QString& e : chosen)
      ASSERT_TRUE(
          db.exec(q("UPDATE EMPLOYEE SET E_PASS = '20142015' WHERE EMP_NO = :E"), {{q("E"), e}})
              .ok());
    for (const QString& e : chosen) window->setTicked(e, true);
    // The passwords go out before the documents, which gives the order of the mails checked at the
    // end.
    click(window, "ButtonSmtpPassword");
    // Ticked afresh for the second run, so that it does not depend on what the password run left
    // selected.
    for (const QString& e : chosen) window->setTicked(e, true);
    click(window, "ButtonSmtpDocument");
    afterDocuments = window->ticked();
    state = window->statusText();
    window->reject();
  });
  menu->entry(q("MailEIrasAction"))->trigger();
  // Checked again outside the callback: a failed ASSERT in there ends only the callback, and the
  // loop below needs two entries to index.
  ASSERT_EQ(chosen.size(), 2);
  EXPECT_TRUE(afterDocuments.isEmpty());
  EXPECT_EQ(state, q("Send Completed"));
  // The passwords first, then each employee's own protected form.
  const auto mails = relay.received();
  ASSERT_EQ(mails.size(), 4) << messages.told.join(q("|")).toStdString();
  // Two runs over the same two employees give four mails. The remainder picks the employee and the
  // half picks the kind: i = 1 is the second employee's password text, and i = 3 is, with 3 % 2 =
  // 1, the same employee's PDF.
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const QString& emp = chosen[i % 2];
    // The relay takes mail without a login, unlike the server used by `useServer`.
    EXPECT_EQ(mails[i].header("X-Authenticated"), q("no"));
    ASSERT_EQ(mails[i].files.size(), 1);
    EXPECT_EQ(mails[i].files[0].name,
              i < 2 ? emp + q("2014.txt") : q("WQX_YA2014_IR8A_") + emp + q(".pdf"));
  }
  expectTheMenuResponds();
}

TEST_P(MailWindowTest, ExchangeKeepsItsConnectionListsWhoWasMailedAndADryRunSendsNothing) {
  ASSERT_TRUE(db.exec(q("UPDATE EMPLOYEE SET E_PASS = '12345678'")).ok());
  SmtpServer server;
  ASSERT_TRUE(server.ok()) << server.error().toStdString();
  useServer(server);
  // Comes after `useServer`, which saves the whole profile, and before the window is made, whose
  // visible pages depend on this value.
  ASSERT_TRUE(db.exec(q("UPDATE EMAILPROFILE SET PROTOCAL = '0'")).ok());
  auto list = mail::mailingList(db, context);
  ASSERT_TRUE(list.ok() && list->size() >= 2);
  const QString e1 = (*list)[0].empNo, e2 = (*list)[1].empNo;

  ui::MailWindow window(db, context);
  window.show();
  auto* pages = child<QTabWidget>(&window, "PageControl1");
  EXPECT_TRUE(pages->isTabVisible(2));
  EXPECT_FALSE(pages->isTabVisible(1));
  // Three calls but two messages: logging off without a connection is reported, the first login
  // succeeds silently, and the second finds the connection already there.
  window.logoffExchange();
  window.loginExchange();
  window.loginExchange();
  EXPECT_EQ(messages.told,
            (QStringList{q("User not logon into MS Exchange Server. MS Exchanges server connection "
                           "not yet established."),
                         q("MS Exchanges server connection already established.")}));

  // A dry run first: the messages land in the folder, none at the server.
  QTemporaryDir dry;
  // With a folder set, the run writes its messages there instead of sending them.
  window.setDryRun(dry.path());
  window.setTicked(e1, true);
  bool listed = false;
  // The employee listing opens modally in a dry run too, so it has to be closed here or
  // `sendDocuments()` would not return.
  whenModal(q("ReportPreview"), [&](QWidget* w) {
    listed = true;
    static_cast<QDialog*>(w)->reject();
  });
  messages.told.clear();
  auto tried = window.sendDocuments();
  ASSERT_TRUE(tried);
  EXPECT_TRUE(listed);
  EXPECT_EQ(QDir(dry.path()).entryList(QDir::Files).size(), 1);
  EXPECT_TRUE(server.received().isEmpty());
  // Nobody was mailed: the end says where the messages are, and the selection stays for the
  // real run.
  ASSERT_FALSE(messages.told.isEmpty());
  EXPECT_TRUE(messages.told.first().endsWith(mail::run_messages::dryRunNote(dry.path())))
      << messages.told.join(q("|")).toStdString();
  // In a real run a mailed employee loses the tick; here it has to survive.
  EXPECT_EQ(window.ticked(), QStringList{e1});

  // An empty path switches back to real sending. The first employee is still ticked from the dry
  // run, so ticking again changes nothing.
  window.setDryRun({});
  window.setTicked(e1, true);
  window.setTicked(e2, true);
  // Reset so that the second listing has to prove itself and the first one cannot stand in for it.
  listed = false;
  QString heading;
  whenModal(q("ReportPreview"), [&](QWidget* w) {
    listed = true;
    heading = w->windowTitle();
    static_cast<QDialog*>(w)->reject();
  });
  messages.told.clear();
  auto sent = window.sendDocuments();
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->count(mail::Outcome::Kind::Sent), 2);
  EXPECT_TRUE(listed);
  EXPECT_EQ(heading, q("Mail IRAS Form Dec 2014 successful send out employee listing"));
  ASSERT_FALSE(messages.told.isEmpty());
  EXPECT_TRUE(messages.told.first().startsWith(q("IRAS Sending completed.")))
      << messages.told.join(q("|")).toStdString();
  const auto mails = server.received();
  ASSERT_EQ(mails.size(), 2);
  ASSERT_EQ(mails[0].files.size(), 1);
  // On this channel the attachment is the employee number followed by IR8A.pdf, not the longer
  // name used by the SMTP page.
  EXPECT_EQ(mails[0].files[0].name, e1 + q("IR8A.pdf"));
  EXPECT_TRUE(window.ticked().isEmpty());
}

TEST_P(MailWindowTest, TheProfileEditorKeepsOneRowAndSavesOnClose) {
  // A company that has no profile yet.
  ASSERT_TRUE(db.exec(q("DELETE FROM EMAILPROFILE")).ok());
  ui::ProfileEditor editor(db, context);
  editor.show();
  EXPECT_EQ(editor.windowTitle(), q("Zorel Software : User Profile "));
  // Saving is possible only while a row is being edited. "New" starts that state, and is itself
  // disabled until the row is saved.
  EXPECT_FALSE(child<QPushButton>(&editor, "ButtonSave")->isEnabled());
  click(&editor, "ButtonNew");
  ASSERT_TRUE(editor.editing());
  EXPECT_FALSE(child<QPushButton>(&editor, "ButtonNew")->isEnabled());
  child<QLineEdit>(&editor, "EditIp")->setText(q("smtp.example.test:587"));
  child<QLineEdit>(&editor, "EditPassword")->setText(q("typed-secret"));
  child<QPlainTextEdit>(&editor, "MemoBody")->setPlainText(q("Dear $EMPLOYEE_NAME$"));
  click(&editor, "ButtonSave");
  EXPECT_FALSE(editor.editing());
  // Read back from the database and not from the editor, so the check covers what was really
  // stored.
  auto saved = mail::loadProfile(db);
  ASSERT_TRUE(saved.ok() && *saved);
  EXPECT_EQ((*saved)->ip, q("smtp.example.test:587"));
  EXPECT_EQ((*saved)->memo, q("Dear $EMPLOYEE_NAME$"));
  // The password went to the keychain or, without one, this run's memory: never the table.
  EXPECT_EQ(count(db, q("SELECT COUNT(*) FROM EMAILPROFILE WHERE COALESCE(PWD, '') <> ''")), 0);
  auto remembered =
      mail::runSecrets().read(mail::secretKey(context.companyCode, mail::SecretKind::Smtp));
  // Two separate questions: whether the read worked, and whether it found a value. Only then may
  // the value be taken out with the double dereference.
  ASSERT_TRUE(remembered.ok() && *remembered);
  EXPECT_EQ(**remembered, q("typed-secret"));

  messages.told.clear();
  // With a row present, "New" gives the message and adds nothing, which is what keeps the table at
  // one profile.
  click(&editor, "ButtonNew");
  EXPECT_EQ(messages.told, QStringList{q("System only allow one User Profile for administrator.")});
  EXPECT_EQ(count(db, q("SELECT COUNT(*) FROM EMAILPROFILE")), 1);

  click(&editor, "ButtonEdit");
  child<QLineEdit>(&editor, "EditDesc1")->setText(q("Left unsaved"));
  messages.told.clear();
  // Closing in the middle of an edit saves it instead of dropping it. The user is told but not
  // asked.
  editor.reject();
  EXPECT_EQ(messages.told,
            QStringList{q("Data has not saved yet. System will save your last transaction.")});
  saved = mail::loadProfile(db);
  EXPECT_EQ((*saved)->desc1, q("Left unsaved"));

  // The grid shows the row; its pop-up deletes it without a question, "&Delete" only on Yes.
  ui::ProfileEditor again(db, context);
  auto* grid = child<QTableWidget>(&again, "GridProfile");
  ASSERT_EQ(grid->rowCount(), 1);
  EXPECT_EQ(grid->item(0, 1)->text(), q("smtp.example.test:587"));
  // No answer was queued as Yes, so the question is asked once and the row must still be there.
  click(&again, "ButtonDelete");
  EXPECT_EQ(messages.asked.size(), 1);
  EXPECT_EQ(count(db, q("SELECT COUNT(*) FROM EMAILPROFILE")), 1);
  messages.asked.clear();
  child<QAction>(&again, "ActionDeleteRecord")->trigger();
  EXPECT_TRUE(messages.asked.isEmpty());
  EXPECT_EQ(count(db, q("SELECT COUNT(*) FROM EMAILPROFILE")), 0);
  EXPECT_EQ(grid->rowCount(), 0);
  // With the last row gone there is nothing to delete, so the pop-up command must switch itself
  // off.
  EXPECT_FALSE(child<QAction>(&again, "ActionDeleteRecord")->isEnabled());
}

TEST_P(MailWindowTest, ItsSettingsAreReadOnOpenAndWrittenBackOnCloseWithoutAPassword) {
  // The payroll program left a password in the profile: it must not reach the settings file.
  ASSERT_TRUE(db.exec(q("UPDATE EMAILPROFILE SET PWD = 'legacy-pw'")).ok());
  QTemporaryDir temp;
  const QString ini = QDir(context.baseDir).filePath(q("mpayslip.ini"));
  // The file holds values of three kinds: some the window reads and writes back, one it never
  // writes, and one in a section it does not own. All must survive the close.
  put(ini, "[PROFILE]\nTEMPDIR=" + temp.path().toUtf8() +
               "\nPDFReader=/usr/bin/reader\nSEEPASSWORD=Y\n[SMTP]\nCAFILE=/etc/site-ca.pem\n");
  put(QDir(temp.path()).filePath(q("MPysMemo.txt")), "call payroll first\n");
  {
    // The settings and the notes are written when the window is closed, and the block destroys it
    // before the files are examined.
    ui::MailWindow window(db, context);
    auto* notes = child<QPlainTextEdit>(&window, "MemoNotes");
    EXPECT_EQ(notes->toPlainText(), q("call payroll first\n"));
    notes->setPlainText(q("batch 1 mailed"));
    window.reject();
  }
  // Opened only after the close, so it reads the finished file.
  QSettings kept(ini, QSettings::IniFormat);
  // Each pair is a key and the text it must have afterwards. An empty expected text is also met by
  // a missing key, because `value()` then gives a variant that reads as an empty string.
  const std::pair<const char*, QString> expected[] = {
      {"PROFILE/NAME", q("MASTER")},                // the login user when the file names none
      {"PROFILE/EMAIL", q("NONE")},                 //
      {"PROFILE/ENCRYPTEDPDF", q("YES")},           //
      {"PROFILE/DATAPATH", QString()},              //
      {"PROFILE/FILETYPE", q("N")},                 // a missing key reads as N
      {"PROFILE/TEMPDIR", temp.path()},             // as the file said
      {"PROFILE/PDFReader", q("/usr/bin/reader")},  //
      {"PROFILE/PROTOCOL", q("2")},                 // the profile's channel and server
      {"IP/SMTP", q("localhost:25")},               //
      {"PROFILE/SEEPASSWORD", q("Y")},              // never written, kept
      {"SMTP/CAFILE", q("/etc/site-ca.pem")},       // the rest of the file kept
  };
  for (const auto& [key, value] : expected)
    EXPECT_EQ(kept.value(QLatin1String(key)).toString(), value) << key;
  EXPECT_FALSE(kept.contains(q("PROFILE/PWD")));
  // The raw bytes are searched as well, since looking for one key would not notice the password
  // under another name.
  QFile file(ini);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_FALSE(file.readAll().contains("legacy-pw"));
  QFile notes(QDir(temp.path()).filePath(q("MPysMemo.txt")));
  ASSERT_TRUE(notes.open(QIODevice::ReadOnly));
  EXPECT_EQ(notes.readAll(), QByteArray("batch 1 mailed"));
}

TEST_P(MailWindowTest, PasswordsAreEditedInTheListAndDocumentsPreviewedInTheProgram) {
  auto list = mail::mailingList(db, context);
  ASSERT_TRUE(list.ok() && list->size() >= 2);
  const QString e1 = (*list)[0].empNo, e2 = (*list)[1].empNo;
  // Two months before the date given to the password list, so this employee counts as having left
  // by then.
  ASSERT_TRUE(db.exec(q("UPDATE EMPLOYEE SET TERMINATION_DATE = :D WHERE EMP_NO = :E"),
                      {{q("D"), QDate::currentDate().addMonths(-2)}, {q("E"), e2}})
                  .ok());
  {
    // The block closes and destroys the list before the password is read back from the table.
    // Column 0 holds the employee number and column 2 the password.
    ui::PasswordList passwords(db, context, {e1, e2}, QDate::currentDate());
    passwords.show();
    auto* grid = child<QTableWidget>(&passwords, "GridPassword");
    ASSERT_EQ(grid->rowCount(), 1);  // the one who left is not shown
    EXPECT_EQ(grid->item(0, 0)->text(), e1);
    grid->item(0, 2)->setText(q("new-pass"));
    click(&passwords, "ButtonClose");
  }
  auto typed = db.selectOne(q("SELECT E_PASS FROM EMPLOYEE WHERE EMP_NO = :E"), {{q("E"), e1}});
  ASSERT_TRUE(typed.ok() && *typed);
  EXPECT_EQ((*typed)->text(u"E_PASS"), q("new-pass"));

  ui::MailWindow window(db, context);
  window.show();
  auto* grid = child<QTableWidget>(&window, "wwDBGrid1");
  ASSERT_GT(grid->rowCount(), 0);
  // The preview follows the current row, not the ticks: nobody is ticked here.
  grid->setCurrentCell(0, 1);
  // Both start at -1, which no real count can be, so a dialog that never opened differs from one
  // without pages.
  int pages = -1, tabs = -1;
  whenModal(q("PreviewDialog"), [&](QWidget* w) {
    tabs = child<QTabWidget>(w, "PreviewPages")->count();
    auto* view = w->findChild<QPdfView*>();
    if (view && view->document()) pages = view->document()->pageCount();
    static_cast<QDialog*>(w)->reject();
  });
  window.preview();
  EXPECT_EQ(tabs, 1);
  EXPECT_GT(pages, 0);

  // A damaged document in the store is named as such, not shown as a blank page.
  const QString shown = grid->item(0, 1)->text();
  // Replaces the stored form with bytes that are not a PDF. The employee is the one in the current
  // row, whose number stands in column 1.
  ASSERT_TRUE(db.exec(q("UPDATE E_IRAS SET REPORT = :R WHERE EMPNO = :E"),
                      {{q("R"), QByteArray("<html>")}, {q("E"), shown}})
                  .ok());
  QString said;
  whenModal(q("PreviewDialog"), [&](QWidget* w) {
    auto* error = w->findChild<QLabel*>(q("PreviewError"));
    if (error) said = error->text();
    static_cast<QDialog*>(w)->reject();
  });
  window.preview();
  EXPECT_TRUE(said.contains(q("IR8A")) && said.contains(q("cannot be read"))) << said.toStdString();

  // Regenerated passwords: eight digits for everybody.
  messages.answers = {true};
  window.generatePasswords();
  EXPECT_EQ(count(db, q("SELECT COUNT(*) FROM EMPLOYEE WHERE LENGTH(E_PASS) <> 8")), 0);
}

TEST_P(MailWindowTest, AStoredQueryTicksAndNarrowsTheList) {
  ui::MailWindow window(db, context);
  window.show();
  QStringList sales;
  // The expected names are worked out employee by employee in the order of the window's list, so
  // they can be compared with its ticks as an ordered list.
  for (const QString& e : window.listed()) {
    auto row =
        db.selectOne(q("SELECT DEPARTMENT_CODE FROM EMPLOYEE WHERE EMP_NO = :E"), {{q("E"), e}});
    ASSERT_TRUE(row.ok() && *row);
    if ((*row)->text(u"DEPARTMENT_CODE") == q("SALES")) sales << e;
  }
  ASSERT_FALSE(sales.isEmpty());
  const int everybody = static_cast<int>(window.listed().size());
  // There must be somebody outside SALES, or a narrowed list would look the same as the full one.
  ASSERT_GT(everybody, sales.size());

  // Without a query the Option page's "Select All" ticks nobody, the bottom one everybody.
  click(&window, "ButtonOptionSelectAll");
  EXPECT_TRUE(window.ticked().isEmpty());
  click(&window, "ButtonSelectAll");
  EXPECT_EQ(window.ticked().size(), everybody);
  // Cleared so that the ticks checked after choosing the query come from that query alone.
  click(&window, "ButtonUnselectAll");

  auto* queries = child<QComboBox>(&window, "ComboQuery");
  // `findData` gives -1 for an unknown code. The assertion below rejects that, and also the first
  // entry, so a query is really chosen.
  queries->setCurrentIndex(queries->findData(q("SALES")));
  ASSERT_GT(queries->currentIndex(), 0);
  // With a query chosen, the same button ticks only the employees it matches, while the list keeps
  // showing everybody. Only `refreshQuery()` narrows the list itself.
  click(&window, "ButtonSelectAll");
  EXPECT_EQ(window.ticked(), sales);
  EXPECT_EQ(window.listed().size(), everybody);
  ASSERT_TRUE(window.refreshQuery());
  EXPECT_EQ(window.listed(), sales);
}

TEST_P(MailWindowTest, AViewOnlyLoginChangesNoPasswordAndNoProfile) {
  // Set before any window is made, since each gets the context when it is constructed.
  context.rights.viewData = q("T");
  ui::MailWindow window(db, context);
  EXPECT_FALSE(child<QPushButton>(&window, "ButtonGeneratePassword")->isEnabled());
  ui::ProfileEditor editor(db, context);
  EXPECT_FALSE(child<QPushButton>(&editor, "ButtonNew")->isEnabled());
  const QString e1 = window.listed().value(0);
  ASSERT_FALSE(e1.isEmpty());
  auto before = db.selectOne(q("SELECT E_PASS FROM EMPLOYEE WHERE EMP_NO = :E"), {{q("E"), e1}});
  ASSERT_TRUE(before.ok() && *before);
  {
    ui::PasswordList passwords(db, context, {e1}, QDate::currentDate());
    auto* grid = child<QTableWidget>(&passwords, "GridPassword");
    ASSERT_EQ(grid->rowCount(), 1);
    // Setting the text from code goes past any read-only flag of the cell, so the test reaches the
    // closing step with a changed value, and that step must not store it.
    grid->item(0, 2)->setText(q("changed"));
    click(&passwords, "ButtonClose");
  }
  auto after = db.selectOne(q("SELECT E_PASS FROM EMPLOYEE WHERE EMP_NO = :E"), {{q("E"), e1}});
  ASSERT_TRUE(after.ok() && *after);
  EXPECT_EQ((*after)->text(u"E_PASS"), (*before)->text(u"E_PASS"));
}

// Needs no database, so it is a plain test that runs once and not for each engine.
TEST(MailFieldEditor, ListsTheSettingsFilesColumnsAndWritesNothingBack) {
  QTemporaryDir dir;
  const QString ini = dir.filePath(q("mpayslip.ini"));
  // Y and YES count as shown, N and an empty value as hidden. Captions come from the second
  // section, and a key without one appears under its own name: EMP_NO is listed as "Employee No",
  // but EMP_NAME as itself.
  const QByteArray text =
      "[FIELD]\nEMP_NO=Y\nEMP_NAME=YES\nDEPT=N\nEMAIL=\n[FIELDDIS]\nEMP_NO=Employee No\n"
      "DEPT=Dept. Code\n";
  put(ini, text);
  ui::FieldEditor editor(ini);
  EXPECT_EQ(editor.windowTitle(), q("Field Editor"));
  // In the order of the keys' names.
  EXPECT_EQ(editor.shown(), (QStringList{q("EMP_NAME"), q("Employee No")}));
  EXPECT_EQ(editor.hidden(), (QStringList{q("Dept. Code"), q("EMAIL")}));
  // True moves everything to the hidden side, so all four columns end up there, still in the order
  // of their keys.
  editor.moveAll(true);
  EXPECT_TRUE(editor.shown().isEmpty());
  EXPECT_EQ(editor.hidden(),
            (QStringList{q("Dept. Code"), q("EMAIL"), q("EMP_NAME"), q("Employee No")}));
  click(&editor, "ButtonClose");
  // Compared byte for byte: even after all columns were moved, closing must not rewrite the file.
  EXPECT_EQ(contentOf(ini), text);
}

// Each fixture needs its own line here, because the tests of a parameterised fixture run only when
// it is instantiated.
INSTANTIATE_TEST_SUITE_P(Engines, MailWindowTest, testing::ValuesIn(engines()), engineName);
INSTANTIATE_TEST_SUITE_P(Engines, DemoMailing, testing::ValuesIn(engines()), engineName);

}  // namespace
