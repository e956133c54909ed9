#pragma once
// TFormCodeSetupNAT: the employees a check before a submission run found, in an editable grid
// (number, name, then the check's columns: a nationality chosen from the nationality codes, a
// gender chosen from FEMALE / MALE, or typed values). A changed row is stored when the cursor
// leaves it; closing with changes asks "Save changes ?".

#include "data/database.h"
#include "session/year_context.h"
#include "submission/itf_checks.h"

#include <QDialog>

#include <vector>

class QLabel;

namespace ye::ui {

class EditGrid;
class CheckRowsModel;
class RowStorer;

namespace employee_code_text {
inline const QString kSaveOnClose = QStringLiteral("Save changes ?");
}  // namespace employee_code_text

class EmployeeCodeDialog : public QDialog {
  Q_OBJECT
 public:
  EmployeeCodeDialog(data::Database& db, session::YearContext& context,
                     submission::EmployeeCheck check, std::vector<submission::CheckRow> rows,
                     QWidget* parent = nullptr);
  ~EmployeeCodeDialog() override;

  EditGrid* grid() const { return m_grid; }
  // Stores every changed row; false at the first one refused (it stays current).
  bool save();
  bool hasChanges() const;
  void reject() override;

 private:
  bool storeRow(int row);

  data::Database& m_db;
  submission::EmployeeCheck m_check;
  CheckRowsModel* m_model;
  EditGrid* m_grid;
  RowStorer* m_rows = nullptr;
};

}  // namespace ye::ui
