// The per-employee document runs done in slices: every employee once, in order, each slice's
// data read just before its documents are made, the progress over the whole run, and a cancel
// that stops before the next slice is read.
#include "reports/e_run.h"
#include "data/dialect.h"
#include "reports/e_forms.h"
#include "support/fixtures.h"
#include "support/test_db.h"

#include <gtest/gtest.h>

using namespace ye;
using namespace ye::reports;

namespace {

class CountingProgress : public Progress {
 public:
  explicit CountingProgress(int allowed) : m_allowed(allowed) {}
  void show(int maximum, const QString&) override { shown << maximum; }
  void message(const QString&) override {}
  bool step() override { return ++steps <= m_allowed; }
  void close() override {}
  QList<int> shown;
  int steps = 0;

 private:
  int m_allowed;
};

class ERunSlices : public testing::TestWithParam<data::Engine> {
 protected:
  void SetUp() override {
    Status s = test::loggedInCompany(db, context, QStringLiteral("DEMO PTE LTD"), 5);
    ASSERT_TRUE(s.ok()) << s.message().toStdString();
  }

  // Documents "doc EMP" made from the slice read; E002 has nothing to show.
  Result<ERunResult> run(Progress& progress, QList<QStringList>& read) {
    const QStringList employees{QStringLiteral("E001"), QStringLiteral("E002"),
                                QStringLiteral("E003"), QStringLiteral("E004"),
                                QStringLiteral("E005")};
    return storeEDocumentsInSlices(
        db, context, QStringLiteral("5"), QStringLiteral("Appendix 8B"), employees, 2,
        [&](const QStringList& slice) -> Result<ESlice> {
          read << slice;
          ESlice out;
          for (const QString& emp : slice) out.jobs.push_back({emp, {}});
          const QStringList mine = slice;  // what the renderer may use: its own slice only
          out.render = [mine](const EDocumentJob& job) -> Result<QByteArray> {
            if (!mine.contains(job.empNo)) return fail(QStringLiteral("not of this slice"));
            if (job.empNo == QLatin1String("E002")) return QByteArray();
            return QByteArray("doc ") + job.empNo.toLatin1();
          };
          return out;
        },
        progress);
  }

  QByteArray stored(const char* emp) {
    auto doc = readEForm(db, context, QString::fromLatin1(emp), QStringLiteral("5"));
    EXPECT_TRUE(doc.ok()) << doc.message().toStdString();
    return doc.ok() && *doc ? **doc : QByteArray();
  }

  test::ScratchCompany company{GetParam()};
  data::Database& db = company.db();
  session::YearContext context;
};

TEST_P(ERunSlices, EveryEmployeeOnceInSlicesOfTheSize) {
  CountingProgress progress(100);
  QList<QStringList> read;
  auto result = run(progress, read);
  ASSERT_TRUE(result.ok()) << result.message().toStdString();
  EXPECT_EQ(read, (QList<QStringList>{{QStringLiteral("E001"), QStringLiteral("E002")},
                                      {QStringLiteral("E003"), QStringLiteral("E004")},
                                      {QStringLiteral("E005")}}));
  EXPECT_EQ(result->employees, 5);
  EXPECT_EQ(result->done, 5);
  EXPECT_EQ(result->written, 4);
  EXPECT_FALSE(result->cancelled);
  EXPECT_EQ(progress.shown, QList<int>{5});  // one bar over the whole run
  EXPECT_EQ(progress.steps, 5);
  for (const char* emp : {"E001", "E003", "E004", "E005"})
    EXPECT_EQ(stored(emp), QByteArray("doc ") + emp);
  EXPECT_TRUE(stored("E002").isEmpty());
}

TEST_P(ERunSlices, ACancelKeepsWhatWasStoredAndReadsNoFurtherSlice) {
  CountingProgress progress(3);  // the fourth employee cancels
  QList<QStringList> read;
  auto result = run(progress, read);
  ASSERT_TRUE(result.ok()) << result.message().toStdString();
  EXPECT_TRUE(result->cancelled);
  EXPECT_EQ(result->done, 3);
  EXPECT_EQ(read.size(), 2);
  EXPECT_EQ(stored("E003"), QByteArray("doc E003"));
  EXPECT_TRUE(stored("E004").isEmpty());
  EXPECT_TRUE(stored("E005").isEmpty());
}

// Rows without an employee number are cleared from the store once the run is over, whether it
// ends or is cancelled, and the run's own rows stay.
TEST_P(ERunSlices, RowsWithoutAnEmployeeGoOnceTheRunIsOver) {
  for (const int allowed : {100, 3}) {
    SCOPED_TRACE(allowed);
    for (const char* blank : {"", "   "})
      ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO E_IRAS (EMPNO, %1, REPORT, TYPE, USERID) "
                                         "VALUES (:E, '2014', :R, '5', 'X')")
                              .arg(data::Dialect::quote("YEAR")),
                          {{QStringLiteral("E"), QString::fromLatin1(blank)},
                           {QStringLiteral("R"), QByteArray("stray")}})
                      .ok());
    CountingProgress progress(allowed);
    QList<QStringList> read;
    ASSERT_TRUE(run(progress, read).ok());
    EXPECT_EQ(test::count(db, QStringLiteral("SELECT COUNT(*) FROM E_IRAS WHERE TRIM(EMPNO) = '' "
                                             "OR EMPNO IS NULL")),
              0);
    EXPECT_EQ(stored("E001"), QByteArray("doc E001"));
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, ERunSlices, testing::ValuesIn(ye::test::engines()),
                         ye::test::engineName);

}  // namespace
