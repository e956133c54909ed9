#pragma once
// The IR8A file of the segment-line submission and its supplement for the year before: a header
// group naming the employer, one detail group per employee (references, the name line, one
// amount line per figure of the form, the dates and the fund names) and a trailer group with the
// count and the column totals, then the closing line. Every group is a table of segment layouts.

#include "base/result.h"
#include "submission/crimson_line.h"
#include "submission/itf_writer.h"
#include "submission/output_files.h"

#include <QString>

#include <vector>

namespace ye::submission {

namespace crimson_fund {
inline const QString kCpf = QStringLiteral("CENTRAL PROVIDENT FUND");
// The fund choice as the panel shows it: its text and its stored value.
inline const QString kCpfChoice = QStringLiteral("CPF ");
inline const QString kDesignatedChoice = QStringLiteral("Designated Pension/Provident Fund");
}  // namespace crimson_fund

// The groups of the IR8A file as data: H1 to H10 (H11 and H12 are the employer lines shared by
// every file), D1 to D58, T1 to T14. The supplement's detail group differs in D12 and D57.
const std::vector<SegmentLayout>& crimsonIr8aHeader();
const std::vector<SegmentLayout>& crimsonIr8aDetail();
const std::vector<SegmentLayout>& crimsonSupplementDetail();
const std::vector<SegmentLayout>& crimsonIr8aTrailer();
// Every group of each file in order, as a reader of the file looks the lines up.
const std::vector<SegmentLayout>& crimsonIr8aSegments();
const std::vector<SegmentLayout>& crimsonSupplementSegments();

Result<FileCount> writeCrimsonIr8aFile(WriterContext& ctx, OutputFiles& files,
                                       const QString& target);
Result<FileCount> writeCrimsonSupplementFile(WriterContext& ctx, OutputFiles& files,
                                             const QString& target);

}  // namespace ye::submission
