// The IRAS parameter screen: what opening writes, the controls F10 reveals, the close checks
// and the way out of the program it offers when the declaration is left incomplete.

#include "gui/records/parameters_screen.h"
#include "data/table_io.h"
#include "gui_support.h"
#include "support/fixtures.h"
#include "support/test_db.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

using namespace ye;
using namespace ye::test;
using data::Engine;

namespace {

class ParametersScreen : public testing::TestWithParam<Engine> {
 protected:
  void SetUp() override {
    context.year = 2014;
    put(db, "IR8APARA", {{"YEAR", "2013"}, {"COMPANY_TYPE", "5"}, {"PAYER_ID", "8"}});
  }

  QVariantMap stored(const QString& year = QStringLiteral("2014")) {
    auto row = db.selectOne(
        QStringLiteral("SELECT * FROM IR8APARA WHERE %1 = :Y").arg(data::Dialect::quote("YEAR")),
        {{QStringLiteral("Y"), year}});
    EXPECT_TRUE(row.ok() && *row) << row.message().toStdString();
    if (!row.ok() || !*row) return {};
    return data::typedRow(**data::requireTable(QStringLiteral("IR8APARA")), **row);
  }

  static void type(QWidget* screen, const char* name, const QString& text) {
    auto* edit = child<QLineEdit>(screen, name);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
    emit edit->editingFinished();
  }

  static void fillDeclaration(QWidget* screen) {
    type(screen, "AuthorisedPersonEdit", QStringLiteral("TAN AH KOW"));
    type(screen, "DesignationEdit", QStringLiteral("DIRECTOR"));
    type(screen, "EmailEdit", QStringLiteral("hr@example.com"));
  }

  ScratchCompany company{GetParam()};
  data::Database& db = company.db();
  session::YearContext context;
  RecordingMessages messages;
};

TEST_P(ParametersScreen, NewYearIsCopiedAndSavedWhenTheDeclarationIsComplete) {
  ui::ParametersScreen screen(db, context);
  ASSERT_TRUE(screen.isOpen());
  // Opening wrote the year's row: organisation and payer from last year, the dates at the end
  // of the year, the cut-off reset.
  QVariantMap row = stored();
  EXPECT_EQ(row.value("COMPANY_TYPE").toString(), QStringLiteral("5"));
  EXPECT_EQ(row.value("PAYER_ID").toString(), QStringLiteral("8"));
  EXPECT_EQ(row.value("DIRECTOR_APPROVAL").toDate(), QDate(2014, 12, 31));
  EXPECT_EQ(row.value("CONVERTPERIOD").toString(), QStringLiteral("201412"));
  EXPECT_EQ(child<QComboBox>(&screen, "PayerIdCombo")->currentText(),
            QStringLiteral("UEN -- LOCAL COMPANY (ROC)"));

  // The periods wait for F10.
  auto* commission = child<QComboBox>(&screen, "CommPeriod1Combo");
  screen.show();
  EXPECT_FALSE(commission->isVisible());
  QTest::keyClick(&screen, Qt::Key_F10);
  EXPECT_TRUE(commission->isVisible());

  // Question 3 ticked and its period chosen moves the bonus start past it.
  child<QCheckBox>(&screen, "PaidPreviousBonusCheck")->click();
  auto* bonusPeriod = child<QComboBox>(&screen, "BonusPeriodCombo");
  bonusPeriod->setCurrentIndex(bonusPeriod->findText(QStringLiteral("201405")));
  emit bonusPeriod->activated(bonusPeriod->currentIndex());
  EXPECT_EQ(child<QComboBox>(&screen, "BonusFromCombo")->currentText(), QStringLiteral("201406"));

  fillDeclaration(&screen);
  messages.answers = {true};  // "Save Record ? "
  screen.tryClose();
  EXPECT_EQ(screen.result(), QDialog::Accepted);
  EXPECT_EQ(screen.outcome(), records::CloseResult::Closed);
  EXPECT_EQ(messages.asked.size(), 1);
  EXPECT_TRUE(messages.asked.value(0).endsWith(records::param_messages::kSave));
  row = stored();
  EXPECT_EQ(row.value("AUTHORISED_PERSON").toString(), QStringLiteral("TAN AH KOW"));
  EXPECT_EQ(row.value("EMAIL_ADDR").toString(), QStringLiteral("hr@example.com"));
  EXPECT_EQ(row.value("PAID_1997_1998").toString(), QStringLiteral("T"));
  EXPECT_EQ(row.value("BONUS_FROM").toString(), QStringLiteral("201406"));
  // Not converted: the cut-off is cleared on the way out.
  EXPECT_EQ(row.value("CONVERTPERIOD").toString(), QString());
}

TEST_P(ParametersScreen, InvalidCodesKeepTheScreenOpenAndTheRowUnsaved) {
  put(db, "IR8APARA", {{"YEAR", "2014"}, {"COMPANY_TYPE", "3"}, {"PAYER_ID", "8"}});
  ui::ParametersScreen screen(db, context);
  ASSERT_TRUE(screen.isOpen());
  screen.show();
  fillDeclaration(&screen);
  screen.tryClose();
  EXPECT_EQ(messages.told, QStringList{records::param_messages::kInvalidType});
  EXPECT_TRUE(screen.isVisible());
  EXPECT_EQ(screen.focusWidget(), child<QComboBox>(&screen, "CompanyTypeCombo"));
  EXPECT_EQ(stored().value("AUTHORISED_PERSON").toString(), QString());

  // A typed e-mail address stops at fifty characters.
  type(&screen, "EmailEdit", QString(60, QLatin1Char('a')));
  EXPECT_EQ(child<QLineEdit>(&screen, "EmailEdit")->text().size(), 50);
}

TEST_P(ParametersScreen, LeavingTheDeclarationEmptyMayEndTheProgramWithoutSaving) {
  ui::ParametersScreen screen(db, context);
  ASSERT_TRUE(screen.isOpen());
  screen.show();
  type(&screen, "DesignationEdit", QStringLiteral("DIRECTOR"));

  // Yes: back to the authorised person.
  messages.answers = {true};
  QTest::keyClick(&screen, Qt::Key_Escape);
  EXPECT_TRUE(screen.isVisible());
  EXPECT_EQ(screen.focusWidget(), child<QLineEdit>(&screen, "AuthorisedPersonEdit"));

  // No: the program ends, and nothing typed is kept.
  messages.asked.clear();
  messages.answers = {false};
  screen.tryClose();
  EXPECT_EQ(messages.asked.size(), 1);
  EXPECT_TRUE(messages.asked.value(0).endsWith(records::param_messages::kItem5));
  EXPECT_EQ(screen.outcome(), records::CloseResult::EndProgram);
  EXPECT_FALSE(screen.isVisible());
  EXPECT_EQ(stored().value("DESIGNATION").toString(), QString());
}

INSTANTIATE_TEST_SUITE_P(Engines, ParametersScreen, testing::ValuesIn(engines()), engineName);

}  // namespace
