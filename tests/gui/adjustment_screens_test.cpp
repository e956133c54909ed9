// The IR8A adjustments as a clerk reaches them from the menu: a new adjustment typed and saved,
// filled by "&Query", edited, deleted from the list; the menu answers afterwards.

#include "gui/records/adjustment_screens.h"
#include "gui/shell/main_menu.h"
#include "gui/widgets/money_edit.h"
#include "gui_support.h"
#include "records/ir8a_adjustment.h"
#include "support/fixtures.h"
#include "support/test_db.h"

#include <QAction>
#include <QComboBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace ye;
using namespace ye::test;
using data::Engine;

namespace {

// Drives the adjustment list and its edit screen through their widgets on each engine, and checks
// the results both on screen and in the database. The fixture holds the scratch company, the year
// context and the message recorder that screens and checks share. A modal dialog blocks the call
// that opens it, so a step first registers a handler with whenModal and then clicks; handlers nest
// when one dialog opens another. Variables declared outside the handlers carry what was seen back
// to the test.
QString q(const char* s) { return QString::fromLatin1(s); }

class AdjustmentScreens : public testing::TestWithParam<Engine> {
 protected:
  void SetUp() override {
    logInToDemo(db, {"MASTER", "VIEWER"});
    context.user = q("MASTER");
    context.companyCode = q("DEMO");
    // QTemporaryDir gives its path without a trailing slash, so one is added here.
    context.baseDir = base.path() + QLatin1Char('/');
  }

  // Reads the rows back from the database rather than from a screen. A failed load marks the test
  // as failed and comes back as an empty list, so callers check the size before they index.
  std::vector<records::Adjustment> stored(const QString& emp) {
    auto rows = records::loadAdjustments(db, context, emp);
    EXPECT_TRUE(rows.ok()) << rows.message().toStdString();
    return rows.ok() ? *rows : std::vector<records::Adjustment>{};
  }

  ScratchCompany company{GetParam()};
  // Bound to the database of company, which therefore has to stay declared above it.
  data::Database& db = company.db();
  session::YearContext context;
  RecordingMessages messages;
  QTemporaryDir base;
};

TEST_P(AdjustmentScreens, NewQueryEditAndDeleteFromTheMenu) {
  ui::MainMenu menu(db, context);
  menu.prepare();
  menu.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));

  QString empNo;
  QString computedGross;
  whenModal(q("TFormAddEmpAdj"), [&](QWidget* list) {
    auto* grid = child<QTableView>(list, "EmployeeGrid");
    EXPECT_EQ(grid->model()->rowCount(), 0);

    // New: pick the first employee offered, type an amount, save.
    whenModal(q("TUntEmpAdj"), [&](QWidget* w) {
      auto* picker = child<QComboBox>(w, "EmployeePicker");
      // Entry 0 is passed over and entry 1 is picked, so at least two entries are needed.
      ASSERT_GT(picker->count(), 1);
      empNo = picker->itemData(1).toString();
      picker->setCurrentIndex(1);
      // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user, so
      // the test emits it itself.
      emit picker->activated(1);
      auto* gross = child<ui::MoneyEdit>(w, "GROSSWAGE");
      QTest::keyClicks(gross, q("1234.5"));
      auto* batch = child<QComboBox>(w, "BatchIndicator");
      batch->setCurrentIndex(batch->findData(q("O")));
      click(w, "SaveButton");
      EXPECT_FALSE(child<QComboBox>(w, "EmployeePicker")->isEnabled());
      // "&Query" replaces the typed figures with the computed ones and stores them.
      click(w, "QueryButton");
      computedGross = gross->text();
      click(w, "CloseButton");
    });
    click(list, "NewButton");
    // Still empty if the handler above did not run or stopped at its own assertion, which leaves
    // only the handler and not the test.
    ASSERT_FALSE(empNo.isEmpty());
    EXPECT_EQ(grid->model()->rowCount(), 1);
    EXPECT_EQ(grid->model()->index(0, 0).data().toString(), empNo);

    // Edit: the stored figures are shown; a change is kept on closing when the user says so.
    whenModal(q("TUntEmpAdj"), [&](QWidget* w) {
      EXPECT_FALSE(child<QComboBox>(w, "EmployeePicker")->isEnabled());
      auto* bonus = child<ui::MoneyEdit>(w, "BONUS");
      EXPECT_EQ(child<ui::MoneyEdit>(w, "GROSSWAGE")->text(), computedGross);
      // The query may have filled the bonus, so the field is emptied and the keystrokes alone make
      // up the amount.
      bonus->clear();
      QTest::keyClicks(bonus, q("77"));
      // The answer is queued before the click, because the question comes up while the screen is
      // closing.
      messages.answers = {true};
      click(w, "CloseButton");
    });
    click(list, "EditButton");
    const auto edited = stored(empNo);
    ASSERT_EQ(edited.size(), 1u);
    EXPECT_EQ(edited[0].amount(q("BONUS")), *Money::parse("77"));
    EXPECT_EQ(edited[0].batch, q("O"));

    messages.answers = {true};
    click(list, "DeleteButton");
    EXPECT_EQ(grid->model()->rowCount(), 0);
    static_cast<QDialog*>(list)->reject();
  });
  menu.entry(q("Ir8aAdjustmentAction"))->trigger();
  EXPECT_TRUE(messages.told.isEmpty()) << messages.told.join(u'\n').toStdString();
  EXPECT_TRUE(stored(empNo).empty());

  // The query's figures were not the typed ones.
  EXPECT_NE(computedGross, q("1234.50"));
  EXPECT_FALSE(computedGross.isEmpty());

  // The menu still answers.
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  bool opened = false;
  whenModal(q("TFormAddEmpAdj"), [&](QWidget* w) {
    opened = true;
    static_cast<QDialog*>(w)->reject();
  });
  menu.entry(q("Ir8aAdjustmentAction"))->trigger();
  EXPECT_TRUE(opened);
}

TEST_P(AdjustmentScreens, TheEditedFiguresAreStoredAndAViewerOnlyLooks) {
  records::Adjustment a;
  a.empNo = q("000001");
  a.amounts.insert(q("GROSSWAGE"), *Money::parse("100"));
  ASSERT_TRUE(records::saveAdjustment(db, context, a).ok());

  {
    // The block ends the editing screen before the rows are read and the viewer's screen is built.
    ui::AdjustmentScreen screen(db, context, nullptr, q("000001"), q("x"), q("C"));
    auto* bonus = child<ui::MoneyEdit>(&screen, "BONUS");
    bonus->selectAll();
    QTest::keyClicks(bonus, q("77.25"));
    EXPECT_TRUE(screen.save());
  }
  const auto rows = stored(q("000001"));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].amount(q("BONUS")), *Money::parse("77.25"));
  // Only the bonus was typed, so the gross wage of 100 has to survive the save.
  EXPECT_EQ(rows[0].amount(q("GROSSWAGE")), *Money::parse("100"));

  context.user = q("VIEWER");
  context.rights.viewData = q("T");
  ui::AdjustmentScreen viewer(db, context, nullptr, q("000001"), q("x"), q("C"));
  EXPECT_FALSE(child<QPushButton>(&viewer, "SaveButton")->isEnabled());
  EXPECT_FALSE(child<QPushButton>(&viewer, "QueryButton")->isEnabled());
  EXPECT_TRUE(child<ui::MoneyEdit>(&viewer, "BONUS")->isReadOnly());
}

INSTANTIATE_TEST_SUITE_P(Engines, AdjustmentScreens, testing::ValuesIn(engines()), engineName);

}  // namespace
