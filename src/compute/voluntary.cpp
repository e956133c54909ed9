/*
 * Reads and writes the monthly voluntary fund rates of employees in EMPVOL, over the 24 months of
 * a year and the one after it. The SQL is put together from shared pieces: yearEmployees selects
 * the employees, months supplies the periods as a table, and kInsertDefaults fills new rows from
 * the employee's own rates. yearParams binds the values for all of them, so a placeholder added to
 * a piece needs its value there or in the calling function.
 */
#include "compute/voluntary.h"

#include "base/periods.h"
#include "compute/funds.h"
#include "data/table_io.h"

#include <QDate>

namespace ye::compute {

namespace {

// Has to equal the number of periods voluntaryPeriods returns, since each placeholder made by
// months takes its value from that list.
constexpr int kMonths = 24;

// Where the employees of the year come from: each employee's pay group calendar decides, with
// 1 January and 31 December for a group without one. `join` adds further tables.
QString yearEmployees(const QString& join, bool contributorsOnly) {
  QString sql = QStringLiteral(
                    " FROM EMPLOYEE "
                    "LEFT JOIN PGRP_TRX FIRSTP ON FIRSTP.PAY_GROUP = EMPLOYEE.PAY_GROUP "
                    "AND FIRSTP.PERIOD = :FIRST "
                    "LEFT JOIN PGRP_TRX LASTP ON LASTP.PAY_GROUP = EMPLOYEE.PAY_GROUP "
                    "AND LASTP.PERIOD = :LAST ") +
                join +
                QStringLiteral(
                    " WHERE (EMPLOYEE.LAST_PAYMENT_DATE IS NULL OR EMPLOYEE.LAST_PAYMENT_DATE >= "
                    "COALESCE(FIRSTP.START_DATE, :YEARSTART)) "
                    "AND (EMPLOYEE.HIRED_DATE IS NULL OR EMPLOYEE.HIRED_DATE <= "
                    "COALESCE(LASTP.END_DATE, :YEAREND))");
  // One nonzero rate is enough. A NULL rate does not count as nonzero, because comparing NULL with
  // 0 is not true in SQL.
  if (contributorsOnly)
    sql += QStringLiteral(" AND (EMPLOYEE.ER_VOLNTRY_FUND <> 0 OR EMPLOYEE.EE_VOLNTRY_FUND <> 0)");
  return sql;
}

// The 24 months as a derived table MONTHS(PERIOD), its values bound as M00..M23.
QString months() {
  QStringList parts;
  // The cast gives each bare parameter a type. The number is padded to two digits, so 7 gives M07,
  // exactly as in yearParams.
  for (int i = 0; i < kMonths; ++i)
    parts << QStringLiteral("SELECT CAST(:M%1 AS VARCHAR(6)) AS PERIOD")
                 .arg(i, 2, 10, QLatin1Char('0'));
  return QStringLiteral("(") + parts.join(QStringLiteral(" UNION ALL ")) +
         QStringLiteral(") MONTHS");
}

// Values for the statements above.
data::Params yearParams(int year) {
  data::Params p{{QStringLiteral("FIRST"), periodOf(year, 1)},
                 {QStringLiteral("LAST"), periodOf(year, 12)},
                 {QStringLiteral("YEARSTART"), QDate(year, 1, 1)},
                 {QStringLiteral("YEAREND"), QDate(year, 12, 31)},
                 {QStringLiteral("PERIOD1"), periodOf(year, 1)},
                 {QStringLiteral("PERIOD2"), periodOf(year + 1, 12)}};
  const QStringList periods = voluntaryPeriods(year);
  for (int i = 0; i < periods.size(); ++i)
    p.insert(QStringLiteral("M%1").arg(i, 2, 10, QLatin1Char('0')), periods.at(i));
  return p;
}

// The FROM clause that follows must supply both EMPLOYEE and MONTHS. Empty employee rates are
// stored as 0.
const QString kInsertDefaults = QStringLiteral(
    "INSERT INTO EMPVOL (EMP_NO, PERIOD, EE_VOL, ER_VOL) "
    "SELECT EMPLOYEE.EMP_NO, MONTHS.PERIOD, COALESCE(EMPLOYEE.EE_VOLNTRY_FUND, 0), "
    "COALESCE(EMPLOYEE.ER_VOLNTRY_FUND, 0)");

}  // namespace

// The periods are in date order: index 0 is January of the year and index 12 January of the next.
QStringList voluntaryPeriods(int year) {
  QStringList out;
  for (int y = year; y <= year + 1; ++y)
    for (int m = 1; m <= 12; ++m) out << periodOf(y, m);
  return out;
}

Result<std::vector<VoluntaryEmployee>> voluntaryEmployees(const data::Database& db,
                                                          const session::YearContext& context,
                                                          bool contributorsOnly) {
  std::vector<VoluntaryEmployee> out;
  data::Params params = yearParams(context.year);
  params.insert(QStringLiteral("USERID"), context.user);
  // The inner join on EMPSERV keeps only employees listed there for this user. The user condition
  // is handed params as well, so the text is built before params goes to forEach.
  const QString sql =
      QStringLiteral(
          "SELECT EMPLOYEE.EMP_NO, EMPLOYEE.EMP_NAME, EMPLOYEE.EE_VOLNTRY_FUND, "
          "EMPLOYEE.ER_VOLNTRY_FUND") +
      yearEmployees(QStringLiteral("JOIN EMPSERV ON EMPSERV.EMP_NO = EMPLOYEE.EMP_NO AND "
                                   "EMPSERV.USERID = :USERID"),
                    contributorsOnly) +
      context.userCondition.appendTo(db.dialect(), params) +
      QStringLiteral(" ORDER BY EMPLOYEE.EMP_NO");
  Status s = db.forEach(sql, params, [&](const data::Row& r) {
    out.push_back({r.text(u"EMP_NO"), r.text(u"EMP_NAME"), r.real(u"EE_VOLNTRY_FUND"),
                   r.real(u"ER_VOLNTRY_FUND")});
    return true;
  });
  if (!s) return s.error();
  return out;
}

// Months without a row are missing from the result, which can therefore hold fewer than 24
// entries.
Result<std::vector<VoluntaryRate>> voluntaryRates(const data::Database& db, int year,
                                                  const QString& empNo) {
  std::vector<VoluntaryRate> out;
  data::Params params = yearParams(year);
  params.insert(QStringLiteral("EMP"), empNo);
  Status s =
      db.forEach(QStringLiteral("SELECT PERIOD, EE_VOL, ER_VOL FROM EMPVOL WHERE EMP_NO = "
                                ":EMP AND PERIOD >= :PERIOD1 AND PERIOD <= :PERIOD2 "
                                "ORDER BY PERIOD"),
                 params, [&](const data::Row& r) {
                   out.push_back({r.text(u"PERIOD"), r.money(u"EE_VOL"), r.money(u"ER_VOL")});
                   return true;
                 });
  if (!s) return s.error();
  return out;
}

std::optional<Money> parseVoluntaryRate(const QString& text) {
  const std::optional<Money> rate = parseTypedAmount(text, 3, 2);
  // 100 itself is allowed and 100.01 is not. A text that could not be parsed is already empty and
  // is returned that way.
  if (rate && *rate > Money::fromDollars(100)) return std::nullopt;
  return rate;
}

// Employee and period form the key, so one call writes both rates of a single month.
Status saveVoluntaryRate(data::Database& db, const QString& empNo, const VoluntaryRate& rate) {
  return data::upsertRow(
      db, QStringLiteral("EMPVOL"),
      {{QStringLiteral("EMP_NO"), empNo}, {QStringLiteral("PERIOD"), rate.period}},
      {{QStringLiteral("EE_VOL"), data::stored(rate.ee)},
       {QStringLiteral("ER_VOL"), data::stored(rate.er)}});
}

// Adds only the missing months: with 20 of the 24 present, 4 rows are inserted and the existing
// rates stay as they are. The employee is taken by number alone, without the date and contributor
// conditions of yearEmployees.
Result<qint64> addVoluntaryRates(data::Database& db, int year, const QString& empNo) {
  data::Params params = yearParams(year);
  params.insert(QStringLiteral("EMP"), empNo);
  return db.exec(kInsertDefaults + QStringLiteral(" FROM EMPLOYEE CROSS JOIN ") + months() +
                     QStringLiteral(" WHERE EMPLOYEE.EMP_NO = :EMP AND NOT EXISTS (SELECT 1 FROM "
                                    "EMPVOL V WHERE V.EMP_NO = EMPLOYEE.EMP_NO "
                                    "AND V.PERIOD = MONTHS.PERIOD)"),
                 params);
}

// Replaces the rates of all contributing employees of the year with their defaults, including
// months edited by hand. The commit is reached only when both the delete and the insert have
// succeeded.
Result<AddAllRun> addAllVoluntaryRates(data::Database& db, int year) {
  const data::Params params = yearParams(year);
  data::Transaction tx(db);
  if (Status s = tx.begin(); !s) return s.error();
  // The delete and the insert use the same employee selection, so the insert meets no leftover
  // rows for these months.
  auto removed = db.exec(QStringLiteral("DELETE FROM EMPVOL WHERE PERIOD >= :PERIOD1 AND PERIOD "
                                        "<= :PERIOD2 AND EMP_NO IN (SELECT EMPLOYEE.EMP_NO") +
                             yearEmployees({}, true) + QStringLiteral(")"),
                         params);
  if (!removed) return removed.error();
  auto added = db.exec(
      kInsertDefaults + yearEmployees(QStringLiteral("CROSS JOIN ") + months(), true), params);
  if (!added) return added.error();
  if (Status s = tx.commit(); !s) return s.error();
  // The cross join gives 24 rows for each employee, so 120 added rows mean 5 employees.
  return AddAllRun{*added / kMonths, *added};
}

// Removes the following year's months too. Finding nothing to delete is not treated as an error
// here.
Result<qint64> deleteVoluntaryRates(data::Database& db, int year, const QString& empNo) {
  data::Params params = yearParams(year);
  params.insert(QStringLiteral("EMP"), empNo);
  return db.exec(QStringLiteral("DELETE FROM EMPVOL WHERE EMP_NO = :EMP AND PERIOD >= :PERIOD1 "
                                "AND PERIOD <= :PERIOD2"),
                 params);
}

}  // namespace ye::compute
