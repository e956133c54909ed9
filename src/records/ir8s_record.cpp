/*
 * Reads, checks, generates and stores an employee's monthly IR8S amounts and CPF refund rows for
 * one year. Rows come in through monthFrom and refundFrom, which keep blank apart from zero, and
 * go back through storedAmount and storedDate. The functions that write first ask for the change
 * right; the generating and saving ones then do their work in one transaction that counts once
 * commit succeeds. A month carries both its period and the key it was stored under, which is how a
 * save tells a corrected period from an unchanged one. The refund checks serve both saving, where
 * they inform without blocking, and the check over the stored rows of the year.
 */
#include "records/ir8s_record.h"

#include "data/table_io.h"

#include <QRegularExpression>
#include <QSet>

#include <map>

namespace ye::records {

namespace m = ir8s_messages;

// The order must stay that of Ir8sAmount, because one index picks both the column name and the
// amount. generateIr8s also relies on the first six being the payroll amounts, in this order.
const std::array<const char*, kIr8sAmounts> kIr8sColumns = {"CPFOWWAGE", "OWCPFEMPER", "OWCPFEMPEE",
                                                            "CPFAWWAGE", "AWCPFEMPER", "AWCPFEMPEE",
                                                            "APPROW",    "APPRAW"};

namespace {

// Every part of the pattern is optional, so it also matches an empty text, "-" and ".". That suits
// a text still being typed; parseGridAmount has to ask for a digit separately.
const QRegularExpression& amountPattern() {
  static const QRegularExpression re(QStringLiteral("^-?(\\d{0,12})(\\.\\d{0,2})?$"));
  return re;
}

// A NULL column gives no value rather than zero, so an amount left blank is still blank when the
// row is saved again.
std::optional<Money> amountOf(const data::Row& r, QStringView column) {
  if (r.isNull(column)) return std::nullopt;
  return r.money(column);
}

// Blank goes out as an empty QVariant, not as a zero amount, the counterpart of what amountOf does
// on reading.
QVariant storedAmount(const std::optional<Money>& m) {
  return m ? QVariant(data::stored(*m)) : QVariant();
}

QVariant storedDate(const QDate& d) { return d.isValid() ? QVariant(d) : QVariant(); }

// The refund checks treat a blank amount and an entered 0.00 alike.
bool isZero(const std::optional<Money>& m) { return !m || m->isZero(); }

// The twelve months of the year, "YYYY01" .. "YYYY12".
QString monthOf(const session::YearContext& context, int month) {
  // The month is padded to two digits: month 3 of 2014 gives "201403". Without the padding,
  // periods would neither match the stored ones nor sort in calendar order as text.
  return context.yearText() + QStringLiteral("%1").arg(month, 2, 10, QLatin1Char('0'));
}

// Hands the employees linked to the user through EMPSERV one by one to `keep`, so that a caller
// can filter them without building a second list.
Status userEmployees(const data::Database& db, const session::YearContext& context,
                     EmployeeOrder order, const std::function<void(RecordEmployee&&)>& keep) {
  data::Params params{{QStringLiteral("USERID"), context.user}};
  // The number follows the name so that two employees of one name keep one order.
  const QString orderBy = order == EmployeeOrder::EmpName
                              ? QStringLiteral("EMPLOYEE.EMP_NAME, EMPLOYEE.EMP_NO")
                              : QStringLiteral("EMPLOYEE.EMP_NO");
  // The condition's text continues the WHERE clause and so has to come before ORDER BY. It is
  // built together with `params`, so the query must run with that same object.
  const QString sql =
      QStringLiteral(
          "SELECT EMPLOYEE.EMP_NO, EMPLOYEE.EMP_NAME, EMPLOYEE.PAY_GROUP, "
          "EMPLOYEE.DEPARTMENT_CODE, EMPLOYEE.HIRED_DATE, EMPLOYEE.LAST_PAYMENT_DATE, "
          "EMPLOYEE.TERMINATION_DATE FROM EMPLOYEE, EMPSERV WHERE EMPLOYEE.EMP_NO = "
          "EMPSERV.EMP_NO AND EMPSERV.USERID = :USERID") +
      context.employeeCondition().appendTo(db.dialect(), params) + QStringLiteral(" ORDER BY ") +
      orderBy;
  return db.forEach(sql, params, [&](const data::Row& r) {
    keep({r.text(u"EMP_NO"), r.text(u"EMP_NAME"), r.text(u"PAY_GROUP"), r.text(u"DEPARTMENT_CODE"),
          r.date(u"HIRED_DATE"), r.date(u"LAST_PAYMENT_DATE"), r.date(u"TERMINATION_DATE")});
    return true;
  });
}

// A missing date excludes nobody, and both limits are inclusive. With a group year from 1 January
// to 31 December 2014, someone terminated on 31 December 2013 is out, while someone terminated on
// 1 January 2014 or hired on 31 December 2014 is in.
bool inIr8sYear(const RecordEmployee& e, const session::PayGroupCalendar& calendar) {
  const QDate start = calendar.start(e.payGroup), end = calendar.end(e.payGroup);
  if (e.lastPayment.isValid() && e.lastPayment < start) return false;
  if (e.terminated.isValid() && e.terminated < start) return false;
  if (e.hired.isValid() && e.hired > end) return false;
  return true;
}

// Goes through the same list as ir8sEmployees, so the two cannot disagree on who belongs to the
// year. A failed load is returned as an error, not as "not listed".
Result<bool> isListed(const data::Database& db, const session::YearContext& context,
                      const QString& empNo) {
  auto listed = ir8sEmployees(db, context, EmployeeOrder::EmpNo);
  if (!listed) return listed.error();
  for (const RecordEmployee& e : *listed)
    if (e.empNo == empNo) return true;
  return false;
}

Ir8sMonth monthFrom(const data::Row& r) {
  Ir8sMonth month;
  // Both start out equal; saveIr8sMonth takes a later difference between them as a change of the
  // row's key.
  month.period = month.storedPeriod = r.text(u"PERIOD");
  for (int i = 0; i < kIr8sAmounts; ++i)
    month.amounts[i] = amountOf(r, QString::fromLatin1(kIr8sColumns[i]));
  return month;
}

// Reads by column name, so a query feeding it must select everything in kRefundColumns; further
// columns such as EMPCODE do no harm.
RefundRow refundFrom(const data::Row& r) {
  RefundRow row;
  row.recNo = r.integer(u"RECNO");
  row.addWages = amountOf(r, u"ADD_WAGES");
  row.addFrom = r.date(u"ADD_FROM_DATE");
  row.addTo = r.date(u"ADD_TO_DATE");
  row.addPaid = r.date(u"ADD_PAY_DATE");
  row.eeInterest = amountOf(r, u"EE_INT");
  row.eeRefund = amountOf(r, u"EE_REFUND");
  row.erInterest = amountOf(r, u"ER_INT");
  row.erRefund = amountOf(r, u"ER_REFUND");
  row.refundEe = r.date(u"REFUND_EE_DATE");
  row.refundEr = r.date(u"REFUND_ER_DATE");
  return row;
}

// RECNO, EMPCODE and YEAR1 are left out on purpose of the update: changing a row must not move it
// to another employee or year. saveRefundRow adds the last two when it inserts.
QVariantMap refundValues(const RefundRow& row) {
  return {{QStringLiteral("ADD_WAGES"), storedAmount(row.addWages)},
          {QStringLiteral("ADD_FROM_DATE"), storedDate(row.addFrom)},
          {QStringLiteral("ADD_TO_DATE"), storedDate(row.addTo)},
          {QStringLiteral("ADD_PAY_DATE"), storedDate(row.addPaid)},
          {QStringLiteral("EE_INT"), storedAmount(row.eeInterest)},
          {QStringLiteral("EE_REFUND"), storedAmount(row.eeRefund)},
          {QStringLiteral("ER_INT"), storedAmount(row.erInterest)},
          {QStringLiteral("ER_REFUND"), storedAmount(row.erRefund)},
          {QStringLiteral("REFUND_EE_DATE"), storedDate(row.refundEe)},
          {QStringLiteral("REFUND_ER_DATE"), storedDate(row.refundEr)}};
}

// Shared by refundRows and checkStoredIr8s, which both pass their rows to refundFrom. A field
// added there needs its column here as well.
const QString kRefundColumns = QStringLiteral(
    "RECNO, ADD_WAGES, ADD_FROM_DATE, ADD_TO_DATE, ADD_PAY_DATE, EE_INT, EE_REFUND, ER_INT, "
    "ER_REFUND, REFUND_EE_DATE, REFUND_ER_DATE");

QString ir8sColumnList() {
  QStringList cols{QStringLiteral("PERIOD")};
  for (const char* c : kIr8sColumns) cols << QString::fromLatin1(c);
  return cols.join(QStringLiteral(", "));
}

// The totals of one month of the payroll.
struct MonthTotals {
  // The Er sums are taken from the EMPER columns and the Ee sums from the EMPEE columns, ow and aw
  // keeping the two kinds of wages apart.
  Money owWage, awWage, owEr, owEe, awEr, awEe;
};

}  // namespace

// Blank text is a success holding no amount, so callers must tell it apart from both an error and
// zero. The text is checked against the pattern first and then brought into a plain form for
// Money::parse.
Result<std::optional<Money>> parseGridAmount(const QString& text) {
  const QString t = text.trimmed();
  if (t.isEmpty()) return std::optional<Money>();
  const auto match = amountPattern().match(t);
  // Catches "-", "." and "-.", which the pattern lets through because all its parts are optional.
  const bool hasDigits = t.contains(QRegularExpression(QStringLiteral("\\d")));
  if (!match.hasMatch() || !hasDigits)
    return fail(QStringLiteral("%1 is not an amount (digits with at most two decimals).").arg(t));
  QString normal = t;
  // The next steps give the number a digit on each side of its point, or no point at all: "12."
  // becomes "12", ".5" becomes "0.5" and "-.5" becomes "-0.5". The digit check above has already
  // ruled out a lone ".", which would be empty after the chop.
  if (normal.endsWith(QLatin1Char('.'))) normal.chop(1);
  if (normal.startsWith(QLatin1Char('.'))) normal.prepend(QLatin1Char('0'));
  if (normal.startsWith(QLatin1String("-."))) normal.insert(1, QLatin1Char('0'));
  const std::optional<Money> m = Money::parse(normal.toStdString());
  if (!m) return fail(QStringLiteral("%1 is not an amount.").arg(t));
  return std::optional<Money>(*m);
}

// Blank text counts as a possible start. "12.345", "1,000" and a thirteenth whole digit are
// refused, since nothing typed after them could make them match.
bool isGridAmountPrefix(const QString& text) {
  return amountPattern().match(text.trimmed()).hasMatch();
}

// No date is looked at here: people hired, last paid or terminated outside the year stay in,
// unlike in ir8sEmployees.
Result<std::vector<RecordEmployee>> recordEmployees(const data::Database& db,
                                                    const session::YearContext& context,
                                                    EmployeeOrder order) {
  std::vector<RecordEmployee> out;
  Status s =
      userEmployees(db, context, order, [&](RecordEmployee&& e) { out.push_back(std::move(e)); });
  if (!s) return s.error();
  return out;
}

Result<std::vector<RecordEmployee>> ir8sEmployees(const data::Database& db,
                                                  const session::YearContext& context,
                                                  EmployeeOrder order) {
  // Loaded before the employees are read, since each of them is judged against it as the rows
  // arrive.
  auto calendar = session::PayGroupCalendar::load(db, context);
  if (!calendar) return calendar.error();
  std::vector<RecordEmployee> out;
  Status s = userEmployees(db, context, order, [&](RecordEmployee&& e) {
    if (inIr8sYear(e, *calendar)) out.push_back(std::move(e));
  });
  if (!s) return s.error();
  return out;
}

// The range is compared on PERIOD itself, so a month without a row is simply absent from the
// result; callers must not take an index for a month number.
Result<std::vector<Ir8sMonth>> ir8sMonths(const data::Database& db,
                                          const session::YearContext& context,
                                          const QString& empNo) {
  std::vector<Ir8sMonth> out;
  Status s = db.forEach(QStringLiteral("SELECT ") + ir8sColumnList() +
                            QStringLiteral(" FROM IR8S WHERE EMPCODE = :EMP AND PERIOD >= :FIRST "
                                           "AND PERIOD <= :LAST ORDER BY EMPCODE, PERIOD"),
                        {{QStringLiteral("EMP"), empNo},
                         {QStringLiteral("FIRST"), context.firstPeriod()},
                         {QStringLiteral("LAST"), context.lastPeriod()}},
                        [&](const data::Row& r) {
                          out.push_back(monthFrom(r));
                          return true;
                        });
  if (!s) return s.error();
  return out;
}

// RECNO decides the order, and rows that are still entirely blank are returned too.
Result<std::vector<RefundRow>> refundRows(const data::Database& db,
                                          const session::YearContext& context,
                                          const QString& empNo) {
  std::vector<RefundRow> out;
  Status s =
      db.forEach(QStringLiteral("SELECT ") + kRefundColumns +
                     QStringLiteral(" FROM IRREFUND WHERE EMPCODE = :EMP AND YEAR1 = :YEAR "
                                    "ORDER BY EMPCODE, YEAR1, RECNO"),
                 {{QStringLiteral("EMP"), empNo}, {QStringLiteral("YEAR"), context.yearText()}},
                 [&](const data::Row& r) {
                   out.push_back(refundFrom(r));
                   return true;
                 });
  if (!s) return s.error();
  return out;
}

// Looks at the first four characters and nothing else: for 2014, "201413" passes here and is
// refused by checkPeriod when the month is saved.
Status checkTypedPeriod(const session::YearContext& context, const QString& period) {
  if (period.left(4) != context.yearText()) return fail(m::kInvalidTypedPeriod);
  return {};
}

Status checkPeriod(const session::YearContext& context, const QString& period) {
  // Compared as text alone, "20140A" would lie between the first and the last month: a period
  // must be one of the twelve.
  for (int month = 1; month <= 12; ++month)
    if (period == monthOf(context, month)) return {};
  return fail(m::kInvalidPeriod);
}

// Collects every warning instead of stopping at the first, and the order of the checks is the
// order of the messages. One message can appear twice when two checks share it. An entirely blank
// row gets none.
QStringList refundWarnings(const session::YearContext& context, const RefundRow& r) {
  QStringList out;
  const QDate start = context.yearStart(), end = context.yearEnd();
  // An empty date is not outside the year, and the first and last day of the year are inside it.
  auto outsideYear = [&](const QDate& d) { return d.isValid() && (d < start || d > end); };
  // An empty date counts as the earliest of all dates: a from date without a to date lies after
  // it.
  if (r.addFrom.isValid() && (!r.addTo.isValid() || r.addFrom > r.addTo)) out << m::kToBeforeFrom;
  if (outsideYear(r.addFrom)) out << m::dateWithin(context.year);
  if (outsideYear(r.addTo)) out << m::dateWithin(context.year);
  // Equal dates pass, here and in the two refund date checks below; a missing date on either side
  // skips the comparison.
  if (r.addPaid.isValid() && r.addTo.isValid() && r.addPaid < r.addTo) out << m::kPaidBeforeTo;
  if (r.refundEe.isValid() && r.addPaid.isValid() && r.refundEe < r.addPaid)
    out << m::kEeRefundBeforePaid;
  if (r.refundEr.isValid() && r.addPaid.isValid() && r.refundEr < r.addPaid)
    out << m::kErRefundBeforePaid;
  // Counts how many of the four belonging fields are filled; none or all four is fine. Wages of
  // 500.00 with just a from date count 2 and give the warning. Wages of zero count as blank.
  const int given = (isZero(r.addWages) ? 0 : 1) + (r.addFrom.isValid() ? 1 : 0) +
                    (r.addTo.isValid() ? 1 : 0) + (r.addPaid.isValid() ? 1 : 0);
  if (given > 0 && given < 4) out << m::kWagesIncomplete;
  // An amount needs its date. Refund and interest are tested separately but share a message, so an
  // employer refund and interest without a date give kErDateBlank twice.
  if (!isZero(r.erRefund) && !r.refundEr.isValid()) out << m::kErDateBlank;
  if (!isZero(r.eeRefund) && !r.refundEe.isValid()) out << m::kEeDateBlank;
  if (!isZero(r.erInterest) && !r.refundEr.isValid()) out << m::kErDateBlank;
  if (!isZero(r.eeInterest) && !r.refundEe.isValid()) out << m::kEeDateBlank;
  // A positive wage or a from date, either one, is enough to make this false.
  const bool noWages = !(r.addWages && *r.addWages > Money()) && !r.addFrom.isValid();
  // The opposite direction of the checks above: once a refund date is given, its refund and
  // interest are expected. With both refund dates set and no wages, kWagesAndFromBlank is given
  // once for each.
  if (r.refundEr.isValid()) {
    if (noWages) out << m::kWagesAndFromBlank;
    if (isZero(r.erRefund)) out << m::kErRefundBlank;
    if (isZero(r.erInterest)) out << m::kErInterestBlank;
  }
  if (r.refundEe.isValid()) {
    if (noWages) out << m::kWagesAndFromBlank;
    if (isZero(r.eeRefund)) out << m::kEeRefundBlank;
    if (isZero(r.eeInterest)) out << m::kEeInterestBlank;
  }
  return out;
}

// The right and the employee's place in the list are settled before the transaction begins. After
// that a failing step returns ahead of the commit, so months and refund rows are committed
// together or not at all.
Result<NewRun> generateIr8s(data::Database& db, const session::YearContext& context,
                            const QString& empNo) {
  if (Status s = session::requireChangeRight(context, m::kChange); !s) return s.error();
  auto listed = isListed(db, context, empNo);
  if (!listed) return listed.error();
  if (!*listed) return fail(m::notListed(empNo));

  data::Transaction tx(db);
  if (Status s = tx.begin(); !s) return s.error();
  NewRun run;
  const data::Params emp{{QStringLiteral("EMP"), empNo}};

  data::Params months = emp;
  months.insert(QStringLiteral("FIRST"), context.firstPeriod());
  months.insert(QStringLiteral("LAST"), context.lastPeriod());
  // Serves two decisions: whether January exists, which settles if months are generated at all,
  // and which of the other months to leave alone.
  QSet<QString> stored;
  Status s = db.forEach(QStringLiteral("SELECT PERIOD FROM IR8S WHERE EMPCODE = :EMP AND PERIOD "
                                       ">= :FIRST AND PERIOD <= :LAST"),
                        months, [&](const data::Row& r) {
                          stored.insert(r.text(u"PERIOD"));
                          return true;
                        });
  if (!s) return s.error();

  // January stands for the whole year. With January stored and March missing, no month is added;
  // with just February stored, the other eleven are added and run.months is 11.
  if (!stored.contains(context.firstPeriod())) {
    // The linked number: the one whose figures are carried into this employee's.
    auto link = db.selectOne(QStringLiteral("SELECT MIN(EMP_NO1) AS EMP_NO1 FROM EMPMERGE WHERE "
                                            "EMP_NO2 = :EMP AND COALESCE(TRIM(EMP_NO1), '') <> ''"),
                             emp);
    if (!link) return link.error();
    // MIN without GROUP BY gives a row even when nothing matches, so having a row does not prove a
    // link; the text has to be tested for being empty.
    QString linked = *link ? (*link)->text(u"EMP_NO1") : QString();
    // Without a link both parameters hold the same number. The OR in the query below still picks
    // each payroll row once, so nothing is counted double.
    if (linked.isEmpty()) linked = empNo;

    // The monthly totals, summed exactly as amounts rather than as doubles in the database.
    std::map<QString, MonthTotals> totals;
    data::Params both = months;
    both.insert(QStringLiteral("LINKED"), linked);
    s = db.forEach(
        QStringLiteral("SELECT PERIOD, CPFOWWAGE, CPFAWWAGE, OWCPFEMPER, OWCPFEMPEE, AWCPFEMPER, "
                       "AWCPFEMPEE FROM YTDEMPL WHERE (EMPCODE = :EMP OR EMPCODE = :LINKED) AND "
                       "PERIOD >= :FIRST AND PERIOD <= :LAST"),
        both, [&](const data::Row& r) {
          // The first row of a period creates its totals at zero and further rows, including those
          // of the linked number, add to them. A period without payroll rows gets no entry, which
          // the loop over the months relies on.
          MonthTotals& t = totals[r.text(u"PERIOD")];
          t.owWage += r.money(u"CPFOWWAGE");
          t.awWage += r.money(u"CPFAWWAGE");
          t.owEr += r.money(u"OWCPFEMPER");
          t.owEe += r.money(u"OWCPFEMPEE");
          t.awEr += r.money(u"AWCPFEMPER");
          t.awEe += r.money(u"AWCPFEMPEE");
          return true;
        });
    if (!s) return s.error();

    // The employee's bonus rows from January of the year to December of the next.
    std::vector<std::pair<QString, Money>> bonuses;
    // Built from `emp` rather than `months` because its last period lies a year later; the
    // December correction needs the bonuses of the next year.
    data::Params bonusRange = emp;
    bonusRange.insert(QStringLiteral("FIRST"), context.firstPeriod());
    bonusRange.insert(QStringLiteral("LAST"), context.assessmentYear() + QStringLiteral("12"));
    s = db.forEach(QStringLiteral("SELECT PERIOD, BONUS FROM EMPBONUS WHERE EMPCODE = :EMP AND "
                                  "PERIOD >= :FIRST AND PERIOD <= :LAST ORDER BY PERIOD, CYCLE"),
                   bonusRange, [&](const data::Row& r) {
                     bonuses.emplace_back(r.text(u"PERIOD"), r.money(u"BONUS"));
                     return true;
                   });
    if (!s) return s.error();

    // Key columns first, then the amounts in the order of kIr8sColumns. The offset 2 used when
    // filling the values depends on this.
    QStringList columns{QStringLiteral("EMPCODE"), QStringLiteral("PERIOD")};
    for (const char* c : kIr8sColumns) columns << QString::fromLatin1(c);
    auto writer =
        data::TableWriter::insertInto(db, **data::requireTable(QStringLiteral("IR8S")), columns);
    if (!writer) return writer.error();
    for (int month = 1; month <= 12; ++month) {
      const QString period = monthOf(context, month);
      // A month kept from before keeps what the user made of it.
      if (stored.contains(period)) continue;
      std::vector<QVariant> values{empNo, period};
      // Widens the row to all ten columns, leaving the amounts empty. APPROW and APPRAW stay that
      // way in every generated row.
      values.resize(columns.size());
      // A month without payroll totals still gets its row, with all amounts blank rather than
      // zero, and the bonus correction is not applied to it.
      if (auto it = totals.find(period); it != totals.end()) {
        const MonthTotals& t = it->second;
        // Bonuses recorded for a month of the year are taken out of its additional wages;
        // December also gets those recorded in the next year, which were paid with it.
        Money aw = t.awWage.roundTo(2);
        // For December with additional wages of 5000.00, a December bonus of 2000.00 and next
        // year's bonuses of 1500.00, the result is 5000 - 2000 + 1500 = 4500.00. For the other
        // months the second branch does not apply, so they can only be changed by bonuses of their
        // own period.
        for (const auto& [bonusPeriod, bonus] : bonuses) {
          if (bonusPeriod == period)
            aw = (aw - bonus).roundTo(2);
          else if (month == 12 && bonusPeriod.left(4) == context.assessmentYear())
            aw = (aw + bonus).roundTo(2);
        }
        // Must follow the first six entries of kIr8sColumns, as the position alone decides which
        // column an amount lands in.
        const Money amounts[] = {t.owWage, t.owEr, t.owEe, aw, t.awEr, t.awEe};
        for (int i = 0; i < 6; ++i) values[2 + i] = data::stored(amounts[i].roundTo(2));
      }
      if (Status w = writer->insert(values); !w) return w.error();
      ++run.months;
    }
  }

  // Independent of the months above: refund rows are added even when January already existed and
  // no month was generated.
  data::Params year = emp;
  year.insert(QStringLiteral("YEAR"), context.yearText());
  auto refunds = db.selectOne(
      QStringLiteral("SELECT COUNT(*) AS N FROM IRREFUND WHERE EMPCODE = :EMP AND YEAR1 = :YEAR"),
      year);
  if (!refunds) return refunds.error();
  // One existing row is enough to add nothing; the number is not topped up to three.
  if ((*refunds)->integer(u"N") == 0) {
    auto writer =
        data::TableWriter::insertInto(db, **data::requireTable(QStringLiteral("IRREFUND")),
                                      {QStringLiteral("EMPCODE"), QStringLiteral("YEAR1")});
    if (!writer) return writer.error();
    // The new rows hold just employee and year. They give no warnings in checkStoredIr8s, since
    // refundWarnings has nothing to say about a blank row.
    for (int i = 0; i < 3; ++i) {
      if (Status w = writer->insert({empNo, context.yearText()}); !w) return w.error();
      ++run.refundRows;
    }
  }
  if (Status c = tx.commit(); !c) return c.error();
  return run;
}

// Updates the row under its stored key, or inserts it when there is none. The period is checked
// first, so nothing is written for one that is not a month of the year.
Result<Ir8sMonth> saveIr8sMonth(data::Database& db, const session::YearContext& context,
                                const QString& empNo, const Ir8sMonth& month) {
  if (Status s = session::requireChangeRight(context, m::kChange); !s) return s.error();
  if (Status s = checkPeriod(context, month.period); !s) return s.error();
  data::Transaction tx(db);
  if (Status s = tx.begin(); !s) return s.error();
  // An unchanged period is not looked up, because the row would find itself and be refused. A new
  // row has an empty stored key and so does go through the check.
  if (month.period != month.storedPeriod) {
    auto taken =
        db.selectOne(QStringLiteral("SELECT COUNT(*) AS N FROM IR8S WHERE EMPCODE = :EMP "
                                    "AND PERIOD = :PERIOD"),
                     {{QStringLiteral("EMP"), empNo}, {QStringLiteral("PERIOD"), month.period}});
    if (!taken) return taken.error();
    if ((*taken)->integer(u"N") > 0) return fail(m::periodTaken(month.period));
  }
  // PERIOD is among the values, so an update under the old key also moves the row to the corrected
  // period.
  QVariantMap values{{QStringLiteral("PERIOD"), month.period}};
  for (int i = 0; i < kIr8sAmounts; ++i)
    values.insert(QString::fromLatin1(kIr8sColumns[i]), storedAmount(month.amounts[i]));
  qint64 changed = 0;
  if (!month.storedPeriod.isEmpty()) {
    auto updated = data::updateRows(
        db, QStringLiteral("IR8S"),
        {{QStringLiteral("EMPCODE"), empNo}, {QStringLiteral("PERIOD"), month.storedPeriod}},
        values);
    if (!updated) return updated.error();
    changed = *updated;
  }
  // A row another user deleted meanwhile is written again rather than lost.
  if (changed == 0) {
    // Needed for an insert alone; the update has the employee in its key.
    values.insert(QStringLiteral("EMPCODE"), empNo);
    if (Status s = data::insertRow(db, QStringLiteral("IR8S"), values); !s) return s.error();
  }
  if (Status s = tx.commit(); !s) return s.error();
  // The returned month carries its new key. The caller has to go on with this copy, or a second
  // save would look for the row under the old period.
  Ir8sMonth out = month;
  out.storedPeriod = month.period;
  return out;
}

Result<RefundRow> saveRefundRow(data::Database& db, const session::YearContext& context,
                                const QString& empNo, const RefundRow& row, Prompter& prompter) {
  if (Status s = session::requireChangeRight(context, m::kChange); !s) return s.error();
  // The warnings do not stop the save. They are given before the transaction begins, so none is
  // held open here while the user is being informed.
  for (const QString& warning : refundWarnings(context, row)) prompter.inform(warning);
  data::Transaction tx(db);
  if (Status s = tx.begin(); !s) return s.error();
  RefundRow out = row;
  qint64 changed = 0;
  // RECNO alone identifies a stored row; 0 marks a new one and goes straight to the insert.
  if (row.recNo > 0) {
    auto updated = data::updateRows(db, QStringLiteral("IRREFUND"),
                                    {{QStringLiteral("RECNO"), row.recNo}}, refundValues(row));
    if (!updated) return updated.error();
    changed = *updated;
  }
  // Reached by a new row and also by one whose update found nothing, for example because it was
  // deleted meanwhile. The latter is written again under a new number.
  if (changed == 0) {
    QVariantMap values = refundValues(row);
    values.insert(QStringLiteral("EMPCODE"), empNo);
    values.insert(QStringLiteral("YEAR1"), context.yearText());
    if (Status s = data::insertRow(db, QStringLiteral("IRREFUND"), values); !s) return s.error();
    // The insert does not supply RECNO, so the number is read back, inside the same transaction.
    // This relies on a new row getting a higher number than the employee's earlier ones.
    auto last = db.selectOne(
        QStringLiteral("SELECT MAX(RECNO) AS RECNO FROM IRREFUND WHERE EMPCODE = :EMP"),
        {{QStringLiteral("EMP"), empNo}});
    if (!last) return last.error();
    out.recNo = (*last)->integer(u"RECNO");
  }
  if (Status s = tx.commit(); !s) return s.error();
  return out;
}

// The period is not checked, so a stored row with a malformed one can be deleted as well.
Result<qint64> deleteIr8sMonth(data::Database& db, const session::YearContext& context,
                               const QString& empNo, const QString& period) {
  if (Status s = session::requireChangeRight(context, m::kChange); !s) return s.error();
  return db.exec(QStringLiteral("DELETE FROM IR8S WHERE EMPCODE = :EMP AND PERIOD = :PERIOD"),
                 {{QStringLiteral("EMP"), empNo}, {QStringLiteral("PERIOD"), period}});
}

// With January gone too, the next generateIr8s builds the months afresh from the payroll, without
// the corrections made by hand.
Result<qint64> deleteIr8sMonths(data::Database& db, const session::YearContext& context,
                                const QString& empNo) {
  if (Status s = session::requireChangeRight(context, m::kChange); !s) return s.error();
  // What the page shows: the months of the year, not the employee's rows of other years.
  return db.exec(QStringLiteral("DELETE FROM IR8S WHERE EMPCODE = :EMP AND PERIOD >= :FIRST AND "
                                "PERIOD <= :LAST"),
                 {{QStringLiteral("EMP"), empNo},
                  {QStringLiteral("FIRST"), context.firstPeriod()},
                  {QStringLiteral("LAST"), context.lastPeriod()}});
}

// Once these are gone, generateIr8s finds a count of zero and adds three blank rows again.
Result<qint64> deleteRefundRows(data::Database& db, const session::YearContext& context,
                                const QString& empNo) {
  if (Status s = session::requireChangeRight(context, m::kChange); !s) return s.error();
  return db.exec(QStringLiteral("DELETE FROM IRREFUND WHERE EMPCODE = :EMP AND YEAR1 = :YEAR"),
                 {{QStringLiteral("EMP"), empNo}, {QStringLiteral("YEAR"), context.yearText()}});
}

Result<Findings> checkStoredIr8s(const data::Database& db, const session::YearContext& context) {
  Findings out;
  // One set of parameters serves both queries below: YEARLIKE is for the months, YEAR for the
  // refunds, and USERID for the employee condition they share.
  data::Params params{{QStringLiteral("USERID"), context.user},
                      {QStringLiteral("YEARLIKE"), context.yearText() + QStringLiteral("%")},
                      {QStringLiteral("YEAR"), context.yearText()}};
  // Starts with IN so that it can follow the EMPCODE that ends the WHERE text of either query. It
  // has to be built before they run, as the condition is given `params` too.
  const QString users = QStringLiteral(
                            " IN (SELECT EMPLOYEE.EMP_NO FROM EMPLOYEE, EMPSERV WHERE "
                            "EMPLOYEE.EMP_NO = EMPSERV.EMP_NO AND EMPSERV.USERID = :USERID") +
                        context.employeeCondition().appendTo(db.dialect(), params) +
                        QStringLiteral(")");
  // Months of the year are the rows whose period begins with it; one that is not one of its
  // twelve months would be left out of the return.
  std::map<QString, Findings> byEmployee;
  // LIKE on the year also brings in malformed periods, which is what this check is after. A stored
  // "201413" is reported as "invalid Period ! (201413)", while "201412" passes silently.
  Status s = db.forEach(
      QStringLiteral("SELECT EMPCODE, PERIOD FROM IR8S WHERE PERIOD LIKE :YEARLIKE AND EMPCODE") +
          users + QStringLiteral(" ORDER BY EMPCODE, PERIOD"),
      params, [&](const data::Row& r) {
        if (!checkPeriod(context, r.text(u"PERIOD")))
          byEmployee[r.text(u"EMPCODE")].push_back(
              {r.text(u"EMPCODE"), Severity::Error,
               m::kInvalidPeriod + QStringLiteral(" (") + r.text(u"PERIOD") + QStringLiteral(")")});
        return true;
      });
  if (!s) return s.error();
  // These go into the same entries after the months, so an employee's period errors come before
  // his refund warnings, the latter in RECNO order.
  s = db.forEach(
      QStringLiteral("SELECT EMPCODE, ") + kRefundColumns +
          QStringLiteral(" FROM IRREFUND WHERE YEAR1 = :YEAR AND EMPCODE") + users +
          QStringLiteral(" ORDER BY EMPCODE, RECNO"),
      params, [&](const data::Row& r) {
        for (const QString& w : refundWarnings(context, refundFrom(r)))
          byEmployee[r.text(u"EMPCODE")].push_back({r.text(u"EMPCODE"), Severity::Warning, w});
        return true;
      });
  if (!s) return s.error();
  // The map is sorted by employee number as text, which puts the findings of both queries together
  // by employee.
  for (auto& [emp, findings] : byEmployee) out.insert(out.end(), findings.begin(), findings.end());
  return out;
}

}  // namespace ye::records
