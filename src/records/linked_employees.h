#pragma once
// Linked employees: one person paid under two employee numbers in the year (a leaver re-hired,
// say) is reported once. Links are found through a shared tax reference number and kept in
// EMPMERGE, where the user may correct them.

#include "app/result.h"
#include "data/database.h"

#include <QDate>

namespace ye::records {

namespace link_messages {
inline const QString kNothingToLink = QStringLiteral(
    "There is no redundant NRIC / FIN number found in the database. You need not to link "
    "anything.");
inline const QString kDuplicated = QStringLiteral("Duplicated From & To EmployeeNo#!");
inline QString done(qint64 n) {
  return QStringLiteral("Link process done.\nNumber of record(s) linked: %1").arg(n);
}
}  // namespace link_messages

struct Link {
  QString from;  // EMP_NO1: the number whose figures are carried over
  QString to;    // EMP_NO2: the number that receives them
  QDate hired;   // date of commencement reported for the person
};

// The links the tax numbers of all employees give for the year (nothing is written). A blank
// tax number never links anyone.
Result<std::vector<Link>> findLinks(const data::Database& db, int year);

struct LinkRun {
  qint64 linked = 0;
  QString message;  // what the screens show when the run ends
};

// Replaces every link with the ones found, in one transaction.
Result<LinkRun> generateLinks(data::Database& db, int year);

// Generates the links when there are none yet; existing links are never replaced. Returns
// nothing when it did not run.
Result<std::optional<LinkRun>> autoLink(data::Database& db, int year);

// Stores one link entered by hand.
Status saveLink(data::Database& db, const Link& link);

}  // namespace ye::records
