// The employer's IRAS parameters: defaults of a new year, the editing rules and the checks of
// closing.

#include "records/iras_params.h"
#include "support/fixtures.h"
#include "support/recording_prompter.h"
#include "support/test_db.h"

#include <gtest/gtest.h>

using namespace ye;
using namespace ye::data;
using namespace ye::records;
using ye::test::put;

namespace {

// Records what was said, each text tagged with its kind.
class ScriptedPrompter : public ye::test::RecordingPrompter {
 public:
  // Puts the kind before each recorded text, which is why the expected texts below begin with
  // "error:", "inform:" or "ask:".
  ScriptedPrompter() { tagKinds = true; }
};

// Works with an IrasParameters object held in memory beside the stored row of its year. p.text()
// shows the edited state and stored() the table, so a case can tell an edit from a save.
class Params : public testing::TestWithParam<Engine> {
 protected:
  ye::test::ScratchCompany company{GetParam()};
  Database& db = company.db();

  // Opening is not a mere read: for a year without parameters it also writes the new row, which
  // stored() can then find.
  IrasParameters open() {
    auto p = openParameters(db, 2014);
    EXPECT_TRUE(p.ok()) << p.message().toStdString();
    return *p;
  }
  // Reads one column of one year as text. The names are quoted because some, such as
  // 1997_BONUS_DECLARED, begin with a digit.
  QString stored(const char* column, const char* year = "2014") {
    auto row = db.selectOne(QStringLiteral("SELECT %1 AS V FROM IR8APARA WHERE %2 = :Y")
                                .arg(Dialect::quote(column), Dialect::quote("YEAR")),
                            {{QStringLiteral("Y"), QString::fromLatin1(year)}});
    EXPECT_TRUE(row.ok() && row->has_value());
    // A date column is turned into ISO text, so expected values can be written as 2014-12-31
    // whatever the engine's own form.
    return (*row)->value(u"V").typeId() == QMetaType::QDate
               ? (*row)->date(u"V").toString(Qt::ISODate)
               : (*row)->text(u"V");
  }
  // Fills the three fields that closing wants before it saves. It returns void because the ASSERT
  // macros can only leave such a function.
  void fillDeclaration(IrasParameters& p) {
    ASSERT_TRUE(p.set(QStringLiteral("AUTHORISED_PERSON"), QStringLiteral("TAN")).ok());
    ASSERT_TRUE(p.set(QStringLiteral("DESIGNATION"), QStringLiteral("DIRECTOR")).ok());
    ASSERT_TRUE(p.set(QStringLiteral("EMAIL_ADDR"), QStringLiteral("tan@example.com")).ok());
  }
};

TEST_P(Params, NewYearCopiesTheEmployerAndSetsDefaults) {
  // The year before supplies the employer's particulars. The authorised person is set as well, to
  // show that he is left behind.
  put(db, "IR8APARA",
      {{QStringLiteral("YEAR"), QStringLiteral("2013")},
       {QStringLiteral("COMPANY_TYPE"), QStringLiteral("5")},
       {QStringLiteral("PAYER_ID"), QStringLiteral("U")},
       {QStringLiteral("AUTHORISED_PERSON"), QStringLiteral("OLD")}});
  put(db, "ALLOWNCE",
      {{QStringLiteral("ALLOW_CODE"), QStringLiteral("TRAN")},
       {QStringLiteral("YEAR"), QStringLiteral("2014")},
       {QStringLiteral("IS_TAX"), QStringLiteral("6")},
       {QStringLiteral("IS_VOL"), QStringLiteral("F")}});
  // Differs from the row above in its code alone, yet opening gives TRAN the value T and TRANS the
  // value O.
  put(db, "ALLOWNCE",
      {{QStringLiteral("ALLOW_CODE"), QStringLiteral("TRANS")},
       {QStringLiteral("YEAR"), QStringLiteral("2014")},
       {QStringLiteral("IS_TAX"), QStringLiteral("6")},
       {QStringLiteral("IS_VOL"), QStringLiteral("F")}});
  const IrasParameters p = open();
  EXPECT_EQ(stored("COMPANY_TYPE"), QStringLiteral("5"));
  EXPECT_EQ(stored("PAYER_ID"), QStringLiteral("U"));
  EXPECT_EQ(stored("AUTHORISED_PERSON"), QString());  // the declaration is not copied
  EXPECT_EQ(stored("DIRECTOR_APPROVAL"), QStringLiteral("2014-12-31"));
  // The earlier bonus date falls at the end of the year before, the later one at the end of the
  // year itself.
  EXPECT_EQ(stored("1997_BONUS_DECLARED"), QStringLiteral("2013-12-31"));
  EXPECT_EQ(stored("1998_BONUS_DECLARED"), QStringLiteral("2014-12-31"));
  EXPECT_EQ(stored("COMM_PAYMENT"), QStringLiteral("M"));
  EXPECT_EQ(stored("CONVERTPERIOD"), QStringLiteral("201412"));
  EXPECT_EQ(stored("NSP1"), QStringLiteral("NSP"));
  // Opening 2014 also sees to the row of year 9998, where INCLUDE2 is kept.
  EXPECT_EQ(stored("INCLUDE2", "9998"), QStringLiteral("T"));
  EXPECT_EQ(ye::test::count(db, QStringLiteral("SELECT COUNT(*) FROM ALLOWNCE WHERE "
                                               "ALLOW_CODE = 'TRAN' AND IS_VOL = 'T'")),
            1);
  EXPECT_EQ(ye::test::count(db, QStringLiteral("SELECT COUNT(*) FROM ALLOWNCE WHERE "
                                               "ALLOW_CODE = 'TRANS' AND IS_VOL = 'O'")),
            1);
  // The defaults are part of the opened state, so a user who touches nothing has no changes to
  // save.
  EXPECT_FALSE(p.changedSinceOpen());
}

TEST_P(Params, EditingRules) {
  IrasParameters p = open();
  ASSERT_TRUE(p.set(QStringLiteral("PAID_1997_1998"), QStringLiteral("T")).ok());
  ASSERT_TRUE(p.set(QStringLiteral("INCLUDE1"), QStringLiteral("T")).ok());
  // Sets the start of the following bonus span to the next month: 201405 gives 201406.
  ASSERT_TRUE(p.set(QStringLiteral("BONUS_PERIOD"), QStringLiteral("201405")).ok());
  EXPECT_EQ(p.text("BONUS_FROM"), QStringLiteral("201406"));
  // The month after December would be 201501, outside the year, so BONUS_FROM keeps its former
  // 201406.
  ASSERT_TRUE(p.set(QStringLiteral("BONUS_PERIOD"), QStringLiteral("201412")).ok());
  EXPECT_EQ(p.text("BONUS_FROM"), QStringLiteral("201406"));
  // Switching the payment off takes the dependent INCLUDE1 with it.
  ASSERT_TRUE(p.set(QStringLiteral("PAID_1997_1998"), QStringLiteral("F")).ok());
  EXPECT_EQ(p.text("INCLUDE1"), QStringLiteral("F"));
  ASSERT_TRUE(p.set(QStringLiteral("INCLUDE2"), QStringLiteral("T")).ok());
  // Here the dependency runs the other way: INCLUDE2 is cleared when the payment is switched on.
  ASSERT_TRUE(p.set(QStringLiteral("BONUS_PAID_1999"), QStringLiteral("T")).ok());
  EXPECT_EQ(p.text("INCLUDE2"), QStringLiteral("F"));

  struct Bad {
    const char* field;
    const char* value;
  };
  // One value for each kind of refusal: codes not on offer, a period after the year, a day that
  // does not exist, a flag that is neither T nor F, an unknown field and a text that is too long.
  for (Bad b : {Bad{"COMPANY_TYPE", "2"}, Bad{"PAYER_ID", "X"}, Bad{"BONUS_TO", "201501"},
                Bad{"DIRECTOR_APPROVAL", "31/02/2014"}, Bad{"INCLUDE1", "Y"}, Bad{"NO_SUCH", "1"},
                Bad{"EMAIL_ADDR", "a-very-long-address-of-more-than-fifty-characters@example.com"}})
    EXPECT_FALSE(p.set(QString::fromLatin1(b.field), QString::fromLatin1(b.value)).ok()) << b.field;
}

// Closes the same object again and again, mending one fault each time, so each round reaches the
// next check. Values are written straight into p.row because set() would refuse some of them.
TEST_P(Params, ClosingChecksKeepInvalidRowsUnsaved) {
  IrasParameters p = open();
  fillDeclaration(p);
  ScriptedPrompter prompter;
  // Codes the lists do not offer may still come from older rows.
  p.row[QStringLiteral("COMPANY_TYPE")] = QStringLiteral("2");
  QString focus;
  auto r = closeParameters(db, p, prompter, &focus);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(*r, CloseResult::Stay);
  EXPECT_EQ(focus, QStringLiteral("COMPANY_TYPE"));
  EXPECT_EQ(prompter.said, QStringList{QStringLiteral("error:Invalid Type of Organisation!")});
  // The name was entered before closing but is still not in the table: a failed check saves
  // nothing.
  EXPECT_EQ(stored("AUTHORISED_PERSON"), QString());

  p.row[QStringLiteral("COMPANY_TYPE")] = QStringLiteral("6");
  p.row[QStringLiteral("PAYER_ID")] = QStringLiteral("Z");
  // The prompter keeps adding to its list, so it is emptied before each round to compare that
  // round alone.
  prompter.said.clear();
  EXPECT_EQ(*closeParameters(db, p, prompter), CloseResult::Stay);
  EXPECT_EQ(prompter.said, QStringList{QStringLiteral("error:Invalid Payer ID!")});

  p.row[QStringLiteral("PAYER_ID")] = QStringLiteral("G");  // accepted although not offered
  p.row[QStringLiteral("IS_CONVERTED")] = QStringLiteral("T");
  // A cut off period is demanded only while IS_CONVERTED is T; the last round sets it to F and
  // leaves the period blank.
  p.row[QStringLiteral("CONVERTPERIOD")] = QString();
  prompter.said.clear();
  EXPECT_EQ(*closeParameters(db, p, prompter), CloseResult::Stay);
  EXPECT_EQ(
      prompter.said,
      QStringList{QStringLiteral("error:Please enter cut off period for converted database !")});

  p.row[QStringLiteral("IS_CONVERTED")] = QStringLiteral("F");
  // A date outside the year is merely told to the user and does not keep the window open.
  p.row[QStringLiteral("DIRECTOR_APPROVAL")] = QDate(2013, 6, 1);
  p.row[QStringLiteral("INCOME_TAX")] = QStringLiteral("T");
  prompter.said.clear();
  // Taken in the order of the questions, so the first answer belongs to the income tax and the
  // second to saving.
  prompter.answers = {false, true};  // not borne by the employer; save
  EXPECT_EQ(*closeParameters(db, p, prompter), CloseResult::Closed);
  EXPECT_EQ(
      prompter.said,
      (QStringList{QStringLiteral("inform:DIRECTOR APPROVAL date must within basis year !"),
                   QStringLiteral("ask:Are you sure the employees Income Tax Borne By employer ?"),
                   QStringLiteral("ask:Save Record ? ")}));
  EXPECT_EQ(stored("PAYER_ID"), QStringLiteral("G"));
  // The answer no turned the T set above into F before the row was written.
  EXPECT_EQ(stored("INCOME_TAX"), QStringLiteral("F"));
  EXPECT_EQ(stored("CONVERTPERIOD"), QString());  // cleared when not converted
  EXPECT_EQ(stored("AUTHORISED_PERSON"), QStringLiteral("TAN"));
}

// The designation and the e-mail address are missing. The user's answer then decides: yes returns
// him to the page, no ends the program.
TEST_P(Params, IncompleteDeclarationStaysOrEndsWithoutSaving) {
  IrasParameters p = open();
  ASSERT_TRUE(p.set(QStringLiteral("PAYER_ID"), QStringLiteral("8")).ok());
  ASSERT_TRUE(p.set(QStringLiteral("AUTHORISED_PERSON"), QStringLiteral("TAN")).ok());
  ScriptedPrompter prompter;
  prompter.answers = {true};
  QString focus;
  EXPECT_EQ(*closeParameters(db, p, prompter, &focus), CloseResult::Stay);
  // The focus goes to AUTHORISED_PERSON although that field is filled in and others are blank.
  EXPECT_EQ(focus, QStringLiteral("AUTHORISED_PERSON"));
  prompter.answers = {false};
  EXPECT_EQ(*closeParameters(db, p, prompter), CloseResult::EndProgram);
  // Neither way out has stored the name entered above.
  EXPECT_EQ(stored("AUTHORISED_PERSON"), QString());
}

// Creates one copy of each case per engine, named by engineName; GetParam() hands the engine to
// the scratch company.
INSTANTIATE_TEST_SUITE_P(Engines, Params, testing::ValuesIn(ye::test::engines()),
                         ye::test::engineName);

}  // namespace
