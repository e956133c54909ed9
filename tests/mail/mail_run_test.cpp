// The mailing runs against a real SMTP server on loopback (STARTTLS, login): one message per
// employee with his protected documents, the password messages apart, a refused recipient
// reported while the others are sent, and what a dry run and the archive run leave.

#include "mail/mail_run.h"
#include "mail/mail_passwords.h"
#include "mail/zip_archive.h"
#include "support/recording_prompter.h"
#include "support/smtp_server.h"

#include "mail/mail_test_support.h"

#include <QDir>
#include <QRegularExpression>

#include <zip.h>

using namespace ye;
using namespace ye::mail;
using ye::test::SmtpServer;

namespace {

// Decodes the literal as UTF-8 whatever the locale, so names and messages compare equal to the
// text the code under test builds.
QString q(const char* s) { return QString::fromUtf8(s); }

// Parameterised by database engine: the body of each TEST_P runs once for each engine the suite is
// instantiated with. GoogleTest builds a new fixture object per test, so a test can change
// employees and stored documents without another test seeing it.
class MailRun : public testing::TestWithParam<data::Engine> {
 protected:
  ye::test::ScratchCompany company{GetParam()};
  session::YearContext context;
  // Handed to the mail profile as its data path. Several tests check that it is empty after a run,
  // so a test's own files belong in another temporary directory when that check follows.
  QTemporaryDir dataPath;

  // Leaves E001 with three documents of the year and one of 2013, E/002 and E003 with one document
  // each, and E004 with a document but no address set here. The expected attachments, counts and
  // lists below rest on these rows, so a change here has to be followed through the tests.
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so no test goes on with a context
    // that was not filled.
    ASSERT_TRUE(ye::test::loggedInCompany(company.db(), context, q("MAIL PTE LTD"), 4).ok());
    // E002 carries a slash, which the attachment names leave out.
    for (const char* table : {"EMPLOYEE", "EMPSERV"}) {
      // The number is changed in both tables, or the employee's two rows would no longer match. It
      // has to happen before the calls below, which look the employee up as E/002.
      auto renamed = company->exec(
          QStringLiteral("UPDATE %1 SET EMP_NO = 'E/002' WHERE EMP_NO = 'E002'").arg(q(table)));
      ASSERT_TRUE(renamed.ok()) << renamed.message().toStdString();
    }
    // Each of the three employees gets a different password, so a test can show that a document
    // opens with its owner's password and not with that of a colleague.
    ye::test::setEmployee(company.db(), q("E001"),
                          {{q("EMAIL_AC_NO"), q("one@staff.test")},
                           {q("E_PASS"), q("11112222")},
                           {q("EMP_NAME"), q("Alice Tan")}});
    ye::test::setEmployee(company.db(), q("E/002"),
                          {{q("EMAIL_AC_NO"), q("two@staff.test")}, {q("E_PASS"), q("33334444")}});
    // The refusal test expects the server to answer this address with a 550. A test that wants
    // E003 to fail for another reason gives him a different address first.
    ye::test::setEmployee(
        company.db(), q("E003"),
        {{q("EMAIL_AC_NO"), q("refused.three@staff.test")}, {q("E_PASS"), q("55556666")}});
    // E004 has a document but no address: not on the list.
    for (const char* type : {"1", "3", "2"})
      ye::test::putDocument(company.db(), q("E001"), q(type));
    ye::test::putDocument(company.db(), q("E/002"), q("1"));
    ye::test::putDocument(company.db(), q("E003"), q("1"));
    ye::test::putDocument(company.db(), q("E004"), q("1"));
    // A second document of type 1 for E001. If a run did not select by year, he would get four
    // attachments instead of the three the tests expect.
    ye::test::putDocument(company.db(), q("E001"), q("1"), q("2013"));  // another year
  }

  // Builds a transport that logs in to the test server. With withCa false the CA file stays unset,
  // so the server's certificate has nothing to be verified against. Returns null when the
  // transport can't be made: a function with a return value can't use ASSERT, so callers assert on
  // the pointer before they dereference it.
  std::unique_ptr<Transport> smtp(const SmtpServer& server, bool withCa = true) {
    SmtpSettings s;
    s.server = server.server();
    s.user = SmtpServer::kUser;
    s.password = SmtpServer::kPassword;
    s.login = true;
    if (withCa) s.caFile = server.caFile();
    auto t = smtpTransport(s);
    EXPECT_TRUE(t.ok()) << t.message().toStdString();
    return t ? std::move(*t) : nullptr;
  }

  // Runs with a fixed date, so the result does not depend on the clock, and with a progress object
  // of its own. Tests that need their own progress object or a change to encryptedPdf fill a
  // RunRequest and call runMail directly.
  Result<MailRunResult> run(const MailProfile& profile, RunKind kind, const QStringList& empNos,
                            Transport& transport, Prompter& prompter) {
    RunRequest request;
    request.kind = kind;
    request.empNos = empNos;
    request.today = QDate(2015, 2, 20);
    NullProgress progress;
    return runMail(company.db(), context, profile, request, transport, prompter, progress);
  }
};

TEST_P(MailRun, ListsTheUsersEmployeesWithADocumentAndAnAddress) {
  auto list = mailingList(company.db(), context);
  ASSERT_TRUE(list.ok()) << list.message().toStdString();
  QStringList numbers;
  for (const Recipient& r : *list) numbers << r.empNo;
  // The slash sorts before the digit 0 in ASCII, so E/002 comes ahead of E001. E004 is absent
  // although he has a document.
  EXPECT_EQ(numbers, (QStringList{q("E/002"), q("E001"), q("E003")}));
  auto byName = mailingList(company.db(), context, {}, ListOrder::EmpName);
  ASSERT_TRUE(byName.ok());
  // By name Alice Tan comes first, while by number E001 was second, so the two orders can be told
  // apart.
  EXPECT_EQ(byName->front().name, q("Alice Tan"));
}

TEST_P(MailRun, EachEmployeeGetsHisProtectedDocumentsAndARefusalIsReported) {
  SmtpServer server;
  ASSERT_TRUE(server.ok()) << server.error().toStdString();
  auto transport = smtp(server);
  ASSERT_TRUE(transport);
  ye::test::RecordingPrompter prompter;
  const MailProfile profile = ye::test::smtpProfile(server.server(), dataPath.path());
  // The refused employee comes in the middle: the run goes on after him.
  auto result =
      run(profile, RunKind::Documents, {q("E001"), q("E003"), q("E/002")}, *transport, prompter);
  ASSERT_TRUE(result.ok()) << result.message().toStdString();
  // Outcomes come in the order the numbers were requested, one per employee. The size is asserted,
  // not just expected, because the lines below index into the vector.
  ASSERT_EQ(result->outcomes.size(), 3u);
  EXPECT_EQ(result->outcomes[0].kind, Outcome::Kind::Sent)
      << result->outcomes[0].reason.toStdString();
  EXPECT_EQ(result->outcomes[1].kind, Outcome::Kind::Failed);
  // 550 is the SMTP reply for a mailbox that is refused for good. The reason has to carry the
  // server's own reply, with the employee's address added at the end.
  EXPECT_TRUE(result->outcomes[1].reason.contains(q("550")))
      << result->outcomes[1].reason.toStdString();
  EXPECT_TRUE(result->outcomes[1].reason.endsWith(q(" Email# refused.three@staff.test")));
  EXPECT_EQ(result->outcomes[2].kind, Outcome::Kind::Sent)
      << result->outcomes[2].reason.toStdString();
  // The completion text is passed in, but one failure is enough to keep the word "completed" out
  // of the summary. The counts appear instead: three employees, 2 sent and 1 failed.
  const QString summary = result->summary(run_messages::kEmailCompleted);
  EXPECT_FALSE(summary.contains(q("completed"))) << summary.toStdString();
  EXPECT_TRUE(summary.contains(q("2 sent, 1 failed"))) << summary.toStdString();
  // All three employees have a password, so the run has nothing to ask.
  EXPECT_TRUE(prompter.said.isEmpty());

  const auto mails = server.received();
  // The refused message does not arrive, so the mails and the outcomes have different indexes:
  // mails[1] belongs to outcomes[2], E/002.
  ASSERT_EQ(mails.size(), 2);
  const auto& first = mails[0];
  EXPECT_EQ(first.header("X-Envelope-To"), q("one@staff.test"));
  EXPECT_EQ(first.header("X-Envelope-From"), q("hr@company.test"));
  EXPECT_EQ(first.header("X-Authenticated"), q("yes"));
  EXPECT_EQ(first.header("Subject"), q("Your IRAS forms"));
  EXPECT_TRUE(first.body.contains(q("Dear Alice Tan (E001),"))) << first.body.toStdString();
  QStringList names;
  for (const auto& f : first.files) names << f.name;
  // The order of the attachments is checked as well as their names, and the 2013 document must not
  // be among them.
  EXPECT_EQ(names, (QStringList{q("WQX_YA2014_IR8A_E001.pdf"), q("WQX_YA2014_IR8S_E001.pdf"),
                                q("WQX_YA2014_AP8A_E001.pdf")}));
  for (const auto& f : first.files) {
    EXPECT_EQ(f.type, q("application/pdf"));
    const auto opened = ye::test::showEncryption(f.bytes, q("11112222"));
    // The password must be the user password, not the owner password: a PDF opened as its owner is
    // not bound by the restrictions, so the permission lines below would mean little.
    EXPECT_TRUE(opened.out.contains(q("Supplied password is user password")))
        << opened.out.toStdString();
    // Revision 6 of the PDF security handler, together with AESv3, is AES with a 256-bit key.
    EXPECT_TRUE(opened.out.contains(q("R = 6"))) << opened.out.toStdString();
    EXPECT_TRUE(opened.out.contains(q("AESv3"))) << opened.out.toStdString();
    // AES-256 documents always allow extraction for accessibility: readers must ignore that
    // restriction, and qpdf sets it accordingly.
    for (const char* line : {"print low resolution: allowed", "print high resolution: allowed",
                             "extract for any purpose: not allowed",
                             "modify document assembly: not allowed", "modify forms: not allowed",
                             "modify annotations: not allowed", "modify other: not allowed"})
      EXPECT_TRUE(opened.out.contains(q(line))) << line << "\n" << opened.out.toStdString();
    EXPECT_TRUE(ye::test::opensWith(f.bytes, q("11112222")));
    EXPECT_FALSE(ye::test::opensWith(f.bytes, q("33334444")));
    EXPECT_FALSE(ye::test::opensWith(f.bytes, q("")));
  }
  // The documents are the employee's own, of the income year.
  EXPECT_TRUE(ye::test::pdfTextWithPassword(first.files[0].bytes, q("11112222"))
                  .contains(q("Form 1 of E001")));
  const auto& second = mails[1];
  EXPECT_EQ(second.header("X-Envelope-To"), q("two@staff.test"));
  ASSERT_EQ(second.files.size(), 1);
  // The attachment name drops the slash, so E/002 becomes E002. A slash in a file name would be
  // taken for a directory separator.
  EXPECT_EQ(second.files[0].name, q("WQX_YA2014_IR8A_E002.pdf"));
  EXPECT_TRUE(ye::test::opensWith(second.files[0].bytes, q("33334444")));
  EXPECT_FALSE(ye::test::opensWith(second.files[0].bytes, q("11112222")));

  // Nothing of the run stays in the data path.
  EXPECT_TRUE(QDir(dataPath.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot));
}

// A server that cuts the connection mid-message, an employee without an address and a stored
// document that is empty or not a PDF each fail that employee alone: the next message goes on a
// new connection.
TEST_P(MailRun, ACutConnectionOrABadRowFailsOnlyThatEmployee) {
  SmtpServer server;
  ASSERT_TRUE(server.ok()) << server.error().toStdString();
  auto transport = smtp(server);
  ASSERT_TRUE(transport);
  // These three changes isolate the causes of failure. E001 gets the address on which the
  // connection is cut, E003 one that is not refused, so that only his document can fail him, and
  // E004 a password, so that only his missing address can.
  ye::test::setEmployee(company.db(), q("E001"), {{q("EMAIL_AC_NO"), q("dropped.one@staff.test")}});
  ye::test::setEmployee(company.db(), q("E003"), {{q("EMAIL_AC_NO"), q("three@staff.test")}});
  ye::test::setEmployee(company.db(), q("E004"), {{q("E_PASS"), q("77778888")}});
  const MailProfile profile = ye::test::smtpProfile(server.server(), dataPath.path());
  const std::pair<const char*, QByteArray> stored[] = {{"empty", QByteArray()},
                                                       {"not a PDF", QByteArray("<html>")}};
  // The server is shared by both passes and its received messages add up, so the expected count is
  // 1 after the first pass and 2 after the second.
  int mailed = 0;
  for (const auto& [what, bytes] : stored) {
    SCOPED_TRACE(what);
    // Replaces only the stored content of E003's document for 2014. The row stays, so the run
    // still finds a document and has to judge its bytes.
    auto changed =
        data::updateRows(company.db(), q("E_IRAS"),
                         {{q("EMPNO"), q("E003")}, {q("YEAR"), q("2014")}}, {{q("REPORT"), bytes}});
    ASSERT_TRUE(changed.ok()) << changed.message().toStdString();
    ye::test::RecordingPrompter prompter;
    // E/002 follows the cut connection directly. His message can only arrive if the same transport
    // object recovers from the failure before it.
    auto result = run(profile, RunKind::Documents, {q("E001"), q("E/002"), q("E004"), q("E003")},
                      *transport, prompter);
    ASSERT_TRUE(result.ok()) << result.message().toStdString();
    // The stop reason is printed because a run that stopped early would show up here as too few
    // outcomes.
    ASSERT_EQ(result->outcomes.size(), 4u) << result->stopReason.toStdString();
    const Outcome::Kind expected[] = {Outcome::Kind::Failed, Outcome::Kind::Sent,
                                      Outcome::Kind::Failed, Outcome::Kind::Failed};
    for (size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(result->outcomes[i].kind, expected[i])
          << i << ": " << result->outcomes[i].reason.toStdString();
      if (expected[i] == Outcome::Kind::Failed) {
        EXPECT_FALSE(result->outcomes[i].reason.isEmpty());
      }
    }
    EXPECT_TRUE(result->summary(run_messages::kEmailCompleted).contains(q("1 sent, 3 failed")));
    const auto mails = server.received();
    ASSERT_EQ(mails.size(), ++mailed);
    // Checking the last message as well as the count shows that the one new message is that of
    // E/002.
    EXPECT_EQ(mails.back().header("X-Envelope-To"), q("two@staff.test"));
  }
  EXPECT_TRUE(QDir(dataPath.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot));
}

// An employee named twice (a list of numbers typed by hand) gets one message, and the archive
// holds his documents once.
TEST_P(MailRun, AnEmployeeNamedTwiceIsMailedOnce) {
  // The messages go to a directory apart from the data path. The dry run writes them as files, so
  // the server address in the profile below is not contacted and need not exist.
  QTemporaryDir out;
  auto transport = dryRunTransport(out.path());
  ASSERT_TRUE(transport.ok()) << transport.message().toStdString();
  const MailProfile profile = ye::test::smtpProfile(q("127.0.0.1:1"), dataPath.path());
  ye::test::RecordingPrompter prompter;
  auto result =
      run(profile, RunKind::Documents, {q("E001"), q("E/002"), q("E001")}, **transport, prompter);
  ASSERT_TRUE(result.ok()) << result.message().toStdString();
  // Three numbers are given but E001 is repeated, so there are two outcomes and two message files.
  EXPECT_EQ(result->outcomes.size(), 2u);
  EXPECT_EQ(QDir(out.path()).entryList({q("*.eml")}).size(), 2);
  NullProgress progress;
  auto archive = runArchive(company.db(), context, profile, {q("E001"), q("E001")}, q("zip-pass"),
                            **transport, progress);
  ASSERT_TRUE(archive.ok()) << archive.message().toStdString();
  // The archive goes out as a single message, so one Sent stands for the whole archive and not for
  // an employee.
  EXPECT_EQ(archive->count(Outcome::Kind::Sent), 1) << archive->summary(q("")).toStdString();
}

TEST_P(MailRun, PasswordsGoInTheirOwnMessages) {
  SmtpServer server;
  ASSERT_TRUE(server.ok()) << server.error().toStdString();
  auto transport = smtp(server);
  ASSERT_TRUE(transport);
  ye::test::RecordingPrompter prompter;
  // E/002 is named first so that mails[0] is his, which puts the number with the slash under test.
  auto result = run(ye::test::smtpProfile(server.server(), dataPath.path()), RunKind::Passwords,
                    {q("E/002"), q("E001")}, *transport, prompter);
  ASSERT_TRUE(result.ok()) << result.message().toStdString();
  EXPECT_EQ(result->count(Outcome::Kind::Sent), 2);
  const auto mails = server.received();
  ASSERT_EQ(mails.size(), 2);
  EXPECT_EQ(mails[0].header("Subject"), q("Your IRAS password"));
  ASSERT_EQ(mails[0].files.size(), 1);
  // The password file keeps the employee number as it is.
  EXPECT_EQ(mails[0].files[0].name, q("E/0022014.txt"));
  EXPECT_EQ(mails[0].files[0].bytes, QByteArray("Password of E/002: 33334444"));
  EXPECT_FALSE(mails[0].raw.contains("application/pdf"));
  // The password stands in the attached text file only, not in the text of the message.
  EXPECT_FALSE(mails[0].body.contains(q("33334444")));
}

TEST_P(MailRun, TheServersCertificateIsVerified) {
  SmtpServer server;
  ASSERT_TRUE(server.ok()) << server.error().toStdString();
  // Without the CA file the TLS handshake can't verify the server, which must fail each employee
  // rather than send to an unverified host. The run itself still returns a result.
  auto transport = smtp(server, /*withCa=*/false);
  ASSERT_TRUE(transport);
  ye::test::RecordingPrompter prompter;
  auto result = run(ye::test::smtpProfile(server.server(), dataPath.path()), RunKind::Documents,
                    {q("E001"), q("E/002")}, *transport, prompter);
  ASSERT_TRUE(result.ok()) << result.message().toStdString();
  EXPECT_EQ(result->count(Outcome::Kind::Failed), 2);
  EXPECT_TRUE(result->outcomes[0].reason.contains(q("certificate"), Qt::CaseInsensitive))
      << result->outcomes[0].reason.toStdString();
  EXPECT_TRUE(server.received().isEmpty());

  // Here the CA file is set and only the password is wrong, so the failure comes from the login
  // and not from the certificate.
  SmtpSettings wrongLogin;
  wrongLogin.server = server.server();
  wrongLogin.caFile = server.caFile();
  wrongLogin.login = true;
  wrongLogin.user = SmtpServer::kUser;
  wrongLogin.password = q("guess");
  auto refused = smtpTransport(wrongLogin);
  // Making the transport succeeds even with a wrong password. The refusal shows only when a
  // message is sent, as a failed outcome in a run that is itself ok.
  ASSERT_TRUE(refused.ok());
  auto denied = run(ye::test::smtpProfile(server.server(), dataPath.path()), RunKind::Documents,
                    {q("E001")}, **refused, prompter);
  ASSERT_TRUE(denied.ok());
  EXPECT_EQ(denied->count(Outcome::Kind::Failed), 1);
  EXPECT_TRUE(server.received().isEmpty());
}

// Each case names one profile field through a pointer to member, together with the message
// expected when that field is blank. A new required field needs only another row.
TEST_P(MailRun, ChecksBeforeARunSendNothing) {
  struct Case {
    const char* what;
    QString MailProfile::*field;
    QString message;
  };
  for (const Case& c : {Case{"user id", &MailProfile::userId, profile_messages::kNoUserId},
                        Case{"user name", &MailProfile::name, profile_messages::kNoUserName},
                        Case{"server", &MailProfile::ip, profile_messages::kNoIp},
                        Case{"sender", &MailProfile::email, profile_messages::kNoEmail},
                        Case{"data path", &MailProfile::dataPath, profile_messages::kNoDataPath}}) {
    MailProfile p = ye::test::smtpProfile(q("127.0.0.1:1"), dataPath.path());
    // Blanks a single field of an otherwise complete profile. Two spaces are used, not an empty
    // text, so the check has to treat white space as missing.
    p.*(c.field) = q("  ");
    auto dry = dryRunTransport(dataPath.filePath(q("out")));
    ASSERT_TRUE(dry.ok());
    ye::test::RecordingPrompter prompter;
    auto result = run(p, RunKind::Documents, {q("E001")}, **dry, prompter);
    EXPECT_FALSE(result.ok()) << c.what;
    // The exact message is compared, so a run refused because of some other field would not pass.
    EXPECT_EQ(result.message(), c.message) << c.what;
  }
  EXPECT_EQ(checkForSending(std::nullopt).message(), profile_messages::kNoProfile);
  auto dry = dryRunTransport(dataPath.filePath(q("out")));
  ASSERT_TRUE(dry.ok());
  ye::test::RecordingPrompter prompter;
  // The server name x is enough for the profile checks, so what remains to be refused is the empty
  // list of employees.
  auto none =
      run(ye::test::smtpProfile(q("x"), dataPath.path()), RunKind::Documents, {}, **dry, prompter);
  EXPECT_EQ(none.message(), run_messages::kNoneSelected);
  // The cases above and the empty selection share this output directory, so one look at the end
  // shows that none of them wrote a message.
  EXPECT_TRUE(QDir(dataPath.filePath(q("out"))).isEmpty());
}

TEST_P(MailRun, ADryRunKeepsEachMessageAndBlankPasswordsAreAskedAbout) {
  // Gives E/002 a blank password, which the first, second and fourth blocks need to bring up the
  // question. The third block turns PDF encryption off and must get by without it.
  ye::test::setEmployee(company.db(), q("E/002"), {{q("E_PASS"), q("")}});
  const QString out = dataPath.filePath(q("dry"));
  const MailProfile profile = ye::test::smtpProfile(q("mail.example.test"), dataPath.path());

  // "No" leaves the employee out and goes on.
  {
    auto dry = dryRunTransport(out);
    ASSERT_TRUE(dry.ok());
    ye::test::RecordingPrompter prompter;
    // The question is whether to cancel, so false means carry on without this employee.
    prompter.otherwise = false;
    auto result =
        run(profile, RunKind::Documents, {q("E001"), q("E/002"), q("E003")}, **dry, prompter);
    ASSERT_TRUE(result.ok()) << result.message().toStdString();
    // One question only: E001 and E003 have passwords and are not asked about.
    EXPECT_EQ(prompter.said, QStringList{q("Password for E/002 is blank. Cancel Operation?")});
    EXPECT_EQ(result->outcomes[1].kind, Outcome::Kind::Skipped);
    EXPECT_EQ(result->count(Outcome::Kind::Sent), 2);
    // The file number counts messages written, not places in the list. E003 is third in the
    // request but gets 0002, because E/002 was skipped.
    EXPECT_EQ(QDir(out).entryList(QDir::Files),
              (QStringList{q("0001_E001.eml"), q("0002_E003.eml")}));
    const QByteArray eml = ye::test::contentOf(QDir(out).filePath(q("0001_E001.eml")));
    // Mail header lines end in CR LF, and the saved file keeps them that way.
    EXPECT_TRUE(eml.contains("To: one@staff.test\r\n"));
    EXPECT_TRUE(eml.contains("filename=\"WQX_YA2014_AP8A_E001.pdf\""));
  }
  // "Yes" stops the run there.
  {
    // Clears the messages of the block before, since the count below covers the whole directory.
    QDir(out).removeRecursively();
    auto dry = dryRunTransport(out);
    ASSERT_TRUE(dry.ok());
    ye::test::RecordingPrompter prompter;
    auto result =
        run(profile, RunKind::Documents, {q("E001"), q("E/002"), q("E003")}, **dry, prompter);
    ASSERT_TRUE(result.ok());
    EXPECT_TRUE(result->stopped);
    // E001 was sent before the question came up. E/002, at whom the run stopped, gets no outcome,
    // and E003 is not reached.
    EXPECT_EQ(result->outcomes.size(), 1u);
    EXPECT_EQ(QDir(out).entryList(QDir::Files).size(), 1);
  }
  // Where documents go out unprotected, nobody is asked.
  {
    QDir(out).removeRecursively();
    auto dry = dryRunTransport(out);
    ASSERT_TRUE(dry.ok());
    ye::test::RecordingPrompter prompter;
    RunRequest request;
    request.empNos = {q("E/002")};
    // With unencrypted PDFs the password is not needed, so E/002 is mailed although his is still
    // blank.
    request.encryptedPdf = false;
    NullProgress progress;
    auto result = runMail(company.db(), context, profile, request, **dry, prompter, progress);
    ASSERT_TRUE(result.ok());
    EXPECT_TRUE(prompter.said.isEmpty());
    EXPECT_EQ(result->count(Outcome::Kind::Sent), 1);
  }
  // A cancel stops the run after the employee being mailed.
  {
    QDir(out).removeRecursively();
    auto dry = dryRunTransport(out);
    ASSERT_TRUE(dry.ok());
    ye::test::RecordingPrompter prompter;
    prompter.otherwise = false;
    // Returning false from step asks the run to stop, and this one does so at the first call.
    struct StopAtFirst : NullProgress {
      bool step() override { return false; }
    } stop;
    RunRequest request;
    request.empNos = {q("E/002"), q("E001"), q("E003")};
    // The first employee is skipped for his blank password and the cancel takes effect after him.
    // His Skipped outcome is therefore recorded, while E001 and E003 are not reached and no file
    // is written.
    auto result = runMail(company.db(), context, profile, request, **dry, prompter, stop);
    ASSERT_TRUE(result.ok());
    EXPECT_TRUE(result->stopped);
    ASSERT_EQ(result->outcomes.size(), 1u);
    EXPECT_EQ(result->outcomes[0].kind, Outcome::Kind::Skipped);
    EXPECT_TRUE(QDir(out).entryList(QDir::Files).isEmpty());
  }
  // An employee gone from EMPLOYEE stops the run.
  {
    // This block comes last because it deletes E003 from EMPLOYEE, and the earlier blocks name him
    // in their lists.
    auto removed = company->exec(q("DELETE FROM EMPLOYEE WHERE EMP_NO = 'E003'"));
    ASSERT_TRUE(removed.ok());
    auto dry = dryRunTransport(out);
    ASSERT_TRUE(dry.ok());
    ye::test::RecordingPrompter prompter;
    auto result = run(profile, RunKind::Passwords, {q("E003"), q("E001")}, **dry, prompter);
    ASSERT_TRUE(result.ok());
    // A missing employee ends the run instead of counting as a failed outcome. The result is still
    // ok, with the cause in stopReason. E003 is first in the list, so there are no outcomes at all
    // and E001 is not mailed.
    EXPECT_TRUE(result->stopped);
    EXPECT_EQ(result->stopReason, q("Employee E003 can not located, execution aborted !"));
    EXPECT_TRUE(result->outcomes.empty());
  }
}

TEST_P(MailRun, TheArchiveIsEncryptedAndMailedToTheProfilesOwnAddress) {
  SmtpServer server;
  ASSERT_TRUE(server.ok()) << server.error().toStdString();
  auto transport = smtp(server);
  ASSERT_TRUE(transport);
  NullProgress progress;
  auto result =
      runArchive(company.db(), context, ye::test::smtpProfile(server.server(), dataPath.path()),
                 {q("E001"), q("E/002")}, q("zip-pass-1"), *transport, progress);
  ASSERT_TRUE(result.ok()) << result.message().toStdString();
  EXPECT_EQ(result->count(Outcome::Kind::Sent), 1);
  const auto mails = server.received();
  ASSERT_EQ(mails.size(), 1);
  // The recipient is the address that the document mails use as their sender, not that of an
  // employee.
  EXPECT_EQ(mails[0].header("X-Envelope-To"), q("hr@company.test"));
  EXPECT_EQ(mails[0].header("Subject"), q("IRAS Document"));
  ASSERT_EQ(mails[0].files.size(), 1);
  EXPECT_EQ(mails[0].files[0].name, q("IRAS_DOCUMENT.ZIP"));
  // The password must not travel in the same message as the archive it opens.
  EXPECT_FALSE(mails[0].raw.contains("zip-pass-1"));

  // Read back with libzip: every entry is AES-256 and opens only with the run's password.
  QTemporaryDir dir;
  const QString path = dir.filePath(q("a.zip"));
  // Written to a file because zip_open takes a path. The separate directory keeps the file out of
  // the data path, which is checked at the end.
  ye::test::put(path, mails[0].files[0].bytes);
  int error = 0;
  zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
  ASSERT_NE(za, nullptr);
  QStringList names;
  for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
    zip_stat_t st;
    ASSERT_EQ(zip_stat_index(za, i, 0, &st), 0);
    names << q(st.name);
    EXPECT_EQ(st.encryption_method, ZIP_EM_AES_256);
    EXPECT_EQ(zip_fopen_index_encrypted(za, i, 0, "wrong"), nullptr);
    zip_file_t* f = zip_fopen_index_encrypted(za, i, 0, "zip-pass-1");
    ASSERT_NE(f, nullptr);
    // The buffer is sized from the entry's uncompressed size. zip_fread returns the number of
    // bytes read, so comparing it with that size shows that the entry was read whole.
    QByteArray bytes(static_cast<qsizetype>(st.size), '\0');
    EXPECT_EQ(zip_fread(f, bytes.data(), st.size), static_cast<zip_int64_t>(st.size));
    zip_fclose(f);
    // The decrypted content has to start like a PDF, so the password has given back a document and
    // not just opened the entry.
    EXPECT_TRUE(bytes.startsWith("%PDF"));
  }
  zip_close(za);
  // Sorted so that the order of the entries in the archive does not matter to the comparison.
  names.sort();
  // Four entries: three documents of E001 and one of E/002, again without the slash. The 2013
  // document is left out here too.
  EXPECT_EQ(
      names,
      (QStringList{q("KVL5300_AP8A_E001_2014_2014.PDF"), q("KVL5300_IR8A_E001_2014_2014.PDF"),
                   q("KVL5300_IR8A_E002_2014_2014.PDF"), q("KVL5300_IR8S_E001_2014_2014.PDF")}));
  EXPECT_FALSE(writeEncryptedZip(dir.filePath(q("b.zip")), {}, q("")).ok());
  EXPECT_TRUE(QDir(dataPath.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot));
}

// Supplies the engines for the TEST_P bodies above, which have no parameters to run with
// otherwise. An engine added to engines() gets all these tests, with engineName giving the suffix
// of the test name.
INSTANTIATE_TEST_SUITE_P(Engines, MailRun, testing::ValuesIn(ye::test::engines()),
                         ye::test::engineName);

}  // namespace
