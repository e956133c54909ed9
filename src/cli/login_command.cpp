/*
 * Logs in, warns if the year's parameters are incomplete and prints the number of the user's
 * employees. The warning goes to err() and the count to out(), so the count can be read on its
 * own.
 */
#include "cli/commands.h"

#include "session/employee_selection.h"
#include "session/working_set.h"

namespace ye::cli {

QString LoginCommand::name() const { return QStringLiteral("login"); }
QString LoginCommand::summary() const {
  return QStringLiteral("Log in, rebuild the user's employees of the year and show their number.");
}

void LoginCommand::setup(QCommandLineParser& parser) { addLoginOptions(parser); }

int LoginCommand::run(QCommandLineParser& parser) {
  int code = kOk;
  auto session = login(parser, &code);
  if (!session) return failure(session.message(), code);
  auto complete = yearParametersComplete(*(*session)->db, (*session)->context.year);
  if (!complete) return failure(complete.message());
  // Incomplete parameters are only a warning: the count still follows and the exit code stays kOk.
  // Failing to read them, above, does end the run.
  if (!*complete)
    err() << "The IRAS parameters of " << (*session)->context.yearText()
          << " are incomplete (authorised person, designation, e-mail address)." << Qt::endl;
  auto count = countUserEmployees(*(*session)->db, (*session)->context);
  if (!count) return failure(count.message());
  out() << "Emp Size : " << *count << Qt::endl;
  return kOk;
}

}  // namespace ye::cli
