/*
 * Recalculates the monthly CPF split, the voluntary parts and the bonus figures from stored
 * payroll rows. CpfEngine::create loads what a run shares into EngineSetup; processCycle takes one
 * period and cycle and cuts the employees into chunks. For each chunk a CycleCall loads the rows,
 * works employee by employee in memory and hands the changes to EngineWrites, which is flushed
 * before the chunk's commit. Chunks committed earlier stay when a later one fails. The order of
 * calls counts: December of the income year must be done before the months of the following year,
 * which add to its row.
 */
#include "compute/cpf_engine.h"

#include "base/periods.h"
#include "data/table_io.h"

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace ye::compute {

// ---------------------------------------------------------------------------------------------
// What a run shares

struct EngineSetup {
  RateTables rates;
  QHash<QString, QString> allowanceFund;  // ALLOWNCE.IS_FUND by code
  QHash<QString, QString> otFund;         // PPARA_OT.IS_FUND by OTTYPE
  QHash<QString, QString> shiftFund;      // PPARA_SF.IS_FUND by SHIFT_STATUS
  QString firstOtFund, firstShiftFund;    // of the first rows, for converted databases
  struct PayPara {
    QString restDayFund;
    bool deductMid = false;
  };
  QHash<QString, PayPara> payPara;  // by year
  // IR8APARA of the income year.
  bool converted = false;
  QString convertPeriod;
  bool priorBonusOption = false;  // PAID_1997_1998
  QString bonusPeriod;
  struct Dates {
    QDate start, mid, end;
  };
  // An employee whose pay group has no entry for the period is judged by the group STD. With
  // neither, the dates are invalid and employmentStatus() answers N.
  QHash<QString, Dates> payGroups;  // by PAY_GROUP + "|" + PERIOD
};

namespace {

// It is also the limit below which bonusContribution() and statutory() take the wage of the
// arrears off the wage they price; from 5000 up the wage stays as it is.
const Money kBandTestWage = Money::fromDollars(5000);  // the wage that prices a late AW share
const Money kOneDollar = Money::fromDollars(1);

QString rightTrimmed(const QString& s) {
  qsizetype n = s.size();
  while (n > 0 && s.at(n - 1) == u' ') --n;
  return s.left(n);
}

QString key(const QString& a, const QString& b) { return a + u'|' + b; }

// ---- The employee's rows of the period in YTDEMPL, held while the employee is worked on ----

enum Field {
  // The order here is the order of kFieldNames, of the columns read and of the values written, so
  // the lists have to change together.
  kOwWage,  // CPFOWWAGE
  kAwWage,  // CPFAWWAGE
  kEeCpf,   // EMPLOYEECPF
  kErCpf,   // EMPLOYERCPF
  kOwEe,    // OWCPFEMPEE
  kAwEe,    // AWCPFEMPEE
  kOwEr,    // OWCPFEMPER
  kAwEr,    // AWCPFEMPER
  // Takes the employee's amount paid above the statutory contribution, negative like his other
  // contributions; kNspRate takes the employer's, positive.
  kNspDaily,
  kNspRate,
  kBonusP,
  kBonusPee,
  kBonusPer,
  kAwPaid,  // ACTUAL_AW_PAID, read only
  kFieldCount
};
// ACTUAL_AW_PAID has to stay the last field: loops up to this index pass over it, and a field
// added after it would be read but not written.
constexpr int kWritten = kAwPaid;  // the fields before it are written back

constexpr const char* kFieldNames[kFieldCount] = {
    "CPFOWWAGE",  "CPFAWWAGE",  "EMPLOYEECPF", "EMPLOYERCPF",   "OWCPFEMPEE",
    "AWCPFEMPEE", "OWCPFEMPER", "AWCPFEMPER",  "NSPDAILY",      "NSPRATE",
    "BONUSP",     "BONUSPEE",   "BONUSPER",    "ACTUAL_AW_PAID"};

QString fieldName(int f) { return QString::fromLatin1(kFieldNames[f]); }

// One YTDEMPL row held in memory. v is changed by the calculation and stored keeps the values as
// read, so that an unchanged row costs no update. A deleted row stays in its list, where find()
// and sum() pass over it, until writeRow() deals with it.
struct YtdRow {
  QString cycle;
  std::array<Money, kFieldCount> v{};
  std::array<Money, kFieldCount> stored{};
  bool inTable = true;  // read from the table (else appended)
  bool deleted = false;

  Money& operator[](Field f) { return v[f]; }
  Money operator[](Field f) const { return v[f]; }

  // The positions read: CYCLE, then the fields in their order.
  static data::Columns columns() {
    QStringList names{QStringLiteral("CYCLE")};
    for (int f = 0; f < kFieldCount; ++f) names << fieldName(f);
    return data::Columns(names);
  }
  static YtdRow read(const data::Row& row, data::Columns& cols) {
    cols.bind(row);
    YtdRow r;
    r.cycle = row.text(cols[0]);
    for (int f = 0; f < kFieldCount; ++f) r.v[f] = row.money(cols[f + 1]);
    r.stored = r.v;
    return r;
  }
  // Compares at the precision that is written: a computed 12.344 over a stored 12.34 is no change.
  // ACTUAL_AW_PAID is left out, as it is not written back.
  bool changed() const {
    for (int f = 0; f < kWritten; ++f)
      if (v[f].roundTo(2) != stored[f]) return true;
    return false;
  }
};

QString ytdColumns() {
  QStringList names;
  for (int f = 0; f < kFieldCount; ++f) names << fieldName(f);
  return names.join(QStringLiteral(", "));
}

struct PeriodRows {
  std::vector<YtdRow> rows;  // in cycle order

  // The pointer leads into the vector and can be lost when a row is added, so look the row up
  // again after a push_back. A deleted row counts as absent.
  YtdRow* find(const QString& cycle) {
    for (YtdRow& r : rows)
      if (!r.deleted && r.cycle == cycle) return &r;
    return nullptr;
  }
  Money sum(Field f) const {
    Money s;
    for (const YtdRow& r : rows)
      if (!r.deleted) s += r[f];
    return s;
  }
};

// ---- The cycle's payroll rows ----------------------------------------------------------------

struct Employee {
  // When category is filled it gives the class of the first pass; the second pass goes by fundLevy
  // in any case.
  QString no, category, fundLevy, payGroup;
  QDate dob, prApproved, hired, terminated, lastPaid;
  bool semiMonthly = false;
  Money eeVol, erVol;  // percentages
};

// One cycle's pay row from P_HTRX. shift, ot and rest are totals used for converted periods; npl
// is added to the wages as stored, so a deduction has to be negative there.
struct PayRow {
  Money basic, shift, ot, rest, npl, ee, er, cpfWage;
};

struct Line {
  QString code;
  Money amount;
};

struct Lines {
  std::vector<Line> allowances, overtime, shifts;
  Money restDays;
};

// Sums of the CPFTRX rows booked under this period for earlier ones. The wage lowers the base that
// is priced, and ee and er are added to the result as they are.
struct Arrears {
  Money wage, ee, er;
};

// m_empVol holds percentages in this same type; voluntary() divides by 100, and only its result
// may be added to rates.
struct Voluntary {
  Money ee, er;  // rates as fractions (5 % = 0.05)
  bool any() const { return !ee.isZero() || !er.isZero(); }
};

struct BonusRow {
  Money bonus, actEe, actEr;
  QString bonusp = QStringLiteral("F");
};

// Wages of the cycle (step 3).
struct Wages {
  // gross takes each amount whatever its fund flag, ow only those flagged O and aw only those
  // flagged A, besides basic and npl, which go to gross and ow.
  Money gross, ow, aw;
  // These single out bonus amounts already contained in gross and, by their flag, in ow or aw, and
  // must not be added to them again.
  Money deferred, priorOrdinary, priorAdditional;
  bool bonusCodes = false;
  Money prior() const { return priorOrdinary + priorAdditional; }
};

// The month so far (step 10).
struct Month {
  // owOther and awOther leave out the cycle being worked on, whose wages come from Wages; eeSum,
  // erSum and awPaid take in that cycle as well.
  Money owOther, awOther, eeSum, erSum, awPaid, awPaidCycle;
};

// What one pass found.
struct Pass {
  // When runPass() returns early this stays false and employee() passes over the results, though
  // m_bonus and the pending memo may have been set by then.
  bool complete = false;  // went through step 12
  QString cpfCat;
  Band band;
  Voluntary vol;
  Contribution statutory;
  Money owEe, owEr, awEe, awEr;  // the cycle split
  Contribution bonus;            // step 12a
  Money bonusShare;              // step 12b
};

// a × b ÷ c cut down to whole dollars, exact on the way.
Money proportionalCut(Money a, Money b, Money c) {
  // The product of two amounts in units can exceed 64 bits, so it is kept in 128 bits until the
  // division. A bonus of 1000 in 4000 of wages takes -150 of -600 in contributions. c must not be
  // zero; share() sees to that.
  __extension__ typedef __int128 Wide;
  const Wide units = Wide{a.units()} * b.units() / c.units();
  return Money::fromUnits(static_cast<std::int64_t>(units)).cutDollar();
}

// Below band 4 voluntary rates have no effect. The band is passed by value, so the caller's keeps
// its statutory rates.
Band withVoluntary(Band band, const Voluntary& vol) {
  if (band.band >= 4) {
    band.erRate += vol.er;
    band.eeRate += vol.ee;
  }
  return band;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Employment status

QString employmentStatus(const StatusDates& e, const QDate& start, const QDate& mid,
                         const QDate& end, QChar cycle) {
  if (!start.isValid() || !end.isValid()) return QStringLiteral("N");
  const bool paidInPeriod = e.lastPaid.isValid() && e.lastPaid >= start && e.lastPaid <= end;
  // Leaving is judged before joining. In a March with the 15th as mid date, an employee who left
  // on 28 February is T, or NT if his last payment is dated 1 March or later; one hired on the 5th
  // who left on the 10th is M, not C.
  if (e.terminated.isValid()) {
    if (e.terminated < start)
      return e.lastPaid.isValid() && e.lastPaid >= start ? QStringLiteral("NT")
                                                         : QStringLiteral("T");
    if (mid.isValid() && e.terminated <= mid) return QStringLiteral("M");
    if (e.semiMonthly && e.terminated <= end && paidInPeriod && cycle == u'E')
      return QStringLiteral("NT");
  }
  if (e.hired.isValid()) {
    // An employee hired on 20 March is NA for that month's M run but C for its E run.
    if ((cycle == u'M' && mid.isValid() && e.hired > mid) || e.hired > end)
      return QStringLiteral("NA");
    if (e.hired >= start) return QStringLiteral("C");
  }
  return QStringLiteral("N");
}

// ---------------------------------------------------------------------------------------------
// One call: the rows of all its employees, then each employee in memory, then the writes

struct EngineChunks {
  // Employees next to each other in the database's own order of employee numbers, so that a
  // range of numbers in that order holds them all (and maybe others, which are passed over).
  struct Chunk {
    QStringList employees;  // as the caller named them
    QString first, last;    // the stored numbers that bound them
  };
  std::vector<Chunk> list;
};

// What a run writes, each kind gathered and sent many rows at a time; the writers live as long
// as the engine, so that their statements are prepared once. A deleted row may come back under
// the same key (an "E" row replaced by a fresh main row, a bonus row rewritten), so each table's
// deletes are sent before its inserts.
struct EngineWrites {
  static Result<std::unique_ptr<EngineWrites>> create(data::Database& db);
  // Sends everything gathered; before a chunk's transaction ends.
  Status flush();
  // Forgets what a failed chunk gathered.
  void discard();

  std::optional<data::BatchedUpdate> ytdUpdate, payUpdate;
  std::optional<data::BatchedDelete> ytdDelete, bonusDelete;
  std::optional<data::BatchedInsert> ytdInsert, bonusInsert, memoInsert;
};

namespace {

using Chunk = EngineChunks::Chunk;

// One period and cycle for one chunk of employees. load() comes first and fills the maps;
// employee(), or oldPeriod() for early periods, then works on one number at a time. The setup, the
// writers and the options are held by reference and have to outlive the object, and the
// transaction is the caller's affair.
class CycleCall {
 public:
  CycleCall(data::Database& db, const EngineSetup& setup, EngineWrites& writes,
            const RecalcOptions& options, int incomeYear, QString period, QChar cycle,
            QString bonusFlag)
      : m_db(db),
        m_setup(setup),
        m_writes(writes),
        m_options(options),
        m_incomeYear(incomeYear),
        m_period(std::move(period)),
        m_cycle(cycle),
        m_cycleText(cycle),
        m_bonusFlag(std::move(bonusFlag)) {
    // The period starts with the four digits of the year. For income year 2010, 201003 is an
    // income month and 201103 an assessment month; a period of another year is neither, and the
    // bonus rules tied to the two do not apply.
    m_incomeMonth = m_period.left(4) == QString::number(incomeYear);
    m_assessmentMonth = m_period.left(4) == QString::number(incomeYear + 1);
    m_monthStart = QDate(m_period.left(4).toInt(), m_period.mid(4, 2).toInt(), 1);
  }

  // Reads the rows of a chunk of the call's employees.
  Status load(const Chunk& chunk);
  Status memo(const QString& emp, const QString& text);
  Status oldPeriod(const QString& emp);
  Status employee(const QString& emp, std::optional<QString>& payGroupMissing);
  bool hasPay(const QString& emp) const { return m_pays.contains(key(emp, m_cycleText)); }
  bool knows(const QString& emp) const { return m_employees.contains(emp); }

 private:
  Wages wages(const QString& emp, const PayRow& pay) const;
  Month month(const PeriodRows& rows) const;
  Voluntary voluntary(const Employee& e, const QString& emp);
  void runPass(Pass& p, const QString& cls, const Employee& e, const Wages& w,
               const PeriodRows& rows, const PayRow& pay, const QString& emp);
  Contribution statutory(const Pass& p, const Employee& e, const Wages& w, const Month& m,
                         const PeriodRows& rows, const QString& emp);
  Contribution bonusContribution(const Band& band, Money base, const Month& m,
                                 const QString& emp) const;
  void split(Pass& p, const Month& m) const;
  void deferredBonus(const Employee& e, const Wages& w, const Month& m, Money wb,
                     const Voluntary& vol);
  QString bonusp(const Wages& w) const;
  Status pendingMemo(const QString& emp);
  void settleMonth(const Pass& p, const Wages& w, PeriodRows& rows, const QString& emp);
  void passOneResults(const Pass& p, const Wages& w, PeriodRows& rows, const PayRow& pay,
                      const QString& emp);
  Status writeRows(const QString& emp, PeriodRows& rows);
  Status writeRow(const QString& emp, const QString& period, YtdRow& r);
  Status yearRows();
  // The statement (each part of a UNION ALL) restricted to the chunk's employees by `column`,
  // with its parameters.
  QString restricted(const QString& sql, const char16_t* column) const;
  data::Params withChunk(const data::Params* params) const;

  data::Database& m_db;
  const EngineSetup& m_setup;
  EngineWrites& m_writes;
  const RecalcOptions& m_options;
  int m_incomeYear;
  QString m_period;
  QChar m_cycle;
  QString m_cycleText;
  bool m_incomeMonth = false, m_assessmentMonth = false;
  QDate m_monthStart;

  // The chunk's bounds, as parameters.
  data::Params m_inParams;

  // Read once per call.
  QHash<QString, Employee> m_employees;
  QHash<QString, PayRow> m_pays;  // by employee + "|" + cycle, every cycle of the period
  QHash<QString, Lines> m_lines;
  QHash<QString, PeriodRows> m_ytd;
  QHash<QString, Arrears> m_arrears;
  QHash<QString, Voluntary> m_empVol;  // percentages
  QSet<QString> m_bonusStored;
  QSet<QString> m_memo;
  QString m_bonusFlag;                // of the period's bonus run, read once per call
  QHash<QString, YtdRow> m_december;  // the income year's December "E" rows
  bool m_yearLoaded = false;
  // Here a row's cycle holds the period in front, as in 201003E, unlike the rows in m_ytd.
  QHash<QString, std::vector<YtdRow>> m_earlier;  // earlier periods of the year, for the walk
  // statutory() returns a contribution and has no way to report a failed read, so the status waits
  // here until employee() tests it after the passes.
  Status m_walkStatus;                            // how reading them went

  // Per employee.
  std::optional<BonusRow> m_bonus;
  // Set by deferredBonus() in whichever pass gets that far. passOneResults() runs before the
  // second pass and so sees those of the first.
  Contribution m_deferredWith, m_deferredWithout;
  std::optional<QString> m_pendingMemo;
};

QString CycleCall::restricted(const QString& sql, const char16_t* column) const {
  const QString unionAll = QStringLiteral(" UNION ALL ");
  if (sql.contains(unionAll)) {
    QStringList parts = sql.split(unionAll);
    for (QString& part : parts) part = restricted(part, column);
    return parts.join(unionAll);
  }
  const QString name = QString::fromUtf16(column);
  const QString clause =
      name + QStringLiteral(" >= :CHUNK_FIRST AND ") + name + QStringLiteral(" <= :CHUNK_LAST");
  // The range has to stand in front of GROUP BY. No ORDER BY is looked for, and the range is
  // joined to an existing WHERE with AND, so a statement passed in must have neither an ORDER BY
  // nor an OR outside brackets.
  const qsizetype group = sql.indexOf(QStringLiteral(" GROUP BY "));
  const QString head = group < 0 ? sql : sql.left(group);
  const QString tail = group < 0 ? QString() : sql.mid(group);
  return head +
         (head.contains(QStringLiteral(" WHERE ")) ? QStringLiteral(" AND ")
                                                   : QStringLiteral(" WHERE ")) +
         clause + tail;
}

data::Params CycleCall::withChunk(const data::Params* params) const {
  data::Params all = params ? *params : data::Params();
  for (auto it = m_inParams.constBegin(); it != m_inParams.constEnd(); ++it)
    all.insert(it.key(), it.value());
  return all;
}

// Runs the selections below one after the other and files their rows by employee. An employee
// without rows in a table simply has no entry, which the later lookups read as zero or empty. The
// first failing statement ends the load.
Status CycleCall::load(const Chunk& chunk) {
  m_inParams = {{QStringLiteral("CHUNK_FIRST"), chunk.first},
                {QStringLiteral("CHUNK_LAST"), chunk.last}};
  const QSet<QString> wanted(chunk.employees.begin(), chunk.employees.end());
  const data::Params period{{QStringLiteral("PERIOD"), m_period}};
  const data::Params periodCycle{{QStringLiteral("PERIOD"), m_period},
                                 {QStringLiteral("CYCLE"), m_cycleText}};
  const data::Params december{{QStringLiteral("PERIOD"), periodOf(m_incomeYear, 12)},
                              {QStringLiteral("CYCLE"), QStringLiteral("E")}};
  const QString ytdSelect = QStringLiteral("SELECT EMPCODE, CYCLE, ") + ytdColumns() +
                            QStringLiteral(" FROM YTDEMPL WHERE PERIOD = :PERIOD");
  const QString detailWhere = QStringLiteral(" WHERE PERIOD = :PERIOD AND CYCLE = :CYCLE");
  enum { Kind, Code, Amount };
  data::Columns lineCols{u"KIND", u"CODE", u"AMOUNT"};
  auto line = [&](const data::Row& row) -> Line {
    return {row.text(lineCols[Code]), row.money(lineCols[Amount])};
  };
  enum {
    Category,
    FundLevy,
    PayGroup,
    Dob,
    PrApproved,
    Hired,
    Terminated,
    LastPaid,
    SemiMonthly,
    EeVol,
    ErVol
  };
  data::Columns employeeCols{
      u"CATEGORY",        u"FUND_LEVY",       u"PAY_GROUP",        u"DOB",
      u"PR_APPROVE_DATE", u"HIRED_DATE",      u"TERMINATION_DATE", u"LAST_PAYMENT_DATE",
      u"IS_SEMI_MTH",     u"EE_VOLNTRY_FUND", u"ER_VOLNTRY_FUND"};
  enum { Cycle, Basic, Shift, Ot, Rest, Npl, Ee, Er, CpfWage };
  data::Columns payCols{u"CYCLE",     u"BASIC",    u"SHIFTAMT", u"OTAMT",   u"RESTAMT",
                        u"TOTAL_NPL", u"CPFEMPEE", u"CPFEMPER", u"CPF_WAGE"};
  data::Columns ytdCols = YtdRow::columns(), decemberCols = YtdRow::columns();

  // Each selection reads the rows of the chunk's employees.
  struct Selection {
    QString sql;
    const data::Params* params;
    const char16_t* employeeColumn;
    std::function<void(const QString&, const data::Row&)> keep;
  };
  const Selection selections[] = {
      {QStringLiteral("SELECT EMP_NO, CATEGORY, FUND_LEVY, PAY_GROUP, DOB, PR_APPROVE_DATE, "
                      "HIRED_DATE, TERMINATION_DATE, LAST_PAYMENT_DATE, IS_SEMI_MTH, "
                      "EE_VOLNTRY_FUND, ER_VOLNTRY_FUND FROM EMPLOYEE"),
       nullptr, u"EMP_NO",
       [&](const QString& emp, const data::Row& row) {
         data::Columns& c = employeeCols;
         c.bind(row);
         Employee e;
         e.no = emp;
         e.category = row.text(c[Category]).trimmed();
         e.fundLevy = row.text(c[FundLevy]).trimmed();
         e.payGroup = row.text(c[PayGroup]);
         e.dob = row.date(c[Dob]);
         e.prApproved = row.date(c[PrApproved]);
         e.hired = row.date(c[Hired]);
         e.terminated = row.date(c[Terminated]);
         e.lastPaid = row.date(c[LastPaid]);
         e.semiMonthly = row.textIs(c[SemiMonthly], u"T");
         e.eeVol = row.money(c[EeVol]);
         e.erVol = row.money(c[ErVol]);
         m_employees.insert(emp, e);
       }},
      {QStringLiteral("SELECT EMPCODE, CYCLE, BASIC, SHIFTAMT, OTAMT, RESTAMT, TOTAL_NPL, "
                      "CPFEMPEE, CPFEMPER, CPF_WAGE FROM P_HTRX WHERE PERIOD = :PERIOD"),
       &period, u"EMPCODE",
       [&](const QString& emp, const data::Row& row) {
         payCols.bind(row);
         PayRow p;
         p.basic = row.money(payCols[Basic]);
         p.shift = row.money(payCols[Shift]);
         p.ot = row.money(payCols[Ot]);
         p.rest = row.money(payCols[Rest]);
         p.npl = row.money(payCols[Npl]);
         p.ee = row.money(payCols[Ee]);
         p.er = row.money(payCols[Er]);
         p.cpfWage = row.money(payCols[CpfWage]);
         m_pays.insert(key(emp, row.text(payCols[Cycle])), p);
       }},
      // The cycle's allowance, overtime, shift and rest-day lines in one reading.
      {QStringLiteral("SELECT 'A' AS KIND, EMPCODE, ALLW_DED_CODE AS CODE, AMOUNT FROM P_DTRXAW") +
           detailWhere +
           QStringLiteral(" UNION ALL SELECT 'O', EMPCODE, OTTYPE, AMOUNT FROM P_DTRXOT") +
           detailWhere +
           QStringLiteral(" UNION ALL SELECT 'S', EMPCODE, SHIFT_STATUS, AMOUNT FROM P_DTRXSF") +
           detailWhere +
           QStringLiteral(" UNION ALL SELECT 'R', EMPCODE, '', AMOUNT FROM P_DTRXRD") + detailWhere,
       &periodCycle, u"EMPCODE",
       [&](const QString& emp, const data::Row& row) {
         lineCols.bind(row);
         Lines& lines = m_lines[emp];
         const int kind = lineCols[Kind];
         if (row.textIs(kind, u"A"))
           lines.allowances.push_back(line(row));
         else if (row.textIs(kind, u"O"))
           lines.overtime.push_back(line(row));
         else if (row.textIs(kind, u"S"))
           lines.shifts.push_back(line(row));
         else
           lines.restDays += row.money(lineCols[Amount]);
       }},
      {ytdSelect, &period, u"EMPCODE",
       [&](const QString& emp, const data::Row& row) {
         m_ytd[emp].rows.push_back(YtdRow::read(row, ytdCols));
       }},
      {QStringLiteral("SELECT EMPCODE, SUM(CPFWAGE) AS CPFWAGE, SUM(CPFEE) AS CPFEE, "
                      "SUM(CPFER) AS CPFER FROM CPFTRX WHERE PPERIOD = :PERIOD AND "
                      "PERIOD < :PERIOD GROUP BY EMPCODE"),
       &period, u"EMPCODE",
       [&](const QString& emp, const data::Row& row) {
         m_arrears.insert(emp, {row.money(u"CPFWAGE"), row.money(u"CPFEE"), row.money(u"CPFER")});
       }},
      {QStringLiteral("SELECT EMP_NO, EE_VOL, ER_VOL FROM EMPVOL WHERE PERIOD = :PERIOD"), &period,
       u"EMP_NO",
       [&](const QString& emp, const data::Row& row) {
         m_empVol.insert(emp, {row.money(u"EE_VOL"), row.money(u"ER_VOL")});
       }},
      {QStringLiteral("SELECT EMPCODE FROM EMPBONUS WHERE PERIOD = :PERIOD AND CYCLE = :CYCLE"),
       &periodCycle, u"EMPCODE",
       [&](const QString& emp, const data::Row&) { m_bonusStored.insert(emp); }},
      {QStringLiteral("SELECT EMPCODE FROM MEMO"), nullptr, u"EMPCODE",
       [&](const QString& emp, const data::Row&) { m_memo.insert(emp); }},
      // The December row whose voluntary part the months of the following year complete.
      {m_assessmentMonth ? ytdSelect + QStringLiteral(" AND CYCLE = :CYCLE") : QString(), &december,
       u"EMPCODE",
       [&](const QString& emp, const data::Row& row) {
         m_december.insert(emp, YtdRow::read(row, decemberCols));
       }},
  };
  for (const Selection& sel : selections) {
    if (sel.sql.isEmpty()) continue;
    data::Columns empCol{sel.employeeColumn};
    Status s = m_db.forEach(restricted(sel.sql, sel.employeeColumn), withChunk(sel.params),
                            [&](const data::Row& row) {
                              empCol.bind(row);
                              const QString emp = row.text(empCol[0]);
                              // The range between the chunk's first and last number can hold
                              // employees who were not asked for: A01 and A05 also bring the rows
                              // of an A03, which are dropped here.
                              if (wanted.contains(emp)) sel.keep(emp, row);
                              return true;
                            });
    if (!s) return s;
  }
  // The engines may order the cycle letters differently; the walk wants text order.
  for (PeriodRows& p : m_ytd)
    std::sort(p.rows.begin(), p.rows.end(),
              [](const YtdRow& a, const YtdRow& b) { return a.cycle < b.cycle; });
  return {};
}

// The rows of the year before this period, read at the first late AW of the call.
Status CycleCall::yearRows() {
  // The flag is set before the read, so a failed read is not tried again within the call; its
  // status stays in m_walkStatus.
  if (m_yearLoaded) return {};
  m_yearLoaded = true;
  // From January up to the month before: in period 201005 the rows from 201001 to 201004. In
  // January the range is empty.
  const data::Params range{{QStringLiteral("FIRST"), m_period.left(4) + QStringLiteral("01")},
                           {QStringLiteral("PERIOD"), m_period}};
  Status s = m_db.forEach(
      restricted(QStringLiteral("SELECT EMPCODE, PERIOD, CYCLE, ") + ytdColumns() +
                     QStringLiteral(" FROM YTDEMPL WHERE %1 >= :FIRST AND %1 < :PERIOD")
                         .arg(m_db.dialect().unindexed(QStringLiteral("PERIOD"))),
                 u"EMPCODE"),
      withChunk(&range),
      [&, cols = YtdRow::columns(),
       at = data::Columns{u"EMPCODE", u"PERIOD"}](const data::Row& row) mutable {
        at.bind(row);
        YtdRow r = YtdRow::read(row, cols);
        r.cycle = row.text(at[1]) + r.cycle;  // period and cycle: the walk's key order
        m_earlier[row.text(at[0])].push_back(std::move(r));
        return true;
      });
  for (std::vector<YtdRow>& rows : m_earlier)
    std::sort(rows.begin(), rows.end(),
              [](const YtdRow& a, const YtdRow& b) { return a.cycle < b.cycle; });
  return s;
}

// An employee gets at most one memo from here: one already in the table, or written earlier in
// this call, keeps its text and the new one is dropped.
Status CycleCall::memo(const QString& emp, const QString& text) {
  if (m_memo.contains(emp)) return {};
  m_memo.insert(emp);
  return m_writes.memoInsert->add({emp, data::textValue(text)});
}

Status CycleCall::oldPeriod(const QString& emp) {
  return memo(emp, QStringLiteral("Period : ") + m_period +
                       QStringLiteral(". Periods before July 2007 are not recalculated !,"
                                      "Employee : ") +
                       emp + QStringLiteral(" !"));
}

// Step 3: the cycle's gross, OW and AW and the bonus codes among its allowance lines.
Wages CycleCall::wages(const QString& emp, const PayRow& pay) const {
  Wages w;
  w.gross = w.ow = pay.basic;
  auto add = [&w](const QString& fund, Money amount) {
    w.gross += amount;
    // Any other flag, also the empty one of an overtime or shift code that is not in the setup,
    // raises gross alone.
    if (fund == QLatin1String("O")) w.ow += amount;
    if (fund == QLatin1String("A")) w.aw += amount;
  };
  const QString periodYear = m_period.left(4);
  const auto para = m_setup.payPara.contains(periodYear)
                        ? m_setup.payPara.value(periodYear)
                        : m_setup.payPara.value(QString::number(m_incomeYear));
  const Lines lines = m_lines.value(emp);
  // Up to the conversion period the pay row's totals take the place of the detail lines, shift and
  // overtime under the flag of the first code. The periods are compared as text, which needs year
  // and month in six digits on both sides.
  if (m_setup.converted && m_period <= m_setup.convertPeriod) {
    add(m_setup.firstShiftFund, pay.shift);
    add(m_setup.firstOtFund, pay.ot);
    add(para.restDayFund, pay.rest);
  } else {
    for (const Line& l : lines.overtime) add(m_setup.otFund.value(l.code), l.amount);
    for (const Line& l : lines.shifts) add(m_setup.shiftFund.value(l.code), l.amount);
    add(para.restDayFund, lines.restDays);
  }
  const bool priorOption = m_setup.priorBonusOption && m_period <= m_setup.bonusPeriod;
  for (const Line& l : lines.allowances) {
    auto fund = m_setup.allowanceFund.constFind(l.code);
    // An allowance code without a setup entry is left out altogether, gross included, unlike an
    // unknown overtime or shift code.
    if (fund == m_setup.allowanceFund.constEnd()) continue;
    add(*fund, l.amount);
    const QString code = l.code.toUpper();
    const bool bonusp = code.startsWith(QLatin1String("BONUSP"));
    Money* prior = *fund == QLatin1String("O")   ? &w.priorOrdinary
                   : *fund == QLatin1String("A") ? &w.priorAdditional
                                                 : nullptr;
    // With the option on, a BONUSP line of 2000 is deferred and a BONUS line of 1000 flagged A is
    // prior. With it off only BONUSP lines matter: deferred in a month of the assessment year,
    // prior in other months. BONUSP is tested first because it also begins with BONU.
    if (priorOption) {
      if (bonusp) {
        w.deferred += l.amount;
      } else if (code.startsWith(QLatin1String("BONU")) && prior) {
        *prior += l.amount;
      }
    } else if (bonusp) {
      if (m_assessmentMonth) {
        w.deferred += l.amount;
      } else if (prior) {
        *prior += l.amount;
      }
    }
    if (bonusp) w.bonusCodes = true;
  }
  w.ow += pay.npl;
  w.gross += pay.npl;
  return w;
}

// Step 10: the other cycles' wages and the month's paid contributions.
Month CycleCall::month(const PeriodRows& rows) const {
  Month m;
  for (const YtdRow& r : rows.rows) {
    if (r.deleted) continue;
    // The wages of the cycle being worked on are taken from its pay row; adding the stored ones
    // would count them twice.
    if (r.cycle != m_cycleText) {
      m.owOther += r[kOwWage];
      m.awOther += r[kAwWage];
    } else {
      m.awPaidCycle = r[kAwPaid];
    }
    m.eeSum += r[kEeCpf];
    m.erSum += r[kErCpf];
    m.awPaid += r[kAwPaid];
  }
  return m;
}

// Step 6: the employee's voluntary rates, replaced by the month's EMPVOL row.
Voluntary CycleCall::voluntary(const Employee& e, const QString& emp) {
  // EMPVOL is asked only when the employee's own record has a rate: with both at zero a row of the
  // month has no effect. Without a row the record's rates stay in force and, except for the case
  // tested below, a memo is left.
  Money ee = e.eeVol, er = e.erVol;
  if (!ee.isZero() || !er.isZero()) {
    auto it = m_empVol.constFind(emp);
    if (it != m_empVol.constEnd()) {
      ee = it->ee;
      er = it->er;
    } else {
      const bool plainCitizen = e.fundLevy == QLatin1String("CLASS1") &&
                                (e.category.isEmpty() || e.category == QLatin1String("CLASS1")) &&
                                er.isZero();
      if (!plainCitizen && !m_pendingMemo)
        m_pendingMemo = QStringLiteral("Warning !,Employee : ") + emp +
                        QStringLiteral(" Voluntary not defined !");
    }
  }
  return {ee.mulDiv(1, 100), er.mulDiv(1, 100)};
}

// T needs a prior amount, a BONUSP line and a month of the income year together; it makes
// passOneResults() take the bonus's own voluntary part off the month's.
QString CycleCall::bonusp(const Wages& w) const {
  return !w.prior().isZero() && w.bonusCodes && m_incomeMonth ? QStringLiteral("T")
                                                              : QStringLiteral("F");
}

// Steps 2 to 4 of the statutory computation on a bonus: W is the bonus, at most the month's
// AW actually paid.
Contribution CycleCall::bonusContribution(const Band& band, Money base, const Month& m,
                                          const QString& emp) const {
  // A bonus of 3000 with 2000 of AW paid counts as 2000. With arrears on a wage of 500 the band is
  // applied to 1500, and the arrears' own contributions are added afterwards.
  Money w = m.awPaid.isZero() ? Money() : std::min(base, m.awPaid);
  const Arrears a = m_arrears.value(emp);
  if (w < kBandTestWage) w -= a.wage;
  Contribution c = contribute(band, w);
  c.ee += a.ee;
  c.er += a.er;
  return c;
}

// The contributions due on the month's wages.
Contribution CycleCall::statutory(const Pass& p, const Employee& e, const Wages& w, const Month& m,
                                  const PeriodRows& rows, const QString& emp) {
  const Money monthAw = w.aw + m.awOther;
  // AW counts as paid, without a ceiling, except in December of the income year and for an
  // employee whose termination date is on or after the first of the month: there 3000 paid against
  // 2000 of AW counts as 2000.
  Money awAllowed = m.awPaid;
  if (m_period == periodOf(m_incomeYear, 12) ||
      (e.terminated.isValid() && e.terminated >= m_monthStart))
    awAllowed = std::min(awAllowed, monthAw);
  // A month without wages above zero owes nothing, and its arrears are not added either.
  if (w.gross + m.owOther + m.awOther <= Money()) return {};
  // OW is capped, AW paid is not. Under a ceiling of 4500, OW of 6000 and AW of 1000 make 5500;
  // that is not below 5000, so the arrears' wage is not taken off.
  Money wage = std::min(w.ow + m.owOther, owCeiling(m_period, p.band)) + awAllowed;
  const Arrears a = m_arrears.value(emp);
  if (wage < kBandTestWage) wage -= a.wage;
  Contribution c = contribute(p.band, wage);
  c.ee += a.ee;
  c.er += a.er;

  // AW paid late: what was paid above the month's AW is traced back to earlier rows of the year
  // whose AW was not yet marked as paid, and their contributions are due now.
  if (m.awPaid > monthAw) {
    Money left = m.awPaid - w.aw;
    if (!m_yearLoaded) m_walkStatus = yearRows();
    std::vector<std::pair<QString, YtdRow>> ordered;
    for (const YtdRow& r : m_earlier.value(emp)) ordered.emplace_back(r.cycle.left(6), r);
    for (const YtdRow& r : rows.rows)
      if (!r.deleted) ordered.emplace_back(m_period, r);
    // Earliest rows first. With 1500 left and 1000 open in January and 800 in March, January takes
    // 1000 and March the other 500, each at the rates of its own period and the employee's age
    // then. The month's own rows come last.
    for (const auto& [period, r] : ordered) {
      if (left <= Money()) break;
      const Money open = r[kAwWage] - r[kAwPaid];
      if (open <= Money()) continue;
      const Money share = std::min(open, left);
      left -= share;
      const RateRow* row = m_setup.rates.find(period, p.cpfCat, ageInPeriod(e.dob, period));
      if (!row) continue;
      const Contribution late = contribute(bandFor(*row, kBandTestWage), share);
      c.ee += late.ee;
      c.er += late.er;
    }
  }
  return c;
}

// The cycle split: the AW parts of what this cycle actually paid on AW, the OW parts the rest
// of the month's paid contributions.
void CycleCall::split(Pass& p, const Month& m) const {
  // In band 4 and up, AW of 1234 at rates of 0.20 and 0.16 without voluntary rates gives 246.80
  // for the employee, cut to 246, and 444.24 in all, rounded to 444; the employer bears the
  // difference of 198. The employee's part is kept negative.
  const Money a = m.awPaidCycle;
  const Band& b = p.band;
  Money awEe, awEr;
  if (b.band >= 4) {
    awEe = -ExactSum().add(a, b.eeRate + p.vol.ee).cutDollar();
    awEr = ExactSum().add(a, b.erRate + b.eeRate + p.vol.er).roundDollar() - awEe.abs();
  } else if (b.band >= 2) {
    // The employee's and the total's second part start above their own thresholds; at or below a
    // threshold nothing is added for it. The fixed amount comes in only together with the part it
    // belongs to.
    ExactSum ee;
    if (a > b.minusEe) ee.add(a - b.minusEe, b.eeRate).add(b.addEe);
    ExactSum total = ee;
    if (a > b.minusEr) total.add(a - b.minusEr, b.erRate).add(b.addEr);
    awEe = -ee.cutDollar();
    awEr = total.roundDollar() - awEe.abs();
  } else if (a >= b.minusEr) {
    awEr = ExactSum().add(a - b.minusEr, b.erRate).cutDollar();
  }
  p.awEe = awEe;
  p.awEr = awEr;
  // The OW parts are what remains, so that OW and AW together make up the contributions stored for
  // the month.
  p.owEe = m.eeSum - awEe;
  p.owEr = m.erSum - awEr;
}

// Step 7: the deferred bonus paid in the year of assessment, with and without the voluntary
// rates.
void CycleCall::deferredBonus(const Employee& e, const Wages& w, const Month& m, Money wb,
                              const Voluntary& vol) {
  auto band = [&](const QString& cls) -> std::optional<Band> {
    QString cat;
    Money age = ageInPeriod(e.dob, m_period);
    // These two classes are priced as category S without asking categoryFor(). A class without a
    // category, or without a rate row for the period and age, gives no band and so a contribution
    // of zero.
    if (cls == QLatin1String("CLASS1") || cls == QLatin1String("NONE")) {
      cat = QStringLiteral("S");
    } else if (auto c = categoryFor(cls, e.dob, e.prApproved, m_period)) {
      cat = c->cpfCat;
    } else {
      return std::nullopt;
    }
    const RateRow* row = m_setup.rates.find(m_period, cat, age);
    if (!row) return std::nullopt;
    return bandFor(*row, wb);
  };
  const Money base = w.bonusCodes ? w.deferred : w.priorAdditional + w.deferred;
  // paid follows the class of the fund levy, actual the category; without a category the two are
  // the same, and a second computation is needed only if there are voluntary rates.
  const std::optional<Band> paid = band(e.fundLevy);
  const std::optional<Band> actual = e.category.isEmpty() ? paid : band(e.category);
  m_deferredWithout = actual ? bonusContribution(*actual, base, m, e.no) : Contribution();
  if (vol.any() || !e.category.isEmpty()) {
    m_deferredWith =
        paid ? bonusContribution(withVoluntary(*paid, vol), base, m, e.no) : Contribution();
  } else {
    m_deferredWith = m_deferredWithout;
  }
  if (!m_bonus) m_bonus = BonusRow();
  m_bonus->actEe = m_deferredWithout.ee;
  m_bonus->actEr = m_deferredWithout.er;
}

// Steps 5 to 12 with one class.
void CycleCall::runPass(Pass& p, const QString& cls, const Employee& e, const Wages& w,
                        const PeriodRows& rows, const PayRow& pay, const QString& emp) {
  // 5. category
  const auto cat = categoryFor(cls, e.dob, e.prApproved, m_period);
  if (!cat) {
    if (!w.prior().isZero()) {
      if (!m_bonus) m_bonus = BonusRow();
      m_bonus->bonus = w.prior();
    }
    return;
  }
  p.cpfCat = cat->cpfCat;
  // 6. voluntary rates
  p.vol = voluntary(e, emp);
  const Month m = month(rows);
  // The band is chosen by the month as a whole: this cycle with its gross, including amounts
  // outside OW and AW, and the other cycles with their OW and AW.
  const Money wb = m.owOther + m.awOther + w.gross;
  // 7. deferred bonus in the year of assessment
  if (m_assessmentMonth && !w.deferred.isZero()) deferredBonus(e, w, m, wb, p.vol);
  // 8. mid-month cycle
  if (m_cycle == u'M') {
    // A mid-month run goes on only if the year deducts CPF at mid-month or the employee left by
    // the mid date. Otherwise the pass ends incomplete and no split is worked out.
    const QString year = m_period.left(4);
    const bool deduct = m_setup.payPara.value(year).deductMid;
    const EngineSetup::Dates d =
        m_setup.payGroups.contains(key(e.payGroup, m_period))
            ? m_setup.payGroups.value(key(e.payGroup, m_period))
            : m_setup.payGroups.value(key(QStringLiteral("STD"), m_period));
    const QString status = employmentStatus({e.hired, e.terminated, e.lastPaid, e.semiMonthly},
                                            d.start, d.mid, d.end, m_cycle);
    if (!deduct && status != QLatin1String("M")) return;
  }
  // 9. rate row, 11. band
  const RateRow* row = m_setup.rates.find(m_period, cat->cpfCat, cat->age);
  if (!row) return;
  p.band = bandFor(*row, wb);

  // 12a. prior-year bonus
  const bool nothingPaid = m.eeSum.isZero() && m.erSum.isZero();
  // A wage subject to CPF with no contributions in the month's YTDEMPL rows is worth a memo. A
  // memo already pending is kept, so the first reason found is the one told.
  auto unpaidMemo = [&] {
    if (!pay.cpfWage.isZero() && !m_pendingMemo)
      m_pendingMemo = QStringLiteral("Period : ") + m_period +
                      QStringLiteral(
                          ". Unable to locate CPF Contribution in YTDEMPL !,"
                          "Employee : ") +
                      emp + QStringLiteral(" !");
  };
  const Money base =
      m_assessmentMonth && w.bonusCodes ? w.deferred : w.priorAdditional + w.deferred;
  if (!w.prior().isZero()) {
    const Contribution c = bonusContribution(p.band, base, m, emp);
    // Forces the signs, employee negative and employer positive, also where arrears have turned a
    // sum round.
    p.bonus = {-c.ee.abs(), c.er.abs()};
    if (nothingPaid) {
      p.bonus = {};
      unpaidMemo();
    }
    if (!m_bonus) m_bonus = BonusRow();
    m_bonus->bonus = w.prior();
    m_bonus->bonusp = bonusp(w);
    if (m_bonus->bonus.isZero() && m_bonus->actEe.isZero() && m_bonus->actEr.isZero())
      m_bonus.reset();
  }
  // 12b. the bonus employee share
  if (w.bonusCodes && !(w.prior() + w.deferred).isZero()) {
    const Contribution c = bonusContribution(p.band, base, m, emp);
    // Above 750 of gross the priced share counts. Up to 750 it is 20 percent of the bonus in whole
    // dollars: 558 gives 111.60, cut to 111.
    p.bonusShare = w.gross > Money::fromDollars(750)
                       ? c.ee.abs()
                       : (w.priorAdditional + w.deferred).mulDiv(20, 100).cutDollar();
    if (nothingPaid) {
      p.bonusShare = Money();
      unpaidMemo();
    }
  }
  // 12c. a deferred bonus of an employee outside the scheme
  if (m_assessmentMonth && e.category == QLatin1String("NONE") && e.category != cls &&
      !w.deferred.isZero())
    return;
  // 12d. the month: statutory amounts (never with the voluntary rates), the split with them
  p.statutory = statutory(p, e, w, m, rows, emp);
  if (m_period >= QLatin1String("200707")) split(p, m);
  p.complete = true;
}

// Steps 13 and 14.
void CycleCall::passOneResults(const Pass& p, const Wages& w, PeriodRows& rows, const PayRow& pay,
                               const QString& emp) {
  // 13. the cycle's row
  if (YtdRow* r = rows.find(m_cycleText)) {
    // The pay row's contributions have to be in place before the sums of 14c are taken, or the
    // voluntary part would be measured on the old ones.
    if (m_options.recalculateWages) {
      (*r)[kOwWage] = w.ow;
      (*r)[kAwWage] = w.aw;
      (*r)[kErCpf] = pay.er;
      (*r)[kEeCpf] = pay.ee;
    }
    (*r)[kAwEe] = p.awEe;
    (*r)[kOwEe] = p.owEe;
    (*r)[kAwEr] = p.awEr;
    (*r)[kOwEr] = p.owEr;
    (*r)[kNspRate] = (*r)[kNspDaily] = Money();
    (*r)[kBonusPer] = (*r)[kBonusPee] = (*r)[kBonusP] = Money();
  }
  // 14a. an "E" row without its pay row
  if (!m_pays.contains(key(emp, QStringLiteral("E"))))
    if (YtdRow* r = rows.find(QStringLiteral("E"))) r->deleted = true;
  // 14b. the month's main row
  QString mainCycle = QStringLiteral("E");
  // The first of these cycles with a pay row carries the month's voluntary part: with pay rows
  // under 2 and 3 it is 2. With none of them it is E.
  for (const char* c : {"E", "1", "2", "3", "4"}) {
    if (m_pays.contains(key(emp, QString::fromLatin1(c)))) {
      mainCycle = QString::fromLatin1(c);
      break;
    }
  }
  // An E row marked deleted in 14a is not found, so a fresh one is added beside it. inTable is
  // false, which keeps writeRow() from treating it as a row to update.
  if (!rows.find(mainCycle)) {
    YtdRow added;
    added.cycle = mainCycle;
    added.inTable = false;
    rows.rows.push_back(added);
  }
  // 14c. the month's paid contributions
  const Money eeSum = rows.sum(kEeCpf), erSum = rows.sum(kErCpf);
  // 14d. a bonus run that carries the income year's bonus
  const bool lateBonusRun = m_bonusFlag == QLatin1String("L");
  Contribution bonus = p.bonus;
  if (m_assessmentMonth && m_cycle == u'B' && lateBonusRun) {
    if (const YtdRow* b = rows.find(QStringLiteral("B"))) bonus = {(*b)[kEeCpf], (*b)[kErCpf]};
  }
  // Taken only now because the push_back above can move the rows; no row is added while this
  // reference is in use.
  YtdRow& main = *rows.find(mainCycle);
  // 14e. what was paid above the contributions due
  if (p.statutory.er < erSum) main[kNspRate] = erSum - p.statutory.er.abs();
  // Employee amounts are negative, so the sizes are compared: -620 paid against -600 due leaves
  // -20.
  if (eeSum.abs() > p.statutory.ee.abs()) main[kNspDaily] = eeSum - p.statutory.ee;
  // 14f. a bonus paid in the income year carries its own voluntary part
  if (m_incomeMonth && m_bonus && m_bonus->bonusp == QLatin1String("T")) {
    // A bonus of 2010 at 0.05 is 100.50, taken up to 101 off the employer's part.
    if (!p.vol.er.isZero() && !main[kNspRate].isZero())
      main[kNspRate] -= ExactSum().add(m_bonus->bonus, p.vol.er).upDollar();
    // The employee's part is tested on his own rate and moves towards zero.
    if (!p.vol.ee.isZero() && !main[kNspDaily].isZero()) {
      // The same 100.50 is cut to 100 here, so -150 becomes -50.
      const Money cut = ExactSum().add(m_bonus->bonus, p.vol.ee).cutDollar().abs();
      main[kNspDaily] += main[kNspDaily] < Money() ? cut : -cut;
    }
  }
  // 14g. a dollar is rounding, not a voluntary contribution
  for (Field f : {kNspRate, kNspDaily})
    if (main[f].abs() == kOneDollar) main[f] = Money();
  // 14h. December's voluntary part of the deferred bonus
  if (m_assessmentMonth && m_december.contains(emp)) {
    // The differences are added to what December already holds. With 150 against 100 for the
    // employer kNspRate grows by 50; with -250 against -200 for the employee kNspDaily falls by
    // 50.
    YtdRow& dec = m_december[emp];
    if (!m_deferredWith.er.isZero())
      dec[kNspRate] += m_deferredWith.er.abs() - m_deferredWithout.er.abs();
    if (!m_deferredWith.ee.isZero())
      dec[kNspDaily] -= m_deferredWith.ee.abs() - m_deferredWithout.ee.abs();
  }
  // 14i. months without voluntary rates
  if (m_options.clearVoluntary) {
    // A row with two zero rates counts like a missing one. This clears what 14e to 14g have just
    // set, on the rows of all cycles, but leaves December's addition alone.
    auto it = m_empVol.constFind(emp);
    if (it == m_empVol.constEnd() || (it->ee.isZero() && it->er.isZero()))
      for (YtdRow& r : rows.rows) r[kNspRate] = r[kNspDaily] = Money();
  }
  // 14j. the bonus fields of the cycle's row
  if (YtdRow* r = rows.find(m_cycleText)) {
    (*r)[kBonusPer] = (*r)[kBonusP] = (*r)[kBonusPee] = Money();
    const bool rowWages = !((*r)[kOwWage] + (*r)[kAwWage]).isZero();
    if (!bonus.ee.isZero() || !w.priorAdditional.isZero()) {
      if (rowWages) (*r)[kBonusPee] = bonus.ee;
      (*r)[kBonusP] = w.prior() - w.deferred;
    }
    const Money monthWages = rows.sum(kOwWage) + rows.sum(kAwWage);
    // The deferred bonus's proportional part of the month's employee CPF.
    auto share = [&]() -> Money {
      // Also keeps proportionalCut() from dividing by zero.
      if (w.deferred.isZero() || monthWages.isZero()) return Money();
      return proportionalCut(w.deferred, eeSum, monthWages);
    };
    if (w.bonusCodes) {
      if (m_incomeMonth && !m_options.excludeBonusp) {
        (*r)[kBonusPer] = Money();
        // In band 5 the share priced in step 12b is used; in other bands the bonus gets its
        // proportional part of what was paid.
        if (rowWages) (*r)[kBonusPer] = p.band.band == 5 ? p.bonusShare : share();
      } else if (m_assessmentMonth && (!p.bonusShare.isZero() || !w.deferred.isZero())) {
        (*r)[kBonusP] = w.deferred;
        (*r)[kBonusPer] = Money();
        Money ee;
        if (rowWages) {
          if (lateBonusRun) {
            ee = p.band.band == 5 ? bonus.ee : share();
          } else if (p.band.band == 5) {
            ee = m_deferredWith.ee;
            // With -401 on the row and -400 computed, the row's own amount is taken, so that no
            // odd dollar is left over.
            if (m_cycle == u'B' && ((*r)[kEeCpf] - ee).abs() <= kOneDollar) ee = (*r)[kEeCpf];
          } else {
            ee = share();
          }
        }
        (*r)[kBonusPee] = ee;
      }
    }
  }
  // 14k. a deferred bonus without its own contribution
  if (w.bonusCodes && !w.deferred.isZero() && bonus.ee.isZero()) {
    // Replaces a bonus amount stored by 12a; the contributions set by deferredBonus() stay.
    if (!m_bonus) m_bonus = BonusRow();
    m_bonus->bonus = w.deferred;
    m_bonus->bonusp = bonusp(w);
  }
}

// Step 15: the month's split on one row.
void CycleCall::settleMonth(const Pass& p, const Wages& w, PeriodRows& rows, const QString& emp) {
  // Repeated from passOneResults() because the first pass may have ended early while this one is
  // complete.
  if (m_options.recalculateWages) {
    if (YtdRow* r = rows.find(m_cycleText)) {
      (*r)[kOwWage] = w.ow;
      (*r)[kAwWage] = w.aw;
    }
  }
  const Money monthOw = rows.sum(kOwWage);
  const Money eeSum = rows.sum(kEeCpf), erSum = rows.sum(kErCpf);
  const Money awPaid = rows.sum(kAwPaid);
  // The split stands for the whole month and goes on one row. Clearing the others first keeps
  // amounts of an earlier run, or of the first pass, from being counted beside it.
  for (YtdRow& r : rows.rows)
    for (Field f : {kOwEe, kAwEe, kOwEr, kAwEr}) r[f] = Money();
  Money owEe = p.owEe, owEr = p.owEr;
  const Money limit = ceiling(QStringLiteral("OWLIMIT"), m_period).value();
  if (monthOw > limit) {
    // OW above the ceiling is priced at the ceiling itself: 4500 at 0.20 and 0.16 gives -900 for
    // the employee and 1620 less 900, that is 720, for the employer.
    owEe = -ExactSum().add(limit, p.band.eeRate + p.vol.ee).cutDollar();
    owEr =
        ExactSum().add(limit, p.band.erRate + p.band.eeRate + p.vol.er).roundDollar() - owEe.abs();
  }
  // The AW parts are the rest: -1100 paid in the month less -900 for OW leaves -200. With no AW
  // paid in the month they are zero.
  const Money awEe = awPaid.isZero() ? Money() : eeSum - owEe;
  const Money awEr = awPaid.isZero() ? Money() : erSum - owEr;
  if (!m_pays.contains(key(emp, QStringLiteral("E"))))
    if (YtdRow* r = rows.find(QStringLiteral("E"))) r->deleted = true;
  // The search goes by YTDEMPL rows that are present and not deleted, not by pay rows as in 14b,
  // so the two can settle on different cycles.
  for (const char* c : {"E", "B", "S", "M", "C", "D", "1", "2", "3", "4", "5"}) {
    if (YtdRow* r = rows.find(QString::fromLatin1(c))) {
      (*r)[kOwEe] = owEe;
      (*r)[kOwEr] = owEr;
      (*r)[kAwEe] = awEe;
      (*r)[kAwEr] = awEr;
      break;
    }
  }
}

Status CycleCall::pendingMemo(const QString& emp) {
  if (!m_pendingMemo) return {};
  const QString text = *m_pendingMemo;
  m_pendingMemo.reset();
  return memo(emp, text);
}

Status CycleCall::writeRow(const QString& emp, const QString& period, YtdRow& r) {
  if (r.deleted) return r.inTable ? m_writes.ytdDelete->add({emp, period, r.cycle}) : Status();
  if (r.inTable && !r.changed()) return {};
  if (r.inTable) {
    std::vector<double> values;
    for (int f = 0; f < kWritten; ++f) values.push_back(data::stored(r.v[f].roundTo(2)));
    return m_writes.ytdUpdate->add({emp, period, r.cycle}, values);
  }
  std::vector<QVariant> values{emp, period, r.cycle};
  for (int f = 0; f < kWritten; ++f) values.push_back(data::stored(r.v[f].roundTo(2)));
  values.push_back(0.0);  // ACTUAL_AW_PAID
  return m_writes.ytdInsert->add(values);
}

Status CycleCall::writeRows(const QString& emp, PeriodRows& rows) {
  for (YtdRow& r : rows.rows)
    if (Status s = writeRow(emp, m_period, r); !s) return s;
  if (m_december.contains(emp)) {
    YtdRow& dec = m_december[emp];
    if (Status s = writeRow(emp, periodOf(m_incomeYear, 12), dec); !s) return s;
    // Brings stored in line with what was just sent, so that changed() finds nothing to write
    // until December is altered again.
    dec.stored = dec.v;
    for (Money& m : dec.stored) m = m.roundTo(2);
  }
  // The stored bonus goes in any case, also for an employee without a pay row in this cycle; a new
  // one follows only if the passes left one in m_bonus.
  if (m_bonusStored.contains(emp)) {
    if (Status s = m_writes.bonusDelete->add({emp, m_period, m_cycleText}); !s) return s;
  }
  if (m_bonus) {
    return m_writes.bonusInsert->add({emp, m_period, m_cycleText, data::stored(m_bonus->bonus),
                                      m_bonus->bonusp, data::stored(m_bonus->actEe),
                                      data::stored(m_bonus->actEr)});
  }
  return {};
}

// One employee: steps 1 to 15.
Status CycleCall::employee(const QString& emp, std::optional<QString>& payGroupMissing) {
  // 1. reset
  m_bonus.reset();
  m_deferredWith = m_deferredWithout = Contribution();
  m_pendingMemo.reset();
  const Employee e = m_employees.value(emp);
  // A missing group is worth a warning only if the fallback group STD is missing as well. The
  // calculation goes on either way.
  if (!m_setup.payGroups.contains(key(e.payGroup, m_period)) &&
      !m_setup.payGroups.contains(key(QStringLiteral("STD"), m_period)))
    payGroupMissing = QStringLiteral("Employee#") + emp +
                      QStringLiteral(" Warning , Pay Group STD not defined !");
  // For an employee without rows this creates an empty list, to which 14b can add the main row.
  // The reference holds because no other entry of m_ytd is inserted while he is worked on.
  PeriodRows& rows = m_ytd[emp];
  // 2. the pay row
  auto pay = m_pays.constFind(key(emp, m_cycleText));
  if (pay != m_pays.constEnd()) {
    const Wages w = wages(emp, *pay);
    Pass first, paid;
    runPass(first, e.category.isEmpty() ? e.fundLevy : e.category, e, w, rows, *pay, emp);
    if (first.complete) {
      passOneResults(first, w, rows, *pay, emp);
      if (m_options.recalculateWages) {
        const Money cpfWage = pay->ee.isZero() && pay->er.isZero() ? Money() : w.ow + w.aw;
        if (Status s =
                m_writes.payUpdate->add({emp, m_period, m_cycleText}, {data::stored(cpfWage)});
            !s)
          return s;
      }
    }
    // The second pass starts from the rows as the first left them, with rows deleted or added and
    // the contributions possibly replaced by the pay row's. m_bonus is not reset in between, so
    // this pass can overwrite what the first stored there.
    runPass(paid, e.fundLevy, e, w, rows, *pay, emp);
    if (paid.complete) settleMonth(paid, w, rows, emp);
    if (!m_walkStatus) return m_walkStatus;
  }
  if (Status s = pendingMemo(emp); !s) return s;
  return writeRows(emp, rows);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The writes

Result<std::unique_ptr<EngineWrites>> EngineWrites::create(data::Database& db) {
  auto w = std::make_unique<EngineWrites>();
  const QStringList key{QStringLiteral("EMPCODE"), QStringLiteral("PERIOD"),
                        QStringLiteral("CYCLE")};
  QStringList ytdValues;
  for (int f = 0; f < kWritten; ++f) ytdValues << fieldName(f);
  w->ytdUpdate.emplace(db, QStringLiteral("YTDEMPL"), key, ytdValues);
  w->payUpdate.emplace(db, QStringLiteral("P_HTRX"), key, QStringList{QStringLiteral("CPF_WAGE")});
  w->ytdDelete.emplace(db, QStringLiteral("YTDEMPL"), key);
  w->bonusDelete.emplace(db, QStringLiteral("EMPBONUS"), key);
  struct Insert {
    std::optional<data::BatchedInsert>* into;
    const char* table;
    QStringList columns;
    data::BatchedDelete* after;
  };
  const Insert inserts[] = {
      {&w->ytdInsert, "YTDEMPL", key + ytdValues + QStringList{QStringLiteral("ACTUAL_AW_PAID")},
       &*w->ytdDelete},
      {&w->bonusInsert, "EMPBONUS",
       key + QStringList{QStringLiteral("BONUS"), QStringLiteral("BONUSP"),
                         QStringLiteral("ACT_AWCPFEMPEE"), QStringLiteral("ACT_AWCPFEMPER")},
       &*w->bonusDelete},
      {&w->memoInsert, "MEMO", {QStringLiteral("EMPCODE"), QStringLiteral("MEMO")}, nullptr},
  };
  for (const Insert& in : inserts) {
    auto batch = data::BatchedInsert::into(db, QString::fromLatin1(in.table), in.columns);
    if (!batch) return batch.error();
    in.into->emplace(std::move(*batch));
    if (in.after) (*in.into)->sendAfter(*in.after);
  }
  return w;
}

Status EngineWrites::flush() {
  // Deletes before the inserts that may reuse their keys.
  if (Status s = ytdDelete->flush(); !s) return s;
  if (Status s = ytdInsert->flush(); !s) return s;
  if (Status s = ytdUpdate->flush(); !s) return s;
  if (Status s = bonusDelete->flush(); !s) return s;
  if (Status s = bonusInsert->flush(); !s) return s;
  if (Status s = memoInsert->flush(); !s) return s;
  return payUpdate->flush();
}

// Empties the batches without sending anything. It is called before each chunk, as a failed chunk
// returns early and leaves its rows in the batches.
void EngineWrites::discard() {
  ytdDelete->discard();
  ytdInsert->discard();
  ytdUpdate->discard();
  bonusDelete->discard();
  bonusInsert->discard();
  memoInsert->discard();
  payUpdate->discard();
}

// ---------------------------------------------------------------------------------------------
// The engine

CpfEngine::CpfEngine(data::Database& db, int incomeYear, const RecalcOptions& options,
                     Prompter& prompter, std::unique_ptr<EngineSetup> setup)
    : m_db(db),
      m_incomeYear(incomeYear),
      m_options(options),
      m_prompter(prompter),
      m_setup(std::move(setup)) {}

// Defined here because the unique_ptr members need the complete types of the setup, the chunks and
// the writers to delete them.
CpfEngine::~CpfEngine() = default;

// Loads once what the cycles share. The fund flags are those of the income year, while pay
// parameters and pay group dates are read for all years, since months of the following year are
// processed too. A missing IR8APARA row or a failing statement means no engine.
Result<std::unique_ptr<CpfEngine>> CpfEngine::create(data::Database& db, int incomeYear,
                                                     const RecalcOptions& options,
                                                     Prompter& prompter) {
  auto setup = std::make_unique<EngineSetup>();
  const QString year = QString::number(incomeYear);
  const data::Params yearParam{{QStringLiteral("YEAR"), year}};

  auto para = db.selectOne(QStringLiteral("SELECT IS_CONVERTED, CONVERTPERIOD, PAID_1997_1998, "
                                          "BONUS_PERIOD FROM IR8APARA WHERE YEAR = :YEAR"),
                           yearParam);
  if (!para) return para.error();
  if (!*para)
    return fail(year +
                QStringLiteral(" Parameters not defined !\n\nYou never define parameter on "
                               "year: ") +
                year + QStringLiteral("\nClose this window and go to Parameter menu first!"));
  const data::Row& p = **para;
  setup->converted = p.text(u"IS_CONVERTED") == QLatin1String("T");
  setup->convertPeriod = p.text(u"CONVERTPERIOD");
  setup->priorBonusOption = p.text(u"PAID_1997_1998") == QLatin1String("T");
  setup->bonusPeriod = p.text(u"BONUS_PERIOD");

  auto rates = RateTables::load(db);
  if (!rates) return rates.error();
  setup->rates = std::move(*rates);

  struct Codes {
    const char* sql;
    QHash<QString, QString>* into;
    QString* first;
  };
  const Codes codes[] = {
      {"SELECT ALLOW_CODE AS CODE, IS_FUND FROM ALLOWNCE WHERE YEAR = :YEAR ORDER BY ALLOW_CODE",
       &setup->allowanceFund, nullptr},
      {"SELECT OTTYPE AS CODE, IS_FUND FROM PPARA_OT WHERE YEAR = :YEAR ORDER BY OTTYPE",
       &setup->otFund, &setup->firstOtFund},
      {"SELECT SHIFT_STATUS AS CODE, IS_FUND FROM PPARA_SF WHERE YEAR = :YEAR ORDER BY "
       "SHIFT_STATUS",
       &setup->shiftFund, &setup->firstShiftFund},
  };
  for (const Codes& c : codes) {
    bool first = true;
    Status s = db.forEach(QString::fromLatin1(c.sql), yearParam, [&](const data::Row& row) {
      const QString fund = row.text(u"IS_FUND").trimmed().toUpper();
      c.into->insert(row.text(u"CODE"), fund);
      if (first && c.first) *c.first = fund;
      first = false;
      return true;
    });
    if (!s) return s.error();
  }

  Status s =
      db.forEach(QStringLiteral("SELECT YEAR, RESTDAY_FUND, DEDUCT_MID_CPF FROM PAYPARA1"), {},
                 [&](const data::Row& row) {
                   setup->payPara.insert(row.text(u"YEAR"),
                                         {row.text(u"RESTDAY_FUND").trimmed().toUpper(),
                                          row.text(u"DEDUCT_MID_CPF") == QLatin1String("T")});
                   return true;
                 });
  if (!s) return s.error();

  s = db.forEach(QStringLiteral("SELECT PAY_GROUP, PERIOD, START_DATE, MID_DATE, END_DATE FROM "
                                "PGRP_TRX"),
                 {}, [&](const data::Row& row) {
                   setup->payGroups.insert(
                       key(row.text(u"PAY_GROUP"), row.text(u"PERIOD")),
                       {row.date(u"START_DATE"), row.date(u"MID_DATE"), row.date(u"END_DATE")});
                   return true;
                 });
  if (!s) return s.error();

  return std::unique_ptr<CpfEngine>(
      new CpfEngine(db, incomeYear, options, prompter, std::move(setup)));
}

// The result belongs to the engine and is valid until a call with another list or chunk size
// replaces it.
Result<const EngineChunks*> CpfEngine::chunksOf(const QStringList& employees) {
  // Every call of a run names the same employees: their chunks are found once.
  if (m_chunks && m_chunkedList == employees && m_chunkedSize == m_chunkSize) return m_chunks.get();
  auto chunks = std::make_unique<EngineChunks>();
  // The chunks follow the database's order of the numbers, whatever order the caller's list
  // is in, so that each chunk is one range of that order.
  const QSet<QString> wanted(employees.begin(), employees.end());
  QSet<QString> placed;
  std::vector<Chunk>& out = chunks->list;
  Status ordered = m_db.forEach(QStringLiteral("SELECT EMP_NO FROM EMPLOYEE ORDER BY EMP_NO"), {},
                                [&](const data::Row& row) {
                                  const QString stored = row.text(u"EMP_NO");
                                  const QString emp = rightTrimmed(stored);
                                  if (!wanted.contains(emp) || placed.contains(emp)) return true;
                                  placed.insert(emp);
                                  // With a chunk size of 2 and A01, A03 and B02 wanted, the chunks
                                  // run from A01 to A03 and from B02 to B02. The bounds keep the
                                  // number as stored, since the database compares them with its
                                  // own values.
                                  if (out.empty() || out.back().employees.size() >= m_chunkSize)
                                    out.push_back({{}, stored, stored});
                                  out.back().employees << emp;
                                  out.back().last = stored;
                                  return true;
                                });
  if (!ordered) return ordered.error();
  m_chunks = std::move(chunks);
  m_chunkedList = employees;
  m_chunkedSize = m_chunkSize;
  return m_chunks.get();
}

QString CpfEngine::caption(QChar cycle, const QString& period) {
  QString text;
  switch (cycle.unicode()) {
    case u'M':
      text = QStringLiteral("Process Mid Month Payroll");
      break;
    case u'E':
      text = QStringLiteral("Process End Month Payroll");
      break;
    case u'S':
      text = QStringLiteral("Process Special Run Payroll");
      break;
    case u'B':
      text = QStringLiteral("Process Bonus Run Payroll");
      break;
    default:
      text = QStringLiteral("Process payroll cycle :") + cycle;
  }
  return text + QStringLiteral(" Period : ") + period;
}

// Works through one period and cycle and returns how many employees had a pay row in it. Messages
// held in m_told are given once for the life of the engine. A failure ends the call at once; the
// chunk at hand is not committed, and those before it stay.
Result<CycleRun> CpfEngine::processCycle(int processingYear, const QString& period, QChar cycle,
                                         const QStringList& employees, Progress& progress) {
  progress.message(caption(cycle, period));
  QStringList list;
  for (const QString& e : employees) list << rightTrimmed(e);

  const QString year = QString::number(processingYear);
  if (!m_setup->payPara.contains(year)) {
    const QString text = QStringLiteral("Database Year not defined yet!  [Year] ") + year;
    if (!m_told.contains(text)) {
      m_told.insert(text);
      m_prompter.inform(text);
    }
  }

  // Employees go in chunks, each read and written on its own, so that memory does not grow
  // with the company. An employee's month is always written whole.
  CycleRun run;
  const bool old = period < QLatin1String("200707");
  QStringList payGroupMessages;
  auto chunks = chunksOf(list);
  if (!chunks) return chunks.error();

  // The bonus run's flag of the period, the same for every chunk.
  QString bonusFlag;
  // Read for cycle B whatever cycle is being processed; without a row the flag stays empty and no
  // bonus run counts as late.
  auto flag = m_db.selectOne(
      QStringLiteral("SELECT FLAG FROM CYCLE WHERE PERIOD = :PERIOD AND CYCLE = :CYCLE"),
      {{QStringLiteral("PERIOD"), period}, {QStringLiteral("CYCLE"), QStringLiteral("B")}});
  if (!flag) return flag.error();
  if (*flag) bonusFlag = (*flag)->text(u"FLAG");

  if (!m_writes) {
    auto writes = EngineWrites::create(m_db);
    if (!writes) return writes.error();
    m_writes = std::move(*writes);
  }

  for (const Chunk& chunk : (*chunks)->list) {
    // Nothing a failed chunk gathered may reach a later one.
    m_writes->discard();
    CycleCall call(m_db, *m_setup, *m_writes, m_options, m_incomeYear, period, cycle, bonusFlag);
    // Reads happen before the transaction opens so that SQLite's write lock is held only for
    // the writes.
    if (Status failed = call.load(chunk); !failed) return failed.error();

    data::Transaction tx(m_db);
    if (Status s = tx.begin(); !s) return s.error();
    QStringList done;
    for (const QString& emp : chunk.employees) {
      if (call.hasPay(emp)) {
        ++run.employees;
        done << QStringLiteral("Employee Code [") + emp + QStringLiteral(" ]  ok!");
      }
      try {
        if (old) {
          if (call.hasPay(emp)) {
            if (Status s = call.oldPeriod(emp); !s) return s.error();
          }
        } else if (call.knows(emp)) {
          // Employees without a pay row go through here too, so that a stored bonus of the cycle
          // is removed.
          std::optional<QString> missing;
          if (Status s = call.employee(emp, missing); !s) return s.error();
          if (missing && !m_told.contains(*missing)) payGroupMessages << *missing;
        }
      } catch (const AmountOverflow& overflow) {
        // Names the employee whose amounts went out of range. Returning from here skips the flush
        // and the commit.
        return fail(
            QStringLiteral("Employee %1: %2").arg(emp, QString::fromStdString(overflow.what())));
      }
      progress.step();
    }
    if (Status s = m_writes->flush(); !s) return s.error();
    if (Status s = tx.commit(); !s) return s.error();
    // Told a chunk at a time, so that a call's lines are never all held at once.
    if (!done.isEmpty()) progress.log(done.join(QLatin1Char('\n')));
  }
  // Told after the last commit, so no prompt waits on an open transaction.
  for (const QString& m : payGroupMessages) {
    m_told.insert(m);
    m_prompter.inform(m);
  }
  return run;
}

}  // namespace ye::compute
