#pragma once
// The IR8S, Appendix 8A and Appendix 8B files of the segment-line submission: the same figures
// as the fixed-length files, one segment a line. Every group of every file is a table of segment
// layouts, so that the writers and the file checker read the same layout.
//
// IR8S: a header group, a detail group per employee who needs an IR8S (his CPF status, twelve
// month blocks, the year's totals, three refund blocks) and the closing line; no trailer.
// Appendix 8A: a header group, a detail group per place of residence of the employees with
// benefits in kind, the closing line; the places entered as additional records ("P") go to a
// second file of the same layout. Appendix 8B: a header group, an employee group per employee
// with shares (sections A to D and their totals), a trailer of grand totals, the closing line.

#include "base/result.h"
#include "submission/crimson_common.h"
#include "submission/crimson_line.h"
#include "submission/itf_writer.h"
#include "submission/output_files.h"

#include <QString>

#include <vector>

namespace ye::submission {

namespace crimson_messages {
inline QString blankNationalityCode(const QString& empNo) {
  return QStringLiteral("Employee No : ") + empNo +
         QStringLiteral(" Nationlity code cannot be blank !");
}
inline QString blankSex(const QString& empNo) {
  return QStringLiteral("Employee No : ") + empNo + QStringLiteral(" Sex cannot be blank !");
}
inline QString invalidErisDate(const QString& empNo) {
  return QStringLiteral("Employee#") + empNo + QStringLiteral(" Invalid date in ERIS record");
}
// `section` as the share sections name themselves: "Section A (EEBR)", "Section B (ERIS)" ...
inline QString duplicateShareRecord(const QString& empNo, const QString& section) {
  return QStringLiteral("Employee No ") + empNo + QLatin1Char(' ') + section +
         QStringLiteral(
             " - Duplicate sub-record exists. Please combine the same transaction in one "
             "record.");
}
}  // namespace crimson_messages

// The identity of an employee in the IR8S and appendix files: the ID type of his "AWM"
// reference by the rule of the IR8A file, the number of his name line with the first character
// of NEW_IC looked at as stored when `trimNric` is false. No identity at all and a blank number
// are logged; the IR8A file alone checks the numbers themselves.
CrimsonIdentity crimsonLineIdentity(const data::Row& employee, const QString& empNo, ErrorLog& log,
                                    bool trimNric);

// The segments of each file, every group's in order (a repeated block once).
const std::vector<SegmentLayout>& crimsonIr8sSegments();
const std::vector<SegmentLayout>& crimsonAppendix8aSegments();
const std::vector<SegmentLayout>& crimsonAppendix8bSegments();

// The additional Appendix 8A file of a path: "_AdditionalRecord" before its extension.
QString crimsonAdditionalAppendix8aPath(const QString& appendix8aPath);

// The writers, in the order of the run. The IR8S file is dropped when no employee needs one;
// the Appendix 8A files exist only when the data holds benefits in kind (the count is that of
// the groups of both files); the Appendix 8B file only when the year has shares.
Result<FileCount> writeCrimsonIr8sFile(WriterContext& ctx, OutputFiles& files,
                                       const QString& target);
Result<FileCount> writeCrimsonAppendix8aFiles(WriterContext& ctx, OutputFiles& files,
                                              const QString& target);
Result<FileCount> writeCrimsonAppendix8bFile(WriterContext& ctx, OutputFiles& files,
                                             const QString& target);

}  // namespace ye::submission
