#pragma once
// CPF rate tables and contribution formulas: which rate row applies to an employee in a month,
// which wage band the month's wages fall in, what the band's formula gives, and the schedule of
// wage ceilings. Shared by the CPF engine, the ceiling check and the demo payroll.

#include "base/money.h"
#include "base/result.h"
#include "data/database.h"

#include <QDate>
#include <QString>

#include <array>
#include <optional>
#include <utility>
#include <vector>

namespace ye::compute {

// One row of a rate table (CPFNEW or CPFNEW2). Rates are held as Money units (0.16 = 1600);
// a stored rate above 1 is a percentage and is divided by 100 on reading.
struct RateRow {
  int year = 0;          // effective-year key
  QString category;      // CPF_CAT
  int ageType = 0;       // CPF_AGE_TYPE
  Money ageFrom, ageTo;  // years with 2 decimals, held as Money; ageTo 0 = no upper limit
  std::array<Money, 5> salaryTo{};            // SALARY_TO1..5
  std::array<Money, 4> erRate{}, eeRate{};    // S1..S4 _ER% / _EE%
  std::array<Money, 4> addEr{}, addEe{};      // S1..S4 _ADD_ER / _ADD_EE
  std::array<Money, 4> minusEr{}, minusEe{};  // S1..S4 _MINUS_ER / _MINUS_EE
  Money s5ErOw, s5AwEe;                       // band 5 rates
  Money s5MaxWageEr, s5MaxWageEe;             // maximum contributions

  static RateRow fromRow(const data::Row& row);
  // The row as the table's columns, for writing with data::insertRow. Rates are written as
  // percentages (0.16 as 16), the payroll's own way; a rate of 1 % or less is written as the
  // fraction, since a percentage of 1 or less would read back as a fraction.
  QVariantMap toColumns() const;
};

// The statutory rate rows for wages paid in 2014, as table "CPFNEW2" rows under effective-year
// key 2015 (the key of periods 201401..201412) and, repeated unchanged, under 2016 (the key of
// later periods, so that the months of the following year find rows too). Categories "S" and
// "PR3" (citizens, permanent residents from the third year), "PR1"/"PR2" (first and second
// year, graduated employer and employee rates) and "PR1_ER"/"PR2_ER" (first and second year,
// full employer rate, graduated employee rate); for each the age bands 1..5: up to 50, above
// 50 to 55, above 55 to 60, above 60 to 65, above 65 (Age_from 0 / 50.01 / 55.01 / 60.01 /
// 65.01, Age_to 50 / 55 / 60 / 65 / 0).
//
// The wage bands of every row, with er / ee the employer / employee rate at full wages and f
// the employee phase-in factor:
//   SALARY_TO1..5 = 50, 500, 750, 750, 5000
//   band 0, wages up to 50:       nothing
//   band 1, above 50 to 500:      S1_ER% = er, S1_EE% = 0 (employer only)
//   band 2, above 500 to 750:     S2_ER% = er, S2_EE% = f, S2_MINUS_EE = 500, so that the
//                                 total is er × W + f × (W − 500) and the employee pays
//                                 f × (W − 500)
//   band 3:                       unused (all 0; SALARY_TO3 = SALARY_TO4)
//   band 4, above 750 to 5000:    S4_ER% = er, S4_EE% = ee
//   band 5, above 5000:           S5_ER_OW = er, S5_AW_EE = ee
//   S5_MAXWAGE_ER / _EE = er × 5000 / ee × 5000 (the shares at the ordinary wage ceiling)
// At 750 both formulas give the same amounts (f × 250 = ee × 750), as the published tables do.
// Full wages sit in band 4 rather than 3 because the cycle split adds the voluntary rates in
// bands 4 and 5 only, and the late-AW walk prices its shares as wages of 5000 (band 4).
// The 2016 rows keep the 2014 figures; they are demo data, not the rates in force from 2015.
std::vector<std::pair<QString, RateRow>> standardRates2014();

// A stored rate as Money units: 16 and 0.16 both give 1600.
Money rateFromStored(double stored);

// The era's table of a period: "CPF" before 200707, "CPFNEW" before 201009, else "CPFNEW2".
QString rateTableFor(const QString& period);

// The effective-year key of a period: 2015 for 201401..201412, 2016 from 201501, else the
// period's year.
int effectiveYear(const QString& period);

// Age in a period: (period year × 12 + month − birth year × 12 − birth month) ÷ 12, rounded half
// away from zero to 2 decimals; the day of birth is not used. Also serves the years of permanent
// residence from the approval date.
Money ageInPeriod(const QDate& born, const QString& period);

struct Category {
  QString cpfCat;  // "S", "PR1", ..., "COW", ...
  Money age;       // in the period
  Money prYears;   // years of permanent residence in the period
};

// The class (`FUND_LEVY` / `CATEGORY`) mapped to the rate table's category: "CLASS1" → "S";
// "COW", "CSM", "NPE", "PEN" themselves; "PR" → "PR1"/"PR2"/"PR3" and "PR_ER" →
// "PR1_ER"/"PR2_ER"/"PR3" by years of residence (≤ 1, ≤ 2, more). Any other class: none.
std::optional<Category> categoryFor(const QString& fundClass, const QDate& born,
                                    const QDate& prApproved, const QString& period);

// The rate rows of the tables from 200707 (CPFNEW and CPFNEW2), loaded once and searched in
// memory.
class RateTables {
 public:
  static Result<RateTables> load(const data::Database& db);
  // Rows of `table` with the year and category, in key order (CPF_AGE_TYPE); the first whose
  // age band holds the age. None when there is no such row or the period is before 200707.
  const RateRow* find(const QString& period, const QString& cpfCat, Money age) const;
  void add(const QString& table, RateRow row);  // for tests and the demo

 private:
  std::vector<RateRow> m_cpfNew, m_cpfNew2;  // each in key order
};

struct Band {
  int band = 0;  // 0..5
  Money erRate, eeRate;
  Money addEr, addEe, minusEr, minusEe;
  Money maxWageEr, maxWageEe;
};

// The band that the month's total wages fall in: 5 above SALARY_TO5; 4 above SALARY_TO4 when
// S4_ER% is not 0; 3 above SALARY_TO3 when S3_ER% is not 0; 2 above SALARY_TO2; 1 above
// SALARY_TO1; else 0 with both rates 0.
Band bandFor(const RateRow& row, Money wages);

struct Contribution {
  Money ee;  // employee share, negative (a deduction)
  Money er;  // employer share, positive
};

// The band's formula for a wage W.
Contribution contribute(const Band& band, Money wage);

// A sum of amounts and wage × rate products kept exact (1/10^8 dollar) until it is rounded or
// cut to the dollar, as the band formulas do; for the split of a cycle's AW and the month's OW.
class ExactSum {
 public:
  ExactSum& add(Money amount);
  ExactSum& add(Money wage, Money rate);
  Money roundDollar() const;  // half away from zero
  Money cutDollar() const;    // towards zero
  Money upDollar() const;     // a positive fraction to the next dollar, a negative one cut

 private:
  __extension__ __int128 m_value = 0;
};

// Wage ceilings by name ("OWLIMIT", "OWLIMITGOV", "OW", "OWAW", "PERCENT") and period. "OWAW"
// in 201109..201112 depends on whether the employee terminated before 201109. Any other name:
// "Invalid Parameter : " + name.
Result<Money> ceiling(const QString& name, const QString& period,
                      const QDate& terminated = QDate());

// The monthly OW ceiling the engine uses: from 201109 "OWLIMIT" of the period; from 200707,
// 4500 or S5_MAXWAGE_EE ÷ employee rate when the employee rate is not 0; before 200707,
// S5_MAXWAGE_EE ÷ employee rate when both are set, else 6000.
Money owCeiling(const QString& period, const Band& band);

}  // namespace ye::compute
