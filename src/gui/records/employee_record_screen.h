#pragma once
// The employee's year-end record ("Additional Employee record"): six pages of fields of the
// main row, the second place of residence on its own sub-page. A field takes what is typed when
// the cursor leaves it (Enter moves to the next field); "&Save" checks and stores both places
// together, "&Cancel" drops every change, closing with changes asks whether to save them.

#include "data/database.h"
#include "records/employee_record.h"
#include "session/year_context.h"

#include <QDialog>

#include <initializer_list>
#include <optional>
#include <vector>

class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QWidget;

namespace ye::ui {

class EmployeeRecordScreen : public QDialog {
  Q_OBJECT
 public:
  // New mode without an employee number: the user picks one who has no record yet.
  EmployeeRecordScreen(data::Database& db, session::YearContext& context, const QString& empNo,
                       QWidget* parent = nullptr);

  const std::optional<records::EmployeeRecord>& record() const { return m_record; }
  // Chooses the employee as the picker does.
  void chooseEmployee(const QString& empNo);
  // Stores the record; false when the checks or the database refused it.
  bool save();
  void reject() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  enum class Kind { Money, Text, Date, Whole, Choice, Flag, Logical };
  struct Binding {
    records::Place place;
    QString column;
    Kind kind;
    QWidget* widget;
    QLabel* label;
    QList<QPair<QString, QString>> choices;  // caption, stored value
  };

  // One row of a page: its caption, the record's column (with the place's suffix, the name of
  // the widget) and how the value is edited.
  struct FieldRow {
    const char* caption;
    const char* column;
    Kind kind = Kind::Money;
    QList<QPair<QString, QString>> choices = {};  // caption, stored value
  };

  QWidget* addField(QGridLayout* grid, const QString& caption, records::Place place,
                    const char* column, Kind kind, QList<QPair<QString, QString>> choices = {});
  // The rows one under the other, below what the grid has.
  void addFields(QGridLayout* grid, records::Place place, std::initializer_list<FieldRow> rows);
  QWidget* placePage(records::Place place);
  void refresh();
  QString shown(const Binding& b) const;
  // Takes the widget's value into the record; false when the record refused it.
  bool edited(Binding& b);
  bool commitAll();
  void calculate(records::Place place);
  void addressTicked(records::Place place, bool on);
  void pickEmployee();
  void typedEmployee();
  void cancel();
  Binding* find(records::Place place, const QString& column);
  void showRow(records::Place place, const char* column, bool visible);

  data::Database& m_db;
  session::YearContext& m_context;
  bool m_newMode;
  bool m_viewOnly = false;
  bool m_busy = false;
  std::optional<records::EmployeeRecord> m_record;
  std::vector<Binding> m_bindings;
  QLineEdit* m_code;
  QLineEdit* m_name;
  QPushButton* m_picker;
  QTabWidget* m_pages;
  QCheckBox* m_address[2] = {nullptr, nullptr};
  std::vector<QWidget*> m_changeControls;
};

}  // namespace ye::ui
