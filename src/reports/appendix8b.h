#pragma once
// The Appendix 8B report: each employee's share option gains of the year (the APPD8B rows) on
// A4 landscape, one page per page number of his records, in the four sections with their
// totals and the section E total that goes to the IR8A form. Before it is shown the records
// are checked for duplicate rows; a duplicate shows the error listing instead. The E-run stores
// each employee's appendix as a PDF in the document store (form "5").

#include "base/progress.h"
#include "base/result.h"
#include "data/database.h"
#include "reports/e_run.h"
#include "reports/layout.h"
#include "session/year_context.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace ye::reports {

namespace appendix8b_messages {
inline const QString kDone = QStringLiteral("Share option Done");
inline const QString kListingTitle = QStringLiteral("A8B ERROR LISTING");
inline const QString kCaption = QStringLiteral("Report Printing");
// The duplicate message of a section ("A_ESOP" ...).
QString duplicate(const QString& empNo, const QString& section);
inline QString stopped(qint64 done, qint64 of) {
  return e_run_messages::stopped(QStringLiteral("Appendix 8B"), done, of);
}
}  // namespace appendix8b_messages

struct Appendix8bOptions {
  QString fromEmp, toEmp;  // the range; empty is open
  bool byName = false;     // "Order By Name?"
  bool form8e = false;     // "Print FORM8E Heading"
  bool revised = false;    // "Print Revised Copy"
};

// The employees the range lookups offer: the user's employees with the user's and the extra
// condition, in number order (number and name).
Result<std::vector<std::pair<QString, QString>>> appendix8bEmployees(
    const data::Database& db, const session::YearContext& context);

// Looks for rows of one section that say the same thing twice (the same employee, plan,
// company, prices, dates and number of shares) among the employees the report would print.
// Empty rows (no shares) never count. Each duplicate adds an ERRORLOG row of the user; returns
// the messages added, in employee and section order.
Result<QStringList> checkAppendix8bDuplicates(data::Database& db,
                                              const session::YearContext& context,
                                              const Appendix8bOptions& options);

// "A8B ERROR LISTING": every ERRORLOG row of the user, whatever run left it. The rows are read
// into the listing and then deleted, so that the next check starts empty.
Result<ReportRun> appendix8bErrorListing(data::Database& db, const session::YearContext& context);

// The appendix with the employer's particulars of the year (read here, so that the report
// itself reads nothing but its rows).
Result<Report> appendix8bReport(const data::Database& db, const session::YearContext& context,
                                const Appendix8bOptions& options);

// The appendix over the range in the chosen order (no duplicate check).
Result<ReportRun> appendix8bRun(const data::Database& db, const session::YearContext& context,
                                const Appendix8bOptions& options);

// One PDF per employee of the range with share rows of the year, stored as form "5"; neither
// the revised mark nor the FORM8E wording.
Result<ERunResult> runEAppendix8b(data::Database& db, const session::YearContext& context,
                                  const QString& fromEmp, const QString& toEmp, Progress& progress);

}  // namespace ye::reports
