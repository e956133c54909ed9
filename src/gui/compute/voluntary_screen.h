#pragma once
// The voluntary CPF rates of one employee for each month of the income year and the next, with
// the employee's default rates filled in for the missing months of one employee ("Add") or for
// every contributor at once ("&Add All").

#include "compute/voluntary.h"
#include "data/database.h"
#include "session/year_context.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QTableView;

namespace ye::ui {

class RowStorer;
class VoluntaryModel;

class VoluntaryScreen : public QDialog {
  Q_OBJECT
 public:
  VoluntaryScreen(data::Database& db, session::YearContext& context, QWidget* parent = nullptr);
  ~VoluntaryScreen() override;

  QTableView* grid() const { return m_grid; }
  // The employee shown, or empty.
  QString employee() const { return m_empNo; }
  // Shows the employee's months, as picking the employee in either list does.
  void chooseEmployee(const QString& empNo);

  // Escape and the window's close button: an edit not yet stored is stored first.
  void reject() override;

 private:
  void loadEmployees();
  void loadRates();
  bool storeRow(int row);
  void add();
  void addAll();
  void remove();

  data::Database& m_db;
  session::YearContext& m_context;
  QString m_empNo;
  QComboBox* m_byNumber;
  QComboBox* m_byName;
  QCheckBox* m_contributorsOnly;
  VoluntaryModel* m_model;
  QTableView* m_grid;
  RowStorer* m_rows = nullptr;
};

}  // namespace ye::ui
