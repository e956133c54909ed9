#pragma once
// One employee's IR8S record: the months of the year on the page "IR8S DETAILS" and the refund
// rows on "REFUND INFO", both edited in place. A row is stored when the cursor leaves it or on
// "&Save"; "&New" generates the months from the payroll's totals.

#include "data/database.h"
#include "records/ir8s_record.h"
#include "session/year_context.h"

#include <QDialog>
#include <QSize>

#include <vector>

class QPushButton;
class QTabWidget;
class QTableView;

namespace ye::ui {

class EmployeePicker;
class Ir8sMonthsModel;
class RefundRowsModel;
class RowStorer;

class Ir8sScreen : public QDialog {
  Q_OBJECT
 public:
  Ir8sScreen(data::Database& db, session::YearContext& context, QWidget* parent = nullptr);
  ~Ir8sScreen() override;

  // The employee shown, or empty.
  QString employee() const { return m_empNo; }
  // Shows the employee's pages, as choosing him in a picker does; rows in edit are stored first.
  void chooseEmployee(const QString& empNo);

  // The window's close button and "&Close": rows in edit are stored first.
  void reject() override;

 protected:
  // Escape puts the window back to its designed size.
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void loadEmployees();
  void loadPages();
  void step(int delta);  // -2 first, -1 previous, +1 next, +2 last
  bool storeAll();
  bool storeMonth(int row);
  bool storeRefund(int row);
  void generate();
  void save();
  void cancel();
  void deleteAll();
  void deleteMonth();
  void appendRow();
  void refuse(const QString& message);
  bool onRefundPage() const;

  data::Database& m_db;
  session::YearContext& m_context;
  bool m_viewOnly = false;
  QString m_empNo;
  std::vector<records::RecordEmployee> m_employees;  // in number order
  EmployeePicker* m_byCode;
  EmployeePicker* m_byName;
  QTabWidget* m_pages;
  Ir8sMonthsModel* m_months;
  RefundRowsModel* m_refunds;
  QTableView* m_monthGrid;
  QTableView* m_refundGrid;
  RowStorer* m_monthRows = nullptr;
  RowStorer* m_refundRows = nullptr;
  QSize m_designedSize;
};

}  // namespace ye::ui
