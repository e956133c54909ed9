/*
 * Reads the tables of a TrueType face and writes a smaller font file holding only chosen outlines.
 * load checks the table sizes and glyph offsets once, and the other methods rely on those checks
 * when they index the tables. A caller marks the glyphs it needs with addWithParts, which also
 * marks the parts of composites, and then passes the same marks to subset. subset rebuilds the
 * outlines, their offsets and the metrics, and writes them with the remaining tables behind a
 * fresh table directory and checksums.
 */
#include "reports/font_subset.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace ye::reports {

namespace {

// Big-endian numbers at a place the caller has checked lies within the table.
quint16 u16(const QByteArray& data, qsizetype at) {
  // The casts to uchar matter where char is signed: a byte of 0x80 or more would otherwise spread
  // its sign over the high byte.
  return static_cast<quint16>(static_cast<uchar>(data.at(at)) << 8 |
                              static_cast<uchar>(data.at(at + 1)));
}
qint16 s16(const QByteArray& data, qsizetype at) { return static_cast<qint16>(u16(data, at)); }
quint32 u32(const QByteArray& data, qsizetype at) {
  return quint32{u16(data, at)} << 16 | u16(data, at + 2);
}

void put16(QByteArray& out, quint16 v) {
  out.append(static_cast<char>(v >> 8));
  out.append(static_cast<char>(v & 0xff));
}
void put32(QByteArray& out, quint32 v) {
  put16(out, static_cast<quint16>(v >> 16));
  put16(out, static_cast<quint16>(v & 0xffff));
}
void set32(QByteArray& out, qsizetype at, quint32 v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>(v >> (24 - 8 * i) & 0xff);
}

// Adds the data up as big-endian 32-bit words, wrapping on overflow. A short tail counts as if
// padded with zeros, so the sum equals that of the padded table in the file: 00 00 00 01 80 gives
// 0x80000001.
quint32 checksum(const QByteArray& data) {
  quint32 sum = 0;
  const qsizetype whole = data.size() / 4 * 4;
  for (qsizetype i = 0; i < whole; i += 4) sum += u32(data, i);
  if (whole < data.size()) {
    std::array<uchar, 4> tail{};
    for (qsizetype i = whole; i < data.size(); ++i)
      tail[static_cast<size_t>(i - whole)] = static_cast<uchar>(data[i]);
    sum += quint32{tail[0]} << 24 | quint32{tail[1]} << 16 | quint32{tail[2]} << 8 | tail[3];
  }
  return sum;
}

// With 2048 units to the em, 1434 units give 700.2 and so 700.
int thousandths(int units, int unitsPerEm) {
  return static_cast<int>(std::lround(units * 1000.0 / unitsPerEm));
}

// Composite glyph flags.
constexpr quint16 kArgsAreWords = 0x0001;
constexpr quint16 kHaveScale = 0x0008;
constexpr quint16 kMoreComponents = 0x0020;
constexpr quint16 kHaveXYScale = 0x0040;
constexpr quint16 kHaveTwoByTwo = 0x0080;
constexpr quint16 kHaveInstructions = 0x0100;

// The horizontal pairs of a kerning table's first subtables of format 0.
std::vector<std::pair<quint32, qint16>> kerningPairs(const QByteArray& kern) {
  std::vector<std::pair<quint32, qint16>> pairs;
  // A table of another version gives no pairs, and kerning then answers 0.
  if (kern.size() < 4 || u16(kern, 0) != 0) return pairs;
  const int tables = u16(kern, 2);
  qsizetype at = 4;
  // The 14 bytes are the subtable's 6-byte header and the 8 bytes that format 0 puts before its
  // pairs.
  for (int t = 0; t < tables && at + 14 <= kern.size(); ++t) {
    const quint16 length = u16(kern, at + 2);
    const quint16 coverage = u16(kern, at + 4);
    // Format 0, horizontal, not minimum values nor cross-stream.
    if ((coverage >> 8) == 0 && (coverage & 0x07) == 0x01) {
      const int count = u16(kern, at + 6);
      // The pairs are bounded by the table's end and not by the subtable's length, a 16-bit field
      // that cannot cover more than 10,920 pairs.
      for (int i = 0; i < count && at + 14 + 6 * (i + 1) <= kern.size(); ++i) {
        const qsizetype p = at + 14 + 6 * i;
        pairs.emplace_back(quint32{u16(kern, p)} << 16 | u16(kern, p + 2), s16(kern, p + 4));
      }
    }
    // A length shorter than the header cannot be stepped over; zero would read the same subtable
    // again.
    if (length < 6) break;
    at += length;
  }
  // kerning searches by halves and needs this order. Where a pair occurs twice, the smaller value
  // sorts first and is the one found.
  std::sort(pairs.begin(), pairs.end());
  return pairs;
}

}  // namespace

std::optional<TrueTypeFace> TrueTypeFace::load(const QRawFont& font) {
  if (!font.isValid()) return std::nullopt;
  TrueTypeFace face;
  face.m_head = font.fontTable("head");
  face.m_hhea = font.fontTable("hhea");
  face.m_maxp = font.fontTable("maxp");
  face.m_hmtx = font.fontTable("hmtx");
  face.m_glyf = font.fontTable("glyf");
  const QByteArray loca = font.fontTable("loca");
  // The sizes cover the fixed fields read below, such as the offset format at byte 50 of head.
  if (face.m_head.size() < 54 || face.m_hhea.size() < 36 || face.m_maxp.size() < 6 ||
      face.m_glyf.isEmpty() || loca.isEmpty())
    return std::nullopt;

  face.m_unitsPerEm = u16(face.m_head, 18);
  // This also keeps thousandths from dividing by zero.
  if (face.m_unitsPerEm < 16) return std::nullopt;
  face.m_glyphCount = u16(face.m_maxp, 4);
  face.m_hMetrics = u16(face.m_hhea, 34);
  const bool longOffsets = s16(face.m_head, 50) != 0;
  const auto count = static_cast<qsizetype>(face.m_glyphCount);
  // The first m_hMetrics entries of hmtx take 4 bytes (advance and bearing), the rest only 2 for
  // the bearing. With 100 glyphs and 98 full entries that is 4 * 98 + 2 * 2 = 396 bytes.
  if (face.m_hMetrics < 1 || face.m_hMetrics > face.m_glyphCount ||
      face.m_hmtx.size() < 4 * face.m_hMetrics + 2 * (count - face.m_hMetrics) ||
      loca.size() < (count + 1) * (longOffsets ? 4 : 2))
    return std::nullopt;

  face.m_offsets.resize(static_cast<size_t>(count) + 1);
  for (qsizetype g = 0; g <= count; ++g) {
    // Short offsets are stored halved: 300 means byte 600. Offsets that run backwards or past glyf
    // reject the face, so a glyph's end is not before its start and both lie within the table.
    const quint32 offset = longOffsets ? u32(loca, g * 4) : quint32{u16(loca, g * 2)} * 2;
    if (offset > static_cast<quint32>(face.m_glyf.size()) ||
        (g > 0 && offset < face.m_offsets[static_cast<size_t>(g - 1)]))
      return std::nullopt;
    face.m_offsets[static_cast<size_t>(g)] = offset;
  }
  face.m_advances.resize(static_cast<size_t>(count));
  for (int g = 0; g < face.m_glyphCount; ++g)
    face.m_advances[static_cast<size_t>(g)] =
        u16(face.m_hmtx, 4 * std::min(g, face.m_hMetrics - 1));

  face.m_kerning = kerningPairs(font.fontTable("kern"));

  Metrics& m = face.m_metrics;
  const int upem = face.m_unitsPerEm;
  m.xMin = thousandths(s16(face.m_head, 36), upem);
  m.yMin = thousandths(s16(face.m_head, 38), upem);
  m.xMax = thousandths(s16(face.m_head, 40), upem);
  m.yMax = thousandths(s16(face.m_head, 42), upem);
  m.ascent = thousandths(s16(face.m_hhea, 4), upem);
  m.descent = thousandths(s16(face.m_hhea, 6), upem);
  m.capHeight = m.ascent;
  const QByteArray os2 = font.fontTable("OS/2");
  // The capital height is at byte 88 and exists only from version 2 of the table; older ones keep
  // the ascent set above.
  if (os2.size() >= 90 && u16(os2, 0) >= 2) m.capHeight = thousandths(s16(os2, 88), upem);
  const QByteArray post = font.fontTable("post");
  // The angle is a signed 16.16 fixed-point number: 0xFFF38000 is -12.5 degrees.
  if (post.size() >= 8) m.italicAngle = static_cast<qint32>(u32(post, 4)) / 65536.0;
  return face;
}

int TrueTypeFace::advance(quint32 glyph) const {
  return glyph < m_advances.size() ? m_advances[glyph] : 0;
}

int TrueTypeFace::kerning(quint32 left, quint32 right) const {
  if (m_kerning.empty()) return 0;
  // Must be packed as in kerningPairs. Both glyph numbers have to fit 16 bits: left 36 and right
  // 57 give 2359353.
  const quint32 key = left << 16 | right;
  const auto it = std::lower_bound(m_kerning.begin(), m_kerning.end(), key,
                                   [](const auto& pair, quint32 k) { return pair.first < k; });
  return it != m_kerning.end() && it->first == key ? it->second : 0;
}

// Walks the parts of a composite glyph whose list starts at `at`: each a flags word and a glyph
// number, then its placement. Calls onPart with each part's place and flags; gives the place
// after the last part.
template <class OnPart>
qsizetype forEachPart(const QByteArray& data, qsizetype at, qsizetype end, OnPart onPart) {
  // The limit of 64 parts and the check against the end stop a list whose flags go on announcing
  // more.
  for (int guard = 0; guard < 64 && at + 4 <= end; ++guard) {
    const quint16 flags = u16(data, at);
    onPart(at, flags);
    // A part takes 4 bytes for flags and glyph number, 2 or 4 for its placement, and up to 8 for a
    // scale; with word arguments and separate x and y scales it is 12.
    at += 4 + ((flags & kArgsAreWords) ? 4 : 2);
    if (flags & kHaveScale)
      at += 2;
    else if (flags & kHaveXYScale)
      at += 4;
    else if (flags & kHaveTwoByTwo)
      at += 8;
    if (!(flags & kMoreComponents)) break;
  }
  return std::min(at, end);
}

void TrueTypeFace::addWithParts(quint32 glyph, std::vector<bool>& used) const {
  // The mark is set before the parts are followed, so composites that refer to each other still
  // come to an end. `used` needs an entry for each glyph of the face.
  if (glyph >= static_cast<quint32>(m_glyphCount) || used[glyph]) return;
  used[glyph] = true;
  const qsizetype start = m_offsets[glyph];
  const qsizetype end = m_offsets[glyph + 1];
  // A negative contour count marks a composite. Its parts follow the 10-byte header of count and
  // bounding box.
  if (end - start < 10 || s16(m_glyf, start) >= 0) return;
  forEachPart(m_glyf, start + 10, end,
              [&](qsizetype at, quint16) { addWithParts(u16(m_glyf, at + 2), used); });
}

// The glyph's outline without its hinting instructions, which are a good part of its bytes.
void TrueTypeFace::appendWithoutHinting(QByteArray& out, int glyph) const {
  const qsizetype start = m_offsets[static_cast<size_t>(glyph)];
  const qsizetype end = m_offsets[static_cast<size_t>(glyph) + 1];
  if (end - start < 10) return;
  const qint16 contours = s16(m_glyf, start);
  if (contours >= 0) {
    // The end point of each contour takes 2 bytes, then comes the instruction length. With 2
    // contours the length is at start + 14; 100 bytes of instructions put the rest at start + 116.
    const qsizetype lengthAt = start + 10 + 2 * qsizetype{contours};
    // When the lengths do not fit the glyph, it is copied whole.
    if (lengthAt + 2 > end || lengthAt + 2 + u16(m_glyf, lengthAt) > end) {
      out.append(m_glyf.constData() + start, end - start);
      return;
    }
    const qsizetype rest = lengthAt + 2 + u16(m_glyf, lengthAt);
    out.append(m_glyf.constData() + start, lengthAt - start);
    put16(out, 0);
    out.append(m_glyf.constData() + rest, end - rest);
    return;
  }
  // A composite: its parts as they are, without the flag that says instructions follow them,
  // and without the instructions.
  const qsizetype first = out.size();
  // Only the place after the last part is wanted here; the copy stops there, which drops the
  // instructions.
  const qsizetype partsEnd = forEachPart(m_glyf, start + 10, end, [](qsizetype, quint16) {});
  out.append(m_glyf.constData() + start, partsEnd - start);
  // Changes the copy while walking it. That works because the walk has read the flags before the
  // call, and the bits that give a part's size and announce the next one stay as they were.
  forEachPart(out, first + 10, out.size(), [&out](qsizetype at, quint16 flags) {
    out[at + 1] = static_cast<char>(flags & ~kHaveInstructions & 0xff);
    out[at] = static_cast<char>((flags & ~kHaveInstructions) >> 8);
  });
}

QByteArray TrueTypeFace::subset(const std::vector<bool>& used) const {
  QByteArray glyf;
  QByteArray loca;
  loca.reserve((m_glyphCount + 1) * 4);
  for (int g = 0; g < m_glyphCount; ++g) {
    // Noted before the outline is added, so a glyph left out shares its offset with the next one
    // and has no length.
    put32(loca, static_cast<quint32>(glyf.size()));
    if (!used[static_cast<size_t>(g)]) continue;
    appendWithoutHinting(glyf, g);
    while (glyf.size() % 4) glyf.append('\0');
  }
  // The extra entry gives the last glyph its end.
  put32(loca, static_cast<quint32>(glyf.size()));

  // Only the glyphs kept keep their metrics: a PDF reader takes the widths from the PDF.
  // The last full entry stays too: the glyphs after it take their advance from it.
  QByteArray hmtx(m_hmtx.size(), '\0');
  for (int g = 0; g < m_glyphCount; ++g) {
    if (!used[static_cast<size_t>(g)] && g != m_hMetrics - 1) continue;
    // With 98 full entries, glyph 99 has its bearing at 4 * 98 + 2 * 1 = 394.
    const qsizetype at = g < m_hMetrics ? 4 * g : 4 * m_hMetrics + 2 * (g - m_hMetrics);
    const qsizetype width = g < m_hMetrics ? 4 : 2;
    for (qsizetype i = 0; i < width; ++i) hmtx[at + i] = m_hmtx[at + i];
  }

  QByteArray head = m_head;
  set32(head, 8, 0);  // the whole file's checksum, set below
  // Must agree with loca, which was written above with 32-bit offsets whatever the face itself
  // uses.
  head[50] = '\0';    // long glyph offsets
  head[51] = '\1';

  struct Table {
    const char* tag;
    const QByteArray* data;
  };
  // In the order of their tags, as the table directory must be. Without the hinting programs:
  // a PDF reader scales the outlines as they are.
  const std::array<Table, 6> all{{{"glyf", &glyf},
                                  {"head", &head},
                                  {"hhea", &m_hhea},
                                  {"hmtx", &hmtx},
                                  {"loca", &loca},
                                  {"maxp", &m_maxp}}};
  std::vector<Table> tables;
  for (const Table& t : all)
    if (!t.data->isEmpty()) tables.push_back(t);

  const auto count = static_cast<quint16>(tables.size());
  quint16 power = 1;
  quint16 log2 = 0;
  // Finds the largest power of two within the count, for the directory's search fields: six tables
  // give 4 and log2 2, so the fields are 64, 2 and 32.
  while (power * 2 <= count) {
    power *= 2;
    ++log2;
  }
  QByteArray out;
  put32(out, 0x00010000);
  put16(out, count);
  put16(out, static_cast<quint16>(power * 16));
  put16(out, log2);
  put16(out, static_cast<quint16>(count * 16 - power * 16));
  // The data begins after the 12-byte header and 16 bytes for each table: at 108 for six.
  quint32 offset = 12 + 16 * quint32{count};
  qsizetype headAt = 0;
  for (const Table& t : tables) {
    out.append(t.tag, 4);
    put32(out, checksum(*t.data));
    put32(out, offset);
    put32(out, static_cast<quint32>(t.data->size()));
    if (t.data == &head) headAt = offset;
    // Rounds up to a multiple of 4, as 54 to 56, matching the padding written below; otherwise the
    // directory would point to the wrong places.
    offset += (static_cast<quint32>(t.data->size()) + 3) & ~3u;
  }
  for (const Table& t : tables) {
    out.append(*t.data);
    while (out.size() % 4) out.append('\0');
  }
  // Comes last, since it sums the finished file with the field still zero. The value makes the
  // whole file add up to 0xB1B0AFBA, as the format requires.
  set32(out, headAt + 8, 0xB1B0AFBAu - checksum(out));
  return out;
}

}  // namespace ye::reports
