#pragma once
// The IR8A computation: one income year of payroll history becomes the user's IR8A rows (IR8AR,
// type "C" for the year and "L" for the supplement of the previous year's bonus) and the
// computed parts of Appendix 8A (IRDX8A). Every report, form and submission file recomputes it
// for the user who runs it, so that IR8AR always reflects the current payroll and setups.
//
// A run replaces the user's rows whole: it works in one transaction, and a run that fails
// leaves the rows of the previous run as they were.

#include "base/progress.h"
#include "base/prompter.h"
#include "base/result.h"
#include "data/database.h"
#include "session/year_context.h"

#include <QString>
#include <QStringList>

namespace ye::compute {

namespace ir8a_messages {
inline const QString kNoCompanyYear = QStringLiteral("Unable to locate Company Year Database!");
inline const QString kNoParameters =
    QStringLiteral("Unable to locate IR8Apara Year Database!. Please setup the IRAS Parameter.");
inline const QString kNoBonuspOption =
    QStringLiteral("Please define the BONUSP's CPF Contribution option in the IRAS Parameter!");
inline const QString kProgress = QStringLiteral("Process IR8A Record for Employee : ");
inline QString undefinedBenefit(const QString& code) {
  return QStringLiteral("Undefined Benefit Code for allw/ded ") + code;
}
inline QString noMosqFund(const QString& empNo) {
  return QStringLiteral("Employee # ") + empNo +
         QStringLiteral(
             " Unable to locate MENDAKI/MOSQ Fund. Please generate MENDAKI/MOSQ Fund in MOSQ "
             "Setup.");
}
inline QString negativeGratuity(const QString& empNo, const QString& code) {
  return QStringLiteral("Employee#") + empNo + QStringLiteral(" PAYITEM ") + code +
         QStringLiteral(" Invalid negative amount!");
}
inline QString taxLine8(const QString& empNo) {
  return QStringLiteral("Invalid Taxline=8. Employee#") + empNo;
}
inline QString noMergeTarget(const QString& empNo) {
  return QStringLiteral("Unable to locate Empcode ") + empNo;
}
}  // namespace ir8a_messages

struct Ir8aOptions {
  bool excludeIr21 = true;     // employees marked IR21 are left out and counted
  bool noRoundFunds = false;   // community funds as deducted, not rounded up to the dollar
  bool globalZero = false;     // every amount but the funds turned into its negative
  bool roundDown = true;       // amounts cut down to whole dollars
  QString batch;               // "O" original, "A" amendment, or empty
  bool mergeAndAdjust = true;  // linked employees merged, empty rows removed, adjustments applied
  bool medisave = false;       // contributions assembled for the Medisave listing
  bool formE = false;          // the yearly other allowance is not added
  QString fromEmp, toEmp;      // an employee range, when both are given
};

struct Ir8aRun {
  qint64 employees = 0;    // employees of the selection
  qint64 processed = 0;    // of them, reached before the run ended
  qint64 kept = 0;         // IR8AR rows of the user at the end
  qint64 adjusted = 0;     // rows replaced by an IR8A adjustment
  qint64 skippedIr21 = 0;  // employees left out as IR21
  bool cancelled = false;  // the user stopped the employee loop
};

// The diagnostic legend written to IRASDIAGNOSTIC, line by line.
const QStringList& diagnosticLegend();

// Runs the computation for the user of `context`. The MOSQ fund split is generated first. A
// cancel through `progress` ends the employee loop early; the rows of the employees reached
// stay, and the run says how far it got.
Result<Ir8aRun> computeIr8a(data::Database& db, const session::YearContext& context,
                            const Ir8aOptions& options, Prompter& prompter, Progress& progress);

}  // namespace ye::compute
