#pragma once
// The Appendix 8B files of the Income Tax Format run: the gains from employee share options
// and share plans. One file per block of five company group numbers (1-5, 6-10, ... 21-25),
// each with a header, a detail per employee with shares and a trailer of totals; records are
// 9300 characters long. A detail holds four sections (A to D) of fifteen grant lines each.
//
// writeAppendix8bFiles (itf_writer.h) writes them.

#include "data/database.h"
#include "session/year_context.h"
#include "submission/itf_common.h"
#include "submission/itf_writer.h"
#include "submission/record_layout.h"
#include "submission/writer_support.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace ye::submission {

namespace appendix8b_messages {
inline const QString kProgress = QStringLiteral("Process Employee ");
using itf_messages::blankNationality;
using itf_messages::noBirthDate;
using itf_messages::noSex;
inline QString noErisDate(const QString& empNo) {
  return QStringLiteral("Employee ") + empNo +
         QStringLiteral("ERIS Incorporation Date cannot be blank !");
}
// A section has room for fifteen grants: more are never left out unseen.
inline QString tooManyGrants(const QString& empNo, const QString& section) {
  return QStringLiteral("Employee No ") + empNo + QLatin1Char(' ') + section +
         QStringLiteral(
             " has more than 15 share records. Only 15 can be submitted in "
             "Appendix 8B!");
}
}  // namespace appendix8b_messages

// The four sections of share gains, A to D: the APPD8B type of their rows, their name in the
// messages and the column of their scheme's own gain (none in section A).
struct ShareSection {
  const char* type;
  const char* label;
  const char16_t* schemeColumn;
  const char* letter;
};
inline constexpr ShareSection kShareSections[4] = {{"A_ESOP", "Section A (EEBR)", nullptr, "A"},
                                                   {"B_EESOP", "Section B (ERIS)", u"EESOP", "B"},
                                                   {"C_CSOP", "Section C (ERIS)", u"CSOP", "C"},
                                                   {"D_ERIS", "Section D (ERIS)", u"ERIS", "D"}};

// A grant made before 2003 under an ESOP counts apart from the others.
bool grantedBefore2003(const data::Row& grant);

// Goes through the employees of the user's selection that have an IR8A row of `type` (empty:
// any) with their APPD8B rows of the year in every group, in group and entry order (progress
// and cancel as every file has them); `write` writes the employee when he has shares and says
// whether it did. The employees written are counted.
Result<FileCount> forEachShareholder(
    WriterContext& ctx, int employees, const QString& type,
    const std::function<Result<bool>(const data::Row&, const data::Rows&)>& write);

inline constexpr int kAppendix8bFiles = 5;
inline constexpr int kAppendix8bLines = 15;

// File k (1..5) of a base path: the base path's name in capitals with "_k" before its ".TXT"
// (the folder is kept as it is).
QString appendix8bFileName(const QString& basePath, int k);
// All five, for the run to remove what an earlier run left.
QStringList appendix8bFileNames(const QString& basePath);

const Layout& appendix8bHeaderLayout();
const Layout& appendix8bDetailLayout();
const Layout& appendix8bTrailerLayout();

// The items of a grant line, in the order they stand; sections B to D have the scheme gain,
// section A has not.
enum class GrantItem {
  Filler = 1,
  Registration,
  Company,
  ShareType,
  GrantDate,
  ExerciseDate,
  ExercisePrice,
  GrantValue,
  ExerciseValue,
  Shares,
  SchemeGain,
  NotQualifying,
  Gains,
};
// The detail's field number of an item of a line (section 1..4 for A..D, line 1..15) and of a
// section total (1..4 in section A, 1..6 in sections B to D, in the order they stand).
inline constexpr int appendix8bLineField(int section, int line, GrantItem item) {
  return section * 10000 + line * 100 + static_cast<int>(item);
}
inline constexpr int appendix8bTotalField(int section, int total) {
  return section * 10000 + 1600 + total;
}
// The trailer's field number of a section's total summed over the file (section 1..4), and of
// a grand total (section 5, total 1..4).
inline constexpr int appendix8bTrailerField(int section, int total) {
  return section * 100 + total;
}

}  // namespace ye::submission
