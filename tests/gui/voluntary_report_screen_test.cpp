// The CPF voluntary report's selection: defaults, the preview, an inverted range and Close.

#include "support/test_db.h"  // readable Qt values in failures

#include "base/progress.h"
#include "gui/compute/voluntary_report_screen.h"
#include "gui/widgets/lookup_dialog.h"
#include "gui_support.h"
#include "session/working_set.h"
#include "support/fixtures.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include "gui/reports/report_preview.h"

using namespace ye;
using namespace ye::test;
using data::Engine;

namespace {

// Checks the voluntary report's selection screen on each engine, from its defaults through the
// lookup and the preview to a refused range and Close. The fixture fills the company first and
// builds the screen afterwards, because the constructor works out the employee range from the
// data. Dialogs are handled by callbacks registered before the click that opens them, and what
// they saw is compared once the click has returned.
class VoluntaryScreen : public testing::TestWithParam<Engine> {
 protected:
  void SetUp() override {
    Status filled = loggedInCompany(db, context, QStringLiteral("DEMO PTE LTD"), 3);
    ASSERT_TRUE(filled.ok()) << filled.message().toStdString();
    // The one row of voluntary amounts the fixture writes. With only contributors chosen by
    // default, E002 is the employee who gives the report its single page.
    put(db, "YTDEMPL",
        {{QStringLiteral("EMPCODE"), QStringLiteral("E002")},
         {QStringLiteral("PERIOD"), QStringLiteral("201405")},
         {QStringLiteral("CYCLE"), QStringLiteral("E")},
         {QStringLiteral("NSPRATE"), 12.5},
         {QStringLiteral("NSPDAILY"), -6.25}});
    screen = std::make_unique<ui::VoluntaryReportScreen>(db, context);
    screen->show();
  }

  QLineEdit* edit(const char* name) { return child<QLineEdit>(screen.get(), name); }

  ScratchCompany company{GetParam()};
  data::Database& db = company.db();
  session::YearContext context;
  RecordingMessages messages;
  // Held by pointer so that it can be built once the data is in place. Declared last, it is
  // destroyed first, while the database, context and messages it was used with still exist.
  std::unique_ptr<ui::VoluntaryReportScreen> screen;
};

TEST_P(VoluntaryScreen, PrintOpensTheReportInTheMaximisedPreview) {
  EXPECT_EQ(screen->objectName(), QStringLiteral("TFormVolRpt"));
  EXPECT_EQ(screen->windowTitle(), QStringLiteral("CPF Voluntary Report"));
  // The whole range, the whole year and only the contributors to begin with.
  EXPECT_EQ(edit("FromEmployeeEdit")->text(), QStringLiteral("E001"));
  EXPECT_EQ(edit("ToEmployeeEdit")->text(), QStringLiteral("E003"));
  EXPECT_EQ(child<QComboBox>(screen.get(), "PeriodCombo")->currentText(), QStringLiteral("DETAIL"));
  EXPECT_TRUE(child<QCheckBox>(screen.get(), "ContributorsOnlyCheck")->isChecked());

  // The lookup puts the chosen number in place.
  whenModal(QStringLiteral("EmployeeLookupDialog"), [](QWidget* w) {
    auto* lookup = static_cast<ui::LookupDialog*>(w);
    lookup->setSearchText(QStringLiteral("E002"));
    click(lookup, "OkButton");
  });
  child<QToolButton>(screen.get(), "FromEmployeeLookup")->click();
  EXPECT_EQ(edit("FromEmployeeEdit")->text(), QStringLiteral("E002"));

  int pages = 0;
  QString title;
  bool maximised = false;
  whenModal(QStringLiteral("VoluntaryReportPreview"), [&](QWidget* w) {
    title = w->windowTitle();
    maximised = w->windowState() & Qt::WindowMaximized;
    auto* view = w->findChild<ui::PreviewPages*>();
    // The pages arrive some time after the dialog opens. Without the wait the count could be read
    // as 0; a timeout also leaves 0 and fails the check below.
    if (view && QTest::qWaitFor([&] { return view->pageCount() > 0; })) pages = view->pageCount();
    static_cast<QDialog*>(w)->reject();
  });
  click(screen.get(), "PrintButton");
  EXPECT_EQ(title, QStringLiteral("CPF Voluntary Report"));
  EXPECT_TRUE(maximised);
  EXPECT_EQ(pages, 1);
  EXPECT_TRUE(messages.told.isEmpty()) << messages.told.join(u'\n').toStdString();
  EXPECT_TRUE(screen->isVisible());
}

TEST_P(VoluntaryScreen, TheRangeSpansTheUsersEmployeesOfThePayGroupYearWhateverSelection) {
  // The named selection in force picks E002 alone; E003 was hired after the pay group's last
  // period of the year ended, though within the calendar year.
  auto second = query::Condition::compare(QStringLiteral("EMPLOYEE"), QStringLiteral("EMP_NO"),
                                          query::Op::Eq, QStringLiteral("E002"));
  ASSERT_TRUE(second.ok());
  context.selectionCondition = *second;
  // The pay group's year ends on 25 December 2014. E003, hired on the 28th, falls after that but
  // before 31 December, so the range must end at E002. It must still begin at E001, where the
  // selection in force would have made it E002.
  putPayPeriod(db, QStringLiteral("MTH"), 2014, QStringLiteral("201412"), QDate(2014, 11, 26),
               QDate(2014, 12, 25));
  ASSERT_TRUE(db.exec(QStringLiteral("UPDATE EMPLOYEE SET HIRED_DATE = :D WHERE EMP_NO = 'E003'"),
                      {{QStringLiteral("D"), QDate(2014, 12, 28)}})
                  .ok());
  // A new screen is needed because the one from SetUp took its defaults before these changes. It
  // is not shown, so the range must already be set by the constructor.
  ui::VoluntaryReportScreen fresh(db, context);
  EXPECT_EQ(child<QLineEdit>(&fresh, "FromEmployeeEdit")->text(), QStringLiteral("E001"));
  EXPECT_EQ(child<QLineEdit>(&fresh, "ToEmployeeEdit")->text(), QStringLiteral("E002"));
  EXPECT_TRUE(messages.told.isEmpty()) << messages.told.join(u'\n').toStdString();
}

TEST_P(VoluntaryScreen, AnInvertedRangeIsRefusedAndTheFirstEmployeeTakesTheFocus) {
  edit("FromEmployeeEdit")->setText(QStringLiteral("E003"));
  edit("ToEmployeeEdit")->setText(QStringLiteral("E001"));
  // The focus starts on another control, so finding it on the first employee proves that the
  // refusal moved it.
  child<QComboBox>(screen.get(), "PeriodCombo")->setFocus();
  // A preview must not come up; should one, it is closed so that the test ends.
  bool previewed = false;
  QTimer guard;
  QObject::connect(&guard, &QTimer::timeout, [&] {
    // A modal dialog runs its own event loop and would hold up the click below. Timers still fire
    // in that loop, so this check every 20 ms can close the dialog and let the click return.
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal->objectName() == QLatin1String("VoluntaryReportPreview")) {
      previewed = true;
      static_cast<QDialog*>(modal)->reject();
    }
  });
  guard.start(20);
  click(screen.get(), "PrintButton");
  guard.stop();
  EXPECT_FALSE(previewed);
  EXPECT_EQ(messages.told, QStringList{QStringLiteral("Invalid Employee code Range !")});
  // Asked of the screen and not of the application, so the answer does not depend on the window
  // being the active one.
  EXPECT_EQ(screen->focusWidget(), edit("FromEmployeeEdit"));
  EXPECT_TRUE(screen->isVisible());
}

TEST_P(VoluntaryScreen, CloseLeavesWithoutAReport) {
  click(screen.get(), "CloseButton");
  EXPECT_FALSE(screen->isVisible());
  EXPECT_EQ(screen->result(), QDialog::Rejected);
  EXPECT_TRUE(messages.told.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Engines, VoluntaryScreen, testing::ValuesIn(ye::test::engines()),
                         ye::test::engineName);

}  // namespace
