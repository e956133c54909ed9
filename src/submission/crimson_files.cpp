/*
 * Writes the IR8S file and the Appendix 8A files as lines of tagged segments. Static layout tables
 * describe each kind of line once; the writers fill Segment objects from them, and the segment
 * lists for reading back are copied from the same tables. For each file the header source is read
 * first, then the file is created, the header written and the employees passed to a writer object
 * that holds the running sequence number, with the closing line at the end. A failed write is
 * returned at once up the chain, and a cancelled pass returns before the closing line.
 */
#include "submission/crimson_files.h"

#include "submission/appendix8a_file.h"
#include "submission/crimson_common.h"
#include "submission/ir8s_figures.h"
#include "submission/ir8s_file.h"
#include "submission/writer_support.h"

#include <QFileInfo>

#include <array>

namespace ye::submission {

namespace {

// Literals and fillers belong to the layout: the writers below call add() only for the other
// elements, in layout order. Moving one of those elements therefore means changing the add() calls
// too.
ElementLayout lit(const char* text) { return {"qualifier", Element::Literal, 0, 0, text}; }
ElementLayout blanks(int width) { return {"filler", Element::Blank, width}; }
ElementLayout left(const char* title, int width) { return {title, Element::Left, width}; }
// The ID type that an employee without an identity leaves out altogether.
ElementLayout idType() { return {"ID type", Element::Left, 3, 0, nullptr, true}; }

// The header group of the IR8S and Appendix 8A files up to the employer's lines.
struct HeaderLayouts {
  SegmentLayout unb{"H1", "UNB", {left("form", 6)}};
  SegmentLayout unh{"H2", "UNH", {left("message type", 6), lit("011")}};
  SegmentLayout bgm{"H3", "BGM", {lit("938")}};
  SegmentLayout start{"H4", "RFF", {lit("AWJ0")}};
  SegmentLayout companyType{"H5", "RFF", {lit("AWK"), {"company type", Element::Raw}}};
  // "0" stands for a payer ID type that was not chosen.
  SegmentLayout payerType{"H6", "RFF", {lit("AWM"), {"payer ID type", Element::Raw, 1}}};
  SegmentLayout batch{"H7", "RFF", {lit("AWZ"), left("batch indicator", 2)}};
  SegmentLayout year{
      "H8", "DTM", {lit("441"), {"basis year", Element::Raw, 4}, blanks(4), lit("602")}};
  SegmentLayout date{"H9", "DTM", {lit("416"), {"batch date", Element::Date, 8}, lit("102")}};

  // In file order, which is also the order of the segments in writeHeader; the two have to change
  // together. The pointers lead into this object and hold only as long as it lives.
  std::vector<const SegmentLayout*> all() const {
    return {&unb, &unh, &bgm, &start, &companyType, &payerType, &batch, &year, &date};
  }
};

const HeaderLayouts& headerLayouts() {
  static const HeaderLayouts layouts;
  return layouts;
}

QString batchLetter(const WriterContext& ctx) {
  // Only "O" passes through; any other batch option, an empty one included, is written as "A".
  return ctx.options.batch == QLatin1String("O") ? QStringLiteral("O") : QStringLiteral("A");
}

// The header group: the form and message type of the file, the parameters, the employer.
Status writeHeader(OutputFile& file, WriterContext& ctx, const HeaderSource& source,
                   const char* form, const char* message, bool checkCompany) {
  // The files written here share this header and differ only in form, message type and company
  // check. IR8S asks for the check and Appendix 8A does not, so of these files only IR8S reports a
  // missing company.
  const HeaderLayouts& h = headerLayouts();
  ErrorLog& log = ctx.log;
  const QString who = QStringLiteral("%1 header").arg(QString::fromLatin1(form));
  const QString payerType =
      source.payerIdType.trimmed().isEmpty() ? QStringLiteral("0") : source.payerIdType;
  const Segment lines[] = {Segment(h.unb).add(QString::fromLatin1(form)),
                           Segment(h.unh).add(QString::fromLatin1(message)),
                           Segment(h.bgm),
                           Segment(h.start),
                           Segment(h.companyType).add(source.companyType),
                           Segment(h.payerType).add(payerType),
                           Segment(h.batch).add(batchLetter(ctx)),
                           Segment(h.year).add(ctx.context.yearText()),
                           Segment(h.date).add(ctx.today)};
  for (const Segment& line : lines)
    if (Status s = writeSegment(file, line, log, who); !s) return s;
  return writeEmployerLines(file, ctx, source, checkCompany);
}

// ---- IR8S ----

struct Ir8sLayouts {
  // The label of a repeated block is the number of its first line in the record. Eight lines open
  // the record, so the months begin at D9; 12 months of 1 + 6 lines make 84 lines, D9 to D92, and
  // the total line is D93.
  SegmentLayout lin{"D1", "LIN", {left("sequence number", 4)}};
  SegmentLayout start{"D2", "RFF", {lit("AWJ1  ")}};
  // The qualified name reaches the function; inside the struct a plain idType would be the member
  // itself.
  SegmentLayout idType{"D3", "RFF", {lit("AWM"), submission::idType()}};
  SegmentLayout overseas{"D4", "RFF", {lit("AYA"), left("obligatory overseas contribution", 3)}};
  SegmentLayout capped{"D5", "RFF", {lit("AYB"), left("contributions capped", 3)}};
  SegmentLayout resident{"D6", "RFF", {lit("AYD"), left("permanent resident approved", 3)}};
  SegmentLayout fullRates{"D7", "RFF", {lit("AYE"), left("full rates", 3)}};
  SegmentLayout employee{
      "D8", "NAD", {lit("PE "), left("identity number", 12), blanks(204), left("name", 80)}};
  SegmentLayout month{"D9", "LIN", {left("month", 3)}};
  // Filled in the constructor, as the six entries differ only in qualifier and title. Index c
  // means the same column here, in totals and in the months that ir8sMonths returns.
  std::array<SegmentLayout, 6> monthValues;
  SegmentLayout total{"D93", "LIN", {lit("TTL")}};
  std::array<SegmentLayout, 6> totals;
  SegmentLayout overseasFrom{
      "D100", "DTM", {lit("500"), {"overseas posting from", Element::Date, 8}, lit("102")}};
  SegmentLayout overseasTo{
      "D101", "DTM", {lit("501"), {"overseas posting to", Element::Date, 8}, lit("102")}};
  SegmentLayout inLieu{"D102", "MOA", {lit("408"), {"payment in lieu", Element::Whole, 7}}};
  SegmentLayout voluntary{
      "D103", "MOA", {lit("409"), {"voluntary contribution", Element::Whole, 7}}};
  // This line takes no value. It opens the refund part, whose ten lines of amounts and dates, D105
  // to D114, are written three times over.
  SegmentLayout refunds{"D104", "RFF", {lit("AWJ3")}};
  // A refund without any amount writes zeros in their place.
  std::array<SegmentLayout, 5> refundAmounts;
  std::array<SegmentLayout, 5> refundDates;

  Ir8sLayouts() {
    // Not an unbroken run: "404" follows "402", so the qualifier of index 3, additional wages,
    // cannot be worked out by adding the index to 400.
    static const char* const qualifiers[6] = {"400", "401", "402", "404", "405", "406"};
    static const char* const titles[6] = {"ordinary wages",
                                          "employer's contribution on ordinary wages",
                                          "employee's contribution on ordinary wages",
                                          "additional wages",
                                          "employer's contribution on additional wages",
                                          "employee's contribution on additional wages"};
    for (int c = 0; c < 6; ++c) {
      monthValues[c] = {"D9", "MOA", {lit(qualifiers[c]), {titles[c], Element::Whole, 7}}};
      totals[c] = {"D94", "MOA", {lit(qualifiers[c]), {titles[c], Element::Whole, 7}}};
    }
    // Amounts and dates are matched by index with kAmounts and kDates in CrimsonIr8s::employee:
    // entry 1 here, "411", takes ER_REFUND there. A new order in one list needs the same in the
    // other.
    static const char* const amountQualifiers[5] = {"410", "411", "412", "413", "414"};
    static const char* const amountTitles[5] = {"additional wages", "employer's refund",
                                                "employer's interest", "employee's refund",
                                                "employee's interest"};
    static const char* const dateQualifiers[5] = {"502", "503", "504", "505", "506"};
    static const char* const dateTitles[5] = {"wages from", "wages to", "wages paid on",
                                              "employer refunded on", "employee refunded on"};
    for (int i = 0; i < 5; ++i) {
      refundAmounts[i] = {"D105",
                          "MOA",
                          {lit(amountQualifiers[i]),
                           {amountTitles[i], Element::Whole, 7, 0, nullptr, false, "0000000"}}};
      refundDates[i] = {
          "D110", "DTM", {lit(dateQualifiers[i]), {dateTitles[i], Element::Date, 8}, lit("102")}};
    }
  }
};

const Ir8sLayouts& ir8sLayouts() {
  static const Ir8sLayouts layouts;
  return layouts;
}

constexpr const char* kMonths[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                     "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

QString yes(bool y) { return y ? QStringLiteral("Y") : QStringLiteral("N"); }

// Writes the IR8S records of one file. One object has to serve the whole file, as it carries the
// sequence number from one employee to the next.
class CrimsonIr8s {
 public:
  CrimsonIr8s(WriterContext& ctx, OutputFile& file) : m_ctx(ctx), m_file(file) {}
  Result<bool> employee(const data::Row& e, const Ir8sInputs& in);

 private:
  // The log is given m_who with each line, so employee() sets it before the first call.
  Status put(const Segment& s) { return writeSegment(m_file, s, m_ctx.log, m_who); }

  WriterContext& m_ctx;
  OutputFile& m_file;
  QString m_who;
  qint64 m_sequence = 0;
};

// Writes one record from the head to the third refund group. False means that needsIr8s turned the
// employee down: nothing is written and no sequence number is used up. An error may leave the
// record part written, so it is passed up and not skipped.
Result<bool> CrimsonIr8s::employee(const data::Row& e, const Ir8sInputs& in) {
  if (!needsIr8s(e, in)) return false;
  const Ir8sLayouts& sp = ir8sLayouts();
  const QString empNo = e.text(u"EMP_NO");
  m_who = QStringLiteral("Employee ") + empNo;
  // May be null. The two helpers below then give an empty text and an empty value, so put() is
  // still called for the same lines.
  const data::Row* appendix = in.appendixOf(empNo);
  auto fromAppendix = [&](const char16_t* column) {
    return appendix ? appendix->text(column).trimmed() : QString();
  };
  auto dateOf = [&](const char16_t* column) -> ElementValue {
    const QDate d = appendix ? appendix->date(column) : QDate();
    return d.isValid() ? ElementValue(d) : ElementValue();
  };

  // False leaves NEW_IC untrimmed when the number is chosen, while the type still follows the
  // trimmed text.
  const CrimsonIdentity id = crimsonLineIdentity(e, empNo, m_ctx.log, false);
  const QString overseas = fromAppendix(u"OVERSEA_CONTRIBUTE");
  const QDate pr = e.date(u"PR_APPROVE_DATE");
  // No approval date leaves the element empty, a date up to the end of the basis year gives Y and
  // a later one N. For 2023, 31 December 2023 is Y and 1 January 2024 is N.
  const QString prFlag = pr.isValid() ? yes(pr <= QDate(m_ctx.context.year, 12, 31)) : QString();

  // The sequence number goes up once, in the first entry. OVERSEA_CONTRIBUTE has three results, T
  // as Y, F as N and anything else blank, but IS_CAPPING has two: without an appendix row it is N.
  const Segment head[] = {
      Segment(sp.lin).add(QString::number(++m_sequence)),
      Segment(sp.start),
      Segment(sp.idType).add(id.type.isEmpty() ? ElementValue() : ElementValue(id.type)),
      Segment(sp.overseas)
          .add(overseas == QLatin1String("T")   ? QStringLiteral("Y")
               : overseas == QLatin1String("F") ? QStringLiteral("N")
                                                : QString()),
      Segment(sp.capped).add(yes(fromAppendix(u"IS_CAPPING") == QLatin1String("T"))),
      Segment(sp.resident).add(prFlag),
      Segment(sp.fullRates).add(fullRatesFlag(e, appendix)),
      Segment(sp.employee).add(id.number).add(e.text(u"EMP_NAME"))};
  for (const Segment& s : head)
    if (Status st = put(s); !st) return st.error();

  const Ir8sMonths months = ir8sMonths(empNo, in, m_ctx.context);
  // Summed from the very amounts handed to the month lines, before the Whole element formats them.
  std::array<Money, 6> totals{};
  // All twelve months are written, paid or not, so the total line stands at the same place in each
  // record.
  for (int m = 0; m < 12; ++m) {
    if (Status st = put(Segment(sp.month).add(QString::fromLatin1(kMonths[m]))); !st)
      return st.error();
    for (int c = 0; c < 6; ++c) {
      totals[c] += months[m][c];
      if (Status st = put(Segment(sp.monthValues[c]).add(months[m][c])); !st) return st.error();
    }
  }
  if (Status st = put(Segment(sp.total)); !st) return st.error();
  for (int c = 0; c < 6; ++c)
    if (Status st = put(Segment(sp.totals[c]).add(totals[c])); !st) return st.error();

  const Money inLieu = e.money(u"PAYMENT_IN_LIEU");
  const bool lieu = !inLieu.isZero() || !e.money(u"VARIANCE").isZero();
  // The last entry opens the refund part and is written even for an employee without refunds,
  // because the three groups below are written too.
  const Segment middle[] = {Segment(sp.overseasFrom).add(dateOf(u"OVERSEA_FROM")),
                            Segment(sp.overseasTo).add(dateOf(u"OVERSEA_TO")),
                            Segment(sp.inLieu).add(lieu ? inLieu : Money()),
                            Segment(sp.voluntary).add(e.money(u"VOLEMPEE")), Segment(sp.refunds)};
  for (const Segment& s : middle)
    if (Status st = put(s); !st) return st.error();

  // The record has room for three refunds. A longer list is logged, and the loop below takes its
  // first three rows.
  const data::Rows& refunds = rowsOf(in.refunds, empNo);
  if (refunds.size() > 3) m_ctx.log.log(ir8s_messages::tooManyRefunds(empNo));
  static constexpr const char16_t* kAmounts[5] = {u"ADD_WAGES", u"ER_REFUND", u"ER_INT",
                                                  u"EE_REFUND", u"EE_INT"};
  static constexpr const char16_t* kDates[5] = {u"ADD_FROM_DATE", u"ADD_TO_DATE", u"ADD_PAY_DATE",
                                                u"REFUND_ER_DATE", u"REFUND_EE_DATE"};
  // With a single refund row, the second and third group have no row and write empty values, which
  // keeps the number of lines the same for each employee.
  for (int g = 0; g < 3; ++g) {
    const data::Row* r = g < static_cast<int>(refunds.size()) ? &refunds[g] : nullptr;
    // One amount other than zero turns the whole group on: with 120 in ER_REFUND alone, all five
    // amounts go through refundDollars, the four zeros too. With none, the layout's zeros are
    // used. The flag can be true only when r is set, so r needs no test of its own below.
    bool any = false;
    for (const char16_t* column : kAmounts)
      if (r && !r->money(column).isZero()) any = true;
    for (int i = 0; i < 5; ++i) {
      Segment line(sp.refundAmounts[i]);
      if (any)
        line.add(refundDollars(r->money(kAmounts[i])));
      else
        line.add({});
      if (Status st = put(line); !st) return st.error();
    }
    for (int i = 0; i < 5; ++i) {
      // Dates do not depend on the amounts: a refund row whose amounts are all zero still gives
      // its valid dates.
      const QDate d = r ? r->date(kDates[i]) : QDate();
      if (Status st =
              put(Segment(sp.refundDates[i]).add(d.isValid() ? ElementValue(d) : ElementValue()));
          !st)
        return st.error();
    }
  }
  return true;
}

// ---- Appendix 8A ----

struct Appendix8aLayouts {
  // Labels count the lines of a record here too: six lines open it, the 25 amounts run from D7 to
  // D31, the quantities from D32 to D36, and two dates close it.
  SegmentLayout lin{"D1", "LIN", {left("sequence number", 4)}};
  SegmentLayout start{"D2", "RFF", {lit("AWJ1  ")}};
  SegmentLayout idType{"D3", "RFF", {lit("AWM"), submission::idType()}};
  SegmentLayout headquarters{
      "D4", "RFF", {lit("AYA"), {"qualifying headquarters status", Element::Raw, 1}, blanks(2)}};
  SegmentLayout furniture{
      "D5", "RFF", {lit("AWF"), {"furniture indicator", Element::Raw, 1}, blanks(2)}};
  // Takes five values: the identity number, three address lines and the name. The address elements
  // are 30 wide and wrapCommaText breaks at 29 by default, so a wrapped line fits.
  SegmentLayout residence{
      "D6",
      "NAD",
      {lit("PE "), left("identity number", 12), blanks(29), left("address line 1", 30), blanks(5),
       left("address line 2", 30), blanks(5), left("address line 3", 30), blanks(75),
       left("name", 35), blanks(35), blanks(10)}};
  // Entry i has the qualifier 500 + i and takes values[i] in CrimsonAppendix8a::place: entry 12,
  // "512", is the net hotel amount. Titles, qualifiers and values have to keep one order.
  std::array<SegmentLayout, 25> amounts;
  std::array<SegmentLayout, 5> quantities;
  SegmentLayout from{"D37", "DTM", {lit("600"), {"occupation from", Element::Date, 8}, lit("102")}};
  SegmentLayout to{"D38", "DTM", {lit("601"), {"occupation to", Element::Date, 8}, lit("102")}};

  Appendix8aLayouts() {
    static const char* const titles[25] = {"annual value of premises",
                                           "value of furniture and fittings",
                                           "rent paid to landlord",
                                           "taxable value of place of residence",
                                           "total rent paid by employee",
                                           "total taxable value of place of residence",
                                           "utilities, telephone, pager, suitcase, golf bag",
                                           "driver",
                                           "servant, gardener, upkeep",
                                           "taxable value of utilities and housekeeping",
                                           "hotel accommodation",
                                           "amount paid by employee for hotel",
                                           "taxable value of hotel accommodation",
                                           "cost of home leave passages",
                                           "interest payment",
                                           "life insurance premiums",
                                           "free or subsidised holidays",
                                           "educational expenses",
                                           "non-monetary awards for long service",
                                           "club entrance fees and subscriptions",
                                           "gains from assets",
                                           "full cost of motor vehicles",
                                           "car benefits",
                                           "other benefits",
                                           "total value of benefits in kind"};
    static const char* const qualifiers[25] = {
        "500", "501", "502", "503", "504", "505", "506", "507", "508", "509", "510", "511", "512",
        "513", "514", "515", "516", "517", "518", "519", "520", "521", "522", "523", "524"};
    for (int i = 0; i < 25; ++i)
      // An amount the rules leave out is written "0".
      amounts[i] = {
          "D7",
          "MOA",
          {lit(qualifiers[i]), {titles[i], Element::Cents11, 11, 0, nullptr, false, "0"}}};
    quantities[0] = {"D32", "QTY", {lit("300"), {"number of days", Element::Whole, 3}}};
    quantities[1] = {"D33", "QTY", {lit("301"), {"passages for self", Element::Whole, 3}}};
    quantities[2] = {"D34", "QTY", {lit("302"), {"passages for spouse", Element::Whole, 3}}};
    quantities[3] = {"D35", "QTY", {lit("303"), {"passages for children", Element::Whole, 3}}};
    // Laid out as Right and given its number as text, unlike the four quantities above, which
    // receive Money.
    quantities[4] = {"D36", "QTY", {lit("329"), {"employees sharing", Element::Right, 3}}};
  }
};

const Appendix8aLayouts& appendix8aLayouts() {
  static const Appendix8aLayouts layouts;
  return layouts;
}

// One place of residence, or none for an employee with benefits but no place entered.
class CrimsonAppendix8a {
 public:
  // Each file gets its own object, so the numbering starts at 1 again in the additional file. It
  // counts places, not employees: an employee with two places in a file takes two numbers.
  CrimsonAppendix8a(WriterContext& ctx, OutputFile& file) : m_ctx(ctx), m_file(file) {}
  Status place(const data::Row& e, const data::Row* a);

 private:
  Status put(const Segment& s) { return writeSegment(m_file, s, m_ctx.log, m_who); }

  WriterContext& m_ctx;
  OutputFile& m_file;
  QString m_who;
  qint64 m_sequence = 0;
};

// Writes the full record of one place. With a null row the record still carries a sequence number,
// the identity and the name, while the lambdas below supply zero and empty text for the rest.
Status CrimsonAppendix8a::place(const data::Row& e, const data::Row* a) {
  const Appendix8aLayouts& sp = appendix8aLayouts();
  const QString empNo = e.text(u"EMP_NO");
  m_who = QStringLiteral("Employee ") + empNo;
  auto money = [&](const char16_t* column) { return a ? a->money(column) : Money(); };
  auto text = [&](const char16_t* column) { return a ? a->text(column) : QString(); };
  auto sum = [&](const char16_t* x, const char16_t* y) { return money(x) + money(y); };

  // Worked out again for each place, so an employee without an identity is reported for each place
  // written.
  const CrimsonIdentity id = crimsonLineIdentity(e, empNo, m_ctx.log, false);
  const Money residenceValue = money(u"RESIDENCE_VALUE");
  QStringList address;
  // The address needs both a residence value and a first line; ADDR2 or ADDR3 alone is not enough.
  // Otherwise the list stays empty, and value() below gives an empty string for each missing line.
  if (!residenceValue.isZero() && !text(u"ADDR1").trimmed().isEmpty()) {
    const QString joined =
        (text(u"ADDR1") + QLatin1Char(',') + text(u"ADDR2") + QLatin1Char(',') + text(u"ADDR3"))
            .trimmed();
    // Blank parts keep their commas: "5 Elm Road" with only the postal code 123456 besides becomes
    // "5 Elm Road,,,123456", 19 characters and so a single line.
    address = wrapCommaText(joined + QLatin1Char(',') + text(u"POSTAL").trimmed());
  }
  const Segment head[] = {
      Segment(sp.lin).add(QString::number(++m_sequence)),
      Segment(sp.start),
      Segment(sp.idType).add(id.type.isEmpty() ? ElementValue() : ElementValue(id.type)),
      Segment(sp.headquarters).add(text(u"QHQ_STATUS")),
      Segment(sp.furniture).add(text(u"FURNITURE_INDICATOR")),
      Segment(sp.residence)
          .add(id.number)
          .add(address.value(0))
          .add(address.value(1))
          .add(address.value(2))
          .add(e.text(u"EMP_NAME"))};
  for (const Segment& s : head)
    if (Status st = put(s); !st) return st;

  // Based on the employer's rent, the days and the number sharing, for the basis year. Without a
  // place it stays zero, and a zero here sends the rent to the third amount line below.
  const Money annual = a ? annualValue(a->money(u"AV/RENT_EMPLOYER"), a->money(u"NO_OF_DAY"),
                                       a->integer(u"NO_OF_EMP_SHARE"), m_ctx.context.year)
                         : Money();
  const Money furniture = money(u"FURNITURE_VALUE");
  const Money rent = money(u"FURNITURE_RENT");
  const Money utilities =
      a ? dollarsOf(*a, {u"PUBLICUTILITIES", u"SUITCASE", u"TEL", u"PAGER", u"GOLFBAG", u"CAMERA"})
        : Money();
  const Money driver = money(u"DRIVER");
  const Money upkeep = a ? dollarsOf(*a, {u"UPKEEP", u"SERVANT"}) : Money();
  // Net of HOTEL_AMT: 2000 less 500 gives 1500. A result below zero is written as "0" on its own
  // line but enters the total as it is.
  const Money hotel = money(u"HOTEL_ACCOMMODATION") - money(u"HOTEL_AMT");
  // Ten benefits, each the sum of two columns, in the order of qualifiers 514 to 523. The names
  // must match the columns of the row read from IRDX8A, so their spelling cannot be changed here
  // alone.
  const std::array<Money, 10> others = {sum(u"INTEREST_PAYMENT", u"INTEREST_PAYMENT1"),
                                        sum(u"LIFE_INSURANCE", u"LIFE_INSURANCE1"),
                                        sum(u"FREE_HOLIDAY", u"FREE_HOLIDAY1"),
                                        sum(u"EDUCATIOANL_EXPENSE", u"EDUCATIOANL_EXPENSE1"),
                                        sum(u"NON_MONETORY_AWARD", u"NON_MONETORY_AWARD1"),
                                        sum(u"CLUD_FEE", u"CLUD_FEE1"),
                                        sum(u"ASSET_GAIN", u"ASSET_GAIN1"),
                                        sum(u"VEHICLE_COST", u"VEHICLE_COST1"),
                                        sum(u"CAR_BENEFIT", u"CAR_BENEFIT1"),
                                        sum(u"OTHER_BENEFIT", u"OTHER_BENEFIT1")};
  // The place counts through residenceValue; annual value, furniture and rent are not added. A
  // residence value of 10000, a net hotel amount of 1500 and interest of 300, with nothing else,
  // make 11800.
  Money total = residenceValue + utilities + driver + upkeep + hotel + money(u"COST_OF_HOME");
  for (const Money& m : others) total += m;

  // An amount above zero is written in cents, anything else as "0"; the lines that say
  // otherwise give their value whatever it is.
  auto positive = [](Money m) { return m > Money() ? ElementValue(m) : ElementValue(); };
  // The first four lines hang together. Annual value 12000, furniture 3000 and rent 500 give
  // 12000, 3000, "0" and 15000; with annual value and furniture both zero, the rent of 500 goes on
  // the third and the fourth line. The list fills entries 0 to 13 and the rest follow below.
  std::array<ElementValue, 25> values = {
      annual.isZero() ? ElementValue() : ElementValue(annual),
      positive(furniture),
      annual.isZero() ? ElementValue(rent) : ElementValue(),
      annual + furniture > Money() ? ElementValue(annual + furniture) : ElementValue(rent),
      positive(money(u"AV/RENT_EMPLOYEE").abs() + money(u"AVRENT_EMPLOYEE1")),
      positive(residenceValue),
      positive(utilities),
      positive(driver),
      positive(upkeep),
      positive(utilities + driver + upkeep),
      positive(money(u"HOTEL_ACCOMMODATION")),
      positive(money(u"HOTEL_AMT")),
      positive(hotel),
      positive(money(u"COST_OF_HOME"))};
  // others[0], the interest, lands in entry 14 and so under "514"; others[9] lands in entry 23,
  // which leaves 24 for the total.
  for (int i = 0; i < 10; ++i) values[14 + i] = positive(others[i]);
  values[24] = positive(total);
  for (int i = 0; i < 25; ++i)
    if (Status st = put(Segment(sp.amounts[i]).add(values[i])); !st) return st;

  const QDate from = a ? a->date(u"OCCP_FROM") : QDate();
  const QDate to = a ? a->date(u"OCCP_TO") : QDate();
  // The dates need a residence value: for a place whose value is zero they are left empty, though
  // its number of days is still handed over.
  auto occupied = [&](const QDate& d) {
    return d.isValid() && !residenceValue.isZero() ? ElementValue(d) : ElementValue();
  };
  const Segment tail[] = {
      Segment(sp.quantities[0]).add(money(u"NO_OF_DAY")),
      Segment(sp.quantities[1]).add(money(u"HOME_PASSAGE_SELF")),
      Segment(sp.quantities[2]).add(money(u"HOME_PASSAGE_WIFE")),
      Segment(sp.quantities[3]).add(money(u"HOME_PASSAGE_CHILD")),
      Segment(sp.quantities[4]).add(QString::number(a ? a->integer(u"NO_OF_EMP_SHARE") : 0)),
      Segment(sp.from).add(occupied(from)),
      Segment(sp.to).add(occupied(to))};
  for (const Segment& s : tail)
    if (Status st = put(s); !st) return st;
  return {};
}

// Whether the year holds places of residence with the record ID.
Result<bool> anyPlaces(const WriterContext& ctx, const QString& recId) {
  // The count covers the whole year and is not narrowed to the employees chosen for the run.
  auto row = ctx.db.selectOne(
      QStringLiteral("SELECT COUNT(*) AS N FROM IRDX8A WHERE YEAR = :YEAR AND REC_ID = :REC_ID"),
      {{QStringLiteral("YEAR"), ctx.context.yearText()}, {QStringLiteral("REC_ID"), recId}});
  if (!row) return row.error();
  return *row && (*row)->integer(u"N") > 0;
}

// One Appendix 8A file from the places of the record ID. An employee with benefits but no
// place of his own is written once with nothing entered, in the main file only.
Result<FileCount> writeAppendix8aFile(WriterContext& ctx, OutputFiles& files, const QString& target,
                                      const QString& recId, const HeaderSource& source,
                                      int employees) {
  auto file = files.create(target);
  if (!file) return file.error();
  if (Status s = writeHeader(**file, ctx, source, "IRA8A", "IRVBIK", false); !s) return s.error();

  FileCount count;
  ctx.progress.show(employees, appendix8a_messages::kProgress);
  CrimsonAppendix8a writer(ctx, **file);
  SelectionBlocks blocks(ctx, kAppendix8aEmployeeColumns, QStringLiteral("C"));
  // Shared by the two callbacks: the first replaces it with the rows of its block, the second
  // looks up each employee in it. The second therefore depends on the first having run for the
  // same block.
  RowsByEmployee places;
  const bool additional = recId != QLatin1String("O");
  Status s = forEachEmployee(
      ctx, blocks, appendix8a_messages::kProgress,
      [&](const EmployeeBlock& block) -> Status {
        // Reads the places of a whole block at once. The sort order becomes the order of an
        // employee's records; a row without REC_COUNT_ID sorts as number 1.
        auto read = rowsOfBlock(
            ctx.db, QStringLiteral("SELECT * FROM IRDX8A WHERE YEAR = :YEAR AND REC_ID = :REC_ID"),
            QStringLiteral("EMPCODE"),
            {{QStringLiteral("YEAR"), ctx.context.yearText()}, {QStringLiteral("REC_ID"), recId}},
            block, QStringLiteral("ORDER BY EMPCODE, COALESCE(REC_COUNT_ID, 1)"));
        if (!read) return read.error();
        places = std::move(*read);
        return {};
      },
      [&](const data::Row& e) -> Result<qint64> {
        // This test comes before the places: with VALUEINKIND at zero the employee is left out
        // even if places are stored.
        if (e.money(u"VALUEINKIND").isZero()) return 0;
        const data::Rows& own = rowsOf(places, e.text(u"EMP_NO"));
        if (own.empty()) {
          // Writing the empty record here as well could put the same employee without a place into
          // both files.
          if (additional) return 0;
          if (Status st = writer.place(e, nullptr); !st) return st.error();
          return 1;
        }
        for (const data::Row& a : own)
          if (Status st = writer.place(e, &a); !st) return st.error();
        // Counts records, not employees: three places answer 3.
        return static_cast<qint64>(own.size());
      },
      count);
  if (!s) return s.error();
  // Leaves without the closing line and hands the flag on, so the caller can stop before the
  // additional file.
  if (count.cancelled) return count;
  if (Status st = writeSegmentLine(**file, closingLine(), ctx.log, QStringLiteral("IRA8A")); !st)
    return st.error();
  return count;
}

}  // namespace

// Calls crimsonIdentity with its checks off, so that call logs nothing, and then judges the
// combined result itself. The messages for a missing type and a blank number are therefore given
// whatever the caller's settings.
CrimsonIdentity crimsonLineIdentity(const data::Row& e, const QString& empNo, ErrorLog& log,
                                    bool trimNric) {
  // With trimNric false, a NEW_IC stored with a blank before its S fails the first-letter test,
  // and the number comes from the FIN, work permit or passport. The second call below trims the
  // text and gives type "1".
  CrimsonIdentity id = crimsonIdentity(e, empNo, log, false, trimNric);
  // The type follows the IR8A rule (NEW_IC trimmed), whichever rule gave the number.
  if (!trimNric) id.type = crimsonIdentity(e, empNo, log, false).type;
  if (id.type.isEmpty()) log.log(crimson_messages::noIdentity(empNo));
  if (id.number.trimmed().isEmpty()) log.log(crimson_messages::noPassport(empNo));
  return id;
}

// Repeated parts stand in the list once: the month lines for one month of the twelve, the refund
// lines for one group of the three. A reader has to allow for the repeats. The employer's lines
// are not included; crimsonEmployerSegments gives those.
const std::vector<SegmentLayout>& crimsonIr8sSegments() {
  static const std::vector<SegmentLayout> all = [] {
    std::vector<SegmentLayout> v;
    for (const SegmentLayout* s : headerLayouts().all()) v.push_back(*s);
    const Ir8sLayouts& sp = ir8sLayouts();
    for (const SegmentLayout* s : {&sp.lin, &sp.start, &sp.idType, &sp.overseas, &sp.capped,
                                   &sp.resident, &sp.fullRates, &sp.employee, &sp.month})
      v.push_back(*s);
    v.insert(v.end(), sp.monthValues.begin(), sp.monthValues.end());
    v.push_back(sp.total);
    v.insert(v.end(), sp.totals.begin(), sp.totals.end());
    for (const SegmentLayout* s :
         {&sp.overseasFrom, &sp.overseasTo, &sp.inLieu, &sp.voluntary, &sp.refunds})
      v.push_back(*s);
    v.insert(v.end(), sp.refundAmounts.begin(), sp.refundAmounts.end());
    v.insert(v.end(), sp.refundDates.begin(), sp.refundDates.end());
    return v;
  }();
  return all;
}

// The same header part as the IR8S list, then one record. Nothing repeats within a record, so the
// list holds each line once: 6 opening lines, 25 amounts, 5 quantities and 2 dates, 38 in all.
const std::vector<SegmentLayout>& crimsonAppendix8aSegments() {
  static const std::vector<SegmentLayout> all = [] {
    std::vector<SegmentLayout> v;
    for (const SegmentLayout* s : headerLayouts().all()) v.push_back(*s);
    const Appendix8aLayouts& sp = appendix8aLayouts();
    for (const SegmentLayout* s :
         {&sp.lin, &sp.start, &sp.idType, &sp.headquarters, &sp.furniture, &sp.residence})
      v.push_back(*s);
    v.insert(v.end(), sp.amounts.begin(), sp.amounts.end());
    v.insert(v.end(), sp.quantities.begin(), sp.quantities.end());
    v.push_back(sp.from);
    v.push_back(sp.to);
    return v;
  }();
  return all;
}

// Puts the suffix before the last extension: "out/a.b.txt" becomes "out/a.b_AdditionalRecord.txt".
// A name without a dot, or with its only dot in front, gets the suffix at the end.
QString crimsonAdditionalAppendix8aPath(const QString& path) {
  const QFileInfo info(path);
  const QString name = info.fileName();
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  const QString folder = path.left(path.size() - name.size());
  const QString stem = dot > 0 ? name.left(dot) : name;
  const QString extension = dot > 0 ? name.mid(dot) : QString();
  return folder + stem + QStringLiteral("_AdditionalRecord") + extension;
}

// The employee count and the header source are fetched before the file is created, so a failure in
// either creates nothing.
Result<FileCount> writeCrimsonIr8sFile(WriterContext& ctx, OutputFiles& files,
                                       const QString& target) {
  const session::YearContext& c = ctx.context;
  auto employees = employeesWithinLimit(ctx);
  if (!employees) return employees.error();
  auto source = headerSource(ctx.db, c);
  if (!source) return source.error();
  auto file = files.create(target);
  if (!file) return file.error();
  if (Status s = writeHeader(**file, ctx, *source, "IR8S", "IRCPPF", true); !s) return s.error();

  CrimsonIr8s writer(ctx, **file);
  auto count = forEachIr8sEmployee(
      ctx, static_cast<int>(*employees),
      [&](const data::Row& e, const Ir8sInputs& in) { return writer.employee(e, in); });
  if (!count) return count.error();
  // Cancelling skips the closing line, the drop of an empty file and the done message.
  if (count->cancelled) return *count;
  if (Status st = writeSegmentLine(**file, closingLine(), ctx.log, QStringLiteral("IR8S")); !st)
    return st.error();
  // Whether anyone needs a record is known only after the pass, when header and closing line are
  // already written; a file without records is dropped then.
  if (count->details == 0) files.drop(target);
  ctx.progress.message(ir8s_messages::kDone);
  return *count;
}

Result<FileCount> writeCrimsonAppendix8aFiles(WriterContext& ctx, OutputFiles& files,
                                              const QString& target) {
  // Without a benefit in kind, or without a place of residence, there is no file (and the run
  // removes an old one).
  auto benefits = anyBenefitsInKind(ctx.db, ctx.context);
  if (!benefits) return benefits.error();
  if (!*benefits) return FileCount{};
  // "O" marks the places of the main file and "P" those of the additional one. Both are looked up
  // before a file is created, and either file may be written without the other.
  auto main = anyPlaces(ctx, QStringLiteral("O"));
  if (!main) return main.error();
  auto extra = anyPlaces(ctx, QStringLiteral("P"));
  if (!extra) return extra.error();
  if (!*main && !*extra) return FileCount{};

  auto employees = employeesWithinLimit(ctx);
  if (!employees) return employees.error();
  auto source = headerSource(ctx.db, ctx.context);
  if (!source) return source.error();
  FileCount count;
  if (*main) {
    auto one = writeAppendix8aFile(ctx, files, target, QStringLiteral("O"), *source,
                                   static_cast<int>(*employees));
    if (!one) return one.error();
    count = *one;
    // Returns before the additional file is created.
    if (count.cancelled) return count;
  }
  if (*extra) {
    // This file has its own header, numbering and closing line, but shares the header source and
    // employee count read above.
    auto two = writeAppendix8aFile(ctx, files, crimsonAdditionalAppendix8aPath(target),
                                   QStringLiteral("P"), *source, static_cast<int>(*employees));
    if (!two) return two.error();
    // One count covers the records of both files. The flag can be taken over from the second,
    // since a cancelled main file has already returned.
    count.details += two->details;
    count.cancelled = two->cancelled;
  }
  ctx.progress.message(appendix8a_messages::kDone);
  return count;
}

}  // namespace ye::submission
