// The fund and contribution setup screens: the MOSQ split, the employee fund class, the
// voluntary rates by month and the global update.

#include "gui/compute/fund_class_screen.h"
#include "gui/compute/global_update_screen.h"
#include "gui/compute/mosq_screen.h"
#include "gui/compute/voluntary_screen.h"
#include "gui_support.h"
#include "support/fixtures.h"
#include "support/test_db.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace ye;
using namespace ye::test;
using data::Engine;

namespace {

// The tests seed a scratch company, open one setup screen on it and work it through keys, clicks
// and cell edits. Seeding comes before the screen is built, because the screen shows what it finds
// stored. An edit first lives in the screen and reaches the database when its row is left, when
// the screen closes or when it is saved, so tests compare the grid with the stored row at both
// moments. Answers to questions are queued in messages before the action that asks. The derived
// fixtures add the records that the fund class and voluntary screens need.
class FundSetups : public testing::TestWithParam<Engine> {
 protected:
  // The user must be set before serve is called, which writes it into EMPSERV, and before a screen
  // is built. A derived SetUp therefore calls this one first.
  void SetUp() override { context.user = QStringLiteral("MASTER"); }
  // The employees in the user's working set, as the login builds it.
  void serve(std::initializer_list<const char*> employees) {
    for (const char* e : employees)
      put(db, "EMPSERV",
          {{QStringLiteral("EMP_NO"), QString::fromLatin1(e)},
           {QStringLiteral("USERID"), context.user}});
  }

  // The total is stored as given and not added up here, so callers must pass the sum of the two
  // parts, such as 10.75 + 5.25 = 16. The screen splits that total anew when one part is edited.
  // ADJUST starts as F, so a generation may replace the row.
  void contrFund(const char* emp, double mosq, double mendaki, double total) {
    put(db, "CONTR_FUND",
        {{QStringLiteral("YEAR"), QStringLiteral("2014")},
         {QStringLiteral("EMP_NO"), QString::fromLatin1(emp)},
         {QStringLiteral("CATEGORY"), QStringLiteral("MOSQ")},
         {QStringLiteral("CODE1_AMT"), mosq},
         {QStringLiteral("CODE2_AMT"), mendaki},
         {QStringLiteral("TOTAL_AMT"), total},
         {QStringLiteral("ADJUST"), QStringLiteral("F")}});
  }
  // Reads only the first row and joins its columns with a bar. Numbers come out unformatted, so a
  // stored 4 reads as 4 where the grid shows 4.00.
  QString value(const QString& sql) {
    auto r = db.selectOne(sql);
    EXPECT_TRUE(r.ok()) << r.message().toStdString();
    // A dash marks a failed query or a missing row, which keeps both apart from a row whose column
    // is empty or null.
    if (!r.ok() || !*r) return QStringLiteral("-");
    QStringList parts;
    for (int i = 0; i < (*r)->size(); ++i) parts << (*r)->value(i).toString();
    return parts.join(u'|');
  }
  // Gives the text as displayed, so amounts are compared with their two decimals.
  static QString cell(QTableView* grid, int row, int column) {
    return grid->model()->index(row, column).data().toString();
  }
  // Goes straight to the model and past the cell editor, so it tests the model's own check. The
  // result is false when the model refuses the text.
  static bool setCell(QTableView* grid, int row, int column, const QString& text) {
    return grid->model()->setData(grid->model()->index(row, column), text, Qt::EditRole);
  }
  // Opens the cell's editor as a double click would and returns it.
  template <class Editor>
  static Editor* editCell(QTableView* grid, int row, int column) {
    const QModelIndex index = grid->model()->index(row, column);
    // Making the cell current also leaves the row that was current before, which is one of the
    // moments when edits are stored.
    grid->setCurrentIndex(index);
    grid->edit(index);
    // The cast gives null if no editor opened or if it is of another kind.
    auto* editor = qobject_cast<Editor*>(grid->indexWidget(index));
    // An ASSERT cannot be used in a function that returns a value, so the failure is recorded here
    // and callers stop on the null pointer themselves.
    EXPECT_NE(editor, nullptr);
    return editor;
  }

  // Must stay above db, which is a reference into it: members are built in the order of their
  // declaration and destroyed in reverse.
  ScratchCompany company{GetParam()};
  data::Database& db = company.db();
  session::YearContext context;
  RecordingMessages messages;
};

// ---- MOSQ ------------------------------------------------------------------------------------

TEST_P(FundSetups, MosqEditsMoveTheOtherPartAndAreStoredOnLeavingTheRowAndOnClose) {
  contrFund("E1", 10.75, 5.25, 16);
  contrFund("E2", 3.6, 1.4, 5);
  // Only E1 gets an employee record. E2 is still expected in the grid, so a contribution without
  // an employee is shown too.
  putEmployee(db, QStringLiteral("E1"),
              {{QStringLiteral("EMP_NAME"), QStringLiteral("AHMAD")},
               {QStringLiteral("RFUND_CODE1"), QStringLiteral("MOSQ")}});
  ui::MosqScreen screen(db, context);
  screen.show();
  EXPECT_EQ(screen.windowTitle(), QStringLiteral("FUND CONTRIBUTION - ADJUST MOSQ"));
  QTableView* grid = screen.grid();
  ASSERT_EQ(grid->model()->rowCount(), 2);
  EXPECT_EQ(cell(grid, 0, 1), QStringLiteral("AHMAD"));

  // MOSQ moves MENDAKI; beyond the mask nothing changes.
  EXPECT_TRUE(setCell(grid, 0, 2, QStringLiteral("4")));
  // The total of 16 stays fixed, so 16 - 4 leaves 12 for the other part.
  EXPECT_EQ(cell(grid, 0, 3), QStringLiteral("12.00"));
  // Six whole digits are one too many, and the next text has three decimals. Both are refused as a
  // whole, without rounding or cutting.
  EXPECT_FALSE(setCell(grid, 0, 2, QStringLiteral("123456")));
  EXPECT_FALSE(setCell(grid, 0, 2, QStringLiteral("1.005")));
  EXPECT_EQ(cell(grid, 0, 2), QStringLiteral("4.00"));
  // The typed amount ticks "Overwrite?", so that the next generation keeps it.
  EXPECT_EQ(grid->model()->index(0, 5).data(Qt::CheckStateRole), Qt::Checked);
  // The row has not been left yet, so the database still holds the seeded amount.
  EXPECT_EQ(value(QStringLiteral("SELECT CODE1_AMT FROM CONTR_FUND WHERE EMP_NO = 'E1'")),
            QStringLiteral("10.75"));

  // Moving to the next row is what stores the first one, along with the overwrite mark and the
  // user who made the change.
  click(&screen, "NextButton");
  EXPECT_EQ(grid->currentIndex().row(), 1);
  EXPECT_EQ(value(QStringLiteral("SELECT CODE1_AMT, CODE2_AMT, ADJUST, MODIFIED_BY FROM "
                                 "CONTR_FUND WHERE EMP_NO = 'E1'")),
            QStringLiteral("4|12|T|MASTER"));

  // MENDAKI typed into the editor moves MOSQ; the editor takes no seventh digit.
  auto* editor = editCell<QLineEdit>(grid, 1, 3);
  ASSERT_NE(editor, nullptr);
  editor->clear();
  // Typed key by key so that the editor's input limit applies; setText would put the whole string
  // in at once. The sixth and seventh digits are dropped.
  QTest::keyClicks(editor, QStringLiteral("1234567"));
  EXPECT_EQ(editor->text(), QStringLiteral("12345"));
  editor->setText(QStringLiteral("2"));
  // The editor is still open with 2 in it. Closing has to take that value over before it stores
  // the row: 5 - 2 = 3 for the first part.
  QTest::keyClick(&screen, Qt::Key_Escape);
  EXPECT_FALSE(screen.isVisible());
  EXPECT_EQ(value(QStringLiteral("SELECT CODE1_AMT, CODE2_AMT, ADJUST FROM CONTR_FUND WHERE "
                                 "EMP_NO = 'E2'")),
            QStringLiteral("3|2|T"));
  EXPECT_TRUE(messages.told.isEmpty()) << messages.told.join(u'\n').toStdString();
}

TEST_P(FundSetups, MosqF4DeletesWithTheFocusAnywhereOnTheScreen) {
  contrFund("E1", 10.75, 5.25, 16);
  ui::MosqScreen screen(db, context);
  screen.show();
  auto* next = child<QPushButton>(&screen, "NextButton");
  next->setFocus();
  messages.answers = {false};
  // Sent to the button that holds the focus and not to the grid, which shows that the key works
  // for the screen as a whole.
  QTest::keyClick(next, Qt::Key_F4);
  EXPECT_EQ(messages.asked,
            QStringList{QStringLiteral("Year End Program | Are you sure to delete record ?")});
  EXPECT_EQ(screen.grid()->model()->rowCount(), 1);
}

TEST_P(FundSetups, MosqDeletesOnlyAfterTheQuestion) {
  contrFund("E1", 10.75, 5.25, 16);
  contrFund("E2", 3.6, 1.4, 5);
  ui::MosqScreen screen(db, context);
  screen.show();
  QTableView* grid = screen.grid();
  // Makes E2 the current row. F4 deletes the current row, so E1 must be the one left over.
  click(&screen, "LastButton");

  messages.answers = {false};
  QTest::keyClick(grid, Qt::Key_F4);
  EXPECT_EQ(messages.asked, QStringList{QStringLiteral("Year End Program | Are you sure to "
                                                       "delete record ?")});
  EXPECT_EQ(grid->model()->rowCount(), 2);

  // Assigning replaces the queue, so each question gets exactly the answer set just before it.
  messages.answers = {true};
  QTest::keyClick(grid, Qt::Key_F4);
  EXPECT_EQ(grid->model()->rowCount(), 1);
  EXPECT_EQ(value(QStringLiteral("SELECT EMP_NO FROM CONTR_FUND")), QStringLiteral("E1"));

  // A right click on a row asks the same.
  messages.answers = {true};
  // Emits the signal that a right click causes, with a position inside the first row, since the
  // row to delete is found from the point.
  emit grid->customContextMenuRequested(grid->visualRect(grid->model()->index(0, 0)).center());
  EXPECT_EQ(grid->model()->rowCount(), 0);
  EXPECT_EQ(count(db, QStringLiteral("SELECT COUNT(*) FROM CONTR_FUND")), 0);
}

TEST_P(FundSetups, MosqGenerateRebuildsTheRowsFromThePayroll) {
  // A leftover row with no payroll behind it and no overwrite mark, so generating must remove it.
  contrFund("E9", 1, 1, 2);
  // The deduction is stored as a negative amount in a month of the year. It comes back as a
  // positive total of 16, split into 10.75 and 5.25.
  put(db, "P_DTRXAW",
      {{QStringLiteral("PERIOD"), QStringLiteral("201403")},
       {QStringLiteral("CYCLE"), QStringLiteral("E")},
       {QStringLiteral("EMPCODE"), QStringLiteral("E1")},
       {QStringLiteral("ALLW_DED_CODE"), QStringLiteral("MOSQ")},
       {QStringLiteral("AMOUNT"), -16.0}});
  ui::MosqScreen screen(db, context);
  screen.show();
  click(&screen, "GenerateButton");
  QTableView* grid = screen.grid();
  ASSERT_EQ(grid->model()->rowCount(), 1);
  EXPECT_EQ(QStringList({cell(grid, 0, 0), cell(grid, 0, 2), cell(grid, 0, 3), cell(grid, 0, 4)}),
            (QStringList{QStringLiteral("E1"), QStringLiteral("10.75"), QStringLiteral("5.25"),
                         QStringLiteral("16.00")}));
}

// ---- Employee fund class ---------------------------------------------------------------------

class FundClassScreenTest : public FundSetups {
 protected:
  // The base SetUp runs first because serve needs the user it sets. The two classes stored here
  // are the ones the list can offer; the CLASS1 of E1 is deliberately not among them, and neither
  // employee has an actual class yet.
  void SetUp() override {
    FundSetups::SetUp();
    for (const char* cls : {"PR", "VOL1"})
      put(db, "FW_LEVY",
          {{QStringLiteral("YEAR"), QStringLiteral("2014")},
           {QStringLiteral("CLASS"), QString::fromLatin1(cls)},
           {QStringLiteral("DESC"), QStringLiteral("CLASS ") + QString::fromLatin1(cls)}});
    putEmployee(db, QStringLiteral("E1"),
                {{QStringLiteral("FUND_LEVY"), QStringLiteral("CLASS1")}});
    putEmployee(db, QStringLiteral("E2"), {{QStringLiteral("FUND_LEVY"), QStringLiteral("PR")}});
    serve({"E1", "E2"});
  }
  // An empty result means that the employee exists without a class; a missing employee would read
  // as a dash.
  QString actual(const char* emp) {
    return value(QStringLiteral("SELECT CATEGORY FROM EMPLOYEE WHERE EMP_NO = '%1'")
                     .arg(QLatin1String(emp)));
  }
};

TEST_P(FundClassScreenTest, AChosenClassIsStoredOnLeavingTheRow) {
  ui::FundClassScreen screen(db, context);
  screen.show();
  EXPECT_EQ(screen.windowTitle(), QStringLiteral("Employee Fund Class"));
  QTableView* grid = screen.grid();
  EXPECT_EQ(grid->model()->headerData(2, Qt::Horizontal).toString(),
            QStringLiteral("Paid CPF\nLevy Fund"));
  EXPECT_EQ(grid->model()->headerData(3, Qt::Horizontal).toString(),
            QStringLiteral("Actual  CPF\nLevy Fund"));
  ASSERT_EQ(grid->model()->rowCount(), 2);

  auto* combo = editCell<QComboBox>(grid, 0, 3);
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(combo->count(), 3);  // none, PR, VOL1
  // Only fills the open editor. The move to the second row takes the text over and stores the
  // first row.
  combo->setEditText(QStringLiteral("VOL1"));
  grid->setCurrentIndex(grid->model()->index(1, 3));
  EXPECT_EQ(actual("E1"), QStringLiteral("VOL1"));

  QTest::keyClick(&screen, Qt::Key_Escape);
  EXPECT_FALSE(screen.isVisible());
  // The row was stored when it was left, so closing finds nothing unsaved and must not ask.
  EXPECT_TRUE(messages.asked.isEmpty());
}

TEST_P(FundClassScreenTest, AClassNotInTheListIsRefused) {
  ui::FundClassScreen screen(db, context);
  screen.show();
  QTableView* grid = screen.grid();
  // The refusal comes from the model with a message, and the cell keeps its former empty value.
  EXPECT_FALSE(setCell(grid, 0, 3, QStringLiteral("XYZ")));
  EXPECT_EQ(messages.told, QStringList{QStringLiteral("Invalid Class Code !")});
  EXPECT_EQ(cell(grid, 0, 3), QString());
  QTest::keyClick(&screen, Qt::Key_Escape);
  // A refused class does not count as a change, so no question about saving comes up on closing.
  EXPECT_TRUE(messages.asked.isEmpty());
  EXPECT_EQ(actual("E1"), QString());
}

TEST_P(FundClassScreenTest, ClosingWithAnUnsavedRowAsksAndNoDiscardsIt) {
  {
    // The inner block destroys this screen before the second one is opened, which then loads the
    // stored state afresh.
    ui::FundClassScreen screen(db, context);
    screen.show();
    EXPECT_TRUE(setCell(screen.grid(), 0, 3, QStringLiteral("PR")));
    // With No the screen still closes and the typed class is dropped; the question does not keep
    // the user on the screen.
    messages.answers = {false};
    QTest::keyClick(&screen, Qt::Key_Escape);
    EXPECT_FALSE(screen.isVisible());
    EXPECT_EQ(messages.asked, QStringList{QStringLiteral("Year End Program | Save changes ?")});
    EXPECT_EQ(actual("E1"), QString());
  }
  ui::FundClassScreen screen(db, context);
  screen.show();
  // The edited row is never left, so the Yes given on closing is the only thing that can store it.
  EXPECT_TRUE(setCell(screen.grid(), 1, 3, QStringLiteral("VOL1")));
  messages.answers = {true};
  QTest::keyClick(&screen, Qt::Key_Escape);
  EXPECT_EQ(actual("E2"), QStringLiteral("VOL1"));
}

// ---- Voluntary rates -------------------------------------------------------------------------

class VoluntaryScreenTest : public FundSetups {
 protected:
  // E1 has rates and E2 has none, which makes E1 the only contributor. The names sort the other
  // way round from the numbers, so ALI of E2 comes first in the list by name.
  void SetUp() override {
    FundSetups::SetUp();
    putEmployee(db, QStringLiteral("E1"),
                {{QStringLiteral("EMP_NAME"), QStringLiteral("ZED")},
                 {QStringLiteral("EE_VOLNTRY_FUND"), 1.5},
                 {QStringLiteral("ER_VOLNTRY_FUND"), 2.0}});
    putEmployee(db, QStringLiteral("E2"), {{QStringLiteral("EMP_NAME"), QStringLiteral("ALI")}});
    serve({"E1", "E2"});
  }
  qint64 rows(const char* emp) {
    return count(db, QStringLiteral("SELECT COUNT(*) FROM EMPVOL WHERE EMP_NO = :E"),
                 {{QStringLiteral("E"), QString::fromLatin1(emp)}});
  }
};

TEST_P(VoluntaryScreenTest, AddShowsTheMonthsAndAnEditIsStoredOnClose) {
  ui::VoluntaryScreen screen(db, context);
  screen.show();
  EXPECT_EQ(screen.windowTitle(), QStringLiteral("Employee Voluntary Contribution Setup"));
  auto* byNumber = child<QComboBox>(&screen, "EmpNoCombo");
  auto* byName = child<QComboBox>(&screen, "EmpNameCombo");
  ASSERT_TRUE(byNumber && byName);
  EXPECT_EQ(byName->itemText(0), QStringLiteral("ALI"));

  // Typed in lower case, found in upper case.
  byNumber->lineEdit()->clear();
  QTest::keyClicks(byNumber->lineEdit(), QStringLiteral("e1"));
  EXPECT_EQ(byNumber->currentText(), QStringLiteral("E1"));
  // Return settles the typed number as the choice, and the list of names follows to the same
  // employee.
  QTest::keyClick(byNumber->lineEdit(), Qt::Key_Return);
  EXPECT_EQ(screen.employee(), QStringLiteral("E1"));
  EXPECT_EQ(byName->currentText(), QStringLiteral("ZED"));

  click(&screen, "AddButton");
  QTableView* grid = screen.grid();
  // Two years of twelve months, from 201401 to 201512. Row 23 is therefore the last month and row
  // 3 is 201404, the month edited below.
  ASSERT_EQ(grid->model()->rowCount(), 24);
  EXPECT_EQ(cell(grid, 23, 0), QStringLiteral("201512"));
  // New months start out with the rates from the employee's record, here 1.5.
  EXPECT_EQ(cell(grid, 3, 1), QStringLiteral("1.50"));

  auto* editor = editCell<QLineEdit>(grid, 3, 1);
  ASSERT_NE(editor, nullptr);
  editor->setText(QStringLiteral("3.5"));
  // Closes with the editor still open, so the 3.5 has to be taken over first. The other rate of
  // the month keeps its 2 from the employee's record.
  QTest::keyClick(&screen, Qt::Key_Escape);
  EXPECT_FALSE(screen.isVisible());
  EXPECT_EQ(value(QStringLiteral("SELECT EE_VOL, ER_VOL FROM EMPVOL WHERE EMP_NO = 'E1' AND "
                                 "PERIOD = '201404'")),
            QStringLiteral("3.5|2"));
}

TEST_P(VoluntaryScreenTest, RatesBeyondTheMaskAreRefusedAndTheListNarrowsToContributors) {
  ui::VoluntaryScreen screen(db, context);
  screen.show();
  auto* byNumber = child<QComboBox>(&screen, "EmpNoCombo");
  ASSERT_NE(byNumber, nullptr);
  EXPECT_EQ(byNumber->count(), 2);
  // E2 has no voluntary rates and drops out of the list, leaving one entry.
  child<QCheckBox>(&screen, "ContributorsOnlyCheck")->setChecked(true);
  EXPECT_EQ(byNumber->count(), 1);

  screen.chooseEmployee(QStringLiteral("E1"));
  click(&screen, "AddButton");
  QTableView* grid = screen.grid();
  // One text for each kind of refusal: too large, too many decimals, negative and not a number.
  for (const char* refused : {"100.01", "1.234", "-1", "abc"})
    EXPECT_FALSE(setCell(grid, 0, 2, QString::fromLatin1(refused))) << refused;
  // A period needs a real month, and 99 is none.
  EXPECT_FALSE(setCell(grid, 0, 0, QStringLiteral("201499")));
  QTest::keyClick(&screen, Qt::Key_Escape);
  // The refused texts left no trace: closing stores the month with the rate it was added with.
  EXPECT_EQ(value(QStringLiteral("SELECT ER_VOL FROM EMPVOL WHERE EMP_NO = 'E1' AND PERIOD = "
                                 "'201401'")),
            QStringLiteral("2"));
}

TEST_P(VoluntaryScreenTest, DeleteAsksFirstAndAddAllFillsEveryContributor) {
  ui::VoluntaryScreen screen(db, context);
  screen.show();
  screen.chooseEmployee(QStringLiteral("E1"));
  // Writes to the database at once, without a row being left or the screen closed. E2 gets no rows
  // because it has no rates.
  click(&screen, "AddAllButton");
  EXPECT_EQ(rows("E1"), 24);
  EXPECT_EQ(rows("E2"), 0);
  EXPECT_EQ(screen.grid()->model()->rowCount(), 24);

  messages.answers = {false};
  click(&screen, "DeleteButton");
  EXPECT_EQ(messages.asked, QStringList{QStringLiteral("Year End Program | Delete record ?")});
  EXPECT_EQ(rows("E1"), 24);

  messages.answers = {true};
  // Takes away all 24 months of the chosen employee and not just the current row.
  click(&screen, "DeleteButton");
  EXPECT_EQ(rows("E1"), 0);
  EXPECT_EQ(screen.grid()->model()->rowCount(), 0);
}

// ---- Global update ---------------------------------------------------------------------------

TEST_P(FundSetups, GlobalAllowanceOfAMissingYearIsReportedAndSavedWithItsYear) {
  ui::GlobalUpdateScreen screen(db, context);
  screen.show();
  EXPECT_EQ(screen.windowTitle(), QStringLiteral("Global Employee Update "));
  // The message depends on the IR8APARA row for the year, which has not been seeded. The remark
  // test below seeds one and gets no such message.
  EXPECT_EQ(messages.told, QStringList{QStringLiteral("Company Year not found!")});

  child<QLineEdit>(&screen, "DescriptionEdit")->setText(QStringLiteral("TRANSPORT"));
  auto* amount = child<QLineEdit>(&screen, "AmountEdit");
  amount->clear();
  // The letter is dropped as it is typed while the digits and the point go in, so 1200x.5 becomes
  // 1200.5.
  QTest::keyClicks(amount, QStringLiteral("1200x.5"));
  EXPECT_EQ(amount->text(), QStringLiteral("1200.5"));
  auto* method = child<QComboBox>(&screen, "MethodCombo");
  // findText gives -1 for a text that is not in the list, which would clear the choice; the stored
  // codes checked below would then not match.
  method->setCurrentIndex(
      method->findText(QStringLiteral("Yearly Amount = Yearly Amount/12 * No of Service Months")));
  auto* group = child<QComboBox>(&screen, "GroupCombo");
  group->setCurrentIndex(group->findText(QStringLiteral("Normal staff (Excludes Casual worker)")));
  click(&screen, "SaveButton");
  // Saving created the missing row with its year. The two choices are stored as the codes H and N,
  // not as their texts. The column desc is quoted because DESC is a reserved word in SQL.
  EXPECT_EQ(value(QStringLiteral("SELECT \"year\", \"desc\", ALLW, METHOD, GROUPID FROM IR8APARA")),
            QStringLiteral("2014|TRANSPORT|1200.5|H|N"));

  QTest::keyClick(&screen, Qt::Key_Escape);
  EXPECT_FALSE(screen.isVisible());
  // Everything was saved by the button, so closing has nothing to ask about.
  EXPECT_TRUE(messages.asked.isEmpty());
}

TEST_P(FundSetups, GlobalAllowanceCloseAsksAndNoKeepsTheStoredValues) {
  put(db, "IR8APARA",
      {{QStringLiteral("YEAR"), QStringLiteral("2014")},
       {QStringLiteral("DESC"), QStringLiteral("MEAL")},
       {QStringLiteral("ALLW"), 100.0},
       {QStringLiteral("METHOD"), QStringLiteral("O")}});
  // Read after both closings, to compare the row after No with the row after Yes.
  const QString stored = QStringLiteral("SELECT \"desc\", ALLW, METHOD FROM IR8APARA");
  {
    ui::GlobalUpdateScreen screen(db, context);
    screen.show();
    // The stored code O is translated back into its text when the screen opens.
    EXPECT_EQ(child<QComboBox>(&screen, "MethodCombo")->currentText(),
              QStringLiteral("Calendar Day/365 * Yearly Amount"));
    child<QLineEdit>(&screen, "AmountEdit")->setText(QStringLiteral("200"));
    messages.answers = {false};
    QTest::keyClick(&screen, Qt::Key_Escape);
    EXPECT_FALSE(screen.isVisible());
    EXPECT_EQ(messages.asked, QStringList{QStringLiteral("Year End Program | save record ?")});
    EXPECT_EQ(value(stored), QStringLiteral("MEAL|100|O"));
  }
  ui::GlobalUpdateScreen screen(db, context);
  screen.show();
  auto* method = child<QComboBox>(&screen, "MethodCombo");
  // Picking NA stores an empty method, which is why the joined result below ends with a bar. The
  // allowance is still 100, as the 200 typed earlier was discarded.
  method->setCurrentIndex(method->findText(QStringLiteral("NA")));
  messages.answers = {true};
  QTest::keyClick(&screen, Qt::Key_Escape);
  EXPECT_EQ(value(stored), QStringLiteral("MEAL|100|"));
}

TEST_P(FundSetups, GlobalRemarkProcessAsksFirstThenWritesEveryEmployee) {
  // The update goes by the user's working set, so each employee gets an EMPSERV row beside the
  // employee record.
  for (const char* emp : {"E1", "E2"}) {
    putEmployee(db, QString::fromLatin1(emp));
    put(db, "EMPSERV",
        {{QStringLiteral("EMP_NO"), QString::fromLatin1(emp)},
         {QStringLiteral("USERID"), QStringLiteral("MASTER")}});
  }
  // With the row for the year in place the screen opens without a message, so the list of messages
  // later holds only the completion.
  put(db, "IR8APARA", {{QStringLiteral("YEAR"), QStringLiteral("2014")}});
  ui::GlobalUpdateScreen screen(db, context);
  screen.show();
  auto* field = child<QComboBox>(&screen, "RemarkFieldCombo");
  field->setCurrentIndex(field->findText(QStringLiteral("Share option details")));
  // Stops here if the field is not offered, since processing without a chosen field would say
  // nothing about the remark.
  ASSERT_GE(field->currentIndex(), 0);
  child<QLineEdit>(&screen, "Remark1Edit")->setText(QStringLiteral("Shares"));
  // The second line stays blank on purpose, to show how a gap between two filled lines is handled.
  child<QLineEdit>(&screen, "Remark3Edit")->setText(QStringLiteral("vested"));

  messages.answers = {false};
  click(&screen, "ProcessButton");
  EXPECT_EQ(messages.asked, QStringList{QStringLiteral("Year End Program | Update record ?")});
  // After No not a single row may have been written, which also makes the count of 2 below the
  // work of the second click alone.
  EXPECT_EQ(count(db, QStringLiteral("SELECT COUNT(*) FROM IRDX8A")), 0);

  messages.answers = {true};
  click(&screen, "ProcessButton");
  EXPECT_EQ(messages.told, QStringList{QStringLiteral("--COMPLETED --")});
  // The filled lines are joined with one space and the blank one adds nothing, so the text is
  // Shares vested for both employees.
  EXPECT_EQ(count(db, QStringLiteral("SELECT COUNT(*) FROM IRDX8A WHERE DETAIL_SHARE = "
                                     "'Shares vested' AND REC_ID = 'O'")),
            2);
  // Here the lines are kept in columns of their own, so the blank second line is stored as an
  // empty remark.
  EXPECT_EQ(count(db, QStringLiteral("SELECT COUNT(*) FROM APPD8B WHERE REMARK1 = 'Shares' AND "
                                     "REMARK2 = '' AND GRPID = 1")),
            2);
}

// A derived fixture is a suite of its own and needs its own instantiation; without one, GoogleTest
// would report its tests as never instantiated.
INSTANTIATE_TEST_SUITE_P(Engines, FundSetups, testing::ValuesIn(engines()), engineName);
INSTANTIATE_TEST_SUITE_P(Engines, FundClassScreenTest, testing::ValuesIn(engines()), engineName);
INSTANTIATE_TEST_SUITE_P(Engines, VoluntaryScreenTest, testing::ValuesIn(engines()), engineName);

}  // namespace
