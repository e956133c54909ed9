/*
 * Adds up the payroll history per employee over the periods of the income year. One table of
 * column and title pairs drives both the SQL and the headings, so an employee's sums stand in the
 * order of historySumColumns(). The join with EMPSERV limits the result to the user's employees.
 */
#include "compute/history_sums.h"

namespace ye::compute {

namespace {

struct Summed {
  const char* column;  // of P_HTRX
  const char* title;
};

// A new entry adds a column to the query and to the list at once. The title is also the SQL alias,
// so it must be unique and valid as a name.
const Summed kSummed[] = {
    {"BASIC", "BASIC"},         {"SHIFTAMT", "SHIFTAMT"}, {"GROSS_WAGE", "GROSS_WAGE"},
    {"CPFEMPER", "CPFEMPER"},   {"SDF", "SDF"},           {"FWL", "FWL"},
    {"TOTAL_NPL", "TOTAL_NPL"}, {"CPFEMPEE", "CPFEMPEE"}, {"CPF_WAGE", "CPF_WAGE"},
    {"OTAMT", "OTAMT"},         {"ANLV_BAL", "MSO"},      {"RESTAMT", "RESTAMT"}};

}  // namespace

const QStringList& historySumColumns() {
  static const QStringList titles = [] {
    QStringList out;
    for (const Summed& s : kSummed) out << QString::fromLatin1(s.title);
    return out;
  }();
  return titles;
}

Result<std::vector<HistorySum>> historySums(const data::Database& db,
                                            const session::YearContext& context) {
  QStringList sums;
  for (const Summed& s : kSummed)
    sums << QStringLiteral("SUM(H.%1) AS %2")
                .arg(QString::fromLatin1(s.column), QString::fromLatin1(s.title));
  const QString sql =
      QStringLiteral(
          "SELECT H.EMPCODE, %1 FROM P_HTRX H JOIN EMPSERV S ON S.EMP_NO = H.EMPCODE "
          "AND S.USERID = :USERID WHERE H.PERIOD >= :P1 AND H.PERIOD <= :P2 "
          "GROUP BY H.EMPCODE ORDER BY H.EMPCODE")
          .arg(sums.join(QStringLiteral(", ")));
  std::vector<HistorySum> out;
  Status s = db.forEach(sql,
                        {{QStringLiteral("USERID"), context.user},
                         {QStringLiteral("P1"), context.firstPeriod()},
                         {QStringLiteral("P2"), context.lastPeriod()}},
                        [&](const data::Row& r) {
                          HistorySum h{r.text(u"EMPCODE"), {}};
                          // Read back by alias, so the ANLV_BAL sum arrives as "MSO".
                          for (const QString& title : historySumColumns())
                            h.sums.push_back(r.money(title));
                          out.push_back(std::move(h));
                          return true;
                        });
  if (!s) return s.error();
  return out;
}

// Both tests must hold; case and outer blanks in the name do not matter.
bool showsHistorySums(const session::YearContext& context) {
  return context.builtInUser && context.user.trimmed().toUpper() == QLatin1String("MASTER");
}

}  // namespace ye::compute
