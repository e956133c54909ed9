#pragma once
// A TrueType face read once, and subsets of it cut for embedding in a PDF. A subset keeps the
// face's own glyph numbers (the glyphs left out are empty), so the text written against the
// face's numbers needs no renumbering and a composite glyph's parts keep their numbers.

#include <QByteArray>
#include <QRawFont>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace ye::reports {

class TrueTypeFace {
 public:
  // The face's tables, or nothing when it has no TrueType outlines (a CFF font) or its tables
  // do not hold together.
  static std::optional<TrueTypeFace> load(const QRawFont& font);

  int glyphCount() const { return m_glyphCount; }
  int unitsPerEm() const { return m_unitsPerEm; }
  // Advance width in font units.
  int advance(quint32 glyph) const;
  // The kerning between two glyphs in font units (negative brings them closer), from the face's
  // kerning table; 0 without one.
  int kerning(quint32 left, quint32 right) const;
  // The glyph and every glyph it is made of (a composite's parts), added to `used`, which is
  // indexed by glyph number.
  void addWithParts(quint32 glyph, std::vector<bool>& used) const;
  // The face with only the `used` glyphs' outlines: a font file for a PDF's FontFile2.
  QByteArray subset(const std::vector<bool>& used) const;

  // Figures for the PDF font descriptor, in thousandths of the em.
  struct Metrics {
    int xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    int ascent = 0, descent = 0, capHeight = 0;
    double italicAngle = 0;
  };
  const Metrics& metrics() const { return m_metrics; }

 private:
  void appendWithoutHinting(QByteArray& out, int glyph) const;

  QByteArray m_head, m_hhea, m_maxp, m_hmtx, m_glyf;
  std::vector<quint32> m_offsets;  // glyph start in glyf, glyphCount + 1 of them
  std::vector<quint16> m_advances;
  std::vector<std::pair<quint32, qint16>> m_kerning;  // (left << 16 | right, value), sorted
  int m_glyphCount = 0;
  int m_unitsPerEm = 1000;
  int m_hMetrics = 0;
  Metrics m_metrics;
};

}  // namespace ye::reports
