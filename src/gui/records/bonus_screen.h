#pragma once
// The bonus record: one employee's monthly totals of the year, of which the bonus and voluntary
// contribution columns and the additional wages actually paid are corrected in place.

#include "data/database.h"
#include "session/year_context.h"

#include <QDialog>

class QTableView;

namespace ye::ui {

class EmployeePicker;
class BonusRowsModel;
class RowStorer;

class BonusScreen : public QDialog {
  Q_OBJECT
 public:
  BonusScreen(data::Database& db, session::YearContext& context, QWidget* parent = nullptr);
  ~BonusScreen() override;

  QTableView* grid() const { return m_grid; }
  QString employee() const { return m_empNo; }
  // Shows the employee's rows, as picking him does; an edit in progress is stored first.
  void chooseEmployee(const QString& empNo);

  // The close button and Escape: an edit not yet stored is stored first.
  void reject() override;

 private:
  void loadRows();
  bool storeRow(int row);

  data::Database& m_db;
  session::YearContext& m_context;
  QString m_empNo;
  EmployeePicker* m_picker;
  BonusRowsModel* m_model;
  QTableView* m_grid;
  RowStorer* m_rows = nullptr;
};

}  // namespace ye::ui
