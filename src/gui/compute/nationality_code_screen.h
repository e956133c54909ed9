#pragma once
// TFormCodeSetup, "Nationality Code Setup": the payroll's nationality codes (CODE rows of
// category NAT) with the IRAS nationality code each is submitted under (N1CLAIM, shown as
// "IRASCODE"). On opening, empty IRAS codes are filled from the default mapping IR8ACODE. The
// IRAS code is typed or chosen from the IRAS list (double click, or "Lookup"); a value that is
// not in the list is cleared when the row is stored. A changed row is stored when the cursor
// leaves it, or on "Save changes ?" when the screen closes.

#include "compute/tax_lines.h"
#include "data/database.h"
#include "session/year_context.h"

#include <QDialog>

#include <vector>

namespace ye::ui {

class EditGrid;
class NationalityCodeModel;
class RowStorer;

namespace nationality_screen_text {
inline const QString kTitle = QStringLiteral("Nationality Code Setup");
inline const QString kLookupTitle = QStringLiteral("IRAS Nationality Code");
inline const QString kSaveOnClose = QStringLiteral("Save changes ?");
}  // namespace nationality_screen_text

class NationalityCodeScreen : public QDialog {
  Q_OBJECT
 public:
  enum Column { CodeColumn, DescriptionColumn, IrasCodeColumn };

  NationalityCodeScreen(data::Database& db, session::YearContext& context,
                        QWidget* parent = nullptr);
  ~NationalityCodeScreen() override;

  EditGrid* grid() const { return m_grid; }

  // Chooses the IRAS code of the current row from the IRAS list (a LookupDialog named
  // "IrasNationalityLookup"). False when cancelled or not allowed.
  bool lookUpIrasCode();
  // Stores every changed row; a refused row stays current and returns false.
  bool save();
  bool hasChanges() const;

  // Escape and closing: an unsaved row asks "Save changes ?" (Yes stores, No discards).
  void reject() override;

 private:
  void reload();
  bool storeRow(int row);

  data::Database& m_db;
  session::YearContext& m_context;
  bool m_viewOnly = false;
  std::vector<compute::IrasNationality> m_iras;  // by country
  NationalityCodeModel* m_model;
  EditGrid* m_grid;
  RowStorer* m_rows = nullptr;
};

}  // namespace ye::ui
