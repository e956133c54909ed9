// The file checker: the characters and the length of a line, the record it is in each file the
// writers produce (their golden files), the refusals of bad input, and mutated files.

#include "submission/file_checker.h"
#include "support/files.h"
#include "support/fuzz.h"

#include <QTemporaryDir>

#include <map>

#include <gtest/gtest.h>

namespace ye::submission {
namespace {

QString q(const char* s) { return QString::fromLatin1(s); }
QString golden(const char* name) {
  return QStringLiteral(YEAREND_GOLDEN_DIR "/itf/") + QString::fromLatin1(name);
}

TEST(FileChecker, TheFirstCharacterOfAnIr8aFileAndItsRecordLength) {
  auto r = checkFile(golden("ir8a.txt"), 1, 1, 1);
  ASSERT_TRUE(r.ok()) << r.message().toStdString();
  EXPECT_TRUE(r->found);
  EXPECT_EQ(r->result, q("0"));
  EXPECT_EQ(r->length, 1200);
}

TEST(FileChecker, PositionsAreCountedFromOneAndCutToTheLine) {
  QTemporaryDir dir;
  const QString path = dir.filePath(q("LINES.TXT"));
  // LF and CR LF both end a line; the last line may have no ending at all.
  test::put(path, "ABCDEFGHIJ\r\nKLM\nNOPQRS");
  struct Case {
    int line, start, end;
    const char* result;
    int length;
  } cases[] = {
      {1, 3, 5, "CDE", 10},  {1, 0, 2, "AB", 10}, {1, -4, 1, "A", 10},
      {1, 8, 99, "HIJ", 10}, {1, 11, 12, "", 10}, {1, 5, 4, "", 10},
      {1, 0, 0, "", 10},     {2, 1, 3, "KLM", 3}, {3, 2, 6, "OPQRS", 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.line << ": " << c.start << ".." << c.end);
    auto r = checkFile(path, c.line, c.start, c.end);
    ASSERT_TRUE(r.ok());
    EXPECT_TRUE(r->found);
    EXPECT_EQ(r->result, q(c.result));
    EXPECT_EQ(r->length, c.length);
    EXPECT_FALSE(r->record) << "a file of no known kind has no fields";
  }
  // Beyond the end: nothing found, the length of the last line read.
  auto beyond = checkFile(path, 4, 1, 5);
  ASSERT_TRUE(beyond.ok());
  EXPECT_FALSE(beyond->found);
  EXPECT_EQ(beyond->lines, 3);
  EXPECT_EQ(beyond->length, 6);
  EXPECT_EQ(beyond->result, QString());
}

TEST(FileChecker, EveryWrittenFileIsRecognisedAndItsLinesReadBackIntoTheirRecords) {
  struct Case {
    const char* file;
    const char* kind;
    std::vector<const char*> records;  // of each line, in order
    int line;                          // a line whose field is checked
    const char* title;
    int position;
    const char* value;
  } cases[] = {
      {"ir8a.txt",
       "Income Tax Format IR8A",
       {"IR8A header", "IR8A detail", "IR8A detail", "IR8A detail", "IR8A trailer"},
       2,
       "ID number",
       3,
       "S1234567D   "},
      {"ir8a_supplement.txt",
       "Income Tax Format IR8A",
       {"IR8A header", "IR8A detail", "IR8A detail", "IR8A trailer"},
       1,
       "Basis year",
       3,
       "2013"},
      {"ir8s.txt",
       "Income Tax Format IR8S",
       {"IR8S header", "IR8S detail", "IR8S detail"},
       1,
       "Form name",
       259,
       "IR8S      "},
      {"appendix8a.txt",
       "Income Tax Format Appendix 8A",
       {"Appendix 8A header", "Appendix 8A detail", "Appendix 8A detail", "Appendix 8A detail"},
       3,
       "Record type",
       1,
       "1"},
      {"appendix8b_1.txt",
       "Income Tax Format Appendix 8B",
       {"Appendix 8B header", "Appendix 8B detail", "Appendix 8B detail", "Appendix 8B trailer"},
       1,
       "Form name",
       269,
       "       A8B"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const QString path = golden(c.file);
    for (size_t i = 0; i < c.records.size(); ++i) {
      const int line = static_cast<int>(i) + 1;
      auto r = checkFile(path, line, 1, 1);
      ASSERT_TRUE(r.ok()) << r.message().toStdString();
      ASSERT_TRUE(r->record) << "line " << line;
      EXPECT_EQ(r->record->kind, q(c.kind));
      EXPECT_EQ(r->record->record, q(c.records[i])) << "line " << line;
      EXPECT_EQ(r->record->expectedLength, r->length) << "line " << line;
      // The fields, one after the other, are the whole line.
      QString joined;
      int next = 1;
      for (const FieldSpan& f : r->record->fields) {
        EXPECT_EQ(f.position, next) << f.title.toStdString();
        next += f.width;
        joined += f.value;
      }
      auto whole = checkFile(path, line, 1, r->length);
      ASSERT_TRUE(whole.ok());
      EXPECT_EQ(joined, whole->result) << "line " << line;
    }
    auto r = checkFile(path, c.line, 0, 0);
    ASSERT_TRUE(r.ok() && r->record);
    const auto f = std::find_if(r->record->fields.begin(), r->record->fields.end(),
                                [&](const FieldSpan& s) { return s.title == q(c.title); });
    ASSERT_NE(f, r->record->fields.end()) << c.title;
    EXPECT_EQ(f->position, c.position);
    EXPECT_EQ(f->value, q(c.value));
    // One line more than the file holds.
    auto beyond = checkFile(path, static_cast<int>(c.records.size()) + 1, 1, 1);
    ASSERT_TRUE(beyond.ok());
    EXPECT_FALSE(beyond->found);
  }
}

// The segment-line files: recognised by the form of their "UNB" line, each line read back into
// the segment that reads it to its last character.
TEST(FileChecker, EverySegmentLineFileIsRecognisedAndEachLineReadIntoItsSegment) {
  struct Case {
    const char* file;
    const char* kind;
    std::map<int, const char*> records;  // by line, for a few lines
  } cases[] = {
      {"ir8a.txt", "Segment-line IR8A", {{1, "H1 UNB"}, {11, "H11 NAD"}, {12, "H12 COM"}}},
      {"supplement.txt", "Segment-line IR8A", {{2, "H2 UNH"}}},
      {"ir8s.txt", "Segment-line IR8S", {{1, "H1 UNB"}}},
      {"appendix8a.txt", "Segment-line Appendix 8A", {{3, "H3 BGM"}}},
      {"appendix8a_additional.txt", "Segment-line Appendix 8A", {{1, "H1 UNB"}}},
      {"appendix8b.txt", "Segment-line Appendix 8B", {{1, "H1 UNB"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const QString path = QStringLiteral(YEAREND_GOLDEN_DIR "/crimson/") + q(c.file);
    int lines = 0;
    for (int line = 1;; ++line) {
      auto r = checkFile(path, line, 1, 1 << 20);
      ASSERT_TRUE(r.ok()) << r.message().toStdString();
      if (!r->found) break;
      lines = line;
      ASSERT_TRUE(r->record) << "line " << line << ": " << r->result.toStdString();
      EXPECT_EQ(r->record->kind, q(c.kind));
      // The tag, then the elements one after the other to the end of the line.
      const auto& f = r->record->fields;
      ASSERT_FALSE(f.empty());
      EXPECT_EQ(f.front().title, q("Tag"));
      QString joined;
      for (const FieldSpan& span : f) joined += span.value.leftJustified(span.width);
      EXPECT_EQ(joined, r->result.leftJustified(joined.size())) << "line " << line;
      EXPECT_EQ(f.back().position + f.back().width - 1, r->length) << "line " << line;
      if (auto it = c.records.find(line); it != c.records.end()) {
        EXPECT_EQ(r->record->record, q(it->second)) << "line " << line;
      }
    }
    EXPECT_GT(lines, 20);
    auto last = checkFile(path, lines, 1, 99);
    ASSERT_TRUE(last.ok() && last->record);
    EXPECT_EQ(last->record->record, q("END RES"));
    EXPECT_EQ(last->result, q("RES  ZZ"));
  }
}

TEST(FileChecker, BadInputIsRefusedWithWhatAndWhere) {
  QTemporaryDir dir;
  const QString binary = dir.filePath(q("PROGRAM.TXT"));
  test::put(binary, QByteArray("ELF\x01\x02\n\x00\x00\x7f", 9));
  const QString missing = dir.filePath(q("NONE.TXT"));
  struct Case {
    const char* what;
    QString path;
    int line;
    const char* says;
  } cases[] = {
      {"a missing file", missing, 1, "Cannot open "},
      {"a folder", dir.path(), 1, "Cannot open "},
      {"line 0", golden("ir8a.txt"), 0, "Line 0 does not exist"},
      {"a zero byte", binary, 5, "is not a text file: line 2 holds a zero byte"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto r = checkFile(c.path, c.line, 1, 1);
    ASSERT_FALSE(r.ok());
    EXPECT_TRUE(r.message().contains(q(c.says))) << r.message().toStdString();
  }
  // A line without an end that runs on and on is not read whole.
  const QString endless = dir.filePath(q("ENDLESS.TXT"));
  test::put(endless, QByteArray(3 << 20, 'A'));
  auto r = checkFile(endless, 1, 1, 1);
  ASSERT_FALSE(r.ok());
  EXPECT_TRUE(r.message().contains(q("is longer than"))) << r.message().toStdString();

  for (const char* typed : {"", "abc", "1.5", "12x", "99999999999"}) {
    SCOPED_TRACE(typed);
    auto n = checkerNumber(q(typed), q("Line:"));
    ASSERT_FALSE(n.ok());
    EXPECT_EQ(n.message(), checker_messages::notANumber(q("Line:"), q(typed)));
  }
  EXPECT_EQ(*checkerNumber(q(" 12 "), q("Line:")), 12);
  EXPECT_EQ(*checkerNumber(q("-3"), q("Start Position :")), -3);
}

// Mutated files never crash the checker: each check either fails with a message or finds what
// it reads, and a recognised line always reads back into fields that lie within it.
TEST(FileChecker, MutatedFilesAreCheckedOrRefusedNeverCrash) {
  std::vector<QByteArray> inputs;
  for (const char* f : {"ir8a.txt", "ir8s.txt", "appendix8a.txt", "appendix8b_1.txt"})
    inputs.push_back(test::contentOf(golden(f)));
  for (const char* f : {"ir8a.txt", "appendix8b.txt"})
    inputs.push_back(
        test::contentOf(QStringLiteral(YEAREND_GOLDEN_DIR "/crimson/") + QString::fromLatin1(f)));
  QTemporaryDir dir;
  const QString path = dir.filePath(q("MUTATED.TXT"));
  QRandomGenerator rng(20150301);
  int recognised = 0, refused = 0;
  for (int i = 0; i < 600; ++i) {
    const QByteArray& base = inputs[static_cast<size_t>(i) % inputs.size()];
    const QByteArray bytes = test::mutate(base, rng, inputs);
    test::put(path, bytes);
    const int line = 1 + rng.bounded(12), start = rng.bounded(-2, 1300),
              end = rng.bounded(-2, 1300);
    auto r = checkFile(path, line, start, end);
    if (!r.ok()) {
      ++refused;
      EXPECT_FALSE(r.message().isEmpty());
      continue;
    }
    ASSERT_LE(r->result.size(), qMax(0, end - qMax(start, 1) + 1));
    if (r->found && r->record) {
      ++recognised;
      // The fields are read from the very line whose characters were shown.
      auto whole = checkFile(path, line, 1, r->length);
      ASSERT_TRUE(whole.ok());
      ASSERT_EQ(whole->result.size(), r->length);
      for (const FieldSpan& f : r->record->fields) {
        ASSERT_GE(f.position, 1);
        ASSERT_LE(f.value.size(), f.width);
        ASSERT_EQ(f.value, whole->result.mid(f.position - 1, f.width));
      }
    }
  }
  // The mutations leave most files recognisable and make some unreadable.
  EXPECT_GT(recognised, 100);
  EXPECT_GT(refused, 0);
}

// The registry takes a format described another way: a kind of its own, recognised by its
// first line, reading its lines into spans.
TEST(FileChecker, AKindRegisteredLaterIsRecognisedFromItsFirstLine) {
  FileKinds kinds;
  registerIncomeTaxFormatKinds(kinds);
  FileKind segments;
  segments.name = q("Segment lines");
  segments.recognises = [](const QString& first) { return first.startsWith(q("UNB  ")); };
  segments.read = [](const QString& line) -> std::optional<LineRecord> {
    LineRecord r{q("Segment lines"), line.left(5).trimmed(), 0, {}};
    r.fields.push_back({q("0"), q("Tag"), 1, 5, line.left(5)});
    r.fields.push_back({q("1"), q("Rest"), 6, int(line.size()) - 5, line.mid(5)});
    return r;
  };
  kinds.add(segments);
  QTemporaryDir dir;
  const QString path = dir.filePath(q("SEG.TXT"));
  test::put(path, "UNB  UNOA:2\r\nRFF  PY:123\r\n");
  auto r = checkFile(path, 2, 1, 3, kinds);
  ASSERT_TRUE(r.ok() && r->record);
  EXPECT_EQ(r->record->record, q("RFF"));
  EXPECT_EQ(r->record->fields[1].value, q("PY:123"));
  // The built-in registry does not know it.
  auto plain = checkFile(path, 2, 1, 3);
  ASSERT_TRUE(plain.ok());
  EXPECT_FALSE(plain->record);
}

}  // namespace
}  // namespace ye::submission
