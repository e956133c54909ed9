#pragma once
// What the save checks of the record screens find in a stored record: the screens show a
// finding as a message box, the command line lists it with its employee.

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

}  // namespace ye::records
