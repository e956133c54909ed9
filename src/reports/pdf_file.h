#pragma once
// The program's own PDF writer for laid-out pages. A per-employee run writes thousands of small
// documents of the same few faces; this writer reads each face once a thread and keeps one
// embedded subset of it (the printable ASCII characters and common punctuation) ready, so a
// document costs only its own pages, where a general writer cuts and compresses every face anew
// for every file. A document that needs more of a face gets a subset of its own.

#include "reports/layout.h"

#include <QByteArray>

#include <optional>

namespace ye::reports {

// The document as PDF, or nothing when one of its texts needs a face without TrueType outlines
// or a character its face has no glyph for (the caller then uses a writer that can fall back
// on other fonts).
std::optional<QByteArray> compactPdf(const Document& document);

}  // namespace ye::reports
