/*
 * Draws, lists and changes the mail passwords kept in the E_PASS column. Drawing for everybody
 * reads the employee numbers, then writes a fresh value for each within one transaction; the list
 * reads the stored values back, and a single change is one UPDATE.
 */
#include "mail/mail_passwords.h"

#include "data/table_io.h"

#include <QRandomGenerator>
#include <QSet>

namespace ye::mail {

QString drawMailPassword() {
  const quint32 n = QRandomGenerator::system()->bounded(100000000u);
  // The padding keeps the length at eight: a draw of 4217 becomes 00004217.
  return QStringLiteral("%1").arg(n, 8, 10, QLatin1Char('0'));
}

Result<qint64> generateMailPasswords(data::Database& db) {
  auto rows = db.select(QStringLiteral("SELECT EMP_NO FROM EMPLOYEE WHERE EMP_NO IS NOT NULL"));
  if (!rows) return rows.error();
  data::Transaction tx(db);
  if (Status s = tx.begin(); !s) return s.error();
  // A batch of employees a statement, however many the company has.
  data::BatchedUpdate update(db, QStringLiteral("EMPLOYEE"), {QStringLiteral("EMP_NO")},
                             {QStringLiteral("E_PASS")}, 0, data::ColType::Text);
  for (const data::Row& r : *rows)
    if (Status s =
            update.addTexts({r.value(u"EMP_NO").toString()}, QStringList{drawMailPassword()});
        !s)
      return s.error();
  // The last batch may be only part filled; it has to be written before the commit to belong to
  // this transaction.
  if (Status s = update.flush(); !s) return s.error();
  if (Status s = tx.commit(); !s) return s.error();
  return static_cast<qint64>(rows->size());
}

Result<std::vector<PasswordEntry>> passwordList(const data::Database& db, const QStringList& empNos,
                                                const QDate& today) {
  const QSet<QString> listed(empNos.begin(), empNos.end());
  // With today at 15 March this is 1 March: someone who left in February is dropped, someone who
  // left on 2 March stays, and so does a row without a valid date.
  const QDate monthStart(today.year(), today.month(), 1);
  std::vector<PasswordEntry> out;
  Status s =
      db.forEach(QStringLiteral("SELECT EMP_NO, EMP_NAME, E_PASS, TERMINATION_DATE FROM EMPLOYEE "
                                "WHERE EMP_NO IS NOT NULL ORDER BY EMP_NAME, EMP_NO"),
                 {}, [&](const data::Row& r) {
                   const QDate left = r.date(u"TERMINATION_DATE");
                   if (left.isValid() && left < monthStart) return true;
                   const QString empNo = r.text(u"EMP_NO");
                   if (listed.contains(empNo))
                     out.push_back({empNo, r.text(u"EMP_NAME"), r.text(u"E_PASS")});
                   return true;
                 });
  if (!s) return s.error();
  return out;
}

Status setMailPassword(data::Database& db, const QString& empNo, const QString& password) {
  if (password.size() > 16)
    return fail(
        QStringLiteral("Employee %1: a mail password has at most 16 characters.").arg(empNo));
  auto changed = db.exec(
      QStringLiteral("UPDATE EMPLOYEE SET E_PASS = :PASS WHERE EMP_NO = :EMP"),
      {{QStringLiteral("PASS"), data::textValue(password)}, {QStringLiteral("EMP"), empNo}});
  if (!changed) return changed.error();
  // An UPDATE that finds no row is no database error, so the count is what reveals a mistyped
  // employee number.
  if (*changed == 0) return fail(QStringLiteral("There is no employee %1.").arg(empNo));
  return {};
}

}  // namespace ye::mail
