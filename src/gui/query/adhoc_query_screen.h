#pragma once
// The ad hoc query: pick a field, mark any of its values, and the menu's lists are restricted to
// the employees with (or, with "Apply Exclusion?", without) one of them, as the selection
// "AD-HOC".

#include "data/database.h"
#include "query/adhoc_query.h"
#include "session/year_context.h"

#include <QDialog>

#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QTableWidget;

namespace ye::ui {

class AdhocQueryScreen : public QDialog {
  Q_OBJECT
 public:
  AdhocQueryScreen(data::Database& db, session::YearContext& context, QWidget* parent = nullptr);

  // Whether "Use Query" put a condition in force.
  bool usedQuery() const { return m_used; }

  // Rebuilds the value list for the field chosen.
  void showValues(int fieldIndex);
  // "Use Query": with no row marked nothing happens and the screen stays.
  void useQuery();

 private:
  void search(const QString& text);
  void markChanged(int row);

  data::Database& m_db;
  session::YearContext& m_context;
  QComboBox* m_field;
  QLineEdit* m_search;
  QTableWidget* m_values;
  QCheckBox* m_exclude;
  std::vector<query::AdhocValue> m_rows;
  std::vector<int> m_marked;  // rows in the order marked
  bool m_filling = false;
  bool m_used = false;
};

}  // namespace ye::ui
