#pragma once
// Linked employees: one person paid under two employee numbers in the year (a leaver re-hired,
// say) is reported once. Links are found through a shared tax reference number and kept in
// EMPMERGE, where the user may correct them.

#include "base/result.h"
#include "data/database.h"

#include <QDate>

namespace ye::records {

namespace link_messages {
inline const QString kNothingToLink = QStringLiteral(
    "There is no redundant NRIC / FIN number found in the database. You need not to link "
    "anything.");
inline const QString kDuplicated = QStringLiteral("Duplicated From & To EmployeeNo#!");
inline const QString kClearAll =
    QStringLiteral("Delete every linked employee, those entered by hand too?");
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

// A stored link with the names of its two numbers (empty for a number the employee master does
// not have).
struct LinkRow {
  Link link;
  QString fromName, toName;
};

// Every stored link, in EMP_NO1 order.
Result<std::vector<LinkRow>> listLinks(const data::Database& db);

// Replaces one stored link with its edited version; refused like saveLink, and then the stored
// link stays.
Status updateLink(data::Database& db, const Link& stored, const Link& edited);

// Removes one stored link. Of identical copies only one goes.
Status deleteLink(data::Database& db, const Link& link);

// Removes every link; returns how many there were.
Result<qint64> clearLinks(data::Database& db);

// What the pickers of the link screen offer: every employee of the company, not only the
// user's, in EMP_NO order.
struct LinkCandidate {
  QString empNo, name;
  QDate hired, lastPayment;
};
Result<std::vector<LinkCandidate>> linkCandidates(const data::Database& db);

}  // namespace ye::records
