// The two search rules as the user types: the employee picker's completion from the start of
// the shown column and its list of every employee whose number or name contains the text, and
// the lookup list moving to the first row either rule finds.

#include "gui/widgets/employee_picker.h"
#include "gui/widgets/lookup_dialog.h"
#include "gui_support.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

using namespace ye;
using namespace ye::test;

namespace {

struct Employee {
  QString empNo, name;
};

const std::vector<Employee> kEmployees = {{QStringLiteral("E001"), QStringLiteral("ALI BIN AHMAD")},
                                          {QStringLiteral("E002"), QStringLiteral("TAN  AH KOW")},
                                          {QStringLiteral("E010"), QStringLiteral("ZED ALI")}};

struct SearchCase {
  ui::SearchRule rule;
  ui::EmployeePicker::Shown shown;
  const char* typed;
  const char* text;          // the edit's text afterwards
  QStringList offered = {};  // what the list under the edit offers (Contains only)
};

// The entries the completer offers for what was typed.
QStringList offered(const ui::EmployeePicker& picker) {
  QStringList out;
  QCompleter* completer = picker.completer();
  if (!completer) return out;
  for (int row = 0; row < completer->completionCount(); ++row) {
    completer->setCurrentRow(row);
    out << completer->currentCompletion();
  }
  return out;
}

TEST(EmployeePicker, EachSearchRuleFindsWhatItShould) {
  using Rule = ui::SearchRule;
  using Shown = ui::EmployeePicker::Shown;
  const SearchCase cases[] = {
      // From the start of the number, case ignored, the first in the list's order.
      {Rule::Prefix, Shown::Number, "e0", "E001"},
      {Rule::Prefix, Shown::Number, "e01", "E010"},
      // The name is not searched when the number is shown, nor a number inside.
      {Rule::Prefix, Shown::Number, "ali", "ali"},
      {Rule::Prefix, Shown::Number, "01", "01"},
      {Rule::Prefix, Shown::Name, "z", "ZED ALI"},
      {Rule::Prefix, Shown::Name, "ali", "ALI BIN AHMAD"},
      {Rule::Prefix, Shown::Name, "e0", "e0"},
      // Anywhere in the number or the name, every match in the list's order.
      {Rule::Contains,
       Shown::Number,
       "ali",
       "ali",
       {QStringLiteral("E001  ALI BIN AHMAD"), QStringLiteral("E010  ZED ALI")}},
      {Rule::Contains,
       Shown::Number,
       "01",
       "01",
       {QStringLiteral("E001  ALI BIN AHMAD"), QStringLiteral("E010  ZED ALI")}},
      {Rule::Contains, Shown::Number, "e01", "e01", {QStringLiteral("E010  ZED ALI")}},
      {Rule::Contains, Shown::Number, "kow", "kow", {QStringLiteral("E002  TAN  AH KOW")}},
      {Rule::Contains, Shown::Number, "q", "q"},
  };
  for (const SearchCase& c : cases) {
    SCOPED_TRACE(c.typed);
    SCOPED_TRACE(c.rule == Rule::Prefix ? "prefix" : "contains");
    ui::EmployeePicker picker(nullptr, "Picker", c.rule, c.shown);
    picker.setEmployees(kEmployees);
    picker.show();
    picker.lineEdit()->clear();
    QTest::keyClicks(picker.lineEdit(), QString::fromLatin1(c.typed));
    EXPECT_EQ(picker.lineEdit()->text(), QString::fromLatin1(c.text));
    if (c.rule == Rule::Contains) {
      EXPECT_EQ(offered(picker), c.offered);
    } else {
      // The completion is selected, so the next key replaces it.
      EXPECT_EQ(picker.lineEdit()->selectedText(),
                QString::fromLatin1(c.text).mid(static_cast<int>(qstrlen(c.typed))));
    }
  }
}

TEST(EmployeePicker, DeletingDoesNotCompleteAgain) {
  ui::EmployeePicker picker(nullptr, "Picker", ui::SearchRule::Prefix);
  picker.setEmployees(kEmployees);
  picker.show();
  picker.lineEdit()->clear();
  QTest::keyClicks(picker.lineEdit(), QStringLiteral("e00"));
  ASSERT_EQ(picker.lineEdit()->text(), QStringLiteral("E001"));
  // Backspace takes the completion away, and then what was typed (in the entry's case).
  QTest::keyClick(picker.lineEdit(), Qt::Key_Backspace);
  EXPECT_EQ(picker.lineEdit()->text(), QStringLiteral("E00"));
  QTest::keyClick(picker.lineEdit(), Qt::Key_Backspace);
  EXPECT_EQ(picker.lineEdit()->text(), QStringLiteral("E0"));
}

TEST(EmployeePicker, AnEntryGivesItsNumberAndNameWhateverIsShown) {
  for (auto [rule, shown] :
       {std::pair{ui::SearchRule::Prefix, ui::EmployeePicker::Shown::Number},
        std::pair{ui::SearchRule::Prefix, ui::EmployeePicker::Shown::Name},
        std::pair{ui::SearchRule::Contains, ui::EmployeePicker::Shown::Number}}) {
    ui::EmployeePicker picker(nullptr, "Picker", rule, shown);
    picker.setEmployees(kEmployees);
    ASSERT_EQ(picker.count(), 3);
    // A name with a double space comes back whole.
    EXPECT_EQ(picker.empNoAt(1), QStringLiteral("E002"));
    EXPECT_EQ(picker.nameAt(1), QStringLiteral("TAN  AH KOW"));

    picker.showEmployee(QStringLiteral("E010"));
    EXPECT_EQ(picker.currentIndex(), 2);
    EXPECT_EQ(picker.empNoAt(picker.currentIndex()), QStringLiteral("E010"));
    picker.showEmployee(QStringLiteral("E999"));
    EXPECT_EQ(picker.currentIndex(), -1);
    EXPECT_TRUE(picker.currentText().isEmpty());
  }
}

}  // namespace

// The lookup list moves by the same rules, in the column it searches; where nothing matches it
// stays on the row it was on.
TEST(LookupSearch, MovesToTheFirstRowTheRuleFinds) {
  struct Case {
    ui::SearchRule rule;
    int column;
    const char* typed;
    int row;
  };
  using Rule = ui::SearchRule;
  const Case cases[] = {
      {Rule::Prefix, 0, "e01", 2}, {Rule::Prefix, 0, "10", 1},  {Rule::Contains, 0, "10", 2},
      {Rule::Prefix, 1, "z", 2},   {Rule::Prefix, 1, "kow", 1}, {Rule::Contains, 1, "ali", 0},
      {Rule::Contains, 1, "", 1},
  };
  std::vector<QStringList> rows;
  for (const Employee& e : kEmployees) rows.push_back({e.empNo, e.name});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    SCOPED_TRACE(c.column);
    ui::LookupDialog dialog(QStringLiteral("Employee"),
                            {{QStringLiteral("EMP_NO"), 12}, {QStringLiteral("EMP_NAME"), 30}},
                            rows, c.column);
    dialog.setSearchRule(c.rule);
    dialog.grid()->selectRow(1);
    dialog.setSearchText(QString::fromLatin1(c.typed));
    EXPECT_EQ(dialog.currentRow(), c.row);
  }
}
