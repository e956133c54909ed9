// The IRAS file checker and the print dialog's DOS mode as a clerk meets them from the menu: the
// checker's result, record length and fields, its refusals; the line printer's text in the report
// viewer, a printer that cannot be opened; the menu answering afterwards.

#include "base/site.h"
#include "compute/period_init.h"
#include "demo_menu.h"
#include "gui/reports/report_viewer.h"
#include "gui_support.h"
#include "reports/dos_ir8a.h"
#include "submission/file_checker.h"
#include "support/fixtures.h"
#include "support/recording_prompter.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>

using namespace ye;
using namespace ye::test;

namespace {

QString q(const char* s) { return QString::fromLatin1(s); }

class CheckerAndDosPrint : public DemoMenuTest {};

TEST_P(CheckerAndDosPrint, TheCheckerShowsTheLineItsLengthAndItsFields) {
  ASSERT_TRUE(menu->entry(q("IrasFileCheckerAction"))->isEnabled());
  bool up = false;
  QString caption, result, length, record, firstTitle, badLine, beyond, beyondLength;
  QStringList marked;
  int fields = -1;
  whenModal(q("TFormCheckIRAS"), [&](QWidget* w) {
    up = true;
    caption = w->windowTitle();
    EXPECT_EQ(child<QLabel>(w, "lblLEN")->text(), q("Record length               "));
    EXPECT_EQ(child<QPushButton>(w, "Button3")->toolTip(), q("Change Path"));
    EXPECT_EQ(child<QLineEdit>(w, "EditStPos")->text(), q("0"));
    EXPECT_EQ(child<QLineEdit>(w, "EditEndPos")->text(), q("0"));
    child<QLineEdit>(w, "EditFILENAME")->setText(q(YEAREND_GOLDEN_DIR "/itf/ir8a.txt"));
    child<QLineEdit>(w, "edLine")->setText(q("1"));
    child<QLineEdit>(w, "EditStPos")->setText(q("1"));
    child<QLineEdit>(w, "EditEndPos")->setText(q("1"));
    click(w, "Button1");
    result = child<QLineEdit>(w, "EditResult")->text();
    length = child<QLabel>(w, "lblLEN")->text();
    record = child<QLabel>(w, "lblRecord")->text();
    auto* grid = child<QTableWidget>(w, "gridFields");
    fields = grid->rowCount();
    if (fields > 0) firstTitle = grid->item(0, 1)->text() + u'=' + grid->item(0, 4)->text();
    // Positions 3 to 25 of a detail fall in its ID number and its name: both are marked.
    child<QLineEdit>(w, "edLine")->setText(q("2"));
    child<QLineEdit>(w, "EditStPos")->setText(q("3"));
    child<QLineEdit>(w, "EditEndPos")->setText(q("25"));
    click(w, "Button1");
    for (const QModelIndex& i : grid->selectionModel()->selectedRows(1))
      marked << i.data().toString();

    // A line that is not a number is refused and clears what was shown.
    child<QLineEdit>(w, "edLine")->setText(q("one"));
    click(w, "Button1");
    badLine = messages.told.value(0);
    EXPECT_EQ(child<QLineEdit>(w, "EditResult")->text(), QString());
    EXPECT_EQ(grid->rowCount(), 0);
    // Beyond the end: said, and the length of the last line read.
    child<QLineEdit>(w, "edLine")->setText(q("99"));
    click(w, "Button1");
    beyond = messages.told.value(1);
    beyondLength = child<QLabel>(w, "lblLEN")->text();
    static_cast<QDialog*>(w)->reject();
  });
  menu->entry(q("IrasFileCheckerAction"))->trigger();
  ASSERT_TRUE(up);
  EXPECT_EQ(caption, q("IRAS Checker Dialog"));
  EXPECT_EQ(result, q("0"));
  EXPECT_EQ(length, q("Record Length : 1200"));
  EXPECT_EQ(record, q("IR8A header (Income Tax Format IR8A)"));
  EXPECT_EQ(fields, 16);
  EXPECT_EQ(firstTitle, q("Record type=0"));
  EXPECT_EQ(marked, (QStringList{q("ID number"), q("Name line 1")}));
  EXPECT_EQ(badLine, submission::checker_messages::notANumber(q("Line:"), q("one")));
  EXPECT_EQ(beyond, submission::checker_messages::beyondEnd(99, 5));
  EXPECT_EQ(beyondLength, q("Record Length : 1200"));
  expectTheMenuResponds();
}

TEST_P(CheckerAndDosPrint, DosModeShowsTheTextAndAPrinterThatCannotBeOpenedIsSaid) {
  // The recalculated year carries last year's bonus paid in January: supplementary forms.
  RecordingPrompter prompter;
  NullProgress none;
  ASSERT_TRUE(
      compute::runRecalculation(db, Site::forBase(base.path()), context, {}, prompter, none).ok());
  bool shown = false, viewed = false, printed = false;
  QString text, caption;
  bool printHidden = false, setupHidden = false;
  QStringList sizes;
  int fontAfter = 0;
  qint64 forms = 0, currentForms = 0, printedLines = 0;
  whenModal(q("TQrFormMenu"), [&](QWidget* w) {
    auto* dos = child<QCheckBox>(w, "chkDosMode");
    shown = !dos->isHidden() && dos->text() == q("Print in DOS mode ?");
    dos->setChecked(true);
    whenModal(q("TFormViewer"), [&](QWidget* v) {
      viewed = true;
      forms = count(db, q("SELECT COUNT(*) FROM IR8AR WHERE USERID = 'MASTER'"));
      caption = v->windowTitle();
      text = child<QPlainTextEdit>(v, "Memo1")->toPlainText();
      printHidden = child<QPushButton>(v, "btnPrint")->isHidden();
      setupHidden = child<QPushButton>(v, "btnSetup")->isHidden();
      auto* size = child<QComboBox>(v, "cmbFontSize");
      for (int i = 0; i < size->count(); ++i) sizes << size->itemText(i);
      size->setCurrentIndex(size->count() - 1);
      fontAfter = child<QPlainTextEdit>(v, "Memo1")->font().pointSize();
      static_cast<QDialog*>(v)->accept();
      // "&Print" of this year's forms only: this machine has no printer to open; the text is
      // shown all the same.
      whenModal(q("TFormViewer"), [&](QWidget* again) {
        printed = true;
        currentForms = count(db, q("SELECT COUNT(*) FROM IR8AR WHERE USERID = 'MASTER' AND "
                                   "TYPE = 'C'"));
        printedLines = child<QPlainTextEdit>(again, "Memo1")->toPlainText().count(u'\n') + 1;
        static_cast<QDialog*>(again)->accept();
        whenModal(q("TQrFormMenu"), [&](QWidget* dialog) { click(dialog, "BitBtn2"); });
      });
      whenModal(q("TQrFormMenu"), [&](QWidget* dialog) {
        child<QCheckBox>(dialog, "chkCurrentYear")->setChecked(true);
        click(dialog, "BitBtn1");
      });
    });
    click(w, "BitBtn3");
  });
  menu->entry(q("Ir8aReportAction"))->trigger();
  EXPECT_TRUE(shown);
  ASSERT_TRUE(viewed);
  EXPECT_EQ(caption, q("Report Viewer"));
  EXPECT_TRUE(printHidden);
  EXPECT_TRUE(setupHidden);
  EXPECT_EQ(sizes, (QStringList{q("5"), q("6"), q("7"), q("8"), q("9"), q("10"), q("11"), q("12"),
                                q("13"), q("14")}));
  EXPECT_EQ(fontAfter, 14);
  // One 63-line page per computed row of both years (the current-year box is not ticked).
  EXPECT_GT(forms, 0);
  EXPECT_EQ(text.count(u'\n') + 1, forms * reports::kDosPageLines);
  EXPECT_FALSE(text.contains(u'\x1b'));
  ASSERT_TRUE(printed);
  // The demo has last year's bonus forms too, which "current year only" leaves out.
  EXPECT_LT(currentForms, forms);
  EXPECT_EQ(printedLines, currentForms * reports::kDosPageLines);
  EXPECT_TRUE(std::any_of(messages.told.begin(), messages.told.end(), [](const QString& m) {
    return m.startsWith(q("error "));
  })) << messages.told.join(u'|').toStdString();
  expectTheMenuResponds();
}

INSTANTIATE_TEST_SUITE_P(Engines, CheckerAndDosPrint, testing::ValuesIn(engines()), engineName);

}  // namespace
