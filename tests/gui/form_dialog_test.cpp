// The form print dialog opened from the year-end menu as a clerk opens it: a preview of the IR8A
// forms and the other reports and runs of its modes, the range check and the presealed calibration,
// with the menu still answering afterwards.

#include "gui/reports/form_dialog.h"
#include "demo_menu.h"
#include "gui/reports/presealed_calibration.h"
#include "gui/reports/report_preview.h"
#include "gui/shell/main_menu.h"
#include "gui/widgets/lookup_dialog.h"
#include "gui_support.h"
#include "session/working_set.h"
#include "support/fixtures.h"
#include "support/test_db.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using namespace ye;
using namespace ye::test;
using data::Engine;

namespace {

// Each test arms whenModal with the work to do inside a modal window, then triggers the menu entry
// or button that opens it, and checks the captured locals once control is back. The arming has to
// come first, because the handler does its work while the window is open. Handlers nest: the one
// for the form dialog arms one for the preview, which in turn arms one to reach the form dialog
// again and close it. The presealed and super-user tests build the dialog directly, so they can
// inspect it between clicks. Outcomes are read from the recorded messages and from row counts in
// IR8AR and E_IRAS.
QString q(const char* s) { return QString::fromLatin1(s); }

class FormDialog : public DemoMenuTest {
 protected:
  // Takes plain SQL without bound values; a query that needs parameters calls count directly, as
  // the IR8S test does.
  qint64 rows(const char* sql) { return count(db, q(sql)); }
};

TEST_P(FormDialog, PreviewFromTheMenuShowsTheCountsAndTheRowsGoWithTheDialog) {
  // Each flag starts at the opposite of the value expected later, so a handler that never ran
  // fails the checks instead of passing them by default.
  bool up = false, previewed = false;
  QString caption, from, to, original;
  bool generateShown = true, presealedShown = false, removeShown = true, removeAfterTick = false;
  qint64 computed = 0;
  whenModal(q("TQrFormMenu"), [&](QWidget* w) {
    up = true;
    caption = w->windowTitle();
    from = child<QComboBox>(w, "wwDBLookupCombo1")->currentText();
    to = child<QComboBox>(w, "wwDBLookupCombo2")->currentText();
    // isHidden asks whether the widget itself was hidden; isVisible would also be false for a
    // shown widget on a page that is not in front.
    generateShown = !child<QPushButton>(w, "BitBtnGenerate")->isHidden();
    presealedShown = !child<QCheckBox>(w, "chkPresealed")->isHidden();
    removeShown = !child<QCheckBox>(w, "chkRemoveStatement")->isHidden();
    // The tick is only there to reveal the second box. It is taken off again before the preview,
    // so the run uses the unticked setting.
    child<QCheckBox>(w, "chkPresealed")->setChecked(true);
    removeAfterTick = !child<QCheckBox>(w, "chkRemoveStatement")->isHidden();
    child<QCheckBox>(w, "chkPresealed")->setChecked(false);
    whenModal(q("ReportPreview"), [&](QWidget* p) {
      previewed = true;
      // Counted while the preview is still open, because the rows are gone again by the time the
      // menu entry returns.
      computed = count(db, q("SELECT COUNT(*) FROM IR8AR WHERE USERID = 'MASTER' AND TYPE = 'C'"));
      // reject ends the preview but this handler runs on to its end, so the handler for the form
      // dialog is armed before that dialog is active again.
      static_cast<QDialog*>(p)->reject();
      whenModal(q("TQrFormMenu"), [&](QWidget* again) {
        original = child<QLabel>(again, "lblOriginal")->text();
        click(again, "BitBtn2");
      });
    });
    click(w, "BitBtn3");
  });
  menu->entry(q("Ir8aReportAction"))->trigger();
  ASSERT_TRUE(up);
  EXPECT_EQ(caption, q("IR8A Form Print Dialog"));
  EXPECT_FALSE(from.isEmpty());
  // This is a string comparison, which orders employee numbers correctly when they are padded to
  // one width, as 000002 is.
  EXPECT_LT(from, to);
  EXPECT_FALSE(generateShown);
  EXPECT_TRUE(presealedShown);
  EXPECT_FALSE(removeShown);
  EXPECT_TRUE(removeAfterTick);
  EXPECT_TRUE(previewed);
  EXPECT_GT(computed, 0);
  // toLongLong gives 0 for text that is not a number, so an empty label fails here as well as a
  // zero count.
  EXPECT_GT(original.toLongLong(), 0) << original.toStdString();
  // The computed rows left with the dialog.
  EXPECT_EQ(rows("SELECT COUNT(*) FROM IR8AR WHERE USERID = 'MASTER'"), 0);
  expectTheMenuResponds();
}

TEST_P(FormDialog, F10RevealsTheCustomisedPageAndThePreviewShowsIt) {
  bool hiddenAtFirst = false, shownAfterF10 = false, previewed = false;
  QString employee, expected, department, bonus;
  whenModal(q("TQrFormMenu"), [&](QWidget* w) {
    auto* customised = child<QCheckBox>(w, "chkCustomised");
    auto* withDepartment = child<QCheckBox>(w, "chkDepartment");
    hiddenAtFirst = customised->isHidden() && withDepartment->isHidden();
    // The key goes to the dialog itself, not to one of its fields. Both boxes must have been
    // hidden before it, or the reveal would prove nothing.
    QTest::keyClick(w, Qt::Key_F10);
    shownAfterF10 = !customised->isHidden() && !withDepartment->isHidden();
    customised->setChecked(true);
    withDepartment->setChecked(true);
    whenModal(q("ReportPreview"), [&](QWidget* p) {
      previewed = true;
      // The expected name is worked out from the computed rows, so it has to be read before the
      // preview closes and they are removed.
      auto firstForm = db.selectOne(
          q("SELECT EMP_NO, EMP_NAME FROM EMPLOYEE WHERE EMP_NO = (SELECT MIN(EMPCODE) FROM IR8AR "
            "WHERE USERID = 'MASTER' AND TYPE = 'C')"));
      // The first test is for a query that failed, the second for one that found no row. Either
      // way expected stays empty and the check after the run reports it.
      if (firstForm.ok() && *firstForm)
        expected = (*firstForm)->text(u"EMP_NAME") + q(" (") +
                   (*firstForm)->text(u"EMP_NO").trimmed() + q(")");
      auto doc = static_cast<ui::ReportPreview*>(p)->run().layout();
      if (doc.ok() && !doc->pages.empty()) {
        const reports::Page& first = doc->pages.front();
        // value(0) yields an empty string when the page has no such text, so a missing item shows
        // up as a mismatch and not as an access out of range.
        employee = first.texts(u"customEmployee").value(0);
        department = first.texts(u"customDepartmentLabel").value(0);
        bonus = first.texts(u"bonusNote").value(0);
      }
      static_cast<QDialog*>(p)->reject();
      // The dialog answers again once the preview is closed.
      whenModal(q("TQrFormMenu"), [&](QWidget* again) { click(again, "BitBtn2"); });
    });
    click(w, "BitBtn3");
  });
  menu->entry(q("Ir8aReportAction"))->trigger();
  EXPECT_TRUE(hiddenAtFirst);
  EXPECT_TRUE(shownAfterF10);
  ASSERT_TRUE(previewed);
  EXPECT_EQ(messages.told, QStringList{});
  // The first employee by number, his name with his number.
  EXPECT_FALSE(expected.isEmpty());
  EXPECT_EQ(employee, expected);
  EXPECT_EQ(department, q("Department :"));
  EXPECT_TRUE(bonus.startsWith(q("(non-contractual bonus declared on "))) << bonus.toStdString();
  expectTheMenuResponds();
}

TEST_P(FormDialog, TheCheckingReportSaysTheMissingCompanyYearAndStillShows) {
  // Must happen before the menu entry is triggered, since both the computation and the report look
  // for the company year during that call.
  ASSERT_TRUE(db.exec(q("DELETE FROM PAYPARA1")).ok());
  bool previewed = false;
  int pages = 0;
  whenModal(q("TQrFormMenu"), [&](QWidget* w) {
    whenModal(q("ReportPreview"), [&](QWidget* p) {
      previewed = true;
      auto doc = static_cast<ui::ReportPreview*>(p)->run().layout();
      if (doc.ok()) pages = static_cast<int>(doc->pages.size());
      static_cast<QDialog*>(p)->reject();
      whenModal(q("TQrFormMenu"), [&](QWidget* again) { click(again, "BitBtn2"); });
    });
    click(w, "BitBtn3");
  });
  menu->entry(q("Ir8aCheckingReportAction"))->trigger();
  // The computation says it first in its own words; the report then says it as it opens.
  EXPECT_EQ(messages.told.value(messages.told.size() - 1), q("Company Year not found!"))
      << messages.told.join(u'|').toStdString();
  EXPECT_TRUE(previewed);
  // pages stays 0 if the layout fails, so this also proves that the report could be laid out
  // without the company year.
  EXPECT_GT(pages, 1);
  expectTheMenuResponds();
}

TEST_P(FormDialog, ABackwardRangeRunsNothing) {
  whenModal(q("TQrFormMenu"), [&](QWidget* w) {
    auto* from = child<QComboBox>(w, "wwDBLookupCombo1");
    auto* to = child<QComboBox>(w, "wwDBLookupCombo2");
    // Kept before the first box is overwritten; the two texts are then swapped, so the range runs
    // from the highest number to the lowest.
    const QString first = from->currentText();
    from->setEditText(to->currentText());
    to->setEditText(first);
    // No handler is armed for a preview, as none may open. The refusal leaves the form dialog up,
    // so the same handler can go on to close it.
    click(w, "BitBtn3");
    click(w, "BitBtn2");
  });
  menu->entry(q("Ir8aReportAction"))->trigger();
  EXPECT_EQ(messages.told, QStringList{q("Invalid Employee No# range !")});
  EXPECT_EQ(rows("SELECT COUNT(*) FROM IR8AR WHERE USERID = 'MASTER'"), 0);
}

TEST_P(FormDialog, TheERunFromTheMenuStoresEveryEmployeesDocument) {
  bool up = false, printShown = true;
  whenModal(q("TQrFormMenu"), [&](QWidget* w) {
    up = true;
    printShown = !child<QPushButton>(w, "BitBtn1")->isHidden();
    // The run is finished when this click returns, so the dialog can be closed straight after it.
    click(w, "BitBtnGenerate");
    click(w, "BitBtn2");
  });
  menu->entry(q("EIr8aReportAction"))->trigger();
  ASSERT_TRUE(up);
  EXPECT_FALSE(printShown);
  EXPECT_EQ(messages.told, QStringList{q("IRAS Done")});
  // The user's working set is the upper bound. The check accepts fewer documents than employees
  // but not more, and at least one.
  const qint64 employees =
      count(db, q("SELECT COUNT(DISTINCT EMP_NO) FROM EMPSERV WHERE USERID = 'MASTER'"));
  const qint64 stored = rows("SELECT COUNT(*) FROM E_IRAS WHERE TYPE = '1'");
  EXPECT_GT(stored, 0);
  EXPECT_LE(stored, employees);
  expectTheMenuResponds();
}

// The presealed stationery: the offset set for the printer is kept, and the preview shows the
// sheets moved by it.
TEST_P(FormDialog, ThePresealedFormIsCalibratedForThePrinterAndPreviewed) {
  // Shown without a modal loop of its own, so that control comes back to the test after each click
  // and the kept offset can be read in between.
  ui::FormPrintDialog dialog(db, context, ui::form_mode::kIr8a, menu.get());
  dialog.show();
  whenModal(q("PresealedCalibration"), [&](QWidget* w) {
    child<QDoubleSpinBox>(w, "RightSpin")->setValue(2.5);
    child<QDoubleSpinBox>(w, "DownSpin")->setValue(-1);
    static_cast<QDialog*>(w)->accept();
  });
  click(&dialog, "btnCalibrate");
  const QString printer = ui::printerOf(context);
  EXPECT_EQ(ui::presealedOffset(printer), QPointF(2.5, -1));
  // Cancel keeps what was kept.
  whenModal(q("PresealedCalibration"), [&](QWidget* w) {
    // A second opening starts from the kept offset. The 9 typed next is dropped by reject, so 2.5
    // and -1 must still be there afterwards.
    EXPECT_EQ(child<QDoubleSpinBox>(w, "RightSpin")->value(), 2.5);
    child<QDoubleSpinBox>(w, "RightSpin")->setValue(9);
    static_cast<QDialog*>(w)->reject();
  });
  click(&dialog, "btnCalibrate");
  EXPECT_EQ(ui::presealedOffset(printer), QPointF(2.5, -1));

  child<QCheckBox>(&dialog, "chkPresealed")->setChecked(true);
  QString caption;
  // Stays at -1 when the page cannot be laid out or has no name item, which then fails the
  // position check.
  double left = -1;
  whenModal(q("ReportPreview"), [&](QWidget* p) {
    caption = p->windowTitle();
    auto* preview = static_cast<ui::ReportPreview*>(p);
    auto first = reports::PageSequence(preview->run(), preview->run().report.page).page(0);
    if (first.ok() && first->find(u"name")) left = first->find(u"name")->box.left();
    static_cast<QDialog*>(p)->reject();
  });
  click(&dialog, "BitBtn3");
  EXPECT_EQ(caption, q("Grand Total Report"));
  // The sum is 34.75, of which the last 2.5 is the offset to the right set above; without the
  // calibration the name would start at 32.25. The tolerance only absorbs floating-point rounding.
  EXPECT_NEAR(left, 6.35 + 25.9 + 2.5, 0.001);
  EXPECT_TRUE(child<QPushButton>(&dialog, "BitBtn3")->isEnabled());
}

TEST_P(FormDialog, TheIr8sPreviewFromTheMenuWithTheFilterAndTheERun) {
  bool previewed = false;
  QString caption, filterCaption, previewCaption;
  bool serviceYearsShown = true, ir8eShown = true;
  whenModal(q("TQrFormMenu"), [&](QWidget* w) {
    caption = w->windowTitle();
    auto* filter = child<QCheckBox>(w, "chkPresealed");
    // The caption is taken only if the box is shown, so a hidden filter leaves it empty and fails
    // the comparison. In this mode the box named for the presealed form carries the wage filter.
    filterCaption = filter->isHidden() ? QString() : filter->text();
    serviceYearsShown = !child<QCheckBox>(w, "chkServiceYears")->isHidden();
    ir8eShown = !child<QCheckBox>(w, "chkIR8E")->isHidden();
    filter->setChecked(true);
    whenModal(q("ReportPreview"), [&](QWidget* p) {
      previewed = true;
      previewCaption = p->windowTitle();
      static_cast<QDialog*>(p)->reject();
      whenModal(q("TQrFormMenu"), [&](QWidget* again) { click(again, "BitBtn2"); });
    });
    click(w, "BitBtn3");
  });
  QPushButton* ir8s = menu->button(q("Ir8sReportButton"));
  ASSERT_TRUE(ir8s->isEnabled());
  QTest::mouseClick(ir8s, Qt::LeftButton, {}, ir8s->rect().center());
  // Polls the flag for up to 60000 ms while events are processed, so the test does not depend on
  // the click returning only after the preview was reached.
  QTRY_VERIFY_WITH_TIMEOUT(previewed, 60000);
  EXPECT_EQ(caption, q("IR8S Form Print Dialog"));
  EXPECT_EQ(filterCaption, q("Print CPF wages  exceeds 85,000 or Voluntary Contribution ?"));
  EXPECT_FALSE(serviceYearsShown);
  EXPECT_FALSE(ir8eShown);
  EXPECT_EQ(previewCaption, q("IR8S Report"));
  expectTheMenuResponds();

  // The E-run: one document for each of the user's employees paid in the year.
  messages.told.clear();
  whenModal(q("TQrFormMenu"), [&](QWidget* w) {
    click(w, "BitBtnGenerate");
    click(w, "BitBtn2");
  });
  menu->entry(q("EIr8sReportAction"))->trigger();
  EXPECT_EQ(messages.told, QStringList{q("IR8S Done")});
  // DISTINCT is needed because the join gives one row for every matching period of an employee.
  // Both ends of the year's period range count.
  const qint64 paid = count(
      db,
      q("SELECT COUNT(DISTINCT EMPSERV.EMP_NO) FROM EMPSERV JOIN YTDEMPL ON YTDEMPL.EMPCODE = "
        "EMPSERV.EMP_NO WHERE EMPSERV.USERID = 'MASTER' AND YTDEMPL.PERIOD >= :P1 AND "
        "YTDEMPL.PERIOD <= :P2"),
      {{q("P1"), context.firstPeriod()}, {q("P2"), context.lastPeriod()}});
  // Without this, a run that stored nothing would match an expected count of 0.
  EXPECT_GT(paid, 0);
  EXPECT_EQ(rows("SELECT COUNT(*) FROM E_IRAS WHERE TYPE = '2'"), paid);
  expectTheMenuResponds();
}

// The super-user tries the documents on one employee he picks; the department and cost-centre
// pages search as the employee page does.
TEST_P(FormDialog, TheSuperUserPicksOneEmployeeAndTheCodePagesSearch) {
  NullProgress none;
  // The dialog works on the rows of its own user, so the super-user needs a working set before the
  // dialog is built.
  ASSERT_TRUE(rebuildWorkingSet(db, q("SUPERMAS"), session::kIncomeYear, none).ok());
  // A copy, so that the fixture's own context keeps its user.
  session::YearContext super = context;
  super.user = q("SUPERMAS");
  super.builtInUser = true;
  ui::FormPrintDialog dialog(db, super, ui::form_mode::kEIr8a, menu.get());
  dialog.show();
  auto* departments = child<QTableWidget>(&dialog, "gridDepartments");
  ASSERT_GT(departments->rowCount(), 2);
  // The last row is used because it cannot be the current one merely by default when there are
  // more than two.
  const QString last = departments->item(departments->rowCount() - 1, 1)->text();
  child<QLineEdit>(&dialog, "edtSearchDepartment")->setText(last);
  EXPECT_EQ(departments->currentRow(), departments->rowCount() - 1);
  auto* centres = child<QTableWidget>(&dialog, "gridCostCentres");
  ASSERT_GT(centres->rowCount(), 0);
  child<QLineEdit>(&dialog, "edtSearchCostCentre")
      ->setText(centres->item(centres->rowCount() - 1, 2)->text().left(4));
  // Only some match is required, as several cost centres may share the first four characters;
  // without a current row the value would be -1.
  EXPECT_GE(centres->currentRow(), 0);

  QString offered;
  whenModal(q("EmployeeLookupDialog"), [&](QWidget* w) {
    auto* lookup = static_cast<ui::LookupDialog*>(w);
    lookup->setSearchText(q("000002"));
    offered = lookup->currentValues().value(0);
    lookup->accept();
  });
  click(&dialog, "BitBtnGenerate");
  EXPECT_EQ(offered, q("000002"));
  EXPECT_EQ(messages.told, QStringList{q("IRAS Done")});
  // The total of 1 shows that nobody else got a document, and the next count shows that the one
  // stored belongs to the employee picked.
  EXPECT_EQ(rows("SELECT COUNT(*) FROM E_IRAS WHERE TYPE = '1'"), 1);
  EXPECT_EQ(rows("SELECT COUNT(*) FROM E_IRAS WHERE TYPE = '1' AND EMPNO = '000002'"), 1);

  // Closing the lookup without a choice generates every document.
  messages.told.clear();
  whenModal(q("EmployeeLookupDialog"), [&](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
  click(&dialog, "BitBtnGenerate");
  EXPECT_EQ(messages.told, QStringList{q("IRAS Done")});
  EXPECT_GT(rows("SELECT COUNT(*) FROM E_IRAS WHERE TYPE = '1'"), 1);
  EXPECT_TRUE(child<QPushButton>(&dialog, "BitBtnGenerate")->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Engines, FormDialog, testing::ValuesIn(engines()), engineName);

}  // namespace
