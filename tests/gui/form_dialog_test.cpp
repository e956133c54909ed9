// The form print dialog opened from the year-end menu as a clerk opens it: a preview of the IR8A
// forms, the range check, a mode whose report is not in this version, and the E-IR8A run, with
// the menu still answering afterwards.

#include "gui/reports/form_dialog.h"
#include "gui/shell/main_menu.h"
#include "gui_support.h"
#include "support/fixtures.h"
#include "support/test_db.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace ye;
using namespace ye::test;
using data::Engine;

namespace {

QString q(const char* s) { return QString::fromLatin1(s); }

class FormDialog : public testing::TestWithParam<Engine> {
 protected:
  void SetUp() override {
    logInToDemo(db, {"MASTER"});
    context.user = q("MASTER");
    context.companyCode = q("DEMO");
    menu = std::make_unique<ui::MainMenu>(db, context);
    menu->prepare();
    menu->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu.get()));
  }

  void expectTheMenuResponds() {
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    bool opened = false;
    whenModal(
        q("TFormMOSQ"),
        [&](QWidget* w) {
          opened = true;
          static_cast<QDialog*>(w)->reject();
        },
        5000);
    QPushButton* mosq = menu->button(q("MosqSetupButton"));
    QTest::mouseClick(mosq, Qt::LeftButton, {}, mosq->rect().center());
    QTRY_VERIFY_WITH_TIMEOUT(opened, 6000);
  }

  qint64 rows(const char* sql) { return count(db, q(sql)); }

  ScratchCompany company{GetParam()};
  data::Database& db = company.db();
  session::YearContext context;
  RecordingMessages messages;
  std::unique_ptr<ui::MainMenu> menu;
};

TEST_P(FormDialog, PreviewFromTheMenuShowsTheCountsAndTheRowsGoWithTheDialog) {
  bool up = false, previewed = false;
  QString caption, from, to, original;
  bool generateShown = true, presealedShown = false, removeShown = true, removeAfterTick = false;
  qint64 computed = 0;
  whenModal(q("TQrFormMenu"), [&](QWidget* w) {
    up = true;
    caption = w->windowTitle();
    from = child<QComboBox>(w, "wwDBLookupCombo1")->currentText();
    to = child<QComboBox>(w, "wwDBLookupCombo2")->currentText();
    generateShown = !child<QPushButton>(w, "BitBtnGenerate")->isHidden();
    presealedShown = !child<QCheckBox>(w, "chkPresealed")->isHidden();
    removeShown = !child<QCheckBox>(w, "chkRemoveStatement")->isHidden();
    child<QCheckBox>(w, "chkPresealed")->setChecked(true);
    removeAfterTick = !child<QCheckBox>(w, "chkRemoveStatement")->isHidden();
    child<QCheckBox>(w, "chkPresealed")->setChecked(false);
    whenModal(q("ReportPreview"), [&](QWidget* p) {
      previewed = true;
      computed = count(db, q("SELECT COUNT(*) FROM IR8AR WHERE USERID = 'MASTER' AND TYPE = 'C'"));
      static_cast<QDialog*>(p)->reject();
      whenModal(q("TQrFormMenu"), [&](QWidget* again) {
        original = child<QLabel>(again, "lblOriginal")->text();
        click(again, "BitBtn2");
      });
    });
    click(w, "BitBtn3");
  });
  menu->entry(q("Ir8aReportAction"))->trigger();
  ASSERT_TRUE(up);
  EXPECT_EQ(caption, q("IR8A Form Print Dialog"));
  EXPECT_FALSE(from.isEmpty());
  EXPECT_LT(from, to);
  EXPECT_FALSE(generateShown);
  EXPECT_TRUE(presealedShown);
  EXPECT_FALSE(removeShown);
  EXPECT_TRUE(removeAfterTick);
  EXPECT_TRUE(previewed);
  EXPECT_GT(computed, 0);
  EXPECT_GT(original.toLongLong(), 0) << original.toStdString();
  // The computed rows left with the dialog.
  EXPECT_EQ(rows("SELECT COUNT(*) FROM IR8AR WHERE USERID = 'MASTER'"), 0);
  expectTheMenuResponds();
}

TEST_P(FormDialog, ABackwardRangeRunsNothingAndAMissingReportSaysSo) {
  whenModal(q("TQrFormMenu"), [&](QWidget* w) {
    auto* from = child<QComboBox>(w, "wwDBLookupCombo1");
    auto* to = child<QComboBox>(w, "wwDBLookupCombo2");
    const QString first = from->currentText();
    from->setEditText(to->currentText());
    to->setEditText(first);
    click(w, "BitBtn3");
    click(w, "BitBtn2");
  });
  menu->entry(q("Ir8aReportAction"))->trigger();
  EXPECT_EQ(messages.told, QStringList{q("Invalid Employee No# range !")});
  EXPECT_EQ(rows("SELECT COUNT(*) FROM IR8AR WHERE USERID = 'MASTER'"), 0);

  messages.told.clear();
  {
    ui::FormPrintDialog ir8s(db, context, ui::form_mode::kIr8s, menu.get());
    ir8s.run(u'V');
  }
  EXPECT_EQ(messages.told, QStringList{ui::form_dialog_text::kNotAvailable});
  EXPECT_EQ(rows("SELECT COUNT(*) FROM IR8AR WHERE USERID = 'MASTER'"), 0);
}

TEST_P(FormDialog, TheERunFromTheMenuStoresEveryEmployeesDocument) {
  bool up = false, printShown = true;
  whenModal(q("TQrFormMenu"), [&](QWidget* w) {
    up = true;
    printShown = !child<QPushButton>(w, "BitBtn1")->isHidden();
    click(w, "BitBtnGenerate");
    click(w, "BitBtn2");
  });
  menu->entry(q("EIr8aReportAction"))->trigger();
  ASSERT_TRUE(up);
  EXPECT_FALSE(printShown);
  EXPECT_EQ(messages.told, QStringList{q("IRAS Done")});
  const qint64 employees =
      count(db, q("SELECT COUNT(DISTINCT EMP_NO) FROM EMPSERV WHERE USERID = 'MASTER'"));
  const qint64 stored = rows("SELECT COUNT(*) FROM E_IRAS WHERE TYPE = '1'");
  EXPECT_GT(stored, 0);
  EXPECT_LE(stored, employees);
  expectTheMenuResponds();
}

INSTANTIATE_TEST_SUITE_P(Engines, FormDialog, testing::ValuesIn(engines()), engineName);

}  // namespace
