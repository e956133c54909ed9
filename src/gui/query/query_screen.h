#pragma once
// The query generator: named employee selections created, changed, deleted, tested and listed.
// The condition lines are edited in a grid and stored with the header on "&Save " (or when the
// screen closes and the user wants them kept); a selection is tested before it is stored as
// valid, and closing on a selection that is not valid keeps the screen open. Closing on a valid
// one can put it in force in the menu.

#include "data/database.h"
#include "query/stored_query.h"
#include "session/year_context.h"

#include <QDialog>

#include <optional>
#include <vector>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace ye::ui {

class QueryScreen : public QDialog {
  Q_OBJECT
 public:
  QueryScreen(data::Database& db, session::YearContext& context, QWidget* parent = nullptr);

  // Whether closing put the shown selection in force.
  bool usedQuery() const { return m_used; }

  // "&Close", Escape and the window's close button.
  void reject() override;

  // Grid columns.
  enum Column { Open, No, Description, Op, Value, Close, Relation, ColumnCount };

  // The picker's text was chosen or typed: shows a stored selection, or after "&New" stores the
  // header of a new one.
  void chooseName(const QString& name);
  // The current line takes field number `no` of the field list; 0 clears it.
  void setFieldOfLine(int row, int no);
  // The value picker of the current line.
  void pickValue();
  // F4: asks, then deletes the current line.
  void deleteLine();
  // Enter in "REL": a new empty line after the last, its "NO" current.
  void appendLine();
  // The field lookup opened from a grid title; sorted by number when the title starts with "No".
  void lookUpField(int section);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Escape after "&New" drops the name not stored yet instead of closing.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void loadNames();
  void clearScreen();
  void showLines(const std::vector<query::QueryLine>& lines);
  std::vector<query::QueryLine> gridLines() const;
  // Stores the header and the lines, then tests them; false when nothing was stored or the test
  // failed (the message is shown).
  bool save();
  void preview();
  void newQuery();
  void deleteQuery();
  void cancel();
  void lineEdited(int row, int column);

  data::Database& m_db;
  session::YearContext& m_context;
  std::vector<query::QueryField> m_fields;
  QComboBox* m_name;
  QLineEdit* m_description;
  QTableWidget* m_grid;
  QTableWidget* m_fieldList;
  QPushButton* m_preview;
  QString m_code;         // the selection shown, stored
  QString m_lastTried;    // the name last handled in the picker
  bool m_adding = false;  // after "&New", until a name is stored
  bool m_dirty = false;   // lines or description changed since shown or stored
  bool m_valid = false;   // the shown selection passed its last test
  bool m_filling = false;
  bool m_used = false;
};

}  // namespace ye::ui
