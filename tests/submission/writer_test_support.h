#pragma once
// What the tests of the submission writers share: a small company on an engine, the writers'
// context, a progress that records and stops, the files read back, and the comparison with a
// golden file that points at the first difference.

#include "submission/crimson_line.h"
#include "submission/itf_writer.h"
#include "submission/record_layout.h"
#include "support/fixtures.h"
#include "support/recording_prompter.h"
#include "support/test_db.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace ye::test {

inline QString q(const char* s) { return QString::fromLatin1(s); }

// Records the texts shown and stops when told.
class RecordingProgress : public Progress {
 public:
  QStringList texts;
  int stopAt = -1;  // step() answers false at this step (1-based); -1 never
  int steps = 0;

  void show(int, const QString& text) override { texts << text; }
  void message(const QString& text) override { texts << text; }
  bool step() override { return ++steps != stopAt; }
  void close() override {}
};

// A field of a record's table as the file's description gives it.
struct FieldRow {
  int no;
  int position;
  int width;
};

// The header of the IR8S and Appendix 8A files, as both their tables give it.
inline std::vector<FieldRow> employerHeaderTable(int length) {
  return {{1, 1, 1},    {2, 2, 1},    {3, 3, 4},     {4, 7, 1},     {5, 8, 12},
          {6, 20, 30},  {7, 50, 30},  {8, 80, 60},   {9, 140, 20},  {10, 160, 60},
          {11, 220, 1}, {12, 221, 8}, {13, 229, 30}, {14, 259, 10}, {15, 269, length - 268}};
}

// The layout holds exactly the tabled fields, in order, and adds up to its length.
inline void expectLayout(const submission::Layout& layout, int length,
                         const std::vector<FieldRow>& table) {
  SCOPED_TRACE(layout.name);
  ASSERT_TRUE(layout.check().ok()) << layout.check().message().toStdString();
  EXPECT_EQ(layout.length, length);
  ASSERT_EQ(layout.fields.size(), table.size());
  for (size_t i = 0; i < table.size(); ++i) {
    const submission::FieldSpec& f = layout.fields[i];
    EXPECT_EQ(f.no, table[i].no) << "at index " << i;
    EXPECT_EQ(f.position, table[i].position) << "field " << table[i].no;
    EXPECT_EQ(f.width, table[i].width) << "field " << table[i].no;
  }
}

inline QByteArray readBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The lines of a written file without their CR LF (which each line must have).
inline QStringList fileLines(const QString& path) {
  const QByteArray bytes = readBytes(path);
  EXPECT_TRUE(bytes.endsWith("\r\n")) << path.toStdString();
  QStringList lines = QString::fromLatin1(bytes).split(QStringLiteral("\r\n"));
  lines.removeLast();
  return lines;
}

// The characters first..first+width-1 (1-based) of a record.
inline QString at(const QString& record, int position, int width) {
  return record.mid(position - 1, width);
}

// A golden file of the Income Tax Format ("itf") or of the segment-line files ("crimson").
inline QString goldenPath(const char* name, const char* folder = "itf") {
  return QStringLiteral(YEAREND_GOLDEN_DIR "/") + QString::fromLatin1(folder) + QLatin1Char('/') +
         QString::fromLatin1(name);
}

// The file equals the golden file byte for byte; a difference is shown by line and position.
inline void expectGolden(const QString& written, const char* golden, const char* folder = "itf") {
  const QByteArray actual = readBytes(written), expected = readBytes(goldenPath(golden, folder));
  ASSERT_FALSE(expected.isEmpty()) << "no golden file " << golden;
  if (actual == expected) return;
  const QList<QByteArray> a = actual.split('\n'), e = expected.split('\n');
  for (qsizetype i = 0; i < std::max(a.size(), e.size()); ++i) {
    const QByteArray la = a.value(i), le = e.value(i);
    if (la == le) continue;
    qsizetype p = 0;
    while (p < la.size() && p < le.size() && la[p] == le[p]) ++p;
    ADD_FAILURE() << golden << ": line " << i + 1 << " differs at position " << p + 1
                  << "\n  written: " << la.mid(std::max<qsizetype>(0, p - 20), 60).toStdString()
                  << "\n  golden:  " << le.mid(std::max<qsizetype>(0, p - 20), 60).toStdString();
    return;
  }
}

// Each line of a golden segment-line file reads back through the segment layouts of its file,
// element by element to its last character: the layouts describe the file as written. The
// employer's lines are the header's own and the closing line is every file's.
inline void expectReadsBack(const char* golden,
                            const std::vector<submission::SegmentLayout>& layouts) {
  SCOPED_TRACE(golden);
  const QStringList lines = fileLines(goldenPath(golden, "crimson"));
  ASSERT_GT(lines.size(), 20);
  for (const QString& line : lines) {
    if (line.startsWith(q("NAD  SE ")) || line.startsWith(q("COM  ")) ||
        line == submission::closingLine())
      continue;
    // A header and a detail segment may begin alike ("RFF  AWM"): one of them must read it.
    const bool read = submission::segmentReadingWhole(layouts, line) != nullptr;
    EXPECT_TRUE(read) << line.toStdString();
  }
}

// A company of the income year with its parameters, and the writers' context for MASTER.
class WriterTest : public testing::TestWithParam<data::Engine> {
 protected:
  void SetUp() override {
    context.user = QStringLiteral("MASTER");
    put(db, "PAYPARA1",
        {{QStringLiteral("YEAR"), QStringLiteral("2014")},
         {QStringLiteral("COMPANY"), QStringLiteral("Example Trading Pte Ltd")},
         {QStringLiteral("CO_REG"), QStringLiteral("200012345.K")},
         {QStringLiteral("CTEL_NO"), QStringLiteral("6123 4567")}});
    put(db, "IR8APARA",
        {{QStringLiteral("YEAR"), QStringLiteral("2014")},
         {QStringLiteral("COMPANY_TYPE"), QStringLiteral("8")},
         {QStringLiteral("PAYER_ID"), QStringLiteral("7")},
         {QStringLiteral("AUTHORISED_PERSON"), QStringLiteral("Tan Ah Kow")},
         {QStringLiteral("DESIGNATION"), QStringLiteral("Finance Director")},
         {QStringLiteral("EMAIL_ADDR"), QStringLiteral("hr@example.com")}});
  }

  // An employee of MASTER's working set.
  void employee(const QString& no, const QVariantMap& values = {},
                const QString& user = QStringLiteral("MASTER")) {
    putEmployee(db, no, values);
    put(db, "EMPSERV", {{QStringLiteral("EMP_NO"), no}, {QStringLiteral("USERID"), user}});
  }
  // The user's IR8A row of the year for the employee.
  void ir8a(const QString& no, QVariantMap values = {},
            const QString& user = QStringLiteral("MASTER")) {
    values.insert(QStringLiteral("USERID"), user);
    values.insert(QStringLiteral("EMPCODE"), no);
    if (!values.contains(QStringLiteral("TYPE"))) values.insert(QStringLiteral("TYPE"), "C");
    put(db, "IR8AR", values);
  }
  void sql(const QString& statement, const data::Params& params = {}) {
    auto done = db.exec(statement, params);
    ASSERT_TRUE(done.ok()) << done.message().toStdString();
  }

  submission::WriterContext writerContext() {
    return {db, context, options, log, progress, prompter, QDate(2015, 2, 10)};
  }

  using Writer = Result<submission::FileCount> (*)(submission::WriterContext&,
                                                   submission::OutputFiles&, const QString&);
  // Writes with `writer` and puts what it wrote in place, unless the run was cancelled; the
  // files put in place are kept in `committed`.
  Result<submission::FileCount> writeWith(Writer writer, const QString& target) {
    submission::OutputFiles files;
    submission::WriterContext ctx = writerContext();
    auto count = writer(ctx, files, target);
    if (count.ok() && !count->cancelled) {
      committed = files.targets();
      Status s = files.commit();
      EXPECT_TRUE(s.ok()) << s.message().toStdString();
    }
    return count;
  }
  // The employee's year-end record of the income year: the original record of his first place
  // unless `values` names another.
  void appendix(const char* no, QVariantMap values) {
    values.insert(QStringLiteral("EMPCODE"), QString::fromLatin1(no));
    values.insert(QStringLiteral("YEAR"), QStringLiteral("2014"));
    if (!values.contains(QStringLiteral("REC_ID")))
      values.insert(QStringLiteral("REC_ID"), QStringLiteral("O"));
    if (!values.contains(QStringLiteral("REC_COUNT_ID")))
      values.insert(QStringLiteral("REC_COUNT_ID"), 1);
    put(db, "IRDX8A", values);
  }
  // A refund row of the employee in the income year.
  void refund(const char* no, QVariantMap values) {
    values.insert(QStringLiteral("EMPCODE"), QString::fromLatin1(no));
    values.insert(QStringLiteral("YEAR1"), QStringLiteral("2014"));
    put(db, "IRREFUND", values);
  }
  // The refund both formats' IR8S golden files hold: additional wages with their dates, the
  // employer's refund with interest and the employee's, negative.
  void sampleRefund(const char* no) {
    refund(no, {{QStringLiteral("ADD_WAGES"), 5000.5},
                {QStringLiteral("ADD_FROM_DATE"), QDate(2014, 1, 1)},
                {QStringLiteral("ADD_TO_DATE"), QDate(2014, 12, 31)},
                {QStringLiteral("ADD_PAY_DATE"), QDate(2014, 12, 20)},
                {QStringLiteral("ER_REFUND"), 100},
                {QStringLiteral("ER_INT"), 1.49},
                {QStringLiteral("REFUND_ER_DATE"), QDate(2015, 1, 15)},
                {QStringLiteral("EE_REFUND"), -100},
                {QStringLiteral("EE_INT"), 0.5}});
  }
  QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
  QStringList logged() const { return log.messages(); }

  ScratchCompany company{GetParam()};
  data::Database& db = company.db();
  session::YearContext context;
  submission::ItfOptions options;
  submission::ErrorLog log{db, QStringLiteral("MASTER")};
  RecordingProgress progress;
  RecordingPrompter prompter;
  QTemporaryDir dir;
  QStringList committed;  // by writeWith
};

}  // namespace ye::test
