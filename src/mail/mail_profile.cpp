/*
 * Maps the EMAILPROFILE row to a MailProfile and back through one table that pairs column names
 * with member pointers. Loading, updating, inserting and access by field name all walk that table,
 * so a column added there reaches them together. The two password columns stay outside it:
 * loadProfile reads them separately, and neither the INSERT nor the UPDATE names them.
 */
#include "mail/mail_profile.h"

#include "data/dialect.h"
#include "data/table_io.h"

namespace ye::mail {

namespace {

// Pairs a column with the member that holds it, so p.*(f.member) reads or sets the value without a
// case per column.
struct Field {
  const char* column;
  QString MailProfile::*member;
};

// Every column this program writes, in table order; PWD and LOTUS_PASSWORD are not among them.
const std::vector<Field>& fields() {
  static const std::vector<Field> list{
      {"USERID", &MailProfile::userId},
      {"IP", &MailProfile::ip},
      {"NAME", &MailProfile::name},
      {"EMAIL", &MailProfile::email},
      {"DATAPATH", &MailProfile::dataPath},
      {"PROTOCAL", &MailProfile::protocal},
      {"FILETYPE", &MailProfile::fileType},
      {"PASSREAD", &MailProfile::passRead},
      {"DESC1", &MailProfile::desc1},
      {"DESC2", &MailProfile::desc2},
      {"DESC3", &MailProfile::desc3},
      {"MEMO", &MailProfile::memo},
      {"MEMO2", &MailProfile::memo2},
      {"MEMO3", &MailProfile::memo3},
      {"LOGIN_REQUIRED", &MailProfile::loginRequired},
      {"LOTUS_SERVER_NAME", &MailProfile::lotusServer},
      {"LOTUS_USER_NAME", &MailProfile::lotusUser},
      {"LOTUS_FILE_NAME", &MailProfile::lotusFile},
      {"CLIENT_EMAIL", &MailProfile::clientEmail},
      {"TEMPFOLDER", &MailProfile::tempFolder},
  };
  return list;
}

// Ignores case and outer blanks, so " email " finds EMAIL; null means unknown. The pointer leads
// into the static list built on first use, so it stays valid and is not the caller's to free.
const Field* findField(const QString& name) {
  for (const Field& f : fields())
    if (name.trimmed().compare(QLatin1String(f.column), Qt::CaseInsensitive) == 0) return &f;
  return nullptr;
}

// The keys equal the :COLUMN marks that columnList and addProfile put into the SQL, because all
// three walk fields().
data::Params rowParams(const MailProfile& p) {
  data::Params out;
  for (const Field& f : fields())
    out.insert(QLatin1String(f.column), data::textValue(p.*(f.member)));
  return out;
}

// In the pattern %1 is the quoted column and %2 the bare name, so "%1 = :%2" yields one assignment
// per field, joined by commas.
QString columnList(const QString& pattern) {
  QStringList parts;
  for (const Field& f : fields())
    parts << pattern.arg(data::Dialect::quote(f.column), QLatin1String(f.column));
  return parts.join(QStringLiteral(", "));
}

Result<qint64> rowCount(const data::Database& db) {
  auto row = db.selectOne(QStringLiteral("SELECT COUNT(*) FROM EMAILPROFILE"));
  if (!row) return row.error();
  return *row ? (*row)->value(0).toLongLong() : 0;
}

}  // namespace

// Any text other than 0 and 1, an empty one included, counts as SMTP, so a profile always has a
// channel; protocalOf writes that channel back as 2.
Channel channelOf(const QString& protocal) {
  const QString p = protocal.trimmed();
  if (p == QLatin1String("0")) return Channel::Exchange;
  if (p == QLatin1String("1")) return Channel::LotusNotes;
  return Channel::Smtp;
}

QString protocalOf(Channel channel) {
  switch (channel) {
    case Channel::Exchange:
      return QStringLiteral("0");
    case Channel::LotusNotes:
      return QStringLiteral("1");
    case Channel::Smtp:
      break;
  }
  return QStringLiteral("2");
}

QStringList placeholderList() {
  return {QStringLiteral("$DATEFORMAT$"),   QStringLiteral("$EMPLOYEE_NO$"),
          QStringLiteral("$GENDER_TITLE$"), QStringLiteral("$EMPLOYEE_NAME$"),
          QStringLiteral("$ALIAS$"),        QStringLiteral("$MAIL_PASSWORD$"),
          QStringLiteral("$DEPARTMENT$"),   QStringLiteral("$NRIC$"),
          QStringLiteral("$ADDRESS1$"),     QStringLiteral("$ADDRESS2$"),
          QStringLiteral("$ADDRESS3$")};
}

Result<std::optional<MailProfile>> loadProfile(const data::Database& db) {
  // The first row by the engine's order: the table holds at most one, but the payroll program
  // may have left more.
  auto rows = db.select(QStringLiteral("SELECT * FROM EMAILPROFILE"));
  if (!rows) return rows.error();
  if (rows->empty()) return std::optional<MailProfile>();
  const data::Row& r = rows->front();
  MailProfile p;
  for (const Field& f : fields()) {
    const QString column = QLatin1String(f.column);
    // A column the table lacks is passed over and its member keeps the default, such as "2" for
    // protocal.
    if (r.has(column)) p.*(f.member) = r.text(column);
  }
  // Kept in members outside fields(), so that fieldValue, profileFields and the writing statements
  // cannot reach them.
  p.storedPassword = r.has(u"PWD") ? r.text(u"PWD") : QString();
  p.storedLotusPassword = r.has(u"LOTUS_PASSWORD") ? r.text(u"LOTUS_PASSWORD") : QString();
  // An empty column has just replaced the member's own default, so FALSE is put back.
  if (p.loginRequired.isEmpty()) p.loginRequired = QStringLiteral("FALSE");
  return std::optional<MailProfile>(std::move(p));
}

Status saveProfile(data::Database& db, const MailProfile& profile) {
  auto n = rowCount(db);
  if (!n) return n.error();
  // An empty table needs an INSERT: the UPDATE below would change no row and still succeed.
  if (*n == 0) return addProfile(db, profile);
  // There is no WHERE, so if several rows exist all take these values, and whichever one
  // loadProfile meets first is the saved one.
  auto changed = db.exec(
      QStringLiteral("UPDATE EMAILPROFILE SET %1").arg(columnList(QStringLiteral("%1 = :%2"))),
      rowParams(profile));
  if (!changed) return changed.error();
  return {};
}

Status addProfile(data::Database& db, const MailProfile& profile) {
  auto n = rowCount(db);
  if (!n) return n.error();
  if (*n > 0) return fail(profile_messages::kOnlyOne);
  QStringList columns, values;
  // Both lists grow in the same loop, which keeps the nth mark under the nth column.
  for (const Field& f : fields()) {
    columns << data::Dialect::quote(f.column);
    values << QStringLiteral(":") + QLatin1String(f.column);
  }
  auto added =
      db.exec(QStringLiteral("INSERT INTO EMAILPROFILE (%1) VALUES (%2)")
                  .arg(columns.join(QStringLiteral(", ")), values.join(QStringLiteral(", "))),
              rowParams(profile));
  if (!added) return added.error();
  return {};
}

// Succeeds on an empty table too, as the number of removed rows is not looked at. A password left
// in PWD goes with its row.
Status deleteProfile(data::Database& db) {
  auto removed = db.exec(QStringLiteral("DELETE FROM EMAILPROFILE"));
  if (!removed) return removed.error();
  return {};
}

QStringList profileFields() {
  QStringList out;
  for (const Field& f : fields()) out << QLatin1String(f.column);
  return out;
}

Result<MailProfile> withField(const MailProfile& profile, const QString& field,
                              const QString& value) {
  const QString upper = field.trimmed().toUpper();
  // Tested before findField, which would refuse these names as merely unknown; this way the
  // message says where passwords are kept.
  if (upper == QLatin1String("PWD") || upper == QLatin1String("LOTUS_PASSWORD"))
    return fail(QStringLiteral("%1 is a password: it is kept in the keychain, not in the profile.")
                    .arg(upper));
  const Field* f = findField(field);
  if (!f)
    return fail(QStringLiteral("EMAILPROFILE has no field %1; the fields are %2.")
                    .arg(field, profileFields().join(QStringLiteral(", "))));
  // The change goes into a copy, so a refused value leaves the caller's profile as it was.
  MailProfile out = profile;
  QString v = value;
  if (upper == QLatin1String("PROTOCAL")) {
    // Stricter than channelOf: a 7 is refused here, though channelOf would read it as SMTP. Blanks
    // are dropped on storing, so " 1 " is kept as "1".
    if (v.trimmed() != QLatin1String("0") && v.trimmed() != QLatin1String("1") &&
        v.trimmed() != QLatin1String("2"))
      return fail(
          QStringLiteral("PROTOCAL is 0 (Exchange), 1 (Lotus Notes) or 2 (SMTP), not \"%1\".")
              .arg(value));
    v = v.trimmed();
  }
  if (upper == QLatin1String("LOGIN_REQUIRED")) {
    v = v.trimmed().toUpper();
    if (v != QLatin1String("TRUE") && v != QLatin1String("FALSE"))
      return fail(QStringLiteral("LOGIN_REQUIRED is TRUE or FALSE, not \"%1\".").arg(value));
  }
  out.*(f->member) = v;
  return out;
}

QString fieldValue(const MailProfile& profile, const QString& field) {
  const Field* f = findField(field);
  return f ? profile.*(f->member) : QString();
}

// Stops at the first gap, so the user gets one message at a time. Only blankness is tested: a data
// path that does not exist passes, and the run then falls back to the temporary folder. The IP is
// required on the LotusNotes channel too, although that one takes its server from lotusServer.
Status checkForSending(const std::optional<MailProfile>& profile) {
  if (!profile) return fail(profile_messages::kNoProfile);
  const MailProfile& p = *profile;
  if (p.userId.trimmed().isEmpty()) return fail(profile_messages::kNoUserId);
  if (p.name.trimmed().isEmpty()) return fail(profile_messages::kNoUserName);
  if (p.ip.trimmed().isEmpty()) return fail(profile_messages::kNoIp);
  if (p.email.trimmed().isEmpty()) return fail(profile_messages::kNoEmail);
  if (p.dataPath.trimmed().isEmpty()) return fail(profile_messages::kNoDataPath);
  return {};
}

}  // namespace ye::mail
