// Pages one at a time: a form run read a part at a time from the database gives the same pages
// as the whole run laid out, on both engines; any other report is laid out whole.

#include "reports/page_sequence.h"
#include "reports/render.h"
#include "support/files.h"
#include "support/test_db.h"

#include <QBuffer>
#include <QPdfWriter>

#include <gtest/gtest.h>

namespace ye::reports {
namespace {

QString q(const char* s) { return QString::fromLatin1(s); }

// One page per row, with the row's number and name.
Report formReport() {
  Report r;
  r.name = q("Form");
  r.detail.height = 250;
  r.detail.newPageAfter = true;
  r.detail.items.push_back(fieldItem(q("no"), QRectF(10, 10, 40, 6), q("NO")));
  r.detail.items.push_back(fieldItem(q("name"), QRectF(10, 20, 80, 6), q("NAME")));
  return r;
}

class PageSequences : public testing::TestWithParam<data::Engine> {
 protected:
  void SetUp() override {
    data::Database& db = scratch.db();
    ASSERT_TRUE(
        db.execDdl(q("CREATE TABLE PEOPLE (NO INTEGER PRIMARY KEY, NAME VARCHAR(20))")).ok());
    ASSERT_TRUE(db.begin().ok());
    // Inserted out of order: the order is the selection's.
    for (int i = 0; i < 45; ++i) {
      const int no = (i * 17) % 45 + 1;
      ASSERT_TRUE(db.exec(q("INSERT INTO PEOPLE (NO, NAME) VALUES (:n, :name)"),
                          {{q("n"), no}, {q("name"), q("PERSON %1").arg(no)}})
                      .ok());
    }
    ASSERT_TRUE(db.commit().ok());
  }
  ReportRun run() {
    ReportRun r{
        formReport(),
        std::make_shared<QuerySource>(scratch.db(), q("SELECT NO, NAME FROM PEOPLE ORDER BY NO")),
        {}};
    r.pagePerRow = true;
    return r;
  }

  test::ScratchDatabase scratch{GetParam()};
};

TEST_P(PageSequences, AFormRunReadAPartAtATimeGivesThePagesOfTheWholeRun) {
  const ReportRun form = run();
  auto whole = form.layout();
  ASSERT_TRUE(whole.ok()) << whole.message().toStdString();
  ASSERT_EQ(whole->pages.size(), 45u);

  PageSequence pages(form, form.report.page);
  ASSERT_TRUE(pages.laidOutAsViewed());
  ASSERT_EQ(pages.count().value(), 45);
  // Out of order, across blocks, and back, as a reader jumps about.
  for (int index : {44, 0, 7, 8, 23, 40, 1, 44}) {
    SCOPED_TRACE(index);
    auto page = pages.page(index);
    ASSERT_TRUE(page.ok()) << page.message().toStdString();
    const Page& expected = whole->pages[static_cast<size_t>(index)];
    EXPECT_EQ(page->number, index + 1);
    EXPECT_EQ(page->texts(q("no")), expected.texts(q("no")));
    EXPECT_EQ(page->texts(q("name")), (QStringList{q("PERSON %1").arg(index + 1)}));
  }
  EXPECT_FALSE(pages.page(45).ok());

  // Streaming every page gives them in order, once each, and stops when told.
  QStringList streamed;
  ASSERT_TRUE(pages
                  .forEach([&](const Page& p) {
                    streamed << p.texts(q("no")).value(0);
                    return p.number < 30;
                  })
                  .ok());
  ASSERT_EQ(streamed.size(), 30);
  EXPECT_EQ(streamed.first(), q("1"));
  EXPECT_EQ(streamed.last(), q("30"));
}

TEST_P(PageSequences, TheQuerySourceCountsAndReadsAPart) {
  QuerySource source(scratch.db(), q("SELECT NO, NAME FROM PEOPLE WHERE NO > :low ORDER BY NO"),
                     {{q("low"), 40}});
  EXPECT_EQ(source.size().value(), 5);
  QStringList read;
  ASSERT_TRUE(source
                  .forRange(1, 3,
                            [&](const data::Row& r) {
                              read << r.text(u"NO");
                              return true;
                            })
                  .ok());
  EXPECT_EQ(read, (QStringList{q("42"), q("43"), q("44")}));
  // The same from the general reading of any source, and past the end.
  RowsSource rows(scratch.db().select(q("SELECT NO FROM PEOPLE ORDER BY NO")).value());
  read.clear();
  ASSERT_TRUE(rows.DataSource::forRange(43, 10,
                                        [&](const data::Row& r) {
                                          read << r.text(u"NO");
                                          return true;
                                        })
                  .ok());
  EXPECT_EQ(read, (QStringList{q("44"), q("45")}));
  EXPECT_EQ(rows.DataSource::size().value(), 45);
}

TEST(PageSequence, AReportThatRunsAcrossPagesIsLaidOutWholeAndPrintsAPartOnAPagedDevice) {
  Report listing = formReport();
  listing.detail.height = 100;  // two rows a page
  listing.detail.newPageAfter = false;
  listing.pageFooter.height = 10;
  listing.pageFooter.items.push_back(
      systemItem(q("pages"), QRectF(10, 0, 60, 6), SystemValue::PageOfPages));
  std::vector<std::vector<QVariant>> values;
  for (int i = 1; i <= 5; ++i) values.push_back({i, q("PERSON %1").arg(i)});
  ReportRun run{listing,
                std::make_shared<RowsSource>(RowsSource::fromValues({q("NO"), q("NAME")}, values)),
                {}};
  PageSequence pages(run, listing.page);
  EXPECT_FALSE(pages.laidOutAsViewed());
  ASSERT_EQ(pages.count().value(), 3);
  EXPECT_EQ(pages.page(2)->texts(q("pages")), (QStringList{q("Page 3 of 3")}));

  // Pages painted one by one make a PDF of as many pages.
  QByteArray bytes;
  QBuffer buffer(&bytes);
  ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
  {
    QPdfWriter writer(&buffer);
    PagePainter painter(writer);
    ASSERT_TRUE(pages.forEach([&](const Page& p) { return painter.add(p).ok(); }).ok());
    ASSERT_TRUE(painter.finish().ok());
  }
  const QString text = test::pdfText(bytes);
  EXPECT_EQ(text.count(u'\f'), 3) << text.toStdString();
  EXPECT_TRUE(text.contains(q("PERSON 5"))) << text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, PageSequences, testing::ValuesIn(test::engines()),
                         test::engineName);

}  // namespace
}  // namespace ye::reports
