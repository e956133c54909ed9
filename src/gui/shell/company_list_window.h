#pragma once
// The first window: the companies of the base directory. Choosing one opens its database and
// runs one working session on it (login, the user's working set, the year-end menu); when the
// menu closes the list comes back for the next company.

#include "data/workspace.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QStandardItemModel;
class QTableView;

namespace ye::ui {

class ProgressWindow;

class CompanyListWindow : public QWidget {
  Q_OBJECT
 public:
  explicit CompanyListWindow(data::Workspace& workspace, QWidget* parent = nullptr);
  ~CompanyListWindow() override;

  Status reload();
  // Where runs put the files they generate.
  void setTempDir(const QString& dir) { m_tempDir = dir; }

  QString currentCode() const;
  // "&OK": opens the company of the current row and runs its session.
  void openSelected();

 signals:
  // The user has no right to this program: it ends.
  void programEnded();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void runSession(const QString& code);
  void search(const QString& text);
  void moveRow(int delta);
  ProgressWindow& progressWindow();

  data::Workspace& m_workspace;
  QString m_tempDir;
  QStandardItemModel* m_model;
  QTableView* m_grid;
  QLineEdit* m_search;
  QLabel* m_total;
  QLabel* m_emptyHint = nullptr;
  ProgressWindow* m_progress = nullptr;
};

}  // namespace ye::ui
