/*
 * Checks an ID and password and, on success, fills the shared YearContext with the user, rights,
 * employee conditions and printer state. attempt() counts the try and hands it to check(), which
 * looks in PASS first and turns to the two built-in IDs only when PASS has no such row. Both
 * routes finish with applySiteRestriction(), which narrows the user condition just stored.
 * hasYearEndRight() is a separate test that reads the context afterwards, so it needs a completed
 * login.
 */
#include "session/login.h"

#include "base/secrets.h"
#include "query/selection.h"

namespace ye {

using data::Row;
using query::Condition;

namespace {

const QString kMaster = QStringLiteral("MASTER");
const QString kSuper = QStringLiteral("SUPERMAS");

// A stored password matches only when it is set; an empty one never does.
bool matches(const QString& stored, const QString& typed) {
  return !stored.isEmpty() && stored == typed;
}

}  // namespace

// A missing row and a stored empty value both give empty text, so callers cannot tell them apart;
// only a failed query is an error.
Result<QString> customSetting(const data::Database& company, const QString& module,
                              const QString& parameter) {
  auto row = company.selectOne(
      QStringLiteral("SELECT PARAMETER_VALUE FROM CUSTOM WHERE MODULE = :MODULE AND "
                     "PARAMETER = :PARAMETER"),
      {{QStringLiteral("MODULE"), module}, {QStringLiteral("PARAMETER"), parameter}});
  if (!row) return row.error();
  return *row ? (*row)->text(u"PARAMETER_VALUE") : QString();
}

Login::Login(const data::Database& company, const SiteSettings& settings,
             session::YearContext& context)
    : m_db(company), m_settings(settings), m_context(context) {}

// With a limit of 3, calls one to three reach check() and the fourth returns Exhausted without
// reading the database. The counter is not reset by a success, and a database error uses up a try
// too: it comes back as Rejected with the error's text.
LoginOutcome Login::attempt(const QString& id, const QString& password, LoginPath path) {
  ++m_attempts;
  if (m_attempts > kMaxAttempts) return {LoginOutcome::Kind::Exhausted, {}, false};
  auto outcome = check(id, password, path);
  if (!outcome) return {LoginOutcome::Kind::Rejected, outcome.message(), false};
  return *outcome;
}

Result<LoginOutcome> Login::check(const QString& id, const QString& password, LoginPath path) {
  using Kind = LoginOutcome::Kind;
  const bool button = path == LoginPath::Button;
  // Cleared at the start so that a rejected try does not leave the printer or notice of an earlier
  // one behind.
  m_requestedPrinter = -1;
  m_siteNotice.clear();

  auto pass = m_db.selectOne(
      QStringLiteral("SELECT ID, PASSWORD, HIDEWAGE, VIEWDATA, AUDIT, QUERY, PRINTER FROM PASS "
                     "WHERE ID = :ID"),
      {{QStringLiteral("ID"), id}});
  if (!pass) return pass.error();

  if (!*pass) {
    // The built-in users, through their own passwords. IDs compare as typed.
    bool builtIn = false;
    if (id == kMaster) {
      auto row = m_db.selectOne(QStringLiteral("SELECT MASTER FROM PAYPARA1 WHERE YEAR = :YEAR"),
                                {{QStringLiteral("YEAR"), m_context.yearText()}});
      if (!row) return row.error();
      const QString stored = *row ? (*row)->text(u"MASTER") : QString();
      if (!matches(stored, password))
        return LoginOutcome{
            Kind::Rejected,
            button ? login_messages::kInvalidPasswordButton : login_messages::kInvalidPasswordClose,
            true};
      builtIn = true;
    } else if (id == kSuper) {
      // Without a configured hash this user cannot log in at all, whatever is typed.
      if (m_settings.superUserHash.isEmpty() || !verifyPassword(password, m_settings.superUserHash))
        return LoginOutcome{
            Kind::Rejected,
            button ? login_messages::kInvalidPasswordButton : login_messages::kInvalidPasswordClose,
            true};
      builtIn = true;
    }
    if (!builtIn)
      return LoginOutcome{
          Kind::Rejected,
          button ? login_messages::kInvalidIdButton : login_messages::kInvalidIdClose, false};
    m_context.user = id;
    m_context.builtInUser = true;
    m_context.rights = session::Rights{};
    // All four conditions are emptied, so nothing from an earlier login narrows the lists of a
    // built-in user.
    m_context.userCondition = Condition();
    m_context.exclusionCondition = Condition();
    m_context.selectionCondition = Condition();
    m_context.groupCondition = Condition();
    m_context.printerIndex = -1;
    if (Status s = applySiteRestriction(); !s) return s.error();
    // The user condition was emptied above, so anything in it now came from the site restriction,
    // and the notice shows just that.
    if (!m_context.userCondition.isEmpty())
      m_siteNotice = QStringLiteral("Query : ") + m_context.userCondition.display();
    return LoginOutcome{Kind::LoggedIn, {}, false};
  }

  // A user of PASS (a PASS row for MASTER takes precedence over the company's password).
  const Row& user = **pass;
  if (!matches(user.text(u"PASSWORD"), password))
    return LoginOutcome{
        Kind::Rejected,
        button ? login_messages::kInvalidPasswordButton : login_messages::kInvalidPasswordClose,
        true};

  auto rights =
      m_db.select(QStringLiteral("SELECT MENU, ACCESS FROM PASSTBL WHERE ID = :ID AND MENU IN "
                                 "('PayHistory1', 'Processitem')"),
                  {{QStringLiteral("ID"), id}});
  if (!rights) return rights.error();
  // Only an ACCESS that is explicitly false counts; a null or a missing row does not. One false
  // and one true row give 1 and pass, two false rows give 2 and are rejected. A user with no rows
  // passes here with 0, but hasYearEndRight() then refuses him.
  int denied = 0;
  for (const Row& r : *rights)
    if (!r.isNull(u"ACCESS") && !r.logical(u"ACCESS")) ++denied;
  if (denied >= 2) return LoginOutcome{Kind::Rejected, login_messages::kNoMenuRight, false};

  auto selection = Condition();
  // The selection is built only when QUERY reads T after trimming and upper-casing, so " t "
  // counts; otherwise the condition stays empty. The exclusion below is built whatever QUERY
  // holds.
  if (user.text(u"QUERY").trimmed().toUpper() == QLatin1String("T")) {
    auto built = query::buildSelection(m_db, query::SelectionTable::UserSelection, id,
                                       m_context.currentPeriod);
    if (!built) return built.error();
    selection = *built;
  }
  auto exclusion = query::buildSelection(m_db, query::SelectionTable::UserExclusion, id,
                                         m_context.currentPeriod);
  if (!exclusion) return exclusion.error();

  // The rights and both conditions were read before this first write, so a failure up to here
  // leaves the context's earlier values in place.
  m_context.user = id;
  m_context.builtInUser = false;
  m_context.rights =
      session::Rights{user.text(u"HIDEWAGE"), user.text(u"VIEWDATA"), user.text(u"AUDIT")};
  m_context.userCondition = selection;
  // The stored rows describe whom to leave out; negating them gives a condition that can be
  // applied like the others.
  m_context.exclusionCondition = exclusion->negated();
  m_context.selectionCondition = Condition();
  m_context.groupCondition = Condition();
  bool ok = false;
  const int printer = user.text(u"PRINTER").trimmed().toInt(&ok);
  // Text that is no number, or a negative one, gives -1: "2" gives 2, while "" and "-3" both give
  // -1.
  m_requestedPrinter = ok && printer >= 0 ? printer : -1;
  m_context.printerIndex = -1;
  if (Status s = applySiteRestriction(); !s) return s.error();
  return LoginOutcome{Kind::LoggedIn, {}, false};
}

// Adds to the user condition already in the context, so it must run after that condition is set;
// called earlier, its part would be overwritten.
Status Login::applySiteRestriction() {
  auto value = customSetting(m_db, QStringLiteral("CUSTOMID1"), QStringLiteral("VORTAIN"));
  if (!value) return value.error();
  if (value->trimmed() != QLatin1String("VORTAIN")) return {};
  // This site keeps the employees of its second branch out of every list.
  auto notSecond = Condition::compare(QStringLiteral("EMPLOYEE"), QStringLiteral("BRANCH_CODE"),
                                      query::Op::Ne, QStringLiteral("SECOND"));
  if (!notSecond) return notSecond.error();
  m_context.userCondition = Condition::all({m_context.userCondition, *notSecond});
  return {};
}

Result<bool> hasYearEndRight(const data::Database& company, const session::YearContext& context) {
  if (context.builtInUser) return true;
  auto row = company.selectOne(
      QStringLiteral("SELECT COUNT(*) AS N FROM PASSTBL WHERE ID = :ID AND MENU IN "
                     "('PayHistory1', 'Processitem') AND ACCESS = :YES"),
      {{QStringLiteral("ID"), context.user}, {QStringLiteral("YES"), true}});
  if (!row) return row.error();
  // COUNT(*) without grouping yields one row even when nothing matches, so a user without granted
  // access gets 0 and false.
  return (*row)->integer(u"N") > 0;
}

}  // namespace ye
