#pragma once
// The actual fund class of the employees: the class the payroll pays CPF under (FUND_LEVY) next
// to the class the contributions should be measured against (EMPLOYEE.CATEGORY). An empty
// actual class means the paid class is the actual one.

#include "base/result.h"
#include "data/database.h"
#include "session/year_context.h"

#include <QDate>
#include <QString>

#include <vector>

namespace ye::compute {

namespace fund_class_messages {
inline const QString kInvalidClass = QStringLiteral("Invalid Class Code !");
inline const QString kSaveChanges = QStringLiteral("Save changes ?");
}  // namespace fund_class_messages

struct FundClassEmployee {
  QString empNo, name;
  QDate hired, terminated;
  QString paidClass;    // FUND_LEVY
  QString actualClass;  // CATEGORY
};

// The user's employees (his working set, under his condition) of the CPF classes who were still
// employed on 1 January of the year (or have no termination date), in employee order.
Result<std::vector<FundClassEmployee>> fundClassEmployees(const data::Database& db,
                                                          const session::YearContext& context);

struct FundClass {
  QString code, description, category;
};

// The classes of the year (FW_LEVY), each once, in class order.
Result<std::vector<FundClass>> fundClasses(const data::Database& db, int year);

// Whether the class may be chosen: empty, or one of the classes.
bool isChoosableClass(const std::vector<FundClass>& classes, const QString& code);

// Stores the employee's actual class; a class that is not one of the year's is refused with
// "Invalid Class Code !" and nothing changes.
Status setActualClass(data::Database& db, int year, const QString& empNo, const QString& code);

}  // namespace ye::compute
