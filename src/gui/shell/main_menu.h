#pragma once
// The year-end menu: the hub of one login. It shows the company, the user and the size of the
// current selection, and opens every other screen. Each button that carries a menu drops it
// down below itself; F9 reveals two entries kept out of sight.

#include "data/database.h"
#include "session/year_context.h"

#include <QDialog>
#include <QSize>

class QAction;
class QGridLayout;
class QLabel;
class QMenu;
class QPushButton;
class QStatusBar;

namespace ye::ui {

class MainMenu : public QDialog {
  Q_OBJECT
 public:
  MainMenu(data::Database& db, session::YearContext& context, QWidget* parent = nullptr);

  // What happens each time the menu is shown: company name, parameter check, caption, status
  // bar, employee count, and whether the e-mail documents are offered.
  void prepare();

  QAction* entry(const QString& objectName) const;
  QPushButton* button(const QString& objectName) const;

  // The entries that act without a screen of their own.
  void querySelection();
  void selectCompany();
  void quickSearchByNric();
  void clearEIrasRecords();
  void revealHiddenEntries();
  void recount();
  // "Parameters": links employees when no links exist yet, then the parameter screen.
  void editIrasParameters();

  // The user chose to end the program in a screen the menu opened.
  bool programEnded() const { return m_programEnded; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool event(QEvent* event) override;

 private:
  QPushButton* addButton(const QString& caption, const QString& name, int row, int column,
                         bool withMenu = false);
  QAction* addEntry(QMenu* menu, const QString& caption, const QString& name);
  void showStatus();
  // The button or entry opens a screen of its own, modally.
  template <class Screen, class Trigger>
  void openOn(Trigger* trigger);
  // A query screen; when it put a selection in force, the status line says so. The employee
  // count is refreshed after the generator always, after the ad hoc query when it was used.
  template <class Screen>
  void openQueryScreen(bool recountAlways);

  data::Database& m_db;
  session::YearContext& m_context;
  QGridLayout* m_buttons;
  QStatusBar* m_status = nullptr;
  QLabel* m_userPanel;
  QLabel* m_sizePanel;
  QLabel* m_queryPanel;
  QString m_queryLabel;
  QMenu* m_eIrasMenu = nullptr;
  QSize m_designedSize;
  bool m_programEnded = false;
};

}  // namespace ye::ui
