// The error listing on the printer's paper: laid out again for Letter, its lines stay on the
// paper, and the document written to memory is the size of that paper.

#include "reports/listings.h"
#include "reports/render.h"
#include "support/test_db.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ye::reports {
namespace {

// Stores one long and one short message, builds the error listing once, then lays that same run
// out on A4 and on Letter. Each layout is checked in memory first: one page, with boxes and text
// lines inside the right margin. Its PDF bytes then go to a temporary file, where the external
// pdfinfo tool reports the page count and size, so the test needs that program on the path.
TEST(ErrorListing, FollowsThePaperItIsLaidOutOn) {
  test::ScratchCompany company(data::Engine::Sqlite);
  const QString longMessage = QStringLiteral(
      "Employee No E001 Address of the employee is incomplete, the block, the "
      "street and the postal code must all be given before the return can be "
      "written; correct the employee record and run the checks again please");
  for (const QString& msg : {longMessage, QStringLiteral("Employee No E002 Sex cannot be blank !")})
    ASSERT_TRUE(company->exec(
        QStringLiteral("INSERT INTO ERRORLOG (USERID, MSG) "
                       "VALUES (:USERID, :MSG)"),
        {{QStringLiteral("USERID"), QStringLiteral("MASTER")}, {QStringLiteral("MSG"), msg}}))
        << "fixture";
  session::YearContext context;
  context.user = QStringLiteral("MASTER");
  context.printDate = QDate(2015, 2, 27);
  const ReportRun run = errorListing(company.db(), context);

  struct Case {
    QPageSize::PageSizeId paper;
    // Points, width first, so both sheets lie on their long side: Letter is 11 x 72 = 792 by 8.5 x
    // 72 = 612, and A4's 297 mm / 25.4 x 72 = 841.9 appears as 842.
    const char* pdfSize;
  };
  for (const Case& c :
       {Case{QPageSize::A4, "842 x 595 pts"}, Case{QPageSize::Letter, "792 x 612 pts"}}) {
    SCOPED_TRACE(QPageSize::name(c.paper).toStdString());
    // A copy, so changing the paper leaves the run's own page setup as it was for the next case.
    PageSetup page = run.report.page;
    page.paper = c.paper;
    auto doc = run.layout(page);
    ASSERT_TRUE(doc.ok()) << doc.message().toStdString();
    ASSERT_EQ(doc->pages.size(), 1u);
    const double rightEdge = page.size().width() - page.margins.right();
    int messageLines = 0;
    for (const PlacedItem& item : doc->pages[0].items) {
      EXPECT_LE(item.box.right(), rightEdge + 0.01) << item.name.toStdString();
      // Text can be wider than the box that holds it, so each line's own extent is checked too.
      for (const TextLine& line : item.lines)
        EXPECT_LE(line.origin.x() + line.width, rightEdge + 0.01) << item.name.toStdString();
      if (item.name == QStringLiteral("message")) messageLines += int(item.lines.size());
    }
    // Two unwrapped messages would give only 2 lines.
    EXPECT_GE(messageLines, 3);  // the long message wraps, the short one does not
    ASSERT_NE(doc->pages[0].find(QStringLiteral("date")), nullptr);
    EXPECT_EQ(doc->pages[0].find(QStringLiteral("date"))->text, QStringLiteral("27/02/2015"));

    // Written to memory and read back by another PDF reader: one page of that paper.
    auto bytes = pdfBytes(*doc);
    ASSERT_TRUE(bytes.ok()) << bytes.message().toStdString();
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("listing.pdf")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(*bytes);
    // Closing flushes the buffered bytes; pdfinfo could otherwise read a truncated file.
    file.close();
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {file.fileName()});
    ASSERT_TRUE(info.waitForFinished(60000));
    const QString out = QString::fromUtf8(info.readAllStandardOutput());
    // The newline after the 1 keeps counts such as 10 from matching.
    EXPECT_TRUE(out.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))))
        << out.toStdString();
    EXPECT_TRUE(out.contains(QString::fromLatin1(c.pdfSize))) << out.toStdString();
  }
}

}  // namespace
}  // namespace ye::reports
