// The nationality code setup: the defaults applied on opening, the IRAS list lookup, a code
// not in the list cleared, and closing with an unsaved row.

#include "gui/compute/nationality_code_screen.h"
#include "gui/widgets/edit_grid.h"
#include "gui/widgets/lookup_dialog.h"
#include "gui_support.h"
#include "support/fixtures.h"
#include "support/test_db.h"

#include <QLineEdit>
#include <QTest>

using namespace ye;
using namespace ye::test;
using data::Engine;
using ui::NationalityCodeScreen;

namespace {

// Checks a screen that gives each nationality in the CODE table an IRAS code, on a scratch
// database for each engine. SetUp fills the tables, and open() shows the screen, which stores
// defaults from IR8ACODE before a test looks at anything. An edit stays in the grid until its row
// is left or the closing question is answered yes. The tests therefore compare shown(), what the
// grid holds, with storedIras(), what the table holds.
const QString kAsk = QStringLiteral("Year End Program | ");

class NationalityScreenTest : public testing::TestWithParam<Engine> {
 protected:
  // The three nationalities cover the cases of applying defaults: MY has a code and a differing
  // default, SG has only a default, and XX has neither.
  void SetUp() override {
    nationality("MY", "MALAYSIAN", "304");
    nationality("SG", "SINGAPOREAN", nullptr);
    nationality("XX", "UNKNOWN", nullptr);
    // Another category in the same table; it must not appear in the grid, which is why three rows
    // are expected and not four.
    put(db, "CODE",
        {{QStringLiteral("CATEGORY"), QStringLiteral("RAC")},
         {QStringLiteral("CODE"), QStringLiteral("CH")}});
    put(db, "IR8ACODE",
        {{QStringLiteral("NATIONAL_CODE"), QStringLiteral("SG")},
         {QStringLiteral("CODE"), QStringLiteral("301")}});
    // Differs from the 304 that MY already has, so replacing an existing code would be noticed.
    put(db, "IR8ACODE",
        {{QStringLiteral("NATIONAL_CODE"), QStringLiteral("MY")},
         {QStringLiteral("CODE"), QStringLiteral("999")}});
    iras("301", "SINGAPORE CITIZEN", "SINGAPORE");
    iras("304", "MALAYSIAN", "MALAYSIA");
    // No nationality starts with 331, so finding it stored later proves that it came from the
    // test's own edit.
    iras("331", "JAPANESE", "JAPAN");
  }

  void nationality(const char* code, const char* desc, const char* irasCode) {
    QVariantMap row = {{QStringLiteral("CATEGORY"), QStringLiteral("NAT")},
                       {QStringLiteral("CODE"), QString::fromLatin1(code)},
                       {QStringLiteral("DESC"), QString::fromLatin1(desc)}};
    // N1CLAIM is the column that holds the IRAS code; a null argument leaves it out, so the row
    // starts without one.
    if (irasCode) row.insert(QStringLiteral("N1CLAIM"), QString::fromLatin1(irasCode));
    put(db, "CODE", row);
  }
  void iras(const char* code, const char* nationality, const char* country) {
    put(db, "IRAS_NAT_2007",
        {{QStringLiteral("IRAS_NAT_CODE"), QString::fromLatin1(code)},
         {QStringLiteral("NATIONALITY"), QString::fromLatin1(nationality)},
         {QStringLiteral("COUNTRY"), QString::fromLatin1(country)}});
  }
  QString storedIras(const char* code) {
    auto row = db.selectOne(
        QStringLiteral("SELECT N1CLAIM FROM CODE WHERE CATEGORY = 'NAT' AND CODE = :C"),
        {{QStringLiteral("C"), QString::fromLatin1(code)}});
    EXPECT_TRUE(row.ok() && *row);
    // "?" is neither a code used here nor the empty string, so a row that could not be read is not
    // taken for one with an empty code.
    return row.ok() && *row ? (*row)->text(u"N1CLAIM") : QStringLiteral("?");
  }

  // Rights and table changes have to be made before this call, because the defaults are applied on
  // opening.
  NationalityCodeScreen& open() {
    screen = std::make_unique<NationalityCodeScreen>(db, context);
    screen->show();
    return *screen;
  }
  QAbstractItemModel* model() { return screen->grid()->model(); }
  QString shown(int row, int column) { return model()->index(row, column).data().toString(); }
  // Rows are found by code, so the tests do not depend on the grid's sort order.
  int rowOf(const char* code) {
    for (int r = 0; r < model()->rowCount(); ++r)
      if (shown(r, NationalityCodeScreen::CodeColumn) == QLatin1String(code)) return r;
    return -1;
  }
  // Types an IRAS code into the row's cell.
  void typeIras(const char* code, const char* irasCode) {
    const QModelIndex cell = model()->index(rowOf(code), NationalityCodeScreen::IrasCodeColumn);
    // Making the cell current also leaves the previous row, which stores that row if it had an
    // unsaved edit.
    screen->grid()->setCurrentIndex(cell);
    screen->grid()->edit(cell);
    auto* editor = qobject_cast<QLineEdit*>(screen->grid()->delegate()->openEditor());
    ASSERT_NE(editor, nullptr);
    // The typed text must replace the old code: 331 typed over 304 has to give 331, not both run
    // together.
    editor->selectAll();
    QTest::keyClicks(editor, QString::fromLatin1(irasCode));
    // Puts the text into the grid only; the table is unchanged until the row is left or the screen
    // is closed with a yes.
    screen->grid()->commitEditor();
  }

  // `company` comes before the reference bound to its database, and `screen` last so that it is
  // destroyed before everything it uses.
  ScratchCompany company{GetParam()};
  data::Database& db = company.db();
  session::YearContext context;
  RecordingMessages messages;
  std::unique_ptr<NationalityCodeScreen> screen;
};

TEST_P(NationalityScreenTest, OpeningAppliesTheDefaultsToEmptyCodesOnly) {
  open();
  EXPECT_EQ(screen->windowTitle(), QStringLiteral("Nationality Code Setup"));
  EXPECT_TRUE(messages.told.isEmpty()) << messages.told.join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(storedIras("SG"), QStringLiteral("301"));
  EXPECT_EQ(storedIras("MY"), QStringLiteral("304"));  // had one: the default does not replace it
  // IR8ACODE has no default for XX, so its code stays empty.
  EXPECT_EQ(storedIras("XX"), QString());
  ASSERT_EQ(model()->rowCount(), 3);  // nationalities only
  EXPECT_EQ(model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("IRASCODE"));
  EXPECT_EQ(shown(rowOf("SG"), NationalityCodeScreen::IrasCodeColumn), QStringLiteral("301"));
  EXPECT_EQ(shown(rowOf("SG"), NationalityCodeScreen::DescriptionColumn),
            QStringLiteral("SINGAPOREAN"));
  // The description and the code are fixed; the IRAS code is the column the user edits.
  EXPECT_FALSE(model()->flags(model()->index(0, NationalityCodeScreen::DescriptionColumn)) &
               Qt::ItemIsEditable);
  EXPECT_FALSE(model()->flags(model()->index(0, NationalityCodeScreen::CodeColumn)) &
               Qt::ItemIsEditable);
  // The defaults were already stored on opening, so they do not count as unsaved and closing asks
  // nothing.
  EXPECT_FALSE(screen->hasChanges());
  screen->reject();
  EXPECT_TRUE(messages.asked.isEmpty());
}

TEST_P(NationalityScreenTest, ACodeNotInTheIrasListIsClearedWhenStored) {
  open();
  typeIras("XX", "999");
  // The list is not consulted while typing: 999 stays visible until the row is stored.
  EXPECT_EQ(shown(rowOf("XX"), NationalityCodeScreen::IrasCodeColumn), QStringLiteral("999"));
  // Leaving the row stores it.
  screen->grid()->setCurrentIndex(model()->index(rowOf("MY"), 0));
  EXPECT_EQ(storedIras("XX"), QString());
  EXPECT_EQ(shown(rowOf("XX"), NationalityCodeScreen::IrasCodeColumn), QString());
  EXPECT_FALSE(screen->hasChanges());

  // The leading space is dropped before the code is looked up, so " 331" is found and stored as
  // 331.
  typeIras("XX", " 331");
  screen->grid()->setCurrentIndex(model()->index(rowOf("MY"), 0));
  EXPECT_EQ(storedIras("XX"), QStringLiteral("331"));
  EXPECT_TRUE(messages.told.isEmpty()) << messages.told.join(QLatin1Char('|')).toStdString();
}

TEST_P(NationalityScreenTest, TheLookupChoosesFromTheIrasListAndCloseAsksToSave) {
  open();
  // The lookup fills the current row, so XX has to be selected first.
  screen->grid()->setCurrentIndex(model()->index(rowOf("XX"), 0));
  QStringList listed;
  whenModal(QStringLiteral("IrasNationalityLookup"), [&](QWidget* w) {
    auto* d = static_cast<ui::LookupDialog*>(w);
    // Column 2 is the country, by which the list is sorted.
    for (int r = 0; r < d->grid()->model()->rowCount(); ++r)
      listed << d->grid()->model()->index(r, 2).data().toString();
    d->setSearchText(QStringLiteral("jap"));
    click(d, "OkButton");
  });
  EXPECT_TRUE(screen->lookUpIrasCode());
  EXPECT_EQ(listed, (QStringList{QStringLiteral("JAPAN"), QStringLiteral("MALAYSIA"),
                                 QStringLiteral("SINGAPORE")}));  // by country
  EXPECT_EQ(shown(rowOf("XX"), NationalityCodeScreen::IrasCodeColumn), QStringLiteral("331"));
  EXPECT_EQ(storedIras("XX"), QString());  // not stored yet

  messages.answers = {true};
  // Escape takes the same path as closing: with an unsaved row it asks first, and the yes queued
  // above stores 331.
  QTest::keyClick(screen->grid(), Qt::Key_Escape);
  EXPECT_EQ(messages.asked, QStringList{kAsk + QStringLiteral("Save changes ?")});
  EXPECT_FALSE(screen->isVisible());
  EXPECT_EQ(storedIras("XX"), QStringLiteral("331"));
}

TEST_P(NationalityScreenTest, CloseAnsweredNoDropsTheUnsavedRow) {
  open();
  // The row is not left after typing, so 331 is still only in the grid when the screen closes.
  typeIras("MY", "331");
  messages.answers = {false};
  screen->close();
  EXPECT_EQ(messages.asked, QStringList{kAsk + QStringLiteral("Save changes ?")});
  EXPECT_FALSE(screen->isVisible());
  EXPECT_EQ(storedIras("MY"), QStringLiteral("304"));
}

TEST_P(NationalityScreenTest, AFailureWhileApplyingTheDefaultsIsShownAndTheScreenStaysOpen) {
  // Dropped before opening, so that applying the defaults is the step that fails.
  ASSERT_TRUE(db.execDdl(QStringLiteral("DROP TABLE ir8acode")).ok());
  open();
  // Only the number of messages is checked, not the wording.
  ASSERT_EQ(messages.told.size(), 1);
  EXPECT_TRUE(screen->isVisible());
  EXPECT_EQ(model()->rowCount(), 3);
  // SG would have received 301; its code stays empty because the defaults could not be read, while
  // the grid still lists all three rows.
  EXPECT_EQ(storedIras("SG"), QString());
}

TEST_P(NationalityScreenTest, AViewOnlyUserOnlyLooks) {
  // Set before open(), so the screen is built for a user who may only view.
  context.rights.viewData = QStringLiteral("T");
  open();
  EXPECT_FALSE(model()->flags(model()->index(0, NationalityCodeScreen::IrasCodeColumn)) &
               Qt::ItemIsEditable);
  // The lookup is refused outright; no handler is registered because no dialog is expected.
  EXPECT_FALSE(screen->lookUpIrasCode());
  screen->reject();
  EXPECT_TRUE(messages.asked.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Engines, NationalityScreenTest, testing::ValuesIn(engines()), engineName);

}  // namespace
