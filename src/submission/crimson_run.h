#pragma once
// The segment-line submission run: the same employees and figures as the Income Tax Format
// run, the same checks before it and the same all-or-nothing end, with this format's writers:
// the IR8A, IR8S, Appendix 8A (and its additional file), Appendix 8B and, on request, supplement
// files.

#include "base/progress.h"
#include "base/prompter.h"
#include "base/result.h"
#include "data/database.h"
#include "session/year_context.h"
#include "submission/itf_run.h"
#include "submission/itf_writer.h"

#include <QString>

namespace ye::submission {

// The folder the panel starts in: C:\ZORELOFT\ZP8\CrimsonLogic\ on Windows, the same folders
// under the user's home directory elsewhere.
QString defaultCrimsonFolder();
// folder + code + "_CS_IR8A.txt", and so on (no year in the names).
ItfPaths defaultCrimsonPaths(const QString& folder, const QString& companyCode);
// "Change Path": folder + code + "_CS_IR8A.txt" and so on when the folder is the root of a drive,
// "_IRAS_IR8A.txt" and so on for any other folder.
ItfPaths changedCrimsonPaths(const QString& folder, const QString& companyCode);

// The writers of the run in order, the files it may write and those it replaces.
SubmissionPlan crimsonPlan(const ItfOptions& options, const ItfPaths& paths);

// The run; see generateItf for the checks, the cancel and the all-or-nothing end.
Result<ItfResult> generateCrimson(data::Database& db, const session::YearContext& context,
                                  const ItfOptions& options, const ItfPaths& paths,
                                  Prompter& prompter, Progress& progress, bool checkOnly = false);

}  // namespace ye::submission
