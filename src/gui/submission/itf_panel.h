#pragma once
// TFormIRMenu, "IRAS Generator - Income Tax Format": the five file paths, the options, and
// "&Generate", which runs the checks (each opening its dialog when it finds something), marks
// foreign addresses, and writes the files in the progress window "Progress Indicator", whose
// "&Cancel" has the run ask "Cancel the process.........." at the next employee. A run whose
// validation logged anything, or that the user cancelled, keeps none of its files.

#include "data/database.h"
#include "session/year_context.h"
#include "submission/itf_run.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace ye::ui {

namespace itf_panel_text {
inline const QString kTitle = QStringLiteral("IRAS Generator - Income Tax Format");
inline const QString kProgressTitle = QStringLiteral("Progress Indicator");
inline const QString kErrorReport = QStringLiteral("Error Report");
}  // namespace itf_panel_text

class ItfPanel : public QDialog {
  Q_OBJECT
 public:
  ItfPanel(data::Database& db, session::YearContext& context, QWidget* parent = nullptr);

  submission::ItfPaths paths() const;
  void setPaths(const submission::ItfPaths& paths);
  submission::ItfOptions options() const;

  // "...": the five paths rebuilt from a folder the user picks.
  void changePath();
  // "&Generate": the checks, then the run. False when it stopped, failed or was voided.
  bool generate();

 private:
  bool writeFiles();
  void showCounts(const submission::ItfResult& result);

  data::Database& m_db;
  session::YearContext& m_context;
  QLineEdit *m_ir8a, *m_ir8s, *m_appendix8a, *m_supplement, *m_appendix8b;
  QCheckBox *m_supplementBox, *m_zero, *m_ir21;
  QComboBox *m_fund, *m_batch;
  QLabel *m_countIr8a, *m_countIr8s, *m_countAppendix8a, *m_countSupplement, *m_countAppendix8b,
      *m_amendment;
  QPushButton* m_generate;
};

}  // namespace ye::ui
