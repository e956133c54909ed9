// The tax line setup screen: adding a code and choosing its tax line, the delete rules, the
// view-only user, and closing with changes that are kept or dropped.

#include "gui/compute/tax_line_screen.h"
#include "compute/tax_lines.h"
#include "gui/widgets/edit_grid.h"
#include "gui_support.h"
#include "support/fixtures.h"
#include "support/recording_prompter.h"
#include "support/test_db.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>

using namespace ye;
using namespace ye::test;
using data::Engine;
using ui::TaxLineScreen;

namespace {

// Recorded questions start with the window title and " | ", so expected texts are built as kAsk
// plus the question.
const QString kAsk = QStringLiteral("Year End Program | ");

// Drives the tax line screen through its grid as a user would, with keys, editors and drop-downs,
// and checks the result in the tables. A test stores its codes first, sets the rights if it needs
// to, and then calls open(). A row in edit is stored on leaving it or on answering Yes when
// closing.
class TaxLineScreenTest : public testing::TestWithParam<Engine> {
 protected:
  void SetUp() override {
    // The year stored here is the one that new codes are filed under, and the payments made by
    // paid() fall into it. One test deletes this row to see the screen without it.
    put(db, "PAYPARA1",
        {{QStringLiteral("YEAR"), QStringLiteral("2014")},
         {QStringLiteral("COMPANY"), QStringLiteral("DEMO PTE LTD")}});
  }

  // A code stored beforehand, as the payroll program would have.
  void stored(const char* code, const char* taxLine = "1") {
    compute::AllowanceCode c;
    c.code = QString::fromLatin1(code);
    // Gives "Code TRAN" for TRAN. The sort test depends on this pattern when it compares "Code B2"
    // with "Zulu".
    c.description = QStringLiteral("Code ") + c.code;
    c.taxLine = QString::fromLatin1(taxLine);
    // A prompter of its own keeps questions asked during preparation out of messages, whose lists
    // the tests compare in full.
    RecordingPrompter prompter;
    auto added = compute::addAllowanceCode(db, context, c, prompter);
    // ASSERT leaves this helper and not the calling test, which goes on with the failure recorded.
    ASSERT_TRUE(added.ok()) << added.message().toStdString();
  }
  // Stores a payment of 10.0 for the code in the given period. With 201406 it lies in the company
  // year 2014, and that makes the code undeletable.
  void paid(const char* code, const char* period) {
    put(db, "P_DTRXAW",
        {{QStringLiteral("PERIOD"), QString::fromLatin1(period)},
         {QStringLiteral("CYCLE"), QStringLiteral("E")},
         {QStringLiteral("EMPCODE"), QStringLiteral("E1")},
         {QStringLiteral("ALLW_DED_CODE"), QString::fromLatin1(code)},
         {QStringLiteral("AMOUNT"), 10.0}});
  }

  TaxLineScreen& open() {
    // A second call builds a new screen and destroys the old one, so a reference or model index
    // kept from before is no longer valid.
    screen = std::make_unique<TaxLineScreen>(db, context);
    screen->show();
    return *screen;
  }
  // Asks the current screen at every call instead of keeping a pointer, so the helpers below keep
  // working after open() is called again.
  ui::EditGrid* grid() { return screen->grid(); }
  QAbstractItemModel* model() { return grid()->model(); }
  QModelIndex cell(int row, int column) { return model()->index(row, column); }
  // Reads the display text, so a tax column gives its label and not the stored value. Use
  // cell(...).data(Qt::EditRole) for the latter.
  QString shown(int row, int column) { return cell(row, column).data().toString(); }
  // Gives -1 for a code that is not shown, which the delete test uses to tell that a row is gone.
  // Look the row up again after a delete, as rows move up.
  int rowOf(const QString& code) {
    for (int r = 0; r < model()->rowCount(); ++r)
      if (shown(r, TaxLineScreen::CodeColumn) == code) return r;
    return -1;
  }
  // Moving to another row leaves the current one, and that stores it if it was in edit.
  void select(int row, int column = TaxLineScreen::CodeColumn) {
    grid()->setCurrentIndex(cell(row, column));
  }
  // Types into the editor the grid has open.
  void type(const QString& text) {
    // Works on an editor that is already open: Insert opens one for the code, while other columns
    // need an edit() call first.
    auto* editor = qobject_cast<QLineEdit*>(grid()->delegate()->openEditor());
    ASSERT_NE(editor, nullptr) << "no text editor open";
    // Selects the old text so that the typed keys replace it instead of being added to it.
    editor->selectAll();
    QTest::keyClicks(editor, text);
    grid()->commitEditor();
  }
  // Opens the drop-down of a cell and chooses the entry shown as `label`.
  void choose(int row, int column, const QString& label) {
    select(row, column);
    grid()->edit(cell(row, column));
    auto* combo = qobject_cast<QComboBox*>(grid()->delegate()->openEditor());
    ASSERT_NE(combo, nullptr) << "no drop-down open";
    // findText() gives -1 for an unknown label, and the check below stops before that could be set
    // as the index.
    const int entry = combo->findText(label);
    ASSERT_GE(entry, 0) << label.toStdString();
    combo->setCurrentIndex(entry);
    // Setting the index from code does not emit activated(), which Qt keeps for choices made by
    // the user, so it is emitted here.
    emit combo->activated(entry);
    grid()->commitEditor();
  }
  void key(Qt::Key k) { QTest::keyClick(grid(), k); }
  qint64 rows(const char* sql) { return count(db, QString::fromLatin1(sql)); }

  ScratchCompany company{GetParam()};
  data::Database& db = company.db();
  session::YearContext context;
  RecordingMessages messages;
  // Declared last and so destroyed first, while the database and the context it was given still
  // exist.
  std::unique_ptr<TaxLineScreen> screen;
};

// Stores the codes in reverse order to show that the grid sorts them, and checks the two values a
// tax cell carries: the label for display and the stored value for editing.
TEST_P(TaxLineScreenTest, TheScreenShowsTheCodesOfTheYearWithTheirLabels) {
  stored("TRAN", "61");
  stored("OTHR", "6");
  open();
  EXPECT_EQ(screen->windowTitle(), QStringLiteral("Allowance / Deduction Code Maintenance"));
  EXPECT_EQ(child<QLabel>(screen.get(), "FooterLabel")->text(),
            QStringLiteral("   <F4>/<Right Click>  - Delete  code   <Insert>/<Double Click> - "
                           "Add Code      "));
  EXPECT_EQ(model()->headerData(TaxLineScreen::BenefitColumn, Qt::Horizontal).toString(),
            QStringLiteral("Benefit\nIn Kind"));
  EXPECT_EQ(model()->headerData(TaxLineScreen::TaxColumn, Qt::Horizontal).toString(),
            QStringLiteral("TAX"));
  ASSERT_EQ(model()->rowCount(), 2);
  EXPECT_EQ(shown(0, TaxLineScreen::CodeColumn), QStringLiteral("OTHR"));
  // The stored value and the number in the label differ: "6" is shown as "63. Allowance - Other",
  // whereas "61" is shown with its own number.
  EXPECT_EQ(shown(0, TaxLineScreen::TaxColumn), QStringLiteral("63. Allowance - Other"));
  EXPECT_EQ(cell(0, TaxLineScreen::TaxColumn).data(Qt::EditRole).toString(), QStringLiteral("6"));
  EXPECT_EQ(shown(1, TaxLineScreen::TaxColumn), QStringLiteral("61. Allowance - Transport"));
  EXPECT_TRUE(messages.told.isEmpty()) << messages.told.join(QLatin1Char('|')).toStdString();
}

// Adds a row step by step, leaves it with a second Insert and follows the result into three
// tables: the code, the number counter and the report column. The untouched second row must then
// vanish without a question.
TEST_P(TaxLineScreenTest, AddedCodeGetsItsNumberAndReportColumnAndTheTaxLineChosen) {
  open();
  key(Qt::Key_Insert);
  ASSERT_EQ(model()->rowCount(), 1);
  EXPECT_EQ(grid()->currentIndex(), cell(0, TaxLineScreen::CodeColumn));
  // No edit() call comes before this, since Insert has already opened the editor in the code cell.
  type(QStringLiteral("TRAN"));
  select(0, TaxLineScreen::DescriptionColumn);
  grid()->edit(cell(0, TaxLineScreen::DescriptionColumn));
  type(QStringLiteral("Transport"));
  choose(0, TaxLineScreen::TaxColumn, QStringLiteral("63. Allowance - Other"));
  EXPECT_TRUE(screen->hasChanges());
  EXPECT_EQ(rows("SELECT COUNT(*) FROM ALLOWNCE"), 0);  // not stored while the row is in edit

  // The next Insert leaves the row, which stores it.
  key(Qt::Key_Insert);
  EXPECT_TRUE(messages.told.isEmpty()) << messages.told.join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(rows("SELECT COUNT(*) FROM ALLOWNCE WHERE ALLOW_CODE = 'TRAN' AND \"year\" = '2014' "
                 "AND IS_TAX = '6' AND IS_FUND = 'N' AND TRNNO = 1"),
            1);
  EXPECT_EQ(rows("SELECT COUNT(*) FROM TRNNO WHERE TRNNO = 1"), 1);
  // The report column carries the same number, 1, as the TRNNO of the code, with the description
  // as its heading.
  EXPECT_EQ(rows("SELECT COUNT(*) FROM RTABLE WHERE \"no\" = 1 AND HEADING = 'Transport' AND "
                 "FIELD = 'TRAN' AND DATABASE1 = 'ALLW' AND CODE = 'AMOUNT'"),
            1);
  // The code is read-only once stored; the new row waits for its code.
  ASSERT_EQ(model()->rowCount(), 2);
  EXPECT_FALSE(model()->flags(cell(0, TaxLineScreen::CodeColumn)) & Qt::ItemIsEditable);
  EXPECT_TRUE(model()->flags(cell(0, TaxLineScreen::TaxColumn)) & Qt::ItemIsEditable);
  EXPECT_TRUE(model()->flags(cell(1, TaxLineScreen::CodeColumn)) & Qt::ItemIsEditable);

  // An untouched new row is no change: closing asks nothing and stores nothing more.
  screen->reject();
  EXPECT_TRUE(messages.asked.isEmpty());
  EXPECT_FALSE(screen->isVisible());
  EXPECT_EQ(rows("SELECT COUNT(*) FROM ALLOWNCE"), 1);
  // Still 1, so neither the second Insert nor the closing created a report column for the empty
  // row.
  EXPECT_EQ(rows("SELECT COUNT(*) FROM RTABLE"), 1);
}

// Edits three columns of one stored row and closes with Yes. The row is never left in between, so
// storing depends on the closing question alone.
TEST_P(TaxLineScreenTest, ChangingTheTaxLineOfAStoredCodeThroughTheDropDown) {
  stored("OTHR", "1");
  open();
  choose(0, TaxLineScreen::TaxColumn, QStringLiteral("63. Allowance - Other"));
  EXPECT_EQ(shown(0, TaxLineScreen::TaxColumn), QStringLiteral("63. Allowance - Other"));
  choose(0, TaxLineScreen::BenefitColumn, QStringLiteral("Club Fees"));
  select(0, TaxLineScreen::DescriptionColumn);
  grid()->edit(cell(0, TaxLineScreen::DescriptionColumn));
  type(QStringLiteral("Other allowance"));

  // Escape closes through the question; Yes stores.
  messages.answers = {true};
  key(Qt::Key_Escape);
  EXPECT_EQ(messages.asked, QStringList{kAsk + QStringLiteral("Code Table Changed, Save ?")});
  EXPECT_FALSE(screen->isVisible());
  // The drop-downs show labels but store short values: "63. Allowance - Other" becomes 6 and "Club
  // Fees" becomes CLUD_FEE.
  EXPECT_EQ(rows("SELECT COUNT(*) FROM ALLOWNCE WHERE ALLOW_CODE = 'OTHR' AND IS_TAX = '6' AND "
                 "BFIELD = 'CLUD_FEE' AND \"desc\" = 'Other allowance'"),
            1);
  // Changing the description of a code also changes the heading of its report column.
  EXPECT_EQ(rows("SELECT COUNT(*) FROM RTABLE WHERE HEADING = 'Other allowance'"), 1);
}

// Answers No twice: first for a new row, closed through the window's close(), then for a changed
// stored row, closed through reject(). Both ways must ask and then leave the tables as they were.
TEST_P(TaxLineScreenTest, ClosingWithChangesAnsweredNoStoresNothing) {
  stored("OTHR", "1");
  open();
  key(Qt::Key_Insert);
  type(QStringLiteral("NEW1"));
  // The new row is row 1, below the stored OTHR in row 0.
  choose(1, TaxLineScreen::TaxColumn, QStringLiteral("2. Bonus"));
  ASSERT_TRUE(screen->hasChanges());

  messages.answers = {false};
  screen->close();
  EXPECT_EQ(messages.asked, QStringList{kAsk + QStringLiteral("Code Table Changed, Save ?")});
  EXPECT_FALSE(screen->isVisible());
  EXPECT_EQ(rows("SELECT COUNT(*) FROM ALLOWNCE"), 1);
  EXPECT_EQ(rows("SELECT COUNT(*) FROM ALLOWNCE WHERE ALLOW_CODE = 'NEW1'"), 0);
  // The 1 comes from OTHR. A number taken for NEW1 before the answer would show up here as a
  // different counter.
  EXPECT_EQ(rows("SELECT COUNT(*) FROM TRNNO WHERE TRNNO = 1"), 1);  // the counter is untouched
  EXPECT_EQ(rows("SELECT COUNT(*) FROM RTABLE"), 1);

  // An edit of a stored code answered No is dropped too.
  open();
  choose(0, TaxLineScreen::TaxColumn, QStringLiteral("0. Not Taxable"));
  messages.answers = {false};
  screen->reject();
  EXPECT_EQ(rows("SELECT COUNT(*) FROM ALLOWNCE WHERE IS_TAX = '1'"), 1);
}

// Tries to store a second TRAN, once by leaving the row and once by answering Yes on closing. Both
// attempts give the same refusal, and the unsaved row stays until F4 removes it.
TEST_P(TaxLineScreenTest, ADuplicateCodeIsRefusedAndStaysInEdit) {
  stored("TRAN", "61");
  open();
  key(Qt::Key_Insert);
  type(QStringLiteral("TRAN"));
  key(Qt::Key_Insert);  // leaving the row stores it: refused
  EXPECT_EQ(messages.told, QStringList{QStringLiteral("Duplicate Allowance Code found !")});
  EXPECT_EQ(model()->rowCount(), 2);
  // The selection stays on the refused row, and the second Insert adds no third one.
  EXPECT_EQ(grid()->currentIndex().row(), 1);
  EXPECT_TRUE(screen->hasChanges());

  // A refused row keeps the screen open when Yes is answered on closing.
  messages.told.clear();
  messages.answers = {true};
  screen->reject();
  EXPECT_TRUE(screen->isVisible());
  EXPECT_EQ(messages.told, QStringList{QStringLiteral("Duplicate Allowance Code found !")});
  // Checked after both attempts, so neither of them may have written the duplicate.
  EXPECT_EQ(rows("SELECT COUNT(*) FROM ALLOWNCE"), 1);

  // Deleting the unsaved row removes it at once.
  messages.answers = {true};
  key(Qt::Key_F4);
  EXPECT_EQ(model()->rowCount(), 1);
  EXPECT_FALSE(screen->hasChanges());
}

// Walks through the outcomes of a delete with one code for each: reserved, paid in the year, a
// system code that asks twice, and one that can go. The recorded questions are cleared between the
// parts so that each list can be compared whole.
TEST_P(TaxLineScreenTest, DeleteRulesAreTheCoresWithItsMessages) {
  stored("MOSQ");
  stored("NEVER");
  stored("USED");
  stored("&SYS");
  paid("USED", "201406");
  open();

  // Reserved code: asked first, then refused.
  select(rowOf(QStringLiteral("MOSQ")));
  messages.answers = {true};
  key(Qt::Key_F4);
  EXPECT_EQ(messages.asked, QStringList{kAsk + QStringLiteral("Are you sure to delete record ?")});
  EXPECT_EQ(messages.told, QStringList{QStringLiteral("Sorry,delete reserved code not allowed !")});
  EXPECT_NE(rowOf(QStringLiteral("MOSQ")), -1);
  EXPECT_EQ(rows("SELECT COUNT(*) FROM ALLOWNCE WHERE ALLOW_CODE = 'MOSQ'"), 1);

  // Paid in the year: refused, by right click.
  messages.asked.clear();
  messages.told.clear();
  messages.answers = {true};
  const int used = rowOf(QStringLiteral("USED"));
  // The click needs viewport coordinates, which visualRect() gives. MOSQ is still the current row,
  // so the transaction message also shows that the right click acts on the row under the mouse.
  QTest::mouseClick(grid()->viewport(), Qt::RightButton, {},
                    grid()->visualRect(cell(used, TaxLineScreen::DescriptionColumn)).center());
  EXPECT_EQ(messages.told,
            QStringList{QStringLiteral("Sorry !,Allowance code existed in Transaction")});
  EXPECT_EQ(rows("SELECT COUNT(*) FROM ALLOWNCE WHERE ALLOW_CODE = 'USED'"), 1);

  // A payroll system code asks once more; No keeps it.
  messages.asked.clear();
  messages.told.clear();
  // The replies answer the two questions in order: Yes to deleting the record, then No to deleting
  // a reserved code.
  messages.answers = {true, false};
  select(rowOf(QStringLiteral("&SYS")));
  key(Qt::Key_F4);
  EXPECT_EQ(messages.asked,
            (QStringList{kAsk + QStringLiteral("Are you sure to delete record ?"),
                         kAsk + QStringLiteral("You try to delete reserved code  ?")}));
  EXPECT_EQ(messages.told, QStringList{QStringLiteral("Press any key to continue !")});
  EXPECT_NE(rowOf(QStringLiteral("&SYS")), -1);

  // No to the first question deletes nothing; Yes deletes the code and its report column.
  messages.asked.clear();
  messages.told.clear();
  select(rowOf(QStringLiteral("NEVER")));
  messages.answers = {false};
  key(Qt::Key_F4);
  EXPECT_NE(rowOf(QStringLiteral("NEVER")), -1);
  messages.answers = {true};
  key(Qt::Key_F4);
  EXPECT_EQ(rowOf(QStringLiteral("NEVER")), -1);
  EXPECT_TRUE(messages.told.isEmpty()) << messages.told.join(QLatin1Char('|')).toStdString();
  // Four codes were stored and only NEVER was deleted, which leaves 3.
  EXPECT_EQ(rows("SELECT COUNT(*) FROM ALLOWNCE"), 3);
  EXPECT_EQ(rows("SELECT COUNT(*) FROM RTABLE WHERE FIELD = 'NEVER'"), 0);
}

// Tries every way to change something, by key, double click, direct call and the model itself, and
// expects no question and no change. Search has to keep working.
TEST_P(TaxLineScreenTest, AViewOnlyUserBrowsesAndSearchesOnly) {
  stored("TRAN", "61");
  stored("BONUS", "2");
  // Has to be set before open(), so that the screen is built for this user.
  context.rights.viewData = QStringLiteral("T");
  open();
  ASSERT_EQ(model()->rowCount(), 2);

  key(Qt::Key_Insert);
  EXPECT_FALSE(screen->addCode());
  grid()->doubleClicked(cell(0, TaxLineScreen::DescriptionColumn));
  EXPECT_EQ(model()->rowCount(), 2);
  key(Qt::Key_F4);
  EXPECT_FALSE(screen->deleteCurrent());
  EXPECT_TRUE(messages.asked.isEmpty());
  for (int column = 0; column < model()->columnCount(); ++column)
    EXPECT_FALSE(model()->flags(cell(0, column)) & Qt::ItemIsEditable) << column;
  // The model refuses the value itself, so the protection does not rest on the grid having its
  // editors switched off.
  EXPECT_FALSE(model()->setData(cell(0, TaxLineScreen::TaxColumn), QStringLiteral("6")));
  EXPECT_EQ(grid()->editTriggers(), QAbstractItemView::NoEditTriggers);

  // Browsing and searching still work.
  auto* search = child<QLineEdit>(screen.get(), "SearchEdit");
  QTest::keyClicks(search, QStringLiteral("tr"));
  EXPECT_EQ(grid()->currentIndex().row(), rowOf(QStringLiteral("TRAN")));
  screen->reject();
  EXPECT_TRUE(messages.asked.isEmpty());
  EXPECT_EQ(rows("SELECT COUNT(*) FROM ALLOWNCE"), 2);
  EXPECT_EQ(rows("SELECT COUNT(*) FROM RTABLE"), 2);
}

// Covers three settings of the view: the sort order together with its search label, the search in
// the sorted column, and the number of columns that stay fixed while scrolling.
TEST_P(TaxLineScreenTest, SortSearchAndFixedColumns) {
  stored("A1", "1");
  stored("B2", "2");
  // As stored, "Code A1" and "Code B2" sort like their codes. Renaming the first to "Zulu" makes
  // the two orders differ, so a switch of the sort can be seen.
  ASSERT_TRUE(db.exec(QStringLiteral("UPDATE ALLOWNCE SET \"desc\" = 'Zulu' WHERE ALLOW_CODE = "
                                     "'A1'"))
                  .ok());
  open();
  auto* label = child<QLabel>(screen.get(), "SearchLabel");
  EXPECT_EQ(label->text(), QStringLiteral("Search Code :"));
  EXPECT_EQ(shown(0, TaxLineScreen::CodeColumn), QStringLiteral("A1"));

  child<QComboBox>(screen.get(), "SortCombo")->setCurrentIndex(1);
  EXPECT_EQ(label->text(), QStringLiteral("Search Desc :"));
  EXPECT_EQ(shown(0, TaxLineScreen::CodeColumn), QStringLiteral("B2"));  // "Code B2" < "Zulu"
  QTest::keyClicks(child<QLineEdit>(screen.get(), "SearchEdit"), QStringLiteral("zu"));
  // In description order "Zulu" comes after "Code B2", so the match for "zu" is row 1.
  EXPECT_EQ(grid()->currentIndex().row(), 1);

  auto* fixed = child<QSpinBox>(screen.get(), "FixedColSpin");
  EXPECT_EQ(fixed->minimum(), 0);
  EXPECT_EQ(fixed->maximum(), 5);
  EXPECT_EQ(grid()->frozenView(), nullptr);
  // The frozen view exists only while the number is above 0. With 2, the description column
  // belongs to it and the tax column is hidden in it.
  fixed->setValue(2);
  ASSERT_NE(grid()->frozenView(), nullptr);
  EXPECT_TRUE(grid()->frozenView()->isVisible());
  EXPECT_FALSE(grid()->frozenView()->isColumnHidden(TaxLineScreen::DescriptionColumn));
  EXPECT_TRUE(grid()->frozenView()->isColumnHidden(TaxLineScreen::TaxColumn));
  fixed->setValue(0);
  EXPECT_EQ(grid()->frozenView(), nullptr);
}

TEST_P(TaxLineScreenTest, MissingCompanyYearIsReportedAndTheScreenStillOpens) {
  stored("TRAN", "61");
  // Done after the code is stored and before the screen opens, so the screen finds a code but no
  // company year.
  ASSERT_TRUE(db.exec(QStringLiteral("DELETE FROM PAYPARA1")).ok());
  open();
  EXPECT_EQ(messages.told, QStringList{QStringLiteral("Company Setup undefined !")});
  EXPECT_EQ(model()->rowCount(), 1);
  // Adding a row still works at this point; the test does not go on to store it.
  EXPECT_TRUE(screen->addCode());
}

// Every test above runs once for each engine, so SQL written in a test has to be valid on all of
// them. The quoted "year", "desc" and "no" are column names.
INSTANTIATE_TEST_SUITE_P(Engines, TaxLineScreenTest, testing::ValuesIn(engines()), engineName);

}  // namespace
