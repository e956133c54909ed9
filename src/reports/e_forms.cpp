/*
 * Keeps finished PDF forms in the E_IRAS table, by employee, year and type, and gets them out
 * again as a list, as bytes or as files in a folder. EFormWriter stores a batch in one
 * transaction, updating the rows that exist and inserting the others. Listing, reading and
 * exporting share storeQuery and storeParams, which hold them to the context's year and to
 * employees that EMPSERV gives to the user.
 */
#include "reports/e_forms.h"

#include "base/output_file.h"

#include <QDir>
#include <QSet>

namespace ye::reports {

// An unknown type gives an empty string, which eFormFileName takes as the sign to use the type
// itself.
QString eFormShortName(const QString& type) {
  const QString t = type.trimmed();
  if (t == e_form::kIr8a) return QStringLiteral("IR8A");
  if (t == e_form::kIr8s) return QStringLiteral("IR8S");
  if (t == e_form::kAppendix8a) return QStringLiteral("AP8A");
  if (t == e_form::kPayHistory) return QStringLiteral("PAYHIS");
  if (t == e_form::kAppendix8b) return QStringLiteral("AP8B");
  return {};
}

EFormWriter::EFormWriter(data::Database& db, const session::YearContext& context, QString type)
    : m_db(db), m_year(context.yearText()), m_user(context.user), m_type(std::move(type)) {}

// An empty batch succeeds without opening a transaction. Each error returns before the commit at
// the end, so the batch is committed whole or not at all.
Status EFormWriter::write(const std::vector<EFormDocument>& documents) {
  if (documents.empty()) return {};
  const QString year = data::Dialect::quote("YEAR");
  data::Transaction tx(m_db);
  if (Status s = tx.begin(); !s) return s;
  auto update = m_db.prepare(QStringLiteral("UPDATE E_IRAS SET REPORT = :REPORT WHERE EMPNO = "
                                            ":EMPNO AND %1 = :YEAR AND TYPE = :TYPE")
                                 .arg(year));
  if (!update) return update.error();
  auto insert = m_db.prepare(QStringLiteral("INSERT INTO E_IRAS (EMPNO, %1, REPORT, TYPE, USERID) "
                                            "VALUES (:EMPNO, :YEAR, :REPORT, :TYPE, :USERID)")
                                 .arg(year));
  if (!insert) return insert.error();
  // Which of the batch's employees have a row already, in one statement: a document is sent
  // once, to the statement that stores it, and not first to an update that finds no row.
  QString first, last;
  for (const EFormDocument& d : documents) {
    const QString empNo = d.empNo.trimmed();
    // Refusing empty numbers also lets an empty first or last mean "not set yet" in the two lines
    // below.
    if (empNo.isEmpty()) return fail(QStringLiteral("A document without an employee number."));
    if (first.isEmpty() || empNo < first) first = empNo;
    if (last.isEmpty() || empNo > last) last = empNo;
  }
  QSet<QString> stored;
  // The range from the lowest to the highest number can take in employees outside the batch: A02,
  // A10 and B1 also bring in a stored A50. That does no harm, as the set is only asked about the
  // batch's own numbers.
  if (Status s = m_db.forEach(
          QStringLiteral("SELECT EMPNO FROM E_IRAS WHERE %1 = :YEAR AND TYPE = :TYPE AND EMPNO "
                         ">= :FIRST AND EMPNO <= :LAST")
              .arg(year),
          {{QStringLiteral("YEAR"), m_year},
           {QStringLiteral("TYPE"), m_type},
           {QStringLiteral("FIRST"), first},
           {QStringLiteral("LAST"), last}},
          [&](const data::Row& r) {
            stored.insert(r.text(u"EMPNO"));
            return true;
          });
      !s)
    return s;
  for (const EFormDocument& d : documents) {
    const QString empNo = d.empNo.trimmed();
    data::Params p{{QStringLiteral("EMPNO"), empNo},
                   {QStringLiteral("YEAR"), m_year},
                   {QStringLiteral("TYPE"), m_type},
                   {QStringLiteral("REPORT"), d.pdf}};
    if (stored.contains(empNo)) {
      auto changed = update->exec(p);
      if (!changed) return changed.error();
      // An update that changed no row falls through to the insert, so the document is still
      // stored.
      if (*changed > 0) continue;
    }
    // Added only now because the update has no :USERID placeholder. A row that is updated
    // therefore keeps the user it was inserted with.
    p.insert(QStringLiteral("USERID"), m_user);
    if (auto added = insert->exec(p); !added) return added.error();
  }
  return tx.commit();
}

namespace {

// The year's rows of the user's employees; `more` adds bound conditions.
QString storeQuery(const QString& columns, const QString& more = {}) {
  // `more` must start with " AND", since it is placed straight after the subquery's bracket. The
  // arg() call with several strings fills all places in one pass, so a % inside one of them is not
  // taken for a placeholder.
  return QStringLiteral(
             "SELECT %1 FROM E_IRAS WHERE E_IRAS.%2 = :YEAR AND E_IRAS.EMPNO IN "
             "(SELECT EMP_NO FROM EMPSERV WHERE USERID = :USERID)%3 ORDER BY "
             "E_IRAS.EMPNO, E_IRAS.TYPE")
      .arg(columns, data::Dialect::quote("YEAR"), more);
}

// Binds the two names storeQuery always contains; a caller that passes `more` adds the values for
// its own placeholders.
data::Params storeParams(const session::YearContext& context) {
  return {{QStringLiteral("YEAR"), context.yearText()}, {QStringLiteral("USERID"), context.user}};
}

}  // namespace

Result<std::vector<EFormEntry>> listEForms(const data::Database& db,
                                           const session::YearContext& context) {
  std::vector<EFormEntry> out;
  Status s = db.forEach(
      storeQuery(QStringLiteral("EMPNO, %1, TYPE, REPORT").arg(data::Dialect::quote("YEAR"))),
      storeParams(context), [&](const data::Row& r) {
        // The size is taken from the document itself, so listing reads each PDF in full; a NULL
        // report counts as 0 bytes.
        out.push_back({r.text(u"EMPNO").trimmed(), r.text(u"YEAR"), r.text(u"TYPE").trimmed(),
                       r.value(u"REPORT").toByteArray().size()});
        return true;
      });
  if (!s) return s.error();
  return out;
}

// There are three outcomes: an error, no value when no row matches or the employee is not the
// user's, and the bytes. A row whose REPORT is NULL gives an empty array, not a missing value.
Result<std::optional<QByteArray>> readEForm(const data::Database& db,
                                            const session::YearContext& context,
                                            const QString& empNo, const QString& type) {
  data::Params p = storeParams(context);
  p.insert(QStringLiteral("EMPNO"), empNo.trimmed());
  p.insert(QStringLiteral("TYPE"), type.trimmed());
  auto row =
      db.selectOne(storeQuery(QStringLiteral("REPORT"),
                              QStringLiteral(" AND E_IRAS.EMPNO = :EMPNO AND E_IRAS.TYPE = :TYPE")),
                   p);
  if (!row) return row.error();
  if (!*row) return std::optional<QByteArray>();
  return std::optional<QByteArray>((*row)->value(u"REPORT").toByteArray());
}

// Only ASCII letters and digits of the number are kept, so no path separator from it reaches the
// name: "S/123-4" with the short name IR8A gives "S1234IR8A.pdf". A type without a short name
// follows an underscore.
QString eFormFileName(const QString& empNo, const QString& type) {
  QString clean;
  for (QChar c : empNo)
    if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))
      clean += c;
  const QString shortName = eFormShortName(type);
  return clean + (shortName.isEmpty() ? QStringLiteral("_") + type.trimmed() : shortName) +
         QStringLiteral(".pdf");
}

Result<int> exportEForms(const data::Database& db, const session::YearContext& context,
                         const QString& folder, const QString& empNo) {
  if (!QDir(folder).exists())
    return fail(QStringLiteral("The folder %1 does not exist.").arg(folder));
  data::Params p = storeParams(context);
  QString more;
  // A blank number means all of the user's employees.
  if (!empNo.trimmed().isEmpty()) {
    more = QStringLiteral(" AND E_IRAS.EMPNO = :EMPNO");
    p.insert(QStringLiteral("EMPNO"), empNo.trimmed());
  }
  int written = 0;
  Status failed;
  Status s = db.forEach(
      storeQuery(QStringLiteral("EMPNO, TYPE, REPORT"), more), p, [&](const data::Row& r) {
        const QString name = eFormFileName(r.text(u"EMPNO").trimmed(), r.text(u"TYPE"));
        if (name.startsWith(u'.') || name == QLatin1String(".pdf")) return true;
        OutputFile file(QDir(folder).filePath(name));
        // Despite its name, `failed` is true while things go well, so each step runs only if the
        // one before succeeded. The first failure stops the reading; files committed before it
        // stay in the folder.
        failed = file.open();
        if (failed) failed = file.write(r.value(u"REPORT").toByteArray());
        if (failed) failed = file.commit();
        if (!failed) return false;
        ++written;
        return true;
      });
  // An error from the database is reported ahead of one from a file.
  if (!s) return s.error();
  if (!failed) return failed.error();
  return written;
}

// Covers the whole table, whatever the year or user. TRIM makes a number of spaces count as empty,
// and finding nothing to delete is a success.
Status removeUnnamedEForms(data::Database& db) {
  auto removed =
      db.exec(QStringLiteral("DELETE FROM E_IRAS WHERE EMPNO IS NULL OR TRIM(EMPNO) = ''"));
  if (!removed) return removed.error();
  return {};
}

}  // namespace ye::reports
