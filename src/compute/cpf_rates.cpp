/*
 * Turns a wage into employee and employer contributions, rounded to the dollar, from yearly rate
 * rows. The period picks the table and the year key, the class and dates give category and age,
 * and RateTables::find() uses these to return one row. bandFor() then copies the rates of the band
 * holding the month's wages out of that row, and contribute() prices a wage with them. Searching
 * depends on the rows staying sorted by year, category and age type, which both load() and add()
 * see to. Wage ceilings come from a fixed schedule by period, except that owCeiling() derives the
 * older ones from the band.
 */
#include "compute/cpf_rates.h"

#include "data/dialect.h"
#include "data/table_io.h"

#include <algorithm>
#include <string_view>
#include <tuple>

namespace ye::compute {

namespace {

using data::Dialect;

// A wage times a rate is kept exact (1/10^8 dollar) until it is rounded or cut to the dollar:
// rounding the product to 1/10000 first could carry 0.99995 over to the next dollar.
__extension__ typedef __int128 Exact;

// A product of two Money values carries the unit scale twice, so a plain amount has to be
// multiplied by this once more before the two can be added.
constexpr Exact kExactPerUnit = Money::kUnitsPerDollar;
constexpr Exact kExactPerDollar = kExactPerUnit * Money::kUnitsPerDollar;

// 1000 dollars at 0.16 is 10,000,000 × 1600 units = 16,000,000,000, which at 10^8 to the dollar is
// 160 dollars.
Exact times(Money wage, Money rate) { return Exact{wage.units()} * rate.units(); }
Exact exact(Money amount) { return Exact{amount.units()} * kExactPerUnit; }

// Takes a count of dollars, not an Exact at the 10^8 scale; callers divide by kExactPerDollar
// first.
Money dollars(Exact wholeDollars) {
  return Money::fromDollars(static_cast<std::int64_t>(wholeDollars));
}

// Nearest whole dollar, half away from zero.
Money roundDollar(Exact x) {
  // Integer division drops towards zero, so the half is added to the magnitude and the sign put
  // back afterwards: 2.50 gives 3 and -2.50 gives -3.
  const bool negative = x < 0;
  const Exact magnitude = negative ? -x : x;
  const Exact q = (magnitude + kExactPerDollar / 2) / kExactPerDollar;
  return dollars(negative ? -q : q);
}

// Whole dollars, the cents dropped towards zero.
Money cutDollar(Exact x) { return dollars(x / kExactPerDollar); }

// The band formula's part of one side: (W − minus) × rate + add, or nothing at a zero rate.
Exact graduated(Money wage, Money rate, Money minus, Money add) {
  // The zero rate also drops `add`, so a fixed amount in the row has no effect on a side without a
  // rate.
  if (rate.isZero()) return 0;
  return times(wage - minus, rate) + exact(add);
}

// Column names count bands from 1: col("S", 2, "_ER%") is "S2_ER%".
QString col(const char* prefix, int band, const char* suffix) {
  return QStringLiteral("%1%2%3").arg(QLatin1String(prefix)).arg(band).arg(QLatin1String(suffix));
}

// A rate in the form the payroll stores it (see RateRow::toColumns).
QVariant storedRate(Money rate) {
  if (rate.abs() <= Money::fromUnits(100)) return data::stored(rate);
  return data::stored(Money::fromUnits(rate.units() * 100));
}

// The tuple holds references into the row, so it is good for comparing on the spot but must not
// outlive the row.
auto keyOf(const RateRow& r) { return std::tie(r.year, r.category, r.ageType); }

bool keyLess(const RateRow& a, const RateRow& b) { return keyOf(a) < keyOf(b); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Rate rows

RateRow RateRow::fromRow(const data::Row& row) {
  // Rates go through rateFromStored() because a row may hold percentages or fractions; limits,
  // additions and deductions are plain amounts and are read as they are.
  RateRow r;
  r.year = static_cast<int>(row.integer(u"YEAR"));
  r.category = row.text(u"CPF_CAT");
  r.ageType = static_cast<int>(row.integer(u"CPF_AGE_TYPE"));
  r.ageFrom = row.money(u"AGE_FROM");
  r.ageTo = row.money(u"AGE_TO");
  for (int i = 0; i < 5; ++i) r.salaryTo[i] = row.money(col("SALARY_TO", i + 1, ""));
  for (int i = 0; i < 4; ++i) {
    const int band = i + 1;
    r.erRate[i] = rateFromStored(row.real(col("S", band, "_ER%")));
    r.eeRate[i] = rateFromStored(row.real(col("S", band, "_EE%")));
    r.addEr[i] = row.money(col("S", band, "_ADD_ER"));
    r.addEe[i] = row.money(col("S", band, "_ADD_EE"));
    r.minusEr[i] = row.money(col("S", band, "_MINUS_ER"));
    r.minusEe[i] = row.money(col("S", band, "_MINUS_EE"));
  }
  r.s5ErOw = rateFromStored(row.real(u"S5_ER_OW"));
  r.s5AwEe = rateFromStored(row.real(u"S5_AW_EE"));
  r.s5MaxWageEr = row.money(u"S5_MAXWAGE_ER");
  r.s5MaxWageEe = row.money(u"S5_MAXWAGE_EE");
  return r;
}

// Mirrors fromRow() column for column: a column added to one has to be added to the other, or a
// written row will not read back the same.
QVariantMap RateRow::toColumns() const {
  QVariantMap m;
  m.insert(QStringLiteral("YEAR"), year);
  m.insert(QStringLiteral("CPF_CAT"), category);
  m.insert(QStringLiteral("CPF_AGE_TYPE"), ageType);
  m.insert(QStringLiteral("AGE_FROM"), data::stored(ageFrom));
  m.insert(QStringLiteral("AGE_TO"), data::stored(ageTo));
  for (int i = 0; i < 5; ++i) m.insert(col("SALARY_TO", i + 1, ""), data::stored(salaryTo[i]));
  for (int i = 0; i < 4; ++i) {
    const int band = i + 1;
    m.insert(col("S", band, "_ER%"), storedRate(erRate[i]));
    m.insert(col("S", band, "_EE%"), storedRate(eeRate[i]));
    m.insert(col("S", band, "_ADD_ER"), data::stored(addEr[i]));
    m.insert(col("S", band, "_ADD_EE"), data::stored(addEe[i]));
    m.insert(col("S", band, "_MINUS_ER"), data::stored(minusEr[i]));
    m.insert(col("S", band, "_MINUS_EE"), data::stored(minusEe[i]));
  }
  m.insert(QStringLiteral("S5_ER_OW"), storedRate(s5ErOw));
  m.insert(QStringLiteral("S5_AW_EE"), storedRate(s5AwEe));
  m.insert(QStringLiteral("S5_MAXWAGE_ER"), data::stored(s5MaxWageEr));
  m.insert(QStringLiteral("S5_MAXWAGE_EE"), data::stored(s5MaxWageEe));
  return m;
}

// The test is strictly above 1, so a stored 1 stays 1.0 (100 %), while 1.5 becomes 0.015. A
// phase-in factor such as 0.6 passes through unchanged.
Money rateFromStored(double stored) {
  const Money m = data::moneyFrom(stored);
  return stored > 1 ? m.mulDiv(1, 100) : m;
}

std::vector<std::pair<QString, RateRow>> standardRates2014() {
  struct Rates {
    // The factor is three times the employee rate, so that the phase-in meets the full rate at
    // 750: 0.6 × (750 − 500) = 150 = 0.2 × 750. Changing one without the other makes the
    // contribution jump there.
    int er, ee, factor;  // 1/10000: 1600 = 16 %, factor 6000 = 0.6
  };
  // Employer % / employee % at full wages and the employee phase-in factor, by age band.
  struct Scheme {
    const char* category;
    std::array<Rates, 5> byAge;
  };
  static constexpr Rates kCitizen[5] = {{1600, 2000, 6000},
                                        {1400, 1850, 5550},
                                        {1050, 1300, 3900},
                                        {700, 750, 2250},
                                        {650, 500, 1500}};
  const Scheme schemes[] = {
      {"S", {kCitizen[0], kCitizen[1], kCitizen[2], kCitizen[3], kCitizen[4]}},
      {"PR1",
       {{{400, 500, 1500},
         {400, 500, 1500},
         {400, 500, 1500},
         {350, 500, 1500},
         {350, 500, 1500}}}},
      {"PR2",
       {{{900, 1500, 4500},
         {900, 1500, 4500},
         {600, 1250, 3750},
         {350, 750, 2250},
         {350, 500, 1500}}}},
      {"PR3", {kCitizen[0], kCitizen[1], kCitizen[2], kCitizen[3], kCitizen[4]}},
      {"PR1_ER",
       {{{1600, 500, 1500},
         {1400, 500, 1500},
         {1050, 500, 1500},
         {700, 500, 1500},
         {650, 500, 1500}}}},
      {"PR2_ER",
       {{{1600, 1500, 4500},
         {1400, 1500, 4500},
         {1050, 1250, 3750},
         {700, 750, 2250},
         {650, 500, 1500}}}},
  };
  // Age bands change from the month after the 50th, 55th, 60th and 65th birthday; ages are
  // counted in months, so the birthday month itself still has the whole number.
  static constexpr int kAgeFrom[5] = {0, 5001, 5501, 6001, 6501};  // 1/100 year
  // The closing 0 means no upper limit to RateTables::find(), not an age of 0.
  static constexpr int kAgeTo[5] = {50, 55, 60, 65, 0};
  const Money ceiling = Money::fromDollars(5000);

  std::vector<std::pair<QString, RateRow>> rows;
  for (int year : {2015, 2016}) {
    for (const Scheme& s : schemes) {
      for (int a = 0; a < 5; ++a) {
        const Money er = Money::fromUnits(s.byAge[a].er);
        const Money ee = Money::fromUnits(s.byAge[a].ee);
        RateRow r;
        r.year = year;
        r.category = QString::fromLatin1(s.category);
        r.ageType = a + 1;
        // 1/100 year times 100 gives Money units: 5001 becomes 500100, which is 50.01. Ages have
        // two decimals, so nothing falls between one band's end and the next one's start.
        r.ageFrom = Money::fromUnits(kAgeFrom[a] * 100);
        r.ageTo = Money::fromDollars(kAgeTo[a]);
        r.salaryTo = {Money::fromDollars(50), Money::fromDollars(500), Money::fromDollars(750),
                      Money::fromDollars(750), ceiling};
        // The employee rate of the first band is left at 0, as are both rates of the third, which
        // makes bandFor() pass over band 3.
        r.erRate[0] = er;
        r.erRate[1] = er;
        r.eeRate[1] = Money::fromUnits(s.byAge[a].factor);
        r.minusEe[1] = Money::fromDollars(500);
        r.erRate[3] = er;
        r.eeRate[3] = ee;
        r.s5ErOw = er;
        r.s5AwEe = ee;
        // For the youngest citizens this is 5000 × 0.16 = 800, and 5000 × 0.20 = 1000 for the
        // employee.
        r.s5MaxWageEr = ceiling.mulRate(er);
        r.s5MaxWageEe = ceiling.mulRate(ee);
        rows.emplace_back(QStringLiteral("CPFNEW2"), std::move(r));
      }
    }
  }
  return rows;
}

// ---------------------------------------------------------------------------------------------
// Periods, ages and categories

QString rateTableFor(const QString& period) {
  // Periods are six digits, year then month, so comparing them as text orders them by date.
  if (period < QLatin1String("200707")) return QStringLiteral("CPF");
  if (period < QLatin1String("201009")) return QStringLiteral("CPFNEW");
  return QStringLiteral("CPFNEW2");
}

// The key departs from the calendar year from 201401 on: 201312 gives 2013, 201406 gives 2015, and
// 201703 still gives 2016.
int effectiveYear(const QString& period) {
  if (period >= QLatin1String("201401") && period <= QLatin1String("201412")) return 2015;
  if (period >= QLatin1String("201501")) return 2016;
  return period.left(4).toInt();
}

Money ageInPeriod(const QDate& born, const QString& period) {
  // A missing date counts as long ago, which puts the employee in the last age band (and a
  // permanent resident among those of the third year and later), as the payroll's empty dates do.
  const int bornYear = born.isValid() ? born.year() : 1900;
  const int bornMonth = born.isValid() ? born.month() : 1;
  // Born in March 1964, an employee has 600 months in 201403, giving 50.00, and 601 in 201404,
  // giving 50.08, which is past the 50 limit.
  const int months =
      period.left(4).toInt() * 12 + period.mid(4, 2).toInt() - bornYear * 12 - bornMonth;
  return Money::fromDollars(months).mulDiv(1, 12).roundTo(2);
}

// Residence limits include the whole year: approval 12 months back gives 1.00 and still "PR1", 13
// months gives 1.08 and "PR2", 25 months gives 2.08 and "PR3". A missing approval date therefore
// ends in "PR3".
std::optional<Category> categoryFor(const QString& fundClass, const QDate& born,
                                    const QDate& prApproved, const QString& period) {
  const QString cls = fundClass.trimmed();
  Category c;
  c.age = ageInPeriod(born, period);
  c.prYears = ageInPeriod(prApproved, period);
  const Money one = Money::fromDollars(1), two = Money::fromDollars(2);
  if (cls == QLatin1String("CLASS1")) {
    c.cpfCat = QStringLiteral("S");
  } else if (cls == QLatin1String("COW") || cls == QLatin1String("CSM") ||
             cls == QLatin1String("NPE") || cls == QLatin1String("PEN")) {
    c.cpfCat = cls;
  } else if (cls == QLatin1String("PR") || cls == QLatin1String("PR_ER")) {
    // The suffix applies to the first two years; from the third both classes share the "PR3" rows.
    const QString suffix = cls == QLatin1String("PR") ? QString() : QStringLiteral("_ER");
    if (c.prYears <= one) {
      c.cpfCat = QStringLiteral("PR1") + suffix;
    } else if (c.prYears > two) {
      c.cpfCat = QStringLiteral("PR3");
    } else {
      c.cpfCat = QStringLiteral("PR2") + suffix;
    }
  } else {
    // The voluntary classes and blanks end here, so a caller must handle an employee without a
    // category before looking up a rate.
    return std::nullopt;
  }
  return c;
}

// ---------------------------------------------------------------------------------------------
// Rate tables

Result<RateTables> RateTables::load(const data::Database& db) {
  RateTables t;
  // The table before 200707 is not read, which is why find() has no row for those periods.
  for (const char* name : {"CPFNEW", "CPFNEW2"}) {
    auto table = data::requireTable(QString::fromLatin1(name));
    if (!table) return table.error();
    const QString sql = QStringLiteral("SELECT * FROM %1 ORDER BY %2")
                            .arg(Dialect::quote(name), data::keyOrder(**table));
    // Goes through string_view because comparing two char pointers would compare addresses, not
    // text.
    std::vector<RateRow>& into = std::string_view(name) == "CPFNEW" ? t.m_cpfNew : t.m_cpfNew2;
    Status s = db.forEach(sql, {}, [&](const data::Row& row) {
      into.push_back(RateRow::fromRow(row));
      return true;
    });
    if (!s) return s.error();
    // The engines may order the category text differently; find() relies on this order.
    std::stable_sort(into.begin(), into.end(), keyLess);
  }
  return t;
}

void RateTables::add(const QString& table, RateRow row) {
  std::vector<RateRow>* into = nullptr;
  if (table == QLatin1String("CPFNEW")) {
    into = &m_cpfNew;
  } else if (table == QLatin1String("CPFNEW2")) {
    into = &m_cpfNew2;
  } else {
    return;  // the older table's rows are not used
  }
  // Inserting at the upper bound keeps the order and puts a row after those with an equal key. It
  // may move the vector's storage, so pointers from an earlier find() must not be used after
  // add().
  into->insert(std::upper_bound(into->begin(), into->end(), row, keyLess), std::move(row));
}

// The result points into this object's vectors: it ends with the object and is not the caller's to
// delete.
const RateRow* RateTables::find(const QString& period, const QString& cpfCat, Money age) const {
  const QString table = rateTableFor(period);
  const std::vector<RateRow>* rows = nullptr;
  if (table == QLatin1String("CPFNEW")) {
    rows = &m_cpfNew;
  } else if (table == QLatin1String("CPFNEW2")) {
    rows = &m_cpfNew2;
  } else {
    return nullptr;
  }
  const int year = effectiveYear(period);
  // The search key leaves out the age type, so it lands on the first age band of the year and
  // category.
  auto first = std::lower_bound(
      rows->begin(), rows->end(), std::tie(year, cpfCat),
      [](const RateRow& r, const auto& key) { return std::tie(r.year, r.category) < key; });
  for (auto it = first; it != rows->end() && it->year == year && it->category == cpfCat; ++it) {
    // Both ends are inclusive, so where two bands overlap the lower age type wins.
    if (it->ageFrom <= age && (it->ageTo >= age || it->ageTo.isZero())) return &*it;
  }
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Bands and formulas

Band bandFor(const RateRow& row, Money wages) {
  Band b;
  // Copied before the early returns, so that the maxima are there in band 0 and band 5 too;
  // owCeiling() reads the employee's.
  b.maxWageEr = row.s5MaxWageEr;
  b.maxWageEe = row.s5MaxWageEe;
  if (wages > row.salaryTo[4]) {
    b.band = 5;
    b.erRate = row.s5ErOw;
    b.eeRate = row.s5AwEe;
    return b;
  }
  // Limits are exclusive: wages of exactly 750 stay in band 2 with the standard rows, and 5000 in
  // band 4. A zero employer rate marks a band as unused and the wages drop to the next one below.
  if (wages > row.salaryTo[3] && !row.erRate[3].isZero()) {
    b.band = 4;
  } else if (wages > row.salaryTo[2] && !row.erRate[2].isZero()) {
    b.band = 3;
  } else if (wages > row.salaryTo[1]) {
    b.band = 2;
  } else if (wages > row.salaryTo[0]) {
    b.band = 1;
  } else {
    return b;  // band 0: nothing is due
  }
  const auto i = static_cast<std::size_t>(b.band - 1);
  b.erRate = row.erRate[i];
  b.eeRate = row.eeRate[i];
  b.addEr = row.addEr[i];
  b.addEe = row.addEe[i];
  b.minusEr = row.minusEr[i];
  b.minusEe = row.minusEe[i];
  return b;
}

// The total is rounded and the employee's share cut, and the employer bears the difference. For
// 1234 at 16 % and 20 %, the employee's 246.80 becomes 246, the total 444.24 becomes 444, and the
// employer pays 198.
Contribution contribute(const Band& band, Money wage) {
  Contribution c;
  switch (band.band) {
    // The given wage is priced in full; the band's maxima are not applied here.
    case 5: {
      c.ee = -cutDollar(times(wage, band.eeRate));
      c.er = roundDollar(times(wage, band.erRate + band.eeRate)) - c.ee.abs();
      break;
    }
    case 2:
    case 3:
    case 4: {
      // Both parts stay exact until summed. For 601 in band 2 at 0.16 and factor 0.6, 60.60 +
      // 96.16 = 156.76 rounds to 157, the employee pays 60 and the employer 97.
      const Exact ee = graduated(wage, band.eeRate, band.minusEe, band.addEe);
      const Exact er = graduated(wage, band.erRate, band.minusEr, band.addEr);
      c.ee = -cutDollar(ee);
      c.er = roundDollar(ee + er) - c.ee.abs();
      break;
    }
    case 1:
      // The employee's share stays 0 whatever employee rate the row has, and the row's additions
      // are not used.
      if (!band.erRate.isZero()) c.er = roundDollar(times(wage - band.minusEr, band.erRate));
      break;
    default:
      break;
  }
  return c;
}

// The amount is scaled up to match the products, so both kinds of add() can be mixed and chained
// in one sum.
ExactSum& ExactSum::add(Money amount) {
  m_value += exact(amount);
  return *this;
}

ExactSum& ExactSum::add(Money wage, Money rate) {
  m_value += times(wage, rate);
  return *this;
}

// The namespace is spelled out because the member of the same name hides the free function.
Money ExactSum::roundDollar() const { return compute::roundDollar(m_value); }
Money ExactSum::cutDollar() const { return compute::cutDollar(m_value); }
Money ExactSum::upDollar() const {
  const Money cut = compute::cutDollar(m_value);
  // The remainder takes the sign of the value, so it is positive just for a positive fraction:
  // 12.01 gives 13, 12.00 gives 12 and -12.50 gives -12.
  return m_value % kExactPerDollar > 0 ? cut + Money::fromDollars(1) : cut;
}

// ---------------------------------------------------------------------------------------------
// Ceilings

Result<Money> ceiling(const QString& name, const QString& period, const QDate& terminated) {
  // Columns: up to 200312, 2004, 2005, 2006 to 201108, 201109 to 201112, from 201201.
  struct Schedule {
    const char* name;
    int amounts[6];
  };
  static constexpr Schedule kSchedule[] = {
      {"OWLIMIT", {6000, 5500, 5000, 4500, 5000, 5000}},
      {"OWLIMITGOV", {7000, 6000, 5500, 5000, 5500, 5500}},
      {"OW", {72000, 66000, 60000, 54000, 23333, 60000}},
      {"OWAW", {100000, 93500, 85000, 76500, 79333, 85000}},
      {"PERCENT", {40, 33, 30, 30, 30, 30}},
  };
  const Schedule* found = nullptr;
  for (const Schedule& s : kSchedule) {
    if (name == QLatin1String(s.name)) found = &s;
  }
  // An unknown name is an error rather than a ceiling of 0, which would look like a real limit.
  if (!found) return fail(QStringLiteral("Invalid Parameter : ") + name);

  const QString year = period.left(4);
  // Starts at the latest column, and the tests below run in date order, each relying on the
  // earlier ones having failed: 201003 passes the first three and takes column 3.
  int column = 5;
  if (period <= QLatin1String("200312")) {
    column = 0;
  } else if (year == QLatin1String("2004")) {
    column = 1;
  } else if (year == QLatin1String("2005")) {
    column = 2;
  } else if (period < QLatin1String("201109")) {
    column = 3;
  } else if (period <= QLatin1String("201112")) {
    column = 4;
  }
  // The short 2011 ceiling is for employees still working when it came in.
  if (column == 4 && found->name == std::string_view("OWAW") && terminated.isValid() &&
      terminated < QDate(2011, 9, 1)) {
    // Someone who left on 31 August 2011 keeps 76500 in period 201110; without a termination date
    // it is 79333.
    column = 3;
  }
  return Money::fromDollars(found->amounts[column]);
}

Money owCeiling(const QString& period, const Band& band) {
  if (period >= QLatin1String("201109")) {
    // Can be dereferenced unchecked because "OWLIMIT" is in the schedule, and an unknown name is
    // the one way ceiling() fails.
    return *ceiling(QStringLiteral("OWLIMIT"), period);
  }
  const auto fromMaximum = [&] {
    // Undoes the rate: a maximum of 900 at 0.20 is 900 × 10000 ÷ 2000 = 4500. The rate must not be
    // 0, which both uses test first.
    return band.maxWageEe.mulDiv(Money::kUnitsPerDollar, band.eeRate.units());
  };
  if (period >= QLatin1String("200707")) {
    return band.eeRate.isZero() ? Money::fromDollars(4500) : fromMaximum();
  }
  // A zero maximum is tested as well, since the division would otherwise give a ceiling of 0.
  if (!band.eeRate.isZero() && !band.maxWageEe.isZero()) return fromMaximum();
  return Money::fromDollars(6000);
}

}  // namespace ye::compute
