/*
 * Reads, lists, stores and deletes the manual rows of IR8A_ADJ, and computes the amounts a new one
 * can start from. One column list drives loading, saving and the computed amounts, so the columns
 * the screen does not show travel with the others. A row is identified by year, employee and type;
 * the caller keeps the type a row was loaded with and hands it back on saving, which tells an
 * insert from an update or a move. Saving and deleting first ask for the change right, while the
 * lists and the load need none. Failures come back as errors in the result, and an empty list is a
 * success.
 */
#include "records/ir8a_adjustment.h"

#include "compute/ir8a.h"
#include "data/table_io.h"

namespace ye::records {

namespace {

using data::Params;
using data::Row;

QString key(const char* name) { return QString::fromLatin1(name); }

// The amounts the screen shows; GRATUITYAMT and TOTAL are stored alongside but not shown.
const QStringList kShown = {key("GROSSWAGE"),
                            key("BONUS"),
                            key("DIRECTORFEE"),
                            key("TRANSAMT"),
                            key("ENTERAMT"),
                            key("OTHERAMT"),
                            key("COMMISSIONAMT"),
                            key("PENSIONAMT"),
                            key("GRATUITY1"),
                            key("GRATUITY2"),
                            key("GRATUITY3"),
                            key("GRATUITY4"),
                            key("GRATUITY5"),
                            key("VARIANCE"),
                            key("PROFIT"),
                            key("PROFIT_BEFORE_2003"),
                            key("PROFIT_AFTER_2003"),
                            key("VALUEINKIND"),
                            key("CPFEE"),
                            key("FUNDAMT"),
                            key("MOSQ")};

// Built from kShown on the first call. The two extra columns are part of every load and save, so
// editing a row writes them back as they were read.
const QStringList& storedColumns() {
  static const QStringList all = kShown + QStringList{key("GRATUITYAMT"), key("TOTAL")};
  return all;
}

// TYPE and BATCH_IND are trimmed because saveAdjustment compares them with one-letter codes
// exactly: a padded "L " would otherwise be taken as "C".
Adjustment adjustmentOf(const Row& r) {
  Adjustment a;
  a.empNo = r.text(u"EMPCODE");
  a.type = r.text(u"TYPE").trimmed();
  a.batch = r.text(u"BATCH_IND").trimmed();
  for (const QString& c : storedColumns()) a.amounts.insert(c, r.money(c));
  return a;
}

Params yearOf(const session::YearContext& context, const QString& empNo) {
  return {{key("IRYEAR"), context.yearText()}, {key("EMPCODE"), empNo}};
}

}  // namespace

// Leaves out GRATUITYAMT and TOTAL. The list is a namespace-level object, so initializers of
// static objects in other files must not rely on it.
const QStringList& adjustmentAmountColumns() { return kShown; }

// The join with EMPSERV limits the list to the user's employees. An employee with both types
// appears twice, "C" before "L".
Result<std::vector<AdjustedEmployee>> adjustedEmployees(const data::Database& db,
                                                        const session::YearContext& context) {
  Params params{{key("USERID"), context.user}, {key("IRYEAR"), context.yearText()}};
  // "WHERE 1 = 1" gives the statement a WHERE clause even though the joins do all the fixed
  // filtering, so the employee condition is appended the same way as in adjustmentCandidates.
  const QString sql =
      QStringLiteral(
          "SELECT EMPLOYEE.EMP_NO, EMPLOYEE.EMP_NAME, EMPLOYEE.PAY_GROUP, "
          "EMPLOYEE.DEPARTMENT_CODE, EMPLOYEE.LAST_PAYMENT_DATE, EMPLOYEE.HIRED_DATE, "
          "EMPLOYEE.TERMINATION_DATE, IR8A_ADJ.TYPE FROM EMPLOYEE "
          "JOIN EMPSERV ON EMPSERV.EMP_NO = EMPLOYEE.EMP_NO AND EMPSERV.USERID = :USERID "
          "JOIN IR8A_ADJ ON IR8A_ADJ.EMPCODE = EMPLOYEE.EMP_NO AND IR8A_ADJ.IRYEAR = :IRYEAR "
          "WHERE 1 = 1") +
      context.employeeCondition().appendTo(db.dialect(), params) +
      QStringLiteral(" ORDER BY EMPLOYEE.EMP_NO, IR8A_ADJ.TYPE");
  std::vector<AdjustedEmployee> out;
  Status s = db.forEach(sql, params, [&](const Row& r) {
    // Filled by position, so the order must follow the fields of AdjustedEmployee; swapped dates
    // would still compile.
    out.push_back({r.text(u"EMP_NO"), r.text(u"EMP_NAME"), r.text(u"PAY_GROUP"),
                   r.text(u"DEPARTMENT_CODE"), r.text(u"TYPE").trimmed(),
                   r.date(u"LAST_PAYMENT_DATE"), r.date(u"HIRED_DATE"),
                   r.date(u"TERMINATION_DATE")});
    return true;
  });
  if (!s) return s.error();
  return out;
}

// A row of either type excludes the employee: someone with only an "L" adjustment is not offered,
// and the "C" one is added through the existing record.
Result<std::vector<AdjustmentCandidate>> adjustmentCandidates(const data::Database& db,
                                                              const session::YearContext& context) {
  Params params{{key("USERID"), context.user}, {key("IRYEAR"), context.yearText()}};
  const QString sql =
      QStringLiteral(
          "SELECT EMPLOYEE.EMP_NO, EMPLOYEE.EMP_NAME, EMPLOYEE.LAST_PAYMENT_DATE, "
          "EMPLOYEE.TERMINATION_DATE, EMPLOYEE.HIRED_DATE FROM EMPLOYEE "
          "JOIN EMPSERV ON EMPSERV.EMP_NO = EMPLOYEE.EMP_NO AND EMPSERV.USERID = :USERID "
          "WHERE NOT EXISTS (SELECT 1 FROM IR8A_ADJ WHERE IR8A_ADJ.EMPCODE = EMPLOYEE.EMP_NO "
          "AND IR8A_ADJ.IRYEAR = :IRYEAR)") +
      context.employeeCondition().appendTo(db.dialect(), params) +
      QStringLiteral(" ORDER BY EMPLOYEE.EMP_NO");
  std::vector<AdjustmentCandidate> out;
  Status s = db.forEach(sql, params, [&](const Row& r) {
    // Here termination comes before hiring, as in AdjustmentCandidate and unlike AdjustedEmployee.
    out.push_back({r.text(u"EMP_NO"), r.text(u"EMP_NAME"), r.date(u"LAST_PAYMENT_DATE"),
                   r.date(u"TERMINATION_DATE"), r.date(u"HIRED_DATE")});
    return true;
  });
  if (!s) return s.error();
  return out;
}

Result<std::vector<Adjustment>> loadAdjustments(const data::Database& db,
                                                const session::YearContext& context,
                                                const QString& empNo) {
  auto rows = db.select(QStringLiteral("SELECT * FROM IR8A_ADJ WHERE IRYEAR = :IRYEAR AND "
                                       "EMPCODE = :EMPCODE ORDER BY TYPE"),
                        yearOf(context, empNo));
  if (!rows) return rows.error();
  std::vector<Adjustment> out;
  for (const Row& r : *rows) out.push_back(adjustmentOf(r));
  return out;
}

// Checks and normalizes the input, then looks for a clash and writes within one transaction. Each
// early return after begin leaves without a commit.
Status saveAdjustment(data::Database& db, const session::YearContext& context,
                      const Adjustment& adjustment, const QString& storedType) {
  if (Status s = session::requireChangeRight(context, QStringLiteral("Saving an adjustment")); !s)
    return s;
  if (adjustment.empNo.trimmed().isEmpty()) return fail(adjustment_messages::kPickEmployee);
  // Anything other than an exact "L" is stored as "C", and anything other than "O" as "A", so the
  // table gets no other codes from here.
  const QString type = adjustment.type == QLatin1String("L") ? key("L") : key("C");
  const QString batch = adjustment.batch == QLatin1String("O") ? key("O") : key("A");
  Params row = yearOf(context, adjustment.empNo);
  data::Transaction tx(db);
  if (Status s = tx.begin(); !s) return s;
  // True for a new row, whose storedType is empty, and for a changed type. With an unchanged type
  // the query would find the very row being edited and refuse it.
  if (type != storedType) {
    auto other = db.selectOne(QStringLiteral("SELECT TYPE FROM IR8A_ADJ WHERE IRYEAR = :IRYEAR "
                                             "AND EMPCODE = :EMPCODE AND TYPE = :TYPE"),
                              {{key("IRYEAR"), context.yearText()},
                               {key("EMPCODE"), adjustment.empNo},
                               {key("TYPE"), type}});
    // Two levels: the outer test is a failed query, the inner one a row that was found.
    if (!other) return other.error();
    if (*other) return fail(adjustment_messages::taken(adjustment.empNo, type));
  }
  // Every stored column is written; an amount missing from the adjustment goes in as 0 rather than
  // keeping its old value.
  QVariantMap values{{key("BATCH_IND"), batch}};
  for (const QString& c : storedColumns()) values.insert(c, data::stored(adjustment.amount(c)));
  Status s;
  if (storedType.isEmpty()) {
    QVariantMap inserted = values;
    inserted.insert(key("IRYEAR"), context.yearText());
    inserted.insert(key("EMPCODE"), adjustment.empNo);
    inserted.insert(key("TYPE"), type);
    s = data::insertRow(db, key("IR8A_ADJ"), inserted);
  } else {
    // The condition uses the old type and the values carry the new one. Going from "C" to "L" thus
    // turns the "C" row into the "L" row, leaving no second row behind.
    values.insert(key("TYPE"), type);
    auto changed = data::updateRows(db, key("IR8A_ADJ"),
                                    {{key("IRYEAR"), context.yearText()},
                                     {key("EMPCODE"), adjustment.empNo},
                                     {key("TYPE"), storedType}},
                                    values);
    if (!changed) return changed.error();
    // No match means the row is no longer there under storedType; it is reported instead of being
    // inserted again.
    if (*changed == 0)
      return fail(QStringLiteral("The adjustment of employee# %1 was deleted meanwhile.")
                      .arg(adjustment.empNo));
  }
  // Carries the insert's outcome only; the update branch has already returned its own failures.
  if (!s) return s;
  return tx.commit();
}

// The condition names no TYPE, so the "C" and "L" rows go together in a single statement.
Result<qint64> deleteAdjustments(data::Database& db, const session::YearContext& context,
                                 const QString& empNo) {
  if (Status s = session::requireChangeRight(context, QStringLiteral("Deleting an adjustment")); !s)
    return s.error();
  return db.exec(
      QStringLiteral("DELETE FROM IR8A_ADJ WHERE EMPCODE = :EMPCODE AND IRYEAR = :IRYEAR"),
      yearOf(context, empNo));
}

Result<std::optional<QMap<QString, Money>>> computedAmounts(data::Database& db,
                                                            const session::YearContext& context,
                                                            const QString& empNo,
                                                            Prompter& prompter,
                                                            Progress& progress) {
  if (empNo.trimmed().isEmpty()) return fail(adjustment_messages::kPickEmployee);
  compute::Ir8aOptions options;
  // Keeps an adjustment already stored from flowing into the amounts that a new one starts from.
  options.mergeAndAdjust = false;
  options.fromEmp = options.toEmp = empNo;
  auto run = compute::computeIr8a(db, context, options, prompter, progress);
  if (!run) return run.error();
  // The condition has no year, so this must come after the run above, which leaves its rows under
  // the user's ID.
  auto row = db.selectOne(QStringLiteral("SELECT * FROM IR8AR WHERE USERID = :USERID AND "
                                         "EMPCODE = :EMPCODE AND TYPE = 'C'"),
                          {{key("USERID"), context.user}, {key("EMPCODE"), empNo}});
  if (!row) return row.error();
  // An empty optional is a success without a row, distinct from a row whose amounts are all 0.
  if (!*row) return std::optional<QMap<QString, Money>>();
  QMap<QString, Money> amounts;
  // Must come before the two assignments below, which replace values read here. With GRATUITY1
  // 1000, GRATUITY2 500, GRATUITY3 200 and the others 0, GRATUITYAMT becomes 1200. TOTAL stays as
  // the computation stored it.
  for (const QString& c : storedColumns()) amounts.insert(c, (*row)->money(c));
  // Compensation for loss of office (GRATUITY2) is reported apart from the lump sum.
  amounts[key("GRATUITYAMT")] = amounts[key("GRATUITY1")] + amounts[key("GRATUITY3")] +
                                amounts[key("GRATUITY4")] + amounts[key("GRATUITY5")];
  // Replaces the value read from the row: a PROFIT of 300 gives 300 here, while PROFIT_BEFORE_2003
  // stays as read.
  amounts[key("PROFIT_AFTER_2003")] = amounts[key("PROFIT")];
  return std::optional<QMap<QString, Money>>(std::move(amounts));
}

}  // namespace ye::records
