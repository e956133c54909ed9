#pragma once
// One person under two employee numbers of the year (left and hired again) whose numbers were
// never linked gets two IR8A records with the same identity number. The runs look for that
// before they write their files: a warning the user may go past, or, when asked to be strict,
// a validation error that voids the run.

#include "base/result.h"
#include "data/database.h"
#include "session/year_context.h"

#include <QString>
#include <QStringList>

namespace ye::submission {

namespace duplicate_messages {
// `employees` in employee-number order: "000022 and 000023", "A, B and C".
QString sameIdentity(const QStringList& employees, const QString& number);
inline const QString kGoOn = QStringLiteral("Write the files all the same?");
}  // namespace duplicate_messages

// One message for each identity number that two or more employees of the run's selection (the
// employees of the user's IR8A records) share, the number as the files write it, in the order
// of the first employee of each.
Result<QStringList> duplicateIdentities(const data::Database& db,
                                        const session::YearContext& context);

}  // namespace ye::submission
