/*
 * Offers a fixed list of employee fields, loads the values each can take and turns the picked ones
 * into a Condition. The field's source chooses the query; its table and column serve only the
 * condition that is built afterwards. All the queries name their columns CODE1 and CODE2, so one
 * loop reads every result.
 */
#include "query/adhoc_query.h"

#include "data/dialect.h"

#include <QDate>

namespace ye::query {

namespace {

using S = AdhocField::Source;

// Builds an entry whose values come from the CODE table: `cat` picks the rows there, while `table`
// and `column` name where the employee's own code is held.
AdhocField category(const char* caption, const char* cat, const char* table, const char* column) {
  return {QLatin1String(caption), S::Category,           QLatin1String(cat),
          QLatin1String(table),   QLatin1String(column), QStringLiteral("CODE"),
          QStringLiteral("DESC")};
}

}  // namespace

const std::vector<AdhocField>& adhocFields() {
  // Built on the first call and unchanged from then on, so the pointers findAdhocField() returns
  // stay valid.
  static const std::vector<AdhocField> fields = {
      {QStringLiteral("Employee#"),
       S::Employees,
       {},
       QStringLiteral("EMPLOYEE"),
       QStringLiteral("EMP_NO"),
       QStringLiteral("EMP_NO"),
       QStringLiteral("EMP_NAME")},
      // A name is picked, but the employee's number is what selects: two employees may share a
      // name.
      {QStringLiteral("Name"),
       S::Names,
       {},
       QStringLiteral("EMPLOYEE"),
       QStringLiteral("EMP_NO"),
       QStringLiteral("EMP_NAME"),
       QStringLiteral("EMP_NO"),
       true},
      category("Classification", "CLS", "EMPLOYEE", "CLASSIFICATION_CODE"),
      category("Department", "DEP", "EMPSERV", "DEPARTMENT"),
      category("Company ", "COM", "EMPSERV", "COMPANY"),
      category("Cost Centre", "CST", "EMPSERV", "COST_CENTRE"),
      category("Category Code", "CAT", "EMPSERV", "CATEGORY"),
      category("Divison Code", "DIV", "EMPSERV", "DIVISION"),
      category("Division", "DIV", "EMPSERV", "DIVISION"),
      category("Location Code", "LOC", "EMPLOYEE", "LOCATION_CODE"),
      category("Occupation", "OCU", "EMPSERV", "OCCUPATION"),
      category("Job Grade", "JOB", "EMPLOYEE", "JOB_GRADE_CODE"),
      category("Section ", "SEC", "EMPSERV", "SECTION"),
      category("Leave Scheme", "LSC", "EMPLOYEE", "LEAVE_SCHEME"),
      category("Benefit Scheme", "BEN", "EMPLOYEE", "BENEFIT_SCHEME"),
      {QStringLiteral("Fund_levy"),
       S::Levy,
       {},
       QStringLiteral("EMPLOYEE"),
       QStringLiteral("FUND_LEVY"),
       QStringLiteral("CODE"),
       QStringLiteral("DESC")},
      category("Tenure of Service", "TEN", "EMPSERV", "TENURE_SERV"),
      category("Service Grade", "SVS", "EMPSERV", "SERVICE_GRADE"),
      {QStringLiteral("Pay Type"),
       S::PayType,
       {},
       QStringLiteral("EMPLOYEE"),
       QStringLiteral("PAY_TYPE"),
       QStringLiteral("CODE"),
       QStringLiteral("VALUE")},
  };
  return fields;
}

const AdhocField* findAdhocField(const QString& name) {
  const QString wanted = name.trimmed();
  // Captions are tried over the whole list before any column name. "DIVISION" therefore finds the
  // caption "Division", although an earlier entry has the same column.
  for (const AdhocField& f : adhocFields())
    if (f.caption.trimmed().compare(wanted, Qt::CaseInsensitive) == 0) return &f;
  // Where entries share a column the first one wins: "EMP_NO" gives "Employee#", not "Name".
  for (const AdhocField& f : adhocFields())
    if (f.column.compare(wanted, Qt::CaseInsensitive) == 0) return &f;
  return nullptr;
}

Result<std::vector<AdhocValue>> adhocValues(const data::Database& db, const AdhocField& field,
                                            int year) {
  // DESC is a reserved word in SQL, so as a column name it has to be quoted.
  const QString desc = data::Dialect::quote("DESC");
  QString sql;
  data::Params params;
  switch (field.source) {
    case S::Employees:
    case S::Names: {
      const bool byName = field.source == S::Names;
      // An employee without a last payment date is listed too. For 2024 the limit is 1 January
      // 2024: someone last paid on 31 December 2023 is left out. By name, the number comes second
      // in the order, so namesakes keep a fixed sequence.
      sql = QStringLiteral(
                "SELECT %1 AS CODE1, %2 AS CODE2 FROM EMPLOYEE WHERE LAST_PAYMENT_DATE IS NULL "
                "OR LAST_PAYMENT_DATE >= :DATE ORDER BY %3")
                .arg(byName ? QStringLiteral("EMP_NAME") : QStringLiteral("EMP_NO"),
                     byName ? QStringLiteral("EMP_NO") : QStringLiteral("EMP_NAME"),
                     byName ? QStringLiteral("EMP_NAME, EMP_NO") : QStringLiteral("EMP_NO"));
      params.insert(QStringLiteral("DATE"), QDate(year, 1, 1));
      break;
    }
    case S::Category:
      sql = QStringLiteral(
                "SELECT CODE AS CODE1, %1 AS CODE2 FROM CODE WHERE CATEGORY = :CATEGORY ORDER BY "
                "CODE")
                .arg(desc);
      params.insert(QStringLiteral("CATEGORY"), field.category);
      break;
    case S::Levy:
      // The grouping lists each pair of class and description once, however many years from the
      // given one on hold it.
      sql = QStringLiteral(
                "SELECT CLASS AS CODE1, %1 AS CODE2 FROM FW_LEVY WHERE %2 >= :YEAR GROUP BY "
                "CLASS, %1 ORDER BY CLASS, %1")
                .arg(desc, data::Dialect::quote("YEAR"));
      params.insert(QStringLiteral("YEAR"), QString::number(year));
      break;
    case S::PayType:
      sql = QStringLiteral(
                "SELECT %1 AS CODE1, %2 AS CODE2 FROM LIST WHERE %3 = :PAYTYPE ORDER BY %1")
                .arg(data::Dialect::quote("VALUE"), desc, data::Dialect::quote("TYPE"));
      params.insert(QStringLiteral("PAYTYPE"), QStringLiteral("PAYTYPE"));
      break;
  }
  auto rows = db.select(sql, params);
  if (!rows) return rows.error();
  std::vector<AdhocValue> out;
  out.reserve(rows->size());
  for (const data::Row& r : *rows) out.push_back({r.text(u"CODE1"), r.text(u"CODE2")});
  return out;
}

// Expects values already chosen between code1 and code2 by AdhocValue::taken(). An empty list
// gives an empty condition with `exclude` too, so it restricts nothing.
Result<Condition> adhocCondition(const AdhocField& field, const QStringList& values, bool exclude) {
  if (values.isEmpty()) return Condition();
  QVariantList list;
  for (const QString& v : values) list << v;
  auto in = Condition::in(field.table, field.column, list);
  if (!in) return in.error();
  // The negation surrounds the whole IN test. In a text column a missing value compares as empty
  // text, so with `exclude` such an employee is kept.
  return exclude ? in->negated() : *in;
}

}  // namespace ye::query
