/*
 * Prints the Appendix 8A form, one page for each place of residence of an employee that qualifies.
 * The layout is built once as named slots; a text map keyed by the same names fills them, so a
 * slot and its text must be renamed together. A printed run loads the year's employer data and
 * places, pairs employees with places, and hands the pairs to a data source that makes the texts
 * as rows are asked for. The electronic run uses the same pairing, source and report, but works in
 * slices of employee numbers and stores a PDF for each employee.
 */
#include "reports/appendix8a_page.h"

#include "base/dates.h"
#include "reports/display_format.h"
#include "reports/e_forms.h"
#include "reports/form_page.h"
#include "reports/render.h"
#include "reports/year_parameters.h"
#include "submission/appendix8a_file.h"

#include <QSet>

namespace ye::reports {

namespace {

const QString kAmount = QStringLiteral("#,##0.00");

QString q(const char* s) { return QString::fromUtf8(s); }
QString amount(Money m) { return formatMoney(m, kAmount); }
// An unset or invalid date prints as blank rather than as a formatted null date.
QString dateText(const QDate& d) { return d.isValid() ? formatDate(d, u"DD/MM/YYYY") : QString(); }

using Slot = FormSlot;

// The amount column ends at 165 + 38 = 203, the right edge of the full-width texts, so
// right-aligned amounts line up with the headings. The boxes reach 1.5 beyond the texts on both
// sides.
constexpr double kAmountX = 165, kAmountW = 38;
constexpr double kBoxLeft = -1.5, kBoxRight = 204.5;

using PageLayout = FormLayout;

// The page from top to bottom, in the order the form lays it out.
PageLayout buildPage() {
  PageLayout page;
  page.strikes = false;
  std::vector<Slot>& s = page.texts;
  double y = 0;
  auto line = [&](double step) { y += step; };
  // Draws from `top` down to y - 1. The next block starts its own top at y - 1 as well, so
  // neighbouring boxes share an edge. The employee box, for example, has top 20 and is drawn when
  // y is 32, which gives a height of 11 and a bottom at 31, where the residence box begins.
  auto box = [&](const char* name, double top) {
    page.rules.push_back(
        {name, ItemKind::Rect, QRectF(kBoxLeft, top, kBoxRight - kBoxLeft, y - 1 - top)});
  };
  // Places a label with its right-aligned amount and moves down 4.5. The label's width shrinks
  // with the indent so that it ends 2 before the amount column: with indent 4 it is 159 wide and
  // ends at 163.
  auto amountLine = [&](const char* label, const char* value, double indent = 4) {
    s.push_back({label, indent, y, kAmountX - indent - 2});
    s.push_back({value, kAmountX, y, kAmountW, 8, false, true});
    line(4.5);
  };

  s.push_back({"yearBox", 0, y, 20, 12, true, false, false, 6});
  s.push_back({"formTitle", 24, y, 60, 14, true, false, false, 7});
  line(8);
  s.push_back({"title", 0, y, 203, 11, true});
  line(6);
  s.push_back({"instruction", 0, y, 203, 8});
  line(7);
  double top = y - 1;
  s.push_back({"nameLabel", 0, y, 58});
  s.push_back({"name", 60, y, 143, 8, true});
  line(5);
  s.push_back({"taxRefLabel", 0, y, 58});
  s.push_back({"taxRef", 60, y, 80, 8, true});
  line(6);
  box("employeeBox", top);

  top = y - 1;
  s.push_back({"residenceHeading", 0, y, 203, 8, true});
  line(5);
  s.push_back({"addressLabel", 4, y, 20});
  s.push_back({"address1", 26, y, 177});
  line(4);
  s.push_back({"address2", 26, y, 177});
  line(4);
  s.push_back({"address3", 26, y, 177});
  line(5);
  s.push_back({"occupationLabel", 4, y, 34});
  s.push_back({"fromLabel", 40, y, 10});
  s.push_back({"from", 50, y, 22});
  s.push_back({"toLabel", 74, y, 6});
  s.push_back({"to", 80, y, 22});
  s.push_back({"daysLabel", 110, y, 20});
  s.push_back({"days", 130, y, 16, 8, false, true});
  line(5);
  s.push_back({"sharersLabel", 4, y, 150});
  s.push_back({"sharers", kAmountX, y, kAmountW, 8, false, true});
  line(6);
  box("residenceBox", top);

  top = y - 1;
  s.push_back({"accommodationHeading", 0, y, 203, 8, true});
  line(5);
  amountLine("annualValueLabel", "annualValue");
  s.push_back({"furnitureLabel", 4, y, 158});
  line(4);
  amountLine("partlyFurnishedLabel", "partlyFurnished", 10);
  amountLine("fullyFurnishedLabel", "fullyFurnished", 10);
  amountLine("employerRentLabel", "employerRent");
  amountLine("residenceLabel", "residence");
  amountLine("employeeRentLabel", "employeeRent");
  amountLine("totalResidenceLabel", "totalResidence");
  amountLine("gadgetsLabel", "gadgets");
  amountLine("driverLabel", "driver");
  amountLine("servantLabel", "servant");
  amountLine("utilitiesLabel", "utilities");
  line(1);
  box("accommodationBox", top);

  top = y - 1;
  s.push_back({"hotelHeading", 0, y, 203, 8, true});
  line(5);
  amountLine("hotelCostLabel", "hotelCost");
  amountLine("hotelPaidLabel", "hotelPaid");
  amountLine("hotelLabel", "hotel");
  line(1);
  box("hotelBox", top);

  top = y - 1;
  s.push_back({"othersHeading", 0, y, 203, 8, true});
  line(5);
  amountLine("homeLeaveLabel", "homeLeave");
  s.push_back({"passagesSelfLabel", 10, y, 30});
  s.push_back({"passagesSelf", 40, y, 12, 8, false, true});
  s.push_back({"passagesSpouseLabel", 56, y, 18});
  s.push_back({"passagesSpouse", 74, y, 12, 8, false, true});
  s.push_back({"passagesChildrenLabel", 90, y, 20});
  s.push_back({"passagesChildren", 110, y, 12, 8, false, true});
  line(4.5);
  s.push_back({"ohqLabel", 10, y, 130});
  s.push_back({"ohqYesBox", 142, y, 4, 8, true});
  s.push_back({"ohqYesLabel", 147, y, 8});
  s.push_back({"ohqNoBox", 156, y, 4, 8, true});
  s.push_back({"ohqNoLabel", 161, y, 8});
  line(4.5);
  amountLine("interestLabel", "interest");
  amountLine("insuranceLabel", "insurance");
  amountLine("holidayLabel", "holiday");
  amountLine("educationLabel", "education");
  amountLine("awardLabel", "award");
  amountLine("clubLabel", "club");
  amountLine("assetLabel", "asset");
  amountLine("vehicleLabel", "vehicle");
  amountLine("carLabel", "car");
  amountLine("otherLabel", "other");
  s.push_back({"benefitRemark", 10, y, 150});
  line(5);
  box("othersBox", top);

  top = y - 1;
  s.push_back({"totalLabel", 0, y, 160, 8, true});
  s.push_back({"total", kAmountX, y, kAmountW, 8, true, true});
  line(6);
  box("totalBox", top);

  top = y - 1;
  s.push_back({"employerNameLabel", 0, y, 40});
  s.push_back({"employerName", 42, y, 161, 8, true});
  line(4.5);
  s.push_back({"employerAddressLabel", 0, y, 40});
  s.push_back({"employerAddress1", 42, y, 161});
  line(4);
  s.push_back({"employerAddress2", 42, y, 161});
  line(4);
  s.push_back({"employerAddress3", 42, y, 161});
  line(5);
  s.push_back({"authorisedLabel", 0, y, 74});
  s.push_back({"authorised", 76, y, 127});
  line(4.5);
  s.push_back({"designationLabel", 0, y, 22});
  s.push_back({"designation", 24, y, 70});
  s.push_back({"telLabel", 96, y, 14});
  s.push_back({"tel", 110, y, 40});
  s.push_back({"dateLabel", 152, y, 10});
  s.push_back({"date", 162, y, 41});
  line(7);
  s.push_back({"signature", 120, y, 83});
  line(6);
  box("declarationBox", top);
  s.push_back({"formCode", 0, y, 40, 8, true});
  s.push_back({"penalties", 42, y, 161, 7});
  return page;
}

// The layout is built on the first call and shared from then on. The report's items, the row shape
// and the rows must all come from this one object, so that their names and column order agree.
const PageLayout& pageLayout() {
  static const PageLayout layout = buildPage();
  return layout;
}

// The shape of a page's row, one for every page: the layout finds its columns once a run.
const std::shared_ptr<const data::RowShape>& slotShape() {
  static const auto shape = std::make_shared<const data::RowShape>(pageLayout().columns());
  return shape;
}

// The employee's tax reference as the form prints it.
QString taxReference(const data::Row& r) {
  const QString ic = r.text(u"NEW_IC");
  QString ref = r.text(u"INCOME_TAX_AC_NO");
  if (ic.startsWith(u'S') || ic.startsWith(u'T')) ref = ic;
  if (ref.trimmed().isEmpty()) ref = r.text(u"EMP_PASS_AC_NO");
  if (ref.trimmed().isEmpty()) ref = r.text(u"INCOME_TAX_AC_NO");
  return ref.trimmed();
}

// Keeps the employee and place pairs and makes the texts of a page when its row is asked for, so
// the full text of all pages is not held at once. The context is shared and not copied, because
// the electronic run creates one source per document over the same slice data.
class PageSource : public DataSource {
 public:
  PageSource(std::vector<Appendix8aPage> pages, std::shared_ptr<const Appendix8aPageContext> page,
             Appendix8aPageOptions options)
      : m_pages(std::move(pages)), m_page(std::move(page)), m_options(options) {}

  Status forEach(const std::function<bool(const data::Row&)>& onRow) const override {
    return forRange(0, static_cast<qsizetype>(m_pages.size()), onRow);
  }
  // Hands out the pages from `first`, at most `count` of them, held within the list: with 10
  // pages, first 8 and count 5, the end is min(13, 10) = 10 and pages 8 and 9 are delivered. When
  // onRow returns false the loop stops early, and that still counts as success.
  Status forRange(qsizetype first, qsizetype count,
                  const std::function<bool(const data::Row&)>& onRow) const override {
    const auto& shape = slotShape();
    const qsizetype end = std::min<qsizetype>(first + count, m_pages.size());
    for (qsizetype i = std::max<qsizetype>(first, 0); i < end; ++i) {
      const Appendix8aPage& p = m_pages[static_cast<size_t>(i)];
      const auto texts = appendix8aPageTexts(p.employee, p.place, *m_page, m_options);
      if (!onRow(pageLayout().row(shape, texts))) break;
    }
    return {};
  }
  Result<qsizetype> size() const override { return static_cast<qsizetype>(m_pages.size()); }

 private:
  std::vector<Appendix8aPage> m_pages;
  std::shared_ptr<const Appendix8aPageContext> m_page;
  Appendix8aPageOptions m_options;
};

}  // namespace

// The list must contain the columns that taxReference, appendix8aPages and the benefit test of the
// electronic run read from an employee row. VALUEINKIND comes from IR8AR and decides which places
// get a page.
const QString& appendix8aPageColumns() {
  static const QString columns = QStringLiteral(
      "EMPLOYEE.EMP_NO, EMPLOYEE.EMP_NAME, EMPLOYEE.NEW_IC, EMPLOYEE.INCOME_TAX_AC_NO, "
      "EMPLOYEE.EMP_PASS_AC_NO, EMPLOYEE.DEPARTMENT_CODE, EMPLOYEE.CATEGORY_CODE, "
      "EMPLOYEE.COST_CENTRE_CODE, EMPLOYEE.SECTION_CODE, EMPLOYEE.HIRED_DATE, "
      "EMPLOYEE.TERMINATION_DATE, IR8AR.VALUEINKIND");
  return columns;
}

namespace {

// The page data, with the places of the employees of `slice` only unless it is empty.
Result<Appendix8aPageContext> loadPageContext(const data::Database& db,
                                              const session::YearContext& context,
                                              const QStringList& slice) {
  Appendix8aPageContext p;
  p.year = context.year;
  p.printDate = context.printDate;
  auto rows = loadYearParameters(db, context);
  if (!rows) return rows.error();
  // The two known warnings are reworded in this form's own messages; anything else passes through
  // unchanged.
  for (const QString& w : rows->warnings)
    p.warnings << (w == year_parameter_messages::kNoCompanyYear
                       ? appendix8a_messages::kNoCompanyYear
                   : w == year_parameter_messages::kNoParameterYear
                       ? appendix8a_messages::kNoParameterYear
                       : w);
  // The name, address and postal code come from the row that employer() picks, while the telephone
  // number below is read from the company row. The two need not be the same row, so they are
  // tested separately.
  if (const data::Row* employer = rows->employer()) {
    p.employerName = employer->text(u"COMPANY");
    p.employerAddr1 = employer->text(u"CADDR1");
    p.employerAddr2 = employer->text(u"CADDR2");
    p.employerAddr3 = employer->text(u"CADDR3");
    p.employerPostal = employer->text(u"CPOSTAL_CODE");
  }
  if (rows->company) p.employerTel = rows->company->text(u"CTEL_NO");
  if (rows->params) {
    p.authorisedPerson = rows->params->text(u"AUTHORISED_PERSON");
    p.designation = rows->params->text(u"DESIGNATION");
  }
  data::Params params{{QStringLiteral("YEAR"), context.yearText()}};
  // The slice condition is appended straight after the year test in the query text, and its values
  // go into the same `params`, so it has to be made before the query runs.
  const QString inSlice = sliceCondition(slice, QStringLiteral("EMPCODE"), params);
  Status s =
      db.forEach(QStringLiteral("SELECT * FROM IRDX8A WHERE %1 = :YEAR%2 ORDER BY EMPCODE, REC_ID")
                     .arg(data::Dialect::quote("YEAR"), inSlice),
                 params, [&](const data::Row& r) {
                   // The key is trimmed here and the lookups trim EMP_NO too; both sides must keep
                   // doing so or padded numbers would miss their places. The query's order leaves
                   // each employee's places in REC_ID order, which becomes the order of his pages.
                   p.places[r.text(u"EMPCODE").trimmed()].push_back(r);
                   return true;
                 });
  if (!s) return s.error();
  return p;
}

}  // namespace

Result<Appendix8aPageContext> loadAppendix8aPageContext(const data::Database& db,
                                                        const session::YearContext& context) {
  return loadPageContext(db, context, {});
}

// Computes the derived figures of one place. Unless noRoundDown is set, amounts are cut to whole
// dollars before they are added up, so that the printed lines sum to the printed totals. Moving a
// cut from the parts to the sum would change the totals.
Appendix8aValues appendix8aValues(const data::Row& x, int year, bool noRoundDown) {
  auto R = [&](Money m) { return noRoundDown ? m : m.cutDollar(); };
  auto m = [&](const char16_t* column) { return x.money(column); };
  Appendix8aValues v;
  // The same apportioned value, to the cent, as the Appendix 8A file and the computation.
  v.annualValue = R(submission::annualValue(m(u"AV/RENT_EMPLOYER"), m(u"NO_OF_DAY"),
                                            x.integer(u"NO_OF_EMP_SHARE"), year));
  // The annual value has already been cut when the furniture value is added, and the sum is cut
  // again: 1,000.70 and 100.60 give 1,000 + 100.60 = 1,100.60, hence 1,100. The rent branch is
  // reached when there is no positive furniture value.
  if (m(u"FURNITURE_VALUE") > Money())
    v.residence = R(m(u"FURNITURE_VALUE") + v.annualValue);
  else if (m(u"FURNITURE_RENT") > Money())
    v.residence = R(m(u"FURNITURE_RENT"));
  // Line f is taken from the stored RESIDENCE_VALUE, the column appendix8aPages also tests. It is
  // not worked out here from v.residence and the employee's rent, so a change to those does not
  // move it.
  v.totalResidence = R(m(u"RESIDENCE_VALUE"));
  // These nine columns are the ones printed as lines g, h and i. Each is cut on its own: 10.60 and
  // 5.70 count as 10 + 5 = 15, not as 16.
  for (const char16_t* c : {u"PUBLICUTILITIES", u"SUITCASE", u"TEL", u"PAGER", u"GOLFBAG",
                            u"CAMERA", u"SERVANT", u"DRIVER", u"UPKEEP"})
    v.utilities += R(m(c));
  // Both sides are cut before subtracting, to agree with the two lines printed above the result:
  // 100.50 less 20.90 gives 100 - 20 = 80, where cutting the exact difference of 79.60 would give
  // 79.
  v.hotel = R(m(u"HOTEL_ACCOMMODATION")) - R(m(u"HOTEL_AMT"));
  v.totalBenefits = R(m(u"COST_OF_HOME")) + v.totalResidence + v.utilities + v.hotel;
  // Each benefit is stored in two columns, the second named like the first with a 1 at the end,
  // such as INTEREST_PAYMENT1. Here the two are added before the cut: 10.60 and 5.70 make 16.30
  // and count as 16. The spellings are the column names the rows are read by and must not be
  // tidied.
  for (const char16_t* c : {u"INTEREST_PAYMENT", u"LIFE_INSURANCE", u"FREE_HOLIDAY",
                            u"EDUCATIOANL_EXPENSE", u"NON_MONETORY_AWARD", u"CLUD_FEE",
                            u"ASSET_GAIN", u"VEHICLE_COST", u"CAR_BENEFIT", u"OTHER_BENEFIT"})
    v.totalBenefits += R(m(c) + x.money(QString::fromUtf16(c) + u'1'));
  return v;
}

// Returns the text of each slot by slot name, taking the employee's details from `r` and the
// benefits from the place `x`. The totals come from appendix8aValues; the single lines are cut
// here by the same rule, so the two functions have to change together.
QHash<QString, QString> appendix8aPageTexts(const data::Row& r, const data::Row& x,
                                            const Appendix8aPageContext& page,
                                            const Appendix8aPageOptions& o) {
  QHash<QString, QString> t;
  auto R = [&](Money m) { return o.noRoundDown ? m : m.cutDollar(); };
  auto m = [&](const char16_t* column) { return x.money(column); };
  // Adds a benefit's two columns and then cuts, in the same order as the total in
  // appendix8aValues, so that lines b to k agree with what the total contains.
  auto pair = [&](const char16_t* column) {
    return amount(R(m(column) + x.money(QString::fromUtf16(column) + u'1')));
  };
  const Appendix8aValues v = appendix8aValues(x, page.year, o.noRoundDown);
  const QString year = QString::number(page.year);
  // The form is headed by the year after the income year: for 2023 the box, the filing date and
  // the form code show 2024, while the title keeps 2023.
  const QString assessment = QString::number(page.year + 1);

  t[q("yearBox")] = assessment;
  t[q("formTitle")] = q("APPENDIX 8A");
  t[q("title")] = (o.electronic ? q("Value of benefits-in-Kind for the Year Ended 31 Dec ")
                                : q("Value of Benefits-in-Kind for the Year Ended 31 Dec ")) +
                  year;
  t[q("instruction")] =
      q("(Fill in this form if applicable and give it to your employee by 1 Mar ") + assessment +
      q(" for his submission together with his Income Tax Return)");
  t[q("nameLabel")] = q("Full Name of Employee as per FIN/NRIC");
  t[q("name")] = r.text(u"EMP_NAME");
  t[q("taxRefLabel")] = q("Tax Ref No : ");
  t[q("taxRef")] = taxReference(r);

  // 1. The place of residence.
  t[q("residenceHeading")] =
      q(" 1. Value of the place of residence (Please see paragraph 14 of the Explanatory Notes): ");
  t[q("addressLabel")] = q("Address");
  t[q("address1")] = x.text(u"ADDR1");
  t[q("address2")] = x.text(u"ADDR2");
  // Without a postal code nothing is appended, so no bare caption is left behind. With one, the
  // option decides between the captioned form and a single space before the code.
  const QString postal = x.text(u"POSTAL").trimmed();
  t[q("address3")] = x.text(u"ADDR3") + (postal.isEmpty() ? QString()
                                         : o.postalCode   ? q("  POSTAL CODE : ") + postal
                                                          : q(" ") + postal);
  t[q("occupationLabel")] = q("Period of occupation:");
  t[q("fromLabel")] = q("From");
  t[q("from")] = dateText(x.date(u"OCCP_FROM"));
  t[q("toLabel")] = q("To");
  t[q("to")] = dateText(x.date(u"OCCP_TO"));
  t[q("daysLabel")] = q("No. of days");
  t[q("days")] = formatMoney(m(u"NO_OF_DAY"), u"0");
  t[q("sharersLabel")] =
      q("Number of employee(s) sharing the premises (exclude family members who are not "
        "employees):");
  t[q("sharers")] = formatInteger(x.integer(u"NO_OF_EMP_SHARE"), u"#,##0.00");

  // 2. Accommodation.
  t[q("accommodationHeading")] =
      q("2. Accommodation and related benefits provided by Employer (Enter \"NA\" for items that "
        "are not applicable)");
  t[q("annualValueLabel")] =
      q("a. Annual Value (AV) of Premises for the period provided (state apportioned amount)");
  t[q("annualValue")] = amount(v.annualValue);
  t[q("furnitureLabel")] = q("b. Value of Furniture & Fitting (Apportioned amount)");
  t[q("partlyFurnishedLabel")] = q("(i) 40 % of AV if premises is partially furnished or");
  t[q("fullyFurnishedLabel")] = q("(i) 50 % of AV if premises is fully furnished");
  const QString furnished = x.text(u"FURNITURE_INDICATOR").trimmed();
  const QString furniture = amount(R(m(u"FURNITURE_VALUE")));
  // The one furniture value is printed on line (i) for partly or for fully furnished, as the
  // indicator says. With any other indicator neither text is set.
  if (furnished == QLatin1String("P")) t[q("partlyFurnished")] = furniture;
  if (furnished == QLatin1String("F")) t[q("fullyFurnished")] = furniture;
  t[q("employerRentLabel")] =
      q("c. Rent paid by employer including rental of Furniture & Fittings");
  t[q("employerRent")] = amount(R(m(u"FURNITURE_RENT")));
  t[q("residenceLabel")] = q("d. Taxable Value of Place of Residence (a+b or c)");
  t[q("residence")] = amount(v.residence);
  t[q("employeeRentLabel")] = q("e. Total Rent paid by employee for Place of Residence");
  // The first column counts without its sign, the second with it, and the cut comes after the sum:
  // -500.40 and 100.80 give 601.20, printed as 601.00 when cutting applies.
  t[q("employeeRent")] = amount(R(m(u"AV/RENT_EMPLOYEE").abs() + m(u"AVRENT_EMPLOYEE1")));
  t[q("totalResidenceLabel")] = q("f. Total Taxable Value of Place of Residence (d-e)");
  t[q("totalResidence")] = amount(v.totalResidence);
  t[q("gadgetsLabel")] =
      q("g. Utilities/Telephone/Pager/Suitcase/Golf Bag & Accessories/Camera/Electronic "
        "Gadgets");
  Money gadgets;
  // Each of the six columns is cut before adding, as in appendix8aValues; otherwise g + h + i
  // would not always equal line j.
  for (const char16_t* c :
       {u"PUBLICUTILITIES", u"SUITCASE", u"TEL", u"PAGER", u"GOLFBAG", u"CAMERA"})
    gadgets += R(m(c));
  t[q("gadgets")] = amount(gadgets);
  t[q("driverLabel")] = q("h. Driver");
  t[q("driver")] = amount(R(m(u"DRIVER")));
  t[q("servantLabel")] = q("i. Servant/Gardener/Upkeep of Compound");
  // The servant and upkeep amounts are cut separately for the same reason, because line j counts
  // them as two columns.
  t[q("servant")] = amount(R(m(u"SERVANT")) + R(m(u"UPKEEP")));
  t[q("utilitiesLabel")] = q("j. Taxable value of utilities and housekeeping costs (g+h+i)");
  t[q("utilities")] = amount(v.utilities);

  // 3. Hotel.
  t[q("hotelHeading")] =
      q("3. Hotel Accommodation Provided (Enter \"NA\" for items that are not applicable) - See "
        "Paragraph 14 of the Explanatory Notes");
  t[q("hotelCostLabel")] =
      q("a. Actual Hotel accommodation/Serviced Apartment within hotel building");
  t[q("hotelCost")] = amount(R(m(u"HOTEL_ACCOMMODATION")));
  t[q("hotelPaidLabel")] = q("b. Amount paid by employee");
  t[q("hotelPaid")] = amount(R(m(u"HOTEL_AMT")));
  t[q("hotelLabel")] = q("c. Taxable Value of Hotel Accommodation (a-b)");
  t[q("hotel")] = amount(v.hotel);

  // 4. Others.
  t[q("othersHeading")] = q("4  Others");
  t[q("homeLeaveLabel")] =
      q("a. Cost of home leave passages and incidental benefits provided to employee and his "
        "family:");
  t[q("homeLeave")] = amount(R(m(u"COST_OF_HOME")));
  t[q("passagesSelfLabel")] = q("No. of passages for self:");
  t[q("passagesSelf")] = formatMoney(m(u"HOME_PASSAGE_SELF"), u"0.00");
  t[q("passagesSpouseLabel")] = q("Spouse:");
  t[q("passagesSpouse")] = formatMoney(m(u"HOME_PASSAGE_WIFE"), u"0.00");
  t[q("passagesChildrenLabel")] = q("Children:");
  t[q("passagesChildren")] = formatMoney(m(u"HOME_PASSAGE_CHILD"), u"0.00");
  t[q("ohqLabel")] =
      q("Pioneer/export/pioneer service/OHQ Status was awarded or granted extension prior to 1 "
        "Jan 2004?");
  const QString ohq = x.text(u"QHQ_STATUS").trimmed();
  // The two boxes are tested independently, so a blank or unknown status leaves both unticked
  // instead of counting as No.
  t[q("ohqYesBox")] = ohq == QLatin1String("Y") ? q("[X]") : q("[ ]");
  t[q("ohqYesLabel")] = q("YES");
  t[q("ohqNoBox")] = ohq == QLatin1String("N") ? q("[X]") : q("[ ]");
  t[q("ohqNoLabel")] = q("No");
  t[q("interestLabel")] = q("b. Interest payment made by employer for employee's benefit");
  t[q("interest")] = pair(u"INTEREST_PAYMENT");
  t[q("insuranceLabel")] =
      q("c. Insurance premiums paid by employer (not including group medical/hospitalisation)");
  t[q("insurance")] = pair(u"LIFE_INSURANCE");
  t[q("holidayLabel")] = q("d. Free or subsidised holidays including air passage, etc.");
  t[q("holiday")] = pair(u"FREE_HOLIDAY");
  t[q("educationLabel")] = q("e. Educational expenses including tutor provided");
  t[q("education")] = pair(u"EDUCATIOANL_EXPENSE");
  t[q("awardLabel")] = q("f. Non-monetary awards for long-service (for awards exceeding $200)");
  t[q("award")] = pair(u"NON_MONETORY_AWARD");
  t[q("clubLabel")] =
      q("g. Entrance/transfer fees and annual subscription to social or recreational clubs");
  t[q("club")] = pair(u"CLUD_FEE");
  t[q("assetLabel")] =
      q("h. Gains from assets, e.g. vehicles, property, etc. sold to employees at a price lower "
        "than open market value");
  t[q("asset")] = pair(u"ASSET_GAIN");
  t[q("vehicleLabel")] = q("i. Full cost of motor vehicles given to employee");
  t[q("vehicle")] = pair(u"VEHICLE_COST");
  t[q("carLabel")] = q("j. Car benefits (See paragraph 16 of the Explanatory Notes)");
  t[q("car")] = pair(u"CAR_BENEFIT");
  t[q("otherLabel")] = q("k. Other non-monetary benefits which do not fall within the above items");
  t[q("other")] = pair(u"OTHER_BENEFIT");
  t[q("benefitRemark")] = x.text(u"BENEFIT_REMARK");

  t[q("totalLabel")] =
      q("    TOTAL VALUE OF BENEFITS-IN-KIND (ITEM 2 TO 4) TO BE REFLECTED IN ITEM d9 OF FORM "
        "IR8A");
  t[q("total")] = amount(v.totalBenefits);

  // Declaration.
  t[q("employerNameLabel")] = q("Name of Employer : ");
  t[q("employerName")] = page.employerName;
  t[q("employerAddressLabel")] = q("Address of Employer : ");
  t[q("employerAddress1")] = page.employerAddr1;
  t[q("employerAddress2")] = page.employerAddr2;
  QString third = page.employerAddr3.trimmed();
  const QString code = page.employerPostal.trimmed();
  // The code is joined with a leading space and the whole line is trimmed afterwards. With an
  // empty third address line the text therefore starts directly with the caption or the code.
  if (!code.isEmpty()) third += (o.postalCode ? q(" POSTAL CODE : ") : q(" ")) + code;
  t[q("employerAddress3")] = third.trimmed();
  t[q("authorisedLabel")] = q("Name of authorised person making the declaration ");
  t[q("authorised")] = page.authorisedPerson;
  t[q("designationLabel")] = q("Designation");
  t[q("designation")] = page.designation;
  t[q("telLabel")] = q("Tel.No.");
  t[q("tel")] = page.employerTel;
  t[q("dateLabel")] = q("Date");
  t[q("date")] = dateText(page.printDate);
  t[q("signature")] = q("   Signature/Date    ");
  t[q("formCode")] = q("IR8A(A/1/") + assessment + q(")");
  t[q("penalties")] =
      q("There are penalties for falling to give a return or furnishing an incorrect or late "
        "return.");
  return t;
}

// Pairs each employee with his places, in the order of the employees and then of the stored
// places. Someone without a place gets no page, even when VALUEINKIND is set. Both rows are copied
// into the result, so the caller may release or move the employee list and the context afterwards.
std::vector<Appendix8aPage> appendix8aPages(const data::Rows& employees,
                                            const Appendix8aPageContext& page) {
  std::vector<Appendix8aPage> pages;
  for (const data::Row& e : employees) {
    const auto found = page.places.find(e.text(u"EMP_NO").trimmed());
    if (found == page.places.end()) continue;
    // A non-zero VALUEINKIND lets all of the employee's places through; otherwise a place needs
    // its own residence value. With places worth 0, 1,200 and 0, the employee gets three pages in
    // the first case and one in the second.
    const bool benefits = !e.money(u"VALUEINKIND").isZero();
    for (const data::Row& place : found->second)
      if (benefits || !place.money(u"RESIDENCE_VALUE").isZero()) pages.push_back({e, place});
  }
  return pages;
}

// One detail band is one form. It breaks the page after itself, which is why the source must
// deliver one row per page.
Report appendix8aPageReport() {
  Report r;
  r.name = appendix8a_messages::kCaption;
  r.page.margins = QMarginsF(5.08, 5.08, 2.54, 0);
  r.detail.height = 285;
  r.detail.newPageAfter = true;
  pageLayout().placeOn(r.detail);
  return r;
}

std::shared_ptr<DataSource> appendix8aPageSource(std::vector<Appendix8aPage> pages,
                                                 Appendix8aPageContext page,
                                                 Appendix8aPageOptions options) {
  return std::make_shared<PageSource>(
      std::move(pages), std::make_shared<const Appendix8aPageContext>(std::move(page)), options);
}

namespace {

// The selection's current forms, in the order asked.
Result<data::Rows> selectedEmployees(const data::Database& db, const session::YearContext& context,
                                     FormSelection selection) {
  selection.types = FormTypes::Current;
  selection.formE = false;
  const FormQuery fq = formQuery(db, context, selection, appendix8aPageColumns());
  return db.select(fq.sql, fq.params);
}

}  // namespace

// Checks the range before touching the database, then loads the context, the employees and the
// pages. An empty selection yields a run without pages, not an error.
Result<ReportRun> appendix8aPageRun(const data::Database& db, const session::YearContext& context,
                                    const FormSelection& selection,
                                    const Appendix8aPageOptions& options, QStringList* warnings) {
  if (Status s = checkRange(selection); !s) return s.error();
  auto page = loadAppendix8aPageContext(db, context);
  if (!page) return page.error();
  // `warnings` may be null. It is replaced, not appended to, and it is filled before the employees
  // are read, so the caller has the warnings even when that query fails.
  if (warnings) *warnings = page->warnings;
  auto employees = selectedEmployees(db, context, selection);
  if (!employees) return employees.error();
  // The pairing must come before the context is moved into the source below, since it looks up the
  // places there.
  std::vector<Appendix8aPage> pages = appendix8aPages(*employees, *page);
  LayoutOptions layout;
  layout.printDate = context.printDate;
  ReportRun run{appendix8aPageReport(),
                appendix8aPageSource(std::move(pages), std::move(*page), options), layout};
  run.pagePerRow = true;
  return run;
}

// Works in two passes: the first collects the numbers of the employees who get a document, the
// second loads and renders them slice by slice, so the rows of the whole company are not held
// together. The range and the font are checked first, before any query or document.
Result<ERunResult> runEAppendix8a(data::Database& db, const session::YearContext& context,
                                  FormSelection selection, Appendix8aPageOptions options,
                                  Progress& progress, qsizetype sliceSize) {
  if (Status s = checkRange(selection); !s) return s.error();
  if (Status s = ensureReportFont(); !s) return s.error();
  options.electronic = true;
  // Each slice is read back as a range from its first to its last number, so the list has to be in
  // employee number order whatever sort the caller chose.
  selection.sort = FormSort::EmpNo;
  // Only employees with benefits in kind get a document, each with all his places; they are
  // found first (their numbers as stored, which bound the slices), then read a slice at a time.
  QSet<QString> placed;
  Status s = db.forEach(QStringLiteral("SELECT DISTINCT EMPCODE FROM IRDX8A WHERE %1 = :YEAR")
                            .arg(data::Dialect::quote("YEAR")),
                        {{QStringLiteral("YEAR"), context.yearText()}}, [&](const data::Row& r) {
                          placed.insert(r.text(u"EMPCODE").trimmed());
                          return true;
                        });
  if (!s) return s.error();
  // Stricter than appendix8aPages: VALUEINKIND must be non-zero, so a residence value alone brings
  // no electronic document. The place test is passed in because the first pass asks a set of
  // numbers for the whole year and the second asks the places loaded for the slice.
  auto hasBenefits = [](const data::Row& e, const auto& hasPlace) {
    return !e.money(u"VALUEINKIND").isZero() && hasPlace(e.text(u"EMP_NO").trimmed());
  };
  QStringList employees;
  {
    // The same forced settings as in selectedEmployees, written out here because the rows are
    // streamed and only the numbers kept. The two must stay alike, or the slices would be read
    // with another selection than the one that formed them.
    selection.types = FormTypes::Current;
    selection.formE = false;
    const FormQuery fq = formQuery(db, context, selection, appendix8aPageColumns());
    s = db.forEach(fq.sql, fq.params, [&](const data::Row& e) {
      if (hasBenefits(e, [&](const QString& emp) { return placed.contains(emp); }))
        employees << e.text(u"EMP_NO");
      return true;
    });
    if (!s) return s.error();
  }
  // The set has done its work and is emptied before the long rendering pass.
  placed.clear();
  const Report report = appendix8aPageReport();
  return storeEDocumentsInSlices(
      db, context, e_form::kAppendix8a, QStringLiteral("Appendix 8A"), employees, sliceSize,
      [&](const QStringList& slice) -> Result<ESlice> {
        auto page = loadPageContext(db, context, slice);
        if (!page) return page.error();
        // The slice needs at least one number, as first() and last() require it. The other
        // conditions of the selection stay in force within the range.
        FormSelection range = selection;
        range.fromEmp = slice.first();
        range.toEmp = slice.last();
        auto rows = selectedEmployees(db, context, range);
        if (!rows) return rows.error();
        ESlice out;
        // The range can return employees who are not in the slice, so the benefit test is
        // repeated. If the slice holds E001, E002 and E005, the query also brings E003, who was
        // left out in the first pass.
        for (const data::Row& e : *rows)
          if (hasBenefits(e, [&](const QString& emp) { return page->places.contains(emp); }))
            out.jobs.push_back({e.text(u"EMP_NO").trimmed(), {e}});
        // The context is moved into the closure because `page` ends with this callback while the
        // rendering happens later; the move must follow the loop above, which still reads the
        // places. `report` and `options` are held by reference and outlive it, being locals of
        // runEAppendix8a. Nothing else local to this callback may be used inside.
        out.render = [&, shared = std::make_shared<const Appendix8aPageContext>(std::move(*page))](
                         const EDocumentJob& job) -> Result<QByteArray> {
          // The job carries one employee whose VALUEINKIND is non-zero, so appendix8aPages returns
          // a page for each of his places and they end up in a single PDF.
          PageSource source(appendix8aPages(job.rows, *shared), shared, options);
          auto doc = layoutReport(report, source);
          if (!doc) return doc.error();
          return pdfBytes(*doc);
        };
        return out;
      },
      progress);
}

}  // namespace ye::reports
