/*
 * Builds a twelve-month pay history per employee from the payroll tables and lays it out as a
 * printable report. preparePayHistory checks the parameters, runs the queries and merges their
 * rows in memory into lines, one per sort key with a value per month. payHistoryRows flattens
 * those lines into data rows, and payHistoryReport builds the bands that print them; the two meet
 * through the column names of rowColumns. The payHistoryRun overloads pair the report with its
 * rows, either from a history already prepared or by preparing it when the rows are read, and
 * payHistoryPdf renders one employee.
 */
#include "reports/pay_history.h"

#include "base/periods.h"
#include "data/dialect.h"
#include "reports/render.h"

#include <QHash>
#include <QLocale>

#include <map>

namespace ye::reports {

using data::Dialect;

namespace {

// Also the longest span checkPayHistory accepts. kHalf must stay half of it, because portrait
// prints the same twelve sums as two lines of kHalf values.
constexpr int kColumns = 12;
constexpr int kHalf = 6;

// Months on one continuous scale, so that a difference holds across a year end: 202312 gives 2023
// * 12 + 11 = 24287 and 202401 gives 24288. The text must start with four digits of year and two
// of month.
int monthIndex(const QString& period) {
  return period.left(4).toInt() * 12 + period.mid(4, 2).toInt() - 1;
}

// The employees of the report: the user's, within the range, under his conditions.
QString employeeFilter(const data::Database& db, const session::YearContext& context,
                       const PayHistoryParameters& p, data::Params& params) {
  // The text starts at FROM so that it can follow the employee query's column list as well as the
  // SELECT inside readHistory's subquery. WHERE 1 = 1 lets the range conditions begin with AND
  // whichever of them are present.
  QString sql = QStringLiteral(
      " FROM EMPLOYEE JOIN EMPSERV ON EMPSERV.EMP_NO = EMPLOYEE.EMP_NO AND EMPSERV.USERID = "
      ":USERID WHERE 1 = 1");
  // The returned text names the parameters put in here, so a caller must run it with the same
  // params it passed in.
  params.insert(QStringLiteral("USERID"), context.user);
  // A bound that is blank after trimming adds no condition, which leaves that side of the range
  // open.
  if (!p.fromEmployee.trimmed().isEmpty()) {
    sql += QStringLiteral(" AND EMPLOYEE.EMP_NO >= :EMP1");
    params.insert(QStringLiteral("EMP1"), p.fromEmployee.trimmed());
  }
  if (!p.toEmployee.trimmed().isEmpty()) {
    sql += QStringLiteral(" AND EMPLOYEE.EMP_NO <= :EMP2");
    params.insert(QStringLiteral("EMP2"), p.toEmployee.trimmed());
  }
  sql += context.employeeCondition().appendTo(db.dialect(), params) +
         context.hideWageCondition().appendTo(db.dialect(), params, QStringLiteral("HW"));
  return sql;
}

// A selection over the report's employees and periods: `columns` from `table` (which has
// EMPCODE and PERIOD), then `tail` (grouping and order).
Status readHistory(const data::Database& db, const session::YearContext& context,
                   const PayHistoryParameters& p, const QString& columns, const QString& table,
                   const QString& period1, const QString& period2, const QString& tail,
                   const std::function<bool(const data::Row&)>& onRow) {
  data::Params params{{QStringLiteral("PERIOD1"), period1}, {QStringLiteral("PERIOD2"), period2}};
  // The range of employees on the table itself as well, which the employee filter implies: an
  // engine reads only those employees' rows, where it would read the whole span's rows and
  // look each one up (every slice of a run in slices reading the whole company's).
  QString range;
  // These reuse :EMP1 and :EMP2, whose values employeeFilter inserts under the same blank test.
  // The two tests must stay alike, or the statement would name a parameter that has no value.
  if (!p.fromEmployee.trimmed().isEmpty()) range += QStringLiteral(" AND %1.EMPCODE >= :EMP1");
  if (!p.toEmployee.trimmed().isEmpty()) range += QStringLiteral(" AND %1.EMPCODE <= :EMP2");
  // One arg call with several strings fills the places in a single pass, so a percent sign inside
  // an inserted text is not taken for a place. IN, unlike a join, cannot multiply a row of the
  // table and so inflate the sums.
  const QString sql =
      QStringLiteral(
          "SELECT %1 FROM %2 WHERE %2.PERIOD >= :PERIOD1 AND "
          "%2.PERIOD <= :PERIOD2%3 AND %2.EMPCODE IN (SELECT "
          "EMPLOYEE.EMP_NO%4) %5")
          .arg(columns, table, range.arg(table), employeeFilter(db, context, p, params), tail);
  return db.forEach(sql, params, onRow);
}

// The six detail tables: the key prefix, the table, its label and value columns.
struct DetailTable {
  // Prefix and position within the pay run make the sort key of a line: the second P_DTRXOT row of
  // a run goes to ~OT2.
  const char* prefix;
  const char* table;
  const char* label;
  const char* value;
};
// The index in this list is also the index into HistoryRow::details. The print order comes from
// the prefixes instead: ~ sorts after z, so those tables end an employee's lines, in the order
// ~AS, ~OT, ~RD, ~SF.
const DetailTable kDetails[] = {
    {"zzz3", "P_DTRXND", "NPL_DAY_TYPE", "FREQUENCY"},
    {"zzz4", "P_DTRXNH", "NPL_HOUR_TYPE", "FREQUENCY"},
    {"~OT", "P_DTRXOT", "OT_DESC", "OTHRS"},
    {"~SF", "P_DTRXSF", "SHIFT_DESC", "SHIFT_NO"},
    {"~RD", "P_DTRXRD", "RESTDAY_TYPE", "FREQUENCY"},
    {"~AS", "P_DTRXAS", "ABSENT_TYPE", "FREQUENCY"},
};

struct Detail {
  QString label;
  Money value;
};

// One pay run of an employee, with its P_HTRX sums and what the other tables hold for it.
// preparePayHistory keeps pointers to these objects, so the vectors that hold them must not grow
// once the pointers are taken.
struct HistoryRow {
  HistoryRow(QString period, QString cycle, data::Row sums)
      : period(std::move(period)), cycle(std::move(cycle)), sums(std::move(sums)) {}
  QString period, cycle;
  // The whole row of the summing query, read later by column alias; an alias renamed in the query
  // must be renamed in the add calls too.
  data::Row sums;
  std::vector<Detail> allowances;  // label unused: the code
  // Starts with one empty list per entry of kDetails, so details[t] exists even for a run without
  // detail rows.
  std::vector<std::vector<Detail>> details = std::vector<std::vector<Detail>>(std::size(kDetails));
  // Empty when YTDEMPL has no row for the run; the lines zzz201 to zzz204 are then left out.
  std::optional<std::array<Money, 3>> ytd;  // CPFOWWAGE, CPFAWWAGE, ACTUAL_AW_PAID
};

// What ALLOWNCE holds for a code. isFund and isTax travel as text and print as they stand under
// the CPF and TAX headings.
struct Allowance {
  QString desc, isFund, isTax;
};

// The lines of one employee while they are summed, by sort key.
struct Accumulated {
  QString label, isFund, isTax;
  // One sum per month column: index 0 is the month of fromPeriod, index 11 the last.
  std::array<Money, kColumns> values{};
};

// The separator character keeps the three parts from running into one another. The key built for a
// detail row must match the one built for its P_HTRX row, so both go through here.
QString historyKey(const QString& empNo, const QString& period, const QString& cycle) {
  return empNo + u'\x1f' + period + u'\x1f' + cycle;
}

}  // namespace

// The context's year comes first and the year before it second, so the list is not in time order.
// checkPayHistory accepts no period outside it.
QStringList payHistoryPeriods(const session::YearContext& context) {
  QStringList out;
  for (int year : {context.year, context.year - 1})
    for (int month = 1; month <= 12; ++month) out << periodOf(year, month);
  return out;
}

PayHistoryParameters defaultPayHistoryParameters(const session::YearContext& context) {
  PayHistoryParameters p;
  p.fromPeriod = context.firstPeriod();
  p.toPeriod = context.lastPeriod();
  return p;
}

// The tests run in order and the first to fail gives the message. The membership test comes first
// because the later ones rely on well-formed periods.
Status checkPayHistory(const session::YearContext& context, const PayHistoryParameters& p) {
  const QStringList periods = payHistoryPeriods(context);
  for (const QString& period : {p.fromPeriod, p.toPeriod})
    if (!periods.contains(period))
      return fail(QStringLiteral("%1 is not a period of %2 or %3.")
                      .arg(period, context.yearText(), QString::number(context.year - 1)));
  // Both ends count, hence the + 1: 202301 to 202312 is 12 and passes, 202301 to 202401 is 13 and
  // fails. A reversed range gives zero or less here and is caught by the last test.
  if (monthIndex(p.toPeriod) - monthIndex(p.fromPeriod) + 1 > kColumns)
    return fail(pay_history_messages::kTooLong);
  const QString from = p.fromEmployee.trimmed(), to = p.toEmployee.trimmed();
  // Employee numbers are compared as text, so 9 to 10 is refused because "10" sorts before "9". An
  // open end skips the test.
  if (!from.isEmpty() && !to.isEmpty() && to < from)
    return fail(pay_history_messages::kInvalidEmployeeRange);
  if (p.toPeriod < p.fromPeriod) return fail(pay_history_messages::kInvalidPeriodRange);
  return {};
}

// Twelve periods in a row whatever toPeriod is: a report from 202307 has columns up to 202406. The
// pay run queries stop at toPeriod and leave the columns after it untouched.
QStringList payHistoryColumns(const QString& fromPeriod) {
  QStringList out{fromPeriod};
  while (out.size() < kColumns) out << nextPeriod(out.back());
  return out;
}

// The locale is fixed to English so that the headings do not follow the machine's language; 202309
// gives Sep.
QStringList payHistoryHeadings(const QString& fromPeriod) {
  const QLocale english(QLocale::English);
  QStringList out;
  for (const QString& period : payHistoryColumns(fromPeriod))
    out << english.monthName(period.mid(4, 2).toInt()).left(3);
  return out;
}

QString payHistoryTitle(const PayHistoryParameters& p) {
  return QStringLiteral("PAY HISTORY BY EMPLOYEE FROM PERIOD ") + p.fromPeriod +
         QStringLiteral(" To ") + p.toPeriod;
}

// Works in two stages: the queries fill maps keyed by employee or pay run, then a loop over the
// employees merges them into lines. A failing query ends the work with its error. Cancelling is no
// error: the result then holds the employees finished so far, with cancelled set.
Result<PayHistory> preparePayHistory(const data::Database& db, const session::YearContext& context,
                                     const PayHistoryParameters& p, Progress* progress) {
  if (Status s = checkPayHistory(context, p); !s) return s.error();
  // Stands in when the caller gave no progress, so that the code below need not test the pointer.
  // It is declared before the reference that may bind to it.
  NullProgress none;
  Progress& told = progress ? *progress : none;
  told.show(0, pay_history_messages::kPreparing);

  const QStringList columns = payHistoryColumns(p.fromPeriod);
  PayHistory out;

  // The employees, with the texts of their header.
  data::Params params;
  const QString filter = employeeFilter(db, context, p, params);
  std::vector<PayHistoryEmployee> employees;
  // MAX makes the description subqueries yield one value even if CODE holds a code twice, and null
  // if it holds none. DESC is an SQL keyword, hence the quoting. arg works on the literal alone,
  // before the filter is joined on. Equal names fall back on EMP_NO, which keeps the order
  // repeatable.
  Status s = db.forEach(
      QStringLiteral("SELECT EMPLOYEE.EMP_NO, EMPLOYEE.EMP_NAME, EMPLOYEE.HIRED_DATE, "
                     "EMPLOYEE.DOB, EMPLOYEE.TERMINATION_DATE, EMPLOYEE.FUND_LEVY, "
                     "EMPLOYEE.DEPARTMENT_CODE, EMPLOYEE.OCCUPATION_CODE, "
                     "(SELECT MAX(CODE.%1) FROM CODE WHERE CODE.CATEGORY = 'DEP' AND CODE.CODE = "
                     "EMPLOYEE.DEPARTMENT_CODE) AS DEP_DESC, "
                     "(SELECT MAX(CODE.%1) FROM CODE WHERE CODE.CATEGORY = 'OCU' AND CODE.CODE = "
                     "EMPLOYEE.OCCUPATION_CODE) AS OCU_DESC")
              .arg(Dialect::quote("DESC")) +
          filter +
          (p.sortByName ? QStringLiteral(" ORDER BY EMPLOYEE.EMP_NAME, EMPLOYEE.EMP_NO")
                        : QStringLiteral(" ORDER BY EMPLOYEE.EMP_NO")),
      params, [&](const data::Row& r) {
        PayHistoryEmployee e;
        e.empNo = r.text(u"EMP_NO");
        e.name = r.text(u"EMP_NAME");
        e.hired = r.date(u"HIRED_DATE");
        e.born = r.date(u"DOB");
        e.ceased = r.date(u"TERMINATION_DATE");
        e.fundClass = r.text(u"FUND_LEVY");
        e.department = r.text(u"DEPARTMENT_CODE");
        e.departmentDesc = r.text(u"DEP_DESC");
        e.occupation = r.text(u"OCCUPATION_CODE");
        e.occupationDesc = r.text(u"OCU_DESC");
        employees.push_back(std::move(e));
        return true;
      });
  if (!s) return s.error();

  // The allowance and deduction codes of the year.
  QHash<QString, Allowance> allowances;
  // The codes of the context's year serve the whole span, including months of the year before.
  s = db.forEach(QStringLiteral("SELECT ALLOW_CODE, %1, IS_FUND, IS_TAX FROM ALLOWNCE WHERE %2 = "
                                ":YEAR")
                     .arg(Dialect::quote("DESC"), Dialect::quote("YEAR")),
                 {{QStringLiteral("YEAR"), context.yearText()}}, [&](const data::Row& r) {
                   allowances.insert(r.text(u"ALLOW_CODE"),
                                     {r.text(u"DESC"), r.text(u"IS_FUND"), r.text(u"IS_TAX")});
                   return true;
                 });
  if (!s) return s.error();

  // The pay runs of the span, with their pay items, by employee.
  std::map<QString, std::vector<HistoryRow>> history;
  // Filled after the query below has ended: emplace_back may move a vector's elements, which would
  // leave pointers taken earlier dangling.
  QHash<QString, HistoryRow*> byKey;
  // Gives one row per company, employee, period and cycle. The order matters, since a line keeps
  // the first label it gets, and so the label of the earliest run.
  s = readHistory(
      db, context, p,
      QStringLiteral("EMPCODE, PERIOD, CYCLE, SUM(BASIC) AS BASIC, SUM(TOTAL_NPL) AS TOTAL_NPL, "
                     "SUM(OTAMT) AS OTAMT, SUM(SHIFTAMT) AS SHIFTAMT, SUM(RESTAMT) AS RESTAMT, "
                     "SUM(GROSS_WAGE) AS GROSS_WAGE, SUM(CPF_WAGE) AS CPF_WAGE, "
                     "SUM(CPFEMPEE) AS CPFEMPEE, SUM(NETT_WAGE) AS NETT_WAGE, "
                     "SUM(CPFEMPER) AS CPFEMPER, SUM(TOTAL_CPF) AS TOTAL_CPF, "
                     "SUM(ANLV_BAL) AS ANLV_BAL, SUM(FWL) AS FWL, SUM(SDF) AS SDF, "
                     "SUM(SICKLV_CUR) AS SICKLV_CUR, SUM(ANLV_CUR) AS ANLV_CUR"),
      QStringLiteral("P_HTRX"), p.fromPeriod, p.toPeriod,
      QStringLiteral("GROUP BY COMPANY, EMPCODE, PERIOD, CYCLE ORDER BY EMPCODE, PERIOD, CYCLE, "
                     "COMPANY"),
      [&](const data::Row& r) {
        history[r.text(u"EMPCODE")].emplace_back(r.text(u"PERIOD"), r.text(u"CYCLE"), r);
        return true;
      });
  if (!s) return s.error();
  // Runs of two companies with the same employee, period and cycle share a key, and the last one
  // stays in the hash. Their detail rows thus hang on a single run and count once, while the sums
  // of both runs are added.
  for (auto& [empNo, rows] : history)
    for (HistoryRow& h : rows) byKey.insert(historyKey(empNo, h.period, h.cycle), &h);
  // Null when P_HTRX gave no run for the key. The callers below then drop the row, so a detail
  // without a pay run does not print.
  auto rowOf = [&](const data::Row& r) {
    return byKey.value(historyKey(r.text(u"EMPCODE"), r.text(u"PERIOD"), r.text(u"CYCLE")));
  };

  s = readHistory(db, context, p, QStringLiteral("EMPCODE, PERIOD, CYCLE, ALLW_DED_CODE, AMOUNT"),
                  QStringLiteral("P_DTRXAW"), p.fromPeriod, p.toPeriod,
                  QStringLiteral("ORDER BY EMPCODE, PERIOD, CYCLE, ALLW_DED_CODE"),
                  [&](const data::Row& r) {
                    if (HistoryRow* h = rowOf(r))
                      h->allowances.push_back({r.text(u"ALLW_DED_CODE"), r.money(u"AMOUNT")});
                    return true;
                  });
  if (!s) return s.error();
  for (size_t t = 0; t < std::size(kDetails); ++t) {
    const QString label = QString::fromLatin1(kDetails[t].label);
    const QString value = QString::fromLatin1(kDetails[t].value);
    // Rows of one pay run come in the order of their type, so that positions are repeatable.
    s = readHistory(
        db, context, p, QStringLiteral("EMPCODE, PERIOD, CYCLE, %1, %2").arg(label, value),
        QString::fromLatin1(kDetails[t].table), p.fromPeriod, p.toPeriod,
        QStringLiteral("ORDER BY EMPCODE, PERIOD, CYCLE, %1").arg(label), [&](const data::Row& r) {
          if (HistoryRow* h = rowOf(r)) h->details[t].push_back({r.text(label), r.money(value)});
          return true;
        });
    if (!s) return s.error();
  }
  // Summed by run because a second row for the same run would overwrite ytd instead of adding to
  // it.
  s = readHistory(
      db, context, p,
      QStringLiteral("EMPCODE, PERIOD, CYCLE, SUM(CPFOWWAGE) AS OW, SUM(CPFAWWAGE) "
                     "AS AW, SUM(ACTUAL_AW_PAID) AS ACTUAL"),
      QStringLiteral("YTDEMPL"), p.fromPeriod, p.toPeriod,
      QStringLiteral("GROUP BY EMPCODE, PERIOD, CYCLE"), [&](const data::Row& r) {
        if (HistoryRow* h = rowOf(r))
          h->ytd = std::array<Money, 3>{r.money(u"OW"), r.money(u"AW"), r.money(u"ACTUAL")};
        return true;
      });
  if (!s) return s.error();

  // Bonus runs of the income year and of the year of assessment, summed per period.
  struct Bonus {
    QString period;
    Money bonus, employee, employer;
  };
  std::map<QString, std::vector<Bonus>> bonuses;
  // The span read here is the context's and not that of p: from its first period to month 12 of
  // the assessment year. Months outside the twelve columns are dropped later by add.
  s = readHistory(db, context, p,
                  QStringLiteral("EMPCODE, PERIOD, SUM(BONUS) AS BONUS, SUM(EMPLOYEECPF) AS EE, "
                                 "SUM(EMPLOYERCPF) AS ER"),
                  QStringLiteral("EMPBONUS"), context.firstPeriod(),
                  context.assessmentYear() + QStringLiteral("12"),
                  QStringLiteral("GROUP BY EMPCODE, PERIOD"), [&](const data::Row& r) {
                    bonuses[r.text(u"EMPCODE")].push_back(
                        {r.text(u"PERIOD"), r.money(u"BONUS"), r.money(u"EE"), r.money(u"ER")});
                    return true;
                  });
  if (!s) return s.error();

  told.show(static_cast<int>(employees.size()), pay_history_messages::kPreparing);
  for (const PayHistoryEmployee& e : employees) {
    told.message(pay_history_messages::kProcessing + e.empNo);
    // Tested before the employee's lines are built, so a cancelled history holds no employee in
    // part.
    if (!told.step()) {
      out.cancelled = true;
      break;
    }
    // The map's order is the print order, by character code: space, digits, capitals, underscore,
    // small letters, then ~. So " 1" (basic salary) leads, codes in capitals follow, and z00
    // (gross wages) comes after them.
    std::map<QString, Accumulated> lines;
    // Adds a value to the line's column of the period; a line keeps its first label.
    auto add = [&](const QString& key, const QString& label, const QString& period, Money value,
                   const Allowance* allowance = nullptr) {
      // With columns from 202307, period 202309 is column 2. A zero returns before try_emplace, so
      // a line comes into being with its first nonzero amount and takes its label from there.
      const int column = static_cast<int>(columns.indexOf(period));
      if (column < 0 || value.isZero()) return;
      auto [it, fresh] = lines.try_emplace(key);
      if (fresh) {
        it->second.label = label;
        if (allowance) {
          it->second.isFund = allowance->isFund;
          it->second.isTax = allowance->isTax;
        }
      }
      // Adds rather than assigns, because several cycles or companies can fall in the same month.
      it->second.values[column] += value;
    };

    // An employee without pay runs gets an empty list here and may still receive bonus lines
    // below.
    for (const HistoryRow& h : history[e.empNo]) {
      const data::Row& r = h.sums;
      add(QStringLiteral(" 1"), QStringLiteral("Total Basic Salary"), h.period, r.money(u"BASIC"));
      add(QStringLiteral(" 2"), QStringLiteral("Total No Pay Leave"), h.period,
          r.money(u"TOTAL_NPL"));
      add(QStringLiteral(" 4"), QStringLiteral("Total OT"), h.period, r.money(u"OTAMT"));
      add(QStringLiteral(" 5"), QStringLiteral("Tot. Shift Prem."), h.period, r.money(u"SHIFTAMT"));
      add(QStringLiteral(" 6"), QStringLiteral("Total RestDay"), h.period, r.money(u"RESTAMT"));
      for (const Detail& a : h.allowances) {
        const QString& code = a.label;
        const auto found = allowances.constFind(code);
        const Allowance* allowance = found == allowances.constEnd() ? nullptr : &*found;
        // The code itself is the sort key, except for known codes with a minus: -ABS becomes _ABS,
        // which sorts after capitals and before z00, where the minus itself would come before the
        // digits. At most seven characters after the sign are kept. An unknown code still prints,
        // under a label that says so.
        QString key = code, label;
        if (!allowance) {
          label = code + QStringLiteral(" Code Not found");
        } else if (code.startsWith(u'-')) {
          // Deductions marked with a minus sort after the lettered codes.
          key = u'_' + code.mid(1, 7);
          label = allowance->desc;
        } else if (code.startsWith(QStringLiteral("@$"))) {
          // The sign is put before the description because the notes in the page footer explain
          // the lines by it.
          label = QStringLiteral("@$") + allowance->desc;
        } else if (code.startsWith(u'$')) {
          label = u'$' + allowance->desc;
        } else {
          label = allowance->desc;
        }
        add(key, label, h.period, a.value, allowance);
      }
      // A key sorts before longer keys that begin with it, so zzz, zzz1, zzz2, zzz201 and zzz21
      // print in that order. Net pay must keep the key zzz: the report draws its rule above the
      // row with that code.
      add(QStringLiteral("z00"), QStringLiteral("Gross Wages"), h.period, r.money(u"GROSS_WAGE"));
      add(QStringLiteral("z01"), QStringLiteral("CPF Wages"), h.period, r.money(u"CPF_WAGE"));
      add(QStringLiteral("z02"), QStringLiteral("Employee CPF"), h.period, r.money(u"CPFEMPEE"));
      add(QStringLiteral("zzz"), QStringLiteral("Net Pay"), h.period, r.money(u"NETT_WAGE"));
      add(QStringLiteral("zzz1"), QStringLiteral("Employer CPF"), h.period, r.money(u"CPFEMPER"));
      add(QStringLiteral("zzz2"), QStringLiteral("Total CPF"), h.period, r.money(u"TOTAL_CPF"));
      if (h.ytd) {
        add(QStringLiteral("zzz201"), QStringLiteral("CPF Ordinary Wages"), h.period, (*h.ytd)[0]);
        add(QStringLiteral("zzz202"), QStringLiteral("CPF Additional Wages"), h.period,
            (*h.ytd)[1]);
        add(QStringLiteral("zzz203"), QStringLiteral("Actual Additional Wages"), h.period,
            (*h.ytd)[2]);
        // The amount comes from the pay run's own sums, but the line still depends on a YTDEMPL
        // row being there.
        add(QStringLiteral("zzz204"), QStringLiteral("MediSave"), h.period, r.money(u"ANLV_BAL"));
      }
      add(QStringLiteral("zzz21"), QStringLiteral("FWL"), h.period, r.money(u"FWL"));
      add(QStringLiteral("zzz22"), QStringLiteral("SDF"), h.period, r.money(u"SDF"));
      add(QStringLiteral("zzz23"), QStringLiteral("Sick leave taken "), h.period,
          r.money(u"SICKLV_CUR"));
      add(QStringLiteral("zzz24"), QStringLiteral("Annual leave taken "), h.period,
          r.money(u"ANLV_CUR"));
      // Detail lines merge by their position within the pay run.
      for (size_t t = 0; t < std::size(kDetails); ++t)
        for (size_t n = 0; n < h.details[t].size(); ++n)
          add(QString::fromLatin1(kDetails[t].prefix) + QString::number(n + 1),
              h.details[t][n].label, h.period, h.details[t][n].value);
    }
    const QString year = context.yearText(), assessment = context.assessmentYear();
    for (const Bonus& b : bonuses[e.empNo]) {
      // The two years get different keys so that they cannot merge: zzz25 to zzz27 follow the
      // leave lines, while zzzz25 to zzzz27 sort after the zzz3 and zzz4 details.
      const bool current = b.period.startsWith(year);
      const QString mark = current ? QStringLiteral("zzz") : QStringLiteral("zzzz");
      const QString of = current ? year : assessment;
      add(mark + QStringLiteral("25"), QStringLiteral("BONUSP ") + of, b.period, b.bonus);
      add(mark + QStringLiteral("26"), QStringLiteral("BONUSP CPF EMPLOYEE ") + of, b.period,
          b.employee);
      add(mark + QStringLiteral("27"), QStringLiteral("BONUSP CPF EMPLOYER ") + of, b.period,
          b.employer);
    }

    // Portrait halves print apart: a half whose six values are all 0 is left out.
    const bool portrait = p.format == PayHistoryFormat::Portrait;
    const int halves = portrait ? 2 : 1, width = portrait ? kHalf : kColumns;
    bool any = false;
    // Halves are the outer loop, so the employee's lines with id 1 come before those with id 2.
    // The half group of the portrait report needs them unmixed.
    for (int half = 0; half < halves; ++half)
      for (const auto& [key, acc] : lines) {
        PayHistoryLine line;
        line.empNo = e.empNo;
        line.id = QString::number(half + 1);
        line.code = key;
        line.label = acc.label;
        line.isFund = acc.isFund;
        line.isTax = acc.isTax;
        bool nonZero = false;
        for (int c = 0; c < width; ++c) {
          // For the second half in portrait, c = 2 reads 1 * 6 + 2 = 8, the ninth month.
          const Money v = acc.values[half * width + c];
          line.values.push_back(v);
          // Covers the months of this line, so in portrait the two halves have totals of their
          // own.
          line.total += v;
          nonZero = nonZero || !v.isZero();
        }
        // Judged by the values and not by the total: a line of 100 and -100 totals 0 and still
        // prints.
        if (!nonZero) continue;
        out.lines.push_back(std::move(line));
        any = true;
      }
    // An employee without a printed line is left out here, although the query returned him.
    if (any) out.employees.push_back(e);
  }
  told.close();
  return out;
}

namespace {

const QString kAmountFormat = QStringLiteral("#,##0.00");
const QString kDateFormat = QStringLiteral("DD/MM/YYYY");

// Pads to two digits: 1 gives YTD01 and 12 gives YTD12. rowColumns and the report's fields both
// build their names with these two functions, which keeps them matching.
QString ytd(int i) { return QStringLiteral("YTD%1").arg(i, 2, 10, QChar(u'0')); }
QString heading(int i) { return QStringLiteral("DESC%1").arg(i, 2, 10, QChar(u'0')); }

// Where the columns of a format stand, in mm from the left margin.
struct Columns {
  double width;  // printable
  // columnsOf fills these by position and they are all doubles, so reordering them would shift the
  // print without a compile error.
  double cpf, tax, firstValue, step, valueWidth, total, totalWidth;
  double points;
};

Columns columnsOf(PayHistoryFormat format) {
  // The last month must end before the total, and the total at the width: 65 + 5 * 18 + 17 = 172
  // against 174, and 174 + 21 = 195.
  if (format == PayHistoryFormat::Portrait) return {195, 47, 55, 65, 18, 17, 174, 21, 8};
  // With twelve months 57 + 11 * 17 + 16.5 = 260.5 against 261, and 261 + 20 = 281, which is what
  // margins of 8 mm leave of A4's 297 mm.
  return {281, 41, 48, 57, 17, 16.5, 261, 20, 7};
}

// The columns of a line's row, in this order (RowColumn), then YTD01, DESC01, YTD02, ...
enum RowColumn {
  // payHistoryRows writes by these numbers while the report reads by name, so this order and that
  // of rowColumns must change together. A new fixed column goes before kFirstMonth, which then
  // moves the months along.
  kEmpNo,
  kEmpName,
  kHired,
  kDepartment,
  kOccupation,
  kBorn,
  kFundLevy,
  kCeased,
  kId,
  kCode,
  kDescription,
  kIsFund,
  kIsTax,
  kTotal,
  kFirstMonth
};
// Values and headings alternate from kFirstMonth (14), with i counted from 1: month 1 takes 14 and
// 15, month 12 takes 36 and 37.
int ytdColumn(int i) { return kFirstMonth + 2 * (i - 1); }
int headingColumn(int i) { return kFirstMonth + 2 * (i - 1) + 1; }

QStringList rowColumns() {
  QStringList out{QStringLiteral("EMP_NO"),     QStringLiteral("EMP_NAME"),
                  QStringLiteral("HIRED_DATE"), QStringLiteral("DEPARTMENT"),
                  QStringLiteral("OCCUPATION"), QStringLiteral("DOB"),
                  QStringLiteral("FUND_LEVY"),  QStringLiteral("TERMINATION_DATE"),
                  QStringLiteral("ID"),         QStringLiteral("ALW_CODE"),
                  QStringLiteral("ALW_DESC"),   QStringLiteral("IS_FUND"),
                  QStringLiteral("IS_TAX"),     QStringLiteral("TOTAL")};
  for (int i = 1; i <= kColumns; ++i) out << ytd(i) << heading(i);
  return out;
}

QString withDescription(const QString& code, const QString& desc) {
  return desc.isEmpty() ? code : code + QStringLiteral("  ") + desc;
}

Item small(Item item, double points, bool bold = false) {
  return sized(std::move(item), points, bold);
}

}  // namespace

// Needs no database: the texts of the page header come from the context and the parameters, while
// figures, employee details and month names are fields filled from the rows at layout.
Report payHistoryReport(const session::YearContext& context, const PayHistoryParameters& p) {
  const bool portrait = p.format == PayHistoryFormat::Portrait;
  const Columns c = columnsOf(p.format);
  const int shown = portrait ? kHalf : kColumns;
  const double line = portrait ? 4.5 : 4;
  Report r;
  r.name = payHistoryTitle(p);
  if (portrait) {
    r.page.paper = QPageSize::Letter;
  } else {
    r.page.orientation = QPageLayout::Landscape;
    r.page.margins = QMarginsF(8, 8, 8, 8);
  }

  // The page header: the company, the title, the selection and the user.
  QString query = QStringLiteral("Query : ") + context.selectionName;
  if (!context.selectionDescription.isEmpty())
    query += QStringLiteral(" ( ") + context.selectionDescription + QStringLiteral(" ) ");
  query += QStringLiteral(" plus (") + QStringLiteral("Emp :") + p.fromEmployee.trimmed() +
           QStringLiteral(" To Emp :") + p.toEmployee.trimmed() + QStringLiteral(" )");
  // This only words the header; the selection itself is made through hideWageCondition in
  // employeeFilter.
  const QString hideWage = context.rights.hideWage.trimmed().toUpper();
  if (hideWage == QLatin1String("T") || hideWage == QLatin1String("Q"))
    query += QStringLiteral(" (Exclude Hide Wage Employee)");
  r.pageHeader.height = 25;
  r.pageHeader.items = {
      small(
          labelItem(QStringLiteral("company"), QRectF(0, 0, c.width - 50, 6), context.companyName),
          12, true),
      small(labelItem(QStringLiteral("title"), QRectF(0, 6.5, c.width - 50, 5), r.name), 10, true),
      small(labelItem(QStringLiteral("query"), QRectF(0, 12, c.width, 4.5), query), 8),
      small(labelItem(QStringLiteral("user"), QRectF(0, 16.5, 80, 4.5),
                      QStringLiteral("Userid : ") + context.user),
            8),
      rightAligned(small(systemItem(QStringLiteral("page"), QRectF(c.width - 50, 0, 50, 4.5),
                                    SystemValue::PageNumber),
                         8)),
      rightAligned(
          small(systemItem(QStringLiteral("printed"), QRectF(c.width - 50, 4.5, 50, 4.5),
                           SystemValue::PrintDateTime, QStringLiteral("DD/MM/YYYY hh:nn:ss")),
                8)),
      lineItem(QStringLiteral("headerRule"), QRectF(0, 23, c.width, 0)),
  };
  // Index 4 is the page number item of the list above. An item inserted before it would put this
  // text on the wrong one.
  r.pageHeader.items[4].text = QStringLiteral("Page ");

  // The employee: a new page for each.
  Group employee;
  employee.name = QStringLiteral("employee");
  employee.keyField = QStringLiteral("EMP_NO");
  employee.newPage = true;
  employee.repeatHeader = true;
  const double pts = 8;
  const double mid = c.width / 2;
  // Holds three lines of text: 3 * 4.5 = 13.5 in portrait, 3 * 4 = 12 in landscape. It stays the
  // same when hideEmployeeHeader leaves the middle line empty.
  employee.header.height = 15;
  employee.header.items = {
      small(labelItem(QStringLiteral("empCodeTitle"), QRectF(0, 0, 28, line),
                      QStringLiteral("Employee's code : ")),
            pts, true),
      small(fieldItem(QStringLiteral("empNo"), QRectF(28, 0, 22, line), QStringLiteral("EMP_NO")),
            pts, true),
      small(labelItem(QStringLiteral("hiredTitle"), QRectF(mid + 20, 0, 20, line),
                      QStringLiteral("Hired Date : ")),
            pts),
      small(fieldItem(QStringLiteral("hired"), QRectF(mid + 40, 0, 30, line),
                      QStringLiteral("HIRED_DATE"), kDateFormat),
            pts),
      small(labelItem(QStringLiteral("dobTitle"), QRectF(0, 2 * line, 10, line),
                      QStringLiteral("DOB: ")),
            pts),
      small(fieldItem(QStringLiteral("dob"), QRectF(10, 2 * line, 25, line), QStringLiteral("DOB"),
                      kDateFormat),
            pts),
      small(labelItem(QStringLiteral("fundTitle"), QRectF(40, 2 * line, 20, line),
                      QStringLiteral("Fund Class: ")),
            pts),
      small(fieldItem(QStringLiteral("fund"), QRectF(60, 2 * line, 25, line),
                      QStringLiteral("FUND_LEVY")),
            pts),
      small(labelItem(QStringLiteral("ceasedTitle"), QRectF(mid + 20, 2 * line, 30, line),
                      QStringLiteral("Date of Cessation :")),
            pts),
      small(fieldItem(QStringLiteral("ceased"), QRectF(mid + 50, 2 * line, 30, line),
                      QStringLiteral("TERMINATION_DATE"), kDateFormat),
            pts),
  };
  // Name, department and occupation are what the option drops; the number and the dates stay. The
  // name box runs from 52 to mid + 18, just short of the hired title at mid + 20.
  if (!p.hideEmployeeHeader) {
    employee.header.items.push_back(
        small(fieldItem(QStringLiteral("empName"), QRectF(52, 0, mid - 34, line),
                        QStringLiteral("EMP_NAME")),
              pts, true));
    employee.header.items.push_back(
        small(labelItem(QStringLiteral("departmentTitle"), QRectF(0, line, 20, line),
                        QStringLiteral("Department : ")),
              pts));
    employee.header.items.push_back(
        small(fieldItem(QStringLiteral("department"), QRectF(20, line, mid, line),
                        QStringLiteral("DEPARTMENT")),
              pts));
    employee.header.items.push_back(
        small(labelItem(QStringLiteral("occupationTitle"), QRectF(mid + 20, line, 20, line),
                        QStringLiteral("Occupation : ")),
              pts));
    employee.header.items.push_back(
        small(fieldItem(QStringLiteral("occupation"), QRectF(mid + 40, line, mid - 40, line),
                        QStringLiteral("OCCUPATION")),
              pts));
  }

  // The headings of the columns: under the employee in landscape, over each half in portrait.
  Band headings;
  headings.height = line + 2;
  headings.items = {
      small(labelItem(QStringLiteral("cpfTitle"), QRectF(c.cpf, 0, c.tax - c.cpf, line),
                      QStringLiteral("CPF")),
            c.points, true),
      small(labelItem(QStringLiteral("taxTitle"), QRectF(c.tax, 0, c.firstValue - c.tax, line),
                      QStringLiteral("TAX")),
            c.points, true),
      rightAligned(
          small(labelItem(QStringLiteral("totalTitle"), QRectF(c.total, 0, c.totalWidth, line),
                          QStringLiteral("YTD TOTAL")),
                c.points, true)),
      lineItem(QStringLiteral("headingRule"), QRectF(0, line + 1, c.width, 0)),
  };
  // The month names are fields and not labels because the row carries those of its own half. From
  // January, the same band reads Jan to Jun over the first half and Jul to Dec over the second.
  for (int i = 0; i < shown; ++i)
    headings.items.push_back(rightAligned(
        small(fieldItem(QStringLiteral("month"),
                        QRectF(c.firstValue + i * c.step, 0, c.valueWidth, line), heading(i + 1)),
              c.points, true)));

  if (portrait) {
    r.groups.push_back(std::move(employee));
    Group half;
    half.name = QStringLiteral("half");
    // The half alone is not enough: an employee with lines in half 1 only, followed by another's
    // half 1, would give two equal keys in a row.
    half.key = [](const data::Row& row) { return row.text(u"EMP_NO") + u'\x1f' + row.text(u"ID"); };
    half.newPage = p.newPageForSecondHalf;
    half.repeatHeader = true;
    half.header = std::move(headings);
    r.groups.push_back(std::move(half));
  } else {
    // The headings are moved down by the header's old height and the header grows to take them: 15
    // + 6 = 21 in landscape. The old height must be read before it is changed.
    const double top = employee.header.height;
    for (Item item : headings.items) {
      item.box.translate(0, top);
      employee.header.items.push_back(std::move(item));
    }
    employee.header.height = top + headings.height;
    r.groups.push_back(std::move(employee));
  }

  // One line per pay item; a rule above the net pay.
  r.detail.height = line;
  Item rule = lineItem(QStringLiteral("netPayRule"), QRectF(0, 0, c.width, 0));
  // zzz is the sort key preparePayHistory gives to net pay. The rule lies on the top edge of its
  // line, and without a row it stays hidden.
  rule.onPrint = [](const PrintContext& context, ItemState& state) {
    state.visible = context.row() && context.row()->text(u"ALW_CODE") == QLatin1String("zzz");
  };
  r.detail.items = {
      rule,
      small(fieldItem(QStringLiteral("label"), QRectF(0, 0, c.cpf - 1, line),
                      QStringLiteral("ALW_DESC")),
            c.points),
      small(fieldItem(QStringLiteral("cpf"), QRectF(c.cpf, 0, c.tax - c.cpf, line),
                      QStringLiteral("IS_FUND")),
            c.points),
      small(fieldItem(QStringLiteral("tax"), QRectF(c.tax, 0, c.firstValue - c.tax, line),
                      QStringLiteral("IS_TAX")),
            c.points),
      rightAligned(small(fieldItem(QStringLiteral("total"), QRectF(c.total, 0, c.totalWidth, line),
                                   QStringLiteral("TOTAL"), kAmountFormat),
                         c.points)),
  };
  // Uses the same positions as the headings so that figures stand under their months. The names
  // count within the line: in the second half YTD01 is the seventh month.
  for (int i = 0; i < shown; ++i)
    r.detail.items.push_back(rightAligned(small(
        fieldItem(QStringLiteral("value"), QRectF(c.firstValue + i * c.step, 0, c.valueWidth, line),
                  ytd(i + 1), kAmountFormat),
        c.points)));

  r.pageFooter.height = 9;
  r.pageFooter.items = {
      small(labelItem(QStringLiteral("note"), QRectF(0, 0.5, c.width, 4),
                      QStringLiteral(" Note : [$] & [NPL] & [ABS] - Deduction/Allowance that "
                                     "affects the gross wage       [@$] signs allowance does not "
                                     "affects gross wage ")),
            6.5),
      small(labelItem(QStringLiteral("grossNote"), QRectF(0, 4.5, c.width, 4),
                      QStringLiteral(" Gross Wage = (Basic - Total NPL$ - $Deduction - ABS - NPL) "
                                     "+ Allowance")),
            6.5),
  };
  return r;
}

// Makes one row per line and repeats the employee's details on it, so that the group header can
// take its fields from the row.
RowsSource payHistoryRows(const PayHistory& history, const PayHistoryParameters& p) {
  const QStringList headings = payHistoryHeadings(p.fromPeriod);
  // One shape for every document: the layout finds its columns once a run.
  static const auto shape = std::make_shared<const data::RowShape>(rowColumns());
  const auto width = static_cast<size_t>(shape->names().size());
  QHash<QString, const PayHistoryEmployee*> employees;
  for (const PayHistoryEmployee& e : history.employees) employees.insert(e.empNo, &e);
  // An invalid date becomes a null value, so an employee who has not left carries no cessation
  // date.
  auto date = [](const QDate& d) { return d.isValid() ? QVariant(d) : QVariant(); };
  data::Rows rows;
  // Lines come by employee in the order of the employees.
  for (const PayHistoryEmployee& e : history.employees)
    for (const PayHistoryLine& l : history.lines) {
      if (l.empNo != e.empNo) continue;
      // Starts out as nulls; a portrait line sets six month pairs and leaves those from YTD07 on
      // null.
      std::vector<QVariant> v(width);
      auto set = [&](int column, const QVariant& value) { v[static_cast<size_t>(column)] = value; };
      set(kEmpNo, e.empNo);
      set(kEmpName, e.name);
      set(kHired, date(e.hired));
      set(kDepartment, withDescription(e.department, e.departmentDesc));
      set(kOccupation, withDescription(e.occupation, e.occupationDesc));
      set(kBorn, date(e.born));
      set(kFundLevy, e.fundClass);
      set(kCeased, date(e.ceased));
      set(kId, l.id);
      set(kCode, l.code);
      set(kDescription, l.label);
      set(kIsFund, l.isFund);
      set(kIsTax, l.isTax);
      set(kTotal, l.total.toDouble());
      // A second half starts again at index 0, so its headings need the offset: i = 2 takes
      // headings[8], Sep for a report from January, while the value goes to YTD03.
      const int offset = l.id == QLatin1String("2") ? kHalf : 0;
      for (size_t i = 0; i < l.values.size(); ++i) {
        set(ytdColumn(static_cast<int>(i) + 1), l.values[i].toDouble());
        set(headingColumn(static_cast<int>(i) + 1), headings.value(offset + static_cast<int>(i)));
      }
      rows.emplace_back(shape, std::move(v));
    }
  return RowsSource(std::move(rows));
}

// The rows are built at once, so the run needs neither the history nor the database afterwards. p
// must be the parameters the history was prepared with, since the format decides how many months a
// line holds.
ReportRun payHistoryRun(const session::YearContext& context, const PayHistoryParameters& p,
                        const PayHistory& history) {
  LayoutOptions options;
  // Only the date is the context's; the time stays the moment the options were made.
  options.printDate = context.printDate;
  return ReportRun{payHistoryReport(context, p),
                   std::make_shared<RowsSource>(payHistoryRows(history, p)), options};
}

namespace {

// Puts off the queries until the rows are asked for and runs them again at each reading, so a
// second layout of the same run shows the data as it is then.
class PayHistorySource : public DataSource {
 public:
  PayHistorySource(const data::Database& db, session::YearContext context, PayHistoryParameters p)
      : m_db(db), m_context(std::move(context)), m_p(std::move(p)) {}

  Status forEach(const std::function<bool(const data::Row&)>& onRow) const override {
    auto history = preparePayHistory(m_db, m_context, m_p);
    if (!history) return history.error();
    return payHistoryRows(*history, m_p).forEach(onRow);
  }

 private:
  // Held by reference, so the database must outlive the runs made with it; the context and the
  // parameters are copies.
  const data::Database& m_db;
  session::YearContext m_context;
  PayHistoryParameters m_p;
};

}  // namespace

// Does no reading itself. Parameters that checkPayHistory refuses therefore come back as an error
// of the layout and not of this call.
ReportRun payHistoryRun(const data::Database& db, const session::YearContext& context,
                        const PayHistoryParameters& p) {
  LayoutOptions options;
  options.printDate = context.printDate;
  return ReportRun{payHistoryReport(context, p), std::make_shared<PayHistorySource>(db, context, p),
                   options};
}

Result<QByteArray> payHistoryPdf(const data::Database& db, const session::YearContext& context,
                                 const PayHistoryParameters& p, const QString& empNo) {
  PayHistoryParameters one = p;
  // Both bounds take the one number, which narrows the queries to that employee. empNo must not be
  // blank, because a blank bound means an open range.
  one.fromEmployee = one.toEmployee = empNo.trimmed();
  auto history = preparePayHistory(db, context, one);
  if (!history) return history.error();
  // Having nothing to print is not an error: the caller gets empty bytes and has to tell them from
  // a PDF.
  if (history->lines.empty()) return QByteArray();
  auto document = payHistoryRun(context, one, *history).layout();
  if (!document) return document.error();
  return pdfBytes(*document);
}

}  // namespace ye::reports
