#pragma once
// Layout: a report run over its rows becomes pages of positioned items. Every position is in
// millimetres from the paper's top-left corner and every text is already broken into lines
// with their baselines, measured once here; painting (reports/render.h) only draws what the
// layout decided, so the preview, the printer and the PDF show the same lines.

#include "base/result.h"
#include "reports/data_source.h"
#include "reports/report.h"

#include <QDate>
#include <QPointF>
#include <QStringList>
#include <QTime>

#include <functional>
#include <memory>
#include <vector>

namespace ye::reports {

struct TextLine {
  QString text;
  QPointF origin;    // the start of the baseline, mm
  double width = 0;  // mm
};

struct PlacedItem {
  ItemKind kind = ItemKind::Label;
  QString name;
  BandKind band = BandKind::Detail;
  QRectF box;    // mm on the paper
  QString text;  // the whole text, before breaking
  std::vector<TextLine> lines;
  ReportFont font;
  bool strikeOut = false;
  double lineWidth = 0.25;
  double hatchSpacing = 2;

  bool isText() const {
    return kind == ItemKind::Label || kind == ItemKind::Field || kind == ItemKind::Sum ||
           kind == ItemKind::System;
  }
};

struct Page {
  int number = 0;  // from 1
  PageSetup setup;
  std::vector<PlacedItem> items;

  // The first item of that name, or none.
  const PlacedItem* find(QStringView name) const;
  // The texts of every item of that name, in the order placed (top to bottom).
  QStringList texts(QStringView name) const;
};

struct Document {
  QString title;
  std::vector<Page> pages;
};

struct LayoutOptions {
  QDate printDate = QDate::currentDate();
  QTime printTime = QTime::currentTime();
};

// Runs the report over the rows. Fails when the rows fail, when an item names a column the
// rows do not have or a sum the report does not declare, or when the report font is missing.
// Needs a QGuiApplication (offscreen is enough).
Result<Document> layoutReport(const Report& report, const DataSource& rows,
                              const LayoutOptions& options = {});

// A report ready to run: what listings and forms hand to the PDF writer, the preview and the
// command line.
struct ReportRun {
  Report report;
  std::shared_ptr<const DataSource> rows;
  LayoutOptions options;
  // Builds the report again for other paper, for reports whose items follow the page's width;
  // without it the same items are laid out on the other paper.
  std::function<Report(const PageSetup&)> refit = {};
  // Every row makes one page of its own and nothing runs across pages (no sums, groups or page
  // counts): a form. Such a run is shown and printed a page at a time (reports/page_sequence.h)
  // without laying out the whole run first.
  bool pagePerRow = false;

  Result<Document> layout() const { return layoutReport(report, *rows, options); }
  // The same report on other paper (the printer's).
  Result<Document> layout(const PageSetup& page) const;
};

// Each thread keeps the texts it has measured and the row columns it has found from one layout
// to the next (a run lays out one form's page after another). Off, on the calling thread, each
// is worked out anew, every wrapped text laid out the long way: the pages must come out the
// same either way. Either way the calling thread's caches start empty.
void keepLayoutCaches(bool keep);

// Makes the report font available, from the system or the fonts shipped beside the program.
Status ensureReportFont();

}  // namespace ye::reports
