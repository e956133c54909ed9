/*
 * Shows and edits a company's mail profile, gives the employees new mail passwords, and mails them
 * documents or passwords with a result line per recipient. Each run method checks its arguments,
 * logs in, and then works on the session's database through the mail functions. A mailing settles
 * the profile, the recipients, the transport and the passwords before it starts sending. The
 * signal handler and the progress object share one flag, which is how an interrupt reaches a
 * running mailing. Results go to the output stream, and the return value is the exit code.
 */
#include "cli/commands.h"

#include "mail/mail_passwords.h"
#include "mail/mail_profile.h"
#include "mail/mail_run.h"
#include "mail/mail_secrets.h"
#include "query/selection.h"

#include <QDir>
#include <QSet>

#include <signal.h>

#include <csignal>

namespace ye::cli {

namespace {

// A run without anybody to ask: an employee without a password is left out, never mailed open.
class SkippingPrompter : public Prompter {
 public:
  // The stream is borrowed and has to outlive the prompter; MailCommand::run makes one on its own
  // stack for a single call of runMail.
  explicit SkippingPrompter(QTextStream& err) : m_err(err) {}
  void inform(const QString& message) override { m_err << message << Qt::endl; }
  void error(const QString& message) override { m_err << message << Qt::endl; }
  // The question is written together with its answer, so the error output shows what was declined.
  // Returning true here would consent to something nobody agreed to.
  bool confirm(const QString& question) override {
    m_err << question << " No" << Qt::endl;
    return false;
  }

 private:
  QTextStream& m_err;
};

// Ctrl-C (or a TERM) during a run cancels it once the message on its way has gone, so that the
// run ends as a cancel does: reported, and its private folder of attachments removed. A second
// Ctrl-C ends the program at once.
volatile std::sig_atomic_t g_interrupted = 0;
// Sets a flag and nothing else, because very little is allowed inside a signal handler; output and
// clean-up happen in normal code once step() has seen the flag.
extern "C" void onInterrupt(int) { g_interrupted = 1; }

// Ties the handler to the life of one mailing: the constructor installs it and keeps the former
// settings, the destructor puts them back. Two of these at once would share the one flag of the
// process.
class InterruptibleProgress : public NullProgress {
 public:
  InterruptibleProgress() {
    // Cleared before the handler goes in, so a signal left over from an earlier object cannot
    // cancel this run at its first step.
    g_interrupted = 0;
    // The word struct is needed because a function of the same name hides the type.
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    // SA_RESTART lets many system calls resume after the signal, so the message on its way is less
    // likely to be broken off. SA_RESETHAND brings the default action back after the first
    // delivery, which is what lets a second Ctrl-C end the program. It works per signal: after one
    // Ctrl-C, a first TERM still goes to the handler.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &action, &m_old[i]);
  }
  // Puts back what was set before, also when SA_RESETHAND has already dropped the handler, so the
  // code after the run meets the caller's signal settings.
  ~InterruptibleProgress() override {
    for (size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &m_old[i], nullptr);
  }
  // A copy would restore the saved settings a second time, possibly over newer ones.
  InterruptibleProgress(const InterruptibleProgress&) = delete;
  InterruptibleProgress& operator=(const InterruptibleProgress&) = delete;
  // The flag is polled, so a cancel takes effect at the run's next call of step() and not at the
  // moment of the signal.
  bool step() override { return g_interrupted == 0; }

 private:
  static constexpr int kSignals[] = {SIGINT, SIGTERM};
  // m_old[i] belongs to kSignals[i]. The size follows that array, so a signal added there is saved
  // and restored as well.
  struct sigaction m_old[std::size(kSignals)]{};
};

// The secret of a run: the environment, else the keychain and the profile (see
// PasswordResolver), else a prompt on the terminal.
QString secretFromEnvironment(const char* name) { return QString::fromLocal8Bit(qgetenv(name)); }

}  // namespace

// ---- mail-profile ------------------------------------------------------------------------------

QString MailProfileCommand::name() const { return QStringLiteral("mail-profile"); }
QString MailProfileCommand::summary() const {
  return QStringLiteral(
      "Show the mail profile, or set fields: mail-profile set FIELD VALUE [FIELD VALUE ...]. "
      "PWD and LOTUS_PASSWORD go to the desktop keychain (VALUE - asks for it), never into the "
      "profile.");
}
void MailProfileCommand::setup(QCommandLineParser& parser) {
  addLoginOptions(parser);
  parser.addPositionalArgument(QStringLiteral("show|set"), QStringLiteral("What to do."));
}

// Both actions share the login and the loading. For set, the changes gather in memory and are
// written at the end, so one bad field among several leaves the stored profile untouched.
int MailProfileCommand::run(QCommandLineParser& parser) {
  const QStringList args = parser.positionalArguments();
  const bool show = args.size() == 1 && args[0] == QLatin1String("show");
  // The count is odd because the word set is followed by pairs: "set A 1 B 2" has 5 arguments and
  // passes, "set A 1 B" has 4 and is refused.
  const bool set = args.size() >= 3 && args.size() % 2 == 1 && args[0] == QLatin1String("set");
  if (!show && !set)
    return failure(QStringLiteral("usage: yearend-cli mail-profile show|set FIELD VALUE [FIELD "
                                  "VALUE ...] --base DIR --company CODE --user ID"),
                   kUsage);
  int code = kOk;
  auto session = set ? loginToChange(parser, &code, QStringLiteral("Changing the mail profile"))
                     : login(parser, &code);
  if (!session) return failure(session.message(), code);
  data::Database& db = *(*session)->db;
  const QString company = (*session)->context.companyCode;
  // There are two layers: the Result fails when reading failed, and the optional inside it is
  // empty when there is no profile. The empty case is an error for show, while set starts from a
  // default profile.
  auto loaded = mail::loadProfile(db);
  if (!loaded) return failure(loaded.message());
  if (show) {
    if (!*loaded) return failure(mail::profile_messages::kNoProfile, kBadInput);
    // A line break inside a value is printed as a backslash and an n, which keeps the output at
    // one line per field.
    for (const QString& field : mail::profileFields())
      out() << field << '='
            << mail::fieldValue(**loaded, field).replace(QLatin1Char('\n'), QStringLiteral("\\n"))
            << '\n';
    out().flush();
    return kOk;
  }
  mail::MailProfile profile = loaded->value_or(mail::MailProfile{});
  struct Secret {
    mail::SecretKind kind;
    QString value;
  };
  std::vector<Secret> secrets;
  // i stands on a field and i + 1 on its value, so 5 arguments give the rounds i = 1 and i = 3.
  // Starting at 1 passes over the word set.
  for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
    const QString field = args[i].trimmed().toUpper();
    // Passwords leave the loop here and do not reach withField, which keeps them out of the
    // profile that saveProfile writes.
    if (field == QLatin1String("PWD") || field == QLatin1String("LOTUS_PASSWORD")) {
      QString value = args[i + 1];
      if (value == QLatin1String("-")) {
        auto typed = promptPassword(field + QStringLiteral(": "));
        if (!typed) return failure(QStringLiteral("%1: no terminal to ask on.").arg(field), kUsage);
        value = *typed;
      }
      secrets.push_back(
          {field == QLatin1String("PWD") ? mail::SecretKind::Smtp : mail::SecretKind::LotusNotes,
           value});
      continue;
    }
    // The result becomes the base of the next pair, so the changes add up, and for a field given
    // twice the later value is applied last.
    auto changed = mail::withField(profile, args[i], args[i + 1]);
    if (!changed) return failure(changed.message(), kBadInput);
    profile = *changed;
  }
  // The secrets first: a keychain that refuses leaves the profile as it was too.
  if (!secrets.empty()) {
    // Opened only when a password was given, so plain fields can be changed where there is no
    // keychain.
    auto keychain = mail::desktopKeychain();
    for (const Secret& s : secrets)
      if (Status stored = keychain->write(mail::secretKey(company, s.kind), s.value); !stored)
        return failure(QStringLiteral("The password was not stored (it is never written into the "
                                      "profile): %1")
                           .arg(stored.message()),
                       kBadInput);
  }
  if (Status s = mail::saveProfile(db, profile); !s) return failure(s.message());
  out() << "Saved." << Qt::endl;
  return kOk;
}

// ---- passwords ---------------------------------------------------------------------------------

QString PasswordsCommand::name() const { return QStringLiteral("passwords"); }
QString PasswordsCommand::summary() const {
  return QStringLiteral(
      "passwords generate --yes: a new random 8-digit mail password for every employee.");
}
void PasswordsCommand::setup(QCommandLineParser& parser) {
  addLoginOptions(parser);
  parser.addPositionalArgument(QStringLiteral("generate"), QStringLiteral("What to do."));
  parser.addOption({QStringLiteral("yes"),
                    QStringLiteral("Answer Yes to \"It will overwrites all the passwords\".")});
}

// --yes takes the place of the question about overwriting. It is tested before the login, so a
// call without it opens no database.
int PasswordsCommand::run(QCommandLineParser& parser) {
  const QStringList args = parser.positionalArguments();
  // Comparing the whole list refuses a missing word, a different word and extra words in one test.
  if (args != QStringList{QStringLiteral("generate")})
    return failure(QStringLiteral("usage: yearend-cli passwords generate --yes --base DIR "
                                  "--company CODE --user ID"),
                   kUsage);
  if (!parser.isSet(QStringLiteral("yes")))
    return failure(
        mail::password_messages::kGenerateQuestion + QStringLiteral(" Give --yes to go on."),
        kUsage);
  int code = kOk;
  auto session = loginToChange(parser, &code, QStringLiteral("Generating the mail passwords"));
  if (!session) return failure(session.message(), code);
  auto n = mail::generateMailPasswords(*(*session)->db);
  if (!n) return failure(n.message());
  out() << *n << " mail password(s) generated" << Qt::endl;
  return kOk;
}

// ---- mail --------------------------------------------------------------------------------------

QString MailCommand::name() const { return QStringLiteral("mail"); }
QString MailCommand::summary() const {
  return QStringLiteral(
      "mail documents|passwords: mail each employee his protected documents of the year, or his "
      "password; one line per employee. The server password comes from YEAREND_SMTP_PASSWORD, "
      "the keychain or a prompt; the archive run's from YEAREND_ARCHIVE_PASSWORD or a prompt. "
      "Ctrl-C cancels the run once the message on its way has gone.");
}
void MailCommand::setup(QCommandLineParser& parser) {
  addLoginOptions(parser);
  parser.addPositionalArgument(QStringLiteral("documents|passwords"),
                               QStringLiteral("What to mail."));
  // --employees and --all exclude each other. The parser cannot express that, so run tests it.
  parser.addOption({QStringLiteral("employees"),
                    QStringLiteral("Only these employees of the list, comma-separated."),
                    QStringLiteral("E1,E2")});
  parser.addOption({QStringLiteral("all"), QStringLiteral("Every employee of the list.")});
  parser.addOption({QStringLiteral("query"), QStringLiteral("A stored query narrows the list."),
                    QStringLiteral("NAME")});
  parser.addOption(
      {QStringLiteral("dry-run"),
       QStringLiteral("Write each message as a .eml file into DIR instead of sending."),
       QStringLiteral("DIR")});
}

// The failures ahead of runArchive and runMail end the command before a message is sent. From
// there on, what happens to a recipient is reported as an outcome and counted in the exit code.
int MailCommand::run(QCommandLineParser& parser) {
  const QStringList args = parser.positionalArguments();
  const QString what = args.value(0);
  const bool employeesGiven = parser.isSet(QStringLiteral("employees"));
  // The two isSet results are equal when both options or neither is given, so the last comparison
  // demands exactly one of them.
  if (args.size() != 1 ||
      (what != QLatin1String("documents") && what != QLatin1String("passwords")) ||
      employeesGiven == parser.isSet(QStringLiteral("all")))
    return failure(QStringLiteral("usage: yearend-cli mail documents|passwords (--employees E1,E2 "
                                  "| --all) [--query NAME] [--dry-run DIR] --base DIR --company "
                                  "CODE --user ID"),
                   kUsage);
  int code = kOk;
  auto session = login(parser, &code);
  if (!session) return failure(session.message(), code);
  const data::Database& db = *(*session)->db;
  const session::YearContext& context = (*session)->context;

  auto profile = mail::loadProfile(db);
  if (!profile) return failure(profile.message());
  // The optional is passed whole, and the code below takes the profile out of it without another
  // test, so a missing profile has to be refused here.
  if (Status s = mail::checkForSending(*profile); !s) return failure(s.message(), kBadInput);

  // Stays as built by default without --query, so that no query narrows the list.
  query::Condition condition;
  if (parser.isSet(QStringLiteral("query"))) {
    auto built = query::buildSelection(db, query::SelectionTable::Query,
                                       parser.value(QStringLiteral("query")).trimmed(),
                                       context.currentPeriod);
    if (!built) return failure(built.message(), kBadInput);
    condition = *built;
  }
  auto list = mail::mailingList(db, context, condition);
  if (!list) return failure(list.message());

  QStringList ticked;
  QStringList notListed;
  if (employeesGiven) {
    // With E1 in the list and "E1, ,E9" given, E1 goes to ticked, the blank piece is dropped and
    // E9 goes to notListed.
    QSet<QString> listed;
    for (const mail::Recipient& r : *list) listed.insert(r.empNo);
    for (const QString& e : parser.value(QStringLiteral("employees")).split(QLatin1Char(','))) {
      const QString empNo = e.trimmed();
      if (empNo.isEmpty()) continue;
      (listed.contains(empNo) ? ticked : notListed) << empNo;
    }
  } else {
    for (const mail::Recipient& r : *list) ticked << r.empNo;
  }
  // These do not stop the others from being mailed, but they do rule out kOk at the end.
  for (const QString& e : notListed)
    out() << e
          << " failed: not in the mailing list (no document of the year, no e-mail address "
             "or not among the user's employees)"
          << Qt::endl;
  if (ticked.isEmpty()) {
    // Flushed first, so the lines about unlisted employees come out ahead of the error message.
    out().flush();
    return failure(mail::run_messages::kNoneSelected, kBadInput);
  }

  const mail::MailSettings settings = mail::MailSettings::read(
      QDir(context.baseDir).filePath(QLatin1String(mail::kMailSettingsFileName)));
  const mail::Channel channel = profile->value().channel();
  const mail::RunKind kind =
      what == QLatin1String("documents") ? mail::RunKind::Documents : mail::RunKind::Passwords;
  bool perEmployee = false;
  if (channel == mail::Channel::Smtp) {
    auto setting = mail::perEmployeeSmtp(db);
    if (!setting) return failure(setting.message());
    perEmployee = *setting;
  }
  // The channel has to be tested here too: perEmployee also stays false on a channel other than
  // SMTP, and by itself would turn such a run into an archive.
  const bool archive =
      kind == mail::RunKind::Documents && channel == mail::Channel::Smtp && !perEmployee;
  const QString completed = mail::completedText(channel, kind, perEmployee);

  std::unique_ptr<mail::Transport> transport;
  const QString dryRun = parser.value(QStringLiteral("dry-run")).trimmed();
  // This way has no password callback, so a dry run does not ask for the mail server's password.
  // The archive password below is asked for all the same.
  if (!dryRun.isEmpty()) {
    auto t = mail::dryRunTransport(dryRun);
    if (!t) return failure(t.message(), kBadInput);
    transport = std::move(*t);
  } else {
    auto t = mail::serverTransport(
        **profile, settings, context.companyCode, [](const QString& key, const QString& stored) {
          auto keychain = mail::desktopKeychain();
          // The resolver gets a bare pointer, so keychain has to stay alive until password() has
          // returned.
          mail::PasswordResolver resolver(
              keychain.get(), key, stored,
              [] { return promptPassword(QStringLiteral("Mail server password: ")); },
              secretFromEnvironment("YEAREND_SMTP_PASSWORD"));
          return resolver.password();
        });
    if (!t) return failure(t.message(), kBadInput);
    // A success that holds no transport means that no password was found, which the user can cure;
    // it is kept apart from the errors above.
    if (!*t)
      return failure(QStringLiteral("No mail server password: set YEAREND_SMTP_PASSWORD, keep "
                                    "it in the keychain or run on a terminal."),
                     kUsage);
    transport = std::move(*t);
  }

  QString zipPassword;
  if (archive) {
    zipPassword = secretFromEnvironment("YEAREND_ARCHIVE_PASSWORD");
    if (zipPassword.isEmpty()) {
      // Asked twice because a slip of the keys would give an archive that its receiver cannot
      // open. The second question is left out when the first got no answer.
      auto first = promptPassword(QStringLiteral("Password for the archive: "));
      auto again = first ? promptPassword(QStringLiteral("Again: ")) : std::nullopt;
      if (!first || !again)
        return failure(QStringLiteral("The archive needs a password: set "
                                      "YEAREND_ARCHIVE_PASSWORD or run on a terminal."),
                       kUsage);
      if (*first != *again) return failure(QStringLiteral("The two passwords differ."), kBadInput);
      zipPassword = *first;
    }
  }
  // Set up once nothing more is asked: an interrupt at a question still ends the program.
  InterruptibleProgress quiet;
  // A placeholder failure, since the variable is declared ahead of the two branches; both assign
  // to it before it is read.
  Result<mail::MailRunResult> result = fail(QString());
  if (archive) {
    result = mail::runArchive(db, context, **profile, ticked, zipPassword, *transport, quiet);
    zipPassword.fill(QLatin1Char(' '));
  } else {
    mail::RunRequest request;
    request.kind = kind;
    request.empNos = ticked;
    request.encryptedPdf = settings.encryptedPdf;
    SkippingPrompter prompter(err());
    result = mail::runMail(db, context, **profile, request, *transport, prompter, quiet);
  }
  if (!result) return failure(result.message(), kBadInput);
  for (const mail::Outcome& o : result->outcomes) {
    // An outcome without an employee number is the archive's, which belongs to no single employee.
    const QString who = o.empNo.isEmpty() ? mail::run_messages::kArchiveName : o.empNo;
    switch (o.kind) {
      case mail::Outcome::Kind::Sent:
        out() << who << " sent " << o.email;
        break;
      case mail::Outcome::Kind::Failed:
        out() << who << " failed: " << o.reason;
        break;
      case mail::Outcome::Kind::Skipped:
        out() << who << " skipped: " << o.reason;
        break;
    }
    out() << '\n';
  }
  out() << result->summary(completed) << Qt::endl;
  if (!dryRun.isEmpty()) out() << mail::run_messages::dryRunNote(dryRun) << Qt::endl;
  // With three employees ticked and one skipped, the two messages stay sent but the code is
  // kBadInput, so a script can tell that somebody was left out.
  const bool allSent = notListed.isEmpty() && !result->stopped &&
                       result->count(mail::Outcome::Kind::Failed) == 0 &&
                       result->count(mail::Outcome::Kind::Skipped) == 0;
  return allSent ? kOk : kBadInput;
}

}  // namespace ye::cli
