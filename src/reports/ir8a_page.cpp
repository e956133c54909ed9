/*
 * Builds the pages of the IR8A or IR8E form, one for each employee row of a query. A fixed layout,
 * built once per page kind, places the texts and rules; for each row ir8aPageTexts() works out
 * texts and struck labels by slot name, and PageSource turns them into a row of the layout's
 * shape. What does not depend on the row is read beforehand by loadIr8aPageContext().
 * ir8aPageRun() ties this together: range check, context, query, then report and source, which
 * must use the same customised flag because it picks both layout and shape.
 */
#include "reports/ir8a_page.h"

#include "reports/display_format.h"
#include "reports/form_page.h"
#include "reports/year_parameters.h"

namespace ye::reports {

namespace {

const QString kAmount = QStringLiteral("##,##0.00");
const QString kNA = QStringLiteral("NA");
const QString kDate = QStringLiteral("DD/MM/YYYY");

// Zero prints as NA, and so does any amount when na is set. Callers pass the supplementary flag as
// na for some items, so 120.00 stored on such a row still shows NA.
QString amountOrNA(Money m, bool na = false, const QString& format = kAmount) {
  return (na || m.isZero()) ? kNA : formatMoney(m, format);
}

QString dateText(const QDate& d) { return d.isValid() ? formatDate(d, kDate) : QString(); }

QString q(const char* s) { return QString::fromUtf8(s); }

using Slot = FormSlot;

// Amounts are right-aligned in a column from 165 to 203 mm. That leaves 1.5 mm to the rule at
// 163.5 and to the box edge at 204.5, so moving one of these figures means moving the others.
constexpr double kAmountX = 165;
constexpr double kAmountW = 38;
// The ruled boxes run from just inside the left margin to just inside the right one; the
// amount column of the income and deduction boxes is ruled off on its left.
constexpr double kBoxLeft = -1.5, kBoxRight = 204.5, kAmountRule = 163.5;

using PageLayout = FormLayout;

// The page from top to bottom, in the order the form lays it out.
PageLayout buildPage(bool customised) {
  // y is a running position: slots are pushed at the current y and line() then moves it down, so
  // the order of the statements is the layout. An inserted line pushes down everything after it.
  PageLayout page;
  std::vector<Slot>& s = page.texts;
  double y = 0;
  // The customised page carries a header band; its body is set a little closer so that the
  // page stays on one sheet.
  const double pitch = customised ? 0.93 : 0.95;
  // Steps are scaled by pitch while slot heights are not: line(8) moves 7.6 mm on the plain page
  // and 7.44 mm on the customised one. At 0.95 the customised page's last slots would start at
  // about 292.2 mm, past the detail height of 292 set in ir8aPageReport(); at 0.93 they start at
  // about 286.4 mm.
  auto line = [&](double step) { y += step * pitch; };
  // Rules sit just above the row about to be placed at y.
  auto above = [&](double gap = 0.7) { return y - gap; };
  auto hrule = [&](const char* name, double at) {
    page.rules.push_back({name, ItemKind::Line, QRectF(kBoxLeft, at, kBoxRight - kBoxLeft, 0)});
  };
  // A box is added after its contents, because its bottom is the y reached by then; the caller
  // keeps the top in a variable. The second item, of zero width, is the vertical rule of the
  // amount column. It shares the box's name, so a rule's name does not identify one item.
  auto box = [&](const char* name, double top, double bottom) {
    page.rules.push_back(
        {name, ItemKind::Rect, QRectF(kBoxLeft, top, kBoxRight - kBoxLeft, bottom - top)});
    page.rules.push_back({name, ItemKind::Line, QRectF(kAmountRule, top, 0, bottom - top)});
  };

  if (customised) {
    // The header band: who the page is for.
    y = 1;
    // The band has its own step and ignores pitch: from y = 1, five steps of 3.4 reach 18, the
    // height of headerBox, and 2 more put the form title at 20 mm.
    const double pitchBand = 3.4;
    s.push_back({"customCompanyLabel", 0, y, 33, 7});
    s.push_back({"customCompany", 34, y, 169, 7, true});
    y += pitchBand;
    s.push_back({"customEmployeeLabel", 0, y, 33, 7});
    s.push_back({"customEmployee", 34, y, 92, 7, true});
    s.push_back({"customDepartmentLabel", 128, y, 18, 7});
    // The department may wrap beside the address lines. It starts at 4.4 mm and is 13 mm high, so
    // it ends at 17.4, inside the 18 mm box. The values after the width are points, bold, right,
    // wrap and height.
    s.push_back({"customDepartment", 147, y, 56, 7, false, false, true, 13});
    y += pitchBand;
    s.push_back({"customAddressLabel", 0, y, 33, 7});
    s.push_back({"customAddress1", 34, y, 92, 7});
    y += pitchBand;
    s.push_back({"customAddress2", 34, y, 92, 7});
    y += pitchBand;
    s.push_back({"customAddress3", 34, y, 92, 7});
    y += pitchBand;
    page.rules.push_back(
        {"headerBox", ItemKind::Rect, QRectF(kBoxLeft, 0, kBoxRight - kBoxLeft, y)});
    y += 2;
  }
  s.push_back({"formTitle", 0, y, 40, 14, true, false, false, 7});
  s.push_back({"yearBox", 42, y + 1, 20, 12, true, false, false, 6});
  s.push_back({"employeeNumber", 70, y + 1, 70, 9});
  s.push_back({"supplementary", 150, y, 53, 10, true, true});
  line(8);
  s.push_back({"title", 0, y, 203, 11, true});
  line(6);
  s.push_back({"instruction1", 0, y, 203, 7});
  line(4);
  s.push_back({"instruction2", 0, y, 203, 7});
  line(4);
  s.push_back({"instruction3", 0, y, 203, 7});
  line(4);
  if (customised) {
    line(2);  // its title lines are the instruction lines
  } else {
    // This slot exists on the plain layout only, so a customised IR8E page has to use the
    // instruction slots. It is 8 mm high, and the step after it, 9 x 0.95 = 8.55 mm, clears it.
    s.push_back({"ir8eStatement", 0, y, 203, 8, true, false, true, 8});
    line(9);
  }
  const double particulars = above(1);
  s.push_back({"employerTaxRefLabel", 0, y, 60});
  s.push_back({"employerTaxRef", 62, y, 50, 8, true});
  s.push_back({"employeeTaxRefLabel", 115, y, 34});
  s.push_back({"employeeTaxRef", 150, y, 53, 8, true});
  line(4);
  s.push_back({"nricLabel", 115, y, 12});
  s.push_back({"finLabel", 128, y, 60});
  line(5);
  hrule("particularsRule", above());
  s.push_back({"nameLabel", 0, y, 60});
  s.push_back({"name", 62, y, 141, 8, true});
  line(5);
  hrule("particularsRule", above());
  s.push_back({"dobLabel", 0, y, 22});
  s.push_back({"dob", 24, y, 22});
  s.push_back({"sexLabel", 50, y, 10});
  s.push_back({"sex", 60, y, 18});
  s.push_back({"nationalityLabel", 80, y, 22});
  s.push_back({"nationality", 102, y, 101});
  line(5);
  hrule("particularsRule", above());
  s.push_back({"addressLabel", 0, y, 30});
  s.push_back({"address1", 32, y, 171});
  line(4);
  s.push_back({"address2", 32, y, 171});
  line(4);
  s.push_back({"address3", 32, y, 171});
  line(5);
  hrule("particularsRule", above());
  s.push_back({"designationLabel", 0, y, 22});
  s.push_back({"designation", 24, y, 70});
  s.push_back({"bankLabel", 96, y, 50});
  s.push_back({"bank", 146, y, 57});
  line(5);
  hrule("particularsRule", above());
  s.push_back({"commencementLabel", 0, y, 34});
  s.push_back({"commencement", 36, y, 24});
  s.push_back({"cessationLabel", 80, y, 52});
  s.push_back({"cessation", 134, y, 24});
  line(7);
  // One edge serves two boxes, as the bottom of the particulars and the top of the income box.
  // deductions and declaration are shared the same way, so the boxes meet without gap or overlap.
  const double income = above(1);
  // Pushed directly instead of through box(), since this part has no amount column to rule off.
  page.rules.push_back({"particularsBox", ItemKind::Rect,
                        QRectF(kBoxLeft, particulars, kBoxRight - kBoxLeft, income - particulars)});
  s.push_back({"incomeHeading", 0, y, 160, 9, true});
  s.push_back({"amountHeading", kAmountX, y, kAmountW, 8, true, true});
  line(5);
  // Puts label and amount on the same y without moving down, so further slots can join the row
  // before line() is called. The gross label is cut to 80 mm for this: nsp starts at 82.
  auto amountLine = [&](const char* label, const char* amount, double w = 120) {
    s.push_back({label, 0, y, w});
    s.push_back({amount, kAmountX, y, kAmountW, 8, false, true});
  };
  hrule("incomeRule", above());
  amountLine("grossLabel", "gross", 80);
  s.push_back({"nsp", 82, y, 60});
  line(4.5);
  amountLine("bonusLabel", "bonus", 25);
  s.push_back({"bonusNote", 26, y, 135, customised ? 7.0 : 8.0});
  line(4.5);
  amountLine("directorLabel", "directorFee", 78);
  s.push_back({"directorApproval", 80, y, 30});
  line(5);
  hrule("incomeRule", above());
  s.push_back({"othersLabel", 0, y, 60});
  line(4.5);
  s.push_back({"allowancesLabel", 4, y, 40});
  s.push_back({"transportLabel", 44, y, 20});
  s.push_back({"transport", 64, y, 20, 8, false, true});
  s.push_back({"entertainmentLabel", 86, y, 25});
  s.push_back({"entertainment", 111, y, 20, 8, false, true});
  s.push_back({"otherAllowanceLabel", 133, y, 12});
  s.push_back({"otherAllowance", 145, y, 18, 8, false, true});
  s.push_back({"allowances", kAmountX, y, kAmountW, 8, false, true});
  line(4.5);
  s.push_back({"commissionLabel", 4, y, 52});
  s.push_back({"commPeriod1", 56, y, 16});
  s.push_back({"commTo", 72, y, 6});
  s.push_back({"commPeriod2", 78, y, 16});
  s.push_back({"monthlyLabel", 96, y, 14});
  s.push_back({"commSlash", 110, y, 3});
  s.push_back({"otherThanMonthlyLabel", 113, y, 50});
  s.push_back({"commission", kAmountX, y, kAmountW, 8, false, true});
  line(4.5);
  s.push_back({"pensionLabel", 4, y, 40});
  s.push_back({"pension", kAmountX, y, kAmountW, 8, false, true});
  line(4.5);
  s.push_back({"lumpSumLabel", 4, y, 150});
  s.push_back({"lumpSum", kAmountX, y, kAmountW, 8, false, true});
  line(4);
  s.push_back({"gratuityLabel", 8, y, 22});
  s.push_back({"gratuity", 30, y, 22, 8, false, true});
  s.push_back({"noticePayLabel", 56, y, 22});
  s.push_back({"noticePay", 78, y, 22, 8, false, true});
  s.push_back({"exGratiaLabel", 104, y, 30});
  s.push_back({"exGratia", 134, y, 22, 8, false, true});
  line(4);
  s.push_back({"otherLumpSumLabel", 8, y, 48});
  s.push_back({"otherLumpSum", 56, y, 22, 8, false, true});
  s.push_back({"gratuityRemark", 80, y, 80});
  line(4);
  s.push_back({"compensationLabel", 8, y, 52});
  s.push_back({"compensation", 60, y, 22, 8, false, true});
  line(4);
  s.push_back({"approvalLabel", 8, y, 60});
  s.push_back({"approval", 68, y, 10});
  s.push_back({"approvalDateLabel", 80, y, 48});
  s.push_back({"approvalDate", 128, y, 24});
  line(4);
  s.push_back({"reasonLabel", 8, y, 30});
  s.push_back({"reason", 38, y, 120});
  line(4);
  s.push_back({"basisLabel", 8, y, 48});
  s.push_back({"basis", 56, y, 100});
  line(4);
  s.push_back({"serviceLabel", 8, y, 26});
  s.push_back({"serviceYears", 34, y, 12, 8, false, true});
  s.push_back({"serviceUnit", 47, y, 14});
  line(4.5);
  s.push_back({"retirementLabel", 4, y, 158, 8, false, false, true, 8});
  line(8);
  s.push_back({"fundNameLabel", 8, y, 44});
  s.push_back({"fundName", 52, y, 108});
  line(4);
  s.push_back({"accrued1Label", 8, y, 54});
  s.push_back({"accrued1", 62, y, 22, 8, false, true});
  s.push_back({"accrued1Close", 84, y, 3});
  s.push_back({"accrued2Label", 90, y, 44});
  s.push_back({"accrued2", 134, y, 22, 8, false, true});
  line(4.5);
  s.push_back({"outsideLabel", 4, y, 120});
  s.push_back({"outside", kAmountX, y, kAmountW, 8, false, true});
  line(4);
  s.push_back({"outsideRemark", 8, y, 150});
  line(4.5);
  s.push_back({"excessLabel", 4, y, 80});
  s.push_back({"excessNote", 84, y, 60});
  s.push_back({"excess", kAmountX, y, kAmountW, 8, false, true});
  line(4.5);
  s.push_back({"esopLabel", 4, y, 158, 8, false, false, true, 8});
  s.push_back({"esop", kAmountX, y, kAmountW, 8, false, true});
  line(8.5);
  s.push_back({"benefitsLabel", 4, y, 158, 8, false, false, true, 8});
  s.push_back({"benefits", kAmountX, y, kAmountW, 8, false, true});
  line(8.5);
  s.push_back({"profitNote", 4, y, 120});
  line(4);
  s.push_back({"totalLabel", 60, y, 100, 8, true, true});
  s.push_back({"total", kAmountX, y, kAmountW, 8, true, true});
  line(5);
  hrule("incomeRule", above());
  s.push_back({"taxBorneLabel", 0, y, 70});
  s.push_back({"taxBorne", 72, y, 12});
  line(4);
  s.push_back({"partialTaxLabel", 4, y, 100});
  s.push_back({"partialTax", kAmountX, y, kAmountW, 8, false, true});
  line(4);
  s.push_back({"fixedTaxLabel", 4, y, 100});
  s.push_back({"fixedTax", kAmountX, y, kAmountW, 8, false, true});
  line(6);
  const double deductions = above(1);
  box("incomeBox", income, deductions);
  s.push_back({"deductionsHeading", 0, y, 160, 9, true});
  line(5);
  hrule("deductionsRule", above());
  s.push_back({"cpfLabel", 0, y, 60});
  s.push_back({"cpfFundLabel", 62, y, 8});
  s.push_back({"cpfSlash", 70, y, 3});
  s.push_back({"designatedFundLabel", 73, y, 56});
  s.push_back({"cpf", kAmountX, y, kAmountW, 8, false, true});
  line(4);
  s.push_back({"cpfNameLabel", 4, y, 22});
  s.push_back({"cpfName", 26, y, 100});
  line(4.5);
  s.push_back({"donationsLabel", 0, y, 80});
  s.push_back({"donations", kAmountX, y, kAmountW, 8, false, true});
  line(4);
  s.push_back({"mendakiLabel", 4, y, 30});
  s.push_back({"comchestLabel", 36, y, 42});
  s.push_back({"sindaLabel", 80, y, 12});
  s.push_back({"cdacLabel", 94, y, 10});
  s.push_back({"ecfLabel", 106, y, 8});
  s.push_back({"otherDonationsLabel", 116, y, 48});
  line(4.5);
  s.push_back({"mosqLabel", 0, y, 120});
  s.push_back({"mosq", kAmountX, y, kAmountW, 8, false, true});
  line(4.5);
  s.push_back({"insuranceLabel", 0, y, 120});
  s.push_back({"insurance", kAmountX, y, kAmountW, 8, false, true});
  line(7);
  const double declaration = above(1);
  box("deductionsBox", deductions, declaration);
  s.push_back({"declarationHeading", 0, y, 120, 9, true});
  line(5);
  hrule("declarationRule", above());
  s.push_back({"employerNameLabel", 0, y, 40});
  s.push_back({"employerName", 42, y, 161, 8, true});
  line(4);
  s.push_back({"employerAddressLabel", 0, y, 40});
  s.push_back({"employerAddress1", 42, y, 161});
  line(4);
  s.push_back({"employerAddress2", 42, y, 161});
  line(4);
  s.push_back({"employerAddress3", 42, y, 161});
  line(5);
  s.push_back({"authorisedLabel", 0, y, 74});
  s.push_back({"authorised", 76, y, 127});
  line(4);
  s.push_back({"designationOfAuthorisedLabel", 0, y, 22});
  s.push_back({"designationOfAuthorised", 24, y, 70});
  s.push_back({"telLabel", 96, y, 14});
  s.push_back({"tel", 110, y, 40});
  s.push_back({"dateLabel", 152, y, 10});
  s.push_back({"date", 162, y, 41});
  line(6);
  s.push_back({"signature", 120, y, 83});
  line(6);
  // The bottom is taken after the signature line and its step, so the foot of the page starts 1 mm
  // below the box.
  page.rules.push_back(
      {"declarationBox", ItemKind::Rect,
       QRectF(kBoxLeft, declaration, kBoxRight - kBoxLeft, above(1) - declaration)});
  s.push_back({"formCode", 0, y, 40, 8, true});
  s.push_back({"batchMark", 42, y, 12, 8, true});
  s.push_back({"penalties", 56, y, 147, 7});
  line(4);
  s.push_back({"deleteNote", 0, y, 60, 7});
  s.push_back({"statement", 62, y, 141, 7});
  return page;
}

// Both layouts are built on the first call and kept as statics, so the references handed out stay
// valid for the whole run. Report, shape and rows all take the layout from here, which keeps their
// columns in the same order.
const PageLayout& pageLayout(bool customised) {
  static const PageLayout plain = buildPage(false), custom = buildPage(true);
  return customised ? custom : plain;
}

// The shape of a page's row, one for every page: the layout finds its columns once a run.
const std::shared_ptr<const data::RowShape>& slotShape(bool customised) {
  static const auto plain = std::make_shared<const data::RowShape>(pageLayout(false).columns()),
                    custom = std::make_shared<const data::RowShape>(pageLayout(true).columns());
  return customised ? custom : plain;
}

// A postal code added to the last address line.
QString withPostal(const QString& line, const QString& postal, bool option) {
  if (postal.trimmed().isEmpty()) return line;
  return line + (option ? QStringLiteral("  Postal Code (") : QStringLiteral("  (")) +
         postal.trimmed() + QStringLiteral(")");
}

// Wraps the source of query rows and hands on one page row for each. Because rows map one to one,
// size() and the range of forRange() go to the wrapped source untranslated. The page context is
// held by value, since texts are worked out while the source is read, after ir8aPageRun() has
// returned.
class PageSource : public DataSource {
 public:
  PageSource(std::shared_ptr<const DataSource> rows, Ir8aPageContext page, Ir8aPageOptions options)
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
  // Turns each row into the texts of its page.
  std::function<bool(const data::Row&)> texts(
      const std::function<bool(const data::Row&)>& onRow) const {
    const bool custom = m_options.customised;
    const auto& shape = slotShape(custom);
    // onRow is held by reference, so the returned function must not outlive the forEach() or
    // forRange() call it was made for. shape refers to a static and has no such limit.
    return [this, custom, &shape, &onRow](const data::Row& row) {
      const Ir8aPageTexts t = ir8aPageTexts(row, m_page, m_options);
      return onRow(pageLayout(custom).row(shape, t.text, t.struck));
    };
  }

  std::shared_ptr<const DataSource> m_rows;
  Ir8aPageContext m_page;
  Ir8aPageOptions m_options;
};

}  // namespace

// Columns that ir8aPageTexts() and its helpers read from the employee row must be listed here
// under the names they use. Two are renamed: NATIONAL_CODE is read as NATIONALITY and
// EMPSERV.OCCUPATION as OCCUPATION_CODE.
const QString& ir8aPageColumns() {
  static const QString columns = QStringLiteral(
      "EMPLOYEE.EMP_NO, EMPLOYEE.EMP_NAME, EMPLOYEE.NEW_IC, EMPLOYEE.INCOME_TAX_AC_NO, "
      "EMPLOYEE.EMP_PASS_AC_NO, EMPLOYEE.PASSPORT_NO, EMPLOYEE.DOB, EMPLOYEE.SEX, "
      "EMPLOYEE.NATIONAL_CODE AS NATIONALITY, EMPLOYEE.ADDR1, EMPLOYEE.ADDR2, EMPLOYEE.ADDR3, "
      "EMPLOYEE.POSTAL_CODE, EMPLOYEE.HIRED_DATE, EMPLOYEE.LAST_PAYMENT_DATE, "
      "EMPLOYEE.TERMINATION_DATE, EMPLOYEE.BANK_ID, EMPLOYEE.BANK_BRANCH_CODE, "
      "EMPLOYEE.DEPARTMENT_CODE, EMPSERV.OCCUPATION AS OCCUPATION_CODE, EMPSERV.LEN_OF_SVS_YRS, "
      "IR8AR.TYPE, IR8AR.BATCH_IND, IR8AR.GROSSWAGE, IR8AR.NSPAMT, IR8AR.BONUS, "
      "IR8AR.DIRECTORFEE, IR8AR.TRANSAMT, IR8AR.ENTERAMT, IR8AR.OTHERAMT, IR8AR.COMMISSIONAMT, "
      "IR8AR.PENSIONAMT, IR8AR.GRATUITYAMT, IR8AR.GRATUITY1, IR8AR.GRATUITY2, IR8AR.GRATUITY3, "
      "IR8AR.GRATUITY4, IR8AR.GRATUITY5, IR8AR.RETIREAMT, IR8AR.VARIANCE, IR8AR.PROFIT, "
      "IR8AR.PROFIT_BEFORE_2003, IR8AR.VALUEINKIND, IR8AR.TOTAL, IR8AR.CPFEE, IR8AR.FUNDAMT, "
      "IR8AR.MOSQ, IR8AR.VOLEMPER, IR8AR.OTHER_FUND, IR8AR.ISMOSQ, IR8AR.ISSINDA, IR8AR.ISCDAC, "
      "IR8AR.ISEUCF, IR8AR.ISCOMC");
  return columns;
}

// Tries NEW_IC if it starts with S or T, then the income tax number, the pass number and the
// passport, each when the one before is blank. A NEW_IC of another form is passed over. The second
// value says whether NEW_IC was of the S or T form, which decides the label struck out on the
// page.
std::pair<QString, bool> ir8aTaxReference(const data::Row& r) {
  const QString ic = r.text(u"NEW_IC");
  const bool nric = ic.startsWith(u'S') || ic.startsWith(u'T');
  QString ref = nric ? ic : r.text(u"INCOME_TAX_AC_NO");
  if (ref.trimmed().isEmpty()) ref = r.text(u"EMP_PASS_AC_NO");
  if (ref.trimmed().isEmpty()) ref = r.text(u"PASSPORT_NO");
  return {ref.trimmed(), nric};
}

// The key must be formed as in loadIr8aPageContext(): both parts trimmed and joined by a bar. The
// bar keeps bank 12, branch 3 apart from bank 1, branch 23. An unknown pair gives an empty name.
QString ir8aBankName(const data::Row& r, const Ir8aPageContext& page) {
  return page.banks.value(r.text(u"BANK_ID").trimmed() + u'|' +
                          r.text(u"BANK_BRANCH_CODE").trimmed());
}

QString ir8aCommencement(const data::Row& r, const Ir8aPageContext& page) {
  // A hiring date linked through EMPMERGE takes precedence over the employee's own.
  const QDate hired = page.linkedHired.value(r.text(u"EMP_NO").trimmed(), r.date(u"HIRED_DATE"));
  // A date prints when it falls in the form's year or no later than 1968. On a form for 2023,
  // hiring in 2023 or 1965 is shown, while 1990 leaves the slot blank.
  if (!hired.isValid() || (hired.year() > 1968 && hired.year() != page.year)) return {};
  return dateText(hired);
}

// Without a bonus there is no date. A supplementary row takes last year's date and looks no
// further; a current row prefers the employee's own DIRECTOR_APPROVAL over the general date. x is
// null for an employee without an IRDX8A row.
QDate ir8aBonusDeclared(const data::Row& r, const data::Row* x, const Ir8aPageContext& page) {
  if (r.money(u"BONUS").isZero()) return {};
  if (r.text(u"TYPE").trimmed() == QLatin1String("L")) return page.bonusDeclaredLastYear;
  if (x && x->date(u"DIRECTOR_APPROVAL").isValid()) return x->date(u"DIRECTOR_APPROVAL");
  return page.bonusDeclared;
}

QString ir8aCessation(const data::Row& r, const Ir8aPageContext& page) {
  const QDate last = r.date(u"LAST_PAYMENT_DATE");
  const QDate ended = r.date(u"TERMINATION_DATE");
  // The last payment decides the year, and the termination date only stands in for it, yet the
  // date printed is the termination date. With a last payment in January 2023 and termination on
  // 31/12/2022, the form for 2023 shows 31/12/2022. With neither date the year is 0 and nothing
  // prints.
  const int endYear = last.isValid() ? last.year() : (ended.isValid() ? ended.year() : 0);
  return endYear == page.year ? dateText(ended) : QString();
}

// Reads the tables the pages share once, so that ir8aPageTexts() needs no query per row. A failing
// read ends the load with its error. A missing employer, company or parameter row does not: its
// fields keep their defaults, and the warnings of loadYearParameters() are passed on.
Result<Ir8aPageContext> loadIr8aPageContext(const data::Database& db,
                                            const session::YearContext& context) {
  Ir8aPageContext p;
  p.year = context.year;
  p.printDate = context.printDate;
  const data::Params year{{QStringLiteral("YEAR"), context.yearText()}};
  const QString yearCol = data::Dialect::quote("YEAR");

  auto rows = loadYearParameters(db, context);
  if (!rows) return rows.error();
  p.warnings = rows->warnings;
  if (const data::Row* employer = rows->employer()) {
    p.employerName = employer->text(u"COMPANY");
    p.employerTaxRef = employer->text(u"CO_REG");
    p.employerAddr1 = employer->text(u"CADDR1");
    p.employerAddr2 = employer->text(u"CADDR2");
    p.employerAddr3 = employer->text(u"CADDR3");
    p.employerPostal = employer->text(u"CPOSTAL_CODE");
  }
  if (rows->company) p.employerTel = rows->company->text(u"CTEL_NO");
  if (rows->params) {
    const data::Row& r = *rows->params;
    p.commPeriod1 = r.text(u"COMM_PERIOD1");
    p.commPeriod2 = r.text(u"COMM_PERIOD2");
    p.commPayment = r.text(u"COMM_PAYMENT").trimmed();
    p.authorisedPerson = r.text(u"AUTHORISED_PERSON");
    p.taxBorne = r.text(u"INCOME_TAX").trimmed();
    p.designation = r.text(u"DESIGNATION");
    p.directorApproval = r.date(u"DIRECTOR_APPROVAL");
    // The years are fixed parts of these column names. Whatever year is loaded, the first is taken
    // as last year's declaration date, used for supplementary rows, and the second as the current
    // one.
    p.bonusDeclaredLastYear = r.date(u"1997_BONUS_DECLARED");
    p.bonusDeclared = r.date(u"1998_BONUS_DECLARED");
  }

  Status s = db.forEach(
      QStringLiteral("SELECT CATEGORY, CODE, %1 FROM CODE WHERE CATEGORY IN ('NAT', 'OCU', 'DEP')")
          .arg(data::Dialect::quote("DESC")),
      {}, [&](const data::Row& r) {
        // The last branch has no test of its own. It receives DEP because the query asks for three
        // categories; a fourth added there would end up among the departments.
        const QString category = r.text(u"CATEGORY").trimmed();
        (category == QLatin1String("NAT")   ? p.nationalities
         : category == QLatin1String("OCU") ? p.occupations
                                            : p.departments)
            .insert(r.text(u"CODE").trimmed(), r.text(u"DESC"));
        return true;
      });
  if (!s) return s.error();
  s = db.forEach(QStringLiteral("SELECT BANK_ID, BANK_BRANCH, BANK_NAME FROM PAY_BANK"), {},
                 [&](const data::Row& r) {
                   p.banks.insert(
                       r.text(u"BANK_ID").trimmed() + u'|' + r.text(u"BANK_BRANCH").trimmed(),
                       r.text(u"BANK_NAME"));
                   return true;
                 });
  if (!s) return s.error();
  s = db.forEach(QStringLiteral("SELECT EMP_NO2, HIRED_DATE FROM EMPMERGE"), {},
                 [&](const data::Row& r) {
                   // Rows without a date are left out so that the lookup falls back on the
                   // employee's own HIRED_DATE; an invalid date stored here would win over it and
                   // blank the field.
                   if (!r.isNull(u"HIRED_DATE"))
                     p.linkedHired.insert(r.text(u"EMP_NO2").trimmed(), r.date(u"HIRED_DATE"));
                   return true;
                 });
  if (!s) return s.error();
  // The first place of residence carries the form's supplementary data.
  s = db.forEach(
      QStringLiteral("SELECT * FROM IRDX8A WHERE %1 = :YEAR ORDER BY EMPCODE, REC_ID").arg(yearCol),
      year, [&](const data::Row& r) {
        const QString emp = r.text(u"EMPCODE").trimmed();
        // emplace() keeps an entry that is already there. With the ORDER BY, each employee is left
        // with the row of the lowest REC_ID; plain assignment would leave the last one.
        p.irdx8a.emplace(emp, r);
        return true;
      });
  if (!s) return s.error();
  return p;
}

// Fills a map from slot name to text and a set of struck names. The names must match buildPage()
// to the letter: FormLayout::row() looks texts up by slot, so a misspelt name raises no error and
// its text does not print. A slot without a text stays blank, which is how optional items are left
// out and one function serves both layouts.
Ir8aPageTexts ir8aPageTexts(const data::Row& r, const Ir8aPageContext& page,
                            const Ir8aPageOptions& o) {
  Ir8aPageTexts out;
  auto& t = out.text;
  auto strike = [&](const char* name, bool struck) {
    if (struck) out.struck.insert(QString::fromLatin1(name));
  };
  auto m = [&](const char16_t* column) { return r.money(column); };
  const QString empNo = r.text(u"EMP_NO").trimmed();
  const bool supp = r.text(u"TYPE").trimmed() == QLatin1String("L");
  const QString year = QString::number(page.year);
  const QString assessment = QString::number(page.year + 1);
  // Keys are trimmed employee numbers on both sides. Without an IRDX8A row x is null, and xText()
  // and xMoney() give empty text and zero, so amounts taken from it print NA. x points into page.
  const auto found = page.irdx8a.find(empNo);
  const data::Row* x = found == page.irdx8a.end() ? nullptr : &found->second;
  auto xText = [&](const char16_t* column) { return x ? x->text(column) : QString(); };
  auto xMoney = [&](const char16_t* column) { return x ? x->money(column) : Money(); };

  // Heading.
  t[q("formTitle")] = o.ir8e ? q("FORM IR8E") : q("FORM IR8A");
  // With page.year 2023, a current row shows 2024 in the box and 31 Dec 2023 in the title. A
  // supplementary row stands one year back, with 2023 and 31 Dec 2022.
  t[q("yearBox")] = supp ? year : assessment;
  if (o.employeeNumber) t[q("employeeNumber")] = q("Employee No : ") + empNo;
  if (supp) t[q("supplementary")] = q("Supplimentary");
  t[q("title")] = q("Return of Employee's Remuneration for the year ended 31 Dec ") +
                  (supp ? QString::number(page.year - 1) : year);
  // The customised layout has no ir8eStatement slot, so its IR8E wording is split over two
  // instruction lines. On the plain layout an IR8E page leaves the instruction slots blank.
  if (o.customised && o.ir8e) {
    t[q("instruction1")] =
        q("The income and deductions printed on this statement are NOT REQUIRED to be reported "
          "in your tax form.");
    t[q("instruction2")] =
        q("It will be automatically included in your Income Tax Notice of Assessment.  This "
          "statement is for your retention");
  } else if (o.ir8e) {
    t[q("ir8eStatement")] =
        q("The income and deductions printed on this statement are NOT REQUIRED to be reported "
          "in your tax form.  It will be automatically included in your Income Tax Notice of "
          "Assessment.  This statement is for your retention.");
  } else {
    t[q("instruction1")] =
        q("This Form will take about 10 minutes to complete. Please get ready the employee's "
          "personal particulars and details of his/her");
    t[q("instruction2")] =
        q("employment income. Kindly read the explanatory notes when completing this form.");
    t[q("instruction3")] =
        o.electronic
            ? q("Fill in this form and give it to your employee/pensioner BY 1 MAR ") + assessment +
                  q(" for submission together with his Income Tax Return")
            : q("Fill in this form and give it to your employee/pensioner by 1 Mar ") + assessment +
                  q(" for his submission together with his Income Tax Return");
  }

  if (o.customised) {
    // The header band: the employer, the employee by name and number, his address with the
    // postal code moved up into the first free line, and on request his department.
    t[q("customCompanyLabel")] = q("Company Name :");
    t[q("customCompany")] = page.employerName;
    t[q("customEmployeeLabel")] = q("Employee Name(No) :");
    t[q("customEmployee")] = r.text(u"EMP_NAME") + q(" (") + empNo + q(")");
    t[q("customAddressLabel")] = q("Address :");
    t[q("customAddress1")] = r.text(u"ADDR1");
    const QString postal = r.text(u"POSTAL_CODE").trimmed();
    const QString lastLine =
        postal.isEmpty() ? r.text(u"ADDR3") : r.text(u"ADDR3") + q(" (") + postal + q(")");
    if (r.text(u"ADDR2").trimmed().isEmpty()) {
      t[q("customAddress2")] = lastLine;
    } else {
      t[q("customAddress2")] = r.text(u"ADDR2");
      t[q("customAddress3")] = lastLine;
    }
    if (o.department) {
      t[q("customDepartmentLabel")] = q("Department :");
      const QString code = r.text(u"DEPARTMENT_CODE").trimmed();
      t[q("customDepartment")] = page.departments.value(code);
    }
  }

  // Particulars.
  t[q("employerTaxRefLabel")] = q("Employer's Tax Ref.No./ UEN");
  t[q("employerTaxRef")] = page.employerTaxRef;
  const auto [ref, nric] = ir8aTaxReference(r);
  t[q("employeeTaxRefLabel")] = q("Employee's Tax Ref. No : * ");
  t[q("employeeTaxRef")] = ref;
  t[q("nricLabel")] = q("*NRIC");
  t[q("finLabel")] = q("FIN(Foreign Identification No.)");
  // Exactly one of the two labels is struck. A reference other than the NRIC, or none at all,
  // strikes NRIC and leaves FIN standing.
  strike("nricLabel", !nric);
  strike("finLabel", nric);
  t[q("nameLabel")] = q("Full Name of Employee as per NRIC/FIN");
  t[q("name")] = r.text(u"EMP_NAME");
  t[q("dobLabel")] = q("Date of Birth");
  t[q("dob")] = dateText(r.date(u"DOB"));
  t[q("sexLabel")] = q("Sex");
  t[q("sex")] = r.text(u"SEX").trimmed() == QLatin1String("M") ? q("Male") : q("Female");
  t[q("nationalityLabel")] = q("Nationality");
  const QString nat = r.text(u"NATIONALITY").trimmed();
  // An unknown nationality code prints as the code itself, whereas an unknown occupation or
  // department prints blank.
  t[q("nationality")] = page.nationalities.value(nat, nat);
  t[q("addressLabel")] = q("Residential Address");
  t[q("address1")] = r.text(u"ADDR1");
  t[q("address2")] = r.text(u"ADDR2");
  t[q("address3")] = withPostal(r.text(u"ADDR3"), r.text(u"POSTAL_CODE"), o.postalCode);
  t[q("designationLabel")] = q("Designation");
  t[q("designation")] = page.occupations.value(r.text(u"OCCUPATION_CODE").trimmed());
  t[q("bankLabel")] = q("Bank to which salary is credited");
  t[q("bank")] = ir8aBankName(r, page);
  t[q("commencementLabel")] = q("Date of Commencement");
  t[q("commencement")] = ir8aCommencement(r, page);
  t[q("cessationLabel")] = q("Date of *Cessation/Overseas Posting");
  t[q("cessation")] = ir8aCessation(r, page);

  // Income.
  t[q("incomeHeading")] = q("INCOME");
  t[q("amountHeading")] = q("$");
  t[q("grossLabel")] = q("a) Gross Salary, Fees, Leave Pay, Wages and Overtime Pay : ");
  t[q("gross")] = amountOrNA(m(u"GROSSWAGE"), false, q("#,##0.00"));
  // abs() drops a stored minus because the text already says "Less": -150 prints as "(Less NSP
  // 150.00)".
  if (!supp && !m(u"NSPAMT").isZero())
    t[q("nsp")] = q("(Less NSP ") + formatMoney(m(u"NSPAMT").abs(), u"####0.00") + q(")");
  t[q("bonusLabel")] = q("b) Bonus");
  if (o.customised) {
    // The year the bonus was declared.
    const QDate declared = ir8aBonusDeclared(r, x, page);
    // Without a valid date, as with a zero bonus, the sentence still prints but names no year of
    // declaration. For page.year 2023 a supplementary row also names 2022 as the year of service.
    const QString on = declared.isValid() ? QString::number(declared.year()) : QString();
    t[q("bonusNote")] = q("(non-contractual bonus declared on ") + on +
                        (supp ? q(" and/or contractual bonus for servises rendered in  ") +
                                    QString::number(page.year - 1) + q(")")
                              : q(" and/or contractual bonus)"));
  } else {
    t[q("bonusNote")] =
        q("(non-contractual bonus paid in ") + year + q(" and/or contractual bonus)");
  }
  t[q("bonus")] = amountOrNA(m(u"BONUS"));
  t[q("directorLabel")] = q("c) Director's fees approved at the company's AGM / EGM on");
  if (!supp && !m(u"DIRECTORFEE").isZero())
    t[q("directorApproval")] = dateText(page.directorApproval);
  t[q("directorFee")] = amountOrNA(m(u"DIRECTORFEE"));
  t[q("othersLabel")] = q("d) Others : ");

  t[q("allowancesLabel")] = q("1. Allowances : (i) Transport$");
  t[q("transportLabel")] = QString();
  t[q("transport")] = amountOrNA(m(u"TRANSAMT"), supp, q("#,##0.00"));
  t[q("entertainmentLabel")] = q(" (ii) Entertainment$");
  t[q("entertainment")] = amountOrNA(m(u"ENTERAMT"), supp, q("#,##0.00"));
  t[q("otherAllowanceLabel")] = q("(iii) Others$");
  t[q("otherAllowance")] = amountOrNA(m(u"OTHERAMT"), supp, q("#,##0.00"));
  // The sum is shown on supplementary rows too, although its parts print NA there: with 100, 50
  // and 0 such a page shows NA three times and then 150.00.
  t[q("allowances")] = amountOrNA(m(u"TRANSAMT") + m(u"ENTERAMT") + m(u"OTHERAMT"));

  const Money commission = m(u"COMMISSIONAMT");
  t[q("commissionLabel")] = q("2. Gross Commission for the period ");
  if (!commission.isZero()) {
    t[q("commPeriod1")] = page.commPeriod1;
    t[q("commPeriod2")] = page.commPeriod2;
  }
  t[q("commTo")] = q("to");
  t[q("monthlyLabel")] = q("Monthly");
  t[q("commSlash")] = q("/");
  t[q("otherThanMonthlyLabel")] = q(" other than monthly payment ");
  // Code M leaves "Monthly" standing and strikes the other label, O does the reverse, and any
  // other code strikes both. Without a commission, or on a supplementary row, neither is struck.
  if (!commission.isZero() && !supp) {
    strike("monthlyLabel", page.commPayment != QLatin1String("M"));
    strike("otherThanMonthlyLabel", page.commPayment != QLatin1String("O"));
  }
  t[q("commission")] = amountOrNA(commission);
  t[q("pensionLabel")] = q("3. Pension $ ");
  t[q("pension")] = amountOrNA(m(u"PENSIONAMT"));

  t[q("lumpSumLabel")] = q("4.Lump sum payment (See paragraph 12d (II) of the Explanatory Notes)");
  t[q("lumpSum")] = amountOrNA(m(u"GRATUITYAMT"));
  t[q("gratuityLabel")] = q("Gratuity $");
  // The column numbers do not follow the order on the page: 1 is the gratuity, 3 notice pay, 4
  // ex-gratia, 5 others, and 2 the compensation further down.
  t[q("gratuity")] = amountOrNA(m(u"GRATUITY1"));
  t[q("noticePayLabel")] = q("Notice Pay $");
  t[q("noticePay")] = amountOrNA(m(u"GRATUITY3"));
  t[q("exGratiaLabel")] = q("Ex-gratia payment $");
  t[q("exGratia")] = amountOrNA(m(u"GRATUITY4"));
  t[q("otherLumpSumLabel")] = q("Others (please state nature) $");
  t[q("otherLumpSum")] = amountOrNA(m(u"GRATUITY5"));
  t[q("gratuityRemark")] = xText(u"GRATUITY_REMARK");
  t[q("compensationLabel")] = q("Compensation for loss of office $");
  t[q("compensation")] = amountOrNA(m(u"GRATUITY2"));
  t[q("approvalLabel")] = q("Approval obtained from IRAS : Yes/No.........");
  t[q("approvalDateLabel")] = q("Date of approval ...................");
  // The approval belongs to the compensation and is filled only when there is one. A code other
  // than Y or N leaves the answer blank. The date is read through x directly, so it needs its own
  // null test.
  if (!m(u"GRATUITY2").isZero()) {
    const QString approved = xText(u"RETRENCH_APPROVED").trimmed();
    t[q("approval")] = approved == QLatin1String("Y")   ? q("Yes")
                       : approved == QLatin1String("N") ? q("No")
                                                        : QString();
    if (x) t[q("approvalDate")] = dateText(x->date(u"RETRENCH_APPR_DATE"));
  }
  t[q("reasonLabel")] = q("Reason for payment: ");
  t[q("reason")] = xText(u"LUMPSUM_DESC1");
  t[q("basisLabel")] = q("Basis of arriving at the payment: ");
  t[q("basis")] = xText(u"LUMPSUM_DESC2");
  t[q("serviceLabel")] = q("Length of service : ");
  const bool noLumpSum = m(u"GRATUITY1").isZero() && m(u"GRATUITY2").isZero() &&
                         m(u"GRATUITY3").isZero() && m(u"GRATUITY4").isZero() &&
                         m(u"GRATUITY5").isZero();
  // The empty branch leaves both service slots unset, so the label prints with nothing after it,
  // not even NA.
  if (o.noServiceYears) {
  } else if (noLumpSum) {
    t[q("serviceUnit")] = q("NA ");
  } else {
    t[q("serviceYears")] = formatValue(r.value(u"LEN_OF_SVS_YRS"), u"0.##");
    t[q("serviceUnit")] = q(" YR(S) ");
  }

  t[q("retirementLabel")] =
      q("5. Retirement benefits including gratuities/pension/commutation of pension/lump sum "
        "payments, etc from");
  t[q("fundNameLabel")] = q("Pension/Provident Fund : Name of Fund ");
  if (!supp) t[q("fundName")] = xText(u"FUND_DESC");
  t[q("accrued1Label")] = q(" (Amount accrued up to 31 Dec 1992  $  ");
  t[q("accrued1")] = amountOrNA(xMoney(u"ACCRUED_1"), supp, q("#,##0.00"));
  t[q("accrued1Close")] = q(")");
  t[q("accrued2Label")] = q(" Amount accrued from 1993 :    ");
  t[q("accrued2")] = amountOrNA(xMoney(u"ACCRUED_2"), supp, q("#,##0.00"));

  t[q("outsideLabel")] =
      q("6. Contributions made by employer to any Pension/Provident  Fund constituted outside "
        "Singapore ");
  const QString remark = xText(u"REMARK");
  if (!supp && remark.trimmed() != QLatin1String("NA")) t[q("outsideRemark")] = remark;
  const Money outside = xMoney(u"FUND_PAID_EMPLOYER");
  // cutDollar() comes before the zero test in amountOrNA(), so an amount it brings to zero prints
  // NA. With noRoundDown the stored amount is used.
  t[q("outside")] = amountOrNA(o.noRoundDown ? outside : outside.cutDollar(), supp);
  t[q("excessLabel")] = q("7. Excess/Voluntary contribution to CPF by employer");
  t[q("excessNote")] = q("(less amount refunded/to be refunded)");
  t[q("excess")] = amountOrNA(m(u"VARIANCE"));
  t[q("esopLabel")] =
      q("8. Gains and profits from Employee Stock Option (ESOP)/ Other forms of Employee Share "
        "Ownership (ESOW) Plans");
  t[q("esop")] = amountOrNA(m(u"PROFIT"), supp);
  t[q("benefitsLabel")] =
      q("9. Value of Benefits-in-kind (See paragraphs 13 to 17 of the Explanatory Notes and "
        "complete Appendix 8A) : ");
  t[q("benefits")] = amountOrNA(m(u"VALUEINKIND"));
  if (!m(u"PROFIT_BEFORE_2003").isZero())
    t[q("profitNote")] =
        q("If yes and fully borne by employer, DO NOT enter amount in (i) and (ii)");
  t[q("totalLabel")] = q("TOTAL ( items d1 to d9)");
  t[q("total")] = amountOrNA(m(u"TOTAL"));

  t[q("taxBorneLabel")] = q("e) Employee's Income Tax borne by employer ?");
  const QString borne = xText(u"INCOME_TAX").trimmed();
  // F prints YES, P and H leave the answer blank, and anything else prints NO, including an
  // employee without an IRDX8A row. The code is the employee's own, not page.taxBorne from the
  // parameter row.
  t[q("taxBorne")] = borne == QLatin1String("F")                                    ? q("YES")
                     : (borne == QLatin1String("P") || borne == QLatin1String("H")) ? QString()
                                                                                    : q("NO");
  t[q("partialTaxLabel")] = q("(i) If tax is partially borne by employer, state the amount");
  t[q("partialTax")] = amountOrNA(xMoney(u"INC_BORNE_ER"), supp, q("0.00"));
  t[q("fixedTaxLabel")] = q("(ii) If a fixed amount of tax is borne by employee, state the amount");
  t[q("fixedTax")] = amountOrNA(xMoney(u"INC_BORNE_EE"), supp, q("0.00"));

  // Deductions.
  t[q("deductionsHeading")] = q("DEDUCTIONS (Enter 'NA' for items that are not applicable)");
  t[q("cpfLabel")] = q("EMPLOYEE'S COMPULSORY  contribution to *  ");
  t[q("cpfFundLabel")] = q("CPF");
  t[q("cpfSlash")] = q("/");
  t[q("designatedFundLabel")] = q("Designated Pension/Provident Fund");
  const Money cpf = m(u"CPFEE");
  // With a designated fund, CPF is struck and the fund's label stands. Otherwise the fund's label
  // is struck, and CPF as well when the contribution is zero, so in that case both are crossed
  // out.
  strike("cpfFundLabel", o.designatedFund || cpf.isZero());
  strike("designatedFundLabel", !o.designatedFund);
  t[q("cpfNameLabel")] = q("Name of Fund :");
  t[q("cpfName")] =
      o.designatedFund ? q("Designated Pension/Provident Fund") : q("CENTRAL PROVIDENT FUND");
  t[q("cpf")] = amountOrNA(cpf);
  t[q("donationsLabel")] = q("Donations deducted through salaries for ");
  t[q("mendakiLabel")] = q(" Yayasan Mendaki Fund ");
  t[q("comchestLabel")] = q("Community Chest of Singapore");
  t[q("sindaLabel")] = q("SINDA");
  t[q("cdacLabel")] = q("CDAC");
  t[q("ecfLabel")] = q("ECF");
  // Only an X in the column keeps a fund's label; a blank or another value strikes it. The Mendaki
  // label follows ISMOSQ, while the amount in MOSQ has its own line further down.
  auto flag = [&](const char16_t* column) {
    return r.text(column).trimmed() == QLatin1String("X");
  };
  strike("mendakiLabel", !flag(u"ISMOSQ"));
  strike("comchestLabel", !flag(u"ISCOMC"));
  strike("sindaLabel", !flag(u"ISSINDA"));
  strike("cdacLabel", !flag(u"ISCDAC"));
  strike("ecfLabel", !flag(u"ISEUCF"));
  t[q("otherDonationsLabel")] = q("/Other tax exempt donations");
  strike("otherDonationsLabel", m(u"OTHER_FUND").isZero());
  t[q("donations")] = amountOrNA(m(u"FUNDAMT"), supp);
  t[q("mosqLabel")] = q("Contributions deducted through salaries for Mosque Building Fund ");
  t[q("mosq")] = amountOrNA(m(u"MOSQ"), false, q("0.00"));
  t[q("insuranceLabel")] = q("Life insurance premiums deducted through salaries ");
  t[q("insurance")] = kNA;

  // Declaration.
  t[q("declarationHeading")] = q("DECLARATION");
  t[q("employerNameLabel")] = q("Name of Employer");
  t[q("employerName")] = page.employerName;
  t[q("employerAddressLabel")] = q("Address of Employer");
  t[q("employerAddress1")] = page.employerAddr1;
  t[q("employerAddress2")] = page.employerAddr2;
  // The postal code shares the third address line. Code 123456 follows an address text as "
  // (123456)"; if the line is blank it becomes "POSTAL CODE (123456)" with o.postalCode set and "
  // (123456)" without.
  QString third = page.employerAddr3.trimmed();
  if (!page.employerPostal.trimmed().isEmpty()) {
    const QString code = page.employerPostal.trimmed();
    if (third.isEmpty() && o.postalCode)
      third = q("POSTAL CODE (") + code + q(")");
    else
      third += q(" (") + code + q(")");
  }
  t[q("employerAddress3")] = third;
  t[q("authorisedLabel")] = q("Name of authorised person making the declaration ");
  t[q("authorised")] = page.authorisedPerson;
  t[q("designationOfAuthorisedLabel")] = q("Designation");
  t[q("designationOfAuthorised")] = page.designation;
  t[q("telLabel")] = q("Tel.No.");
  t[q("tel")] = page.employerTel;
  t[q("dateLabel")] = q("Date");
  t[q("date")] = dateText(page.printDate);
  if (!o.ir8e) t[q("signature")] = q("Signature ______________________________");

  // Foot.
  const QString batch = r.text(u"BATCH_IND").trimmed();
  // On an IR8E page the form code, the notes, the signature and the statement are left unset;
  // their slots keep their room and print blank.
  if (!o.ir8e) {
    t[q("formCode")] = q("IR8A(1/") + assessment + q(")");
    t[q("penalties")] =
        q("There are penalties for failing to give a return or furnishing an incorrect or late "
          "return.");
    t[q("deleteNote")] = q("  * Delete if not applicable");
  }
  // This stands outside the IR8E test, so an IR8E page is marked too. Batches A and R give the
  // same mark.
  if (batch == QLatin1String("A") || batch == QLatin1String("R")) t[q("batchMark")] = q("(A)");
  if (!o.ir8e && !o.removeStatement)
    t[q("statement")] = q("This is a computer generated document, no signature is required.");
  return out;
}

Report ir8aPageReport(bool customised) {
  Report r;
  r.name = kIr8aReportCaption;
  r.page.margins = QMarginsF(2.54, 2.54, 2.54, 0);
  // The band must hold the lowest slots, which are 4 mm high and end at about 282.8 mm on the
  // plain page and 290.4 mm on the customised one. Lines added to buildPage() have only about 1.5
  // mm left there.
  r.detail.height = 292;
  r.detail.newPageAfter = true;
  // The page source needs the same flag, because the items placed here look up their texts in rows
  // shaped for this layout.
  pageLayout(customised).placeOn(r.detail);
  return r;
}

std::shared_ptr<DataSource> ir8aPageSource(std::shared_ptr<const DataSource> rows,
                                           Ir8aPageContext page, Ir8aPageOptions options) {
  return std::make_shared<PageSource>(std::move(rows), std::move(page), options);
}

Result<ReportRun> ir8aPageRun(const data::Database& db, const session::YearContext& context,
                              const FormSelection& selection, const Ir8aPageOptions& options,
                              QStringList* warnings) {
  if (Status s = checkRange(selection); !s) return s.error();
  auto page = loadIr8aPageContext(db, context);
  if (!page) return page.error();
  // Has to come before page is moved into the source below. The caller's list is replaced, not
  // extended.
  if (warnings) *warnings = page->warnings;
  const FormQuery fq = formQuery(db, context, selection, ir8aPageColumns());
  auto rows = std::make_shared<QuerySource>(db, fq.sql, fq.params);
  LayoutOptions layout;
  layout.printDate = context.printDate;
  ReportRun run{ir8aPageReport(options.customised), ir8aPageSource(rows, std::move(*page), options),
                layout};
  run.pagePerRow = true;
  return run;
}

}  // namespace ye::reports
