/*
 * Turns the year's history sums into rows of text and shows them in a modal lookup dialog whose
 * result is ignored; the check on the login comes before the query.
 */
#include "gui/compute/history_sums_list.h"

#include "compute/history_sums.h"
#include "gui/widgets/lookup_dialog.h"
#include "gui/widgets/messages.h"

namespace ye::ui {

void showHistorySumsToMaster(QWidget* parent, const data::Database& db,
                             const session::YearContext& context) {
  if (!compute::showsHistorySums(context)) return;
  auto sums = compute::historySums(db, context);
  if (!sums) {
    showError(parent, sums.message());
    return;
  }
  std::vector<LookupColumn> columns{{QStringLiteral("EMPCODE"), 12}};
  for (const QString& title : compute::historySumColumns()) columns.push_back({title, 10});
  std::vector<QStringList> rows;
  for (const compute::HistorySum& h : *sums) {
    QStringList row{h.empNo};
    // The amounts follow the employee number in the order of h.sums, so historySumColumns() has to
    // give its titles in that order.
    for (const Money& m : h.sums) row << QString::fromStdString(m.toString(2));
    rows.push_back(row);
  }
  LookupDialog dialog(QStringLiteral("P_HTRX"), columns, rows, 0, parent);
  dialog.setObjectName(QStringLiteral("HistorySumsDialog"));
  dialog.exec();
}

}  // namespace ye::ui
