/*
 * Reads the selected employees in employee-number order and gathers their numbers under the
 * identity number each would be filed with. A second pass turns each group of two or more into one
 * message. A failed query returns its error and no messages.
 */
#include "submission/duplicate_identities.h"

#include "submission/itf_common.h"
#include "submission/itf_fields.h"

#include <QHash>

namespace ye::submission {

QString duplicate_messages::sameIdentity(const QStringList& employees, const QString& number) {
  // With "A", "B" and "C" the first line gives "A, B" and the next adds " and C". The list must
  // not be empty, since back() is taken from it.
  QString names = employees.mid(0, employees.size() - 1).join(QStringLiteral(", "));
  names += QStringLiteral(" and ") + employees.back();
  return QStringLiteral(
             "Employees %1 have the same identity number %2. If they are one person hired "
             "again, link the employee numbers in \"Linked Employee Setup\" and compute again; "
             "otherwise correct the identity number.")
      .arg(names, number);
}

Result<QStringList> duplicateIdentities(const data::Database& db,
                                        const session::YearContext& context) {
  data::Params params;
  const QString sql =
      QStringLiteral(
          "SELECT DISTINCT EMPLOYEE.EMP_NO, EMPLOYEE.NEW_IC, EMPLOYEE.INCOME_TAX_AC_NO, "
          "EMPLOYEE.EMP_PASS_AC_NO, EMPLOYEE.PASSPORT_NO ") +
      selectionFrom(db, context, params) + QStringLiteral(" ORDER BY EMPLOYEE.EMP_NO");
  // QHash keeps no order, so this list fixes the order of the messages.
  QStringList numbers;  // in the order first met
  QHash<QString, QStringList> employees;
  Status s = db.forEach(sql, params, [&](const data::Row& r) {
    // Compared as the files write it, in capitals.
    const QString number = upperAscii(identityOf(r).number);
    // Without this, employees who have no identity number would be grouped together as sharing
    // one.
    if (number.isEmpty()) return true;
    auto it = employees.find(number);
    if (it == employees.end()) {
      numbers << number;
      employees.insert(number, {r.text(u"EMP_NO")});
    } else {
      it->append(r.text(u"EMP_NO"));
    }
    return true;
  });
  if (!s) return s.error();
  QStringList messages;
  for (const QString& number : numbers) {
    const QStringList& those = employees[number];
    if (those.size() > 1) messages << duplicate_messages::sameIdentity(those, number);
  }
  return messages;
}

}  // namespace ye::submission
