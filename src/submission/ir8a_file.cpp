/*
 * Builds the IR8A file: a header, one detail record per employee with an IR8AR row, and a trailer
 * of totals. The setup is loaded once, employees are read in chunks joined to their IR8AR and
 * Appendix 8A values, and a callback turns each row into a record whose amounts feed the trailer.
 * Missing or doubtful values are logged while writing goes on, so one run can report many
 * problems; database and file errors stop it. The record loop takes its type, detail builder and
 * names from an Ir8aFileKind, and the field setters take a record, so other IR8A-like files can
 * use both.
 */
#include "submission/ir8a_file.h"

#include "base/text.h"
#include "submission/ir8a_layouts.h"
#include "submission/itf_fields.h"
#include "submission/writer_support.h"

#include <QHash>
#include <QSet>

#include <vector>

namespace ye::submission {

namespace {

QString q(const char* s) { return QString::fromLatin1(s); }

// An invalid date is in no year, so callers need not test for a missing date first.
bool within(const QDate& d, int year) { return d.isValid() && d.year() == year; }

// The columns read per employee. Appendix and IR8A columns are prefixed so that none meets an
// employee column of the same name.
constexpr const char* kEmployeeColumns[] = {"EMP_NO",
                                            "EMP_NAME",
                                            "ADDR1",
                                            "ADDR2",
                                            "ADDR3",
                                            "POSTAL_CODE",
                                            "IS_EA_OLD",
                                            "NATIONAL_CODE",
                                            "FUND_LEVY",
                                            "CATEGORY",
                                            "SEX",
                                            "DOB",
                                            "NEW_IC",
                                            "INCOME_TAX_AC_NO",
                                            "EMP_PASS_AC_NO",
                                            "PASSPORT_NO",
                                            "BANK_ID",
                                            "HIRED_DATE",
                                            "TERMINATION_DATE"};
constexpr const char* kIr8aColumns[] = {
    "EMPCODE",     "GROSSWAGE", "BONUS",           "DIRECTORFEE",        "TOTAL",
    "MOSQ",        "FUNDAMT",   "CPFEE",           "PROFIT_BEFORE_2003", "PROFIT",
    "VALUEINKIND", "GRATUITY1", "GRATUITY2",       "GRATUITY3",          "GRATUITY4",
    "GRATUITY5",   "VARIANCE",  "COMMISSIONAMT",   "PENSIONAMT",         "TRANSAMT",
    "ENTERAMT",    "OTHERAMT",  "PAYMENT_IN_LIEU", "GRATUITYAMT"};
constexpr const char* kAppendixColumns[] = {
    "EMPCODE",   "LIFE_INSURANCE", "EXEMPT_INCOME",      "INC_BORNE_ER",       "INC_BORNE_EE",
    "S45",       "INCOME_TAX",     "RETRENCH_APPROVED",  "RETRENCH_APPR_DATE", "EXEMPT_IND",
    "ACCRUED_1", "ACCRUED_2",      "FUND_PAID_EMPLOYER", "OVERSEA_CONT_EE",    "RETIRE_NAME",
    "FUND_DESC"};

// The header of an IR8A file; the supplement's reports the year before and checks less.
Record header(const WriterContext& ctx, const Ir8aSetup& setup, bool supplement) {
  ErrorLog& log = ctx.log;
  Record h(kIr8aHeader);
  h.set(1, q("0"));
  QString source = setup.parameter(u"COMPANY_TYPE");
  if (!supplement && !QStringList{q("1"), q("4"), q("5"), q("6"), q("9")}.contains(source)) {
    log.log(ir8a_messages::kUndefinedCompanyType);
    // Writing goes on with "9" after the message, so the later checks of the run still take place.
    source = q("9");
  }
  h.set(2, source);
  // A run for 2024 writes "2024" in the IR8A header and "2023" in the supplement's.
  h.set(3, QString::number(ctx.context.year - (supplement ? 1 : 0)));
  h.set(4, q("08"));
  const QString payerType = setup.parameter(u"PAYER_ID");
  if (!supplement && payerType.isEmpty()) log.log(ir8a_messages::kNoPayerIdType);
  h.set(5, payerType);
  h.set(6, payerIdNumber(setup.employer.registration, log));
  const QString person = setup.parameter(u"AUTHORISED_PERSON");
  // Unlike the company type, payer type and company name, this is checked for the supplement as
  // well.
  if (person.isEmpty()) log.log(itf_messages::kAuthorisedPerson);
  h.set(7, person);
  h.set(8, setup.parameter(u"DESIGNATION"));
  if (!supplement && setup.employer.name.trimmed().isEmpty())
    log.log(ir8a_messages::kNoCompanyName);
  h.set(9, setup.employer.name);
  h.set(10, setup.employer.telephone);
  if (!supplement) h.set(11, setup.parameter(u"EMAIL_ADDR"));
  // Any batch other than "O" is written as "A".
  h.set(12, ctx.options.batch == QLatin1String("O") ? q("O") : q("A"));
  h.set(13, ctx.today);
  h.set(15, q("IR8A"));
  return h;
}

// The running totals of the trailer: sums of the whole dollars written in the details.
struct Ir8aTotals {
  qint64 count = 0;
  Ir8aAmounts sums;
  // Expects amounts already cut to whole dollars. Two salaries of 10.60 then add up to 20, as the
  // details show them, where adding before cutting would give 21.
  void add(const Ir8aAmounts& a) {
    ++count;
    sums.mbf += a.mbf;
    sums.donation += a.donation;
    sums.cpf += a.cpf;
    sums.insurance += a.insurance;
    sums.salary += a.salary;
    sums.bonus += a.bonus;
    sums.fees += a.fees;
    sums.others += a.others;
    sums.exempt += a.exempt;
    sums.borneByEmployer += a.borneByEmployer;
    sums.borneByEmployee += a.borneByEmployee;
  }

  Record trailer() const {
    // Turns a Money into the plain count of dollars the trailer fields take; the cut before the
    // division leaves no part of a dollar over.
    auto dollars = [](Money m) { return qint64{m.cutDollar().units() / Money::kUnitsPerDollar}; };
    Record t(kIr8aTrailer);
    t.set(1, q("2"));
    t.set(2, QString::number(count));
    t.set(3, dollars(sums.amount()));
    t.set(4, dollars(sums.salary));
    t.set(5, dollars(sums.bonus));
    t.set(6, dollars(sums.fees));
    t.set(7, dollars(sums.others));
    t.set(8, dollars(sums.exempt));
    t.set(9, dollars(sums.borneByEmployer));
    t.set(10, dollars(sums.borneByEmployee));
    t.set(11, dollars(sums.donation));
    t.set(12, dollars(sums.cpf));
    t.set(13, dollars(sums.insurance));
    t.set(14, dollars(sums.mbf));
    return t;
  }
};

// Employees read per statement: their rows are held until written.
constexpr qsizetype kChunk = 2500;

}  // namespace

Result<QStringList> ir8aEmployees(const WriterContext& ctx) {
  // The run's shared memo is used when there is one, else this local one. The numbers come back as
  // a pointer, so the memo that may hold them has to last until the copy below is done.
  SelectionMemo own;
  auto numbers = selectionNumbers(ctx.db, ctx.context, ctx.memo ? *ctx.memo : own);
  if (!numbers) return numbers.error();
  // Refused before the list is copied, and in writeIr8aRecords before the target file is created.
  if ((*numbers)->size() > kMaxEmployees) return fail(itf_messages::kTooMany);
  QStringList employees;
  employees.reserve((*numbers)->size());
  for (const QString& stored : **numbers) employees << trimTrailingBlanks(stored);
  return employees;
}

// Calls `each` once per employee, in employee-number order. The columns asked for depend on the
// two flags, so a callback must not read X_ columns or HAS_PAY unless it asked for them or tests
// for them with has(). An error from `each` ends the walk and is passed on; a false ends it with
// success.
Status forEachIr8aRow(const WriterContext& ctx, const QStringList& employees, const QString& type,
                      bool withAppendix, bool withPay,
                      const std::function<Result<bool>(const data::Row&)>& each) {
  QStringList columns;
  for (const char* c : kEmployeeColumns) columns << QStringLiteral("EMPLOYEE.") + q(c);
  columns << QStringLiteral("EMPSERV.OCCUPATION AS OCCUPATION");
  // BONUS of IR8AR is read back as R_BONUS; ir8aAmount adds the same prefix.
  for (const char* c : kIr8aColumns) columns << QStringLiteral("R.%1 AS R_%1").arg(q(c));
  if (withAppendix)
    for (const char* c : kAppendixColumns) columns << QStringLiteral("X.%1 AS X_%1").arg(q(c));
  // Refunds of excess CPF make the IR8S applicable, as they make the employee one of the IR8S
  // file's.
  columns << QStringLiteral(
      "CASE WHEN EXISTS (SELECT 1 FROM IRREFUND F WHERE F.EMPCODE = EMPLOYEE.EMP_NO AND F.YEAR1 "
      "= :YEAR AND (ABS(COALESCE(F.ER_REFUND, 0)) + ABS(COALESCE(F.EE_REFUND, 0))) <> 0) THEN 1 "
      "ELSE 0 END AS HAS_REFUND");
  if (withPay)
    columns << QStringLiteral(
        "CASE WHEN EXISTS (SELECT 1 FROM P_HTRX H WHERE H.EMPCODE = EMPLOYEE.EMP_NO AND H.PERIOD "
        ">= :PAY_FROM AND H.PERIOD <= :PAY_TO) THEN 1 ELSE 0 END AS HAS_PAY");

  data::Params params{{QStringLiteral("USER"), ctx.context.user},
                      {QStringLiteral("TYPE"), type},
                      {QStringLiteral("YEAR"), ctx.context.yearText()}};
  // Bound under the same flag that puts :PAY_FROM and :PAY_TO into the statement, so that
  // parameters and text agree.
  if (withPay) {
    params.insert(QStringLiteral("PAY_FROM"), ctx.context.firstPeriod());
    params.insert(QStringLiteral("PAY_TO"), ctx.context.lastPeriod());
  }
  // IR8AR is joined from the left with its user and type in the join condition. An employee
  // without such a row therefore still comes through, with R_EMPCODE empty, and the callback can
  // report him; the same tests under WHERE would drop him.
  QString sql = QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) +
                QStringLiteral(
                    " FROM EMPLOYEE JOIN EMPSERV ON EMPSERV.EMP_NO = EMPLOYEE.EMP_NO AND "
                    "EMPSERV.USERID = :USER LEFT JOIN IR8AR R ON R.EMPCODE = EMPLOYEE.EMP_NO AND "
                    "R.USERID = :USER AND R.TYPE = :TYPE");
  if (withAppendix)
    sql += QStringLiteral(
               " LEFT JOIN IRDX8A X ON X.EMPCODE = EMPLOYEE.EMP_NO AND X.%1 = :YEAR AND "
               "X.REC_ID = 'O' AND (X.REC_COUNT_ID = 1 OR X.REC_COUNT_ID IS NULL)")
               .arg(data::Dialect::quote("YEAR"));
  // The chunk is a range of employee numbers, and the selection is applied again inside it, so
  // numbers that lie between the two ends but were not selected stay out. selectionFrom is handed
  // the parameters here, before the first statement runs.
  sql += QStringLiteral(
             " WHERE EMPLOYEE.EMP_NO >= :LO AND EMPLOYEE.EMP_NO <= :HI AND EMPLOYEE.EMP_NO IN "
             "(SELECT EMPLOYEE.EMP_NO ") +
         selectionFrom(ctx.db, ctx.context, params, QString()) +
         QStringLiteral(") ORDER BY EMPLOYEE.EMP_NO");

  for (qsizetype first = 0; first < employees.size(); first += kChunk) {
    // With 6000 employees the chunks cover indexes 0 to 2499, 2500 to 4999 and 5000 to 5999. The
    // list must be in the database's own order, since just its two end numbers are sent. An empty
    // list runs no statement.
    const qsizetype last = std::min(first + kChunk, employees.size()) - 1;
    params.insert(QStringLiteral("LO"), employees.at(first));
    params.insert(QStringLiteral("HI"), employees.at(last));
    // The chunk is read whole before anything is written or logged, so that no statement runs
    // while the selection is still open.
    std::vector<data::Row> rows;
    // Joins can give an employee several rows. ORDER BY puts them next to each other, so comparing
    // with the number before is enough to keep the first.
    QString previous;
    data::Columns number{u"EMP_NO"};
    Status s = ctx.db.forEach(sql, params, [&](const data::Row& r) {
      number.bind(r);
      const QString no = r.text(number[0]);
      if (no != previous) rows.push_back(r);  // an older record of a second first place
      previous = no;
      return true;
    });
    if (!s) return s;
    for (const data::Row& r : rows) {
      auto more = each(r);
      if (!more) return more.error();
      // Stopping early is not an error, so the callback must itself note why it stopped, as
      // writeIr8aRecords does with count.cancelled.
      if (!*more) return {};
    }
  }
  return {};
}

// Finds the user's IR8AR rows of this type whose employee number is not in `reached` and logs one
// message for each. The numbers in `reached` must be spelled as the database gives them, because
// they are compared exactly.
Status logRowsNotReached(WriterContext& ctx, const QString& type, const QSet<QString>& reached) {
  QStringList left;
  Status s = ctx.db.forEach(
      QStringLiteral("SELECT EMPCODE FROM IR8AR WHERE USERID = :USER AND TYPE = :TYPE ORDER BY "
                     "EMPCODE"),
      {{QStringLiteral("USER"), ctx.context.user}, {QStringLiteral("TYPE"), type}},
      [&](const data::Row& r) {
        const QString no = r.text(u"EMPCODE");
        if (!reached.contains(no)) left << no;
        return true;
      });
  if (!s) return s;
  // Logged once the selection is read: the log writes on the same connection.
  for (const QString& no : left) {
    ctx.log.setEmployee(no);
    ctx.log.log(ir8a_messages::notWritten(no));
  }
  // Clears the employee, so that messages from the trailer are not put down to the last one named
  // here.
  ctx.log.setEmployee(QString());
  return {};
}

// The table is built on the first call and matched exactly. Two ids may share a code, as "7171"
// and "9812" both give "1"; an id not listed, an empty one included, gives "4".
QString bankCode(const QString& bankId) {
  static const QHash<QString, QString> codes{
      {q("7047"), q("C")}, {q("7065"), q("D")}, {q("7083"), q("E")}, {q("7092"), q("F")},
      {q("7108"), q("G")}, {q("7126"), q("H")}, {q("7418"), q("I")}, {q("7287"), q("K")},
      {q("7153"), q("P")}, {q("7171"), q("1")}, {q("9812"), q("1")}, {q("7375"), q("2")},
      {q("7339"), q("3")}, {q("7986"), q("5")}, {q("7241"), q("M")}, {q("7250"), q("N")},
      {q("7214"), q("6")}, {q("7232"), q("7")}, {q("7302"), q("8")}, {q("7144"), q("9")},
      {q("7621"), q("Q")}, {q("7056"), q("R")}, {q("7366"), q("S")}};
  return codes.value(bankId, q("4"));
}

// Stops at the first part that cannot be read and returns its error, so a caller never gets a
// half-filled setup.
Result<Ir8aSetup> Ir8aSetup::load(const data::Database& db, const session::YearContext& context) {
  Ir8aSetup setup;
  auto employer = employerOf(db, context);
  if (!employer) return employer.error();
  setup.employer = *employer;
  auto parameters = yearParameters(db, context.yearText());
  if (!parameters) return parameters.error();
  setup.parameters = *parameters;
  auto codes = CodeBook::load(db);
  if (!codes) return codes.error();
  setup.codes = *codes;
  auto hires = LinkedHireDates::load(db);
  if (!hires) return hires.error();
  setup.hires = *hires;
  return setup;
}

// Without a parameter record each parameter reads as empty, which the header then logs where it
// requires one. Trimming makes a column of blanks count as empty too.
QString Ir8aSetup::parameter(QStringView column) const {
  return parameters ? parameters->text(column).trimmed() : QString();
}

// The counterpart for dates: no parameter record gives an invalid date.
QDate Ir8aSetup::parameterDate(QStringView column) const {
  return parameters ? parameters->date(column) : QDate();
}

// Takes the bare column name and reads the prefixed one, "BONUS" as R_BONUS, so the row must come
// from forEachIr8aRow.
Money ir8aAmount(const data::Row& e, const char16_t* column) {
  return e.money(QStringLiteral("R_") + QString::fromUtf16(column));
}

// The employee's Appendix 8A values; a run that reads no Appendix 8A record (zero values) reads
// them as empty.
Money appendixAmount(const data::Row& e, const char16_t* column) {
  const QString name = QStringLiteral("X_") + QString::fromUtf16(column);
  return e.has(name) ? e.money(name) : Money();
}

// Trimmed, so that a column of blanks counts as not filled in when callers test for empty.
QString appendixText(const data::Row& e, const char16_t* column) {
  const QString name = QStringLiteral("X_") + QString::fromUtf16(column);
  return e.has(name) ? e.text(name).trimmed() : QString();
}

// Gives an invalid date when the column was not read; callers test isValid().
QDate appendixDate(const data::Row& e, const char16_t* column) {
  const QString name = QStringLiteral("X_") + QString::fromUtf16(column);
  return e.has(name) ? e.date(name) : QDate();
}

// Fills fields 1 to 4. The caller supplies the wording of the two messages and, through `checks`,
// how identityOf is to treat the number. A missing name is logged and the field is set all the
// same.
void setIdentityAndName(Record& detail, const data::Row& e, ErrorLog& log, bool checks,
                        const QString& noIdentity, const QString& noName) {
  detail.set(1, q("1"));
  const Identity id = identityOf(e, e.text(u"EMP_NO"), log, checks, noIdentity);
  detail.set(2, id.type).set(3, id.number);
  const QString name = e.text(u"EMP_NAME");
  if (name.trimmed().isEmpty()) log.log(noName);
  detail.set(4, name);
}

// Field 6 tells how the address is to be read, fields 12 to 14 hold its lines, and then either the
// postal code (15) or the country (16) follows. An employee who is not foreign and has no address
// lines gets neither.
void setAddressFields(Record& detail, const data::Row& e, const CodeBook& codes, ErrorLog& log) {
  const QString no = e.text(u"EMP_NO");
  const bool foreign = e.text(u"IS_EA_OLD").trimmed() == QLatin1String("F");
  const QStringList lines = wrapAddress(e.text(u"ADDR1"), e.text(u"ADDR2"), e.text(u"ADDR3"));
  const bool none = lines.isEmpty();
  // Foreign is tested first, so a foreign employee without any address lines is still "F" and
  // still has his country checked.
  detail.set(6, foreign ? q("F") : none ? q("N") : q("C"));
  for (int i = 0; i < 3 && i < lines.size(); ++i) detail.set(12 + i, lines.at(i));
  if (!foreign && !none) {
    const QString postal = e.text(u"POSTAL_CODE").trimmed();
    // "000000" counts as no postal code. A code such as "12345" gets the length message instead,
    // so an employee gets at most one of the two.
    if (postal.isEmpty() || postal == QLatin1String("000000"))
      log.log(ir8a_messages::invalidPostalCode(no));
    else if (postal.size() != 6)
      log.log(ir8a_messages::postalCodeLength(no));
    // A code of another length has just been logged: it is not reported again as too wide.
    detail.set(15, postal.left(6));
  }
  if (foreign) {
    const QString nationality = e.text(u"NATIONAL_CODE").trimmed();
    const auto country = codes.irasCode(nationality);
    // No value and an empty value are different cases: the first is logged as an invalid country,
    // the second as a blank one, naming the nationality to be completed. Field 16 is set to empty
    // text in both.
    if (!country)
      log.log(ir8a_messages::invalidCountry(no));
    else if (country->isEmpty())
      log.log(ir8a_messages::blankCountry(no, nationality));
    detail.set(16, country.value_or(QString()));
  }
}

// A missing sex or birth date is logged under the employee's number, and the field is set from
// what was read so that the record can be finished.
void setSexAndBirth(Record& detail, const data::Row& e, ErrorLog& log) {
  const QString no = e.text(u"EMP_NO");
  const QString sex = e.text(u"SEX").trimmed();
  if (sex.isEmpty()) log.log(ir8a_messages::noSex(no));
  detail.set(18, sex);
  const QDate born = e.date(u"DOB");
  if (!born.isValid()) log.log(ir8a_messages::noBirthDate(no));
  detail.set(19, born);
}

void setDesignationAndFunds(Record& detail, const data::Row& e, const CodeBook& codes,
                            ErrorLog& log) {
  const QString designation = codes.occupation(e.text(u"OCCUPATION"));
  if (designation.isEmpty()) log.log(ir8a_messages::noOccupation(e.text(u"EMP_NO")));
  detail.set(63, designation);
  // The column is there just when the Appendix 8A values were read, so it is asked for before it
  // is used; otherwise the field gets empty text.
  detail.set(68, e.has(u"X_RETIRE_NAME") ? e.text(u"X_RETIRE_NAME") : QString());
  detail.set(69, q("CENTRAL PROVIDENT FUND"));
}

// The employee's own Appendix 8A entry comes before the setup. With no entry, a setup value of "T"
// gives "F" and anything else "N"; an entry other than F, P or H gives "N" and does not fall back
// to the setup.
QString taxBorneIndicator(const Ir8aSetup& setup, const data::Row& e) {
  const QString taxBorne = appendixText(e, u"INCOME_TAX");
  if (taxBorne.isEmpty())
    return setup.parameter(u"INCOME_TAX") == QLatin1String("T") ? q("F") : q("N");
  return QStringList{q("F"), q("P"), q("H")}.contains(taxBorne) ? taxBorne : q("N");
}

// Must run before setInto and before the amounts are added to the totals, so that details and
// trailer are built from the same whole dollars.
void Ir8aAmounts::cut() {
  for (Money* m : {&mbf, &donation, &cpf, &insurance, &salary, &bonus, &fees, &others, &shareGains,
                   &exempt, &borneByEmployer, &borneByEmployee})
    *m = m->cutDollar();
}

void Ir8aAmounts::setInto(Record& detail) const {
  // Worked out from the members as they stand now, so with cut() done first the total rests on the
  // same whole dollars as the fields below it.
  detail.set(20, amount());
  detail.set(23, mbf).set(24, donation).set(25, cpf).set(26, insurance);
  detail.set(27, salary).set(28, bonus).set(29, fees).set(30, others);
  detail.set(31, shareGains);
  detail.set(32, exempt).set(33, borneByEmployer).set(34, borneByEmployee);
}

// ---------------------------------------------------------------------------------------------
// The IR8A file

namespace {

// Builds one detail record and hands back in `amounts` the cut figures the trailer adds up.
// Doubtful values go to the log and never stop the record. The row must hold the R_ columns and
// HAS_REFUND; Appendix 8A columns may be absent and then read as zero or empty.
Record ir8aDetail(const WriterContext& ctx, const Ir8aSetup& setup, const data::Row& e,
                  Ir8aAmounts& amounts) {
  ErrorLog& log = ctx.log;
  const QString no = e.text(u"EMP_NO");
  const int year = ctx.context.year;
  const bool original = ctx.options.batch == QLatin1String("O");
  // The "no" of fields 35, 42 and 43: blank in an "O" batch, "N" in any other. Fields 38 and 39
  // write "N" in both.
  const QString notSo = original ? QString() : q("N");
  const auto r = [&](const char16_t* column) { return ir8aAmount(e, column); };
  const auto x = [&](const char16_t* column) { return appendixAmount(e, column); };
  const auto xText = [&](const char16_t* column) { return appendixText(e, column); };
  // The join leaves X_EMPCODE empty when the employee has no Appendix 8A record, which tells a
  // missing record from one whose figures are zero.
  const bool appendix = !appendixText(e, u"EMPCODE").isEmpty();

  Record d(kIr8aDetail);
  setIdentityAndName(d, e, log, true, itf_messages::noIdentity(no), ir8a_messages::noName(no));
  setAddressFields(d, e, setup.codes, log);

  // "PR" with a blank category takes the code "300" directly, so the nationality is neither looked
  // up nor reported for these employees.
  if (e.text(u"FUND_LEVY").trimmed() == QLatin1String("PR") &&
      e.text(u"CATEGORY").trimmed().isEmpty()) {
    d.set(17, q("300"));
  } else {
    const QString nationality = e.text(u"NATIONAL_CODE").trimmed();
    const auto code = setup.codes.irasCode(nationality);
    if (!code)
      log.log(ir8a_messages::invalidNationality(no));
    else if (code->isEmpty())
      log.log(ir8a_messages::blankNationality(no, nationality));
    d.set(17, code.value_or(QString()));
  }
  setSexAndBirth(d, e, log);

  // The one hire date used for fields 21, 42 and 64, so that the three agree; the row's own date
  // is handed to the lookup.
  const QDate hired = setup.hires.of(no, e.date(u"HIRED_DATE"));
  const QDate terminated = e.date(u"TERMINATION_DATE");
  // For 2024, someone hired on 15 March 2024 starts on that day and someone hired in 2020 on 1
  // January 2024. The end is 31 December even for an employee who left; the leaving date goes into
  // field 65.
  d.set(21, within(hired, year) ? hired : QDate(year, 1, 1));
  d.set(22, QDate(year, 12, 31));

  amounts = {};
  amounts.mbf = r(u"MOSQ");
  amounts.donation = r(u"FUNDAMT");
  amounts.cpf = r(u"CPFEE");
  amounts.insurance = x(u"LIFE_INSURANCE");
  amounts.salary = r(u"GROSSWAGE");
  amounts.bonus = r(u"BONUS");
  amounts.fees = r(u"DIRECTORFEE");
  amounts.others = r(u"TOTAL");
  amounts.shareGains = r(u"PROFIT_BEFORE_2003");
  amounts.exempt = x(u"EXEMPT_INCOME");
  amounts.borneByEmployer = x(u"INC_BORNE_ER");
  amounts.borneByEmployee = x(u"INC_BORNE_EE");
  // Cut before setInto, and the caller's totals then receive the same cut values through
  // `amounts`.
  amounts.cut();
  amounts.setInto(d);

  d.set(35, r(u"VALUEINKIND").isZero() ? notSo : q("Y"));
  d.set(36, xText(u"S45"));
  d.set(37, taxBorneIndicator(setup, e));
  // GRATUITY2 is left out of this sum because it is reported separately as compensation, in fields
  // 39 and 55.
  const Money gratuity = r(u"GRATUITY1") + r(u"GRATUITY3") + r(u"GRATUITY4") + r(u"GRATUITY5");
  const Money compensation = r(u"GRATUITY2");
  d.set(38, gratuity.isZero() ? q("N") : q("Y"));
  d.set(39, compensation > Money() ? q("Y") : q("N"));
  const QString approved = xText(u"RETRENCH_APPROVED");
  const QDate approvedOn = appendixDate(e, u"RETRENCH_APPR_DATE");
  // Compensation calls for an approval: first an Appendix 8A record must exist, and if that says
  // "Y" it must carry a date. Without compensation neither is asked for.
  if (!compensation.isZero()) {
    if (!appendix)
      log.log(ir8a_messages::noApproval(no));
    else if (approved == QLatin1String("Y") && !approvedOn.isValid())
      log.log(ir8a_messages::noApprovalDate(no));
  }
  // A recorded approval is written as it stands. Without one the field follows the money: "N" for
  // no compensation, "Y" for some.
  d.set(40, !approved.isEmpty() ? approved : compensation.isZero() ? q("N") : q("Y"));
  d.set(41, approvedOn);
  // Holds for an employee hired before 1 January 1969 who left in the year: a hire date of 31
  // December 1968 qualifies, the next day does not.
  const bool cessation = hired.isValid() && hired < QDate(1969, 1, 1) && within(terminated, year);
  d.set(42, cessation ? q("Y") : notSo);
  // Either a variance or a refund is enough, so an employee with no variance but HAS_REFUND of 1
  // still gets "Y".
  const bool ir8s = !r(u"VARIANCE").isZero() || e.integer(u"HAS_REFUND") != 0;
  d.set(43, ir8s ? q("Y") : notSo);
  d.set(44, xText(u"EXEMPT_IND"));

  const Money commission = r(u"COMMISSIONAMT");
  d.set(46, commission);
  // The period and the indicator are set just when there is commission, so a missing indicator is
  // not logged for employees without any. A first period of "202401" becomes "20240101".
  if (!commission.isZero()) {
    d.set(47, setup.parameter(u"COMM_PERIOD1") + q("01"));
    d.set(48, lastDayOf(setup.parameter(u"COMM_PERIOD2")));
    const QString indicator = setup.parameter(u"COMM_PAYMENT");
    if (indicator.isEmpty()) log.log(ir8a_messages::kNoCommissionIndicator);
    d.set(49, indicator);
  }
  d.set(50, r(u"PENSIONAMT"));
  d.set(51, r(u"TRANSAMT"));
  d.set(52, r(u"ENTERAMT"));
  d.set(53, r(u"OTHERAMT"));
  d.set(54, gratuity);
  d.set(55, compensation);
  d.set(56, x(u"ACCRUED_1"));
  d.set(57, x(u"ACCRUED_2"));
  d.set(58, x(u"FUND_PAID_EMPLOYER"));
  d.set(59, r(u"VARIANCE"));
  // Cut to whole dollars here because PROFIT is not among the amounts that cut() handles.
  d.set(60, r(u"PROFIT").cutDollar());
  d.set(61, r(u"VALUEINKIND"));
  d.set(62, x(u"OVERSEA_CONT_EE"));

  setDesignationAndFunds(d, e, setup.codes, log);
  // The hire date normally appears only for those hired in the year; the cessation case needs it
  // too, though it lies decades back.
  if (within(hired, year) || cessation) d.set(64, hired);
  if (within(terminated, year)) d.set(65, terminated);
  // The declaration date and, below, the approval date belong to a payment, so they are left unset
  // for an employee who received none.
  if (r(u"BONUS") > Money()) d.set(66, setup.parameterDate(u"1998_BONUS_DECLARED"));
  if (r(u"DIRECTORFEE") > Money()) d.set(67, setup.parameterDate(u"DIRECTOR_APPROVAL"));
  d.set(70, bankCode(e.text(u"BANK_ID")));
  return d;
}

}  // namespace

// Writes header, details and trailer for the given kind and returns how many details were written
// and whether the user cancelled. Employees and setup are read before the target is created, so a
// failure there creates no file.
Result<FileCount> writeIr8aRecords(WriterContext& ctx, OutputFiles& files, const QString& target,
                                   const Ir8aFileKind& kind) {
  auto employees = ir8aEmployees(ctx);
  if (!employees) return employees.error();
  auto setup = Ir8aSetup::load(ctx.db, ctx.context);
  if (!setup) return setup.error();
  auto file = files.create(target);
  if (!file) return file.error();

  if (Status s = writeRecord(**file, header(ctx, *setup, kind.supplement), ctx.log,
                             kind.name + QStringLiteral(" header"));
      !s)
    return s.error();
  ctx.progress.show(static_cast<int>(employees->size()), ir8a_messages::kProgress);

  FileCount count;
  Ir8aTotals totals;
  QSet<QString> reached;  // written or told
  Status s = forEachIr8aRow(
      ctx, *employees, kind.type, kind.withAppendix, false,
      [&](const data::Row& e) -> Result<bool> {
        const QString no = e.text(u"EMP_NO");
        // Noted before any of the exits below, so an employee who is skipped or told about is not
        // reported again by logRowsNotReached.
        reached.insert(no);
        ctx.progress.message(ir8a_messages::kProgress + no);
        // Cancelling ends the walk without an error. The check for rows not reached is then left
        // out, since the employees still to come would all be reported, and the trailer covers the
        // details written so far.
        if (!ctx.progress.step()) {
          count.cancelled = true;
          return false;
        }
        if (no.isEmpty()) {  // the payroll's row with no number: no record can name him
          ctx.log.setEmployee(no);
          ctx.log.log(ir8a_messages::notWritten(no));
          return true;
        }
        // No IR8AR row of this type: the user may be informed, but nothing is logged, so this
        // alone does not void the run.
        if (e.text(u"R_EMPCODE").isEmpty()) {
          if (kind.informMissing) ctx.prompter.inform(ir8a_messages::noIr8ar(no));
          return true;
        }
        Ir8aAmounts amounts;
        const Record detail = kind.detail(*setup, e, amounts);
        if (Status w = writeRecord(**file, detail, ctx.log, QStringLiteral("Employee ") + no); !w)
          return w.error();
        // Added after the record is written, so the trailer's count and sums cover exactly the
        // details in the file.
        totals.add(amounts);
        ++count.details;
        return true;
      });
  if (!s) return s.error();
  // Every computed row is written or told: a row no employee of the selection reaches (a blank
  // employee number) would leave the file short without a word.
  if (!count.cancelled)
    if (s = logRowsNotReached(ctx, kind.type, reached); !s) return s.error();
  if (Status w =
          writeRecord(**file, totals.trailer(), ctx.log, kind.name + QStringLiteral(" trailer"));
      !w)
    return w.error();
  ctx.progress.message(kind.done);
  return count;
}

// Describes the IR8A file as a kind and leaves the writing to writeIr8aRecords.
Result<FileCount> writeIr8aFile(WriterContext& ctx, OutputFiles& files, const QString& target) {
  Ir8aFileKind kind;
  kind.type = q("C");
  // Under the zero-values option the Appendix 8A figures count as zero.
  kind.withAppendix = !ctx.options.zero;
  kind.name = q("IR8A");
  kind.done = ir8a_messages::kDone;
  kind.informMissing = true;
  // The closure refers to ctx and does not copy it; that holds because `kind` is used no longer
  // than this call.
  kind.detail = [&ctx](const Ir8aSetup& setup, const data::Row& e, Ir8aAmounts& amounts) {
    return ir8aDetail(ctx, setup, e, amounts);
  };
  return writeIr8aRecords(ctx, files, target, kind);
}

}  // namespace ye::submission
