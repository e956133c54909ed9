// The report preview window: maximised, captioned, showing every laid-out page.

#include "gui/reports/report_preview.h"
#include "reports/listings.h"
#include "reports/render.h"
#include "support/files.h"

#include <QSpinBox>

#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace ye {
namespace {

// Opens reports in the preview window and checks its page count, caption, state and navigation.
// Both tests put rows made in memory behind a report to form a ReportRun, give it to the preview
// and find the page view among its children. The listing may still be laid out after the window
// appears, so its test waits for the pages, while the form run knows its count at once. The second
// test also prints from the same run while the preview stays open.
TEST(ReportPreview, ShowsTheListingMaximisedWithItsPages) {
  std::vector<std::vector<QVariant>> values;
  for (int i = 1; i <= 120; ++i)
    values.push_back(
        {QStringLiteral("MASTER"), QStringLiteral("Employee No E%1 Sex cannot be blank !").arg(i)});
  reports::ReportRun run{reports::errorListingReport(),
                         std::make_shared<reports::RowsSource>(reports::RowsSource::fromValues(
                             {QStringLiteral("USERID"), QStringLiteral("MSG")}, values)),
                         {}};
  // Laid out directly from the same run, so the expected page count follows the report's layout
  // and need not be a fixed number.
  auto expected = run.layout();
  ASSERT_TRUE(expected.ok()) << expected.message().toStdString();

  ui::ReportPreview preview(run, reports::kErrorListingCaption);
  preview.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
  auto* pages = preview.findChild<ui::PreviewPages*>();
  ASSERT_NE(pages, nullptr);
  EXPECT_TRUE(QTest::qWaitFor([&] { return pages->pageCount() > 0; }));
  EXPECT_EQ(pages->pageCount(), static_cast<int>(expected->pages.size()));
  EXPECT_EQ(preview.windowTitle(), QStringLiteral("Error Report"));
  EXPECT_TRUE(preview.windowState() & Qt::WindowMaximized);
  EXPECT_TRUE(preview.status().ok()) << preview.status().message().toStdString();

  // The close is left to the event loop, which runs inside the wait on the next line.
  QTimer::singleShot(0, &preview, &QWidget::close);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !preview.isVisible(); }));
}

// A form run of many pages: the preview opens on the first page without laying out the others,
// moves by the page number and the keys, and prints a range of pages from the same rows.
TEST(ReportPreview, AFormRunOfManyPagesShowsAtOnceAndPrintsARange) {
  reports::Report form;
  form.name = QStringLiteral("Form");
  form.detail.height = 250;
  // A new page after each detail row makes 5000 rows into 5000 pages.
  form.detail.newPageAfter = true;
  form.detail.items.push_back(
      reports::fieldItem(QStringLiteral("no"), QRectF(10, 10, 60, 8), QStringLiteral("NO")));
  std::vector<std::vector<QVariant>> values;
  for (int i = 1; i <= 5000; ++i) values.push_back({QStringLiteral("FORM %1").arg(i)});
  reports::ReportRun run{form,
                         std::make_shared<reports::RowsSource>(
                             reports::RowsSource::fromValues({QStringLiteral("NO")}, values)),
                         {}};
  // Tells the preview that rows and pages match one to one, so it can give the count and jump to a
  // page without laying out those before it.
  run.pagePerRow = true;

  ui::ReportPreview preview(run, QStringLiteral("IR8A Report"));
  preview.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
  auto* pages = preview.findChild<ui::PreviewPages*>();
  ASSERT_NE(pages, nullptr);
  // Checked without waiting, unlike the listing: the count must be there as soon as the window is.
  EXPECT_EQ(pages->pageCount(), 5000);
  EXPECT_EQ(pages->currentPage(), 0);
  auto* number = preview.findChild<QSpinBox*>(QStringLiteral("PageNumberSpin"));
  // The box counts from 1 and the view from 0, so 4321 shows page index 4320. Page Down then moves
  // to index 4321, which the box gives as 4322, and End leads to 5000.
  number->setValue(4321);
  EXPECT_EQ(pages->currentPage(), 4320);
  QTest::keyClick(pages, Qt::Key_PageDown);
  EXPECT_EQ(number->value(), 4322);
  QTest::keyClick(pages, Qt::Key_End);
  EXPECT_EQ(number->value(), 5000);
  // Paints at once, so an error in drawing the last page is already in the status checked next.
  pages->repaint();
  EXPECT_TRUE(preview.status().ok()) << preview.status().message().toStdString();

  QTemporaryDir dir;
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(dir.filePath(QStringLiteral("range.pdf")));
  // The range counts from 1 and includes both ends: 4998 to 5000 is three pages.
  ASSERT_TRUE(ui::printRun(run, printer, &preview, 4998, 5000).ok());
  const QString text = test::pdfText(test::contentOf(printer.outputFileName()));
  // The extracted text has one form feed per page, so three of them mean that three pages were
  // printed.
  EXPECT_EQ(text.count(u'\f'), 3);
  EXPECT_TRUE(text.contains(QStringLiteral("FORM 4998")) &&
              text.contains(QStringLiteral("FORM 5000")))
      << text.toStdString();
  // The preview still answers.
  number->setValue(1);
  EXPECT_EQ(pages->currentPage(), 0);
}

}  // namespace
}  // namespace ye
