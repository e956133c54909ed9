#pragma once
// TFormAllowCode, "Allowance / Deduction Code Maintenance" (menu "1.) Tax Line Setup"): the pay
// codes of the year with their IR8A tax line and Appendix 8A benefit column. A changed row is
// stored when the cursor leaves it (or on the question when the screen closes); Insert or a
// double click adds a code, F4 or a right click deletes one. A view-only user only browses.

#include "data/database.h"
#include "session/year_context.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;

namespace ye::ui {

class EditGrid;
class AllowanceCodeModel;
class RowStorer;

namespace tax_line_screen_text {
inline const QString kTitle = QStringLiteral("Allowance / Deduction Code Maintenance");
inline const QString kSearchCode = QStringLiteral("Search Code :");
inline const QString kSearchDesc = QStringLiteral("Search Desc :");
inline const QString kFooter = QStringLiteral(
    "   <F4>/<Right Click>  - Delete  code   <Insert>/<Double Click> - Add Code      ");
inline const QString kConfirmDelete = QStringLiteral("Are you sure to delete record ?");
inline const QString kSaveOnClose = QStringLiteral("Code Table Changed, Save ?");
}  // namespace tax_line_screen_text

class TaxLineScreen : public QDialog {
  Q_OBJECT
 public:
  // Grid columns.
  enum Column { CodeColumn, DescriptionColumn, TaxColumn, BenefitColumn, GlCodeColumn };

  TaxLineScreen(data::Database& db, session::YearContext& context, QWidget* parent = nullptr);
  ~TaxLineScreen() override;

  EditGrid* grid() const { return m_grid; }
  bool viewOnly() const { return m_viewOnly; }

  // A new row for a code, with the cursor in its code (Insert, double click). False for a
  // view-only user or when the row being left cannot be stored.
  bool addCode();
  // Deletes the current code after "Are you sure to delete record ?" and the core's rules
  // (F4, right click). True when the row went.
  bool deleteCurrent();
  // Stores every changed row. A refused row stays current and in edit; returns false then.
  bool save();
  // A row was changed and not stored yet.
  bool hasChanges() const;
  // The sort of the list: by code, or by description.
  void sortByDescription(bool byDescription);

  // Escape and closing: a changed table asks "Code Table Changed, Save ?" (Yes stores, No
  // discards); a refused store keeps the screen open.
  void reject() override;

 protected:
  // Insert and F4 work wherever the focus is on the screen, not only in the grid.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void reload();
  bool storeRow(int row);
  void removeRow(int row);
  void search(const QString& text);
  void doubleClicked(const QModelIndex& index);

  data::Database& m_db;
  session::YearContext& m_context;
  bool m_viewOnly = false;
  bool m_byDescription = false;
  AllowanceCodeModel* m_model;
  EditGrid* m_grid;
  RowStorer* m_rows = nullptr;
  QLabel* m_searchLabel;
  QLineEdit* m_search;
  QComboBox* m_sort;
  QSpinBox* m_fixedColumns;
};

}  // namespace ye::ui
