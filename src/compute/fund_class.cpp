#include "compute/fund_class.h"

#include "data/table_io.h"

namespace ye::compute {

Result<std::vector<FundClassEmployee>> fundClassEmployees(const data::Database& db, int year) {
  std::vector<FundClassEmployee> out;
  Status s = db.forEach(
      QStringLiteral("SELECT EMP_NO, EMP_NAME, HIRED_DATE, TERMINATION_DATE, FUND_LEVY, CATEGORY "
                     "FROM EMPLOYEE WHERE (TERMINATION_DATE >= :DATE1 OR TERMINATION_DATE IS NULL) "
                     "AND FUND_LEVY IN ('CLASS1', 'PR', 'PR_ER', 'VOL1', 'VOL2', 'VOL3', 'VOL4', "
                     "'VOL5', 'COW', 'CSM', 'NPE', 'PENSION') ORDER BY EMP_NO"),
      {{QStringLiteral("DATE1"), QDate(year, 1, 1)}}, [&](const data::Row& r) {
        out.push_back({r.text(u"EMP_NO"), r.text(u"EMP_NAME"), r.date(u"HIRED_DATE"),
                       r.date(u"TERMINATION_DATE"), r.text(u"FUND_LEVY"), r.text(u"CATEGORY")});
        return true;
      });
  if (!s) return s.error();
  return out;
}

Result<std::vector<FundClass>> fundClasses(const data::Database& db, int year) {
  std::vector<FundClass> out;
  Status s =
      db.forEach(QStringLiteral("SELECT DISTINCT CLASS, %1, CATEGORY FROM FW_LEVY WHERE %2 = :YEAR "
                                "ORDER BY CLASS")
                     .arg(data::Dialect::quote("DESC"), data::Dialect::quote("YEAR")),
                 {{QStringLiteral("YEAR"), QString::number(year)}}, [&](const data::Row& r) {
                   out.push_back({r.text(u"CLASS"), r.text(u"DESC"), r.text(u"CATEGORY")});
                   return true;
                 });
  if (!s) return s.error();
  return out;
}

bool isChoosableClass(const std::vector<FundClass>& classes, const QString& code) {
  if (code.trimmed().isEmpty()) return true;
  for (const FundClass& c : classes)
    if (c.code == code) return true;
  return false;
}

Status setActualClass(data::Database& db, int year, const QString& empNo, const QString& code) {
  auto classes = fundClasses(db, year);
  if (!classes) return classes.error();
  if (!isChoosableClass(*classes, code)) return fail(fund_class_messages::kInvalidClass);
  auto changed =
      data::updateRows(db, QStringLiteral("EMPLOYEE"), {{QStringLiteral("EMP_NO"), empNo}},
                       {{QStringLiteral("CATEGORY"), code.trimmed()}});
  if (!changed) return changed.error();
  return {};
}

}  // namespace ye::compute
