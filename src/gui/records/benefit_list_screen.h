#pragma once
// The benefit list ("Additional Employee Record"): the user's employees with an Appendix 8A
// record of the year, the way into each record, and the two benefit imports.

#include "data/database.h"
#include "records/benefit_imports.h"
#include "session/year_context.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QLineEdit;
class QTableWidget;

namespace ye::ui {

class ProgressWindow;

class BenefitListScreen : public QDialog {
  Q_OBJECT
 public:
  BenefitListScreen(data::Database& db, session::YearContext& context, QWidget* parent = nullptr);
  ~BenefitListScreen() override;

  // The file an import reads: the file chooser unless a test gives another answer.
  using FileChooser = std::function<QString(records::BenefitImport)>;
  void setFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }
  void runImport(records::BenefitImport kind);
  // The employee numbers as listed.
  QStringList listed() const;

 private:
  void reload(const QString& keep = {});
  void lookup(const QString& text);
  void move(int by);
  QString currentEmpNo() const;
  void openRecord(bool newRecord);
  void deleteCurrent();

  data::Database& m_db;
  session::YearContext& m_context;
  QComboBox* m_searchBy;
  QLineEdit* m_lookup;
  QTableWidget* m_grid;
  ProgressWindow* m_progress;
  FileChooser m_chooseFile;
};

}  // namespace ye::ui
