// The query generator and the ad hoc query walked from the demo company's menu: a selection is
// built in the grid, saved, put in force and counted; a selection that cannot be read keeps the
// generator open; the ad hoc query marks values and excludes them.

#include "demo_menu.h"
#include "gui/query/query_screen.h"
#include "gui/reports/report_preview.h"
#include "gui/widgets/lookup_dialog.h"
#include "query/stored_query.h"
#include "session/employee_selection.h"
#include "support/fixtures.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>

#include <algorithm>

using namespace ye;
using namespace ye::test;
namespace m = ye::query::query_messages;
using Column = ye::ui::QueryScreen::Column;

namespace {

// Walks the query generator and the ad hoc query from the menu and checks that the selection they
// leave in the session context picks the right employees. The expected employees come from
// conditions built directly in code, so the path through the grid, the stored lines and the menu
// is compared with an independent one. Each walk runs inside a callback registered before the menu
// action is triggered, with further callbacks registered before each click or key that opens
// another dialog. The context and the menu's panels are read after the action has returned.
class QueryScreens : public DemoMenuTest {
 protected:
  QString panel(const char* name) { return menu->findChild<QLabel*>(QLatin1String(name))->text(); }

  // A field that is not in the list fails the test but yields 0, so the caller goes on without a
  // null pointer being followed.
  int fieldNumber(const char* field) {
    auto fields = query::queryFields(db);
    EXPECT_TRUE(fields.ok());
    const query::QueryField* f = query::fieldByName(*fields, QString::fromLatin1(field));
    EXPECT_NE(f, nullptr) << field;
    return f ? f->no : 0;
  }

  // The user's employees under a condition built directly, not through stored lines.
  QStringList employeesUnder(const Result<query::Condition>& condition) {
    EXPECT_TRUE(condition.ok()) << condition.message().toStdString();
    // The condition is put into a copy, so that asking for expected employees does not change the
    // selection the menu works with. A failed condition becomes the empty one, which limits
    // nobody.
    session::YearContext c = context;
    c.selectionCondition = condition ? *condition : query::Condition();
    auto rows = userEmployees(db, c);
    EXPECT_TRUE(rows.ok());
    QStringList out;
    if (rows)
      for (const auto& r : *rows) out << r.empNo;
    return out;
  }

  // Selecting everything first makes the typed name replace the old one, and Return is what
  // submits it. Real key events are sent because setting the text would not enter the name.
  static void typeName(QWidget* screen, const QString& name) {
    QLineEdit* edit = child<QComboBox>(screen, "QueryName")->lineEdit();
    edit->selectAll();
    QTest::keyClicks(edit, name);
    QTest::keyClick(edit, Qt::Key_Return);
  }

  // The cell must already exist. The assertion leaves only this helper when it does not, and the
  // caller carries on after the recorded failure.
  static void setCell(QWidget* screen, int row, int column, const QString& text) {
    auto* grid = child<QTableWidget>(screen, "ConditionGrid");
    ASSERT_NE(grid->item(row, column), nullptr);
    grid->item(row, column)->setText(text);
  }
};

TEST_P(QueryScreens, AGeneratorSelectionIsSavedPutInForceAndCounted) {
  const QStringList women = employeesUnder(query::Condition::compare(
      QStringLiteral("EMPLOYEE"), QStringLiteral("SEX"), query::Op::Eq, QStringLiteral("F")));
  ASSERT_FALSE(women.isEmpty());
  const int sex = fieldNumber("SEX");
  // Set at the end of the callback. If the dialog did not open, or an assertion inside the
  // callback returned early, it stays false and the test stops before it reads the results.
  bool walked = false;
  whenModal(QStringLiteral("TFormQuery"), [&](QWidget* w) {
    auto* screen = static_cast<ui::QueryScreen*>(w);
    auto* grid = child<QTableWidget>(w, "ConditionGrid");
    click(w, "NewButton");
    typeName(w, QStringLiteral("TERM"));
    EXPECT_EQ(messages.told.value(0), m::kReserved);
    EXPECT_FALSE(grid->isEnabled());
    // Escape drops the name not stored yet; the screen stays.
    QTest::keyClick(w, Qt::Key_Escape);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(child<QComboBox>(w, "QueryName")->currentText().isEmpty());
    click(w, "NewButton");
    typeName(w, QStringLiteral("WOMEN"));
    // Still the single message from TERM, so WOMEN was accepted without a word.
    EXPECT_EQ(messages.told.size(), 1) << messages.told.join(QLatin1Char('|')).toStdString();
    // The heading is already in QUERYHD once the name is entered; the condition line is looked for
    // in QUERY only after Save.
    EXPECT_EQ(count(db, QStringLiteral("SELECT COUNT(*) FROM QUERYHD WHERE CODE = 'WOMEN'")), 1);
    EXPECT_TRUE(grid->isEnabled());
    child<QLineEdit>(w, "Description")->setText(QStringLiteral("Female staff"));

    // Row 0 has to be there before its cells can be filled.
    screen->appendLine();
    setCell(w, 0, Column::No, QString::number(sex));
    // Only the number was entered; the screen filled in the description from the field list.
    EXPECT_EQ(grid->item(0, Column::Description)->text(), QStringLiteral("Sex"));
    setCell(w, 0, Column::Op, QStringLiteral("="));
    // F2 in "VALUE" offers the sexes of the list; the value is the one chosen.
    whenModal(QStringLiteral("ValuePicker"), [](QWidget* picker) {
      // The search goes by the wording of the list while the cell receives the code, so FEM leads
      // to F.
      static_cast<ui::LookupDialog*>(picker)->setSearchText(QStringLiteral("FEM"));
      static_cast<QDialog*>(picker)->accept();
    });
    grid->setCurrentCell(0, Column::Value);
    QTest::keyClick(grid, Qt::Key_F2);
    EXPECT_EQ(grid->item(0, Column::Value)->text(), QStringLiteral("F"));

    // Enter in "REL" adds a line and moves to its "NO"; F4 deletes it again.
    grid->setCurrentCell(0, Column::Relation);
    QTest::keyClick(grid, Qt::Key_Return);
    ASSERT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(grid->currentRow(), 1);
    EXPECT_EQ(grid->currentColumn(), static_cast<int>(Column::No));
    // The answer is queued before F4 because the question is put and answered while the key is
    // being handled.
    messages.answers.push_back(true);
    QTest::keyClick(grid, Qt::Key_F4);
    EXPECT_TRUE(messages.asked.value(0).endsWith(m::kDeleteLine));
    EXPECT_EQ(grid->rowCount(), 1);

    click(w, "SaveButton");
    EXPECT_EQ(messages.told.size(), 1) << messages.told.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(count(db, QStringLiteral("SELECT COUNT(*) FROM QUERY WHERE CODE = 'WOMEN' AND "
                                       "FIELD = 'SEX' AND OP = '=' AND %1 = 'F'")
                            .arg(data::Dialect::quote("VALUE"))),
              1);
    // Close asks which selection to use. Accepting the choice as it is offered puts WOMEN in
    // force, which the context and the panel show below.
    whenModal(QStringLiteral("QueryChoiceDialog"),
              [](QWidget* choice) { static_cast<QDialog*>(choice)->accept(); });
    click(w, "CloseButton");
    walked = true;
  });
  menu->entry(QStringLiteral("QueryExpertAction"))->trigger();
  ASSERT_TRUE(walked);
  EXPECT_EQ(context.selectionName, QStringLiteral("WOMEN"));
  EXPECT_EQ(panel("QueryPanel"), QStringLiteral("Query : WOMEN"));
  EXPECT_EQ(panel("EmpSizePanel"), QStringLiteral("Emp Size : %1").arg(women.size()));
  // The condition in force was read back from the stored lines, and it must give the same
  // employees in the same order as the one built in code.
  EXPECT_EQ(employeesUnder(context.selectionCondition), women);
  expectTheMenuResponds();
}

TEST_P(QueryScreens, AnInvalidSelectionKeepsTheGeneratorOpenAndTheMenuCanStayAsItWas) {
  // Kept to show that choosing to stay unchanged leaves the menu's count as it was.
  const QString sizeBefore = panel("EmpSizePanel");
  const int hired = fieldNumber("HIRED_DATE");
  // The same condition that the grid is given later, hired from 01/01/2005 on; its size is what
  // the listing must count.
  const QStringList expected = employeesUnder(query::Condition::compare(
      QStringLiteral("EMPLOYEE"), QStringLiteral("HIRED_DATE"), query::Op::Ge, QDate(2005, 1, 1)));
  bool walked = false;
  whenModal(QStringLiteral("TFormQuery"), [&](QWidget* w) {
    // Without New the name must be that of a stored query, so an unknown one is refused.
    typeName(w, QStringLiteral("NOSUCH"));
    EXPECT_EQ(messages.told.value(0), m::kInvalidCode);
    messages.told.clear();
    typeName(w, QStringLiteral("SALES"));
    auto* grid = child<QTableWidget>(w, "ConditionGrid");
    ASSERT_EQ(grid->rowCount(), 1);
    // A click on a title looks the field up: by number under "NO", else by heading.
    std::vector<QStringList> offered;
    for (int section : {static_cast<int>(Column::No), static_cast<int>(Column::Value)}) {
      whenModal(QStringLiteral("FieldLookup"), [&](QWidget* lookup) {
        auto* model = static_cast<ui::LookupDialog*>(lookup)->grid()->model();
        QStringList column;
        for (int r = 0; r < model->rowCount(); ++r)
          column << model->index(r, section == Column::No ? 0 : 1).data().toString();
        offered.push_back(column);
        static_cast<QDialog*>(lookup)->reject();
      });
      // The signal is emitted directly in place of a mouse click on the title. It returns once the
      // lookup has been rejected, so offered gains one list for each title.
      grid->horizontalHeader()->sectionClicked(section);
    }
    // Both lists are indexed below, so the test must stop here if a lookup did not open.
    ASSERT_EQ(offered.size(), 2u);
    QStringList byHeading = offered[1];
    // A sorted copy equal to the original proves the order without the headings being spelled out.
    std::sort(byHeading.begin(), byHeading.end());
    EXPECT_EQ(offered[1], byHeading);
    EXPECT_EQ(offered[0].value(0), QStringLiteral("1"));
    setCell(w, 0, Column::No, QString::number(hired));
    setCell(w, 0, Column::Op, QStringLiteral(">="));
    // February has no 31st day, so the text has the shape of a date but cannot be read as one.
    setCell(w, 0, Column::Value, QStringLiteral("31/02/2005"));
    click(w, "SaveButton");
    ASSERT_EQ(messages.told.size(), 1);
    EXPECT_TRUE(messages.told.front().startsWith(m::kInvalidQuery));
    EXPECT_TRUE(messages.told.front().contains(QStringLiteral("is not a date")));
    click(w, "CloseButton");
    // The count goes from 1 to 2: Close meets the same unreadable value, reports it and keeps the
    // screen open.
    EXPECT_EQ(messages.told.size(), 2);
    EXPECT_TRUE(w->isVisible());

    // F2 on a date field offers a calendar; the day chosen is written as DD/MM/YYYY.
    whenModal(QStringLiteral("CalendarDialog"), [](QWidget* dialog) {
      child<QCalendarWidget>(dialog, "Calendar")->setSelectedDate(QDate(2005, 1, 1));
      static_cast<QDialog*>(dialog)->accept();
    });
    grid->setCurrentCell(0, Column::Value);
    QTest::keyClick(grid, Qt::Key_F2);
    EXPECT_EQ(grid->item(0, Column::Value)->text(), QStringLiteral("01/01/2005"));
    // The listing of a valid selection: its employees by name, counted at the end.
    whenModal(QStringLiteral("ReportPreview"), [&](QWidget* p) {
      auto* preview = static_cast<ui::ReportPreview*>(p);
      EXPECT_EQ(preview->windowTitle(), QStringLiteral("Query Report"));
      EXPECT_EQ(preview->run().report.name, QStringLiteral("Query Listing : SALES DEPARTMENT"));
      auto rows = preview->run().rows->size();
      ASSERT_TRUE(rows.ok());
      EXPECT_EQ(*rows, expected.size());
      EXPECT_TRUE(preview->status().ok()) << preview->status().message().toStdString();
      preview->reject();
    });
    click(w, "PreviewButton");
    // Still the two earlier messages, so the corrected selection was previewed without a
    // complaint.
    EXPECT_EQ(messages.told.size(), 2) << messages.told.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(child<QPushButton>(w, "PreviewButton")->isEnabled());

    // Closing on a change asks whether to keep it; No drops it.
    child<QLineEdit>(w, "Description")->setText(QStringLiteral("changed"));
    // Qt sends textEdited only for edits by the user and not for setText, so it is emitted by hand
    // to make the screen notice the change.
    Q_EMIT child<QLineEdit>(w, "Description")->textEdited(QStringLiteral("changed"));
    // The No for the question whether to keep the change; it must be queued before Close is
    // clicked.
    messages.answers.push_back(false);
    whenModal(QStringLiteral("QueryChoiceDialog"), [](QWidget* choice) {
      child<QRadioButton>(choice, "UnchangedChoice")->setChecked(true);
      static_cast<QDialog*>(choice)->accept();
    });
    click(w, "CloseButton");
    walked = true;
  });
  menu->entry(QStringLiteral("QueryExpertAction"))->trigger();
  ASSERT_TRUE(walked);
  EXPECT_TRUE(messages.asked.value(0).endsWith(m::kSaveQuestion));
  // Read from the database, which shows that the dropped description was not written.
  EXPECT_EQ(query::findQuery(db, QStringLiteral("SALES"))->value().description,
            QStringLiteral("SALES DEPARTMENT"));
  // With no selection in force the panel text has no space before the colon, unlike the text for a
  // named query.
  EXPECT_EQ(panel("QueryPanel"), QStringLiteral("Query: ALL"));
  EXPECT_EQ(panel("EmpSizePanel"), sizeBefore);
  expectTheMenuResponds();
}

TEST_P(QueryScreens, TheAdhocQueryExcludesTheMarkedEmployees) {
  const QStringList everyone = employeesUnder(query::Condition());
  // Two employees are marked below, so more than three leaves a remainder worth comparing.
  ASSERT_GT(everyone.size(), 3);
  QStringList marked;
  bool walked = false;
  whenModal(QStringLiteral("TFormACQuery"), [&](QWidget* w) {
    auto* values = child<QTableWidget>(w, "ValueList");
    ASSERT_GT(values->rowCount(), 3);
    EXPECT_EQ(values->horizontalHeaderItem(0)->text(), QStringLiteral("EMP_NO"));
    // Nothing marked: nothing happens.
    click(w, "UseQueryButton");
    EXPECT_TRUE(w->isVisible());
    // The search moves to the first number that starts with what is typed.
    const QString third = values->item(2, 0)->text();
    QTest::keyClicks(child<QLineEdit>(w, "Search"), third);
    EXPECT_EQ(values->currentRow(), 2);
    // Marked out of list order, the third row and then the first. Column 2 carries the check box
    // and column 0 the number.
    for (int row : {2, 0}) {
      values->item(row, 2)->setCheckState(Qt::Checked);
      marked << values->item(row, 0)->text();
    }
    // With exclusion on, the marked employees are the ones left out, so the panel must show two
    // fewer than everyone.
    child<QCheckBox>(w, "ApplyExclusion")->setChecked(true);
    click(w, "UseQueryButton");
    walked = true;
  });
  menu->entry(QStringLiteral("AdhocQueryAction"))->trigger();
  ASSERT_TRUE(walked);
  // Taking the marked numbers out of the full list keeps its order, which the comparison below
  // relies on.
  QStringList rest = everyone;
  for (const QString& e : marked) rest.removeAll(e);
  EXPECT_EQ(panel("QueryPanel"), QStringLiteral("Query : AD-HOC"));
  EXPECT_EQ(panel("EmpSizePanel"), QStringLiteral("Emp Size : %1").arg(rest.size()));
  EXPECT_EQ(employeesUnder(context.selectionCondition), rest);
  expectTheMenuResponds();
}

INSTANTIATE_TEST_SUITE_P(Engines, QueryScreens, testing::ValuesIn(engines()), engineName);

}  // namespace
