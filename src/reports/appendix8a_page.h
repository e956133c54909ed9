#pragma once
// The printed Appendix 8A: the benefits in kind of one place of residence of an employee (his
// IRDX8A row of the year), one A4 page each, with the apportioned annual value, the sub-totals
// and the total worked out on the page. Every text of a page is worked out by
// appendix8aPageTexts; the report only places them. The E-run renders each employee's pages
// into one PDF document of the store (E_IRAS, form "3").

#include "base/progress.h"
#include "data/database.h"
#include "reports/e_run.h"
#include "reports/form_selection.h"
#include "reports/layout.h"
#include "session/year_context.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>

#include <map>
#include <vector>

namespace ye::reports {

namespace appendix8a_messages {
inline const QString kDone = QStringLiteral("Appendic Done");
inline const QString kNoCompanyYear = QStringLiteral("COMPANY Year NOT FOUND!");
inline const QString kNoParameterYear = QStringLiteral("IR8Apara Year NOT FOUND!");
inline const QString kCaption = QStringLiteral("Appendix 8A");
inline QString stopped(qint64 done, qint64 of) {
  return e_run_messages::stopped(QStringLiteral("Appendix 8A"), done, of);
}
}  // namespace appendix8a_messages

struct Appendix8aPageOptions {
  bool postalCode = false;   // "Print (POSTAL CODE )  ?"
  bool noRoundDown = false;  // "Do not round down to the nearest dollar in the IR8A Report? "
  bool electronic = false;   // the wording of the generated documents
};

// What every page of a run shares: the employer, the declaration and the year's places of
// residence.
struct Appendix8aPageContext {
  int year = 0;  // of income
  QDate printDate;
  QString employerName, employerAddr1, employerAddr2, employerAddr3, employerPostal, employerTel;
  QString authorisedPerson, designation;
  std::map<QString, data::Rows> places;  // the year's IRDX8A rows by employee, by REC_ID
  QStringList warnings;                  // a missing parameter row; the run goes on
};

Result<Appendix8aPageContext> loadAppendix8aPageContext(const data::Database& db,
                                                        const session::YearContext& context);

// The columns a page reads from EMPLOYEE and IR8AR (for formQuery).
const QString& appendix8aPageColumns();

// The values the page works out from a place (IRDX8A row), before they are printed.
struct Appendix8aValues {
  Money annualValue;     // 2a
  Money residence;       // 2d
  Money totalResidence;  // 2f
  Money utilities;       // 2j
  Money hotel;           // 3c
  Money totalBenefits;   // the total of items 2 to 4
};
Appendix8aValues appendix8aValues(const data::Row& place, int year, bool noRoundDown);

// The texts of one page, by item name: `employee` as appendix8aPageColumns reads it, `place`
// the IRDX8A row.
QHash<QString, QString> appendix8aPageTexts(const data::Row& employee, const data::Row& place,
                                            const Appendix8aPageContext& page,
                                            const Appendix8aPageOptions& options);

// One page of the run: an employee row and one of his places.
struct Appendix8aPage {
  data::Row employee, place;
};

// The pages of the selection's rows: each place of an employee whose benefits in kind are not
// zero, or failing that whose residence value is not zero.
std::vector<Appendix8aPage> appendix8aPages(const data::Rows& employees,
                                            const Appendix8aPageContext& page);

Report appendix8aPageReport();
std::shared_ptr<DataSource> appendix8aPageSource(std::vector<Appendix8aPage> pages,
                                                 Appendix8aPageContext page,
                                                 Appendix8aPageOptions options);

// The print run over the selection (its current IR8AR rows), in the order asked. A missing
// parameter row of the year goes to `warnings`.
Result<ReportRun> appendix8aPageRun(const data::Database& db, const session::YearContext& context,
                                    const FormSelection& selection,
                                    const Appendix8aPageOptions& options,
                                    QStringList* warnings = nullptr);

// One PDF per employee of the selection whose benefits in kind are not zero (all his places,
// one page each; the range is applied), stored as type "3". The employees' rows are read
// `sliceSize` employees at a time.
Result<ERunResult> runEAppendix8a(data::Database& db, const session::YearContext& context,
                                  FormSelection selection, Appendix8aPageOptions options,
                                  Progress& progress, qsizetype sliceSize = kESlice);

}  // namespace ye::reports
