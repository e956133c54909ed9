#pragma once
// The selection of the CPF voluntary report: the employee range, the period and whether months
// without a voluntary contribution are left out; the report opens in the preview.

#include "data/database.h"
#include "session/year_context.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace ye::ui {
class EmployeeNumberEdit;
}

namespace ye::ui {

class VoluntaryReportScreen : public QDialog {
  Q_OBJECT
 public:
  VoluntaryReportScreen(data::Database& db, session::YearContext& context,
                        QWidget* parent = nullptr);

 private:
  void loadEmployees();
  void preview();

  data::Database& m_db;
  session::YearContext& m_context;
  EmployeeNumberEdit* m_from;
  EmployeeNumberEdit* m_to;
  QComboBox* m_period;
  QCheckBox* m_contributorsOnly;
};

}  // namespace ye::ui
