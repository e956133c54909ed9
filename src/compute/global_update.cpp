/*
 * Keeps the year's global allowance and writes one remark into the Appendix records of a whole
 * selection of employees. The allowance side checks method and group against the fixed choice
 * lists before it stores the IR8APARA row. applyGlobalRemark first fits the texts to their
 * columns, then builds one employee condition and reuses it, so that the count, the inserts and
 * the updates reach the same people. Missing records are inserted before the updates run, in one
 * transaction.
 */
#include "compute/global_update.h"

#include "data/table_io.h"

namespace ye::compute {

namespace {

// Compares the stored values, not the titles, so the empty value behind "NA" is accepted too.
bool isChoice(const std::vector<Choice>& choices, const QString& value) {
  for (const Choice& c : choices)
    if (c.value == value) return true;
  return false;
}

// The value as the column stores it (cut to its width).
Result<QVariant> stored(const char* table, const char* column, const QString& text) {
  // An unknown table leaves the column null as well, so one test covers both mistakes.
  const data::Table* t = data::findTable(table);
  const data::Column* c = t ? data::findColumn(*t, column) : nullptr;
  if (!c)
    return fail(QStringLiteral("The table %1 has no column %2.")
                    .arg(QLatin1String(table), QLatin1String(column)));
  return data::toStorage(*c, text);
}

}  // namespace

// These values end up in IR8APARA.METHOD, where the IR8A run compares them with "O" and "H"; under
// the empty one it adds no allowance. A new method needs a branch there too.
const std::vector<Choice>& allowanceMethods() {
  static const std::vector<Choice> choices{
      {QStringLiteral("Calendar Day/365 * Yearly Amount"), QStringLiteral("O")},
      {QStringLiteral("Yearly Amount = Yearly Amount/12 * No of Service Months"),
       QStringLiteral("H")},
      {QStringLiteral("NA"), QString()},
  };
  return choices;
}

// With "N" the IR8A run leaves out employees whose SOCSO_CLASS is not zero; the empty value
// applies no such test.
const std::vector<Choice>& allowanceGroups() {
  static const std::vector<Choice> choices{
      {QStringLiteral("Normal staff (Excludes Casual worker)"), QStringLiteral("N")},
      {QStringLiteral("NA"), QString()},
  };
  return choices;
}

Result<std::optional<GlobalAllowance>> loadGlobalAllowance(const data::Database& db, int year) {
  auto row = db.selectOne(QStringLiteral("SELECT %1, ALLW, METHOD, GROUPID FROM IR8APARA "
                                         "WHERE %2 = :YEAR")
                              .arg(data::Dialect::quote("DESC"), data::Dialect::quote("YEAR")),
                          {{QStringLiteral("YEAR"), QString::number(year)}});
  if (!row) return row.error();
  // The outer test caught a failed query; this one finds a year without a row, which is a success
  // holding an empty optional.
  if (!*row) return std::optional<GlobalAllowance>();
  const data::Row& r = **row;
  return std::optional<GlobalAllowance>(
      GlobalAllowance{r.text(u"DESC"), r.money(u"ALLW"), r.text(u"METHOD"), r.text(u"GROUPID")});
}

Status saveGlobalAllowance(data::Database& db, int year, const GlobalAllowance& allowance) {
  // Both checks come before the write, so a refused value leaves the row as it was.
  if (!isChoice(allowanceMethods(), allowance.method))
    return fail(
        QStringLiteral("\"%1\" is not a method of the global allowance.").arg(allowance.method));
  if (!isChoice(allowanceGroups(), allowance.group))
    return fail(QStringLiteral("\"%1\" is not a type of payment of the global allowance.")
                    .arg(allowance.group));
  return data::upsertRow(db, QStringLiteral("IR8APARA"),
                         {{QStringLiteral("YEAR"), QString::number(year)}},
                         {{QStringLiteral("DESC"), allowance.description},
                          {QStringLiteral("ALLW"), data::stored(allowance.amount)},
                          {QStringLiteral("METHOD"), allowance.method},
                          {QStringLiteral("GROUPID"), allowance.group}});
}

// Remark leaves the switch and takes the name after it, so the function has a result on each path.
QString remarkColumn(RemarkField field) {
  switch (field) {
    case RemarkField::GratuityRemark:
      return QStringLiteral("GRATUITY_REMARK");
    case RemarkField::DetailShare:
      return QStringLiteral("DETAIL_SHARE");
    case RemarkField::Remark:
      break;
  }
  return QStringLiteral("REMARK");
}

QString joinRemark(const QStringList& texts) {
  // Blank texts add no separator: " a ", "" and "b" give "a b".
  QStringList parts;
  for (const QString& t : texts)
    if (!t.trimmed().isEmpty()) parts << t.trimmed();
  return parts.join(QLatin1Char(' '));
}

Result<qint64> applyGlobalRemark(data::Database& db, const session::YearContext& context,
                                 RemarkField field, const QStringList& texts) {
  const QString column = remarkColumn(field);
  // The temporary byte array lives until the end of the full expression, so its pointer holds for
  // the call. A text that cannot be stored ends the work before the transaction begins.
  auto remark = stored("IRDX8A", column.toLatin1().constData(), joinRemark(texts));
  if (!remark) return remark.error();
  // value() gives an empty string for an index past the end, so fewer than two texts are accepted.
  auto remark1 = stored("APPD8B", "REMARK1", texts.value(0));
  if (!remark1) return remark1.error();
  auto remark2 = stored("APPD8B", "REMARK2", texts.value(1));
  if (!remark2) return remark2.error();

  const QString year = data::Dialect::quote("YEAR");
  // The condition below is handed this same set while its text is built, so the text must be
  // complete before the first statement runs.
  data::Params params{{QStringLiteral("USERID"), context.user},
                      {QStringLiteral("YEARSTART"), context.yearStart()},
                      {QStringLiteral("YEAR"), context.yearText()},
                      {QStringLiteral("REMARK"), *remark},
                      {QStringLiteral("REMARK1"), *remark1},
                      {QStringLiteral("REMARK2"), *remark2}};
  // The user's employees who had not left before the year began.
  const QString employees =
      QStringLiteral(
          " FROM EMPLOYEE, EMPSERV WHERE EMPLOYEE.EMP_NO = EMPSERV.EMP_NO "
          "AND EMPSERV.USERID = :USERID AND (EMPLOYEE.TERMINATION_DATE IS NULL "
          "OR EMPLOYEE.TERMINATION_DATE >= :YEARSTART)") +
      context.employeeCondition().appendTo(db.dialect(), params);

  data::Transaction tx(db);
  if (Status s = tx.begin(); !s) return s.error();
  auto counted = db.selectOne(QStringLiteral("SELECT COUNT(*) AS N") + employees, params);
  if (!counted) return counted.error();
  const qint64 n = *counted ? (*counted)->integer(u"N") : 0;

  // The fixed parts name the year column (%1), the remark column (%2) and the type column (%3).
  auto fixed = [&](const char* text) {
    // Only the literal pieces pass through here. The employee condition is joined on afterwards,
    // so a percent sign in it is not taken for a marker.
    return QString::fromLatin1(text)
        .replace(QLatin1String("%1"), year)
        .replace(QLatin1String("%2"), data::Dialect::quote(column))
        .replace(QLatin1String("%3"), data::Dialect::quote("TYPE"));
  };
  // The insert must come first, since the update reaches only existing records. An employee who
  // has a record of type 'O' for the year, at whatever place, gets no second one. The cast gives
  // the bare parameter in the select list a type.
  QStringList statements{
      fixed("INSERT INTO IRDX8A (EMPCODE, %1, REC_ID, REC_COUNT_ID) "
            "SELECT EMPLOYEE.EMP_NO, CAST(:YEAR AS VARCHAR(4)), 'O', 1") +
          employees +
          fixed(" AND NOT EXISTS (SELECT 1 FROM IRDX8A X WHERE X.EMPCODE = EMPLOYEE.EMP_NO "
                "AND X.%1 = :YEAR AND X.REC_ID = 'O')"),
      fixed("UPDATE IRDX8A SET %2 = :REMARK WHERE %1 = :YEAR AND REC_ID = 'O' "
            "AND EMPCODE IN (SELECT EMPLOYEE.EMP_NO") +
          employees + QStringLiteral(")")};
  // The joined remark has gone to IRDX8A by now; here the first two texts go separately, again
  // with the insert ahead of the update.
  if (field == RemarkField::DetailShare) {
    // The remark row of the first page of share option records.
    statements << fixed(
                      "INSERT INTO APPD8B (EMP_NO, %1, GRPID, %3) "
                      "SELECT EMPLOYEE.EMP_NO, CAST(:YEAR AS VARCHAR(4)), 1, 'REM'") +
                      employees +
                      fixed(
                          " AND NOT EXISTS (SELECT 1 FROM APPD8B B WHERE B.EMP_NO = "
                          "EMPLOYEE.EMP_NO AND B.%1 = :YEAR AND B.GRPID = 1 AND B.%3 = 'REM')")
               << fixed(
                      "UPDATE APPD8B SET REMARK1 = :REMARK1, REMARK2 = :REMARK2 "
                      "WHERE %1 = :YEAR AND GRPID = 1 AND %3 = 'REM' "
                      "AND EMP_NO IN (SELECT EMPLOYEE.EMP_NO") +
                      employees + QStringLiteral(")");
  }
  for (const QString& sql : statements) {
    auto done = db.exec(sql, params);
    if (!done) return done.error();
  }
  if (Status s = tx.commit(); !s) return s.error();
  // The employees counted at the start, not the rows written.
  return n;
}

}  // namespace ye::compute
