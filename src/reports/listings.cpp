/*
 * Builds two message listings and pairs each with the query that feeds it. A report builder places
 * a page header and one growing message band by the printable width; the matching run function
 * adds the rows, the print date of the year context and, for the error listing, a way to rebuild
 * the items for other paper. The column given to the message band must be one the query selects:
 * MSG for one listing, MEMO for the other.
 */
#include "reports/listings.h"

namespace ye::reports {

namespace {

constexpr double kLineHeight = 5;  // mm, one 10-point line with a little air

// A line of text that wraps within the page's width and lets its band grow.
Item messageLine(const QString& name, const QString& column, double width) {
  Item item = fieldItem(name, QRectF(0, 0, width, kLineHeight), column);
  item.wrap = true;
  return item;
}

// A long message needs both settings: the item wraps within the width, and the band may grow past
// kLineHeight to hold the extra lines.
Band messageBand(const QString& name, const QString& column, double width) {
  Band band;
  band.height = kLineHeight;
  band.canGrow = true;
  band.items.push_back(messageLine(name, column, width));
  return band;
}

// Reads the page as it stands, so the paper and orientation have to be set before the call.
double printableWidth(const PageSetup& page) {
  return page.size().width() - page.margins.left() - page.margins.right();
}

// The print time keeps the default of LayoutOptions, the current time.
LayoutOptions optionsOf(const session::YearContext& context) {
  LayoutOptions options;
  options.printDate = context.printDate;
  return options;
}

}  // namespace

Report errorListingReport(QPageSize::PageSizeId paper, const QString& heading) {
  Report r;
  r.name = heading;
  r.page.paper = paper;
  r.page.orientation = QPageLayout::Landscape;
  r.page.paperFromPrinter = true;
  const double width = printableWidth(r.page);

  Item title = labelItem(QStringLiteral("title"), QRectF(0, 0, 150, 8), r.name);
  title.font.pointSize = 12;
  title.font.underline = true;
  // Placed back from the right edge so that it follows the paper: the label ends at width - 38 and
  // the date runs from width - 37 to the edge.
  Item dateLabel = labelItem(QStringLiteral("dateLabel"), QRectF(width - 50, 1, 12, 6),
                             QStringLiteral("Date :"));
  Item date = systemItem(QStringLiteral("date"), QRectF(width - 37, 1, 37, 6),
                         SystemValue::PrintDate, QStringLiteral("DD/MM/YYYY"));
  r.pageHeader.height = 14;
  r.pageHeader.items = {title, dateLabel, date};

  r.detail = messageBand(QStringLiteral("message"), QStringLiteral("MSG"), width);
  return r;
}

ReportRun errorListing(const data::Database& db, const session::YearContext& context) {
  // ID follows the order in which the run logged its messages.
  auto rows = std::make_shared<QuerySource>(
      db, QStringLiteral("SELECT USERID, MSG FROM ERRORLOG WHERE USERID = :USERID ORDER BY ID"),
      data::Params{{QStringLiteral("USERID"), context.user}});
  // The rebuild takes only the paper from the page it is given; the orientation is landscape again
  // and the title is the default one.
  return ReportRun{errorListingReport(), std::move(rows), optionsOf(context),
                   [](const PageSetup& page) { return errorListingReport(page.paper); }};
}

Report errorCheckingReport() {
  Report r;
  r.name = QStringLiteral("ERROR CHECKING REPORT");
  const double width = printableWidth(r.page);

  Item title = labelItem(QStringLiteral("title"), QRectF(0, 0, 110, 8), r.name);
  title.font.pointSize = 12;
  title.font.bold = true;
  Item dateLabel = labelItem(QStringLiteral("dateLabel"), QRectF(width - 70, 1, 12, 6),
                             QStringLiteral("Date :"));
  Item date = systemItem(QStringLiteral("date"), QRectF(width - 57, 1, 25, 6),
                         SystemValue::PrintDate, QStringLiteral("DD/MM/YYYY"));
  Item timeLabel = labelItem(QStringLiteral("timeLabel"), QRectF(width - 30, 1, 12, 6),
                             QStringLiteral("Time :"));
  Item time = systemItem(QStringLiteral("time"), QRectF(width - 17, 1, 17, 6),
                         SystemValue::PrintTime, QStringLiteral("hh:nn:ss"));
  r.pageHeader.height = 14;
  r.pageHeader.items = {title, dateLabel, date, timeLabel, time};

  r.detail = messageBand(QStringLiteral("message"), QStringLiteral("MEMO"), width);
  return r;
}

ReportRun errorChecking(const data::Database& db, const session::YearContext& context) {
  auto rows = std::make_shared<QuerySource>(
      db, QStringLiteral("SELECT EMPCODE, MEMO FROM MEMO ORDER BY EMPCODE"));
  // Without a refit, other paper gets the same items at the widths of the default page.
  return ReportRun{errorCheckingReport(), std::move(rows), optionsOf(context)};
}

}  // namespace ye::reports
