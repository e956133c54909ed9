/*
 * Writes the Appendix 8B files, one for each range of five grant groups that has shares.
 * writeAppendix8bFiles loads what the files have in common and calls writeFile for each range.
 * That drives a FileWriter through its header, the employees fed to it by forEachShareholder, and
 * the trailer. While employee() fills a detail record section by section, the writer adds up the
 * same totals for the trailer, so the trailer has to come last. The layouts are computed in loops,
 * and the loops that set the fields must use the same sections, lines and totals.
 */
#include "submission/appendix8b_file.h"

#include "base/money.h"
#include "submission/itf_common.h"
#include "submission/itf_writer.h"
#include "submission/writer_support.h"
#include "submission/year_end_data.h"

#include <QFileInfo>

#include <array>

namespace ye::submission {

QString appendix8bFileName(const QString& basePath, int k) {
  const QString given = QFileInfo(basePath).fileName();
  // Only the name is put in capitals: on a file system that tells cases apart, the folder
  // would otherwise be another one.
  QString name = upperAscii(given);
  const QString number = QStringLiteral("_%1").arg(k);
  // The name is already in capitals, so .txt and .Txt match too. The number goes in four
  // characters from the end, just before the dot.
  if (name.endsWith(QLatin1String(".TXT")))
    name.insert(name.size() - 4, number);
  else
    name += number;
  // The folder is cut from the path by the length of the name as given, before the number was
  // added to it.
  return basePath.left(basePath.size() - given.size()) + name;
}

// The names are worked out without looking at the data or the disk, so they include files that a
// run may leave unwritten.
QStringList appendix8bFileNames(const QString& basePath) {
  QStringList names;
  for (int k = 1; k <= kAppendix8bFiles; ++k) names << appendix8bFileName(basePath, k);
  return names;
}

bool grantedBefore2003(const data::Row& grant) {
  // An invalid QDate sorts before every valid one, so without the isValid test a grant with no
  // date would count as made before 2003. A grant of 1 January 2003 itself is not before.
  const QDate granted = grant.date(u"DATE_SOG");
  return grant.text(u"SHARE_TYPE").trimmed() == QLatin1String("ESOP") && granted.isValid() &&
         granted < QDate(2003, 1, 1);
}

// Calls write for each employee of the selection with his grants of the year. write answers
// whether it wrote a detail, and that answer becomes the 1 or 0 handed on for the count; an error
// from it ends the run.
Result<FileCount> forEachShareholder(
    WriterContext& ctx, int employees, const QString& type,
    const std::function<Result<bool>(const data::Row&, const data::Rows&)>& write) {
  FileCount count;
  ctx.progress.show(employees, appendix8b_messages::kProgress);
  SelectionBlocks blocks(
      ctx,
      QStringLiteral("EMPLOYEE.EMP_NO, EMPLOYEE.EMP_NAME, EMPLOYEE.NEW_IC, "
                     "EMPLOYEE.INCOME_TAX_AC_NO, EMPLOYEE.EMP_PASS_AC_NO, EMPLOYEE.PASSPORT_NO, "
                     "EMPLOYEE.NATIONAL_CODE, EMPLOYEE.SEX, EMPLOYEE.DOB"),
      type);
  // Filled for a whole block by the first callback and read employee by employee in the second,
  // which saves a query for each employee.
  RowsByEmployee grants;
  Status s = forEachEmployee(
      ctx, blocks, appendix8b_messages::kProgress,
      [&](const EmployeeBlock& block) -> Status {
        // The order by GRPID and INC_NO decides which line of a section each grant takes, and
        // which grants are left over when there are more than lines.
        auto read = rowsOfBlock(
            ctx.db,
            QStringLiteral("SELECT EMP_NO, GRPID, TYPE, RCB_NO, COMPY_NAME, SHARE_TYPE, DATE_SOG, "
                           "DATE_ESO, PRICE_SO, MKT_VAL_SOG, MKT_VAL_ESO, NUM_SHARE_ACQ, EESOP, "
                           "CSOP, ERIS, GROSS_NQTE, GROSS_SOG FROM APPD8B WHERE YEAR = :YEAR"),
            QStringLiteral("EMP_NO"), {{QStringLiteral("YEAR"), ctx.context.yearText()}}, block,
            QStringLiteral("ORDER BY EMP_NO, GRPID, INC_NO"));
        if (!read) return read.error();
        grants = std::move(*read);
        return {};
      },
      [&](const data::Row& e) -> Result<qint64> {
        auto written = write(e, rowsOf(grants, e.text(u"EMP_NO")));
        if (!written) return written.error();
        return *written ? 1 : 0;
      },
      count);
  if (!s) return s.error();
  return count;
}

const Layout& appendix8bHeaderLayout() {
  // The fields follow one another without a gap, and the filler closes the record: 279 + 9022 - 1
  // = 9300.
  static const Layout layout{"Appendix 8B header",
                             9300,
                             {{1, 1, 1, Encoding::Text, "Record type"},
                              {2, 2, 1, Encoding::Text, "Source"},
                              {3, 3, 4, Encoding::Text, "Basis year"},
                              {4, 7, 2, Encoding::Text, "Payment type"},
                              {5, 9, 1, Encoding::Text, "Payer ID type"},
                              {6, 10, 12, Encoding::Text, "Payer ID number"},
                              {7, 22, 30, Encoding::Text, "Authorised person"},
                              {8, 52, 30, Encoding::Text, "Designation"},
                              {9, 82, 60, Encoding::Text, "Employer name"},
                              {10, 142, 20, Encoding::Text, "Telephone"},
                              {11, 162, 60, Encoding::Text, "E-mail"},
                              {12, 222, 1, Encoding::Text, "Batch indicator"},
                              {13, 223, 8, Encoding::Date, "Batch date"},
                              {14, 231, 8, Encoding::Date, "ERIS incorporation date"},
                              {15, 239, 30, Encoding::Blank, "Division or branch"},
                              {16, 269, 10, Encoding::TextRight, "Form name"},
                              {17, 279, 9022, Encoding::Blank, "Filler"}}};
  return layout;
}

namespace {

constexpr const ShareSection* kSections = kShareSections;

// One field of a grant line; buildDetail repeats the table of these for every line of every
// section.
struct Item {
  GrantItem item;
  int width;
  Encoding encoding;
  const char* title;
};
// The order is the order in the record, since positions are found by adding up the widths. They
// come to 148 characters a line, or 139 in section A, which has no scheme gain.
constexpr Item kItems[] = {
    {GrantItem::Filler, 1, Encoding::Blank, "filler"},
    {GrantItem::Registration, 12, Encoding::Text, "company registration number"},
    {GrantItem::Company, 40, Encoding::Text, "company name"},
    {GrantItem::ShareType, 4, Encoding::Text, "share type"},
    {GrantItem::GrantDate, 8, Encoding::Date, "date of grant"},
    {GrantItem::ExerciseDate, 8, Encoding::Date, "date of exercise"},
    {GrantItem::ExercisePrice, 12, Encoding::Digits, "exercise price"},
    {GrantItem::GrantValue, 12, Encoding::Digits, "market value at grant"},
    {GrantItem::ExerciseValue, 12, Encoding::Digits, "market value at exercise"},
    {GrantItem::Shares, 12, Encoding::Digits, "number of shares acquired"},
    {GrantItem::SchemeGain, 9, Encoding::Cents, "scheme gain"},
    {GrantItem::NotQualifying, 9, Encoding::Cents, "gross amount not qualifying"},
    {GrantItem::Gains, 9, Encoding::Cents, "gross amount of gains"}};

// The titles go in pairs, from 2003 and then before 2003. Totals::values has the same order, so an
// index is twice the pair's number plus 1 for the earlier grants.
constexpr const char* kTotalTitles[6] = {"scheme gain from 2003",    "scheme gain before 2003",
                                         "not qualifying from 2003", "not qualifying before 2003",
                                         "gains from 2003",          "gains before 2003"};

// How many totals a section writes: section A has no scheme gain.
int totalsOf(int section) { return section == 1 ? 4 : 6; }
// The title of a section's total n, counted as that section writes them.
const char* totalTitle(int section, int n) { return kTotalTitles[n - 1 + (section == 1 ? 2 : 0)]; }

Layout buildDetail() {
  Layout l = detailLayoutStart("Appendix 8B detail", 9300);
  l.fields.push_back({6, 95, 3, Encoding::Text, "Nationality"});
  l.fields.push_back({7, 98, 1, Encoding::Text, "Sex"});
  l.fields.push_back({8, 99, 8, Encoding::Date, "Date of birth"});
  // The first position after the date of birth, 99 + 8. From here on the position is a running
  // sum.
  int position = 107;
  for (int s = 1; s <= 4; ++s) {
    const std::string section = std::string("Section ") + kSections[s - 1].letter;
    for (int line = 1; line <= kAppendix8bLines; ++line) {
      for (const Item& item : kItems) {
        // Section A has no such field at all: the fields after it move up instead of leaving
        // blanks.
        if (s == 1 && item.item == GrantItem::SchemeGain) continue;
        l.fields.push_back(
            {appendix8bLineField(s, line, item.item), position, item.width, item.encoding,
             keptTitle(section + " line " + std::to_string(line) + " " + item.title)});
        position += item.width;
      }
    }
    // A section's totals come straight after its own lines, before the next section starts.
    for (int n = 1; n <= totalsOf(s); ++n) {
      l.fields.push_back({appendix8bTotalField(s, n), position, 10, Encoding::Cents,
                          keptTitle(section + " total " + totalTitle(s, n))});
      position += 10;
    }
  }
  // These positions are fixed, so the running one must end at 9072. It does with 15 lines a
  // section: 107 + 15 × (139 + 3 × 148) + 40 + 3 × 60 = 9072. A changed width or number of lines
  // needs this table changed too.
  const FieldSpec tail[] = {{17, 9072, 11, Encoding::Cents, "Total not qualifying from 2003"},
                            {18, 9083, 11, Encoding::Cents, "Total not qualifying before 2003"},
                            {19, 9094, 11, Encoding::Cents, "Total gains from 2003"},
                            {20, 9105, 11, Encoding::Cents, "Total gains before 2003"},
                            {21, 9116, 135, Encoding::Blank, "Filler"},
                            {22, 9251, 50, Encoding::Blank, "Filler"}};
  for (const FieldSpec& f : tail) l.fields.push_back(f);
  return l;
}

Layout buildTrailer() {
  Layout l{"Appendix 8B trailer",
           9300,
           {{1, 1, 1, Encoding::Text, "Record type"},
            {2, 2, 6, Encoding::Text, "Number of detail records"}}};
  // Follows the record type and the six characters of the count: 2 + 6 = 8.
  int position = 8;
  for (int s = 1; s <= 4; ++s) {
    for (int n = 1; n <= totalsOf(s); ++n) {
      l.fields.push_back({appendix8bTrailerField(s, n), position, 14, Encoding::Cents,
                          keptTitle(std::string("Section ") + kSections[s - 1].letter + " total " +
                                    totalTitle(s, n))});
      position += 14;
    }
  }
  // The grand totals leave out the scheme gain, so n = 1 takes title 2, the first amount not
  // qualifying. Number 5 stands for the whole file where 1 to 4 stand for sections.
  for (int n = 1; n <= 4; ++n) {
    l.fields.push_back({appendix8bTrailerField(5, n), position, 14, Encoding::Cents,
                        keptTitle(std::string("Grand total ") + kTotalTitles[n + 1])});
    position += 14;
  }
  // The filler starts where the sums end: 8 + 22 section totals and 4 grand totals of 14
  // characters each make 372.
  l.fields.push_back({8, 372, 8929, Encoding::Blank, "Filler"});
  return l;
}

}  // namespace

const Layout& appendix8bDetailLayout() {
  static const Layout layout = buildDetail();
  return layout;
}

const Layout& appendix8bTrailerLayout() {
  static const Layout layout = buildTrailer();
  return layout;
}

namespace {

// The six totals of a section, or the four (without the scheme gain) of an employee and of
// the whole file; a grant made before 2003 under an ESOP counts apart.
struct Totals {
  // Every section keeps six values, even section A, whose first two stay zero. That lets add()
  // work on all sections alike; ofSection() skips those two when section A is written.
  std::array<Money, 6> values{};  // in the order kTotalTitles names them

  void add(const Totals& other) {
    for (size_t i = 0; i < values.size(); ++i) values[i] += other.values[i];
  }
  // Total n (1-based) of section s as that section writes them.
  Money& ofSection(int s, int n) { return values[n - 1 + (s == 1 ? 2 : 0)]; }
};

// One file of the five: the employees with shares, their grants within the file's groups.
class FileWriter {
 public:
  // The context, file, source and code book are held by reference and must outlive the writer.
  FileWriter(WriterContext& ctx, OutputFile& file, const HeaderSource& source,
             const CodeBook& codes, int firstGroup, int lastGroup)
      : m_ctx(ctx),
        m_file(file),
        m_source(source),
        m_codes(codes),
        m_first(firstGroup),
        m_last(lastGroup) {}

  // Call header() once, then employee() for each employee, then trailer() once: the records go out
  // in the order of the calls, and the trailer writes sums that employee() has collected.
  Status header();
  // Writes the employee's detail when he has shares in any group; says whether he had.
  Result<bool> employee(const data::Row& e, const data::Rows& grants);
  Status trailer(qint64 details);

 private:
  // Fills section s of the record r and returns its totals; it does not touch the sums of the
  // file, which employee() keeps.
  Totals section(Record& r, int s, const QString& empNo, const data::Rows& grants);

  WriterContext& m_ctx;
  OutputFile& m_file;
  const HeaderSource& m_source;
  const CodeBook& m_codes;
  int m_first, m_last;
  // Sums over the details of this one file. Each file has its own writer, so they start from zero.
  std::array<Totals, 4> m_sections{};
  Totals m_grand;
};

Status FileWriter::header() {
  Record h(appendix8bHeaderLayout());
  const bool six = m_source.companyType.trimmed() == QLatin1String("6");
  // The first field tells the records apart: 0 for the header, 1 for a detail, 2 for the trailer.
  // Fields 15 and 17 are blank by their encoding and need no value.
  h.set(1, QStringLiteral("0"))
      .set(2, six ? QStringLiteral("6") : QStringLiteral("9"))
      .set(3, m_ctx.context.yearText())
      .set(4, QStringLiteral("13"))
      .set(5, m_source.payerIdType)
      .set(6, payerIdNumber(m_source.employer.registration, m_ctx.log))
      .set(7, authorisedPerson(m_source, m_ctx.log))
      .set(8, m_source.designation)
      .set(9, m_source.employer.name)
      .set(10, m_source.employer.telephone)
      .set(11, m_source.email)
      .set(12,
           m_ctx.options.batch == QLatin1String("O") ? QStringLiteral("O") : QStringLiteral("A"))
      .set(13, m_ctx.today)
      .set(14, m_source.erisDate)
      .set(16, QStringLiteral("A8B"));
  return writeRecord(m_file, h, m_ctx.log, QStringLiteral("Appendix 8B header"));
}

Totals FileWriter::section(Record& r, int s, const QString& empNo, const data::Rows& grants) {
  const ShareSection& def = kSections[s - 1];
  // These point into the caller's grants, which must stay unchanged until the section is done.
  std::vector<const data::Row*> rows;
  for (const data::Row& g : grants) {
    const qint64 group = g.integer(u"GRPID");
    // A grant belongs here when its type is the section's and its group is in the file's range, 6
    // to 10 for the second file for example.
    if (g.text(u"TYPE").trimmed() == QLatin1String(def.type) && group >= m_first && group <= m_last)
      rows.push_back(&g);
  }
  // Grants past the last line are named in the log and enter neither the lines nor the totals
  // below.
  if (rows.size() > kAppendix8bLines)
    m_ctx.log.log(appendix8b_messages::tooManyGrants(empNo, QString::fromLatin1(def.label)));

  Totals t;
  bool schemeGains = false;
  for (int line = 1; line <= kAppendix8bLines && line <= static_cast<int>(rows.size()); ++line) {
    const data::Row& g = *rows[line - 1];
    auto field = [&](GrantItem item) { return appendix8bLineField(s, line, item); };
    // Prices, values and share counts go out as whole numbers of their scaled units, because their
    // fields are plain digits and not cents.
    auto scaled = [&](const char16_t* column) {
      return static_cast<qint64>(g.scaled5(column).units());
    };
    const QString shareType = g.text(u"SHARE_TYPE");
    const QDate granted = g.date(u"DATE_SOG");
    // A section without a scheme column shows 0 as the market value at grant, whatever the grant's
    // row holds.
    r.set(field(GrantItem::Registration), normalisedPayerId(g.text(u"RCB_NO")))
        .set(field(GrantItem::Company), g.text(u"COMPY_NAME"))
        .set(field(GrantItem::ShareType), shareType)
        .set(field(GrantItem::GrantDate), granted)
        .set(field(GrantItem::ExerciseDate), g.date(u"DATE_ESO"))
        .set(field(GrantItem::ExercisePrice), scaled(u"PRICE_SO"))
        .set(field(GrantItem::GrantValue), def.schemeColumn ? scaled(u"MKT_VAL_SOG") : qint64{0})
        .set(field(GrantItem::ExerciseValue), scaled(u"MKT_VAL_ESO"))
        .set(field(GrantItem::Shares), scaled(u"NUM_SHARE_ACQ"));
    // The totals add the amounts as the lines show them, in cents.
    const Money notQualifying = g.money(u"GROSS_NQTE").roundTo(2);
    const Money gains = g.money(u"GROSS_SOG").roundTo(2);
    r.set(field(GrantItem::NotQualifying), notQualifying).set(field(GrantItem::Gains), gains);
    // Picks the slot within each pair: an ESOP grant of 15 June 2002 has half = 1, so its gains go
    // to values[5]; one of 2004 goes to values[4].
    const int half = grantedBefore2003(g) ? 1 : 0;
    if (def.schemeColumn) {
      // The section's definition names the column that holds its scheme gain. Section A must have
      // none, since its lines have no field to take it.
      const Money scheme = g.money(def.schemeColumn).roundTo(2);
      r.set(field(GrantItem::SchemeGain), scheme);
      t.values[0 + half] += scheme;
      if (!scheme.isZero()) schemeGains = true;
    }
    t.values[2 + half] += notQualifying;
    t.values[4 + half] += gains;
  }
  if (s == 4) {
    // Scheme gains in the fourth section call for an ERIS date in the header. When it is missing
    // the log says so and the record is still written.
    if (schemeGains && !m_source.erisDate.isValid())
      m_ctx.log.log(appendix8b_messages::noErisDate(empNo));
    // A negative scheme gain from 2003 counts as zero for this section. It is raised before the
    // totals are set and returned, so the trailer adds the zero too, while the lines keep their
    // own amounts.
    if (t.values[0] < Money()) t.values[0] = Money();
  }
  for (int n = 1; n <= totalsOf(s); ++n) r.set(appendix8bTotalField(s, n), t.ofSection(s, n));
  return t;
}

// Returns false, with nothing written or added up, when no grant has shares acquired. The test
// covers all groups, so the detail may have empty sections in this file.
Result<bool> FileWriter::employee(const data::Row& e, const data::Rows& grants) {
  data::Rows shares;
  for (const data::Row& g : grants)
    if (!g.scaled5(u"NUM_SHARE_ACQ").isZero()) shares.push_back(g);
  // Leaving here keeps the employee out of the count that the trailer shows.
  if (shares.empty()) return false;

  const QString empNo = e.text(u"EMP_NO");
  Record r(appendix8bDetailLayout());
  const Identity id = identityOf(e, empNo, m_ctx.log, false, QString());
  r.set(1, QStringLiteral("1")).set(2, id.type).set(3, id.number).set(4, e.text(u"EMP_NAME"));
  const QString nationality = e.text(u"NATIONAL_CODE");
  const std::optional<QString> code = m_codes.irasCode(nationality);
  if (code && code->isEmpty())
    m_ctx.log.log(appendix8b_messages::blankNationality(empNo, nationality));
  // Two cases differ: a nationality without an entry in the code book is written as 999, while one
  // whose entry is empty has been logged above and stays blank.
  r.set(6, code ? *code : QStringLiteral("999"));
  const QString sex = e.text(u"SEX");
  // A missing sex or date of birth is reported in the log but does not hold the record back.
  if (sex.trimmed().isEmpty()) m_ctx.log.log(appendix8b_messages::noSex(empNo));
  r.set(7, sex);
  const QDate born = e.date(u"DOB");
  if (!born.isValid()) m_ctx.log.log(appendix8b_messages::noBirthDate(empNo));
  r.set(8, born);

  Totals own;
  for (int s = 1; s <= 4; ++s) {
    // The same totals go three ways: into the record by section(), into the employee's own sum,
    // and into the file's sum for that section.
    const Totals t = section(r, s, empNo, shares);
    own.add(t);
    m_sections[s - 1].add(t);
  }
  // Fields 17 to 20 take values 2 to 5: n = 1 puts the amount not qualifying from 2003 in field
  // 17. The scheme gains at 0 and 1 have no field here.
  for (int n = 1; n <= 4; ++n) r.set(16 + n, own.values[n + 1]);
  m_grand.add(own);
  if (Status s = writeRecord(m_file, r, m_ctx.log, QStringLiteral("Employee ") + empNo); !s)
    return s.error();
  return true;
}

// The number of details comes from the caller, because the writer keeps sums of money but does not
// count its records.
Status FileWriter::trailer(qint64 details) {
  Record t(appendix8bTrailerLayout());
  t.set(1, QStringLiteral("2")).set(2, QString::number(details));
  for (int s = 1; s <= 4; ++s)
    for (int n = 1; n <= totalsOf(s); ++n)
      t.set(appendix8bTrailerField(s, n), m_sections[s - 1].ofSection(s, n));
  // The employees' own totals were added up across the sections, so this is the whole file's sum,
  // again without the scheme gains.
  for (int n = 1; n <= 4; ++n) t.set(appendix8bTrailerField(5, n), m_grand.values[n + 1]);
  return writeRecord(m_file, t, m_ctx.log, QStringLiteral("Appendix 8B trailer"));
}

// Writes one file from header to trailer. The groups limit what the sections show, not which
// employees are read.
Result<FileCount> writeFile(WriterContext& ctx, OutputFiles& files, const QString& target,
                            int firstGroup, int lastGroup, const HeaderSource& source,
                            const CodeBook& codes, int employees) {
  auto file = files.create(target);
  if (!file) return file.error();
  FileWriter writer(ctx, **file, source, codes, firstGroup, lastGroup);
  if (Status s = writer.header(); !s) return s.error();

  // The grants of every group: an employee with shares in another file's groups still gets his
  // (empty) detail here.
  auto count = forEachShareholder(
      ctx, employees, QString(),
      [&](const data::Row& e, const data::Rows& grants) { return writer.employee(e, grants); });
  if (!count) return count.error();
  // A cancelled file gets no trailer; the caller sees the mark and stops.
  if (count->cancelled) return *count;
  if (Status s = writer.trailer(count->details); !s) return s.error();
  // With no detail, the header and trailer just written are given up with the file.
  if (count->details == 0) files.drop(target);
  return *count;
}

}  // namespace

Result<FileCount> writeAppendix8bFiles(WriterContext& ctx, OutputFiles& files,
                                       const QString& basePath) {
  const session::YearContext& c = ctx.context;
  // The limit, the header's source and the code book are the same for every file, so they are read
  // once, before the first file is created.
  auto employees = employeesWithinLimit(ctx);
  if (!employees) return employees.error();
  auto source = headerSource(ctx.db, c);
  if (!source) return source.error();
  auto codes = CodeBook::load(ctx.db);
  if (!codes) return codes.error();

  FileCount last;
  for (int k = 1; k <= kAppendix8bFiles; ++k) {
    // Five groups to a file: k = 1 covers groups 1 to 5, k = 3 covers 11 to 15.
    const int firstGroup = 5 * k - 4, lastGroup = 5 * k;
    auto shares = submission::shareOptionTotal(ctx.db, c, firstGroup, lastGroup);
    if (!shares) return shares.error();
    // A range without shares is passed over before a file is created, so the numbers in the file
    // names may have gaps.
    if (data::scaled5From(*shares).isZero()) continue;
    auto one = writeFile(ctx, files, appendix8bFileName(basePath, k), firstGroup, lastGroup,
                         *source, *codes, static_cast<int>(*employees));
    if (!one) return one.error();
    // Cancelling one file ends the whole run; the count returned is that of the file being
    // written.
    if (one->cancelled) return FileCount{one->details, true};
    // The result is the count of the last file that had details, not a sum: an employee with
    // shares has a detail in every file written, so adding up would count him several times.
    if (one->details > 0) last = *one;
  }
  return last;
}

}  // namespace ye::submission
