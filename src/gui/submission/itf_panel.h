#pragma once
// The panel of a submission run: TFormIRMenu "IRAS Generator - Income Tax Format" and
// TFormGenerate "IRAS Generator - Crimson Logic Format". The five file paths, the options, and
// "&Generate", which runs the checks (each opening its dialog when it finds something), marks
// foreign addresses, and writes the files in the progress window "Progress Indicator", whose
// "&Cancel" has the run ask "Cancel the process.........." at the next employee. A run whose
// validation logged anything, or that the user cancelled, keeps none of its files. The two
// formats differ only in the data of SubmissionPanelFormat.

#include "data/database.h"
#include "session/year_context.h"
#include "submission/itf_checks.h"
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
inline const QString kCrimsonTitle = QStringLiteral("IRAS Generator - Crimson Logic Format");
inline const QString kProgressTitle = QStringLiteral("Progress Indicator");
inline const QString kErrorReport = QStringLiteral("Error Report");
}  // namespace itf_panel_text

// What makes the panel of one format.
struct SubmissionPanelFormat {
  submission::SubmissionFormat format;
  const char* objectName;
  const QString* title;
  const char* progressName;  // the progress window's
  // The object names of the path boxes: IR8A, IR8S, Appendix 8A, supplement, Appendix 8B.
  const char* pathNames[5];
  bool ir21Count;  // the static IR21 label
  QString (*folder)();
  submission::ItfPaths (*defaults)(const QString& folder, const session::YearContext& context);
  submission::ItfPaths (*changed)(const QString& folder, const QString& companyCode);
  Status (*checkPaths)(const submission::ItfPaths& paths, const submission::ItfOptions& options);
  Result<submission::ItfResult> (*run)(data::Database&, const session::YearContext&,
                                       const submission::ItfOptions&, const submission::ItfPaths&,
                                       Prompter&, Progress&, bool);
};
const SubmissionPanelFormat& incomeTaxPanelFormat();
const SubmissionPanelFormat& crimsonPanelFormat();

class SubmissionPanel : public QDialog {
  Q_OBJECT
 public:
  SubmissionPanel(data::Database& db, session::YearContext& context,
                  const SubmissionPanelFormat& format, QWidget* parent = nullptr);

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
  const SubmissionPanelFormat& m_format;
  QLineEdit *m_ir8a, *m_ir8s, *m_appendix8a, *m_supplement, *m_appendix8b;
  QCheckBox *m_supplementBox, *m_zero, *m_ir21;
  QComboBox *m_fund, *m_batch;
  QLabel *m_countIr8a, *m_countIr8s, *m_countAppendix8a, *m_countSupplement, *m_countAppendix8b,
      *m_amendment;
  QPushButton* m_generate;
};

class ItfPanel : public SubmissionPanel {
  Q_OBJECT
 public:
  ItfPanel(data::Database& db, session::YearContext& context, QWidget* parent = nullptr)
      : SubmissionPanel(db, context, incomeTaxPanelFormat(), parent) {}
};

class CrimsonPanel : public SubmissionPanel {
  Q_OBJECT
 public:
  CrimsonPanel(data::Database& db, session::YearContext& context, QWidget* parent = nullptr)
      : SubmissionPanel(db, context, crimsonPanelFormat(), parent) {}
};

}  // namespace ye::ui
