#pragma once
// The employees' actual fund class next to the class the payroll pays under. The class is
// chosen from the year's classes; an empty class leaves the paid class in force.

#include "data/database.h"
#include "session/year_context.h"

#include <QDialog>

class QTableView;

namespace ye::ui {

class RowStorer;
class FundClassModel;

class FundClassScreen : public QDialog {
  Q_OBJECT
 public:
  FundClassScreen(data::Database& db, session::YearContext& context, QWidget* parent = nullptr);
  ~FundClassScreen() override;

  QTableView* grid() const { return m_grid; }

  // Escape and the window's close button: a change not yet stored asks "Save changes ?".
  void reject() override;

 private:
  bool storeRow(int row);

  data::Database& m_db;
  session::YearContext& m_context;
  FundClassModel* m_model;
  QTableView* m_grid;
  RowStorer* m_rows = nullptr;
};

}  // namespace ye::ui
