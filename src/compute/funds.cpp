#include "compute/funds.h"

#include "data/table_io.h"

#include <QDateTime>
#include <QHash>
#include <QSet>

namespace ye::compute {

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
  auto removed =
      db.exec(QStringLiteral("DELETE FROM CONTR_FUND WHERE COALESCE(ADJUST, '') <> 'T'"));
  if (!removed) return removed.error();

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
        if (!totals.contains(emp)) order << emp;
        Totals& t = totals[emp];
        const Money amount = r.money(u"AMOUNT");
        if (amount > Money()) return true;  // a refund adds nothing
        const Money c = amount.abs();
        const MosqSplit split = splitMosq(c, r.text(u"PERIOD"));
        t.total += c;
        t.mosq += split.mosq;
        t.mendaki += split.mendaki;
        return true;
      });
  if (!s) return s.error();

  auto writer = data::TableWriter::insertInto(
      db, **data::requireTable(QStringLiteral("CONTR_FUND")),
      {QStringLiteral("YEAR"), QStringLiteral("EMP_NO"), QStringLiteral("CATEGORY"),
       QStringLiteral("CODE1_AMT"), QStringLiteral("CODE2_AMT"), QStringLiteral("TOTAL_AMT"),
       QStringLiteral("MODIFIED_BY"), QStringLiteral("MODIFIED_DATE"),
       QStringLiteral("MODIFIED_TIME"), QStringLiteral("ADJUST")});
  if (!writer) return writer.error();
  const QDateTime now = QDateTime::currentDateTime();
  for (const QString& emp : order) {
    const Totals& t = totals[emp];
    if (Status w =
            writer->insert({year, emp, QStringLiteral("MOSQ"), t.mosq.toDouble(),
                            t.mendaki.toDouble(), t.total.toDouble(), user, now.date(),
                            now.time().toString(QStringLiteral("HH:mm:ss")), QStringLiteral("F")});
        !w)
      return w.error();
  }
  if (Status c = tx.commit(); !c) return c.error();
  return MosqRun{static_cast<int>(order.size()), static_cast<int>(kept.size())};
}

}  // namespace ye::compute
