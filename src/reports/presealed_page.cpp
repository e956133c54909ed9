/*
 * Fills in a pre-printed letter-size IR8A sheet, printing only the values and strike-outs that
 * belong on it. A table of named slots gives each text its place. sheetLayout turns that table
 * into a form layout, and presealedTexts works out one query row's texts under the same names.
 * presealedRun joins the two: it checks the selection, loads the page context shared by the whole
 * run, then maps each employee row to a sheet. presealedTestPage draws a millimetre grid moved by
 * the same kind of offset, so that the alignment can be measured on paper.
 */
#include "reports/presealed_page.h"

#include "reports/display_format.h"
#include "reports/form_page.h"

#include <cmath>

namespace ye::reports {

namespace {

// Stands in an amount's place when it is zero, and in several places of a supplementary record.
const QString kNA = QStringLiteral("NA");
const QString kAmount = QStringLiteral("##,##0.00");

QString q(const char* s) { return QString::fromUtf8(s); }

// The printable width of the sheet: letter paper less the side margins.
constexpr double kWidth = 215.9 - 2 * 6.35;

// One value of the sheet: its place in mm from the top and the left of the printable area.
struct Slot {
  // The key that ties a place to its value: presealedTexts must use the same spelling, and since
  // both are plain strings the compiler does not notice a mismatch.
  const char* name;
  double top, left;
  double points = 10;
  bool bold = true;
  double width = 0;  // wrapped within it when set, else to the sheet's edge
};

// Built once, on the first call, and shared by the report's layout and the row mapping, so both
// get the same names in the same order. Places are relative to the margins, not to the paper's
// edge; the offset is added later, in sheetLayout.
const std::vector<Slot>& sheetSlots() {
  static const std::vector<Slot> all = {
      {"employeeNumber", 2.9, 26.2},
      {"supplementary", 3.4, 157.7},
      {"employerTaxRef", 21.7, 25.9},
      {"employeeTaxRef", 22.2, 113.2},
      {"name", 30.7, 25.9},
      {"dob", 31.2, 113.2},
      {"sex", 31.2, 142.3},
      {"nationality", 30.2, 165.4, 8, true, 36},
      {"bankCaption", 37.0, 155.8, 8, false},
      {"address1", 38.1, 25.9},
      {"address2", 41.5, 25.9},
      {"address3", 45.0, 25.9},
      {"designation", 41.5, 111.7, 9, true, 44},
      {"bank", 41.0, 160.6, 9, true, 42},
      {"commencement", 54.0, 111.9},
      {"cessation", 54.0, 156.4},
      {"nsp", 64.6, 78.1},
      {"gross", 64.6, 173.0},
      {"bonus", 73.3, 181.5},
      {"directorDay", 82.0, 74.9},
      {"directorMonth", 82.0, 81.0},
      {"directorFee", 82.0, 168.8},
      {"transport", 90.0, 45.8},
      {"entertainment", 90.0, 87.6},
      {"otherAllowance", 90.0, 127.5},
      {"allowances", 90.0, 169.1},
      {"commissionFrom", 96.8, 54.0},
      {"commissionTo", 96.8, 81.2},
      {"commissionMonthly", 97.4, 102.7},
      {"commissionOther", 97.4, 120.4},
      {"commission", 96.8, 169.3},
      {"pension", 101.1, 169.3},
      {"gratuity", 105.3, 169.3, 9},
      {"gratuity1", 111.4, 27.0, 7},
      {"gratuity2", 120.1, 39.2, 7, false},
      {"gratuity3", 111.4, 66.9, 7},
      {"gratuity4", 111.4, 123.3, 7},
      {"gratuity5", 116.2, 39.4, 7},
      {"gratuityRemark", 115.9, 87.3, 7},
      {"retrenchApproved", 119.3, 93.1, 7},
      {"retrenchDate", 119.6, 132.3, 7},
      {"lumpSumReason", 124.1, 42.6, 7},
      {"lumpSumBasis", 128.9, 51.6, 7},
      {"serviceYears", 124.1, 125.1, 7},
      {"serviceUnit", 124.1, 143.4, 7},
      {"fundName", 136.3, 60.1},
      {"accrued1", 140.8, 60.1},
      {"retirement", 139.7, 172.5},
      {"accrued2", 145.3, 158.0},
      // Printed on the line below the amount accrued from 1993, which takes the same place.
      {"fundPaidByEmployer", 149.6, 158.0},
      {"variance", 152.1, 174.9},
      {"profit", 158.0, 179.1},
      {"benefitsInKind", 164.3, 168.8},
      {"total", 170.7, 181.2},
      {"taxBorneByEmployer", 182.0, 162.7},
      {"taxBorneByEmployee", 186.5, 162.7},
      {"taxBorneStrike", 186.3, 7.9},
      {"cpfStrike", 194.5, 66.4},
      {"cpfName", 197.9, 49.5},
      {"cpf", 202.4, 181.2},
      {"donations", 210.6, 177.5},
      {"mosqueFundStrike", 212.2, 4.5},
      {"communityChestStrike", 212.2, 37.8},
      {"sindaStrike", 212.2, 64.6},
      {"cdacStrike", 212.2, 78.1},
      {"ecfStrike", 212.2, 86.5},
      {"otherDonationsStrike", 212.2, 95.0, 10, false},
      {"mosque", 216.7, 177.0},
      {"insurance", 222.8, 177.0},
      {"employerName", 233.1, 40.5},
      {"employerAddress1", 237.6, 40.5, 8},
      {"employerAddress2", 241.0, 40.5, 8},
      {"authorisedPerson", 246.9, 7.7, 9},
      {"authorisedDesignation", 246.9, 71.4, 9},
      {"employerTel", 246.9, 108.7, 9},
      {"printDate", 246.9, 174.9, 9},
      {"statement", 259.8, 27.3},
  };
  return all;
}

// The sheet's texts as a form layout, moved by the offset.
FormLayout sheetLayout(QPointF offset) {
  FormLayout layout;
  // A strike-out on this sheet is a run of dashes held in a text slot of its own, such as
  // "cpfStrike".
  layout.strikes = false;
  for (const Slot& s : sheetSlots()) {
    // A value that wraps may take three lines; the others one, to the sheet's edge.
    const bool wraps = s.width > 0;
    // The offset moves a text without changing its width. "total", for example, starts at 181.2 mm
    // and gets 203.2 - 181.2 = 22 mm wherever it is moved. The floor of 10 mm keeps a slot placed
    // close to the right edge from getting a tiny or negative width.
    layout.texts.push_back({QString::fromLatin1(s.name), s.left + offset.x(), s.top + offset.y(),
                            wraps ? s.width : std::max(10.0, kWidth - s.left), s.points, s.bold,
                            false, wraps, wraps ? 12.0 : 5.0});
  }
  return layout;
}

// "YYYYMM" as "YYYY/MM".
QString period(const QString& yyyymm) {
  const QString p = yyyymm.trimmed();
  // "202403" becomes "2024/03"; a text that is not six characters long is returned trimmed but
  // otherwise unchanged.
  return p.size() == 6 ? p.left(4) + u'/' + p.mid(4, 2) : p;
}

}  // namespace

// Works out the texts of one sheet, keyed by slot name. Amounts come from the query row, a few
// further details from the employee's entry in page.irdx8a, and the employer's details from the
// page context. A slot with nothing to say is either given an empty text or left out of the hash.
QHash<QString, QString> presealedTexts(const data::Row& r, const Ir8aPageContext& page,
                                       const PresealedOptions& o) {
  QHash<QString, QString> t;
  auto m = [&](const char16_t* column) { return r.money(column); };
  // Zero prints as NA, as does a value whose caller passes na, which is mostly done for
  // supplementary records. The format matters only for the remaining values.
  auto amount = [&](Money value, bool na = false, const QString& format = kAmount) {
    return na || value.isZero() ? kNA : formatMoney(value, format);
  };
  const QString empNo = r.text(u"EMP_NO").trimmed();
  // Type L marks a supplementary record. Many boxes below then show NA, dashes or nothing,
  // whatever the row holds.
  const bool supp = r.text(u"TYPE").trimmed() == QLatin1String("L");
  const auto found = page.irdx8a.find(empNo);
  // Null when the employee has no entry, which is why the further details are read through xText
  // and xMoney: they give an empty text or a default amount instead. The pointer refers into page,
  // so it must not outlive this call.
  const data::Row* x = found == page.irdx8a.end() ? nullptr : &found->second;
  auto xText = [&](const char16_t* column) { return x ? x->text(column) : QString(); };
  auto xMoney = [&](const char16_t* column) { return x ? x->money(column) : Money(); };

  if (o.employeeNumber) t[q("employeeNumber")] = q("Employee No : ") + empNo;
  if (supp) t[q("supplementary")] = q("Supplementary");
  t[q("employerTaxRef")] = page.employerTaxRef;
  t[q("employeeTaxRef")] = ir8aTaxReference(r).first;
  t[q("name")] = r.text(u"EMP_NAME");
  t[q("dob")] = formatDate(r.date(u"DOB"), u"DD/MM/YYYY");
  t[q("sex")] = r.text(u"SEX").trimmed() == QLatin1String("M") ? q("MALE") : q("FEMALE");
  const QString nat = r.text(u"NATIONALITY").trimmed();
  // An unknown code is printed as it stands, whereas an unknown occupation code below leaves its
  // slot empty.
  t[q("nationality")] = page.nationalities.value(nat, nat);
  if (o.ir8e) t[q("bankCaption")] = q("Bank to which salary is credited");
  t[q("address1")] = r.text(u"ADDR1");
  t[q("address2")] = r.text(u"ADDR2");
  const QString postal = r.text(u"POSTAL_CODE").trimmed();
  // With postal code 123456 the line ends in "  (123456)", or in "  POSTAL CODE (123456)" when the
  // option is set. Without a postal code no brackets are added.
  t[q("address3")] =
      r.text(u"ADDR3") + (postal.isEmpty()
                              ? QString()
                              : (o.postalCode ? q("  POSTAL CODE (") : q("  (")) + postal + q(")"));
  t[q("designation")] = page.occupations.value(r.text(u"OCCUPATION_CODE").trimmed());
  t[q("bank")] = ir8aBankName(r, page);
  t[q("commencement")] = ir8aCommencement(r, page);
  t[q("cessation")] = ir8aCessation(r, page);

  // The sign is dropped because the wording already says that the amount is deducted.
  if (!supp && !m(u"NSPAMT").isZero())
    t[q("nsp")] = q("(Less NSP ") + formatMoney(m(u"NSPAMT").abs(), u"####0.00") + q(")");
  t[q("gross")] = amount(m(u"GROSSWAGE"));
  t[q("bonus")] = amount(m(u"BONUS"));
  // The approval date is one for the whole run, so its day and month are printed only for an
  // employee who has a director's fee.
  if (page.directorApproval.isValid() && !supp && !m(u"DIRECTORFEE").isZero()) {
    t[q("directorDay")] = formatDate(page.directorApproval, u"DD");
    t[q("directorMonth")] = formatDate(page.directorApproval, u"MM");
  }
  t[q("directorFee")] = amount(m(u"DIRECTORFEE"));
  t[q("transport")] = amount(m(u"TRANSAMT"), supp);
  t[q("entertainment")] = formatMoney(m(u"ENTERAMT"), kAmount);
  t[q("otherAllowance")] = amount(m(u"OTHERAMT"), supp);
  t[q("allowances")] =
      amount(m(u"ENTERAMT") + m(u"TRANSAMT") + m(u"OTHERAMT"), supp, q("#,##0.00"));
  const bool commission = !m(u"COMMISSIONAMT").isZero() && !supp;
  if (commission) {
    t[q("commissionFrom")] = period(page.commPeriod1);
    t[q("commissionTo")] = period(page.commPeriod2);
    // The dashes strike out the payment kind that does not apply: M leaves the monthly one and
    // strikes the other, O does the reverse, and any other value strikes both.
    if (page.commPayment != QLatin1String("M")) t[q("commissionMonthly")] = q("-----");
    if (page.commPayment != QLatin1String("O")) t[q("commissionOther")] = q("----------------");
  }
  t[q("commission")] = amount(m(u"COMMISSIONAMT"));
  t[q("pension")] = amount(m(u"PENSIONAMT"));
  t[q("gratuity")] = amount(m(u"GRATUITYAMT"));
  t[q("gratuity1")] = amount(m(u"GRATUITY1"));
  t[q("gratuity2")] = amount(m(u"GRATUITY2"), false, q("##,##0"));
  t[q("gratuity3")] = amount(m(u"GRATUITY3"));
  t[q("gratuity4")] = amount(m(u"GRATUITY4"));
  t[q("gratuity5")] = amount(m(u"GRATUITY5"));
  if (!supp) t[q("gratuityRemark")] = xText(u"GRATUITY_REMARK");
  const QString approved = xText(u"RETRENCH_APPROVED").trimmed();
  // The leading spaces place the dashes within one slot: Y puts them nine spaces in, N only one. A
  // supplementary record gets the same text as N, and any other value is printed as it was
  // entered.
  t[q("retrenchApproved")] = supp                             ? q(" -----")
                             : approved == QLatin1String("Y") ? q("         ----")
                             : approved == QLatin1String("N") ? q(" -----")
                                                              : approved;
  if (supp)
    t[q("retrenchDate")] = kNA;
  else if (x && x->date(u"RETRENCH_APPR_DATE").isValid())
    t[q("retrenchDate")] = formatDate(x->date(u"RETRENCH_APPR_DATE"), u"DD/MM/YYYY");
  t[q("lumpSumReason")] = supp ? kNA : xText(u"LUMPSUM_DESC1");
  t[q("lumpSumBasis")] = supp ? kNA : xText(u"LUMPSUM_DESC2");
  // The length of service is shown only beside a gratuity, so one non-zero amount among the five
  // is enough to ask for it.
  bool anyGratuity = false;
  for (const char16_t* g : {u"GRATUITY1", u"GRATUITY2", u"GRATUITY3", u"GRATUITY4", u"GRATUITY5"})
    anyGratuity = anyGratuity || !m(g).isZero();
  if (anyGratuity && !o.noServiceYears) {
    t[q("serviceYears")] = formatValue(r.value(u"LEN_OF_SVS_YRS"), u"0.##");
    t[q("serviceUnit")] = q(" YR(S) ");
  }
  t[q("fundName")] = supp ? kNA : xText(u"FUND_DESC");
  t[q("accrued1")] = amount(xMoney(u"ACCRUED_1"), supp, q("#,###0.00"));
  t[q("retirement")] = amount(m(u"RETIREAMT"));
  t[q("accrued2")] = amount(xMoney(u"ACCRUED_2"), supp, q("#,###0.00"));
  t[q("fundPaidByEmployer")] = amount(xMoney(u"FUND_PAID_EMPLOYER"), supp, q("#,###0.00"));
  t[q("variance")] = amount(m(u"VARIANCE"), supp);
  t[q("profit")] = amount(m(u"PROFIT"));
  t[q("benefitsInKind")] = amount(m(u"VALUEINKIND"));
  t[q("total")] = amount(m(u"TOTAL"));
  for (auto [slot, column] : {std::pair{"taxBorneByEmployer", u"INC_BORNE_ER"},
                              std::pair{"taxBorneByEmployee", u"INC_BORNE_EE"}}) {
    const Money borne = xMoney(column);
    // Unlike the boxes filled through amount, a zero here leaves the box empty instead of printing
    // NA.
    t[q(slot)] = supp ? kNA : borne.isZero() ? QString() : formatMoney(borne, u"0.00");
  }
  const QString borne = xText(u"INCOME_TAX").trimmed();
  // The employee's own setting goes before the employer's: F means fully borne and N means not,
  // whatever page.taxBorne says. Any other value, including the empty one of an employee without
  // an entry, counts as fully borne only when page.taxBorne is T.
  const bool fully = borne == QLatin1String("F") ||
                     (borne != QLatin1String("N") && page.taxBorne == QLatin1String("T"));
  t[q("taxBorneStrike")] = fully ? q("    --") : q("---");
  if (!m(u"CPFEE").isZero() && !supp) {
    t[q("cpfStrike")] = q("----------------------");
    t[q("cpfName")] = q("CENTRAL PROVIDENT FUND");
  }
  t[q("cpf")] = amount(m(u"CPFEE"));
  // A supplementary record takes its donations from the employee's entry, the others from the
  // query row.
  t[q("donations")] = amount(supp ? xMoney(u"VOL_EE") : m(u"FUNDAMT"), false, q("0.00"));
  // A fund's name stays readable only when its flag is X. Every other value strikes it out, and a
  // supplementary record has all five flagged funds struck.
  auto applies = [&](const char16_t* flag) {
    return !supp && r.text(flag).trimmed() == QLatin1String("X");
  };
  const QString longDash = q(" --------------- ");
  t[q("mosqueFundStrike")] = applies(u"ISMOSQ") ? QString() : longDash;
  t[q("communityChestStrike")] = applies(u"ISCOMC") ? QString() : longDash;
  t[q("sindaStrike")] = applies(u"ISSINDA") ? q(" ") : q("---");
  t[q("cdacStrike")] = applies(u"ISCDAC") ? q(" ") : q("---");
  t[q("ecfStrike")] = applies(u"ISEUCF") ? q(" ") : q("---");
  t[q("otherDonationsStrike")] = q("---------");
  t[q("mosque")] = amount(m(u"MOSQ"), false, q("0.00"));
  t[q("insurance")] = kNA;
  t[q("employerName")] = page.employerName;
  t[q("employerAddress1")] = page.employerAddr1;
  t[q("employerAddress2")] =
      page.employerAddr2 + u' ' + page.employerAddr3 + u'(' + page.employerPostal + u')';
  t[q("authorisedPerson")] = page.authorisedPerson;
  t[q("authorisedDesignation")] = page.designation;
  t[q("employerTel")] = page.employerTel;
  t[q("printDate")] = formatDate(page.printDate, u"dd/MM/yyyy");
  if (!o.removeStatement)
    t[q("statement")] = q("This is a computer generated document. No Signature is required.");
  return t;
}

// The sheet's fixed side: one detail band as high as the printable area, 279.4 - 6.35 - 1.27 =
// 271.78 mm. The lowest text, the statement, ends at 259.8 + 5 = 264.8 mm, which leaves about 7 mm
// for an offset downwards.
Report presealedReport(QPointF offset) {
  Report r;
  r.name = kPresealedCaption;
  r.page.paper = QPageSize::Letter;
  r.page.margins = QMarginsF(6.35, 6.35, 6.35, 1.27);
  r.detail.height = 279.4 - 6.35 - 1.27;
  // Each record fills a sheet of its own, so the next one must start on a new page.
  r.detail.newPageAfter = true;
  sheetLayout(offset).placeOn(r.detail);
  return r;
}

Result<ReportRun> presealedRun(const data::Database& db, const session::YearContext& context,
                               const FormSelection& selection, const PresealedOptions& options,
                               QStringList* warnings) {
  // A refused selection returns here, before anything is read from the database.
  if (Status s = checkRange(selection); !s) return s.error();
  auto page = loadIr8aPageContext(db, context);
  if (!page) return page.error();
  // Replaces the caller's list, and must come before page is moved into the mapping below. When an
  // earlier step fails, the list is left untouched.
  if (warnings) *warnings = page->warnings;
  const FormQuery fq = formQuery(db, context, selection, ir8aPageColumns());
  auto rows = std::make_shared<QuerySource>(db, fq.sql, fq.params);
  // Needed for its column names and not for its places, so no offset is given; the offset goes to
  // presealedReport below.
  const FormLayout sheet = sheetLayout({});
  // One shape shared by all mapped rows, so that the column names are not built again for each
  // employee.
  auto shape = std::make_shared<const data::RowShape>(sheet.columns());
  // The mapping owns its copies of the page context, layout and options, because rows may be read
  // after this function has returned.
  auto texts = [shape, sheet, page = std::move(*page), options](const data::Row& row) {
    return sheet.row(shape, presealedTexts(row, page, options));
  };
  LayoutOptions layout;
  layout.printDate = context.printDate;
  ReportRun run{presealedReport(options.offset),
                std::make_shared<MappedSource>(rows, std::move(texts)), layout};
  run.pagePerRow = true;
  return run;
}

// Paper, margins and band height repeat those of presealedReport. They must be kept equal, or an
// offset measured on this page would not fit the real sheet.
ReportRun presealedTestPage(QPointF offset) {
  Report r;
  r.name = QStringLiteral("Presealed form test page");
  r.page.paper = QPageSize::Letter;
  r.page.margins = QMarginsF(6.35, 6.35, 6.35, 1.27);
  const double height = 279.4 - 6.35 - 1.27;
  r.detail.height = height;
  const double dx = offset.x(), dy = offset.y();
  // Every 10 mm a numbered line across, every 5 mm a short mark on the edges.
  for (int mm = 0; mm <= static_cast<int>(kWidth); mm += 5) {
    // Marks run from 0 to 200 mm, as the width of 203.2 is cut to 203. At 30 mm there is a full
    // line, at 35 mm only a 4 mm mark.
    const bool major = mm % 10 == 0;
    const double x = mm + dx;
    r.detail.items.push_back(
        lineItem(QStringLiteral("v%1").arg(mm), QRectF(x, dy, 0, major ? height - 1 : 4)));
    // Numbers stand at every 20 mm across, since a label is 12 mm wide and would run into the next
    // one at 10 mm. Down the page, labels are 4 mm high and fit at every 10 mm.
    if (major && mm > 0 && mm % 20 == 0)
      r.detail.items.push_back(sized(labelItem(QStringLiteral("x%1").arg(mm),
                                               QRectF(x + 0.5, dy + 5, 12, 4), QString::number(mm)),
                                     6));
  }
  for (int mm = 0; mm <= static_cast<int>(height); mm += 5) {
    const bool major = mm % 10 == 0;
    const double y = mm + dy;
    r.detail.items.push_back(
        lineItem(QStringLiteral("h%1").arg(mm), QRectF(dx, y, major ? kWidth : 4, 0)));
    if (major && mm > 0)
      r.detail.items.push_back(sized(labelItem(QStringLiteral("y%1").arg(mm),
                                               QRectF(dx + 5, y + 0.5, 12, 4), QString::number(mm)),
                                     6));
  }
  // Sets one thin width for the whole grid, so it has to follow both loops.
  for (auto& item : r.detail.items)
    if (item.kind == ItemKind::Line) item.lineWidth = 0.1;
  r.detail.items.push_back(
      sized(labelItem(QStringLiteral("caption"), QRectF(dx + 30, dy + 12, 150, 6),
                      QStringLiteral("Test page: offset %1 mm right, %2 mm down").arg(dx).arg(dy)),
            9, true));
  // A single row makes the detail band print once; its value is not shown on the page.
  return ReportRun{r,
                   std::make_shared<RowsSource>(
                       RowsSource::fromValues({QStringLiteral("PAGE")}, {{QVariant(1)}})),
                   {}};
}

}  // namespace ye::reports
