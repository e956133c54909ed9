/*
 * Takes a new password twice, from the terminal or from standard input, and stores its hash in the
 * settings of the base directory. It works from the base option alone, without a login. The
 * entries have to match and be long enough before the settings are changed.
 */
#include "cli/commands.h"

#include "base/secrets.h"

#include <QTextStream>

#include <optional>

namespace ye::cli {

QString SetSuperPasswordCommand::name() const { return QStringLiteral("set-supermas-password"); }
QString SetSuperPasswordCommand::summary() const {
  return QStringLiteral(
      "Store the super-user's password (as a salted hash) in the base directory's settings.");
}

void SetSuperPasswordCommand::setup(QCommandLineParser& parser) {
  addBaseOption(parser);
  parser.addOption({QStringLiteral("stdin"),
                    QStringLiteral("Read the new password twice, a line each, from standard input "
                                   "(for scripts); otherwise it is asked twice on the terminal.")});
}

int SetSuperPasswordCommand::run(QCommandLineParser& parser) {
  auto s = site(parser);
  if (!s) return failure(s.message(), kUsage);
  // Never from YEAREND_PASSWORD: that is the login's, and a set-up script may export it.
  std::optional<QString> first, second;
  if (parser.isSet(QStringLiteral("stdin"))) {
    QTextStream in(stdin);
    // At the end of the input readLine returns a null string, so both values are set on this path.
    // Empty input gives two equal, empty passwords, which the length test refuses.
    first = in.readLine();
    second = in.readLine();
  } else {
    first = promptPassword(QStringLiteral("New super-user password: "));
    // Without a first answer the second prompt is skipped.
    second = first ? promptPassword(QStringLiteral("Again: ")) : std::nullopt;
    if (!first || !second)
      return failure(QStringLiteral("No terminal to ask the password on: run on a terminal, or "
                                    "give it twice on standard input with --stdin."),
                     kUsage);
  }
  if (*first != *second) return failure(QStringLiteral("The passwords differ."), kBadInput);
  QString password = *first;
  // Counts UTF-16 units and trims nothing, so spaces count.
  if (password.size() < 8)
    return failure(QStringLiteral("The password needs at least 8 characters."), kBadInput);
  // This changes the settings in memory; the new hash lasts only once write succeeds.
  s->settings.superUserHash = hashPassword(password);
  if (Status st = s->settings.write(s->settingsFile); !st) return failure(st.message());
  out() << "The super-user password is set in " << s->settingsFile << Qt::endl;
  return kOk;
}

}  // namespace ye::cli
