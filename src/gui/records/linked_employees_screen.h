#pragma once
// The linked employees: one row a link between two employee numbers of one person, edited in
// place. A row is stored when the cursor leaves it; F4 deletes, Insert (or Down past the last
// row) adds one; "Generate" finds the links anew from the tax numbers.

#include "data/database.h"
#include "records/linked_employees.h"
#include "session/year_context.h"

#include <QDialog>
#include <QHash>

#include <optional>
#include <vector>

class QTableWidget;

namespace ye::ui {

class LinkedEmployeesScreen : public QDialog {
  Q_OBJECT
 public:
  LinkedEmployeesScreen(data::Database& db, session::YearContext& context,
                        QWidget* parent = nullptr);

  // Closing with a row in edit asks whether to store it; a refused row keeps the screen open.
  void reject() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Insert and F4 work wherever the focus is on the screen, not only in the grid.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  struct GridRow {
    std::optional<records::Link> stored;  // none for a row not stored yet
    bool changed = false;
  };

  void loadCandidates();
  void reload();
  void setRow(int row, const records::Link& link, const QString& fromName, const QString& toName);
  void cellEdited(int row, int column);
  void currentMoved(int row, int column, int previousRow, int previousColumn);
  // Stores the row in edit, if any; false when it was refused (the row stays in edit).
  bool post();
  // Forgets the row in edit: a new row goes, a changed one shows its stored values again.
  void dropPending();
  void insertRow(int at);
  void deleteCurrent();
  void pickEmployee();
  void clearAll();
  void generate();
  void finishEditing();
  QString nameOf(const QString& empNo) const;

  data::Database& m_db;
  session::YearContext& m_context;
  bool m_viewOnly = false;
  QTableWidget* m_grid;
  std::vector<GridRow> m_rows;
  int m_pending = -1;    // the row in edit
  bool m_quiet = false;  // the grid is being filled by the screen, not by the user
  std::vector<records::LinkCandidate> m_candidates;
  QHash<QString, QString> m_names;
};

}  // namespace ye::ui
