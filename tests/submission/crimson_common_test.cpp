// What the segment-line files share: the identity rule with its checks, the comma-joined
// address wrap and the employer lines of a header.

#include "submission/crimson_common.h"
#include "base/output_file.h"
#include "writer_test_support.h"

using namespace ye;
using namespace ye::submission;
using namespace ye::test;

namespace {

// Values go in by position, so the arguments must keep the order of the column list. All four are
// strings, and a swap would compile and quietly test another identity.
data::Row employeeRow(const char* nric, const char* fin, const char* permit, const char* passport) {
  auto shape = std::make_shared<const data::RowShape>(
      QStringList{q("NEW_IC"), q("INCOME_TAX_AC_NO"), q("EMP_PASS_AC_NO"), q("PASSPORT_NO")});
  return data::Row(shape, {q(nric), q(fin), q(permit), q(passport)});
}

class CrimsonIdentityRule : public testing::TestWithParam<data::Engine> {
 protected:
  // Stands before the log because members are built in order of declaration and the log is opened
  // on this company's database.
  ScratchCompany company{GetParam()};
  ErrorLog log{company.db(), QStringLiteral("MASTER")};
};

TEST_P(CrimsonIdentityRule, ChoosesNormalisesAndChecks) {
  struct Case {
    const char* name;
    data::Row row;
    const char* type;
    const char* number;
    bool passportOnly;
    QStringList messages;
  };
  const QString e = QStringLiteral("E1");
  // The choice runs from NRIC to FIN, work permit and passport. In the case of slashes and dots,
  // the first ten characters of "F12/345.67N" are "F12/345.67"; without the slash and the dot they
  // make "F1234567", eight long, so the payee check reports the number while the FIN check stays
  // silent.
  const Case cases[] = {
      {"an NRIC", employeeRow("S1234567D", "F1234567N", "", ""), "1", "S1234567D", false, {}},
      {"an NRIC with blanks before it",
       employeeRow("  T0123456A", "", "", ""),
       "1",
       "T0123456A",
       false,
       {}},
      {"an NRIC not beginning S or T falls to the FIN",
       employeeRow("X1234567", "G7654321K", "", ""),
       "2",
       "G7654321K",
       false,
       {}},
      {"a number not nine long",
       employeeRow("S123", "", "", ""),
       "1",
       "S123",
       false,
       {crimson_messages::invalidPayeeId(e, q("S123"))}},
      {"a FIN of another letter",
       employeeRow("", "A1234567B", "", ""),
       "2",
       "A1234567B",
       false,
       {itf_messages::invalidFin(e)}},
      {"slashes and dots of the first ten go",
       employeeRow("", "F12/345.67N", "", ""),
       "2",
       "F1234567",
       false,
       {crimson_messages::invalidPayeeId(e, q("F1234567"))}},
      {"8/0 stays as it is",
       employeeRow("", "8/0123456789", "", ""),
       "2",
       "8/0123456789",
       false,
       {itf_messages::invalidFin(e)}},
      // Nine characters: the permit's own check fails, the payee check passes.
      {"a nine-character work permit",
       employeeRow("", "", "W1234567A", ""),
       "4",
       "W1234567A",
       false,
       {itf_messages::invalidWorkPermit(e)}},
      // Digit, blank, eight digits: the blank is not measured by the payee check.
      {"a work permit of the usual form",
       employeeRow("", "", "0 01887136", ""),
       "4",
       "0 01887136",
       false,
       {}},
      {"a work permit too short",
       employeeRow("", "", "0 1234567", ""),
       "4",
       "0 1234567",
       false,
       {crimson_messages::invalidPayeeId(e, q("0 1234567"))}},
      {"a passport as stored", employeeRow("", "", "", "E12/34"), "6", "E12/34", true, {}},
      {"nothing at all",
       employeeRow("", "", "", ""),
       "",
       "",
       true,
       {crimson_messages::noIdentity(e), crimson_messages::noPassport(e)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One log serves the whole table and keeps growing, so a case compares just the messages added
    // after this point.
    const qsizetype before = log.messages().size();
    const CrimsonIdentity id = crimsonIdentity(c.row, e, log, true);
    EXPECT_EQ(id.type, q(c.type));
    EXPECT_EQ(id.number, q(c.number));
    // A row without an identity counts as passport-only too: the choice has run down to its last
    // step, which is why both messages are expected there.
    EXPECT_EQ(id.passportOnly, c.passportOnly);
    EXPECT_EQ(log.messages().mid(before), c.messages);
    // Without checks the choice is the same and nothing is logged.
    const qsizetype after = log.messages().size();
    EXPECT_EQ(crimsonIdentity(c.row, e, log, false).type, q(c.type));
    EXPECT_EQ(log.messages().size(), after);
  }
}

// The last argument decides whether the leading blank counts. Without trimming, the first
// character is a blank and not S or T, so the NRIC is passed over, FIN and permit are empty, and
// the passport gives type 6.
TEST_P(CrimsonIdentityRule, AnUntrimmedNricLooksAtItsFirstCharacterAsStored) {
  const data::Row row = employeeRow(" S1234567D", "", "", "K123");
  EXPECT_EQ(crimsonIdentity(row, q("E1"), log, false, true).type, q("1"));
  EXPECT_EQ(crimsonIdentity(row, q("E1"), log, false, false).type, q("6"));
}

TEST(CrimsonAddressWrap, JoinsByCommasAndWrapsAt29) {
  struct Case {
    const char* name;
    const char* a1;
    const char* a2;
    const char* a3;
    QStringList lines;
  };
  // Two commas join the three parts, so "Plaza" ends in ",,". "123 Upper Bukit Timah Road" has 26
  // characters and 27 with its comma; "Singapore" would make 36, so the break falls after the
  // comma. The long word has no place to break and is cut at 29, which leaves "3456789" for the
  // next line.
  const Case cases[] = {
      {"all blank", " ", "", "  ", {}},
      {"an empty third line keeps its comma",
       "1 Raffles Place",
       "#10-01",
       "",
       {q("1 Raffles Place,#10-01,")}},
      {"lines trimmed before the join",
       "  Blk 5 ",
       " Jurong West ",
       " St 91 ",
       {q("Blk 5,Jurong West,St 91")}},
      {"a break at a blank",
       "10 Anson Road International Plaza",
       "",
       "",
       {q("10 Anson Road International"), q("Plaza,,")}},
      {"a break after the comma of a line",
       "123 Upper Bukit Timah Road",
       "Singapore",
       "",
       {q("123 Upper Bukit Timah Road,"), q("Singapore,")}},
      {"a break after a comma within",
       "Blk 123 Ang Mo Kio Avenue",
       "#12-345",
       "Singapore",
       {q("Blk 123 Ang Mo Kio Avenue,"), q("#12-345,Singapore")}},
      {"a word longer than the line",
       "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789",
       "",
       "",
       {q("ABCDEFGHIJKLMNOPQRSTUVWXYZ012"), q("3456789,,")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QStringList lines = wrapCommaAddress(q(c.a1), q(c.a2), q(c.a3));
    EXPECT_EQ(lines, c.lines);
    // Holds the width apart from the table, so an expected line typed too long would fail as well.
    for (const QString& line : lines) EXPECT_LE(line.size(), 29);
  }
}

// Adds nothing to WriterTest but a suite name of its own, which the instantiation at the end
// needs.
class CrimsonEmployerLines : public WriterTest {};

TEST_P(CrimsonEmployerLines, NumberCutTo12WithoutAMessageThenTheTelephone) {
  // The stored number has 15 characters, and the first twelve, "T12345678901", are what the line
  // keeps.
  sql(q("UPDATE PAYPARA1 SET CO_REG = :R"), {{q("R"), q("T12345678901.XY")}});
  auto source = headerSource(db, context);
  ASSERT_TRUE(source.ok());
  auto ctx = writerContext();
  OutputFile file(path("h.txt"));
  ASSERT_TRUE(file.open().ok());
  ASSERT_TRUE(writeEmployerLines(file, ctx, *source, true).ok());
  // The lines are read back by path, so the file has to be committed first.
  ASSERT_TRUE(file.commit().ok());
  const QStringList lines = fileLines(path("h.txt"));
  ASSERT_EQ(lines.size(), 2);
  // The pieces make 20 + 239 + 60 + 10 + 50 + 30 = 409 characters. The blanks belong to the
  // layout, so a shift of one column fails the comparison.
  const QString expected = q("NAD  SE T12345678901") + QString(239, u' ') +
                           q("EXAMPLE TRADING PTE LTD").leftJustified(60) + QString(10, u' ') +
                           q("HR@EXAMPLE.COM").leftJustified(50) + QString(30, u' ');
  EXPECT_EQ(lines[0], expected);
  // The telephone number has nine characters and is filled with eleven blanks to twenty.
  EXPECT_EQ(lines[1], q("COM  6123 4567") + QString(11, u' '));
  EXPECT_TRUE(logged().isEmpty()) << logged().join(u'|').toStdString();
}

TEST_P(CrimsonEmployerLines, AYearWithoutItsCompanyRowIsLoggedWhenChecked) {
  // The header source still opens without the company row; its absence shows up when the lines are
  // written.
  sql(q("DELETE FROM PAYPARA1"));
  auto source = headerSource(db, context);
  ASSERT_TRUE(source.ok());
  auto ctx = writerContext();
  for (bool check : {false, true}) {
    // Lives inside the loop, so the first pass has let go of the path before the second opens it.
    // Neither pass commits, since the log is what counts here.
    OutputFile file(path("h.txt"));
    ASSERT_TRUE(file.open().ok());
    ASSERT_TRUE(writeEmployerLines(file, ctx, *source, check).ok());
  }
  // Two passes leave a single message, so one of them was silent.
  EXPECT_EQ(logged(), QStringList{crimson_messages::kCompanyNotFound});
}

// A parameterised suite runs through its own instantiation, once per engine. The address wrap
// needs no database and has none.
INSTANTIATE_TEST_SUITE_P(Engines, CrimsonIdentityRule, testing::ValuesIn(engines()), engineName);
INSTANTIATE_TEST_SUITE_P(Engines, CrimsonEmployerLines, testing::ValuesIn(engines()), engineName);

}  // namespace
