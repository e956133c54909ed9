/*
 * Lays out and fills the one-page IR8S form of an employee, for a report run and for stored PDF
 * documents. The geometry is fixed and built once; the words and figures, labels included, are
 * made afresh from an employee row plus a page context read beforehand from the database. Both
 * halves meet only through slot names, so a slot added or renamed in the layout needs the same
 * change in the texts. A report run reads the whole context at once, while the electronic run
 * reads it slice by slice and renders one PDF per employee. In both, a filter can drop employees
 * who have nothing that calls for the form.
 */
#include "reports/ir8s_page.h"

#include "reports/display_format.h"
#include "reports/e_forms.h"
#include "reports/form_page.h"
#include "reports/render.h"
#include "reports/year_parameters.h"
#include "submission/year_end_data.h"

namespace ye::reports {

namespace {

const QString kAmount = QStringLiteral("#,##0.00");
const QString kDate = QStringLiteral("DD/MM/YYYY");
// Stands in the money cells of a refund line that has no refund, so an unused line prints zeros
// beside blank dates.
const QString kZero = QStringLiteral("0.00");

QString q(const char* s) { return QString::fromUtf8(s); }
// An invalid date, which is how a missing one arrives here, becomes an empty text and leaves its
// place on the form blank.
QString dateText(const QDate& d) { return d.isValid() ? formatDate(d, kDate) : QString(); }
QString amount(Money m) { return formatMoney(m, kAmount); }

// The monthly columns of section A, in the order of the table.
constexpr const char* kMonthColumns[6] = {"CPFOWWAGE", "OWCPFEMPER", "OWCPFEMPEE",
                                          "CPFAWWAGE", "AWCPFEMPER", "AWCPFEMPEE"};
// Index of CPFAWWAGE in kMonthColumns. It picks the column that takes the bonus adjustment and the
// one printed with its sign, so it must move with that column if the order changes.
constexpr int kAdditionalWages = 3;
const char* const kMonthNames[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                     "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
// The items of a refund line, in the order of the line.
constexpr const char* kRefundItems[9] = {"Wages",  "Period",   "Paid",  "ErRefund", "ErInt",
                                         "ErDate", "EeRefund", "EeInt", "EeDate"};

// Name of a month's cell in section A: month 3, column 2 gives "m03c2". Columns count from 1 here,
// although the value arrays count from 0; the layout and the texts both call this, which keeps the
// names equal.
QString monthSlot(int month, int column) {
  return QStringLiteral("m%1c%2").arg(month, 2, 10, QChar(u'0')).arg(column);
}
QString refundSlot(int line, int item) {
  return QStringLiteral("r%1%2").arg(line).arg(QLatin1String(kRefundItems[item]));
}

using Slot = FormSlot;

using PageLayout = FormLayout;

// The frame stands one unit outside the text area, which runs from 0 to 200, so that borders do
// not touch the text.
constexpr double kLeft = -1, kRight = 201;

// Places the slots from top to bottom with a running y: each block adds its elements at offsets
// from y and then moves y on. Changing a step therefore shifts everything below it, and the sum
// has to stay within the detail height of 290 set in ir8sPageReport. No employee data enters here.
PageLayout buildPage() {
  PageLayout page;
  auto& s = page.texts;
  // The defaults describe the commonest slot, a one-line label of 8 points, left aligned and not
  // bold. Text that may run over needs both wrap and a larger h, as the remarks do.
  auto add = [&](const char* name, double x, double y, double w, double points = 8,
                 bool bold = false, bool right = false, bool wrap = false, double h = 4) {
    s.push_back({q(name), x, y, w, points, bold, right, wrap, h});
  };
  auto hrule = [&](double y) {
    // A rectangle of zero height is a horizontal line across the full frame.
    page.rules.push_back(
        {QStringLiteral("rule"), ItemKind::Line, QRectF(kLeft, y, kRight - kLeft, 0)});
  };
  auto box = [&](double x, double y, double w, double h) {
    page.rules.push_back({QStringLiteral("rule"), ItemKind::Rect, QRectF(x, y, w, h)});
  };
  double y = 0;
  add("formTitle", 0, y, 40, 18, true, false, false, 8);
  add("yearBox", 42, y + 1, 20, 18, true, false, false, 8);
  y += 9;
  add("title", 0, y, 200, 10, true, false, false, 5);
  y += 5;
  add("instruction", 0, y, 200, 8);
  y += 4.5;
  add("notice1", 0, y, 200, 7.5, true);
  y += 3.6;
  add("notice2", 0, y, 200, 7.5, true);
  y += 3.6;
  add("notice3", 0, y, 200, 7.5, true);
  y += 5.5;

  // The top of the block is kept because its height is known only once its last line is placed;
  // the box is then drawn from here. The months, refund and declaration tables work the same way.
  const double particulars = y - 1;
  add("nameLabel", 0, y, 62);
  add("name", 64, y, 136, 8, true);
  y += 5;
  hrule(y - 1);
  add("dobLabel", 0, y, 26);
  add("dob", 28, y, 24);
  add("taxRefLabel", 60, y, 24);
  add("taxRef", 84, y, 40, 8, true);
  add("nricLabel", 126, y, 10);
  add("slash", 136, y, 3);
  add("finLabel", 139, y, 61);
  y += 5;
  hrule(y - 1);
  add("employerTaxRefLabel", 0, y, 40);
  add("employerTaxRefUen", 40, y, 12);
  add("employerTaxRef", 54, y, 60, 8, true);
  y += 5;
  hrule(y - 1);
  add("datesLabel", 0, y, 120);
  y += 4;
  add("commencementLabel", 4, y, 40);
  add("commencement", 44, y, 24);
  add("cessationLabel", 80, y, 34);
  add("cessation", 114, y, 24);
  y += 5;
  hrule(y - 1);
  add("prLabel1", 0, y, 34, 7);
  add("prLabel2", 0, y + 3, 34, 7);
  add("prLabel3", 0, y + 6, 34, 7);
  add("prLabel4", 0, y + 9, 34, 7);
  add("prDate", 36, y + 4, 26);
  add("renounceLabel1", 80, y + 1.5, 34, 7);
  add("renounceLabel2", 80, y + 4.5, 34, 7);
  add("renounceLabel3", 80, y + 7.5, 34, 7);
  add("renounceDate", 116, y + 4, 26);
  y += 14;
  box(kLeft, particulars, kRight - kLeft, y - 1 - particulars);

  add("sectionA", 0, y, 200, 8, true);
  y += 5;
  // The table of the months: MTH, then three columns of ordinary and three of additional wages.
  const double colX[7] = {0, 16, 47, 78, 109, 140, 171};
  // The wage columns stand 31 apart and are 29 wide, leaving a gap of 2. A heading over two
  // columns is therefore 2 * 29 + 2 = 60 wide: from 47 it ends at 107, short of the next column at
  // 109.
  const double colW = 29;
  const double table = y - 1;
  add("mthHeading", colX[0], y + 3, 14, 7, true);
  add("owHeading", colX[1], y + 3, colW, 7, true);
  add("owCpfHeading", colX[2], y, 2 * colW + 2, 7, true);
  add("awHeading", colX[4], y + 3, colW, 7, true);
  add("awCpfHeading", colX[5], y, 2 * colW + 2, 7, true);
  add("owErHeading", colX[2], y + 4, colW, 7, true, true);
  add("owEeHeading", colX[3], y + 4, colW, 7, true, true);
  add("awErHeading", colX[5], y + 4, colW, 7, true, true);
  add("awEeHeading", colX[6], y + 4, colW, 7, true, true);
  y += 8.5;
  hrule(y - 1);
  // Row 13 is the total: it takes the slots "totalLabel" and "t1" to "t6", is bold and has a rule
  // above it. The month labels are "mth1" to "mth12" without a leading zero, unlike the names from
  // monthSlot.
  for (int month = 1; month <= 13; ++month) {
    const bool total = month == 13;
    if (total) hrule(y - 0.8);
    s.push_back(
        {total ? q("totalLabel") : QStringLiteral("mth%1").arg(month), colX[0], y, 14, 8, total});
    // Starts at 1 because colX[0] holds the month names; the same number then serves as the column
    // part of the slot name.
    for (int c = 1; c <= 6; ++c)
      s.push_back({total ? QStringLiteral("t%1").arg(c) : monthSlot(month, c), colX[c], y, colW, 8,
                   total, true});
    y += total ? 5 : 4.2;
  }
  box(kLeft, table, kRight - kLeft, y - 1 - table);
  // Zero-width rectangles are the vertical separators, one unit left of each wage column. They and
  // the box use the same bottom edge, so both have to be added before y moves on.
  for (int c = 1; c <= 6; ++c)
    page.rules.push_back(
        {QStringLiteral("rule"), ItemKind::Line, QRectF(colX[c] - 1, table, 0, y - 1 - table)});
  y += 1;

  add("approvalLabel", 0, y, 160, 7.5, false, false, true, 7);
  add("yesLabel", 164, y, 8);
  add("yesBox", 172, y, 5, 8, true);
  add("noLabel", 182, y, 6);
  add("noBox", 189, y, 5, 8, true);
  // The squares are drawn for every employee; the texts put an X into yesBox or noBox, which start
  // one unit inside them.
  box(171, y - 0.3, 5, 4);
  box(188, y - 0.3, 5, 4);
  y += 7.5;
  add("sectionB", 0, y, 200, 8, true);
  y += 4.5;
  add("erContributionLabel", 4, y, 50);
  add("erDollar", 54, y, 4);
  add("erContribution", 58, y, 30, 8, false, true);
  add("eeContributionLabel", 100, y, 50);
  add("eeDollar", 150, y, 4);
  add("eeContribution", 154, y, 30, 8, false, true);
  y += 6;

  add("sectionCNote", 0, y, 200, 7.5);
  y += 4;
  add("sectionC", 0, y, 200, 8, true);
  y += 5;
  // The refund table: wages paid (amount, period, date) and the refunds with their dates.
  const double rx[9] = {0, 22, 60, 80, 102, 122, 142, 164, 184};
  // Each width ends one unit before the next column starts, for example 22 + 37 = 59 before 60.
  // The last column, 184 + 17 = 201, reaches the right edge of the frame.
  const double rw[9] = {21, 37, 19, 21, 19, 19, 21, 19, 17};
  const double refundTop = y - 1;
  add("wagesHeading", 0, y, 78, 7, true);
  add("refundHeading", 80, y, 120, 7, true);
  y += 3.5;
  add("employerHeading", 80, y, 60, 7, true);
  add("employeeHeading", 142, y, 58, 7, true);
  y += 3.5;
  const char* itemHeadings[9] = {"hAmount", "hPeriod",   "hPaid",  "hErRefund", "hErInt",
                                 "hErDate", "hEeRefund", "hEeInt", "hEeDate"};
  for (int i = 0; i < 9; ++i) add(itemHeadings[i], rx[i], y, rw[i], 6.5, true);
  y += 3.5;
  const char* dollars[5] = {"d0", "d3", "d4", "d6", "d7"};
  // The money columns of the refund table, named after their index ("d0" stands over column 0).
  // The same five indexes are right aligned in the lines below and preset to zero in
  // ir8sPageTexts, so the three places must change together.
  const int dollarAt[5] = {0, 3, 4, 6, 7};
  for (int i = 0; i < 5; ++i) add(dollars[i], rx[dollarAt[i]], y, rw[dollarAt[i]], 7, true, true);
  y += 4;
  hrule(y - 1);
  // The form has room for three refund lines; ir8sPageTexts fills the same three.
  for (int line = 1; line <= 3; ++line) {
    for (int i = 0; i < 9; ++i) {
      const bool money = i == 0 || i == 3 || i == 4 || i == 6 || i == 7;
      s.push_back({refundSlot(line, i), rx[i], y, rw[i], 7, false, money});
    }
    y += 4.2;
  }
  box(kLeft, refundTop, kRight - kLeft, y - refundTop);
  y += 2;
  add("remarksLabel", 0, y, 16);
  add("remarks", 16, y, 184, 8, false, false, true, 8);
  y += 9;

  const double declaration = y - 1;
  add("authorised", 0, y, 95);
  add("date", 105, y, 95);
  y += 4;
  hrule(y - 0.5);
  add("authorisedLabel", 0, y, 95, 7);
  add("dateLabel", 105, y, 95, 7);
  y += 5;
  add("employerName", 0, y, 95);
  add("tel", 105, y, 40);
  add("designation", 150, y, 50);
  y += 4;
  hrule(y - 0.5);
  add("employerNameLabel", 0, y, 95, 7);
  add("telLabel", 105, y, 40, 7);
  add("designationLabel", 150, y, 50, 7);
  y += 5;
  box(kLeft, declaration, kRight - kLeft, y - declaration);
  y += 1;
  add("yearNote", 0, y, 200, 7, false, false, true, 6.5);
  y += 6.5;
  add("deleteNote", 0, y, 100, 7);
  y += 3.2;
  add("crossNote", 0, y, 100, 7);
  y += 3.2;
  add("refundDateNote1", 0, y, 200, 7);
  y += 3.2;
  add("refundDateNote2", 0, y, 200, 7);
  y += 3.2;
  add("interestNote1", 0, y, 200, 7);
  y += 3.2;
  add("interestNote2", 0, y, 200, 7);
  y += 3.6;
  add("penalties", 0, y, 160, 7, true);
  add("formCode", 160, y, 40, 7, true, true);

  return page;
}

// Built on first use and kept for the life of the program, so the reference may be held by the row
// callbacks and is shared by the report and its sources.
const PageLayout& pageLayout() {
  static const PageLayout page = buildPage();
  return page;
}

// A shared empty list, so that rowsOf can return a reference for an employee without rows instead
// of one to a temporary.
const data::Rows kNoRows;
const data::Rows& rowsOf(const std::map<QString, data::Rows>& map, const QString& empNo) {
  const auto it = map.find(empNo);
  return it == map.end() ? kNoRows : it->second;
}
// Null when the employee has no record. The pointer leads into the map, so it is good only as long
// as the page context lives; callers pass a trimmed number, as the keys are stored trimmed.
const data::Row* rowOf(const std::map<QString, data::Row>& map, const QString& empNo) {
  const auto it = map.find(empNo);
  return it == map.end() ? nullptr : &it->second;
}

// What the payroll's monthly totals count as additional wages of period P although it is a
// bonus of another year or paid apart: P's own bonus rows, and for December also those paid up
// to December of the following year.
Money bonusAdjustment(const data::Rows& bonuses, const QString& period,
                      const Ir8sPageContext& page) {
  const QString year = QString::number(page.year);
  // Periods are texts of year and month, so comparing them as strings is comparing them in time.
  // For the year 2023 December looks on to "202412".
  const QString lastCounted = QString::number(page.year + 1) + QStringLiteral("12");
  const bool december = period.endsWith(QLatin1String("12"));
  Money adjustment;
  for (const data::Row& b : bonuses) {
    const QString p = b.text(u"PERIOD").trimmed();
    // The early exits rely on the rows being sorted by PERIOD, as loadPageContext reads them.
    // Earlier periods are skipped; a month other than December stops at the first later one, while
    // December goes on through the following year.
    if (p < period) continue;
    if (p > lastCounted) break;
    if (!december && p != period) break;
    const Money bonus = b.money(u"BONUS");
    // The tests exclude one another, so a bonus counts at most once. With the year 2023,
    // previousYearBonus set and a bonus period of "202304", a bonus of 1,000 in 202303 takes 1,000
    // off March; one in 202305 changes nothing unless its BONUSP is "T". A bonus of 500 in 202402
    // adds 500 to December when bonusPaidNextYear is set.
    const bool thisYear = p.startsWith(year);
    if (thisYear && b.text(u"BONUSP").trimmed() == QLatin1String("T"))
      adjustment -= bonus;
    else if (thisYear && page.previousYearBonus && !page.bonusPeriod.trimmed().isEmpty() &&
             p <= page.bonusPeriod.trimmed())
      adjustment -= bonus;
    else if (!thisYear && page.bonusPaidNextYear)
      // Only a bonus paid in the following year is brought into December: one of the year is
      // already in its month's additional wages.
      adjustment += bonus;
  }
  return adjustment;
}

// The employee's months: the IR8S record once it holds January, else the payroll's totals with
// the bonus adjustment on the additional wages. Signed; index [month - 1][column].
std::array<std::array<Money, 6>, 12> monthValues(const QString& empNo,
                                                 const Ir8sPageContext& page) {
  std::array<std::array<Money, 6>, 12> out{};
  const QString year = QString::number(page.year);
  const data::Rows& edited = rowsOf(page.ir8s, empNo);
  // January decides for the whole year: the two sources are never mixed. Once a January record
  // exists, a month without an IR8S record stays at zero and is not taken from the payroll.
  bool fromEdited = false;
  for (const data::Row& r : edited)
    if (r.text(u"PERIOD").trimmed() == year + QStringLiteral("01")) fromEdited = true;
  const data::Rows& source = fromEdited ? edited : rowsOf(page.monthly, empNo);
  const data::Rows& bonuses = rowsOf(page.bonuses, empNo);
  for (int month = 1; month <= 12; ++month) {
    const QString period = year + QStringLiteral("%1").arg(month, 2, 10, QChar(u'0'));
    const data::Row* row = nullptr;
    // No break, so if a period occurs twice the later row is the one used.
    for (const data::Row& r : source)
      if (r.text(u"PERIOD").trimmed() == period) row = &r;
    for (int c = 0; c < 6; ++c) {
      Money v = row ? row->money(QString::fromLatin1(kMonthColumns[c])) : Money();
      // Edited figures are taken as they stand; only payroll totals are adjusted. The adjustment
      // also applies to a month without a payroll row, so December can show a bonus of the
      // following year on its own and a month can turn negative.
      if (!fromEdited && c == kAdditionalWages) v += bonusAdjustment(bonuses, period, page);
      out[month - 1][c] = v;
    }
  }
  return out;
}

// The employee's tax reference, and whether it is his NEW_IC. A NEW_IC starting with S or T comes
// first; otherwise the income tax number, the employment pass number and then the passport number
// are tried, a field of blanks counting as empty. The flag decides which of the labels NRIC and
// FIN is struck out.
std::pair<QString, bool> taxReference(const data::Row& r) {
  const QString ic = r.text(u"NEW_IC").trimmed();
  const bool nric = ic.startsWith(u'S') || ic.startsWith(u'T');
  QString ref = nric ? ic : r.text(u"INCOME_TAX_AC_NO");
  if (ref.trimmed().isEmpty()) ref = r.text(u"EMP_PASS_AC_NO");
  if (ref.trimmed().isEmpty()) ref = r.text(u"INCOME_TAX_AC_NO");
  if (ref.trimmed().isEmpty()) ref = r.text(u"PASSPORT_NO");
  return {ref.trimmed(), nric};
}

// Turns employee rows into page rows as they are read, so the texts of a page exist only while
// that page is being consumed. One row gives one page, which is why the size and the ranges pass
// straight through to the underlying source.
class PageSource : public DataSource {
 public:
  // The context is shared: the documents of a run are made from one.
  PageSource(std::shared_ptr<const DataSource> rows, std::shared_ptr<const Ir8sPageContext> page,
             Ir8sPageOptions options)
      : m_rows(std::move(rows)), m_page(std::move(page)), m_options(options) {}

  Status forEach(const std::function<bool(const data::Row&)>& onRow) const override {
    return m_rows->forEach(texts(onRow));
  }
  Status forRange(qsizetype first, qsizetype count,
                  const std::function<bool(const data::Row&)>& onRow) const override {
    return m_rows->forRange(first, count, texts(onRow));
  }
  Result<qsizetype> size() const override { return m_rows->size(); }

 private:
  // The returned function refers to onRow and to this object without copying them. It may be used
  // only within the call that was given onRow, as forEach and forRange do, and must not be stored.
  std::function<bool(const data::Row&)> texts(
      const std::function<bool(const data::Row&)>& onRow) const {
    const PageLayout& layout = pageLayout();
    // One shape for every page: the layout finds its columns once a run.
    static const auto shape = std::make_shared<const data::RowShape>(layout.columns());
    return [this, &layout, &onRow](const data::Row& row) {
      const Ir8sPageTexts t = ir8sPageTexts(row, *m_page, m_options);
      // The consumer's answer is handed back, so a consumer that wants to stop early is heard by
      // the underlying source.
      return onRow(layout.row(shape, t.text, t.struck));
    };
  }

  std::shared_ptr<const DataSource> m_rows;
  std::shared_ptr<const Ir8sPageContext> m_page;
  Ir8sPageOptions m_options;
};

// Reads rows into lists by employee (EMPCODE), in the order of the statement.
Status readByEmployee(const data::Database& db, const QString& sql, const data::Params& params,
                      std::map<QString, data::Rows>& into) {
  // The key is trimmed because the lookups use a trimmed EMP_NO; a padded code would otherwise not
  // be found. Rows keep their order within an employee, which the bonus and refund code depends
  // on.
  return db.forEach(sql, params, [&](const data::Row& r) {
    into[r.text(u"EMPCODE").trimmed()].push_back(r);
    return true;
  });
}

}  // namespace

// The WAGES columns belong to the grouped subselect of that name in ir8sEmployeeQuery, so a
// statement using this list has to provide such a join.
const QString& ir8sEmployeeColumns() {
  static const QString columns = QStringLiteral(
      "EMPLOYEE.COST_CENTRE_CODE, EMPLOYEE.HIRED_DATE, EMPLOYEE.TERMINATION_DATE, "
      "EMPLOYEE.INCOME_TAX_AC_NO, EMPLOYEE.EMP_NO, EMPLOYEE.EMP_NAME, EMPLOYEE.NEW_IC, "
      "EMPLOYEE.EMP_PASS_AC_NO, EMPLOYEE.PASSPORT_NO, EMPLOYEE.FUND_AC_NO, "
      "EMPLOYEE.SECTION_CODE, EMPLOYEE.DOB, EMPLOYEE.PR_APPROVE_DATE, EMPLOYEE.SEX, "
      "EMPLOYEE.CATEGORY_CODE, EMPLOYEE.DEPARTMENT_CODE, WAGES.CPFOWWAGE, WAGES.CPFAWWAGE");
  return columns;
}

// Both joins are inner: an employee is returned only if he has an EMPSERV row for the user and at
// least one YTDEMPL row in the year's periods. The wages come back as sums over the year, which is
// what ir8sFilterKeeps tests.
FormQuery ir8sEmployeeQuery(const data::Database& db, const session::YearContext& context,
                            const FormSelection& selection) {
  FormQuery fq;
  fq.params.insert(QStringLiteral("USERID"), context.user);
  fq.params.insert(QStringLiteral("PERIOD1"), context.firstPeriod());
  fq.params.insert(QStringLiteral("PERIOD2"), context.lastPeriod());
  // The wages of the range's employees only: neither engine carries the range into the
  // grouped rows, which a run in slices would otherwise add up for the whole company each slice.
  QString range;
  // Each bound is added together with its parameter, so an open range leaves neither a condition
  // nor an unused parameter behind.
  if (!selection.fromEmp.isEmpty()) {
    range += QStringLiteral(" AND EMPCODE >= :WAGES1");
    fq.params.insert(QStringLiteral("WAGES1"), selection.fromEmp);
  }
  if (!selection.toEmp.isEmpty()) {
    range += QStringLiteral(" AND EMPCODE <= :WAGES2");
    fq.params.insert(QStringLiteral("WAGES2"), selection.toEmp);
  }
  fq.sql = QStringLiteral(
               "SELECT %1 FROM EMPLOYEE JOIN EMPSERV ON EMPSERV.EMP_NO = EMPLOYEE.EMP_NO AND "
               "EMPSERV.USERID = :USERID JOIN (SELECT EMPCODE, SUM(CPFOWWAGE) AS CPFOWWAGE, "
               "SUM(CPFAWWAGE) AS CPFAWWAGE FROM YTDEMPL WHERE PERIOD >= :PERIOD1 AND PERIOD <= "
               ":PERIOD2%2 GROUP BY EMPCODE) WAGES ON WAGES.EMPCODE = EMPLOYEE.EMP_NO WHERE 1 = 1")
               .arg(ir8sEmployeeColumns(), range);
  // The conditions are appended behind WHERE 1 = 1, which keeps the statement valid when the
  // selection adds none. Their parameters go into the same set as those above, so the names must
  // not clash.
  fq.sql += employeeConditions(db, context, selection, fq.params);
  fq.sql += QStringLiteral(" ORDER BY ") + formOrder(selection.sort);
  return fq;
}

namespace {

// The page data of the employees of `slice` (all of them when it is empty); with `filterOnly`
// just what the employee filter reads.
Result<Ir8sPageContext> loadPageContext(const data::Database& db,
                                        const session::YearContext& context,
                                        const QStringList& slice, bool filterOnly) {
  Ir8sPageContext p;
  p.year = context.year;
  p.printDate = context.printDate;
  auto rows = loadYearParameters(db, context);
  if (!rows) return rows.error();
  // The two shared warnings are replaced by this form's own wording; other warnings pass
  // unchanged.
  for (const QString& w : rows->warnings)
    p.warnings << (w == year_parameter_messages::kNoCompanyYear ? ir8s_page_messages::kNoCompanyYear
                   : w == year_parameter_messages::kNoParameterYear
                       ? ir8s_page_messages::kNoParameterYear
                       : w);
  // Without an employer row the name and tax reference stay empty and the page is still produced.
  if (const data::Row* employer = rows->employer()) {
    p.employerName = employer->text(u"COMPANY");
    p.employerTaxRef = employer->text(u"CO_REG");
  }
  // The company's own number, also for a group company.
  if (rows->company) p.employerTel = rows->company->text(u"CTEL_NO");
  if (rows->params) {
    const data::Row& r = *rows->params;
    p.authorisedPerson = r.text(u"AUTHORISED_PERSON");
    p.designation = r.text(u"DESIGNATION");
    p.previousYearBonus = r.text(u"PAID_1997_1998").trimmed() == QLatin1String("T");
    p.bonusPaidNextYear = r.text(u"BONUS_PAID_1999").trimmed() == QLatin1String("T");
    p.bonusPeriod = r.text(u"BONUS_PERIOD").trimmed();
  }

  // YEAR is also a function name in SQL, so the column name is quoted the way the dialect wants
  // it.
  const QString yearCol = data::Dialect::quote("YEAR");
  data::Params year{{QStringLiteral("YEAR"), context.yearText()}};
  data::Params periods{{QStringLiteral("PERIOD1"), context.firstPeriod()},
                       {QStringLiteral("PERIOD2"), context.lastPeriod()}};
  data::Params forms{{QStringLiteral("USERID"), context.user}};
  // Reaches to December of the following year because bonusAdjustment looks that far for
  // December's additional wages; a shorter range would silently lose those bonuses.
  data::Params bonusPeriods{
      {QStringLiteral("PERIOD1"), context.firstPeriod()},
      {QStringLiteral("LAST"), context.assessmentYear() + QStringLiteral("12")}};
  const QString code = QStringLiteral("EMPCODE");
  // Called once for each parameter set, since every statement binds its own and needs the slice's
  // values in it. The condition text of the first call serves all the statements, so the calls
  // must be given the same slice and column.
  const QString inSlice = sliceCondition(slice, code, year);
  sliceCondition(slice, code, periods);
  sliceCondition(slice, code, forms);
  sliceCondition(slice, code, bonusPeriods);
  // Read for the whole company even when a slice is given. The first row of an employee number
  // wins, and rows without a number are passed over.
  Status s = db.forEach(QStringLiteral("SELECT EMP_NO2, HIRED_DATE FROM EMPMERGE"), {},
                        [&](const data::Row& r) {
                          const QString emp = r.text(u"EMP_NO2").trimmed();
                          if (!emp.isEmpty() && !p.linkedHired.contains(emp))
                            p.linkedHired.insert(emp, r.date(u"HIRED_DATE"));
                          return true;
                        });
  if (!s) return s.error();
  // emplace keeps the first row of an employee, so by the order of the statement the record with
  // the lowest REC_ID is the one printed.
  s = db.forEach(QStringLiteral("SELECT EMPCODE, REC_ID, REMARK, IS_CAPPING, PR_CONT_STATUS, "
                                "RENOUNCEMENT_SPR, OVERSEA_CONT_EE FROM IRDX8A WHERE %1 = :YEAR%2 "
                                "ORDER BY EMPCODE, REC_ID")
                     .arg(yearCol, inSlice),
                 year, [&](const data::Row& r) {
                   p.irdx8a.emplace(r.text(u"EMPCODE").trimmed(), r);
                   return true;
                 });
  if (!s) return s.error();
  s = db.forEach(QStringLiteral("SELECT EMPCODE, VARIANCE, PAYMENT_IN_LIEU, VOLEMPEE FROM IR8AR "
                                "WHERE USERID = :USERID AND TYPE = 'C'") +
                     inSlice,
                 forms, [&](const data::Row& r) {
                   p.ir8ar.emplace(r.text(u"EMPCODE").trimmed(), r);
                   return true;
                 });
  if (!s) return s.error();
  // ir8sFilterKeeps reads only irdx8a and ir8ar from the context. Stopping here spares the
  // filtering pass the monthly, bonus and refund queries; a context loaded this way must not be
  // used to print pages.
  if (filterOnly) return p;
  QString months;
  // Built from kMonthColumns, the list monthValues reads by, so the statement and the reading code
  // name the same columns.
  for (const char* c : kMonthColumns) months += QStringLiteral(", ") + QLatin1String(c);
  s = readByEmployee(db,
                     QStringLiteral("SELECT EMPCODE, PERIOD") + months +
                         QStringLiteral(" FROM IR8S WHERE PERIOD >= :PERIOD1 AND PERIOD <= "
                                        ":PERIOD2") +
                         inSlice + QStringLiteral(" ORDER BY EMPCODE, PERIOD"),
                     periods, p.ir8s);
  if (!s) return s.error();
  // The slice condition and the grouping are appended to the shared select, which therefore has to
  // end within its WHERE clause and use the PERIOD1 and PERIOD2 parameters bound here.
  s = readByEmployee(db,
                     submission::monthlyCpfTotalsSelect(db.dialect()) + inSlice +
                         QStringLiteral(" GROUP BY EMPCODE, PERIOD ORDER BY EMPCODE, PERIOD"),
                     periods, p.monthly);
  if (!s) return s.error();
  // The order by PERIOD is required: bonusAdjustment stops at the first period past the one it
  // wants.
  s = readByEmployee(db,
                     QStringLiteral("SELECT EMPCODE, PERIOD, BONUS, BONUSP FROM EMPBONUS WHERE "
                                    "PERIOD >= :PERIOD1 AND PERIOD <= :LAST") +
                         inSlice + QStringLiteral(" ORDER BY EMPCODE, PERIOD, CYCLE"),
                     bonusPeriods, p.bonuses);
  if (!s) return s.error();
  // The order by RECNO decides which refunds reach the form, as it takes the first three.
  s = readByEmployee(db,
                     QStringLiteral("SELECT * FROM IRREFUND WHERE YEAR1 = :YEAR") + inSlice +
                         QStringLiteral(" ORDER BY EMPCODE, RECNO"),
                     year, p.refunds);
  if (!s) return s.error();
  return p;
}

}  // namespace

Result<Ir8sPageContext> loadIr8sPageContext(const data::Database& db,
                                            const session::YearContext& context) {
  return loadPageContext(db, context, {}, false);
}

// One of three reasons is enough: an OVERSEA_CONT_EE above zero, yearly wages of at least 76,500,
// or a positive sum of VARIANCE and PAYMENT_IN_LIEU. Ordinary wages of 72,000 with additional
// wages of 4,500 just qualify. The last test is on the sum, so a variance of -200 with 200 in lieu
// does not count. Missing records fail their test only.
bool ir8sFilterKeeps(const data::Row& row, const Ir8sPageContext& page) {
  const QString empNo = row.text(u"EMP_NO").trimmed();
  if (const data::Row* x = rowOf(page.irdx8a, empNo); x && x->money(u"OVERSEA_CONT_EE") > Money())
    return true;
  if (row.money(u"CPFOWWAGE") + row.money(u"CPFAWWAGE") >= Money::fromDollars(76500)) return true;
  const data::Row* form = rowOf(page.ir8ar, empNo);
  return form && form->money(u"VARIANCE") + form->money(u"PAYMENT_IN_LIEU") > Money();
}

// Fills the slots of one page by name, labels as well as data. A value that does not apply is
// mostly just not set, so its place stays blank. It reads nothing from the database: whatever a
// page needs must already be in the employee row or the context.
Ir8sPageTexts ir8sPageTexts(const data::Row& r, const Ir8sPageContext& page,
                            const Ir8sPageOptions& o) {
  Ir8sPageTexts out;
  auto& t = out.text;
  const QString empNo = r.text(u"EMP_NO").trimmed();
  const QString year = QString::number(page.year);
  const QString assessment = QString::number(page.year + 1);
  const data::Row* x = rowOf(page.irdx8a, empNo);
  const data::Row* form = rowOf(page.ir8ar, empNo);
  // Gives an empty text when the employee has no IRDX8A record, so the box tests below need no
  // check of their own.
  auto xText = [&](const char16_t* column) { return x ? x->text(column).trimmed() : QString(); };

  t[q("formTitle")] = q("FORM IR8S");
  t[q("yearBox")] = assessment;
  t[q("title")] =
      q("DETAILS OF EMPLOYER'S / EMPLOYEE'S CONTRIBUTION TO CPF FOR THE YEAR ENDED 31 DEC ") + year;
  t[q("instruction")] =
      o.electronic ? q("Fill in this form, if applicable and give to your employee BY 1 MAR ") +
                         assessment + q(" for the submission with his Income Tax Return")
                   : q("Fill in this form, if applicable and give it to your employee by 1 Mar ") +
                         assessment + q(" for his submission together with his Income Tax Return");
  t[q("notice1")] =
      q("This Form will take about 10 minutes to complete. Please get ready the employee's "
        "personal particulars, details of his/her");
  t[q("notice2")] =
      q("employment income and CPF contributions in respect of Singapore employement. Please read "
        "the explanatory notes when ");
  t[q("notice3")] = q("completing this form.");

  t[q("nameLabel")] = q("FULL NAME OF EMPLOYEE AS  PER NRIC/FIN");
  t[q("name")] = r.text(u"EMP_NAME");
  t[q("dobLabel")] = q("DATE OF BIRTH");
  t[q("dob")] = dateText(r.date(u"DOB"));
  t[q("taxRefLabel")] = q("TAX REF. NO.");
  const auto [ref, nric] = taxReference(r);
  t[q("taxRef")] = ref;
  t[q("nricLabel")] = q("*NRIC ");
  t[q("slash")] = q("/");
  t[q("finLabel")] = q("FIN (Foreign Identification no.)");
  // The label that does not apply is struck out: FIN when the reference is an NRIC, NRIC
  // otherwise.
  out.struck.insert(nric ? q("finLabel") : q("nricLabel"));
  t[q("employerTaxRefLabel")] = q("EMPLOYER'S TAX  REF. NO.");
  t[q("employerTaxRefUen")] = q(" / UEN");
  t[q("employerTaxRef")] = page.employerTaxRef;

  t[q("datesLabel")] = q("If employment commenced and/or ceased during the year, state:");
  t[q("commencementLabel")] = q("DATE OF COMMENCEMENT");
  const QDate hired = r.date(u"HIRED_DATE");
  // A date from EMPMERGE goes first and is printed whatever its year. The employee's own hiring
  // date appears only if it falls in the year of the form, as does the date of cessation below.
  if (page.linkedHired.contains(empNo))
    t[q("commencement")] = dateText(page.linkedHired.value(empNo));
  else if (hired.isValid() && hired.year() == page.year)
    t[q("commencement")] = dateText(hired);
  t[q("cessationLabel")] = q("DATE OF CESSATION");
  const QDate ended = r.date(u"TERMINATION_DATE");
  if (ended.isValid() && ended.year() == page.year) t[q("cessation")] = dateText(ended);
  t[q("prLabel1")] = q("DATE OF S'PORE PR");
  t[q("prLabel2")] = q("STATUS GRANTED(IF");
  t[q("prLabel3")] = q("GRANTED ON / AFTER");
  t[q("prLabel4")] = q("1 Jan 2010)");
  const QDate pr = r.date(u"PR_APPROVE_DATE");
  if (pr.isValid() && pr >= QDate(2002, 12, 31)) t[q("prDate")] = dateText(pr);
  t[q("renounceLabel1")] = q("DATE OF");
  t[q("renounceLabel2")] = q("RENOUNCEMENT OF");
  t[q("renounceLabel3")] = q("S'PORE PR");
  if (x) t[q("renounceDate")] = dateText(x->date(u"RENOUNCEMENT_SPR"));

  // Section A.
  t[q("sectionA")] =
      q("SECTION A :     Details of monthly wages and contributions (See paragraph 4 of the "
        "Explanatory Notes)");
  t[q("mthHeading")] = q("MTH");
  t[q("owHeading")] = q("ORDINARY WAGES");
  t[q("owCpfHeading")] = q("CPF CONTRIBUTION");
  t[q("awHeading")] = q("#ADDITIONAL WAGES");
  t[q("awCpfHeading")] = q("CPF CONTRIBUTION");
  t[q("owErHeading")] = t[q("awErHeading")] = q("EMPLOYER");
  t[q("owEeHeading")] = t[q("awEeHeading")] = q("EMPLOYEE");
  const auto months = monthValues(empNo, page);
  std::array<Money, 6> totals{};
  // Additional wages keep their sign, since the bonus adjustment can push them below zero; the
  // other columns are printed without one. This is for display only: the totals add the signed
  // values and drop the sign afterwards, so -300 and -200 give a total of 500.00.
  auto shown = [](Money v, int column) { return column == kAdditionalWages ? v : v.abs(); };
  for (int month = 1; month <= 12; ++month) {
    t[QStringLiteral("mth%1").arg(month)] = QString::fromLatin1(kMonthNames[month - 1]);
    for (int c = 0; c < 6; ++c) {
      totals[c] += months[month - 1][c];
      t[monthSlot(month, c + 1)] = amount(shown(months[month - 1][c], c));
    }
  }
  t[q("totalLabel")] = q("TOTAL");
  for (int c = 0; c < 6; ++c) t[QStringLiteral("t%1").arg(c + 1)] = amount(shown(totals[c], c));

  t[q("approvalLabel")] =
      q("Has approval been given by CPF Board to make full contributions ( for SPR status granted "
        "on / after 1 Jan 2011):");
  t[q("yesLabel")] = q("Yes");
  t[q("noLabel")] = q("No");
  // Yes needs both flags at "T", while No depends on PR_CONT_STATUS alone. In other cases, such as
  // no IRDX8A record, both boxes stay empty.
  if (xText(u"IS_CAPPING") == QLatin1String("T") && xText(u"PR_CONT_STATUS") == QLatin1String("T"))
    t[q("yesBox")] = q("X");
  if (xText(u"PR_CONT_STATUS") == QLatin1String("F")) t[q("noBox")] = q("X");

  // Section B.
  t[q("sectionB")] = q("SECTION B:     Excess/Voluntary contribution to CPF");
  t[q("erContributionLabel")] = q("Employer's Contribution :");
  t[q("eeContributionLabel")] = q("Employee's Contribution :");
  t[q("erDollar")] = t[q("eeDollar")] = q("$");
  // Without an IR8AR record of type C both amounts are left blank, not shown as zero.
  if (form) {
    t[q("erContribution")] = amount(form->money(u"PAYMENT_IN_LIEU"));
    t[q("eeContribution")] = amount(form->money(u"VOLEMPEE"));
  }

  // Section C.
  t[q("sectionCNote")] =
      q("Please complete Section C if you or your employee has claimed / will claim a refund of "
        "the excess CPF contribution from the CPF Board  ");
  t[q("sectionC")] = q("   SECTION C :       Details of Refund claimed/to be claimed on excess CPF "
                       "contributions made in ") +
                     year;
  t[q("wagesHeading")] = q("* ORDINARY / ADDITIONAL WAGES");
  t[q("refundHeading")] = q("AMOUNT OF REFUND");
  t[q("employerHeading")] = q("EMPLOYER");
  t[q("employeeHeading")] = q("EMPLOYEE");
  t[q("hAmount")] = q("AMOUNT");
  t[q("hPeriod")] = q("PERIOD");
  t[q("hPaid")] = q("DATE PAID");
  t[q("hErRefund")] = q("CONTRIBUTION");
  t[q("hErInt")] = q("INTEREST ");
  t[q("hErDate")] = q("@ DATE");
  t[q("hEeRefund")] = q("CONTRIBUTION ");
  t[q("hEeInt")] = q("INTEREST ");
  t[q("hEeDate")] = q("@ DATE");
  for (const char* d : {"d0", "d3", "d4", "d6", "d7"}) t[q(d)] = q("$");
  const data::Rows& refunds = rowsOf(page.refunds, empNo);
  for (int line = 1; line <= 3; ++line) {
    for (int i : {0, 3, 4, 6, 7}) t[refundSlot(line, i)] = kZero;
    if (line > static_cast<int>(refunds.size())) continue;
    const data::Row& f = refunds[line - 1];
    t[refundSlot(line, 0)] = amount(f.money(u"ADD_WAGES"));
    // With both dates the period reads like "01/01/2023 to 31/03/2023"; without an end date only
    // the start is shown.
    QString period = dateText(f.date(u"ADD_FROM_DATE"));
    if (f.date(u"ADD_TO_DATE").isValid()) period += q(" to ") + dateText(f.date(u"ADD_TO_DATE"));
    t[refundSlot(line, 1)] = period;
    t[refundSlot(line, 2)] = dateText(f.date(u"ADD_PAY_DATE"));
    t[refundSlot(line, 3)] = amount(f.money(u"ER_REFUND"));
    t[refundSlot(line, 4)] = amount(f.money(u"ER_INT"));
    t[refundSlot(line, 5)] = dateText(f.date(u"REFUND_ER_DATE"));
    t[refundSlot(line, 6)] = amount(f.money(u"EE_REFUND"));
    t[refundSlot(line, 7)] = amount(f.money(u"EE_INT"));
    t[refundSlot(line, 8)] = dateText(f.date(u"REFUND_EE_DATE"));
  }
  t[q("remarksLabel")] = q("Remarks : ");
  t[q("remarks")] = x ? x->text(u"REMARK") : QString();

  // Declaration.
  t[q("authorised")] = page.authorisedPerson;
  t[q("authorisedLabel")] = q("Name of authorised person making the declaration");
  t[q("date")] = dateText(page.printDate);
  t[q("dateLabel")] = q("Signature / Date");
  t[q("employerName")] = page.employerName;
  t[q("employerNameLabel")] = q("Name of Employer");
  t[q("tel")] = page.employerTel;
  t[q("telLabel")] = q("Tel No.");
  t[q("designation")] = page.designation;
  t[q("designationLabel")] = q("Designation");

  // Foot.
  t[q("yearNote")] =
      q("# Indicate the year for which payment is made if it is other than for ") + year +
      q(". Where payment in respect of more than one year was made in any month in ") + year +
      q(".");
  t[q("deleteNote")] = q("* Delete whichever is not applicable.");
  t[q("crossNote")] = q("Please cross box if applicable   ");
  t[q("refundDateNote1")] =
      q("@ Please indicate the date refund was received. If the refund has not been received, "
        "please indicate the date the claim was made or expected to be made as the date of ");
  t[q("refundDateNote2")] = q("completion of this form.");
  t[q("interestNote1")] =
      q("^  Interest from the refund of employee's contribution is assessable under S10(1)(d) of "
        "the Income Tax Act(for example, if the date of refund is in the year ") +
      year + q(",interest will");
  t[q("interestNote2")] = q("  be taxable in the Year of Assessment ") + assessment + q(")");
  t[q("penalties")] =
      q("There are penalties for failing to give a return or furnishing an incorrect or late "
        "return ");
  // Carries the assessment year, the year after that of the wages: "IR8S(1/2024)" for 2023.
  t[q("formCode")] = q("IR8S(1/") + assessment + q(")");
  return out;
}

// The whole form is a single detail band that ends its page, so each row of the source becomes one
// page. The slot positions come from the same pageLayout that PageSource uses to shape its rows,
// and the two have to agree.
Report ir8sPageReport() {
  Report r;
  r.name = QStringLiteral("IR8S");
  r.page.margins = QMarginsF(5.08, 2.54, 2.54, 2.54);
  r.detail.height = 290;
  r.detail.newPageAfter = true;
  pageLayout().placeOn(r.detail);
  return r;
}

// Takes over the context and shares it read-only, so the source can outlive the caller's
// variables.
std::shared_ptr<DataSource> ir8sPageSource(std::shared_ptr<const DataSource> rows,
                                           Ir8sPageContext page, Ir8sPageOptions options) {
  return std::make_shared<PageSource>(
      std::move(rows), std::make_shared<const Ir8sPageContext>(std::move(page)), options);
}

// Prepares the run with all its employees: the range is checked before the database is read, then
// the context is loaded because the filter needs it, and only then are the employees read. The
// kept rows stay in memory, but their page texts are made when the source is read.
Result<ReportRun> ir8sPageRun(const data::Database& db, const session::YearContext& context,
                              const FormSelection& selection, const Ir8sPageOptions& options,
                              QStringList* warnings) {
  if (Status s = checkRange(selection); !s) return s.error();
  auto page = loadIr8sPageContext(db, context);
  if (!page) return page.error();
  // Copied out here because the context is moved into the source further down and is not to be
  // read after that.
  if (warnings) *warnings = page->warnings;
  const FormQuery fq = ir8sEmployeeQuery(db, context, selection);
  data::Rows rows;
  Status s = db.forEach(fq.sql, fq.params, [&](const data::Row& r) {
    if (!options.filter || ir8sFilterKeeps(r, *page)) rows.push_back(r);
    return true;
  });
  if (!s) return s.error();
  LayoutOptions layout;
  layout.printDate = context.printDate;
  ReportRun run{
      ir8sPageReport(),
      ir8sPageSource(std::make_shared<RowsSource>(std::move(rows)), std::move(*page), options),
      layout};
  // True because the detail band starts a new page after each row, so the two settings belong
  // together.
  run.pagePerRow = true;
  return run;
}

namespace {

// The employees of the slice that get a document, each with his rows, and the page data they
// read.
struct Ir8sSlice {
  std::vector<EDocumentJob> jobs;
  std::shared_ptr<const Ir8sPageContext> page;
};

// The slice must not be empty, as its first and last numbers become the range of the query. The
// selection is taken by value, so narrowing it leaves the caller's range alone; its other
// conditions still apply.
Result<Ir8sSlice> readIr8sSlice(const data::Database& db, const session::YearContext& context,
                                FormSelection selection, const QStringList& slice, bool filter,
                                bool filterOnly) {
  auto page = loadPageContext(db, context, slice, filterOnly);
  if (!page) return page.error();
  selection.fromEmp = slice.first();
  selection.toEmp = slice.last();
  const FormQuery fq = ir8sEmployeeQuery(db, context, selection);
  auto jobs = jobsByEmployee(db, fq.sql, fq.params);
  if (!jobs) return jobs.error();
  // Needed again even when the slice holds only kept employees, because the query asks for a
  // range. If A1 and A4 were kept, the range A1 to A4 also returns A2 and A3, and this step
  // removes them. The check for empty rows has to come before front().
  if (filter)
    std::erase_if(*jobs, [&](const EDocumentJob& job) {
      return job.rows.empty() || !ir8sFilterKeeps(job.rows.front(), *page);
    });
  return Ir8sSlice{std::move(*jobs), std::make_shared<const Ir8sPageContext>(std::move(*page))};
}

}  // namespace

// Stores one PDF per selected employee. The numbers are collected first, thinned out by the filter
// if asked, and then worked through in slices, so the page data of only part of the company needs
// to be loaded at a time. sliceSize must be above zero, since the filtering loop advances by it.
Result<ERunResult> runEIr8s(data::Database& db, const session::YearContext& context,
                            FormSelection selection, Ir8sPageOptions options, Progress& progress,
                            qsizetype sliceSize) {
  if (Status s = checkRange(selection); !s) return s.error();
  if (Status s = ensureReportFont(); !s) return s.error();
  options.electronic = true;
  // Overrides the caller's sort. The slices are turned into ranges by their first and last number,
  // and repeated rows are recognised only next to each other; both need the order by employee
  // number.
  selection.sort = FormSort::EmpNo;
  // The employees of the selection (their numbers as stored, which bound the slices), then, with
  // the filter, those it keeps, found a slice at a time so that the run's size is known first.
  QStringList employees;
  {
    const FormQuery fq = ir8sEmployeeQuery(db, context, selection);
    Status s = db.forEach(fq.sql, fq.params, [&](const data::Row& r) {
      const QString emp = r.text(u"EMP_NO");
      // An employee may come back in several rows; comparing with the last number kept is enough
      // because the rows are sorted.
      if (employees.isEmpty() || employees.last().trimmed() != emp.trimmed()) employees << emp;
      return true;
    });
    if (!s) return s.error();
  }
  if (options.filter) {
    QStringList kept;
    // With 250 employees and slices of 100 this reads from 0, 100 and 200; mid cuts the last slice
    // to the 50 that remain. Only the filter's data is loaded, and the pages are read again later
    // in slices of the kept employees.
    for (qsizetype first = 0; first < employees.size(); first += sliceSize) {
      auto slice =
          readIr8sSlice(db, context, selection, employees.mid(first, sliceSize), true, true);
      if (!slice) return slice.error();
      // front() has a row to return, because with the filter on readIr8sSlice removes jobs without
      // rows.
      for (const EDocumentJob& job : slice->jobs) kept << job.rows.front().text(u"EMP_NO");
    }
    employees = std::move(kept);
  }
  // One report definition serves all the documents. The functions below refer to it, and to the
  // options and selection, by reference, so they may be called only while this call is running.
  const Report report = ir8sPageReport();
  return storeEDocumentsInSlices(
      db, context, e_form::kIr8s, QStringLiteral("IR8S"), employees, sliceSize,
      [&](const QStringList& employeesOfSlice) -> Result<ESlice> {
        auto slice = readIr8sSlice(db, context, selection, employeesOfSlice, options.filter, false);
        if (!slice) return slice.error();
        // The jobs are moved out of the local slice, while the render function holds its own share
        // of the page context. The context therefore lives until the slice's documents are done,
        // although the local slice is gone by then.
        return ESlice{std::move(slice->jobs),
                      [&, page = slice->page](const EDocumentJob& job) -> Result<QByteArray> {
                        // A small source over just this employee's rows, so the document holds his
                        // pages alone. A failed layout is passed on as the error of this job.
                        PageSource source(std::make_shared<RowsSource>(job.rows), page, options);
                        auto doc = layoutReport(report, source);
                        if (!doc) return doc.error();
                        return pdfBytes(*doc);
                      }};
      },
      progress);
}

}  // namespace ye::reports
