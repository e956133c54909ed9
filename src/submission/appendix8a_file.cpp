/*
 * Writes the Appendix 8A file: a header, then one detail record for each place of residence of the
 * employees who have benefits in kind. writeAppendix8aFile first settles whether a file is needed,
 * gathers the header's data and only then creates the output. It goes through the employees in
 * blocks, reading a block's residence rows at once and passing them one by one to writeResidence.
 * That function fills a Record by field number, and the layouts here decide where each number
 * lands and how it is encoded. The field numbers in the two places must therefore change together.
 */
#include "submission/appendix8a_file.h"

#include "base/dates.h"
#include "submission/itf_common.h"
#include "submission/itf_writer.h"
#include "submission/writer_support.h"

namespace ye::submission {

// Built on the first call and then shared, so the reference stays good for the whole run.
const Layout& appendix8aHeaderLayout() {
  static const Layout layout = employerHeaderLayout("Appendix 8A header", 700);
  return layout;
}

const Layout& appendix8aDetailLayout() {
  // The lambda runs once, on the first call. It adds fields 6 to 44 to the common start of a
  // detail record. Each position is the previous one plus its width, for example 95 + 30 = 125,
  // and the last field ends at 651 + 50 - 1 = 700, the record's length. A changed width moves
  // every position after it.
  static const Layout layout = [] {
    Layout l = detailLayoutStart("Appendix 8A detail", 700);
    const FieldSpec rest[] = {
        {6, 95, 30, Encoding::Text, "Address line 1"},
        {7, 125, 30, Encoding::Text, "Address line 2"},
        {8, 155, 30, Encoding::Text, "Address line 3"},
        {9, 185, 8, Encoding::Date, "Occupation from"},
        {10, 193, 8, Encoding::Date, "Occupation to"},
        {11, 201, 3, Encoding::Digits, "Number of days"},
        {12, 204, 2, Encoding::Digits, "Employees sharing"},
        {13, 206, 9, Encoding::Cents, "Annual value of premises"},
        {14, 215, 1, Encoding::Text, "Furniture indicator"},
        {15, 216, 9, Encoding::Cents, "Value of furniture and fittings"},
        // Blank when there is an annual value: text, not amount.
        {16, 225, 9, Encoding::Text, "Rent paid to landlord"},
        {17, 234, 9, Encoding::Cents, "Taxable value of place of residence"},
        {18, 243, 9, Encoding::Cents, "Total rent paid by employee"},
        {19, 252, 9, Encoding::Cents, "Total taxable value of place of residence"},
        {20, 261, 9, Encoding::Cents, "Utilities, telephone, pager, suitcase, golf bag, camera"},
        {21, 270, 9, Encoding::Cents, "Driver"},
        {22, 279, 9, Encoding::Cents, "Servant, gardener, upkeep"},
        {23, 288, 9, Encoding::Cents, "Taxable value of utilities and housekeeping costs"},
        {24, 297, 9, Encoding::Cents, "Hotel accommodation"},
        {25, 306, 9, Encoding::Cents, "Amount paid by employee"},
        {26, 315, 9, Encoding::Cents, "Taxable value of hotel accommodation"},
        {27, 324, 9, Encoding::Cents, "Cost of home leave passages"},
        {28, 333, 2, Encoding::Digits, "Passages for self"},
        {29, 335, 2, Encoding::Digits, "Passages for spouse"},
        {30, 337, 2, Encoding::Digits, "Passages for children"},
        {31, 339, 1, Encoding::Text, "Qualifying headquarters status"},
        {32, 340, 9, Encoding::Cents, "Interest payment"},
        {33, 349, 9, Encoding::Cents, "Life insurance premiums"},
        {34, 358, 9, Encoding::Cents, "Free or subsidised holidays"},
        {35, 367, 9, Encoding::Cents, "Educational expenses"},
        {36, 376, 9, Encoding::Cents, "Non-monetary awards for long service"},
        {37, 385, 9, Encoding::Cents, "Club entrance fees and subscriptions"},
        {38, 394, 9, Encoding::Cents, "Gains from assets"},
        {39, 403, 9, Encoding::Cents, "Full cost of motor vehicles"},
        {40, 412, 9, Encoding::Cents, "Car benefits"},
        {41, 421, 9, Encoding::Cents, "Other benefits"},
        {42, 430, 9, Encoding::Cents, "Total value of benefits in kind"},
        {43, 439, 212, Encoding::Blank, "Filler"},
        {44, 651, 50, Encoding::Blank, "Filler"}};
    l.fields.insert(l.fields.end(), std::begin(rest), std::end(rest));
    return l;
  }();
  return layout;
}

Money annualValue(Money employersRent, Money days, qint64 sharers, int year) {
  // Keeps a zero or negative number of sharers out of the divisor; the premises then count as
  // having no value.
  if (sharers < 1) return {};
  // The product of two 64-bit amounts may not fit in 64 bits, so it is worked in 128. The
  // __extension__ mark keeps pedantic builds from warning about the non-standard type.
  __extension__ typedef __int128 Wide;
  // rent × days ÷ days of the year ÷ sharers in cents: both amounts carry four decimals, so
  // the product carries eight, of which the cents keep two.
  const Wide numerator = Wide{employersRent.units()} * days.units();
  // The factor 1000000 drops six of the product's eight decimals. A rent of 12000.00 for 183 days
  // between 2 sharers in 2014 gives 120000000 × 1830000 ÷ (365 × 2 × 1000000) = 300821 cents,
  // which is 3008.21; rounding would have given 3008.22.
  const Wide denominator = Wide{isLeapYear(year) ? 366 : 365} * sharers * 1000000;
  const Wide cents = numerator / denominator;  // towards zero
  // Money counts in ten-thousandths, so cents are multiplied by 100: 300821 becomes 30082100
  // units.
  return Money::fromUnits(static_cast<std::int64_t>(cents * 100));
}

// The rows are picked by user alone, without the year or the selection in force. A true result
// therefore does not promise that the run will write a detail.
Result<bool> anyBenefitsInKind(const data::Database& db, const session::YearContext& c) {
  auto benefits = db.selectOne(
      QStringLiteral("SELECT COUNT(*) AS N FROM IR8AR WHERE USERID = :USERID AND VALUEINKIND "
                     "<> 0"),
      {{QStringLiteral("USERID"), c.user}});
  if (!benefits) return benefits.error();
  return *benefits && (*benefits)->integer(u"N") > 0;
}

// VALUEINKIND is selected along with the identity columns so that the run can pass over an
// employee without another query.
const QString kAppendix8aEmployeeColumns = QStringLiteral(
    "EMPLOYEE.EMP_NO, EMPLOYEE.EMP_NAME, EMPLOYEE.NEW_IC, EMPLOYEE.INCOME_TAX_AC_NO, "
    "EMPLOYEE.EMP_PASS_AC_NO, EMPLOYEE.PASSPORT_NO, IR8AR.VALUEINKIND");

// Each amount loses its cents before it is added: 10.90 and 5.60 give 15, not 16. Adding first
// would change the file's figures.
Money dollarsOf(const data::Row& r, std::initializer_list<const char16_t*> columns) {
  Money sum;
  for (const char16_t* c : columns) sum += r.money(c).cutDollar();
  return sum;
}

namespace {

// For counts kept in amount columns, such as days and passages: 183.5 gives 183.
qint64 wholeNumber(Money m) { return m.cutDollar().units() / Money::kUnitsPerDollar; }

// The employee row e gives the identity and the residence row a gives everything else, so an
// employee with two residences gets two records with the same identity.
Status writeResidence(WriterContext& ctx, OutputFile& file, const data::Row& e,
                      const data::Row& a) {
  const QString empNo = e.text(u"EMP_NO");
  const QString who = QStringLiteral("Employee ") + empNo;
  Record r(appendix8aDetailLayout());
  const Identity id = identityOf(e, empNo, ctx.log, false, QString());
  r.set(1, QStringLiteral("1")).set(2, id.type).set(3, id.number).set(4, e.text(u"EMP_NAME"));

  // The postal code belongs to the residence's address text.
  const QStringList lines =
      wrapAddress(a.text(u"ADDR1"), a.text(u"ADDR2"),
                  a.text(u"ADDR3").trimmed() + QLatin1Char(' ') + a.text(u"POSTAL").trimmed());
  // QStringList::value gives an empty string past the end, so a short address leaves the remaining
  // lines blank.
  for (int i = 0; i < 3; ++i) r.set(6 + i, lines.value(i));
  r.set(9, a.date(u"OCCP_FROM")).set(10, a.date(u"OCCP_TO"));
  r.set(11, wholeNumber(a.money(u"NO_OF_DAY")));

  const qint64 sharers = a.integer(u"NO_OF_EMP_SHARE");
  const Money annual =
      annualValue(a.money(u"AV/RENT_EMPLOYER"), a.money(u"NO_OF_DAY"), sharers, ctx.context.year);
  const Money rent = a.money(u"FURNITURE_RENT");
  const Money furniture = a.money(u"FURNITURE_VALUE");
  // The annual value goes before the furniture rent. The amount chosen serves just to decide
  // whether the number of sharers is shown: with neither, field 12 is 0.
  const Money residence = annual > Money() ? annual : rent;
  r.set(12, residence > Money() ? sharers : qint64{0});
  r.set(13, annual);
  r.set(14, a.text(u"FURNITURE_INDICATOR"));
  r.set(15, furniture);
  // Field 16 is a text field, so the amount has to be formatted here; its width and title are
  // taken from the layout to keep the two in step.
  const FieldSpec* rentField = appendix8aDetailLayout().field(16);
  r.set(16, annual > Money()
                ? QString()
                : amountText(cents(rent, rentField->width), ctx.log, who, rentField->title));
  // With an annual value of 3008.21 and furniture of 500.00 the field shows 3508.21. The rent
  // stands in only when neither of them is above zero.
  r.set(17, annual > Money() || furniture > Money() ? annual + furniture : rent);
  // The first amount counts by its size whatever its sign, the second as it is stored: -1200.00
  // and 300.00 give 1500.00.
  r.set(18, a.money(u"AV/RENT_EMPLOYEE").abs() + a.money(u"AVRENT_EMPLOYEE1"));
  const Money residenceValue = a.money(u"RESIDENCE_VALUE");
  r.set(19, residenceValue);

  const Money utilities =
      dollarsOf(a, {u"PUBLICUTILITIES", u"SUITCASE", u"TEL", u"PAGER", u"GOLFBAG", u"CAMERA"});
  const Money driver = dollarsOf(a, {u"DRIVER"});
  const Money upkeep = dollarsOf(a, {u"UPKEEP", u"SERVANT"});
  // Field 23 adds the three sums after their cents are cut, so it agrees with fields 20 to 22 as
  // printed.
  r.set(20, utilities).set(21, driver).set(22, upkeep).set(23, utilities + driver + upkeep);

  // What the employee paid is taken off; the result is negative when he paid more than the
  // accommodation cost.
  const Money hotel = a.money(u"HOTEL_ACCOMMODATION") - a.money(u"HOTEL_AMT");
  const Money home = a.money(u"COST_OF_HOME");
  r.set(24, a.money(u"HOTEL_ACCOMMODATION")).set(25, a.money(u"HOTEL_AMT")).set(26, hotel);
  r.set(27, home);
  r.set(28, wholeNumber(a.money(u"HOME_PASSAGE_SELF")))
      .set(29, wholeNumber(a.money(u"HOME_PASSAGE_WIFE")))
      .set(30, wholeNumber(a.money(u"HOME_PASSAGE_CHILD")));
  const QString qhq = a.text(u"QHQ_STATUS").trimmed();
  // Only Y and N get through; other text leaves the field blank.
  r.set(31, qhq == QLatin1String("Y") || qhq == QLatin1String("N") ? qhq : QString());

  struct Pair {
    int field;
    const char16_t *computed, *entered;
  };
  // The columns are looked up by these exact names in a row read with SELECT *, odd spellings
  // included. Changing a spelling here alone would lose the column.
  const Pair others[] = {{32, u"INTEREST_PAYMENT", u"INTEREST_PAYMENT1"},
                         {33, u"LIFE_INSURANCE", u"LIFE_INSURANCE1"},
                         {34, u"FREE_HOLIDAY", u"FREE_HOLIDAY1"},
                         {35, u"EDUCATIOANL_EXPENSE", u"EDUCATIOANL_EXPENSE1"},
                         {36, u"NON_MONETORY_AWARD", u"NON_MONETORY_AWARD1"},
                         {37, u"CLUD_FEE", u"CLUD_FEE1"},
                         {38, u"ASSET_GAIN", u"ASSET_GAIN1"},
                         {39, u"VEHICLE_COST", u"VEHICLE_COST1"},
                         {40, u"CAR_BENEFIT", u"CAR_BENEFIT1"},
                         {41, u"OTHER_BENEFIT", u"OTHER_BENEFIT1"}};
  // The total adds the values as their fields show them, in cents.
  Money total =
      residenceValue.roundTo(2) + utilities + driver + upkeep + hotel.roundTo(2) + home.roundTo(2);
  // The loop sets each field and adds the same value to the total, so a benefit added to the table
  // enters field 42 as well.
  for (const Pair& p : others) {
    const Money value = dollarsOf(a, {p.computed, p.entered});
    r.set(p.field, value);
    total += value;
  }
  // The residence enters the total as the stored RESIDENCE_VALUE shown in field 19; fields 17 and
  // 18 are not added again.
  r.set(42, total);
  return writeRecord(file, r, ctx.log, who);
}

}  // namespace

Result<FileCount> writeAppendix8aFile(WriterContext& ctx, OutputFiles& files,
                                      const QString& target) {
  const session::YearContext& c = ctx.context;
  // Without a benefit in kind anywhere there is no file (and the run removes an old one).
  auto benefits = anyBenefitsInKind(ctx.db, c);
  if (!benefits) return benefits.error();
  if (!*benefits) return FileCount{};

  auto employees = employeesWithinLimit(ctx);
  if (!employees) return employees.error();
  auto source = headerSource(ctx.db, c);
  if (!source) return source.error();
  // The output is created after the reads above, so a failure in one of them returns before a file
  // is begun.
  auto file = files.create(target);
  if (!file) return file.error();

  Record h(appendix8aHeaderLayout());
  // A batch option other than O is written as A.
  setEmployerHeader(
      h, *source, ctx,
      ctx.options.batch == QLatin1String("O") ? QStringLiteral("O") : QStringLiteral("A"),
      QStringLiteral("A8A"));
  if (Status s = writeRecord(**file, h, ctx.log, QStringLiteral("Appendix 8A header")); !s)
    return s.error();

  FileCount count;
  ctx.progress.show(static_cast<int>(*employees), appendix8a_messages::kProgress);
  SelectionBlocks blocks(ctx, kAppendix8aEmployeeColumns, QStringLiteral("C"));
  // Shared by the two callbacks below: the first replaces it for each block, the second looks up
  // the employees of that block in it.
  RowsByEmployee places;
  Status s = forEachEmployee(
      ctx, blocks, appendix8a_messages::kProgress,
      [&](const EmployeeBlock& block) -> Status {
        // Every place of residence of the year, whatever its record ID, the first place first.
        auto read =
            rowsOfBlock(ctx.db, QStringLiteral("SELECT * FROM IRDX8A WHERE YEAR = :YEAR"),
                        QStringLiteral("EMPCODE"), {{QStringLiteral("YEAR"), c.yearText()}}, block,
                        QStringLiteral("ORDER BY EMPCODE, COALESCE(REC_COUNT_ID, 1), REC_ID"));
        if (!read) return read.error();
        places = std::move(*read);
        return {};
      },
      [&](const data::Row& e) -> Result<qint64> {
        // An employee without benefits in kind gets no record even when he has residence rows.
        if (e.money(u"VALUEINKIND").isZero()) return 0;
        qint64 written = 0;
        for (const data::Row& a : rowsOf(places, e.text(u"EMP_NO"))) {
          if (Status s = writeResidence(ctx, **file, e, a); !s) return s.error();
          ++written;
        }
        return written;
      },
      count);
  if (!s) return s.error();
  // A cancelled run returns here, before the file can be dropped or the closing message shown.
  if (count.cancelled) return count;
  // A header without details is not worth a file, so the target is given up.
  if (count.details == 0) files.drop(target);
  ctx.progress.message(appendix8a_messages::kDone);
  return count;
}

}  // namespace ye::submission
