#pragma once
// A report as data: the paper, the bands and the items on them. The layout engine
// (reports/layout.h) runs it over a data source and produces positioned pages; the painter
// (reports/render.h) puts those pages on a PDF or a printer.
//
// All lengths are millimetres and font sizes points. An item's box is measured from the left
// margin and from the top of its band; a fixed-position form is a report with one detail band
// as high as the printable area, so its items sit at the form's own millimetre positions.

#include "base/money.h"
#include "data/database.h"

#include <QDate>
#include <QFont>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QRectF>
#include <QString>
#include <QTime>

#include <functional>
#include <vector>

namespace ye::reports {

// The family every report prints in: metric-compatible with the forms' designed font, and
// embedded into each PDF.
inline constexpr const char* kReportFontFamily = "Liberation Sans";

struct ReportFont {
  QString family = QString::fromLatin1(kReportFontFamily);
  double pointSize = 10;
  bool bold = false;
  bool italic = false;
  bool underline = false;

  // The font as measured and painted: no hinting, so that advances do not depend on the
  // device's resolution.
  QFont toQFont(bool strikeOut = false) const;
  bool operator==(const ReportFont&) const = default;
};

enum class BandKind {
  Title,         // once, at the top of the first page
  PageHeader,    // every page
  ColumnHeader,  // every page, under the page header (and the title)
  GroupHeader,
  Detail,  // once per row
  GroupFooter,
  Summary,    // once, after the last row
  PageFooter  // at the foot of every page
};

enum class ItemKind {
  Label,   // fixed text
  Field,   // a column of the row through a display format
  Sum,     // a running sum of the report (Report::sums), through a display format
  System,  // page number, page count, print date or time
  Line,    // from the box's top-left to its bottom-right (a zero height or width is straight)
  Rect,    // the box's outline
  Hatch    // the box crossed with grey diagonal lines
};

enum class SystemValue {
  PageNumber,
  PageCount,
  PageOfPages,  // the item's text as the pattern, default "Page %1 of %2"
  PrintDate,    // the format, default DD/MM/YYYY
  PrintTime,    // the format, default hh:nn:ss
  PrintDateTime,
  LineNumber  // the detail row being printed, counted from 1
};

// What the layout knows while it places a band: the row (for headers and footers the row that
// opens or closes the group; none in a page band before the first row, nor for the page-count
// items, which are settled after the last page), the page and the sums so far.
class PrintContext {
 public:
  virtual ~PrintContext() = default;
  virtual const data::Row* row() const = 0;
  // The position of a column in row() (there must be one), found once for all the rows of its
  // shape; a column the row does not have throws MissingColumn, as reading it by name does.
  virtual int column(const QString& name) const = 0;
  virtual int page() const = 0;
  // 0 while the page count is not known yet (it is for the page-count items).
  virtual int pages() const = 0;
  virtual int line() const = 0;
  virtual Money sum(QStringView name) const = 0;
  virtual QDate printDate() const = 0;
};

// What a per-item hook may change before the item is placed.
struct ItemState {
  QString text;
  bool visible = true;
  bool strikeOut = false;
};

using ItemHook = std::function<void(const PrintContext&, ItemState&)>;
using BandHook = std::function<bool(const PrintContext&)>;  // false hides the band

struct Item {
  ItemKind kind = ItemKind::Label;
  QString name;    // how tests and hooks find the item; need not be unique
  QRectF box;      // mm from the left margin and the band's top
  QString text;    // Label: the text; System: put before the value, or a pattern with %1
  QString field;   // Field: the column; Sum: the sum's name
  QString format;  // display format (reports/display_format.h)
  SystemValue system = SystemValue::PageNumber;
  ReportFont font;
  Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop;
  bool wrap = false;        // breaks into lines at the box's width
  double lineWidth = 0.25;  // mm, lines and outlines
  double hatchSpacing = 2;  // mm between hatching lines
  ItemHook onPrint;
};

Item labelItem(QString name, QRectF box, QString text);
Item fieldItem(QString name, QRectF box, QString column, QString format = {});
Item sumItem(QString name, QRectF box, QString sumName, QString format = {});
Item systemItem(QString name, QRectF box, SystemValue value, QString format = {});
Item lineItem(QString name, QRectF box);
Item rectItem(QString name, QRectF box);
Item hatchItem(QString name, QRectF box);
// The item in another size (and weight), or aligned to the right of its box.
Item sized(Item item, double points, bool bold = false);
Item rightAligned(Item item);
// The page header of a plain listing: the company and the title in bold on the left
// (`titleWidth` mm wide), the print date and time and "page n of m" on the right edge `right`,
// one `line` mm below the other, in `points`.
std::vector<Item> listingHeaderItems(const QString& company, const QString& title,
                                     double titleWidth, double right, double line, double points);

struct Band {
  double height = 0;  // mm; a band of height 0 without items is absent
  std::vector<Item> items;
  bool canGrow = false;        // grows to hold its wrapped text
  bool newPageBefore = false;  // starts a page (unless the page holds nothing of the body yet)
  bool newPageAfter = false;   // the next band starts a page
  BandHook visible;            // per row; false hides the band

  bool present() const { return height > 0 || !items.empty(); }
};

struct Group {
  QString name;
  QString keyField;  // rows stay in the group while this column's text is the same
  std::function<QString(const data::Row&)> key;  // or a computed key (used when set)
  Band header;
  Band footer;
  bool newPage = false;       // every group after the first starts a page
  bool repeatHeader = false;  // the header is printed again at the top of a continued page
};

// A running sum over the printed detail rows (a hidden detail band adds nothing).
struct Sum {
  enum class Reset { Never, Page, Group };
  QString name;
  QString field;                                 // the column summed, as money
  std::function<Money(const data::Row&)> value;  // or a computed amount (used when set)
  Reset reset = Reset::Never;
  int group = 0;  // Reset::Group: the group (index in Report::groups) whose start resets it
};

struct PageSetup {
  QPageSize::PageSizeId paper = QPageSize::A4;
  QPageLayout::Orientation orientation = QPageLayout::Portrait;
  QMarginsF margins{10, 10, 10, 10};  // mm
  // On a printer the paper is the printer's own A4 or Letter (see reports/ui/report_preview.h).
  bool paperFromPrinter = false;

  // The paper's size as it lies, in mm.
  QSizeF size() const;
  QPageLayout pageLayout() const;
};

struct Report {
  QString name;  // the document's title
  PageSetup page;
  Band title;
  Band pageHeader;
  Band columnHeader;
  Band detail;
  Band summary;
  Band pageFooter;
  bool summaryOnNewPage = false;
  std::vector<Group> groups;  // outermost first
  std::vector<Sum> sums;
};

}  // namespace ye::reports
