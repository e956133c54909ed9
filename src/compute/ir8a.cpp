/*
 * Builds one user's IR8AR rows for an income year from payroll history, pay lines, year-to-date
 * months, share grants and Appendix 8A records, and writes derived benefit figures back into
 * IRDX8A. The setup and the employee list are read first; employees are then handled in chunks,
 * where inputs are loaded into memory, turned into rows and Appendix changes, and flushed. Merging
 * of linked numbers, removal of empty rows, sign reversal and adjustments then work on the stored
 * rows with SQL, so they depend on the last flush. Chunks and later steps share one transaction,
 * while the fund split and the legend are stored before it begins. Row and record references point
 * into growing vectors and must be fetched again after an insertion.
 */
#include "compute/ir8a.h"

#include "base/dates.h"
#include "base/periods.h"
#include "compute/cpf_ceilings.h"
#include "compute/funds.h"
#include "compute/residence.h"
#include "compute/run_state.h"
#include "data/table_io.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <array>
#include <map>
#include <optional>

namespace ye::compute {

namespace {

// Column names are kept as plain character constants so that they can sit in constexpr tables;
// this makes the QString that the row and statement calls take.
QString q(const char* text) { return QString::fromLatin1(text); }

// ---------------------------------------------------------------------------------------------
// The IR8AR row

enum Col {
  GROSSWAGE,
  BONUS,
  DIRECTORFEE,
  TRANSAMT,
  ENTERAMT,
  OTHERAMT,
  COMMISSIONAMT,
  PENSIONAMT,
  GRATUITY1,
  GRATUITY2,
  GRATUITY3,
  GRATUITY4,
  GRATUITY5,
  GRATUITYAMT,
  RETIREAMT,
  NSPAMT,
  // Filled under the medisave option, where it holds the employer's refunds of the year.
  FOOD,
  PAYMENT_IN_LIEU,
  LEAVEPAY,
  VARIANCE,
  PROFIT,
  // Kept beside PROFIT rather than inside it: a gain counted here does not enter PROFIT or,
  // through it, TOTAL.
  PROFIT_BEFORE_2003,
  PROFIT_AFTER_2003,
  VALUEINKIND,
  CPFEE,
  FUNDAMT,
  MOSQ,
  VOLEMPEE,
  VOLEMPER,
  OTHER_FUND,
  TOTAL,
  // This pair is left alone by the merge of linked numbers and by the sign reversal.
  OVOLEMPEE,
  OVOLEMPER,
  // Being last, it equals the number of amount columns and sizes the arrays. New columns go before
  // it.
  kAmounts
};

// Indexed by Col, so names and enumerators must stand in the same order. A name out of place would
// silently store an amount under another column.
constexpr const char* kAmountNames[kAmounts] = {"GROSSWAGE",
                                                "BONUS",
                                                "DIRECTORFEE",
                                                "TRANSAMT",
                                                "ENTERAMT",
                                                "OTHERAMT",
                                                "COMMISSIONAMT",
                                                "PENSIONAMT",
                                                "GRATUITY1",
                                                "GRATUITY2",
                                                "GRATUITY3",
                                                "GRATUITY4",
                                                "GRATUITY5",
                                                "GRATUITYAMT",
                                                "RETIREAMT",
                                                "NSPAMT",
                                                "FOOD",
                                                "PAYMENT_IN_LIEU",
                                                "LEAVEPAY",
                                                "VARIANCE",
                                                "PROFIT",
                                                "PROFIT_BEFORE_2003",
                                                "PROFIT_AFTER_2003",
                                                "VALUEINKIND",
                                                "CPFEE",
                                                "FUNDAMT",
                                                "MOSQ",
                                                "VOLEMPEE",
                                                "VOLEMPER",
                                                "OTHER_FUND",
                                                "TOTAL",
                                                "OVOLEMPEE",
                                                "OVOLEMPER"};

// The text columns besides the key.
enum Flag { BATCH_IND, ISSINDA, ISCDAC, ISMOSQ, ISEUCF, ISCOMC, PAIDCPF, kFlags };
// Indexed by Flag and bound to the same order rule as the amount names.
constexpr const char* kFlagNames[kFlags] = {"BATCH_IND", "ISSINDA", "ISCDAC", "ISMOSQ",
                                            "ISEUCF",    "ISCOMC",  "PAIDCPF"};

// One IR8AR row in memory, keyed by employee and type. Type "C" is the main row of the year and
// "L" the supplement row for bonus kept apart from it. Amounts start at zero and are mostly
// accumulated with +=, so a new row needs no further setup.
struct Ir8aRow {
  QString empCode, type;
  std::array<Money, kAmounts> a{};
  std::array<QString, kFlags> f{};

  Ir8aRow(QString emp, QString t) : empCode(std::move(emp)), type(std::move(t)) {
    // Computed rows start as "O"; adjust() later puts "R" or the adjustment's own indicator in its
    // place.
    f[BATCH_IND] = QStringLiteral("O");
  }
  Money& operator[](Col c) { return a[c]; }
  Money operator[](Col c) const { return a[c]; }

  // Used by the steps that work on rows already stored. The column loops follow the same enums as
  // the writing side, so a row read and written again keeps the amounts and flags it is not told
  // to change.
  static Ir8aRow read(const data::Row& r) {
    Ir8aRow row(r.text(u"EMPCODE"), r.text(u"TYPE"));
    for (int c = 0; c < kAmounts; ++c) row.a[c] = r.money(QString::fromLatin1(kAmountNames[c]));
    for (int c = 0; c < kFlags; ++c) row.f[c] = r.text(QString::fromLatin1(kFlagNames[c]));
    return row;
  }
};

// The order user, employee, type, amounts, flags must match ir8aValues(), because the batched
// insert pairs names and values by position.
QStringList ir8aColumns() {
  QStringList columns{QStringLiteral("USERID"), QStringLiteral("EMPCODE"), QStringLiteral("TYPE")};
  for (const char* c : kAmountNames) columns << q(c);
  for (const char* c : kFlagNames) columns << q(c);
  return columns;
}

// Gives the values in the order of ir8aColumns(). A column added in one of the two places must be
// added in the other.
std::vector<QVariant> ir8aValues(const QString& user, const Ir8aRow& row) {
  std::vector<QVariant> values{user, row.empCode, row.type};
  for (Money m : row.a) values.emplace_back(data::stored(m));
  for (const QString& t : row.f) values.emplace_back(t);
  return values;
}

// The columns whose being all zero makes a row empty.
constexpr Col kNonEmpty[] = {
    DIRECTORFEE, TOTAL,     TRANSAMT,           ENTERAMT,          OTHERAMT,  COMMISSIONAMT,
    GROSSWAGE,   BONUS,     PROFIT_BEFORE_2003, PROFIT_AFTER_2003, GRATUITY1, GRATUITY2,
    GRATUITY3,   GRATUITY4, GRATUITY5,          VALUEINKIND,       CPFEE,     GRATUITYAMT};

// ---------------------------------------------------------------------------------------------
// Appendix 8A records: read whole, changed column by column, written back when changed

struct Appendix {
  std::optional<data::Row> stored;  // none: created by this run
  QString empCode, year, recId;
  qint64 place = 1;  // REC_COUNT_ID; a null one counts as the first place
  // Remembers that the stored place is null although `place` says 1, so that the update can look
  // for the row with IS NULL.
  bool placeNull = false;
  QVariantMap changes;

  // A pending change wins over the stored value. Later steps of the computation therefore see what
  // earlier ones set, as when a residence value is computed and then added to the benefits.
  QVariant value(const QString& column) const {
    if (auto it = changes.find(column); it != changes.end()) return *it;
    return stored ? stored->value(column) : QVariant();
  }
  Money money(const char* column) const { return data::moneyFrom(value(q(column))); }
  QString text(const char* column) const { return value(q(column)).toString().trimmed(); }
  // A value equal to the stored one is not recorded unless a change is already pending. With 100
  // stored, setting 0 and then 100 must replace the pending 0; skipping the second call would
  // write 0.
  void set(const QString& column, const QVariant& v) {
    if (stored && !changes.contains(column) && stored->value(column) == v) return;
    changes.insert(column, v);
  }
  // Compares amounts instead of raw variants, so a different representation of the same amount
  // does not count as a change. On a new record the first value set is recorded even when it
  // equals the present amount, so an explicit zero reaches the table.
  void setMoney(const QString& column, Money m) {
    if (money(qPrintable(column)) == m && (stored || changes.contains(column))) return;
    set(column, data::stored(m));
  }
  // A record created by this run counts as dirty even without changes, because its row still has
  // to be inserted.
  bool dirty() const { return !stored || !changes.isEmpty(); }
};

// ---------------------------------------------------------------------------------------------
// Setup of the year

struct Setup {
  int year = 0;
  // Divides the yearly allowance under method "O" and is handed to the residence valuation;
  // loadSetup() makes it 366 in leap years.
  int days = 365;
  QString firstPeriod, lastPeriod, nextFirst, nextLast;
  QString otFrom;  // first period of the overtime and shift detail

  struct Code {
    QString tax, bfield;
  };
  QHash<QString, Code> codes;
  // Tax lines by overtime type and by shift status. A type not in the setup looks up as 0, which
  // Buckets::add() ignores.
  QHash<QString, int> otTax, sfTax;
  // The tax lines of the first overtime type and first shift status in sort order. They serve the
  // history totals up to the conversion period, which carry no type.
  int firstOtTax = 0, firstSfTax = 0, restTax = 0;

  // With paid9798, bonus up to bonusPeriod goes to the supplement row. With paid1999, bonus paid
  // in the following year is brought into this year's main row.
  bool paid9798 = false, paid1999 = false, converted = false;
  QString bonusPeriod, convertPeriod, include1, include2, templateInclude2, nsp1, nsp2;
  Money allowance;
  QString method, groupId;
  bool computeResidence = false;
};

// An unknown code gives an empty tax line, which equals none of the tax lines tested, so its
// amount is passed over.
QString taxOf(const Setup& s, const QString& code) { return s.codes.value(code).tax; }

// ---------------------------------------------------------------------------------------------
// One employee's inputs

struct Employee {
  QString no;
  // A value other than zero excludes the employee from an allowance meant for group "N".
  double socso = 0;
  QDate hired, terminated;
};

// Payroll history totals of the year. When `any` is false the employee has no history row, and
// gross wage, employee CPF and the first total are not computed.
struct History {
  bool any = false;
  Money basic, npl, employeeCpf, mso, rest, convertedOt, convertedShift;
};

// One pay code's amount in one period. The list reaches to the end of the following year, so code
// that wants this year's figures must test the period.
struct PayLine {
  QString period, code;
  Money amount;
};

// Year-to-date figures of one period, reaching to the end of the following year like the pay
// lines.
struct YtdMonth {
  QString period;
  Money nspDaily, nspRate, bonusp, bonuspee, bonusper;
};

// A share option gain other than zero. The grant date and type decide which PROFIT columns it
// enters.
struct Grant {
  QDate granted;
  QString type;
  Money gain;
};

// What loadChunk() gathers for one employee. Its defaults stand when a table has no row for the
// employee, so employee() needs no separate case for absent data.
struct Inputs {
  History history;
  std::vector<PayLine> allowances;              // in period and code order
  std::vector<std::pair<int, Money>> overtime;  // tax line, amount
  std::vector<YtdMonth> months;
  std::vector<Appendix> appendix;
  // Empty when CONTR_FUND has no MOSQ row of the year, which differs from a row with zero amounts:
  // the first leads to a message.
  std::optional<std::pair<Money, Money>> mosq;  // CODE1_AMT, CODE2_AMT
  std::vector<Grant> grants;
  Money eeRefund, erRefund;
  bool ir21 = false;
  std::optional<CpfVariance> variance;
};

// ---------------------------------------------------------------------------------------------
// The run

class Run {
 public:
  // Context and options are kept by reference and not copied, so they must outlive the run.
  Run(data::Database& db, const session::YearContext& context, const Ir8aOptions& options,
      Prompter& prompter, Progress& progress)
      : m_db(db),
        m_context(context),
        m_options(options),
        m_prompter(prompter),
        m_progress(progress) {}

  // Meant to be called once per object, since the employee list, the sets and the counters are
  // filled and not reset.
  Result<Ir8aRun> run();

 private:
  Status loadSetup();
  Status checkBenefitCodes();
  Status writeLegend();
  Status selectEmployees();
  Status loadChunk(size_t first, size_t last);
  Status employee(const Employee& e, Inputs& in);
  Status flushChunk();
  Status mergeLinked();
  Status removeEmpty();
  Status globalZero();
  Status adjust();

  // Income figures go through cutDollar() when roundDown is set and keep their cents otherwise.
  // Where it is applied to parts before a sum, the cents are lost per part.
  Money dollar(Money m) const { return m_options.roundDown ? m.cutDollar() : m; }
  // Fund contributions go the other way: upDollar() applies unless noRoundFunds is set.
  Money fund(Money m) const { return m_options.noRoundFunds ? m : m.upDollar(); }
  Money yearlyAllowance(const Employee& e) const;
  Appendix* mainRecord(Inputs& in);
  Appendix& ensureMainRecord(const QString& emp, Inputs& in);
  Ir8aRow& row(const QString& emp, const QString& type);

  data::Database& m_db;
  const session::YearContext& m_context;
  const Ir8aOptions& m_options;
  Prompter& m_prompter;
  Progress& m_progress;

  Setup m_s;
  Ir8aRun m_run;
  std::vector<Employee> m_employees;
  // The employees selectEmployees() accepted. adjust() tests against it, so it must cover the
  // whole run and not just the present chunk.
  QSet<QString> m_selected;
  QSet<QString> m_adjustedA;  // employees with an amendment ("A") adjustment of the year
  QSet<QString> m_linked;     // EMP_NO1 of the links

  // The chunk being worked on.
  QHash<QString, Inputs> m_inputs;
  // Grows as row() creates rows, which may move those already there.
  std::vector<Ir8aRow> m_rows;
  QHash<QString, size_t> m_rowIndex;  // employee + type
  QStringList m_hiredLinks;           // linked employees whose hire date goes into EMPMERGE
  // Created inside the main transaction after the old rows are deleted. flushChunk() and adjust()
  // both write through it.
  std::optional<data::BatchedInsert> m_writer;
};

// An error leaves the function before the commit. Cancelling is not an error: the rows made so far
// go through the remaining steps and are committed, with `cancelled` set in the result.
Result<Ir8aRun> Run::run() {
  // Comes first because the benefit check, the chunk loading and the computation read the codes,
  // periods and flags it fills.
  if (Status s = loadSetup(); !s) return s.error();
  if (Status s = warnIfRecalculationUnfinished(m_db, m_prompter); !s) return s.error();
  if (Status s = checkBenefitCodes(); !s) return s.error();
  // The MOSQ and MENDAKI amounts must be current before they are read.
  if (auto mosq = generateMosq(m_db, m_context.yearText(), m_context.user); !mosq)
    return mosq.error();
  // Commits in a transaction of its own, so the legend stays rewritten even if the computation
  // fails later.
  if (Status s = writeLegend(); !s) return s.error();
  if (Status s = selectEmployees(); !s) return s.error();

  data::Transaction tx(m_db);
  if (Status s = tx.begin(); !s) return s.error();
  // Rows are kept per user; a new run replaces this user's rows and leaves those of others.
  if (auto done = m_db.exec(QStringLiteral("DELETE FROM IR8AR WHERE USERID = :USERID"),
                            {{QStringLiteral("USERID"), m_context.user}});
      !done)
    return done.error();
  auto writer = data::BatchedInsert::into(m_db, QStringLiteral("IR8AR"), ir8aColumns());
  if (!writer) return writer.error();
  m_writer.emplace(std::move(*writer));

  m_run.employees = static_cast<qint64>(m_employees.size());
  m_progress.show(static_cast<int>(m_employees.size()), ir8a_messages::kProgress);
  // Limits how many employees' inputs are held at once. With 6,000 employees the chunks are 0 to
  // 2499, 2500 to 4999 and 5000 to 5999.
  constexpr size_t kChunk = 2500;
  for (size_t first = 0; first < m_employees.size() && !m_run.cancelled; first += kChunk) {
    // The index is inclusive. The loop condition guarantees at least one employee, so taking off 1
    // cannot wrap below zero.
    const size_t last = std::min(first + kChunk, m_employees.size()) - 1;
    if (Status s = loadChunk(first, last); !s) return s.error();
    for (size_t i = first; i <= last; ++i) {
      const Employee& e = m_employees[i];
      m_progress.message(ir8a_messages::kProgress + e.no);
      Inputs& in = m_inputs[e.no];
      // An amount overflow is thrown from within the arithmetic and carries no employee. It is
      // turned into an ordinary error here, where the number is known.
      try {
        if (Status s = employee(e, in); !s) return s.error();
      } catch (const AmountOverflow& overflow) {
        return fail(
            QStringLiteral("Employee %1: %2").arg(e.no, QString::fromStdString(overflow.what())));
      }
      // Also counts employees whom employee() passed over because of the batch or an IR21, so it
      // may exceed the number who have rows.
      ++m_run.processed;
      // The step is reported after the employee is done, so on cancelling this employee's rows are
      // complete and are flushed below.
      if (!m_progress.step()) {
        m_run.cancelled = true;
        break;
      }
    }
    // Must come before the next loadChunk(), which clears the inputs and rows of this chunk.
    if (Status s = flushChunk(); !s) return s.error();
  }

  // The order counts. Merging adds figures to rows that could otherwise be taken for empty, and
  // the sign reversal precedes the adjustments so that the amounts taken from IR8A_ADJ keep the
  // sign they were entered with.
  if (m_options.mergeAndAdjust) {
    if (Status s = mergeLinked(); !s) return s.error();
    if (Status s = removeEmpty(); !s) return s.error();
    if (m_options.globalZero) {
      if (Status s = globalZero(); !s) return s.error();
    }
    if (Status s = adjust(); !s) return s.error();
  } else if (m_options.globalZero) {
    if (Status s = globalZero(); !s) return s.error();
  }
  // Counted in the table after the merge, the removals and the adjustments, because these change
  // the number of rows. An employee with a supplement row counts twice.
  auto kept =
      m_db.selectOne(QStringLiteral("SELECT COUNT(*) AS N FROM IR8AR WHERE USERID = :USERID"),
                     {{QStringLiteral("USERID"), m_context.user}});
  if (!kept) return kept.error();
  m_run.kept = *kept ? (*kept)->integer(u"N") : 0;
  if (Status s = tx.commit(); !s) return s.error();
  m_progress.close();
  return m_run;
}

Status Run::loadSetup() {
  const int y = m_context.year;
  m_s.year = y;
  m_s.days = isLeapYear(y) ? 366 : 365;
  m_s.firstPeriod = periodOf(y, 1);
  m_s.lastPeriod = periodOf(y, 12);
  m_s.nextFirst = periodOf(y + 1, 1);
  m_s.nextLast = periodOf(y + 1, 12);
  const data::Params year{{QStringLiteral("YEAR"), m_context.yearText()}};

  auto company = m_db.selectOne(QStringLiteral("SELECT * FROM PAYPARA1 WHERE YEAR = :YEAR"), year);
  if (!company) return company.error();
  if (*company)
    m_s.restTax = static_cast<int>((*company)->integer(u"RESTDAY_TAX"));
  else
    m_prompter.inform(ir8a_messages::kNoCompanyYear);

  // Unlike the company row this one is required: the options for bonus, conversion and allowance
  // come from it.
  auto params = m_db.selectOne(QStringLiteral("SELECT * FROM IR8APARA WHERE YEAR = :YEAR"), year);
  if (!params) return params.error();
  if (!*params) return fail(ir8a_messages::kNoParameters);
  const data::Row& p = **params;
  // Trims and upper-cases, so that a stored "t" or padded "T " passes the comparisons with capital
  // letters.
  auto flag = [&](const char16_t* column) { return p.text(column).trimmed().toUpper(); };
  m_s.paid9798 = flag(u"PAID_1997_1998") == QLatin1String("T");
  m_s.paid1999 = flag(u"BONUS_PAID_1999") == QLatin1String("T");
  m_s.converted = flag(u"IS_CONVERTED") == QLatin1String("T");
  m_s.bonusPeriod = p.text(u"BONUS_PERIOD").trimmed();
  m_s.convertPeriod = p.text(u"CONVERTPERIOD").trimmed();
  m_s.include1 = flag(u"INCLUDE1");
  m_s.include2 = flag(u"INCLUDE2");
  m_s.nsp1 = p.text(u"NSP1").trimmed();
  m_s.nsp2 = p.text(u"NSP2").trimmed();
  m_s.allowance = p.money(u"ALLW");
  m_s.method = flag(u"METHOD");
  m_s.groupId = flag(u"GROUPID");
  m_s.otFrom = m_s.firstPeriod;
  // After a conversion the overtime and shift detail starts one period later, and the history
  // totals cover the time before. Converted in March, the detail counts from April and the totals
  // up to March. A conversion before the year leaves the first period in place.
  if (m_s.converted && isPeriod(m_s.convertPeriod))
    m_s.otFrom = std::max(m_s.firstPeriod, nextPeriod(m_s.convertPeriod));

  // The row stored under year 9998 supplies INCLUDE2 for the treatment of BONUSPER; the year's own
  // INCLUDE2 governs the late bonus instead.
  auto templ = m_db.selectOne(QStringLiteral("SELECT INCLUDE2 FROM IR8APARA WHERE YEAR = '9998'"));
  if (!templ) return templ.error();
  if (*templ) m_s.templateInclude2 = (*templ)->text(u"INCLUDE2").trimmed().toUpper();

  auto residence = m_db.selectOne(QStringLiteral("SELECT COMPUTE_RESIDENCE FROM PAYPARA"));
  if (!residence) return residence.error();
  m_s.computeResidence =
      *residence && (*residence)->text(u"COMPUTE_RESIDENCE").trimmed() == QLatin1String("T");

  // Codes are trimmed here and again when pay lines are loaded; a padded code would otherwise miss
  // its setup.
  Status s = m_db.forEach(
      QStringLiteral("SELECT ALLOW_CODE, IS_TAX, BFIELD FROM ALLOWNCE WHERE YEAR = :YEAR"), year,
      [&](const data::Row& r) {
        m_s.codes.insert(r.text(u"ALLOW_CODE").trimmed(),
                         {r.text(u"IS_TAX").trimmed(), r.text(u"BFIELD").trimmed().toUpper()});
        return true;
      });
  if (!s) return s;
  bool firstOt = true, firstSf = true;
  // The sort order decides which overtime type is the first one, and thereby where converted
  // overtime is reported.
  s = m_db.forEach(QStringLiteral("SELECT OTTYPE, IS_TAX FROM PPARA_OT WHERE YEAR = :YEAR "
                                  "ORDER BY OTTYPE"),
                   year, [&](const data::Row& r) {
                     const int tax = static_cast<int>(r.integer(u"IS_TAX"));
                     m_s.otTax.insert(r.text(u"OTTYPE").trimmed(), tax);
                     // std::exchange returns true for the first row and false afterwards, so later
                     // types do not replace the tax line.
                     if (std::exchange(firstOt, false)) m_s.firstOtTax = tax;
                     return true;
                   });
  if (!s) return s;
  // Works like the overtime types: the lowest SHIFT_STATUS gives the tax line for converted shift
  // pay.
  s = m_db.forEach(QStringLiteral("SELECT SHIFT_STATUS, IS_TAX FROM PPARA_SF WHERE YEAR = :YEAR "
                                  "ORDER BY SHIFT_STATUS"),
                   year, [&](const data::Row& r) {
                     const int tax = static_cast<int>(r.integer(u"IS_TAX"));
                     m_s.sfTax.insert(r.text(u"SHIFT_STATUS").trimmed(), tax);
                     if (std::exchange(firstSf, false)) m_s.firstSfTax = tax;
                     return true;
                   });
  if (!s) return s;

  // Employees with an "A" adjustment are left out of an "O" run and are the ones an "A" run
  // computes.
  s = m_db.forEach(QStringLiteral("SELECT EMPCODE, BATCH_IND FROM IR8A_ADJ WHERE IRYEAR = :YEAR"),
                   year, [&](const data::Row& r) {
                     if (r.text(u"BATCH_IND").trimmed() == QLatin1String("A"))
                       m_adjustedA.insert(r.text(u"EMPCODE"));
                     return true;
                   });
  if (!s) return s;
  // Links are not bound to a year or a user; flushChunk() and mergeLinked() use them for employees
  // that have rows in this run.
  return m_db.forEach(QStringLiteral("SELECT EMP_NO1 FROM EMPMERGE"), {}, [&](const data::Row& r) {
    m_linked.insert(r.text(u"EMP_NO1"));
    return true;
  });
}

// A benefit code must name the Appendix 8A column it feeds. The codes the user's employees were
// paid under are checked before anything is written, so that a run never stops half-way.
Status Run::checkBenefitCodes() {
  // Collects the faulty codes from the setup first and then asks the payroll whether one was used.
  // A faulty code under which none of the user's employees was paid in the year does not stop the
  // run.
  QStringList bad;
  const data::Table* appendix = data::findTable("IRDX8A");
  for (auto it = m_s.codes.constBegin(); it != m_s.codes.constEnd(); ++it) {
    if (it->tax != QLatin1String("12")) continue;
    const data::Column* c =
        it->bfield.isEmpty() ? nullptr : data::findColumn(*appendix, it->bfield.toStdString());
    // The amounts are added to the column, so it must exist in IRDX8A and be numeric; a text or
    // date column is as unusable as a missing one.
    if (!c || (c->type != data::ColType::Money && c->type != data::ColType::Real)) bad << it.key();
  }
  if (bad.isEmpty()) return {};
  // A hash has no fixed order; sorting gives the same statement for the same setup.
  std::sort(bad.begin(), bad.end());
  data::Params params{{QStringLiteral("USERID"), m_context.user},
                      {QStringLiteral("P1"), m_s.firstPeriod},
                      {QStringLiteral("P2"), m_s.lastPeriod}};
  QStringList names;
  // Makes one placeholder per code, so two faulty codes give "IN (:C0, :C1)". The early return
  // above keeps the list from being empty.
  for (qsizetype i = 0; i < bad.size(); ++i) {
    names << QStringLiteral(":C%1").arg(i);
    params.insert(QStringLiteral("C%1").arg(i), bad[i]);
  }
  // Looks at the user's employees without regard to the chosen number range. MIN without grouping
  // returns one row even when nothing matches, hence the null test on CODE.
  auto used = m_db.selectOne(
      QStringLiteral("SELECT MIN(A.ALLW_DED_CODE) AS CODE FROM P_DTRXAW A JOIN EMPSERV S ON "
                     "S.EMP_NO = A.EMPCODE AND S.USERID = :USERID WHERE A.PERIOD >= :P1 AND "
                     "A.PERIOD <= :P2 AND A.ALLW_DED_CODE IN (%1)")
          .arg(names.join(QStringLiteral(", "))),
      params);
  if (!used) return used.error();
  if (*used && !(*used)->isNull(u"CODE"))
    return fail(ir8a_messages::undefinedBenefit((*used)->text(u"CODE")));
  return {};
}

// Built on the first call and shared afterwards. writeLegend() stores these lines and
// diagnosticLegend() hands out the same list, so both show one text.
const QStringList& legendLines() {
  static const QStringList lines = [] {
    QStringList l;
    l << QString(120, u'=') << QStringLiteral("Variables :")
      << QStringLiteral("  SelfWifeChildOver20 : Self/Wife/Child > 20 years old")
      << QStringLiteral("  Child8To20          : Children ages 8 - 20 years old")
      << QStringLiteral("  Child3To7           : Children ages 3 - 7 years old")
      << QStringLiteral("  ChildUnder3         : Children ages < 3 years old")
      << QStringLiteral("  Plus2%Basic         : Plus 2% of Basic Salary")
      << QStringLiteral("  CostOfHome          : Cost of home leave passages and incidental")
      << QStringLiteral(
             "  InterestPayment     : Interest payment made by the employer to the "
             "third party")
      << QStringLiteral("  LifeInsurance       : Life insurance premiums paid by employer")
      << QStringLiteral(
             "  FreeHoliday         : Free or subsidised holidays including air "
             "passage, etc")
      << QStringLiteral("  EducationExpenses   : Education expenses including tutor provided")
      << QStringLiteral(
             "  NonMonetaryAward    : Non monetary awards for long service (excluding "
             "awards with little commercial value)")
      << QStringLiteral(
             "  ClubFee             : Entrance/transfer fees and annual subscription "
             "to social or recreational clubs")
      << QStringLiteral("  AssetGain           : Gains from assets")
      << QStringLiteral("  VehicleCost         : Full cost of motor vehicle given to employee")
      << QStringLiteral("  CarBenefit          : Car benefit")
      << QStringLiteral(
             "  OtherBenefit        : Other Benefit which do not fall within the above "
             "items")
      << QString(116, u'-')
      << QStringLiteral(
             "  FundPaidEmployer    : Contribution made by employer to any "
             "Pension/Provident Fund constituted outside Singapore")
      << QStringLiteral("  Accrued             : Amount accrued")
      << QStringLiteral("  Commission          : Gross Commission")
      << QStringLiteral("  Pension             : Pension Amount")
      << QStringLiteral("  Gratuity            : Gratuity Amount")
      << QStringLiteral("  Retirement          : Retirement Amount")
      << QStringLiteral("  Entertainment       : Entertainment Amount")
      << QStringLiteral("  Transport           : Transport Allowances")
      << QStringLiteral("  Others              : Others Amount")
      << QStringLiteral("  ValueInKind         : Value of Benefits-in-kind")
      << QStringLiteral("  Profit              : Gains/Profits from share option")
      << QStringLiteral(
             "  Variance            : Excess/Voluntary contribution to CPF by employer "
             "(less amount refunded/to be refunded)")
      << QString(120, u'=');
    return l;
  }();
  return lines;
}

// The legend is shared by all users; it is rewritten under a lock of its own so that two runs
// starting together do not write it twice.
Status Run::writeLegend() {
  data::Transaction tx(m_db);
  if (Status s = tx.begin(); !s) return s;
  // The dialect may return an empty statement, in which case no lock is requested.
  const QString lock = m_db.dialect().lockTable(QStringLiteral("IRASDIAGNOSTIC"));
  if (!lock.isEmpty()) {
    if (auto done = m_db.exec(lock); !done) return done.error();
  }
  if (auto done = m_db.exec(QStringLiteral("DELETE FROM IRASDIAGNOSTIC")); !done)
    return done.error();
  QStringList values;
  data::Params params;
  const QStringList& legend = legendLines();
  // The lines go in with one INSERT of the form "(:L0), (:L1), ...", in the order of the list.
  for (qsizetype i = 0; i < legend.size(); ++i) {
    values << QStringLiteral("(:L%1)").arg(i);
    params.insert(QStringLiteral("L%1").arg(i), legend[i]);
  }
  if (auto done = m_db.exec(QStringLiteral("INSERT INTO IRASDIAGNOSTIC (CONTENT) VALUES ") +
                                values.join(QStringLiteral(", ")),
                            params);
      !done)
    return done.error();
  return tx.commit();
}

// The user's employees of the year, in the database's order of their numbers.
Status Run::selectEmployees() {
  data::Params params{{QStringLiteral("USERID"), m_context.user},
                      {QStringLiteral("YEARSTART"), m_context.yearStart()}};
  // An employee last paid before the year began is left out; a missing last payment date keeps the
  // employee in.
  QString sql = QStringLiteral(
      "SELECT EMPLOYEE.EMP_NO, EMPLOYEE.SOCSO_CLASS, EMPLOYEE.HIRED_DATE, "
      "EMPLOYEE.TERMINATION_DATE FROM EMPLOYEE JOIN EMPSERV ON EMPSERV.EMP_NO = EMPLOYEE.EMP_NO "
      "AND EMPSERV.USERID = :USERID WHERE (EMPLOYEE.LAST_PAYMENT_DATE IS NULL OR "
      "EMPLOYEE.LAST_PAYMENT_DATE >= :YEARSTART)");
  // The range applies when both ends are given. A single end is ignored and does not act as an
  // open range.
  if (!m_options.fromEmp.isEmpty() && !m_options.toEmp.isEmpty()) {
    sql += QStringLiteral(" AND EMPLOYEE.EMP_NO >= :EMPNO1 AND EMPLOYEE.EMP_NO <= :EMPNO2");
    params.insert(QStringLiteral("EMPNO1"), m_options.fromEmp.trimmed());
    params.insert(QStringLiteral("EMPNO2"), m_options.toEmp.trimmed());
  }
  // The user's access restrictions extend the WHERE clause, so they must be appended before ORDER
  // BY.
  sql += m_context.employeeCondition().appendTo(m_db.dialect(), params) +
         m_context.hideWageCondition().appendTo(m_db.dialect(), params, QStringLiteral("HW"));
  // loadChunk() uses the first and last number of a chunk as range bounds in SQL. The list must
  // therefore be in the database's own order, which may differ from an order made in memory.
  sql += QStringLiteral(" ORDER BY EMPLOYEE.EMP_NO");
  return m_db.forEach(sql, params, [&](const data::Row& r) {
    Employee e{r.text(u"EMP_NO"), r.real(u"SOCSO_CLASS"), r.date(u"HIRED_DATE"),
               r.date(u"TERMINATION_DATE")};
    // The number is recorded before the employee is moved into the list, as the moved-from object
    // must not be read afterwards.
    m_selected.insert(e.no);
    m_employees.push_back(std::move(e));
    return true;
  });
}

// Reads the inputs of the employees first..last of the list, a few statements in all, each
// bounded by the range of their numbers.
Status Run::loadChunk(size_t first, size_t last) {
  m_inputs.clear();
  // The range between the first and last number may contain employees who were not selected; this
  // set filters their rows out.
  QSet<QString> wanted;
  for (size_t i = first; i <= last; ++i) {
    wanted.insert(m_employees[i].no);
    m_inputs.insert(m_employees[i].no, Inputs{});
  }
  const QString lo = m_employees[first].no, hi = m_employees[last].no;
  // Values for the placeholders the statements below may contain. A new placeholder needs an entry
  // here, otherwise it is bound to a null value.
  const data::Params base{{QStringLiteral("LO"), lo},
                          {QStringLiteral("HI"), hi},
                          {QStringLiteral("YEAR"), m_context.yearText()},
                          {QStringLiteral("P1"), m_s.firstPeriod},
                          {QStringLiteral("P2"), m_s.lastPeriod},
                          {QStringLiteral("N2"), m_s.nextLast},
                          {QStringLiteral("OT1"), m_s.otFrom},
                          {QStringLiteral("CONV"), m_s.converted ? m_s.convertPeriod : QString()}};
  // Runs one statement for the chunk and hands its rows to `keep` with the inputs of their
  // employee. The statement must already have a WHERE clause, since the range is attached with
  // AND, and `column` must be among the selected columns.
  auto each = [&](const QString& sql, const char16_t* column,
                  const std::function<void(Inputs&, const data::Row&)>& keep) -> Status {
    const QString name = QString::fromUtf16(column);
    const QString range = name + QStringLiteral(" >= :LO AND ") + name + QStringLiteral(" <= :HI");
    QString full = sql;
    // The range belongs before GROUP BY. "... WHERE YEAR = :YEAR" gets " AND EMPCODE >= :LO AND
    // EMPCODE <= :HI" at its end, while a grouped statement gets it in front of the grouping.
    const qsizetype tail = full.indexOf(QStringLiteral(" GROUP BY "));
    full.insert(tail < 0 ? full.size() : tail, QStringLiteral(" AND ") + range);
    data::Params params;
    // Passes just the parameters that occur in this statement, as the statements use different
    // subsets.
    for (const QString& p : data::Database::placeholders(full)) params.insert(p, base.value(p));
    data::Columns employee{column};
    return m_db.forEach(full, params, [&](const data::Row& r) {
      employee.bind(r);
      const QString emp = r.text(employee[0]);
      if (wanted.contains(emp)) keep(m_inputs[emp], r);
      return true;
    });
  };

  // The two CASE sums take overtime and shift pay up to the conversion period from the history;
  // later periods come from the detail tables read below.
  Status s = each(
      QStringLiteral("SELECT EMPCODE, COUNT(*) AS N, SUM(BASIC) AS BASIC, SUM(TOTAL_NPL) AS NPL, "
                     "SUM(CPFEMPEE) AS CPFEMPEE, SUM(ANLV_BAL) AS MSO, SUM(RESTAMT) AS RESTAMT, "
                     "SUM(CASE WHEN PERIOD <= :CONV THEN OTAMT ELSE 0 END) AS CONVOT, "
                     "SUM(CASE WHEN PERIOD <= :CONV THEN SHIFTAMT ELSE 0 END) AS CONVSF "
                     "FROM P_HTRX WHERE PERIOD >= :P1 AND PERIOD <= :P2 GROUP BY EMPCODE"),
      u"EMPCODE", [](Inputs& in, const data::Row& r) {
        History& h = in.history;
        h.any = r.integer(u"N") > 0;
        h.basic = r.money(u"BASIC");
        h.npl = r.money(u"NPL");
        h.employeeCpf = r.money(u"CPFEMPEE");
        h.mso = r.money(u"MSO");
        h.rest = r.money(u"RESTAMT");
        h.convertedOt = r.money(u"CONVOT");
        h.convertedShift = r.money(u"CONVSF");
      });
  if (!s) return s;
  s = each(
      QStringLiteral("SELECT EMPCODE, PERIOD, ALLW_DED_CODE AS CODE, SUM(AMOUNT) AS AMOUNT "
                     "FROM P_DTRXAW WHERE PERIOD >= :P1 AND PERIOD <= :N2 GROUP BY "
                     "EMPCODE, PERIOD, ALLW_DED_CODE"),
      u"EMPCODE", [](Inputs& in, const data::Row& r) {
        in.allowances.push_back({r.text(u"PERIOD"), r.text(u"CODE").trimmed(), r.money(u"AMOUNT")});
      });
  if (!s) return s;
  // Starts at otFrom, so that pay already covered by the converted history totals is not counted
  // twice.
  s = each(QStringLiteral("SELECT EMPCODE, OTTYPE AS CODE, SUM(AMOUNT) AS AMOUNT FROM P_DTRXOT "
                          "WHERE PERIOD >= :OT1 AND PERIOD <= :P2 GROUP BY EMPCODE, OTTYPE"),
           u"EMPCODE", [&](Inputs& in, const data::Row& r) {
             in.overtime.emplace_back(m_s.otTax.value(r.text(u"CODE").trimmed()),
                                      r.money(u"AMOUNT"));
           });
  if (!s) return s;
  // Shift pay joins the overtime list: once the tax line is known, both are treated alike.
  s = each(QStringLiteral("SELECT EMPCODE, SHIFT_STATUS AS CODE, SUM(AMOUNT) AS AMOUNT FROM "
                          "P_DTRXSF WHERE PERIOD >= :OT1 AND PERIOD <= :P2 GROUP BY EMPCODE, "
                          "SHIFT_STATUS"),
           u"EMPCODE", [&](Inputs& in, const data::Row& r) {
             in.overtime.emplace_back(m_s.sfTax.value(r.text(u"CODE").trimmed()),
                                      r.money(u"AMOUNT"));
           });
  if (!s) return s;
  const QString period = m_db.dialect().unindexed(QStringLiteral("PERIOD"));
  // The %1 stands twice in the text, and arg() replaces both places with the same column
  // expression.
  s = each(QStringLiteral("SELECT EMPCODE, PERIOD, SUM(NSPDAILY) AS NSPDAILY, SUM(NSPRATE) AS "
                          "NSPRATE, SUM(BONUSP) AS BONUSP, SUM(BONUSPEE) AS BONUSPEE, "
                          "SUM(BONUSPER) AS BONUSPER FROM YTDEMPL WHERE %1 >= :P1 AND "
                          "%1 <= :N2 GROUP BY EMPCODE, PERIOD")
               .arg(period),
           u"EMPCODE", [](Inputs& in, const data::Row& r) {
             in.months.push_back({r.text(u"PERIOD"), r.money(u"NSPDAILY"), r.money(u"NSPRATE"),
                                  r.money(u"BONUSP"), r.money(u"BONUSPEE"), r.money(u"BONUSPER")});
           });
  if (!s) return s;
  // Whole rows are needed because the column a benefit code feeds is known from the setup and not
  // in advance.
  s = each(QStringLiteral("SELECT * FROM IRDX8A WHERE YEAR = :YEAR"), u"EMPCODE",
           [](Inputs& in, const data::Row& r) {
             Appendix a;
             a.stored = r;
             a.empCode = r.text(u"EMPCODE");
             a.year = r.text(u"YEAR");
             a.recId = r.text(u"REC_ID").trimmed();
             a.placeNull = r.isNull(u"REC_COUNT_ID");
             a.place = a.placeNull ? 1 : r.integer(u"REC_COUNT_ID");
             in.appendix.push_back(std::move(a));
           });
  if (!s) return s;
  s = each(QStringLiteral("SELECT EMP_NO, CODE1_AMT, CODE2_AMT FROM CONTR_FUND WHERE YEAR = "
                          ":YEAR AND CATEGORY = 'MOSQ'"),
           u"EMP_NO", [](Inputs& in, const data::Row& r) {
             in.mosq = std::make_pair(r.money(u"CODE1_AMT"), r.money(u"CODE2_AMT"));
           });
  if (!s) return s;
  // Grants without a gain are filtered out here. SQL's <> also drops rows whose GROSS_SOG is null.
  s = each(QStringLiteral("SELECT EMP_NO, GROSS_SOG, DATE_SOG, SHARE_TYPE FROM APPD8B WHERE "
                          "YEAR = :YEAR AND GROSS_SOG <> 0"),
           u"EMP_NO", [](Inputs& in, const data::Row& r) {
             in.grants.push_back(
                 {r.date(u"DATE_SOG"), r.text(u"SHARE_TYPE").trimmed(), r.money(u"GROSS_SOG")});
           });
  if (!s) return s;
  // dollar() acts on each refund before it is added. With roundDown, two refunds of 10.60 count as
  // 20.00 and not 21.00.
  s = each(QStringLiteral("SELECT EMPCODE, EE_REFUND, ER_REFUND FROM IRREFUND WHERE YEAR1 = :YEAR"),
           u"EMPCODE", [&](Inputs& in, const data::Row& r) {
             in.eeRefund += dollar(r.money(u"EE_REFUND"));
             in.erRefund += dollar(r.money(u"ER_REFUND"));
           });
  if (!s) return s;
  s = each(QStringLiteral("SELECT EMP_NO FROM EMPMISC WHERE IR21 = 'T'"), u"EMP_NO",
           [](Inputs& in, const data::Row&) { in.ir21 = true; });
  if (!s) return s;

  // Returned for the whole number range, so the same filter on selected employees applies as for
  // the other inputs.
  auto variances = cpfVariancesBetween(m_db, m_context, lo, hi);
  if (!variances) return variances.error();
  for (CpfVariance& v : *variances)
    if (wanted.contains(v.empNo)) m_inputs[v.empNo].variance = std::move(v);

  // The engines may give the groups in another order.
  for (Inputs& in : m_inputs) {
    std::sort(in.allowances.begin(), in.allowances.end(), [](const PayLine& a, const PayLine& b) {
      return std::tie(a.period, a.code) < std::tie(b.period, b.code);
    });
    std::sort(in.months.begin(), in.months.end(),
              [](const YtdMonth& a, const YtdMonth& b) { return a.period < b.period; });
    // Sorted by record and place, so that mainRecord() finds the "O" record with the lowest place
    // whatever order the engine delivered.
    std::sort(in.appendix.begin(), in.appendix.end(), [](const Appendix& a, const Appendix& b) {
      return std::tie(a.recId, a.place) < std::tie(b.recId, b.place);
    });
  }
  // The previous chunk's output has been flushed by now. Leaving it here would write those rows a
  // second time.
  m_rows.clear();
  m_rowIndex.clear();
  m_hiredLinks.clear();
  return {};
}

// Finds or creates the row by a key such as "1001|C". The reference holds until another row is
// created, because the vector may then move its elements; callers fetch it again after adding a
// supplement row.
Ir8aRow& Run::row(const QString& emp, const QString& type) {
  const QString key = emp + QLatin1Char('|') + type;
  if (auto it = m_rowIndex.find(key); it != m_rowIndex.end()) return m_rows[*it];
  m_rowIndex.insert(key, m_rows.size());
  return m_rows.emplace_back(emp, type);
}

// Gives the first "O" record, or null when the employee has none. The pointer goes into
// in.appendix and is no longer valid once ensureMainRecord() has inserted a record.
Appendix* Run::mainRecord(Inputs& in) {
  for (Appendix& a : in.appendix)
    if (a.recId == QLatin1String("O")) return &a;
  return nullptr;
}

// Creates the record in memory; flushChunk() inserts it later because it has no stored row.
// Inserting at the front moves the other records, so pointers and references taken earlier must be
// fetched again.
Appendix& Run::ensureMainRecord(const QString& emp, Inputs& in) {
  if (Appendix* a = mainRecord(in)) return *a;
  Appendix a;
  a.empCode = emp;
  a.year = m_context.yearText();
  a.recId = QStringLiteral("O");
  a.place = 1;
  in.appendix.insert(in.appendix.begin(), std::move(a));
  return in.appendix.front();
}

// The allowance of the year that every employee receives (IR8APARA.ALLW), by the part of the
// year served.
Money Run::yearlyAllowance(const Employee& e) const {
  const Money allw = m_s.allowance;
  if (allw <= Money() || m_options.formE) return {};
  // Group "N" leaves out employees whose SOCSO_CLASS is not zero; with another group value the
  // class plays no part.
  if (m_s.groupId == QLatin1String("N") && e.socso != 0) return {};
  const int y = m_s.year;
  const bool hiredInYear = e.hired.isValid() && e.hired.year() == y;
  const bool leftInYear = e.terminated.isValid() && e.terminated.year() == y;
  // With 365.00 in a year of 365 days and hiring on 1 July, daysTo() gives 183, the share is
  // 183.00 and the added dollar makes 184.00. The final minimum keeps the result within the yearly
  // amount.
  if (m_s.method == QLatin1String("O")) {
    if (!hiredInYear && !leftInYear) return allw;
    const QDate start = hiredInYear ? e.hired : QDate(y, 1, 1);
    const QDate end = leftInYear ? e.terminated : QDate(y, 12, 31);
    const Money part = allw.mulDiv(start.daysTo(end), m_s.days).roundTo(2) + Money::fromDollars(1);
    return std::min(part.roundTo(2), allw);
  }
  // Whole months earn a twelfth, and the months of hiring and leaving a dollar per day up to that
  // twelfth. With 120.00 a year and hiring on 20 March, April to December give 90.00, and March's
  // 12 days are capped at 10.00, making 100.00.
  if (m_s.method == QLatin1String("H")) {
    if (!hiredInYear && !leftInYear) return allw;
    const Money monthly = allw.mulDiv(1, 12).roundTo(2);
    const int firstWhole = hiredInYear ? e.hired.month() + 1 : 1;
    const int lastWhole = leftInYear ? e.terminated.month() - 1 : 12;
    // Hired and gone within June gives a first whole month of 7 and a last of 5, hence -1 months;
    // the maximum turns that into none.
    Money total = monthly * std::max(0, lastWhole - firstWhole + 1);
    if (leftInYear) total += std::min(Money::fromDollars(e.terminated.day()), monthly);
    // When hiring and leaving fall in the same month, the line above has already counted it, so it
    // is not paid twice.
    if (hiredInYear && !(leftInYear && e.terminated.month() == e.hired.month()))
      total += std::min(Money::fromDollars(e.hired.daysInMonth() - e.hired.day() + 1), monthly);
    return total;
  }
  // A method other than "O" and "H" grants nothing.
  return {};
}

namespace {

// Where overtime, shift and rest-day pay go by their tax line.
struct Buckets {
  Money gross, bonus, commission, pension, transport, entertainment, other, gratuity, foreign,
      voluntary;

  void add(int taxLine, Money amount) {
    switch (taxLine) {
      case 1:
        gross += amount;
        break;
      case 2:
        bonus += amount;
        break;
      case 4:
        commission += amount;
        break;
      case 5:
        pension += amount;
        break;
      case 6:
      case 61:
        transport += amount;
        break;
      case 62:
        entertainment += amount;
        break;
      case 63:
        other += amount;
        break;
      // Adds to the gratuity total without filling one of the columns GRATUITY1 to GRATUITY5.
      case 7:
        gratuity += amount;
        break;
      default:
        break;  // 3 (director fee) and 8 are not reported
    }
  }
};

}  // namespace

// Turns one employee's inputs into rows and Appendix changes, all in memory. The sequence is pay
// by tax line, benefits and voluntary contributions, first total, then late bonus, residence and
// next year's commission. Figures that enter after the first total must correct it themselves.
Status Run::employee(const Employee& e, Inputs& in) {
  const QString& emp = e.no;
  // Who the run is for.
  if (m_options.batch == QLatin1String("O") && m_adjustedA.contains(emp)) return {};
  // A batch value other than "O" and "A" lets both kinds of employees through.
  if (m_options.batch == QLatin1String("A") && !m_adjustedA.contains(emp)) return {};
  if (m_options.excludeIr21 && in.ir21) {
    ++m_run.skippedIr21;
    return {};
  }
  // Noted after the tests above, so an employee passed over does not have the hire date in
  // EMPMERGE refreshed.
  if (m_linked.contains(emp)) m_hiredLinks << emp;

  // Compares the periods as text, which relies on their format sorting in time order.
  auto inYear = [&](const QString& period) {
    return period >= m_s.firstPeriod && period <= m_s.lastPeriod;
  };

  // Bonus of the year, except what the previous year's supplement holds.
  Money bonus;
  // Codes beginning with BONUSP are passed over even when their tax line is 2. With paid9798,
  // periods up to bonusPeriod are left out as well, since that bonus is added to the supplement
  // row further down.
  for (const PayLine& l : in.allowances) {
    if (!inYear(l.period) || taxOf(m_s, l.code) != QLatin1String("2") ||
        l.code.startsWith(QLatin1String("BONUSP")))
      continue;
    if (m_s.paid9798 && l.period <= m_s.bonusPeriod) continue;
    bonus += l.amount;
  }
  // Creates the main row even when no amount follows; removeEmpty() can take it out later.
  row(emp, QStringLiteral("C"));
  // Rows are looked up again below: the vector may grow when the supplement row is added.
  auto c = [&]() -> Ir8aRow& { return row(emp, QStringLiteral("C")); };
  c()[BONUS] += bonus;

  // Overtime, shift and rest-day pay by their tax lines.
  Buckets b;
  for (const auto& [tax, amount] : in.overtime) b.add(tax, amount);
  // Pay up to the conversion period has no type, so it follows the tax line of the first overtime
  // type and first shift status. Without a conversion the detail covers the whole year.
  b.add(m_s.firstOtTax, in.history.convertedOt);
  b.add(m_s.firstSfTax, in.history.convertedShift);
  b.add(m_s.restTax, in.history.rest);

  // The benefits the pay codes feed are computed afresh.
  if (Appendix* o = mainRecord(in)) {
    for (const char* column : {"INTEREST_PAYMENT", "LIFE_INSURANCE", "FREE_HOLIDAY", "CAR_BENEFIT",
                               "EDUCATIOANL_EXPENSE", "NON_MONETORY_AWARD", "CLUD_FEE",
                               "ASSET_GAIN", "VEHICLE_COST", "OTHER_BENEFIT", "AV/RENT_EMPLOYEE"})
      o->setMoney(q(column), Money());
  }

  // The year's pay codes, each summed, in code order.
  std::map<QString, Money> sums;
  // Summing over the year first lets the tests for sign and zero below judge the yearly amount: a
  // deduction of -5.00 reversed by 5.00 in another month sets no mark. Codes without a setup are
  // dropped.
  for (const PayLine& l : in.allowances)
    if (inYear(l.period) && m_s.codes.contains(l.code)) sums[l.code] += l.amount;
  std::optional<Money> supplement;
  bool nspMet = false;
  for (const auto& [code, amount] : sums) {
    Ir8aRow& r = c();
    const Setup::Code& setup = m_s.codes[code];
    const QString& tax = setup.tax;
    // Leaves the loop body at once, so a supplement reaches neither the fund marks nor the
    // buckets.
    if (tax == QLatin1String("21")) {
      supplement = amount;
      continue;
    }
    // There is no `continue` here: an NSP code is also reported under its own tax line further
    // down.
    if (code == m_s.nsp1 || code == m_s.nsp2) {
      r[NSPAMT] += amount;
      nspMet = true;
    }
    // Deductions are stored as negative amounts, so subtracting turns them round: -12.00 adds
    // 12.00 to both columns.
    if (tax == QLatin1String("99")) {
      r[FUNDAMT] -= amount;
      r[OTHER_FUND] -= amount;
    }
    // The split in CONTR_FUND is used in place of the payroll sum, as it may hold figures the user
    // entered. The first amount is the mosque part, the second the MENDAKI part.
    if (code == QLatin1String("MOSQ")) {
      if (in.mosq) {
        r[FUNDAMT] += fund(in.mosq->second);
        r[MOSQ] += fund(in.mosq->first);
      } else {
        m_prompter.inform(ir8a_messages::noMosqFund(emp));
      }
    } else if (code == QLatin1String("CDAC") || code == QLatin1String("EUCF") ||
               code == QLatin1String("SINDA") || code == QLatin1String("COMC")) {
      // The sign is turned before rounding, so that rounding up acts on the positive contribution.
      r[FUNDAMT] += fund(-amount);
    }
    // Marks the funds the employee contributed to. It depends on the payroll amount, so ISMOSQ is
    // set even when no split was found.
    if (!amount.isZero()) {
      static const QHash<QString, Flag> flags{{QStringLiteral("CDAC"), ISCDAC},
                                              {QStringLiteral("EUCF"), ISEUCF},
                                              {QStringLiteral("SINDA"), ISSINDA},
                                              {QStringLiteral("MOSQ"), ISMOSQ},
                                              {QStringLiteral("COMC"), ISCOMC}};
      if (auto it = flags.find(code); it != flags.end()) r.f[*it] = QStringLiteral("X");
    }
    // Informs the user and carries on; the negative amount still enters its gratuity column below.
    if (tax.startsWith(QLatin1Char('7')) && amount < Money())
      m_prompter.inform(ir8a_messages::negativeGratuity(emp, code));
    if (tax == QLatin1String("1")) {
      b.gross += amount;
    } else if (tax == QLatin1String("3")) {
      r[DIRECTORFEE] += amount;
    } else if (tax == QLatin1String("4")) {
      r[COMMISSIONAMT] += amount;
    } else if (tax == QLatin1String("5")) {
      r[PENSIONAMT] += amount;
    } else if (tax == QLatin1String("61")) {
      b.transport += amount;
    } else if (tax == QLatin1String("62")) {
      b.entertainment += amount;
    } else if (tax == QLatin1String("6")) {
      b.other += amount;
    } else if (tax == QLatin1String("71")) {
      r[GRATUITY1] += amount;
      r[GRATUITYAMT] += amount;
    } else if (tax == QLatin1String("72")) {
      r[GRATUITY2] += amount;
      ensureMainRecord(emp, in).set(QStringLiteral("RETRENCH_APPROVED"), QStringLiteral("N"));
    } else if (tax == QLatin1String("73")) {
      r[GRATUITY3] += amount;
      r[GRATUITYAMT] += amount;
    } else if (tax == QLatin1String("74")) {
      r[GRATUITY4] += amount;
      r[GRATUITYAMT] += amount;
    } else if (tax == QLatin1String("75")) {
      r[GRATUITY5] += amount;
      r[GRATUITYAMT] += amount;
    } else if (tax == QLatin1String("9")) {
      b.foreign += amount;
    } else if (tax == QLatin1String("8")) {
      m_prompter.inform(ir8a_messages::taxLine8(emp));
    } else if (tax == QLatin1String("11")) {
      r[PROFIT] += amount;
    } else if (tax == QLatin1String("12")) {
      // The column was checked before the run began.
      Appendix& o = ensureMainRecord(emp, in);
      // DRIVER is not among the columns reset above, so adding to it would count the figure of an
      // earlier run again; it is replaced instead.
      if (setup.bfield == QLatin1String("DRIVER"))
        o.setMoney(setup.bfield, amount);
      else
        o.setMoney(setup.bfield, o.money(qPrintable(setup.bfield)) + amount);
    } else if (tax == QLatin1String("10")) {
      b.voluntary += amount;
    }
  }

  // Fetched after the loop because creating a main record inside it may have moved the records,
  // and `o` may exist now where there was none before.
  Ir8aRow& r = c();
  Appendix* o = mainRecord(in);
  // Needs an existing main record and does not create one. It goes through cutDollar() whatever
  // the rounding option says.
  if (!b.foreign.isZero() && o)
    o->setMoney(QStringLiteral("FUND_PAID_EMPLOYER"), b.foreign.cutDollar());
  if (!nspMet) r[NSPAMT] = Money();

  // Share options.
  for (const Grant& g : in.grants) {
    // ESOW gains and grants from 1 January 2003 on count as profit. An older grant, or one without
    // a valid date, is noted in the other column, and just for employees whose ID_NOS is "E".
    if (g.type == QLatin1String("ESOW") ||
        (g.granted.isValid() && g.granted >= QDate(2003, 1, 1))) {
      r[PROFIT] += g.gain;
      r[PROFIT_AFTER_2003] += g.gain;
    } else if (o && o->text("ID_NOS") == QLatin1String("E")) {
      r[PROFIT_BEFORE_2003] += g.gain;
    }
  }
  for (Col col : {PROFIT, PROFIT_AFTER_2003, PROFIT_BEFORE_2003}) r[col] = dollar(r[col]);

  r[BONUS] += b.bonus;
  r[COMMISSIONAMT] += b.commission;
  r[PENSIONAMT] += b.pension;
  r[TRANSAMT] += b.transport;
  r[ENTERAMT] += b.entertainment;
  r[OTHERAMT] += dollar(yearlyAllowance(e));
  // A positive sum is reported as other income; a negative one lowers the gross wage. With -50.00,
  // OTHERAMT stays as it was and the gross bucket falls by 50.00.
  if (b.other > Money())
    r[OTHERAMT] += b.other;
  else
    b.gross += b.other;
  r[GRATUITYAMT] += b.gratuity;
  // Applied after the pay codes and the buckets have met in one column, so cents are cut from the
  // sum. BONUS is missing here because late bonus may still be added.
  for (Col col : {GRATUITY1, GRATUITY2, GRATUITY3, GRATUITY4, GRATUITY5, GRATUITYAMT, DIRECTORFEE,
                  COMMISSIONAMT, PENSIONAMT, TRANSAMT, ENTERAMT, OTHERAMT, RETIREAMT})
    r[col] = dollar(r[col]);

  const History& h = in.history;
  if (h.any) {
    r.f[PAIDCPF] = h.employeeCpf.isZero() ? QStringLiteral("F") : QStringLiteral("T");
    r[GROSSWAGE] = dollar(h.basic + h.npl + b.gross);
  }

  // Voluntary contributions and the Appendix 8A totals.
  Money nspDaily, nspRate;
  // The months reach into the following year for the bonus further down, so the period must be
  // tested here.
  for (const YtdMonth& m : in.months) {
    if (!inYear(m.period)) continue;
    nspDaily += m.nspDaily;
    nspRate += m.nspRate;
  }
  // These figures are the starting point. An ID_TYPE of "T" replaces them with the amounts in the
  // Appendix record; otherwise a CPF variance other than zero may do so.
  Money voluntary = nspDaily.abs();
  r[VOLEMPEE] = voluntary;
  r[VOLEMPER] = nspRate.abs();
  const bool otherId = o && o->text("ID_TYPE") == QLatin1String("T");
  if (o) {
    // The hotel value counts net of HOTEL_AMT. The parts go through dollar() one by one, so the
    // sum can be lower than the rounded sum of exact amounts.
    Money kind = dollar(o->money("HOTEL_ACCOMMODATION")) - dollar(o->money("HOTEL_AMT")) +
                 dollar(o->money("COST_OF_HOME"));
    for (const char* column : {"INTEREST_PAYMENT",
                               "INTEREST_PAYMENT1",
                               "LIFE_INSURANCE",
                               "LIFE_INSURANCE1",
                               "FREE_HOLIDAY",
                               "FREE_HOLIDAY1",
                               "EDUCATIOANL_EXPENSE",
                               "EDUCATIOANL_EXPENSE1",
                               "NON_MONETORY_AWARD",
                               "NON_MONETORY_AWARD1",
                               "CLUD_FEE",
                               "CLUD_FEE1",
                               "ASSET_GAIN",
                               "ASSET_GAIN1",
                               "VEHICLE_COST",
                               "VEHICLE_COST1",
                               "CAR_BENEFIT",
                               "CAR_BENEFIT1",
                               "OTHER_BENEFIT",
                               "OTHER_BENEFIT1"})
      kind += dollar(o->money(column));
    // Assigned and not added, so it must come before the per-place benefits and the residence
    // values, which are added to it.
    r[VALUEINKIND] = kind;
    if (otherId) {
      voluntary = o->money("OTHER_CPFEE");
      r[VOLEMPEE] = voluntary;
      r[VOLEMPER] = o->money("OTHER_CPFER");
    }
    // The base of the total: addTotal() adds income parts to it and does not include these two
    // amounts.
    r[TOTAL] = dollar(o->money("FUND_PAID_EMPLOYER")) + dollar(o->money("ACCRUED_2"));
    r[DIRECTORFEE] += dollar(o->money("DIRECTOR_FEE"));
  }
  // The employer's figure replaces the one from the months even when it is zero, as long as the
  // employee's is not. The employee's figure is taken when it is positive.
  if (!otherId && in.variance &&
      (!in.variance->employeeVariance.isZero() || !in.variance->employerVariance.isZero())) {
    r[VARIANCE] = r[VOLEMPER] = dollar(in.variance->employerVariance);
    if (in.variance->employeeVariance > Money()) {
      voluntary = in.variance->employeeVariance;
      r[VOLEMPEE] = voluntary;
    }
  }
  // Runs over the whole list of records and not just the main one, as further places have benefits
  // of their own.
  for (const Appendix& a : in.appendix)
    for (const char* column : {"PUBLICUTILITIES", "TEL", "PAGER", "SUITCASE", "GOLFBAG", "CAMERA",
                               "SERVANT", "DRIVER", "UPKEEP", "TOTAL_BENEFIT"})
      r[VALUEINKIND] += dollar(a.money(column));

  // Contributions and totals.
  auto addTotal = [&](Ir8aRow& x) {
    x[TOTAL] += dollar(x[COMMISSIONAMT]) + dollar(x[PENSIONAMT]) + dollar(x[GRATUITYAMT]) +
                dollar(x[RETIREAMT]) + dollar(x[ENTERAMT]) + dollar(x[TRANSAMT]) +
                dollar(x[OTHERAMT]) + x[VALUEINKIND] + dollar(x[PROFIT]) + dollar(x[VARIANCE]);
  };
  if (h.any) {
    const Money paid = h.employeeCpf.abs();
    if (!m_options.medisave) {
      r[VARIANCE] = dollar(r[VOLEMPER]);
      // With 4,800.00 paid and 300.00 voluntary the result is 4,500.00. Without a voluntary part
      // the refund is taken off instead: a refund of 200.00 gives 4,600.00.
      r[CPFEE] = voluntary.isZero() ? paid - in.eeRefund.abs() : paid - voluntary;
      if (!voluntary.isZero()) r[VOLEMPEE] = voluntary;
      if (!r[VOLEMPER].isZero()) r[PAYMENT_IN_LIEU] = r[VOLEMPER];
      r[VOLEMPER] += b.voluntary;
      r[VARIANCE] = std::max(Money(), r[VOLEMPER] - in.erRefund.abs());
    } else {
      // Here both the voluntary part and the refund come off, and the leave balance ANLV_BAL of
      // the history enters the variance.
      r[CPFEE] = paid - voluntary - in.eeRefund.abs();
      r[VARIANCE] = dollar(h.mso.abs()) + dollar(r[VOLEMPER]);
      r[VOLEMPER] = r[VARIANCE].abs();
      r[LEAVEPAY] = b.voluntary;
      r[FOOD] = in.erRefund;
    }
    // A negative allowance lowers the gross wage instead of being reported: TRANSAMT -30.00 turns
    // 2,000.00 gross into 1,970.00. It must come before addTotal(), which would otherwise take the
    // negative amount in.
    for (Col col : {TRANSAMT, ENTERAMT, OTHERAMT, COMMISSIONAMT}) {
      if (r[col] < Money()) {
        r[GROSSWAGE] += r[col];
        r[col] = Money();
      }
    }
    addTotal(r);
    if (supplement) {
      // Adding this row may move the others, so `r` must not be used after this point; the code
      // below goes through c().
      Ir8aRow& l = row(emp, QStringLiteral("L"));
      l[BONUS] += *supplement;
      l[TOTAL] += *supplement;
    }
  }

  // Bonus paid after the year, residence, commission of the following year. IR21 staff are
  // left out here whatever the option says.
  if (in.ir21) return {};
  Money collected, suppBonus, suppCpf, lateBonus, lateCpf;
  // Covers this year and the next. A month goes either to the supplement or to the late bonus,
  // with the supplement tested first.
  for (const YtdMonth& m : in.months) {
    if (!m.bonusper.isZero()) {
      // Whether the contribution lowers the employee CPF depends on this option, so without it the
      // whole run ends with an error.
      if (m_s.templateInclude2.isEmpty()) return fail(ir8a_messages::kNoBonuspOption);
      if (m_s.templateInclude2 == QLatin1String("F")) collected += m.bonusper.abs();
    }
    if (m_s.paid9798 && m.period <= m_s.bonusPeriod) {
      suppBonus += m.bonusp;
      suppCpf += m.bonuspee.abs();
    } else if (m_s.paid1999 && m.period >= m_s.nextFirst && m.period <= m_s.nextLast) {
      lateBonus += m.bonusp;
      lateCpf += m.bonuspee.abs();
    }
  }
  if (!collected.isZero()) c()[CPFEE] -= collected;
  if (m_s.paid9798) {
    // "F" keeps the supplement's CPF at zero. Otherwise an SUPP_EE amount in the main record takes
    // precedence over the sum from the months.
    if (m_s.include1 == QLatin1String("F"))
      suppCpf = Money();
    else if (o && !o->money("SUPP_EE").isZero())
      suppCpf = o->money("SUPP_EE");
    // When the supplement row takes the bonus and its CPF, the same CPF is taken off the main row
    // below, so that it is not reported in both.
    if (!suppBonus.isZero()) {
      Ir8aRow& l = row(emp, QStringLiteral("L"));
      l[BONUS] += suppBonus;
      l[CPFEE] += suppCpf;
    }
    if (!suppCpf.isZero()) c()[CPFEE] -= suppCpf;
  }
  if (m_s.paid1999) {
    // "F" brings the late bonus in without the CPF paid on it.
    if (m_s.include2 == QLatin1String("F")) lateCpf = Money();
    if (!lateBonus.isZero()) {
      c()[BONUS] += lateBonus;
      c()[CPFEE] += lateCpf;
    }
  }

  // No row is created from here on, so the reference stays valid to the end of the function.
  Ir8aRow& cr = c();
  cr[BONUS] = dollar(cr[BONUS]);
  for (Appendix& a : in.appendix) {
    // A place counts when either the employer's rent or the furniture rent is filled in; other
    // records have no residence value to add.
    if (a.money("AV/RENT_EMPLOYER").isZero() && a.money("FURNITURE_RENT").isZero()) continue;
    // A place whose values the user overwrote keeps them.
    if (m_s.computeResidence && !a.value(QStringLiteral("OVERWRITE")).toBool()) {
      Residence place{a.money("AV/RENT_EMPLOYER"),
                      a.money("NO_OF_DAY"),
                      static_cast<int>(a.value(QStringLiteral("NO_OF_EMP_SHARE")).toLongLong()),
                      a.text("FURNITURE_INDICATOR"),
                      a.money("FURNITURE_RENT"),
                      a.money("AV/RENT_EMPLOYEE"),
                      a.money("AVRENT_EMPLOYEE1")};
      const ResidenceValue v = residenceValue(place, m_s.days);
      a.setMoney(QStringLiteral("FURNITURE_VALUE"), v.furniture);
      a.setMoney(QStringLiteral("RESIDENCE_VALUE"), v.residence);
      a.set(QStringLiteral("OVERWRITE"), false);
    }
    // Reads the value just computed or, when the computation is off or the user overwrote it, the
    // stored one.
    cr[VALUEINKIND] += dollar(a.money("RESIDENCE_VALUE"));
  }
  if (o && (!o->money("AV/RENT_EMPLOYER").isZero() || !o->money("FURNITURE_RENT").isZero())) {
    // The residence has raised VALUEINKIND after the first total was made. The total starts from
    // its base again, because a second addTotal() on top would count the other parts twice.
    cr[TOTAL] = dollar(o->money("FUND_PAID_EMPLOYER")) + dollar(o->money("ACCRUED_2"));
    addTotal(cr);
  }
  for (const PayLine& l : in.allowances) {
    if (l.period < m_s.nextFirst || l.period > m_s.nextLast) continue;
    if (taxOf(m_s, l.code) != QLatin1String("41")) continue;
    cr[COMMISSIONAMT] += l.amount;
    cr[TOTAL] += l.amount;
  }
  return {};
}

// Writes what the chunk's employees gave: their IR8AR rows, the Appendix 8A records that
// changed, and the hire dates of linked employees.
Status Run::flushChunk() {
  // Last corrections that apply to both row types. The rounding reaches the supplement rows, which
  // employee() leaves with cents, and the CPF taken off for bonuses cannot leave a negative
  // contribution.
  for (Ir8aRow& r : m_rows) {
    if (!r[BONUS].isZero()) r[BONUS] = dollar(r[BONUS]);
    if (r[CPFEE] < Money()) r[CPFEE] = Money();
    if (Status s = m_writer->add(ir8aValues(m_context.user, r)); !s) return s;
  }
  if (Status s = m_writer->flush(); !s) return s;
  const data::Table* table = data::findTable("IRDX8A");
  for (Inputs& in : m_inputs) {
    for (Appendix& a : in.appendix) {
      // Records that end up without a change are not written, which spares a statement per
      // untouched place.
      if (!a.dirty()) continue;
      if (!a.stored) {
        // Another user's run may be creating the same record: the one that comes second
        // finds it there and sets the same values.
        auto created = m_db.exec(
            QStringLiteral("INSERT INTO IRDX8A (EMPCODE, YEAR, REC_ID, REC_COUNT_ID) VALUES "
                           "(:EMPCODE, :YEAR, :REC_ID, :PLACE) ON CONFLICT DO NOTHING"),
            {{QStringLiteral("EMPCODE"), a.empCode},
             {QStringLiteral("YEAR"), a.year},
             {QStringLiteral("REC_ID"), a.recId},
             {QStringLiteral("PLACE"), a.place}});
        if (!created) return created.error();
        // An UPDATE with an empty SET list would not be valid SQL, and the inserted key is all
        // there is to store.
        if (a.changes.isEmpty()) continue;
      }
      // The K_ prefix keeps the key parameters apart from the numbered V parameters of the new
      // values.
      data::Params params{{QStringLiteral("K_EMP"), a.empCode},
                          {QStringLiteral("K_YEAR"), a.year},
                          {QStringLiteral("K_REC"), a.recId}};
      QStringList sets;
      int n = 0;
      for (auto it = a.changes.constBegin(); it != a.changes.constEnd(); ++it) {
        // The table definition supplies the column's type for the conversion. A name it does not
        // know ends the run with an error that shows the name.
        const data::Column* column = data::findColumn(*table, it.key().toStdString());
        if (!column)
          return fail(QStringLiteral("The table IRDX8A has no column %1.").arg(it.key()));
        auto value = data::toStorage(*column, it.value());
        if (!value) return value.error();
        const QString name = QStringLiteral("V%1").arg(n++);
        // Quoting is required: names such as AV/RENT_EMPLOYEE contain a slash, which SQL would
        // read as a division.
        sets << data::Dialect::quote(column->name) + QStringLiteral(" = :") + name;
        params.insert(name, *value);
      }
      QString where =
          QStringLiteral(" WHERE EMPCODE = :K_EMP AND YEAR = :K_YEAR AND REC_ID = :K_REC");
      // In SQL a comparison with = does not match a null, so a record with a null place needs its
      // own condition; otherwise the update would touch no row.
      if (a.placeNull) {
        where += QStringLiteral(" AND REC_COUNT_ID IS NULL");
      } else {
        where += QStringLiteral(" AND REC_COUNT_ID = :K_PLACE");
        params.insert(QStringLiteral("K_PLACE"), a.place);
      }
      if (auto done = m_db.exec(
              QStringLiteral("UPDATE IRDX8A SET ") + sets.join(QStringLiteral(", ")) + where,
              params);
          !done)
        return done.error();
    }
  }
  // An empty list would give "IN ()", which is not valid in standard SQL.
  if (!m_hiredLinks.isEmpty()) {
    data::Params params;
    QStringList names;
    for (qsizetype i = 0; i < m_hiredLinks.size(); ++i) {
      names << QStringLiteral(":E%1").arg(i);
      params.insert(QStringLiteral("E%1").arg(i), m_hiredLinks[i]);
    }
    if (auto done = m_db.exec(
            QStringLiteral("UPDATE EMPMERGE SET HIRED_DATE = (SELECT HIRED_DATE FROM EMPLOYEE "
                           "WHERE EMPLOYEE.EMP_NO = EMPMERGE.EMP_NO1) WHERE EMP_NO1 IN (%1)")
                .arg(names.join(QStringLiteral(", "))),
            params);
        !done)
      return done.error();
  }
  return {};
}

// One person paid under two numbers: the first number's figures go into the second's row.
Status Run::mergeLinked() {
  struct Link {
    QString from, to;
  };
  std::vector<Link> links;
  // The order of the links affects the result when numbers form a chain, so it is fixed here.
  Status s = m_db.forEach(
      QStringLiteral("SELECT EMP_NO1, EMP_NO2 FROM EMPMERGE ORDER BY EMP_NO1, EMP_NO2"), {},
      [&](const data::Row& r) {
        links.push_back({r.text(u"EMP_NO1"), r.text(u"EMP_NO2")});
        return true;
      });
  if (!s || links.empty()) return s;
  std::map<QString, Ir8aRow> rows;
  s = m_db.forEach(
      QStringLiteral(
          "SELECT * FROM IR8AR WHERE USERID = :USERID AND TYPE = 'C' AND (EMPCODE IN "
          "(SELECT EMP_NO1 FROM EMPMERGE) OR EMPCODE IN (SELECT EMP_NO2 FROM EMPMERGE))"),
      {{QStringLiteral("USERID"), m_context.user}}, [&](const data::Row& r) {
        Ir8aRow row = Ir8aRow::read(r);
        rows.emplace(row.empCode, std::move(row));
        return true;
      });
  if (!s) return s;
  QSet<QString> merged, changed;
  // The figures are merged in memory first. With links 1 to 2 and 2 to 3, number 1 goes into 2 and
  // 2, now holding both, into 3.
  for (const Link& link : links) {
    auto source = rows.find(link.from);
    // A number without a row has nothing to give. One already merged is skipped, so a second link
    // from it does not report its income twice.
    if (source == rows.end() || merged.contains(link.from)) continue;
    auto target = rows.find(link.to);
    // A target that has itself been merged away is refused too, since its row is deleted below and
    // figures added to it would be lost.
    if (target == rows.end() || merged.contains(link.to)) {
      // Without the second number's row the first keeps its own: its income is still reported.
      m_prompter.inform(ir8a_messages::noMergeTarget(link.to));
      continue;
    }
    for (int col = 0; col < kAmounts; ++col)
      if (col != OVOLEMPEE && col != OVOLEMPER) target->second.a[col] += source->second.a[col];
    // A flag set on the first number replaces the second's, while an empty one leaves it. This
    // covers PAIDCPF and BATCH_IND as well as the fund marks.
    for (int flag = 0; flag < kFlags; ++flag)
      if (!source->second.f[flag].isEmpty()) target->second.f[flag] = source->second.f[flag];
    merged.insert(link.from);
    changed.insert(link.to);
  }
  // In a chain the middle number is in both sets: it is updated here and deleted in the next loop,
  // its figures having moved on to the last number.
  for (const QString& emp : changed) {
    QVariantMap values;
    const Ir8aRow& r = rows.at(emp);
    for (int col = 0; col < kAmounts; ++col)
      values.insert(q(kAmountNames[col]), data::stored(r.a[col]));
    for (int flag = 0; flag < kFlags; ++flag) values.insert(q(kFlagNames[flag]), r.f[flag]);
    auto done = data::updateRows(m_db, QStringLiteral("IR8AR"),
                                 {{QStringLiteral("USERID"), m_context.user},
                                  {QStringLiteral("EMPCODE"), emp},
                                  {QStringLiteral("TYPE"), QStringLiteral("C")}},
                                 values);
    if (!done) return done.error();
  }
  for (const QString& emp : merged) {
    auto done =
        m_db.exec(QStringLiteral("DELETE FROM IR8AR WHERE USERID = :USERID AND EMPCODE = "
                                 ":EMPCODE AND TYPE = 'C'"),
                  {{QStringLiteral("USERID"), m_context.user}, {QStringLiteral("EMPCODE"), emp}});
    if (!done) return done.error();
  }
  return {};
}

// Rows without anything to report go.
Status Run::removeEmpty() {
  QStringList zero;
  // COALESCE makes a null count as zero. FUNDAMT and MOSQ are not in the list, so a row with
  // nothing but fund amounts is removed as well.
  for (Col col : kNonEmpty) zero << QStringLiteral("COALESCE(%1, 0) = 0").arg(q(kAmountNames[col]));
  auto done = m_db.exec(QStringLiteral("DELETE FROM IR8AR WHERE USERID = :USERID AND ") +
                            zero.join(QStringLiteral(" AND ")),
                        {{QStringLiteral("USERID"), m_context.user}});
  if (!done) return done.error();
  return {};
}

// Every amount but the funds and the old voluntary figures turns into its negative, so that a
// submission of the rows cancels an earlier one.
Status Run::globalZero() {
  // Works on the stored rows in one statement: 100.00 becomes -100.00 in each column of the list.
  // It covers both the main and the supplement rows of the user.
  QStringList sets;
  for (int col = 0; col < kAmounts; ++col) {
    if (col == FUNDAMT || col == MOSQ || col == OVOLEMPEE || col == OVOLEMPER) continue;
    sets << QStringLiteral("%1 = -%1").arg(q(kAmountNames[col]));
  }
  auto done = m_db.exec(QStringLiteral("UPDATE IR8AR SET ") + sets.join(QStringLiteral(", ")) +
                            QStringLiteral(" WHERE USERID = :USERID"),
                        {{QStringLiteral("USERID"), m_context.user}});
  if (!done) return done.error();
  return {};
}

// The adjustments entered for the year replace the computed figures of their employees.
Status Run::adjust() {
  struct Adjustment {
    QString emp, type, batch;
    data::Row values;
  };
  std::vector<Adjustment> adjustments;
  Status s = m_db.forEach(
      QStringLiteral("SELECT * FROM IR8A_ADJ WHERE IRYEAR = :YEAR ORDER BY EMPCODE, TYPE"),
      {{QStringLiteral("YEAR"), m_context.yearText()}}, [&](const data::Row& r) {
        // Only employees of this run: an adjustment never brings in someone the user may not
        // see or did not select.
        if (m_selected.contains(r.text(u"EMPCODE")))
          adjustments.push_back(
              {r.text(u"EMPCODE"), r.text(u"TYPE").trimmed(), r.text(u"BATCH_IND").trimmed(), r});
        return true;
      });
  if (!s || adjustments.empty()) return s;

  // Adjustments are applied one at a time in employee and type order, and each is written before
  // the next one is looked at.
  for (const Adjustment& adj : adjustments) {
    const data::Params key{{QStringLiteral("USERID"), m_context.user},
                           {QStringLiteral("EMPCODE"), adj.emp},
                           {QStringLiteral("TYPE"), adj.type}};
    // The adjustment belongs to the other kind of run. The employee's main and supplement rows are
    // removed, so this run reports nothing computed for them.
    if ((m_options.batch == QLatin1String("O") && adj.batch == QLatin1String("A")) ||
        (m_options.batch == QLatin1String("A") && adj.batch == QLatin1String("O"))) {
      auto done = m_db.exec(
          QStringLiteral("DELETE FROM IR8AR WHERE USERID = :USERID AND EMPCODE = "
                         ":EMPCODE AND TYPE IN ('C', 'L')"),
          {{QStringLiteral("USERID"), m_context.user}, {QStringLiteral("EMPCODE"), adj.emp}});
      if (!done) return done.error();
      continue;
    }
    auto found = m_db.selectOne(QStringLiteral("SELECT * FROM IR8AR WHERE USERID = :USERID AND "
                                               "EMPCODE = :EMPCODE AND TYPE = :TYPE"),
                                key);
    if (!found) return found.error();
    // Without a computed row the adjustment starts from an empty one, so an employee can get a row
    // of this type from the adjustment alone.
    Ir8aRow r = *found ? Ir8aRow::read(**found) : Ir8aRow(adj.emp, adj.type);
    const data::Row& v = adj.values;
    if (*found) {
      ++m_run.adjusted;
      // A row changed in an "O" run is marked "R"; in other runs it carries the adjustment's own
      // indicator.
      r.f[BATCH_IND] = m_options.batch == QLatin1String("O") ? QStringLiteral("R") : adj.batch;
      r[PROFIT_BEFORE_2003] = dollar(v.money(u"PROFIT_BEFORE_2003"));
      r[PROFIT_AFTER_2003] = dollar(v.money(u"PROFIT_AFTER_2003"));
    } else {
      r.f[BATCH_IND] = adj.batch;
    }
    // The listed columns are replaced and not added to. Columns missing from this list and from
    // the lines around it, such as VOLEMPEE or NSPAMT, keep their computed values.
    for (Col col : {GROSSWAGE, BONUS, DIRECTORFEE, ENTERAMT, TRANSAMT, OTHERAMT, FUNDAMT,
                    COMMISSIONAMT, VALUEINKIND, VARIANCE, PENSIONAMT, GRATUITY1, GRATUITY2,
                    GRATUITY3, GRATUITY4, GRATUITY5, PROFIT, CPFEE})
      r[col] = dollar(v.money(q(kAmountNames[col])));
    r[MOSQ] = v.money(u"MOSQ");
    // GRATUITY2 is left out, as in the computation from the payroll.
    r[GRATUITYAMT] = r[GRATUITY1] + r[GRATUITY3] + r[GRATUITY4] + r[GRATUITY5];
    r[PROFIT_AFTER_2003] = r[PROFIT];
    // Rebuilt from the adjusted parts, since the stored total belongs to the former figures. Gross
    // wage, bonus and director fee stay outside, as in employee().
    r[TOTAL] = r[COMMISSIONAMT] + r[PENSIONAMT] + r[ENTERAMT] + r[TRANSAMT] + r[OTHERAMT] +
               r[VALUEINKIND] + r[PROFIT] + r[VARIANCE] + r[GRATUITYAMT];
    // The main record's fund and accrued amounts are part of the total but not of the adjustment,
    // so they are read again here.
    auto appendix = m_db.selectOne(
        QStringLiteral("SELECT FUND_PAID_EMPLOYER, ACCRUED_2 FROM IRDX8A WHERE EMPCODE = :EMPCODE "
                       "AND YEAR = :YEAR AND REC_ID = 'O'"),
        {{QStringLiteral("EMPCODE"), adj.emp}, {QStringLiteral("YEAR"), m_context.yearText()}});
    if (!appendix) return appendix.error();
    if (*appendix)
      r[TOTAL] += (*appendix)->money(u"FUND_PAID_EMPLOYER") + (*appendix)->money(u"ACCRUED_2");

    if (*found) {
      // The row is replaced by deleting and inserting. Deleting first keeps two rows with the same
      // key from standing side by side.
      auto done = m_db.exec(QStringLiteral("DELETE FROM IR8AR WHERE USERID = :USERID AND EMPCODE "
                                           "= :EMPCODE AND TYPE = :TYPE"),
                            key);
      if (!done) return done.error();
    }
    if (Status w = m_writer->add(ir8aValues(m_context.user, r)); !w) return w;
    // Flushed at once, so that the row is in the table for the queries of the next adjustment and
    // for the final count in run().
    if (Status w = m_writer->flush(); !w) return w;
  }
  return {};
}

}  // namespace

// Gives callers the list that writeLegend() stores, without reading the table.
const QStringList& diagnosticLegend() { return legendLines(); }

// Makes a fresh Run for each call, as its sets, employee list and counters are filled once and
// start empty.
Result<Ir8aRun> computeIr8a(data::Database& db, const session::YearContext& context,
                            const Ir8aOptions& options, Prompter& prompter, Progress& progress) {
  Run run(db, context, options, prompter, progress);
  return run.run();
}

}  // namespace ye::compute
