// Runs started from the year-end menu, as a clerk starts them: the screen that ran the job is
// still there and usable afterwards, and once it is closed the menu answers the next click with
// the screen that click opens. A modal screen that hides itself in the middle of its own event
// loop leaves the menu blocked for good; these tests catch that whatever way the run ended.

#include "demo/demo_company.h"
#include "demo_menu.h"
#include "gui/shell/main_menu.h"
#include "gui/submission/itf_panel.h"
#include "gui_support.h"
#include "records/linked_employees.h"
#include "session/working_set.h"
#include "submission/itf_common.h"
#include "support/test_db.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace ye;
using namespace ye::test;
using data::Engine;

namespace {

QString q(const char* s) { return QString::fromLatin1(s); }

class MenuRuns : public DemoMenuTest {
 protected:
  QTemporaryDir out;
};

TEST_P(MenuRuns, AfterEveryEndOfTheIncomeTaxFormatRunThePanelShowsItsCountsAndTheMenuResponds) {
  // The demo's re-hired employee linked to his first number: the run asks nothing about him.
  auto linked = records::generateLinks(db, session::kIncomeYear);
  ASSERT_TRUE(linked.ok()) << linked.message().toStdString();
  enum class End { Success, Voided, Cancelled };
  for (End end : {End::Success, End::Voided, End::Cancelled}) {
    SCOPED_TRACE(static_cast<int>(end));
    messages.told.clear();
    messages.asked.clear();
    // A tax reference that is neither an NRIC nor a FIN voids the run; the employee gets his
    // own back afterwards.
    data::Params seven{{q("E"), q("000007")}};
    auto own =
        db.selectOne(q("SELECT NEW_IC, INCOME_TAX_AC_NO FROM EMPLOYEE WHERE EMP_NO = :E"), seven);
    ASSERT_TRUE(own.ok() && own->has_value());
    if (end == End::Voided) {
      ASSERT_TRUE(db.exec(q("UPDATE EMPLOYEE SET NEW_IC = '', INCOME_TAX_AC_NO = 'X1234567A' "
                            "WHERE EMP_NO = :E"),
                          seven)
                      .ok());
    }
    std::unique_ptr<PressCancelWhenShown> press;
    if (end == End::Cancelled) {
      press = std::make_unique<PressCancelWhenShown>();
      messages.answers = {true};  // "Cancel the process.........."
    }

    bool panelUp = false, panelStillUp = false, canRunAgain = false;
    QString ir8aCount, amendment;
    whenModal(q("TFormIRMenu"), [&](QWidget* w) {
      panelUp = true;
      auto* panel = static_cast<ui::ItfPanel*>(w);
      panel->setPaths(submission::changedItfPaths(out.path(), q("DEMO")));
      if (end == End::Voided)
        whenModal(q("ReportPreview"), [](QWidget* p) { static_cast<QDialog*>(p)->reject(); });
      child<QPushButton>(panel, "BitBtn2")->click();
      // Looked at later, from the panel's own event loop, as the clerk looks: the panel must
      // still be running modally, with its counts, ready for another press.
      whenModal(
          q("TFormIRMenu"),
          [&, panel](QWidget* again) {
            panelStillUp = again == panel && panel->isVisible();
            canRunAgain = child<QPushButton>(panel, "BitBtn2")->isEnabled();
            ir8aCount = child<QLabel>(panel, "LabelIR8A")->text();
            amendment = child<QLabel>(panel, "lblAmendment")->text();
            click(panel, "BitBtn1");
          },
          3000);
    });
    menu->entry(q("IncomeTaxFormatAction"))->trigger();
    ASSERT_TRUE(panelUp);
    EXPECT_TRUE(panelStillUp);
    EXPECT_TRUE(canRunAgain);
    EXPECT_TRUE(amendment.startsWith(q("Amendment : "))) << amendment.toStdString();
    if (end == End::Success) {
      EXPECT_TRUE(messages.told.contains(q("-- COMPLETED PROCESS --")))
          << messages.told.join(q("|")).toStdString();
      EXPECT_NE(ir8aCount, q("Total IR8A Employee Count : 0")) << ir8aCount.toStdString();
    }
    if (end == End::Voided) {
      EXPECT_TRUE(
          messages.told.contains(q("There are validation errors reported. Please "
                                   "resolve the problem to output the submission!")))
          << messages.told.join(q("|")).toStdString();
    }
    if (end == End::Cancelled) {
      EXPECT_EQ(messages.told, QStringList{q("User cancels the process....")});
    }
    expectTheMenuResponds();
    seven.insert(q("IC"), (**own).text(u"NEW_IC"));
    seven.insert(q("TAX"), (**own).text(u"INCOME_TAX_AC_NO"));
    ASSERT_TRUE(
        db.exec(q("UPDATE EMPLOYEE SET NEW_IC = :IC, INCOME_TAX_AC_NO = :TAX WHERE EMP_NO = :E"),
                seven)
            .ok());
  }
}

TEST_P(MenuRuns, AfterTheRecalculationItsEndIsSaidAndTheMenuResponds) {
  bool ran = false;
  whenModal(q("TFormPrdInit"), [&](QWidget* w) {
    ran = true;
    click(w, "ProcessButton");
  });
  menu->button(q("RecalculateCpfButton"))->click();
  ASSERT_TRUE(ran);
  ASSERT_FALSE(messages.told.isEmpty());
  EXPECT_TRUE(messages.told.last().contains(q("employees recalculated")))
      << messages.told.join(q("|")).toStdString();
  expectTheMenuResponds();
}

INSTANTIATE_TEST_SUITE_P(Engines, MenuRuns, testing::ValuesIn(engines()), engineName);

}  // namespace
