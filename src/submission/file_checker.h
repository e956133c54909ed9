#pragma once
// The file checker: one line of a submission file, the characters between two positions of it
// and its length, so that field positions and record lengths can be verified by hand. When the
// file is one of the kinds the program writes, the line is also read back into its fields with
// their titles, positions and values.
//
// A kind of file is recognised from its first line (its header record): its content and its
// length. Each format registers its kinds in a FileKinds registry, reading a line with the very
// layouts its writers use: the fixed-length records of the Income Tax Format through
// registerIncomeTaxFormatKinds, the segment lines (a tag, then elements) through
// registerSegmentLineKinds. Another format registers a FileKind of its own whose `read` gives the
// same spans.

#include "base/result.h"
#include "submission/record_layout.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace ye::submission {

namespace checker_messages {
inline const QString kCaption = QStringLiteral("IRAS Checker Dialog");
inline const QString kRecordLength = QStringLiteral("Record Length : ");
inline QString cannotOpen(const QString& path, const QString& why) {
  return QStringLiteral("Cannot open %1: %2").arg(path, why);
}
inline QString notText(const QString& path, int line) {
  return QStringLiteral(
             "%1 is not a text file: line %2 holds a zero byte. Choose a submission text file.")
      .arg(path)
      .arg(line);
}
inline QString notANumber(const QString& what, const QString& typed) {
  return QStringLiteral("%1 \"%2\" is not a whole number.").arg(what, typed);
}
inline QString badLine(int line) {
  return QStringLiteral("Line %1 does not exist: lines are counted from 1.").arg(line);
}
inline QString beyondEnd(int line, int lines) {
  return QStringLiteral("The file has %1 line(s); there is no line %2.").arg(lines).arg(line);
}
}  // namespace checker_messages

// One field of a line read back: where it stands (1-based) and what it holds there. A line
// shorter than its record gives its last fields short or empty.
struct FieldSpan {
  QString no;  // "12", or a segment's element "D19.3"
  QString title;
  int position = 0;
  int width = 0;
  QString value;
};

// A line read back as one record of its file's kind.
struct LineRecord {
  QString kind;            // "Income Tax Format IR8A"
  QString record;          // "IR8A detail"
  int expectedLength = 0;  // the record's length, 0 where lines differ in length
  std::vector<FieldSpan> fields;
};

struct FileKind {
  QString name;
  // Whether a file whose first line (without its line end) is `first` is of this kind.
  std::function<bool(const QString& first)> recognises;
  // The record of one line of such a file; none when the line fits none of its records.
  std::function<std::optional<LineRecord>(const QString& line)> read;
};

class FileKinds {
 public:
  void add(FileKind kind) { m_kinds.push_back(std::move(kind)); }
  // The first kind that recognises the first line, or nullptr.
  const FileKind* recognise(const QString& first) const;
  const std::vector<FileKind>& kinds() const { return m_kinds; }

 private:
  std::vector<FileKind> m_kinds;
};

// The kinds of every file the program writes.
const FileKinds& fileKinds();

// The IR8A (and its supplement), IR8S, Appendix 8A and Appendix 8B files of the Income Tax
// Format: the header recognised by its length, its record type and its form name; each line
// read with the layout its record type names.
void registerIncomeTaxFormatKinds(FileKinds& kinds);

// The IR8A (and its supplement), IR8S, Appendix 8A (and its additional file) and Appendix 8B
// files of the segment-line format: recognised by the form their "UNB" line names; each line
// read with the segment of its file's groups that reads it to its last character.
void registerSegmentLineKinds(FileKinds& kinds);

// The spans of a fixed-length record read with `layout`.
std::vector<FieldSpan> readFixed(const Layout& layout, const QString& line);

// A number typed in an entry of the checker ("Line:", "Start Position :"), blanks around it
// allowed; `what` names the entry in the message.
Result<int> checkerNumber(const QString& typed, const QString& what);

struct CheckResult {
  int lines = 0;       // lines read: the whole file when the line is beyond its end
  bool found = false;  // the file has the line
  int length = 0;      // of the line, or of the last line read when it has not
  QString result;      // the characters from the start to the end position, both included
  std::optional<LineRecord> record;  // the line read back, when its file's kind is known
};

// Reads `path` up to line `line` (from 1). The characters are those of positions start to end
// (from 1; a start below 1 counts as 1, positions beyond the line are left out). The file is
// read as the program writes it, one byte a character; CR LF and LF both end a line. A file that
// cannot be opened, a line number below 1 and a zero byte (a binary file) fail; a line beyond
// the end is not a failure: `found` says so.
Result<CheckResult> checkFile(const QString& path, int line, int start, int end,
                              const FileKinds& kinds = fileKinds());

}  // namespace ye::submission
