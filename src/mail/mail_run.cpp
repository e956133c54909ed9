/*
 * Mails the documents or passwords of a year to ticked employees, one message each, or packs the
 * documents into one encrypted archive for the sender's own address. mailingList supplies the
 * employees to tick; runMail and runArchive take the ticked numbers, check the profile, open a
 * private folder and load the data slice by slice. runMail finishes one employee before the next
 * and records an outcome for each message tried, so a run that stops halfway still reports what
 * went out. runArchive sends only after everything is packed, so stopping it earlier sends
 * nothing.
 */
#include "mail/mail_run.h"

#include "data/dialect.h"
#include "mail/mail_secrets.h"
#include "mail/pdf_protect.h"
#include "mail/zip_archive.h"
#include "session/login.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QLocale>
#include <QTemporaryDir>

#include <memory>

namespace ye::mail {

namespace {

// Shared by mailingList and loadSlice, and read back by name in recipientOf, so a new column has
// to be added in both places. The table prefix is needed where EMPSERV is joined, since it has an
// EMP_NO as well.
const QString kRecipientColumns = QStringLiteral(
    "EMPLOYEE.EMP_NO, EMPLOYEE.EMP_NAME, EMPLOYEE.EMAIL_AC_NO, EMPLOYEE.E_PASS, "
    "EMPLOYEE.DEPARTMENT_CODE, EMPLOYEE.EMP_ALIAS, EMPLOYEE.SEX_TITLE, EMPLOYEE.NEW_IC, "
    "EMPLOYEE.ADDR1, EMPLOYEE.ADDR2, EMPLOYEE.ADDR3, EMPLOYEE.POSTAL_CODE, "
    "EMPLOYEE.TERMINATION_DATE");

// The values go into Recipient by position, so their order has to follow that type; nearly all are
// texts, and two swapped ones would still compile.
Recipient recipientOf(const data::Row& r) {
  return {r.text(u"EMP_NO"),          r.text(u"EMP_NAME"),        r.text(u"EMAIL_AC_NO").trimmed(),
          r.text(u"E_PASS"),          r.text(u"DEPARTMENT_CODE"), r.text(u"EMP_ALIAS"),
          r.text(u"SEX_TITLE"),       r.text(u"NEW_IC"),          r.text(u"ADDR1"),
          r.text(u"ADDR2"),           r.text(u"ADDR3"),           r.text(u"POSTAL_CODE"),
          r.date(u"TERMINATION_DATE")};
}

// EMP_NO as the second key gives employees with the same name, address or department a fixed order
// among themselves.
QString orderColumn(ListOrder order) {
  switch (order) {
    case ListOrder::EmpName:
      return QStringLiteral("EMPLOYEE.EMP_NAME, EMPLOYEE.EMP_NO");
    case ListOrder::Email:
      return QStringLiteral("EMPLOYEE.EMAIL_AC_NO, EMPLOYEE.EMP_NO");
    case ListOrder::Department:
      return QStringLiteral("EMPLOYEE.DEPARTMENT_CODE, EMPLOYEE.EMP_NO");
    case ListOrder::EmpNo:
      break;
  }
  return QStringLiteral("EMPLOYEE.EMP_NO");
}

using Document = StoredDocument;

// The employees and documents of a slice of the ticked list: two statements a slice, so that a
// run's statements do not grow employee by employee and its memory stays with the slice.
constexpr int kSlice = 50;

// The keys differ: employees are filed under EMP_NO as stored, documents under the trimmed EMPNO,
// so a lookup in documents has to trim the number first.
struct Slice {
  QHash<QString, Recipient> employees;
  QHash<QString, std::vector<Document>> documents;
};

Result<Slice> loadSlice(const data::Database& db, const QString& year, const QStringList& empNos,
                        bool withDocuments) {
  Slice out;
  data::Params p;
  QStringList marks;
  // Three numbers give the marks :E0, :E1 and :E2 and three bound values. An empty list would
  // leave an empty IN (), so callers pass at least one number.
  for (int i = 0; i < empNos.size(); ++i) {
    const QString name = QStringLiteral("E%1").arg(i);
    marks << QLatin1Char(':') + name;
    p.insert(name, empNos.at(i));
  }
  const QString in = marks.join(QStringLiteral(", "));
  Status s = db.forEach(QStringLiteral("SELECT %1 FROM EMPLOYEE WHERE EMPLOYEE.EMP_NO IN (%2)")
                            .arg(kRecipientColumns, in),
                        p, [&](const data::Row& r) {
                          Recipient e = recipientOf(r);
                          out.employees.insert(e.empNo, e);
                          return true;
                        });
  if (!s) return s.error();
  // A password run attaches no stored documents, so it ends here and spares loading the REPORT
  // contents.
  if (!withDocuments) return out;
  // The second statement reuses the same marks and values and adds only the year. Its ORDER BY
  // also settles the order in which a message's attachments appear.
  p.insert(QStringLiteral("YEAR"), year);
  s = db.forEach(QStringLiteral("SELECT EMPNO, TYPE, REPORT FROM E_IRAS WHERE %1 = :YEAR AND "
                                "EMPNO IN (%2) ORDER BY EMPNO, TYPE")
                     .arg(data::Dialect::quote("YEAR"), in),
                 p, [&](const data::Row& r) {
                   out.documents[r.text(u"EMPNO").trimmed()].push_back(
                       {r.text(u"TYPE").trimmed(), r.value(u"REPORT").toByteArray()});
                   return true;
                 });
  if (!s) return s.error();
  return out;
}

// The run's private folder: inside the profile's data path when that folder exists, else in
// the system's temporary folder; readable by this user only and removed with everything in it.
std::unique_ptr<QTemporaryDir> privateFolder(const MailProfile& profile) {
  // A data path that exists but in which no folder can be created, for instance for lack of write
  // permission, also leads to the temporary folder. The folder made there can fail too, so callers
  // test isValid before writing.
  const QString base = profile.dataPath.trimmed();
  if (!base.isEmpty() && QDir(base).exists()) {
    auto dir =
        std::make_unique<QTemporaryDir>(QDir(base).filePath(QStringLiteral("yearend-mail-XXXXXX")));
    if (dir->isValid()) return dir;
  }
  return std::make_unique<QTemporaryDir>(
      QDir(QDir::tempPath()).filePath(QStringLiteral("yearend-mail-XXXXXX")));
}

// The ticked employees in their order, each once: a list typed by hand may name one twice.
QStringList onceEach(QStringList empNos) {
  // The first mention keeps its place: 7, 3, 7 becomes 7, 3.
  empNos.removeDuplicates();
  return empNos;
}

Status writePrivate(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
    return fail(QStringLiteral("%1 cannot be written: %2").arg(path, f.errorString()));
  // Set before the first byte is written, so the contents do not lie in the file under wider
  // permissions even briefly.
  f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  if (f.write(bytes) != bytes.size())
    return fail(QStringLiteral("%1 cannot be written: %2").arg(path, f.errorString()));
  return {};
}

}  // namespace

// An employee is listed when an EMPSERV row ties them to this user, a document is stored for the
// year and the mail address is not blank. The user's own condition and the caller's query are then
// appended, each with its own prefix (UC, QC) for the parameters they share in p. The IN subquery
// keeps an employee with several documents on one row, where a join to E_IRAS would repeat them.
Result<std::vector<Recipient>> mailingList(const data::Database& db,
                                           const session::YearContext& context,
                                           const query::Condition& query, ListOrder order) {
  data::Params p{{QStringLiteral("USERID"), context.user},
                 {QStringLiteral("YEAR"), context.yearText()}};
  const QString sql =
      QStringLiteral(
          "SELECT %1 FROM EMPLOYEE, EMPSERV WHERE EMPLOYEE.EMP_NO = EMPSERV.EMP_NO AND "
          "EMPSERV.USERID = :USERID AND EMPLOYEE.EMP_NO IN (SELECT E_IRAS.EMPNO FROM "
          "E_IRAS WHERE E_IRAS.%2 = :YEAR) AND COALESCE(TRIM(EMPLOYEE.EMAIL_AC_NO), "
          "'') <> ''")
          .arg(kRecipientColumns, data::Dialect::quote("YEAR")) +
      context.employeeCondition().appendTo(db.dialect(), p, QStringLiteral("UC")) +
      query.appendTo(db.dialect(), p, QStringLiteral("QC")) + QStringLiteral(" ORDER BY ") +
      orderColumn(order);
  std::vector<Recipient> out;
  Status s = db.forEach(sql, p, [&](const data::Row& r) {
    out.push_back(recipientOf(r));
    return true;
  });
  if (!s) return s.error();
  return out;
}

// The text is taken by value, so the profile's template stays unchanged for the next employee.
// Each occurrence is replaced, matching case exactly, and a placeholder not in the table stays in
// the text. The C locale keeps the month name English, as in 05 March 2024.
QString mergePlaceholders(QString text, const Recipient& r, const QDate& today) {
  const std::pair<const char*, QString> values[] = {
      {"$EMPLOYEE_NAME$", r.name},
      {"$EMPLOYEE_NO$", r.empNo},
      {"$MAIL_PASSWORD$", r.password},
      {"$ALIAS$", r.alias},
      {"$DEPARTMENT$", r.department},
      {"$GENDER_TITLE$", r.sexTitle},
      {"$NRIC$", r.newIc},
      {"$ADDRESS1$", r.addr1},
      {"$ADDRESS2$", r.addr2},
      {"$ADDRESS3$", r.addr3},
      {"$POSTAL_CODE$", r.postalCode},
      {"$DATEFORMAT$", QLocale::c().toString(today, QStringLiteral("dd MMMM yyyy"))},
  };
  for (const auto& [placeholder, value] : values) text.replace(QLatin1String(placeholder), value);
  return text;
}

// Keeps ASCII letters and digits only, so that no separator gets into a file name: A-01/7 becomes
// A017.
QString cleanEmployeeNumber(const QString& empNo) {
  QString clean;
  for (QChar c : empNo)
    if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))
      clean += c;
  return clean;
}

// A type outside the table gives an empty text rather than an error.
QString formShortName(const QString& type) {
  static const QHash<QString, QString> names{{QStringLiteral("1"), QStringLiteral("IR8A")},
                                             {QStringLiteral("2"), QStringLiteral("IR8S")},
                                             {QStringLiteral("3"), QStringLiteral("AP8A")},
                                             {QStringLiteral("4"), QStringLiteral("PAYHIS")},
                                             {QStringLiteral("5"), QStringLiteral("AP8B")}};
  return names.value(type.trimmed());
}

// For year 2024, form IR8A and employee A-01, SMTP gives WQX_YA2024_IR8A_A01.pdf and the other
// channels give A01IR8A.pdf.
QString documentName(Channel channel, const QString& year, const QString& shortName,
                     const QString& empNo) {
  const QString clean = cleanEmployeeNumber(empNo);
  if (channel == Channel::Smtp)
    return QStringLiteral("WQX_YA%1_%2_%3.pdf").arg(year, shortName, clean);
  return clean + shortName + QStringLiteral(".pdf");
}

QString archiveDocumentName(const QString& year, const QString& shortName, const QString& empNo) {
  // The year fills %3 twice: form IR8A, employee A-01 and 2024 give
  // KVL5300_IR8A_A01_2024_2024.PDF.
  return QStringLiteral("KVL5300_%1_%2_%3_%3.PDF").arg(shortName, cleanEmployeeNumber(empNo), year);
}

// Runs loadSlice with a slice of one; an employee without documents yields an empty vector, not an
// error.
Result<std::vector<StoredDocument>> documentsOf(const data::Database& db, const QString& year,
                                                const QString& empNo) {
  auto slice = loadSlice(db, year, {empNo.trimmed()}, true);
  if (!slice) return slice.error();
  return slice->documents.value(empNo.trimmed());
}

// Keeps the sent messages of employees who had not left before the current month. An outcome
// without an employee number, as runArchive records, is passed over.
std::vector<Outcome> sentListing(const MailRunResult& run, const std::vector<Recipient>& list,
                                 const QDate& today) {
  QHash<QString, QDate> left;
  for (const Recipient& r : list) left.insert(r.empNo, r.terminated);
  const QDate monthStart(today.year(), today.month(), 1);
  std::vector<Outcome> out;
  for (const Outcome& o : run.outcomes) {
    if (o.kind != Outcome::Kind::Sent || o.empNo.isEmpty()) continue;
    // An employee who is not in the list gets a null date here and is therefore kept.
    const QDate gone = left.value(o.empNo);
    if (gone.isValid() && gone < monthStart) continue;
    out.push_back(o);
  }
  return out;
}

Result<bool> perEmployeeSmtp(const data::Database& db) {
  auto value = customSetting(db, QStringLiteral("CUSTOMID1"), QStringLiteral("KZQ"));
  if (!value) return value.error();
  return value->trimmed() == QLatin1String("KZQ");
}

// The LotusNotes and Exchange channels log in whatever the profile says; SMTP does so only when
// LOGIN_REQUIRED is TRUE. LotusNotes has its server and user in fields of its own, while the other
// two share ip and name.
SmtpSettings smtpSettingsFor(const MailProfile& profile, const MailSettings& settings,
                             const QString& password) {
  SmtpSettings s;
  s.caFile = settings.caFile;
  s.allowPlain = settings.allowPlain;
  s.password = password;
  switch (profile.channel()) {
    case Channel::LotusNotes:
      s.server = profile.lotusServer.trimmed();
      s.user = profile.lotusUser.trimmed();
      s.login = true;
      break;
    case Channel::Exchange:
      s.server = profile.ip.trimmed();
      s.user = profile.name.trimmed();
      s.login = true;
      break;
    case Channel::Smtp:
      s.server = profile.ip.trimmed();
      s.user = profile.name.trimmed();
      s.login = profile.loginNeeded();
      break;
  }
  return s;
}

Result<std::unique_ptr<Transport>> serverTransport(const MailProfile& profile,
                                                   const MailSettings& settings,
                                                   const QString& companyCode,
                                                   const ServerPassword& password) {
  QString given;
  // Settings built with an empty password serve only to learn whether this channel logs in, so no
  // password is asked for when none is needed.
  if (smtpSettingsFor(profile, settings, {}).login) {
    const bool notes = profile.channel() == Channel::LotusNotes;
    auto got = password(secretKey(companyCode, notes ? SecretKind::LotusNotes : SecretKind::Smtp),
                        notes ? profile.storedLotusPassword : profile.storedPassword);
    // Having no password is not an error: the result succeeds but holds a null transport, so a
    // caller has to test the pointer as well as the result.
    if (!got) return std::unique_ptr<Transport>();
    given = *got;
  }
  auto t = smtpTransport(smtpSettingsFor(profile, settings, given));
  given.fill(QLatin1Char(' '));
  if (!t) return t.error();
  // The other two channels use the same SMTP transport, wrapped by checkedTransport.
  if (profile.channel() == Channel::Smtp) return std::move(*t);
  return checkedTransport(std::move(*t));
}

int MailRunResult::count(Outcome::Kind kind) const {
  int n = 0;
  for (const Outcome& o : outcomes) n += o.kind == kind ? 1 : 0;
  return n;
}

// The completed text appears only when nothing failed and the run was not stopped; skipped
// employees do not hold it back. Three sent and one failed give "3 sent, 1 failed.", followed by
// the employee number and reason of the failure.
QString MailRunResult::summary(const QString& completed) const {
  const int sent = count(Outcome::Kind::Sent), failed = count(Outcome::Kind::Failed),
            skipped = count(Outcome::Kind::Skipped);
  QStringList lines;
  if (failed == 0 && !stopped) lines << completed;
  QString counts = QStringLiteral("%1 sent").arg(sent);
  if (failed) counts += QStringLiteral(", %1 failed").arg(failed);
  if (skipped) counts += QStringLiteral(", %1 skipped").arg(skipped);
  lines << counts + QLatin1Char('.');
  if (stopped) lines << stopReason;
  for (const Outcome& o : outcomes)
    if (o.kind == Outcome::Kind::Failed) lines << o.empNo + QStringLiteral(": ") + o.reason;
  return lines.join(QLatin1Char('\n'));
}

// On SMTP the perEmployeeSmtp setting decides before the kind of run does. On the other channels a
// password run has one text, and a document run has one for each channel.
QString completedText(Channel channel, RunKind kind, bool perEmployeeSmtp) {
  if (channel == Channel::Smtp)
    return perEmployeeSmtp              ? run_messages::kEmailCompleted
           : kind == RunKind::Documents ? run_messages::kProcessCompleted
                                        : run_messages::kPasswordCompleted;
  if (kind == RunKind::Passwords) return run_messages::kPasswordCompleted;
  return channel == Channel::Exchange ? run_messages::kIrasCompleted : run_messages::kSendCompleted;
}

// Returns an error only for what prevents the run from starting: an incomplete profile, nobody
// ticked or no folder. Later trouble is put into the result: a failed message is recorded and the
// run goes on, while a failed load, a missing employee or a cancel sets stopped.
Result<MailRunResult> runMail(const data::Database& db, const session::YearContext& context,
                              const MailProfile& profile, const RunRequest& request,
                              Transport& transport, Prompter& prompter, Progress& progress) {
  if (Status s = checkForSending(profile); !s) return s.error();
  if (request.empNos.isEmpty()) return fail(run_messages::kNoneSelected);
  const QStringList empNos = onceEach(request.empNos);
  auto folder = privateFolder(profile);
  if (!folder->isValid())
    return fail(
        QStringLiteral("No private folder for the attachments: %1").arg(folder->errorString()));
  const QString year = context.yearText();
  const bool documents = request.kind == RunKind::Documents;
  const Channel channel = profile.channel();
  // What every message of the run shares.
  const QString from = profile.email.trimmed();
  // A blank subject in the profile gives way to the default one. The subject goes out as it
  // stands; placeholders are merged in the body and in the password file.
  const QString subject =
      documents
          ? (profile.desc1.trimmed().isEmpty() ? run_messages::kDefaultSubject : profile.desc1)
          : (profile.desc2.trimmed().isEmpty() ? run_messages::kDefaultPasswordSubject
                                               : profile.desc2);
  const QString& body = documents ? profile.memo : profile.memo2;
  MailRunResult result;
  // Only records the cancel: the caller still has to break out of the slice, after which the outer
  // loop sees stopped and ends.
  const auto cancelled = [&result](const QString& empNo) {
    result.stopped = true;
    result.stopReason = QStringLiteral("Cancelled after employee %1.").arg(empNo);
  };
  progress.show(static_cast<int>(empNos.size()), run_messages::kReady);
  // Counts through the whole run, so no two files on disk share a path; the recipient sees the
  // attachment's own name instead.
  int fileNumber = 0;
  // 120 employees are loaded as 50, 50 and 20, since mid cuts the last slice short.
  for (qsizetype start = 0; start < empNos.size() && !result.stopped; start += kSlice) {
    const QStringList slice = empNos.mid(start, kSlice);
    auto loaded = loadSlice(db, year, slice, documents);
    if (!loaded) {
      // What was sent so far is still reported.
      result.stopped = true;
      result.stopReason = loaded.message();
      break;
    }
    for (const QString& empNo : slice) {
      auto found = loaded->employees.constFind(empNo);
      // A ticked number without an employee row ends the whole run, not just this message; those
      // already sent stay in the result.
      if (found == loaded->employees.cend()) {
        result.stopped = true;
        result.stopReason = run_messages::missingEmployee(empNo);
        break;
      }
      const Recipient& r = *found;
      progress.message(run_messages::sending(empNo));
      Outcome outcome{r.empNo, r.name, r.email, Outcome::Kind::Sent, {}};
      if (r.password.isEmpty() && request.encryptedPdf) {
        // A yes stops the run and records nothing for this employee; a no records a skip and moves
        // on. The question comes up only in runs that ask for encrypted PDFs.
        if (prompter.confirm(run_messages::blankPassword(empNo))) {
          result.stopped = true;
          result.stopReason = run_messages::blankPassword(empNo) + QStringLiteral(" Yes");
          break;
        }
        outcome.kind = Outcome::Kind::Skipped;
        outcome.reason = QStringLiteral("no password");
        result.outcomes.push_back(outcome);
        // A skipped employee counts as a step as well, so the progress still reaches the total
        // given to show.
        if (progress.step()) continue;
        cancelled(empNo);
        break;
      }
      MailMessage m;
      m.from = from;
      m.to = r.email;
      m.tag = r.empNo;
      m.subject = subject;
      m.body = mergePlaceholders(body, r, request.today);
      Status prepared;
      if (documents) {
        for (const Document& d : loaded->documents.value(empNo.trimmed())) {
          // Protection happens in memory, so the PDF as loaded is not written to disk here; the
          // file holds what protectPdf returned.
          auto protectedPdf = protectPdf(d.pdf, r.password);
          if (!protectedPdf) {
            prepared = protectedPdf.error();
            break;
          }
          const QString name = documentName(channel, year, formShortName(d.type), r.empNo);
          const QString path = folder->filePath(QStringLiteral("%1.pdf").arg(++fileNumber));
          // On failure the files written earlier are already in m.attachments, so the clean-up
          // below still removes them although the message is not sent.
          if (prepared = writePrivate(path, *protectedPdf); !prepared) break;
          m.attachments.push_back({path, name});
        }
      } else {
        const QString path = folder->filePath(QStringLiteral("%1.txt").arg(++fileNumber));
        prepared = writePrivate(path, mergePlaceholders(profile.memo3, r, request.today).toUtf8());
        // The recipient sees employee number and year run together: A01 and 2024 give A012024.txt.
        m.attachments.push_back({path, r.empNo + year + QStringLiteral(".txt")});
      }
      // A preparation error takes the place of the send, so both kinds of failure are reported the
      // same way and the run goes on to the next employee.
      Status sent = prepared ? transport.send(m) : prepared;
      if (!sent) {
        outcome.kind = Outcome::Kind::Failed;
        outcome.reason = run_messages::sendError(sent.message(), r.email);
      }
      // Done whether or not the message went out, so the folder does not gather the files of the
      // employees already handled.
      for (const Attachment& a : m.attachments) QFile::remove(a.path);
      result.outcomes.push_back(outcome);
      // Asked after the outcome is recorded, so a cancel at this point does not lose a message
      // that has already gone out.
      if (!progress.step()) {
        cancelled(empNo);
        break;
      }
    }
  }
  progress.close();
  return result;
}

// Unlike in runMail, an error while loading, writing or packing is returned as an error: nothing
// has been sent by then, so there is no partial result to report.
Result<MailRunResult> runArchive(const data::Database& db, const session::YearContext& context,
                                 const MailProfile& profile, const QStringList& ticked,
                                 const QString& zipPassword, Transport& transport,
                                 Progress& progress) {
  if (Status s = checkForSending(profile); !s) return s.error();
  if (ticked.isEmpty()) return fail(run_messages::kNoneSelected);
  const QStringList empNos = onceEach(ticked);
  if (zipPassword.isEmpty())
    return fail(QStringLiteral("The archive needs a password of its own for this run."));
  auto folder = privateFolder(profile);
  if (!folder->isValid())
    return fail(QStringLiteral("No private folder for the archive: %1").arg(folder->errorString()));
  const QString year = context.yearText();
  QStringList files;
  MailRunResult result;
  progress.show(static_cast<int>(empNos.size()), run_messages::kReady);
  // A subfolder keeps the loose documents apart from the archive, which is written in the folder
  // above.
  QDir documents(folder->path());
  documents.mkdir(QStringLiteral("documents"));
  documents.cd(QStringLiteral("documents"));
  for (qsizetype start = 0; start < empNos.size() && !result.stopped; start += kSlice) {
    const QStringList slice = empNos.mid(start, kSlice);
    auto loaded = loadSlice(db, year, slice, true);
    if (!loaded) return loaded.error();
    for (const QString& empNo : slice) {
      progress.message(run_messages::processing(empNo));
      for (const Document& d : loaded->documents.value(empNo.trimmed())) {
        const QString path =
            documents.filePath(archiveDocumentName(year, formShortName(d.type), empNo));
        if (Status s = writePrivate(path, d.pdf); !s) return s.error();
        files << path;
      }
      if (!progress.step()) {
        progress.close();
        // The result comes back without outcomes, as the one message is sent only after the loop.
        result.stopped = true;
        result.stopReason =
            QStringLiteral("Cancelled at employee %1: nothing was sent.").arg(empNo);
        return result;
      }
    }
  }
  const QString archive = folder->filePath(run_messages::kArchiveName);
  // Packing has to wait until the loop has written each listed file, and the message below needs
  // the finished archive.
  if (Status s = writeEncryptedZip(archive, files, zipPassword); !s) return s.error();
  MailMessage m;
  // Sender and recipient are the same: the archive goes to the profile's own address.
  m.from = m.to = profile.email.trimmed();
  m.subject = run_messages::kArchiveSubject;
  m.body = profile.memo;
  m.tag = QStringLiteral("archive");
  m.attachments.push_back({archive, run_messages::kArchiveName});
  // The empty employee number marks this outcome as the archive's, which is how sentListing tells
  // it from an employee's.
  Outcome outcome{QString(), QString(), m.to, Outcome::Kind::Sent, {}};
  // A failed send is no error of the function: it becomes a failed outcome, so summary can show
  // its reason.
  if (Status sent = transport.send(m); !sent) {
    outcome.kind = Outcome::Kind::Failed;
    outcome.reason = run_messages::sendError(sent.message(), m.to);
  }
  result.outcomes.push_back(outcome);
  progress.close();
  return result;
}

}  // namespace ye::mail
