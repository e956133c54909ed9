/*
 * Splits the payroll's monthly MOSQ deductions into two parts, keeps the yearly result per
 * employee in CONTR_FUND and serves the editing of those rows. generateMosq reads the deductions
 * from P_DTRXAW, passes each month through splitMosq and writes the sums in one transaction.
 * mosqRows, saveMosqRow and deleteMosqRow work on the same rows under the key of year, employee
 * and category MOSQ. The ADJUST column links the two sides: a row saved with "T" survives the next
 * generation, one saved with "F" is replaced by it.
 */
#include "compute/funds.h"

#include "data/table_io.h"

#include <QDateTime>
#include <QHash>
#include <QSet>

#include <algorithm>

namespace ye::compute {

// The steps run from the highest threshold down, so the first one reached decides. After 200902 a
// deduction of 16.00 gives 10.75 and 5.25; one of 5.00 gives 3.60 and 1.40, but 2.50 and 2.50 on
// the earlier scale. The second part is what remains of c, so the two add up to it.
MosqSplit splitMosq(Money c, const QString& period) {
  struct Step {
    qint64 from;  // dollars × 100
    qint64 mosq;
  };
  // Scales from March 2009, and before.
  static const Step current[] = {{1600, 1075}, {1250, 800}, {500, 360}, {350, 225}};
  static const Step earlier[] = {{1100, 750}, {850, 500}, {400, 250}};
  const bool after = period > QLatin1String("200902");
  const Step* steps = after ? current : earlier;
  const size_t n = after ? std::size(current) : std::size(earlier);
  for (size_t i = 0; i < n; ++i) {
    // The table holds cents and Money counts ten-thousandths of a dollar, hence the factor 100:
    // 1600 becomes 160000 units, which is 16.00.
    const Money from = Money::fromUnits(steps[i].from * 100);
    if (c >= from) {
      const Money mosq = Money::fromUnits(steps[i].mosq * 100);
      return {mosq, c - mosq};
    }
  }
  // Small deductions are shared: the MENDAKI half rounded to the cent, MOSQ the rest.
  const Money half = c.mulDiv(1, 2).roundTo(2);
  return {c - half, half};
}

Result<MosqRun> generateMosq(data::Database& db, const QString& year, const QString& user) {
  data::Transaction tx(db);
  if (Status s = tx.begin(); !s) return s.error();
  // Two users' runs may generate at the same moment: one waits for the other, so that neither
  // writes rows the other has just written.
  if (const QString lock = db.dialect().lockTable(QStringLiteral("CONTR_FUND")); !lock.isEmpty()) {
    if (auto locked = db.exec(lock); !locked) return locked.error();
  }
  // COALESCE makes a null ADJUST count as unmarked; a bare comparison with null would leave such a
  // row in place.
  auto removed =
      db.exec(QStringLiteral("DELETE FROM CONTR_FUND WHERE COALESCE(ADJUST, '') <> 'T'"));
  if (!removed) return removed.error();

  // Must be read after the delete: what is left for the year then are the rows marked "T", whose
  // employees are skipped below.
  QSet<QString> kept;
  Status s = db.forEach(
      QStringLiteral("SELECT EMP_NO FROM CONTR_FUND WHERE %1 = :YEAR AND CATEGORY = 'MOSQ'")
          .arg(data::Dialect::quote("YEAR")),
      {{QStringLiteral("YEAR"), year}}, [&](const data::Row& r) {
        kept.insert(r.text(u"EMP_NO"));
        return true;
      });
  if (!s) return s.error();

  struct Totals {
    Money total, mosq, mendaki;
  };
  QHash<QString, Totals> totals;
  // A hash has no fixed order, so the query's employee order is remembered here for the insert.
  QStringList order;
  s = db.forEach(
      QStringLiteral("SELECT EMPCODE, PERIOD, SUM(AMOUNT) AS AMOUNT FROM P_DTRXAW "
                     "WHERE PERIOD >= :PERIOD1 AND PERIOD <= :PERIOD2 AND ALLW_DED_CODE = 'MOSQ' "
                     "GROUP BY EMPCODE, PERIOD ORDER BY EMPCODE, PERIOD"),
      {{QStringLiteral("PERIOD1"), year + QStringLiteral("01")},
       {QStringLiteral("PERIOD2"), year + QStringLiteral("12")}},
      [&](const data::Row& r) {
        const QString emp = r.text(u"EMPCODE");
        if (kept.contains(emp)) return true;
        // Noted before the refund test, so an employee with nothing but refunds still gets a row,
        // of zeros.
        if (!totals.contains(emp)) order << emp;
        Totals& t = totals[emp];
        const Money amount = r.money(u"AMOUNT");
        if (amount > Money()) return true;  // a refund adds nothing
        // Deductions are negative in the payroll. Each month is split by itself because the scale
        // is a monthly one: two months of 16.00 give 21.50 and 10.50, while 32.00 split at once
        // would give 10.75 and 21.25.
        const Money c = amount.abs();
        const MosqSplit split = splitMosq(c, r.text(u"PERIOD"));
        t.total += c;
        t.mosq += split.mosq;
        t.mendaki += split.mendaki;
        return true;
      });
  if (!s) return s.error();

  auto writer = data::BatchedInsert::into(
      db, QStringLiteral("CONTR_FUND"),
      {QStringLiteral("YEAR"), QStringLiteral("EMP_NO"), QStringLiteral("CATEGORY"),
       QStringLiteral("CODE1_AMT"), QStringLiteral("CODE2_AMT"), QStringLiteral("TOTAL_AMT"),
       QStringLiteral("MODIFIED_BY"), QStringLiteral("MODIFIED_DATE"),
       QStringLiteral("MODIFIED_TIME"), QStringLiteral("ADJUST")});
  if (!writer) return writer.error();
  // Taken once, so the rows of one run carry the same stamp.
  const QDateTime now = QDateTime::currentDateTime();
  for (const QString& emp : order) {
    const Totals& t = totals[emp];
    if (Status w =
            writer->add({year, emp, QStringLiteral("MOSQ"), data::stored(t.mosq),
                         data::stored(t.mendaki), data::stored(t.total), user, now.date(),
                         now.time().toString(QStringLiteral("HH:mm:ss")), QStringLiteral("F")});
        !w)
      return w.error();
  }
  if (Status w = writer->flush(); !w) return w.error();
  if (Status c = tx.commit(); !c) return c.error();
  return MosqRun{static_cast<int>(order.size()), static_cast<int>(kept.size())};
}

// The total stays as it is: with 16.00, setting 10.00 here leaves 6.00 for the other part.
void MosqRow::setMosq(Money amount) {
  mosq = amount;
  mendaki = total - amount;
}

void MosqRow::setMendaki(Money amount) {
  mendaki = amount;
  mosq = total - amount;
}

// The contributor test sits inside the joined subquery. In the outer WHERE it would drop the rows
// of employees who are no contributors, instead of only leaving their name empty.
Result<std::vector<MosqRow>> mosqRows(const data::Database& db, const QString& year) {
  std::vector<MosqRow> out;
  Status s = db.forEach(
      QStringLiteral("SELECT F.%1 AS FUND_YEAR, F.EMP_NO, M.EMP_NAME, F.CODE1_AMT, F.CODE2_AMT, "
                     "F.TOTAL_AMT, F.ADJUST FROM CONTR_FUND F LEFT JOIN (SELECT EMP_NO, EMP_NAME "
                     "FROM EMPLOYEE WHERE RFUND_CODE1 = 'MOSQ' OR RFUND_CODE2 = 'MOSQ') M "
                     "ON M.EMP_NO = F.EMP_NO WHERE F.%1 = :YEAR AND F.CATEGORY = 'MOSQ' "
                     "ORDER BY F.EMP_NO")
          .arg(data::Dialect::quote("YEAR")),
      {{QStringLiteral("YEAR"), year}}, [&](const data::Row& r) {
        out.push_back({r.text(u"FUND_YEAR"), r.text(u"EMP_NO"), r.text(u"EMP_NAME"),
                       r.money(u"CODE1_AMT"), r.money(u"CODE2_AMT"), r.money(u"TOTAL_AMT"),
                       r.text(u"ADJUST") == QLatin1String("T")});
        return true;
      });
  if (!s) return s.error();
  return out;
}

Status saveMosqRow(data::Database& db, const MosqRow& row, const QString& user) {
  const QDateTime now = QDateTime::currentDateTime();
  return data::upsertRow(
      db, QStringLiteral("CONTR_FUND"),
      {{QStringLiteral("YEAR"), row.year},
       {QStringLiteral("EMP_NO"), row.empNo},
       {QStringLiteral("CATEGORY"), QStringLiteral("MOSQ")}},
      {{QStringLiteral("CODE1_AMT"), data::stored(row.mosq)},
       {QStringLiteral("CODE2_AMT"), data::stored(row.mendaki)},
       {QStringLiteral("TOTAL_AMT"), data::stored(row.total)},
       {QStringLiteral("ADJUST"), row.overwrite ? QStringLiteral("T") : QStringLiteral("F")},
       {QStringLiteral("MODIFIED_BY"), user},
       {QStringLiteral("MODIFIED_DATE"), now.date()},
       {QStringLiteral("MODIFIED_TIME"), now.time().toString(QStringLiteral("HH:mm:ss"))}});
}

Status deleteMosqRow(data::Database& db, const QString& year, const QString& empNo) {
  auto removed = db.exec(QStringLiteral("DELETE FROM CONTR_FUND WHERE %1 = :YEAR AND EMP_NO = :EMP "
                                        "AND CATEGORY = 'MOSQ'")
                             .arg(data::Dialect::quote("YEAR")),
                         {{QStringLiteral("YEAR"), year}, {QStringLiteral("EMP"), empNo}});
  // A row that is already gone is not an error; only a failing statement is.
  if (!removed) return removed.error();
  return {};
}

// The limits count typed characters, leading zeros included. A second point lands in the fraction
// and fails the digit test, as a sign does in the whole part, so "1.2.3" and "-5" are refused.
std::optional<Money> parseTypedAmount(const QString& text, int digits, int decimals) {
  const QString t = text.trimmed();
  const qsizetype point = t.indexOf(QLatin1Char('.'));
  const QString whole = point < 0 ? t : t.left(point);
  const QString fraction = point < 0 ? QString() : t.mid(point + 1);
  auto allDigits = [](const QString& s) {
    return std::all_of(s.begin(), s.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
  };
  if (whole.size() > digits || fraction.size() > decimals || !allDigits(whole) ||
      !allDigits(fraction))
    return std::nullopt;
  // Leading and trailing zeros make "", "." and "5." plain numbers.
  return Money::parse(
      (QStringLiteral("0") + whole + QStringLiteral(".") + fraction + QStringLiteral("0"))
          .toStdString());
}

}  // namespace ye::compute
