// The share option screens opened from the year-end menu as a clerk works with them: pick an
// employee, open a page, fill a row and see its gains, recalculate, import a file (a bad one
// too), and the windows still answer afterwards. View-only logins look without changing.

#include "gui/records/share_import_screen.h"
#include "gui/records/share_screen.h"
#include "gui/shell/main_menu.h"
#include "gui_support.h"
#include "records/share_options.h"
#include "support/files.h"
#include "support/fixtures.h"
#include "support/test_db.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSettings>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace ye;
using namespace ye::test;
using data::Engine;
namespace m = ye::records::share_messages;

namespace {

// Shortens the many literals below. It reads Latin-1, so text outside that range must not be
// passed through it.
QString q(const char* s) { return QString::fromLatin1(s); }

// Gives each test a company with employees E001 to E003 on the engine under test, plus a context
// as it stands after a login. Tests change the rights in that context before building a screen,
// and check the stored rows with SQL beside what the grids show.
class ShareScreens : public testing::TestWithParam<Engine> {
 protected:
  void SetUp() override {
    // QSettings outlives a test and even a run. Without this removal the import window could start
    // with an old path, and the check for an empty file name would fail.
    QSettings().remove(ui::ShareImportScreen::lastFileSetting());
    Status filled = loggedInCompany(db, context, q("DEMO PTE LTD"), 3);
    ASSERT_TRUE(filled.ok()) << filled.message().toStdString();
    context.companyCode = q("DEMO");
    // New pages can take the registration number from here, so it must be stored before a test
    // presses New with PopulateRcbCheck set.
    ASSERT_TRUE(db.exec(q("UPDATE PAYPARA1 SET CO_REG = '199912345K'")).ok());
  }
  // A cell without an item yields an empty string instead of being skipped, so the position in the
  // list stays equal to the column number.
  QStringList cells(QTableWidget* grid, int row) {
    QStringList out;
    for (int c = 0; c < grid->columnCount(); ++c)
      out << (grid->item(row, c) ? grid->item(row, c)->text() : QString());
    return out;
  }
  // setText() does not emit editingFinished, so the signal is emitted by hand to stand for the
  // user leaving the field.
  void pick(QWidget* screen, const char* empNo) {
    auto* code = child<QComboBox>(screen, "EmployeeCodePicker");
    code->lineEdit()->setText(q(empNo));
    emit code->lineEdit()->editingFinished();
  }

  ScratchCompany company{GetParam()};
  // Refers into company and therefore has to be declared after it.
  data::Database& db = company.db();
  session::YearContext context;
  RecordingMessages messages;
  QTemporaryDir dir;
};

// One long session on a single menu: typing and saving a row, recalculating, closing with an
// unsaved row, then a good import, a bad one and a reopened window. Each part counts on the rows
// the part before it left in APPD8B.
TEST_P(ShareScreens, AClerksWalkFromTheMenuThroughEntryRecalculationAndImport) {
  ui::MainMenu menu(db, context);
  menu.prepare();
  menu.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));

  bool walked = false;
  whenModal(q("TFormShare"), [&](QWidget* screen) {
    auto* pages = child<QTabWidget>(screen, "SharePages");
    auto* name = child<QComboBox>(screen, "EmployeeNamePicker");
    pick(screen, "E002");
    EXPECT_EQ(name->currentText(), q("EMPLOYEE 2"));
    // Has to be ticked before New, which creates the rows that are expected to carry the
    // registration number and the company name.
    child<QCheckBox>(screen, "PopulateRcbCheck")->setChecked(true);
    click(screen, "NewButton");
    auto* a = child<QTableWidget>(screen, "A_ESOPGrid");
    EXPECT_EQ(a->rowCount(), 3);
    EXPECT_EQ(cells(a, 0).mid(0, 2), (QStringList{q("199912345K"), q("DEMO PTE LTD")}));

    pages->setCurrentIndex(1);
    auto* b = child<QTableWidget>(screen, "B_EESOPGrid");
    ASSERT_EQ(b->rowCount(), 3);
    const char* typed[] = {"ESOP", "01/03/2012", "15/07/2014", "1.00", "1.50", "2.25", "1000"};
    // Columns 0 and 1 are already filled, so the typed values start at column 2: typed[0] goes to
    // column 2 and typed[6], the 1000 shares, to column 8.
    for (int c = 2; c < 9; ++c) b->item(0, c)->setText(q(typed[c - 2]));
    click(screen, "SaveButton");
    // Columns 5 to 11 after saving. The gains follow from the prices and the 1000 shares: (2.25 -
    // 1.50) x 1000 = 750, (1.50 - 1.00) x 1000 = 500, and their sum is 1250.
    EXPECT_EQ(cells(b, 0).mid(5), (QStringList{q("1.00000"), q("1.50000"), q("2.25000"), q("1000"),
                                               q("750.00"), q("500.00"), q("1250.00")}));
    // Column 11 is the calculated total, so the user must not be able to type over it.
    EXPECT_FALSE(b->item(0, 11)->flags() & Qt::ItemIsEditable);

    // A stale gain put right by "&Recalculate".
    ASSERT_TRUE(db.exec(q("UPDATE APPD8B SET GROSS_SOG = 1 WHERE NUM_SHARE_ACQ <> 0")).ok());
    click(screen, "RecalculateButton");
    EXPECT_TRUE(messages.told.contains(m::kRecalculated))
        << messages.told.join(u'\n').toStdString();
    // Recalculating returns to the first page, which is why the second one is chosen again before
    // its cells are read.
    EXPECT_EQ(pages->currentIndex(), 0);
    pages->setCurrentIndex(1);
    EXPECT_EQ(cells(b, 0).value(11), q("1250.00"));

    // Closing with a row in edit asks first; Yes stores it.
    b->item(1, 2)->setText(q("ESOW"));
    b->item(1, 8)->setText(q("10"));
    // The answer has to be queued before reject(), which asks its question while it runs.
    messages.answers.push_back(true);
    static_cast<QDialog*>(screen)->reject();
    walked = true;
  });
  click(&menu, "SharesOptionButton");
  // Waits for the handler instead of assuming that it ran within the click. On a timeout the macro
  // leaves the test, so the later parts do not run on a half-finished walk.
  QTRY_VERIFY_WITH_TIMEOUT(walked, 10000);
  EXPECT_TRUE(messages.asked.last().endsWith(m::kSaveQuestion));
  // Counts the saved row with 1000 shares and the second row with 10, which was stored by the Yes
  // on closing. Rows without shares are left out by the condition.
  EXPECT_EQ(count(db, q("SELECT COUNT(*) FROM APPD8B WHERE NUM_SHARE_ACQ <> 0")), 2);

  // F10 on the menu: the import, a good file and then a bad one from the same window.
  const QString good = dir.filePath(q("TAX.CSV"));
  // One heading line and one record of 15 fields, the last two of them empty. The gain fields are
  // 0 in the file, so a gain found later must have been calculated.
  put(good,
      "TYPE,EMP,NAME,PLAN,NRIC,SOG,ESO,PRICE,MVSOG,MVESO,N,NQTE,SOG,R1,R2\n"
      "A_ESOP,E001,X,ESOP,X,01/01/2013,01/06/2014,1,1,2.5,100,0,0,,\n");
  const QString bad = dir.filePath(q("BAD.CSV"));
  put(bad, "heading\nA_ESOP,E001,X,ESOP,X,01/01/2013,01/06/2014,1,1,2.5,100,0,0,,\nnonsense\n");
  bool imported = false;
  whenModal(q("TFormImportShare"), [&](QWidget* screen) {
    EXPECT_TRUE(child<QLineEdit>(screen, "ImportFilenameEdit")->text().isEmpty());
    child<QLineEdit>(screen, "ImportFilenameEdit")->setText(good);
    messages.answers.push_back(true);
    click(screen, "ImportButton");
    EXPECT_EQ(messages.told.last(), m::kImported);
    // The import replaces what was there: the two rows entered by hand are gone and the one from
    // the file remains.
    EXPECT_EQ(count(db, q("SELECT COUNT(*) FROM APPD8B WHERE NUM_SHARE_ACQ <> 0")), 1);
    // (2.5 - 1) x 100 shares = 150, where the file itself gave 0.
    EXPECT_EQ(count(db, q("SELECT GROSS_SOG FROM APPD8B WHERE NUM_SHARE_ACQ <> 0")), 150);

    // The window that ran the job answers the next one.
    child<QLineEdit>(screen, "ImportFilenameEdit")->setText(bad);
    messages.answers.push_back(true);
    QTest::mouseClick(child<QPushButton>(screen, "ImportButton"), Qt::LeftButton);
    EXPECT_TRUE(child<QPlainTextEdit>(screen, "ProblemList")
                    ->toPlainText()
                    .startsWith(q("BAD.CSV line 3: 1 fields where 15 are expected")));
    // The valid second line of the bad file must not add a row of its own beside the one imported
    // before.
    EXPECT_EQ(count(db, q("SELECT COUNT(*) FROM APPD8B WHERE NUM_SHARE_ACQ <> 0")), 1);
    static_cast<QDialog*>(screen)->reject();
    imported = true;
  });
  QTest::keyClick(&menu, Qt::Key_F10);
  QTRY_VERIFY_WITH_TIMEOUT(imported, 10000);
  EXPECT_TRUE(messages.asked.last().endsWith(q(" | ") + m::kImportQuestion));

  // The menu answers again, and the import offers the file imported last.
  bool reopened = false;
  whenModal(q("TFormImportShare"), [&](QWidget* screen) {
    // Expects the good path although the bad one was tried after it, so a failed import must not
    // replace the remembered file.
    EXPECT_EQ(child<QLineEdit>(screen, "ImportFilenameEdit")->text(), good);
    static_cast<QDialog*>(screen)->reject();
    reopened = true;
  });
  QTest::keyClick(&menu, Qt::Key_F10);
  QTRY_VERIFY_WITH_TIMEOUT(reopened, 10000);
}

// The first block works with full rights and ends with an empty table. The second creates one page
// directly, takes the right to change away and opens a new screen on it.
TEST_P(ShareScreens, PagesPickersAndViewOnly) {
  {
    ui::ShareScreen screen(db, context);
    screen.show();
    EXPECT_EQ(screen.currentEmployee(), q("E001"));
    click(&screen, "NextButton");
    EXPECT_EQ(screen.currentEmployee(), q("E002"));
    click(&screen, "LastButton");
    EXPECT_EQ(screen.currentEmployee(), q("E003"));
    // A number the list does not have is refused and the picker shows the employee again.
    pick(&screen, "E999");
    EXPECT_EQ(messages.told.last(), m::kUnknownEmployee);
    EXPECT_EQ(child<QComboBox>(&screen, "EmployeeCodePicker")->currentText(), q("E003"));
    // New with a typed number that is not the employee shown.
    child<QComboBox>(&screen, "EmployeeCodePicker")->lineEdit()->setText(q("E001"));
    click(&screen, "NewButton");
    EXPECT_EQ(messages.told.last(), m::kNotCurrentEmployee);
    // Puts the shown number back by hand; otherwise New would be refused again and no page would
    // be made.
    child<QComboBox>(&screen, "EmployeeCodePicker")->lineEdit()->setText(q("E003"));
    // Page 6 is kept, with the warning; New again adds nothing; Delete takes the page.
    child<QSpinBox>(&screen, "NextPageNoSpin")->setValue(6);
    click(&screen, "NewButton");
    EXPECT_EQ(messages.told.last(), m::kTooManyPages);
    click(&screen, "NewButton");
    // One page makes 13 rows over all its sections. A second New that added the page again would
    // give 26.
    EXPECT_EQ(count(db, q("SELECT COUNT(*) FROM APPD8B")), 13);
    messages.answers.push_back(true);
    click(&screen, "DeleteButton");
    EXPECT_TRUE(messages.asked.last().endsWith(q(" | ") + m::kDeleteQuestion));
    EXPECT_EQ(count(db, q("SELECT COUNT(*) FROM APPD8B")), 0);
    EXPECT_EQ(child<QTableWidget>(&screen, "A_ESOPGrid")->rowCount(), 0);
  }
  // Made through the records code because the view-only screen below has no working New button,
  // and that screen needs rows to show.
  ASSERT_TRUE(records::newSharePage(db, context, q("E001"), 1, false).ok());
  // Set before the screen is constructed, so that the screen is built for a view-only user from
  // the start.
  context.rights.viewData = q("T");
  ui::ShareScreen screen(db, context);
  screen.show();
  for (const char* b : {"NewButton", "SaveButton", "DeleteButton", "RecalculateButton"})
    EXPECT_FALSE(child<QPushButton>(&screen, b)->isEnabled()) << b;
  auto* a = child<QTableWidget>(&screen, "A_ESOPGrid");
  // The rows have to be there to read, which keeps the view-only checks from passing on an empty
  // grid.
  EXPECT_EQ(a->rowCount(), 3);
  EXPECT_EQ(a->editTriggers(), QAbstractItemView::NoEditTriggers);
}

INSTANTIATE_TEST_SUITE_P(Engines, ShareScreens, testing::ValuesIn(ye::test::engines()),
                         ye::test::engineName);

}  // namespace
