#pragma once
// The demo company: a complete, invented company database for income year 2014 that exercises
// what the year-end runs have to cope with, and that scales to any number of employees for
// timing runs.
//
// What it holds:
// - company parameters for 2014 and 2015 (PAYPARA1 with the MASTER password, PAYPARA2,
//   PAYPARA), the IRAS parameters of 2014 and the reference row "9998";
// - users CLERK1, CLERK2 (limited to department SALES), VIEWER (view only, hidden wages),
//   NOACCESS (both menu rights refused) and TEMP1 (no menu rights at all);
// - codes (nationalities with their IRAS codes, occupations, departments, races, ...), levy
//   classes, banks, value lists, the pay codes of 2014 and 2015 with their CPF treatment and
//   tax lines, overtime and shift types, the pay group STD and its periods, the 2014 CPF rate
//   rows;
// - the employees: first the special cases (kDemoSpecialEmployees of them, numbers 000001 to
//   000030, listed in demo_company.cpp), then ordinary employees drawn from the seed;
// - the payroll of 201401..201412, 201501 and 201502: end-month runs ("E"), a bonus run ("B")
//   in December, the previous year's bonus in a January bonus run, the deferred bonus in a
//   February 2015 bonus run, with detail lines, overtime and shift lines, and YTDEMPL rows as
//   the payroll writes them;
// - Appendix 8A records, share-option pages, career rows, voluntary contribution rates.
//
// The contributions are those due under the CPFNEW2 rows the demo writes: per employee and
// month, for the month's ordinary wages OW and additional wages AW (the CPFOWWAGE and
// CPFAWWAGE of its YTDEMPL rows) and the AW on which CPF is paid (ACTUAL_AW_PAID, the AW as
// long as the year's AW ceiling "OWAW" less the capped OW of the year's months lasts):
// the band of OW + AW, applied to min(OW, the month's OW ceiling) + the AW paid. An employer
// voluntary contribution, where the demo has one (the EMPVOL rate of the period, a percentage),
// adds that percentage of the same wage basis, rounded to the dollar, to the employer share.
// A bonus run's contributions are what the month owes after it less what the earlier runs of
// the month paid.

#include "base/result.h"
#include "data/database.h"

#include <QString>

namespace ye {

struct DemoOptions {
  // Employees wanted; the special cases count towards it and are always all there, so any
  // number below kDemoSpecialEmployees gives just the special cases.
  int employees = 60;
  quint32 seed = 2014;
  QString code = QStringLiteral("DEMO");  // company code within the group (COMPANY_CODE)
  QString name = QStringLiteral("DEMO PTE LTD");
  // Every ordinary employee employed in the year also gets a place of residence with benefits
  // in kind (sometimes two) and a page of share options, for timing the appendix runs; the
  // special cases keep their own. Off, only the few special cases have such rows.
  bool benefitsForAll = false;
};

struct DemoSummary {
  int employees = 0;
  qint64 payRows = 0;    // P_HTRX rows
  qint64 totalRows = 0;  // every row written
};

inline constexpr int kDemoSpecialEmployees = 30;
inline constexpr int kDemoMaxEmployees = 999999;
// The password of the built-in user MASTER in the demo company.
inline constexpr const char* kDemoMasterPassword = "demo2014";

// Where the demo company mails: a relay on this machine (the demo command lets the site send to
// it in plain text), and the company's own address.
inline constexpr const char* kDemoMailServer = "localhost:25";
inline constexpr const char* kDemoCompanyEmail = "payroll@example.com";

// Fails with a message naming the table when a table the demo writes already holds rows.
Status checkDemoTarget(const data::Database& company);

// Fills an empty company database (tables present, no rows in any table the demo writes) in
// one transaction; on failure nothing is left behind. The same options give the same rows.
Status generateDemoCompany(data::Database& company, const DemoOptions& options,
                           DemoSummary* summary = nullptr);

}  // namespace ye
