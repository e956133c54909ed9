#pragma once
// The choices the form print commands share: the employee range and the order.

#include "base/result.h"
#include "reports/form_selection.h"

#include <QCommandLineParser>

namespace ye::cli {

// --from, --to and --sort: the range and the order, both types of row.
reports::FormSelection formSelection(const QCommandLineParser& parser);
// A sort that is not known and a reversed range are refused.
Status checkFormSelection(const QCommandLineParser& parser);

}  // namespace ye::cli
