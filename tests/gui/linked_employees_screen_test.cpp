// The linked employees screen: rows typed or picked and stored, the refused duplicate, closing
// with a change, delete, "Clear All" and "Generate".

#include "gui/records/linked_employees_screen.h"
#include "gui/widgets/lookup_dialog.h"
#include "gui_support.h"
#include "support/fixtures.h"
#include "support/test_db.h"

#include <QAction>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using namespace ye;
using namespace ye::test;
using data::Engine;

namespace {

// Works the screen through its actions, cells and buttons, and after a step compares the grid as
// shown, the EMPMERGE rows as stored and the messages recorded. The fixture supplies three
// employees but no links and no screen: a test first puts the links it wants into the table, then
// calls open(). Answers are queued before the step that asks, because a question with none left
// counts as No.
class LinkScreen : public testing::TestWithParam<Engine> {
 protected:
  void SetUp() override {
    context.user = QStringLiteral("MASTER");
    // Not the user's employees: the links take any employee of the company.
    employee("100", "TAN AH KOW", "S1234567A", QDate(2010, 3, 1), QDate(2014, 6, 30));
    // Has the name and tax reference of 100 and was hired on 2014-09-01, after 100 left on
    // 2014-06-30. This is the pair that "Generate" is expected to link.
    employee("205", "TAN AH KOW", "S1234567A", QDate(2014, 9, 1), {});
    // Shares neither name nor tax reference with the other two, so "Generate" must not link it.
    employee("300", "LIM MEI", "S7654321B", QDate(2012, 1, 1), {});
  }

  // An invalid date for terminated is stored as null.
  void employee(const char* no, const char* name, const char* tax, QDate hired, QDate terminated) {
    putEmployee(db, QString::fromLatin1(no),
                {{QStringLiteral("EMP_NAME"), QString::fromLatin1(name)},
                 {QStringLiteral("INCOME_TAX_AC_NO"), QString::fromLatin1(tax)},
                 {QStringLiteral("HIRED_DATE"), hired},
                 {QStringLiteral("TERMINATION_DATE"),
                  terminated.isValid() ? QVariant(terminated) : QVariant()},
                 {QStringLiteral("COMPANY_CODE"), QStringLiteral("HQ")}});
  }
  // Writes straight to the table, past the checks of the screen, and so belongs before open().
  void link(const char* from, const char* to, QDate hired) {
    put(db, "EMPMERGE",
        {{QStringLiteral("EMP_NO1"), QString::fromLatin1(from)},
         {QStringLiteral("EMP_NO2"), QString::fromLatin1(to)},
         {QStringLiteral("HIRED_DATE"), hired}});
  }
  // May be called again in the same test: the old screen is destroyed when the new one takes its
  // place, so grid has to be fetched anew or it would point into the old one.
  void open() {
    screen = std::make_unique<ui::LinkedEmployeesScreen>(db, context);
    screen->show();
    grid = child<QTableWidget>(screen.get(), "LinkGrid");
  }
  void trigger(const char* action) { child<QAction>(screen.get(), action)->trigger(); }
  // Sets the text of the item without opening an editor. The cell must already have an item, as
  // item() returns null for an empty one.
  void type(int row, int column, const QString& text) { grid->item(row, column)->setText(text); }
  // One string per row, cells joined by a bar, with dates as the screen writes them, day first.
  QStringList shown() {
    QStringList out;
    for (int r = 0; r < grid->rowCount(); ++r) {
      QStringList cells;
      for (int c = 0; c < grid->columnCount(); ++c) cells << grid->item(r, c)->text();
      out << cells.join(u'|');
    }
    return out;
  }
  // Reads each link as from>to@date. Sorting by both numbers keeps the result independent of the
  // order in which rows were stored; a link without a date ends at the @.
  QStringList stored() {
    auto rows = db.select(QStringLiteral(
        "SELECT EMP_NO1, EMP_NO2, HIRED_DATE FROM EMPMERGE ORDER BY EMP_NO1, EMP_NO2"));
    EXPECT_TRUE(rows.ok()) << rows.message().toStdString();
    QStringList out;
    if (rows.ok())
      for (const auto& r : *rows)
        out << r.text(u"EMP_NO1") + QLatin1Char('>') + r.text(u"EMP_NO2") + QLatin1Char('@') +
                   r.date(u"HIRED_DATE").toString(Qt::ISODate);
    return out;
  }

  ScratchCompany company{GetParam()};
  data::Database& db = company.db();
  session::YearContext context;
  RecordingMessages messages;
  // Declared after the database, context and messages it works with, so it is destroyed before
  // them.
  std::unique_ptr<ui::LinkedEmployeesScreen> screen;
  QTableWidget* grid = nullptr;
};

TEST_P(LinkScreen, ATypedOrPickedRowIsStoredWhenTheCursorLeavesIt) {
  link("300", "205", QDate(2012, 1, 1));
  open();
  EXPECT_EQ(screen->objectName(), QStringLiteral("TFormEmpLink"));
  EXPECT_EQ(screen->windowTitle(), QStringLiteral("Linked Employee data record"));
  EXPECT_EQ(grid->horizontalHeaderItem(2)->text(), QStringLiteral("Linked  to Employee "));
  EXPECT_EQ(shown(), QStringList{QStringLiteral("300|LIM MEI|205|TAN AH KOW|01/01/2012")});

  trigger("InsertAction");
  ASSERT_EQ(grid->rowCount(), 2);
  // The row's position is asked for, not assumed: the new row may stand above or below the stored
  // one.
  const int row = grid->currentRow();
  type(row, 0, QStringLiteral("100"));
  // The second number from the list of all employees.
  grid->setCurrentCell(row, 2);
  whenModal(QStringLiteral("EmployeeLookupDialog"), [](QWidget* w) {
    auto* lookup = static_cast<ui::LookupDialog*>(w);
    // Counted before the search text is set, so the list must offer all three employees.
    EXPECT_EQ(lookup->grid()->model()->rowCount(), 3);
    lookup->setSearchText(QStringLiteral("205"));
    click(lookup, "OkButton");
  });
  trigger("PickEmployeeAction");
  type(row, 4, QStringLiteral("01/09/2014"));
  // Neither name was typed; the screen fills columns 1 and 3 from the numbers beside them.
  EXPECT_EQ(grid->item(row, 1)->text(), QStringLiteral("TAN AH KOW"));
  EXPECT_EQ(grid->item(row, 3)->text(), QStringLiteral("TAN AH KOW"));
  // The row is complete but the cursor is still on it, so only the link put in at the start is
  // stored.
  EXPECT_EQ(stored().size(), 1);

  // Leaving the row stores it.
  grid->setCurrentCell(row == 0 ? 1 : 0, 0);
  // Lets anything queued by the cursor change run before the table is read.
  QCoreApplication::processEvents();
  EXPECT_EQ(stored(), (QStringList{"100>205@2014-09-01", "300>205@2012-01-01"}));

  // An edited stored row replaces the link it was.
  const int other = row == 0 ? 1 : 0;
  // This is the row the cursor has just moved to, so the change is still unsaved when "Close" is
  // clicked and the save question comes up.
  type(other, 4, QStringLiteral("02/01/2012"));
  messages.answers = {true};
  click(screen.get(), "CloseButton");
  EXPECT_EQ(messages.asked, QStringList{QStringLiteral("Year End Program | save record ?")});
  EXPECT_TRUE(messages.told.isEmpty()) << messages.told.join(u'\n').toStdString();
  EXPECT_FALSE(screen->isVisible());
  // Still two links: 02/01/2012 is read day first and replaces 2012-01-01 in the same link instead
  // of adding a third.
  EXPECT_EQ(stored(), (QStringList{"100>205@2014-09-01", "300>205@2012-01-02"}));
}

TEST_P(LinkScreen, ADuplicatedRowIsRefusedAndStaysInEdit) {
  open();
  // The table is empty, so the inserted row is row 0 in the steps that follow.
  trigger("InsertAction");
  type(0, 0, QStringLiteral("205"));
  type(0, 2, QStringLiteral("205"));
  // Yes to saving, yet the save is refused, and the window must then stay open with the row.
  messages.answers = {true};
  click(screen.get(), "CloseButton");
  EXPECT_EQ(messages.told, QStringList{QStringLiteral("Duplicated From & To EmployeeNo#!")});
  EXPECT_TRUE(screen->isVisible());
  EXPECT_TRUE(stored().isEmpty());

  // Adding another row first stores this one, so it is refused the same way.
  trigger("InsertAction");
  // told keeps the refusal from the close, so the second one makes two. The row count of 1 shows
  // that no new row was added.
  EXPECT_EQ(messages.told.size(), 2);
  EXPECT_EQ(grid->rowCount(), 1);

  // Corrected, it goes in.
  type(0, 2, QStringLiteral("100"));
  // The earlier answer was used up by the first close, so the question needs a new one.
  messages.answers = {true};
  click(screen.get(), "CloseButton");
  EXPECT_FALSE(screen->isVisible());
  // No date was typed: a link may be stored without one.
  EXPECT_EQ(stored(), QStringList{QStringLiteral("205>100@")});
}

TEST_P(LinkScreen, NoOnCloseDropsTheChangeAndF4Deletes) {
  link("100", "205", QDate(2014, 9, 1));
  link("300", "205", QDate(2012, 1, 1));
  open();
  // Saved, this would turn the link 100>205 into 100>300; the stored rows below show that it was
  // not.
  type(0, 2, QStringLiteral("300"));
  messages.answers = {false};
  click(screen.get(), "CloseButton");
  EXPECT_EQ(messages.asked.size(), 1);
  EXPECT_FALSE(screen->isVisible());
  EXPECT_EQ(stored(), (QStringList{"100>205@2014-09-01", "300>205@2012-01-01"}));

  open();
  // Row 1 is the link from 300, as the row that remains after the delete shows.
  grid->setCurrentCell(1, 0);
  messages.answers = {false};
  trigger("DeleteAction");
  EXPECT_EQ(grid->rowCount(), 2);
  messages.answers = {true};
  trigger("DeleteAction");
  EXPECT_EQ(messages.asked.last(), QStringLiteral("Year End Program | Delete record ?"));
  EXPECT_EQ(shown(), QStringList{QStringLiteral("100|TAN AH KOW|205|TAN AH KOW|01/09/2014")});
  EXPECT_EQ(stored(), QStringList{QStringLiteral("100>205@2014-09-01")});

  // F4 works with the focus anywhere on the screen, on a button too.
  auto* generate = child<QPushButton>(screen.get(), "GenerateButton");
  generate->setFocus();
  // Earlier questions are dropped so that the single entry expected below can only come from F4.
  messages.asked.clear();
  messages.answers = {false};
  QTest::keyClick(generate, Qt::Key_F4);
  EXPECT_EQ(messages.asked, QStringList{QStringLiteral("Year End Program | Delete record ?")});
}

TEST_P(LinkScreen, GenerateFindsTheLinksAndClearAllRemovesThem) {
  // A link "Generate" would not make itself. It is gone afterwards, which shows that the run
  // replaces the links already stored.
  link("300", "100", QDate(2012, 1, 1));
  open();
  click(screen.get(), "GenerateButton");
  EXPECT_EQ(messages.told,
            QStringList{QStringLiteral("Link process done.\nNumber of record(s) linked: 1")});
  // The link carries 01/09/2014, the hire date of 205, the later of the two employments.
  EXPECT_EQ(shown(), QStringList{QStringLiteral("100|TAN AH KOW|205|TAN AH KOW|01/09/2014")});
  EXPECT_EQ(stored(), QStringList{QStringLiteral("100>205@2014-09-01")});

  // A row being typed goes with them.
  trigger("InsertAction");
  type(grid->currentRow(), 0, QStringLiteral("300"));
  // Clearing every link asks first: No keeps them all.
  click(screen.get(), "ClearAllButton");
  EXPECT_EQ(messages.asked, QStringList{QStringLiteral(
                                "Year End Program | Delete every linked employee, those entered "
                                "by hand too?")});
  // The answers are empty at this point, so the question above was taken as No.
  EXPECT_EQ(stored(), QStringList{QStringLiteral("100>205@2014-09-01")});
  messages.asked.clear();
  messages.answers = {true};
  click(screen.get(), "ClearAllButton");
  // Both the stored link and the half-typed row are gone from the grid.
  EXPECT_EQ(grid->rowCount(), 0);
  EXPECT_TRUE(stored().isEmpty());
  messages.asked.clear();
  // With the unfinished row cleared there is nothing left to save, so closing must not ask.
  click(screen.get(), "CloseButton");
  EXPECT_TRUE(messages.asked.isEmpty());
  EXPECT_FALSE(screen->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Engines, LinkScreen, testing::ValuesIn(ye::test::engines()),
                         ye::test::engineName);

}  // namespace
