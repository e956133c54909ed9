#pragma once
// The employer's IRAS parameters of the year: organisation and payer types, the declaration,
// commission and bonus periods, the bonus questions, national-service pay codes and the
// conversion cut-off. Closing runs the checks of the parameters; an incomplete declaration may
// end the program.

#include "data/database.h"
#include "records/iras_params.h"
#include "session/year_context.h"

#include <QDialog>
#include <QHash>

#include <functional>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;

namespace ye::ui {

class ParametersScreen : public QDialog {
  Q_OBJECT
 public:
  ParametersScreen(data::Database& db, session::YearContext& context, QWidget* parent = nullptr);

  // False when the parameters could not be opened; the reason has been shown.
  bool isOpen() const { return m_open; }
  // How the screen ended: closed (saved or nothing to save), or the program is to end.
  records::CloseResult outcome() const { return m_outcome; }

  // F10: every control kept out of sight comes into view.
  void showHiddenControls();
  // The close checks; the screen stays open when they say so.
  void tryClose();

  void reject() override { tryClose(); }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void fitToScreen();
  QComboBox* addChoice(QGridLayout* grid, int row, const QString& caption, const char* column,
                       const QList<QPair<QString, QString>>& choices, const QString& name);
  QComboBox* addPeriods(QGridLayout* grid, int row, int column, const QString& caption,
                        const char* field, const QString& name);
  QLineEdit* addText(QGridLayout* grid, int row, const QString& caption, const char* column,
                     const QString& name, int maxLength = 0);
  QCheckBox* addFlag(QGridLayout* grid, int row, const QString& caption, const char* column,
                     const QString& name);
  QComboBox* addNspCode(QGridLayout* grid, int row, const QString& caption, const char* column,
                        const QString& name, const QStringList& codes);
  // Sets a field of the year's row; a refused value is shown and the controls show the row again.
  void setField(const char* column, const QString& value);
  void refresh();

  data::Database& m_db;
  session::YearContext& m_context;
  records::IrasParameters m_params;
  bool m_open = false;
  bool m_viewOnly = false;
  bool m_refreshing = false;
  bool m_closing = false;
  records::CloseResult m_outcome = records::CloseResult::Stay;
  QHash<QString, QWidget*> m_fieldWidgets;    // field → its control, for the focus
  std::vector<std::function<void()>> m_show;  // puts the row's values into the controls
  QList<QWidget*> m_hidden;                   // shown by F10
  QCheckBox* m_incomeTax = nullptr;
  QLabel* m_incomeTaxLabel = nullptr;
};

// Opens the parameter screen modally (creating the year's row when missing) and says how it
// ended. A failure to open has been shown and counts as closed.
records::CloseResult editParameters(data::Database& db, session::YearContext& context,
                                    QWidget* parent);

}  // namespace ye::ui
