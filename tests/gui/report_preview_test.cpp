// The report preview window: maximised, captioned, showing every laid-out page.

#include "gui/reports/report_preview.h"
#include "reports/listings.h"

#include <QPrintPreviewWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace ye {
namespace {

TEST(ReportPreview, ShowsTheListingMaximisedWithItsPages) {
  std::vector<std::vector<QVariant>> values;
  for (int i = 1; i <= 120; ++i)
    values.push_back(
        {QStringLiteral("MASTER"), QStringLiteral("Employee No E%1 Sex cannot be blank !").arg(i)});
  reports::ReportRun run{reports::errorListingReport(),
                         std::make_shared<reports::RowsSource>(reports::RowsSource::fromValues(
                             {QStringLiteral("USERID"), QStringLiteral("MSG")}, values)),
                         {}};
  auto expected = run.layout();
  ASSERT_TRUE(expected.ok()) << expected.message().toStdString();

  ui::ReportPreview preview(run, reports::kErrorListingCaption);
  preview.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
  auto* pages = preview.findChild<QPrintPreviewWidget*>();
  ASSERT_NE(pages, nullptr);
  EXPECT_TRUE(QTest::qWaitFor([&] { return pages->pageCount() > 0; }));
  EXPECT_EQ(pages->pageCount(), static_cast<int>(expected->pages.size()));
  EXPECT_EQ(preview.windowTitle(), QStringLiteral("Error Report"));
  EXPECT_TRUE(preview.windowState() & Qt::WindowMaximized);
  EXPECT_TRUE(preview.status().ok()) << preview.status().message().toStdString();

  QTimer::singleShot(0, &preview, &QWidget::close);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !preview.isVisible(); }));
}

}  // namespace
}  // namespace ye
