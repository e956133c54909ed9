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

class VoluntaryReportScreen : public QDialog {
  Q_OBJECT
 public:
  VoluntaryReportScreen(data::Database& db, session::YearContext& context,
                        QWidget* parent = nullptr);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void loadEmployees();
  void pickEmployee(QLineEdit* edit);
  void preview();

  data::Database& m_db;
  session::YearContext& m_context;
  std::vector<QStringList> m_employees;  // EMP_NO, EMP_NAME of the user's employees
  QLineEdit* m_from;
  QLineEdit* m_to;
  QComboBox* m_period;
  QCheckBox* m_contributorsOnly;
};

}  // namespace ye::ui
