#pragma once
// An employee number typed or chosen from the user's employees: a line edit with a lookup button
// beside it. Alt+Down or the button opens the lookup ("EmployeeLookupDialog"), which starts at
// what is typed and searches as the user types.

#include "data/database.h"
#include "session/year_context.h"

#include <QStringList>
#include <QWidget>

#include <memory>
#include <vector>

class QLineEdit;

namespace ye::ui {

// EMP_NO and EMP_NAME of each of the user's employees, in number order.
using EmployeeChoices = std::shared_ptr<const std::vector<QStringList>>;

// The user's employees (his list with his conditions), with the progress window while the list
// is built; a failure is shown and gives an empty list.
EmployeeChoices loadEmployeeChoices(data::Database& db, const session::YearContext& context,
                                    QWidget* parent);

class EmployeeNumberEdit : public QWidget {
 public:
  // `editName` and `lookupName` name the line edit and the button.
  EmployeeNumberEdit(const char* editName, const char* lookupName, QWidget* parent);

  void setChoices(EmployeeChoices choices) { m_choices = std::move(choices); }
  QString text() const;  // trimmed
  void setText(const QString& text);
  QLineEdit* edit() const { return m_edit; }
  // Opens the lookup; the number chosen replaces the text.
  void pick();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLineEdit* m_edit;
  EmployeeChoices m_choices = std::make_shared<const std::vector<QStringList>>();
};

// Sets a range to the first and the last of the choices.
void setWidestRange(EmployeeNumberEdit* from, EmployeeNumberEdit* to,
                    const EmployeeChoices& choices);

}  // namespace ye::ui
