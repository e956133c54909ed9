// What the IR8S, Appendix 8A and Appendix 8B writers do alike: a selection beyond the most
// employees a file may hold fails the writer before any file exists, a cancel stops it, and
// the employees are read in blocks by a fixed number of statements per block.

#include "submission/appendix8b_file.h"
#include "submission/ir8a_file.h"
#include "submission/itf_common.h"
#include "submission/writer_support.h"
#include "writer_test_support.h"

#include <functional>

using namespace ye;
using namespace ye::data;
using namespace ye::submission;
using namespace ye::test;

namespace {

using Writer = std::function<Result<FileCount>(WriterContext&, OutputFiles&, const QString&)>;
// Pairs a writer with the name shown in failure traces. The three writers share one signature, so
// each test can loop over them with the same context, output and target path.
struct Named {
  const char* name;
  Writer write;
};
const Named kWriters[] = {{"IR8S", writeIr8sFile},
                          {"Appendix 8A", writeAppendix8aFile},
                          {"Appendix 8B", writeAppendix8bFiles}};

// Runs against each database engine. One set of rows serves all three writers, so a test fills the
// tables once and then calls the writers in turn.
class Ir8sAndAppendices : public WriterTest {
 protected:
  // Employees E00001.. with everything that makes each file write them.
  void everyoneReported(int employees) {
    // The recursive query yields the numbers 1 to the requested count, so each table is filled by
    // a single INSERT however many employees are asked for.
    const QString numbers =
        q("WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < %1) ")
            .arg(employees);
    // Adding 100000 and dropping the first digit pads the number with zeros: 1 becomes 100001,
    // then 00001, then E00001. Employee numbers therefore sort as text in the order of their
    // numbers.
    const QString no = q("'E' || SUBSTR(CAST(100000 + I AS VARCHAR(10)), 2, 5)");
    // arg(no) applies only to the SELECT piece it is called on, as the count is already filled
    // into the recursive part. The date is bound as a parameter, not written as text in the SQL.
    sql(q("INSERT INTO EMPLOYEE (EMP_NO, EMP_NAME, NEW_IC, SEX, DOB) ") + numbers +
            q("SELECT %1, 'NAME', 'S1234567D', 'F', :DOB FROM N").arg(no),
        {{q("DOB"), QDate(1980, 1, 1)}});
    sql(q("INSERT INTO EMPSERV (EMP_NO, USERID) ") + numbers +
        q("SELECT %1, 'MASTER' FROM N").arg(no));
    sql(q("INSERT INTO IR8AR (USERID, EMPCODE, TYPE, VALUEINKIND) ") + numbers +
        q("SELECT 'MASTER', %1, 'C', 100 FROM N").arg(no));
    // The overseas start date matters for the IR8S: these employees have no pay history, refund or
    // excess contribution that could call for a record.
    sql(q("INSERT INTO IRDX8A (EMPCODE, YEAR, REC_ID, REC_COUNT_ID, OVERSEA_FROM, "
          "FURNITURE_RENT) ") +
            numbers + q("SELECT %1, '2014', 'O', 1, :FROM, 100 FROM N").arg(no),
        {{q("FROM"), QDate(2014, 1, 1)}});
    sql(q("INSERT INTO APPD8B (EMP_NO, YEAR, GRPID, TYPE, NUM_SHARE_ACQ, GROSS_SOG) ") + numbers +
        q("SELECT %1, '2014', 1, 'A_ESOP', 10, 5 FROM N").arg(no));
  }
};

TEST_P(Ir8sAndAppendices, MoreEmployeesThanAFileHoldsFailBeforeAnyFile) {
  // One employee above the limit is the smallest selection that must fail.
  everyoneReported(static_cast<int>(kMaxEmployees) + 1);
  for (const Named& w : kWriters) {
    SCOPED_TRACE(w.name);
    OutputFiles files;
    WriterContext ctx = writerContext();
    auto count = w.write(ctx, files, path("file.txt"));
    ASSERT_FALSE(count.ok());
    EXPECT_EQ(count.message(), itf_messages::kTooMany);
    // An empty target list shows that the failure came before the writer registered an output, so
    // nothing is left to commit or remove.
    EXPECT_TRUE(files.targets().isEmpty());
  }
}

TEST_P(Ir8sAndAppendices, ACancelStopsAtTheNextEmployeeAndBlocksAreReadWhole) {
  everyoneReported(5);
  for (const Named& w : kWriters) {
    SCOPED_TRACE(w.name);
    // The progress object is shared by the writers, so its step count goes back to zero for each
    // one. Without this the second writer would start from the steps of the first.
    progress.steps = 0;
    progress.stopAt = 3;
    OutputFiles files;
    WriterContext ctx = writerContext();
    auto count = w.write(ctx, files, path("file.txt"));
    ASSERT_TRUE(count.ok()) << count.message().toStdString();
    // A cancel is a successful result with its flag set, not an error. The third step asks to
    // stop, so two employees are written and the third is not.
    EXPECT_TRUE(count->cancelled);
    EXPECT_EQ(count->details, 2);
    EXPECT_EQ(progress.steps, 3);
  }
  // Blocks of two employees: three blocks, the last one short, nobody twice or left out.
  SelectionBlocks blocks(db, context, q("EMPLOYEE.EMP_NO"), q("C"), 2);
  QStringList seen;
  int reads = 0;
  for (;;) {
    auto block = blocks.next();
    ASSERT_TRUE(block.ok()) << block.message().toStdString();
    // An empty block marks the end of the selection and is not counted as a read.
    if (block->isEmpty()) break;
    ++reads;
    auto grants =
        rowsOfBlock(db, q("SELECT EMP_NO FROM APPD8B WHERE 1 = 1"), q("EMP_NO"), {}, *block);
    ASSERT_TRUE(grants.ok()) << grants.message().toStdString();
    // Each employee has one APPD8B row, so a block must bring back as many rows as it has
    // employees: 2, 2 and then 1.
    EXPECT_EQ(grants->size(), static_cast<qsizetype>(block->employees.size()));
    for (const Row& e : block->employees) seen << e.text(u"EMP_NO");
  }
  EXPECT_EQ(reads, 3);
  EXPECT_EQ(seen, (QStringList{q("E00001"), q("E00002"), q("E00003"), q("E00004"), q("E00005")}));
}

TEST_P(Ir8sAndAppendices, AnEmployeeWithSeveralRowsIsNeverSplitAcrossBlocks) {
  // Every IR8AR type of the selection: E00002 and E00003 have two rows each, so blocks of two
  // employees that counted rows would end inside one of them.
  everyoneReported(5);
  for (const char* no : {"E00002", "E00003"})
    sql(q("INSERT INTO IR8AR (USERID, EMPCODE, TYPE) VALUES ('MASTER', :NO, 'A')"),
        {{q("NO"), q(no)}});
  SelectionBlocks blocks(db, context, q("EMPLOYEE.EMP_NO, IR8AR.TYPE"), QString(), 2);
  QList<QStringList> read;
  for (;;) {
    auto block = blocks.next();
    ASSERT_TRUE(block.ok()) << block.message().toStdString();
    if (block->isEmpty()) break;
    QStringList rows;
    for (const Row& e : block->employees) rows << e.text(u"EMP_NO") + e.text(u"TYPE");
    rows.sort();
    read << rows;
  }
  EXPECT_EQ(read, (QList<QStringList>{{q("E00001C"), q("E00002A"), q("E00002C")},
                                      {q("E00003A"), q("E00003C"), q("E00004C")},
                                      {q("E00005C")}}));
}

TEST_P(Ir8sAndAppendices, TheWritersOfARunFindTheSelectionOnce) {
  everyoneReported(5);
  SelectionMemo memo;
  WriterContext ctx = writerContext();
  ctx.memo = &memo;
  // Each walk of the blocks, and the statements it took.
  auto walk = [&](const QString& type) {
    SelectionBlocks blocks(ctx, q("EMPLOYEE.EMP_NO"), type, 2);
    const qint64 before = db.statementCount();
    QStringList seen;
    for (;;) {
      auto block = blocks.next();
      EXPECT_TRUE(block.ok()) << block.message().toStdString();
      if (!block.ok() || block->isEmpty()) break;
      seen << block->first + q("-") + block->last;
    }
    return std::make_pair(seen, db.statementCount() - before);
  };
  const auto first = walk(q("C")), second = walk(q("C"));
  const QStringList blocks{q("E00001-E00002"), q("E00003-E00004"), q("E00005-E00005")};
  EXPECT_EQ(first.first, blocks);
  EXPECT_EQ(second.first, first.first);
  EXPECT_EQ(second.second, first.second - 1);  // without reading the numbers again
  // Every type's numbers: read once, then the count, the IR8A file's list and the blocks of
  // every type come from them.
  auto counted = employeesWithinLimit(ctx);
  ASSERT_TRUE(counted.ok()) << counted.message().toStdString();
  EXPECT_EQ(*counted, 5);
  const qint64 before = db.statementCount();
  EXPECT_EQ(*employeesWithinLimit(ctx), 5);
  auto listed = ir8aEmployees(ctx);
  ASSERT_TRUE(listed.ok()) << listed.message().toStdString();
  EXPECT_EQ(listed->size(), 5);
  const auto every = walk(QString());
  EXPECT_EQ(every.first, blocks);
  EXPECT_EQ(db.statementCount() - before, every.second);  // the blocks' own reads only
  EXPECT_EQ(every.second, 3);
}

TEST_P(Ir8sAndAppendices, StatementsDoNotGrowWithTheEmployees) {
  // Within a block, the statements of a file are the same for 5 employees as for 50.
  auto statements = [&](int employees) {
    // The tables are emptied first because both runs use the same employee numbers, and the second
    // must hold exactly its own count.
    sql(q("DELETE FROM EMPLOYEE"));
    sql(q("DELETE FROM EMPSERV"));
    sql(q("DELETE FROM IR8AR"));
    sql(q("DELETE FROM IRDX8A"));
    sql(q("DELETE FROM APPD8B"));
    everyoneReported(employees);
    std::vector<qint64> counts;
    for (const Named& w : kWriters) {
      OutputFiles files;
      WriterContext ctx = writerContext();
      // Taken after the rows are inserted, so that only the writer's own statements are counted.
      const qint64 before = db.statementCount();
      auto count = w.write(ctx, files, path("file.txt"));
      // EXPECT is used because ASSERT needs a function returning void, and this lambda returns the
      // counts. The next check therefore reads the details only when the result is ok.
      EXPECT_TRUE(count.ok()) << count.message().toStdString();
      EXPECT_EQ(count.ok() ? count->details : 0, employees) << w.name;
      counts.push_back(db.statementCount() - before);
    }
    return counts;
  };
  const std::vector<qint64> few = statements(5), more = statements(50);
  for (size_t i = 0; i < few.size(); ++i) EXPECT_EQ(few[i], more[i]) << kWriters[i].name;
}

INSTANTIATE_TEST_SUITE_P(Engines, Ir8sAndAppendices, testing::ValuesIn(engines()), engineName);

}  // namespace
