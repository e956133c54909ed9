// Reading rows: on SQLite the engine's own statements give the same rows as Qt's driver (the
// values, their kinds, the errors), and columns bound once by name read the right values on
// both engines.

#include "support/test_db.h"

#include <QDate>
#include <QDateTime>

#include <gtest/gtest.h>

using namespace ye;
using namespace ye::data;
using ye::test::ScratchDatabase;

namespace {

// A row's columns are found by name whatever their number: the first of two of one name, any
// case, none for a name the row lacks.
TEST(RowShape, ColumnsAreFoundByName) {
  QStringList names;
  for (int i = 0; i < 200; ++i) names << QStringLiteral("C%1").arg(i);
  // The two spellings sit at 200 and 201 and a nameless column at 202, so the lookups below can
  // tell the first match from the exact one: EMP_NO must give 200 although 201 is spelled just
  // like it.
  names << QStringLiteral("emp_no") << QStringLiteral("EMP_NO") << QString();
  const RowShape shape(names);
  for (int i = 0; i < 200; ++i) EXPECT_EQ(shape.indexOf(QStringLiteral("C%1").arg(i)), i);
  EXPECT_EQ(shape.indexOf(u"EMP_NO"), 200);
  EXPECT_EQ(shape.indexOf(u"Emp_No"), 200);
  EXPECT_EQ(shape.indexOf(u"c7"), 7);
  // An empty name is looked up like any other and finds the null string at 202; it does not count
  // as missing.
  EXPECT_EQ(shape.indexOf(u""), 202);
  // The numbered names end at C199, so position 200 exists but no column is called C200.
  EXPECT_EQ(shape.indexOf(u"C200"), -1);
  EXPECT_EQ(RowShape({}).indexOf(u"EMP_NO"), -1);
  // A lookup by indexOf reports a missing name as -1, while require throws.
  EXPECT_THROW(shape.require(u"NONE"), MissingColumn);
}

// What a row holds, kind by kind, for comparing the two ways of reading it.
QStringList described(const Rows& rows) {
  QStringList out;
  for (const Row& row : rows) {
    QStringList cells;
    for (int i = 0; i < row.size(); ++i) {
      const QVariant v = row.value(i);
      // The type name and the null mark are part of the text, so values that print alike still
      // differ: integer 3 from real 3.0, or NULL from an empty string. Blobs go in as hex, since
      // bytes such as 00ff would not survive as text.
      cells << QStringLiteral("%1=%2:%3:%4")
                   .arg(row.names().at(i), QString::fromLatin1(v.metaType().name()))
                   .arg(v.isNull() ? QStringLiteral("null") : QStringLiteral("set"))
                   .arg(v.typeId() == QMetaType::QByteArray
                            ? QString::fromLatin1(v.toByteArray().toHex())
                            : v.toString());
    }
    out << cells.join(QLatin1Char(' '));
  }
  return out;
}

// Each test gets a scratch database of its own, so tables named T do not clash. The reference is
// taken from the scratch member and must stay declared after it.
class SqliteReads : public testing::Test {
 protected:
  ScratchDatabase scratch{Engine::Sqlite};
  Database& db = scratch.db();

  // The same selection read directly and through the driver.
  void expectSameBothWays(const QString& sql, const Params& params = {}) {
    // Without this the driver would be compared with itself and every test would pass for nothing.
    ASSERT_TRUE(db.directReads());
    auto direct = db.select(sql, params);
    db.setDirectReads(false);
    auto driver = db.select(sql, params);
    // Switched back before the first assertion that can leave the function, so that the next call
    // finds direct reading on again.
    db.setDirectReads(true);
    // Both must succeed or both fail before either result is opened; when both fail, the messages
    // are all there is to compare.
    ASSERT_EQ(direct.ok(), driver.ok()) << sql.toStdString();
    if (!direct.ok()) {
      EXPECT_EQ(direct.message(), driver.message());
      return;
    }
    EXPECT_EQ(described(*direct), described(*driver)) << sql.toStdString();
  }
};

TEST_F(SqliteReads, StoredValuesOfEveryKindReadAsTheDriverReadsThem) {
  ASSERT_TRUE(db.execDdl(QStringLiteral("CREATE TABLE T (N INTEGER, R REAL, C CHAR(4), V TEXT, "
                                        "B BLOB, M NUMERIC, D DATE)"))
                  .ok());
  // Besides a row of NULLs and an ordinary one, these hold the edges: the largest 64-bit integer,
  // empty text and blobs, a blob with a zero byte, a letter outside ASCII. SQLite turns 3.0 and
  // '12' in the NUMERIC column into integers, so the stored kind is not the written one.
  for (const char* values : {"NULL, NULL, NULL, NULL, NULL, NULL, NULL",
                             "1, 2.5, 'ab  ', 'élan 名', x'00ff', 3.0, '2014-01-02'",
                             "9223372036854775807, 1e300, '', '', x'', 7.25, ''",
                             "-4, -0.0001, 'x', ' lead', x'41', "
                             "'12', '2015-12-31 10:00:00'"}) {
    ASSERT_TRUE(
        db.exec(QStringLiteral("INSERT INTO T VALUES (%1)").arg(QString::fromUtf8(values))).ok());
  }
  expectSameBothWays(QStringLiteral("SELECT * FROM T"));
  // Computed columns have no declared type to go by. N beside COUNT(*) without a GROUP BY is
  // allowed in SQLite, which takes it from one of the rows.
  expectSameBothWays(
      QStringLiteral("SELECT N + 0.5 AS HALF, NULL AS NOTHING, COUNT(*) AS n FROM T"));

  // The readings of a row agree too: trailing blanks cut, NULL empty or zero.
  auto rows = db.select(QStringLiteral("SELECT * FROM T ORDER BY N"));
  ASSERT_TRUE(rows.ok());
  ASSERT_EQ(rows->size(), 4u);
  // SQLite sorts NULL first, so the order of N is NULL, -4, 1 and the largest integer.
  const Row& set = (*rows)[2];  // N = 1
  EXPECT_EQ(set.text(u"C"), QStringLiteral("ab"));
  EXPECT_TRUE(set.textIs(set.shape()->indexOf(u"C"), u"ab"));
  // Only the stored side loses its trailing blanks. The text compared with is taken as it is, so
  // even the exact stored spelling does not match.
  EXPECT_FALSE(set.textIs(set.shape()->indexOf(u"C"), u"ab  "));
  EXPECT_EQ(set.money(u"R"), Money::fromDouble(2.5));
  EXPECT_EQ(set.integer(u"M"), 3);
  EXPECT_EQ(set.date(u"D"), QDate(2014, 1, 2));
  const Row& null = (*rows)[0];
  // A null QString equals an empty one, so this accepts either.
  EXPECT_EQ(null.text(u"V"), QString());
  EXPECT_EQ(null.money(u"R"), Money());
  EXPECT_FALSE(null.date(u"D").isValid());
}

TEST_F(SqliteReads, ParametersOfEveryKindBindAsTheDriverBindsThem) {
  // The list has untyped and typed nulls (string, date, int), empty values that are not null, and
  // 1 << 40, which a 32-bit binding would cut to 0.
  const std::vector<QVariant> values = {
      QVariant(),
      QVariant(QString()),
      QVariant(QStringLiteral("")),
      QVariant(QStringLiteral("O'Brien ")),
      QVariant(true),
      QVariant(int(-3)),
      QVariant(uint(5)),
      QVariant(qlonglong(1) << 40),
      QVariant(2.5),
      QVariant(QDate(2014, 1, 2)),
      QVariant(QDate()),
      QVariant(QDateTime(QDate(2014, 3, 4), QTime(10, 0))),
      QVariant(QByteArray()),
      QVariant(QByteArray("ab")),
      QVariant(QMetaType::fromType<int>()),
      // Kinds left to the driver: the selection takes its path.
      QVariant(qulonglong(6)),
      QVariant(1.5f),
      QVariant(QTime(9, 30)),
  };
  for (const QVariant& v : values) {
    // An invalid QVariant has no type name, and a null pointer must not reach the trace.
    SCOPED_TRACE(v.metaType().name() ? v.metaType().name() : "invalid");
    // typeof and quote show the value as SQLite received it, before any reading converts it: the
    // text O'Brien with its blank is quoted as 'O''Brien '. One value serves all three places, the
    // lower-case :v included.
    expectSameBothWays(QStringLiteral("SELECT typeof(:V) AS KIND, quote(:V) AS QUOTED, :v AS V"),
                       {{QStringLiteral("V"), v}});
  }
}

TEST_F(SqliteReads, ErrorsAreTheDriversErrors) {
  ASSERT_TRUE(db.execDdl(QStringLiteral("CREATE TABLE T (A TEXT)")).ok());
  expectSameBothWays(QStringLiteral("SELECT NO_SUCH FROM T"));
  expectSameBothWays(QStringLiteral("SELECT * FROM NO_SUCH_TABLE WHERE A = :A"),
                     {{QStringLiteral("A"), 1}});
  expectSameBothWays(QStringLiteral("SELECT * FROM T WHERE A = :A AND A = :B"),
                     {{QStringLiteral("A"), 1}});
  // The comparison above would also pass if both ways gave the same useless message, so the
  // wording is checked here on its own.
  auto missing = db.select(QStringLiteral("SELECT * FROM T WHERE A = :A AND A = :B"),
                           {{QStringLiteral("A"), 1}});
  ASSERT_FALSE(missing.ok());
  EXPECT_TRUE(missing.message().startsWith(QStringLiteral("No value for the parameter :B")));
}

// A kept statement is read again from its start, also from inside its own loop and after a
// change of the table it reads.
TEST_F(SqliteReads, AKeptStatementReadsAnewEachTime) {
  ASSERT_TRUE(db.execDdl(QStringLiteral("CREATE TABLE T (A INTEGER)")).ok());
  ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO T VALUES (1), (2), (3)")).ok());
  const QString sql = QStringLiteral("SELECT * FROM T WHERE A >= :FROM ORDER BY A");
  // Rows 2 and 3 match but only 2 is fetched, which leaves the statement short of its end when the
  // same text is run again below.
  auto first = db.selectOne(sql, {{QStringLiteral("FROM"), 2}});  // stops after a row
  ASSERT_TRUE(first.ok() && *first);
  EXPECT_EQ((*first)->integer(u"A"), 2);

  QStringList pairs;
  // The inner loop runs the same SQL while the outer one is still on its row, so neither may move
  // or rebind the other. Outer 1 reads from 2 and gives 12 and 13, outer 2 gives 23, outer 3 reads
  // from 4 and finds nothing.
  Status s = db.forEach(sql, {{QStringLiteral("FROM"), 1}}, [&](const Row& outer) {
    return db
        .forEach(
            sql, {{QStringLiteral("FROM"), outer.integer(u"A") + 1}},
            [&](const Row& inner) {
              pairs << QStringLiteral("%1%2").arg(outer.integer(u"A")).arg(inner.integer(u"A"));
              return true;
            })
        .ok();
  });
  ASSERT_TRUE(s.ok()) << s.message().toStdString();
  EXPECT_EQ(pairs, (QStringList{QStringLiteral("12"), QStringLiteral("13"), QStringLiteral("23")}));

  // The kept statement's star was worked out for one column. Row 3 was there before the change, so
  // it must now show B with the default.
  ASSERT_TRUE(db.execDdl(QStringLiteral("ALTER TABLE T ADD COLUMN B TEXT DEFAULT 'b'")).ok());
  auto after = db.select(sql, {{QStringLiteral("FROM"), 3}});
  ASSERT_TRUE(after.ok()) << after.message().toStdString();
  ASSERT_EQ(after->size(), 1u);
  EXPECT_EQ(after->front().text(u"B"), QStringLiteral("b"));

  // The statement holds nothing between runs: another connection may write at once.
  auto other = scratch.connectAgain();
  // The commit is checked as well as the insert: with a rollback journal, SQLite can let a writer
  // start beside an open reader and refuse him only at the commit.
  ASSERT_TRUE(other->begin().ok());
  EXPECT_TRUE(other->exec(QStringLiteral("INSERT INTO T (A) VALUES (4)")).ok());
  EXPECT_TRUE(other->commit().ok());
}

// A prepared statement writes through the engine's own statement what the driver would write,
// counts the same rows and fails with the same error.
TEST_F(SqliteReads, PreparedWritesStoreWhatTheDriverStores) {
  // A plain row, a row of nulls and empties, a row whose values do not fit the column types (a
  // boolean for R, a number for B), and one with a float.
  const std::vector<std::vector<QVariant>> rows = {
      {QVariant(1), QVariant(2.5), QVariant(QStringLiteral("ab ")), QVariant(QDate(2014, 1, 2)),
       QVariant(QByteArray("x"))},
      {QVariant(2), QVariant(), QVariant(QString()), QVariant(QDate()), QVariant(QByteArray())},
      {QVariant(qlonglong(3)), QVariant(true), QVariant(QStringLiteral("")),
       QVariant(QDateTime(QDate(2015, 6, 30), QTime(8, 0))), QVariant(uint(7))},
      // A kind left to the driver.
      {QVariant(4), QVariant(1.5f), QVariant(QStringLiteral("f")), QVariant(), QVariant()},
  };
  // Gives everything one way of writing produces as a single list: the four inserts at 0 to 3, the
  // update at 4, the repeated insert at 5, then the stored rows. Errors go in as text, so they are
  // compared too. The table is made anew, so both runs start from nothing.
  auto written = [&](bool direct) -> QStringList {
    db.setDirectReads(direct);
    EXPECT_TRUE(db.execDdl(QStringLiteral("DROP TABLE IF EXISTS T")).ok());
    EXPECT_TRUE(db.execDdl(QStringLiteral("CREATE TABLE T (N INTEGER PRIMARY KEY, R REAL, "
                                          "C TEXT, D DATE, B BLOB)"))
                    .ok());
    QStringList out;
    // The statement says :b and the values below say B: parameter names match in any case.
    auto byName = db.prepare(QStringLiteral("INSERT INTO T VALUES (:N, :R, :C, :D, :b)"));
    auto byPlace = db.prepare(QStringLiteral("UPDATE T SET C = ? WHERE N >= ? AND R <> ?"));
    EXPECT_TRUE(byName.ok() && byPlace.ok());
    for (const auto& row : rows) {
      auto n = byName->exec({{QStringLiteral("N"), row[0]},
                             {QStringLiteral("R"), row[1]},
                             {QStringLiteral("C"), row[2]},
                             {QStringLiteral("D"), row[3]},
                             {QStringLiteral("B"), row[4]}});
      out << (n.ok() ? QString::number(*n) : n.message());
    }
    auto updated =
        byPlace->execValues({QVariant(QStringLiteral("u")), QVariant(2), QVariant(99.5)});
    out << (updated.ok() ? QString::number(*updated) : updated.message());
    // Here the values go in by position, in the order the names appear in the statement. N is 1
    // again, so the primary key refuses the row.
    auto twice = byName->execValues(rows[0]);  // the same key again
    out << (twice.ok() ? QString::number(*twice) : twice.message());
    // Both runs read back through the driver, so a difference in the lists can come only from the
    // writing.
    db.setDirectReads(false);
    auto stored =
        db.select(QStringLiteral("SELECT N, R, C, D, B, typeof(D) AS K FROM T ORDER BY N"));
    EXPECT_TRUE(stored.ok());
    out << described(*stored);
    db.setDirectReads(true);
    return out;
  };
  const QStringList direct = written(true);
  EXPECT_EQ(direct, written(false));
  // The positions looked at below must exist, since at() does not tolerate an index past the end.
  ASSERT_GE(direct.size(), 6);
  EXPECT_EQ(direct.at(4), QStringLiteral("2"));  // rows 3 and 4: row 2 has no R to compare
  EXPECT_TRUE(direct.at(5).contains(QStringLiteral("UNIQUE constraint failed")));
}

class Reads : public testing::TestWithParam<Engine> {
 protected:
  ScratchDatabase scratch{GetParam()};
  Database& db = scratch.db();
};

TEST_P(Reads, ColumnsBoundByNameFollowEachStatementsShape) {
  ASSERT_TRUE(db.execDdl(QStringLiteral("CREATE TABLE T (A VARCHAR(5), B DOUBLE PRECISION, "
                                        "C VARCHAR(5))"))
                  .ok());
  ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO T VALUES ('a  ', 1.25, 'T')")).ok());
  // The enumerators are positions in the list of names given to Columns, so both must keep the
  // same order.
  enum { B, C };
  Columns cols{u"B", u"c"};
  QStringList seen;
  // B is always at 1, but C moves from 2 to 0 and back to 2. A binding kept from the first
  // statement would look for C beyond the end of the second one's two columns.
  for (const char* sql : {"SELECT A, B, C FROM T", "SELECT C, B FROM T", "SELECT * FROM T"}) {
    Status s = db.forEach(QString::fromLatin1(sql), {}, [&](const Row& row) {
      // Binding comes before any use of cols for the row, and is repeated for every row because
      // the shape may have changed since the last one.
      cols.bind(row);
      seen << QStringLiteral("%1 %2 %3")
                  .arg(row.money(cols[B]).toDouble())
                  .arg(row.text(cols[C]))
                  .arg(row.textIs(cols[C], u"T"));
      return true;
    });
    ASSERT_TRUE(s.ok()) << s.message().toStdString();
  }
  // One row for each of the three statements; the final 1 is textIs being true.
  EXPECT_EQ(seen, QStringList(3, QStringLiteral("1.25 T 1")));

  // The columns are still bound from the loop above, yet a row with A alone must throw instead of
  // reading by the old positions. The exception passes out through forEach and does not become a
  // failed Status.
  EXPECT_THROW((void)db.forEach(QStringLiteral("SELECT A FROM T"), {},
                                [&](const Row& row) {
                                  cols.bind(row);
                                  return true;
                                }),
               MissingColumn);
}

INSTANTIATE_TEST_SUITE_P(Engines, Reads, testing::ValuesIn(ye::test::engines()),
                         ye::test::engineName);

}  // namespace
