/*
 * Lays out the CPF adjustment listing and turns computed variances into its rows. One column table
 * drives the headings, the detail fields, the totals and the names of the row values, so layout
 * and rows meet only through its field names and order. Rows pass the listing test first. They
 * reach the layout either ready made, from variances the caller already has, or through a source
 * that computes them from the database whenever it is read.
 */
#include "reports/cpf_variance_report.h"

namespace ye::reports {

namespace {

constexpr double kLine = 4.5;  // mm, one 8-point line with a little air
constexpr double kPoints = 8;
const QString kAmountFormat = QStringLiteral("#,##0.00");

// The field is at once the row's column name, the detail item's name and, with a prefix, the sum's
// name, so each must be unique in the table.
struct Column {
  const char* field;
  const char* title;     // first heading line
  const char* subtitle;  // second heading line, or none
  double left, width;    // mm
  bool amount;
};

// In the order printed, across the landscape page.
const Column kColumns[] = {
    {"EMP_NO", "Employee#", nullptr, 0, 17, false},
    {"EMP_NAME", "Name", nullptr, 18, 40, false},
    {"FUND_AC_NO", "CPF Account No", nullptr, 59, 24, false},
    {"OWAW", "CPF CAPPING", nullptr, 84, 20, true},
    {"CPF_WAGES", "CPF wages", nullptr, 105, 18, true},
    {"CPFOWWAGE", "Ordinary", "Wages", 124, 18, true},
    {"CPFAWWAGE", "Additional", "Wages", 143, 18, true},
    {"PAID", "Actual Additional", "Wages", 162, 24, true},
    {"CONTRIBUTED", "Contributed", "CPF Fund ", 187, 18, true},
    {"APPROVED", "Approved", " CPF  Fund", 206, 18, true},
    {"VARIANCE", "Total", "Variance", 225, 18, true},
    {"EMPEE_VARIANCE", "Employee", "Variance", 244, 18, true},
    {"EMPER_VARIANCE", "Employer", "Variance", 263, 18, true},
};

// The end of the last column, 263 + 18 = 281 mm. It holds only while the table's last entry is
// also the rightmost one.
double rightEdge() {
  const Column& last = kColumns[std::size(kColumns) - 1];
  return last.left + last.width;
}

QVariant amount(Money m) { return m.toDouble(); }

// Computes the variances on each read, not at construction. The database is held by reference and
// must outlive the source; the context is a copy.
class VarianceSource : public DataSource {
 public:
  VarianceSource(const data::Database& db, session::YearContext context)
      : m_db(db), m_context(std::move(context)) {}

  Status forEach(const std::function<bool(const data::Row&)>& onRow) const override {
    // A failed computation ends the read with its error before any row is passed on.
    auto rows = compute::cpfVariances(m_db, m_context);
    if (!rows) return rows.error();
    return cpfVarianceReportRows(*rows).forEach(onRow);
  }

 private:
  const data::Database& m_db;
  session::YearContext m_context;
};

}  // namespace

Report cpfVarianceReport(const session::YearContext& context) {
  Report r;
  r.name = QStringLiteral("CPF Adjustment Listing");
  r.page.orientation = QPageLayout::Landscape;
  r.page.margins = QMarginsF(6.35, 6.35, 6.35, 6.35);
  const double right = rightEdge();

  r.pageHeader.height = 16;
  r.pageHeader.items = listingHeaderItems(context.companyName, r.name, 180, right, kLine, kPoints);

  // The two heading lines take 2 × 4.5 = 9 mm, which leaves room for the rule at 10 mm inside the
  // band.
  r.columnHeader.height = 11;
  r.detail.height = kLine;
  for (const Column& c : kColumns) {
    auto place = [&c](Item item) { return c.amount ? rightAligned(item) : item; };
    const QString field = QString::fromLatin1(c.field);
    r.columnHeader.items.push_back(
        place(sized(labelItem(QStringLiteral("heading"), QRectF(c.left, 0, c.width, kLine),
                              QString::fromLatin1(c.title)),
                    kPoints, true)));
    if (c.subtitle)
      r.columnHeader.items.push_back(
          place(sized(labelItem(QStringLiteral("subheading"), QRectF(c.left, kLine, c.width, kLine),
                                QString::fromLatin1(c.subtitle)),
                      kPoints, true)));
    Item value = place(sized(fieldItem(field, QRectF(c.left, 0, c.width, kLine), field,
                                       c.amount ? kAmountFormat : QString()),
                             kPoints));
    // A long name goes on to a second line rather than over the next column.
    value.wrap = !c.amount;
    r.detail.items.push_back(value);
  }
  r.detail.canGrow = true;
  r.columnHeader.items.push_back(lineItem(QStringLiteral("rule"), QRectF(0, 10, right, 0)));

  // The listing closes with the totals of its amounts.
  r.summary.height = 2 + kLine;
  // The rule starts at the fourth entry, the first amount column (84 mm), and runs 197 mm to the
  // right edge. A text column added before it in the table would shift that index.
  r.summary.items = {lineItem(QStringLiteral("totalRule"),
                              QRectF(kColumns[3].left, 0.5, right - kColumns[3].left, 0)),
                     sized(labelItem(QStringLiteral("totalTitle"), QRectF(0, 1.5, 40, kLine),
                                     QStringLiteral("Total :")),
                           kPoints, true)};
  for (const Column& c : kColumns) {
    if (!c.amount) continue;
    const QString field = QString::fromLatin1(c.field);
    const QString sumName = QStringLiteral("total_") + field;
    // The sum is named after its field, so total_PAID adds up PAID; without a reset it runs over
    // the whole listing.
    r.sums.push_back({sumName, field, {}, Sum::Reset::Never, 0});
    r.summary.items.push_back(rightAligned(
        sized(sumItem(sumName, QRectF(c.left, 1.5, c.width, kLine), sumName, kAmountFormat),
              kPoints, true)));
  }

  r.pageFooter.height = 10;
  r.pageFooter.items = {
      sized(labelItem(QStringLiteral("note"), QRectF(0, 0, right, kLine),
                      QStringLiteral("Note : * Variance is positive means excess CPF contribution "
                                     "( Claim back from CPF Board)")),
            kPoints),
      sized(labelItem(QStringLiteral("note"), QRectF(0, kLine, right, kLine),
                      QStringLiteral("Negative variance means short CPF contribution ( need to "
                                     "pay back to CPF Board)")),
            kPoints),
  };
  return r;
}

// Wages equal to the ceiling already count. The two variances are added before the test, so their
// net decides.
bool listedForVariance(const compute::CpfVariance& row) {
  return row.ow + row.aw >= row.owaw || !(row.employeeVariance + row.employerVariance).isZero();
}

RowsSource cpfVarianceReportRows(const std::vector<compute::CpfVariance>& rows) {
  QStringList columns;
  for (const Column& c : kColumns) columns << QString::fromLatin1(c.field);
  std::vector<std::vector<QVariant>> values;
  for (const compute::CpfVariance& v : rows) {
    if (!listedForVariance(v)) continue;
    // Employee contributions are stored negative; the fund received both parts.
    const Money contributed = v.employerCpf - v.employeeCpf;
    // The approved amount is derived from this: employer 170 and employee -200 make 370
    // contributed, variances of 17 and 20 total 37, and 333 remains as approved.
    const Money total = v.employeeVariance + v.employerVariance;
    // The values match the columns by position alone, so a column added or moved in the table
    // needs the same change here.
    values.push_back({v.empNo, v.name, v.fundAcNo, amount(v.owaw), amount(v.ow + v.aw),
                      amount(v.ow), amount(v.aw), amount(v.paid), amount(contributed),
                      amount(contributed - total), amount(total), amount(v.employeeVariance),
                      amount(v.employerVariance)});
  }
  return RowsSource::fromValues(columns, values);
}

// The rows are filtered and copied at once, so the run needs neither a database nor the caller's
// vector afterwards.
ReportRun cpfVarianceReportRun(const session::YearContext& context,
                               const std::vector<compute::CpfVariance>& rows) {
  LayoutOptions options;
  options.printDate = context.printDate;
  return ReportRun{cpfVarianceReport(context),
                   std::make_shared<RowsSource>(cpfVarianceReportRows(rows)), options};
}

// Nothing is computed yet: the work, and any error from it, comes when the source is read. The
// database must live as long as the run.
ReportRun cpfVarianceReportRun(const data::Database& db, const session::YearContext& context) {
  LayoutOptions options;
  options.printDate = context.printDate;
  return ReportRun{cpfVarianceReport(context), std::make_shared<VarianceSource>(db, context),
                   options};
}

}  // namespace ye::reports
