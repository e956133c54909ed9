// The IR8S record screen and the bonus record grid, worked as a clerk works them: opened from the
// menu, an employee picked, the months generated, a cell typed, stored, a page deleted; a wrong
// period refused; the bonus grid's edit stored on close.

#include "gui/records/ir8s_screen.h"
#include "gui/records/bonus_screen.h"
#include "gui/shell/main_menu.h"
#include "gui_support.h"
#include "records/ir8s_record.h"
#include "support/fixtures.h"
#include "support/test_db.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

using namespace ye;
using namespace ye::test;
using data::Engine;

namespace {

QString q(const char* s) { return QString::fromLatin1(s); }

class Ir8sScreenTest : public testing::TestWithParam<Engine> {
 protected:
  void SetUp() override {
    Status filled = loggedInCompany(db, context, q("DEMO PTE LTD"), 3);
    ASSERT_TRUE(filled.ok()) << filled.message().toStdString();
    context.companyCode = q("DEMO");
    put(db, "YTDEMPL",
        {{q("EMPCODE"), q("E002")},
         {q("PERIOD"), q("201403")},
         {q("CYCLE"), q("E")},
         {q("CPFOWWAGE"), 4000.0},
         {q("CPFAWWAGE"), 1000.0},
         {q("NSPRATE"), 0.0}});
  }

  // Types into a cell as a clerk does: the cell made current, the keys, Enter.
  static void typeInto(QTableView* grid, int row, int column, const QString& text) {
    const QModelIndex index = grid->model()->index(row, column);
    grid->setCurrentIndex(index);
    grid->edit(index);
    auto* editor = qobject_cast<QLineEdit*>(grid->indexWidget(index));
    ASSERT_NE(editor, nullptr);
    editor->clear();
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    // The grid takes the text in once the key has been handled.
    QCoreApplication::processEvents();
  }
  static QString cell(QTableView* grid, int row, int column) {
    return grid->model()->index(row, column).data().toString();
  }
  QString stored(const char* sql) {
    auto row = db.selectOne(q(sql));
    EXPECT_TRUE(row.ok() && *row) << row.message().toStdString();
    return row.ok() && *row ? (*row)->value(0).toString() : QString();
  }

  ScratchCompany company{GetParam()};
  data::Database& db = company.db();
  session::YearContext context;
  RecordingMessages messages;
};

TEST_P(Ir8sScreenTest, PickNewEditSaveAndDeleteAPageFromTheMenu) {
  ui::MainMenu menu(db, context);
  menu.prepare();
  menu.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
  QPushButton* open = menu.button(q("ModifyIr8sButton"));
  ASSERT_TRUE(open->isEnabled());

  bool walked = false;
  whenModal(q("TFormIR8SS"), [&](QWidget* w) {
    walked = true;
    auto* screen = static_cast<ui::Ir8sScreen*>(w);
    EXPECT_EQ(screen->windowTitle(), q("IR8S FORM"));
    // The first employee of the list is shown.
    EXPECT_EQ(screen->employee(), q("E001"));
    auto* grid = child<QTableView>(screen, "Ir8sGrid");
    auto* refunds = child<QTableView>(screen, "RefundGrid");
    auto* pages = child<QTabWidget>(screen, "PageControl");
    EXPECT_EQ(pages->tabText(0), q("IR8S DETAILS"));
    EXPECT_EQ(pages->tabText(1), q("REFUND INFO"));
    EXPECT_EQ(grid->model()->headerData(1, Qt::Horizontal).toString(), q("Ordinary\n Wages"));
    EXPECT_EQ(refunds->model()->headerData(1, Qt::Horizontal).toString(),
              q("OW or AW\nWages\nFrom Date"));

    // Pick E002 by typing its number into the code picker; the name picker follows.
    auto* byCode = child<QComboBox>(screen, "EmpCodeCombo");
    byCode->setFocus();
    QTest::keyClick(byCode, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(byCode, q("e00"));
    // Typing searches: the first number that begins with the text is offered.
    EXPECT_EQ(byCode->currentText(), q("E001"));
    QTest::keyClicks(byCode, q("2"));
    QTest::keyClick(byCode, Qt::Key_Return);
    EXPECT_EQ(screen->employee(), q("E002"));
    EXPECT_EQ(child<QComboBox>(screen, "EmpNameCombo")->currentText(), q("EMPLOYEE 2"));
    EXPECT_EQ(grid->model()->rowCount(), 0);

    click(screen, "NewButton");
    ASSERT_EQ(grid->model()->rowCount(), 12);
    EXPECT_EQ(cell(grid, 2, 0), q("201403"));
    EXPECT_EQ(cell(grid, 2, 1), q("4000.00"));
    EXPECT_EQ(cell(grid, 0, 1), QString());
    EXPECT_EQ(refunds->model()->rowCount(), 3);

    // The approved ordinary CPF of March, typed and saved.
    typeInto(grid, 2, 7, q("123.4"));
    EXPECT_EQ(cell(grid, 2, 7), q("123.40"));
    click(screen, "SaveButton");
    EXPECT_EQ(
        stored("SELECT APPROW FROM IR8S WHERE EMPCODE = 'E002' AND PERIOD = '201403'").toDouble(),
        123.4);

    // A period of another year is refused as it is typed.
    typeInto(grid, 3, 0, q("201504"));
    QTRY_COMPARE(messages.told.size(), 1);
    EXPECT_EQ(messages.told.last(), records::ir8s_messages::kInvalidTypedPeriod);
    EXPECT_EQ(cell(grid, 3, 0), q("201404"));

    // A refund row: the warning is shown and the row stored all the same when the cursor leaves.
    pages->setCurrentWidget(refunds);
    typeInto(refunds, 0, 1, q("01/03/2014"));
    refunds->setCurrentIndex(refunds->model()->index(1, 0));
    QCoreApplication::processEvents();
    EXPECT_EQ(messages.told.mid(1), (QStringList{records::ir8s_messages::kToBeforeFrom,
                                                 records::ir8s_messages::kWagesIncomplete}));
    EXPECT_EQ(count(db, q("SELECT COUNT(*) FROM IRREFUND WHERE EMPCODE = 'E002' AND "
                          "ADD_FROM_DATE IS NOT NULL")),
              1);

    // "&Delete" on the refund page asks, and takes that page's rows only.
    messages.answers = {true};
    click(screen, "DeleteButton");
    EXPECT_EQ(messages.asked.last(),
              q("Year End Program | ") + records::ir8s_messages::kDeleteRefunds);
    EXPECT_EQ(refunds->model()->rowCount(), 0);
    EXPECT_EQ(count(db, q("SELECT COUNT(*) FROM IRREFUND")), 0);
    EXPECT_EQ(count(db, q("SELECT COUNT(*) FROM IR8S")), 12);

    // F4 on the details deletes the current month after asking.
    pages->setCurrentWidget(grid);
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(0, 0));
    messages.answers = {true};
    QTest::keyClick(grid, Qt::Key_F4);
    EXPECT_EQ(messages.asked.last(), q("Year End Program | Delete record ?"));
    EXPECT_EQ(grid->model()->rowCount(), 11);
    EXPECT_EQ(count(db, q("SELECT COUNT(*) FROM IR8S WHERE PERIOD = '201401'")), 0);

    // Next and last go through the list.
    click(screen, "NextButton");
    EXPECT_EQ(screen->employee(), q("E003"));
    click(screen, "FirstButton");
    EXPECT_EQ(screen->employee(), q("E001"));

    // Escape puts the window back to its size and leaves it open.
    screen->resize(400, 300);
    QTest::keyClick(screen, Qt::Key_Escape);
    EXPECT_TRUE(screen->isVisible());
    EXPECT_EQ(screen->size(), QSize(980, 520));
    click(screen, "CloseButton");
  });
  open->click();
  ASSERT_TRUE(walked);

  // The menu still answers a real click.
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  bool reopened = false;
  whenModal(q("TFormBonus1"), [&](QWidget* w) {
    reopened = true;
    static_cast<QDialog*>(w)->reject();
  });
  QTest::keyClick(&menu, Qt::Key_F9);
  QAction* bonus = menu.entry(q("ModifyBonusRecordAction"));
  EXPECT_TRUE(bonus->isVisible());
  bonus->trigger();
  EXPECT_TRUE(reopened);
}

TEST_P(Ir8sScreenTest, TheBonusGridStoresAnEditedAmount) {
  ui::BonusScreen screen(db, context);
  screen.show();
  EXPECT_EQ(screen.windowTitle(), q("Bonus Record"));
  screen.chooseEmployee(q("E002"));
  QTableView* grid = screen.grid();
  ASSERT_EQ(grid->model()->rowCount(), 1);
  EXPECT_EQ(grid->model()->headerData(5, Qt::Horizontal).toString(), q("Voluntary Er"));
  EXPECT_EQ(grid->model()->headerData(7, Qt::Horizontal).toString(), q("Earned Additional Wages"));
  // The key is not edited.
  EXPECT_FALSE(grid->model()->flags(grid->model()->index(0, 0)) & Qt::ItemIsEditable);

  typeInto(grid, 0, 5, q("-45.5"));
  // The editor takes no third decimal; what is not an amount is refused and the value stays.
  typeInto(grid, 0, 7, q("12.345"));
  EXPECT_EQ(cell(grid, 0, 7), q("12.34"));
  EXPECT_FALSE(grid->model()->setData(grid->model()->index(0, 7), q("1x"), Qt::EditRole));
  EXPECT_EQ(cell(grid, 0, 7), q("12.34"));
  click(&screen, "CloseButton");
  EXPECT_FALSE(screen.isVisible());
  EXPECT_EQ(stored("SELECT NSPRATE FROM YTDEMPL WHERE EMPCODE = 'E002'").toDouble(), -45.5);
  EXPECT_EQ(stored("SELECT ACTUAL_AW_PAID FROM YTDEMPL WHERE EMPCODE = 'E002'").toDouble(), 12.34);
}

INSTANTIATE_TEST_SUITE_P(Engines, Ir8sScreenTest, testing::ValuesIn(engines()), engineName);

}  // namespace
