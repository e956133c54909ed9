#pragma once
// The toolkit writes its own diagnostics (a painter not begun, a connection still in use) to
// stderr. They mean nothing to a clerk and would sit among the program's own error messages, so
// both programs keep them out unless YEAREND_TOOLKIT_MESSAGES=1 asks for them. A fatal message
// is always shown.

namespace ye {

void keepToolkitMessagesOut();

}  // namespace ye
