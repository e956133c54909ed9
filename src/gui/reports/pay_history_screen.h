#pragma once
// "Reports  Parameter": the choices of the pay history report (periods, employees, format and
// the page options); "P&rocess" works the lines out on a worker thread and shows the report in
// the preview.

#include "data/database.h"
#include "reports/pay_history.h"
#include "session/year_context.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace ye::ui {

class EmployeeNumberEdit;

class PayHistoryScreen : public QDialog {
  Q_OBJECT
 public:
  PayHistoryScreen(data::Database& db, session::YearContext& context, QWidget* parent = nullptr);

  reports::PayHistoryParameters parameters() const;
  // "E - Pay History": "&Generate" in place of "P&rocess", the portrait format.
  void showGenerate();

 private:
  void loadEmployees();
  void process();
  void generate();

  data::Database& m_db;
  session::YearContext& m_context;
  QComboBox* m_fromPeriod;
  QComboBox* m_toPeriod;
  EmployeeNumberEdit* m_from;
  EmployeeNumberEdit* m_to;
  QComboBox* m_format;
  QCheckBox* m_byName;
  QCheckBox* m_newPage;
  QCheckBox* m_hideHeader;
  QPushButton* m_process = nullptr;
  QPushButton* m_generate = nullptr;
};

// The menu's "E - Pay History": every employee's pay history into the document store.
class EPayHistoryScreen : public PayHistoryScreen {
 public:
  EPayHistoryScreen(data::Database& db, session::YearContext& context, QWidget* parent = nullptr);
};

}  // namespace ye::ui
