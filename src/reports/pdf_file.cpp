#include "reports/pdf_file.h"

#include "reports/font_subset.h"

#include <QDateTime>
#include <QFont>
#include <QHash>
#include <QPageSize>
#include <QRawFont>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace ye::reports {

namespace {

constexpr double kPtPerMm = 72.0 / 25.4;
// The hatching's grey (Qt::gray), as the painted pages have it.
constexpr const char* kHatchGrey = "0.627 0.627 0.643 RG\n";
constexpr double kHatchLineMm = 0.1;

// Text is measured at 1200 dots an inch, where the font engine takes the size in whole pixels;
// drawn at that size, every line ends where the layout measured it, as on the printed page.
double drawnSize(double points) {
  constexpr double kMeasureDpi = 1200;
  return std::round(points * kMeasureDpi / 72) * 72 / kMeasureDpi;
}

void number(std::string& out, long long v) {
  std::array<char, 24> buf{};
  const auto result = std::to_chars(buf.data(), buf.data() + buf.size(), v);
  out.append(buf.data(), result.ptr);
}

// A number as PDF writes it: at most three decimals, no trailing zeros.
void number(std::string& out, double v) {
  long long scaled = std::llround(v * 1000);
  if (scaled < 0) {
    out += '-';
    scaled = -scaled;
  }
  number(out, scaled / 1000);
  int fraction = static_cast<int>(scaled % 1000);
  if (fraction == 0) return;
  out += '.';
  int digits = 3;
  while (fraction % 10 == 0) {
    fraction /= 10;
    --digits;
  }
  for (int d = digits - 1, div = digits == 3 ? 100 : digits == 2 ? 10 : 1; d >= 0; --d, div /= 10)
    out += static_cast<char>('0' + fraction / div % 10);
}

void numbers(std::string& out, std::initializer_list<double> values, const char* op) {
  for (double v : values) {
    number(out, v);
    out += ' ';
  }
  out += op;
  out += '\n';
}

void hex4(std::string& out, quint32 v) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  out += kDigits[(v >> 12) & 0xf];
  out += kDigits[(v >> 8) & 0xf];
  out += kDigits[(v >> 4) & 0xf];
  out += kDigits[v & 0xf];
}

// A character as UTF-16 in hex, as a ToUnicode map gives it.
void utf16Hex(std::string& out, char32_t c) {
  if (c < 0x10000) {
    hex4(out, c);
    return;
  }
  const char32_t v = c - 0x10000;
  hex4(out, 0xD800 + (v >> 10));
  hex4(out, 0xDC00 + (v & 0x3ff));
}

QByteArray deflated(const std::string& data) {
  if (data.empty()) return {};
  // qCompress puts the length in front of the zlib stream; a PDF takes the stream alone.
  return qCompress(reinterpret_cast<const uchar*>(data.data()), static_cast<qsizetype>(data.size()))
      .mid(4);
}
QByteArray deflated(const QByteArray& data) { return qCompress(data).mid(4); }

// What this thread has seen of one kind of page (a document title and page number): each
// item's last content, by the item's name and place among the items of that name, and whether it
// ever changed from one document to the next. The items that never changed are the page's fixed
// part, the same on every employee's document, written in a stream of its own that is compressed
// once. Drawing them before the rest changes nothing, as nothing this writer draws hides anything
// (there are no fills). Whatever is learnt, a stream is only reused when it is byte for byte the
// same.
struct PageMemory {
  QHash<QString, int> names;                  // an item name's number
  std::vector<std::vector<int>> slotsByName;  // by name number and occurrence on the page
  std::vector<int> seen;                      // occurrences of each name on the page so far
  std::vector<std::string> last;
  std::vector<bool> filled;  // whether the slot has held anything yet
  std::vector<bool> varies;
  // The item last written in each slot, and whether its content may be used again as it is
  // when the same item comes again (not when it needed glyphs beyond the ready subsets).
  std::vector<PlacedItem> lastItem;
  std::vector<bool> reusable;
  double height = 0;

  void startPage(double pageHeight) {
    std::fill(seen.begin(), seen.end(), 0);
    if (pageHeight != height) {
      std::fill(reusable.begin(), reusable.end(), false);
      height = pageHeight;
    }
  }

  // The slot of the item, by its name and how many items of that name came before it on the
  // page (made when first seen), or -1 when there are too many.
  int slot(const QString& name) {
    auto it = names.constFind(name);
    if (it == names.cend()) {
      if (names.size() >= 4096) return -1;
      it = names.insert(name, static_cast<int>(slotsByName.size()));
      slotsByName.emplace_back();
      seen.push_back(0);
    }
    const auto id = static_cast<size_t>(*it);
    const auto occurrence = static_cast<size_t>(seen[id]++);
    std::vector<int>& ofName = slotsByName[id];
    if (occurrence < ofName.size()) return ofName[occurrence];
    if (last.size() >= 16384) return -1;
    ofName.push_back(static_cast<int>(last.size()));
    last.emplace_back();
    filled.push_back(false);
    varies.push_back(false);
    lastItem.emplace_back();
    reusable.push_back(false);
    return ofName.back();
  }

  // Whether the slot has always held this content; remembers it.
  bool same(int slot, const std::string& content) {
    const auto n = static_cast<size_t>(slot);
    if (!filled[n]) {
      filled[n] = true;
      last[n] = content;
      return true;
    }
    if (last[n] != content) {
      varies[n] = true;
      last[n] = content;
    }
    return !varies[n];
  }
};

// Exactly, where Qt's own comparisons of points and boxes allow a little.
bool samePoint(QPointF a, QPointF b) { return a.x() == b.x() && a.y() == b.y(); }
bool sameBox(const QRectF& a, const QRectF& b) {
  return samePoint(a.topLeft(), b.topLeft()) && a.width() == b.width() && a.height() == b.height();
}

// Whether two items draw alike (their names and unbroken texts aside).
bool sameDrawing(const PlacedItem& a, const PlacedItem& b) {
  if (a.kind != b.kind || !sameBox(a.box, b.box) || a.strikeOut != b.strikeOut ||
      a.lineWidth != b.lineWidth || a.hatchSpacing != b.hatchSpacing || !(a.font == b.font) ||
      a.lines.size() != b.lines.size())
    return false;
  for (size_t i = 0; i < a.lines.size(); ++i)
    if (!samePoint(a.lines[i].origin, b.lines[i].origin) || a.lines[i].width != b.lines[i].width ||
        a.lines[i].text != b.lines[i].text)
      return false;
  return true;
}

PageMemory& pageMemory(const QString& title, int pageNumber) {
  thread_local std::unordered_map<std::string, PageMemory> memory;
  std::string key = title.toStdString() + '#' + std::to_string(pageNumber);
  if (memory.size() >= 64 && memory.find(key) == memory.end()) memory.clear();
  return memory[key];
}

// The fixed parts this thread has compressed, by their content. Bounded, for runs of many kinds
// of pages.
QByteArray deflatedFixedPart(const std::string& content) {
  thread_local std::unordered_map<std::string, QByteArray> done;
  if (const auto it = done.find(content); it != done.end()) return it->second;
  if (done.size() >= 64) done.clear();
  return done.emplace(content, deflated(content)).first->second;
}

// Characters every face's ready subset holds: what the forms' labels and values are written in.
std::vector<char32_t> commonCharacters() {
  std::vector<char32_t> chars;
  for (char32_t c = 0x20; c < 0x7f; ++c) chars.push_back(c);
  for (char32_t c : {0x2013, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2026})
    chars.push_back(c);
  return chars;
}

// Glyphs of a face used by one document with the characters they stand for.
struct GlyphSet {
  std::vector<bool> used;         // with composite parts, for the font file
  std::vector<quint32> written;   // glyphs the text names, for widths and the character map
  std::vector<char32_t> unicode;  // by glyph: the character, 0 where none
};

std::string widthArray(const TrueTypeFace& face, const std::vector<quint32>& glyphs) {
  std::vector<quint32> sorted = glyphs;
  std::sort(sorted.begin(), sorted.end());
  std::string out = "[";
  for (size_t i = 0; i < sorted.size();) {
    number(out, static_cast<long long>(sorted[i]));
    out += " [";
    size_t j = i;
    do {
      number(out, face.advance(sorted[j]) * 1000.0 / face.unitsPerEm());
      out += ' ';
      ++j;
    } while (j < sorted.size() && sorted[j] == sorted[j - 1] + 1);
    out += "] ";
    i = j;
  }
  out += ']';
  return out;
}

std::string toUnicodeMap(const GlyphSet& set) {
  std::string map =
      "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
  std::vector<quint32> mapped;
  for (quint32 g : set.written)
    if (set.unicode[g] != 0) mapped.push_back(g);
  std::sort(mapped.begin(), mapped.end());
  for (size_t i = 0; i < mapped.size(); i += 100) {
    const size_t n = std::min<size_t>(100, mapped.size() - i);
    number(map, static_cast<long long>(n));
    map += " beginbfchar\n";
    for (size_t k = i; k < i + n; ++k) {
      map += '<';
      hex4(map, mapped[k]);
      map += "> <";
      utf16Hex(map, set.unicode[mapped[k]]);
      map += ">\n";
    }
    map += "endbfchar\n";
  }
  map += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
  return map;
}

// The six capitals in front of a subset's name, from what the subset holds.
std::string subsetTag(const std::vector<quint32>& glyphs, const QString& name) {
  quint64 h = 1469598103934665603ULL;
  const auto mix = [&h](quint64 v) {
    h ^= v;
    h *= 1099511628211ULL;
  };
  for (QChar c : name) mix(c.unicode());
  std::vector<quint32> sorted = glyphs;
  std::sort(sorted.begin(), sorted.end());
  for (quint32 g : sorted) mix(g);
  std::string tag;
  for (int i = 0; i < 6; ++i) {
    tag += static_cast<char>('A' + h % 26);
    h /= 26;
  }
  return tag;
}

// The font objects of one subset, ready to be numbered.
struct EmbeddedFont {
  std::string tag;
  std::string widths;
  QByteArray fontFile;  // deflated
  qsizetype fontFileLength = 0;
  QByteArray toUnicode;  // deflated
};

EmbeddedFont embed(const TrueTypeFace& face, const GlyphSet& set, const QString& name) {
  EmbeddedFont font;
  font.tag = subsetTag(set.written, name);
  font.widths = widthArray(face, set.written);
  const QByteArray file = face.subset(set.used);
  font.fontFileLength = file.size();
  font.fontFile = deflated(file);
  font.toUnicode = deflated(toUnicodeMap(set));
  return font;
}

// A face as this thread reads it: its tables, the glyphs of its first 256 characters, and its
// ready subset.
struct Face {
  int number = 0;  // the thread's own, so that a font's name in a page is the same every time
  QRawFont raw;
  std::optional<TrueTypeFace> tables;
  QString postscriptName;
  std::array<quint32, 256> latin{};
  GlyphSet common;
  EmbeddedFont commonFont;
  bool italic = false;
  bool bold = false;
  double ascentEm = 0.8;
  double underlineEm = 0.1;
  double thicknessEm = 0.05;

  quint32 glyph(char32_t c) const {
    if (c < 256) return latin[c];
    std::array<QChar, 2> utf16{};
    int length = 1;
    if (c >= 0x10000) {
      utf16[0] = QChar::highSurrogate(c);
      utf16[1] = QChar::lowSurrogate(c);
      length = 2;
    } else {
      utf16[0] = QChar(static_cast<char16_t>(c));
    }
    std::array<quint32, 2> glyphs{};
    int count = 2;
    if (!raw.glyphIndexesForChars(utf16.data(), length, glyphs.data(), &count) || count < 1)
      return 0;
    return glyphs[0];
  }
};

std::unique_ptr<Face> loadFace(const ReportFont& style) {
  ReportFont plain = style;
  plain.underline = false;
  plain.pointSize = 100;
  auto face = std::make_unique<Face>();
  face->raw = QRawFont::fromFont(plain.toQFont());
  face->tables = TrueTypeFace::load(face->raw);
  if (!face->tables) return face;
  // A face the system would embolden or slant by itself is not one this writer can draw.
  if ((style.bold && face->raw.weight() < QFont::DemiBold) ||
      (style.italic && face->raw.style() == QFont::StyleNormal)) {
    face->tables.reset();
    return face;
  }
  face->bold = style.bold;
  face->italic = style.italic;
  QString name = face->raw.familyName() + u'-' + face->raw.styleName();
  name.removeIf([](QChar c) { return !(c.isLetterOrNumber() && c.unicode() < 128) && c != u'-'; });
  face->postscriptName = name;

  std::array<QChar, 256> chars{};
  for (int i = 0; i < 256; ++i) chars[static_cast<size_t>(i)] = QChar(static_cast<char16_t>(i));
  int count = 256;
  if (!face->raw.glyphIndexesForChars(chars.data(), 256, face->latin.data(), &count) ||
      count != 256)
    face->latin.fill(0);

  const double pixels = face->raw.pixelSize();
  if (pixels > 0) {
    face->ascentEm = face->raw.ascent() / pixels;
    face->underlineEm = face->raw.underlinePosition() / pixels;
    face->thicknessEm = face->raw.lineThickness() / pixels;
  }

  const TrueTypeFace& tables = *face->tables;
  GlyphSet& common = face->common;
  common.used.assign(static_cast<size_t>(tables.glyphCount()), false);
  common.unicode.assign(static_cast<size_t>(tables.glyphCount()), 0);
  tables.addWithParts(0, common.used);
  common.written.push_back(0);
  for (char32_t c : commonCharacters()) {
    const quint32 g = face->glyph(c);
    if (g == 0 || g >= static_cast<quint32>(tables.glyphCount())) continue;
    if (common.unicode[g] == 0) {
      common.unicode[g] = c;
      common.written.push_back(g);
    }
    tables.addWithParts(g, common.used);
  }
  face->commonFont = embed(tables, common, face->postscriptName);
  return face;
}

QString faceKey(const ReportFont& font) {
  return font.family + (font.bold ? u'B' : u'-') + (font.italic ? u'I' : u'-');
}

// The faces this thread has read, for as long as the thread lives: a run's renderers each read
// a face once.
Face& faceFor(const ReportFont& font) {
  thread_local QHash<QString, std::shared_ptr<Face>> faces;
  const QString key = faceKey(font);
  auto it = faces.find(key);
  if (it == faces.end()) {
    std::shared_ptr<Face> face(loadFace(font));
    face->number = static_cast<int>(faces.size());
    it = faces.insert(key, std::move(face));
  }
  return **it;
}

// A face as one document uses it: its resource name and the glyphs beyond the ready subset.
struct FaceUse {
  const Face* face = nullptr;
  int index = 0;
  GlyphSet extra;  // empty while the document needs nothing beyond the ready subset
  bool extended = false;

  // Notes a glyph the text names; true when it is beyond the ready subset.
  bool note(quint32 glyph, char32_t c) {
    const GlyphSet& common = face->common;
    if (common.used[glyph] && (common.unicode[glyph] != 0 || glyph == 0)) return false;
    if (!extended) {
      extra = common;
      extended = true;
    }
    if (!extra.used[glyph] || extra.unicode[glyph] == 0) {
      if (extra.unicode[glyph] == 0) {
        extra.unicode[glyph] = c;
        extra.written.push_back(glyph);
      }
      face->tables->addWithParts(glyph, extra.used);
    }
    return true;
  }
};

// Writes a page's items as content operators, each item on its own (it sets every state it
// needs), so items can be regrouped into streams.
class ContentWriter {
 public:
  ContentWriter(std::vector<FaceUse>& uses, double pageHeightPt)
      : m_uses(uses), m_height(pageHeightPt) {}

  // Appends the item to `out`; false when its text cannot be drawn here. `onlyReady` says
  // whether its text needs nothing beyond the faces' ready subsets.
  bool write(const PlacedItem& item, std::string& out, bool& onlyReady) {
    m_out = &out;
    m_beyondReady = false;
    const bool ok = draw(item);
    onlyReady = !m_beyondReady;
    return ok;
  }

  // Notes that the document uses the item's face, as when it is written again unchanged.
  bool uses(const PlacedItem& item) {
    return !item.isText() || item.lines.empty() || use(item.font);
  }

 private:
  bool draw(const PlacedItem& item) {
    std::string& out = *m_out;
    switch (item.kind) {
      case ItemKind::Line:
        lineWidth(item.lineWidth);
        numbers(out, {x(item.box.left()), y(item.box.top())}, "m");
        numbers(out, {x(item.box.right()), y(item.box.bottom())}, "l S");
        return true;
      case ItemKind::Rect:
        lineWidth(item.lineWidth);
        rect(item.box, "re S");
        return true;
      case ItemKind::Hatch:
        hatch(item);
        return true;
      default:
        return text(item);
    }
  }

  double x(double mm) const { return mm * kPtPerMm; }
  double y(double mm) const { return m_height - mm * kPtPerMm; }

  void lineWidth(double mm) { numbers(*m_out, {mm * kPtPerMm}, "w"); }

  void rect(const QRectF& box, const char* op) {
    numbers(*m_out,
            {x(box.left()), y(box.bottom()), box.width() * kPtPerMm, box.height() * kPtPerMm}, op);
  }

  // Grey lines both ways across the box, as the painted pages draw them.
  void hatch(const PlacedItem& item) {
    std::string& out = *m_out;
    const QRectF box = item.box;
    const double step = item.hatchSpacing > 0 ? item.hatchSpacing : 2;
    out += "q\n";
    rect(box, "re W n");
    out += kHatchGrey;
    numbers(out, {kHatchLineMm * kPtPerMm}, "w");
    const double h = box.height();
    for (double left = box.left() - h; left <= box.right(); left += step) {
      numbers(out, {x(left), y(box.top())}, "m");
      numbers(out, {x(left + h), y(box.bottom())}, "l");
      numbers(out, {x(left), y(box.bottom())}, "m");
      numbers(out, {x(left + h), y(box.top())}, "l");
    }
    out += "S\nQ\n";
  }

  FaceUse* use(const ReportFont& font) {
    if (m_last && m_lastFont == font) return m_last;
    const Face& face = faceFor(font);
    if (!face.tables) return nullptr;
    FaceUse* found = nullptr;
    for (FaceUse& u : m_uses)
      if (u.face == &face) found = &u;
    if (!found) {
      // The others may move, but only the last use found is kept.
      m_uses.push_back(FaceUse{&face, static_cast<int>(m_uses.size()), {}, false});
      found = &m_uses.back();
    }
    m_lastFont = font;
    m_last = found;
    return found;
  }

  bool text(const PlacedItem& item) {
    if (item.lines.empty()) return true;
    FaceUse* u = use(item.font);
    if (!u) return false;
    const Face& face = *u->face;
    std::string& out = *m_out;
    const double size = drawnSize(item.font.pointSize);
    for (const TextLine& line : item.lines) {
      if (line.text.isEmpty()) continue;
      out += "BT /F";
      number(out, static_cast<long long>(face.number));
      out += ' ';
      number(out, size);
      out += " Tf ";
      numbers(out, {x(line.origin.x()), y(line.origin.y())}, "Td [<");
      out.pop_back();  // the line break numbers() ends with
      const QString& s = line.text;
      quint32 previous = 0;
      for (qsizetype i = 0; i < s.size(); ++i) {
        char32_t c = s[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
          c = QChar::surrogateToUcs4(s[i], s[i + 1]);
          ++i;
        }
        const quint32 g = face.glyph(c);
        if (g == 0 || g >= static_cast<quint32>(face.tables->glyphCount())) return false;
        if (u->note(g, c)) m_beyondReady = true;
        // Kerned pairs sit as the layout measured them.
        if (previous != 0)
          if (const int kern = face.tables->kerning(previous, g); kern != 0) {
            out += "> ";
            number(out, -kern * 1000.0 / face.tables->unitsPerEm());
            out += " <";
          }
        hex4(out, g);
        previous = g;
      }
      out += ">] TJ ET\n";
      if (item.font.underline) decoration(line, -face.underlineEm * size, face.thicknessEm * size);
      if (item.strikeOut) decoration(line, face.ascentEm * size / 3, face.thicknessEm * size);
    }
    return true;
  }

  // A line across the text, `raisePt` above its baseline.
  void decoration(const TextLine& line, double raisePt, double thicknessPt) {
    std::string& out = *m_out;
    out += "q ";
    numbers(out, {std::max(thicknessPt, 0.1)}, "w");
    const double baseline = y(line.origin.y()) + raisePt;
    numbers(out, {x(line.origin.x()), baseline}, "m");
    numbers(out, {x(line.origin.x() + line.width), baseline}, "l S Q");
  }

  std::vector<FaceUse>& m_uses;
  double m_height;
  std::string* m_out = nullptr;
  bool m_beyondReady = false;
  FaceUse* m_last = nullptr;
  ReportFont m_lastFont;
};

QSizeF paperPoints(const PageSetup& setup) {
  const QSizeF size = QPageSize(setup.paper).sizePoints();
  return setup.orientation == QPageLayout::Landscape ? size.transposed() : size;
}

class PdfOut {
 public:
  explicit PdfOut(int objects) : m_offsets(static_cast<size_t>(objects) + 1, 0) {
    m_out.append("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
  }

  void object(int number, const std::string& body) {
    begin(number);
    m_out.append(body.data(), static_cast<qsizetype>(body.size()));
    m_out.append("\nendobj\n");
  }

  void stream(int number, const std::string& dictionary, const QByteArray& data) {
    begin(number);
    m_out.append(dictionary.data(), static_cast<qsizetype>(dictionary.size()));
    m_out.append("\nstream\n");
    m_out.append(data);
    m_out.append("\nendstream\nendobj\n");
  }

  QByteArray finish(int root, int info) {
    const qsizetype xref = m_out.size();
    std::string table = "xref\n0 ";
    number(table, static_cast<long long>(m_offsets.size()));
    table += "\n0000000000 65535 f \n";
    for (size_t i = 1; i < m_offsets.size(); ++i) {
      std::array<char, 24> entry{};
      std::snprintf(entry.data(), entry.size(), "%010lld 00000 n \n",
                    static_cast<long long>(m_offsets[i]));
      table += entry.data();
    }
    table += "trailer\n<< /Size ";
    number(table, static_cast<long long>(m_offsets.size()));
    table += " /Root ";
    number(table, static_cast<long long>(root));
    table += " 0 R /Info ";
    number(table, static_cast<long long>(info));
    table += " 0 R >>\nstartxref\n";
    number(table, static_cast<long long>(xref));
    table += "\n%%EOF\n";
    m_out.append(table.data(), static_cast<qsizetype>(table.size()));
    return std::move(m_out);
  }

 private:
  void begin(int number) {
    m_offsets[static_cast<size_t>(number)] = m_out.size();
    std::string head;
    ye::reports::number(head, static_cast<long long>(number));
    head += " 0 obj\n";
    m_out.append(head.data(), static_cast<qsizetype>(head.size()));
  }

  QByteArray m_out;
  std::vector<qsizetype> m_offsets;
};

std::string ref(int object) {
  std::string s;
  number(s, static_cast<long long>(object));
  s += " 0 R";
  return s;
}

std::string pdfText(const QString& text) {
  std::string s = "<FEFF";
  for (QChar c : text) hex4(s, c.unicode());
  s += '>';
  return s;
}

}  // namespace

std::optional<QByteArray> compactPdf(const Document& document) {
  struct PageOut {
    QSizeF size;
    QByteArray fixedPart;  // deflated
    QByteArray values;     // deflated
  };
  std::vector<FaceUse> uses;
  std::vector<PageOut> pages;
  pages.reserve(document.pages.size());
  std::string fixedPart;
  std::string values;
  std::string piece;
  for (const Page& page : document.pages) {
    const QSizeF size = paperPoints(page.setup);
    ContentWriter writer(uses, size.height());
    PageMemory& memory = pageMemory(document.title, page.number);
    memory.startPage(size.height());
    fixedPart.clear();
    values.clear();
    for (const PlacedItem& item : page.items) {
      const int slot = memory.slot(item.name);
      if (slot < 0) {
        bool onlyReady = false;
        piece.clear();
        if (!writer.write(item, piece, onlyReady)) return std::nullopt;
        values += piece;
        continue;
      }
      const auto n = static_cast<size_t>(slot);
      // The same item as last time writes the same content: most of a form's items.
      if (memory.reusable[n] && sameDrawing(memory.lastItem[n], item)) {
        if (!writer.uses(item)) return std::nullopt;
        (memory.varies[n] ? values : fixedPart) += memory.last[n];
        continue;
      }
      bool onlyReady = false;
      piece.clear();
      if (!writer.write(item, piece, onlyReady)) return std::nullopt;
      (memory.same(slot, piece) ? fixedPart : values) += piece;
      memory.lastItem[n] = item;
      memory.reusable[n] = onlyReady;
    }
    pages.push_back({size, deflatedFixedPart(fixedPart), deflated(values)});
  }
  if (pages.empty())
    pages.push_back({paperPoints(PageSetup{}), deflated(std::string()), deflated(std::string())});

  // 1 catalog, 2 page tree, 3 information, then five objects a face and three a page.
  constexpr int kFirstFace = 4;
  constexpr int kPerPage = 3;
  const int firstPage = kFirstFace + 5 * static_cast<int>(uses.size());
  PdfOut out(firstPage + kPerPage * static_cast<int>(pages.size()) - 1);

  std::vector<EmbeddedFont> own(uses.size());
  std::vector<const EmbeddedFont*> fonts;
  for (size_t i = 0; i < uses.size(); ++i) {
    const FaceUse& u = uses[i];
    if (u.extended) own[i] = embed(*u.face->tables, u.extra, u.face->postscriptName);
    fonts.push_back(u.extended ? &own[i] : &u.face->commonFont);
  }
  // The compressed streams come first, the pages' then the font files. A database server that
  // compresses what it stores gives up when the first kilobyte or so holds nothing it has seen
  // before; the dictionaries' words repeat, these streams do not.
  for (size_t i = 0; i < pages.size(); ++i) {
    int k = firstPage + kPerPage * static_cast<int>(i) + 1;
    for (const QByteArray* part : {&pages[i].fixedPart, &pages[i].values}) {
      std::string content = "<< /Length ";
      number(content, static_cast<long long>(part->size()));
      // Nothing to draw is an empty stream, not an empty compressed one.
      content += part->isEmpty() ? " >>" : " /Filter /FlateDecode >>";
      out.stream(k++, content, *part);
    }
  }
  for (size_t i = 0; i < uses.size(); ++i) {
    std::string file = "<< /Length ";
    number(file, static_cast<long long>(fonts[i]->fontFile.size()));
    file += " /Length1 ";
    number(file, static_cast<long long>(fonts[i]->fontFileLength));
    file += " /Filter /FlateDecode >>";
    out.stream(kFirstFace + 5 * uses[i].index + 3, file, fonts[i]->fontFile);
  }

  out.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  std::string kids = "<< /Type /Pages /Kids [";
  for (size_t i = 0; i < pages.size(); ++i)
    kids += ref(firstPage + kPerPage * static_cast<int>(i)) + ' ';
  kids += "] /Count ";
  number(kids, static_cast<long long>(pages.size()));
  kids += " >>";
  out.object(2, kids);
  std::string info =
      "<< /Title " + pdfText(document.title) +
      " /Creator (yearend) /Producer (yearend) /CreationDate (D:" +
      QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmss")).toStdString() +
      "Z) >>";
  out.object(3, info);

  std::string fontResources = "/Font <<";
  for (size_t i = 0; i < uses.size(); ++i) {
    const FaceUse& u = uses[i];
    const Face& face = *u.face;
    const TrueTypeFace& tables = *face.tables;
    const int n = kFirstFace + 5 * u.index;
    const EmbeddedFont& font = *fonts[i];
    const std::string name = '/' + font.tag + '+' + face.postscriptName.toStdString();
    fontResources += " /F" + std::to_string(face.number) + ' ' + ref(n);
    out.object(n, "<< /Type /Font /Subtype /Type0 /BaseFont " + name +
                      " /Encoding /Identity-H /DescendantFonts [" + ref(n + 1) + "] /ToUnicode " +
                      ref(n + 4) + " >>");
    out.object(n + 1, "<< /Type /Font /Subtype /CIDFontType2 /BaseFont " + name +
                          " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement "
                          "0 >> /FontDescriptor " +
                          ref(n + 2) + " /CIDToGIDMap /Identity /W " + font.widths + " >>");
    const TrueTypeFace::Metrics& m = tables.metrics();
    std::string descriptor = "<< /Type /FontDescriptor /FontName " + name + " /Flags ";
    number(descriptor, static_cast<long long>(face.italic ? 32 + 64 : 32));
    descriptor += " /FontBBox [";
    for (int v : {m.xMin, m.yMin, m.xMax, m.yMax}) {
      number(descriptor, static_cast<long long>(v));
      descriptor += ' ';
    }
    descriptor += "] /ItalicAngle ";
    number(descriptor, m.italicAngle);
    descriptor += " /Ascent ";
    number(descriptor, static_cast<long long>(m.ascent));
    descriptor += " /Descent ";
    number(descriptor, static_cast<long long>(m.descent));
    descriptor += " /CapHeight ";
    number(descriptor, static_cast<long long>(m.capHeight));
    descriptor += face.bold ? " /StemV 120" : " /StemV 80";
    descriptor += " /FontFile2 " + ref(n + 3) + " >>";
    out.object(n + 2, descriptor);
    std::string map = "<< /Length ";
    number(map, static_cast<long long>(font.toUnicode.size()));
    map += " /Filter /FlateDecode >>";
    out.stream(n + 4, map, font.toUnicode);
  }
  fontResources += " >>";

  for (size_t i = 0; i < pages.size(); ++i) {
    const int n = firstPage + kPerPage * static_cast<int>(i);
    std::string page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 ";
    number(page, pages[i].size.width());
    page += ' ';
    number(page, pages[i].size.height());
    page += "] /Resources << " + fontResources + " /ProcSet [/PDF /Text] >> /Contents [" +
            ref(n + 1) + ' ' + ref(n + 2) + "] >>";
    out.object(n, page);
  }
  return out.finish(1, 3);
}

}  // namespace ye::reports
