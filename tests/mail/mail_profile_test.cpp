// The mail profile's one row and its secrets, the employees' mail passwords and their list, the
// texts a message is built from, and the checks of the Exchange and Lotus Notes channels.

#include "mail/mail_profile.h"
#include "mail/mail_passwords.h"
#include "mail/mail_run.h"
#include "mail/mail_secrets.h"
#include "mail/pdf_protect.h"
#include "mail/transport.h"

#include "mail/mail_test_support.h"
#include "support/fixtures.h"

#include <QRegularExpression>
#include <QSet>

using namespace ye;
using namespace ye::mail;

namespace {

// Tests the parts that mailing forms to employees is built from, with no mail server or system
// keychain needed. The profile row and the employees' passwords run against a scratch company on
// each engine, while the texts, the attachment names, the PDF protection and the channel choices
// are tested through plain calls. Recorder stands in for the server behind the message checks, and
// MemoryStore for the keychain behind the password search. Many tests go through a table of cases,
// each giving an input with its expected outcome. This helper turns literals into QString for all
// of them.
QString q(const char* s) { return QString::fromUtf8(s); }

class MailProfileStore : public testing::TestWithParam<data::Engine> {
 protected:
  ye::test::ScratchCompany company{GetParam()};
};

TEST_P(MailProfileStore, OneRowWhosePasswordsThisProgramNeverWrites) {
  MailProfile p = ye::test::smtpProfile(q("smtp.example.test:587"), q("/tmp"));
  ASSERT_TRUE(addProfile(company.db(), p).ok());
  EXPECT_EQ(addProfile(company.db(), p).message(), profile_messages::kOnlyOne);
  EXPECT_EQ(ye::test::count(company.db(), q("SELECT COUNT(*) FROM EMAILPROFILE")), 1);

  // What the payroll program left in PWD is read, kept and never shown.
  ASSERT_TRUE(company->exec(q("UPDATE EMAILPROFILE SET PWD = 'legacy-pw'")).ok());
  // The change is made on the profile built before the SQL above, which does not hold legacy-pw.
  // That the value is still in the table after the save shows that saving leaves PWD alone.
  auto changed = withField(p, q("desc1"), q("New subject"));
  ASSERT_TRUE(changed.ok());
  ASSERT_TRUE(saveProfile(company.db(), *changed).ok());
  auto loaded = loadProfile(company.db());
  ASSERT_TRUE(loaded.ok() && *loaded);
  EXPECT_EQ((*loaded)->desc1, q("New subject"));
  EXPECT_EQ((*loaded)->storedPassword, q("legacy-pw"));
  // The stored password may be read from storedPassword, but no field that can be listed by name
  // may give it out.
  for (const QString& field : profileFields()) {
    EXPECT_NE(fieldValue(**loaded, field), q("legacy-pw")) << field.toStdString();
  }
  EXPECT_EQ(ye::test::count(company.db(), q("SELECT COUNT(*) FROM EMAILPROFILE WHERE PWD = "
                                            "'legacy-pw'")),
            1);

  struct Refused {
    const char* field;
    const char* value;
    const char* says;
  };
  // Passwords are turned away with a pointer to the keychain, in whatever case the field is named;
  // the rest are an unknown field, a number out of range and a wrong flag word.
  for (const Refused& r :
       {Refused{"PWD", "x", "keychain"}, Refused{"lotus_password", "x", "keychain"},
        Refused{"COLOUR", "x", "has no field"}, Refused{"PROTOCAL", "3", "PROTOCAL is 0"},
        Refused{"LOGIN_REQUIRED", "yes", "TRUE or FALSE"}}) {
    auto refused = withField(p, q(r.field), q(r.value));
    EXPECT_FALSE(refused.ok()) << r.field;
    EXPECT_TRUE(refused.message().contains(q(r.says))) << refused.message().toStdString();
  }
  // Both the field name and the flag are accepted in lower case, and the flag is kept in capitals.
  EXPECT_EQ(withField(p, q("login_required"), q("true"))->loginRequired, q("TRUE"));

  ASSERT_TRUE(deleteProfile(company.db()).ok());
  auto gone = loadProfile(company.db());
  // A missing profile is not an error: loading succeeds and holds nothing, so callers must test
  // both.
  ASSERT_TRUE(gone.ok());
  EXPECT_FALSE(*gone);
}

TEST_P(MailProfileStore, PasswordsAreDrawnForEveryEmployeeAndListedForTheMailingList) {
  for (const char* e : {"E001", "E002", "E003", "E004"}) ye::test::putEmployee(company.db(), q(e));
  // The two dates lie on either side of a month's start. Seen from 20 February 2015, E002 left
  // last month and E003 leaves this month.
  ye::test::setEmployee(company.db(), q("E002"), {{q("TERMINATION_DATE"), QDate(2015, 1, 31)}});
  ye::test::setEmployee(company.db(), q("E003"), {{q("TERMINATION_DATE"), QDate(2015, 2, 1)}});
  auto n = generateMailPasswords(company.db());
  ASSERT_TRUE(n.ok()) << n.message().toStdString();
  // Employees with a termination date get a password too; the date matters only for the list.
  EXPECT_EQ(*n, 4);
  auto rows = company->select(q("SELECT E_PASS FROM EMPLOYEE"));
  const QStringList passwords = ye::test::column(rows, u"E_PASS");
  for (const QString& p : passwords)
    EXPECT_TRUE(QRegularExpression(q("^\\d{8}$")).match(p).hasMatch()) << p.toStdString();
  EXPECT_EQ(QSet<QString>(passwords.begin(), passwords.end()).size(), 4);

  // Draws below 10 000 000 (one in ten) keep eight digits.
  bool padded = false;
  // With one draw in ten starting with a zero, 500 draws without any have a chance of about 1 in
  // 10 to the 22nd, so the check does not fail by luck.
  for (int i = 0; i < 500; ++i) {
    const QString p = drawMailPassword();
    ASSERT_EQ(p.size(), 8);
    padded = padded || p.startsWith(u'0');
  }
  EXPECT_TRUE(padded);

  // Left last month: hidden; leaving this month: shown; not on the mailing list: hidden.
  auto list = passwordList(company.db(), {q("E001"), q("E002"), q("E003")}, QDate(2015, 2, 20));
  ASSERT_TRUE(list.ok());
  QStringList shown;
  for (const PasswordEntry& e : *list) shown << e.empNo;
  EXPECT_EQ(shown, (QStringList{q("E001"), q("E003")}));

  // A password set by hand need not be eight digits. One of 17 characters is refused, and so is
  // one for an employee who does not exist.
  ASSERT_TRUE(setMailPassword(company.db(), q("E001"), q("typed-in")).ok());
  EXPECT_FALSE(setMailPassword(company.db(), q("E001"), q("12345678901234567")).ok());
  EXPECT_FALSE(setMailPassword(company.db(), q("E999"), q("1")).ok());
  auto after = passwordList(company.db(), {q("E001")}, QDate(2015, 2, 20));
  ASSERT_TRUE(after.ok() && after->size() == 1);
  EXPECT_EQ(after->front().password, q("typed-in"));
}

INSTANTIATE_TEST_SUITE_P(Engines, MailProfileStore, testing::ValuesIn(ye::test::engines()),
                         ye::test::engineName);

TEST(MailTexts, PlaceholdersAreAllReplacedEveryTime) {
  Recipient r;
  r.empNo = q("E001");
  r.name = q("Alice");
  // The leading zeros must come through the merge unchanged, so the password is handled as text
  // and not as a number.
  r.password = q("00001234");
  r.alias = q("Al");
  r.department = q("SALES");
  r.sexTitle = q("Ms");
  r.newIc = q("S1234567D");
  r.addr1 = q("1 Road");
  r.addr2 = q("#02-03");
  r.addr3 = q("Singapore");
  r.postalCode = q("123456");
  const QString merged = mergePlaceholders(
      q("$GENDER_TITLE$ $EMPLOYEE_NAME$ ($ALIAS$, $EMPLOYEE_NO$, $NRIC$, $DEPARTMENT$) "
        "$ADDRESS1$ $ADDRESS2$ $ADDRESS3$ $POSTAL_CODE$ on $DATEFORMAT$: $MAIL_PASSWORD$ / "
        "$MAIL_PASSWORD$"),
      r, QDate(2015, 3, 5));
  // The password's placeholder stands twice in the text and must be replaced both times. The date
  // is written with a two-digit day and the month in full, so 5 March gives 05 March 2015.
  EXPECT_EQ(merged, q("Ms Alice (Al, E001, S1234567D, SALES) 1 Road #02-03 Singapore 123456 on "
                      "05 March 2015: 00001234 / 00001234"));
}

TEST(MailTexts, AttachmentNamesKeepOnlyLettersAndDigitsOfTheEmployeeNumber) {
  struct Case {
    Channel channel;
    const char* type;
    const char* empNo;
    const char* name;
  };
  // For SMTP the name carries the year and the form before the number; for the other channels it
  // is the number followed by the form. Characters such as the slash, the blank and the hyphen
  // drop out, so E/0 01 gives E001 and A-7/1 gives A71. Type 9 has no form name and leaves the
  // bare number.
  for (const Case& c : {Case{Channel::Smtp, "1", "E001", "WQX_YA2014_IR8A_E001.pdf"},
                        Case{Channel::Smtp, "3", "E/0 01", "WQX_YA2014_AP8A_E001.pdf"},
                        Case{Channel::Exchange, "2", "A-7/1", "A71IR8S.pdf"},
                        Case{Channel::LotusNotes, "4", "X1", "X1PAYHIS.pdf"},
                        Case{Channel::Smtp, "5", "X1", "WQX_YA2014_AP8B_X1.pdf"},
                        Case{Channel::Exchange, "9", "X1", "X1.pdf"}})
    EXPECT_EQ(documentName(c.channel, q("2014"), formShortName(q(c.type)), q(c.empNo)), q(c.name))
        << c.empNo;
  // The archive name follows the same rule for the number, E/001 becoming E001, but repeats the
  // year and ends in capitals.
  EXPECT_EQ(archiveDocumentName(q("2014"), q("IR8A"), q("E/001")),
            q("KVL5300_IR8A_E001_2014_2014.PDF"));
}

TEST(MailTexts, TheSentListingLeavesOutFailuresAndThoseWhoLeftBeforeThisMonth) {
  MailRunResult run;
  run.outcomes = {{q("E1"), q("One"), q("1@x"), Outcome::Kind::Sent, {}},
                  {q("E2"), q("Two"), q("2@x"), Outcome::Kind::Failed, q("550")},
                  {q("E3"), q("Three"), q("3@x"), Outcome::Kind::Sent, {}},
                  {q("E4"), q("Four"), q("4@x"), Outcome::Kind::Sent, {}}};
  std::vector<Recipient> list(4);
  list[0].empNo = q("E1");
  list[1].empNo = q("E2");
  list[2].empNo = q("E3");
  list[2].terminated = QDate(2015, 1, 31);  // last month
  list[3].empNo = q("E4");
  list[3].terminated = QDate(2015, 2, 1);  // this month
  QStringList shown;
  // E2 drops out because its mail failed. E3 was sent but left on 31 January, before the month of
  // the listing date, while E4 left on 1 February and stays.
  for (const Outcome& o : sentListing(run, list, QDate(2015, 2, 20))) shown << o.empNo;
  EXPECT_EQ(shown, (QStringList{q("E1"), q("E4")}));
  // The period 201412 is spelled out as Dec 2014.
  EXPECT_EQ(sentListingHeading(true, q("201412")),
            q("Mail IRAS Password Dec 2014 successful send out employee listing"));
}

TEST(MailTexts, AddressesAndHeadersCannotCarryMoreThanTheyShould) {
  struct Case {
    const char* from;
    const char* to;
    bool ok;
  };
  // Semicolons separate several recipients. A line break, angle brackets, a missing at sign or a
  // doubled one makes the whole message fail; the address is not trimmed into shape. The sender is
  // held to the same rule as the recipients.
  for (const Case& c :
       {Case{"hr@x.test", "a@b.test; c@d.test", true},
        Case{"hr@x.test", "a@b.test\r\nBcc: spy@evil.test", false},
        Case{"hr@x.test", "<a@b.test>", false}, Case{"hr@x.test", "no-at-sign", false},
        Case{"hr@x.test\r\nRCPT TO:<spy@evil.test>", "a@b.test", false},
        Case{"hr@x.test", "a@@b.test", false}}) {
    MailMessage m;
    m.from = q(c.from);
    m.to = q(c.to);
    // A fixed time in UTC keeps the Date header the same on every machine.
    auto text = mimeText(m, QDateTime(QDate(2015, 2, 1), QTime(9, 0), Qt::UTC));
    EXPECT_EQ(text.ok(), c.ok) << c.from << " / " << c.to;
    if (!c.ok) {
      EXPECT_TRUE(text.message().contains(q("is not valid"))) << text.message().toStdString();
    }
  }
  MailMessage m;
  m.from = q("hr@x.test");
  m.to = q("a@b.test");
  m.subject = q("Forms\r\nBcc: spy@evil.test");
  auto text = mimeText(m, QDateTime(QDate(2015, 2, 1), QTime(9, 0), Qt::UTC));
  ASSERT_TRUE(text.ok());
  // Unlike an address, a subject with a line break is not refused. The carriage return and the
  // line feed each become a blank, hence the two blanks after Forms, and what followed stays part
  // of the subject line.
  EXPECT_TRUE(text->contains("Subject: Forms  Bcc: spy@evil.test\r\n"));
  EXPECT_FALSE(text->contains("\nBcc:"));
  EXPECT_TRUE(text->contains("Date: Sun, 01 Feb 2015 09:00:00 +0000\r\n"));
}

TEST(MailProtection, AnEmptyPasswordOpensFreelyButKeepsTheRestrictions) {
  auto pdf = protectPdf(ye::test::tinyPdf("hello"), q(""));
  ASSERT_TRUE(pdf.ok()) << pdf.message().toStdString();
  EXPECT_TRUE(ye::test::opensWith(*pdf, q("")));
  const auto shown = ye::test::showEncryption(*pdf, q(""));
  EXPECT_TRUE(shown.out.contains(q("modify other: not allowed"))) << shown.out.toStdString();
  EXPECT_TRUE(shown.out.contains(q("AESv3")));
  // Each file has its own owner password: two protections of one document differ.
  auto again = protectPdf(ye::test::tinyPdf("hello"), q(""));
  ASSERT_TRUE(again.ok());
  EXPECT_NE(*pdf, *again);
  // Input that is not a PDF gives a failed result and no document.
  EXPECT_FALSE(protectPdf(QByteArray("not a pdf"), q("x")).ok());
}

// Records what reaches the server.
class Recorder : public Transport {
 public:
  std::vector<MailMessage> sent;
  // Reports success for each message, so a failure seen through the wrapper comes from its own
  // checks.
  Status send(const MailMessage& m) override {
    sent.push_back(m);
    return {};
  }
};

TEST(MailChannels, ExchangeAndNotesCheckTheMessageFirst) {
  QTemporaryDir dir;
  const QString there = dir.filePath(q("there.pdf"));
  ye::test::put(there, "x");
  struct Case {
    const char* subject;
    const char* to;
    const char* error;  // empty when sent
  };
  for (const Case& c :
       {Case{" ", "", "Subject is missing!"}, Case{"", "a@b.test", "Subject is missing!"},
        Case{"S", " ", "Recipient To is missing!"}, Case{"S", "a@b.test; c@d.test", ""}}) {
    auto recorder = std::make_unique<Recorder>();
    // The raw pointer is taken before the recorder is moved into the wrapper, which owns it from
    // then on. It may be used only while checked is alive.
    Recorder* seen = recorder.get();
    auto checked = checkedTransport(std::move(recorder));
    MailMessage m;
    m.subject = q(c.subject);
    m.to = q(c.to);
    m.attachments = {
        {there, q("there.pdf")}, {dir.filePath(q("gone.pdf")), q("gone.pdf")}, {q(""), q("none")}};
    Status s = checked->send(m);
    if (*c.error) {
      EXPECT_EQ(s.message(), q(c.error));
      // A refused message must not reach the transport behind the checks.
      EXPECT_TRUE(seen->sent.empty());
    } else {
      ASSERT_TRUE(s.ok());
      ASSERT_EQ(seen->sent.size(), 1u);
      // Of the three attachments only the one whose file exists is passed on; the others are left
      // out without failing the message.
      ASSERT_EQ(seen->sent[0].attachments.size(), 1u);
      EXPECT_EQ(seen->sent[0].attachments[0].name, q("there.pdf"));
      EXPECT_EQ(recipientsOf(seen->sent[0].to), (QStringList{q("a@b.test"), q("c@d.test")}));
    }
  }
  // At most a hundred files go with one message.
  auto recorder = std::make_unique<Recorder>();
  Recorder* seen = recorder.get();
  auto checked = checkedTransport(std::move(recorder));
  MailMessage many;
  many.subject = q("S");
  many.to = q("a@b.test");
  // The 20 files beyond the limit are dropped and the message is still sent.
  for (int i = 0; i < 120; ++i) many.attachments.push_back({there, QString::number(i)});
  ASSERT_TRUE(checked->send(many).ok());
  EXPECT_EQ(seen->sent[0].attachments.size(), static_cast<size_t>(kMaxAttachments));
}

TEST(MailChannels, PlainTextOnlyToARelayOnThisMachine) {
  SmtpSettings s;
  // Permission for plain text is given from the start, so the refusal below rests on the server
  // not being on this machine.
  s.allowPlain = true;
  s.server = q("mail.example.test:25");
  auto refused = smtpTransport(s);
  EXPECT_FALSE(refused.ok());
  EXPECT_TRUE(refused.message().contains(q("TLS")));
  // The name, the IPv4 address with another port and the bracketed IPv6 address are all taken as
  // this machine.
  for (const char* local : {"localhost:25", "127.0.0.1:2525", "[::1]:25"}) {
    s.server = q(local);
    EXPECT_TRUE(smtpTransport(s).ok()) << local;
  }
  QString host;
  // Starts at a value that is no port, so the 0 below must have been written by splitServer. It
  // means that the text named no port.
  int port = -1;
  splitServer(q("smtp.example.test"), &host, &port);
  EXPECT_EQ(host, q("smtp.example.test"));
  EXPECT_EQ(port, 0);
  // The name only begins like the loopback address and belongs to another host, so comparing the
  // start of the text would not do.
  EXPECT_FALSE(isLoopback(q("127.0.0.1.example.test")));
}

TEST(MailChannels, EachChannelSubmitsToItsOwnServer) {
  MailProfile p = ye::test::smtpProfile(q("smtp.example.test"), q("/tmp"));
  p.loginRequired = q("FALSE");
  p.lotusServer = q("notes.example.test:587");
  p.lotusUser = q("notes-user");
  MailSettings settings;
  settings.caFile = q("/etc/site-ca.pem");
  struct Case {
    const char* protocal;
    const char* server;
    const char* user;
    bool login;
  };
  // The profile asks for no login, and only protocal 2 follows that. 0 uses the same server and
  // user but logs in regardless, and 1 logs in at the Lotus server with the Lotus user.
  for (const Case& c : {Case{"2", "smtp.example.test", "mailer", false},
                        Case{"0", "smtp.example.test", "mailer", true},
                        Case{"1", "notes.example.test:587", "notes-user", true}}) {
    p.protocal = q(c.protocal);
    const SmtpSettings s = smtpSettingsFor(p, settings, q("pw"));
    EXPECT_EQ(s.server, q(c.server)) << c.protocal;
    EXPECT_EQ(s.user, q(c.user)) << c.protocal;
    EXPECT_EQ(s.login, c.login) << c.protocal;
    EXPECT_EQ(s.caFile, q("/etc/site-ca.pem"));
  }
}

TEST(MailChannels, TheServerPasswordIsAskedOnlyForALoginFromTheChannelsOwnEntry) {
  MailProfile p = ye::test::smtpProfile(q("smtp.example.test"), q("/tmp"));
  p.loginRequired = q("FALSE");
  p.storedPassword = q("smtp-kept");
  p.lotusServer = q("notes.example.test:587");
  p.storedLotusPassword = q("notes-kept");
  struct Asked {
    QString key, stored;
  };
  std::vector<Asked> asked;
  // Builds a password callback that notes what it was asked for and gives a fixed answer. The
  // answer is captured by value because the parameter is gone once the callback has been returned,
  // while asked is shared by all of them.
  auto answer = [&](std::optional<QString> given) {
    return [&asked, given](const QString& key, const QString& stored) {
      asked.push_back({key, stored});
      return given;
    };
  };
  p.protocal = q("2");  // SMTP without a login
  auto open = serverTransport(p, MailSettings(), q("ACME"), answer(q("pw")));
  ASSERT_TRUE(open.ok()) << open.message().toStdString();
  EXPECT_TRUE(*open);
  // Without a login no password is needed, so the callback must not be called at all.
  EXPECT_TRUE(asked.empty());

  p.protocal = q("1");  // Lotus Notes logs in, with its own entry, and checks the message
  auto refused = serverTransport(p, MailSettings(), q("ACME"), answer(std::nullopt));
  ASSERT_TRUE(refused.ok());
  // No password given is not an error: the result is ok but holds no transport. Callers must test
  // the pointer as well before they send.
  EXPECT_FALSE(*refused);
  auto notes = serverTransport(p, MailSettings(), q("ACME"), answer(q("pw")));
  ASSERT_TRUE(notes.ok() && *notes);
  // The declined call asked as well, so the entry of the second one is at index 1.
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[1].key, secretKey(q("ACME"), SecretKind::LotusNotes));
  EXPECT_EQ(asked[1].stored, q("notes-kept"));
  MailMessage noSubject;
  noSubject.to = q("a@b.test");
  // The missing subject is reported by the check in front of the server, so no connection is
  // needed to see it.
  EXPECT_EQ((*notes)->send(noSubject).message(), transport_messages::kNoSubject);

  p.protocal = q("2");
  p.loginRequired = q("TRUE");
  ASSERT_TRUE(serverTransport(p, MailSettings(), q("ACME"), answer(q("pw"))).ok());
  // The same profile with a login now asks once more, this time with the key and the stored
  // password of the SMTP channel.
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_EQ(asked[2].key, secretKey(q("ACME"), SecretKind::Smtp));
  EXPECT_EQ(asked[2].stored, q("smtp-kept"));
}

// A keychain that answers from memory, one that is not there.
class MemoryStore : public SecretStore {
 public:
  bool present = true;
  QHash<QString, QString> kept;
  // There are three outcomes: a failure when the keychain is absent, success with nothing for an
  // unknown key, and success with the value.
  Result<std::optional<QString>> read(const QString& key) override {
    if (!present) return fail(q("no keychain"));
    return kept.contains(key) ? std::optional<QString>(kept.value(key)) : std::nullopt;
  }
  Status write(const QString& key, const QString& s) override {
    if (!present) return fail(q("no keychain"));
    kept.insert(key, s);
    return {};
  }
  Status remove(const QString& key) override {
    kept.remove(key);
    return {};
  }
};

TEST(MailSecrets, GivenThenKeychainThenProfileThenOneQuestion) {
  MemoryStore store;
  const QString key = secretKey(q("demo"), SecretKind::Smtp);
  // The company code is put in capitals, so demo and DEMO share one entry.
  EXPECT_EQ(key, q("DEMO/smtp"));
  int asked = 0;
  auto ask = [&]() -> std::optional<QString> {
    ++asked;
    return q("typed");
  };
  // The sources are added one at a time: a given password wins over the stored one, and the
  // keychain's wins over the stored one as soon as it has an entry.
  EXPECT_EQ(PasswordResolver(&store, key, q("stored"), ask, q("given")).password(), q("given"));
  EXPECT_EQ(PasswordResolver(&store, key, q("stored"), ask).password(), q("stored"));
  store.kept.insert(key, q("kept"));
  EXPECT_EQ(PasswordResolver(&store, key, q("stored"), ask).password(), q("kept"));
  // None of the four searches so far may have reached the question, since each had an earlier
  // source.
  EXPECT_EQ(asked, 0);
  // From here reading fails. The resolver must treat that as a source without an answer and go on
  // to the question.
  store.present = false;
  PasswordResolver once(&store, key, q(""), ask);
  EXPECT_EQ(once.password(), q("typed"));
  // The same resolver is used again and remembers the reply, so asked stays at 1 and the user is
  // not troubled for each mail.
  EXPECT_EQ(once.password(), q("typed"));
  EXPECT_EQ(asked, 1);
}

}  // namespace
