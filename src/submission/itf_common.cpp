/*
 * Supplies the rules and lookups that the files of a submission have in common, so that they agree
 * on who is written and how he is identified. selectionFrom builds the FROM and WHERE text, and
 * selectionCount counts over that same text. The identity functions then work on a fetched
 * employee row, one choosing the number and the other adding log messages to that choice. CodeBook
 * and LinkedHireDates read their tables once in load and answer from memory afterwards, so later
 * changes to the tables are not seen.
 */
#include "submission/itf_common.h"

#include "base/dates.h"
#include "base/periods.h"

namespace ye::submission {

Result<Employer> employerOf(const data::Database& db, const session::YearContext& context) {
  Employer e;
  auto company = db.selectOne(
      QStringLiteral("SELECT CO_REG, COMPANY, CTEL_NO FROM PAYPARA1 WHERE YEAR = :YEAR"),
      {{QStringLiteral("YEAR"), context.yearText()}});
  if (!company) return company.error();
  if (*company) {
    e.companyYearFound = true;
    e.registration = (*company)->text(u"CO_REG");
    e.name = (*company)->text(u"COMPANY");
    e.telephone = (*company)->text(u"CTEL_NO");
  }
  // A group company replaces only the registration and the name; the telephone and
  // companyYearFound still come from the PAYPARA1 row. A group code without a row leaves both
  // blank instead of falling back to the company of the year.
  if (!context.groupCompany.isEmpty()) {
    auto group =
        db.selectOne(QStringLiteral("SELECT CO_REG, COMPANY FROM PAYPARA2 WHERE CODE = :CODE"),
                     {{QStringLiteral("CODE"), context.groupCompany}});
    if (!group) return group.error();
    e.registration = *group ? (*group)->text(u"CO_REG") : QString();
    e.name = *group ? (*group)->text(u"COMPANY") : QString();
  }
  return e;
}

// Only the first dot counts, and at most one character after it survives: "123.AB" becomes "123A"
// and "123." becomes "123". Without a dot only the outer blanks go.
QString normalisedPayerId(const QString& registration) {
  const QString id = registration.trimmed();
  const qsizetype dot = id.indexOf(QLatin1Char('.'));
  if (dot < 0) return id;
  return id.left(dot) + id.mid(dot + 1, 1);
}

// Twelve characters pass and thirteen are logged; the number is returned at full length either
// way.
QString payerIdNumber(const QString& registration, ErrorLog& log) {
  const QString id = normalisedPayerId(registration);
  if (id.size() > 12) log.log(itf_messages::payerIdTooLong(id));
  return id;
}

Result<std::optional<data::Row>> yearParameters(const data::Database& db, const QString& year) {
  return db.selectOne(QStringLiteral("SELECT * FROM IR8APARA WHERE YEAR = :YEAR"),
                      {{QStringLiteral("YEAR"), year}});
}

// SEL_USER, and SEL_TYPE when a type is given, are added to params beside what the caller has put
// there, so the caller must not use these names for other values.
QString selectionFrom(const data::Database& db, const session::YearContext& context,
                      data::Params& params, const QString& type) {
  params.insert(QStringLiteral("SEL_USER"), context.user);
  QString sql = QStringLiteral(
      "FROM EMPLOYEE JOIN EMPSERV ON EMPSERV.EMP_NO = EMPLOYEE.EMP_NO AND EMPSERV.USERID = "
      ":SEL_USER JOIN IR8AR ON IR8AR.EMPCODE = EMPLOYEE.EMP_NO AND IR8AR.USERID = :SEL_USER");
  if (!type.isEmpty()) {
    sql += QStringLiteral(" AND IR8AR.TYPE = :SEL_TYPE");
    params.insert(QStringLiteral("SEL_TYPE"), type);
  }
  // Always true; it gives the conditions a WHERE to follow even when both are empty.
  sql += QStringLiteral(" WHERE 1 = 1");
  sql += context.employeeCondition().appendTo(db.dialect(), params, QStringLiteral("SELQ")) +
         context.hideWageCondition().appendTo(db.dialect(), params, QStringLiteral("SELH"));
  return sql;
}

Result<qint64> selectionCount(const data::Database& db, const session::YearContext& context,
                              const QString& type) {
  data::Params params;
  const QString from = selectionFrom(db, context, params, type);
  // DISTINCT counts an employee once even if several IR8AR rows join to him, as can happen when
  // the type is left empty.
  auto row =
      db.selectOne(QStringLiteral("SELECT COUNT(DISTINCT EMPLOYEE.EMP_NO) AS N ") + from, params);
  if (!row) return row.error();
  return *row ? (*row)->integer(u"N") : 0;
}

// The order of the tests decides: an employee with both a FIN and a passport is reported with type
// 2. A NEW_IC that starts with anything but a capital S or T is passed over. Slashes are removed
// from the result, so "S12/34" gives "S1234".
Identity identityOf(const data::Row& employee) {
  auto clean = [](const QString& s) { return s.trimmed().remove(QLatin1Char('/')); };
  const QString nric = employee.text(u"NEW_IC");
  if (nric.startsWith(QLatin1Char('S')) || nric.startsWith(QLatin1Char('T')))
    return {QStringLiteral("1"), clean(nric)};
  const QString fin = employee.text(u"INCOME_TAX_AC_NO").trimmed();
  if (!fin.isEmpty()) return {QStringLiteral("2"), clean(fin)};
  const QString permit = employee.text(u"EMP_PASS_AC_NO");
  if (!permit.trimmed().isEmpty()) return {QStringLiteral("4"), clean(permit)};
  const QString passport = employee.text(u"PASSPORT_NO").trimmed();
  if (!passport.isEmpty()) return {QStringLiteral("6"), clean(passport)};
  return {};
}

// The checks only write to the log; the identity comes back unchanged even when its number is
// reported as invalid.
Identity identityOf(const data::Row& employee, const QString& empNo, ErrorLog& log, bool checks,
                    const QString& missing) {
  const Identity id = identityOf(employee);
  if (checks && id.type == QLatin1String("2")) {
    const QString fin = employee.text(u"INCOME_TAX_AC_NO").trimmed();
    if (!fin.startsWith(QLatin1Char('F')) && !fin.startsWith(QLatin1Char('G')))
      log.log(itf_messages::invalidFin(empNo));
  }
  if (checks && id.type == QLatin1String("4")) {
    // The position is counted in the text as stored, not trimmed: "1 2345" passes, "12345" is
    // logged, and a single character is not checked.
    const QString permit = employee.text(u"EMP_PASS_AC_NO");
    if (permit.size() > 1 && permit.at(1) != QLatin1Char(' '))
      log.log(itf_messages::invalidWorkPermit(empNo));
  }
  if (id.type.isEmpty() && !missing.isEmpty()) log.log(missing);
  return id;
}

// The width must be at least 1, or the loop that breaks long words would never shorten them. With
// width 10, "12 LONG STREET" gives "12 LONG" and "STREET", since joining them would take 14
// characters.
QStringList wrapAddress(const QString& a1, const QString& a2, const QString& a3, int width) {
  if (a1.trimmed().isEmpty() && a2.trimmed().isEmpty() && a3.trimmed().isEmpty()) return {};
  const QString text =
      a1.trimmed() + QLatin1Char(' ') + a2.trimmed() + QLatin1Char(' ') + a3.trimmed();
  QStringList lines;
  QString line;
  for (QString word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    while (word.size() > width) {
      // The line in progress is closed first so that the pieces keep their order. A word of 25
      // characters at width 10 yields two full lines, and its last 5 characters go on as an
      // ordinary word that others may join.
      if (!line.isEmpty()) {
        lines << line;
        line.clear();
      }
      lines << word.left(width);
      word = word.mid(width);
    }
    if (word.isEmpty()) continue;
    if (line.isEmpty()) {
      line = word;
    } else if (line.size() + 1 + word.size() <= width) {
      line += QLatin1Char(' ') + word;
    } else {
      lines << line;
      line = word;
    }
  }
  if (!line.isEmpty()) lines << line;
  return lines;
}

// The period is tested before it is sliced into year and month. "202402" gives "20240229", as 2024
// is a leap year.
QString lastDayOf(const QString& period) {
  if (!isPeriod(period)) return {};
  const int year = period.left(4).toInt(), month = period.mid(4, 2).toInt();
  return period + QStringLiteral("%1").arg(daysInMonth(year, month), 2, 10, QLatin1Char('0'));
}

// DESC is a reserved word in SQL, so the column name has to be quoted. Codes are trimmed on
// loading and again in each lookup, so padding on either side does not matter.
Result<CodeBook> CodeBook::load(const data::Database& db) {
  CodeBook book;
  Status s = db.forEach(
      QStringLiteral("SELECT CATEGORY, CODE, %1, N1CLAIM FROM CODE WHERE CATEGORY IN ('NAT', "
                     "'OCU')")
          .arg(data::Dialect::quote("DESC")),
      {}, [&](const data::Row& r) {
        const QString code = r.text(u"CODE").trimmed();
        if (r.text(u"CATEGORY").trimmed() == QLatin1String("NAT"))
          book.m_iras.insert(code, r.text(u"N1CLAIM").trimmed());
        else
          book.m_occupations.insert(code, r.text(u"DESC").trimmed());
        return true;
      });
  if (!s) return s.error();
  return book;
}

std::optional<QString> CodeBook::irasCode(const QString& nationality) const {
  auto it = m_iras.find(nationality.trimmed());
  if (it == m_iras.end()) return std::nullopt;
  return *it;
}

// An empty result can also mean a known code with a blank description; knowsOccupation tells the
// two apart.
QString CodeBook::occupation(const QString& code) const {
  return m_occupations.value(code.trimmed());
}

bool CodeBook::knowsOccupation(const QString& code) const {
  return m_occupations.contains(code.trimmed());
}

Result<LinkedHireDates> LinkedHireDates::load(const data::Database& db) {
  LinkedHireDates dates;
  Status s = db.forEach(QStringLiteral("SELECT EMP_NO1, HIRED_DATE FROM EMPMERGE"), {},
                        [&](const data::Row& r) {
                          // A later row with the same EMP_NO1 replaces the earlier one. The number
                          // is kept untrimmed, so of must be given it exactly as stored.
                          dates.m_dates.insert(r.text(u"EMP_NO1"), r.date(u"HIRED_DATE"));
                          return true;
                        });
  if (!s) return s.error();
  return dates;
}

// The employee's own date is used only when there is no entry for him; a link's date is returned
// as loaded, even if it is not a valid one.
QDate LinkedHireDates::of(const QString& empNo, const QDate& own) const {
  auto it = m_dates.find(empNo);
  return it == m_dates.end() ? own : *it;
}

}  // namespace ye::submission
