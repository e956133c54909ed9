// The storage layer on both engines: value conversion, quoting of special names, parameters,
// transactions, migrations and CSV import/export.

#include "data/csv.h"
#include "data/migrations.h"
#include "data/session_lock.h"
#include "data/table_io.h"
#include "support/test_db.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>

#include <gtest/gtest.h>

using namespace ye;
using namespace ye::data;
using ye::test::ScratchCompany;

namespace {

// Fixture for the tests that run once per engine. googletest builds a new fixture object for each
// test and engine, so each one starts with its own scratch company and no test depends on rows
// that another left behind.
class Storage : public testing::TestWithParam<Engine> {
 protected:
  // Must stay declared before db: members are initialised in declaration order, and db is a
  // reference to the database that this object hands out.
  ScratchCompany company{GetParam()};
  Database& db = company.db();

  // Gives a table's whole CSV export as text, which lets a test compare stored contents before and
  // after a step in one line. The first star unwraps the Result of requireTable, the second
  // follows the table pointer inside it. A failed export is recorded by EXPECT, which does not
  // stop the test, and the text written so far is still returned.
  QString exportOf(const char* table) {
    QBuffer buf;
    buf.open(QIODevice::WriteOnly);
    Status s = exportCsv(db, **requireTable(QString::fromLatin1(table)), buf);
    EXPECT_TRUE(s.ok()) << s.message().toStdString();
    return QString::fromUtf8(buf.data());
  }

  // Hands back the Result unchecked, since some tests need the import to fail. The name in.csv is
  // not opened; it is the source name that error messages start with, and the refusal tests look
  // for it.
  Result<qint64> import(const char* table, const QString& csv) {
    return importCsv(db, **requireTable(QString::fromLatin1(table)), csv.toUtf8(),
                     QStringLiteral("in.csv"));
  }
};

// Covers the conversion insertRow applies to text: the sixteen letters of the first code are cut
// to the twelve the column holds, and trailing blanks are dropped. A CSV import treats the same
// excess differently and refuses it; see ImportRefusesWhatItWouldHaveToChangeAndStoresNothing.
TEST_P(Storage, TextIsCutToWidthAndLosesTrailingBlanks) {
  // MEMO.EMPCODE is text(12); blank text is stored as the empty text, never NULL.
  ASSERT_TRUE(insertRow(db, QStringLiteral("MEMO"),
                        {{QStringLiteral("EMPCODE"), QStringLiteral("ABCDEFGHIJKLMNOP")},
                         {QStringLiteral("MEMO"), QStringLiteral("first")}})
                  .ok());
  ASSERT_TRUE(insertRow(db, QStringLiteral("MEMO"),
                        {{QStringLiteral("EMPCODE"), QStringLiteral("E1   ")},
                         {QStringLiteral("MEMO"), QStringLiteral("second")}})
                  .ok());
  ASSERT_TRUE(insertRow(db, QStringLiteral("MEMO"),
                        {{QStringLiteral("EMPCODE"), QStringLiteral("   ")},
                         {QStringLiteral("MEMO"), QStringLiteral("third")}})
                  .ok());
  // The memo texts first, second and third sort in the order they were inserted, so the row
  // numbers below match the three inserts.
  auto rows = db.select(QStringLiteral("SELECT EMPCODE, MEMO FROM MEMO ORDER BY MEMO"));
  ASSERT_TRUE(rows.ok()) << rows.message().toStdString();
  ASSERT_EQ(rows->size(), 3u);
  EXPECT_EQ((*rows)[0].text(u"EMPCODE"), QStringLiteral("ABCDEFGHIJKL"));
  EXPECT_EQ((*rows)[1].text(u"EMPCODE"), QStringLiteral("E1"));
  EXPECT_EQ((*rows)[2].text(u"EMPCODE"), QString());
  // Needed beside the comparison above, because a null QString and an empty one compare equal.
  // Only isNull tells a stored empty text from a database NULL.
  EXPECT_FALSE((*rows)[2].isNull(u"EMPCODE"));
  // COALESCE and TRIM make this condition match NULL, empty and blank codes alike. Of the three
  // rows only the third qualifies, as E1 is not blank once trimmed.
  auto blank = db.selectOne(
      QStringLiteral("SELECT COUNT(*) AS N FROM MEMO WHERE COALESCE(TRIM(EMPCODE), '') = ''"));
  ASSERT_TRUE(blank.ok());
  EXPECT_EQ((*blank)->integer(u"N"), 1);
}

TEST_P(Storage, SpecialColumnNamesAndRepeatedParameters) {
  // These names hold a slash or a percent sign, and one begins with a digit, so they are not valid
  // as bare identifiers in SQL and have to be quoted wherever statement text is built.
  const QString avRent = Dialect::quote("AV/RENT_EMPLOYER");
  const QString base2 = Dialect::quote("2%BASE_SALARY");
  ASSERT_TRUE(insertRow(db, QStringLiteral("IRDX8A"),
                        {{QStringLiteral("EMPCODE"), QStringLiteral("E1")},
                         {QStringLiteral("YEAR"), QStringLiteral("2014")},
                         {QStringLiteral("REC_ID"), QStringLiteral("O")},
                         {QStringLiteral("REC_COUNT_ID"), 1},
                         {QStringLiteral("AV/RENT_EMPLOYER"), 1234.5},
                         {QStringLiteral("2%BASE_SALARY"), 99.99},
                         {QStringLiteral("OCCP_FROM"), QDate(2014, 2, 28)},
                         {QStringLiteral("OVERWRITE"), true}})
                  .ok());
  // The parameter Y stands twice in the text but is given once, so one value has to serve both
  // places. The two-argument form of arg fills both markers in a single pass, so the percent sign
  // inside an inserted name is never read as a marker itself.
  auto row = db.selectOne(
      QStringLiteral("SELECT %1, %2, OCCP_FROM, OVERWRITE FROM IRDX8A "
                     "WHERE YEAR = :Y AND (:Y = '2014') AND %1 > :MIN AND OVERWRITE = :T")
          .arg(avRent, base2),
      {{QStringLiteral("Y"), QStringLiteral("2014")},
       {QStringLiteral("MIN"), 1000.0},
       {QStringLiteral("T"), true}});
  ASSERT_TRUE(row.ok()) << row.message().toStdString();
  // Checked apart from ok: a selection that runs but finds no row is a success holding an empty
  // optional, and reading through it would be undefined.
  ASSERT_TRUE(row->has_value());
  // Money counts in ten-thousandths: 1234.5 times 10000 is 12345000 units. The integer comparison
  // leaves no room for a rounding difference.
  EXPECT_EQ((*row)->money(u"AV/RENT_EMPLOYER").units(), 12345000);
  EXPECT_DOUBLE_EQ((*row)->real(u"2%BASE_SALARY"), 99.99);
  EXPECT_EQ((*row)->date(u"OCCP_FROM"), QDate(2014, 2, 28));
  EXPECT_TRUE((*row)->logical(u"OVERWRITE"));
}

TEST_P(Storage, ErrorsCarryEngineTextAndStatement) {
  auto bad = db.select(QStringLiteral("SELECT NO_SUCH_COLUMN FROM MEMO WHERE EMPCODE = :E"),
                       {{QStringLiteral("E"), QStringLiteral("X")}});
  ASSERT_FALSE(bad.ok());
  // Compared without regard to case because PostgreSQL folds unquoted names to lower case in its
  // messages. The statement text in the next check is compared exactly, as it is expected to be
  // the caller's own wording.
  EXPECT_TRUE(bad.message().contains(QStringLiteral("no_such_column"), Qt::CaseInsensitive));
  EXPECT_TRUE(bad.message().contains(QStringLiteral("Statement: SELECT NO_SUCH_COLUMN")));

  // A placeholder with no value supplied must fail, with the placeholder named in the message,
  // instead of running with NULL and quietly finding nothing.
  auto missing = db.select(QStringLiteral("SELECT * FROM MEMO WHERE EMPCODE = :E"));
  ASSERT_FALSE(missing.ok());
  EXPECT_TRUE(missing.message().contains(QStringLiteral(":E")));
}

// Both texts contain characters that would end a literal if they were pasted into the statement.
// They must come back unchanged, and the key with the apostrophe must find its row, which shows
// that values travel as parameters on the way in and in the search.
TEST_P(Storage, QuotedValuesStayValues) {
  ASSERT_TRUE(insertRow(db, QStringLiteral("MEMO"),
                        {{QStringLiteral("EMPCODE"), QStringLiteral("O'BRIEN")},
                         {QStringLiteral("MEMO"), QStringLiteral("') OR 1=1 --")}})
                  .ok());
  auto rows = db.select(QStringLiteral("SELECT MEMO FROM MEMO WHERE EMPCODE = :E"),
                        {{QStringLiteral("E"), QStringLiteral("O'BRIEN")}});
  ASSERT_TRUE(rows.ok());
  ASSERT_EQ(rows->size(), 1u);
  EXPECT_EQ(rows->front().text(u"MEMO"), QStringLiteral("') OR 1=1 --"));
}

TEST_P(Storage, AColumnTheStatementDoesNotSelectIsAFaultNotAnEmptyValue) {
  ASSERT_TRUE(insertRow(db, QStringLiteral("MEMO"),
                        {{QStringLiteral("EMPCODE"), QStringLiteral("E1")},
                         {QStringLiteral("MEMO"), QStringLiteral("noted")}})
                  .ok());
  auto rows = db.select(QStringLiteral("SELECT MEMO FROM MEMO"));
  ASSERT_TRUE(rows.ok());
  ASSERT_EQ(rows->size(), 1u);
  // A reference into rows, so the result set has to stay alive while the row is being read.
  const Row& row = rows->front();
  EXPECT_EQ(row.text(u"memo"), QStringLiteral("noted"));  // names in any case
  EXPECT_FALSE(row.has(u"EMPCODE"));
  // Reading a column that was not selected throws instead of returning an empty text, so a
  // misspelt or forgotten column cannot pass for a blank value. The cast to void only marks the
  // result as deliberately unused.
  EXPECT_THROW((void)row.text(u"EMPCODE"), MissingColumn);
  EXPECT_THROW((void)row.money(u"MEMOO"), MissingColumn);
  EXPECT_THROW((void)row.date(u"EMPCODE"), MissingColumn);
}

// Sends one statement text repeatedly while the values, the rows and finally the columns of the
// table change. Each run must reflect its own values and the current table, with nothing carried
// over from an earlier run of the same text.
TEST_P(Storage, ASelectionSentAgainReadsItsOwnValuesEachTime) {
  for (const char* emp : {"E1", "E2", "E3"})
    ASSERT_TRUE(insertRow(db, QStringLiteral("MEMO"),
                          {{QStringLiteral("EMPCODE"), QString::fromLatin1(emp)},
                           {QStringLiteral("MEMO"), QStringLiteral("m")}})
                    .ok());
  // The star matters for the later steps: its column list comes from the table's definition, so it
  // reveals whether a repeated statement notices an added column.
  const QString from = QStringLiteral("SELECT * FROM MEMO WHERE EMPCODE >= :FROM ORDER BY EMPCODE");
  // The same text again with other values.
  QStringList seen;
  for (const char* at : {"E1", "E2", "E3", "E4"}) {
    auto rows = db.select(from, {{QStringLiteral("FROM"), QString::fromLatin1(at)}});
    ASSERT_TRUE(rows.ok()) << rows.message().toStdString();
    // Joins the starting code and the row count into one text: from E1 three rows qualify, giving
    // E13, and from E4 none do, giving E40.
    seen << QString::fromLatin1(at) + QString::number(rows->size());
  }
  EXPECT_EQ(seen, (QStringList{QStringLiteral("E13"), QStringLiteral("E22"), QStringLiteral("E31"),
                               QStringLiteral("E40")}));
  // Stopped at its first row, it leaves the connection free for the next statement.
  auto first = db.selectOne(from, {{QStringLiteral("FROM"), QStringLiteral("E2")}});
  ASSERT_TRUE(first.ok() && *first) << first.message().toStdString();
  EXPECT_EQ((*first)->text(u"EMPCODE"), QStringLiteral("E2"));
  // E2 and E3 both matched the selection above, so selectOne returned with a row still unread. The
  // delete must go through all the same, and the repeated selection must then find only E2.
  ASSERT_TRUE(db.exec(QStringLiteral("DELETE FROM MEMO WHERE EMPCODE = :E"),
                      {{QStringLiteral("E"), QStringLiteral("E3")}})
                  .ok());
  auto rest = db.select(from, {{QStringLiteral("FROM"), QStringLiteral("E2")}});
  ASSERT_TRUE(rest.ok()) << rest.message().toStdString();
  EXPECT_EQ(rest->size(), 1u);
  // A column added since gives back the table as it is now.
  ASSERT_TRUE(db.execDdl(QStringLiteral("ALTER TABLE MEMO ADD COLUMN EXTRA integer")).ok());
  // A PostgreSQL statement that stays prepared across a change of its result columns fails with an
  // error when run again. Both the success of this call and the presence of EXTRA are therefore
  // checked.
  auto widened = db.selectOne(from, {{QStringLiteral("FROM"), QStringLiteral("E1")}});
  ASSERT_TRUE(widened.ok() && *widened) << widened.message().toStdString();
  EXPECT_TRUE((*widened)->has(u"EXTRA"));
  // So does one that another connection added.
  auto other = db.openAnother();
  // This time db does not issue the change itself, so it cannot rely on having seen its own
  // execDdl call. It has to notice the new column when it next sends the statement.
  ASSERT_TRUE(other.ok()) << other.message().toStdString();
  ASSERT_TRUE((*other)->execDdl(QStringLiteral("ALTER TABLE MEMO ADD COLUMN EXTRA2 integer")).ok());
  auto again = db.selectOne(from, {{QStringLiteral("FROM"), QStringLiteral("E1")}});
  ASSERT_TRUE(again.ok() && *again) << again.message().toStdString();
  EXPECT_TRUE((*again)->has(u"EXTRA2"));
}

TEST_P(Storage, RolledBackTransactionLeavesNothing) {
  {
    // Declared in an inner block so that its destructor runs before the checks below. That
    // destructor is what undoes the insert, since commit is not called.
    Transaction tx(db);
    ASSERT_TRUE(tx.begin().ok());
    ASSERT_TRUE(
        insertRow(db, QStringLiteral("MEMO"), {{QStringLiteral("EMPCODE"), QStringLiteral("E1")}})
            .ok());
    // Scope ends without commit.
  }
  auto n = db.selectOne(QStringLiteral("SELECT COUNT(*) AS N FROM MEMO"));
  ASSERT_TRUE(n.ok());
  EXPECT_EQ((*n)->integer(u"N"), 0);
  // Besides the missing row, the connection itself must be out of the transaction, or later
  // statements would join one that nobody commits.
  EXPECT_FALSE(db.inTransaction());
}

TEST_P(Storage, MigrationIsRecordedAndRepeatable) {
  auto v = schemaVersion(db);
  ASSERT_TRUE(v.ok());
  EXPECT_EQ(*v, latestSchemaVersion());
  // The scratch company is already at the latest version, as the check above establishes, so this
  // run has nothing to upgrade and must still succeed.
  EXPECT_TRUE(migrate(db, Scope::Company).ok());

  // A database from a newer program is refused, not altered.
  ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO schema_version (version, applied) "
                                     "VALUES (:V, 'later')"),
                      {{QStringLiteral("V"), latestSchemaVersion() + 1}})
                  .ok());
  // The row added above puts the recorded version one past the latest this program knows. The
  // refusal has to say so in words, because the message is the only thing that tells it from an
  // ordinary failure.
  Status s = migrate(db, Scope::Company);
  ASSERT_FALSE(s.ok());
  EXPECT_TRUE(s.message().contains(QStringLiteral("newer")));
}

// A database of the first version gains the indexes of the second when it is opened.
TEST_P(Storage, AnIndexOfALaterVersionIsAddedToAnOlderDatabase) {
  // Each engine lists its indexes in its own catalogue. The PostgreSQL query is limited to the
  // current schema, since an index of the same name may exist in another schema of the same
  // server.
  const QString exists =
      db.engine() == Engine::Postgres
          ? QStringLiteral(
                "SELECT COUNT(*) AS N FROM pg_indexes WHERE schemaname = "
                "current_schema() AND indexname = 'ytdempl_ix2'")
          : QStringLiteral(
                "SELECT COUNT(*) AS N FROM sqlite_master WHERE type = 'index' AND "
                "name = 'ytdempl_ix2'");
  auto count = [&] {
    auto n = db.selectOne(exists);
    EXPECT_TRUE(n.ok()) << n.message().toStdString();
    // Returns -1 when the query fails or gives no row, a value that matches neither the 0 nor the
    // 1 expected below, so a broken lookup cannot look like an absent index.
    return n.ok() && *n ? (*n)->integer(u"N") : -1;
  };
  ASSERT_EQ(count(), 1);
  ASSERT_TRUE(db.execDdl(QStringLiteral("DROP INDEX \"ytdempl_ix2\"")).ok());
  // Turns the database back into one of version 1. Dropping the index alone would not do: the
  // version table would still claim the latest version, and that record is what tells migrate
  // which changes are already in place.
  ASSERT_TRUE(db.exec(QStringLiteral("DELETE FROM schema_version WHERE version > 1")).ok());
  ASSERT_EQ(count(), 0);

  Status s = migrate(db, Scope::Company);
  ASSERT_TRUE(s.ok()) << s.message().toStdString();
  EXPECT_EQ(count(), 1);
  // The index is back and the version record has caught up with it, so a later opening finds the
  // two in agreement.
  EXPECT_EQ(*schemaVersion(db), latestSchemaVersion());
}

TEST_P(Storage, AutoIncrementContinuesAfterImportedIds) {
  // This row brings its own number, 7. A PostgreSQL sequence does not advance when a row supplies
  // its id, so numbering after an import has to be moved on or a later insert could meet a number
  // already taken.
  ASSERT_TRUE(import("APPD8B", QStringLiteral("INC_NO,EMP_NO,YEAR\n7,E1,2014\n")).ok());
  ASSERT_TRUE(insertRow(db, QStringLiteral("APPD8B"),
                        {{QStringLiteral("EMP_NO"), QStringLiteral("E2")},
                         {QStringLiteral("YEAR"), QStringLiteral("2014")}})
                  .ok());
  auto row = db.selectOne(QStringLiteral("SELECT INC_NO FROM APPD8B WHERE EMP_NO = 'E2'"));
  ASSERT_TRUE(row.ok() && row->has_value());
  // Only greater than 7 is required, not exactly 8, because generated numbers may leave gaps.
  EXPECT_GT((*row)->integer(u"INC_NO"), 7);
}

TEST_P(Storage, CsvRoundTripKeepsValues) {
  // The two rows mix the accepted forms: dates as day/month/year and as ISO, a quoted comma,
  // doubled quotes, empty numbers, and text with blanks at both ends. They are listed with E2
  // first so that the export has to sort them.
  const QString csv = QStringLiteral(
      "EMPCODE,YEAR,REC_ID,REC_COUNT_ID,AV/RENT_EMPLOYER,2%BASE_SALARY,OCCP_FROM,ADDR1,"
      "OVERWRITE,REMARK\n"
      "E2,2014,O,1,24000.5,0.0001,31/12/2014,\"1 Main St, #02-01\",T,\"say \"\"hi\"\"\"\n"
      "E1,2014,O,,-12.34,,2014-01-01,  padded   ,F,\n");
  auto n = import("IRDX8A", csv);
  ASSERT_TRUE(n.ok()) << n.message().toStdString();
  EXPECT_EQ(*n, 2);
  const QString out = exportOf("IRDX8A");
  const QStringList lines = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  // One header line and two rows. None of the texts contains a line break, so splitting at
  // newlines gives whole records.
  ASSERT_EQ(lines.size(), 3);
  // Key order: E1 before E2. Every column of the table is exported, in declared order.
  EXPECT_TRUE(lines[0].startsWith(QStringLiteral("EMPCODE,YEAR,REC_ID,REC_COUNT_ID")));
  // The empty REC_COUNT_ID comes back as an empty field, not as 0, so a missing number stays
  // distinct from a zero.
  EXPECT_TRUE(lines[1].startsWith(QStringLiteral("E1,2014,O,,")));
  EXPECT_TRUE(lines[2].startsWith(QStringLiteral("E2,2014,O,1,")));
  EXPECT_TRUE(lines[2].contains(QStringLiteral("24000.5")));
  EXPECT_TRUE(lines[2].contains(QStringLiteral("0.0001")));
  EXPECT_TRUE(lines[2].contains(QStringLiteral("2014-12-31")));
  EXPECT_TRUE(lines[2].contains(QStringLiteral("\"1 Main St, #02-01\"")));
  EXPECT_TRUE(lines[2].contains(QStringLiteral("\"say \"\"hi\"\"\"")));
  // The two leading blanks are kept, and the export puts quotes around the text because of them.
  EXPECT_TRUE(lines[1].contains(QStringLiteral(",\"  padded\",")));  // trailing blanks gone
  EXPECT_TRUE(lines[1].contains(QStringLiteral("-12.34")));

  // Importing the export into an empty copy gives the same export.
  ScratchCompany other(GetParam());
  auto again = importCsv(other.db(), **requireTable(QStringLiteral("IRDX8A")), out.toUtf8(),
                         QStringLiteral("out.csv"));
  ASSERT_TRUE(again.ok()) << again.message().toStdString();
  QBuffer buf;
  buf.open(QIODevice::WriteOnly);
  ASSERT_TRUE(exportCsv(other.db(), **requireTable(QStringLiteral("IRDX8A")), buf).ok());
  // Comparing the complete text proves more than the samples above: whatever the first import
  // normalised, such as date forms and trailing blanks, must already be in its final form, so that
  // a second pass changes nothing.
  EXPECT_EQ(QString::fromUtf8(buf.data()), out);
}

TEST_P(Storage, BadCsvIsRefusedWholeWithLineAndColumn) {
  // This row has two uses: its key is what the last case below collides with, and its survival
  // shows that a refused import leaves earlier data alone.
  ASSERT_TRUE(import("MEMO", QStringLiteral("EMPCODE,MEMO\nKEEP,me\n")).ok());
  const QString before = exportOf("MEMO");
  struct Case {
    const char* table;
    const char* csv;
    const char* expected;
  };
  const Case cases[] = {
      {"MEMO", "EMPCODE,NOPE\nE1,x\n", "line 1: column NOPE"},
      {"IR8S", "EMPCODE,PERIOD,CPFOWWAGE\nE1,201401,10\nE2,201402,1O0.00\n",
       "line 3: column CPFOWWAGE"},
      {"IRREFUND", "EMPCODE,YEAR1,ADD_FROM_DATE\nE1,2014,01/02/2014\nE1,2014,31/02/2014\n",
       "line 3: column ADD_FROM_DATE"},
      {"MEMO", "EMPCODE,MEMO\nE1,ok\nE2\n", "line 3: the line has 1 values"},
      {"MEMO", "EMPCODE,MEMO\nE1,ok\nKEEP,duplicate key\n", "line 3"},
  };
  for (const Case& c : cases) {
    auto r = import(c.table, QString::fromLatin1(c.csv));
    ASSERT_FALSE(r.ok()) << c.csv;
    EXPECT_TRUE(r.message().contains(QString::fromLatin1(c.expected))) << r.message().toStdString();
    EXPECT_TRUE(r.message().startsWith(QStringLiteral("in.csv"))) << r.message().toStdString();
  }
  EXPECT_EQ(exportOf("MEMO"), before);
  // One newline means the header alone, so the good first row of the refused IR8S file was not
  // kept either.
  EXPECT_EQ(exportOf("IR8S").count(QLatin1Char('\n')), 1);
  EXPECT_EQ(exportOf("IRREFUND").count(QLatin1Char('\n')), 1);
}

// An import never trims a value to make it fit: it reports the place and stores nothing. The cases
// cover bad encoding, overlong text, blank keys, control characters and amounts out of range.
TEST_P(Storage, ImportRefusesWhatItWouldHaveToChangeAndStoresNothing) {
  const QString before = exportOf("MEMO");
  struct Case {
    const char* table;
    QByteArray csv;
    const char* expected;
    TextEncoding encoding = TextEncoding::Utf8;
  };
  // A 1 followed by 400 zeros exceeds what a double can hold, about 1.8 times ten to the 308th. It
  // must be reported as too large an amount and not slip through as infinity.
  const QByteArray huge = "1" + QByteArray(400, '0');
  // The csv field is a QByteArray because one case contains a zero byte, where a plain C string
  // would end; its length of 20 is 13 for the header line and 7 for the row. Literals such as
  // E\xff are split before the 2 because a hex escape takes in every hex digit that follows it.
  const Case cases[] = {
      {"MEMO",
       "EMPCODE,MEMO\nE1,ok\nE\xff"
       "2,bad\n",
       "line 3: the text is not UTF-8"},
      {"MEMO", "EMPCODE,MEMO\nE123456789012,x\n",
       "line 2: column EMPCODE: the text has 13 characters; the column holds 12"},
      {"MEMO", "EMPCODE,MEMO\n  ,x\n", "line 2: column EMPCODE: a key column cannot be blank"},
      {"MEMO", QByteArray("EMPCODE,MEMO\nE1,a\0b\n", 20), "line 2: a control character (code 0)"},
      {"MEMO", "EMPCODE,MEMO\nE1,\"a\x01\"\n", "line 2: a control character (code 1)"},
      {"IR8S", "EMPCODE,PERIOD,CPFOWWAGE\nE1,201401," + huge + "\n",
       "line 2: column CPFOWWAGE: the amount is beyond"},
      {"IR8S", "EMPCODE,PERIOD,CPFOWWAGE\nE1,201401,-1000000000000\n",
       "line 2: column CPFOWWAGE: the amount is beyond"},
      {"MEMO", "EMPCODE,MEMO\nE1,caf\x81\n", "line 2: byte 0x81 is not a character of windows-1252",
       TextEncoding::Windows1252},
  };
  for (const Case& c : cases) {
    auto r = importCsv(db, **requireTable(QString::fromLatin1(c.table)), c.csv,
                       QStringLiteral("in.csv"), c.encoding);
    ASSERT_FALSE(r.ok()) << c.csv.toStdString();
    EXPECT_TRUE(
        r.message().startsWith(QStringLiteral("in.csv: ") + QString::fromLatin1(c.expected)))
        << r.message().toStdString();
  }
  EXPECT_EQ(exportOf("MEMO"), before);
  EXPECT_EQ(exportOf("IR8S").count(QLatin1Char('\n')), 1);

  // A file in the Windows code page reads as the characters it means.
  auto r = importCsv(db, **requireTable(QStringLiteral("MEMO")),
                     QByteArray("EMPCODE,MEMO\nE9,CAF\xc9 \x80"
                                "5\n"),
                     QStringLiteral("in.csv"), TextEncoding::Windows1252);
  ASSERT_TRUE(r.ok()) << r.message().toStdString();
  // In windows-1252 the byte C9 is a capital E with an acute accent and 80 is the euro sign. The
  // export is UTF-8, so finding both characters there shows that they were converted on the way in
  // and not stored as raw bytes.
  EXPECT_TRUE(exportOf("MEMO").contains(QStringLiteral("E9,CAF\u00c9 \u20ac5")));
}

TEST_P(Storage, BatchedUpdatesKeepKeysBoundAndValuesExact) {
  ASSERT_TRUE(import("YTDEMPL", QStringLiteral("EMPCODE,PERIOD,CYCLE,NSPRATE,NSPDAILY\n"
                                               "O'NEIL,201401,E,1,1\nA,201401,E,1,1\n"
                                               "A,201402,E,1,1\nB,201401,E,1,1\n"
                                               "C,201401,E,1,1\n"))
                  .ok());
  // The first list names the columns that find a row, the second those that are set, and the last
  // argument is the number of rows per statement. The four rows added below therefore make two
  // full statements.
  BatchedUpdate batch(
      db, QStringLiteral("YTDEMPL"),
      {QStringLiteral("EMPCODE"), QStringLiteral("PERIOD"), QStringLiteral("CYCLE")},
      {QStringLiteral("NSPRATE"), QStringLiteral("NSPDAILY")}, 2);
  // Taken after the import, so that only the statements of the batch are counted.
  const qint64 before = db.statementCount();
  ASSERT_TRUE(batch
                  .add({QStringLiteral("O'NEIL"), QStringLiteral("201401"), QStringLiteral("E")},
                       {0.1, -1234.56})
                  .ok());
  ASSERT_TRUE(
      batch.add({QStringLiteral("A"), QStringLiteral("201402"), QStringLiteral("E")}, {1e-4, 0})
          .ok());
  ASSERT_TRUE(batch
                  .add({QStringLiteral("B"), QStringLiteral("201401"), QStringLiteral("E")},
                       {99999999.99, -0.0})
                  .ok());
  // Values whose shortest exact text runs to seventeen digits.
  ASSERT_TRUE(batch
                  .add({QStringLiteral("C"), QStringLiteral("201401"), QStringLiteral("E")},
                       {0.1 + 0.2, 1.0 / 3})
                  .ok());
  ASSERT_TRUE(batch.flush().ok());
  EXPECT_EQ(db.statementCount() - before, 2);  // two rows, then two
  auto rows = db.select(QStringLiteral(
      "SELECT EMPCODE, PERIOD, NSPRATE, NSPDAILY FROM YTDEMPL ORDER BY EMPCODE, PERIOD"));
  ASSERT_TRUE(rows.ok()) << rows.message().toStdString();
  ASSERT_EQ(rows->size(), 5u);
  // Listed in the order of the query. The first row shares its code with an updated one but has
  // another period, so its unchanged 1 and 1 show that all the key columns take part in the match.
  // The -0.0 sent for B is listed as 0, since the two compare equal.
  const std::vector<std::tuple<QString, double, double>> expected = {
      {QStringLiteral("A"), 1, 1},  // 201401 is not in the batch
      {QStringLiteral("A"), 1e-4, 0},
      {QStringLiteral("B"), 99999999.99, 0},
      {QStringLiteral("C"), 0.1 + 0.2, 1.0 / 3},
      {QStringLiteral("O'NEIL"), 0.1, -1234.56}};
  for (size_t i = 0; i < expected.size(); ++i) {
    const Row& r = rows->at(i);
    EXPECT_EQ(r.text(u"EMPCODE"), std::get<0>(expected[i]));
    // Exact equality on purpose, not a comparison with tolerance: 0.1 + 0.2 needs all seventeen
    // digits, 0.30000000000000004, to read back as the same double, and any shortening on the way
    // to the engine would show here.
    EXPECT_EQ(r.real(u"NSPRATE"), std::get<1>(expected[i])) << i;
    EXPECT_EQ(r.real(u"NSPDAILY"), std::get<2>(expected[i])) << i;
  }
}

TEST_P(Storage, BatchedInsertsConvertEachValueAndSendFullBatches) {
  auto batch =
      BatchedInsert::into(db, QStringLiteral("IRDX8A"),
                          {QStringLiteral("EMPCODE"), QStringLiteral("YEAR"),
                           QStringLiteral("REC_COUNT_ID"), QStringLiteral("AV/RENT_EMPLOYER"),
                           QStringLiteral("OCCP_FROM"), QStringLiteral("OVERWRITE")},
                          2);
  ASSERT_TRUE(batch.ok()) << batch.message().toStdString();
  const qint64 before = db.statementCount();
  using V = std::vector<QVariant>;
  // The code is cut to its first twelve characters, E1 OF A VERY, the same conversion a single
  // insertRow makes.
  ASSERT_TRUE(batch
                  ->add(V{QStringLiteral("E1 OF A VERY LONG CODE"), QStringLiteral("2014"), 1,
                          1234.56, QDate(2014, 2, 28), true})
                  .ok());
  // The date is given as text here and as a QDate in the row before. Both have to arrive as dates,
  // because each value is converted for its column and not by the type the caller happened to
  // pass.
  ASSERT_TRUE(batch
                  ->add(V{QStringLiteral("O'NEIL  "), QStringLiteral("2014"), 2, 0.1,
                          QStringLiteral("31/12/2014"), false})
                  .ok());
  // A value its column cannot hold is refused at once and leaves the rows gathered as they were.
  auto bad = batch->add(
      V{QStringLiteral("E3"), QStringLiteral("2014"), 3, 1.0, QStringLiteral("31/02/2014"), false});
  ASSERT_FALSE(bad.ok());
  EXPECT_TRUE(bad.message().contains(QStringLiteral("OCCP_FROM"))) << bad.message().toStdString();
  ASSERT_TRUE(batch
                  ->add(V{QStringLiteral("   "), QStringLiteral("2014"), 4, QVariant(), QVariant(),
                          QVariant()})
                  .ok());
  // The second accepted row filled the batch and sent it. The refused row was not counted, and the
  // fourth call is still waiting as the only row of the next batch.
  EXPECT_EQ(db.statementCount() - before, 1);  // the first two rows
  ASSERT_TRUE(batch->flush().ok());
  ASSERT_TRUE(batch->flush().ok());  // nothing left to send
  EXPECT_EQ(db.statementCount() - before, 2);
  // Counts accepted rows over the life of the batch: four were offered and one was refused.
  EXPECT_EQ(batch->count(), 3);
  auto rows = db.select(QStringLiteral("SELECT EMPCODE, REC_COUNT_ID, %1, OCCP_FROM, OVERWRITE "
                                       "FROM IRDX8A ORDER BY REC_COUNT_ID")
                            .arg(Dialect::quote("AV/RENT_EMPLOYER")));
  ASSERT_TRUE(rows.ok()) << rows.message().toStdString();
  ASSERT_EQ(rows->size(), 3u);
  EXPECT_EQ((*rows)[0].text(u"EMPCODE"), QStringLiteral("E1 OF A VERY"));
  EXPECT_EQ((*rows)[0].real(u"AV/RENT_EMPLOYER"), 1234.56);
  EXPECT_EQ((*rows)[0].date(u"OCCP_FROM"), QDate(2014, 2, 28));
  EXPECT_TRUE((*rows)[0].logical(u"OVERWRITE"));
  EXPECT_EQ((*rows)[1].text(u"EMPCODE"), QStringLiteral("O'NEIL"));
  EXPECT_EQ((*rows)[1].date(u"OCCP_FROM"), QDate(2014, 12, 31));
  EXPECT_FALSE((*rows)[1].logical(u"OVERWRITE"));
  // A blank text is stored as an empty text, while the invalid QVariant given for the amount and
  // the date is stored as NULL. The two must not be confused.
  EXPECT_FALSE((*rows)[2].isNull(u"EMPCODE"));
  EXPECT_TRUE((*rows)[2].isNull(u"AV/RENT_EMPLOYER"));
  EXPECT_TRUE((*rows)[2].isNull(u"OCCP_FROM"));

  // An unknown column is refused when the batch is created, before any row has been gathered.
  EXPECT_FALSE(BatchedInsert::into(db, QStringLiteral("IRDX8A"), {QStringLiteral("NOPE")}).ok());

  // Texts that mean something to the statement or to an array go in as they are.
  auto memo = BatchedInsert::into(db, QStringLiteral("MEMO"),
                                  {QStringLiteral("EMPCODE"), QStringLiteral("MEMO")});
  ASSERT_TRUE(memo.ok()) << memo.message().toStdString();
  // Quotes, braces, commas, backslashes and the bare word NULL have a meaning inside a PostgreSQL
  // array literal. The null QString must arrive as an empty text, and the line break must survive
  // as it is.
  const QStringList texts = {QStringLiteral("a \"quoted\", {braced} back\\slash'"),
                             QStringLiteral("NULL"), QString(), QStringLiteral("line\nbreak")};
  for (int i = 0; i < texts.size(); ++i)
    ASSERT_TRUE(memo->add({QStringLiteral("K%1").arg(i), texts[i]}).ok());
  ASSERT_TRUE(memo->flush().ok());
  auto stored = db.select(QStringLiteral("SELECT EMPCODE, MEMO FROM MEMO ORDER BY EMPCODE"));
  ASSERT_TRUE(stored.ok()) << stored.message().toStdString();
  ASSERT_EQ(stored->size(), 4u);
  for (int i = 0; i < texts.size(); ++i) {
    // The keys K0 to K3 sort in the order of the list, so the same index finds the text that was
    // sent.
    EXPECT_EQ(stored->at(static_cast<size_t>(i)).text(u"MEMO"), texts[i]);
    EXPECT_FALSE(stored->at(static_cast<size_t>(i)).isNull(u"MEMO"));
  }
}

// Rows replaced under the same key: the deletes reach the table before the inserts, whichever
// batch fills first.
TEST_P(Storage, BatchedDeletesGoByKeyAndBeforeTheInsertsThatFollowThem) {
  ASSERT_TRUE(import("EMPBONUS", QStringLiteral("EMPCODE,PERIOD,CYCLE,BONUS\n"
                                                "O'NEIL,201401,E,1\nA,201401,E,2\n"
                                                "A,201402,E,3\nB,201401,B,4\n"))
                  .ok());
  // Room for ten keys, so the few added below never fill it and would stay waiting if nothing else
  // sent them.
  BatchedDelete deletes(
      db, QStringLiteral("EMPBONUS"),
      {QStringLiteral("EMPCODE"), QStringLiteral("PERIOD"), QStringLiteral("CYCLE")}, 10);
  auto inserts = BatchedInsert::into(db, QStringLiteral("EMPBONUS"),
                                     {QStringLiteral("EMPCODE"), QStringLiteral("PERIOD"),
                                      QStringLiteral("CYCLE"), QStringLiteral("BONUS")},
                                     1);
  ASSERT_TRUE(inserts.ok()) << inserts.message().toStdString();
  // Ties the two batches together: whenever the inserts are sent, the waiting deletes go first.
  // Without it the one-row insert batch would reach the table while the old O'NEIL row still held
  // the key, and the insert would fail as a duplicate.
  inserts->sendAfter(deletes);
  Transaction tx(db);
  ASSERT_TRUE(tx.begin().ok());
  for (const QStringList& key :
       {QStringList{QStringLiteral("O'NEIL"), QStringLiteral("201401"), QStringLiteral("E")},
        QStringList{QStringLiteral("B"), QStringLiteral("201401"), QStringLiteral("B")}})
    ASSERT_TRUE(deletes.add(key).ok());
  // The same key again, at once: the deletes must go first.
  auto again =
      inserts->add({QStringLiteral("O'NEIL"), QStringLiteral("201401"), QStringLiteral("E"), 10.5});
  ASSERT_TRUE(again.ok()) << again.message().toStdString();
  // A key that matches no row is accepted without error. It differs from a stored row only in
  // CYCLE, so that row's survival in the export shows that the delete compares the whole key.
  ASSERT_TRUE(deletes.add({QStringLiteral("A"), QStringLiteral("201401"), QStringLiteral("X")})
                  .ok());  // no such row
  // The key just added came after the insert had pushed the earlier ones out, so it needs a flush
  // of its own before the commit.
  ASSERT_TRUE(deletes.flush().ok());
  ASSERT_TRUE(tx.commit().ok());
  EXPECT_EQ(exportOf("EMPBONUS"),
            QStringLiteral("EMPCODE,PERIOD,CYCLE,BONUS,EMPLOYEECPF,EMPLOYERCPF,AWCPFEMPEE,"
                           "AWCPFEMPER,BONUSP,ACT_AWCPFEMPEE,ACT_AWCPFEMPER\n"
                           "A,201401,E,2,,,,,,,\nA,201402,E,3,,,,,,,\n"
                           "O'NEIL,201401,E,10.5,,,,,,,\n"));
}

// A batch longer than SQLite binds in one statement is cut where its limit falls; the server
// takes it whole, as one array a column.
TEST_P(Storage, LongBatchesStayWithinTheBoundValuesLimit) {
  // Three key columns and the thirteen below make sixteen values a row, the divisor used in the
  // row counts that follow.
  QStringList columns{QStringLiteral("EMPCODE"), QStringLiteral("PERIOD"), QStringLiteral("CYCLE")};
  for (const char* c :
       {"CPFOWWAGE", "CPFAWWAGE", "EMPLOYEECPF", "EMPLOYERCPF", "OWCPFEMPEE", "OWCPFEMPER",
        "AWCPFEMPEE", "AWCPFEMPER", "NSPDAILY", "NSPRATE", "BONUSP", "BONUSPEE", "BONUSPER"})
    columns << QString::fromLatin1(c);
  auto batch = BatchedInsert::into(db, QStringLiteral("YTDEMPL"), columns, 100000);
  ASSERT_TRUE(batch.ok()) << batch.message().toStdString();
  const bool server = GetParam() == Engine::Postgres;
  // The size asked for is only an upper bound. On SQLite each value takes a bound parameter, so
  // the batch lowers it to the whole rows that fit; on PostgreSQL the parameters grow with the
  // columns and not the rows, so the request stands.
  EXPECT_EQ(batch->rowsPerStatement(), server ? 100000 : kMaxBoundValues / 16);
  // Ten rows more than one SQLite statement can take, which forces a second, short insert there.
  const int rows = kMaxBoundValues / 16 + 10;
  const qint64 before = db.statementCount();
  Transaction tx(db);
  ASSERT_TRUE(tx.begin().ok());
  for (int i = 0; i < rows; ++i) {
    std::vector<QVariant> values{QStringLiteral("E%1").arg(i), QStringLiteral("201401"),
                                 QStringLiteral("E")};
    // Column c of row i holds i + c. BONUSPER is the last column, index 15, so its value in row i
    // is i + 15.
    for (int c = 3; c < 16; ++c) values.push_back(i + c);
    Status s = batch->add(values);
    // The message is shortened because errors carry the statement text, which is very long for a
    // batch of this size.
    ASSERT_TRUE(s.ok()) << s.message().left(300).toStdString();
  }
  ASSERT_TRUE(batch->flush().ok());
  ASSERT_TRUE(tx.commit().ok());
  EXPECT_EQ(db.statementCount() - before, server ? 3 : 4);  // begin, the inserts, commit
  auto sum = db.selectOne(QStringLiteral("SELECT COUNT(*) AS N, SUM(BONUSPER) AS S FROM YTDEMPL"));
  ASSERT_TRUE(sum.ok()) << sum.message().toStdString();
  EXPECT_EQ((*sum)->integer(u"N"), rows);
  // The sum of i + 15 over all rows: the indexes add up to rows * (rows - 1) / 2 and the constant
  // to 15 * rows. A row lost or sent twice where the batch was cut would change it.
  EXPECT_EQ((*sum)->real(u"S"), rows * (rows - 1) / 2.0 + rows * 15.0);
}

// A worker opens its own connection to the database the interface works on: it sees the same
// rows, and a lock it holds keeps others out.
TEST_P(Storage, AnotherConnectionOpenedOnAWorkerIsTheSameDatabase) {
  ASSERT_TRUE(
      insertRow(db, QStringLiteral("MEMO"), {{QStringLiteral("EMPCODE"), QStringLiteral("E1")}})
          .ok());
  QTemporaryDir base;
  const Site site = Site::forBase(base.path());
  QString failure;
  qint64 seen = -1;
  // Both threads take turns through this value. It is atomic because each side polls it while the
  // other writes, and it makes what the worker stored before setting 1 visible to the thread that
  // reads 1.
  std::atomic<int> stage{0};  // 1: the worker holds the lock; 2: it may go on
  std::unique_ptr<QThread> worker(QThread::create([&] {
    auto other = db.openAnother();
    // When the connection could not be opened, its error is passed on as the result of the lock,
    // so the one check below deals with both failures.
    auto lock = other
                    ? acquireRunLock(**other, site, QStringLiteral("ACME"), QStringLiteral("a run"))
                    : Result<std::unique_ptr<SessionLock>>(other.error());
    if (!lock) {
      failure = lock.message();
      // Set on failure as well, or the main thread would wait for stage 1 without end.
      stage = 1;
      return;
    }
    auto n = (*other)->selectOne(QStringLiteral("SELECT COUNT(*) AS N FROM MEMO"));
    if (n && *n) seen = (**n).integer(u"N");
    stage = 1;
    while (stage != 2) QThread::msleep(2);
    Status s = insertRow(**other, QStringLiteral("MEMO"),
                         {{QStringLiteral("EMPCODE"), QStringLiteral("E2")}});
    if (!s) failure = s.message();
  }));
  worker->start();
  while (stage == 0) QThread::msleep(2);
  // Kept in a variable and checked later. An ASSERT here would leave the test at once, with the
  // worker still waiting for stage 2 and a running QThread about to be destroyed.
  const bool refused =
      !acquireRunLock(db, site, QStringLiteral("ACME"), QStringLiteral("a run")).ok();
  stage = 2;
  // The worker uses the locals of this test by reference, so it has to finish before they go away.
  // Only after this are failure and seen read.
  worker->wait();
  ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
  EXPECT_EQ(seen, 1);
  EXPECT_TRUE(refused);
  // Holds the row from each connection, so the worker wrote to the same database and not to a
  // copy.
  EXPECT_EQ(exportOf("MEMO"), QStringLiteral("EMPCODE,MEMO\nE1,\nE2,\n"));
  // The worker's connection is gone, and its lock with it.
  EXPECT_TRUE(acquireRunLock(db, site, QStringLiteral("ACME"), QStringLiteral("a run")).ok());
}

TEST_P(Storage, SecondConnectionSeesCommittedRowsOnly) {
  auto other = company.connectAgain();
  Transaction tx(db);
  ASSERT_TRUE(tx.begin().ok());
  ASSERT_TRUE(
      insertRow(db, QStringLiteral("MEMO"), {{QStringLiteral("EMPCODE"), QStringLiteral("E1")}})
          .ok());
  // Read while the insert is still uncommitted: the second connection must get an answer, without
  // an error, and must not count the new row.
  auto during = other->selectOne(QStringLiteral("SELECT COUNT(*) AS N FROM MEMO"));
  ASSERT_TRUE(during.ok()) << during.message().toStdString();
  EXPECT_EQ((*during)->integer(u"N"), 0);
  ASSERT_TRUE(tx.commit().ok());
  auto after = other->selectOne(QStringLiteral("SELECT COUNT(*) AS N FROM MEMO"));
  ASSERT_TRUE(after.ok());
  EXPECT_EQ((*after)->integer(u"N"), 1);
}

// A company file is shared by several clerks' programs: readers do not block the writer (WAL),
// and a writer that finds the file busy waits for the other instead of failing.
TEST(SqliteFile, AWriterWaitsForAnotherInsteadOfFailing) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("co.sqlite"));
  auto first = Database::openSqlite(file, true);
  ASSERT_TRUE(first.ok()) << first.message().toStdString();
  ASSERT_TRUE(migrate(**first, Scope::Company).ok());
  auto mode = (*first)->selectOne(QStringLiteral("PRAGMA journal_mode"));
  ASSERT_TRUE(mode.ok() && mode->has_value());
  EXPECT_EQ((*mode)->value(0).toString().toLower(), QStringLiteral("wal"));

  ASSERT_TRUE((*first)->begin().ok());
  // The insert takes SQLite's write lock, which the open transaction holds until the commit below.
  // That is the state in which the second writer has to wait.
  ASSERT_TRUE(insertRow(**first, QStringLiteral("MEMO"),
                        {{QStringLiteral("EMPCODE"), QStringLiteral("E1")}})
                  .ok());
  std::atomic<bool> started{false};
  Status second;
  std::unique_ptr<QThread> writer(QThread::create([&] {
    auto other = Database::openSqlite(file, false);
    if (!other) {
      second = other.error();
      return;
    }
    // Set just before the insert and not after it, since the insert cannot finish until the first
    // connection commits.
    started = true;
    second = insertRow(**other, QStringLiteral("MEMO"),
                       {{QStringLiteral("EMPCODE"), QStringLiteral("E2")}});
  }));
  writer->start();
  while (!started) QThread::msleep(5);
  QThread::msleep(300);  // the other writer is waiting on the lock meanwhile
  ASSERT_TRUE((*first)->commit().ok());
  // Bounded at a minute, so a writer that never gets the lock fails the test instead of hanging
  // it. The status in second is read only once the thread has ended.
  ASSERT_TRUE(writer->wait(60000));
  EXPECT_TRUE(second.ok()) << second.message().toStdString();
  auto n = (*first)->selectOne(QStringLiteral("SELECT COUNT(*) AS N FROM MEMO"));
  ASSERT_TRUE(n.ok() && n->has_value());
  EXPECT_EQ((*n)->integer(u"N"), 2);
}

// Runs each TEST_P of Storage once for every engine the support code lists, with engineName
// supplying the suffix that tells the runs apart in the output. The SqliteFile test is a plain
// TEST and is not repeated.
INSTANTIATE_TEST_SUITE_P(Engines, Storage, testing::ValuesIn(ye::test::engines()),
                         ye::test::engineName);

}  // namespace
