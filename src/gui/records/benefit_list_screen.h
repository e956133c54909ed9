#pragma once
// The benefit list ("Additional Employee Record"): the user's employees with an Appendix 8A
// record of the year, the way into each record, and the two benefit imports.

#include "data/database.h"
#include "gui/widgets/employee_list_screen.h"
#include "records/benefit_imports.h"
#include "session/year_context.h"

#include <functional>

namespace ye::ui {

class ProgressWindow;

class BenefitListScreen : public EmployeeListScreen {
  Q_OBJECT
 public:
  BenefitListScreen(data::Database& db, session::YearContext& context, QWidget* parent = nullptr);
  ~BenefitListScreen() override;

  // The file an import reads: the file chooser unless a test gives another answer.
  using FileChooser = std::function<QString(records::BenefitImport)>;
  void setFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }
  void runImport(records::BenefitImport kind);

 protected:
  bool readRows(std::vector<ListedEmployee>& rows) override;
  QString newRecord() override;
  void editRecord(const ListedEmployee& row) override;
  bool deleteRecord(const ListedEmployee& row) override;

 private:
  data::Database& m_db;
  session::YearContext& m_context;
  ProgressWindow* m_progress;
  FileChooser m_chooseFile;
};

}  // namespace ye::ui
