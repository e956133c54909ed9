#pragma once
// A screen opened by a view-only login: it shows everything it would show, its write actions are
// disabled and its grids take no edits, and a line at its foot says why.

#include "session/year_context.h"

#include <QString>

#include <vector>

class QAbstractItemView;
class QWidget;

namespace ye::ui {

inline const QString kViewOnlyStatus =
    QStringLiteral("View only: your login may look at this screen but not change its data.");
inline const QString kViewOnlyTip = QStringLiteral("Not available: your login may only view data.");

// Disables each control (saying why in its tooltip), makes each grid read only (no editor
// opens, no tick box toggles) and adds the status line at the foot of the screen's layout. Does
// nothing for a login that may change data; returns whether the screen is view only.
bool applyViewOnly(const session::YearContext& context, QWidget* screen,
                   const std::vector<QWidget*>& controls,
                   const std::vector<QAbstractItemView*>& grids = {});

}  // namespace ye::ui
