#pragma once
// The two benefit imports: comma-separated files that fill Appendix 8A records in bulk, the
// second places of residence ("Benefit In Kind - Address") or the main records ("Benefit In Kind
// - Details"). The layouts are the employers' own files: a heading line, then one line an
// employee, fields cut at every comma (no quoting), the employee number first.
//
// A file is read and checked whole before anything is written: a bad line refuses the file,
// every bad line named with the file, its line and field, and the records stay as they were.
// The lines are then written in one transaction; a cancel leaves everything as it was.

#include "base/progress.h"
#include "base/result.h"
#include "data/database.h"
#include "session/year_context.h"

#include <QString>
#include <QStringList>

namespace ye::records {

enum class BenefitImport { Address, Details };

namespace benefit_import_messages {
inline const QString kAddressCaption = QStringLiteral("Benefit In Kind - Address");
inline const QString kDetailsCaption = QStringLiteral("Benefit In Kind - Details");
inline QString updating(const QString& empNo) {
  return QStringLiteral("Update Value In Kind record :") + empNo;
}
}  // namespace benefit_import_messages

struct BenefitImportRun {
  qint64 updated = 0, inserted = 0, skipped = 0;
  QStringList problems;    // one a bad line: nothing was written
  bool cancelled = false;  // nothing was written
  bool wrote() const { return problems.isEmpty() && !cancelled; }
  QString summary() const;
};

// Reads, checks and (when every line is good) writes the file. The error result is for what is
// not the file's fault (the database, a file that cannot be read).
Result<BenefitImportRun> importBenefits(data::Database& db, const session::YearContext& context,
                                        BenefitImport kind, const QString& path,
                                        Progress& progress);

// The same from the file's content; `fileName` names it in the messages.
Result<BenefitImportRun> importBenefits(data::Database& db, const session::YearContext& context,
                                        BenefitImport kind, const QByteArray& content,
                                        const QString& fileName, Progress& progress);

}  // namespace ye::records
