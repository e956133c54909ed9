/*
 * Reads an employee's bonus columns from the YTDEMPL rows of the year and writes one corrected row
 * back. Both directions walk kBonusColumns by index, so amounts and column names are matched by
 * position alone. The PERIOD and CYCLE read with a row are the key the save later finds it by.
 */
#include "records/bonus_record.h"

#include "data/table_io.h"

namespace ye::records {

namespace m = bonus_messages;

// The order must follow BonusAmount: kNspRate is 3, so entry 3 has to be NSPRATE, or amounts would
// land in the wrong column.
const std::array<const char*, kBonusAmounts> kBonusColumns = {
    "BONUSP", "BONUSPEE", "BONUSPER", "NSPRATE", "NSPDAILY", "ACTUAL_AW_PAID"};

Result<std::vector<BonusRow>> bonusRows(const data::Database& db,
                                        const session::YearContext& context, const QString& empNo) {
  QStringList columns;
  for (const char* c : kBonusColumns) columns << QString::fromLatin1(c);
  std::vector<BonusRow> out;
  Status s = db.forEach(
      QStringLiteral("SELECT PERIOD, CYCLE, ") + columns.join(QStringLiteral(", ")) +
          QStringLiteral(" FROM YTDEMPL WHERE EMPCODE = :EMP AND PERIOD >= :FIRST AND PERIOD <= "
                         ":LAST ORDER BY PERIOD, CYCLE"),
      {{QStringLiteral("EMP"), empNo},
       {QStringLiteral("FIRST"), context.firstPeriod()},
       {QStringLiteral("LAST"), context.lastPeriod()}},
      [&](const data::Row& r) {
        BonusRow row{r.text(u"PERIOD"), r.text(u"CYCLE"), {}};
        // A NULL column leaves its optional empty, which keeps it apart from a stored zero.
        for (int i = 0; i < kBonusAmounts; ++i)
          if (!r.isNull(columns[i])) row.amounts[i] = r.money(columns[i]);
        out.push_back(std::move(row));
        return true;
      });
  if (!s) return s.error();
  return out;
}

Status saveBonusRow(data::Database& db, const session::YearContext& context, const QString& empNo,
                    const BonusRow& row) {
  if (Status s = session::requireChangeRight(context, m::kChange); !s) return s;
  QVariantMap values;
  // Each column is written, changed or not. An empty amount goes in as NULL; leaving it out would
  // keep the old value.
  for (int i = 0; i < kBonusAmounts; ++i)
    values.insert(QString::fromLatin1(kBonusColumns[i]),
                  row.amounts[i] ? QVariant(data::stored(*row.amounts[i])) : QVariant());
  auto changed = data::updateRows(db, QStringLiteral("YTDEMPL"),
                                  {{QStringLiteral("EMPCODE"), empNo},
                                   {QStringLiteral("PERIOD"), row.period},
                                   {QStringLiteral("CYCLE"), row.cycle}},
                                  values);
  if (!changed) return changed.error();
  // The payroll owns these rows: one that went is not made up again from a part of its columns.
  if (*changed == 0) return fail(m::rowGone(row.period, row.cycle));
  return {};
}

}  // namespace ye::records
