#pragma once
// The form print dialog: the employee range and order, the employees, departments and cost
// centres ticked, and the options of the form; "&Print", "Pre&view" or "&Generate" recomputes
// the user's IR8A rows and hands the run to the report of the dialog's mode. The user's
// computed rows are removed when the dialog closes.

#include "data/database.h"
#include "reports/form_selection.h"
#include "reports/ir8a_page.h"
#include "reports/ir8a_runs.h"
#include "reports/ir8s_page.h"
#include "session/year_context.h"

#include <QDialog>

#include <functional>
#include <map>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTabWidget;

namespace ye::ui {

namespace form_dialog_text {
inline const QString kTitle = QStringLiteral("IR8A Form Dialog");
inline const QString kNotAvailable =
    QStringLiteral("Not available: this report is not part of this version.");
inline const QString kPresealed = QStringLiteral("Print on presealed envelop form ?");
inline const QString kDosMode = QStringLiteral("Print in DOS mode ?");
}  // namespace form_dialog_text

// The report modes of the menu entries.
namespace form_mode {
inline constexpr int kIr8a = 1, kIr8s = 2, kAppendix8a = 3, kChecking = 4, kGrandTotal = 5,
                     kMedisave = 50, kFormE = 99, kLandscape = 100, kEIr8s = 101,
                     kEAppendix8a = 102, kEAppendix8b = 103, kEIr8a = 555;
}

// What a press of the dialog asks for.
struct FormRequest {
  int mode = form_mode::kIr8a;
  QChar action = u'V';  // 'P' print, 'V' preview, 'G' generate
  reports::FormSelection selection;
  reports::FormComputeOptions compute;
  reports::Ir8aPageOptions page;
  reports::Ir8sPageOptions ir8s;
  bool presealed = false;
  bool dos = false;  // the line printer's raw text instead of the form
  bool customised = false, department = false;
  bool exportExcel = false;
  QString excelFile;
};

class FormPrintDialog;
// The report of a mode: it runs the computation (FormPrintDialog::compute) and its output.
using FormReport = std::function<void(FormPrintDialog&, const FormRequest&)>;
// Mode -> report. Modes without an entry say kNotAvailable.
std::map<int, FormReport>& formReports();

class FormPrintDialog : public QDialog {
  Q_OBJECT
 public:
  FormPrintDialog(data::Database& db, session::YearContext& context, int mode,
                  QWidget* parent = nullptr);
  ~FormPrintDialog() override;

  int mode() const { return m_mode; }
  FormRequest request(QChar action) const;
  // The press of "&Print", "Pre&view" or "&Generate".
  void run(QChar action);

  // The report to the printer (action 'P') and then to the preview, or to the preview only.
  void output(const FormRequest& request, const reports::ReportRun& run, const QString& caption);
  // The spreadsheet of the selection, when the request asks for it.
  void exportExcel(const FormRequest& request);

  // The computation of a run, on a worker thread under the progress window; shows the counts.
  // False when it failed (said) or was cancelled.
  bool compute(const FormRequest& request);
  // The E-IR8A run after the computation: the documents, then how it ended.
  void generateIr8a(const FormRequest& request);
  // Before a run of documents: the right to change, then the computation; false stops.
  bool prepareDocuments(const FormRequest& request, const QString& what);
  // A run of documents on its own connection under the progress window, then how it ended:
  // `done` when complete, how far it got when stopped (`document` names the form).
  using DocumentRun = std::function<Result<reports::ERunResult>(
      data::Database&, const session::YearContext&, Progress&)>;
  void storeDocuments(const QString& document, const QString& done, const DocumentRun& run);
  // The IR8A forms to the preview, or to the printer and then the preview.
  void printIr8a(const FormRequest& request);
  // The presealed stationery, moved by the printer's calibration offset.
  void printPresealed(const FormRequest& request);
  // The forms as the line printer's raw text: one job to the printer ('P'), then the text in the
  // viewer; 'V' shows the text only.
  void printDos(const FormRequest& request);
  // The IR8S forms, likewise; and the E-IR8S run after the computation.
  void printIr8s(const FormRequest& request);
  void generateIr8s(const FormRequest& request);

  data::Database& db() { return m_db; }
  session::YearContext& context() { return m_context; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void loadLists();
  void fillTicks(QTableWidget* grid, const std::vector<std::pair<QString, QString>>& rows);
  static QStringList ticked(const QTableWidget* grid);

  data::Database& m_db;
  session::YearContext& m_context;
  int m_mode;
  QTabWidget* m_pages;
  QComboBox *m_from, *m_to, *m_sort, *m_fund, *m_batch;
  QTableWidget *m_employees, *m_departments, *m_costCentres;
  QLineEdit* m_excelFile;
  QCheckBox *m_noRoundFunds, *m_noRoundDown, *m_removeStatement, *m_excel, *m_excludeIr21, *m_first,
      *m_supplementary, *m_ir8e, *m_employeeNumber, *m_noServiceYears, *m_postalCode, *m_department,
      *m_customised, *m_currentYear, *m_dos;
  QLabel *m_original, *m_amendment, *m_ir21;
  QPushButton *m_print, *m_preview, *m_generate, *m_calibrate;
};

// The menu's entries: the IR8A forms and the E-IR8A run.
class Ir8aReportDialog : public FormPrintDialog {
 public:
  Ir8aReportDialog(data::Database& db, session::YearContext& context, QWidget* parent = nullptr)
      : FormPrintDialog(db, context, form_mode::kIr8a, parent) {}
};
class EIr8aReportDialog : public FormPrintDialog {
 public:
  EIr8aReportDialog(data::Database& db, session::YearContext& context, QWidget* parent = nullptr)
      : FormPrintDialog(db, context, form_mode::kEIr8a, parent) {}
};
// The checking reports and listings, one mode each.
template <int Mode>
class FormDialogOf : public FormPrintDialog {
 public:
  FormDialogOf(data::Database& db, session::YearContext& context, QWidget* parent = nullptr)
      : FormPrintDialog(db, context, Mode, parent) {}
};

}  // namespace ye::ui
