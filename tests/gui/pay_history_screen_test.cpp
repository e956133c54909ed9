// The pay history parameters from the menu: its defaults, the preview of the lines worked out on
// a worker, the menu answering afterwards, and the refused choices that show no report.

#include "support/test_db.h"  // readable Qt values in failures

#include "gui/reports/pay_history_screen.h"
#include "gui/shell/main_menu.h"
#include "gui_support.h"
#include "support/fixtures.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include "gui/reports/report_preview.h"

using namespace ye;
using namespace ye::test;
using data::Engine;

namespace {

// Drives the pay history parameters on each engine against a scratch company of three employees,
// where E002 alone has pay rows. The tests open the screen from the menu or build it directly,
// work its controls and compare the messages, the preview or the stored rows with what is
// expected. Each modal dialog is handled by a callback registered before the click or trigger that
// opens it. Callbacks only collect values in locals, or work the dialog until it closes; most of
// the checks follow once the menu action has returned.
class PayHistoryScreenTest : public testing::TestWithParam<Engine> {
 protected:
  void SetUp() override {
    Status filled = loggedInCompany(db, context, QStringLiteral("DEMO PTE LTD"), 3);
    ASSERT_TRUE(filled.ok()) << filled.message().toStdString();
    // The gap from 201403 to 201407 is deliberate ground for the span without pay in the refused
    // choices; a row added inside it would turn that refusal into a preview.
    for (const char* period : {"201401", "201402", "201408"})
      put(db, "P_HTRX",
          {{"EMPCODE", "E002"},
           {"PERIOD", QString::fromLatin1(period)},
           {"CYCLE", "E"},
           {"BASIC", 2500.0},
           {"NETT_WAGE", 2000.0}});
  }

  // The company is declared before db because members are initialised in this order and db is a
  // reference into it.
  ScratchCompany company{GetParam()};
  data::Database& db = company.db();
  session::YearContext context;
  RecordingMessages messages;
};

TEST_P(PayHistoryScreenTest, OpensFromTheMenuPreviewsTheReportAndTheMenuStillAnswers) {
  ui::MainMenu menu(db, context);
  menu.prepare();
  menu.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
  messages.told.clear();

  QAction* entry = menu.entry(QStringLiteral("PayHistoryReportAction"));
  ASSERT_NE(entry, nullptr);
  ASSERT_TRUE(entry->isEnabled());
  QStringList defaults;
  int pages = 0;
  QString previewTitle;
  bool screenStayed = false;
  whenModal(QStringLiteral("TQRprnForm"), [&](QWidget* screen) {
    defaults << screen->windowTitle() << child<QComboBox>(screen, "FromPeriodCombo")->currentText()
             << child<QComboBox>(screen, "ToPeriodCombo")->currentText()
             << child<QLineEdit>(screen, "FromEmployeeEdit")->text()
             << child<QLineEdit>(screen, "ToEmployeeEdit")->text()
             << child<QComboBox>(screen, "PrintFormatCombo")->currentText();
    child<QComboBox>(screen, "PrintFormatCombo")
        ->setCurrentText(QStringLiteral("Landscape Format"));
    whenModal(QStringLiteral("PayHistoryPreview"), [&](QWidget* preview) {
      previewTitle = preview->windowTitle();
      auto* view = preview->findChild<ui::PreviewPages*>();
      // The lines are worked out on a worker, so the pages are not there when the dialog opens.
      // The wait keeps events running until the first page arrives; if it times out, pages stays 0
      // and the later check for 1 fails.
      if (view && QTest::qWaitFor([&] { return view->pageCount() > 0; })) pages = view->pageCount();
      static_cast<QDialog*>(preview)->reject();
    });
    click(screen, "ProcessButton");
    // Read before Exit is clicked, so it tells whether the screen outlived its preview.
    screenStayed = screen->isVisible();
    click(screen, "ExitButton");
  });
  entry->trigger();

  // The values come in the order the callback gathered them. The last period offered is 201412
  // although the last pay row is of 201408, so the default span is the year and not the paid
  // periods.
  EXPECT_EQ(defaults, (QStringList{"Reports  Parameter", "201401", "201412", "E001", "E003",
                                   "Portrait Format"}));
  EXPECT_EQ(previewTitle, QStringLiteral("Pay History Report"));
  EXPECT_EQ(pages, 1);  // only E002 was paid
  EXPECT_TRUE(screenStayed);
  EXPECT_TRUE(messages.told.isEmpty()) << messages.told.join(u'\n').toStdString();

  // The menu answers the next click with the screen it opens.
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  bool again = false;
  whenModal(QStringLiteral("TQRprnForm"), [&](QWidget* w) {
    again = true;
    static_cast<QDialog*>(w)->reject();
  });
  entry->trigger();
  EXPECT_TRUE(again);
}

TEST_P(PayHistoryScreenTest, RefusedChoicesSayWhyAndShowNoReport) {
  struct Case {
    const char *fromPeriod, *toPeriod, *fromEmp, *toEmp;
    QString told;
  };
  // Each row breaks one rule. 201301 to 201401 counts 13 months with both ends, one too many,
  // while the 12 months of 201401 to 201412 are allowed and fail here on E003 coming before E001.
  // 201406 to 201405 runs backwards, and 201403 to 201407 lies between the paid periods 201402 and
  // 201408.
  const Case cases[] = {
      {"201301", "201401", "E001", "E003",
       QStringLiteral("Sorry,Period Selected cannot greater than 12 month !")},
      {"201401", "201412", "E003", "E001", QStringLiteral("Invalid Employee code Range !")},
      {"201406", "201405", "E001", "E003", QStringLiteral("Invalid Period Range ! ")},
      // A span without pay says so instead of an empty report.
      {"201403", "201407", "E001", "E003",
       QStringLiteral("There is no pay history of the employees chosen from 201403 to 201407.")},
  };
  // One screen takes all the cases in turn, so a refusal must also leave it ready for the next
  // choice.
  ui::PayHistoryScreen screen(db, context);
  screen.show();
  for (const Case& c : cases) {
    messages.told.clear();
    child<QComboBox>(&screen, "FromPeriodCombo")->setCurrentText(QString::fromLatin1(c.fromPeriod));
    child<QComboBox>(&screen, "ToPeriodCombo")->setCurrentText(QString::fromLatin1(c.toPeriod));
    child<QLineEdit>(&screen, "FromEmployeeEdit")->setText(QString::fromLatin1(c.fromEmp));
    child<QLineEdit>(&screen, "ToEmployeeEdit")->setText(QString::fromLatin1(c.toEmp));
    click(&screen, "ProcessButton");
    // The whole list is compared, so a second message after the first refusal fails too.
    EXPECT_EQ(messages.told, QStringList{c.told}) << c.fromPeriod;
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(screen.isVisible());
  }
}

TEST_P(PayHistoryScreenTest, EPayHistoryStoresTheDocumentsAndTheMenuStillAnswers) {
  ui::MainMenu menu(db, context);
  menu.prepare();
  menu.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
  messages.told.clear();

  QAction* entry = menu.entry(QStringLiteral("EPayHistoryAction"));
  ASSERT_NE(entry, nullptr);
  ASSERT_TRUE(entry->isEnabled());
  // Starts as true so that a callback that did not run fails the check below.
  bool processShown = true;
  whenModal(QStringLiteral("TQRprnForm"), [&](QWidget* screen) {
    processShown = child<QPushButton>(screen, "ProcessButton")->isVisible();
    click(screen, "GenerateButton");
    // A second run replaces the documents.
    click(screen, "GenerateButton");
    click(screen, "ExitButton");
  });
  entry->trigger();

  EXPECT_FALSE(processShown);
  EXPECT_EQ(messages.told, (QStringList{QStringLiteral("Done"), QStringLiteral("Done")}));
  // E002 alone was paid: one document, of the pay history.
  EXPECT_EQ(count(db, QStringLiteral("SELECT COUNT(*) FROM E_IRAS WHERE TYPE = '4' AND EMPNO = "
                                     "'E002'")),
            1);
  // Counted without a filter as well, so that a document for E001 or E003, or one of another type,
  // would show up.
  EXPECT_EQ(count(db, QStringLiteral("SELECT COUNT(*) FROM E_IRAS")), 1);

  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  bool opened = false;
  whenModal(QStringLiteral("TQRprnForm"), [&](QWidget* screen) {
    opened = true;
    static_cast<QDialog*>(screen)->reject();
  });
  menu.entry(QStringLiteral("PayHistoryReportAction"))->trigger();
  EXPECT_TRUE(opened);
}

INSTANTIATE_TEST_SUITE_P(Engines, PayHistoryScreenTest, testing::ValuesIn(engines()), engineName);

}  // namespace
