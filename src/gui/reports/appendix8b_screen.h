#pragma once
// "Report Printing": the Appendix 8B report over a range of employees, with the FORM8E heading,
// the revised mark and the order by name. "&Preview" checks the records for duplicates first; a
// duplicate shows the error listing in place of the appendix.

#include "data/database.h"
#include "reports/appendix8b.h"
#include "session/year_context.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QPushButton;

namespace ye::ui {

class Appendix8bScreen : public QDialog {
  Q_OBJECT
 public:
  Appendix8bScreen(data::Database& db, session::YearContext& context, QWidget* parent = nullptr);

  reports::Appendix8bOptions options() const;
  // "&Preview": the duplicate check, then the listing or the appendix in the preview.
  void preview();

 private:
  void loadEmployees();

  data::Database& m_db;
  session::YearContext& m_context;
  QComboBox *m_from, *m_to;
  QCheckBox *m_form8e, *m_revised, *m_byName;
  QPushButton* m_preview;
};

}  // namespace ye::ui
