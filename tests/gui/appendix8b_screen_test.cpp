// The Appendix 8B from the menu: "Report Printing" previews the appendix, a duplicate record
// shows the error listing in its place, and "E - Appendix 8B" stores the documents; the menu
// answers afterwards.
#include "demo_menu.h"
#include "gui/reports/report_preview.h"
#include "gui/shell/main_menu.h"
#include "gui_support.h"
#include "support/fixtures.h"
#include "support/test_db.h"

#include <QAction>
#include <QComboBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace ye;
using namespace ye::test;
using data::Engine;

namespace {

QString q(const char* s) { return QString::fromLatin1(s); }

class Appendix8bScreen : public DemoMenuTest {
 protected:
  // Presses "&Preview" and returns the caption of the preview that came up and its pages.
  std::pair<QString, int> preview(QWidget* screen) {
    QString caption;
    int pages = 0;
    whenModal(q("ReportPreview"), [&](QWidget* w) {
      caption = w->windowTitle();
      auto* view = w->findChild<ui::PreviewPages*>();
      if (view && QTest::qWaitFor([&] { return view->pageCount() > 0; })) pages = view->pageCount();
      static_cast<QDialog*>(w)->reject();
    });
    click(screen, "btnPreview");
    return {caption, pages};
  }
};

TEST_P(Appendix8bScreen, PreviewsTheAppendixOrTheListingOfADuplicate) {
  bool ran = false;
  whenModal(q("TFormRPT"), [&](QWidget* screen) {
    ran = true;
    EXPECT_EQ(screen->windowTitle(), q("Report Printing"));
    EXPECT_FALSE(child<QComboBox>(screen, "wwDBLookupCombo1")->currentText().isEmpty());
    auto [caption, pages] = preview(screen);
    EXPECT_EQ(caption, q("Report Printing"));
    EXPECT_GT(pages, 0);

    // A copy of a filled row: the listing comes up instead, and the log is emptied.
    auto copied = db.exec(test::copyOfFirstShareRow());
    EXPECT_TRUE(copied.ok()) << copied.message().toStdString();
    auto [listingCaption, listingPages] = preview(screen);
    EXPECT_EQ(listingCaption, q("Error Report"));
    EXPECT_EQ(listingPages, 1);
    EXPECT_EQ(count(db, q("SELECT COUNT(*) FROM ERRORLOG WHERE USERID = 'MASTER'")), 0);
    static_cast<QDialog*>(screen)->reject();
  });
  menu->findChild<QAction*>(q("Appendix8BReportAction"))->trigger();
  EXPECT_TRUE(ran);
  EXPECT_TRUE(messages.told.isEmpty()) << messages.told.join(u'\n').toStdString();
  expectTheMenuResponds();
}

TEST_P(Appendix8bScreen, TheERunStoresTheDocumentsAndSaysSo) {
  bool ran = false;
  whenModal(q("TQrFormMenu"), [&](QWidget* dialog) {
    ran = true;
    click(dialog, "BitBtnGenerate");
    EXPECT_TRUE(dialog->isVisible());
    static_cast<QDialog*>(dialog)->reject();
  });
  menu->findChild<QAction*>(q("EAppendix8BAction"))->trigger();
  EXPECT_TRUE(ran);
  EXPECT_TRUE(messages.told.contains(q("Share option Done")))
      << messages.told.join(u'\n').toStdString();
  EXPECT_GT(count(db, q("SELECT COUNT(*) FROM E_IRAS WHERE TYPE = '5'")), 0);
  expectTheMenuResponds();
}

INSTANTIATE_TEST_SUITE_P(Engines, Appendix8bScreen, testing::ValuesIn(ye::test::engines()),
                         ye::test::engineName);

}  // namespace
