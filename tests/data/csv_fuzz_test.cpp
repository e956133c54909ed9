// Seeded mutations of good import files: whatever the bytes, an import either stores the whole
// file or refuses it naming the file and a line, and a refused one leaves the table as it was.

#include "data/csv.h"
#include "data/table_io.h"
#include "support/fuzz.h"
#include "support/test_db.h"

#include <QBuffer>
#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace ye;
using namespace ye::data;

namespace {

const QByteArray kSeeds[] = {
    "EMPCODE,MEMO\nE1,first\nE2,\"two, \"\"quoted\"\"\nlines\"\nE3,\n",
    "EMPCODE,PERIOD,CPFOWWAGE,CPFAWWAGE\r\nE1,201401,1000.50,-20\r\nE2,201402,.5,0\r\n",
    "\xEF\xBB\xBF"
    "EMPCODE,YEAR1,ADD_PAY_DATE,ER_REFUND\nE1,2014,31/12/2014,12.34\n",
};
const char* const kTables[] = {"MEMO", "IR8S", "IRREFUND"};
// Pieces of the seeds that a mutation may put into another.
const std::vector<QByteArray> kPieces(std::begin(kSeeds), std::end(kSeeds));

qint64 rowsOf(Database& db, const char* table) {
  auto row = db.selectOne(QStringLiteral("SELECT COUNT(*) AS N FROM %1").arg(QLatin1String(table)));
  return row.ok() && *row ? (*row)->integer(u"N") : -1;
}

TEST(CsvFuzz, MutatedFilesAreStoredWholeOrRefusedWithTheirLineAndChangeNothing) {
  ye::test::ScratchCompany company(Engine::Sqlite);
  Database& db = company.db();
  QRandomGenerator rng(20141231);
  int refused = 0;
  for (int i = 0; i < 3000; ++i) {
    const int seed = rng.bounded(3);
    const char* table = kTables[seed];
    const QByteArray input = test::mutate(kSeeds[seed], rng, kPieces);
    const qint64 before = rowsOf(db, table);
    auto r =
        importCsv(db, **requireTable(QString::fromLatin1(table)), input, QStringLiteral("in.csv"),
                  i % 2 ? TextEncoding::Windows1252 : TextEncoding::Utf8);
    SCOPED_TRACE(input.toPercentEncoding().toStdString());
    if (r.ok()) {
      EXPECT_EQ(rowsOf(db, table), before + *r);
    } else {
      ++refused;
      EXPECT_TRUE(r.message().startsWith(QStringLiteral("in.csv: line ")) ||
                  r.message().startsWith(QStringLiteral("in.csv: the file has no heading")))
          << r.message().toStdString();
      EXPECT_EQ(rowsOf(db, table), before);
    }
    // Start each table afresh now and then, so that keys taken do not refuse everything.
    if (i % 50 == 49) {
      for (const char* t : kTables) {
        ASSERT_TRUE(db.exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t))).ok());
      }
    }
  }
  // The mutations reach both sides.
  EXPECT_GT(refused, 300);
  EXPECT_LT(refused, 2900);
}

TEST(CsvFuzz, TheReaderNeverPassesOnARefusedControlCharacter) {
  QRandomGenerator rng(7);
  for (int i = 0; i < 3000; ++i) {
    QByteArray input = test::mutate(kSeeds[rng.bounded(3)], rng, kPieces);
    QBuffer buffer(&input);
    buffer.open(QIODevice::ReadOnly);
    CsvReader reader(buffer, TextEncoding::Utf8);
    for (int records = 0; records < 1000; ++records) {
      auto next = reader.next();
      if (!next || !*next) break;
      for (const QString& field : (*next)->fields)
        for (QChar c : field)
          ASSERT_FALSE(c.unicode() < 0x20 && c != u'\t' && c != u'\n' && c != u'\r')
              << input.toPercentEncoding().toStdString();
    }
  }
}

}  // namespace
