#pragma once
// A list of the user's employees that have a record of some kind for the year, and the way into
// that record: "Search By " a column with a "Lookup" box that moves as the user types, the
// navigation buttons, "&Edit", "&Delete", "&New" and a close button. A screen of records derives
// from it and says what the list holds and what the buttons open.

#include <QDate>
#include <QDialog>
#include <QString>

#include <vector>

class QComboBox;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;

namespace ye::ui {

struct ListedEmployee {
  QString empNo, name, payGroup, department;
  QDate lastPayment, hired, terminated;
  QString tag;  // what the screen needs to tell two rows of one employee apart
};

class EmployeeListScreen : public QDialog {
  Q_OBJECT
 public:
  // Reads the list again. The cursor goes to `keep`'s row (or where it would be in number
  // order); without one it stays at the current row's position, the first row on the first read.
  void reread(const QString& keep = {});
  // The employee numbers as listed.
  QStringList listed() const;
  // The current row, or null on an empty list.
  const ListedEmployee* current() const;
  QTableView* grid() const { return m_grid; }

 protected:
  EmployeeListScreen(const QString& title, const QString& objectName, QWidget* parent);

  // The rows of the list; false after telling the user why there are none.
  virtual bool readRows(std::vector<ListedEmployee>& rows) = 0;
  // Returns the employee to show afterwards, if one was added.
  virtual QString newRecord() = 0;
  virtual void editRecord(const ListedEmployee& row) = 0;
  // Asked "Delete Record?" first; true when something was deleted.
  virtual bool deleteRecord(const ListedEmployee& row) = 0;

  // A button in the row of "&Edit", "&Delete" and "&New", before the close button.
  QPushButton* addButton(const QString& caption, const QString& objectName);
  // The controls that change data, for a view-only login to disable ("&Edit" opens a record to
  // look at too).
  std::vector<QWidget*> changeControls() const;

  void showEvent(QShowEvent* event) override;

 private:
  void lookup(const QString& text);
  void moveBy(int rows);
  void moveTo(int row);
  void editCurrent();
  void deleteCurrent();

  std::vector<ListedEmployee> m_rows;
  QStandardItemModel* m_model;
  QTableView* m_grid;
  QComboBox* m_searchBy;
  QLineEdit* m_lookup;
  QHBoxLayout* m_actions;
  QPushButton *m_new, *m_edit, *m_delete;
  bool m_read = false;
};

}  // namespace ye::ui
