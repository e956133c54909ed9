#include "cli/commands.h"

#include "base/secrets.h"

namespace ye::cli {

QString SetSuperPasswordCommand::name() const { return QStringLiteral("set-supermas-password"); }
QString SetSuperPasswordCommand::summary() const {
  return QStringLiteral(
      "Store the super-user's password (as a salted hash) in the base directory's settings.");
}

void SetSuperPasswordCommand::setup(QCommandLineParser& parser) { addBaseOption(parser); }

int SetSuperPasswordCommand::run(QCommandLineParser& parser) {
  auto s = site(parser);
  if (!s) return failure(s.message(), kUsage);
  QString password;
  const QByteArray env = qgetenv("YEAREND_PASSWORD");
  if (!env.isEmpty()) {
    password = QString::fromUtf8(env);
  } else {
    auto first = promptPassword(QStringLiteral("New super-user password: "));
    auto second = first ? promptPassword(QStringLiteral("Again: ")) : std::nullopt;
    if (!first || !second)
      return failure(QStringLiteral("No password: set YEAREND_PASSWORD or run on a terminal."),
                     kUsage);
    if (*first != *second) return failure(QStringLiteral("The passwords differ."), kBadInput);
    password = *first;
  }
  if (password.size() < 8)
    return failure(QStringLiteral("The password needs at least 8 characters."), kBadInput);
  s->settings.superUserHash = hashPassword(password);
  if (Status st = s->settings.write(s->settingsFile); !st) return failure(st.message());
  out() << "The super-user password is set in " << s->settingsFile << Qt::endl;
  return kOk;
}

}  // namespace ye::cli
