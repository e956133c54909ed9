/*
 * Computes the gains of share options and reads, creates, changes, deletes and checks their APPD8B
 * rows. The gains come from shareGains: saveShareRow and recalculateShares call it with
 * five-decimal figures, the import with nine. newSharePage makes a page whole, after which
 * saveShareRow only updates rows by their INC_NO, so a page must exist before a row on it can be
 * saved. shareEmployees settles whose rows the recalculation and the check take in.
 */
#include "records/share_options.h"

#include "data/dialect.h"
#include "data/table_io.h"

#include <QSet>

#include <limits>

#include <map>

namespace ye::records {

namespace {

// A GCC and Clang type holding up to about 1.7 × 10^38; __extension__ keeps pedantic builds from
// warning about it.
__extension__ typedef __int128 Wide;

using data::Dialect;

constexpr Wide power10(int n) {
  Wide p = 1;
  for (int i = 0; i < n; ++i) p *= 10;
  return p;
}

// (a - b) × shares, both in 1/10^N, cut toward zero to cents.
template <int N>
Result<Money> cutProduct(Fixed<N> a, Fixed<N> b, Fixed<N> shares) {
  const Wide difference = Wide{a.units()} - Wide{b.units()};
  const Wide limit = power10(38 - 1);  // far below where the product could wrap
  const Wide magnitude = difference < 0 ? -difference : difference;
  const Wide count = shares.units() < 0 ? -Wide{shares.units()} : Wide{shares.units()};
  // The limit is divided by the share count, so the product is not formed until it is known to
  // fit. A count of zero skips the test, which would divide by zero, and gives a gain of zero.
  if (count != 0 && magnitude > limit / count)
    return fail(QStringLiteral("The share gain is beyond what the program can hold."));
  // With five decimals the product counts 1/10^10, so dividing by 10^8 leaves cents. For (2.50 -
  // 1.00) × 1000.5 that is 150000 × 100050000 / 10^8 = 150075 cents, or 1500.75, which the next
  // line turns into 15007500 Money units. A product of -0.019 becomes -0.01, not -0.02.
  const Wide cents = difference * shares.units() / power10(2 * N - 2);  // C++ cuts toward zero
  const Wide units = cents * 100;
  // A product can pass the first test and still be too large for the 64 bits of Money, so the cast
  // waits for this one.
  if (units > std::numeric_limits<std::int64_t>::max() ||
      units < std::numeric_limits<std::int64_t>::min())
    return fail(QStringLiteral("The share gain is beyond what the program can hold."));
  return Money::fromUnits(static_cast<std::int64_t>(units));
}

const QString kSelectRows = QStringLiteral(
    "SELECT INC_NO, EMP_NO, GRPID, %1 AS TYPE, RCB_NO, COMPY_NAME, SHARE_TYPE, DATE_SOG, "
    "DATE_ESO, PRICE_SO, MKT_VAL_SOG, MKT_VAL_ESO, NUM_SHARE_ACQ, EESOP, CSOP, ERIS, GROSS_NQTE, "
    "GROSS_SOG, REMARK1, REMARK2 FROM APPD8B");

QString selectRows() { return kSelectRows.arg(Dialect::quote("TYPE")); }

// Prices and share counts are read at five decimals. The scheme gain comes from the column of the
// row's own section; for A_ESOP and remark rows it stays at its default.
ShareRow rowFrom(const data::Row& r) {
  ShareRow s;
  s.incNo = r.integer(u"INC_NO");
  s.empNo = r.text(u"EMP_NO");
  s.page = static_cast<int>(r.integer(u"GRPID"));
  s.type = r.text(u"TYPE");
  s.rcbNo = r.text(u"RCB_NO");
  s.companyName = r.text(u"COMPY_NAME");
  s.shareType = r.text(u"SHARE_TYPE");
  s.granted = r.date(u"DATE_SOG");
  s.exercised = r.date(u"DATE_ESO");
  s.price = r.scaled5(u"PRICE_SO");
  s.atGrant = r.scaled5(u"MKT_VAL_SOG");
  s.atExercise = r.scaled5(u"MKT_VAL_ESO");
  s.shares = r.scaled5(u"NUM_SHARE_ACQ");
  const QString scheme = schemeGainColumn(s.type);
  if (!scheme.isEmpty()) s.gains.scheme = r.money(scheme);
  s.gains.grossNotQualifying = r.money(u"GROSS_NQTE");
  s.gains.gross = r.money(u"GROSS_SOG");
  s.remark1 = r.text(u"REMARK1");
  s.remark2 = r.text(u"REMARK2");
  return s;
}

// The rule shared by saving, recalculating and checking. Rows without shares pass, so the empty
// rows of a page raise nothing, and neither does a remark row.
bool blankShareType(const ShareRow& row) {
  return kShareSections.contains(row.type) && !row.shares.isZero() &&
         row.shareType.trimmed().isEmpty();
}

QVariant dateValue(const QDate& d) { return d.isValid() ? QVariant(d) : QVariant(); }

// The year's rows of the listed employees' sections, in employee and key order.
Status forEachSectionRow(const data::Database& db, const session::YearContext& context,
                         const std::function<bool(const ShareRow&)>& onRow) {
  // The query leaves out the remark rows but does not limit the employees: both callers test each
  // row against employeeSet themselves.
  return db.forEach(
      selectRows() + QStringLiteral(" WHERE %1 = :YEAR AND %2 <> :REM "
                                    "ORDER BY EMP_NO, INC_NO")
                         .arg(Dialect::quote("YEAR"), Dialect::quote("TYPE")),
      {{QStringLiteral("YEAR"), context.yearText()}, {QStringLiteral("REM"), kRemarkType}},
      [&](const data::Row& r) { return onRow(rowFrom(r)); });
}

Result<QSet<QString>> employeeSet(const data::Database& db, const session::YearContext& context) {
  auto list = shareEmployees(db, context, ShareOrder::EmpNo);
  if (!list) return list.error();
  QSet<QString> out;
  for (const ShareEmployee& e : *list) out.insert(e.empNo);
  return out;
}

}  // namespace

// The empty result covers A_ESOP, which has no scheme column, as well as the remark type and
// unknown names. shareGains has to tell these apart and therefore deals with A_ESOP first.
QString schemeGainColumn(const QString& section) {
  if (section == QLatin1String("B_EESOP")) return QStringLiteral("EESOP");
  if (section == QLatin1String("C_CSOP")) return QStringLiteral("CSOP");
  if (section == QLatin1String("D_ERIS")) return QStringLiteral("ERIS");
  return {};
}

// With a price of 1.00, 1.50 at grant, 2.25 at exercise and 1000 shares, B_EESOP, C_CSOP and
// D_ERIS give a scheme gain of 750, 500 not qualifying and 1250 gross; A_ESOP gives all 1250 as
// not qualifying. Nothing is held at zero: a value at exercise below the one at grant makes the
// scheme gain negative.
template <int N>
Result<ShareGains> shareGains(const QString& section, Fixed<N> price, Fixed<N> atGrant,
                              Fixed<N> atExercise, Fixed<N> shares) {
  ShareGains g;
  if (section == QLatin1String("A_ESOP")) {
    auto gain = cutProduct(atExercise, price, shares);
    if (!gain) return gain.error();
    g.grossNotQualifying = g.gross = *gain;
    return g;
  }
  if (schemeGainColumn(section).isEmpty())
    return fail(QStringLiteral("Unknown share option section \"%1\".").arg(section));
  // Each part is cut to cents on its own, so the gross can be a cent below a single cut. With a
  // price of 0, 0.005 at grant, 0.010 at exercise and one share, both parts are 0.00, while A_ESOP
  // gives 0.01.
  auto scheme = cutProduct(atExercise, atGrant, shares);
  if (!scheme) return scheme.error();
  auto notQualifying = cutProduct(atGrant, price, shares);
  if (!notQualifying) return notQualifying.error();
  g.scheme = *scheme;
  g.grossNotQualifying = *notQualifying;
  // Both parts are whole cents already; rounding their sum to cents keeps it.
  try {
    g.gross = (*notQualifying + *scheme).roundTo(2);
  } catch (const AmountOverflow&) {
    return fail(QStringLiteral("The share gain is beyond what the program can hold."));
  }
  return g;
}

// The template's body is in this file, so callers elsewhere link against these two: five decimals
// for stored rows, nine for the import. Another precision needs its own line here.
template Result<ShareGains> shareGains<5>(const QString&, Fixed<5>, Fixed<5>, Fixed<5>, Fixed<5>);
template Result<ShareGains> shareGains<9>(const QString&, Fixed<9>, Fixed<9>, Fixed<9>, Fixed<9>);

// Blank text is zero, while unreadable text gives no value, so the caller can tell them apart.
// "1.234567" is 1234567000 units of 1/10^9, rounds to 1234570000 and, divided by 10000, gives
// 123457 units of 1/10^5, that is 1.23457.
std::optional<Scaled5> parseShareFigure(const QString& text) {
  const QString t = text.trimmed();
  if (t.isEmpty()) return Scaled5{};
  auto wide = Scaled9::parse(t.toStdString());
  if (!wide) return std::nullopt;
  // Nine decimals rounded to five: the count of 1/10^5 is exact after the rounding.
  return Scaled5::fromUnits(wide->roundTo(5).units() / 10000);
}

Result<std::vector<ShareEmployee>> shareEmployees(const data::Database& db,
                                                  const session::YearContext& context,
                                                  ShareOrder order) {
  data::Params params{{QStringLiteral("USERID"), context.user}};
  // EMPSERV limits the list to the user's employees. appendTo is handed params as well, so the
  // statement is built before params goes to forEach.
  const QString sql =
      QStringLiteral(
          "SELECT EMPLOYEE.EMP_NO, EMPLOYEE.EMP_NAME, EMPLOYEE.HIRED_DATE, "
          "EMPLOYEE.LAST_PAYMENT_DATE FROM EMPLOYEE, EMPSERV WHERE EMPLOYEE.EMP_NO = "
          "EMPSERV.EMP_NO AND EMPSERV.USERID = :USERID") +
      context.employeeCondition().appendTo(db.dialect(), params) + QStringLiteral(" ORDER BY ") +
      (order == ShareOrder::EmpName ? QStringLiteral("EMPLOYEE.EMP_NAME, EMPLOYEE.EMP_NO")
                                    : QStringLiteral("EMPLOYEE.EMP_NO"));
  std::vector<ShareEmployee> out;
  Status s = db.forEach(sql, params, [&](const data::Row& r) {
    const QDate last = r.date(u"LAST_PAYMENT_DATE"), hired = r.date(u"HIRED_DATE");
    // These two tests drop employees who left before the year or joined after it. A last payment
    // on the first day or a hiring on the last day keeps the employee, and so does a missing date.
    // Returning true moves on to the next record.
    if (last.isValid() && last < context.yearStart()) return true;
    if (hired.isValid() && hired > context.yearEnd()) return true;
    out.push_back({r.text(u"EMP_NO"), r.text(u"EMP_NAME")});
    return true;
  });
  if (!s) return s.error();
  return out;
}

Result<std::vector<ShareRow>> pageRows(const data::Database& db,
                                       const session::YearContext& context, const QString& empNo,
                                       int page, const QString& type) {
  std::vector<ShareRow> out;
  Status s = db.forEach(
      selectRows() +
          QStringLiteral(" WHERE EMP_NO = :EMP_NO AND %1 = :YEAR AND GRPID = :GRPID AND %2 = "
                         ":TYPE ORDER BY INC_NO")
              .arg(Dialect::quote("YEAR"), Dialect::quote("TYPE")),
      {{QStringLiteral("EMP_NO"), empNo},
       {QStringLiteral("YEAR"), context.yearText()},
       {QStringLiteral("GRPID"), page},
       {QStringLiteral("TYPE"), type}},
      [&](const data::Row& r) {
        out.push_back(rowFrom(r));
        return true;
      });
  if (!s) return s.error();
  return out;
}

Findings pageFindings(const QString& empNo, int page) {
  if (page <= kEFilingPages) return {};
  return {{empNo, Severity::Warning, share_messages::kTooManyPages}};
}

namespace {

using Granter = ShareGranter;

}  // namespace

// Looks in PAYPARA2 only when asked to and when the context names a group company. If that code is
// not on file, the year's PAYPARA1 row is used, and without one the granter is blank. A missing
// record is thus no error, but a failed query is.
Result<ShareGranter> shareGranter(const data::Database& db, const session::YearContext& context,
                                  bool groupCompany) {
  if (groupCompany && !context.groupCompany.isEmpty()) {
    auto row =
        db.selectOne(QStringLiteral("SELECT CO_REG, COMPANY FROM PAYPARA2 WHERE CODE = :CODE"),
                     {{QStringLiteral("CODE"), context.groupCompany}});
    if (!row) return row.error();
    if (*row) return Granter{(*row)->text(u"CO_REG"), (*row)->text(u"COMPANY")};
  }
  auto row = db.selectOne(QStringLiteral("SELECT CO_REG, COMPANY FROM PAYPARA1 WHERE %1 = :YEAR")
                              .arg(Dialect::quote("YEAR")),
                          {{QStringLiteral("YEAR"), context.yearText()}});
  if (!row) return row.error();
  if (!*row) return Granter{};
  return Granter{(*row)->text(u"CO_REG"), (*row)->text(u"COMPANY")};
}

// Creates the rows of a page, holding only their key columns and, if wanted, the granter. False
// means the page already has rows; that return comes before any insert.
Result<bool> newSharePage(data::Database& db, const session::YearContext& context,
                          const QString& empNo, int page, bool populateRcb) {
  if (Status s = session::requireChangeRight(context, QStringLiteral("adding a share option page"));
      !s)
    return s.error();
  Granter granter;
  if (populateRcb) {
    auto g = shareGranter(db, context, true);
    if (!g) return g.error();
    granter = *g;
  }
  data::Transaction tx(db);
  if (Status s = tx.begin(); !s) return s.error();
  auto existing = db.selectOne(
      QStringLiteral("SELECT COUNT(*) AS N FROM APPD8B WHERE EMP_NO = :EMP_NO AND %1 = :YEAR AND "
                     "GRPID = :GRPID")
          .arg(Dialect::quote("YEAR")),
      {{QStringLiteral("EMP_NO"), empNo},
       {QStringLiteral("YEAR"), context.yearText()},
       {QStringLiteral("GRPID"), page}});
  if (!existing) return existing.error();
  if (*existing && (*existing)->integer(u"N") > 0) return false;
  QStringList types;
  // kRowsPerSection rows for each section and one remark row make a page. They are created
  // together because saveShareRow updates rows and does not insert them.
  for (const QString& section : kShareSections)
    for (int i = 0; i < kRowsPerSection; ++i) types << section;
  types << kRemarkType;
  for (const QString& type : types) {
    QVariantMap values{{QStringLiteral("EMP_NO"), empNo},
                       {QStringLiteral("YEAR"), context.yearText()},
                       {QStringLiteral("GRPID"), page},
                       {QStringLiteral("TYPE"), type}};
    if (populateRcb && type != kRemarkType) {
      values.insert(QStringLiteral("RCB_NO"), granter.rcbNo);
      values.insert(QStringLiteral("COMPY_NAME"), granter.name);
    }
    if (Status s = data::insertRow(db, QStringLiteral("APPD8B"), values); !s) return s.error();
  }
  if (Status s = tx.commit(); !s) return s.error();
  return true;
}

// For a section row, the gains passed in are ignored and computed afresh. The returned copy
// carries them along with the trimmed, capitalised plan type, so the caller should go on with that
// copy.
Result<ShareRow> saveShareRow(data::Database& db, const session::YearContext& context,
                              ShareRow row) {
  if (Status s = session::requireChangeRight(context, QStringLiteral("saving a share option")); !s)
    return s.error();
  QVariantMap values;
  if (row.type == kRemarkType) {
    values = {{QStringLiteral("REMARK1"), row.remark1}, {QStringLiteral("REMARK2"), row.remark2}};
  } else {
    if (blankShareType(row)) return fail(share_messages::kBlankShareType);
    row.shareType = row.shareType.trimmed().toUpper();
    auto gains = shareGains(row.type, row.price, row.atGrant, row.atExercise, row.shares);
    if (!gains) return gains.error();
    row.gains = *gains;
    values = {{QStringLiteral("RCB_NO"), row.rcbNo},
              {QStringLiteral("COMPY_NAME"), row.companyName},
              {QStringLiteral("SHARE_TYPE"), row.shareType},
              {QStringLiteral("DATE_SOG"), dateValue(row.granted)},
              {QStringLiteral("DATE_ESO"), dateValue(row.exercised)},
              {QStringLiteral("PRICE_SO"), row.price.toDouble()},
              {QStringLiteral("MKT_VAL_SOG"), row.atGrant.toDouble()},
              {QStringLiteral("MKT_VAL_ESO"), row.atExercise.toDouble()},
              {QStringLiteral("NUM_SHARE_ACQ"), row.shares.toDouble()},
              {QStringLiteral("GROSS_NQTE"), data::stored(row.gains.grossNotQualifying)},
              {QStringLiteral("GROSS_SOG"), data::stored(row.gains.gross)}};
    // Only the section's own scheme column is written; the other two are left as they are stored.
    if (const QString scheme = schemeGainColumn(row.type); !scheme.isEmpty())
      values.insert(scheme, data::stored(row.gains.scheme));
  }
  auto changed = data::updateRows(db, QStringLiteral("APPD8B"),
                                  {{QStringLiteral("INC_NO"), row.incNo}}, values);
  if (!changed) return changed.error();
  if (*changed == 0)
    return fail(QStringLiteral("The share option row of employee %1 is no longer there (another "
                               "user deleted its page); nothing was stored.")
                    .arg(row.empNo));
  return row;
}

// The page goes with its remark row, and later pages keep their numbers, so a gap can remain.
Result<qint64> deleteSharePage(data::Database& db, const session::YearContext& context,
                               const QString& empNo, int page) {
  if (Status s =
          session::requireChangeRight(context, QStringLiteral("deleting a share option page"));
      !s)
    return s.error();
  return db.exec(
      QStringLiteral("DELETE FROM APPD8B WHERE EMP_NO = :EMP_NO AND %1 = :YEAR AND GRPID = :GRPID")
          .arg(Dialect::quote("YEAR")),
      {{QStringLiteral("EMP_NO"), empNo},
       {QStringLiteral("YEAR"), context.yearText()},
       {QStringLiteral("GRPID"), page}});
}

// Recomputes the section rows of the listed employees in one transaction. A row that cannot be
// computed goes into refused and keeps its stored figures, while the others are still written. A
// database error or a cancelled run gives up the whole transaction.
Result<ShareRecalc> recalculateShares(data::Database& db, const session::YearContext& context,
                                      Progress& progress) {
  if (Status s = session::requireChangeRight(context, QStringLiteral("the share recalculation"));
      !s)
    return s.error();
  auto employees = employeeSet(db, context);
  if (!employees) return employees.error();
  ShareRecalc out;
  out.employees = static_cast<int>(employees->size());
  if (employees->isEmpty()) return out;

  // Read first, then write: the server keeps one result at a time on a connection.
  std::vector<ShareRow> rows;
  Status s = forEachSectionRow(db, context, [&](const ShareRow& r) {
    if (employees->contains(r.empNo)) rows.push_back(r);
    return true;
  });
  if (!s) return s.error();

  data::Transaction tx(db);
  if (Status b = tx.begin(); !b) return b.error();
  // One statement per section, prepared before the loop, because each section but A_ESOP also sets
  // a scheme column of its own.
  std::map<QString, data::Database::Prepared> updates;
  for (const QString& section : kShareSections) {
    QString sets = QStringLiteral(
        "PRICE_SO = :PRICE, MKT_VAL_SOG = :GRANT, MKT_VAL_ESO = :EXERCISE, GROSS_NQTE = :NQTE, "
        "GROSS_SOG = :GROSS");
    if (const QString scheme = schemeGainColumn(section); !scheme.isEmpty())
      sets += QStringLiteral(", %1 = :SCHEME").arg(scheme);
    auto p = db.prepare(QStringLiteral("UPDATE APPD8B SET %1 WHERE INC_NO = :INC_NO").arg(sets));
    if (!p) return p.error();
    updates.emplace(section, std::move(*p));
  }
  progress.show(static_cast<int>(rows.size()), QStringLiteral("Recalculating share options..."));
  for (const ShareRow& row : rows) {
    if (!progress.step())
      return fail(
          QStringLiteral("The share recalculation was cancelled; "
                         "nothing was changed."));
    auto statement = updates.find(row.type);
    if (statement == updates.end()) continue;  // a section this program does not know
    if (blankShareType(row)) {
      out.refused.push_back({row.empNo, Severity::Error,
                             share_messages::kBlankShareType +
                                 QStringLiteral(" (page %1, %2)").arg(row.page).arg(row.type)});
      continue;
    }
    auto gains = shareGains(row.type, row.price, row.atGrant, row.atExercise, row.shares);
    if (!gains) {
      out.refused.push_back({row.empNo, Severity::Error, gains.message()});
      continue;
    }
    data::Params p{{QStringLiteral("PRICE"), row.price.toDouble()},
                   {QStringLiteral("GRANT"), row.atGrant.toDouble()},
                   {QStringLiteral("EXERCISE"), row.atExercise.toDouble()},
                   {QStringLiteral("NQTE"), data::stored(gains->grossNotQualifying)},
                   {QStringLiteral("GROSS"), data::stored(gains->gross)},
                   {QStringLiteral("INC_NO"), row.incNo}};
    // The A_ESOP statement has no :SCHEME, so the value is bound for the other sections alone.
    if (row.type != QLatin1String("A_ESOP"))
      p.insert(QStringLiteral("SCHEME"), data::stored(gains->scheme));
    if (auto r = statement->second.exec(p); !r) return r.error();
    ++out.rows;
  }
  if (Status c = tx.commit(); !c) return c.error();
  progress.close();
  return out;
}

// Changes nothing. A single pass over the rows reports blank plan types row by row and pages
// beyond kEFilingPages once a page.
Result<Findings> checkStoredShareOptions(const data::Database& db,
                                         const session::YearContext& context) {
  auto employees = employeeSet(db, context);
  if (!employees) return employees.error();
  Findings out;
  QSet<QString> pagesWarned;
  Status s = forEachSectionRow(db, context, [&](const ShareRow& r) {
    if (!employees->contains(r.empNo)) return true;
    if (blankShareType(r))
      out.push_back({r.empNo, Severity::Error,
                     share_messages::kBlankShareType +
                         QStringLiteral(" (page %1, %2)").arg(r.page).arg(r.type)});
    // The line feed keeps the two parts of the key apart: without it, employee 1 on page 23 and
    // employee 12 on page 3 would both give 123.
    const QString page = r.empNo + QLatin1Char('\n') + QString::number(r.page);
    // A page counts only when a row on it has shares, so empty extra pages give no warning.
    if (r.page > kEFilingPages && !r.shares.isZero() && !pagesWarned.contains(page)) {
      pagesWarned.insert(page);
      for (Finding f : pageFindings(r.empNo, r.page)) {
        f.text += QStringLiteral(" (page %1)").arg(r.page);
        out.push_back(std::move(f));
      }
    }
    return true;
  });
  if (!s) return s.error();
  return out;
}

}  // namespace ye::records
