/*
 * Maintains the pay codes of a year and the IRAS codes of the nationalities. A pay code is an
 * ALLOWNCE row per code and year; its serial TRNNO ties it to a report column in RTABLE, and its
 * ledger account to a row in GLBODY. Adding and updating check the edit right and the choices
 * first, then write the linked tables in one transaction, so a failure part way commits none of
 * them. Deleting also looks for payments in P_DTRXAW before it removes anything. The nationality
 * functions work on the NAT rows of CODE and their N1CLAIM.
 */
#include "compute/tax_lines.h"

#include "data/table_io.h"

namespace ye::compute {

using data::Dialect;
namespace msg = tax_line_messages;

const std::vector<Choice>& taxLineChoices() {
  // The last entry has a null value, which compares equal to an empty string in Qt. That is how
  // checkChoices lets a code without a tax line through.
  static const std::vector<Choice> choices = {
      {QStringLiteral("1. Gross Salary"), QStringLiteral("1")},
      {QStringLiteral("2. Bonus"), QStringLiteral("2")},
      {QStringLiteral("3. Director fees"), QStringLiteral("3")},
      {QStringLiteral("4. Commission"), QStringLiteral("4")},
      {QStringLiteral("41.Commission - Preceeding Year Income"), QStringLiteral("41")},
      {QStringLiteral("5. Pension"), QStringLiteral("5")},
      {QStringLiteral("61. Allowance - Transport"), QStringLiteral("61")},
      {QStringLiteral("62. Allowance - Entertainment"), QStringLiteral("62")},
      {QStringLiteral("63. Allowance - Other"), QStringLiteral("6")},
      {QStringLiteral("9.  Oversea Contribution by Employer"), QStringLiteral("9")},
      {QStringLiteral("71. Gratuity"), QStringLiteral("71")},
      {QStringLiteral("72. Compensation for Loss Office"), QStringLiteral("72")},
      {QStringLiteral("73. Notice Pay$  (By Employer)"), QStringLiteral("73")},
      {QStringLiteral("74. Ex-gratia payment$"), QStringLiteral("74")},
      {QStringLiteral("75. Gratuity - Other payment"), QStringLiteral("75")},
      {QStringLiteral("12. Benefit In Kinds"), QStringLiteral("12")},
      {QStringLiteral("0. Not Taxable"), QStringLiteral("0")},
      {QStringLiteral("99. Other Fund Contribution"), QStringLiteral("99")},
      {QStringLiteral("Undefined item"), QString()},
  };
  return choices;
}

const std::vector<Choice>& benefitChoices() {
  // The values are stored in BFIELD and compared letter for letter, odd spellings included.
  // Respelling one here would make checkChoices refuse the codes already stored with the old form.
  static const std::vector<Choice> choices = {
      {QStringLiteral("Interest Payment"), QStringLiteral("INTEREST_PAYMENT")},
      {QStringLiteral("Life Insurance"), QStringLiteral("LIFE_INSURANCE")},
      {QStringLiteral("Free Holiday"), QStringLiteral("FREE_HOLIDAY")},
      {QStringLiteral("Driver Benefit"), QStringLiteral("DRIVER")},
      {QStringLiteral("Rent Paid By Employee"), QStringLiteral("AV/RENT_EMPLOYEE")},
      {QStringLiteral("Education Expenses"), QStringLiteral("EDUCATIOANL_EXPENSE")},
      {QStringLiteral("Non monetory  Award"), QStringLiteral("NON_MONETORY_AWARD")},
      {QStringLiteral("Club Fees"), QStringLiteral("CLUD_FEE")},
      {QStringLiteral("Asset Gains"), QStringLiteral("ASSET_GAIN")},
      {QStringLiteral("Vehicle Costs"), QStringLiteral("VEHICLE_COST")},
      {QStringLiteral("CAR_BENEFIT"), QStringLiteral("CAR_BENEFIT")},
      {QStringLiteral("OTHER_BENEFIT"), QStringLiteral("OTHER_BENEFIT")},
  };
  return choices;
}

const QStringList& reservedCodes() {
  // Entries must be upper case, because deleteAllowanceCode upper-cases the code before it looks
  // it up here.
  static const QStringList codes = {QStringLiteral("COMC"), QStringLiteral("CDAC"),
                                    QStringLiteral("MOSQ"), QStringLiteral("SINDA"),
                                    QStringLiteral("EUCF")};
  return codes;
}

namespace {

// The pay code writers call this before anything else, so a view-only user is refused before a
// transaction is opened.
Status requireEditRight(const session::YearContext& context) {
  if (context.rights.viewOnly()) return fail(msg::kViewOnly);
  return {};
}

// Compares each value in the form the callers store it: the tax line trimmed, the fund trimmed and
// upper-cased, the benefit column exactly as given. If the stored form changes, the comparison
// must change with it.
Status checkChoices(const AllowanceCode& c) {
  bool known = false;
  for (const Choice& t : taxLineChoices()) known = known || t.value == c.taxLine.trimmed();
  if (!known) return fail(QStringLiteral("\"%1\" is not a tax line of the list.").arg(c.taxLine));
  // An empty benefit column is accepted with every tax line, 12 included.
  if (!c.benefitField.isEmpty()) {
    bool benefit = false;
    for (const Choice& b : benefitChoices()) benefit = benefit || b.value == c.benefitField;
    if (!benefit)
      return fail(QStringLiteral("\"%1\" is not a benefit column.").arg(c.benefitField));
  }
  // " o " passes as O. A blank fund is refused here, so addAllowanceCode puts in N beforehand,
  // while updateAllowanceCode needs the caller to give one.
  const QString fund = c.fund.trimmed().toUpper();
  if (fund != QLatin1String("N") && fund != QLatin1String("O") && fund != QLatin1String("A"))
    return fail(QStringLiteral("The CPF treatment is N (none), O (ordinary) or A (additional)."));
  return {};
}

// Keeps GLBODY in step with the code's ledger account; problems are only reported.
Status linkLedger(data::Database& db, const AllowanceCode& c, Prompter& prompter) {
  // GLBODY is searched and written by the upper-cased code with no year, so the link is shared by
  // all the years that have the code, and the last save decides it.
  const QString code = c.code.trimmed().toUpper();
  const QString gl = c.glCode.trimmed().toUpper();
  auto removeBody = [&] {
    return db.exec(QStringLiteral("DELETE FROM GLBODY WHERE ALLOW_DED_CODE = :CODE"),
                   {{QStringLiteral("CODE"), code}});
  };
  // Clearing the account of a code removes its ledger link.
  if (gl.isEmpty()) {
    if (auto r = removeBody(); !r) return r.error();
    return {};
  }
  auto account = db.selectOne(QStringLiteral("SELECT GLCODE FROM GLCODE WHERE UPPER(GLCODE) = :GL"),
                              {{QStringLiteral("GL"), gl}});
  if (!account) return account.error();
  // An unknown account does not end the work: the headers are still searched for it.
  if (!*account) prompter.inform(msg::kNoGlAccount);
  // The credit side is tried first, and the first side with a header wins; an account with headers
  // on both sides is linked as C only.
  for (const char* side : {"C", "D"}) {
    auto header = db.selectOne(
        QStringLiteral("SELECT LINE FROM GLHEADER WHERE CATEGORY = 'CST' AND DEBIT_CREDIT = :SIDE "
                       "AND UPPER(GLCODE) = :GL"),
        {{QStringLiteral("SIDE"), QString::fromLatin1(side)}, {QStringLiteral("GL"), gl}});
    if (!header) return header.error();
    if (!*header) continue;
    // The old link goes just before the new one is written, so saving a code again does not pile
    // up rows.
    if (auto r = removeBody(); !r) return r.error();
    return data::insertRow(db, QStringLiteral("GLBODY"),
                           {{QStringLiteral("ALLOW_DED_CODE"), code},
                            {QStringLiteral("DEBIT_CREDIT"), QString::fromLatin1(side)},
                            {QStringLiteral("LINE"), (*header)->integer(u"LINE")}});
  }
  // Reached when neither side has a header: nothing in GLBODY was touched, and the success
  // returned lets the caller commit the code itself.
  prompter.inform(msg::kNoGlHeader);
  return {};
}

Result<bool> paidBetween(const data::Database& db, const QString& code, const QString& from,
                         const QString& to) {
  // Periods are compared as text, which orders them correctly because they are six digits with the
  // year first. Both ends count, and the grouping folds any number of payments into one row, so
  // having a row is the answer.
  auto row = db.selectOne(
      QStringLiteral("SELECT ALLW_DED_CODE FROM P_DTRXAW WHERE PERIOD >= :PERIOD1 AND "
                     "PERIOD <= :PERIOD2 AND ALLW_DED_CODE = :ALLW GROUP BY ALLW_DED_CODE"),
      {{QStringLiteral("PERIOD1"), from},
       {QStringLiteral("PERIOD2"), to},
       {QStringLiteral("ALLW"), code}});
  if (!row) return row.error();
  return row->has_value();
}

}  // namespace

Result<std::vector<AllowanceCode>> allowanceCodes(const data::Database& db, const QString& year,
                                                  bool byDescription) {
  // YEAR and DESC are also SQL words, hence the quoting by the dialect; the rows are still read by
  // the bare names. Sorting by description falls back on the code, so equal descriptions keep a
  // steady order.
  auto rows =
      db.select(QStringLiteral("SELECT ALLOW_CODE, %1, %2, IS_TAX, BFIELD, IS_FUND, GLCODE, TRNNO "
                               "FROM ALLOWNCE WHERE %1 = :YEAR ORDER BY %3")
                    .arg(Dialect::quote("YEAR"), Dialect::quote("DESC"),
                         byDescription ? Dialect::quote("DESC") + QStringLiteral(", ALLOW_CODE")
                                       : QStringLiteral("ALLOW_CODE")),
                {{QStringLiteral("YEAR"), year}});
  if (!rows) return rows.error();
  std::vector<AllowanceCode> out;
  for (const auto& r : *rows)
    out.push_back({r.text(u"ALLOW_CODE"), r.text(u"YEAR"), r.text(u"DESC"), r.text(u"IS_TAX"),
                   r.text(u"BFIELD"), r.text(u"IS_FUND"), r.text(u"GLCODE"), r.integer(u"TRNNO")});
  return out;
}

Result<AllowanceCode> addAllowanceCode(data::Database& db, const session::YearContext& context,
                                       AllowanceCode c, Prompter& prompter) {
  if (Status s = requireEditRight(context); !s) return s.error();
  // The caller's year and serial are not used: the year comes from the context and the serial from
  // the counter. The copy returned at the end carries both, with the code trimmed.
  c.code = c.code.trimmed();
  c.year = context.yearText();
  if (c.fund.trimmed().isEmpty()) c.fund = QStringLiteral("N");
  if (c.code.isEmpty()) return fail(QStringLiteral("The code is empty."));
  if (Status s = checkChoices(c); !s) return s.error();

  // The checks above need no database, so a bad entry never takes the lock. The returns between
  // here and the commit leave the transaction uncommitted.
  data::Transaction tx(db);
  if (Status s = tx.begin(); !s) return s.error();
  // One writer of the counter at a time, also while its first row is being created.
  if (const QString lock = db.dialect().lockTable(QStringLiteral("TRNNO")); !lock.isEmpty())
    if (Status s = db.execDdl(lock); !s) return s.error();
  // Counted after the lock is requested: where the dialect has one, two users adding the same code
  // cannot both find zero. COUNT without grouping gives one row even when nothing matches, so the
  // row can be read directly.
  auto existing = db.selectOne(
      QStringLiteral("SELECT COUNT(ALLOW_CODE) AS COUNT1 FROM ALLOWNCE WHERE %1 = :YEAR AND "
                     "ALLOW_CODE = :ALLOW")
          .arg(Dialect::quote("YEAR")),
      {{QStringLiteral("YEAR"), c.year}, {QStringLiteral("ALLOW"), c.code}});
  if (!existing) return existing.error();
  if ((*existing)->integer(u"COUNT1") > 0) return fail(msg::kDuplicate);

  // The counter is raised under the lock taken above, which holds every other writer until
  // the code is stored.
  auto raised = db.exec(QStringLiteral("UPDATE TRNNO SET TRNNO = COALESCE(TRNNO, 0) + 1"));
  if (!raised) return raised.error();
  // No row raised means the counter table is empty, so its first row is made with 1. Otherwise a
  // counter of 41 has become 42, and one that was NULL has become 1.
  if (*raised == 0)
    if (Status s = data::insertRow(db, QStringLiteral("TRNNO"), {{QStringLiteral("TRNNO"), 1}}); !s)
      return s.error();
  // The update has no condition, so if there are several counter rows they all rise and the
  // highest is the serial.
  auto counter = db.selectOne(QStringLiteral("SELECT MAX(TRNNO) AS N FROM TRNNO"));
  if (!counter) return counter.error();
  c.trnno = (*counter)->integer(u"N");

  if (Status s = data::insertRow(db, QStringLiteral("ALLOWNCE"),
                                 {{QStringLiteral("ALLOW_CODE"), c.code},
                                  {QStringLiteral("YEAR"), c.year},
                                  {QStringLiteral("DESC"), c.description},
                                  {QStringLiteral("IS_TAX"), c.taxLine.trimmed()},
                                  {QStringLiteral("BFIELD"), c.benefitField},
                                  {QStringLiteral("IS_FUND"), c.fund.trimmed().toUpper()},
                                  {QStringLiteral("GLCODE"), c.glCode},
                                  {QStringLiteral("TRNNO"), c.trnno}});
      !s)
    return s.error();
  // NO holds the serial, which is the key by which updateAllowanceCode and deleteAllowanceCode
  // find this column again.
  if (Status s = data::insertRow(db, QStringLiteral("RTABLE"),
                                 {{QStringLiteral("NO"), c.trnno},
                                  {QStringLiteral("HEADING"), c.description},
                                  {QStringLiteral("CODE"), QStringLiteral("AMOUNT")},
                                  {QStringLiteral("DATABASE1"), QStringLiteral("ALLW")},
                                  {QStringLiteral("FIELD"), c.code},
                                  {QStringLiteral("WIDTH"), 12},
                                  {QStringLiteral("TYPE1"), QStringLiteral("N")},
                                  {QStringLiteral("HIDE_WAGE"), QStringLiteral("T")}});
      !s)
    return s.error();
  // Inside the transaction, so a database error here keeps the code and its column from being
  // committed, while a mere message does not.
  if (Status s = linkLedger(db, c, prompter); !s) return s.error();
  if (Status s = tx.commit(); !s) return s.error();
  return c;
}

Status updateAllowanceCode(data::Database& db, const session::YearContext& context,
                           const AllowanceCode& c, Prompter& prompter) {
  if (Status s = requireEditRight(context); !s) return s;
  if (Status s = checkChoices(c); !s) return s;
  data::Transaction tx(db);
  if (Status s = tx.begin(); !s) return s;
  // The row is found by the code exactly as given, untrimmed, and by the context's year; c.year is
  // not used.
  auto changed = data::updateRows(
      db, QStringLiteral("ALLOWNCE"),
      {{QStringLiteral("ALLOW_CODE"), c.code}, {QStringLiteral("YEAR"), context.yearText()}},
      {{QStringLiteral("DESC"), c.description},
       {QStringLiteral("IS_TAX"), c.taxLine.trimmed()},
       {QStringLiteral("BFIELD"), c.benefitField},
       {QStringLiteral("IS_FUND"), c.fund.trimmed().toUpper()},
       {QStringLiteral("GLCODE"), c.glCode}});
  if (!changed) return changed.error();
  if (*changed == 0)
    return fail(QStringLiteral("There is no code %1 in %2.").arg(c.code, context.yearText()));
  // The serial is read from the stored row, so a stale or unset c.trnno cannot change the heading
  // of another code's column.
  auto trnno = db.selectOne(
      QStringLiteral("SELECT TRNNO FROM ALLOWNCE WHERE ALLOW_CODE = :CODE AND %1 = :YEAR")
          .arg(Dialect::quote("YEAR")),
      {{QStringLiteral("CODE"), c.code}, {QStringLiteral("YEAR"), context.yearText()}});
  if (!trnno) return trnno.error();
  // Only an error counts; a code whose report column is gone is still updated.
  if (auto r = data::updateRows(db, QStringLiteral("RTABLE"),
                                {{QStringLiteral("NO"), (*trnno)->integer(u"TRNNO")}},
                                {{QStringLiteral("HEADING"), c.description}});
      !r)
    return r.error();
  if (Status s = linkLedger(db, c, prompter); !s) return s;
  return tx.commit();
}

// False means the user has already been told why nothing was deleted; an error means the right was
// missing, the code was not found or the database failed.
Result<bool> deleteAllowanceCode(data::Database& db, const session::YearContext& context,
                                 const QString& rawCode, Prompter& prompter) {
  if (Status s = requireEditRight(context); !s) return s.error();
  const QString code = rawCode.trimmed();
  const QString year = context.yearText();
  if (reservedCodes().contains(code.toUpper())) {
    prompter.error(msg::kReserved);
    return false;
  }
  // Unlike the reserved codes, those starting with & or % can be deleted once the user confirms.
  if (code.startsWith(QLatin1Char('&')) || code.startsWith(QLatin1Char('%'))) {
    if (!prompter.confirm(msg::kSystemCode)) {
      prompter.inform(msg::kSystemCodeKept);
      return false;
    }
  }
  data::Transaction tx(db);
  if (Status s = tx.begin(); !s) return s.error();
  // Read before the delete below, since the serial is needed for the RTABLE row and goes with this
  // one.
  auto row = db.selectOne(
      QStringLiteral("SELECT TRNNO FROM ALLOWNCE WHERE ALLOW_CODE = :CODE AND %1 = :YEAR")
          .arg(Dialect::quote("YEAR")),
      {{QStringLiteral("CODE"), code}, {QStringLiteral("YEAR"), year}});
  if (!row) return row.error();
  if (!*row) return fail(QStringLiteral("There is no code %1 in %2.").arg(code, year));
  bool keepColumn = false;
  // A blank code skips the payment checks, so its report column is removed along with it.
  if (!code.isEmpty()) {
    // For 2014 this covers 201401 to 201412. A payment found here ends the call before anything is
    // written.
    auto inYear = paidBetween(db, code, year + QStringLiteral("01"), year + QStringLiteral("12"));
    if (!inYear) return inYear.error();
    if (*inYear) {
      prompter.error(msg::kInTransaction);
      return false;
    }
    // Paid in any other period: the report column stays for the pay history of those years.
    auto ever = paidBetween(db, code, QStringLiteral("000000"), QStringLiteral("999999"));
    if (!ever) return ever.error();
    // Payments within the year were ruled out above, so a hit here belongs to another year.
    keepColumn = *ever;
  }
  if (auto r =
          db.exec(QStringLiteral("DELETE FROM ALLOWNCE WHERE ALLOW_CODE = :CODE AND %1 = :YEAR")
                      .arg(Dialect::quote("YEAR")),
                  {{QStringLiteral("CODE"), code}, {QStringLiteral("YEAR"), year}});
      !r)
    return r.error();
  if (!keepColumn)
    if (auto r =
            db.exec(QStringLiteral("DELETE FROM RTABLE WHERE %1 = :NO").arg(Dialect::quote("NO")),
                    {{QStringLiteral("NO"), (*row)->integer(u"TRNNO")}});
        !r)
      return r.error();
  if (Status s = tx.commit(); !s) return s.error();
  return true;
}

Result<std::vector<NationalityCode>> nationalityCodes(const data::Database& db) {
  // The CODE table holds other categories too, so each statement on nationalities must name NAT as
  // well as the code.
  auto rows = db.select(
      QStringLiteral("SELECT CODE, %1, N1CLAIM FROM CODE WHERE CATEGORY = 'NAT' ORDER BY CODE")
          .arg(Dialect::quote("DESC")));
  if (!rows) return rows.error();
  std::vector<NationalityCode> out;
  for (const auto& r : *rows) out.push_back({r.text(u"CODE"), r.text(u"DESC"), r.text(u"N1CLAIM")});
  return out;
}

Result<std::vector<IrasNationality>> irasNationalities(const data::Database& db) {
  auto rows = db.select(QStringLiteral(
      "SELECT IRAS_NAT_CODE, NATIONALITY, COUNTRY FROM IRAS_NAT_2007 ORDER BY COUNTRY, "
      "IRAS_NAT_CODE"));
  if (!rows) return rows.error();
  std::vector<IrasNationality> out;
  for (const auto& r : *rows)
    out.push_back({r.text(u"IRAS_NAT_CODE"), r.text(u"NATIONALITY"), r.text(u"COUNTRY")});
  return out;
}

Result<int> applyDefaultNationalityCodes(data::Database& db) {
  // Only blank or NULL codes with a non-blank default are picked, so a code the user has set is
  // kept, and a second run does not pick those the first one filled.
  auto rows = db.select(QStringLiteral(
      "SELECT CODE.CODE AS NAT, IR8ACODE.CODE AS IRAS FROM CODE, IR8ACODE WHERE CODE.CATEGORY = "
      "'NAT' AND COALESCE(TRIM(CODE.N1CLAIM), '') = '' AND IR8ACODE.NATIONAL_CODE = CODE.CODE AND "
      "COALESCE(TRIM(IR8ACODE.CODE), '') <> ''"));
  if (!rows) return rows.error();
  data::Transaction tx(db);
  if (Status s = tx.begin(); !s) return s.error();
  for (const auto& r : *rows)
    if (auto u = data::updateRows(db, QStringLiteral("CODE"),
                                  {{QStringLiteral("CATEGORY"), QStringLiteral("NAT")},
                                   {QStringLiteral("CODE"), r.text(u"NAT")}},
                                  {{QStringLiteral("N1CLAIM"), r.text(u"IRAS")}});
        !u)
      return u.error();
  if (Status s = tx.commit(); !s) return s.error();
  return static_cast<int>(rows->size());
}

Result<QString> setNationalityCode(data::Database& db, const QString& code,
                                   const QString& irasCode) {
  QString value = irasCode.trimmed();
  if (!value.isEmpty()) {
    auto known = db.selectOne(
        QStringLiteral("SELECT IRAS_NAT_CODE FROM IRAS_NAT_2007 WHERE TRIM(IRAS_NAT_CODE) = :C"),
        {{QStringLiteral("C"), value}});
    if (!known) return known.error();
    // An unknown code is not an error but is stored as blank, and the return value tells the
    // caller so. applyDefaultNationalityCodes may fill the blank again later, if IR8ACODE has a
    // default for the nationality.
    if (!*known) value.clear();
  }
  auto r = data::updateRows(
      db, QStringLiteral("CODE"),
      {{QStringLiteral("CATEGORY"), QStringLiteral("NAT")}, {QStringLiteral("CODE"), code}},
      {{QStringLiteral("N1CLAIM"), value}});
  if (!r) return r.error();
  if (*r == 0) return fail(QStringLiteral("There is no nationality %1.").arg(code));
  return value;
}

}  // namespace ye::compute
