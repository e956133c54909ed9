#pragma once
// "Stock Option Data Entry": an employee's share options of the year, one page of 13 rows at a
// time, shown by section. A row is stored when the cursor leaves it or on "&Save"; the gains are
// computed on storing and shown read-only.

#include "data/database.h"
#include "records/share_options.h"
#include "session/year_context.h"

#include <QDialog>

#include <vector>

class QCheckBox;
class QComboBox;
class QSpinBox;
class QTabWidget;
class QTableWidget;

namespace ye::ui {

class ProgressWindow;

class ShareScreen : public QDialog {
  Q_OBJECT
 public:
  ShareScreen(data::Database& db, session::YearContext& context, QWidget* parent = nullptr);
  ~ShareScreen() override;

  // Closing with a row in edit asks "Save record?"; a refused row keeps the screen open.
  void reject() override;

  // The employee shown, or empty.
  QString currentEmployee() const;

 private:
  void loadEmployees();
  void showEmployee(int index);  // index into the list in EMP_NO order
  void pickByCode();
  void pickByName();
  void checkPickerText(QComboBox* picker, bool byName);
  void reload();
  QTableWidget* currentGrid() const;
  QString currentType() const;
  void cellEdited(int row);
  void currentMoved(int row, int previousRow);
  // Stores the row in edit, if any; false when it was refused (the row stays in edit).
  bool post();
  void dropPending();
  void newPage();
  void save();
  void deletePage();
  void recalculate();
  void finishEditing();
  void showRow(int row);

  data::Database& m_db;
  session::YearContext& m_context;
  bool m_viewOnly = false;
  std::vector<records::ShareEmployee> m_byNo, m_byName;
  int m_current = -1;
  QComboBox* m_code;
  QComboBox* m_name;
  QSpinBox* m_page;
  QCheckBox* m_populateRcb;
  QTabWidget* m_pages;
  std::vector<QTableWidget*> m_grids;     // the four sections, then the remark
  std::vector<records::ShareRow> m_rows;  // of the grid shown
  int m_pending = -1;
  bool m_quiet = false;
  ProgressWindow* m_progress;
};

}  // namespace ye::ui
