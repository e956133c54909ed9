#pragma once
// A list to pick one row from, with a search box that moves to the first row whose search
// column matches what was typed (by default: starts with it). Used for the named selections, the
// companies of the group and the employee search.

#include "gui/widgets/search_rule.h"

#include <QDialog>
#include <QStringList>

#include <vector>

class QLineEdit;
class QStandardItemModel;
class QTableView;

namespace ye::ui {

struct LookupColumn {
  QString title;
  int widthChars = 10;
};

class LookupDialog : public QDialog {
  Q_OBJECT
 public:
  LookupDialog(const QString& title, const std::vector<LookupColumn>& columns,
               const std::vector<QStringList>& rows, int searchColumn, QWidget* parent = nullptr);

  // The row chosen with OK, or -1.
  int currentRow() const;
  QStringList currentValues() const;
  QTableView* grid() const { return m_grid; }

  void setSearchRule(SearchRule rule) { m_rule = rule; }
  void setSearchText(const QString& text);

 private:
  void search(const QString& text);

  QStandardItemModel* m_model;
  QTableView* m_grid;
  QLineEdit* m_search;
  int m_searchColumn;
  SearchRule m_rule = SearchRule::Prefix;
};

}  // namespace ye::ui
