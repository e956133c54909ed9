/*
 * Reads the user's employees with one query, drops in memory those outside the year, and pairs the
 * kept rows with a layout of one line per employee. The column table drives both the headings and
 * the detail fields, so the two stay aligned. The total is handed to the layout as a finished
 * number, so the rows must be read and filtered before the report is built.
 */
#include "reports/query_listing.h"

namespace ye::reports {

namespace {

// Height of one text row in mm, as the layout's boxes are measured; the header, heading and total
// bands are built around it.
constexpr double kLine = 5;
constexpr double kPoints = 9;

// Positions are mm from the left margin, each column ending 1 mm before the next starts: Name runs
// from 26 to 96 and Department starts at 97. Widening one means moving all those after it.
struct ListColumn {
  const char* title;
  // Must be a column the query below selects, since the detail item reads its value from the row
  // by this name.
  const char* field;
  double left, width;
  bool date;
};
constexpr ListColumn kColumns[] = {{"Employee#", "EMP_NO", 0, 25, false},
                                   {"Name", "EMP_NAME", 26, 70, false},
                                   {"Department", "DEPARTMENT_CODE", 97, 22, false},
                                   {"Category", "CATEGORY_CODE", 120, 20, false},
                                   {"Hired Date", "HIRED_DATE", 141, 22, true},
                                   {"Termination Date", "TERMINATION_DATE", 164, 26, true}};

Report listingReport(const session::YearContext& context, const QString& description,
                     qsizetype count) {
  Report r;
  r.name = QStringLiteral("Query Listing : ") + description;
  // Printable width between the margins; it sets how far the rules run, while the columns keep
  // their fixed places.
  const double right = r.page.size().width() - r.page.margins.left() - r.page.margins.right();
  r.pageHeader.height = 16;
  r.pageHeader.items = listingHeaderItems(context.companyName, r.name, 130, right, kLine, kPoints);
  // 7 mm: the headings take the first 5 and the rule lies at 6.
  r.columnHeader.height = kLine + 2;
  r.detail.height = kLine;
  for (const ListColumn& c : kColumns) {
    const QString field = QString::fromLatin1(c.field);
    r.columnHeader.items.push_back(
        sized(labelItem(QStringLiteral("heading"), QRectF(c.left, 0, c.width, kLine),
                        QString::fromLatin1(c.title)),
              kPoints, true));
    r.detail.items.push_back(sized(fieldItem(field, QRectF(c.left, 0, c.width, kLine), field,
                                             c.date ? QStringLiteral("DD/MM/YYYY") : QString()),
                                   kPoints));
  }
  r.columnHeader.items.push_back(lineItem(QStringLiteral("rule"), QRectF(0, kLine + 1, right, 0)));
  r.summary.height = kLine + 2;
  r.summary.items = {
      lineItem(QStringLiteral("totalRule"), QRectF(0, 0.5, right, 0)),
      sized(labelItem(QStringLiteral("totalTitle"), QRectF(0, 1.5, 40, kLine),
                      QStringLiteral("Total Employee")),
            kPoints, true),
      sized(labelItem(QStringLiteral("total"), QRectF(41, 1.5, 30, kLine), QString::number(count)),
            kPoints, true)};
  return r;
}

}  // namespace

Result<ReportRun> queryListing(const data::Database& db, const session::YearContext& context,
                               const query::Condition& selection, const QString& description) {
  auto calendar = session::PayGroupCalendar::load(db, context);
  if (!calendar) return calendar.error();
  // The join lists an employee only if EMPSERV has a row for this user; two such rows would list
  // and count the employee twice.
  data::Params params{{QStringLiteral("USERID"), context.user}};
  // The user's own restriction stays in force: a selection never widens what the user may see.
  const QString sql =
      QStringLiteral(
          "SELECT EMPLOYEE.PAY_GROUP, EMPLOYEE.EMP_NO, EMPLOYEE.EMP_NAME, EMPLOYEE.HIRED_DATE, "
          "EMPLOYEE.LAST_PAYMENT_DATE, EMPLOYEE.TERMINATION_DATE, EMPLOYEE.DEPARTMENT_CODE, "
          "EMPLOYEE.CATEGORY_CODE FROM EMPLOYEE, EMPSERV WHERE EMPLOYEE.EMP_NO = EMPSERV.EMP_NO "
          "AND EMPSERV.USERID = :USERID") +
      query::Condition::all({context.userCondition, selection}).appendTo(db.dialect(), params) +
      QStringLiteral(" ORDER BY EMPLOYEE.EMP_NAME, EMPLOYEE.EMP_NO");
  data::Rows kept;
  Status s = db.forEach(sql, params, [&](const data::Row& r) {
    // PAY_GROUP and LAST_PAYMENT_DATE are selected only for this test; no column prints them.
    const session::EmploymentDates e{r.text(u"PAY_GROUP"), r.date(u"HIRED_DATE"),
                                     r.date(u"LAST_PAYMENT_DATE"), r.date(u"TERMINATION_DATE")};
    if (session::belongsToYearA(e, *calendar)) kept.push_back(r);
    return true;
  });
  if (!s) return s.error();
  // Taken before the rows are moved into the source below, after which the size of `kept` can no
  // longer be relied on.
  const qsizetype count = static_cast<qsizetype>(kept.size());
  LayoutOptions options;
  options.printDate = context.printDate;
  return ReportRun{listingReport(context, description, count),
                   std::make_shared<RowsSource>(std::move(kept)), options};
}

}  // namespace ye::reports
