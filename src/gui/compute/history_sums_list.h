#pragma once
// The payroll history sums of a computation, listed for the master user after it.

#include "data/database.h"
#include "session/year_context.h"

class QWidget;

namespace ye::ui {

// Shows the list when the login is the built-in master user; nothing for anyone else.
void showHistorySumsToMaster(QWidget* parent, const data::Database& db,
                             const session::YearContext& context);

}  // namespace ye::ui
