// The CPF adjustment listing as laid out: its headings and notes, the figures of a row, and
// which employees it lists.

#include "reports/cpf_variance_report.h"

#include "support/test_db.h"  // readable Qt values in failures

#include <gtest/gtest.h>

namespace ye::reports {
namespace {

// The result of parse() is dereferenced unchecked, so s must be a valid amount.
Money dollars(const char* s) { return *Money::parse(s); }

// An employee with a ceiling of 85,000 whose additional wages were paid in full. Contributions and
// variances keep their defaults, and the tests set just the ones their case needs.
compute::CpfVariance row(const char* empNo, const char* ow, const char* aw) {
  compute::CpfVariance v;
  v.empNo = QString::fromLatin1(empNo);
  v.name = QStringLiteral("Employee ") + v.empNo;
  v.fundAcNo = QStringLiteral("S") + v.empNo;
  v.owaw = dollars("85000");
  v.ow = dollars(ow);
  v.aw = dollars(aw);
  v.paid = v.aw;
  return v;
}

// Uses EXPECT because ASSERT cannot stand in a function that returns a value. A failed layout
// gives an empty Document, and the callers' check for one page then ends the test.
Document layOut(const std::vector<compute::CpfVariance>& rows) {
  session::YearContext context;
  context.companyName = QStringLiteral("DEMO PTE LTD");
  context.printDate = QDate(2015, 2, 27);
  auto doc = cpfVarianceReportRun(context, rows).layout();
  EXPECT_TRUE(doc.ok()) << doc.message().toStdString();
  return doc.ok() ? std::move(*doc) : Document{};
}

TEST(CpfVarianceReport, ShowsTheWagesContributionsAndVariancesOfEachEmployee) {
  // Wages of 60,000 + 30,000.25 = 90,000.25 lie 5,000.25 above the ceiling.
  auto excess = row("E1", "60000", "30000.25");
  excess.name = QStringLiteral("MUHAMMAD HAFIZ BIN ABDUL RAHMAN SUBRAMANIAM");  // two lines
  // The employee's part is negative and the employer's positive, yet CONTRIBUTED must show
  // 18,000.30 + 14,400.45 = 32,400.75. Adding them with their signs would give -3,599.85.
  excess.employeeCpf = dollars("-18000.30");
  excess.employerCpf = dollars("14400.45");
  excess.employeeVariance = dollars("1000");
  excess.employerVariance = dollars("800");
  auto shortPaid = row("E2", "60000", "25000");
  // Paid differs from the additional wages here, so the columns CPFAWWAGE (25,000.00) and PAID
  // (20,000.00) cannot be mixed up unseen.
  shortPaid.paid = dollars("20000");
  shortPaid.employeeVariance = dollars("-1000");
  shortPaid.employerVariance = dollars("-800");

  const Document doc = layOut({excess, shortPaid});
  ASSERT_EQ(doc.pages.size(), 1u);
  const Page& page = doc.pages[0];
  EXPECT_EQ(page.setup.orientation, QPageLayout::Landscape);
  EXPECT_EQ(page.setup.paper, QPageSize::A4);
  EXPECT_EQ(page.setup.margins, QMarginsF(6.35, 6.35, 6.35, 6.35));
  EXPECT_EQ(page.texts(u"company"), QStringList{"DEMO PTE LTD"});
  EXPECT_EQ(page.texts(u"title"), QStringList{"CPF Adjustment Listing"});
  // Only the date comes from the context, so whatever follows it is not compared.
  EXPECT_TRUE(page.texts(u"printed").value(0).startsWith(QStringLiteral("27/02/2015 ")));
  EXPECT_EQ(page.texts(u"page"), QStringList{"Page 1 of 1"});
  // texts() gives the strings in the order of the page's items, so this fixes the order of the
  // headings as well as their wording.
  EXPECT_EQ(page.texts(u"heading"),
            (QStringList{"Employee#", "Name", "CPF Account No", "CPF CAPPING", "CPF wages",
                         "Ordinary", "Additional", "Actual Additional", "Contributed", "Approved",
                         "Total", "Employee", "Employer"}));
  EXPECT_EQ(page.texts(u"subheading"),
            (QStringList{"Wages", "Wages", "Wages", "CPF Fund ", " CPF  Fund", "Variance",
                         "Variance", "Variance"}));
  EXPECT_EQ(page.texts(u"note"),
            (QStringList{"Note : * Variance is positive means excess CPF contribution ( Claim "
                         "back from CPF Board)",
                         "Negative variance means short CPF contribution ( need to pay back to "
                         "CPF Board)"}));

  EXPECT_EQ(page.texts(u"EMP_NO"), (QStringList{"E1", "E2"}));
  EXPECT_EQ(page.texts(u"FUND_AC_NO"), (QStringList{"SE1", "SE2"}));
  EXPECT_EQ(page.texts(u"OWAW"), (QStringList{"85,000.00", "85,000.00"}));
  EXPECT_EQ(page.texts(u"CPF_WAGES"), (QStringList{"90,000.25", "85,000.00"}));
  EXPECT_EQ(page.texts(u"CPFAWWAGE"), (QStringList{"30,000.25", "25,000.00"}));
  EXPECT_EQ(page.texts(u"PAID"), (QStringList{"30,000.25", "20,000.00"}));
  // Both parts as the fund received them, summed before they are shown; the approved amount
  // leaves out the excess and adds the short payment.
  EXPECT_EQ(page.texts(u"CONTRIBUTED"), (QStringList{"32,400.75", "0.00"}));
  // Contributed less variance: 32,400.75 - 1,800 = 30,600.75 for E1, and 0 - (-1,800) = 1,800 for
  // E2.
  EXPECT_EQ(page.texts(u"APPROVED"), (QStringList{"30,600.75", "1,800.00"}));
  EXPECT_EQ(page.texts(u"VARIANCE"), (QStringList{"1,800.00", "-1,800.00"}));
  EXPECT_EQ(page.texts(u"EMPEE_VARIANCE"), (QStringList{"1,000.00", "-1,000.00"}));
  EXPECT_EQ(page.texts(u"EMPER_VARIANCE"), (QStringList{"800.00", "-800.00"}));
  // The totals close the listing.
  EXPECT_EQ(page.texts(u"totalTitle"), QStringList{"Total :"});
  // Both rows carry the same ceiling, 2 x 85,000, while the variances of 1,800 and -1,800 cancel
  // out in their total.
  EXPECT_EQ(page.texts(u"total_OWAW"), QStringList{"170,000.00"});
  EXPECT_EQ(page.texts(u"total_CONTRIBUTED"), QStringList{"32,400.75"});
  EXPECT_EQ(page.texts(u"total_VARIANCE"), QStringList{"0.00"});

  // Every text fits its box and nothing runs off the paper.
  const double right = page.setup.size().width() - page.setup.margins.right();
  for (const PlacedItem& item : page.items) {
    // The margin of 1e-6 only absorbs floating-point rounding in the box positions.
    EXPECT_LE(item.box.right(), right + 1e-6) << item.name.toStdString();
    // The long name of E1 is laid out on two lines, and each line is measured on its own.
    for (const TextLine& line : item.lines)
      EXPECT_LE(line.width, item.box.width() + 1e-6) << line.text.toStdString();
  }
}

TEST(CpfVarianceReport, ListsEmployeesAtTheCeilingOrWithAVariance) {
  // 60,000 + 24,999.99 is one cent under the ceiling of 85,000 and there is no variance, so this
  // row is left out. The next one reaches 85,000 exactly and is listed.
  auto below = row("BELOW", "60000", "24999.99");
  auto at = row("AT", "60000", "25000");
  auto varied = row("VARIED", "20000", "0");
  // Wages far below the ceiling, listed for the variance of -1 alone.
  varied.employerVariance = dollars("-1");
  auto evened = row("EVENED", "20000", "0");  // the parts cancel out
  evened.employeeVariance = dollars("5");
  // The rule looks at the sum of both parts, 5 + (-5) = 0, so this row is left out although
  // neither part is zero.
  evened.employerVariance = dollars("-5");
  const Document doc = layOut({below, at, varied, evened});
  ASSERT_EQ(doc.pages.size(), 1u);
  // The rows kept stay in the order they were passed in.
  EXPECT_EQ(doc.pages[0].texts(u"EMP_NO"), (QStringList{"AT", "VARIED"}));
  EXPECT_EQ(doc.pages[0].texts(u"VARIANCE"), (QStringList{"0.00", "-1.00"}));
}

}  // namespace
}  // namespace ye::reports
