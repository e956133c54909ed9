#pragma once
// The MOSQ setup: the year's MOSQ / MENDAKI split of each contributor, adjusted by hand, marked
// to survive regeneration ("Overwrite?"), deleted with F4 or a right click, or generated afresh
// from the payroll's deductions.

#include "data/database.h"
#include "session/year_context.h"

#include <QDialog>

class QTableView;

namespace ye::ui {

class RowStorer;
class MosqModel;

class MosqScreen : public QDialog {
  Q_OBJECT
 public:
  MosqScreen(data::Database& db, session::YearContext& context, QWidget* parent = nullptr);
  ~MosqScreen() override;

  QTableView* grid() const { return m_grid; }

  // Escape and the window's close button: an edit not yet stored is stored first; when that
  // fails the screen stays open.
  void reject() override;

 protected:
  // F4 deletes the current row wherever the focus is on the screen.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void load();
  bool storeRow(int row);
  void deleteCurrent();
  void generate();
  void moveTo(int row);

  data::Database& m_db;
  session::YearContext& m_context;
  bool m_viewOnly = false;
  MosqModel* m_model;
  QTableView* m_grid;
  RowStorer* m_rows = nullptr;
};

}  // namespace ye::ui
