#pragma once
// The user's employees of the year: the EMPSERV rows of the user joined with EMPLOYEE, with the
// user's condition and the extra condition applied, and the year test of the lists.

#include "app/result.h"
#include "data/database.h"
#include "data/year_context.h"

#include <QDate>
#include <QStringList>

namespace ye {

struct EmployeeListRow {
  QString empNo, name, payGroup, newIc;
  QDate hired, lastPayment, terminated;
};

// In EMP_NO order. An employee whose last payment falls before the year or who was hired after
// it is left out.
Result<std::vector<EmployeeListRow>> userEmployees(const data::Database& db,
                                                   const data::YearContext& context);

// "Emp Size : " of the main menu.
Result<int> countUserEmployees(const data::Database& db, const data::YearContext& context);

}  // namespace ye
