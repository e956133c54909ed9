#pragma once
// The printed IR8S form: one A4 page per employee with CPF wages in the year, with his monthly
// ordinary and additional wages and the CPF on each, the excess and voluntary contributions of
// his computed IR8A row, and up to three refunds of excess CPF. The texts of a page are worked
// out by ir8sPageTexts from the employee's row and what the run read of the year beforehand; the
// report only places them. The E-IR8S run renders the same page into one PDF document per
// employee (E_IRAS, form "2").

#include "base/progress.h"
#include "data/database.h"
#include "reports/e_run.h"
#include "reports/form_selection.h"
#include "reports/layout.h"
#include "session/year_context.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QString>

#include <array>
#include <map>

namespace ye::reports {

namespace ir8s_page_messages {
inline const QString kCaption = QStringLiteral("IR8S Report");
inline const QString kNoCompanyYear = QStringLiteral("Unable to locate Company Year Database!");
inline const QString kNoParameterYear = QStringLiteral("Unable to locate IR8Apara Year Database!");
inline const QString kDone = QStringLiteral("IR8S Done");
inline QString stopped(qint64 done, qint64 of) {
  return e_run_messages::stopped(QStringLiteral("IR8S"), done, of);
}
}  // namespace ir8s_page_messages

struct Ir8sPageOptions {
  // "Print CPF wages  exceeds 85,000 or Voluntary Contribution ?": only the employees with
  // overseas contributions, CPF wages of 76 500 or more, or excess or voluntary contributions.
  bool filter = false;
  bool electronic = false;  // the wording of the generated documents
};

// What the pages of a run read besides the employee's own row: the employer, the year's
// parameters, and each employee's months, bonuses, refunds, supplementary data and computed
// IR8A row, by employee number.
struct Ir8sPageContext {
  int year = 0;  // of income
  QDate printDate;
  QString employerName, employerTaxRef, employerTel, authorisedPerson, designation;
  bool previousYearBonus = false;         // IR8APARA PAID_1997_1998
  bool bonusPaidNextYear = false;         // IR8APARA BONUS_PAID_1999
  QString bonusPeriod;                    // IR8APARA BONUS_PERIOD
  QHash<QString, QDate> linkedHired;      // EMPMERGE: the employee is the second number
  std::map<QString, data::Row> irdx8a;    // the first IRDX8A row of the year
  std::map<QString, data::Row> ir8ar;     // the user's current-year IR8AR row
  std::map<QString, data::Rows> ir8s;     // IR8S months of the year, by period
  std::map<QString, data::Rows> monthly;  // YTDEMPL sums per period of the year
  std::map<QString, data::Rows> bonuses;  // EMPBONUS of the year and the next, by period
  std::map<QString, data::Rows> refunds;  // IRREFUND of the year, in the order entered
  QStringList warnings;                   // missing rows of the year; the run goes on without them
};

Result<Ir8sPageContext> loadIr8sPageContext(const data::Database& db,
                                            const session::YearContext& context);

// The EMPLOYEE columns and CPF wage sums of the employee query (one row per employee).
const QString& ir8sEmployeeColumns();
// The employees of the selection with a YTDEMPL row in the year, in the order asked.
FormQuery ir8sEmployeeQuery(const data::Database& db, const session::YearContext& context,
                            const FormSelection& selection);

// Whether the employee filter keeps the employee of `row` (an employee query row).
bool ir8sFilterKeeps(const data::Row& row, const Ir8sPageContext& page);

struct Ir8sPageTexts {
  QHash<QString, QString> text;
  QSet<QString> struck;
  QString operator[](const QString& name) const { return text.value(name); }
};

Ir8sPageTexts ir8sPageTexts(const data::Row& row, const Ir8sPageContext& page,
                            const Ir8sPageOptions& options);

Report ir8sPageReport();
std::shared_ptr<DataSource> ir8sPageSource(std::shared_ptr<const DataSource> rows,
                                           Ir8sPageContext page, Ir8sPageOptions options);

// The print run: one page per employee of the selection that the filter keeps. A missing
// parameter row of the year goes to `warnings`.
Result<ReportRun> ir8sPageRun(const data::Database& db, const session::YearContext& context,
                              const FormSelection& selection, const Ir8sPageOptions& options,
                              QStringList* warnings = nullptr);

// One PDF per employee of the selection that the filter keeps, stored as type "2". The
// employees' rows are read `sliceSize` employees at a time.
Result<ERunResult> runEIr8s(data::Database& db, const session::YearContext& context,
                            FormSelection selection, Ir8sPageOptions options, Progress& progress,
                            qsizetype sliceSize = kESlice);

}  // namespace ye::reports
