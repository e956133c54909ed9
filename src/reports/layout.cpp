#include "reports/layout.h"

#include "reports/display_format.h"

#include <QCoreApplication>
#include <QDir>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QTextLayout>

#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <utility>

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

// A report font as it is measured: the font and its metrics on the measuring device. Finding
// the font's engine is much of what measuring a short text costs, so a layout makes each of
// its fonts once (once a layout, not once a thread: Qt's fonts must go before the application
// does).
struct MeasuringFont {
  explicit MeasuringFont(const ReportFont& style)
      : font(style.toQFont()), metrics(font, measureDevice()) {}
  QFont font;
  QFontMetricsF metrics;
};

class MeasuringFonts {
 public:
  const MeasuringFont& of(const ReportFont& style) {
    for (const auto& [kept, font] : m_fonts)
      if (kept == style) return *font;
    m_fonts.emplace_back(style, std::make_unique<MeasuringFont>(style));
    return *m_fonts.back().second;
  }

 private:
  std::vector<std::pair<ReportFont, std::unique_ptr<MeasuringFont>>> m_fonts;
};

// The advance of a paragraph that is sure to stay on one line when laid out `widthPx` wide,
// found without laying it out; none when that is not sure. The text layout breaks a line only
// where the text so far, with the overhang of its last glyph, is wider than the line, or at a
// character that forces a break; a paragraph without such characters (nor tabs, whose width
// depends on where they stand) and half an em narrower than the line, with the font's largest
// overhang on top, stays whole.
std::optional<double> oneLineAdvance(const QString& paragraph, const QFontMetricsF& metrics,
                                     double widthPx) {
  for (const QChar c : paragraph) {
    const char16_t u = c.unicode();
    if (u < 0x20 || (u >= 0x7f && u < 0xa0) || u == 0xad || (u >= 0x2000 && u <= 0x206f) ||
        c.isSurrogate() || u >= 0xfff0)
      return std::nullopt;
  }
  const double advance = metrics.horizontalAdvance(paragraph);
  const double spare = std::max(0.0, -metrics.minRightBearing()) + metrics.height() / 2;
  if (advance + spare < widthPx) return advance;
  return std::nullopt;
}

// `shortcut`: paragraphs sure to fit their box are not laid out (oneLineAdvance).
Measured measureAnew(const QString& text, const MeasuringFont& measuring, QSizeF box,
                     Qt::Alignment align, bool wrap, bool shortcut) {
  const QFont& font = measuring.font;
  const QFontMetricsF& metrics = measuring.metrics;
  QStringList lines;
  std::vector<std::optional<double>> advances;  // of the lines whose advance is known already
  for (const QString& paragraph : QString(text).remove(QLatin1Char('\r')).split(u'\n')) {
    if (!wrap || paragraph.isEmpty()) {
      lines << paragraph;
      advances.emplace_back();
      continue;
    }
    if (shortcut) {
      if (const auto advance = oneLineAdvance(paragraph, metrics, toPx(box.width()))) {
        lines << paragraph;
        advances.push_back(paragraph.back().isSpace() ? std::nullopt : advance);
        continue;
      }
    }
    QTextLayout layout(paragraph, font, measureDevice());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(toPx(box.width()));
      lines << paragraph.mid(line.textStart(), line.textLength());
      advances.emplace_back();
    }
    layout.endLayout();
  }

  Measured out;
  const double ascent = toMm(metrics.ascent());
  const double spacing = toMm(metrics.lineSpacing());
  out.height = spacing * static_cast<double>(lines.size() - 1) + toMm(metrics.height());
  const double room = std::max(box.height(), out.height);
  double top = 0;
  if (align & Qt::AlignBottom)
    top = room - out.height;
  else if (align & Qt::AlignVCenter)
    top = (room - out.height) / 2;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    QString line = lines[i];
    while (!line.isEmpty() && line.back().isSpace()) line.chop(1);
    const std::optional<double>& known = advances[static_cast<size_t>(i)];
    const double width = toMm(known ? *known : metrics.horizontalAdvance(line));
    double x = 0;
    if (align & Qt::AlignRight)
      x = box.width() - width;
    else if (align & Qt::AlignHCenter)
      x = (box.width() - width) / 2;
    out.lines.push_back({line, QPointF(x, top + ascent + spacing * static_cast<double>(i)), width});
  }
  return out;
}

// --- what each thread keeps from one layout to the next -----------------------------------
//
// The document runs lay out one small document after another on each thread, and most of what
// a form's page measures (its captions, the employer's lines, the zero amounts) and every
// column it reads is the same on every page. Both caches are the thread's own and bounded;
// their answers are exactly those worked out anew.

// The box's size as plain numbers: QSizeF compares with a tolerance, and a text measured for
// one box must not stand for another a hair wider.
struct MeasureKey {
  QString text;
  ReportFont font;
  double width, height;
  Qt::Alignment::Int align;
  bool wrap;
  bool operator==(const MeasureKey&) const = default;
};

size_t qHash(const MeasureKey& k, size_t seed = 0) {
  return qHashMulti(seed, k.text, k.font.family, k.font.pointSize, k.font.bold, k.font.italic,
                    k.font.underline, k.width, k.height, k.align, k.wrap);
}

// Texts measured lately: two generations, the older dropped when the newer fills, so that the
// texts used on every page stay while the values of past pages go.
class MeasureCache {
 public:
  Measured measure(const QString& text, const ReportFont& font, QSizeF box, Qt::Alignment align,
                   bool wrap, MeasuringFonts& fonts) {
    MeasureKey key{text, font, box.width(), box.height(), align.toInt(), wrap};
    if (auto it = m_recent.constFind(key); it != m_recent.cend()) return *it;
    Measured out;
    if (auto it = m_older.find(key); it != m_older.end())
      out = std::move(*it);
    else
      out = measureAnew(text, fonts.of(font), box, align, wrap, true);
    if (m_recent.size() >= kGeneration) {
      m_older = std::move(m_recent);
      m_recent = {};
    }
    m_recent.insert(std::move(key), out);
    return out;
  }

 private:
  static constexpr qsizetype kGeneration = 1024;
  QHash<MeasureKey, Measured> m_recent, m_older;
};

// The position of each column of the row shapes read lately, by name: one hash look-up where
// the shape's own search compares the name with every column before it. The shapes are held,
// so that an address stands for one shape only; at most kShapes of them, each with its own
// names and the spellings asked of it.
class ColumnCache {
 public:
  int indexOf(const std::shared_ptr<const data::RowShape>& shape, const QString& name) {
    QHash<QString, int>& names = namesOf(shape);
    if (auto it = names.constFind(name); it != names.cend()) return *it;
    // Another spelling (the forms name their texts in mixed case) or a name the rows lack:
    // the shape's own search, which ignores case, answers once for that spelling.
    const int i = shape->indexOf(name);
    names.insert(name, i);
    return i;
  }

 private:
  static constexpr size_t kShapes = 8;

  QHash<QString, int>& namesOf(const std::shared_ptr<const data::RowShape>& shape) {
    for (size_t i = 0; i < m_shapes.size(); ++i) {
      if (m_shapes[i].first != shape) continue;
      if (i > 0) std::swap(m_shapes[i], m_shapes[0]);
      return m_shapes[0].second;
    }
    QHash<QString, int> names;
    const QStringList& columns = shape->names();
    names.reserve(columns.size());
    // The first of equal names, as the shape's own search finds.
    for (int i = 0; i < columns.size(); ++i)
      if (!names.contains(columns[i])) names.insert(columns[i], i);
    if (m_shapes.size() >= kShapes) m_shapes.pop_back();
    m_shapes.insert(m_shapes.begin(), {shape, std::move(names)});
    return m_shapes[0].second;
  }

  std::vector<std::pair<std::shared_ptr<const data::RowShape>, QHash<QString, int>>> m_shapes;
};

struct ThreadCaches {
  bool on = true;
  MeasureCache measured;
  ColumnCache columns;
};

ThreadCaches& caches() {
  thread_local ThreadCaches own;
  return own;
}

// Off, each text is measured the long way with fonts made for it alone.
Measured measure(const QString& text, const ReportFont& style, QSizeF box, Qt::Alignment align,
                 bool wrap, MeasuringFonts& fonts) {
  ThreadCaches& c = caches();
  return c.on ? c.measured.measure(text, style, box, align, wrap, fonts)
              : measureAnew(text, MeasuringFont(style), box, align, wrap, false);
}

// The position of the column in the row, -1 when the row has none.
int columnOf(const data::Row& row, const QString& name) {
  ThreadCaches& c = caches();
  return c.on ? c.columns.indexOf(row.shape(), name) : row.shape()->indexOf(name);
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

class Layouter final : public PrintContext {
 public:
  Layouter(const Report& report, const LayoutOptions& options)
      : m_report(report), m_options(options), m_sums(report.sums.size()) {
    m_doc.title = report.name;
  }

  const data::Row* row() const override { return m_row; }
  int column(const QString& name) const override {
    if (!m_row) throw data::MissingColumn(QStringLiteral("No row to read %1 from.").arg(name));
    return positionOf(*m_row, name);
  }
  int page() const override { return m_pageNo; }
  int pages() const override { return m_pageCount; }
  int line() const override { return m_line; }
  QDate printDate() const override { return m_options.printDate; }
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
      if (columnOf(row, c) < 0)
        return problem(QStringLiteral("prints the column %1, which its rows do not have.").arg(c));
    return std::nullopt;
  }

  // The position of a column the report reads; a column the row does not have throws, as
  // reading it by name does.
  static int positionOf(const data::Row& row, const QString& name) {
    const int i = columnOf(row, name);
    return i >= 0 ? i : row.shape()->require(name);
  }

  QString keyOf(const Group& g, const data::Row& row) const {
    return g.key ? g.key(row) : row.text(positionOf(row, g.keyField));
  }

  bool onRow(const data::Row& row) {
    if (!m_lastRow) {
      m_error = checkColumns(row);
      if (m_error) return false;
    }
    std::vector<QString> keys;
    for (const Group& g : m_report.groups) keys.push_back(keyOf(g, row));
    if (!m_lastRow) {
      m_row = &row;
      openGroups(0, row);
    } else {
      size_t changed = 0;
      while (changed < keys.size() && keys[changed] == m_keys[changed]) ++changed;
      if (changed < keys.size()) {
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
      amounts.push_back(s.value ? s.value(row) : row.money(positionOf(row, s.field)));
    placeBand(m_report.detail, BandKind::Detail, true, false, &amounts);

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
        return m_row ? formatValue(m_row->value(positionOf(*m_row, item.field)), item.format)
                     : QString();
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

  Resolved resolve(const Item& item) const {
    Resolved r{&item, {}, {}};
    r.state.text = textOf(item);
    if (item.onPrint) item.onPrint(*this, r.state);
    if (r.state.visible && isText(item.kind))
      r.measured =
          measure(r.state.text, item.font, item.box.size(), item.align, item.wrap, m_fonts);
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

  void placeBand(const Band& band, BandKind kind, bool body, bool breakBefore = false,
                 const std::vector<Money>* amounts = nullptr) {
    if (!band.present()) return;
    ensurePage();
    if (band.visible && !band.visible(*this)) return;
    if (body && (breakBefore || band.newPageBefore || m_breakPending) && !m_bodyEmpty) newPage();
    if (body) m_breakPending = false;
    // A detail row counts before its band is resolved, so that it can print running sums
    // that include it.
    if (amounts) countRow(*amounts, 1);
    std::vector<Resolved> items = resolve(band);
    double height = heightOf(band, items);
    if (body && m_y + height > m_bottom + kEpsilon && !m_bodyEmpty) {
      // The row belongs to the next page: the footer of this one must not count it.
      if (amounts) countRow(*amounts, -1);
      newPage();
      if (amounts) countRow(*amounts, 1);
      items = resolve(band);
      height = heightOf(band, items);
    }
    put(std::move(items), kind, m_y);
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

  void put(std::vector<Resolved> items, BandKind kind, double top) {
    Page& page = m_doc.pages.back();
    const double left = m_report.page.margins.left();
    for (Resolved& r : items) {
      const Item& item = *r.item;
      PlacedItem p;
      p.kind = item.kind;
      p.name = item.name;
      p.band = kind;
      p.box = item.box.translated(left, top);
      p.text = std::move(r.state.text);
      p.font = item.font;
      p.strikeOut = r.state.strikeOut;
      p.lineWidth = item.lineWidth;
      p.hatchSpacing = item.hatchSpacing;
      p.lines = std::move(r.measured.lines);
      for (TextLine& l : p.lines) l.origin += p.box.topLeft();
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
  mutable MeasuringFonts m_fonts;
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

void keepLayoutCaches(bool keep) {
  ThreadCaches& c = caches();
  c = ThreadCaches{};
  c.on = keep;
}

Status ensureReportFont() {
  // Asked before every layout, on every thread of a run: once the font is there it stays (an
  // application font is the process's until it ends), so the font database is asked no more.
  static std::atomic<bool> found = false;
  if (found.load(std::memory_order_acquire)) return {};
  static QMutex mutex;
  const QMutexLocker lock(&mutex);
  const QString family = QString::fromLatin1(kReportFontFamily);
  if (QFontDatabase::hasFamily(family)) {
    found.store(true, std::memory_order_release);
    return {};
  }
  // Not installed for the system: the copy shipped beside the program, or the Debian package's.
  const QStringList dirs{QCoreApplication::applicationDirPath() + QStringLiteral("/fonts"),
                         QStringLiteral("/usr/share/fonts/truetype/liberation2"),
                         QStringLiteral("/usr/share/fonts/truetype/liberation")};
  for (const QString& dir : dirs) {
    const QStringList files =
        QDir(dir).entryList({QStringLiteral("LiberationSans-*.ttf")}, QDir::Files);
    for (const QString& file : files) QFontDatabase::addApplicationFont(dir + u'/' + file);
  }
  if (QFontDatabase::hasFamily(family)) {
    found.store(true, std::memory_order_release);
    return {};
  }
  return fail(QStringLiteral("The report font %1 is not installed (package fonts-liberation2).")
                  .arg(family));
}

}  // namespace ye::reports
