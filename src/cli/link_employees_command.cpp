/*
 * Rebuilds the links between employee numbers for the year of the login. It logs in with the right
 * to change data, because existing links are replaced, and prints the message that the link
 * generation returns.
 */
#include "cli/commands.h"

#include "records/linked_employees.h"

namespace ye::cli {

QString LinkEmployeesCommand::name() const { return QStringLiteral("link-employees"); }
QString LinkEmployeesCommand::summary() const {
  return QStringLiteral("Link the employee numbers that share a tax number (replaces all links).");
}
void LinkEmployeesCommand::setup(QCommandLineParser& parser) { addLoginOptions(parser); }
int LinkEmployeesCommand::run(QCommandLineParser& parser) {
  int code = kOk;
  auto session = loginToChange(parser, &code, QStringLiteral("linking employees"));
  if (!session) return failure(session.message(), code);
  // Takes only the year from the context, so no employee selection is passed on.
  auto run = records::generateLinks(*(*session)->db, (*session)->context.year);
  if (!run) return failure(run.message());
  out() << run->message << Qt::endl;
  return kOk;
}

}  // namespace ye::cli
