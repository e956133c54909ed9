// The view-data right on the screens: each screen that changes shared data opens for a view-only
// login with its write actions disabled, its grids taking no edits and a line saying why, and
// opens as before for a login with the right to change data.

#include "gui/widgets/view_only.h"
#include "demo/demo_company.h"
#include "gui/compute/fund_class_screen.h"
#include "gui/compute/global_update_screen.h"
#include "gui/compute/mosq_screen.h"
#include "gui/compute/period_init_screen.h"
#include "gui/compute/voluntary_screen.h"
#include "gui/records/bonus_screen.h"
#include "gui/records/ir8s_screen.h"
#include "gui/records/linked_employees_screen.h"
#include "gui/records/parameters_screen.h"
#include "gui/submission/itf_panel.h"
#include "gui_support.h"
#include "session/working_set.h"
#include "support/fixtures.h"
#include "support/test_db.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QLineEdit>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTest>

#include <functional>
#include <memory>

using namespace ye;
using namespace ye::test;
using data::Engine;

namespace {

QString q(const char* s) { return QString::fromLatin1(s); }

// One row of the table that the first test walks. The names in writers and grid are Qt object
// names, looked up in the opened screen, and open builds a new screen at each call, so the two
// logins never share one.
struct WritingScreen {
  const char* name;
  std::function<std::unique_ptr<QDialog>(data::Database&, session::YearContext&)> open;
  // May be empty, as for the fund class and bonus screens; then just the status line and the grid
  // are checked.
  std::vector<const char*> writers;  // buttons and fields that change data
  // A nullptr leaves out the grid checks for that screen.
  const char* grid;                  // the grid that takes edits, if any
};

// Gives a factory that hides the screen's own type behind QDialog, so that different screens fit
// in one table. It needs a Screen that derives from QDialog and can be built from a database and a
// year context.
template <class Screen>
auto make() {
  return [](data::Database& db, session::YearContext& context) -> std::unique_ptr<QDialog> {
    return std::make_unique<Screen>(db, context);
  };
}

const std::vector<WritingScreen>& writingScreens() {
  // Built at the first call and kept; it holds factories and names but no widgets, so nothing of a
  // screen outlives a test through it.
  static const std::vector<WritingScreen> screens{
      {"MOSQ", make<ui::MosqScreen>(), {"GenerateButton"}, "MosqGrid"},
      {"fund class", make<ui::FundClassScreen>(), {}, "FundClassGrid"},
      {"voluntary rates",
       make<ui::VoluntaryScreen>(),
       {"AddButton", "AddAllButton", "DeleteButton"},
       "VolGrid"},
      {"global update",
       make<ui::GlobalUpdateScreen>(),
       {"SaveButton", "ProcessButton", "AmountEdit", "Remark1Edit"},
       nullptr},
      {"parameters", make<ui::ParametersScreen>(), {"ComputeResidenceCheck"}, nullptr},
      {"linked employees",
       make<ui::LinkedEmployeesScreen>(),
       {"ClearAllButton", "GenerateButton"},
       "LinkGrid"},
      {"CPF recalculation", make<ui::PeriodInitScreen>(), {"ProcessButton"}, nullptr},
      {"Income Tax Format", make<ui::ItfPanel>(), {"BitBtn2"}, nullptr},
      {"IR8S record",
       make<ui::Ir8sScreen>(),
       {"NewButton", "SaveButton", "DeleteButton"},
       "Ir8sGrid"},
      {"bonus record", make<ui::BonusScreen>(), {}, "BonusGrid"},
  };
  return screens;
}

// Two logins to one demo company. The viewer is a copy of the clerk with another user name and the
// view-data right set, so a difference between the two passes of a test comes from those values
// alone.
class ViewOnly : public testing::TestWithParam<Engine> {
 protected:
  void SetUp() override {
    logInToDemo(db, {"CLERK1", "VIEWER"});
    clerk.user = q("CLERK1");
    clerk.companyCode = q("DEMO");
    // Copied after the clerk's company is filled in, so the viewer gets the same company code.
    viewer = clerk;
    viewer.user = q("VIEWER");
    viewer.rights.viewData = q("T");
  }

  ScratchCompany company{GetParam()};
  // Refers into company, which therefore has to stay declared before it.
  data::Database& db = company.db();
  session::YearContext clerk, viewer;
  RecordingMessages messages;
};

TEST_P(ViewOnly, WritingScreensOpenReadOnlyForAViewerAndAsBeforeForAClerk) {
  for (const WritingScreen& s : writingScreens()) {
    for (const bool looking : {true, false}) {
      SCOPED_TRACE(std::string(s.name) + (looking ? " as viewer" : " as clerk"));
      std::unique_ptr<QDialog> screen = s.open(db, looking ? viewer : clerk);
      // A child widget reports itself visible only once its window is shown, so this comes before
      // the check of the status line.
      screen->show();
      for (const char* writer : s.writers)
        if (QWidget* w = child(screen.get(), writer)) {
          // isEnabled is also false when a parent is disabled, so a screen may lock the widget
          // itself or the panel that holds it.
          EXPECT_EQ(w->isEnabled(), !looking) << writer;
        }
      auto* status = screen->findChild<QStatusBar*>(q("ViewOnlyStatus"));
      // Checked both ways: the viewer must have the line and the clerk must not.
      EXPECT_EQ(status != nullptr, looking);
      if (status) {
        EXPECT_TRUE(status->isVisible());
      }
      if (s.grid) {
        auto* grid = child<QAbstractItemView>(screen.get(), s.grid);
        // A fatal check, because the next line reads through the pointer.
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(grid->editTriggers() == QAbstractItemView::NoEditTriggers, looking);
      }
    }
  }
}

TEST_P(ViewOnly, AViewerCannotEditAnAmountNorTickAMosqRow) {
  // Emptied first, so that the row put next is the only one in the table.
  ASSERT_TRUE(db.exec(q("DELETE FROM CONTR_FUND")).ok());
  put(db, "CONTR_FUND",
      {{"YEAR", "2014"},
       {"EMP_NO", "000001"},
       {"CATEGORY", "MOSQ"},
       {"CODE1_AMT", 1.0},
       {"CODE2_AMT", 2.0},
       {"TOTAL_AMT", 3.0},
       {"ADJUST", "F"}});
  // The viewer goes first: the clerk's pass ticks and types into the same row, and the viewer's
  // count below needs it as it was put.
  for (const bool looking : {true, false}) {
    SCOPED_TRACE(looking ? "viewer" : "clerk");
    ui::MosqScreen screen(db, looking ? viewer : clerk);
    screen.show();
    // The test sends mouse and key events at positions on the screen, so the window has to be laid
    // out and exposed first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));
    auto* grid = child<QTableView>(&screen, "MosqGrid");
    ASSERT_GT(grid->model()->rowCount(), 0);
    const QModelIndex amount = grid->model()->index(0, 2);
    const QModelIndex tick = grid->model()->index(0, 5);
    // Kept to compare with the state after the click; the index is read again then.
    const QVariant before = tick.data(Qt::CheckStateRole);
    // A click on the tick box toggles it; a double click or typing opens an editor.
    QStyleOptionViewItem option;
    option.rect = grid->visualRect(tick);
    // Without this feature the style sees no tick box in the cell and gives no rectangle for it.
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QRect box =
        grid->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, grid);
    // Sent to the viewport because visualRect, and so the box, is in viewport coordinates. The
    // centre of the box is used since a click elsewhere in the cell does not toggle it.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, box.center());
    EXPECT_EQ(tick.data(Qt::CheckStateRole) == before, looking);
    grid->setCurrentIndex(amount);
    QTest::keyClicks(grid, q("9"));
    // An open editor is a QLineEdit somewhere below the grid; findChildren searches at every
    // depth.
    EXPECT_EQ(grid->findChildren<QLineEdit*>().isEmpty(), looking);
    if (looking) {
      // Closed before the count, so that anything closing would write is already in the table.
      screen.reject();
      // The row still matches only with the amount 1 and ADJUST 'F' it was put with; a stored 9 or
      // a stored tick would make the count 0.
      EXPECT_EQ(count(db, q("SELECT COUNT(*) FROM CONTR_FUND WHERE EMP_NO = '000001' AND "
                            "CATEGORY = 'MOSQ' AND CODE1_AMT = 1 AND ADJUST = 'F'")),
                1);
    }
  }
}

TEST_P(ViewOnly, OpeningTheParametersAsAViewerWritesNothing) {
  ASSERT_TRUE(db.exec(q("DELETE FROM IR8APARA")).ok());
  {
    // The block ends the viewer's screen before the clerk opens one on the same table.
    ui::ParametersScreen screen(db, viewer);
    ASSERT_TRUE(screen.isOpen());
    screen.tryClose();
    EXPECT_EQ(screen.outcome(), records::CloseResult::Closed);
    EXPECT_TRUE(messages.asked.isEmpty()) << messages.asked.join(q("|")).toStdString();
  }
  // Counted after the close, so it covers both opening and closing.
  EXPECT_EQ(count(db, q("SELECT COUNT(*) FROM IR8APARA")), 0);
  // A clerk's opening creates the year's row with its defaults, as before.
  ui::ParametersScreen screen(db, clerk);
  ASSERT_TRUE(screen.isOpen());
  EXPECT_GT(count(db, q("SELECT COUNT(*) FROM IR8APARA")), 0);
}

TEST_P(ViewOnly, ClosingParametersLeftAsTheyWereAsksNothing) {
  ui::ParametersScreen screen(db, clerk);
  ASSERT_TRUE(screen.isOpen());
  screen.show();
  screen.tryClose();
  // Looks for the save question alone; other questions would not fail this check.
  EXPECT_FALSE(messages.asked.join(q("|")).contains(q("Save Record ?")))
      << messages.asked.join(q("|")).toStdString();
  EXPECT_EQ(screen.outcome(), records::CloseResult::Closed);
}

INSTANTIATE_TEST_SUITE_P(Engines, ViewOnly, testing::ValuesIn(engines()), engineName);

}  // namespace
