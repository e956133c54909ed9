// The employee code dialog of the submission checks: a changed row is stored when the cursor
// leaves it, a refused value keeps the row, and closing with changes asks "Save changes ?".

#include "gui/submission/employee_code_dialog.h"
#include "gui/widgets/edit_grid.h"
#include "gui_support.h"
#include "support/fixtures.h"
#include "support/test_db.h"

using namespace ye;
using namespace ye::test;
using data::Engine;
using submission::EmployeeCheck;
using ui::EmployeeCodeDialog;

namespace {

// Edits employee rows in the grid of the code dialog and checks what reaches the EMPLOYEE table.
// The fixture stores two employees without a gender, open builds the dialog from the rows the
// check finds, and sex reads the stored value back past the dialog. Edits go through the model
// with setData, and a row is written when the current cell moves to another row, on save, or on
// closing when the user agrees.
QString q(const char* s) { return QString::fromLatin1(s); }

class EmployeeCodeDialogTest : public testing::TestWithParam<Engine> {
 protected:
  void SetUp() override {
    for (const char* no : {"E1", "E2"}) {
      // SEX is left out, so both employees turn up in the gender check.
      putEmployee(db, q(no), {{q("NEW_IC"), q("S1234567D")}});
      put(db, "EMPSERV", {{q("EMP_NO"), q(no)}, {q("USERID"), q("MASTER")}});
    }
    context.user = q("MASTER");
  }
  // Replaces the dialog of an earlier call, which is destroyed, and works on freshly loaded rows.
  EmployeeCodeDialog& open(EmployeeCheck check) {
    auto rows = submission::employeesToFix(db, context, check);
    EXPECT_TRUE(rows.ok());
    dialog = std::make_unique<EmployeeCodeDialog>(db, context, check, std::move(*rows));
    dialog->show();
    return *dialog;
  }
  QAbstractItemModel* model() { return dialog->grid()->model(); }
  // Gives "?" when the query fails or finds no employee, which keeps that apart from the empty
  // text of a gender not yet stored.
  QString sex(const char* no) {
    auto r = db.selectOne(q("SELECT SEX FROM EMPLOYEE WHERE EMP_NO = :E"), {{q("E"), q(no)}});
    return r.ok() && *r ? (*r)->text(u"SEX") : q("?");
  }

  ScratchCompany company{GetParam()};
  data::Database& db = company.db();
  session::YearContext context;
  RecordingMessages messages;
  std::unique_ptr<EmployeeCodeDialog> dialog;
};

TEST_P(EmployeeCodeDialogTest, GenderIsStoredWhenTheRowIsLeftAndShownByName) {
  open(EmployeeCheck::Gender);
  EXPECT_EQ(dialog->objectName(), q("TFormCodeSetupNAT"));
  EXPECT_EQ(dialog->windowTitle(), q("Update Gender Dialog"));
  ASSERT_EQ(model()->rowCount(), 2);
  EXPECT_EQ(model()->headerData(3, Qt::Horizontal).toString(), q("GENDER"));
  EXPECT_FALSE(model()->flags(model()->index(0, 2)) & Qt::ItemIsEditable);  // NEW_IC
  ASSERT_TRUE(model()->setData(model()->index(0, 3), q("F"), Qt::EditRole));
  EXPECT_EQ(model()->index(0, 3).data().toString(), q("FEMALE"));
  // Moving from row 0 to row 1 is what stores the first row; no save is called.
  dialog->grid()->setCurrentIndex(model()->index(1, 3));
  EXPECT_EQ(sex("E1"), q("F"));

  // A value that is no gender is refused, shown, and not stored.
  ASSERT_TRUE(model()->setData(model()->index(1, 3), q("X"), Qt::EditRole));
  // The refusal shows three ways: save returns false, the message is told, and E2 keeps its empty
  // gender.
  EXPECT_FALSE(dialog->save());
  EXPECT_EQ(messages.told, QStringList{submission::check_messages::kGenderInvalid});
  EXPECT_EQ(sex("E2"), QString());
}

TEST_P(EmployeeCodeDialogTest, ClosingWithChangesAsksToSave) {
  open(EmployeeCheck::Gender);
  ASSERT_TRUE(model()->setData(model()->index(1, 3), q("M"), Qt::EditRole));
  messages.answers = {true};
  dialog->reject();
  EXPECT_EQ(messages.asked, QStringList{q("Year End Program | Save changes ?")});
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(sex("E2"), q("M"));

  open(EmployeeCheck::Gender);
  ASSERT_TRUE(model()->setData(model()->index(0, 3), q("M"), Qt::EditRole));
  // Answering no closes the dialog as well, but the M typed for E1 is dropped.
  messages.answers = {false};
  dialog->reject();
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(sex("E1"), QString());
}

INSTANTIATE_TEST_SUITE_P(Engines, EmployeeCodeDialogTest, testing::ValuesIn(engines()), engineName);

}  // namespace
