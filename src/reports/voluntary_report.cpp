/*
 * Lays out and fills the CPF voluntary report, a landscape list grouped by employee with one line
 * per period. voluntaryReport describes the bands, voluntaryReportRows turns computed rows into
 * named columns, and voluntaryReportRun joins the two with a source that computes its rows when
 * read. The column names tie these together: the fields and sums of the layout find their values
 * by the names in kColumns. A run for the whole year also gets a totals line under each employee.
 */
#include "reports/voluntary_report.h"

namespace ye::reports {

namespace {

constexpr double kLine = 5;  // mm, one 9-point line with a little air
constexpr double kRateWidth = 20;
constexpr double kAmountWidth = 25;
// One millimetre more than the column width, which leaves a gap between neighbouring amounts.
constexpr double kAmountStep = 26;
// The second rate column ends at 40 + 20 = 60, so the amounts begin 4 mm after it.
constexpr double kFirstAmount = 64;

const QString kAmountFormat = QStringLiteral("#,##0.00");
const QString kRateFormat = QStringLiteral("0.00%");

// The columns of the report's rows.
const QStringList kColumns{
    QStringLiteral("EMP_NO"),      QStringLiteral("EMP_NAME"),     QStringLiteral("FUND_LEVY"),
    QStringLiteral("ACTUAL_FUND"), QStringLiteral("PERIOD"),       QStringLiteral("EE_VOL"),
    QStringLiteral("ER_VOL"),      QStringLiteral("EE_VOLUNTARY"), QStringLiteral("ER_VOLUNTARY"),
    QStringLiteral("VOL_TOTAL"),   QStringLiteral("EMPLOYEECPF"),  QStringLiteral("EMPLOYERCPF"),
    QStringLiteral("CPFAWWAGE"),   QStringLiteral("CPFOWWAGE"),    QStringLiteral("ACTUAL_AW_PAID"),
};

// One entry drives the column title, the detail field and the yearly total, so the three stay in
// line. The field must be one of the names in kColumns.
struct AmountColumn {
  const char* title;
  const char* field;
};

// In the order printed, from kFirstAmount.
const AmountColumn kAmounts[] = {
    {"Vol CPF'ee$", "EE_VOLUNTARY"}, {"Emp'er$", "ER_VOLUNTARY"},       {"Vol Total$", "VOL_TOTAL"},
    {"CPF'ee", "EMPLOYEECPF"},       {"CPF 'er", "EMPLOYERCPF"},        {"Add Wages", "CPFAWWAGE"},
    {"Ord Wages", "CPFOWWAGE"},      {"Act Aw Paid", "ACTUAL_AW_PAID"},
};

// Column 0 starts at 64 mm and column 7, the last, at 64 + 7 * 26 = 246.
double amountLeft(int i) { return kFirstAmount + i * kAmountStep; }
// Gives 246 + 25 = 271 mm, within the 277 mm that landscape A4 leaves between margins of 10. A
// ninth column would end at 297 and run past the margin.
double rightEdge() { return amountLeft(std::size(kAmounts) - 1) + kAmountWidth; }

QVariant amount(Money m) { return m.toDouble(); }

// The rates are kept in percent while the format shows a fraction as a percentage.
QVariant rate(const std::optional<Money>& percent) {
  // A rate of 5 becomes 0.05 and prints as 5.00%. A missing rate stays an empty value, which keeps
  // it distinct from a rate of zero.
  return percent ? QVariant(percent->mulDiv(1, 100).toDouble()) : QVariant();
}

// Keeps its own copies of the context and the selection but only a reference to the database,
// which must therefore outlive the source.
class VoluntarySource : public DataSource {
 public:
  VoluntarySource(const data::Database& db, session::YearContext context,
                  compute::VoluntarySelection selection)
      : m_db(db), m_context(std::move(context)), m_selection(std::move(selection)) {}

  // The rows are computed afresh on each call and nothing is kept between calls. If the
  // computation fails, its error is returned before `onRow` has seen a row.
  Status forEach(const std::function<bool(const data::Row&)>& onRow) const override {
    auto rows = compute::voluntaryRows(m_db, m_context, m_selection);
    if (!rows) return rows.error();
    return voluntaryReportRows(*rows).forEach(onRow);
  }

 private:
  const data::Database& m_db;
  session::YearContext m_context;
  compute::VoluntarySelection m_selection;
};

}  // namespace

// A single period shows its last two characters, so one ending in 03 gives "AS AT PERIOD 03". The
// whole year has a fixed title naming period 12.
QString voluntaryReportTitle(const QString& period) {
  if (period == compute::kWholeYear)
    return QStringLiteral("YTD CPF VOLUNTARY REPORT AS AT PERIOD 12");
  return QStringLiteral("MONTHLY CPF VOLUNTARY REPORT AS AT PERIOD ") + period.right(2);
}

// The period decides only the title and whether employees get a totals footer; the columns are the
// same either way. Positions are millimetres from the left margin, and the column header, detail
// and footer bands must use the same ones for titles, values and totals to line up.
Report voluntaryReport(const session::YearContext& context, const QString& period) {
  Report r;
  r.name = voluntaryReportTitle(period);
  r.page.orientation = QPageLayout::Landscape;
  const double right = rightEdge();

  r.pageHeader.height = 22;
  r.pageHeader.items = {
      sized(labelItem(QStringLiteral("company"), QRectF(0, 0, 160, 7), context.companyName), 12,
            true),
      sized(labelItem(QStringLiteral("title"), QRectF(0, 7, 160, 7), r.name), 11, true),
      sized(labelItem(QStringLiteral("query"), QRectF(0, 14, 160, 6),
                      QStringLiteral("Query : ") + context.selectionName),
            9),
      rightAligned(sized(systemItem(QStringLiteral("date"), QRectF(right - 60, 0, 60, 6),
                                    SystemValue::PrintDate, QStringLiteral("DD/MM/YYYY")),
                         9)),
      rightAligned(sized(systemItem(QStringLiteral("page"), QRectF(right - 60, 7, 60, 6),
                                    SystemValue::PageOfPages),
                         9)),
  };

  r.columnHeader.height = 8;
  r.columnHeader.items = {
      sized(labelItem(QStringLiteral("periodTitle"), QRectF(0, 0, 16, kLine),
                      QStringLiteral("Period")),
            9, true),
      rightAligned(sized(labelItem(QStringLiteral("eeRateTitle"), QRectF(18, 0, kRateWidth, kLine),
                                   QStringLiteral("Vol Ee %")),
                         9, true)),
      rightAligned(sized(labelItem(QStringLiteral("erRateTitle"), QRectF(40, 0, kRateWidth, kLine),
                                   QStringLiteral("Vol Er %")),
                         9, true)),
  };
  // Uses the same left edge and width as the detail loop below, and both align right, so each
  // title ends where its figures end.
  for (int i = 0; i < static_cast<int>(std::size(kAmounts)); ++i)
    r.columnHeader.items.push_back(rightAligned(sized(
        labelItem(QStringLiteral("amountTitle"), QRectF(amountLeft(i), 0, kAmountWidth, kLine),
                  QString::fromLatin1(kAmounts[i].title)),
        9, true)));
  // A box of zero height draws a straight rule, here 6.5 mm down the 8 mm band and as wide as the
  // columns.
  r.columnHeader.items.push_back(lineItem(QStringLiteral("rule"), QRectF(0, 6.5, right, 0)));

  Group employee;
  employee.name = QStringLiteral("employee");
  // A group lasts only while the number stays the same from row to row. The rows of an employee
  // must therefore arrive together, or his header would print again and his totals would be split.
  employee.keyField = QStringLiteral("EMP_NO");
  // An employee whose lines run over to another page is named again at its top.
  employee.repeatHeader = true;
  employee.header.height = 7;
  employee.header.items = {
      sized(fieldItem(QStringLiteral("empNo"), QRectF(0, 1, 30, kLine), QStringLiteral("EMP_NO")),
            9, true),
      sized(fieldItem(QStringLiteral("empName"), QRectF(32, 1, 90, kLine),
                      QStringLiteral("EMP_NAME")),
            9, true),
      sized(labelItem(QStringLiteral("fundTitle"), QRectF(124, 1, 22, kLine),
                      QStringLiteral("Fund/Levy : ")),
            9),
      sized(
          fieldItem(QStringLiteral("fund"), QRectF(146, 1, 30, kLine), QStringLiteral("FUND_LEVY")),
          9),
      sized(labelItem(QStringLiteral("actualFundTitle"), QRectF(180, 1, 34, kLine),
                      QStringLiteral("Actual Fund/Levy :")),
            9),
      sized(fieldItem(QStringLiteral("actualFund"), QRectF(214, 1, 30, kLine),
                      QStringLiteral("ACTUAL_FUND")),
            9),
  };

  r.detail.height = kLine;
  r.detail.items = {
      sized(fieldItem(QStringLiteral("period"), QRectF(0, 0, 16, kLine), QStringLiteral("PERIOD")),
            9),
      rightAligned(sized(fieldItem(QStringLiteral("eeRate"), QRectF(18, 0, kRateWidth, kLine),
                                   QStringLiteral("EE_VOL"), kRateFormat),
                         9)),
      rightAligned(sized(fieldItem(QStringLiteral("erRate"), QRectF(40, 0, kRateWidth, kLine),
                                   QStringLiteral("ER_VOL"), kRateFormat),
                         9)),
  };
  // Each item takes its column's name as its own, so hooks can find an amount by it.
  for (int i = 0; i < static_cast<int>(std::size(kAmounts)); ++i) {
    const QString field = QString::fromLatin1(kAmounts[i].field);
    r.detail.items.push_back(rightAligned(sized(
        fieldItem(field, QRectF(amountLeft(i), 0, kAmountWidth, kLine), field, kAmountFormat), 9)));
  }

  // The whole year closes each employee with his totals.
  if (period == compute::kWholeYear) {
    // For a single period this block is skipped, and the footer, with no height and no items,
    // counts as absent.
    employee.footer.height = 9;
    employee.footer.items = {
        lineItem(QStringLiteral("totalRule"), QRectF(kFirstAmount, 0.5, right - kFirstAmount, 0)),
        sized(labelItem(QStringLiteral("totalTitle"), QRectF(0, 1.5, 30, kLine),
                        QStringLiteral("Total :")),
              9, true),
    };
    for (int i = 0; i < static_cast<int>(std::size(kAmounts)); ++i) {
      const QString field = QString::fromLatin1(kAmounts[i].field);
      const QString sumName = QStringLiteral("total_") + field;
      // The sum and the footer item that prints it are matched by name, for example
      // total_EE_VOLUNTARY. The empty braces leave the computed amount unset, so the column is
      // summed. The final 0 is the index of the employee group in r.groups; putting another group
      // before it would make these totals reset on the wrong group.
      r.sums.push_back({sumName, field, {}, Sum::Reset::Group, 0});
      employee.footer.items.push_back(rightAligned(sized(
          sumItem(sumName, QRectF(amountLeft(i), 1.5, kAmountWidth, kLine), sumName, kAmountFormat),
          9, true)));
    }
  }
  // Comes last because the group is moved from here; header and footer must be complete by now.
  r.groups.push_back(std::move(employee));
  return r;
}

// Values are matched to kColumns by position, 15 in each row, so a column added or moved there
// needs the same change in the list below. No rows in gives a source with no rows.
RowsSource voluntaryReportRows(const std::vector<compute::VoluntaryRow>& rows) {
  std::vector<std::vector<QVariant>> values;
  values.reserve(rows.size());
  for (const compute::VoluntaryRow& v : rows)
    values.push_back({v.empNo, v.name, v.fundLevy, v.actualFund(), v.period, rate(v.eeVolRate),
                      rate(v.erVolRate), amount(v.employeeVoluntary), amount(v.employerVoluntary),
                      amount(v.total), amount(v.employeeCpf), amount(v.employerCpf),
                      amount(v.additionalWages), amount(v.ordinaryWages), amount(v.actualAwPaid)});
  return RowsSource::fromValues(kColumns, values);
}

// Nothing is computed yet; the work, and any error from it, comes when the source is read. `db`
// must stay alive until then. Layout and source take the same selection, so the title and the
// totals footer agree with the rows.
ReportRun voluntaryReportRun(const data::Database& db, const session::YearContext& context,
                             const compute::VoluntarySelection& selection) {
  LayoutOptions options;
  // The printed date is the one in the context, not read from the clock here.
  options.printDate = context.printDate;
  return ReportRun{voluntaryReport(context, selection.period),
                   std::make_shared<VoluntarySource>(db, context, selection), options};
}

}  // namespace ye::reports
