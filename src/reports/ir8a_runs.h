#pragma once
// The runs of the form print dialog: the IR8A computation with the dialog's options and the
// counts it shows, and the E-IR8A run that renders each employee's IR8A page into a PDF document
// of the store (E_IRAS, form "1").

#include "base/progress.h"
#include "base/prompter.h"
#include "compute/ir8a.h"
#include "data/database.h"
#include "reports/e_run.h"
#include "reports/form_selection.h"
#include "reports/ir8a_page.h"
#include "session/year_context.h"

namespace ye::reports {

namespace e_ir8a_messages {
inline const QString kDone = QStringLiteral("IRAS Done");
inline QString stopped(qint64 done, qint64 of) {
  return e_run_messages::stopped(QStringLiteral("IR8A"), done, of);
}
}  // namespace e_ir8a_messages

// The three counts of the dialog.
struct FormCounts {
  qint64 original = 0;   // forms that are not amendments
  qint64 amendment = 0;  // forms of the amendment batch
  qint64 ir21 = 0;       // employees left out as IR21
  bool cancelled = false;
};

// The dialog's options of the computation.
struct FormComputeOptions {
  bool noRoundFunds = false;  // "Do not round the CDAC/SINDA/MOSQ/EUCF Fund?"
  bool noRoundDown = false;   // "Do not round down to the nearest dollar in the IR8A Report? "
  bool excludeIr21 = true;    // "Staffs Excludes From IR8A Submission Run?"
  QString batch = QStringLiteral("O");
  bool medisave = false;  // the medisave listing
  bool formE = false;     // the Form E listing
};

// Recomputes the user's IR8AR rows with the dialog's options and counts the forms.
Result<FormCounts> computeForForms(data::Database& db, const session::YearContext& context,
                                   const FormComputeOptions& options, Prompter& prompter,
                                   Progress& progress);

// One PDF per employee of the selection (all his rows, current and supplementary, one page
// each; the range is not applied), stored as type "1" (reports/e_run.h). The employees' rows
// are read `sliceSize` employees at a time.
Result<ERunResult> runEIr8a(data::Database& db, const session::YearContext& context,
                            FormSelection selection, Ir8aPageOptions options, Progress& progress,
                            qsizetype sliceSize = kESlice);

}  // namespace ye::reports
