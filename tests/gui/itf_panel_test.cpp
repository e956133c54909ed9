// The Income Tax Format panel: its defaults, a check that opens its dialog and stops the first
// press of "&Generate", and the second press that writes the files.

#include "submission/ui/itf_panel.h"
#include "app/demo_company.h"
#include "app/ui/edit_grid.h"
#include "app/working_set.h"
#include "gui_support.h"
#include "submission/ui/employee_code_dialog.h"
#include "support/test_db.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QTemporaryDir>

using namespace ye;
using namespace ye::test;
using data::Engine;
using ui::ItfPanel;

namespace {

QString q(const char* s) { return QString::fromLatin1(s); }

class ItfPanelTest : public testing::TestWithParam<Engine> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(generateDemoCompany(db, {}).ok());
    NullProgress none;
    ASSERT_TRUE(rebuildWorkingSet(db, q("MASTER"), data::kIncomeYear, none).ok());
    context.user = q("MASTER");
    context.companyCode = q("DEMO");
  }
  QStringList written() const {
    return QDir(out.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
  }

  ScratchCompany company{GetParam()};
  data::Database& db = company.db();
  data::YearContext context;
  RecordingMessages messages;
  QTemporaryDir out;
};

TEST_P(ItfPanelTest, AMissingGenderStopsTheFirstRunAndTheSecondWritesTheFiles) {
  ASSERT_TRUE(db.exec(q("UPDATE EMPLOYEE SET SEX = '' WHERE EMP_NO = '000007'")).ok());
  ItfPanel panel(db, context);
  panel.show();
  EXPECT_EQ(panel.windowTitle(), q("IRAS Generator - Income Tax Format"));
  // The demo paid last year's bonus this year: the supplement is offered and chosen.
  EXPECT_TRUE(child<QCheckBox>(&panel, "CheckBoxIr8a")->isEnabled());
  EXPECT_TRUE(panel.options().supplement);
  EXPECT_TRUE(panel.paths().ir8a.endsWith(q("DEMO_IRAS_IR8A_2015.txt")));
  panel.setPaths(submission::changedItfPaths(out.path(), q("DEMO")));

  QStringList listed;
  whenModal(q("TFormCodeSetupNAT"), [&](QWidget* w) {
    auto* dialog = static_cast<ui::EmployeeCodeDialog*>(w);
    QAbstractItemModel* model = dialog->grid()->model();
    for (int r = 0; r < model->rowCount(); ++r) listed << model->index(r, 0).data().toString();
    model->setData(model->index(0, 3), q("M"), Qt::EditRole);
    messages.answers = {true};  // "Save changes ?"
    dialog->reject();
  });
  EXPECT_FALSE(panel.generate());
  EXPECT_EQ(listed, QStringList{q("000007")});
  EXPECT_TRUE(messages.told.contains(q("Please fill in Gender to continue the IRAS submission!")))
      << messages.told.join(q("|")).toStdString();
  EXPECT_TRUE(written().isEmpty());

  messages.told.clear();
  EXPECT_TRUE(panel.generate()) << messages.told.join(q("|")).toStdString();
  EXPECT_TRUE(messages.told.contains(q("-- COMPLETED PROCESS --")));
  // Without a recalculation there is no supplement row: its file is not kept.
  EXPECT_EQ(written(), (QStringList{q("DEMO_APP8B_1.TXT"), q("DEMO_App8A.txt"), q("DEMO_IR8A.txt"),
                                    q("DEMO_IR8S.txt")}));
  EXPECT_TRUE(
      child<QLabel>(&panel, "LabelIR8A")->text().startsWith(q("Total IR8A Employee Count : ")));
  EXPECT_NE(child<QLabel>(&panel, "LabelIR8A")->text(), q("Total IR8A Employee Count : 0 "));
  EXPECT_TRUE(panel.isVisible());
}

INSTANTIATE_TEST_SUITE_P(Engines, ItfPanelTest, testing::ValuesIn(engines()), engineName);

}  // namespace
