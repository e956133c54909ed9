// Seeded mutations of good share option and benefit files: whatever the bytes, an import either
// writes the whole file or lists its bad lines naming the file and a line, and then the tables
// are as they were.

#include "records/benefit_imports.h"
#include "records/share_import.h"
#include "support/files.h"
#include "support/fuzz.h"
#include "support/test_db.h"

#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ye;
using namespace ye::records;

namespace {

// Two good rows, one per TYPE value, with CRLF endings. Each leaves a different remark empty, so
// the mutations start from a file that already has blank fields.
const QByteArray kShares =
    "TYPE,EMP_NO,NAME,SHARE_TYPE,NRIC,DATE_SOG,DATE_ESO,PRICE_SO,MKT_VAL_SOG,MKT_VAL_ESO,"
    "NUM_SHARE_ACQ,GROSS_NQTE,GROSS_SOG,REMARK1,REMARK2\r\n"
    "A_ESOP,E001,A NAME,ESOP,S1,01/02/2012,15/07/2014,1.00,1.50,2.25,100,0,0,first,\r\n"
    "B_EESOP,E002,B NAME,ESOW,S2,01/02/2013,15/08/2014,1,1.5,2.25,1000,0,0,,second\r\n";

// The details layout has 49 fields: the employee, then amounts, texts and dates in their places.
QByteArray detailsFile() {
  QByteArray line = "E001";
  // Field 0 is the employee number already in the line, so the loop starts at 1 and puts a comma
  // before each value: 48 commas, 49 fields. Fields with no case of their own get a distinct
  // amount, such as 30.5 for field 3.
  for (int f = 1; f < 49; ++f) {
    line += ',';
    if (f == 2)
      line += "1 ORCHARD ROAD";
    else if (f == 6)
      line += "01/01/2014";
    else if (f == 7)
      line += "31/12/2014";
    else if (f == 30)
      line += "Y";
    else if (f == 40)
      line += "NA";
    else if (f == 47)
      line += "F";
    else if (f == 48)
      line += "2";
    else
      line += QByteArray::number(f * 10) + ".5";
  }
  QByteArray second = line;
  second.replace("E001", "E002");
  return "HEADING\n" + line + "\n" + second + "\n";
}

class ImportFuzz : public testing::Test {
 protected:
  void SetUp() override {
    Status s = test::loggedInCompany(db, context, QStringLiteral("FUZZ PTE LTD"), 3);
    ASSERT_TRUE(s.ok()) << s.message().toStdString();
  }
  // Snapshot of a table as one joined string per row. The query has no ORDER BY, so the rows are
  // sorted to make two snapshots comparable whatever order the database returns.
  QStringList everything(const char* table) {
    auto rows = db.select(QStringLiteral("SELECT * FROM %1").arg(QLatin1String(table)));
    EXPECT_TRUE(rows.ok()) << rows.message().toStdString();
    QStringList out;
    if (rows)
      for (const data::Row& r : *rows) {
        QStringList cells;
        for (int c = 0; c < r.size(); ++c) cells << r.value(c).toString();
        out << cells.join(u'|');
      }
    out.sort();
    return out;
  }
  QString write(const QByteArray& bytes) {
    const QString path = dir.filePath(QStringLiteral("IN.CSV"));
    test::put(path, bytes);
    return path;
  }

  // Must stay above db, which is a reference taken from it: members are initialised in the order
  // they are declared.
  test::ScratchCompany company{data::Engine::Sqlite};
  data::Database& db = company.db();
  session::YearContext context;
  QTemporaryDir dir;
  NullProgress quiet;
};

TEST_F(ImportFuzz, MutatedShareFilesReplaceTheYearWholeOrChangeNothing) {
  // The fixed seed repeats the same inputs on every run, so a failure can be reproduced.
  QRandomGenerator rng(20150301);
  int refused = 0;
  for (int i = 0; i < 600; ++i) {
    const QByteArray input = test::mutate(kShares, rng);
    // Taken afresh each round, before the import, because an accepted file leaves its rows behind
    // for the next round.
    const QStringList before = everything("APPD8B");
    auto run = importShares(db, context, write(input), quiet);
    SCOPED_TRACE(input.toPercentEncoding().toStdString());
    // A refused file still gives an ok result, with changed() false; a failed status here ends the
    // test.
    ASSERT_TRUE(run.ok()) << run.message().toStdString();
    if (run->changed()) continue;
    ++refused;
    for (const ShareImportProblem& p : run->problems)
      EXPECT_TRUE(p.describe().startsWith(QStringLiteral("IN.CSV"))) << p.describe().toStdString();
    EXPECT_EQ(everything("APPD8B"), before);
  }
  // Of 600 inputs, 61 to 589 must be refused, so neither the refusal checks nor the accepting path
  // can go unused.
  EXPECT_GT(refused, 60);
  EXPECT_LT(refused, 590);
}

TEST_F(ImportFuzz, MutatedBenefitFilesAreWrittenWholeOrChangeNothing) {
  QRandomGenerator rng(20150302);
  const QByteArray details = detailsFile();
  int refused = 0;
  for (int i = 0; i < 600; ++i) {
    const QByteArray input = test::mutate(details, rng);
    const QStringList before = everything("IRDX8A");
    // Takes the bytes directly; the name passed here is the one the problems must begin with.
    auto run =
        importBenefits(db, context, BenefitImport::Details, input, QStringLiteral("IN.CSV"), quiet);
    SCOPED_TRACE(input.toPercentEncoding().toStdString());
    ASSERT_TRUE(run.ok()) << run.message().toStdString();
    if (run->wrote()) continue;
    ++refused;
    for (const QString& p : run->problems)
      EXPECT_TRUE(p.startsWith(QStringLiteral("IN.CSV, line "))) << p.toStdString();
    EXPECT_EQ(everything("IRDX8A"), before);
  }
  EXPECT_GT(refused, 60);
  EXPECT_LT(refused, 590);
}

}  // namespace
