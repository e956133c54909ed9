/*
 * Turns a report definition and a stream of rows into pages of positioned items, measured in
 * millimetres. A Layouter checks the definition, then handles the rows one by one: groups whose
 * key changed are closed and reopened, and the detail band is placed. After the last row come the
 * remaining group footers and the summary. Bands go through placeBand, which resolves and measures
 * their texts and starts new pages; it shares the vertical position, the sums and the current row
 * with its callers, so the order of the calls decides what is printed. Items that show the page
 * count are filled in by a final pass.
 */
#include "reports/layout.h"

#include "reports/display_format.h"

#include <QCoreApplication>
#include <QDir>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QMutex>
#include <QTextLayout>

#include <algorithm>
#include <optional>

namespace ye::reports {

namespace {

// Text is measured at this resolution whatever it is painted on.
constexpr double kMeasureDpi = 1200;
constexpr double kMmPerInch = 25.4;
// Slack for adding up band heights in floating point, so that a band ending exactly at the bottom
// limit still fits.
constexpr double kEpsilon = 0.001;  // mm

double toMm(double px) { return px * kMmPerInch / kMeasureDpi; }
double toPx(double mm) { return mm * kMeasureDpi / kMmPerInch; }

// The image exists only to carry a resolution: 1200 / 0.0254 rounds to 47244 dots per metre. Each
// thread gets its own, so layouts on different threads do not share a paint device.
const QPaintDevice* measureDevice() {
  thread_local const QImage device = [] {
    QImage image(1, 1, QImage::Format_ARGB32);
    const int dotsPerMetre = qRound(kMeasureDpi / (kMmPerInch / 1000));
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    return image;
  }();
  return &device;
}

// Lines of a text with origins relative to the top-left of its box.
struct Measured {
  std::vector<TextLine> lines;
  double height = 0;
};

// Splits the text into lines and aligns them inside the box; the origins returned are baselines,
// hence the ascent in y. An empty text still gives one empty line, so the height is never less
// than that of one line.
Measured measure(const QString& text, const ReportFont& style, QSizeF box, Qt::Alignment align,
                 bool wrap) {
  const QFont font = style.toQFont();
  const QFontMetricsF metrics(font, measureDevice());
  QStringList lines;
  for (const QString& paragraph : QString(text).remove(QLatin1Char('\r')).split(u'\n')) {
    // Without wrapping a paragraph stays one line however wide it is. Empty paragraphs skip the
    // text layout and are kept as blank lines.
    if (!wrap || paragraph.isEmpty()) {
      lines << paragraph;
      continue;
    }
    QTextLayout layout(paragraph, font, measureDevice());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(toPx(box.width()));
      lines << paragraph.mid(line.textStart(), line.textLength());
    }
    layout.endLayout();
  }

  Measured out;
  const double ascent = toMm(metrics.ascent());
  const double spacing = toMm(metrics.lineSpacing());
  out.height = spacing * static_cast<double>(lines.size() - 1) + toMm(metrics.height());
  // Text taller than its box starts at the top and runs out below, whatever the vertical
  // alignment. With a box of 10 mm and text of 4 mm, bottom alignment gives a top of 6 and
  // centring gives 3; with text of 12 mm both give 0.
  const double room = std::max(box.height(), out.height);
  double top = 0;
  if (align & Qt::AlignBottom)
    top = room - out.height;
  else if (align & Qt::AlignVCenter)
    top = (room - out.height) / 2;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    // A wrapped line can end in the space it was broken at. Trailing spaces are removed before the
    // width is taken, or right-aligned and centred lines would sit too far left.
    QString line = lines[i];
    while (!line.isEmpty() && line.back().isSpace()) line.chop(1);
    const double width = toMm(metrics.horizontalAdvance(line));
    double x = 0;
    if (align & Qt::AlignRight)
      x = box.width() - width;
    else if (align & Qt::AlignHCenter)
      x = (box.width() - width) / 2;
    out.lines.push_back({line, QPointF(x, top + ascent + spacing * static_cast<double>(i)), width});
  }
  return out;
}

bool isText(ItemKind kind) {
  return kind == ItemKind::Label || kind == ItemKind::Field || kind == ItemKind::Sum ||
         kind == ItemKind::System;
}

// These values need the total number of pages, so such items are placed empty first and filled in
// by resolveDeferred.
bool isDeferred(const Item& item) {
  return item.kind == ItemKind::System &&
         (item.system == SystemValue::PageCount || item.system == SystemValue::PageOfPages);
}

// An item with what its hook made of it, measured when it is text.
struct Resolved {
  const Item* item;
  ItemState state;
  Measured measured;
};

// Holds the state of a single layout and serves as the context that print hooks and visibility
// conditions read. It keeps references to the report and the options, which must outlive it, and
// run moves the document out, so an instance is good for one run.
class Layouter final : public PrintContext {
 public:
  Layouter(const Report& report, const LayoutOptions& options)
      : m_report(report), m_options(options), m_sums(report.sums.size()) {
    m_doc.title = report.name;
  }

  const data::Row* row() const override { return m_row; }
  int page() const override { return m_pageNo; }
  int pages() const override { return m_pageCount; }
  int line() const override { return m_line; }
  QDate printDate() const override { return m_options.printDate; }
  // An undeclared name gives a default Money here; for Sum items checkDefinition has already
  // refused such names.
  Money sum(QStringView name) const override {
    const int i = sumIndex(name);
    return i < 0 ? Money() : m_sums[static_cast<size_t>(i)];
  }

  Result<Document> run(const DataSource& rows) {
    if (Status s = checkDefinition(); !s) return s.error();
    const Status read = rows.forEach([this](const data::Row& row) { return onRow(row); });
    if (!read) return read.error();
    if (m_error) return *m_error;
    finish();
    resolveDeferred();
    return std::move(m_doc);
  }

 private:
  // Where a deferred item was placed, by page and position in that page's items. Indexes are kept
  // rather than pointers because both vectors still grow.
  struct Pending {
    size_t page;
    size_t index;
    const Item* item;
  };

  // Names match without regard to case, and the first of several equal names wins.
  int sumIndex(QStringView name) const {
    for (size_t i = 0; i < m_report.sums.size(); ++i)
      if (m_report.sums[i].name.compare(name, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
    return -1;
  }

  template <class F>
  void forEachBand(F f) const {
    for (const Band* b : {&m_report.title, &m_report.pageHeader, &m_report.columnHeader,
                          &m_report.detail, &m_report.summary, &m_report.pageFooter})
      f(*b);
    for (const Group& g : m_report.groups) {
      f(g.header);
      f(g.footer);
    }
  }

  Error problem(const QString& what) const {
    return fail(QStringLiteral("The report %1 %2").arg(m_report.name, what));
  }

  // Checks what can be known before any row is read. The application and font checks come first
  // because measuring text depends on both.
  Status checkDefinition() const {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
      return fail(QStringLiteral("Reports are laid out inside a QGuiApplication."));
    if (Status s = ensureReportFont(); !s) return s;
    std::optional<Error> error;
    forEachBand([&](const Band& band) {
      for (const Item& item : band.items)
        if (item.kind == ItemKind::Sum && sumIndex(item.field) < 0 && !error)
          error = problem(
              QStringLiteral("prints the sum %1, which it does not declare.").arg(item.field));
    });
    if (error) return *error;
    for (const Sum& s : m_report.sums) {
      if (s.field.isEmpty() && !s.value)
        return problem(QStringLiteral("declares the sum %1 without a column.").arg(s.name));
      if (s.reset == Sum::Reset::Group &&
          (s.group < 0 || s.group >= static_cast<int>(m_report.groups.size())))
        return problem(
            QStringLiteral("resets the sum %1 on a group it does not have.").arg(s.name));
    }
    for (const Group& g : m_report.groups)
      if (g.keyField.isEmpty() && !g.key)
        return problem(QStringLiteral("has the group %1 without a key.").arg(g.name));
    return {};
  }

  // The columns the report prints, checked against the first row.
  std::optional<Error> checkColumns(const data::Row& row) const {
    QStringList columns;
    forEachBand([&](const Band& band) {
      for (const Item& item : band.items)
        if (item.kind == ItemKind::Field) columns << item.field;
    });
    for (const Group& g : m_report.groups)
      if (!g.key) columns << g.keyField;
    for (const Sum& s : m_report.sums)
      if (!s.value) columns << s.field;
    for (const QString& c : columns)
      if (!row.has(c))
        return problem(QStringLiteral("prints the column %1, which its rows do not have.").arg(c));
    return std::nullopt;
  }

  QString keyOf(const Group& g, const data::Row& row) const {
    return g.key ? g.key(row) : row.text(g.keyField);
  }

  // Takes one row: group changes first, then the detail band. Returning false stops the reading,
  // with the reason left in m_error for run.
  bool onRow(const data::Row& row) {
    if (!m_lastRow) {
      // Done on the first row only, so a report without rows never has its columns checked.
      m_error = checkColumns(row);
      if (m_error) return false;
    }
    std::vector<QString> keys;
    for (const Group& g : m_report.groups) keys.push_back(keyOf(g, row));
    if (!m_lastRow) {
      m_row = &row;
      openGroups(0, row);
    } else {
      // The outermost changed key decides, and every group inside it restarts too. With keys (A,
      // 1) followed by (A, 2) only level 1 closes and opens; with (A, 1) followed by (B, 1) both
      // levels do, although the inner key is equal.
      size_t changed = 0;
      while (changed < keys.size() && keys[changed] == m_keys[changed]) ++changed;
      if (changed < keys.size()) {
        // Footers print the group that has ended, so they must see its last row and run before the
        // new row is added to the sums.
        m_row = &*m_lastRow;
        closeGroups(changed);
        m_row = &row;
        openGroups(changed, row);
      }
    }
    m_row = &row;
    m_keys = std::move(keys);

    std::vector<Money> amounts;
    for (const Sum& s : m_report.sums)
      amounts.push_back(s.value ? s.value(row) : row.money(s.field));
    placeBand(m_report.detail, BandKind::Detail, true, false, &amounts);

    // The row is copied because the reference is only relied on during this call, while footers
    // and the summary read it later; m_row is moved to the copy for the same reason.
    m_lastRow = row;
    m_row = &*m_lastRow;
    return true;
  }

  void openGroups(size_t from, const data::Row& row) {
    for (size_t level = from; level < m_report.groups.size(); ++level) {
      const Group& g = m_report.groups[level];
      for (size_t i = 0; i < m_report.sums.size(); ++i) {
        const Sum& s = m_report.sums[i];
        // A group sum restarts when its group opens, not when it closes, so the footer still
        // prints the full amount.
        if (s.reset == Sum::Reset::Group && static_cast<size_t>(s.group) == level) m_sums[i] = {};
      }
      if (m_groupRows.size() <= level) m_groupRows.resize(level + 1, row);
      m_groupRows[level] = row;
      // The very first header does not force a new page. The level counts as open only after its
      // header is placed; otherwise a page break caused by this header would print it twice.
      placeBand(g.header, BandKind::GroupHeader, true, g.newPage && m_lastRow.has_value());
      m_openGroups = level + 1;
    }
  }

  // Closes from the innermost level outwards. A level stays open while its footer is placed, so a
  // footer that moves to a new page gets its repeated group header there.
  void closeGroups(size_t downTo) {
    for (size_t level = m_report.groups.size(); level-- > downTo;) {
      placeBand(m_report.groups[level].footer, BandKind::GroupFooter, true);
      m_openGroups = level;
    }
  }

  void finish() {
    // Guarantees at least one page, even when there were no rows.
    ensurePage();
    if (m_lastRow) {
      m_row = &*m_lastRow;
      closeGroups(0);
    }
    placeBand(m_report.summary, BandKind::Summary, true, m_report.summaryOnNewPage);
    finishPage();
  }

  // --- pages ---------------------------------------------------------------------------------

  void ensurePage() {
    if (!m_pageOpen) startPage();
  }

  void startPage() {
    // Set before any band is placed, because placeBand calls ensurePage and would otherwise start
    // pages without end.
    m_pageOpen = true;
    Page page;
    page.number = ++m_pageNo;
    page.setup = m_report.page;
    m_doc.pages.push_back(std::move(page));
    const QSizeF paper = m_report.page.size();
    m_y = m_report.page.margins.top();
    // The body ends where the footer begins. For paper 297 mm high with a bottom margin of 10 and
    // a footer of 8, the limit is 279, which is also where finishPage puts the footer.
    m_bottom = paper.height() - m_report.page.margins.bottom();
    if (m_report.pageFooter.present()) m_bottom -= m_report.pageFooter.height;
    // Page sums restart here, after finishPage has printed the footer of the page before.
    for (size_t i = 0; i < m_report.sums.size(); ++i)
      if (m_report.sums[i].reset == Sum::Reset::Page) m_sums[i] = {};
    m_bodyEmpty = true;
    m_breakPending = false;

    placeBand(m_report.pageHeader, BandKind::PageHeader, false);
    if (m_pageNo == 1) placeBand(m_report.title, BandKind::Title, false);
    placeBand(m_report.columnHeader, BandKind::ColumnHeader, false);
    // Repeated headers show the row that opened their group, not the one being placed, so the
    // current row is put back afterwards.
    const data::Row* current = m_row;
    for (size_t level = 0; level < m_openGroups; ++level) {
      if (!m_report.groups[level].repeatHeader) continue;
      m_row = &m_groupRows[level];
      placeBand(m_report.groups[level].header, BandKind::GroupHeader, false);
    }
    m_row = current;
  }

  void finishPage() {
    if (!m_pageOpen) return;
    const Band& footer = m_report.pageFooter;
    if (footer.present()) {
      m_y = m_report.page.size().height() - m_report.page.margins.bottom() - footer.height;
      placeBand(footer, BandKind::PageFooter, false);
    }
    m_pageOpen = false;
  }

  void newPage() {
    finishPage();
    startPage();
  }

  // --- bands ---------------------------------------------------------------------------------

  QString textOf(const Item& item) const {
    switch (item.kind) {
      case ItemKind::Label:
        return item.text;
      case ItemKind::Field:
        return m_row ? formatValue(m_row->value(item.field), item.format) : QString();
      case ItemKind::Sum:
        return formatMoney(sum(item.field), item.format);
      case ItemKind::System:
        return systemText(item);
      default:
        return {};
    }
  }

  QString systemText(const Item& item) const {
    QString value;
    switch (item.system) {
      case SystemValue::PageNumber:
        value = formatInteger(m_pageNo, item.format);
        break;
      case SystemValue::PageCount:
        value = formatInteger(m_pageCount, item.format);
        break;
      case SystemValue::PageOfPages: {
        const QString pattern = item.text.isEmpty() ? QStringLiteral("Page %1 of %2") : item.text;
        return pattern.arg(m_pageNo).arg(m_pageCount);
      }
      case SystemValue::PrintDate:
        value = formatDate(m_options.printDate, item.format);
        break;
      case SystemValue::PrintTime:
        value = formatTime(m_options.printTime, item.format);
        break;
      case SystemValue::PrintDateTime:
        value = formatDateTime(QDateTime(m_options.printDate, m_options.printTime), item.format);
        break;
      case SystemValue::LineNumber:
        value = formatInteger(m_line, item.format);
        break;
    }
    if (item.text.isEmpty()) return value;
    // A text with %1 is a pattern and any other text is a prefix: for page 3, both "Sheet %1" and
    // "Sheet " give "Sheet 3".
    return item.text.contains(QLatin1String("%1")) ? item.text.arg(value) : item.text + value;
  }

  // The hook runs after the default text is set and before measuring, so it can replace the text
  // or hide the item and the measured lines follow.
  Resolved resolve(const Item& item) const {
    Resolved r{&item, {}, {}};
    r.state.text = textOf(item);
    if (item.onPrint) item.onPrint(*this, r.state);
    if (r.state.visible && isText(item.kind))
      r.measured = measure(r.state.text, item.font, item.box.size(), item.align, item.wrap);
    return r;
  }

  std::vector<Resolved> resolve(const Band& band) const {
    std::vector<Resolved> out;
    for (const Item& item : band.items) {
      if (isDeferred(item)) {
        out.push_back({&item, {}, {}});  // text and hook once the page count is known
        continue;
      }
      Resolved r = resolve(item);
      if (r.state.visible) out.push_back(std::move(r));
    }
    return out;
  }

  // A band that can grow stretches to its lowest text. With a height of 6, a box starting at 1 and
  // text 9 high, it becomes 10. Deferred items have no measured text yet and count with their box
  // alone.
  double heightOf(const Band& band, const std::vector<Resolved>& items) const {
    double h = band.height;
    if (!band.canGrow) return h;
    for (const Resolved& r : items)
      if (isText(r.item->kind))
        h = std::max(h, r.item->box.top() + std::max(r.item->box.height(), r.measured.height));
    return h;
  }

  // Places a band at m_y and moves m_y below it. Only body bands can cause a page break; headers,
  // the title and page footers are placed as they come, which keeps startPage and finishPage from
  // calling newPage again.
  void placeBand(const Band& band, BandKind kind, bool body, bool breakBefore = false,
                 const std::vector<Money>* amounts = nullptr) {
    if (!band.present()) return;
    ensurePage();
    if (band.visible && !band.visible(*this)) return;
    // A break is skipped while the body is empty, so requested breaks leave no blank page.
    if (body && (breakBefore || band.newPageBefore || m_breakPending) && !m_bodyEmpty) newPage();
    if (body) m_breakPending = false;
    // A detail row counts before its band is resolved, so that it can print running sums
    // that include it.
    if (amounts) countRow(*amounts, 1);
    std::vector<Resolved> items = resolve(band);
    double height = heightOf(band, items);
    // On an empty body the band is placed even if it is too high, since another page would give no
    // more room.
    if (body && m_y + height > m_bottom + kEpsilon && !m_bodyEmpty) {
      // The row belongs to the next page: the footer of this one must not count it.
      if (amounts) countRow(*amounts, -1);
      newPage();
      if (amounts) countRow(*amounts, 1);
      // Resolved again because the page number and page sums have changed. Print hooks can
      // therefore run twice for one band and must give the same result when repeated.
      items = resolve(band);
      height = heightOf(band, items);
    }
    put(items, kind, m_y);
    m_y += height;
    if (body) {
      m_bodyEmpty = false;
      if (band.newPageAfter) m_breakPending = true;
    }
  }

  // Adds a row to all the sums and the line number, or takes it back with sign -1. With a page sum
  // of 900 and a row of 50 that does not fit, the sum goes to 950, back to 900 for the footer, and
  // is 50 on the new page. The amounts are in the order of the report's sums.
  void countRow(const std::vector<Money>& amounts, int sign) {
    for (size_t i = 0; i < amounts.size(); ++i) m_sums[i] += amounts[i] * sign;
    m_line += sign;
  }

  void put(const std::vector<Resolved>& items, BandKind kind, double top) {
    Page& page = m_doc.pages.back();
    const double left = m_report.page.margins.left();
    for (const Resolved& r : items) {
      const Item& item = *r.item;
      PlacedItem p;
      p.kind = item.kind;
      p.name = item.name;
      p.band = kind;
      p.box = item.box.translated(left, top);
      p.text = r.state.text;
      p.font = item.font;
      p.strikeOut = r.state.strikeOut;
      p.lineWidth = item.lineWidth;
      p.hatchSpacing = item.hatchSpacing;
      p.lines = r.measured.lines;
      for (TextLine& l : p.lines) l.origin += p.box.topLeft();
      // Recorded before the item is added, so the current size is the index it will get.
      if (isDeferred(item)) m_pending.push_back({m_doc.pages.size() - 1, page.items.size(), &item});
      page.items.push_back(std::move(p));
    }
  }

  // Page counts are known once every page is laid out.
  void resolveDeferred() {
    m_pageCount = static_cast<int>(m_doc.pages.size());
    // Hooks of deferred items see no row here, and sums and the line number have their final
    // values.
    m_row = nullptr;
    std::vector<std::vector<size_t>> hidden(m_doc.pages.size());
    for (const Pending& pending : m_pending) {
      Page& page = m_doc.pages[pending.page];
      // Set back for each item, so that it prints the number of its own page.
      m_pageNo = page.number;
      PlacedItem& p = page.items[pending.index];
      const Resolved r = resolve(*pending.item);
      if (!r.state.visible) {
        hidden[pending.page].push_back(pending.index);
        continue;
      }
      p.text = r.state.text;
      p.strikeOut = r.state.strikeOut;
      p.lines = r.measured.lines;
      for (TextLine& l : p.lines) l.origin += p.box.topLeft();
    }
    for (size_t i = 0; i < hidden.size(); ++i) {
      auto& items = m_doc.pages[i].items;
      // Indexes were collected in ascending order, so erasing from the back keeps the remaining
      // ones valid: with 3 and 7, erasing 3 first would move the other item to 6. Erasing waits
      // until all pending items are done for the same reason.
      for (auto it = hidden[i].rbegin(); it != hidden[i].rend(); ++it)
        items.erase(items.begin() + static_cast<std::ptrdiff_t>(*it));
    }
  }

  const Report& m_report;
  const LayoutOptions& m_options;
  Document m_doc;
  std::optional<Error> m_error;

  std::vector<Money> m_sums;
  std::vector<QString> m_keys;
  std::vector<data::Row> m_groupRows;  // the row that opened each open group
  size_t m_openGroups = 0;
  std::optional<data::Row> m_lastRow;
  // Null before the first row and during resolveDeferred; Field items then print empty text.
  const data::Row* m_row = nullptr;
  int m_line = 0;

  bool m_pageOpen = false;
  int m_pageNo = 0;
  // Stays 0 until resolveDeferred, so hooks that run earlier cannot use it.
  int m_pageCount = 0;
  double m_y = 0;
  double m_bottom = 0;
  bool m_bodyEmpty = true;
  bool m_breakPending = false;
  std::vector<Pending> m_pending;
};

}  // namespace

// Returns the first item placed under the name, or null. A detail band can put the same name on a
// page many times; texts returns them all in order of placement.
const PlacedItem* Page::find(QStringView name) const {
  for (const PlacedItem& p : items)
    if (p.name == name) return &p;
  return nullptr;
}

QStringList Page::texts(QStringView name) const {
  QStringList out;
  for (const PlacedItem& p : items)
    if (p.name == name) out << p.text;
  return out;
}

Result<Document> layoutReport(const Report& report, const DataSource& rows,
                              const LayoutOptions& options) {
  Layouter layouter(report, options);
  return layouter.run(rows);
}

// The page is set after refit, so the paper asked for applies whatever setup the refitted report
// carries.
Result<Document> ReportRun::layout(const PageSetup& page) const {
  Report onPaper = refit ? refit(page) : report;
  onPaper.page = page;
  return layoutReport(onPaper, *rows, options);
}

// The lock keeps two threads from adding the font files at once. Failures to add a single file are
// not reported; the family lookup at the end decides.
Status ensureReportFont() {
  static QMutex mutex;
  const QMutexLocker lock(&mutex);
  const QString family = QString::fromLatin1(kReportFontFamily);
  if (QFontDatabase::hasFamily(family)) return {};
  // Not installed for the system: the copy shipped beside the program, or the Debian package's.
  const QStringList dirs{QCoreApplication::applicationDirPath() + QStringLiteral("/fonts"),
                         QStringLiteral("/usr/share/fonts/truetype/liberation2"),
                         QStringLiteral("/usr/share/fonts/truetype/liberation")};
  for (const QString& dir : dirs) {
    const QStringList files =
        QDir(dir).entryList({QStringLiteral("LiberationSans-*.ttf")}, QDir::Files);
    for (const QString& file : files) QFontDatabase::addApplicationFont(dir + u'/' + file);
  }
  if (QFontDatabase::hasFamily(family)) return {};
  return fail(QStringLiteral("The report font %1 is not installed (package fonts-liberation2).")
                  .arg(family));
}

}  // namespace ye::reports
