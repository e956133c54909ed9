/*
 * Builds the checking prints for IR8A: a page per record, a one-page grand total, a remuneration
 * listing, a Form E listing and a Medisave listing. Each run function pairs a Report, which fixes
 * the layout, with a DerivedSource, whose rows are selected from the database when the report is
 * laid out. Rows pass through checkingRows, listingRows or grandTotalRows, which add the
 * worked-out columns that the layouts name as fields. Layouts and rows meet by column name alone,
 * so a renamed column must change on both sides. The sources hold the database by reference, so it
 * must outlive the ReportRun.
 */
#include "reports/ir8a_checking.h"

#include "reports/display_format.h"
#include "reports/render.h"
#include "reports/year_parameters.h"

#include <algorithm>

namespace ye::reports {

namespace {

using data::Row;

const QString kAmount = QStringLiteral("##,##0.00");
const QString kListAmount = QStringLiteral("0.00");

QString dmy(const QDate& d) { return d.isValid() ? formatDate(d, u"DD/MM/YYYY") : QString(); }
// Turns Money into a double for a row value. Sums are done in Money first and converted once at
// the end, so that binary rounding does not build up over many rows.
QVariant amount(Money m) { return m.toDouble(); }
// IR8AR.TYPE "L" marks a supplementary row. The checking report uses the test to show its heading
// and to put "NA" or nothing in place of some amounts; grandTotalRows tests for the same letter
// itself to collect the previous year's figures.
bool supplementary(const Row& r) { return r.text(u"TYPE") == QLatin1String("L"); }

LayoutOptions optionsOf(const session::YearContext& context) {
  LayoutOptions options;
  options.printDate = context.printDate;
  return options;
}

// Width in mm between the left and right margins. Callers set paper, orientation and margins
// before they ask, because the column positions are worked out from the answer and do not follow a
// later change of the page.
double printableWidth(const PageSetup& page) {
  return page.size().width() - page.margins.left() - page.margins.right();
}

// Rows read when the report is laid out, each with columns worked out from the others.
class DerivedSource : public DataSource {
 public:
  using Load = std::function<Result<data::Rows>()>;
  explicit DerivedSource(Load load) : m_load(std::move(load)) {}
  // Runs the load afresh on each call and keeps nothing, so a second pass queries the database
  // again and may see changed data. A failed load is returned before onRow is called at all; onRow
  // returning false ends the pass early and still counts as success.
  Status forEach(const std::function<bool(const data::Row&)>& onRow) const override {
    auto rows = m_load();
    if (!rows) return rows.error();
    for (const Row& r : *rows)
      if (!onRow(r)) break;
    return {};
  }

 private:
  // Runs long after the function that made it has returned, so whatever it captures must still be
  // alive then. The run functions copy the context and the selection into it and keep only the
  // database as a reference.
  Load m_load;
};

// The rows with `extra` columns appended, their values from `values` (the row and its index).
data::Rows withColumns(const data::Rows& rows, const QStringList& extra,
                       const std::function<std::vector<QVariant>(const Row&, int)>& values) {
  // Must come before rows.front(), which is undefined on an empty list.
  if (rows.empty()) return {};
  // One shape is shared by all the output rows and taken from the first input row, so the input
  // rows must all have the same columns in the same order, as the rows of one select do.
  auto shape = std::make_shared<const data::RowShape>(rows.front().names() + extra);
  data::Rows out;
  out.reserve(rows.size());
  for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
    const Row& r = rows[static_cast<size_t>(i)];
    std::vector<QVariant> v;
    v.reserve(static_cast<size_t>(r.size() + extra.size()));
    for (int c = 0; c < r.size(); ++c) v.push_back(r.value(c));
    // The callback must return exactly one value for each name in `extra`, in the same order,
    // since names and values are matched by position only. The loop keeps the returned vector
    // alive until it ends, so moving out of its elements is sound.
    for (QVariant& x : values(r, i)) v.push_back(std::move(x));
    out.emplace_back(shape, std::move(v));
  }
  return out;
}

// A description of the CODE table as a column of the selection.
QString codeDescription(const QString& category, const QString& column, const QString& as) {
  // MAX makes the look-up yield one value even if the code is listed twice, and null if it is not
  // listed, so the employee's row is kept either way. DESC is an SQL keyword and has to be quoted
  // to serve as a column name. The arguments go into the SQL as they are, so pass literals from
  // this code, not user input.
  return QStringLiteral(
             "(SELECT MAX(CD.%1) FROM CODE CD WHERE CD.CATEGORY = '%2' AND CD.CODE = "
             "%3) AS %4")
      .arg(data::Dialect::quote("DESC"), category, column, as);
}

// A field of the employee's first IRDX8A row of the year as a column of the selection.
QString appendixField(const QString& column) {
  // The lowest REC_ID wins when an employee has several rows for the year. %1 occurs twice, so the
  // result column carries the field's own name. The :YEAR parameter is not bound here: whoever
  // runs the statement must supply it, as selectRows does.
  return QStringLiteral(
             "(SELECT X.%1 FROM IRDX8A X WHERE X.EMPCODE = EMPLOYEE.EMP_NO AND X.%2 = "
             ":YEAR ORDER BY X.REC_ID LIMIT 1) AS %1")
      .arg(column, data::Dialect::quote("YEAR"));
}

// Columns read straight from EMPLOYEE. Rows are later read by these bare names, so a field that a
// layout or a derived column needs has to be listed here or added in selectedColumns.
const char* const kEmployeeColumns[] = {"EMP_NO",
                                        "EMP_NAME",
                                        "NEW_IC",
                                        "INCOME_TAX_AC_NO",
                                        "EMP_PASS_AC_NO",
                                        "PASSPORT_NO",
                                        "FUND_AC_NO",
                                        "DOB",
                                        "SEX",
                                        "MARITAL_STATUS",
                                        "ADDR1",
                                        "ADDR2",
                                        "ADDR3",
                                        "POSTAL_CODE",
                                        "HIRED_DATE",
                                        "LAST_PAYMENT_DATE",
                                        "TERMINATION_DATE",
                                        "COMPANY_CODE",
                                        "DEPARTMENT_CODE"};

// Amounts taken from IR8AR under their own names. Layout tables such as kIncome, kRemuneration and
// kMedisave refer to them by these names; ALLOWANCES is absent because checkingRows works it out.
const char* const kAmountColumns[] = {
    "GROSSWAGE",     "BONUS",       "DIRECTORFEE", "TRANSAMT",  "ENTERAMT",  "OTHERAMT",
    "COMMISSIONAMT", "PENSIONAMT",  "GRATUITY1",   "GRATUITY2", "GRATUITY3", "GRATUITY4",
    "GRATUITY5",     "GRATUITYAMT", "RETIREAMT",   "NSPAMT",    "FOOD",      "LEAVEPAY",
    "VARIANCE",      "PROFIT",      "VALUEINKIND", "CPFEE",     "FUNDAMT",   "MOSQ",
    "VOLEMPEE",      "VOLEMPER",    "TOTAL"};

// Every column the prints read, from the three tables and the code and appendix look-ups.
QString selectedColumns() {
  QStringList c;
  for (const char* name : kEmployeeColumns) c << QStringLiteral("EMPLOYEE.") + QLatin1String(name);
  // OCCUPATION gets the alias OCCUPATION_CODE to keep the raw code apart from DESIGNATION, the
  // readable text looked up from it below.
  c << QStringLiteral("EMPSERV.OCCUPATION AS OCCUPATION_CODE")
    << QStringLiteral("EMPSERV.LEN_OF_SVS_YRS") << QStringLiteral("IR8AR.TYPE")
    << QStringLiteral("IR8AR.BATCH_IND");
  // An amount never set reads as zero, as the computation would have written it.
  for (const char* name : kAmountColumns)
    c << QStringLiteral("COALESCE(IR8AR.%1, 0) AS %1").arg(QLatin1String(name));
  c << codeDescription(QStringLiteral("OCU"), QStringLiteral("EMPSERV.OCCUPATION"),
                       QStringLiteral("DESIGNATION"))
    << codeDescription(QStringLiteral("COM"), QStringLiteral("EMPLOYEE.COMPANY_CODE"),
                       QStringLiteral("COMPANY_DESC"))
    << codeDescription(QStringLiteral("DEP"), QStringLiteral("EMPLOYEE.DEPARTMENT_CODE"),
                       QStringLiteral("DEPARTMENT_DESC"))
    << QStringLiteral(
           "(SELECT MAX(M.HIRED_DATE) FROM EMPMERGE M WHERE M.EMP_NO2 = "
           "EMPLOYEE.EMP_NO) AS MERGED_HIRED_DATE");
  // These three come from the year's appendix row. INCOME_TAX is a flag that taxBorne turns into
  // words, while the other two are amounts printed by the checking report.
  for (const char* name : {"FUND_PAID_EMPLOYER", "OVERSEA_CONT_EE", "INCOME_TAX"})
    c << appendixField(QString::fromLatin1(name));
  return c.join(QStringLiteral(", "));
}

// The common select behind every print except the grand total. The range is checked before any SQL
// is built, so a bad range comes back as an error without touching the database.
Result<data::Rows> selectRows(const data::Database& db, const session::YearContext& context,
                              const FormSelection& selection) {
  if (Status s = checkRange(selection); !s) return s.error();
  FormQuery q = formQuery(db, context, selection, selectedColumns());
  // Binds the :YEAR that the appendixField sub-selects refer to. It is added after formQuery
  // because those sub-selects are part of the column list made here.
  q.params.insert(QStringLiteral("YEAR"), context.yearText());
  return db.select(q.sql, q.params);
}

QString sexText(const Row& r) {
  return r.text(u"SEX") == QLatin1String("M") ? QStringLiteral("Male") : QStringLiteral("Female");
}

// Any other status, an empty one included, reads as SINGLE.
QString maritalText(const QString& status) {
  if (status == QLatin1String("M")) return QStringLiteral("MARRIED");
  if (status == QLatin1String("D")) return QStringLiteral("DIVORCED");
  if (status == QLatin1String("W")) return QStringLiteral("WIDOWED");
  if (status == QLatin1String("P")) return QStringLiteral("SEPARATED");
  return QStringLiteral("SINGLE");
}

// Decided by the first letter of NEW_IC alone, capital S or T; an empty number gives false. The
// answer drives three things that have to agree: which of NRIC and FIN is struck out, which number
// taxReference takes, and the citizenship group of Form E.
bool holdsNric(const Row& r) {
  const QString ic = r.text(u"NEW_IC");
  return ic.startsWith(QLatin1Char('S')) || ic.startsWith(QLatin1Char('T'));
}

// The year of the last payment decides whether the cessation belongs to this year, and the
// termination date stands in when there is no payment date. Example: terminated 20/12/2023 and
// last paid 05/01/2024 prints 20/12/2023 in the 2024 report and nothing in the 2023 one. Without a
// termination date the result is empty whatever was paid.
QString cessation(const Row& r, int year) {
  const QDate last = r.date(u"LAST_PAYMENT_DATE");
  const QDate end = r.date(u"TERMINATION_DATE");
  const int paidYear = last.isValid() ? last.year() : end.year();
  return end.isValid() && paidYear == year ? dmy(end) : QString();
}

// Maps the appendix flag to the wording of item e). An employee without an appendix row for the
// year has no flag and falls through to NO.
QString taxBorne(const QString& flag) {
  if (flag == QLatin1String("F")) return QStringLiteral("YES");
  if (flag == QLatin1String("P")) return QStringLiteral("Tax Partially borne by Employer");
  if (flag == QLatin1String("H"))
    return QStringLiteral("A fixed amount of income Tax borne by Employer");
  return QStringLiteral("NO");
}

// "NA" in place of an amount that is zero, or of any amount of a supplementary row when the
// form leaves the item out there.
ItemHook naWhenEmpty(QString field, bool naOnSupplementary = false) {
  // The field name is moved into the hook because the hook runs at layout time, when the caller's
  // string is gone. It replaces only the printed text and leaves the row's amount as it is.
  return [field = std::move(field), naOnSupplementary](const PrintContext& ctx, ItemState& s) {
    const Row* r = ctx.row();
    // An item can be printed with no current row, in which case its text is left alone.
    if (!r) return;
    if (r->money(field).isZero() || (naOnSupplementary && supplementary(*r)))
      s.text = QStringLiteral("NA");
  };
}

// ---- the checking report ----

constexpr double kPoints = 7.5;
constexpr double kStep = 4.6;  // mm a line
// The amount column runs from 158 to 190 mm, and the right-hand items of the heading end at 190 mm
// too (163 + 27 for the employee number, 168 + 22 for the cessation date). Moving one edge means
// moving the others.
constexpr double kAmountLeft = 158;
constexpr double kAmountWidth = 32;

// One printed line of the checking report, turned into items by addLines. A line with no field is
// a bold heading without an amount. A zero amount prints as "NA" on ordinary rows whatever the
// flags say; the two flags matter only for supplementary rows.
struct CheckLine {
  const char* caption;
  const char* field;  // the amount, or none
  int indent;         // mm
  // Prints "NA" on a supplementary row even when the amount is not zero.
  bool naOnSupplementary = false;
  // Leaves the amount empty on a supplementary row, and takes precedence: amountAt does not look
  // at naOnSupplementary when this is set.
  bool blankOnSupplementary = false;
};

// The order is the printed order, one kStep each. checkingReport places the length of service
// beside the twelfth line, "Gratuity $", by counting 11 steps from the top, so a line added or
// removed above it means changing that 11 in both places.
const CheckLine kIncome[] = {
    {"a) Gross Salary,Fee,Leave Pay,Wages and Overtime Pay : ", "GROSSWAGE", 0},
    {"b) Bonus", "BONUS", 0},
    {"c) Director's fees", "DIRECTORFEE", 0},
    {"d) OTHERS", nullptr, 0},
    {"1. Gross Commission for period ", "COMMISSIONAMT", 4},
    {"2. Pension : ", "PENSIONAMT", 4},
    {"3. Allowances : Transport", "TRANSAMT", 4, true},
    {"Entertainment", "ENTERAMT", 26, true},
    {"Other", "OTHERAMT", 26, true},
    {"Allowances", "ALLOWANCES", 26},
    {"4. Gratuity or compensation including retrenchment benefits/payment in lieu of notice/"
     "ex-gratia payment , etc. ",
     "GRATUITYAMT", 4},
    {"Gratuity $", "GRATUITY1", 8},
    {"Compensation for loss of office $", "GRATUITY2", 8},
    {"Notice pay $", "GRATUITY3", 8},
    {"Ex-gratia payment $", "GRATUITY4", 8},
    {"Others (please state nature) $", "GRATUITY5", 8},
    {"5. Retirement benefits including gratuities/pension/commutation of pension/lump sum "
     "payments, etc from",
     "RETIREAMT", 4},
    {"6. Contributions made by employer to any Pension/Provident  Fund constituted outside "
     "Singapore ",
     "FUND_PAID_EMPLOYER", 4, true},
    {"7. Excess/Voluntary contribution to CPF by employer", "VARIANCE", 4},
    {"8. Gains and profit from share options", "PROFIT", 4},
    {"9. Value of Benefits-in-kinds ", "VALUEINKIND", 4},
    {"TOTAL of items d1 to d9", "TOTAL", 4},
};

// Printed by the same addLines as the income lines. The last three print nothing on a
// supplementary row, whereas the compulsory CPF line is still shown there.
const CheckLine kDeductions[] = {
    {"DEDUCTIONS", nullptr, 0},
    {"EMPLOYEE'S COMPULSORY  contribution to *  CPF", "CPFEE", 4},
    {"EMPLOYEE'S VOLUNTARY  contribution to  CPF  obligatory by contract of employment in "
     "respect of NRIC holders who are posted overseas ",
     "OVERSEA_CONT_EE", 4, false, true},
    {"Donations", "FUNDAMT", 4, false, true},
    {"Mosque Building ", "MOSQ", 4, false, true},
};

// The grand totals that close the checking report.
const std::pair<const char*, const char*> kCheckTotals[] = {
    {"Gross Salary, Fees, Leave pay etc.", "GROSSWAGE"},
    {"Bonus", "BONUS"},
    {"Director's Fees", "DIRECTORFEE"},
    {"Gross Commission", "COMMISSIONAMT"},
    {"Pension", "PENSIONAMT"},
    {"Allowances", "ALLOWANCES"},
    {"Gratuity / Compensation", "GRATUITYAMT"},
    {"Retirement Benefits", "RETIREAMT"},
    {"Voluntary / Excess Employer CPF", "VARIANCE"},
    {"Gains and Profits from share", "PROFIT"},
    {"Value of Benefits - in - kind", "VALUEINKIND"},
    {"TOTAL of items d1 to d9", "TOTAL"},
    {"Employee's CPF", "CPFEE"},
    {"Donations", "FUNDAMT"},
    {"Mosque Building", "MOSQ"},
};

Item small(Item item) { return sized(std::move(item), kPoints); }

Item captionAt(const char* name, double left, double top, double width, const QString& text) {
  return small(labelItem(QString::fromLatin1(name), QRectF(left, top, width, kStep), text));
}

Item fieldAt(const char* name, double left, double top, double width, const char* column) {
  return small(fieldItem(QString::fromLatin1(name), QRectF(left, top, width, kStep),
                         QString::fromLatin1(column)));
}

// Uses the field name as the item's name too, and gives the item a single onPrint hook. As there
// is one hook per item, the two supplementary rules have to be combined in it and cannot be added
// one after the other.
Item amountAt(const CheckLine& line, double top) {
  const QString field = QString::fromLatin1(line.field);
  Item item = rightAligned(
      small(fieldItem(field, QRectF(kAmountLeft, top, kAmountWidth, kStep), field, kAmount)));
  // The "NA" rule runs first and the clearing second. In the other order a zero amount on a
  // supplementary row would print "NA" where nothing should stand.
  if (line.blankOnSupplementary) {
    ItemHook na = naWhenEmpty(field);
    item.onPrint = [na](const PrintContext& ctx, ItemState& s) {
      na(ctx, s);
      if (ctx.row() && supplementary(*ctx.row())) s.text.clear();
    };
  } else {
    item.onPrint = naWhenEmpty(field, line.naOnSupplementary);
  }
  return item;
}

// Stacks the lines from `top` and returns the position just below the last one, so the caller can
// go on from there without knowing how many lines the table holds. The 22 income lines starting at
// 56 mm end at 56 + 22 × 4.6 = 157.2 mm.
double addLines(Band& band, double top, const CheckLine* begin, const CheckLine* end) {
  for (const CheckLine* l = begin; l != end; ++l, top += kStep) {
    // The width takes the indent off again, so every caption ends at 156 mm, 2 mm short of the
    // amounts. With an indent of 4 it is 158 - 4 - 2 = 152 mm wide.
    Item caption = captionAt("caption", l->indent, top, kAmountLeft - l->indent - 2,
                             QString::fromLatin1(l->caption));
    if (!l->field) caption.font.bold = true;
    // The longest captions in a smaller size, so that they keep to one line.
    if (caption.text.size() > 95) caption.font.pointSize = 6.5;
    band.items.push_back(caption);
    if (l->field) band.items.push_back(amountAt(*l, top));
  }
  return top;
}

// Lays out one page for each row, since the detail band starts a new page, and a closing page of
// totals. The texts come from the columns added by checkingRows; the hooks on the items settle
// what depends on the row, such as the strike-outs and the supplementary mark.
Report checkingReport(const QString& employerRef, const CheckingOptions& options) {
  Report r;
  r.name = QStringLiteral("IR8A Checking Report");
  r.page.margins = QMarginsF(10, 10, 10, 10);
  const double width = printableWidth(r.page);

  Band& d = r.detail;
  d.newPageBefore = true;
  Item supp =
      rightAligned(sized(labelItem(QStringLiteral("supplementary"), QRectF(width - 50, 0, 50, 6),
                                   QStringLiteral("Supplementary")),
                         10, true));
  // Switches the whole item on or off for each row. With no current row it is hidden.
  supp.onPrint = [](const PrintContext& ctx, ItemState& s) {
    s.visible = ctx.row() && supplementary(*ctx.row());
  };
  Item nric = captionAt("nric", 130, 6, 12, QStringLiteral("NRIC"));
  // NRIC and FIN carry opposite tests, so for any row exactly one of the two captions is struck
  // out and the other shows which kind of number applies. If there is no row, neither is struck
  // out.
  nric.onPrint = [](const PrintContext& ctx, ItemState& s) {
    s.strikeOut = ctx.row() && !holdsNric(*ctx.row());
  };
  Item fin = captionAt("fin", 143, 6, 47, QStringLiteral("FIN(Foreign Identification no.)"));
  fin.onPrint = [](const PrintContext& ctx, ItemState& s) {
    s.strikeOut = ctx.row() && holdsNric(*ctx.row());
  };
  // Made here but placed later, because its position depends on where the income lines go and it
  // needs a hook of its own. The coordinates given here are provisional and are overwritten by the
  // moveTo below.
  Item service = fieldAt("service", 30, 0, 20, "SERVICE");
  d.items = {
      supp,
      captionAt("employerRefTitle", 0, 0, 60,
                QStringLiteral("Employer's Tax ref.No. (RCB No./Others)")),
      captionAt("employerRef", 62, 0, 60, employerRef),
      captionAt("employeeRefTitle", 0, 6, 30, QStringLiteral("Employee's Tax Ref. * ")),
      fieldAt("taxRef", 62, 6, 60, "TAX_REF"),
      nric,
      fin,
      captionAt("nameTitle", 0, 12, 60, QStringLiteral("Full Name of Employee or Pensioner")),
      fieldAt("name", 62, 12, 80, "EMP_NAME"),
      captionAt("empNoTitle", 143, 12, 20, QStringLiteral("Employee No : ")),
      fieldAt("empNo", 163, 12, 27, "EMP_NO"),
      captionAt("dobTitle", 0, 18, 20, QStringLiteral("Date of Birth")),
      fieldAt("dob", 22, 18, 25, "DOB_TEXT"),
      captionAt("sexTitle", 50, 18, 10, QStringLiteral("Sex")),
      fieldAt("sex", 60, 18, 20, "SEX_TEXT"),
      captionAt("maritalTitle", 85, 18, 22, QStringLiteral("Marital Status")),
      fieldAt("marital", 108, 18, 30, "MARITAL_TEXT"),
      captionAt("designationTitle", 0, 24, 30, QStringLiteral("Designation")),
      fieldAt("designation", 32, 24, 100, "DESIGNATION"),
      captionAt("addressTitle", 0, 30, 30, QStringLiteral("Address")),
      fieldAt("address", 32, 30, 150, "ADDR1"),
      fieldAt("address", 32, 30 + kStep, 150, "ADDR2"),
      fieldAt("address", 32, 30 + 2 * kStep, 150, "ADDRESS3"),
      captionAt("datesTitle", 0, 46, 80,
                QStringLiteral(" If employment commenced/ceased during the year,state :")),
      captionAt("commenceTitle", 82, 46, 32, QStringLiteral("Date of Commencement")),
      fieldAt("commence", 114, 46, 20, "COMMENCE"),
      captionAt("cessationTitle", 138, 46, 28, QStringLiteral("Date of Cessation")),
      fieldAt("cessation", 168, 46, 22, "CESSATION"),
      captionAt("nspNote", 80, 56, 60, QString()),
  };
  // Attaches to the last item of the list above, the empty "nspNote" label, so that label must
  // stay last and nothing may be added before this statement. The note stands on the gross salary
  // line, and abs() drops the sign because the wording already says "Less": an NSPAMT of -120.50
  // reads as 120.50 in it.
  d.items.back().onPrint = [](const PrintContext& ctx, ItemState& s) {
    const Row* row = ctx.row();
    if (row && !supplementary(*row) && !row->money(u"NSPAMT").isZero())
      s.text = QStringLiteral("(Less NSP ") +
               formatMoney(row->money(u"NSPAMT").abs(), u"####0.00") + QLatin1Char(')');
  };
  double top = addLines(d, 56, std::begin(kIncome), std::end(kIncome));
  // The length of service stands under the lump sum.
  d.items.push_back(
      captionAt("serviceTitle", 100, 56 + 11 * kStep, 28, QStringLiteral("Length of service: ")));
  // Only the corner moves; the 20 mm width from fieldAt stays. 56 + 11 × 4.6 puts it at 106.6 mm,
  // level with the caption added just above, which ends at 128 mm where this begins.
  service.box.moveTo(128, 56 + 11 * kStep);
  // The option is copied into the hook, because `options` is a reference that may be gone by the
  // time the page is laid out. The years are shown only if at least one of the five gratuity parts
  // is not zero, and then the unit is appended to the text the SERVICE field has already produced.
  service.onPrint = [hide = options.hideServiceYears](const PrintContext& ctx, ItemState& s) {
    const Row* row = ctx.row();
    bool any = false;
    if (row)
      for (const char* g : {"GRATUITY1", "GRATUITY2", "GRATUITY3", "GRATUITY4", "GRATUITY5"})
        any = any || !row->money(QString::fromLatin1(g)).isZero();
    if (hide || !any)
      s.text.clear();
    else
      s.text += QStringLiteral(" YR(S) ");
  };
  d.items.push_back(service);
  d.items.push_back(captionAt("taxBorneTitle", 0, top, 70,
                              QStringLiteral("e)    Employee's Income Tax borne by employer :  ")));
  d.items.push_back(fieldAt("taxBorne", 72, top, 80, "TAX_BORNE"));
  // Skips the line used by item e) and a 2 mm gap: the income lines end at 157.2 mm, so the
  // deductions start at 163.8 mm.
  top = addLines(d, top + kStep + 2, std::begin(kDeductions), std::end(kDeductions));
  // Taken from the running position, so the band grows with the two tables. Five deduction lines
  // bring it to 186.8 mm and the height to 188.8 mm.
  d.height = top + 2;

  // The grand totals of what was printed, on their own page.
  r.summaryOnNewPage = true;
  r.summary.items.push_back(sized(
      labelItem(QStringLiteral("grandTitle"), QRectF(0, 0, 100, 7), QStringLiteral("GRAND TOTAL")),
      11, true));
  double y = 9;
  // Each total needs two entries under one name: a sum that gathers the field and an item in the
  // summary that prints it. The "grand_" prefix keeps the sum's name apart from the field's.
  // ALLOWANCES can be summed like the others because checkingRows has put it into each row as a
  // column.
  for (const auto& [caption, field] : kCheckTotals) {
    const QString name = QStringLiteral("grand_") + QLatin1String(field);
    r.sums.push_back({name, QString::fromLatin1(field), {}, Sum::Reset::Never, 0});
    r.summary.items.push_back(captionAt("grandCaption", 0, y, 100, QString::fromLatin1(caption)));
    r.summary.items.push_back(rightAligned(
        small(sumItem(name, QRectF(kAmountLeft, y, kAmountWidth, kStep), name, kAmount))));
    y += kStep;
  }
  r.summary.height = y;
  return r;
}

// Adds the columns that the checking report prints but the tables do not hold. The context and
// options are used by reference, which is fine here because withColumns calls the function before
// it returns and does not keep it.
data::Rows checkingRows(const data::Rows& rows, const session::YearContext& context,
                        const CheckingOptions& options) {
  return withColumns(
      rows,
      {QStringLiteral("TAX_REF"), QStringLiteral("DOB_TEXT"), QStringLiteral("SEX_TEXT"),
       QStringLiteral("MARITAL_TEXT"), QStringLiteral("ADDRESS3"), QStringLiteral("COMMENCE"),
       QStringLiteral("CESSATION"), QStringLiteral("ALLOWANCES"), QStringLiteral("TAX_BORNE"),
       QStringLiteral("SERVICE")},
      [&](const Row& r, int) -> std::vector<QVariant> {
        QString addr3 = r.text(u"ADDR3");
        const QString postal = r.text(u"POSTAL_CODE");
        // Puts the postal code after the third address line, and leaves out the brackets when
        // there is none. With ADDR3 "SINGAPORE" and code 123456 the line reads "SINGAPORE  POSTAL
        // CODE (123456)" or, with the option off, "SINGAPORE  (123456)".
        if (!postal.isEmpty())
          addr3 +=
              (options.postalCode ? QStringLiteral("  POSTAL CODE (") : QStringLiteral("  (")) +
              postal + QLatin1Char(')');
        // A hiring date found in EMPMERGE goes before the employee's own, which is used only when
        // there is no valid merged date.
        QDate hired = r.date(u"MERGED_HIRED_DATE");
        if (!hired.isValid()) hired = r.date(u"HIRED_DATE");
        // The form asks for this date only if employment began during the year, so somebody hired
        // in an earlier year gets an empty text.
        const QString commence =
            hired.isValid() && hired.year() == context.year ? dmy(hired) : QString();
        const Money allowances = r.money(u"TRANSAMT") + r.money(u"ENTERAMT") + r.money(u"OTHERAMT");
        // Formatted to text here, not on the item, so that the report's hook can simply append the
        // unit to it.
        const QString service = formatValue(r.value(u"LEN_OF_SVS_YRS"), u"0.##");
        // Same order as the ten names above; a value moved or left out would shift the rest under
        // the wrong names without any error.
        return {taxReference(r),
                dmy(r.date(u"DOB")),
                sexText(r),
                maritalText(r.text(u"MARITAL_STATUS")),
                addr3,
                commence,
                cessation(r, context.year),
                amount(allowances),
                taxBorne(r.text(u"INCOME_TAX")),
                service};
      });
}

// ---- the grand total ----

struct TotalLine {
  const char* caption;
  const char* field;
  // Null means the default "###,##0.00", which grandTotalReport fills in.
  const char* format;
};

// One line of the grand total each, in printed order. A field is either one of kTotalSums or one
// of the extra columns that grandTotalRows appends, such as PREV_BONUS, ACTUAL_CPFEE and FUNDS; a
// new line needs its column from one of these two.
const TotalLine kTotalLines[] = {
    {"Gross Salary, Fees, Leave pay etc.       ", "GROSSWAGE", "###,##0.00"},
    {"Bonus for period ", "BONUS", "#,##0.00"},
    {"Previous Year's Bonus declared on ", "PREV_BONUS", "#,##0.00"},
    {"Previous Year's Employee's CPF Conribution", "PREV_CPFEE", "###0.00"},
    {"Director's Fees          ", "DIRECTORFEE", nullptr},
    {"OTHERS  :           Gross Commision       ", "COMMISSIONAMT", nullptr},
    {"Pension                       ", "PENSIONAMT", nullptr},
    {"Allowances : -            Transport", "TRANSAMT", nullptr},
    {"Entertainment", "ENTERAMT", nullptr},
    {"Others", "OTHERAMT", nullptr},
    {"Gratuity / Compensation  (Exclude item 2)     ", "GRATUITYAMT", nullptr},
    {"1, Gratuity $", "GRATUITY1", nullptr},
    {"2. Compensation for loss of office $", "GRATUITY2", nullptr},
    {"3. Notice Pay $", "GRATUITY3", nullptr},
    {"4. Ex-gratia payment $", "GRATUITY4", nullptr},
    {"5. Others (please state nature) $", "GRATUITY5", nullptr},
    {"Retirement Benefits    ", "RETIREAMT", nullptr},
    {"Employer Contribution.Outside Singapore     ", "FUND_PAID_EMPLOYER", "0.00"},
    {"Voluntary / Excess Employer CPF    ", "VARIANCE", nullptr},
    {"Gains and Profits from share amount   ", "PROFIT", nullptr},
    {"Value of Benefits - in - kind ", "VALUEINKIND", nullptr},
    {"GRAND TOTAL OF OTHERS", "TOTAL", nullptr},
    {"DEDUCTIONS : -  ACTUAL EMPLOYEE CPF", "ACTUAL_CPFEE", "#,###.00"},
    {"Voluntary Employee CPF ", "VOLEMPEE", nullptr},
    {"EMPLOYEE'S COMPULSORY Contribution to CPF ", "CPFEE", nullptr},
    {"Employee Contribution to Overseas posting ", "OVERSEA_CONT_EE", "0.00"},
    {"MOSQ / COMM CHEST / SINDA / CDAC / ECF ", "FUNDS", "#,##0.00"},
};

// The IR8AR columns summed by grandTotalRows. The list makes both the select and the adding loop,
// so the two cannot drift apart, and each name becomes a column of the single result row.
const char* const kTotalSums[] = {
    "GROSSWAGE",   "BONUS",       "ENTERAMT",   "TRANSAMT",      "OTHERAMT",  "MOSQ",
    "FUNDAMT",     "GRATUITYAMT", "GRATUITY1",  "GRATUITY2",     "GRATUITY3", "GRATUITY4",
    "GRATUITY5",   "RETIREAMT",   "PENSIONAMT", "COMMISSIONAMT", "TOTAL",     "VALUEINKIND",
    "DIRECTORFEE", "VARIANCE",    "CPFEE",      "VOLEMPEE",      "VOLEMPER",  "PROFIT"};

// The user's employees in the range with the user's and the extra condition, as SQL after FROM.
QString rangeJoin(const data::Database& db, const session::YearContext& context,
                  const FormSelection& selection, data::Params& params) {
  // Bound once and used twice: by the EMPSERV join below and by the IR8AR join that grandTotalRows
  // puts in.
  params.insert(QStringLiteral("USERID"), context.user);
  QString sql = QStringLiteral(
      " FROM EMPLOYEE JOIN EMPSERV ON EMPSERV.EMP_NO = EMPLOYEE.EMP_NO AND EMPSERV.USERID = "
      ":USERID");
  // An always-true start lets each condition be appended with AND, whether or not another went
  // before it. An empty end of the range adds no condition, so it leaves that side open.
  QString where = QStringLiteral(" WHERE 1 = 1");
  if (!selection.fromEmp.isEmpty()) {
    where += QStringLiteral(" AND EMPLOYEE.EMP_NO >= :EMPNO1");
    params.insert(QStringLiteral("EMPNO1"), selection.fromEmp);
  }
  if (!selection.toEmp.isEmpty()) {
    where += QStringLiteral(" AND EMPLOYEE.EMP_NO <= :EMPNO2");
    params.insert(QStringLiteral("EMPNO2"), selection.toEmp);
  }
  where += context.employeeCondition().appendTo(db.dialect(), params, QStringLiteral("EC"));
  // Leaves a %1 between the joins and the WHERE for the caller's further join. The text is not
  // valid SQL until arg() has filled it, and the parameters it needs are already in `params`.
  return sql + QStringLiteral("%1") + where;
}

// Yields a single row of totals, or no row if the range holds no current record. It makes three
// reads: the IR8AR amounts, the appendix amounts and the year's bonus dates; a failure in any of
// them ends the work with that error.
Result<data::Rows> grandTotalRows(const data::Database& db, const session::YearContext& context,
                                  const FormSelection& selection) {
  if (Status s = checkRange(selection); !s) return s.error();
  QStringList sums;
  for (const char* f : kTotalSums) sums << QStringLiteral("IR8AR.") + QLatin1String(f);
  data::Params params;
  const QString from = rangeJoin(db, context, selection, params);
  // Summed here, in Money, so that the totals are exact to the cent.
  std::map<QString, Money> current, previous;
  // Kept apart from the sums, because totals of zero do not tell whether there were any "C" rows.
  bool anyCurrent = false;
  Status s =
      db.forEach(QStringLiteral("SELECT IR8AR.TYPE, ") + sums.join(QStringLiteral(", ")) +
                     from.arg(QStringLiteral(" JOIN IR8AR ON IR8AR.EMPCODE = EMPLOYEE.EMP_NO AND "
                                             "IR8AR.USERID = :USERID")),
                 params, [&](const Row& r) {
                   const QString type = r.text(u"TYPE");
                   if (type == QLatin1String("C")) anyCurrent = true;
                   auto& target = type == QLatin1String("L") ? previous : current;
                   // Only types "C" and "L" count. For any other type `target` is bound to the
                   // current totals, so this return has to stay ahead of the adding loop.
                   if (type != QLatin1String("C") && type != QLatin1String("L")) return true;
                   for (const char* f : kTotalSums) {
                     const QString name = QString::fromLatin1(f);
                     target[name] += r.money(name);
                   }
                   return true;
                 });
  if (!s) return s.error();
  // Supplementary rows alone are not enough for a report: without a "C" row the result is empty
  // even if previous-year amounts were found. Past this point every name in kTotalSums has an
  // entry in `current`, since the first "C" row created them all.
  if (!anyCurrent) return data::Rows{};

  // Read by a separate query. Joined into the one above, an employee with both a "C" and an "L"
  // row would have his appendix amounts counted twice.
  Money fundPaid, overseas;
  data::Params xparams;
  const QString xfrom = rangeJoin(db, context, selection, xparams);
  xparams.insert(QStringLiteral("YEAR"), context.yearText());
  // The inner arg() fills the quoted YEAR into the join text first, and the outer one then puts
  // the finished join into the %1 left by rangeJoin.
  s = db.forEach(QStringLiteral("SELECT IRDX8A.FUND_PAID_EMPLOYER, IRDX8A.OVERSEA_CONT_EE") +
                     xfrom.arg(QStringLiteral(" JOIN IRDX8A ON IRDX8A.EMPCODE = EMPLOYEE.EMP_NO "
                                              "AND IRDX8A.%1 = :YEAR")
                                   .arg(data::Dialect::quote("YEAR"))),
                 xparams, [&](const Row& r) {
                   fundPaid += r.money(u"FUND_PAID_EMPLOYER");
                   overseas += r.money(u"OVERSEA_CONT_EE");
                   return true;
                 });
  if (!s) return s.error();

  QString bonusFrom, bonusTo;
  QDate declared;
  // The column name starts with a digit and so has to be quoted. Two outcomes are told apart
  // below: a failed query is returned as an error, while a year with no row in IR8APARA just
  // leaves the texts and the date empty.
  auto para = db.selectOne(
      QStringLiteral("SELECT BONUS_FROM, BONUS_TO, %1 AS DECLARED FROM "
                     "IR8APARA WHERE %2 = :YEAR")
          .arg(data::Dialect::quote("1997_BONUS_DECLARED"), data::Dialect::quote("YEAR")),
      {{QStringLiteral("YEAR"), context.yearText()}});
  if (!para) return para.error();
  if (*para) {
    bonusFrom = (*para)->text(u"BONUS_FROM");
    bonusTo = (*para)->text(u"BONUS_TO");
    declared = (*para)->date(u"DECLARED");
  }

  // Two parallel lists, filled in step: first the summed columns in the map's name order, then the
  // extra ones. Position is what ties a value to its name.
  QStringList columns;
  std::vector<QVariant> values;
  for (const auto& [name, m] : current) {
    columns << name;
    values.push_back(amount(m));
  }
  // Indexing creates the entry if no "L" row was met, so the previous-year figures need no
  // separate check for presence.
  const Money prevBonus = previous[QStringLiteral("BONUS")];
  const bool hasBonus = !current[QStringLiteral("BONUS")].isZero();
  columns << QStringLiteral("PREV_BONUS") << QStringLiteral("PREV_CPFEE")
          << QStringLiteral("FUND_PAID_EMPLOYER") << QStringLiteral("OVERSEA_CONT_EE")
          << QStringLiteral("ACTUAL_CPFEE") << QStringLiteral("FUNDS")
          << QStringLiteral("BONUS_PERIOD") << QStringLiteral("DECLARED");
  // In the order of the eight names just added. Two of them combine sums: with CPFEE 1,000.00 and
  // VOLEMPEE 250.50, ACTUAL_CPFEE is 1,250.50, and FUNDS is FUNDAMT plus MOSQ. The bonus period
  // and the declaration date are left empty when the bonus they belong to is zero.
  values.insert(values.end(),
                {amount(prevBonus), amount(previous[QStringLiteral("CPFEE")]), amount(fundPaid),
                 amount(overseas),
                 amount(current[QStringLiteral("CPFEE")] + current[QStringLiteral("VOLEMPEE")]),
                 amount(current[QStringLiteral("FUNDAMT")] + current[QStringLiteral("MOSQ")]),
                 hasBonus ? bonusFrom + QStringLiteral(" to ") + bonusTo : QString(),
                 prevBonus.isZero() ? QString() : dmy(declared)});
  return RowsSource::fromValues(columns, {values}).rows();
}

// The whole list stands in the detail band, which is printed once because grandTotalRows returns
// one row. The context supplies only the company name for the title, with a general title when the
// name is blank.
Report grandTotalReport(const session::YearContext& context) {
  Report r;
  r.name = QStringLiteral("Grand Total Report");
  const double width = printableWidth(r.page);
  const QString company = context.companyName.trimmed();
  r.pageHeader.height = 14;
  r.pageHeader.items = {
      sized(labelItem(QStringLiteral("title"), QRectF(0, 0, 130, 7),
                      company.isEmpty() ? QStringLiteral("GRAND TOTAL FOR THE COMPANY")
                                        : QStringLiteral("GRAND TOTAL FOR ") + company),
            12, true),
      rightAligned(
          sized(systemItem(QStringLiteral("printed"), QRectF(width - 55, 0, 55, 6),
                           SystemValue::PrintDateTime, QStringLiteral("DD/MM/YYYY hh:nn:ss")),
                9)),
  };
  double y = 0;
  for (const TotalLine& l : kTotalLines) {
    const QString field = QString::fromLatin1(l.field);
    r.detail.items.push_back(sized(
        labelItem(QStringLiteral("caption"), QRectF(0, y, 80, 6), QString::fromLatin1(l.caption)),
        9));
    // The two bonus lines carry a text from the row as well, set at 80 mm between the caption and
    // the amount, which starts at 140 mm.
    if (field == QLatin1String("BONUS"))
      r.detail.items.push_back(sized(fieldItem(QStringLiteral("bonusPeriod"), QRectF(80, y, 50, 6),
                                               QStringLiteral("BONUS_PERIOD")),
                                     9));
    if (field == QLatin1String("PREV_BONUS"))
      r.detail.items.push_back(sized(
          fieldItem(QStringLiteral("declared"), QRectF(80, y, 30, 6), QStringLiteral("DECLARED")),
          9));
    r.detail.items.push_back(rightAligned(
        sized(fieldItem(field, QRectF(140, y, 40, 6), field,
                        l.format ? QString::fromLatin1(l.format) : QStringLiteral("###,##0.00")),
              9)));
    y += 6.5;
  }
  // The height follows the table: 27 lines of 6.5 mm make 175.5 mm.
  r.detail.height = y;
  return r;
}

// ---- the listings ----

struct ListColumn {
  const char* title;
  // Second line of the heading, or null when the title needs only one. kMedisave shares this type,
  // but its report prints titles only.
  const char* subtitle;
  const char* field;
};

// The columns from left to right. Headings, amounts, company totals and grand totals are all made
// from this table, so a new entry appears in all four and narrows the other columns.
const ListColumn kRemuneration[] = {
    {"GrossWage", nullptr, "GROSSWAGE"},
    {"Bonus", nullptr, "BONUS"},
    {"Commission", nullptr, "COMMISSIONAMT"},
    {"Director Fees", nullptr, "DIRECTORFEE"},
    {"Transport", nullptr, "TRANSAMT"},
    {"Entertain", nullptr, "ENTERAMT"},
    {"Other", nullptr, "OTHERAMT"},
    {"Pension", nullptr, "PENSIONAMT"},
    {"Gratuity", nullptr, "GRATUITYAMT"},
    {"Retired", "Benefit", "RETIREAMT"},
    {"Value in", "Kind", "VALUEINKIND"},
    {"CPF", " Variance", "VARIANCE"},
    {"Gain/Loss", nullptr, "PROFIT"},
    {"Item D1 to D9", "Total", "TOTAL"},
    {"Employee", "CPF", "CPFEE"},
    {"FUND", nullptr, "FUNDAMT"},
    {"MOSQ", nullptr, "MOSQ"},
    {"NSP", nullptr, "NSPAMT"},
};

constexpr double kListPoints = 6.5;
constexpr double kListLine = 3.6;

Item listItem(Item item) { return sized(std::move(item), kListPoints); }

// Page heading of a listing: the company and the title at the left, the printing and the page at
// the right.
void listHeading(Report& r, const session::YearContext& context, double width,
                 const QStringList& titles) {
  // The height is worked out from the number of titles, so callers need not set it: one title ends
  // at 11.5 mm and gives 13.5 mm, two give 19 mm. The printing time and the page number stand at
  // the right edge, which is why the width must be that of the final page.
  r.pageHeader.items = {sized(
      labelItem(QStringLiteral("company"), QRectF(0, 0, 150, 6), context.companyName), 11, true)};
  double y = 6;
  for (const QString& t : titles) {
    r.pageHeader.items.push_back(
        sized(labelItem(QStringLiteral("title"), QRectF(0, y, 150, 6), t), 10, true));
    y += 5.5;
  }
  r.pageHeader.items.push_back(rightAligned(
      sized(systemItem(QStringLiteral("printed"), QRectF(width - 60, 0, 60, 5),
                       SystemValue::PrintDateTime, QStringLiteral("DD/MM/YYYY hh:nn:ss")),
            8)));
  r.pageHeader.items.push_back(rightAligned(sized(
      systemItem(QStringLiteral("page"), QRectF(width - 60, 5, 60, 5), SystemValue::PageOfPages),
      8)));
  r.pageHeader.height = y + 2;
}

// Prints the amounts in the detail line and the employee's name and dates in a group header above
// it, so an employee whose rows follow each other is named once. With byCompany, company and
// department groups are put around the employee group.
Report remunerationReport(const session::YearContext& context, bool byCompany) {
  Report r;
  r.name = QStringLiteral("EMPLOYEE REMUNERATION REPORT");
  r.page.orientation = QPageLayout::Landscape;
  const double width = printableWidth(r.page);
  // Shares the width equally among the 18 columns; a printable width of 270 mm would give 15 mm
  // each. The items take 0.5 mm less than a step, so that neighbouring right-aligned amounts do
  // not touch.
  const double step = width / static_cast<double>(std::size(kRemuneration));
  listHeading(r, context, width, {r.name});

  r.columnHeader.height = 2 * kListLine + 1.5;
  for (size_t i = 0; i < std::size(kRemuneration); ++i) {
    const ListColumn& c = kRemuneration[i];
    const double left = static_cast<double>(i) * step;
    r.columnHeader.items.push_back(rightAligned(
        listItem(labelItem(QStringLiteral("heading"), QRectF(left, 0, step - 0.5, kListLine),
                           QString::fromLatin1(c.title)))));
    if (c.subtitle)
      r.columnHeader.items.push_back(rightAligned(listItem(
          labelItem(QStringLiteral("subheading"), QRectF(left, kListLine, step - 0.5, kListLine),
                    QString::fromLatin1(c.subtitle)))));
    const QString field = QString::fromLatin1(c.field);
    r.detail.items.push_back(rightAligned(
        listItem(fieldItem(field, QRectF(left, 0, step - 0.5, kListLine), field, kListAmount))));
    // The name must equal the prefix passed to sumsBand, an underscore and the field, since the
    // grand total band finds its sums that way: "total" and "GROSSWAGE" meet as "total_GROSSWAGE".
    r.sums.push_back({QStringLiteral("total_") + field, field, {}, Sum::Reset::Never, 0});
  }
  r.columnHeader.items.push_back(
      lineItem(QStringLiteral("rule"), QRectF(0, 2 * kListLine + 0.5, width, 0)));
  r.detail.height = kListLine;

  // Fills a band with a rule, a bold caption and, one line lower, a total under each column. It
  // only prints sums; the caller must register them in r.sums under the same prefix, as is done
  // with "total_" above and with "company_" below.
  auto sumsBand = [&](const QString& prefix, const QString& caption, Band& band) {
    band.height = kListLine + 2;
    band.items.push_back(lineItem(QStringLiteral("totalRule"), QRectF(0, 0.3, width, 0)));
    band.items.push_back(
        sized(labelItem(prefix + QStringLiteral("Title"), QRectF(0, 0.8, 40, kListLine), caption),
              kListPoints, true));
    for (size_t i = 0; i < std::size(kRemuneration); ++i) {
      const QString sum = prefix + QStringLiteral("_") + QLatin1String(kRemuneration[i].field);
      band.items.push_back(rightAligned(sized(
          sumItem(sum,
                  QRectF(static_cast<double>(i) * step, kListLine + 0.8, step - 0.5, kListLine),
                  sum, kListAmount),
          kListPoints, true)));
    }
    band.height = 2 * kListLine + 2;
  };

  // Groups are added from the outside in: company, then department, then employee. The employee
  // group is added in both cases, so it is always the innermost.
  if (byCompany) {
    Group company;
    company.name = QStringLiteral("company");
    company.keyField = QStringLiteral("COMPANY_CODE");
    company.newPage = true;
    company.header.height = 6;
    company.header.items = {sized(fieldItem(QStringLiteral("companyCode"), QRectF(0, 0.5, 20, 5),
                                            QStringLiteral("COMPANY_CODE")),
                                  9, true),
                            sized(fieldItem(QStringLiteral("companyName"), QRectF(22, 0.5, 120, 5),
                                            QStringLiteral("COMPANY_DESC")),
                                  9, true)};
    for (const ListColumn& c : kRemuneration) {
      const QString field = QString::fromLatin1(c.field);
      // Restarts with the group, unlike the "total_" sums over the same fields, which run on to
      // the end of the report.
      r.sums.push_back({QStringLiteral("company_") + field, field, {}, Sum::Reset::Group, 0});
    }
    // The footer has to be filled before the group is moved into r.groups, because `company` must
    // not be relied on afterwards.
    sumsBand(QStringLiteral("company"), QStringLiteral("Company Total"), company.footer);
    r.groups.push_back(std::move(company));

    Group department;
    department.name = QStringLiteral("department");
    department.keyField = QStringLiteral("DEPARTMENT_CODE");
    department.header.height = 5;
    department.header.items = {
        listItem(fieldItem(QStringLiteral("departmentCode"), QRectF(0, 0.5, 20, kListLine),
                           QStringLiteral("DEPARTMENT_CODE"))),
        listItem(fieldItem(QStringLiteral("departmentName"), QRectF(22, 0.5, 100, kListLine),
                           QStringLiteral("DEPARTMENT_DESC")))};
    r.groups.push_back(std::move(department));
  }

  Group employee;
  employee.name = QStringLiteral("employee");
  employee.keyField = QStringLiteral("EMP_NO");
  employee.header.height = kListLine + 0.5;
  employee.header.items = {
      listItem(
          fieldItem(QStringLiteral("seq"), QRectF(0, 0.5, 10, kListLine), QStringLiteral("SEQ"))),
      listItem(fieldItem(QStringLiteral("empNo"), QRectF(11, 0.5, 25, kListLine),
                         QStringLiteral("EMP_NO"))),
      listItem(fieldItem(QStringLiteral("empName"), QRectF(37, 0.5, 80, kListLine),
                         QStringLiteral("EMP_NAME"))),
      listItem(labelItem(QStringLiteral("hiredTitle"), QRectF(120, 0.5, 18, kListLine),
                         QStringLiteral("HIRED DATE"))),
      listItem(fieldItem(QStringLiteral("hired"), QRectF(139, 0.5, 18, kListLine),
                         QStringLiteral("HIRED_TEXT"))),
      listItem(labelItem(QStringLiteral("cessationTitle"), QRectF(160, 0.5, 25, kListLine),
                         QStringLiteral("CESSATION DATE"))),
      listItem(fieldItem(QStringLiteral("cessation"), QRectF(186, 0.5, 18, kListLine),
                         QStringLiteral("CESSATION_TEXT"))),
  };
  r.groups.push_back(std::move(employee));
  sumsBand(QStringLiteral("total"), QStringLiteral("Grand Total"), r.summary);
  return r;
}

// A running count of the employees, in the order printed.
data::Rows listingRows(const data::Rows& rows, const session::YearContext& context) {
  // These three carry over from row to row inside the function below. That works because
  // withColumns calls it once for each row, in order.
  int seq = 0;
  QString last;
  bool first = true;
  return withColumns(
      rows,
      {QStringLiteral("SEQ"), QStringLiteral("HIRED_TEXT"), QStringLiteral("CESSATION_TEXT"),
       QStringLiteral("TAX_REF"), QStringLiteral("ID_NO"), QStringLiteral("CITIZEN_GROUP"),
       QStringLiteral("GROUP_TITLE")},
      [&](const Row& r, int) -> std::vector<QVariant> {
        const QString emp = r.text(u"EMP_NO");
        // Counts changes of employee number, so rows of one employee share a number only when they
        // are adjacent: E1, E1, E2 gives 1, 1, 2. The `first` flag makes the count start at 1 even
        // if the first row's number is empty and so equal to the initial `last`.
        if (first || emp != last) ++seq;
        first = false;
        last = emp;
        QString id;
        // The passport or pass number is given only for an employee without a FUND_AC_NO; for the
        // others the column stays empty.
        if (r.text(u"FUND_AC_NO").isEmpty()) {
          id = r.text(u"PASSPORT_NO");
          if (id.isEmpty()) id = r.text(u"EMP_PASS_AC_NO");
        }
        // Citizens and permanent residents hold an NRIC; a row the computation
        // marked "2" is a foreigner's whatever his numbers.
        const bool foreigner = r.text(u"TYPE") == QLatin1String("2") || !holdsNric(r);
        // Follows the order of the seven names above. CITIZEN_GROUP is kept as the text "1" or
        // "2", which formERun sorts by and Form E groups by, and GROUP_TITLE is constant within a
        // group so that it can serve as its heading.
        return {seq,
                dmy(r.date(u"HIRED_DATE")),
                cessation(r, context.year),
                taxReference(r),
                id,
                foreigner ? QStringLiteral("2") : QStringLiteral("1"),
                foreigner ? QStringLiteral("NON SINGAPOREAN CITIZEN")
                          : QStringLiteral("SINGAPOREAN CITIZEN INCLUDING PERMANENT RESIDENT")};
      });
}

// A column of Form E with its fixed place in mm. A null field stands for the running line number,
// and a format marks an amount, which is then right-aligned in the heading as well as in the line.
struct FormEColumn {
  const char* title;
  const char* subtitle;
  const char* field;
  double left, width;
  const char* format;  // an amount, right aligned
};

// The order matters beyond the print: formEReport reaches the two amount columns as kFormE[5] and
// kFormE[6] when it places the totals, so a column inserted before them shifts those indices.
const FormEColumn kFormE[] = {
    {"SEQNO", nullptr, nullptr, 0, 12, nullptr},
    {"INCOME TAX REF", nullptr, "TAX_REF", 13, 26, nullptr},
    {"NRIC/PASSPORT", nullptr, "ID_NO", 40, 26, nullptr},
    {"FULL NAME", nullptr, "EMP_NAME", 67, 62, nullptr},
    {"SEX", nullptr, "SEX", 130, 8, nullptr},
    {"TOTAL ", "REMUNERATION", "GROSSWAGE", 139, 24, "#,##0"},
    {"EMPLOYEE ", "CPF", "CPFEE", 164, 20, "#,##0"},
    {"COMMENCE", "DATE", "HIRED_TEXT", 187, 18, nullptr},
    {"CESSATION", "DATE", "CESSATION_TEXT", 206, 18, nullptr},
    {"EMP NO", nullptr, "EMP_NO", 226, 25, nullptr},
};

// Sets out one line per row under a heading for each citizenship group. It relies on formERun
// having put the rows of a group together; a group split in the data could have its heading
// repeated.
Report formEReport(const session::YearContext& context) {
  Report r;
  r.name = QStringLiteral("FORM E");
  r.page.paper = QPageSize::Letter;
  r.page.orientation = QPageLayout::Landscape;
  const double width = printableWidth(r.page);
  listHeading(r, context, width, {QStringLiteral("RETURN OF EMPLOYEE REMUNERATION"), r.name});
  constexpr double line = 4;
  r.columnHeader.height = 2 * line + 1.5;
  r.detail.height = line;
  for (const FormEColumn& c : kFormE) {
    auto place = [&c](Item item) { return c.format ? rightAligned(item) : item; };
    r.columnHeader.items.push_back(
        place(sized(labelItem(QStringLiteral("heading"), QRectF(c.left, 0, c.width, line),
                              QString::fromLatin1(c.title)),
                    7.5, true)));
    if (c.subtitle)
      r.columnHeader.items.push_back(
          place(sized(labelItem(QStringLiteral("subheading"), QRectF(c.left, line, c.width, line),
                                QString::fromLatin1(c.subtitle)),
                      7.5, true)));
    // The number comes from the printed line and not from the SEQ column, because SEQ was counted
    // before formERun sorted the rows and would no longer run in order.
    if (!c.field) {
      r.detail.items.push_back(
          sized(systemItem(QStringLiteral("SEQNO"), QRectF(c.left, 0, c.width, line),
                           SystemValue::LineNumber),
                7.5));
      continue;
    }
    const QString field = QString::fromLatin1(c.field);
    r.detail.items.push_back(
        place(sized(fieldItem(field, QRectF(c.left, 0, c.width, line), field,
                              c.format ? QString::fromLatin1(c.format) : QString()),
                    7.5)));
  }
  r.columnHeader.items.push_back(
      lineItem(QStringLiteral("rule"), QRectF(0, 2 * line + 0.5, width, 0)));

  Group citizen;
  citizen.name = QStringLiteral("citizenship");
  citizen.keyField = QStringLiteral("CITIZEN_GROUP");
  citizen.header.height = 7;
  citizen.header.items = {sized(fieldItem(QStringLiteral("groupTitle"), QRectF(0, 1.5, 150, 5),
                                          QStringLiteral("GROUP_TITLE")),
                                9, true)};
  r.groups.push_back(std::move(citizen));

  r.summary.height = line + 3;
  // The rule spans both amount columns, from 139 mm to 164 + 20 = 184 mm.
  r.summary.items = {lineItem(QStringLiteral("totalRule"), QRectF(139, 0.5, 45, 0)),
                     sized(labelItem(QStringLiteral("totalTitle"), QRectF(67, 1.5, 40, line),
                                     QStringLiteral("Grand Total")),
                           7.5, true)};
  for (const char* f : {"GROSSWAGE", "CPFEE"}) {
    const QString field = QString::fromLatin1(f);
    const QString sum = QStringLiteral("total_") + field;
    r.sums.push_back({sum, field, {}, Sum::Reset::Never, 0});
    // Takes the place and width from the column itself, so that each total stands exactly under
    // its amounts.
    const FormEColumn& c = field == QLatin1String("CPFEE") ? kFormE[6] : kFormE[5];
    r.summary.items.push_back(rightAligned(
        sized(sumItem(sum, QRectF(c.left, 1.5, c.width, line), sum, QStringLiteral("#,##0")), 7.5,
              true)));
  }
  return r;
}

// All four fields are amounts that selectedColumns already reads, so this report needs no derived
// columns and medisaveRun passes the selected rows on unchanged.
const ListColumn kMedisave[] = {
    {"  Variance", nullptr, "VARIANCE"},
    {"Medisave", nullptr, "VOLEMPER"},
    {"  Adju Er1", nullptr, "FOOD"},
    {"  Adju Er2", nullptr, "LEAVEPAY"},
};

Report medisaveReport(const session::YearContext& context) {
  Report r;
  r.name = QStringLiteral("MEDISAVE REPORT");
  r.page.paper = QPageSize::Letter;
  const double width = printableWidth(r.page);
  listHeading(r, context, width, {r.name});
  constexpr double line = 4.5;
  const QString format = QStringLiteral("#,#.#00");
  r.columnHeader.height = line + 1.5;
  r.columnHeader.items = {
      sized(labelItem(QStringLiteral("heading"), QRectF(0, 0, 12, line), QStringLiteral("SEQNO")),
            8, true),
      sized(labelItem(QStringLiteral("heading"), QRectF(13, 0, 24, line), QStringLiteral("EMP NO")),
            8, true),
      sized(labelItem(QStringLiteral("heading"), QRectF(38, 0, 60, line),
                      QStringLiteral("FULL NAME")),
            8, true),
      lineItem(QStringLiteral("rule"), QRectF(0, line + 0.5, width, 0)),
  };
  r.detail.height = line;
  r.detail.items = {
      sized(systemItem(QStringLiteral("SEQNO"), QRectF(0, 0, 12, line), SystemValue::LineNumber),
            8),
      sized(fieldItem(QStringLiteral("EMP_NO"), QRectF(13, 0, 24, line), QStringLiteral("EMP_NO")),
            8),
      sized(fieldItem(QStringLiteral("EMP_NAME"), QRectF(38, 0, 60, line),
                      QStringLiteral("EMP_NAME")),
            8),
  };
  r.summary.height = line + 3;
  r.summary.items = {lineItem(QStringLiteral("totalRule"), QRectF(100, 0.5, width - 100, 0)),
                     sized(labelItem(QStringLiteral("totalTitle"), QRectF(38, 1.5, 40, line),
                                     QStringLiteral("Grand Total")),
                           8, true)};
  // The first 100 mm belong to the number and the name; what is left is shared equally by the
  // amount columns, each drawn 1 mm narrower than its step to keep a gap.
  const double step = (width - 100) / static_cast<double>(std::size(kMedisave));
  for (size_t i = 0; i < std::size(kMedisave); ++i) {
    const double left = 100 + static_cast<double>(i) * step;
    const QString field = QString::fromLatin1(kMedisave[i].field);
    const QString sum = QStringLiteral("total_") + field;
    r.columnHeader.items.push_back(
        rightAligned(sized(labelItem(QStringLiteral("heading"), QRectF(left, 0, step - 1, line),
                                     QString::fromLatin1(kMedisave[i].title)),
                           8, true)));
    r.detail.items.push_back(
        rightAligned(sized(fieldItem(field, QRectF(left, 0, step - 1, line), field, format), 8)));
    r.sums.push_back({sum, field, {}, Sum::Reset::Never, 0});
    r.summary.items.push_back(
        rightAligned(sized(sumItem(sum, QRectF(left, 1.5, step - 1, line), sum, format), 8, true)));
  }
  return r;
}

}  // namespace

// Picks the first usable number in a fixed order: NEW_IC for an NRIC holder, otherwise
// INCOME_TAX_AC_NO, then EMP_PASS_AC_NO, then PASSPORT_NO. A number of blanks only counts as
// missing. With an NEW_IC that starts with F and an empty tax number, the pass number is taken.
// The result is trimmed and is empty if nothing was found.
QString taxReference(const data::Row& employee) {
  QString ref = employee.text(u"INCOME_TAX_AC_NO");
  if (holdsNric(employee)) ref = employee.text(u"NEW_IC");
  if (ref.trimmed().isEmpty()) ref = employee.text(u"EMP_PASS_AC_NO");
  if (ref.trimmed().isEmpty()) ref = employee.text(u"PASSPORT_NO");
  return ref.trimmed();
}

// Unlike the other runs this one can fail before layout, because the range and the year's
// parameters are checked at once; the employer's reference from them is fixed into the layout. The
// employee rows are still read only at layout time.
Result<ReportRun> ir8aCheckingRun(const data::Database& db, const session::YearContext& context,
                                  const FormSelection& selection, const CheckingOptions& options,
                                  QStringList* warnings) {
  if (Status s = checkRange(selection); !s) return s.error();
  auto parameters = loadYearParameters(db, context);
  if (!parameters) return parameters.error();
  // The pointer may be null when the caller does not want the warnings. Otherwise the list is
  // replaced, not added to, and only once the parameters have been loaded.
  if (warnings) *warnings = parameters->warnings;
  // There may be no employer record; the reference is then printed empty and the report still
  // runs.
  const data::Row* employer = parameters->employer();
  const QString employerRef = employer ? employer->text(u"CO_REG") : QString();
  FormSelection own = selection;
  // The checking report lists the range whatever was ticked in the lists.
  own.employees.clear();
  own.departments.clear();
  own.costCentres.clear();
  // The database is captured by reference and the rest by value. The source may be read after this
  // function has returned, when its parameters and locals no longer exist.
  auto rows = std::make_shared<DerivedSource>([&db, context, own, options]() -> Result<data::Rows> {
    auto rows = selectRows(db, context, own);
    if (!rows) return rows.error();
    return checkingRows(*rows, context, options);
  });
  return ReportRun{checkingReport(employerRef, options), std::move(rows), optionsOf(context)};
}

// Nothing is read here, so a bad range or a failing query shows up as an error of the layout and
// not of this call. The same holds for the three runs below.
ReportRun grandTotalRun(const data::Database& db, const session::YearContext& context,
                        const FormSelection& selection) {
  auto rows = std::make_shared<DerivedSource>(
      [&db, context, selection]() { return grandTotalRows(db, context, selection); });
  return ReportRun{grandTotalReport(context), std::move(rows), optionsOf(context)};
}

ReportRun remunerationRun(const data::Database& db, const session::YearContext& context,
                          const FormSelection& selection, bool byCompany) {
  FormSelection own = selection;
  // Both switches follow byCompany and override what the caller had set, so the rows asked for
  // match the groups that remunerationReport puts in. The caller's own selection is not altered.
  own.formE = byCompany;
  own.multiCompany = byCompany;
  auto rows = std::make_shared<DerivedSource>([&db, context, own]() -> Result<data::Rows> {
    auto rows = selectRows(db, context, own);
    if (!rows) return rows.error();
    return listingRows(*rows, context);
  });
  return ReportRun{remunerationReport(context, byCompany), std::move(rows), optionsOf(context)};
}

ReportRun formERun(const data::Database& db, const session::YearContext& context,
                   const FormSelection& selection) {
  // Every type, in the order asked; the citizens are put first below.
  FormSelection own = selection;
  // Set on a copy, whatever the caller asked for; only the range, the order and the other choices
  // of the selection are kept.
  own.formE = false;
  own.types = FormTypes::Both;
  auto rows = std::make_shared<DerivedSource>([&db, context, own]() -> Result<data::Rows> {
    auto rows = selectRows(db, context, own);
    if (!rows) return rows.error();
    data::Rows listed = listingRows(*rows, context);
    // Citizens first, each group in the order asked.
    std::stable_sort(listed.begin(), listed.end(), [](const Row& a, const Row& b) {
      return a.text(u"CITIZEN_GROUP") < b.text(u"CITIZEN_GROUP");
    });
    return listed;
  });
  return ReportRun{formEReport(context), std::move(rows), optionsOf(context)};
}

ReportRun medisaveRun(const data::Database& db, const session::YearContext& context,
                      const FormSelection& selection) {
  auto rows = std::make_shared<DerivedSource>(
      [&db, context, selection]() { return selectRows(db, context, selection); });
  return ReportRun{medisaveReport(context), std::move(rows), optionsOf(context)};
}

// Laying out is what runs the queries, so database errors come back from here as well as errors in
// writing the file. Nothing is written unless the layout succeeded, and the result is the number
// of pages.
Result<int> printPdf(const ReportRun& run, const QString& fileName) {
  auto document = run.layout();
  if (!document) return document.error();
  if (Status s = writePdfFile(*document, fileName); !s) return s.error();
  return static_cast<int>(document->pages.size());
}

}  // namespace ye::reports
