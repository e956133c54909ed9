#pragma once
// The first window: the companies of the base directory.

#include "data/workspace.h"

#include <QWidget>

class QTableWidget;
class QLabel;

namespace ye::ui {

class CompanyListWindow : public QWidget {
  Q_OBJECT
 public:
  explicit CompanyListWindow(data::Workspace& workspace, QWidget* parent = nullptr);
  Status reload();

 private:
  data::Workspace& m_workspace;
  QTableWidget* m_grid;
  QLabel* m_total;
};

}  // namespace ye::ui
