// Mailing from the command line on the demo company: the profile (whose passwords never go into
// the table), the password generation, and the document and password runs to a real SMTP server
// with one line per employee and exit code 1 when any failed.

#include "support/cli_runner.h"
#include "support/files.h"
#include "support/smtp_server.h"
#include "support/test_db.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>

#include <gtest/gtest.h>

using namespace ye;
using ye::test::runCli;
using ye::test::SmtpServer;

namespace {

// Exercises the mail commands end to end: each test gets a new demo company, changes its mail
// profile through the CLI, and compares what the CLI prints with what an in-test SMTP server
// received. Employee numbers and addresses are not hard-coded but read from the output of a dry
// run. A server must therefore be running, and its address stored in the profile, before a real
// run starts. The SMTP password travels in an environment variable, apart from the login password.
QString q(const char* s) { return QString::fromUtf8(s); }

class MailCommand : public testing::TestWithParam<data::Engine> {
 protected:
  ye::test::ScratchSite site{GetParam()};
  QTemporaryDir files;

  // Six employees keep the mail runs short, and the interruption test relies on that number as its
  // upper bound. The IR8A forms are stored here because the document runs later expect one PDF for
  // each employee.
  void SetUp() override {
    auto demo = runCli({q("demo"), q("--base"), site.base(), q("--employees"), q("6")});
    ASSERT_EQ(demo.exitCode, 0) << demo.err.toStdString();
    auto stored = run({q("e-forms"), q("ir8a")});
    ASSERT_EQ(stored.exitCode, 0) << stored.err.toStdString();
  }
  static QProcessEnvironment environment(const char* password = "demo2014") {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(q("YEAREND_PASSWORD"), q(password));
    // No desktop keychain: the tests never reach the one of the machine they run on.
    env.insert(q("DBUS_SESSION_BUS_ADDRESS"), q("unix:path=/nonexistent/bus"));
    return env;
  }
  // An empty smtpPassword leaves YEAREND_SMTP_PASSWORD unset by this call instead of setting it to
  // an empty value. The site, company and user options go at the end, so callers pass just the
  // command and its own arguments.
  ye::test::CliRun run(QStringList args, const QString& smtpPassword = {},
                       const char* user = "MASTER", const char* password = "demo2014") {
    QProcessEnvironment env = environment(password);
    if (!smtpPassword.isEmpty()) env.insert(q("YEAREND_SMTP_PASSWORD"), smtpPassword);
    args << q("--base") << site.base() << q("--company") << q("DEMO") << q("--user") << q(user);
    return runCli(args, env);
  }
  // Returns void because the ASSERT macros of GoogleTest can only be used in functions that do;
  // helpers that return a value use EXPECT instead.
  void sql(const QString& statement) {
    Status done = site.exec(q("DEMO"), statement);
    ASSERT_TRUE(done.ok()) << done.message().toStdString();
  }
  // The first employees of the mailing list, with their addresses.
  QStringList listed(int n) {
    auto dry =
        run({q("mail"), q("passwords"), q("--all"), q("--dry-run"), files.filePath(q("list"))});
    EXPECT_EQ(dry.exitCode, 0) << dry.err.toStdString() << dry.out.toStdString();
    EXPECT_TRUE(dry.out.contains(q("Dry run: nothing went to a server; the messages are in ") +
                                 files.filePath(q("list"))))
        << dry.out.toStdString();
    // The dry run prints one line per employee first. Callers split such a line at spaces: word 0
    // is the employee number and everything from word 2 on is the address. Fewer than n lines may
    // come back, so callers assert the size before indexing.
    return dry.out.split(u'\n').mid(0, n);
  }
};

TEST_P(MailCommand, TheProfileKeepsNoPassword) {
  // The demo's own profile: a relay on this machine, no login, no password anywhere.
  auto demo = run({q("mail-profile"), q("show")});
  ASSERT_EQ(demo.exitCode, 0) << demo.err.toStdString();
  EXPECT_TRUE(demo.out.contains(q("IP=localhost:25\n"))) << demo.out.toStdString();
  EXPECT_TRUE(demo.out.contains(q("EMAIL=payroll@example.com\n")));
  EXPECT_TRUE(demo.out.contains(q("LOGIN_REQUIRED=FALSE\n")));
  EXPECT_FALSE(demo.out.contains(q("PWD=")));

  // With the row gone, show has to fail with its message, and the set that follows has to create
  // the profile anew instead of changing the demo's.
  sql(q("DELETE FROM EMAILPROFILE"));
  auto none = run({q("mail-profile"), q("show")});
  EXPECT_EQ(none.exitCode, 1);
  EXPECT_TRUE(none.err.contains(q("Please define user profile.")));

  // The lower-case login_required and true check that names and values are accepted in either
  // case; show prints them back as LOGIN_REQUIRED=TRUE.
  auto set = run({q("mail-profile"), q("set"), q("IP"), q("smtp.example.test:587"), q("EMAIL"),
                  q("hr@demo.test"), q("login_required"), q("true")});
  ASSERT_EQ(set.exitCode, 0) << set.err.toStdString();
  // DESC1 is a permitted setting placed before the refused PWD. Its staying empty below proves
  // that the command is refused as a whole and not applied up to the bad name.
  auto pwd = run({q("mail-profile"), q("set"), q("DESC1"), q("Changed"), q("PWD"), q("hunter2")});
  EXPECT_EQ(pwd.exitCode, 1);
  EXPECT_TRUE(pwd.err.contains(q("never written into the profile"))) << pwd.err.toStdString();
  auto shown = run({q("mail-profile"), q("show")});
  ASSERT_EQ(shown.exitCode, 0) << shown.err.toStdString();
  EXPECT_TRUE(shown.out.contains(q("IP=smtp.example.test:587\n")));
  EXPECT_TRUE(shown.out.contains(q("LOGIN_REQUIRED=TRUE\n")));
  // The refused change left everything as it was.
  EXPECT_TRUE(shown.out.contains(q("DESC1=\n"))) << shown.out.toStdString();
  EXPECT_FALSE(shown.out.contains(q("hunter2")));
  EXPECT_FALSE(shown.out.contains(q("PWD=")));
  // Reads the table itself, since show could leave out a password that had nevertheless been
  // stored.
  auto exported = runCli(
      {q("export"), q("--base"), site.base(), q("--company"), q("DEMO"), q("EMAILPROFILE")}, [&] {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const QString& v : site.environment())
          env.insert(v.section(u'=', 0, 0), v.section(u'=', 1));
        return env;
      }());
  ASSERT_EQ(exported.exitCode, 0) << exported.err.toStdString();
  EXPECT_FALSE(exported.out.contains(q("hunter2")));

  auto viewer = run({q("mail-profile"), q("set"), q("IP"), q("x")}, {}, "VIEWER", "viewer");
  EXPECT_EQ(viewer.exitCode, 1);
}

TEST_P(MailCommand, PasswordsAreGeneratedOnlyWhenConfirmed) {
  // Without --yes the command prints its question and exits with the usage code 2 instead of
  // waiting for an answer, so it can't hang in a script.
  auto asked = run({q("passwords"), q("generate")});
  EXPECT_EQ(asked.exitCode, 2);
  EXPECT_TRUE(asked.err.contains(q("It will overwrites all the passwords, Continue?")));
  auto done = run({q("passwords"), q("generate"), q("--yes")});
  ASSERT_EQ(done.exitCode, 0) << done.err.toStdString();
  EXPECT_TRUE(
      QRegularExpression(q("^\\d+ mail password\\(s\\) generated")).match(done.out).hasMatch())
      << done.out.toStdString();
}

TEST_P(MailCommand, DocumentsAndPasswordsGoToTheServerOneLineAnEmployee) {
  ASSERT_EQ(run({q("passwords"), q("generate"), q("--yes")}).exitCode, 0);
  // The address is a placeholder: the server can't start until the address it must refuse is
  // known, and that comes from the dry run, which contacts no server. The real address replaces it
  // below, while the other settings stay as set here.
  ASSERT_EQ(
      run({q("mail-profile"), q("set"), q("IP"), q("127.0.0.1:1"), q("NAME"), SmtpServer::kUser,
           q("USERID"), SmtpServer::kUser, q("EMAIL"), q("hr@demo.test"), q("DATAPATH"),
           files.path(), q("LOGIN_REQUIRED"), q("TRUE"), q("DESC1"), q("Forms"), q("DESC2"), q("")})
          .exitCode,
      0);
  const QStringList first = listed(3);
  ASSERT_EQ(first.size(), 3);
  const QString refusedAddress = first[1].section(u' ', 2);
  SmtpServer server({refusedAddress});
  ASSERT_TRUE(server.ok()) << server.error().toStdString();
  // Written only now because the path of the CA file comes from the running server. The file goes
  // into the site's base folder.
  ye::test::put(QDir(site.base()).filePath(q("mpayslip.ini")),
                "[SMTP]\nCAFILE=" + server.caFile().toUtf8() + "\n");
  ASSERT_EQ(run({q("mail-profile"), q("set"), q("IP"), server.server()}).exitCode, 0);
  const QString e1 = first[0].section(u' ', 0, 0), e2 = first[1].section(u' ', 0, 0),
                e3 = first[2].section(u' ', 0, 0);

  // Without the site's setting, the SMTP documents would go as one archive: ask for mails per
  // employee.
  ye::test::put(files.filePath(q("custom.csv")),
                "MODULE,PARAMETER,PARAMETER_VALUE\nCUSTOMID1,KZQ,KZQ\n");
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const QString& v : site.environment()) env.insert(v.section(u'=', 0, 0), v.section(u'=', 1));
  ASSERT_EQ(runCli({q("import"), q("--base"), site.base(), q("--company"), q("DEMO"), q("CUSTOM"),
                    files.filePath(q("custom.csv"))},
                   env)
                .exitCode,
            0);

  // SMTP code 535 means that the login was rejected. This attempt must deliver nothing, which the
  // count of three received messages further down also confirms.
  auto wrong = run({q("mail"), q("documents"), q("--employees"), e1}, q("not-it"));
  EXPECT_EQ(wrong.exitCode, 1);
  EXPECT_TRUE(wrong.out.contains(e1 + q(" failed: Error #535"))) << wrong.out.toStdString();

  // Mixes the three outcomes in one run: e1 and e3 are accepted, the server refuses the address of
  // e2, and NOBODY is not on the list. The refusal in the middle shows that the run carries on
  // after a failure.
  auto sent = run({q("mail"), q("documents"), q("--employees"),
                   QStringList{e1, e2, e3, q("NOBODY")}.join(u',')},
                  SmtpServer::kPassword);
  EXPECT_EQ(sent.exitCode, 1) << sent.err.toStdString();
  const QStringList lines = sent.out.split(u'\n');
  ASSERT_GE(lines.size(), 5) << sent.out.toStdString();
  // NOBODY was asked for last but is reported first, ahead of the mailing itself. The summary
  // counts only the listed employees, hence 2 sent and 1 failed rather than 2 failed.
  EXPECT_TRUE(lines[0].startsWith(q("NOBODY failed: not in the mailing list")));
  EXPECT_EQ(lines[1], e1 + q(" sent ") + first[0].section(u' ', 2));
  EXPECT_TRUE(lines[2].startsWith(e2 + q(" failed: Error #550"))) << lines[2].toStdString();
  EXPECT_TRUE(lines[2].endsWith(q(" Email# ") + refusedAddress));
  EXPECT_TRUE(lines[3].startsWith(e3 + q(" sent ")));
  EXPECT_TRUE(lines[4].startsWith(q("2 sent, 1 failed."))) << lines[4].toStdString();
  EXPECT_FALSE(sent.out.contains(q("completed")));
  // Both streams are checked, because an SMTP error text could carry the password as easily as the
  // normal output.
  EXPECT_FALSE(sent.out.contains(SmtpServer::kPassword) ||
               sent.err.contains(SmtpServer::kPassword));

  auto passwords = run({q("mail"), q("passwords"), q("--employees"), e3}, SmtpServer::kPassword);
  EXPECT_EQ(passwords.exitCode, 0) << passwords.out.toStdString() << passwords.err.toStdString();
  EXPECT_TRUE(passwords.out.contains(q("Email Sending completed."))) << passwords.out.toStdString();

  const auto mails = server.received();
  // Two documents, for e1 and e3, and then the password message for e3. Index 2 is therefore the
  // password mail, and its subject does not come from DESC1 as that of the documents does.
  ASSERT_EQ(mails.size(), 3);
  EXPECT_EQ(mails[0].header("Subject"), q("Forms"));
  ASSERT_EQ(mails[0].files.size(), 1);
  EXPECT_EQ(mails[0].files[0].name, q("WQX_YA2014_IR8A_") + e1 + q(".pdf"));
  EXPECT_EQ(mails[2].header("Subject"), q("IRAS Password"));
  ASSERT_EQ(mails[2].files.size(), 1);
  EXPECT_EQ(mails[2].files[0].name, e3 + q("2014.txt"));

  auto usage = run({q("mail"), q("documents"), q("--all"), q("--employees"), e1});
  EXPECT_EQ(usage.exitCode, 2);
}

// The demo company mails out of the box to a relay on this machine (here on a port of its own):
// the passwords one message an employee, the documents in one archive to the company.
TEST_P(MailCommand, TheDemoMailsToARelayOnThisMachine) {
  SmtpServer relay({}, SmtpServer::Kind::LocalRelay);
  ASSERT_TRUE(relay.ok()) << relay.error().toStdString();
  // Only the address changes, so the demo's own sender and its setting of no login stay in force;
  // the envelope sender and X-Authenticated checks below depend on that.
  ASSERT_EQ(run({q("mail-profile"), q("set"), q("IP"), relay.server()}).exitCode, 0);
  const QStringList first = listed(2);
  ASSERT_EQ(first.size(), 2);
  const QString e1 = first[0].section(u' ', 0, 0), e2 = first[1].section(u' ', 0, 0);

  ASSERT_EQ(run({q("passwords"), q("generate"), q("--yes")}).exitCode, 0);
  auto passwords = run({q("mail"), q("passwords"), q("--employees"), e1});
  EXPECT_EQ(passwords.exitCode, 0) << passwords.out.toStdString() << passwords.err.toStdString();
  auto documents =
      run({q("mail"), q("documents"), q("--employees"), QStringList{e1, e2}.join(u',')});
  EXPECT_EQ(documents.exitCode, 0) << documents.out.toStdString() << documents.err.toStdString();

  // The password of the one, then each employee's own protected form.
  const auto mails = relay.received();
  ASSERT_EQ(mails.size(), 3);
  EXPECT_EQ(mails[0].header("X-Envelope-To"), first[0].section(u' ', 2));
  EXPECT_EQ(mails[0].header("X-Authenticated"), q("no"));
  EXPECT_EQ(mails[0].header("Subject"), q("The password of your income tax forms"));
  ASSERT_EQ(mails[0].files.size(), 1);
  EXPECT_EQ(mails[0].files[0].name, e1 + q("2014.txt"));
  // Message 0 is the password, so document i belongs to the listed employee i - 1: message 1 to e1
  // and message 2 to e2.
  for (int i = 1; i < 3; ++i) {
    SCOPED_TRACE(i);
    const QString& emp = i == 1 ? e1 : e2;
    EXPECT_EQ(mails[i].header("X-Envelope-From"), q("payroll@example.com"));
    EXPECT_EQ(mails[i].header("X-Envelope-To"), first[i - 1].section(u' ', 2));
    ASSERT_EQ(mails[i].files.size(), 1);
    EXPECT_EQ(mails[i].files[0].name, q("WQX_YA2014_IR8A_") + emp + q(".pdf"));
  }
}

// Ctrl-C on a run cancels it after the message on its way: the run says so, exits 1 and leaves
// no private folder with the employees' passwords or documents behind.
TEST_P(MailCommand, AnInterruptedRunStopsAndLeavesNothingBehind) {
  SmtpServer relay({}, SmtpServer::Kind::LocalRelay, 700);
  ASSERT_TRUE(relay.ok()) << relay.error().toStdString();
  ASSERT_EQ(run({q("passwords"), q("generate"), q("--yes")}).exitCode, 0);
  // DATAPATH points at this test's own temporary folder, which is where the search for leftovers
  // at the end looks.
  ASSERT_EQ(run({q("mail-profile"), q("set"), q("IP"), relay.server(), q("DATAPATH"), files.path()})
                .exitCode,
            0);
  // Started directly through QProcess because the signal needs the process id of a run still in
  // progress, while runCli hands back a finished result.
  QProcess cli;
  cli.setProcessEnvironment(environment());
  cli.start(ye::test::cliPath(), {q("mail"), q("passwords"), q("--all"), q("--base"), site.base(),
                                  q("--company"), q("DEMO"), q("--user"), q("MASTER")});
  ASSERT_TRUE(cli.waitForStarted(30000));
  // Waits at most 300 times 50 ms, about 15 seconds, for the first message, so that the signal
  // arrives in the middle of the mailing and not during startup.
  for (int i = 0; i < 300 && relay.received().isEmpty(); ++i) QThread::msleep(50);
  ASSERT_FALSE(relay.received().isEmpty()) << cli.readAllStandardError().toStdString();
  ASSERT_EQ(::kill(static_cast<pid_t>(cli.processId()), SIGINT), 0);
  ASSERT_TRUE(cli.waitForFinished(30000));
  const QString out = QString::fromUtf8(cli.readAllStandardOutput());
  // QProcess reports a process killed by a signal as CrashExit, so NormalExit shows that the CLI
  // handled SIGINT and ended by itself.
  EXPECT_EQ(cli.exitStatus(), QProcess::NormalExit) << out.toStdString();
  EXPECT_EQ(cli.exitCode(), 1) << out.toStdString();
  EXPECT_TRUE(out.contains(q("Cancelled after employee"))) << out.toStdString();
  // The pattern needs an address after the word sent, so a summary such as "2 sent, 1 failed." is
  // not counted as a message.
  const int sent = static_cast<int>(out.count(QRegularExpression(q(" sent \\S+@"))));
  EXPECT_GE(sent, 1);
  EXPECT_LT(sent, 6) << out.toStdString();
  // The message under way when the signal came must be both delivered and reported, or these two
  // counts would differ.
  EXPECT_EQ(relay.received().size(), sent);
  EXPECT_EQ(QDir(files.path()).entryList({q("yearend-mail-*")}, QDir::AllEntries | QDir::Hidden),
            QStringList());
}

INSTANTIATE_TEST_SUITE_P(Engines, MailCommand, testing::ValuesIn(ye::test::engines()),
                         ye::test::engineName);

}  // namespace
