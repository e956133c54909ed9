#include "cli/commands.h"

namespace ye::cli {

QString DemoCommand::name() const { return QStringLiteral("demo"); }
QString DemoCommand::summary() const {
  return QStringLiteral("Create the demo company DEMO (or a company of any size).");
}
void DemoCommand::setup(QCommandLineParser& parser) { addBaseOption(parser); }
int DemoCommand::run(QCommandLineParser&) { return failure(QStringLiteral("not yet")); }

}  // namespace ye::cli
