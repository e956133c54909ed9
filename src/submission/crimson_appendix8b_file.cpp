/*
 * Writes the year's share option and share plan gains as one file of tagged lines (UNB, RFF, DTM,
 * MOA and the like). The shape of each line sits in one shared set of layouts, built once and
 * filled with values by a writer class. The entry function first checks that shares were acquired,
 * loads what the header needs and logs rows entered twice, then runs header, employees and trailer
 * in that order. The employee step numbers the employees written and adds their totals to running
 * sums, which the trailer prints, so the trailer has to come last. Totals are known throughout by
 * their three-digit qualifier, from the sums to the layouts.
 */
#include "submission/appendix8b_file.h"
#include "submission/crimson_common.h"
#include "submission/crimson_files.h"
#include "submission/itf_common.h"
#include "submission/writer_support.h"
#include "submission/year_end_data.h"

#include <array>
#include <map>

namespace ye::submission {

namespace {

// Spaces inside a literal are part of the line: "AWM1  " and "AWR8    " carry their padding with
// them, so trimming one would shift or shorten the line.
ElementLayout lit(const char* text) { return {"qualifier", Element::Literal, 0, 0, text}; }
ElementLayout blanks(int width) { return {"filler", Element::Blank, width}; }
ElementLayout left(const char* title, int width) { return {title, Element::Left, width}; }
// Takes decimals before width, the reverse of the order in ElementLayout. Both are ints, so a
// swapped call still compiles: fixed("exercise price", 5, 9) means five decimals in a width of 9.
ElementLayout fixed(const char* title, int decimals, int width) {
  return {title, Element::Fixed, width, decimals};
}
ElementLayout shortest(const char* title, int width) { return {title, Element::Short, width}; }
// Used for the date of birth as well as the grant and exercise dates, which differ in qualifier
// and title but share the gap of 27 and the closing "102". The header's dates have no such gap and
// are laid out separately.
SegmentLayout dateLine(const char* no, const char* qualifier, const char* title) {
  return {no, "DTM", {lit(qualifier), {title, Element::Date, 8}, blanks(27), lit("102")}};
}
SegmentLayout amountLine(const char* no, const char* qualifier, ElementLayout amount) {
  return {no, "MOA", {lit(qualifier), amount}};
}

// The members stand in the order in which header() writes them. The employer's own lines are not
// among them; writeEmployerLines adds those after H11.
struct HeaderLayouts {
  SegmentLayout unb{"H1", "UNB", {lit("IRA8B ")}};
  SegmentLayout unh{"H2", "UNH", {lit("IRESOP"), lit("011")}};
  SegmentLayout bgm{"H3", "BGM", {lit("938")}};
  SegmentLayout start{"H4", "RFF", {lit("AWH0 ")}};
  SegmentLayout companyType{"H5", "RFF", {lit("AWI"), {"company type", Element::Raw}}};
  SegmentLayout form{"H6", "RFF", {lit("AWJ13")}};
  // "0" stands for a payer ID type that was not chosen.
  SegmentLayout payerType{"H7", "RFF", {lit("AWK"), {"payer ID type", Element::Raw, 1}, blanks(1)}};
  SegmentLayout batch{"H8", "RFF", {lit("AWL"), {"batch indicator", Element::Raw, 1}}};
  SegmentLayout year{
      "H9", "DTM", {lit("441"), {"basis year", Element::Raw, 4}, blanks(4), lit("602")}};
  SegmentLayout date{"H10", "DTM", {lit("416"), {"batch date", Element::Date, 8}, lit("102")}};
  SegmentLayout eris{
      "H11", "DTM", {lit("417"), {"ERIS incorporation date", Element::Date, 8}, lit("102")}};
};

// Written once per employee, ahead of the four section blocks. The sequence number has a width of
// 4 here, while the trailer's count of the same employees has 6.
struct EmployeeLayouts {
  SegmentLayout lin{"E1", "LIN", {left("sequence number", 4), lit("  LN1")}};
  SegmentLayout start{"E2", "RFF", {lit("AWM1  ")}};
  SegmentLayout idType{"E3", "RFF", {lit("AWN"), {"ID type", Element::Left, 3, 0, nullptr, true}}};
  SegmentLayout nationality{"E4", "RFF", {lit("AWO"), {"nationality", Element::Raw, 3}}};
  SegmentLayout sex{"E5", "RFF", {lit("AWP"), {"sex", Element::Raw, 1}, blanks(2)}};
  SegmentLayout employee{
      "E6", "NAD", {lit("PE "), left("identity number", 12), blanks(204), left("name", 80)}};
  SegmentLayout birth = dateLine("E7", "329", "date of birth");
};

// An amount of a grant line: the column it shows, read with five decimals or as money.
struct GrantAmount {
  // Whether the amount is read with five decimals or as money is set by scaled, apart from the
  // decimals shown: section A's market value at grant is read with five decimals but laid out with
  // two.
  SegmentLayout layout;
  const char16_t* column;  // nullptr: the section's scheme gain
  bool scaled;
};

// A section's block: its "GIS" line, the lines of each grant and the totals.
struct SectionLayouts {
  // Every line of a section block carries the number "E8", as do the employee's totals, so the
  // number alone does not tell these lines apart; the tag and the qualifier do.
  SegmentLayout gis;
  SegmentLayout lin, plan, kind, shareType, company;
  std::vector<GrantAmount> amounts;
  SegmentLayout firstDate, secondDate;
  // Has to agree with the titles and qualifiers of firstDate and secondDate, since section() picks
  // the date columns by this flag and not by the layouts.
  bool grantDateFirst;
  SegmentLayout quantity;
};

// Builds the block of section s, 0 to 3 for A to D. Section A is filled in and returned early,
// because it has five amounts, no scheme gain and its exercise date first; B to D share the code
// below and differ in qualifiers and widths.
SectionLayouts sectionLayouts(int s) {
  struct Words {
    const char *word, *ln, *plan, *kind, *shareTag, *party;
  };
  static const Words words[4] = {{"ESOP", "   LN2", "AWQESOP ", "AWR8    ", "AWA", "R1 "},
                                 {"EESOP", "   LN3", "AWSEESOP", "AWT     ", "AWF", "R2 "},
                                 {"CSOP", "   LN4", "AWUCSOP ", "AWV8    ", "AWG", "R3 "},
                                 {"NSOP", "   LN5", "AWYNSOP ", "AWZ     ", "AWB", "R4 "}};
  const Words& w = words[s];
  // The values follow the member order of SectionLayouts. The empty braces are the amounts, the
  // two dates and the quantity, which are set further down; "s > 0" between them is
  // grantDateFirst.
  SectionLayouts sp{{"E8", "GIS", {left("section", 5)}},
                    {"E8", "LIN", {left("row number", 3), lit(w.ln)}},
                    {"E8", "RFF", {lit(w.plan)}},
                    {"E8", "RFF", {lit(w.kind)}},
                    {"E8", "RFF", {lit(w.shareTag), {"share type", Element::Raw, 4}, blanks(1)}},
                    {"E8",
                     "NAD",
                     {lit(w.party), left("company registration number", 12), blanks(29),
                      left("company name 1-20", 20), blanks(15), left("company name 21-40", 20)}},
                    {},
                    {},
                    {},
                    s > 0,
                    {}};
  // The order of the amounts is the order of the lines in the file. In section A the market value
  // at grant comes last, under 350, whereas in B to D it stands second.
  if (s == 0) {
    sp.amounts = {
        {amountLine("E8", "300", fixed("exercise price", 5, 9)), u"PRICE_SO", true},
        {amountLine("E8", "301", fixed("market value at exercise", 5, 9)), u"MKT_VAL_ESO", true},
        {amountLine("E8", "302", shortest("gross amount not qualifying", 10)), u"GROSS_NQTE",
         false},
        {amountLine("E8", "303", shortest("gross amount of gains", 10)), u"GROSS_SOG", false},
        {amountLine("E8", "350", fixed("market value at grant", 2, 9)), u"MKT_VAL_SOG", true}};
    sp.firstDate = dateLine("E8", "400", "date of exercise");
    sp.secondDate = dateLine("E8", "401", "date of grant");
    sp.quantity = {"E8", "QTY", {lit("500"), fixed("number of shares acquired", 0, 7)}};
    return sp;
  }
  // The rows are for B, C and D, so they are indexed with s - 1; section A has returned by now.
  // For section C (s = 2) the exercise price gets 331 and the dates get 420 and 421.
  static const char* const qualifiers[3][6] = {{"311", "312", "313", "314", "315", "316"},
                                               {"331", "332", "333", "334", "335", "336"},
                                               {"340", "341", "342", "343", "344", "345"}};
  static const char* const dates[3][2] = {{"410", "411"}, {"420", "421"}, {"430", "431"}};
  static const char* const quantities[3] = {"510", "520", "530"};
  // Section D uses a width of 12 for all its amounts, where B and C have 9 for prices and values
  // and 10 for gains. Its share count also differs: two decimals in 12 instead of none in 7.
  const int width5 = s == 3 ? 12 : 9, widthShort = s == 3 ? 12 : 10;
  const char* const* q = qualifiers[s - 1];
  sp.amounts = {
      {amountLine("E8", q[0], fixed("exercise price", 5, width5)), u"PRICE_SO", true},
      {amountLine("E8", q[1], fixed("market value at grant", 5, width5)), u"MKT_VAL_SOG", true},
      {amountLine("E8", q[2], fixed("market value at exercise", 5, width5)), u"MKT_VAL_ESO", true},
      {amountLine("E8", q[3], shortest("scheme gain", widthShort)), nullptr, false},
      {amountLine("E8", q[4], shortest("gross amount not qualifying", widthShort)), u"GROSS_NQTE",
       false},
      {amountLine("E8", q[5], shortest("gross amount of gains", widthShort)), u"GROSS_SOG", false}};
  sp.firstDate = dateLine("E8", dates[s - 1][0], "date of grant");
  sp.secondDate = dateLine("E8", dates[s - 1][1], "date of exercise");
  sp.quantity = {"E8",
                 "QTY",
                 {lit(quantities[s - 1]), s == 3 ? fixed("number of shares acquired", 2, 12)
                                                 : fixed("number of shares acquired", 0, 7)}};
  return sp;
}

// The totals of an employee and of the file, by their qualifier.
using Totals = std::map<int, Money>;

// Where each total of an employee stands: after its section (C's cross-section totals after
// C's own), in this order.
constexpr int kSectionTotals[4][10] = {{304, 305, 351, 352},
                                       {317, 318, 319, 353, 354, 355},
                                       {337, 338, 339, 601, 356, 357, 358, 602, 603, 604},
                                       {346, 347, 348}};
// How many entries of each row above are in use. The rest of a row is filled with zeros, so a
// count set too high would bring in a total with qualifier 0, and one set too low would drop a
// total from the layouts, the sums and the file together.
constexpr int kSectionTotalCount[4] = {4, 6, 10, 3};

// The grand totals of the trailer: the qualifier of each and the employee total it adds up.
constexpr int kGrandTotals[23][2] = {
    {710, 304}, {711, 305}, {712, 317}, {713, 318}, {714, 319}, {715, 337}, {716, 338}, {717, 339},
    {718, 601}, {719, 351}, {720, 352}, {721, 353}, {722, 354}, {723, 355}, {724, 356}, {725, 357},
    {726, 358}, {727, 602}, {728, 603}, {729, 604}, {730, 346}, {731, 347}, {732, 348}};

// Holds the layout of every line this writer fills itself. The totals and grand totals are kept in
// maps by qualifier, so the writer finds a layout with the same number that keys the amount.
struct Layouts {
  HeaderLayouts header;
  EmployeeLayouts employee;
  std::array<SectionLayouts, 4> sections{sectionLayouts(0), sectionLayouts(1), sectionLayouts(2),
                                         sectionLayouts(3)};
  std::map<int, SegmentLayout> totals;
  SegmentLayout trailerStart{"T1", "RFF", {lit("AWW2     ")}};
  SegmentLayout count{"T2", "RFF", {lit("AWX"), left("number of employee groups", 6)}};
  std::map<int, SegmentLayout> grand;

  // Derives the total lines from the two tables, so a qualifier added there gets its layout
  // without further work. The number's text comes from a temporary string while lit takes a bare
  // pointer, which is why it goes through keptTitle.
  Layouts() {
    for (int s = 0; s < 4; ++s)
      for (int i = 0; i < kSectionTotalCount[s]; ++i) {
        const int q = kSectionTotals[s][i];
        totals[q] = {"E8", "MOA", {lit(keptTitle(std::to_string(q))), fixed("total", 2, 11)}};
      }
    for (const auto& g : kGrandTotals)
      grand[g[0]] = {
          "T3", "MOA", {lit(keptTitle(std::to_string(g[0]))), fixed("grand total", 2, 15)}};
  }
};

// Built on the first call and kept until the program ends, so references into it stay valid for as
// long as a writer runs.
const Layouts& layouts() {
  static const Layouts s;
  return s;
}

// A row of the file: a share-option group's, with shares acquired.
bool countsAsShareRow(const data::Row& g) {
  // The rows handed to the writer come from every group, so the group range is checked here. A
  // negative number of shares still counts; just zero is left out. The query in
  // logDuplicateShareRows repeats the same two conditions and has to change with this one.
  const qint64 group = g.integer(u"GRPID");
  return group >= 1 && group <= 9999 && !g.scaled5(u"NUM_SHARE_ACQ").isZero();
}

class CrimsonAppendix8b {
 public:
  // Keeps references to all three arguments, so they must outlive the writer.
  CrimsonAppendix8b(WriterContext& ctx, OutputFile& file, const CodeBook& codes)
      : m_ctx(ctx), m_file(file), m_codes(codes) {}

  Status header(const HeaderSource& source);
  // Writes one employee with his four sections and returns true, or returns false with nothing
  // written when none of his rows counts. The caller's count of employees depends on that answer.
  Result<bool> employee(const data::Row& e, const data::Rows& grants);
  Status trailer();

 private:
  // Passes m_who along as the name for the log, so header(), employee() and trailer() each set it
  // before their first line. section() relies on the name employee() has set.
  Status put(const Segment& s) { return writeSegment(m_file, s, m_ctx.log, m_who); }
  Status section(int s, const std::vector<const data::Row*>& rows, const Totals& own);

  WriterContext& m_ctx;
  OutputFile& m_file;
  const CodeBook& m_codes;
  QString m_who;
  // Raised just before an employee's first line, so employees without share rows leave no gap in
  // the numbering. Its last value is the trailer's number of employee groups.
  qint64 m_sequence = 0;
  // Sums over the employees written so far, by the employee total's qualifier (304 and so on), not
  // by the trailer's own (710 and so on); kGrandTotals links the two.
  Totals m_grand;
};

Status CrimsonAppendix8b::header(const HeaderSource& source) {
  const HeaderLayouts& h = layouts().header;
  m_who = QStringLiteral("IRA8B header");
  const QString payerType =
      source.payerIdType.trimmed().isEmpty() ? QStringLiteral("0") : source.payerIdType;
  // The array order is the file order. The batch indicator is "O" for exactly that option and "A"
  // for anything else. An ERIS date that is not valid goes in as an empty value, and its line is
  // still written.
  const Segment lines[] = {
      Segment(h.unb),
      Segment(h.unh),
      Segment(h.bgm),
      Segment(h.start),
      Segment(h.companyType).add(source.companyType),
      Segment(h.form),
      Segment(h.payerType).add(payerType),
      Segment(h.batch).add(m_ctx.options.batch == QLatin1String("O") ? QStringLiteral("O")
                                                                     : QStringLiteral("A")),
      Segment(h.year).add(m_ctx.context.yearText()),
      Segment(h.date).add(m_ctx.today),
      Segment(h.eris).add(source.erisDate.isValid() ? ElementValue(source.erisDate)
                                                    : ElementValue())};
  for (const Segment& line : lines)
    if (Status s = put(line); !s) return s;
  return writeEmployerLines(m_file, m_ctx, source, true);
}

// The employee's totals by their qualifier. Section C's cross-section totals take in section D,
// so they are all worked out before the first section is written.
Totals employeeTotals(const std::array<std::vector<const data::Row*>, 4>& bySection, ErrorLog& log,
                      const QString& empNo) {
  // Each total is set to zero first, so the result has an entry for all of them even when a
  // section has no rows. section() looks them up with at(), which would throw on a missing one.
  Totals t;
  for (int s = 0; s < 4; ++s)
    for (int i = 0; i < kSectionTotalCount[s]; ++i) t[kSectionTotals[s][i]] = Money();
  for (int s = 0; s < 4; ++s) {
    const ShareSection& def = kShareSections[s];
    for (const data::Row* g : bySection[s]) {
      // Section A has no scheme column, so its scheme gain stays zero and is added to no total.
      const Money scheme = def.schemeColumn ? g->money(def.schemeColumn) : Money();
      const Money notQualifying = g->money(u"GROSS_NQTE"), gains = g->money(u"GROSS_SOG");
      const bool old = grantedBefore2003(*g);
      if (s == 3) {
        // Section D takes in every row where A to C are added up, but a grant before 2003
        // is no grant of the scheme: each of its amounts is reported and kept out of the
        // section's own totals.
        t[602] += gains;
        t[604] += notQualifying;
        if (old) {
          for (int i = 0; i < 3; ++i) log.log(crimson_messages::invalidErisDate(empNo));
          continue;
        }
        // A section D grant that is not an old one, with a scheme gain of 10, 30 not qualifying
        // and gains of 40, adds 10 to 346, 30 to 347 and 40 to 348. Through the lines above it has
        // also added 40 to 602 and 30 to 604.
        t[346] += scheme;
        t[347] += notQualifying;
        t[348] += gains;
        continue;
      }
      // The cross-section totals are split by the age of the grant: 601 and 603 take the gains and
      // the amounts not qualifying of old grants in A to C, 602 and 604 those of the others.
      t[old ? 601 : 602] += gains;
      t[old ? 603 : 604] += notQualifying;
      if (s == 0) {
        t[old ? 304 : 351] += notQualifying;
        t[old ? 305 : 352] += gains;
        continue;
      }
      // The three totals of a scheme have consecutive qualifiers, so a base number and offsets 0
      // to 2 reach them. An old grant in section C with a scheme gain of 50, 20 not qualifying and
      // gains of 80 adds 50 to 337, 20 to 338 and 80 to 339, besides 80 to 601 and 20 to 603.
      const int before = s == 1 ? 317 : 337, from = s == 1 ? 353 : 356;
      t[old ? before : from] += scheme;
      t[(old ? before : from) + 1] += notQualifying;
      t[(old ? before : from) + 2] += gains;
    }
  }
  return t;
}

// Writes one section in full: its GIS line, the lines of each grant, then its totals. With no rows
// the GIS line and the totals still go out. The number of grants is not capped at fifteen here,
// unlike a detail of the 9300-character files.
Status CrimsonAppendix8b::section(int s, const std::vector<const data::Row*>& rows,
                                  const Totals& own) {
  static const char* const kWords[4] = {"ESOP", "EESOP", "CSOP", "NSOP"};
  const SectionLayouts& sp = layouts().sections[s];
  const ShareSection& def = kShareSections[s];
  if (Status st = put(Segment(sp.gis).add(QString::fromLatin1(kWords[s]))); !st) return st;
  int number = 0;
  for (const data::Row* g : rows) {
    const QString name = g->text(u"COMPY_NAME");
    // Row numbers start again at 1 in each section. The company name is split over two elements of
    // 20 characters: of a 45-character name, characters 1-20 and 21-40 are written and the last
    // five are dropped. A name of 20 or fewer leaves the second element empty.
    const Segment head[] = {Segment(sp.lin).add(QString::number(++number)), Segment(sp.plan),
                            Segment(sp.kind), Segment(sp.shareType).add(g->text(u"SHARE_TYPE")),
                            Segment(sp.company)
                                .add(normalisedPayerId(g->text(u"RCB_NO")))
                                .add(name.left(20))
                                .add(name.mid(20, 20))};
    for (const Segment& line : head)
      if (Status st = put(line); !st) return st;
    for (const GrantAmount& a : sp.amounts) {
      // A null column stands for the scheme gain and occurs in the layouts of sections B to D,
      // which have a scheme column. Section A has none, so a null column among its amounts would
      // reach the row as a null name.
      const char16_t* column = a.column ? a.column : def.schemeColumn;
      Segment line(a.layout);
      if (a.scaled)
        line.add(g->scaled5(column));
      else
        line.add(g->money(column));
      if (Status st = put(line); !st) return st;
    }
    auto day = [&](const char16_t* column) -> ElementValue {
      const QDate d = g->date(column);
      return d.isValid() ? ElementValue(d) : ElementValue();
    };
    // Section A shows the exercise date first (400, then 401), the others the grant date first.
    // The columns must be swapped along with the layouts, or the dates would stand under each
    // other's qualifier.
    const char16_t* first = sp.grantDateFirst ? u"DATE_SOG" : u"DATE_ESO";
    const char16_t* second = sp.grantDateFirst ? u"DATE_ESO" : u"DATE_SOG";
    const Segment tail[] = {Segment(sp.firstDate).add(day(first)),
                            Segment(sp.secondDate).add(day(second)),
                            Segment(sp.quantity).add(g->scaled5(u"NUM_SHARE_ACQ"))};
    for (const Segment& line : tail)
      if (Status st = put(line); !st) return st;
  }
  for (int i = 0; i < kSectionTotalCount[s]; ++i) {
    const int q = kSectionTotals[s][i];
    if (Status st = put(Segment(layouts().totals.at(q)).add(own.at(q))); !st) return st;
  }
  return {};
}

Result<bool> CrimsonAppendix8b::employee(const data::Row& e, const data::Rows& grants) {
  // Points into grants, so it is valid for this call and no longer. The rows keep their order
  // within each section.
  std::array<std::vector<const data::Row*>, 4> bySection;
  bool any = false;
  for (const data::Row& g : grants) {
    if (!countsAsShareRow(g)) continue;
    // The four types differ, so a row lands in one section at most. A row whose type matches none
    // is passed over, and an employee with just such rows is not written.
    for (int s = 0; s < 4; ++s)
      if (g.text(u"TYPE").trimmed() == QLatin1String(kShareSections[s].type)) {
        bySection[s].push_back(&g);
        any = true;
      }
  }
  if (!any) return false;

  const EmployeeLayouts& sp = layouts().employee;
  const QString empNo = e.text(u"EMP_NO");
  m_who = QStringLiteral("Employee ") + empNo;
  const CrimsonIdentity id = crimsonLineIdentity(e, empNo, m_ctx.log, true);
  const QString nationality = e.text(u"NATIONAL_CODE");
  // Two cases are kept apart: when the lookup gives no code, "999" is written without a message
  // here; when it gives a blank one, that is logged and written as it stands. A blank sex is
  // likewise logged and does not stop the employee.
  const std::optional<QString> code = m_codes.irasCode(nationality);
  if (code && code->trimmed().isEmpty())
    m_ctx.log.log(crimson_messages::blankNationalityCode(empNo));
  const QString sex = e.text(u"SEX");
  if (sex.trimmed().isEmpty()) m_ctx.log.log(crimson_messages::blankSex(empNo));
  const QDate born = e.date(u"DOB");
  const Segment head[] = {
      Segment(sp.lin).add(QString::number(++m_sequence)),
      Segment(sp.start),
      Segment(sp.idType).add(id.type.isEmpty() ? ElementValue() : ElementValue(id.type)),
      Segment(sp.nationality).add(code ? *code : QStringLiteral("999")),
      Segment(sp.sex).add(sex),
      Segment(sp.employee).add(id.number).add(e.text(u"EMP_NAME")),
      Segment(sp.birth).add(born.isValid() ? ElementValue(born) : ElementValue())};
  for (const Segment& line : head)
    if (Status st = put(line); !st) return st.error();

  // Worked out before the first section because section C prints 602 and 604, which include
  // amounts from section D.
  const Totals own = employeeTotals(bySection, m_ctx.log, empNo);
  for (int s = 0; s < 4; ++s)
    if (Status st = section(s, bySection[s], own); !st) return st.error();
  // With 304 at 100 for one employee and -40 for another, the trailer's 710 shows 100 and not 60,
  // though the second employee's own line still shows -40. Other totals are added whatever their
  // sign.
  for (const auto& [q, total] : own)
    // An employee's negative total of grants not qualifying before 2003 is left out.
    if (q != 304 || total >= Money()) m_grand[q] += total;
  return true;
}

Status CrimsonAppendix8b::trailer() {
  const Layouts& sp = layouts();
  m_who = QStringLiteral("IRA8B trailer");
  if (Status s = put(Segment(sp.trailerStart)); !s) return s;
  if (Status s = put(Segment(sp.count).add(QString::number(m_sequence))); !s) return s;
  // Goes by the order of the table, which is that of the trailer lines. A total with no entry in
  // m_grand yet, as when no employee was written, is created at zero by the lookup and printed as
  // such.
  for (const auto& g : kGrandTotals)
    if (Status s = put(Segment(sp.grand.at(g[0])).add(m_grand[g[1]])); !s) return s;
  return writeSegmentLine(m_file, closingLine(), m_ctx.log, m_who);
}

// The share rows entered twice for one transaction, found for the employees of the selection
// before the file is written. The file is written all the same.
Status logDuplicateShareRows(WriterContext& ctx) {
  data::Params params{{QStringLiteral("YEAR"), ctx.context.yearText()}};
  // The text is placed straight after "SELECT EMPLOYEE.EMP_NO " inside the IN brackets, so it has
  // to begin with the FROM clause and bring in EMPLOYEE.
  const QString selection = selectionFrom(ctx.db, ctx.context, params, QString());
  // Rows are taken as duplicates when the grouped columns agree. The group number and the gross
  // amounts are not among them, so two rows that differ just in those are still reported. Three
  // equal rows form one group and give one message.
  const QString sql = QStringLiteral(
                          "SELECT EMP_NO, TYPE FROM APPD8B WHERE YEAR = :YEAR AND GRPID >= 1 AND "
                          "GRPID <= 9999 AND NUM_SHARE_ACQ <> 0 AND EMP_NO IN (SELECT "
                          "EMPLOYEE.EMP_NO ") +
                      selection +
                      QStringLiteral(
                          ") GROUP BY EMP_NO, SHARE_TYPE, COMPY_NAME, RCB_NO, PRICE_SO, "
                          "MKT_VAL_ESO, MKT_VAL_SOG, DATE_ESO, DATE_SOG, NUM_SHARE_ACQ, TYPE "
                          "HAVING COUNT(*) > 1 ORDER BY EMP_NO, TYPE");
  // Read in full before anything is logged: the log writes to the same connection.
  QStringList messages;
  // Returning true keeps the reading going to the last row. A type that is none of the four
  // sections gives no message.
  Status s = ctx.db.forEach(sql, params, [&](const data::Row& r) {
    const QString type = r.text(u"TYPE").trimmed();
    for (const ShareSection& section : kShareSections)
      if (type == QLatin1String(section.type))
        messages << crimson_messages::duplicateShareRecord(r.text(u"EMP_NO"),
                                                           QString::fromLatin1(section.label));
    return true;
  });
  if (!s) return s;
  for (const QString& m : messages) ctx.log.log(m);
  return {};
}

}  // namespace

// Returns copies of the layouts in one list, made on the first call. It is not the order of the
// file throughout: the employee totals stand together after the four sections, in ascending
// qualifier order from the map, whereas in the file they follow their own section.
const std::vector<SegmentLayout>& crimsonAppendix8bSegments() {
  static const std::vector<SegmentLayout> all = [] {
    const Layouts& sp = layouts();
    const HeaderLayouts& h = sp.header;
    const EmployeeLayouts& e = sp.employee;
    std::vector<SegmentLayout> v{h.unb,  h.unh,       h.bgm,   h.start,  h.companyType,
                                 h.form, h.payerType, h.batch, h.year,   h.date,
                                 h.eris, e.lin,       e.start, e.idType, e.nationality,
                                 e.sex,  e.employee,  e.birth};
    for (const SectionLayouts& s : sp.sections) {
      for (const SegmentLayout* one : {&s.gis, &s.lin, &s.plan, &s.kind, &s.shareType, &s.company})
        v.push_back(*one);
      for (const GrantAmount& a : s.amounts) v.push_back(a.layout);
      v.push_back(s.firstDate);
      v.push_back(s.secondDate);
      v.push_back(s.quantity);
    }
    for (const auto& [q, layout] : sp.totals) v.push_back(layout);
    v.push_back(sp.trailerStart);
    v.push_back(sp.count);
    for (const auto& [q, layout] : sp.grand) v.push_back(layout);
    return v;
  }();
  return all;
}

// Returns the number of employees written, or the first error met. A count of zero can mean that
// no shares were acquired, in which case no file is created.
Result<FileCount> writeCrimsonAppendix8bFile(WriterContext& ctx, OutputFiles& files,
                                             const QString& target) {
  const session::YearContext& c = ctx.context;
  // Without shares acquired in the year there is no file.
  auto shares = shareOptionTotal(ctx.db, c, 1, 9999);
  if (!shares) return shares.error();
  if (data::scaled5From(*shares).isZero()) return FileCount{};

  // All that can fail in loading is done before files.create, so an error in the limit check,
  // header source, code book or duplicate query returns before the file is opened.
  auto employees = employeesWithinLimit(ctx);
  if (!employees) return employees.error();
  auto source = headerSource(ctx.db, c);
  if (!source) return source.error();
  auto codes = CodeBook::load(ctx.db);
  if (!codes) return codes.error();
  if (Status s = logDuplicateShareRows(ctx); !s) return s.error();

  auto file = files.create(target);
  if (!file) return file.error();
  CrimsonAppendix8b writer(ctx, **file, *codes);
  if (Status s = writer.header(*source); !s) return s.error();

  // Employees are taken by their IR8A row of type "C". The lambda passes on the writer's true or
  // false, so those without counting share rows stay out of the count, in step with m_sequence.
  auto count = forEachShareholder(
      ctx, static_cast<int>(*employees), QStringLiteral("C"),
      [&](const data::Row& e, const data::Rows& grants) { return writer.employee(e, grants); });
  if (!count) return count.error();
  // A cancelled run returns its count at once and gets no trailer, so what has been written by
  // then is not a complete file.
  if (count->cancelled) return *count;
  if (Status st = writer.trailer(); !st) return st.error();
  return *count;
}

}  // namespace ye::submission
