/*
 * Sets up a base directory and adds one company to it. The steps build on each other: the
 * directory must exist before the settings are written, the settings before the workspace opens,
 * and the company must be added before its database can be opened.
 */
#include "cli/commands.h"

#include <QDir>
#include <QFileInfo>

namespace ye::cli {

QString InitCommand::name() const { return QStringLiteral("init"); }
QString InitCommand::summary() const {
  return QStringLiteral("Create the base directory and add a company with an empty database.");
}

void InitCommand::setup(QCommandLineParser& parser) {
  addBaseOption(parser);
  addCompanyOption(parser);
  parser.addOption(
      {QStringLiteral("name"), QStringLiteral("Company name."), QStringLiteral("NAME")});
}

int InitCommand::run(QCommandLineParser& parser) {
  const QString base = parser.value(QStringLiteral("base"));
  const QString code = parser.value(QStringLiteral("company"));
  const QString name = parser.value(QStringLiteral("name"));
  if (base.isEmpty() || code.isEmpty() || name.isEmpty())
    return failure(QStringLiteral("usage: yearend-cli init --base DIR --company CODE --name NAME"),
                   kUsage);
  // mkpath also succeeds when the directory is already there, so a further company can be added to
  // an existing base.
  if (!QDir().mkpath(base))
    return failure(QStringLiteral("Cannot create the base directory %1.").arg(base));
  Site s = Site::forBase(base);
  // Written only when missing, so that adding a company keeps the settings already in use.
  if (!QFileInfo::exists(s.settingsFile))
    if (Status st = s.settings.write(s.settingsFile); !st) return failure(st.message());
  auto ws = data::Workspace::open(s, serverPassword);
  if (!ws) return failure(ws.message());
  if (Status st = (*ws)->addCompany(code, name); !st) return failure(st.message(), kBadInput);
  // A failure here does not undo addCompany above; the company has been added by then.
  auto db = (*ws)->openCompany(code, true);
  if (!db) return failure(db.message());
  out() << "Company " << code << " ready in " << (*db)->describe() << Qt::endl;
  return kOk;
}

}  // namespace ye::cli
