#pragma once
// The MOSQ fund split: the monthly mosque-building-fund deductions of the payroll are split into
// the MOSQ part and the MENDAKI part, per employee and year, in CONTR_FUND. Rows the user marked
// "Overwrite?" keep the user's figures.

#include "base/money.h"
#include "base/result.h"
#include "data/database.h"

#include <optional>
#include <vector>

namespace ye::compute {

namespace mosq_messages {
inline const QString kDelete = QStringLiteral("Are you sure to delete record ?");
}  // namespace mosq_messages

struct MosqSplit {
  Money mosq;     // CODE1_AMT
  Money mendaki;  // CODE2_AMT
};

// The split of one month's deduction c (a positive amount) under the scale of its period.
MosqSplit splitMosq(Money c, const QString& period);

struct MosqRun {
  int employees = 0;  // rows written
  int kept = 0;       // rows of the year marked "Overwrite?" and left as they were
};

// Deletes every unmarked row (of all years) and writes the year's rows again from the payroll's
// "MOSQ" deductions, in one transaction.
Result<MosqRun> generateMosq(data::Database& db, const QString& year, const QString& user);

// One CONTR_FUND row of the MOSQ screen.
struct MosqRow {
  QString year, empNo;
  QString name;  // of a MOSQ contributor; empty for anybody else
  Money mosq, mendaki, total;
  bool overwrite = false;  // ADJUST "T": generation keeps the row as it stands

  // The two parts always add up to the yearly total: changing one moves the other.
  void setMosq(Money amount);
  void setMendaki(Money amount);
};

// The year's rows in employee order.
Result<std::vector<MosqRow>> mosqRows(const data::Database& db, const QString& year);

// Stores the row (creating it when another user's generation removed it meanwhile), stamped
// with the user, the date and the time.
Status saveMosqRow(data::Database& db, const MosqRow& row, const QString& user);

Status deleteMosqRow(data::Database& db, const QString& year, const QString& empNo);

// An amount as typed into a field of at most `digits` whole digits and `decimals` decimals; not
// negative, empty text is zero, and every beginning of an acceptable text is acceptable too.
std::optional<Money> parseTypedAmount(const QString& text, int digits, int decimals);

// A MOSQ amount: up to five digits and two decimals.
inline std::optional<Money> parseFundAmount(const QString& text) {
  return parseTypedAmount(text, 5, 2);
}

}  // namespace ye::compute
