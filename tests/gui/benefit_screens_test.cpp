// The benefit list and the employee record screen, opened from the main menu: a new record
// picked, calculated and saved, edited, deleted, an import run from the list, and the menu still
// answering afterwards; a view-only login looks without changing.

#include "gui/records/benefit_list_screen.h"
#include "gui/records/employee_record_screen.h"
#include "gui/shell/main_menu.h"
#include "gui/widgets/lookup_dialog.h"
#include "gui_support.h"
#include "support/fixtures.h"
#include "support/test_db.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace ye;
using namespace ye::test;
using data::Engine;

namespace {

// Walks a benefit record through its whole life from the main menu, then repeats the look at list
// and record with a view-only login. The helpers type, choose and shown reach fields by object
// name and stand in for a user's input by emitting the signals that Qt does not send for changes
// made in code. In the long test each dialog's handler is registered before the click that opens
// it, and the steps build on each other: the record saved first is the one edited and deleted
// later. Results are compared with the recorded messages, the list and the IRDX8A table.
QString q(const char* s) { return QString::fromLatin1(s); }

// setText does not emit editingFinished, so it is emitted by hand to let the screen react as if
// the user had left the field. A failed assertion leaves only this helper and the caller goes on.
void type(QWidget* screen, const char* field, const QString& text) {
  auto* edit = child<QLineEdit>(screen, field);
  ASSERT_NE(edit, nullptr);
  edit->setText(text);
  emit edit->editingFinished();
}

// Selects by the item's data, not by its visible text. findData gives -1 for an unknown value,
// which the assertion stops before it could clear the selection.
void choose(QWidget* screen, const char* field, const char* value) {
  auto* combo = child<QComboBox>(screen, field);
  ASSERT_NE(combo, nullptr);
  const int at = combo->findData(q(value));
  ASSERT_GE(at, 0);
  combo->setCurrentIndex(at);
  emit combo->activated(at);
}

// A field that is not found reads as an empty string, the same as an empty field.
QString shown(QWidget* screen, const char* field) {
  auto* edit = child<QLineEdit>(screen, field);
  return edit ? edit->text() : QString();
}

class BenefitScreens : public testing::TestWithParam<Engine> {
 protected:
  void SetUp() override {
    // The company is filled with three employees, the count the lookup dialog is expected to
    // offer.
    Status s = loggedInCompany(db, context, q("ACME"), 3);
    ASSERT_TRUE(s.ok()) << s.message().toStdString();
  }

  qint64 records() { return count(db, q("SELECT COUNT(*) FROM IRDX8A")); }

  ScratchCompany company{GetParam()};
  data::Database& db = company.db();
  session::YearContext context;
  RecordingMessages messages;
};

TEST_P(BenefitScreens, ANewRecordCalculatedSavedEditedAndDeletedFromTheList) {
  QTemporaryDir dir;
  const QString file = dir.filePath(q("details.csv"));
  {
    // The block closes the file at its end, so the whole text is on disk before the import reads
    // it.
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    QByteArray line = "E001,0,1 ORCHARD,,,238801,01/01/2014,31/12/2014,365";
    // The text above fills columns 0 to 8 and the loop adds 9 to 48, which makes 49 columns.
    // Columns 30, 40 and 47 stay blank and the rest of the added ones are 0.
    for (int i = 9; i <= 48; ++i) line += i == 30 || i == 40 || i == 47 ? "," : ",0";
    out.write("heading\n" + line + "\n");
  }

  ui::MainMenu menu(db, context);
  menu.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
  bool walked = false;
  whenModal(q("TFormAddEmp"), [&](QWidget* w) {
    auto* list = static_cast<ui::BenefitListScreen*>(w);
    EXPECT_EQ(list->windowTitle(), q("Additional Employee Record"));
    EXPECT_TRUE(list->listed().isEmpty());

    // New: pick E002, type a place of residence, calculate, save.
    whenModal(q("TFormEmpRec"), [&](QWidget* r) {
      EXPECT_EQ(r->windowTitle(), q("Additional Employee record"));
      // The pages stay locked until an employee has been picked.
      EXPECT_FALSE(child<QWidget>(r, "Pages")->isEnabled());
      whenModal(q("EmployeeLookupDialog"), [](QWidget* d) {
        auto* lookup = static_cast<ui::LookupDialog*>(d);
        EXPECT_EQ(lookup->grid()->model()->rowCount(), 3);
        lookup->setSearchText(q("E002"));
        click(lookup, "OkButton");
      });
      click(r, "EmployeePickerButton");
      EXPECT_EQ(shown(r, "EmployeeNameEdit"), q("EMPLOYEE 2"));
      EXPECT_TRUE(child<QWidget>(r, "Pages")->isEnabled());
      type(r, "ADDR1", q("1 ORCHARD ROAD"));
      type(r, "OCCP_FROM", q("01/01/2014"));
      type(r, "OCCP_TO", q("31/12/2014"));
      // Both end dates count: 1 January to 31 December 2014 is 364 days apart, plus one gives 365.
      EXPECT_EQ(shown(r, "NO_OF_DAY"), q("365.00"));
      type(r, "NO_OF_EMP_SHARE", q("1"));
      type(r, "AV/RENT_EMPLOYER", q("24000"));
      EXPECT_TRUE(child<QLineEdit>(r, "FURNITURE_RENT")->isReadOnly());
      choose(r, "FURNITURE_INDICATOR", "F");
      type(r, "AVRENT_EMPLOYEE1", q("1200"));
      // The computed fields take no typing until "Overwrite?" is ticked.
      EXPECT_TRUE(child<QLineEdit>(r, "RESIDENCE_VALUE")->isReadOnly());
      click(r, "CalculateButton");
      EXPECT_EQ(shown(r, "FURNITURE_VALUE"), q("12000.00"));
      // The expected figures fit together: the furniture value of 12000 is half the rent of 24000,
      // and 24000 + 12000 - 1200 paid by the employee gives 34800.
      EXPECT_EQ(shown(r, "RESIDENCE_VALUE"), q("34800.00"));
      child<QCheckBox>(r, "OVERWRITE")->click();
      EXPECT_FALSE(child<QLineEdit>(r, "RESIDENCE_VALUE")->isReadOnly());
      // Unticked again, so the record is saved without the overwrite.
      child<QCheckBox>(r, "OVERWRITE")->click();
      // Tax partly borne shows its amount; a save without it is refused and keeps the fields.
      EXPECT_TRUE(child<QLineEdit>(r, "INC_BORNE_ER")->isHidden());
      choose(r, "INCOME_TAX", "P");
      EXPECT_FALSE(child<QLineEdit>(r, "INC_BORNE_ER")->isHidden());
      // No amount has been entered for the partly borne tax, so this save has to be refused
      // without writing a row.
      click(r, "SaveButton");
      EXPECT_EQ(messages.told,
                QStringList{q("zero amount of employment income for which tax is borne by "
                              "employer not allowed!")});
      EXPECT_EQ(records(), 0);
      EXPECT_EQ(shown(r, "ADDR1"), q("1 ORCHARD ROAD"));
      choose(r, "INCOME_TAX", "N");
      // The recorder keeps adding messages, and the next check compares the whole list, so the
      // refusal is cleared first.
      messages.told.clear();
      click(r, "SaveButton");
      EXPECT_EQ(messages.told, QStringList{q("Record Save.")});
      EXPECT_FALSE(child<QWidget>(r, "EmployeePickerButton")->isEnabled());
      click(r, "CloseButton");
    });
    click(list, "NewButton");
    EXPECT_EQ(list->listed(), QStringList{q("E002")});
    EXPECT_EQ(count(db, q("SELECT COUNT(*) FROM IRDX8A WHERE RESIDENCE_VALUE = 34800")), 1);

    // Edit: a change, then Escape asks to save it.
    whenModal(q("TFormEmpRec"), [&](QWidget* r) {
      EXPECT_EQ(shown(r, "EmployeeCodeEdit"), q("E002"));
      EXPECT_EQ(shown(r, "RESIDENCE_VALUE"), q("34800.00"));
      type(r, "DIRECTOR_FEE", q("5000"));
      // Queued beforehand, because the question is asked while the Escape key is being handled.
      messages.answers = {true};
      QTest::keyClick(r, Qt::Key_Escape);
    });
    click(list, "EditButton");
    EXPECT_EQ(messages.asked.back(), q("Year End Program | Save record ?"));
    EXPECT_EQ(count(db, q("SELECT COUNT(*) FROM IRDX8A WHERE DIRECTOR_FEE = 5000")), 1);

    // The import, on a worker with the progress window, then the list read again.
    list->setFileChooser([&](records::BenefitImport) { return file; });
    messages.told.clear();
    list->runImport(records::BenefitImport::Details);
    // The file has one line below its heading and E001 had no record yet, so one row is inserted
    // and the heading is not counted as skipped.
    EXPECT_EQ(messages.told, QStringList{q("Updated 0, inserted 1, skipped 0 line(s).")});
    // E001 comes first although E002 was stored earlier.
    EXPECT_EQ(list->listed(), (QStringList{q("E001"), q("E002")}));

    // Delete removes the employee's record.
    child<QLineEdit>(list, "Lookup")->setText(q("E002"));
    // setText does not emit textEdited, so the signal is sent by hand to make the list follow the
    // lookup text.
    emit child<QLineEdit>(list, "Lookup")->textEdited(q("E002"));
    messages.answers = {true};
    click(list, "DeleteButton");
    EXPECT_EQ(list->listed(), QStringList{q("E001")});
    EXPECT_EQ(count(db, q("SELECT COUNT(*) FROM IRDX8A WHERE EMPCODE = 'E002'")), 0);
    walked = true;
    click(list, "CloseButton");
  });
  menu.button(q("BenefitsInKindButton"))->click();
  EXPECT_TRUE(walked);

  // The menu still answers: a real click opens the list again.
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  bool opened = false;
  whenModal(
      q("TFormAddEmp"),
      [&](QWidget* w) {
        opened = true;
        static_cast<QDialog*>(w)->reject();
      },
      5000);
  QPushButton* button = menu.button(q("BenefitsInKindButton"));
  QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
  // The wait of 6000 ms is longer than the 5000 given to whenModal, and it keeps events running so
  // that the click can open the list.
  QTRY_VERIFY_WITH_TIMEOUT(opened, 6000);
}

TEST_P(BenefitScreens, AViewOnlyLoginLooksButChangesNothing) {
  QVariantMap row{{q("EMPCODE"), q("E001")},
                  {q("YEAR"), q("2014")},
                  {q("REC_ID"), q("O")},
                  {q("REC_COUNT_ID"), 1},
                  {q("DIRECTOR_FEE"), 10.0}};
  // The row is written straight to the table, since the login under test could not create it
  // through the screens.
  put(db, "IRDX8A", row);
  // The right is set before either screen is built, as the checks follow construction directly.
  context.rights.viewData = q("T");
  ui::BenefitListScreen list(db, context);
  EXPECT_EQ(list.listed(), QStringList{q("E001")});
  EXPECT_FALSE(child<QPushButton>(&list, "NewButton")->isEnabled());
  EXPECT_FALSE(child<QPushButton>(&list, "DeleteButton")->isEnabled());
  ui::EmployeeRecordScreen screen(db, context, q("E001"));
  EXPECT_EQ(shown(&screen, "DIRECTOR_FEE"), q("10.00"));
  EXPECT_FALSE(child<QPushButton>(&screen, "SaveButton")->isEnabled());
  EXPECT_FALSE(child<QLineEdit>(&screen, "DIRECTOR_FEE")->isEnabled());
  EXPECT_EQ(count(db, q("SELECT COUNT(*) FROM IR8ATBL")), 0);  // no fix-ups either
}

INSTANTIATE_TEST_SUITE_P(Engines, BenefitScreens, testing::ValuesIn(engines()), engineName);

}  // namespace
