#pragma once
// The global allowance of the year and the global Appendix 8A remark, on two tabs.

#include "compute/global_update.h"
#include "data/database.h"
#include "session/year_context.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QTabWidget;

namespace ye::ui {

class GlobalUpdateScreen : public QDialog {
  Q_OBJECT
 public:
  GlobalUpdateScreen(data::Database& db, session::YearContext& context, QWidget* parent = nullptr);

  // The allowance as the fields show it; nothing when the amount is not a number.
  std::optional<compute::GlobalAllowance> shown() const;

  // Escape and the window's close button: unsaved allowance changes ask "save record ?".
  void reject() override;

 private:
  void display(const compute::GlobalAllowance& allowance);
  bool save();
  void process();

  data::Database& m_db;
  session::YearContext& m_context;
  compute::GlobalAllowance m_saved;
  QTabWidget* m_pages;
  QLineEdit* m_description;
  QLineEdit* m_amount;
  QComboBox* m_method;
  QComboBox* m_group;
  QComboBox* m_field;
  QLineEdit* m_texts[3];
};

}  // namespace ye::ui
