/*
 * Builds the pick list for one condition line of the query generator. valueListFor normalises the
 * field name, walks a chain of cases and lets the first match set the headings; the rows then come
 * from fill, for a plain select, or from employeesOfYear, which also tests each employee against
 * the pay groups' calendars. Both append to the same ValueList and hand back a Status, which is
 * checked once after the chain. The two lookup tables serve as tests as well: an empty result
 * means the field is not of that kind and the chain moves on.
 */
#include "session/query_values.h"

#include "data/dialect.h"

#include <QHash>

namespace ye::session {

namespace {

using data::Dialect;

// Gives the TYPE under which the LIST table keeps the field's choices, or an empty string for a
// field that has none. Fields may share a type: both RFUND_CODE fields read the FUND rows.
QString listType(const QString& field) {
  static const QHash<QString, QString> types = {
      {QStringLiteral("SOCSO_CLASS"), QStringLiteral("CASUAL")},
      {QStringLiteral("DAYRATE_FMLR_CODE"), QStringLiteral("REP")},
      {QStringLiteral("NPLRATE_FMLR_CODE"), QStringLiteral("REP")},
      {QStringLiteral("SEX"), QStringLiteral("SEX")},
      {QStringLiteral("PAY_TYPE"), QStringLiteral("PAYTYPE")},
      {QStringLiteral("SEX_TITLE"), QStringLiteral("TITLE")},
      {QStringLiteral("MARITAL_STATUS"), QStringLiteral("MARITAL")},
      {QStringLiteral("RFUND_CODE1"), QStringLiteral("FUND")},
      {QStringLiteral("RFUND_CODE2"), QStringLiteral("FUND")}};
  return types.value(field);
}

// Works as listType does, for the CATEGORY of the CODE table. A field may appear with and without
// its _CODE ending, so DEPARTMENT and DEPARTMENT_CODE offer the same DEP rows.
QString codeCategory(const QString& field) {
  static const QHash<QString, QString> categories = {
      {QStringLiteral("COMPANY_CODE"), QStringLiteral("COM")},
      {QStringLiteral("COMPANY"), QStringLiteral("COM")},
      {QStringLiteral("SECTION_CODE"), QStringLiteral("SEC")},
      {QStringLiteral("RACE_CODE"), QStringLiteral("RAC")},
      {QStringLiteral("NATIONAL_CODE"), QStringLiteral("NAT")},
      {QStringLiteral("OCCUPATION_CODE"), QStringLiteral("OCU")},
      {QStringLiteral("OCCUPATION"), QStringLiteral("OCU")},
      {QStringLiteral("COST_CENTRE_CODE"), QStringLiteral("CST")},
      {QStringLiteral("COST_CENTRE"), QStringLiteral("CST")},
      {QStringLiteral("DEPARTMENT_CODE"), QStringLiteral("DEP")},
      {QStringLiteral("DEPARTMENT"), QStringLiteral("DEP")},
      {QStringLiteral("CATEGORY_CODE"), QStringLiteral("CAT")},
      {QStringLiteral("CATEGORY"), QStringLiteral("CAT")},
      {QStringLiteral("BENEFIT_SCHEME"), QStringLiteral("BEN")},
      {QStringLiteral("RELIGION_CODE"), QStringLiteral("REL")},
      {QStringLiteral("CLASSIFICATION_CODE"), QStringLiteral("CLS")},
      {QStringLiteral("JOB_GRADE_CODE"), QStringLiteral("JOB")},
      {QStringLiteral("EDUCATION_C0DE"), QStringLiteral("EDU")},
      {QStringLiteral("DIVISION_CODE"), QStringLiteral("DIV")},
      {QStringLiteral("BRANCH_CODE"), QStringLiteral("BRH")},
      {QStringLiteral("LOCATION_CODE"), QStringLiteral("LOC")},
      {QStringLiteral("LEAVE_SCHEME"), QStringLiteral("LSC")}};
  return categories.value(field);
}

// The names in columns are the select's own column names, and their order must follow the headings
// the caller has put in out.columns, since cells and headings are matched by position alone.
Status fill(const data::Database& db, const QString& sql, const data::Params& params,
            const QStringList& columns, ValueList& out) {
  auto rows = db.select(sql, params);
  // A failed select returns before a row is added, so out still holds just its headings.
  if (!rows) return rows.error();
  for (const data::Row& r : *rows) {
    QStringList row;
    for (const QString& c : columns) row << r.text(c);
    out.rows.push_back(row);
  }
  return {};
}

// A missing date gives an empty cell; 5 March 2014 gives 05/03/2014.
QString shownDate(const QDate& d) {
  return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

// The employees of the year by number: out when last paid before their pay group's year starts
// or hired after it ends.
Status employeesOfYear(const data::Database& db, const YearContext& context, bool nameFirst,
                       ValueList& out) {
  // The calendar is loaded before the scan because every row below is tested against it.
  auto calendar = PayGroupCalendar::load(db, context);
  if (!calendar) return calendar.error();
  return db.forEach(
      QStringLiteral("SELECT EMP_NO, EMP_NAME, PAY_GROUP, HIRED_DATE, LAST_PAYMENT_DATE, "
                     "TERMINATION_DATE FROM EMPLOYEE ORDER BY EMP_NO"),
      {}, [&](const data::Row& r) {
        const EmploymentDates e{r.text(u"PAY_GROUP"), r.date(u"HIRED_DATE"),
                                r.date(u"LAST_PAYMENT_DATE"), r.date(u"TERMINATION_DATE")};
        // True is returned for an employee left out as well, so that the scan goes on to the next
        // one.
        if (!belongsToYearA(e, *calendar)) return true;
        QStringList row{r.text(u"EMP_NO"), r.text(u"EMP_NAME"), shownDate(e.hired),
                        shownDate(e.lastPayment)};
        // The picker takes column 0 unless told otherwise, so the swap makes the name the value
        // instead of the number.
        if (nameFirst) row.swapItemsAt(0, 1);
        out.rows.push_back(row);
        return true;
      });
}

}  // namespace

Result<ValueList> valueListFor(const data::Database& db, const YearContext& context,
                               const QString& type, const QString& fieldName) {
  // Trimming and capitals let " emp_no " match the same case as EMP_NO.
  const QString field = fieldName.trimmed().toUpper();
  ValueList out;
  out.title = field;
  // DESC is a reserved word of SQL, so as a column name it has to be quoted in each statement.
  const QString desc = Dialect::quote("DESC");
  Status s;
  // The type is tested before any field name: a date line gets the calendar even when its field
  // has a list. No rows are read for it.
  if (type.trimmed().toUpper() == QLatin1String("D")) {
    out.calendar = true;
    out.title = QStringLiteral("Calendar");
  } else if (const QString list = listType(field); !list.isEmpty()) {
    out.columns = {{QStringLiteral("DESC"), 30}, {QStringLiteral("VALUE"), 10}};
    // The user reads the description in column 0, while the condition gets the stored code in
    // column 1.
    out.taken = 1;
    s = fill(db,
             QStringLiteral("SELECT %1, %2 FROM LIST WHERE %3 = :TYPE ORDER BY ID")
                 .arg(desc, Dialect::quote("VALUE"), Dialect::quote("TYPE")),
             {{QStringLiteral("TYPE"), list}}, {QStringLiteral("DESC"), QStringLiteral("VALUE")},
             out);
  } else if (field == QLatin1String("PAY_GROUP")) {
    out.columns = {{QStringLiteral("PAY GROUP"), 10}};
    // The year is bound as a number here but as text for FW_LEVY below; keep each as it is when
    // editing.
    s = fill(db,
             QStringLiteral("SELECT PAY_GROUP FROM PGRP_HDR WHERE %1 = :YEAR ORDER BY PAY_GROUP")
                 .arg(Dialect::quote("YEAR")),
             {{QStringLiteral("YEAR"), context.year}}, {QStringLiteral("PAY_GROUP")}, out);
  } else if (field == QLatin1String("EMP_NO") || field == QLatin1String("SUPERVISOR_CODE")) {
    // These headings follow the cell order of employeesOfYear without the swap; the EMP_NAME case
    // below lists them with the first two exchanged.
    out.columns = {{QStringLiteral("EMPCODE"), 12},
                   {QStringLiteral("NAME"), 30},
                   {QStringLiteral("HIRE DATE"), 10},
                   {QStringLiteral("LAST PAYMENT DATE"), 10}};
    s = employeesOfYear(db, context, false, out);
  } else if (field == QLatin1String("FUND_LEVY")) {
    out.columns = {{QStringLiteral("CLASS"), 10}, {QStringLiteral("DESC"), 30}};
    s = fill(db,
             QStringLiteral("SELECT CLASS, %1 FROM FW_LEVY WHERE %2 = :YEAR ORDER BY CLASS")
                 .arg(desc, Dialect::quote("YEAR")),
             {{QStringLiteral("YEAR"), context.yearText()}},
             {QStringLiteral("CLASS"), QStringLiteral("DESC")}, out);
  } else if (field == QLatin1String("BANK_ID")) {
    // The value is the BANK_ID of column 0, so rows that differ only in their branch give the same
    // value.
    out.columns = {{QStringLiteral("BANK_ID"), 4},
                   {QStringLiteral("BANK_BRANCH"), 6},
                   {QStringLiteral("BANK_NAME"), 40}};
    s = fill(
        db,
        QStringLiteral("SELECT BANK_ID, BANK_BRANCH, BANK_NAME FROM PAY_BANK ORDER BY BANK_ID, "
                       "BANK_BRANCH"),
        {}, {QStringLiteral("BANK_ID"), QStringLiteral("BANK_BRANCH"), QStringLiteral("BANK_NAME")},
        out);
  } else if (const QString category = codeCategory(field); !category.isEmpty()) {
    out.columns = {{QStringLiteral("CODE"), 8}, {QStringLiteral("DESCRIPTION"), 30}};
    s = fill(db,
             QStringLiteral("SELECT CODE, %1 FROM CODE WHERE CATEGORY = :CATEGORY ORDER BY CODE")
                 .arg(desc),
             {{QStringLiteral("CATEGORY"), category}},
             {QStringLiteral("CODE"), QStringLiteral("DESC")}, out);
  } else if (field == QLatin1String("EMP_NAME")) {
    out.columns = {{QStringLiteral("NAME"), 30},
                   {QStringLiteral("EMPCODE"), 12},
                   {QStringLiteral("HIRE DATE"), 10},
                   {QStringLiteral("LAST PAYMENT DATE"), 10}};
    s = employeesOfYear(db, context, true, out);
  }
  // A field that matched no case leaves s at its initial success, and the caller gets a list with
  // a title but no columns.
  if (!s) return s.error();
  return out;
}

}  // namespace ye::session
