#pragma once
// The line format of the segment-line submission files: every line is one segment, its tag
// padded with blanks (to 5, "UNB" to 156, "UNH" to 19) and then its elements at their widths
// with no separator; the whole line in capitals, ended by CR LF, in the Windows code page; the
// last line of a file is "RES" with "ZZ".
//
// Each segment of each group is described as data (`SegmentLayout`): its number in the group, its
// tag and its elements with their kinds and widths, literals included. The writers render a
// segment from its layout and the values of its elements; the file checker reads a line back into
// its elements with the same layout.

#include "base/money.h"
#include "base/result.h"
#include "submission/error_log.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <variant>
#include <vector>

namespace ye {
class OutputFile;
}

namespace ye::submission {

enum class Element {
  Literal,  // the layout's own characters (`literal`), blanks included
  Raw,      // QString as stored, no blank removed, no padding or cutting
  Left,     // QString padded on the right to `width`, cut to it when longer (and told)
  Right,    // the same padded on the left
  Blank,    // `width` blanks
  Date,     // QDate as YYYYMMDD, 8 blanks without one
  Whole,    // Money cut to whole dollars, "-" when negative, then Left(width)
  Cents11,  // Money in cents without the point, overpunched when negative, then Left(width)
  Fixed,    // Money or Scaled5 with `decimals` decimals, then Left(width)
  Short,    // Money or Scaled5 in its shortest decimal form, then Left(width)
};

struct ElementLayout {
  const char* title;
  Element kind;
  // The element's width. A Literal's is its length; a Raw element has none (0) unless its
  // values always have one, which then only serves to read a line back.
  int width = 0;
  int decimals = 0;               // Fixed
  const char* literal = nullptr;  // Literal
  // Nothing at all is written when the element gets no value (an ID type the employee lacks).
  bool omitWhenAbsent = false;
  // What an element given no value writes instead (as Left(width)): the "0" that stands for an
  // amount the rules leave out, the zeros of an empty refund. Without it an absent amount is
  // written as zero in its own encoding.
  const char* absent = nullptr;
};

struct SegmentLayout {
  const char* no;   // "H1", "D19": the segment's number in its group
  const char* tag;  // "RFF", "MOA"
  std::vector<ElementLayout> elements;
};

// How wide the tag of a line is.
int tagWidth(QStringView tag);

using ElementValue = std::variant<std::monostate, QString, Money, Scaled5, QDate>;

// One segment being put together: the values of its elements that are not Literal or Blank, in
// order.
class Segment {
 public:
  explicit Segment(const SegmentLayout& layout);
  Segment& add(ElementValue value);
  const SegmentLayout& layout() const { return *m_layout; }

  // The line in capitals, without its line end. The titles of the elements that did not fit go
  // to `overflows` (a text is cut to its width, an amount keeps every digit); a value of the
  // wrong kind, or a number of values other than the layout's, fails.
  Result<QString> render(QStringList* overflows = nullptr) const;

 private:
  const SegmentLayout* m_layout;
  std::vector<ElementValue> m_values;
};

// "RES  ZZ", the last line of every file.
QString closingLine();

// The line in capitals: letters only, one character for one, so that no line changes length.
QString upperLine(const QString& line);

// Renders the segment and writes it as one line. An element that did not fit and a character
// the Windows code page lacks are logged for `who` ("Employee 000123", "IR8A header").
Status writeSegment(OutputFile& file, const Segment& segment, ErrorLog& log, const QString& who);
// A line already rendered (the closing line, a literal segment): capitals, code page, CR LF.
Status writeSegmentLine(OutputFile& file, const QString& line, ErrorLog& log, const QString& who);

// The bytes of a line in the Windows code page; false when a character is not in it (it is
// written as "?").
bool toWindows1252(const QString& line, QByteArray& out);

// Reading a line back: where each element of the layout stands in it (1-based), and what it
// holds there. A Raw element without a width takes the rest of the line.
struct ElementSpan {
  const ElementLayout* element;  // nullptr for the tag
  int position = 0;
  int width = 0;
  QString value;
};
std::vector<ElementSpan> readSegment(const SegmentLayout& layout, const QString& line);

// The layout among `layouts` whose tag and leading literals the line starts with, the longest such
// match first; nullptr when none does.
const SegmentLayout* matchSegment(const std::vector<SegmentLayout>& layouts, const QString& line);
// The first layout among `layouts` that the line starts like and that reads it element by
// element to its last character; nullptr when none does. Segments of two groups may begin alike
// (a header's and a detail's "RFF  AWM"): this tells which of them the line is.
const SegmentLayout* segmentReadingWhole(const std::vector<SegmentLayout>& layouts,
                                         const QString& line);

}  // namespace ye::submission
