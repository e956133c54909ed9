/*
 * Reads a text file line by line up to the wanted one, cuts the asked characters out of it and,
 * where the file's kind is known, splits the line into titled fields. The kind is decided once,
 * from the first line, by a registry whose entries each hold a test for that line and a reader for
 * the lines. Fixed-length kinds choose a layout by a line's first character, segment-line kinds by
 * matching the line against their segments. The registry is built on first use and shared by later
 * calls.
 */
#include "submission/file_checker.h"

#include "submission/appendix8a_file.h"
#include "submission/appendix8b_file.h"
#include "submission/crimson_common.h"
#include "submission/crimson_files.h"
#include "submission/crimson_ir8a_file.h"
#include "submission/crimson_line.h"
#include "submission/ir8a_layouts.h"
#include "submission/ir8s_file.h"

#include <QFile>

namespace ye::submission {

namespace {

// No record of any format comes near this; a longer line is not a submission file's, and it is
// not read whole into memory.
constexpr qint64 kLongestLine = 1 << 20;

// One fixed-length format's file: the header that tells it, with the form name it carries, and
// the record of each record type.
struct FixedKind {
  const char* name;
  // Held by reference and carried into the kind's closures, so the layout must live as long as the
  // registry does.
  const Layout& header;
  int formField;  // the header's field that names the form
  const char* form;
  const Layout* detail;
  const Layout* trailer;  // nullptr: the file has none
};

// Both closures copy the struct, so the caller may pass a temporary; the layouts it refers to are
// not copied.
FileKind fixedKind(const FixedKind& k) {
  FileKind kind;
  kind.name = QString::fromLatin1(k.name);
  kind.recognises = [k](const QString& first) {
    const FieldSpec* form = k.header.field(k.formField);
    // All three tests must hold: exact length, record type "0" and the form name. Positions count
    // from 1 and mid() from 0, hence the minus one.
    return form && first.size() == k.header.length && first.startsWith(u'0') &&
           first.mid(form->position - 1, form->width).trimmed() == QLatin1String(k.form);
  };
  kind.read = [k](const QString& line) -> std::optional<LineRecord> {
    // The first character is the record type. A "2" line in a kind without a trailer gives nullptr
    // here, and so no record, just as an unknown type does.
    const Layout* layout = line.startsWith(u'0')   ? &k.header
                           : line.startsWith(u'1') ? k.detail
                           : line.startsWith(u'2') ? k.trailer
                                                   : nullptr;
    if (!layout) return std::nullopt;
    return LineRecord{QString::fromLatin1(k.name), QString::fromLatin1(layout->name),
                      layout->length, readFixed(*layout, line)};
  };
  return kind;
}

// One segment-line file: the form its "UNB" line names and the segments of all its groups.
FileKind segmentKind(const char* name, const char* form,
                     std::vector<const std::vector<SegmentLayout>*> groups) {
  // Copies of the reader share this one table. It must be complete before the reader is used,
  // because the segment chosen for a line is a pointer into it.
  auto layouts = std::make_shared<std::vector<SegmentLayout>>();
  for (const auto* g : groups) layouts->insert(layouts->end(), g->begin(), g->end());
  layouts->insert(layouts->end(), crimsonEmployerSegments().begin(),
                  crimsonEmployerSegments().end());
  // The employer segments and this closing segment are added to each kind here, so the callers
  // list just their own groups.
  layouts->push_back({"END", "RES", {{"Qualifier", Element::Literal, 0, 0, "ZZ"}}});
  FileKind kind;
  kind.name = QString::fromLatin1(name);
  kind.recognises = [form = QString::fromLatin1(form)](const QString& first) {
    const int tag = tagWidth(u"UNB");
    // The size test comes before mid(), so a line holding no more than the tag is not taken for a
    // form name.
    return first.startsWith(QLatin1String("UNB ")) && first.size() > tag &&
           first.mid(tag).trimmed() == form;
  };
  kind.read = [layouts, name](const QString& line) -> std::optional<LineRecord> {
    // Segments of two groups may begin alike (a header's and a detail's "RFF  AWM"): the one
    // that reads the line to its last character is the line's, else the longest that matches.
    const SegmentLayout* chosen = segmentReadingWhole(*layouts, line);
    if (!chosen) chosen = matchSegment(*layouts, line);
    if (!chosen) return std::nullopt;
    const std::vector<ElementSpan> spans = readSegment(*chosen, line);
    // The length is 0 because segment lines differ in length; there is no fixed record length to
    // compare with.
    LineRecord r{QString::fromLatin1(name),
                 QString::fromLatin1(chosen->no) + u' ' + QString::fromLatin1(chosen->tag),
                 0,
                 {}};
    // Spans are numbered from 0 within their segment: the fourth span of segment D19 is "D19.3". A
    // span without an element is titled "Tag".
    int n = 0;
    for (const ElementSpan& e : spans) {
      r.fields.push_back({QString::fromLatin1(chosen->no) + u'.' + QString::number(n++),
                          e.element ? QString::fromLatin1(e.element->title) : QStringLiteral("Tag"),
                          e.position, e.width, e.value});
    }
    return r;
  };
  return kind;
}

}  // namespace

// Kinds are tried in the order they were added, so of two that accept the same line the earlier
// wins.
const FileKind* FileKinds::recognise(const QString& first) const {
  for (const FileKind& k : m_kinds)
    if (k.recognises && k.recognises(first)) return &k;
  return nullptr;
}

const FileKinds& fileKinds() {
  // A local static is initialised once, even when threads meet here, and the pointers recognise()
  // returns stay valid because nothing is added afterwards.
  static const FileKinds kinds = [] {
    FileKinds k;
    registerIncomeTaxFormatKinds(k);
    registerSegmentLineKinds(k);
    return k;
  }();
  return kinds;
}

void registerIncomeTaxFormatKinds(FileKinds& kinds) {
  kinds.add(
      fixedKind({"Income Tax Format IR8A", kIr8aHeader, 15, "IR8A", &kIr8aDetail, &kIr8aTrailer}));
  kinds.add(fixedKind(
      {"Income Tax Format IR8S", ir8sHeaderLayout(), 14, "IR8S", &ir8sDetailLayout(), nullptr}));
  kinds.add(fixedKind({"Income Tax Format Appendix 8A", appendix8aHeaderLayout(), 14, "A8A",
                       &appendix8aDetailLayout(), nullptr}));
  kinds.add(fixedKind({"Income Tax Format Appendix 8B", appendix8bHeaderLayout(), 16, "A8B",
                       &appendix8bDetailLayout(), &appendix8bTrailerLayout()}));
}

void registerSegmentLineKinds(FileKinds& kinds) {
  kinds.add(segmentKind("Segment-line IR8A", "IR8A",
                        {&crimsonIr8aHeader(), &crimsonIr8aDetail(), &crimsonSupplementDetail(),
                         &crimsonIr8aTrailer()}));
  kinds.add(segmentKind("Segment-line IR8S", "IR8S", {&crimsonIr8sSegments()}));
  kinds.add(segmentKind("Segment-line Appendix 8A", "IRA8A", {&crimsonAppendix8aSegments()}));
  kinds.add(segmentKind("Segment-line Appendix 8B", "IRA8B", {&crimsonAppendix8bSegments()}));
}

// A line shorter than the layout is no error: mid() gives a short or empty value for fields past
// its end, while position and width still show what was expected.
std::vector<FieldSpan> readFixed(const Layout& layout, const QString& line) {
  std::vector<FieldSpan> out;
  out.reserve(layout.fields.size());
  for (const FieldSpec& f : layout.fields)
    out.push_back({QString::number(f.no), QString::fromLatin1(f.title), f.position, f.width,
                   line.mid(f.position - 1, f.width)});
  return out;
}

// toInt() also refuses an empty entry and a number too large for int, so these get the same
// message as letters do.
Result<int> checkerNumber(const QString& typed, const QString& what) {
  bool ok = false;
  const int n = typed.trimmed().toInt(&ok);
  if (!ok) return fail(checker_messages::notANumber(what, typed));
  return n;
}

Result<CheckResult> checkFile(const QString& path, int line, int start, int end,
                              const FileKinds& kinds) {
  if (line < 1) return fail(checker_messages::badLine(line));
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return fail(checker_messages::cannotOpen(path, file.errorString()));

  CheckResult r;
  const FileKind* kind = nullptr;
  QString text;
  while (!file.atEnd()) {
    // The one extra byte leaves room for the line feed of a line of exactly the longest length
    // allowed.
    QByteArray bytes = file.readLine(kLongestLine + 1);
    if (bytes.isEmpty() && file.error() != QFileDevice::NoError)
      return fail(QStringLiteral("Cannot read line %1 of %2: %3")
                      .arg(r.lines + 1)
                      .arg(path, file.errorString()));
    ++r.lines;
    const bool ended = bytes.endsWith('\n');
    // A last line without a line feed is accepted; the same lack before the end of the file means
    // the read stopped at the limit.
    if (!ended && !file.atEnd())
      return fail(QStringLiteral("%1: line %2 is longer than %3 characters; this is not a "
                                 "submission text file.")
                      .arg(path)
                      .arg(r.lines)
                      .arg(kLongestLine));
    // The line feed goes first, so that the carriage return of a CR LF pair is then last and can
    // be dropped too.
    if (ended) bytes.chop(1);
    if (bytes.endsWith('\r')) bytes.chop(1);
    if (bytes.contains('\0')) return fail(checker_messages::notText(path, r.lines));
    // Latin-1 maps each byte to one character, which keeps positions equal to byte positions.
    text = QString::fromLatin1(bytes);
    r.length = static_cast<int>(text.size());
    if (r.lines == 1) kind = kinds.recognise(text);
    if (r.lines == line) {
      r.found = true;
      break;
    }
  }
  if (!r.found) return r;

  const int from = qMax(start, 1);
  // Both ends count: start 3 and end 5 give mid(2, 3). An end before the start, or a start past
  // the line, leaves the result empty.
  if (end >= from && from <= text.size()) r.result = text.mid(from - 1, end - from + 1);
  if (kind && kind->read) r.record = kind->read(text);
  return r;
}

}  // namespace ye::submission
