// Layout: pages, repeated headers, page numbers, groups and their sums, fixed-position forms,
// hooks, wrapping and the definition errors, read back from the positioned pages.

#include "reports/layout.h"

#include "support/test_db.h"  // readable Qt values in failures

#include <QGuiApplication>

#include <gtest/gtest.h>

namespace ye::reports {
namespace {

// Fonts need a GUI application; the offscreen platform is enough.
class GuiApplication : public testing::Environment {
 public:
  void SetUp() override {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
      qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    m_app = std::make_unique<QGuiApplication>(m_argc, m_argv);
  }
  void TearDown() override { m_app.reset(); }

 private:
  int m_argc = 1;
  char m_name[24] = "yearend_reports_tests";
  char* m_argv[2] = {m_name, nullptr};
  std::unique_ptr<QGuiApplication> m_app;
};

[[maybe_unused]] testing::Environment* const g_gui =
    testing::AddGlobalTestEnvironment(new GuiApplication);

LayoutOptions fixedDate() {
  LayoutOptions o;
  o.printDate = QDate(2015, 2, 27);
  o.printTime = QTime(14, 30, 5);
  return o;
}

Document layOut(const Report& report, const DataSource& rows) {
  auto doc = layoutReport(report, rows, fixedDate());
  EXPECT_TRUE(doc.ok()) << doc.message().toStdString();
  return doc.ok() ? std::move(*doc) : Document{};
}

std::vector<const PlacedItem*> inBand(const Page& page, BandKind band) {
  std::vector<const PlacedItem*> out;
  for (const PlacedItem& p : page.items)
    if (p.band == band) out.push_back(&p);
  return out;
}

// A4 portrait, 10 mm margins: 277 mm between them, of which the page header, the column header
// and the page footer take 33, so 244 mm for 5 mm lines: 48 a page, 44 under the 20 mm title.
TEST(Layout, LongListingRepeatsItsHeadersAndNumbersItsPages) {
  Report r;
  r.name = QStringLiteral("LISTING");
  r.title.height = 20;
  r.title.items = {labelItem(QStringLiteral("title"), {0, 0, 100, 8}, QStringLiteral("TITLE"))};
  r.pageHeader.height = 15;
  r.pageHeader.items = {
      labelItem(QStringLiteral("heading"), {0, 0, 100, 8}, QStringLiteral("STAFF LISTING")),
      systemItem(QStringLiteral("printed"), {150, 0, 40, 5}, SystemValue::PrintDate)};
  r.columnHeader.height = 8;
  r.columnHeader.items = {labelItem(QStringLiteral("col"), {0, 0, 30, 5}, QStringLiteral("No."))};
  r.detail.height = 5;
  r.detail.items = {fieldItem(QStringLiteral("no"), {0, 0, 30, 5}, QStringLiteral("EMP_NO")),
                    systemItem(QStringLiteral("line"), {40, 0, 20, 5}, SystemValue::LineNumber)};
  r.pageFooter.height = 10;
  Item pageOf = systemItem(QStringLiteral("pageOf"), {140, 2, 50, 5}, SystemValue::PageOfPages);
  pageOf.align = Qt::AlignRight | Qt::AlignTop;
  r.pageFooter.items = {pageOf};

  std::vector<std::vector<QVariant>> values;
  for (int i = 1; i <= 120; ++i)
    values.push_back({QStringLiteral("E%1").arg(i, 3, 10, QChar(u'0'))});
  const Document doc = layOut(r, RowsSource::fromValues({QStringLiteral("EMP_NO")}, values));

  ASSERT_EQ(doc.pages.size(), 3u);
  const int perPage[] = {44, 48, 28};
  QStringList all;
  for (size_t i = 0; i < doc.pages.size(); ++i) {
    const Page& page = doc.pages[i];
    SCOPED_TRACE(page.number);
    EXPECT_EQ(page.texts(u"heading"), QStringList{QStringLiteral("STAFF LISTING")});
    EXPECT_EQ(page.texts(u"printed"), QStringList{QStringLiteral("27/02/2015")});
    EXPECT_EQ(page.texts(u"col").size(), 1);
    EXPECT_EQ(page.texts(u"title").size(), i == 0 ? 1 : 0);
    EXPECT_EQ(page.texts(u"pageOf"), QStringList{QStringLiteral("Page %1 of 3").arg(page.number)});
    EXPECT_EQ(page.texts(u"no").size(), perPage[i]);
    all += page.texts(u"no");

    // The footer sits at the foot of the paper; no line runs into it.
    const PlacedItem* footer = page.find(u"pageOf");
    ASSERT_NE(footer, nullptr);
    EXPECT_NEAR(footer->box.top(), 297 - 10 - 10 + 2, 1e-9);
    for (const PlacedItem* p : inBand(page, BandKind::Detail))
      EXPECT_LE(p->box.bottom(), 297 - 10 - 10 + 1e-9);
    // Right-aligned text ends at the box's right edge.
    ASSERT_EQ(footer->lines.size(), 1u);
    EXPECT_NEAR(footer->lines[0].origin.x() + footer->lines[0].width, footer->box.right(), 1e-6);
  }
  ASSERT_EQ(all.size(), 120);
  for (int i = 0; i < 120; ++i)
    EXPECT_EQ(all[i], QStringLiteral("E%1").arg(i + 1, 3, 10, QChar(u'0')));
  EXPECT_EQ(doc.pages[2].texts(u"line").last(), QStringLiteral("120"));
  // The first line of page 2 starts right under the headers.
  EXPECT_NEAR(doc.pages[1].find(u"no")->box.top(), 10 + 15 + 8, 1e-9);
}

// Departments with a footer total each, the grand total in the summary and a page total in
// the page footer; each department starts a page and a long one repeats its header.
TEST(Layout, GroupFootersCarryTheirSumsAndHiddenRowsCountNothing) {
  Report r;
  r.name = QStringLiteral("BY DEPARTMENT");
  r.sums = {{QStringLiteral("dept"), QStringLiteral("AMOUNT"), {}, Sum::Reset::Group, 0},
            {QStringLiteral("grand"), QStringLiteral("AMOUNT"), {}, Sum::Reset::Never, 0},
            {QStringLiteral("page"), QStringLiteral("AMOUNT"), {}, Sum::Reset::Page, 0}};
  Group dept;
  dept.name = QStringLiteral("department");
  dept.keyField = QStringLiteral("DEPT");
  dept.newPage = true;
  dept.repeatHeader = true;
  dept.header.height = 10;
  dept.header.items = {
      fieldItem(QStringLiteral("deptHead"), {0, 0, 40, 5}, QStringLiteral("DEPT"))};
  dept.footer.height = 10;
  dept.footer.items = {fieldItem(QStringLiteral("deptFoot"), {0, 0, 40, 5}, QStringLiteral("DEPT")),
                       sumItem(QStringLiteral("deptTotal"), {100, 0, 40, 5}, QStringLiteral("dept"),
                               QStringLiteral("#,##0.00"))};
  r.groups = {dept};
  r.detail.height = 5;
  r.detail.items = {fieldItem(QStringLiteral("amount"), {100, 0, 40, 5}, QStringLiteral("AMOUNT"),
                              QStringLiteral("#,##0.00")),
                    sumItem(QStringLiteral("running"), {150, 0, 40, 5}, QStringLiteral("dept"),
                            QStringLiteral("#,##0.00"))};
  r.detail.visible = [](const PrintContext& c) {
    return c.row()->text(u"HIDE") != QLatin1String("Y");
  };
  r.summary.height = 10;
  r.summary.items = {sumItem(QStringLiteral("grandTotal"), {100, 0, 40, 5}, QStringLiteral("grand"),
                             QStringLiteral("#,##0.00"))};
  r.pageFooter.height = 10;
  r.pageFooter.items = {sumItem(QStringLiteral("pageTotal"), {100, 0, 40, 5},
                                QStringLiteral("page"), QStringLiteral("#,##0.00"))};

  std::vector<std::vector<QVariant>> values{
      {QStringLiteral("ADMIN"), 1000.10, QString()},
      {QStringLiteral("ADMIN"), 0.005, QString()},  // half cents add up exactly
      {QStringLiteral("ADMIN"), 0.005, QString()},
      {QStringLiteral("SALES"), 999999.0, QStringLiteral("Y")},  // hidden: not summed
  };
  for (int i = 0; i < 60; ++i) values.push_back({QStringLiteral("SALES"), 10.0, QString()});
  values.push_back({QStringLiteral("STORE"), -25.5, QString()});
  const Document doc = layOut(
      r, RowsSource::fromValues(
             {QStringLiteral("DEPT"), QStringLiteral("AMOUNT"), QStringLiteral("HIDE")}, values));

  // ADMIN on page 1; SALES (60 lines of 5 mm in 257 mm less header and footer) on 2 and 3;
  // STORE on 4.
  ASSERT_EQ(doc.pages.size(), 4u);
  QStringList heads, foots, totals, pageTotals;
  for (const Page& page : doc.pages) {
    heads += page.texts(u"deptHead");
    foots += page.texts(u"deptFoot");
    totals += page.texts(u"deptTotal");
    pageTotals += page.texts(u"pageTotal");
    EXPECT_EQ(page.items.front().name, QStringLiteral("deptHead")) << page.number;
  }
  EXPECT_EQ(heads, (QStringList{"ADMIN", "SALES", "SALES", "STORE"}));
  EXPECT_EQ(foots, (QStringList{"ADMIN", "SALES", "STORE"}));
  EXPECT_EQ(totals, (QStringList{"1,000.11", "600.00", "-25.50"}));
  EXPECT_EQ(doc.pages[3].texts(u"grandTotal"), QStringList{QStringLiteral("1,574.61")});
  EXPECT_EQ(doc.pages[0].texts(u"running"), (QStringList{"1,000.10", "1,000.11", "1,000.11"}));
  EXPECT_EQ(doc.pages[1].texts(u"running").first(), QStringLiteral("10.00"));
  EXPECT_FALSE(doc.pages[1].texts(u"amount").contains(QStringLiteral("999,999.00")));

  // The page totals split SALES where its lines broke and add up to the grand total.
  const int salesOnPage2 = static_cast<int>(doc.pages[1].texts(u"amount").size());
  EXPECT_EQ(doc.pages[2].texts(u"amount").size(), 60 - salesOnPage2);
  EXPECT_EQ(pageTotals,
            (QStringList{"1,000.11", QStringLiteral("%1.00").arg(salesOnPage2 * 10),
                         QStringLiteral("%1.00").arg((60 - salesOnPage2) * 10), "-25.50"}));
}

// A fixed form on Letter paper: one detail band as high as the printable area, one page a row,
// items at the form's millimetre positions from the top-left of the printable area.
TEST(Layout, FixedFormPutsItemsWhereTheFormSaysAndFlagsStrikeOuts) {
  Report r;
  r.name = QStringLiteral("FORM");
  r.page.paper = QPageSize::Letter;
  r.page.margins = QMarginsF(6.35, 6.35, 6.35, 1.27);
  r.detail.height = 279.4 - 6.35 - 1.27;
  Item name = fieldItem(QStringLiteral("name"), {25.9, 21.7, 80, 5}, QStringLiteral("NAME"));
  name.font.bold = true;
  Item amount = fieldItem(QStringLiteral("amount"), {150, 90, 40, 5}, QStringLiteral("AMOUNT"),
                          QStringLiteral("#,##0.00"));
  amount.align = Qt::AlignRight | Qt::AlignTop;
  amount.onPrint = [](const PrintContext& c, ItemState& s) {
    if (c.row()->money(u"AMOUNT").isZero()) s.text = QStringLiteral("NA");
  };
  Item fund = labelItem(QStringLiteral("fund"), {10, 186.3, 30, 5}, QStringLiteral("CPF"));
  fund.onPrint = [](const PrintContext& c, ItemState& s) {
    s.strikeOut = c.row()->text(u"TYPE") == QLatin1String("L");
  };
  Item note = labelItem(QStringLiteral("note"), {10, 200, 50, 5}, QStringLiteral("current only"));
  note.onPrint = [](const PrintContext& c, ItemState& s) {
    s.visible = c.row()->text(u"TYPE") != QLatin1String("L");
  };
  r.detail.items = {name, amount, fund, note,
                    hatchItem(QStringLiteral("hatch"), {100, 120, 30, 20})};

  const Document doc =
      layOut(r, RowsSource::fromValues(
                    {QStringLiteral("NAME"), QStringLiteral("AMOUNT"), QStringLiteral("TYPE")},
                    {{QStringLiteral("TAN AH KOW"), 1234.5, QStringLiteral("C")},
                     {QStringLiteral("LIM MEI LING"), 0.0, QStringLiteral("L")}}));
  ASSERT_EQ(doc.pages.size(), 2u);
  for (const Page& page : doc.pages) {
    EXPECT_EQ(page.setup.paper, QPageSize::Letter);
    const PlacedItem* n = page.find(u"name");
    ASSERT_NE(n, nullptr);
    EXPECT_NEAR(n->box.left(), 6.35 + 25.9, 1e-9);
    EXPECT_NEAR(n->box.top(), 6.35 + 21.7, 1e-9);
    ASSERT_EQ(n->lines.size(), 1u);
    EXPECT_NEAR(n->lines[0].origin.x(), n->box.left(), 1e-9);
    // The text hangs from the top of its box: its baseline lies one ascent (10 pt: ~3.2 mm)
    // below.
    EXPECT_GT(n->lines[0].origin.y() - n->box.top(), 2.5);
    EXPECT_LT(n->lines[0].origin.y() - n->box.top(), 4.0);
    EXPECT_NEAR(page.find(u"hatch")->box.top(), 6.35 + 120, 1e-9);
  }
  const PlacedItem* amount1 = doc.pages[0].find(u"amount");
  EXPECT_EQ(amount1->text, QStringLiteral("1,234.50"));
  // Six digits, a comma and a point at 10 pt in the report font: 3.892 em, 13.73 mm.
  EXPECT_NEAR(amount1->lines[0].width, 3.892 * 10 * 25.4 / 72, 0.05);
  EXPECT_NEAR(amount1->lines[0].origin.x() + amount1->lines[0].width, 6.35 + 190, 1e-6);
  EXPECT_EQ(doc.pages[1].find(u"amount")->text, QStringLiteral("NA"));

  EXPECT_FALSE(doc.pages[0].find(u"fund")->strikeOut);
  EXPECT_TRUE(doc.pages[1].find(u"fund")->strikeOut);
  EXPECT_NE(doc.pages[0].find(u"note"), nullptr);
  EXPECT_EQ(doc.pages[1].find(u"note"), nullptr);
}

TEST(Layout, WrappedTextStaysInItsBoxAndGrowsItsBand) {
  Report r;
  r.name = QStringLiteral("MESSAGES");
  r.detail.height = 5;
  r.detail.canGrow = true;
  Item msg = fieldItem(QStringLiteral("msg"), {0, 0, 60, 5}, QStringLiteral("MSG"));
  msg.wrap = true;
  r.detail.items = {msg};
  const QString longText =
      QStringLiteral("Employee E001 NRIC/Fin/Work Permit#/Passport# cannot be blank! ")
          .repeated(3) +
      QString(80, u'X');  // a word wider than the box breaks anywhere
  const Document doc = layOut(
      r, RowsSource::fromValues(
             {QStringLiteral("MSG")},
             {{longText}, {QStringLiteral("Line one\nLine two")}, {QStringLiteral("after")}}));
  ASSERT_EQ(doc.pages.size(), 1u);
  const Page& page = doc.pages[0];
  ASSERT_EQ(page.items.size(), 3u);
  const PlacedItem& first = page.items[0];
  ASSERT_GT(first.lines.size(), 3u);
  QString joined;
  for (const TextLine& l : first.lines) {
    EXPECT_LE(l.width, 60 + 1e-6) << l.text.toStdString();
    joined += l.text;
  }
  EXPECT_EQ(QString(joined).remove(u' '), QString(longText).remove(u' '));
  EXPECT_EQ(page.items[1].lines.size(), 2u);  // a line break in the text is kept
  // Each row starts below the last line of the one before.
  for (int i = 1; i < 3; ++i)
    EXPECT_GT(page.items[i].box.top(), page.items[i - 1].lines.back().origin.y());
}

class FailingSource : public DataSource {
 public:
  Status forEach(const std::function<bool(const data::Row&)>&) const override {
    return fail(QStringLiteral("no such table: ERRORLOG"));
  }
};

TEST(Layout, BrokenDefinitionsAndFailingRowsAreErrors) {
  Report missingColumn;
  missingColumn.name = QStringLiteral("A");
  missingColumn.detail.items = {
      fieldItem(QStringLiteral("x"), {0, 0, 10, 5}, QStringLiteral("NOPE"))};
  Report missingSum;
  missingSum.name = QStringLiteral("B");
  missingSum.summary.items = {sumItem(QStringLiteral("x"), {0, 0, 10, 5}, QStringLiteral("total"))};
  const RowsSource rows = RowsSource::fromValues({QStringLiteral("MSG")}, {{QStringLiteral("m")}});

  struct Case {
    const Report* report;
    const DataSource* rows;
    const char* message;
  };
  const FailingSource failing;
  const Report plain;
  const Case cases[] = {
      {&missingColumn, &rows, "The report A prints the column NOPE"},
      {&missingSum, &rows, "The report B prints the sum total"},
      {&plain, &failing, "no such table: ERRORLOG"},
  };
  for (const Case& c : cases) {
    auto doc = layoutReport(*c.report, *c.rows);
    ASSERT_FALSE(doc.ok()) << c.message;
    EXPECT_TRUE(doc.message().contains(QString::fromLatin1(c.message)))
        << doc.message().toStdString();
  }
  // No rows at all is a page with its headers, not an error.
  auto empty = layoutReport(missingColumn, RowsSource({}));
  ASSERT_TRUE(empty.ok());
  EXPECT_EQ(empty->pages.size(), 1u);
}

}  // namespace
}  // namespace ye::reports
