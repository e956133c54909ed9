// What each thread keeps from one layout to the next (measured texts, the rows' columns): the
// forms and reports of a demo company laid out with nothing kept, then cold and warm, on one
// thread and on several, must give the same pages item by item and line by line.

#include "demo/demo_company.h"
#include "reports/appendix8a_page.h"
#include "reports/appendix8b.h"
#include "reports/form_page.h"
#include "reports/ir8a_page.h"
#include "reports/ir8a_runs.h"
#include "reports/ir8s_page.h"
#include "reports/layout.h"
#include "reports/pay_history.h"
#include "session/working_set.h"
#include "support/recording_prompter.h"
#include "support/test_db.h"

#include <QHash>

#include <sstream>
#include <thread>

#include <gtest/gtest.h>

namespace ye::reports {
namespace {

std::string describe(const PlacedItem& p) {
  std::ostringstream out;
  out << p.name.toStdString() << " [" << p.text.toStdString() << "] at " << p.box.x() << ","
      << p.box.y() << " " << p.box.width() << "x" << p.box.height();
  for (const TextLine& l : p.lines)
    out << " | " << l.text.toStdString() << " @" << l.origin.x() << "," << l.origin.y() << " w"
        << l.width;
  return out.str();
}

bool same(const PlacedItem& a, const PlacedItem& b) {
  if (a.kind != b.kind || a.name != b.name || a.band != b.band || a.box != b.box ||
      a.text != b.text || !(a.font == b.font) || a.strikeOut != b.strikeOut ||
      a.lineWidth != b.lineWidth || a.hatchSpacing != b.hatchSpacing ||
      a.lines.size() != b.lines.size())
    return false;
  for (size_t i = 0; i < a.lines.size(); ++i)
    if (a.lines[i].text != b.lines[i].text || a.lines[i].origin != b.lines[i].origin ||
        a.lines[i].width != b.lines[i].width)
      return false;
  return true;
}

// Every page and item the same, compared exactly (no tolerance on positions).
void expectSame(const Document& expected, const Document& actual, const char* what) {
  SCOPED_TRACE(what);
  ASSERT_EQ(expected.pages.size(), actual.pages.size());
  for (size_t p = 0; p < expected.pages.size(); ++p) {
    const auto& e = expected.pages[p].items;
    const auto& a = actual.pages[p].items;
    ASSERT_EQ(e.size(), a.size()) << "page " << p + 1;
    for (size_t i = 0; i < e.size(); ++i)
      ASSERT_TRUE(same(e[i], a[i])) << "page " << p + 1 << " item " << i << "\n expected "
                                    << describe(e[i]) << "\n actual   " << describe(a[i]);
  }
}

// What the pages hold, so that a comparison of empty documents cannot pass for one.
struct Contents {
  size_t pages = 0, lines = 0, wrapped = 0, struck = 0;
};
Contents contentsOf(const Document& doc) {
  Contents c;
  c.pages = doc.pages.size();
  for (const Page& page : doc.pages)
    for (const PlacedItem& p : page.items) {
      c.lines += p.lines.size();
      c.wrapped += p.lines.size() > 1 ? 1 : 0;
      c.struck += p.strikeOut ? 1 : 0;
    }
  return c;
}

Document layOut(const ReportRun& run) {
  auto doc = run.layout();
  EXPECT_TRUE(doc.ok()) << doc.message().toStdString();
  return doc.ok() ? std::move(*doc) : Document{};
}

// Nothing kept, then kept from cold, then kept again warm (from the layout before and from
// the other reports laid out on this thread before it).
void expectTheSameEveryWay(const ReportRun& run, const char* what) {
  keepLayoutCaches(false);
  const Document fresh = layOut(run);
  keepLayoutCaches(true);
  const Document cold = layOut(run);
  const Document warm = layOut(run);
  expectSame(fresh, cold, what);
  expectSame(fresh, warm, what);
}

LayoutOptions fixedDate() {
  LayoutOptions o;
  o.printDate = QDate(2015, 2, 27);
  o.printTime = QTime(14, 30, 5);
  return o;
}

// One text a row, the same few texts again and again in boxes of other sizes and alignments:
// the kept measure must answer for the text in its own box only.
TEST(LayoutCaches, ATextMeasuredInOneBoxIsMeasuredAgainInAnother) {
  Report r;
  r.name = QStringLiteral("BOXES");
  r.detail.height = 30;
  r.detail.canGrow = true;
  const std::vector<std::pair<QSizeF, Qt::Alignment>> boxes = {
      {{40, 5}, Qt::AlignLeft | Qt::AlignTop},
      {{40, 5}, Qt::AlignRight | Qt::AlignTop},
      {{40, 5}, Qt::AlignHCenter | Qt::AlignVCenter},
      {{40, 12}, Qt::AlignHCenter | Qt::AlignVCenter},
      {{40, 5}, Qt::AlignRight | Qt::AlignBottom},
      {{40, 12}, Qt::AlignRight | Qt::AlignBottom},
      {{18, 5}, Qt::AlignLeft | Qt::AlignTop},
      {{18.5, 5}, Qt::AlignLeft | Qt::AlignTop}};
  double y = 0;
  for (size_t i = 0; i < boxes.size(); ++i) {
    for (bool wrap : {false, true}) {
      Item item = fieldItem(QStringLiteral("t%1%2").arg(i).arg(wrap),
                            QRectF({0, y}, boxes[i].first), QStringLiteral("TEXT"));
      item.align = boxes[i].second;
      item.wrap = wrap;
      r.detail.items.push_back(item);
      r.detail.items.push_back(sized(item, 7, true));
      y += boxes[i].first.height() > 10 ? 0.5 : 0.25;
    }
  }
  const QStringList texts = {QStringLiteral("TOTAL REMUNERATION AND BENEFITS IN KIND"),
                             QStringLiteral("0.00"), QString(),
                             QStringLiteral("Line one\nLine two of the same text"),
                             QStringLiteral("TOTAL REMUNERATION AND BENEFITS IN KIND")};
  std::vector<std::vector<QVariant>> values;
  for (int round = 0; round < 3; ++round)
    for (const QString& t : texts) values.push_back({t});
  const auto rows =
      std::make_shared<RowsSource>(RowsSource::fromValues({QStringLiteral("TEXT")}, values));
  const ReportRun run{r, rows, fixedDate()};
  expectTheSameEveryWay(run, "boxes");
  const Contents c = contentsOf(layOut(run));
  EXPECT_GT(c.wrapped, 0u);
  EXPECT_GT(c.lines, values.size());
}

// Wrapped texts in boxes from much narrower to much wider than they are, a quarter of a
// millimetre apart: where a text stays on one line without being laid out, it is the line the
// long way gives, and where it breaks, it breaks at the same place.
TEST(LayoutCaches, AWrappedTextBreaksWhereItWouldAtEveryWidth) {
  Report r;
  r.name = QStringLiteral("WIDTHS");
  r.detail.height = 200;
  r.detail.canGrow = true;
  for (int step = 0; step < 180; ++step) {
    const double width = 6 + 0.25 * step;
    Item item =
        fieldItem(QStringLiteral("w%1").arg(step), QRectF(0, 0, width, 4), QStringLiteral("TEXT"));
    item.wrap = true;
    item.align = step % 2 ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignTop;
    r.detail.items.push_back(step % 3 ? item : sized(item, 6.5));
  }
  std::vector<std::vector<QVariant>> values;
  for (const char* text : {"ALPHA HOLDINGS PTE LTD", "199912345K", "1,234,567.89", "01/05/2012",
                           "Gross amount of gains (f)", "WWWWWWWWWWWW", "ffffffffffffff  "})
    values.push_back({QString::fromLatin1(text)});
  const ReportRun run{
      r, std::make_shared<RowsSource>(RowsSource::fromValues({QStringLiteral("TEXT")}, values)),
      fixedDate()};
  expectTheSameEveryWay(run, "widths");
  // The narrow boxes break each text, the wide ones keep it whole.
  const Document doc = layOut(run);
  ASSERT_EQ(doc.pages.size(), values.size());
  const PlacedItem* narrow = doc.pages[0].find(u"w0");
  const PlacedItem* wide = doc.pages[0].find(u"w179");
  ASSERT_TRUE(narrow && wide);
  EXPECT_GT(narrow->lines.size(), 1u);
  EXPECT_EQ(wide->lines.size(), 1u);
}

// Rows of several shapes in one run (the columns in another order, named in another case, a
// name twice): each row is read by its own shape's positions, the first of equal names.
TEST(LayoutCaches, RowsOfAnotherShapeAreReadByTheirOwnColumns) {
  Report r;
  r.name = QStringLiteral("SHAPES");
  r.detail.height = 6;
  r.detail.items = {fieldItem(QStringLiteral("code"), {0, 0, 30, 5}, QStringLiteral("CODE")),
                    fieldItem(QStringLiteral("code"), {80, 0, 30, 5}, QStringLiteral("Code")),
                    fieldItem(QStringLiteral("amount"), {40, 0, 30, 5}, QStringLiteral("AMOUNT"),
                              QStringLiteral("#,##0.00"))};
  r.sums.push_back({QStringLiteral("total"), QStringLiteral("amount"), {}});
  r.summary.height = 6;
  r.summary.items = {sumItem(QStringLiteral("total"), {40, 0, 30, 5}, QStringLiteral("total"),
                             QStringLiteral("#,##0.00"))};
  auto first = std::make_shared<const data::RowShape>(QStringList{"CODE", "AMOUNT"});
  auto swapped = std::make_shared<const data::RowShape>(QStringList{"amount", "code", "X"});
  auto twice = std::make_shared<const data::RowShape>(QStringList{"X", "CODE", "AMOUNT", "code"});
  data::Rows rows;
  rows.emplace_back(first, std::vector<QVariant>{QStringLiteral("A1"), 10.5});
  rows.emplace_back(swapped,
                    std::vector<QVariant>{20.25, QStringLiteral("B2"), QStringLiteral("x")});
  rows.emplace_back(twice, std::vector<QVariant>{QStringLiteral("x"), QStringLiteral("C3"), 1.0,
                                                 QStringLiteral("not this one")});
  rows.emplace_back(first, std::vector<QVariant>{QStringLiteral("D4"), 2.0});
  const ReportRun run{r, std::make_shared<RowsSource>(rows), fixedDate()};
  expectTheSameEveryWay(run, "shapes");
  const Document doc = layOut(run);
  ASSERT_EQ(doc.pages.size(), 1u);
  EXPECT_EQ(doc.pages[0].texts(u"code"),
            (QStringList{QStringLiteral("A1"), QStringLiteral("A1"), QStringLiteral("B2"),
                         QStringLiteral("B2"), QStringLiteral("C3"), QStringLiteral("C3"),
                         QStringLiteral("D4"), QStringLiteral("D4")}));
  EXPECT_EQ(doc.pages[0].texts(u"total"), QStringList{QStringLiteral("33.75")});
}

// A row without a column the report prints after the first: the same error, kept or not.
TEST(LayoutCaches, AColumnMissingFromALaterRowStillThrows) {
  Report r;
  r.name = QStringLiteral("MISSING");
  r.detail.height = 6;
  r.detail.items = {fieldItem(QStringLiteral("code"), {0, 0, 30, 5}, QStringLiteral("CODE"))};
  auto with = std::make_shared<const data::RowShape>(QStringList{"CODE"});
  auto without = std::make_shared<const data::RowShape>(QStringList{"OTHER"});
  data::Rows rows;
  rows.emplace_back(with, std::vector<QVariant>{QStringLiteral("A1")});
  rows.emplace_back(without, std::vector<QVariant>{QStringLiteral("B2")});
  const RowsSource source(rows);
  for (bool keep : {false, true}) {
    keepLayoutCaches(keep);
    EXPECT_THROW((void)layoutReport(r, source, fixedDate()), data::MissingColumn) << keep;
  }
  keepLayoutCaches(true);
}

// The forms and reports of the per-employee document runs, over a demo company whose every
// employee has benefits in kind and share options.
class LayoutCachesOnForms : public testing::TestWithParam<data::Engine> {
 protected:
  void SetUp() override {
    DemoOptions demo;
    demo.employees = kDemoSpecialEmployees + 12;
    demo.benefitsForAll = true;
    ASSERT_TRUE(generateDemoCompany(db, demo).ok());
    context.user = QStringLiteral("MASTER");
    context.builtInUser = true;
    context.companyCode = QStringLiteral("DEMO");
    context.printDate = QDate(2015, 2, 27);
    NullProgress none;
    auto built = rebuildWorkingSet(db, context.user, context.year, none);
    ASSERT_TRUE(built.ok()) << built.message().toStdString();
    test::RecordingPrompter prompter;
    auto computed = computeForForms(db, context, FormComputeOptions{}, prompter, none);
    ASSERT_TRUE(computed.ok()) << computed.message().toStdString();
  }
  void TearDown() override { keepLayoutCaches(true); }

  std::vector<std::pair<const char*, ReportRun>> runs() {
    std::vector<std::pair<const char*, ReportRun>> out;
    FormSelection both;
    both.types = FormTypes::Both;
    Ir8aPageOptions ir8a;
    ir8a.ir8e = ir8a.electronic = true;
    auto ir8aRun = ir8aPageRun(db, context, both, ir8a);
    EXPECT_TRUE(ir8aRun.ok()) << ir8aRun.message().toStdString();
    if (ir8aRun) out.emplace_back("IR8A", std::move(*ir8aRun));
    auto ir8sRun = ir8sPageRun(db, context, FormSelection{}, Ir8sPageOptions{});
    EXPECT_TRUE(ir8sRun.ok()) << ir8sRun.message().toStdString();
    if (ir8sRun) out.emplace_back("IR8S", std::move(*ir8sRun));
    auto a8aRun = appendix8aPageRun(db, context, FormSelection{}, Appendix8aPageOptions{});
    EXPECT_TRUE(a8aRun.ok()) << a8aRun.message().toStdString();
    if (a8aRun) out.emplace_back("Appendix 8A", std::move(*a8aRun));
    auto a8bRun = appendix8bRun(db, context, Appendix8bOptions{});
    EXPECT_TRUE(a8bRun.ok()) << a8bRun.message().toStdString();
    if (a8bRun) out.emplace_back("Appendix 8B", std::move(*a8bRun));
    out.emplace_back("pay history",
                     payHistoryRun(db, context, defaultPayHistoryParameters(context)));
    return out;
  }

  test::ScratchCompany company{GetParam()};
  data::Database& db = company.db();
  session::YearContext context;
};

TEST_P(LayoutCachesOnForms, EveryFormComesOutTheSameKeptOrNot) {
  const auto all = runs();
  ASSERT_EQ(all.size(), 5u);
  for (const auto& [what, run] : all) {
    expectTheSameEveryWay(run, what);
    const Contents c = contentsOf(layOut(run));
    EXPECT_GT(c.pages, 10u) << what;
    EXPECT_GT(c.lines, c.pages * 10) << what;
  }
  // Between them the forms strike texts out and wrap others.
  size_t struck = 0, wrapped = 0;
  for (const auto& [what, run] : all) {
    const Contents c = contentsOf(layOut(run));
    struck += c.struck;
    wrapped += c.wrapped;
  }
  EXPECT_GT(struck, 0u);
  EXPECT_GT(wrapped, 0u);
}

// The runs lay documents out on several threads at once, each with its own caches.
TEST_P(LayoutCachesOnForms, ThreadsLayingOutAtOnceGetThePagesOfOneThread) {
  // The rows read beforehand, as the runs hand them to their threads: the database is this
  // thread's.
  auto all = runs();
  for (auto& entry : all) {
    data::Rows rows;
    ASSERT_TRUE(entry.second.rows->forEach([&](const data::Row& row) {
      rows.push_back(row);
      return true;
    }));
    entry.second.rows = std::make_shared<RowsSource>(std::move(rows));
  }
  std::vector<Document> expected;
  keepLayoutCaches(false);
  for (const auto& entry : all) expected.push_back(layOut(entry.second));
  keepLayoutCaches(true);
  constexpr int kThreads = 3;
  std::vector<std::vector<Document>> got(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      // Each thread takes the reports in another order, twice.
      for (int round = 0; round < 2; ++round)
        for (size_t i = 0; i < all.size(); ++i) {
          const size_t which = (i + static_cast<size_t>(t)) % all.size();
          auto doc = all[which].second.layout();
          if (round == 1) {
            got[t].resize(all.size());
            got[t][which] = doc ? std::move(*doc) : Document{};
          }
        }
    });
  for (std::thread& t : threads) t.join();
  for (int t = 0; t < kThreads; ++t)
    for (size_t i = 0; i < all.size(); ++i) expectSame(expected[i], got[t][i], all[i].first);
}

INSTANTIATE_TEST_SUITE_P(Engines, LayoutCachesOnForms, testing::ValuesIn(test::engines()),
                         test::engineName);

}  // namespace
}  // namespace ye::reports
