#pragma once
// The MOSQ fund split: the monthly mosque-building-fund deductions of the payroll are split into
// the MOSQ part and the MENDAKI part, per employee and year, in CONTR_FUND. Rows the user marked
// "Overwrite?" keep the user's figures.

#include "app/money.h"
#include "app/result.h"
#include "data/database.h"

namespace ye::compute {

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

}  // namespace ye::compute
