// The Income Tax Format panel: its defaults, a check that opens its dialog and stops the first
// press of "&Generate", the second press that writes the files, the progress window's "&Cancel"
// and a folder that cannot be written.

#include "gui/submission/itf_panel.h"
#include "demo/demo_company.h"
#include "gui/submission/employee_code_dialog.h"
#include "gui/widgets/edit_grid.h"
#include "gui_support.h"
#include "records/linked_employees.h"
#include "session/working_set.h"
#include "submission/appendix8b_file.h"
#include "submission/crimson_run.h"
#include "submission/duplicate_identities.h"
#include "submission/itf_run.h"
#include "support/recording_prompter.h"
#include "support/test_db.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <map>

using namespace ye;
using namespace ye::test;
using data::Engine;
using ui::ItfPanel;

namespace {

// Reads each byte as one Latin-1 character, so the literals passed to it must stay plain ASCII: a
// multi-byte UTF-8 character would arrive as several wrong ones.
QString q(const char* s) { return QString::fromLatin1(s); }

// Each test gets its own company database on the engine given as parameter, a temporary output
// folder and a message recorder. The panel is never handed the recorder, yet what it says and asks
// ends up in `told` and `asked`, and `answers` replies to its questions.
class ItfPanelTest : public testing::TestWithParam<Engine> {
 protected:
  // The context repeats the login's user and company by hand, and the tests depend on both:
  // default file names begin with DEMO, and the error log is read for MASTER.
  void SetUp() override {
    logInToDemo(db, {"MASTER"});
    context.user = q("MASTER");
    context.companyCode = q("DEMO");
    // The demo's re-hired employee is linked to his first number, so that the runs below are
    // asked about nothing else (the one test of that question undoes it).
    auto linked = records::generateLinks(db, session::kIncomeYear);
    ASSERT_TRUE(linked.ok()) << linked.message().toStdString();
  }
  // Hidden files are included and the names come sorted, so a test can compare the whole folder
  // with one list and would notice a leftover temporary file.
  QStringList written() const {
    return QDir(out.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
  }

  // Must stay declared above `db`: members are initialised in declaration order, and `db` is a
  // reference obtained from this object.
  ScratchCompany company{GetParam()};
  data::Database& db = company.db();
  session::YearContext context;
  RecordingMessages messages;
  QTemporaryDir out;
};

TEST_P(ItfPanelTest, AMissingGenderStopsTheFirstRunAndTheSecondWritesTheFiles) {
  // One employee without a gender is enough to trigger the check; the dialog below must then list
  // exactly this number.
  ASSERT_TRUE(db.exec(q("UPDATE EMPLOYEE SET SEX = '' WHERE EMP_NO = '000007'")).ok());
  ItfPanel panel(db, context);
  panel.show();
  EXPECT_EQ(panel.windowTitle(), q("IRAS Generator - Income Tax Format"));
  // The demo paid last year's bonus this year: the supplement is offered and chosen.
  EXPECT_TRUE(child<QCheckBox>(&panel, "CheckBoxIr8a")->isEnabled());
  EXPECT_TRUE(panel.options().supplement);
  EXPECT_TRUE(panel.paths().ir8a.endsWith(q("DEMO_IRAS_IR8A_2015.txt")));
  // Redirects the output only after the default paths have been checked. From here on the names
  // are those of `changedItfPaths`, such as DEMO_IR8A.txt, inside the temporary folder.
  panel.setPaths(submission::changedItfPaths(out.path(), q("DEMO")));

  QStringList listed;
  // Registered before `generate()`, because that call does not return while the modal dialog is
  // open. The callback runs inside it and has to close the dialog itself.
  whenModal(q("TFormCodeSetupNAT"), [&](QWidget* w) {
    auto* dialog = static_cast<ui::EmployeeCodeDialog*>(w);
    QAbstractItemModel* model = dialog->grid()->model();
    for (int r = 0; r < model->rowCount(); ++r) listed << model->index(r, 0).data().toString();
    // Fills in the missing gender in the first row. The answer is queued before `reject()`, since
    // closing with a changed cell asks whether to save, and Yes is what stores the value for the
    // second run.
    model->setData(model->index(0, 3), q("M"), Qt::EditRole);
    messages.answers = {true};  // "Save changes ?"
    dialog->reject();
  });
  // False although the gender was corrected and saved inside the dialog: the press that finds a
  // gap never goes on to write, so a second press is needed.
  EXPECT_FALSE(panel.generate());
  EXPECT_EQ(listed, QStringList{q("000007")});
  EXPECT_TRUE(messages.told.contains(q("Please fill in Gender to continue the IRAS submission!")))
      << messages.told.join(q("|")).toStdString();
  EXPECT_TRUE(written().isEmpty());

  // Emptied so that the completion message found below can only come from the second run.
  messages.told.clear();
  const qint64 before = db.statementCount();
  EXPECT_TRUE(panel.generate()) << messages.told.join(q("|")).toStdString();
  const qint64 onThePanelsConnection = db.statementCount() - before;
  EXPECT_TRUE(messages.told.contains(q("-- COMPLETED PROCESS --")));
  // Without a recalculation there is no supplement row: its file is not kept.
  EXPECT_EQ(written(), (QStringList{q("DEMO_APP8B_1.TXT"), q("DEMO_App8A.txt"), q("DEMO_IR8A.txt"),
                                    q("DEMO_IR8S.txt")}));
  // The exact count is left open. The label must have the expected wording, and the next check
  // rules out the zero text, whose trailing space is part of the label.
  EXPECT_TRUE(
      child<QLabel>(&panel, "LabelIR8A")->text().startsWith(q("Total IR8A Employee Count : ")));
  EXPECT_NE(child<QLabel>(&panel, "LabelIR8A")->text(), q("Total IR8A Employee Count : 0 "));
  EXPECT_TRUE(panel.isVisible());

  // The run worked on a connection of its own (a worker thread's): the same run here sends
  // several times what the panel's connection sent.
  QTemporaryDir again;
  RecordingPrompter prompter;
  NullProgress none;
  // Counts the statements of the same run made directly on the panel's connection. If this sends
  // 300, the panel's connection may have sent 99 at most, as 99 * 3 = 297 is below 300 while 100 *
  // 3 is not. A panel that generated on its own connection would come near 300 and fail.
  const qint64 start = db.statementCount();
  ASSERT_TRUE(submission::generateItf(db, context, panel.options(),
                                      submission::changedItfPaths(again.path(), q("DEMO")),
                                      prompter, none)
                  .ok());
  EXPECT_LT(onThePanelsConnection * 3, db.statementCount() - start) << onThePanelsConnection;
}

TEST_P(ItfPanelTest, AValidationMessageShowsTheErrorReportAndWritesNothing) {
  // A tax reference that is neither an NRIC nor a FIN passes the panel's checks; the run logs it.
  ASSERT_TRUE(db.exec(q("UPDATE EMPLOYEE SET NEW_IC = '', INCOME_TAX_AC_NO = 'X1234567A' "
                        "WHERE EMP_NO = '000007'"))
                  .ok());
  ItfPanel panel(db, context);
  panel.show();
  panel.setPaths(submission::changedItfPaths(out.path(), q("DEMO")));
  QString caption;
  // The error report opens modally inside `generate()`. Its title is copied before `reject()`, and
  // closing it lets the call return.
  whenModal(q("ReportPreview"), [&](QWidget* w) {
    caption = w->windowTitle();
    static_cast<QDialog*>(w)->reject();
  });
  EXPECT_FALSE(panel.generate());
  EXPECT_EQ(caption, q("Error Report"));
  EXPECT_TRUE(messages.told.contains(submission::log_messages::kVoided))
      << messages.told.join(q("|")).toStdString();
  EXPECT_FALSE(messages.told.contains(submission::log_messages::kCompleted));
  EXPECT_TRUE(written().isEmpty()) << written().join(q(",")).toStdString();
  // The log is read back through the panel's own connection, which shows that the messages stay
  // stored although the run was voided and left no file.
  auto logged = db.select(q("SELECT MSG FROM ERRORLOG WHERE USERID = 'MASTER'"));
  ASSERT_TRUE(logged.ok());
  ASSERT_FALSE(logged->empty());
  EXPECT_EQ(logged->front().text(u"MSG"), q("Invalid Fin Number# Employee ID: 000007"));
}

// Keeps, with each message, what the progress window's button said at that moment.
class MessagesWithButton : public RecordingMessages {
 public:
  // The button is looked up before the base class records the message, so `captions` and `told`
  // grow together and the same index belongs to the same message. Without a visible progress
  // window holding the button, the caption stays "(no window)".
  void tell(QWidget* parent, ui::MessageIcon icon, const QString& title,
            const QString& text) override {
    QString caption = q("(no window)");
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == q("TFormGenIRASTxt") && w->isVisible())
        if (auto* b = w->findChild<QPushButton*>(q("Button1"))) caption = b->text();
    captions << caption;
    RecordingMessages::tell(parent, icon, title, text);
  }
  QStringList captions;
};

// Every file of a folder, hidden ones too, with the SHA-256 of its bytes.
std::map<QString, QString> contents(const QString& folder) {
  // Two folders compare equal only if they hold the same names with the same bytes. A file that
  // cannot be opened gets no entry, so it shows up as a difference.
  std::map<QString, QString> out;
  for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
    QFile f(QDir(folder).filePath(name));
    if (f.open(QIODevice::ReadOnly))
      out[name] = QString::fromLatin1(
          QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex());
  }
  return out;
}

TEST_P(ItfPanelTest, CancelAsksAtTheNextEmployeeYesKeepsThePreviousFilesNoWritesThemAll) {
  QTemporaryDir reference;
  {
    // The uninterrupted run supplies the bytes that the "No" case has to reproduce. The block
    // destroys this panel before the panels under test are made.
    ItfPanel panel(db, context);
    panel.setPaths(submission::changedItfPaths(reference.path(), q("DEMO")));
    ASSERT_TRUE(panel.generate()) << messages.told.join(q("|")).toStdString();
  }
  const auto uninterrupted = contents(reference.path());
  // Without this, two empty folders would compare as equal further down and prove nothing.
  ASSERT_FALSE(uninterrupted.empty());

  for (const bool yes : {true, false}) {
    SCOPED_TRACE(yes ? "Yes" : "No");
    // Made inside the loop, so each answer starts with empty lists; while it exists it receives
    // the messages in place of the fixture's recorder.
    MessagesWithButton seen;
    seen.answers = {yes};
    QTemporaryDir dir;
    const submission::ItfPaths paths = submission::changedItfPaths(dir.path(), q("DEMO"));
    // Puts an older file at each place the run will write. Appendix 8B has a numbered name derived
    // from its path, hence the lookup of the first one; an empty list would give an empty name,
    // which fails to open.
    for (const QString& p : {paths.ir8a, paths.ir8s, paths.appendix8a,
                             submission::appendix8bFileNames(paths.appendix8b).value(0)}) {
      QFile f(p);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write("previous");
    }
    // Taken after the loop above has closed its files, as closing is what flushes the bytes to
    // disk.
    const auto previous = contents(dir.path());
    ItfPanel panel(db, context);
    panel.show();
    panel.setPaths(paths);
    // Has to exist before `generate()`, which blocks until the run ends. The count checked
    // afterwards shows that Cancel was pressed exactly once.
    PressCancelWhenShown press;
    const bool generated = panel.generate();
    EXPECT_EQ(press.presses, 1);
    EXPECT_EQ(seen.asked, QStringList{q("Year End Program | Cancel the process..........")});
    EXPECT_TRUE(panel.isVisible());
    EXPECT_TRUE(child<QPushButton>(&panel, "BitBtn2")->isEnabled());
    if (yes) {
      EXPECT_FALSE(generated);
      EXPECT_EQ(seen.told, QStringList{q("User cancels the process....")});
      EXPECT_EQ(seen.captions, QStringList{q("&Close")});
      // Yes must leave the old bytes untouched and add no partial or hidden file.
      EXPECT_EQ(contents(dir.path()), previous);
    } else {
      EXPECT_TRUE(generated) << seen.told.join(q("|")).toStdString();
      EXPECT_EQ(seen.told, QStringList{q("-- COMPLETED PROCESS --")});
      EXPECT_EQ(seen.captions, QStringList{q("&Close")});
      // No must replace the old content completely: being asked halfway may not change, drop or
      // repeat anything compared with the uninterrupted run.
      EXPECT_EQ(contents(dir.path()), uninterrupted);
    }
  }
}

TEST_P(ItfPanelTest, AFolderThatCannotBeWrittenIsNamedAndNothingIsSaidToSucceed) {
  // A file where the folder should be stops root as well as anyone else.
  const QString blocked = out.filePath(q("blocked"));
  {
    // Opening for writing creates the file, and the end of the block closes it before the panel
    // tries to use its path as a folder.
    QFile file(blocked);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  ItfPanel panel(db, context);
  panel.show();
  panel.setPaths(submission::changedItfPaths(blocked, q("DEMO")));
  EXPECT_FALSE(panel.generate());
  // Exactly one message, so no success is announced after the failure; the assertion also protects
  // the index below.
  ASSERT_EQ(messages.told.size(), 1) << messages.told.join(q("|")).toStdString();
  EXPECT_TRUE(messages.told[0].contains(QDir::toNativeSeparators(blocked)))
      << messages.told[0].toStdString();
  EXPECT_EQ(written(), QStringList{q("blocked")});
  EXPECT_TRUE(panel.isVisible());
  EXPECT_TRUE(child<QPushButton>(&panel, "BitBtn2")->isEnabled());
}

TEST_P(ItfPanelTest, EmployeesSharingAnIdentityAreShownBeforeWritingAndTheUserMayGoOn) {
  // The demo's re-hired employee unlinked again: his two numbers carry one NRIC.
  ASSERT_TRUE(db.exec(q("DELETE FROM EMPMERGE")).ok());
  // Both answers run against the same unlinked data, "stop" first, each with its own recorder,
  // folder and panel.
  for (const bool goOn : {false, true}) {
    SCOPED_TRACE(goOn ? "go on" : "stop");
    RecordingMessages seen;
    seen.answers = {goOn};
    QTemporaryDir dir;
    ItfPanel panel(db, context);
    panel.show();
    panel.setPaths(submission::changedItfPaths(dir.path(), q("DEMO")));
    const bool generated = panel.generate();
    ASSERT_EQ(seen.asked.size(), 1) << seen.asked.join(q("|")).toStdString();
    EXPECT_TRUE(seen.asked[0].contains(q("Employees 000022 and 000023 have the same identity")))
        << seen.asked[0].toStdString();
    EXPECT_TRUE(seen.asked[0].contains(q("\"Linked Employee Setup\"")));
    EXPECT_TRUE(seen.asked[0].endsWith(submission::duplicate_messages::kGoOn));
    EXPECT_EQ(generated, goOn) << seen.told.join(q("|")).toStdString();
    // Stopping must leave the folder empty and going on must fill it, so emptiness is always the
    // opposite of the answer.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).isEmpty(), !goOn);
    EXPECT_TRUE(panel.isVisible());
    EXPECT_TRUE(child<QPushButton>(&panel, "BitBtn2")->isEnabled());
  }
}

TEST_P(ItfPanelTest, TheCrimsonPanelHasItsOwnNamesFundAndGenderMessage) {
  ASSERT_TRUE(db.exec(q("UPDATE EMPLOYEE SET SEX = '' WHERE EMP_NO = '000007'")).ok());
  ui::CrimsonPanel panel(db, context);
  panel.show();
  EXPECT_EQ(panel.objectName(), q("TFormGenerate"));
  EXPECT_EQ(panel.windowTitle(), q("IRAS Generator - Crimson Logic Format"));
  for (const char* name : {"Edit1", "Edit2", "Edit3", "Edit4", "EditIR8AB"})
    EXPECT_NE(panel.findChild<QLineEdit*>(q(name)), nullptr) << name;
  // This label must not exist on this panel, so the lookup has to yield null.
  EXPECT_EQ(panel.findChild<QLabel*>(q("lblIR21COUNT")), nullptr);
  const submission::ItfPaths defaults = panel.paths();
  EXPECT_TRUE(defaults.ir8a.endsWith(q("DEMO_CS_IR8A.txt"))) << defaults.ir8a.toStdString();
  EXPECT_TRUE(defaults.appendix8b.endsWith(q("DEMO_CS_APP8B.txt")));
  EXPECT_FALSE(panel.options().designatedFund);
  // Changing the combo box has to show in `options()` at once, without a run in between.
  child<QComboBox>(&panel, "wwDBComboBoxCPF")->setCurrentIndex(1);
  EXPECT_TRUE(panel.options().designatedFund);

  panel.setPaths(submission::changedCrimsonPaths(out.path(), q("DEMO")));
  // Closed without an edit, so no answer needs to be queued. The gender is still missing and the
  // run stays stopped with this panel's own wording, which has a small "g".
  whenModal(q("TFormCodeSetupNAT"), [&](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
  EXPECT_FALSE(panel.generate());
  EXPECT_TRUE(messages.told.contains(q("Please fill in gender to continue the IRAS submission!")))
      << messages.told.join(q("|")).toStdString();
  EXPECT_TRUE(written().isEmpty());
}

// Repeats every test of the fixture for each engine that `engines()` returns, with the engine's
// name in the test's name.
INSTANTIATE_TEST_SUITE_P(Engines, ItfPanelTest, testing::ValuesIn(engines()), engineName);

}  // namespace
