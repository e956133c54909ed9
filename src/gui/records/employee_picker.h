#pragma once
// The employee pickers of the record screens: an editable list that searches as the user types
// (the first employee whose shown column begins with the text is offered) and drops down with
// the number and the name side by side.

#include "records/ir8s_record.h"

#include <vector>

class QComboBox;
class QWidget;

namespace ye::ui {

// An empty picker; `nameFirst` shows and searches the name, else the number.
QComboBox* makeEmployeePicker(QWidget* parent, const char* objectName, bool nameFirst);

// Fills the picker in the list's order; each entry's data is the employee number.
void fillEmployeePicker(QComboBox* picker, const std::vector<records::RecordEmployee>& employees);

// Shows the employee (none for an empty or unknown number) without choosing him.
void showInPicker(QComboBox* picker, const QString& empNo);

}  // namespace ye::ui
