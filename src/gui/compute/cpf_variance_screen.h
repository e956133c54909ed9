#pragma once
// The CPF excess/short run of the menu: computes the ceiling check for the user's employees
// and shows its listing.

#include "data/database.h"
#include "session/year_context.h"

class QWidget;

namespace ye::ui {

// Computes, then opens the listing in the maximised preview and returns when it is closed;
// failures are shown in a message box.
void printCpfVariance(QWidget* parent, data::Database& db, session::YearContext& context);

}  // namespace ye::ui
