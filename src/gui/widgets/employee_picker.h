#pragma once
// An editable list of employees that searches as the user types. Each entry's data is the
// employee number.
//
// SearchRule::Prefix: the entries show the number or the name first and drop down with both side
// by side; the edit is completed with the first entry whose shown column begins with the text.
// SearchRule::Contains: the entries read "number  name"; typing offers, in a list under the edit,
// every entry whose number or name contains the text.

#include "gui/widgets/search_rule.h"

#include <QComboBox>

namespace ye::ui {

class EmployeePicker : public QComboBox {
 public:
  enum class Shown { Number, Name };

  EmployeePicker(QWidget* parent, const char* objectName, SearchRule rule,
                 Shown shown = Shown::Number);

  SearchRule searchRule() const { return m_rule; }

  void addEmployee(const QString& empNo, const QString& name);
  // Replaces the entries by `rows` (anything with an empNo and a name), in their order.
  template <class Rows>
  void setEmployees(const Rows& rows) {
    const QSignalBlocker quiet(this);
    clear();
    for (const auto& r : rows) addEmployee(r.empNo, r.name);
  }

  QString empNoAt(int index) const { return itemData(index).toString(); }
  QString nameAt(int index) const { return itemData(index, kNameRole).toString(); }

  // Shows the employee (none for an empty or unknown number) without choosing him.
  void showEmployee(const QString& empNo);

 private:
  static constexpr int kNameRole = Qt::UserRole + 1;

  void completeTyped(const QString& typed);

  SearchRule m_rule;
  Shown m_shown;
  QString m_typed;  // what the user typed last, without the completion: typing or deleting
};

}  // namespace ye::ui
