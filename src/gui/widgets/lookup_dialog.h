#pragma once
// A list to pick one row from, with a search box that moves to the first row whose search
// column starts with what was typed. Used for the named selections, the companies of the group
// and the employee search.

#include <QDialog>
#include <QStringList>

#include <vector>

class QAbstractItemModel;
class QLineEdit;
class QStandardItemModel;
class QTableView;

namespace ye::ui {

struct LookupColumn {
  QString title;
  int widthChars = 10;
};

// The first row (in the model's order) whose text in one of `columns` starts with `prefix`,
// ignoring case; -1 when none does or the prefix is empty.
int firstRowStartingWith(const QAbstractItemModel& model, const QList<int>& columns,
                         const QString& prefix);

class LookupDialog : public QDialog {
  Q_OBJECT
 public:
  LookupDialog(const QString& title, const std::vector<LookupColumn>& columns,
               const std::vector<QStringList>& rows, int searchColumn, QWidget* parent = nullptr);

  // The row chosen with OK, or -1.
  int currentRow() const;
  QStringList currentValues() const;
  QTableView* grid() const { return m_grid; }

  void setSearchText(const QString& text);

 private:
  void search(const QString& text);

  QStandardItemModel* m_model;
  QTableView* m_grid;
  QLineEdit* m_search;
  int m_searchColumn;
};

}  // namespace ye::ui
