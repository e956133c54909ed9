#pragma once
// What the save checks of the record screens find in a stored record: the screens show a
// finding as a message box, the command line lists it with its employee.

#include "base/result.h"
#include "data/database.h"
#include "session/year_context.h"

#include <QString>

#include <vector>

namespace ye::records {

enum class Severity { Warning, Error };

struct Finding {
  QString empNo;
  Severity severity = Severity::Warning;
  QString text;  // as the screen shows it
};

using Findings = std::vector<Finding>;

inline bool hasError(const Findings& findings) {
  for (const Finding& f : findings)
    if (f.severity == Severity::Error) return true;
  return false;
}

// The save checks of the employee record screen over every stored record (both places) of the
// year of the user's employees, in employee order.
Result<Findings> checkStoredEmployeeRecords(const data::Database& db,
                                            const session::YearContext& context);

}  // namespace ye::records
