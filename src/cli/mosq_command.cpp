/*
 * Logs in for a change, regenerates the fund split for the session's year and user, and reports
 * the employees written and the rows kept. A failed login returns the code that loginToChange put
 * in code; a failed generation returns failure's default code.
 */
#include "cli/commands.h"

#include "compute/funds.h"

namespace ye::cli {

QString MosqCommand::name() const { return QStringLiteral("mosq"); }
QString MosqCommand::summary() const {
  return QStringLiteral("Regenerate the MOSQ / MENDAKI split of the year's fund deductions.");
}
void MosqCommand::setup(QCommandLineParser& parser) { addLoginOptions(parser); }
int MosqCommand::run(QCommandLineParser& parser) {
  int code = kOk;
  auto session = loginToChange(parser, &code, QStringLiteral("the MOSQ split"));
  if (!session) return failure(session.message(), code);
  auto run = compute::generateMosq(*(*session)->db, (*session)->context.yearText(),
                                   (*session)->context.user);
  if (!run) return failure(run.message());
  out() << run->employees << " employees written, " << run->kept << " overwritten rows kept"
        << Qt::endl;
  return kOk;
}

}  // namespace ye::cli
