#pragma once
// Manual IR8A adjustments: the list of the user's employees that have one for the year, and the
// screen of one employee's adjustment, which "&Query" fills from a fresh computation.

#include "data/database.h"
#include "gui/widgets/employee_list_screen.h"
#include "records/ir8a_adjustment.h"
#include "session/year_context.h"

#include <QDialog>
#include <QMap>

#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;

namespace ye::ui {

class EmployeePicker;
class MoneyEdit;

class AdjustmentListScreen : public EmployeeListScreen {
  Q_OBJECT
 public:
  AdjustmentListScreen(data::Database& db, session::YearContext& context,
                       QWidget* parent = nullptr);

 protected:
  bool readRows(std::vector<ListedEmployee>& rows) override;
  QString newRecord() override;
  void editRecord(const ListedEmployee& row) override;
  bool deleteRecord(const ListedEmployee& row) override;

 private:
  data::Database& m_db;
  session::YearContext& m_context;
};

class AdjustmentScreen : public QDialog {
  Q_OBJECT
 public:
  // New mode without an employee; edit mode for the employee's row of `type`.
  AdjustmentScreen(data::Database& db, session::YearContext& context, QWidget* parent = nullptr,
                   const QString& empNo = {}, const QString& name = {},
                   const QString& type = QStringLiteral("C"));

  bool save();
  // The employee chosen (or given), whether or not anything was stored.
  const QString& employee() const { return m_empNo; }
  void cancel();
  void query();
  // Asks whether to keep changes not yet stored; a refused save keeps the screen open.
  void reject() override;

 private:
  void chooseEmployee(int index);
  void showStored(const QString& type);
  void display(const records::Adjustment& adjustment);
  records::Adjustment typed() const;
  void changed();
  void setClean();

  data::Database& m_db;
  session::YearContext& m_context;
  bool m_viewOnly = false;
  QString m_empNo;
  QString m_storedType;  // the type of the row in edit as stored; empty for a new row
  std::vector<records::Adjustment> m_stored;
  records::Adjustment m_shown;  // what the fields were last filled with
  bool m_dirty = false;
  bool m_filling = false;

  EmployeePicker* m_employee;
  QLabel* m_name;
  QComboBox* m_rows;  // the employee's stored rows, by IRAS year
  QMap<QString, MoneyEdit*> m_amounts;
  QComboBox* m_type;
  QComboBox* m_batch;
  QPushButton *m_save, *m_cancel, *m_query;
};

}  // namespace ye::ui
