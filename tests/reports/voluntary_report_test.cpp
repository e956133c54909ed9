// The CPF voluntary report as laid out: titles, the employee groups with their fund classes,
// rates as percentages, and the totals that only the whole-year report prints.

#include "reports/voluntary_report.h"

#include "support/test_db.h"  // readable Qt values in failures

#include <gtest/gtest.h>

namespace ye::reports {
namespace {

// Rows built by hand are laid out into a Document, whose items are then read back by name and
// compared as text. fixture() holds the rows and context() the company, selection and print date;
// layOut() joins them for a given period and returns the pages. No database is queried, so the
// expected figures follow from the fixture alone, and changing a row there changes the expected
// texts below.
Money dollars(const char* s) { return *Money::parse(s); }

// The caller sets only the voluntary amounts. Fund class, CPF and wages are the same in every row,
// and category and rates stay unset unless the caller fills them in.
compute::VoluntaryRow row(const char* empNo, const char* name, const char* period,
                          const char* eeVol, const char* erVol) {
  compute::VoluntaryRow r;
  r.empNo = QString::fromLatin1(empNo);
  r.name = QString::fromLatin1(name);
  r.fundLevy = QStringLiteral("CLASS1");
  r.period = QString::fromLatin1(period);
  r.employeeVoluntary = dollars(eeVol);
  r.employerVoluntary = dollars(erVol);
  // Derived, so it cannot disagree with its parts: 30.00 and 12.50 give 42.50.
  r.total = r.employeeVoluntary + r.employerVoluntary;
  r.employeeCpf = dollars("-1200.00");
  r.employerCpf = dollars("1700.00");
  r.ordinaryWages = dollars("5000.00");
  return r;
}

// ADAM has two months and ZOE one, which gives two groups of different length. Only ADAM's first
// month has rates, and ZOE has no category, so the fallbacks are exercised too.
std::vector<compute::VoluntaryRow> fixture() {
  auto adam1 = row("A2", "ADAM", "201401", "30.00", "12.50");
  adam1.category = QStringLiteral("VOL2");
  // Halfway between two hundredths, so the printed rate shows the rounding: 5.125 comes out as
  // 5.13%.
  adam1.eeVolRate = dollars("5.125");
  adam1.erVolRate = dollars("2.50");
  auto adam2 = row("A2", "ADAM", "201402", "1234.56", "0");
  adam2.category = QStringLiteral("VOL2");
  return {adam1, adam2, row("Z1", "ZOE", "201401", "7.00", "0")};
}

session::YearContext context() {
  session::YearContext c;
  c.companyName = QStringLiteral("DEMO PTE LTD");
  c.selectionName = QStringLiteral("SALES");
  c.printDate = QDate(2015, 2, 27);
  return c;
}

// A failed layout is recorded as a test failure and yields an empty Document, so the callers must
// assert the page count before they index pages.
Document layOut(const QString& period) {
  LayoutOptions options;
  options.printDate = QDate(2015, 2, 27);
  auto doc =
      layoutReport(voluntaryReport(context(), period), voluntaryReportRows(fixture()), options);
  EXPECT_TRUE(doc.ok()) << doc.message().toStdString();
  return doc.ok() ? std::move(*doc) : Document{};
}

TEST(VoluntaryReport, WholeYearGroupsEachEmployeeWithHisTotals) {
  const Document doc = layOut(QStringLiteral("DETAIL"));
  ASSERT_EQ(doc.pages.size(), 1u);
  const Page& page = doc.pages[0];
  EXPECT_EQ(page.setup.orientation, QPageLayout::Landscape);
  EXPECT_EQ(page.texts(u"title"),
            QStringList{QStringLiteral("YTD CPF VOLUNTARY REPORT AS AT PERIOD 12")});
  EXPECT_EQ(page.texts(u"company"), QStringList{QStringLiteral("DEMO PTE LTD")});
  EXPECT_EQ(page.texts(u"query"), QStringList{QStringLiteral("Query : SALES")});
  EXPECT_EQ(page.texts(u"amountTitle"),
            (QStringList{"Vol CPF'ee$", "Emp'er$", "Vol Total$", "CPF'ee", "CPF 'er", "Add Wages",
                         "Ord Wages", "Act Aw Paid"}));

  // The actual class, or the paid one when none is set.
  EXPECT_EQ(page.texts(u"empName"), (QStringList{"ADAM", "ZOE"}));
  EXPECT_EQ(page.texts(u"fund"), (QStringList{"CLASS1", "CLASS1"}));
  EXPECT_EQ(page.texts(u"actualFund"), (QStringList{"VOL2", "CLASS1"}));

  // Rates are percentages; a month without a rate row shows none.
  EXPECT_EQ(page.texts(u"eeRate"), (QStringList{"5.13%", "", ""}));
  EXPECT_EQ(page.texts(u"erRate"), (QStringList{"2.50%", "", ""}));
  EXPECT_EQ(page.texts(u"EE_VOLUNTARY"), (QStringList{"30.00", "1,234.56", "7.00"}));
  EXPECT_EQ(page.texts(u"VOL_TOTAL"), (QStringList{"42.50", "1,234.56", "7.00"}));
  EXPECT_EQ(page.texts(u"EMPLOYEECPF"), (QStringList{"-1,200.00", "-1,200.00", "-1,200.00"}));

  // Each employee's totals restart with him.
  EXPECT_EQ(page.texts(u"total_EE_VOLUNTARY"), (QStringList{"1,264.56", "7.00"}));
  // Two months of 5000.00 make ADAM's 10,000.00, while ZOE's single month stays at 5,000.00.
  EXPECT_EQ(page.texts(u"total_CPFOWWAGE"), (QStringList{"10,000.00", "5,000.00"}));

  // Nothing runs off the paper.
  const double right = page.setup.size().width() - page.setup.margins.right();
  // The tiny tolerance absorbs floating-point error in the box edges.
  for (const PlacedItem& item : page.items)
    EXPECT_LE(item.box.right(), right + 1e-6) << item.name.toStdString();
}

TEST(VoluntaryReport, AMonthHasItsOwnTitleAndNoTotals) {
  const Document doc = layOut(QStringLiteral("201403"));
  ASSERT_EQ(doc.pages.size(), 1u);
  EXPECT_EQ(doc.pages[0].texts(u"title"),
            QStringList{QStringLiteral("MONTHLY CPF VOLUNTARY REPORT AS AT PERIOD 03")});
  EXPECT_TRUE(doc.pages[0].texts(u"totalTitle").isEmpty());
  // The period picks the title and drops the totals but does not filter the rows: all three
  // fixture rows appear, though none is of 201403.
  EXPECT_EQ(doc.pages[0].texts(u"period").size(), 3);
}

}  // namespace
}  // namespace ye::reports
