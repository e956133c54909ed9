// The CPF excess/short run of the menu: the listing in the maximised preview, and a failed
// computation told without one.

#include "support/test_db.h"  // readable Qt values in failures

#include "base/progress.h"
#include "gui/compute/cpf_variance_screen.h"
#include "gui_support.h"
#include "session/working_set.h"
#include "support/fixtures.h"

#include <QTest>
#include "gui/reports/report_preview.h"

using namespace ye;
using namespace ye::test;
using data::Engine;

namespace {

// Runs the CPF variance listing against a scratch company on each engine. The fixture logs the
// company in and adds one year-to-date row; each test then calls the run directly and watches from
// a timer for the modal preview, since the call holds the test until that window closes.
class CpfVarianceRun : public testing::TestWithParam<Engine> {
 protected:
  void SetUp() override {
    Status filled = loggedInCompany(db, context, QStringLiteral("DEMO PTE LTD"), 3);
    ASSERT_TRUE(filled.ok()) << filled.message().toStdString();
    put(db, "YTDEMPL",
        {{QStringLiteral("EMPCODE"), QStringLiteral("E002")},
         {QStringLiteral("PERIOD"), QStringLiteral("201412")},
         {QStringLiteral("CYCLE"), QStringLiteral("E")},
         {QStringLiteral("CPFOWWAGE"), 60000.0},
         {QStringLiteral("CPFAWWAGE"), 30000.0},
         {QStringLiteral("ACTUAL_AW_PAID"), 30000.0}});
  }

  // Declared ahead of db, which refers into it: members are built in this order and destroyed in
  // reverse.
  ScratchCompany company{GetParam()};
  data::Database& db = company.db();
  session::YearContext context;
  RecordingMessages messages;
  QWidget parent;
};

TEST_P(CpfVarianceRun, OpensTheListingInTheMaximisedPreview) {
  int pages = 0;
  QString title;
  bool maximised = false;
  // Armed before the run, because the handler can only fire from the event loop the preview opens.
  whenModal(QStringLiteral("CpfVariancePreview"), [&](QWidget* w) {
    title = w->windowTitle();
    maximised = w->windowState() & Qt::WindowMaximized;
    auto* view = w->findChild<ui::PreviewPages*>();
    // Pages may not be there yet when the window comes up; if none arrive in time, pages stays 0
    // and the count below fails.
    if (view && QTest::qWaitFor([&] { return view->pageCount() > 0; })) pages = view->pageCount();
    static_cast<QDialog*>(w)->reject();
  });
  ui::printCpfVariance(&parent, db, context);
  EXPECT_EQ(title, QStringLiteral("CPF Variance Report"));
  EXPECT_TRUE(maximised);
  EXPECT_EQ(pages, 1);
  EXPECT_TRUE(messages.told.isEmpty()) << messages.told.join(u'\n').toStdString();
}

TEST_P(CpfVarianceRun, AFailedComputationIsToldAndNothingIsPreviewed) {
  ASSERT_TRUE(db.execDdl(QStringLiteral("DROP TABLE ytdempl")).ok());
  bool previewed = false;
  // whenModal would fail the test when no window comes, which is the expected outcome here. This
  // timer only notes a preview and closes it, so that a wrong one cannot hang the run.
  QTimer guard;
  QObject::connect(&guard, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal->objectName() == QLatin1String("CpfVariancePreview")) {
      previewed = true;
      static_cast<QDialog*>(modal)->reject();
    }
  });
  guard.start(20);
  ui::printCpfVariance(&parent, db, context);
  guard.stop();
  EXPECT_FALSE(previewed);
  // Must stop the test on a mismatch, as front() needs a non-empty list.
  ASSERT_EQ(messages.told.size(), 1);
  EXPECT_TRUE(messages.told.front().contains(QStringLiteral("ytdempl"), Qt::CaseInsensitive))
      << messages.told.front().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, CpfVarianceRun, testing::ValuesIn(ye::test::engines()),
                         ye::test::engineName);

}  // namespace
