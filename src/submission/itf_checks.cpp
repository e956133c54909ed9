/*
 * Finds employees whose data would hold up a submission and decides whether the run may go on.
 * prepareItf drives the work: it reports nationality codes without an IRAS code, then runs
 * employeesToFix for each check and hands the rows it gets to the findings object. The query and
 * the saving of a corrected row both follow the columns of checkDefinition, so the values of a row
 * have meaning only together with its check. The address marking at the end is reached only when
 * nothing was found.
 */
#include "submission/itf_checks.h"

#include "data/table_io.h"

namespace ye::submission {

namespace {

using L = CheckColumn::Lookup;

// The employees a check looks at: still paid in the previous year or later, hired before the
// year of assessment.
QString window(data::Params& params, const session::YearContext& context) {
  // With context.year 2024 the bounds are 1 January 2023 and 1 January 2025. A last payment on 31
  // December 2022 drops the employee, a missing one keeps him, and a hire date of 31 December 2024
  // is the last one accepted. A null HIRED_DATE fails the comparison and leaves him out. Both
  // values go into the caller's params, which must be passed along with the returned text.
  params.insert(QStringLiteral("DATE1"), QDate(context.year - 1, 1, 1));
  params.insert(QStringLiteral("NEXT_DATE"), QDate(context.year + 1, 1, 1));
  return QStringLiteral(
      "(EMPLOYEE.LAST_PAYMENT_DATE IS NULL OR EMPLOYEE.LAST_PAYMENT_DATE >= :DATE1) AND "
      "EMPLOYEE.HIRED_DATE < :NEXT_DATE");
}

// Null, empty and spaces-only values all count as blank. The column name becomes part of the SQL
// text, so pass only names fixed in the code.
QString blank(const char* column) {
  return QStringLiteral("COALESCE(TRIM(EMPLOYEE.%1), '') = ''").arg(QString::fromLatin1(column));
}

// The text is placed after an AND in employeesToFix. The conditions that contain an OR therefore
// carry their own brackets; without them the OR would let in employees outside the window.
QString condition(EmployeeCheck check) {
  switch (check) {
    case EmployeeCheck::Nationality:
      // SPR is asked for again just like a blank code, although the column is filled.
      return QStringLiteral("(EMPLOYEE.NATIONAL_CODE = 'SPR' OR ") + blank("NATIONAL_CODE") +
             QLatin1Char(')');
    case EmployeeCheck::Fin:
      // An identity number that is not an NRIC asks for the FIN; without one (a work permit
      // or passport holder) there is nothing to ask.
      return QStringLiteral("(") + blank("INCOME_TAX_AC_NO") + QStringLiteral(" AND NOT ") +
             blank("NEW_IC") + QStringLiteral(" AND SUBSTR(EMPLOYEE.NEW_IC, 1, 1) <> 'S')");
    case EmployeeCheck::Gender:
      return blank("SEX");
    // One filled address line is enough: ADDR2 alone with a postal code passes, while three full
    // lines without a postal code are found.
    case EmployeeCheck::Address:
      return QStringLiteral("((") + blank("ADDR1") + QStringLiteral(" AND ") + blank("ADDR2") +
             QStringLiteral(" AND ") + blank("ADDR3") + QStringLiteral(") OR ") +
             blank("POSTAL_CODE") + QLatin1Char(')');
  }
  return {};
}

}  // namespace

const CheckDefinition& checkDefinition(EmployeeCheck check) {
  // The definitions are built once and returned by reference, so callers may keep the reference.
  // The order of the columns is also the order of CheckRow::values; a column that is not editable
  // still takes up its place there.
  static const CheckDefinition nationality{
      QStringLiteral("Update Nationality Dialog"),
      QStringLiteral("Please fill the Nationality Code."),
      QStringLiteral("Please setup the National code to continue the IRAS submission!"),
      {{QStringLiteral("NATIONAL_CODE"), QStringLiteral("NATIONAL_CODE"), 9, true,
        L::Nationality}}};
  static const CheckDefinition fin{
      QStringLiteral("Update Fin Number Dialog"),
      QStringLiteral("Please fill the Employment FIN# Number."),
      QStringLiteral("Please setup the Fin Number are updated to continue the IRAS submission!"),
      {{QStringLiteral("NEW_IC"), QStringLiteral("NEW_IC"), 16, false},
       {QStringLiteral("INCOME_TAX_AC_NO"), QStringLiteral("FIN_NO"), 16, true}}};
  static const CheckDefinition gender{
      QStringLiteral("Update Gender Dialog"),
      QStringLiteral("Please fill the gender."),
      QStringLiteral("Please fill in Gender to continue the IRAS submission!"),
      {{QStringLiteral("NEW_IC"), QStringLiteral("NEW_IC"), 16, false},
       {QStringLiteral("SEX"), QStringLiteral("GENDER"), 16, true, L::Gender}}};
  static const CheckDefinition address{
      QStringLiteral("Update Address Dialog"),
      QStringLiteral("Please fill the Address and Postal Code."),
      QStringLiteral("Please fill in Address to continue the IRAS submission!"),
      {{QStringLiteral("NEW_IC"), QStringLiteral("NEW_IC"), 16, false},
       {QStringLiteral("ADDR1"), QStringLiteral("ADDR1"), 16, true},
       {QStringLiteral("ADDR2"), QStringLiteral("ADDR2"), 16, true},
       {QStringLiteral("ADDR3"), QStringLiteral("ADDR3"), 16, true},
       {QStringLiteral("POSTAL_CODE"), QStringLiteral("POSTAL_CODE"), 16, true}}};
  switch (check) {
    case EmployeeCheck::Nationality:
      return nationality;
    case EmployeeCheck::Fin:
      return fin;
    case EmployeeCheck::Gender:
      return gender;
    case EmployeeCheck::Address:
      break;
  }
  return address;
}

// Only the gender check has a second wording; every other pair of check and format falls back to
// the definition's message.
QString stopMessageOf(EmployeeCheck check, SubmissionFormat format) {
  if (check == EmployeeCheck::Gender && format == SubmissionFormat::Crimson)
    return QStringLiteral("Please fill in gender to continue the IRAS submission!");
  return checkDefinition(check).stopMessage;
}

// Nationality has to stay first: prepareItf breaks off at the first other check once something was
// found, so a nationality check placed later would be skipped.
const std::vector<EmployeeCheck>& employeeChecks() {
  static const std::vector<EmployeeCheck> all{EmployeeCheck::Nationality, EmployeeCheck::Fin,
                                              EmployeeCheck::Gender, EmployeeCheck::Address};
  return all;
}

Result<QStringList> unmappedNationalities(const data::Database& db) {
  QStringList codes;
  Status s = db.forEach(QStringLiteral("SELECT CODE FROM CODE WHERE CATEGORY = 'NAT' AND "
                                       "COALESCE(TRIM(N1CLAIM), '') = '' ORDER BY CODE"),
                        {}, [&](const data::Row& r) {
                          codes << r.text(u"CODE");
                          return true;
                        });
  if (!s) return s.error();
  return codes;
}

Result<std::vector<CheckRow>> employeesToFix(const data::Database& db,
                                             const session::YearContext& context,
                                             EmployeeCheck check) {
  const CheckDefinition& definition = checkDefinition(check);
  data::Params params;
  QString columns = QStringLiteral("EMPLOYEE.EMP_NO, EMPLOYEE.EMP_NAME");
  for (const CheckColumn& c : definition.columns)
    columns += QStringLiteral(", EMPLOYEE.") + c.column;
  QString sql = QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM EMPLOYEE WHERE ") +
                window(params, context) + QStringLiteral(" AND ") + condition(check);
  // The user's selection, as the run's conditions select it.
  const QString conditions =
      context.employeeCondition().appendTo(db.dialect(), params, QStringLiteral("SELQ")) +
      context.hideWageCondition().appendTo(db.dialect(), params, QStringLiteral("SELH"));
  // The conditions need EMPSERV, which is joined inside a subselect so that the outer query still
  // gives one row per employee. Without conditions neither the join nor USERID is added, and the
  // whole window is searched.
  if (!conditions.isEmpty()) {
    params.insert(QStringLiteral("USERID"), context.user);
    sql += QStringLiteral(
               " AND EMPLOYEE.EMP_NO IN (SELECT EMPLOYEE.EMP_NO FROM EMPLOYEE JOIN EMPSERV ON "
               "EMPSERV.EMP_NO = EMPLOYEE.EMP_NO AND EMPSERV.USERID = :USERID WHERE 1 = 1") +
           conditions + QLatin1Char(')');
  }
  sql += QStringLiteral(" ORDER BY EMPLOYEE.EMP_NO");
  std::vector<CheckRow> rows;
  Status s = db.forEach(sql, params, [&](const data::Row& r) {
    CheckRow row{r.text(u"EMP_NO"), r.text(u"EMP_NAME"), {}};
    // Values are read in column order, because saveCheckRow finds each one again by its index.
    for (const CheckColumn& c : definition.columns) row.values << r.text(c.column);
    rows.push_back(std::move(row));
    return true;
  });
  if (!s) return s.error();
  return rows;
}

// All values are checked before the single update, so a refusal at any column leaves the employee
// unchanged. Blank values pass both lookups and are stored.
Status saveCheckRow(data::Database& db, EmployeeCheck check, const CheckRow& row) {
  const CheckDefinition& definition = checkDefinition(check);
  QVariantMap values;
  for (size_t i = 0; i < definition.columns.size(); ++i) {
    const CheckColumn& c = definition.columns[i];
    if (!c.editable) continue;
    // A list shorter than the columns gives an empty text here. Trimming comes before the lookups,
    // so " F " is stored as F, while a small f is refused.
    const QString value = row.values.value(static_cast<qsizetype>(i)).trimmed();
    if (c.lookup == L::Gender && !value.isEmpty() && value != QLatin1String("F") &&
        value != QLatin1String("M"))
      return fail(check_messages::kGenderInvalid);
    if (c.lookup == L::Nationality && !value.isEmpty()) {
      auto known = db.selectOne(
          QStringLiteral("SELECT CODE FROM CODE WHERE CATEGORY = 'NAT' AND CODE = :CODE"),
          {{QStringLiteral("CODE"), value}});
      // A failed query and a code without a row are different outcomes: the first returns the
      // database error, the second the message for the user.
      if (!known) return known.error();
      if (!*known) return fail(check_messages::unknownNationality(value));
    }
    values.insert(c.column, value);
  }
  auto done = data::updateRows(db, QStringLiteral("EMPLOYEE"),
                               {{QStringLiteral("EMP_NO"), row.empNo}}, values);
  if (!done) return done.error();
  return {};
}

// A null postal code has length 0 and is marked; six characters with blanks around them are not.
// Rows that don't match keep the value they have. The user's selection plays no part, so this can
// reach employees that employeesToFix would not list for him.
Result<qint64> markForeignAddresses(data::Database& db, const session::YearContext& context) {
  data::Params params;
  return db.exec(QStringLiteral("UPDATE EMPLOYEE SET IS_EA_OLD = 'F' WHERE ") +
                     window(params, context) +
                     QStringLiteral(" AND (LENGTH(TRIM(COALESCE(POSTAL_CODE, ''))) <> 6)"),
                 params);
}

Result<bool> prepareItf(data::Database& db, const session::YearContext& context,
                        PreparationFindings& findings) {
  bool stopped = false;
  auto unmapped = unmappedNationalities(db);
  if (!unmapped) return unmapped.error();
  if (!unmapped->isEmpty()) {
    findings.unmappedNationalities(*unmapped);
    // The call before may have changed the CODE table, so the codes are read again. If all of them
    // are mapped by now, the run carries on as if none had been missing.
    auto again = unmappedNationalities(db);
    if (!again) return again.error();
    if (!again->isEmpty()) {
      findings.stillUnmapped(*again);
      stopped = true;
    }
  }
  for (EmployeeCheck check : employeeChecks()) {
    // If a mapping is still missing and the front end does not want everything, Nationality is
    // still checked and the loop ends at Fin. With checksEverything the loop goes through all the
    // checks.
    if (stopped && !findings.checksEverything() && check != EmployeeCheck::Nationality) break;
    auto rows = employeesToFix(db, context, check);
    if (!rows) return rows.error();
    if (rows->empty()) continue;
    findings.employeesToFix(check, std::move(*rows));
    // Set even if the user corrected the rows during the call: the data is not queried again here,
    // so the run must be started anew.
    stopped = true;
  }
  if (stopped) return false;
  if (auto marked = markForeignAddresses(db, context); !marked) return marked.error();
  return true;
}

}  // namespace ye::submission
