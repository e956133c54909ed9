// The Appendix 8A from the year-end menu as a clerk prints it: the dialog of the menu button
// previewing each place of residence, and the E-run of the E-IRAS menu storing the documents,
// with the menu still answering afterwards.

#include "demo_menu.h"
#include "gui/reports/form_dialog.h"
#include "gui/reports/report_preview.h"
#include "gui/shell/main_menu.h"
#include "gui_support.h"
#include "support/fixtures.h"
#include "support/test_db.h"

#include <QAction>
#include <QCheckBox>
#include <QPushButton>
#include <QTest>

using namespace ye;
using namespace ye::test;
using data::Engine;

namespace {

// Runs the Appendix 8A dialog in both of its forms, once for printing and once for the E-run, from
// the logged-in demo menu of DemoMenuTest. Handlers are registered before the click or trigger
// that opens the dialog and copy what they see into local variables, which are checked once the
// dialog has closed. Each test ends by making sure the menu still takes input.
QString q(const char* s) { return QString::fromLatin1(s); }

using Appendix8aDialog = DemoMenuTest;

TEST_P(Appendix8aDialog, TheMenuButtonPreviewsAPageForEachPlaceOfResidence) {
  // The flags start at the opposite of what is expected, so a handler that does not run cannot
  // pass for a good result.
  bool up = false, previewed = false, generateShown = true, postalShown = false;
  QString caption, exclude, previewTitle;
  QStringList addresses;
  whenModal(q("TQrFormMenu"), [&](QWidget* w) {
    up = true;
    caption = w->windowTitle();
    // isHidden tells whether the button itself was hidden, whatever the state of its parents.
    generateShown = !child<QPushButton>(w, "BitBtnGenerate")->isHidden();
    postalShown = !child<QCheckBox>(w, "chkPostal")->isHidden();
    exclude = child<QCheckBox>(w, "chkIR21")->text();
    whenModal(q("ReportPreview"), [&](QWidget* p) {
      previewed = true;
      previewTitle = p->windowTitle();
      auto doc = static_cast<ui::ReportPreview*>(p)->run().layout();
      if (doc.ok())
        for (const reports::Page& page : doc->pages) addresses << page.texts(u"address1");
      static_cast<QDialog*>(p)->reject();
      // With the preview gone the dialog is the active modal window again, and this second handler
      // closes it.
      whenModal(q("TQrFormMenu"), [&](QWidget* again) { click(again, "BitBtn2"); });
    });
    click(w, "BitBtn3");
  });
  QPushButton* button = menu->button(q("Appendix8AButton"));
  QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
  ASSERT_TRUE(up);
  EXPECT_EQ(caption, q("Appendix 8A Form Print Dialog"));
  EXPECT_FALSE(generateShown);
  EXPECT_TRUE(postalShown);
  EXPECT_EQ(exclude, q("Staffs Excludes From Appendix 8A Submission Run"));
  ASSERT_TRUE(previewed);
  EXPECT_EQ(messages.told, QStringList{});
  // The expatriate's two places follow each other, the first place first.
  const qsizetype first = addresses.indexOf(q("21 ORCHARD BOULEVARD"));
  ASSERT_GE(first, 0) << addresses.join(u'|').toStdString();
  // value() gives an empty string past the end of the list, so a missing second address fails the
  // check without a crash.
  EXPECT_EQ(addresses.value(first + 1), q("8 NASSIM ROAD"));
  // The computed rows left with the dialog.
  EXPECT_EQ(count(db, q("SELECT COUNT(*) FROM IR8AR WHERE USERID = 'MASTER'")), 0);
  expectTheMenuResponds();
}

TEST_P(Appendix8aDialog, TheERunFromTheMenuStoresTheDocuments) {
  bool up = false, printShown = true;
  whenModal(q("TQrFormMenu"), [&](QWidget* w) {
    up = true;
    printShown = !child<QPushButton>(w, "BitBtn1")->isHidden();
    click(w, "BitBtnGenerate");
    click(w, "BitBtn2");
  });
  menu->entry(q("EAppendix8AAction"))->trigger();
  ASSERT_TRUE(up);
  EXPECT_FALSE(printShown);
  EXPECT_EQ(messages.told, QStringList{q("Appendic Done")});
  const qint64 stored = count(db, q("SELECT COUNT(*) FROM E_IRAS WHERE TYPE = '3'"));
  EXPECT_GT(stored, 0);
  // An employee may have several IRDX8A rows, one for each place, but gets at most one document,
  // hence the distinct count.
  EXPECT_LE(stored, count(db, q("SELECT COUNT(DISTINCT EMPCODE) FROM IRDX8A")));
  EXPECT_EQ(count(db, q("SELECT COUNT(*) FROM E_IRAS WHERE TYPE = '3' AND EMPNO IN (SELECT "
                        "EMPCODE FROM IRDX8A WHERE ADDR1 = '8 NASSIM ROAD')")),
            1);
  expectTheMenuResponds();
}

INSTANTIATE_TEST_SUITE_P(Engines, Appendix8aDialog, testing::ValuesIn(engines()), engineName);

}  // namespace
