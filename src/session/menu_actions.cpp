/*
 * Looks up what the menu shows and puts employee filters in force by writing them into the shared
 * `YearContext`. Two filters live there side by side: the selection condition with its name and
 * description, and the group condition with the group company and the displayed company name.
 * Choosing or clearing one leaves the other alone, except that an ad hoc query also drops the
 * group company. Database errors go back to the caller, and a missing row is kept apart from an
 * error.
 */
#include "session/menu_actions.h"

#include "query/selection.h"

namespace ye {

Result<std::optional<QString>> companyNameOfYear(const data::Database& db, const QString& year) {
  auto row = db.selectOne(QStringLiteral("SELECT COMPANY FROM PAYPARA1 WHERE %1 = :YEAR")
                              .arg(data::Dialect::quote("YEAR")),
                          {{QStringLiteral("YEAR"), year}});
  if (!row) return row.error();
  // Success with nothing inside: the query worked but the year has no row. A row whose company is
  // blank gives an empty string instead, so callers can tell the two apart.
  if (!*row) return std::optional<QString>();
  return std::optional<QString>((*row)->text(u"COMPANY"));
}

Result<bool> irasParametersDefined(const data::Database& db, const QString& year) {
  auto row = db.selectOne(
      QStringLiteral("SELECT %1 FROM IR8APARA WHERE %1 = :YEAR").arg(data::Dialect::quote("YEAR")),
      {{QStringLiteral("YEAR"), year}});
  if (!row) return row.error();
  return row->has_value();
}

// The super-user is answered before the database is asked, so a failing query cannot affect him.
// For others a row with either name is enough; its other columns are not read. TRIM lets names
// stored with padding match.
Result<bool> eIrasMenuShown(const data::Database& db, const session::YearContext& context) {
  if (context.isSuperUser()) return true;
  auto row = db.selectOne(
      QStringLiteral("SELECT PARAMETER FROM CUSTOM WHERE TRIM(PARAMETER) IN ('E-PAYSLIP', "
                     "'E-IR8A')"));
  if (!row) return row.error();
  return row->has_value();
}

QString menuCaption(const session::YearContext& context) {
  return context.assessmentYear() + QStringLiteral(" ASSESSMENT") + QStringLiteral(" FOR YEAR ") +
         context.yearText() + QStringLiteral(" INCOME. ") + QStringLiteral(" [") +
         context.companyName + QStringLiteral("]");
}

namespace {

// `sql` must return CODE and the column named by `nameColumn`, and it takes no bound values. An
// empty table gives an empty list, not an error.
Result<std::vector<ListEntry>> listOf(const data::Database& db, const QString& sql,
                                      const char16_t* nameColumn) {
  auto rows = db.select(sql);
  if (!rows) return rows.error();
  std::vector<ListEntry> out;
  out.reserve(rows->size());
  for (const data::Row& r : *rows) out.push_back({r.text(u"CODE"), r.text(nameColumn)});
  return out;
}

}  // namespace

Result<std::vector<ListEntry>> namedSelections(const data::Database& db) {
  return listOf(db, QStringLiteral("SELECT CODE, DESCRIPTION FROM QUERYHD ORDER BY CODE"),
                u"DESCRIPTION");
}

Result<std::vector<ListEntry>> groupCompanies(const data::Database& db) {
  return listOf(db, QStringLiteral("SELECT CODE, COMPANY FROM PAYPARA2 ORDER BY CODE"), u"COMPANY");
}

// The condition is built first, with the current period as it stands at this call, and the context
// is written only once that has succeeded. The name in force is the code, not the description:
// code "Q1" is shown as "Q1", or as "Q1 (AR)" when the user has a condition of his own.
Status chooseSelection(const data::Database& db, session::YearContext& context,
                       const ListEntry& selection) {
  auto condition = query::buildSelection(db, query::SelectionTable::Query, selection.code,
                                         context.currentPeriod);
  if (!condition) return condition.error();
  context.selectionCondition = *condition;
  context.selectionName = selection.code;
  if (!context.userCondition.isEmpty()) context.selectionName += QStringLiteral(" (AR)");
  context.selectionDescription = selection.name;
  return {};
}

Status useAdhocQuery(const data::Database& db, session::YearContext& context,
                     const query::Condition& condition) {
  // Works on a copy because `clearGroupCompany` empties the group fields before its lookup can
  // fail. Returning early then discards the copy, and the caller's context keeps both its old
  // selection and its old group company.
  session::YearContext changed = context;
  if (Status s = clearGroupCompany(db, changed); !s) return s;
  changed.selectionCondition = condition;
  changed.selectionName = kAdhocSelectionName;
  changed.selectionDescription.clear();
  context = std::move(changed);
  return {};
}

// Needs no database: the displayed name comes from the list entry, while the filter compares
// EMPSERV.COMPANY with the entry's code. The comparison is built before the first assignment, so
// an error changes nothing.
Status chooseGroupCompany(session::YearContext& context, const ListEntry& company) {
  auto condition = query::Condition::compare(QStringLiteral("EMPSERV"), QStringLiteral("COMPANY"),
                                             query::Op::Eq, company.code);
  if (!condition) return condition.error();
  context.groupCompany = company.code;
  context.groupCondition = *condition;
  context.companyName = company.name;
  return {};
}

// `userCondition` is left in place, so "ALL" still means all within the user's own restriction.
void clearSelection(session::YearContext& context) {
  context.selectionCondition = query::Condition();
  context.selectionName = QStringLiteral("ALL");
  context.selectionDescription.clear();
}

// The group filter is removed before the name is looked up, so it is gone even when the lookup
// returns an error; a caller that needs all or nothing passes a copy, as `useAdhocQuery` does.
Status clearGroupCompany(const data::Database& db, session::YearContext& context) {
  context.groupCompany.clear();
  context.groupCondition = query::Condition();
  auto name = companyNameOfYear(db, context.yearText());
  if (!name) return name.error();
  // A year without a PAYPARA1 row is no error here: the displayed name becomes empty.
  context.companyName = name->value_or(QString());
  return {};
}

Result<qint64> clearEIrasYear(data::Database& db, const session::YearContext& context) {
  const QString year = data::Dialect::quote("YEAR");
  // This test alone decides how far the delete reaches: the first statement is bound by the year
  // only, the second also by the user's ID. Both use the year of the context, so documents of
  // other years are kept.
  if (context.isSuperUser())
    return db.exec(QStringLiteral("DELETE FROM E_IRAS WHERE %1 = :YEAR").arg(year),
                   {{QStringLiteral("YEAR"), context.yearText()}});
  return db.exec(
      QStringLiteral("DELETE FROM E_IRAS WHERE %1 = :YEAR AND USERID = :USERID").arg(year),
      {{QStringLiteral("YEAR"), context.yearText()}, {QStringLiteral("USERID"), context.user}});
}

}  // namespace ye
