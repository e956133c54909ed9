/*
 * Writes the segment-line IR8A file and its supplement, which share one path and differ by a flag.
 * Static tables describe each group's segments; a group writer walks a table in step with the
 * calls that supply values, so the order of those calls is the order of the file. A run loads the
 * employees, setup and header source, creates the file, writes the header, then one detail group
 * per accepted row, and last the trailer. The details add their whole-dollar amounts to totals
 * kept in the writer object, which the trailer prints, so one writer must serve the whole file.
 * Doubtful data is logged and still written; a write failure ends the run.
 */
#include "submission/crimson_ir8a_file.h"

#include "base/output_file.h"
#include "submission/crimson_common.h"
#include "submission/ir8a_file.h"
#include "submission/itf_common.h"
#include "submission/writer_support.h"

#include <QSet>

#include <array>

namespace ye::submission {

namespace {

QString q(const char* s) { return QString::fromLatin1(s); }

// An invalid date is in no year, so callers can pass a missing hire or termination date without
// testing it first.
bool within(const QDate& d, int year) { return d.isValid() && d.year() == year; }

// Literal and blank elements take no value from the caller: a segment made of them alone is still
// written, by a put with an empty list.
ElementLayout lit(const char* text) { return {"Qualifier", Element::Literal, 0, 0, text}; }
ElementLayout blanks(int width) { return {"Filler", Element::Blank, width}; }
ElementLayout raw(const char* title, int width) { return {title, Element::Raw, width}; }
ElementLayout leftOf(const char* title, int width) { return {title, Element::Left, width}; }
ElementLayout dateOf(const char* title) { return {title, Element::Date, 8}; }

// Where an amount of a detail comes from: the employee's IR8A row or his Appendix 8A record.
enum class Source { Ir8a, Appendix, Computed };

// The amount lines D19 to D45 in the order of the file, and the trailer total (an index into
// the trailer's totals, 353 first) each adds its whole dollars to.
struct AmountLine {
  const char* no;
  const char* qualifier;
  const char* title;
  Source source;
  // Null for the computed line; amounts() fills that one by adding up other lines.
  const char16_t* column;
  int total;  // -1: none
};
// The position in this table ties together the detail layout, the array that amounts() returns and
// the loop in detail() that writes the lines. The last field is a position in kTotals: Bonus has
// 2, which is T5, qualifier 355. Reordering either table means changing these numbers too.
constexpr AmountLine kAmounts[] = {
    {"D19", "128", "Amount", Source::Computed, nullptr, 0},
    {"D20", "367", "Donation", Source::Ir8a, u"FUNDAMT", 5},
    {"D21", "368", "CPF", Source::Ir8a, u"CPFEE", 6},
    {"D22", "67 ", "Insurance", Source::Appendix, u"LIFE_INSURANCE", 7},
    {"D23", "776", "Salary", Source::Ir8a, u"GROSSWAGE", 1},
    {"D24", "369", "Bonus", Source::Ir8a, u"BONUS", 2},
    {"D25", "340", "Director's fees", Source::Ir8a, u"DIRECTORFEE", 3},
    {"D26", "275", "Others", Source::Ir8a, u"TOTAL", 4},
    {"D27", "265", "Commission", Source::Ir8a, u"COMMISSIONAMT", -1},
    {"D28", "341", "Pension", Source::Ir8a, u"PENSIONAMT", -1},
    {"D29", "342", "Transport allowance", Source::Ir8a, u"TRANSAMT", -1},
    {"D30", "343", "Entertainment allowance", Source::Ir8a, u"ENTERAMT", -1},
    {"D31", "344", "Other allowances", Source::Ir8a, u"OTHERAMT", -1},
    {"D32", "345", "Gratuity", Source::Ir8a, u"GRATUITYAMT", -1},
    {"D33", "346", "Retirement benefits accrued up to 1992", Source::Appendix, u"ACCRUED_1", -1},
    {"D34", "347", "Retirement benefits accrued from 1993", Source::Appendix, u"ACCRUED_2", -1},
    {"D35", "348", "Contributions to an overseas fund", Source::Appendix, u"FUND_PAID_EMPLOYER",
     -1},
    {"D36", "349", "Excess CPF contribution", Source::Ir8a, u"VARIANCE", -1},
    {"D37", "350", "Share option gains S10(1)(b)", Source::Ir8a, u"PROFIT", -1},
    {"D38", "351", "Benefits in kind", Source::Ir8a, u"VALUEINKIND", -1},
    {"D39", "352", "Overseas posting contributions", Source::Appendix, u"OVERSEA_CONT_EE", -1},
    {"D40", "366", "MBF", Source::Ir8a, u"MOSQ", 8},
    {"D41", "370", "Exempt income", Source::Appendix, u"EXEMPT_INCOME", 9},
    {"D42", "371", "Income with tax borne by the employer", Source::Appendix, u"INC_BORNE_ER", 10},
    {"D43", "372", "Tax borne by the employee", Source::Appendix, u"INC_BORNE_EE", 11},
    {"D44", "373", "Compensation for loss of office", Source::Ir8a, u"GRATUITY2", -1},
    {"D45", "374", "Share option gains S10(1)(g)", Source::Ir8a, u"PROFIT_BEFORE_2003", -1},
};
constexpr int kAmountCount = static_cast<int>(std::size(kAmounts));
// These must follow a change to the order of kAmounts, as must the bare indexes 4 and 7 (salary
// and others) in amounts() and 14 and 15 (the two accrued retirement benefits) in detail().
constexpr int kBonus = 5, kCpf = 2, kFees = 6;  // indexes into kAmounts

// The trailer totals T3 to T14.
struct TotalLine {
  const char* no;
  const char* qualifier;
  const char* title;
};
// The trailer layout and the trailer's values both run through this order, and kAmounts points
// into it by index.
constexpr TotalLine kTotals[] = {
    {"T3", "353", "Total amount"},
    {"T4", "354", "Total salary"},
    {"T5", "355", "Total bonus"},
    {"T6", "356", "Total director's fees"},
    {"T7", "357", "Total others"},
    {"T8", "358", "Total donation"},
    {"T9", "359", "Total CPF"},
    {"T10", "360", "Total insurance"},
    {"T11", "361", "Total MBF"},
    {"T12", "362", "Total exempt income"},
    {"T13", "363", "Total income with tax borne by the employer"},
    {"T14", "364", "Total tax borne by the employee"},
};
constexpr int kTotalCount = static_cast<int>(std::size(kTotals));

// Both kinds of file have the same 58 segments; only D12 and D57 differ. In the supplement these
// two hold no value element, so detail() has to put an empty list there and a value in the other
// file.
std::vector<SegmentLayout> detailGroup(bool supplement) {
  std::vector<SegmentLayout> d{
      {"D1", "LIN", {leftOf("Sequence number", 4)}},
      {"D2", "RFF", {lit("AWJ1  ")}},
      {"D3", "RFF", {lit("AWM"), {"ID type", Element::Left, 3, 0, nullptr, true}}},
      {"D4", "RFF", {lit("AWO"), raw("Nationality", 3)}},
      {"D5", "RFF", {lit("AWP"), raw("Sex", 1), blanks(2)}},
      {"D6", "RFF", {lit("AWQ"), leftOf("Benefits in kind indicator", 3)}},
      {"D7", "RFF", {lit("AWR"), raw("Section 45 indicator", 1), blanks(2)}},
      {"D8", "RFF", {lit("AWS"), leftOf("Income tax borne by employer", 3)}},
      {"D9", "RFF", {lit("AWT"), leftOf("Gratuity indicator", 3)}},
      {"D10", "RFF", {lit("AWU"), leftOf("Compensation indicator", 3)}},
      {"D11", "RFF", {lit("AWV"), leftOf("Cessation provisions", 3)}},
      supplement ? SegmentLayout{"D12", "RFF", {lit("AWWN")}}
                 : SegmentLayout{"D12", "RFF", {lit("AWW"), leftOf("IR8S applicable", 3)}},
      {"D13", "RFF", {lit("AWX"), raw("Commission indicator", 1), blanks(2)}},
      {"D14", "RFF", {lit("AWB"), raw("Address type", 1), blanks(2)}},
      {"D15", "RFF", {lit("AWC"), leftOf("Exempt income indicator", 3)}},
      {"D16", "RFF", {lit("AWD"), raw("Retrenchment approval", 1), blanks(2)}},
      {"D17", "RFF", {lit("AWE"), raw("Bank", 1), blanks(2)}},
      {"D18",
       "NAD",
       {lit("PE "), leftOf("ID number", 12), blanks(29), leftOf("Occupation", 30), blanks(40),
        leftOf("Address line 1", 30), blanks(5), leftOf("Address line 2", 30), blanks(5),
        leftOf("Address line 3", 30), blanks(5), leftOf("Name", 80), blanks(282),
        leftOf("Postal code", 6), leftOf("Country of address", 3)}},
  };
  // D19 to D45 are made from kAmounts, between the fixed list before and the dates after, so that
  // a line added to that table gets its layout and its value together.
  for (const AmountLine& a : kAmounts)
    d.push_back({a.no, "MOA", {lit(a.qualifier), {a.title, Element::Whole, 13}}});
  const std::vector<SegmentLayout> dates{
      {"D46", "DTM", {lit("329"), dateOf("Date of birth")}},
      {"D47", "DTM", {lit("155"), dateOf("Period from")}},
      {"D48", "DTM", {lit("156"), dateOf("Period to")}},
      {"D49", "DTM", {lit("157"), dateOf("Date of commencement")}},
      {"D50", "DTM", {lit("158"), dateOf("Date of cessation")}},
      {"D51", "DTM", {lit("159"), leftOf("Commission from", 8)}},
      {"D52", "DTM", {lit("160"), leftOf("Commission to", 8)}},
      {"D53", "DTM", {lit("161"), dateOf("Bonus period to")}},
      {"D54", "DTM", {lit("162"), dateOf("Director's fees approved")}},
      {"D55", "DTM", {lit("163"), dateOf("Retrenchment approved")}},
      {"D56", "DTM", {lit("164"), blanks(8)}},
      supplement ? SegmentLayout{"D57", "FTX", {lit("AEV"), blanks(60)}}
                 : SegmentLayout{"D57", "FTX", {lit("AEV"), blanks(26), leftOf("Fund name", 60)}},
      {"D58", "FTX", {lit("AEW"), blanks(26), leftOf("CPF fund name", 60)}},
  };
  d.insert(d.end(), dates.begin(), dates.end());
  return d;
}

// Writes the segments of one group in the order of its table, each with its values; the first
// failure (the disk) stops the rest and is kept.
class GroupWriter {
 public:
  // The layouts are held by reference and must outlive the writer; the callers pass tables that
  // are function statics.
  GroupWriter(OutputFile& file, ErrorLog& log, const std::vector<SegmentLayout>& layouts,
              QString who)
      : m_file(file), m_log(log), m_layouts(layouts), m_who(std::move(who)) {}

  // One call per segment, literal ones included. The position moves on even after a failure, so a
  // caller can go on putting without testing each call and look at the result once, in done(). One
  // call more than the table has segments throws from at().
  void put(std::initializer_list<ElementValue> values) {
    const SegmentLayout& layout = m_layouts.at(m_next++);
    if (!m_status) return;
    Segment segment(layout);
    for (const ElementValue& v : values) segment.add(v);
    m_status = writeSegment(m_file, segment, m_log, m_who);
  }
  // Every segment of the table was written.
  Status done() const {
    // A forgotten put shows up here as a count that falls short: 57 calls for a detail give "57 of
    // 58 segments written". An earlier write failure is returned as it was, without this count.
    if (m_status && m_next != m_layouts.size())
      return fail(QStringLiteral("%1: %2 of %3 segments written")
                      .arg(m_who)
                      .arg(m_next)
                      .arg(m_layouts.size()));
    return m_status;
  }

 private:
  OutputFile& m_file;
  ErrorLog& m_log;
  const std::vector<SegmentLayout>& m_layouts;
  QString m_who;
  std::size_t m_next = 0;
  Status m_status;
};

// Turns a string into an element value so that both branches of a conditional have the same type.
ElementValue text(const QString& s) { return s; }

class Ir8aWriter {
 public:
  // The context, setup and file are held by reference and have to outlive the writer.
  Ir8aWriter(WriterContext& ctx, const Ir8aSetup& setup, OutputFile& file, bool supplement)
      : m_ctx(ctx), m_setup(setup), m_file(file), m_supplement(supplement) {}

  Status header(const HeaderSource& source);
  Status detail(const data::Row& e, qint64 sequence);
  Status trailer(qint64 count);

 private:
  QString nationality(const data::Row& e) const;
  void employeeLine(GroupWriter& g, const data::Row& e, const CrimsonIdentity& id) const;
  std::array<Money, kAmountCount> amounts(const data::Row& e) const;

  WriterContext& m_ctx;
  const Ir8aSetup& m_setup;
  OutputFile& m_file;
  bool m_supplement;
  // Starts at zero, grows with each detail written and is read by trailer(), in the order of
  // kTotals.
  std::array<Money, kTotalCount> m_totals{};
};

Status Ir8aWriter::header(const HeaderSource& source) {
  ErrorLog& log = m_ctx.log;
  GroupWriter g(m_file, log, crimsonIr8aHeader(), QStringLiteral("IR8A header"));
  g.put({});  // H1 to H4: literals
  g.put({});
  g.put({});
  g.put({});
  // A wrong company type or payer ID type is only logged, and the header goes on with the value as
  // it stands. The supplement makes neither check.
  if (!m_supplement &&
      !QStringList{q("1"), q("4"), q("5"), q("6"), q("9")}.contains(source.companyType.trimmed()))
    log.log(crimson_messages::kInvalidCompanyType);
  g.put({source.companyType});
  g.put({});
  if (!m_supplement &&
      !QStringList{q("7"), q("8"), q("U"), q("A"), q("I"), q("C"), q("M"), q("G")}.contains(
          source.payerIdType.trimmed()))
    log.log(crimson_messages::kInvalidPayerIdType);
  g.put({source.payerIdType});
  // Any batch option other than "O" is written as "A".
  g.put({m_ctx.options.batch == QLatin1String("O") ? q("O") : q("A")});
  // The supplement reports the year before the one being run: a run for 2024 writes 2023. The
  // period dates in detail() go back by the same year.
  g.put({QString::number(m_ctx.context.year - (m_supplement ? 1 : 0))});
  g.put({m_ctx.today});
  if (Status s = g.done(); !s) return s;
  // The employer lines follow the ten header segments but are not in the header table, so the
  // group must be complete before they are written.
  return writeEmployerLines(m_file, m_ctx, source, true);
}

QString Ir8aWriter::nationality(const data::Row& e) const {
  // In the supplement this test comes before the code lookup: a "PR" levy with no category gives
  // 300 whatever the nationality code says.
  if (m_supplement && e.text(u"FUND_LEVY").trimmed() == QLatin1String("PR") &&
      e.text(u"CATEGORY").trimmed().isEmpty())
    return q("300");
  const QString code = e.text(u"NATIONAL_CODE").trimmed();
  const auto iras = m_setup.codes.irasCode(code);
  // A code the setup doesn't know becomes 999 without a message, while a known code with no IRAS
  // equivalent is logged and written blank.
  if (!iras) return q("999");
  if (iras->isEmpty()) m_ctx.log.log(crimson_messages::blankNationality(e.text(u"EMP_NO"), code));
  return *iras;
}

// The occupations that may rest on a passport alone.
bool seafarerOrDirector(const QString& occupation) {
  // The words are looked for anywhere in the occupation and in any case, so "Managing Director"
  // passes.
  const QString upper = occupation.toUpper();
  for (const char* word : {"DIRECTOR", "SEAMAN", "SEAMEN", "SEAFARER"})
    if (upper.contains(QLatin1String(word))) return true;
  return false;
}

// Fills D18, the one segment with many values: eight, in the order of the layout, which puts the
// blank runs between them itself. An occupation code the setup doesn't know is written as NONE.
void Ir8aWriter::employeeLine(GroupWriter& g, const data::Row& e, const CrimsonIdentity& id) const {
  ErrorLog& log = m_ctx.log;
  const QString no = e.text(u"EMP_NO");
  const QString occupationCode = e.text(u"OCCUPATION");
  const bool known = m_setup.codes.knowsOccupation(occupationCode);
  const QString occupation = known ? m_setup.codes.occupation(occupationCode) : q("NONE");
  if (m_supplement && !known) log.log(crimson_messages::noOccupation(no));
  // An employee identified by a passport alone is logged unless his occupation is known and names
  // a director or seafarer; an unknown occupation can't show that, so it is logged too.
  if (!m_supplement && id.passportOnly && (!known || !seafarerOrDirector(occupation)))
    log.log(crimson_messages::notSeafarer(no));

  const QStringList lines = wrapCommaAddress(e.text(u"ADDR1"), e.text(u"ADDR2"), e.text(u"ADDR3"));
  const bool foreign = e.text(u"IS_EA_OLD").trimmed() == QLatin1String("F");
  QString postal;
  // The postal code is filled only for a local address with at least one line; a foreign address
  // or none leaves it blank.
  if (!foreign && !lines.isEmpty()) {
    postal = e.text(u"POSTAL_CODE").trimmed();
    if (!m_supplement && postal.isEmpty()) log.log(crimson_messages::noPostalCode(no));
    // Makes exactly six characters, cutting or adding zeros at the end, so a blank code goes out
    // as 000000.
    postal = postal.left(6).leftJustified(6, u'0');
  }
  QString country;
  if (foreign) {
    const QString code = e.text(u"NATIONAL_CODE").trimmed();
    const auto iras = m_setup.codes.irasCode(code);
    // An unknown code and a known one without an IRAS equivalent get different messages, but both
    // leave the country blank.
    if (!iras)
      log.log(crimson_messages::invalidCountry(no));
    else if (iras->isEmpty())
      log.log(crimson_messages::blankCountry(no, code));
    country = iras.value_or(QString());
  }
  g.put({id.number, occupation, lines.value(0), lines.value(1), lines.value(2), e.text(u"EMP_NAME"),
         postal, country});
}

std::array<Money, kAmountCount> Ir8aWriter::amounts(const data::Row& e) const {
  std::array<Money, kAmountCount> a{};
  // The supplement reports the bonus, the same figure as the total amount, and the CPF; the other
  // lines stay zero, yet are still written because the layout has them.
  if (m_supplement) {
    a[0] = a[kBonus] = ir8aAmount(e, u"BONUS");
    a[kCpf] = ir8aAmount(e, u"CPFEE");
    return a;
  }
  for (int i = 0; i < kAmountCount; ++i) {
    const AmountLine& line = kAmounts[i];
    if (line.source == Source::Ir8a) a[i] = ir8aAmount(e, line.column);
    if (line.source == Source::Appendix) a[i] = appendixAmount(e, line.column);
  }
  // The amount is the sum of the four figures as the file writes them: whole dollars each.
  for (int i : {4, kBonus, kFees, 7}) a[0] += a[i].cutDollar();
  return a;
}

// Makes one put for each of D1 to D58 in table order, so each branch has to put as many segments
// as the other. The data checks only log; the returned status fails on a write failure or a wrong
// segment count.
Status Ir8aWriter::detail(const data::Row& e, qint64 sequence) {
  ErrorLog& log = m_ctx.log;
  const QString no = e.text(u"EMP_NO");
  const int year = m_ctx.context.year;
  const bool s = m_supplement;
  const auto r = [&](const char16_t* column) { return ir8aAmount(e, column); };
  const auto xText = [&](const char16_t* column) { return appendixText(e, column); };
  const auto yesNo = [](bool yes) { return yes ? q("Y") : q("N"); };
  GroupWriter g(m_file, log, s ? crimsonSupplementDetail() : crimsonIr8aDetail(),
                QStringLiteral("Employee ") + no);

  // Worked out once and ahead of the segments, since D3 needs the ID type and D18 the number.
  const CrimsonIdentity id = crimsonIdentity(e, no, log, true);
  g.put({QString::number(sequence)});  // D1
  g.put({});
  g.put({id.type.isEmpty() ? ElementValue{} : text(id.type)});
  g.put({nationality(e)});
  const QString sex = e.text(u"SEX");
  if (sex.trimmed().isEmpty()) log.log(crimson_messages::noSex(no));
  g.put({sex});
  g.put({s ? q("N") : yesNo(!r(u"VALUEINKIND").isZero())});  // D6
  const QString s45 = s ? QString() : xText(u"S45");
  g.put({s45.isEmpty() ? q("N") : s45});
  g.put({s ? (m_setup.parameter(u"INCOME_TAX") == QLatin1String("T") ? q("F") : q("N"))
           : taxBorneIndicator(m_setup, e)});
  // One non-zero figure among the four is enough. GRATUITY2 is left out because it is the
  // compensation, which has its own indicator next.
  bool gratuity = false;
  for (const char16_t* c : {u"GRATUITY1", u"GRATUITY3", u"GRATUITY4", u"GRATUITY5"})
    gratuity = gratuity || !r(c).isZero();
  g.put({yesNo(!s && gratuity)});  // D9
  // Taken as zero in the supplement, which makes D10 "N" and leaves D16 blank without a further
  // test there. The commission below works the same way for D13.
  const Money compensation = s ? Money() : r(u"GRATUITY2");
  g.put({yesNo(!compensation.isZero())});
  const QDate hired = m_setup.hires.of(no, e.date(u"HIRED_DATE"));
  const QDate terminated = e.date(u"TERMINATION_DATE");
  // "Y" needs both a hire date before 1 January 1969 and a termination within the year of the run;
  // a missing date gives "N".
  g.put({yesNo(hired.isValid() && hired < QDate(1969, 1, 1) && within(terminated, year))});
  if (!s) {  // D12; the supplement's is a literal
    // One of three grounds will do: pay together with an excess CPF contribution, a payment in
    // lieu, or a refund. The excess alone, without pay, doesn't count.
    const bool ir8s = (e.integer(u"HAS_PAY") != 0 && !r(u"VARIANCE").isZero()) ||
                      !r(u"PAYMENT_IN_LIEU").isZero() || e.integer(u"HAS_REFUND") != 0;
    g.put({yesNo(ir8s)});
  } else {
    g.put({});
  }
  const Money commission = s ? Money() : r(u"COMMISSIONAMT");
  g.put({commission.isZero() ? q(" ") : m_setup.parameter(u"COMM_PAYMENT")});  // D13
  const bool hasAddress =
      !(e.text(u"ADDR1") + e.text(u"ADDR2") + e.text(u"ADDR3")).trimmed().isEmpty();
  // The foreign mark is tested first, so it gives "F" even when the address lines are empty; "C"
  // needs some address text and "N" stands for none.
  g.put({e.text(u"IS_EA_OLD").trimmed() == QLatin1String("F") ? q("F")
         : hasAddress                                         ? q("C")
                                                              : q("N")});
  const QString exempt = s ? QString() : xText(u"EXEMPT_IND");
  g.put({exempt.isEmpty() ? q("N") : exempt});  // D15
  const QString approved = s ? QString() : xText(u"RETRENCH_APPROVED");
  // Blank without compensation; with it, a missing approval counts as "N".
  g.put({compensation.isZero() ? q(" ") : approved.isEmpty() ? q("N") : approved});
  g.put({bankCode(e.text(u"BANK_ID"))});  // D17
  employeeLine(g, e, id);

  const std::array<Money, kAmountCount> a = amounts(e);
  const QDate directorApproval = m_setup.parameterDate(u"DIRECTOR_APPROVAL");
  if (!s && !directorApproval.isValid() && !a[kFees].isZero())
    log.log(crimson_messages::noDirectorApproval(no));
  for (int i = 0; i < kAmountCount; ++i) {
    g.put({a[i]});
    // The totals take the whole dollars of each detail, not the exact sum, so the trailer agrees
    // with the lines above it: 1250.80 adds 1250. A line with total -1 is written but not
    // totalled.
    if (kAmounts[i].total >= 0) m_totals[kAmounts[i].total] += a[i].cutDollar();
  }

  const QDate born = e.date(u"DOB");
  if (!born.isValid()) log.log(crimson_messages::noBirthDate(no));
  g.put({born});  // D46
  if (s) {
    // The supplement's period is always the whole previous calendar year, with no commission dates
    // and no approval dates.
    const int before = year - 1;
    g.put({QDate(before, 1, 1)});
    g.put({QDate(before, 12, 31)});
    g.put({within(hired, before) ? QDate(before, 1, 1) : hired});
    g.put({within(terminated, before) ? terminated : QDate()});
    g.put({QString()});  // D51
    g.put({QString()});
    g.put({QDate(before, 12, 31)});  // D53
    g.put({QDate()});
    g.put({QDate()});
  } else {
    // The period is the part of the year he was employed: for 2024, hired on 15 March and still
    // there gives 15 March to 31 December; hired earlier and leaving on 30 September gives 1
    // January to 30 September.
    g.put({within(hired, year) ? hired : QDate(year, 1, 1)});  // D47
    g.put({within(terminated, year) ? terminated : QDate(year, 12, 31)});
    g.put({hired});
    g.put({within(terminated, year) ? terminated : QDate()});
    // The period parameter is a year and month, completed to the eight characters of the element:
    // 202403 becomes 20240301. Without commission both dates are blank.
    g.put({commission.isZero() ? QString() : m_setup.parameter(u"COMM_PERIOD1") + q("01")});
    g.put({commission.isZero() ? QString() : lastDayOf(m_setup.parameter(u"COMM_PERIOD2"))});
    g.put({QDate()});  // D53
    g.put({!a[kFees].isZero() ? directorApproval : QDate()});
    g.put({approved.toUpper() == QLatin1String("Y") ? appendixDate(e, u"RETRENCH_APPR_DATE")
                                                    : QDate()});
  }
  g.put({});  // D56
  if (s) {
    g.put({});
  } else {
    // The fund is named only when one of the retirement benefits, D33 or D34, has an amount.
    const bool accrued = !a[14].isZero() || !a[15].isZero();
    g.put({accrued ? xText(u"FUND_DESC") : QString()});  // D57
  }
  QString fund;
  // No CPF contribution leaves the fund name blank; otherwise the run's option chooses between two
  // fixed names.
  if (!r(u"CPFEE").isZero())
    fund = m_ctx.options.designatedFund ? crimson_fund::kDesignatedChoice : crimson_fund::kCpf;
  g.put({fund});  // D58
  return g.done();
}

// The values follow T1 and T2 in the order of m_totals, so it must run after the last detail. The
// closing line is outside the table and is written only when the group is complete.
Status Ir8aWriter::trailer(qint64 count) {
  GroupWriter g(m_file, m_ctx.log, crimsonIr8aTrailer(), QStringLiteral("IR8A trailer"));
  g.put({});
  g.put({QString::number(count)});
  for (const Money& total : m_totals) g.put({total});
  if (Status s = g.done(); !s) return s;
  return writeSegmentLine(m_file, closingLine(), m_ctx.log, QStringLiteral("IR8A trailer"));
}

Result<FileCount> writeFile(WriterContext& ctx, OutputFiles& files, const QString& target,
                            bool supplement) {
  // What can fail on the data side is loaded before the file is created, so such a failure returns
  // without having created the target.
  auto employees = ir8aEmployees(ctx);
  if (!employees) return employees.error();
  auto setup = Ir8aSetup::load(ctx.db, ctx.context);
  if (!setup) return setup.error();
  auto source = headerSource(ctx.db, ctx.context);
  if (!source) return source.error();
  auto file = files.create(target);
  if (!file) return file.error();

  Ir8aWriter writer(ctx, *setup, **file, supplement);
  if (Status s = writer.header(*source); !s) return s.error();
  ctx.progress.show(static_cast<int>(employees->size()), ir8a_messages::kProgress);

  const QString type = supplement ? q("L") : q("C");
  FileCount count;
  QSet<QString> reached;  // written, passed over or told
  Status s = forEachIr8aRow(
      ctx, *employees, type, !supplement && !ctx.options.zero, !supplement,
      [&](const data::Row& e) -> Result<bool> {
        const QString no = e.text(u"EMP_NO");
        // Noted before any of the tests below, so that a row passed over on purpose isn't taken by
        // logRowsNotReached() for one the loop never came to.
        reached.insert(no);
        ctx.progress.message(crimson_messages::ir8aProgress(no));
        if (!ctx.progress.step()) {
          count.cancelled = true;
          return false;
        }
        if (no.isEmpty()) {  // the payroll's row with no number: no line can name him
          ctx.log.log(ir8a_messages::notWritten(no));
          return true;
        }
        if (e.text(u"R_EMPCODE").isEmpty()) return true;
        // A supplement detail exists only for a bonus; CPF alone doesn't bring an employee in.
        if (supplement && ir8aAmount(e, u"BONUS").isZero()) return true;
        ctx.log.setEmployee(no);
        // The number is the count so far plus one, and the count goes up only after a successful
        // write. Rows passed over leave no gap: if the second of three is skipped, the others get
        // 1 and 2, and the trailer says 2.
        Status w = writer.detail(e, count.details + 1);
        // Cleared before the status is looked at, so that later messages aren't put down to this
        // employee when the write failed.
        ctx.log.setEmployee(QString());
        if (!w) return w.error();
        ++count.details;
        return true;
      });
  if (!s) return s.error();
  // A cancelled run ends without a trailer, and without reporting the rows it didn't reach, since
  // stopping early explains them. The caller learns of it from the flag in the count.
  if (count.cancelled) return count;
  if (s = logRowsNotReached(ctx, type, reached); !s) return s.error();
  if (s = writer.trailer(count.details); !s) return s.error();
  ctx.progress.message(supplement ? crimson_messages::kSupplementDone
                                  : crimson_messages::kIr8aDone);
  return count;
}

}  // namespace

const std::vector<SegmentLayout>& crimsonIr8aHeader() {
  // Built on first use and kept for the life of the program, which lets the group writers and
  // other readers hold references to it.
  static const std::vector<SegmentLayout> header{
      {"H1", "UNB", {lit("IR8A  ")}},
      {"H2", "UNH", {lit("IREERN011")}},
      {"H3", "BGM", {lit("938")}},
      {"H4", "RFF", {lit("AWJ0 ")}},
      {"H5", "RFF", {lit("AWK"), raw("Company type", 1), blanks(1)}},
      {"H6", "RFF", {lit("AWL08")}},
      {"H7", "RFF", {lit("AWM"), raw("Payer ID type", 1), blanks(1)}},
      {"H8", "RFF", {lit("AWZ"), raw("Batch indicator", 1), blanks(1)}},
      {"H9", "DTM", {lit("441"), raw("Basis year", 4), blanks(4), lit("602")}},
      {"H10", "DTM", {lit("416"), dateOf("Batch date"), lit("102")}},
  };
  return header;
}

const std::vector<SegmentLayout>& crimsonIr8aDetail() {
  static const std::vector<SegmentLayout> detail = detailGroup(false);
  return detail;
}

const std::vector<SegmentLayout>& crimsonSupplementDetail() {
  static const std::vector<SegmentLayout> detail = detailGroup(true);
  return detail;
}

const std::vector<SegmentLayout>& crimsonIr8aTrailer() {
  static const std::vector<SegmentLayout> trailer = [] {
    std::vector<SegmentLayout> t{{"T1", "RFF", {lit("AWJ2     ")}},
                                 {"T2", "RFF", {lit("AWY"), leftOf("Detail count", 6)}}};
    // Made from kTotals, so that the layout and the totals that trailer() puts stay in the same
    // order.
    for (const TotalLine& total : kTotals)
      t.push_back({total.no, "MOA", {lit(total.qualifier), {total.title, Element::Whole, 13}}});
    return t;
  }();
  return trailer;
}

namespace {

// Joins the three tables in file order, with the detail group once however many employees there
// are. The employer lines and the closing line are written apart from these tables and are not in
// the list.
std::vector<SegmentLayout> fileSegments(const std::vector<SegmentLayout>& detail) {
  std::vector<SegmentLayout> all = crimsonIr8aHeader();
  all.insert(all.end(), detail.begin(), detail.end());
  const std::vector<SegmentLayout>& trailer = crimsonIr8aTrailer();
  all.insert(all.end(), trailer.begin(), trailer.end());
  return all;
}

}  // namespace

const std::vector<SegmentLayout>& crimsonIr8aSegments() {
  static const std::vector<SegmentLayout> all = fileSegments(crimsonIr8aDetail());
  return all;
}

const std::vector<SegmentLayout>& crimsonSupplementSegments() {
  static const std::vector<SegmentLayout> all = fileSegments(crimsonSupplementDetail());
  return all;
}

Result<FileCount> writeCrimsonIr8aFile(WriterContext& ctx, OutputFiles& files,
                                       const QString& target) {
  return writeFile(ctx, files, target, false);
}

Result<FileCount> writeCrimsonSupplementFile(WriterContext& ctx, OutputFiles& files,
                                             const QString& target) {
  // The flag selects the "L" rows instead of the "C" rows, the supplement's detail layout and the
  // previous basis year.
  return writeFile(ctx, files, target, true);
}

}  // namespace ye::submission
