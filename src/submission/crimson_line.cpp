/*
 * Turns segments described as data into lines without separators, and cuts such lines back into
 * their elements. For writing, a Segment gathers values in layout order, render gives each its
 * encoded text and puts the line in capitals, and the line is then converted to Windows-1252 bytes
 * and written with CR LF. For reading, a layout is picked by how the line begins, or also by where
 * it ends, and the line is cut at that layout's widths. Both directions share the layout and
 * tagWidth, so changing a width moves every later position in writing and reading alike.
 */
#include "submission/crimson_line.h"

#include "base/output_file.h"
#include "submission/itf_fields.h"

#include <algorithm>

namespace ye::submission {

namespace {

// The Windows code page from 0x80 to 0x9F; 0 where it has no character.
constexpr char16_t kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

QString title(const ElementLayout& e) { return QString::fromLatin1(e.title); }

Error wrongKind(const SegmentLayout& layout, const ElementLayout& e) {
  return fail(QStringLiteral("segment %1 (%2): element %3 cannot hold a value of that kind")
                  .arg(QString::fromLatin1(layout.no), QString::fromLatin1(layout.tag), title(e)));
}

// The text of one element with a value, or a failure when the value is of the wrong kind.
Result<Fit> encode(const SegmentLayout& layout, const ElementLayout& e, const ElementValue& v) {
  // No value gets this far only when the element has neither `omitWhenAbsent` nor `absent`, since
  // render deals with those first. Text and dates then become blanks, Raw nothing, and amounts a
  // zero in their own encoding.
  const bool absent = std::holds_alternative<std::monostate>(v);
  const auto* text = std::get_if<QString>(&v);
  const auto* money = std::get_if<Money>(&v);
  const auto* scaled = std::get_if<Scaled5>(&v);
  switch (e.kind) {
    case Element::Raw:
      if (absent) return Fit{};
      if (!text) return wrongKind(layout, e);
      return Fit{*text, false};
    case Element::Left:
    case Element::Right:
      if (!absent && !text) return wrongKind(layout, e);
      return e.kind == Element::Left ? left(absent ? QString() : *text, e.width)
                                     : right(absent ? QString() : *text, e.width);
    case Element::Date:
      if (absent) return Fit{blank(8), false};
      if (const auto* d = std::get_if<QDate>(&v)) return Fit{date(*d), false};
      return wrongKind(layout, e);
    case Element::Whole:
    case Element::Cents11: {
      if (!absent && !money) return wrongKind(layout, e);
      const Money m = money ? *money : Money{};
      return e.kind == Element::Whole ? whole(m, e.width) : cents11(m, e.width);
    }
    case Element::Fixed:
    case Element::Short:
      // Scaled5 is taken first, so that below only Money or no value is left to accept, and no
      // value counts as zero Money.
      if (scaled)
        return e.kind == Element::Fixed ? fixedPoint(*scaled, e.decimals, e.width)
                                        : shortest(*scaled, e.width);
      if (!absent && !money) return wrongKind(layout, e);
      return e.kind == Element::Fixed ? fixedPoint(money ? *money : Money{}, e.decimals, e.width)
                                      : shortest(money ? *money : Money{}, e.width);
    case Element::Literal:
    case Element::Blank:
      break;
  }
  // Literal and Blank end here because they take no value; render writes both itself and never
  // passes them on.
  return wrongKind(layout, e);
}

// Measured from the text because a literal's `width` may be left at 0. Latin-1 gives one character
// per byte, so this equals what render writes.
int literalWidth(const ElementLayout& e) {
  return e.literal ? static_cast<int>(qstrlen(e.literal)) : 0;
}

}  // namespace

int tagWidth(QStringView tag) {
  if (tag == u"UNB") return 156;
  if (tag == u"UNH") return 19;
  return 5;
}

// Only the address is kept, so the layout must outlive the segment.
Segment::Segment(const SegmentLayout& layout) : m_layout(&layout) {}

// Nothing is checked here; render reports a wrong kind or count. An element without a value still
// needs its own call, with std::monostate, or the values after it would slide onto the wrong
// elements.
Segment& Segment::add(ElementValue value) {
  m_values.push_back(std::move(value));
  return *this;
}

Result<QString> Segment::render(QStringList* overflows) const {
  const QString tag = QString::fromLatin1(m_layout->tag);
  QString line = tag.leftJustified(tagWidth(tag), u' ');
  std::size_t next = 0;
  for (const ElementLayout& e : m_layout->elements) {
    if (e.kind == Element::Literal) {
      line += QString::fromLatin1(e.literal);
      continue;
    }
    if (e.kind == Element::Blank) {
      line += blank(e.width);
      continue;
    }
    if (next >= m_values.size())
      return fail(QStringLiteral("segment %1 (%2): no value for element %3")
                      .arg(QString::fromLatin1(m_layout->no), tag, title(e)));
    // The value is used up before its absence is looked at, so an omitted element still takes its
    // place in the order.
    const ElementValue& v = m_values[next++];
    if (std::holds_alternative<std::monostate>(v)) {
      if (e.omitWhenAbsent) continue;
      if (e.absent) {
        line += left(QString::fromLatin1(e.absent), e.width).text;
        continue;
      }
    }
    auto fit = encode(*m_layout, e, v);
    if (!fit) return fit.error();
    if (fit->overflow && overflows) overflows->append(title(e));
    line += fit->text;
  }
  // Too few values have already failed inside the loop, so this catches surplus ones: four values
  // for a layout that takes three give "4 values for 3 elements".
  if (next != m_values.size())
    return fail(QStringLiteral("segment %1 (%2): %3 values for %4 elements")
                    .arg(QString::fromLatin1(m_layout->no), tag)
                    .arg(m_values.size())
                    .arg(next));
  return upperLine(line);
}

QString closingLine() { return QStringLiteral("RES  ZZ"); }

QString upperLine(const QString& line) {
  QString out = line;
  for (QChar& c : out) {
    // Only a capital that is one character of the code page: "ß" and "ÿ" stay as they are.
    const QChar up = c.toUpper();
    // A small letter below 0x100 whose capital lies above it is kept: "ÿ" would become U+0178.
    // Letters already above, such as "š" (U+0161), do change, here to U+0160.
    if (up != c && (up.unicode() < 0x100 || c.unicode() >= 0x100)) c = up;
  }
  return out;
}

bool toWindows1252(const QString& line, QByteArray& out) {
  out.clear();
  // Two bytes more than the text, for the CR LF that writeCodePageLine appends.
  out.reserve(line.size() + 2);
  bool ok = true;
  for (const QChar c : line) {
    const char16_t u = c.unicode();
    // In these two ranges the code page and Unicode have the same numbers; only 0x80 to 0x9F needs
    // the table.
    if (u < 0x80 || (u >= 0xA0 && u < 0x100)) {
      out += static_cast<char>(u);
      continue;
    }
    const auto* hit = std::find(std::begin(kHigh), std::end(kHigh), u);
    if (u != 0 && hit != std::end(kHigh)) {
      // The place in the table gives the byte: "€" is at 0 and becomes 0x80, "™" at 25 becomes
      // 0x99.
      out += static_cast<char>(0x80 + (hit - std::begin(kHigh)));
    } else {
      out += '?';
      ok = false;
    }
  }
  return ok;
}

namespace {

// The line in the code page with its CR LF; a character the code page lacks is logged as one of
// `where`, and the line is written with a "?" in its place.
Status writeCodePageLine(OutputFile& file, const QString& line, ErrorLog& log, const QString& who,
                         const QString& where) {
  QByteArray bytes;
  if (!toWindows1252(line, bytes)) log.log(log_messages::notLatin(who, where));
  bytes += "\r\n";
  return file.write(bytes);
}

}  // namespace

Status writeSegmentLine(OutputFile& file, const QString& line, ErrorLog& log, const QString& who) {
  return writeCodePageLine(file, upperLine(line), log, who,
                           QString::fromLatin1(line.left(5).trimmed().toLatin1()));
}

Status writeSegment(OutputFile& file, const Segment& segment, ErrorLog& log, const QString& who) {
  QStringList overflows;
  auto line = segment.render(&overflows);
  // A failed render returns before anything is logged or written for this segment, while an
  // overflow is only logged and its line still goes out.
  if (!line) return line.error();
  for (const QString& element : overflows) log.log(log_messages::tooWide(who, element));
  return writeCodePageLine(file, *line, log, who,
                           QStringLiteral("%1 %2").arg(QString::fromLatin1(segment.layout().tag),
                                                       QString::fromLatin1(segment.layout().no)));
}

std::vector<ElementSpan> readSegment(const SegmentLayout& layout, const QString& line) {
  std::vector<ElementSpan> out;
  const int tagW = tagWidth(QString::fromLatin1(layout.tag));
  out.push_back({nullptr, 1, tagW, line.left(tagW)});
  int pos = tagW;  // 0-based
  for (const ElementLayout& e : layout.elements) {
    // A line that ends early yields fewer spans than the layout has elements, which
    // segmentReadingWhole relies on.
    if (pos >= line.size()) break;
    int width = e.kind == Element::Literal ? literalWidth(e)
                : e.kind == Element::Date  ? 8
                                           : e.width;
    if (e.kind == Element::Raw && width == 0) width = static_cast<int>(line.size()) - pos;
    width = std::min(width, static_cast<int>(line.size()) - pos);
    // `pos` counts from 0 and the span from 1: after a tag of 5, an element of width 8 stands at
    // position 6 and the next one at 14.
    out.push_back({&e, pos + 1, width, line.mid(pos, width)});
    pos += width;
  }
  return out;
}

namespace {

// The length of the layout's tag and leading literals when the line begins with them, else -1.
int matchedPrefix(const SegmentLayout& layout, const QString& line) {
  // The comparison is case-sensitive and lines are written in capitals, so a layout's leading
  // literals must be in capitals to be found again.
  const QString tag = QString::fromLatin1(layout.tag);
  QString prefix = tag.leftJustified(tagWidth(tag), u' ');
  for (const ElementLayout& e : layout.elements) {
    if (e.kind != Element::Literal) break;
    prefix += QString::fromLatin1(e.literal);
  }
  return line.startsWith(prefix) ? static_cast<int>(prefix.size()) : -1;
}

}  // namespace

const SegmentLayout* matchSegment(const std::vector<SegmentLayout>& layouts, const QString& line) {
  const SegmentLayout* best = nullptr;
  int bestLength = -1;
  for (const SegmentLayout& layout : layouts) {
    const int length = matchedPrefix(layout, line);
    // Strictly longer, so of two equal matches the earlier layout in the list wins.
    if (length > bestLength) {
      best = &layout;
      bestLength = length;
    }
  }
  return best;
}

const SegmentLayout* segmentReadingWhole(const std::vector<SegmentLayout>& layouts,
                                         const QString& line) {
  for (const SegmentLayout& layout : layouts) {
    if (matchedPrefix(layout, line) < 0) continue;
    const std::vector<ElementSpan> spans = readSegment(layout, line);
    // Every element must have a span and the last must end the line. With a tag of 5 and widths 3
    // and 10, the last span starts at 9 and ends at 9 + 10 - 1 = 18, so a line of 19 characters is
    // refused.
    if (spans.size() == layout.elements.size() + 1 &&
        spans.back().position + spans.back().width - 1 == line.size())
      return &layout;
  }
  return nullptr;
}

}  // namespace ye::submission
