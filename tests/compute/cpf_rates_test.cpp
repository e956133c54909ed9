// CPF rate rows, wage bands, band formulas and ceilings: the 2014 rows against the CPF Board's
// published amounts, band edges, exact rounding, row choice by period, category and age, and
// loading the rate tables on both engines.

#include "compute/cpf_rates.h"
#include "data/table_io.h"
#include "support/test_db.h"

#include <gtest/gtest.h>

#include <string>

using namespace ye;
using namespace ye::compute;
using ye::data::Engine;

namespace {

// Checks the steps from a wage to its contributions one by one: a period, category and age choose
// a rate row, bandFor picks the wage band of that row, and contribute turns band and wage into the
// two shares. Age, category and ceiling rules are tested on their own. Most tests build their rows
// in memory; those on the RateTablesOnEngine fixture write them to a scratch database and load
// them back. Amounts are written as text so that cents and rates are exact, and the employee's
// share is negative.
Money m(const char* text) {
  auto parsed = Money::parse(text);
  EXPECT_TRUE(parsed.has_value()) << text;
  return parsed.value_or(Money());
}

QString q(const char* text) { return QString::fromLatin1(text); }

// The rows go straight into the tables, without a database, so a failure here points to the
// arithmetic or the row choice and not to loading.
RateTables standardTables() {
  RateTables tables;
  for (auto& [table, row] : standardRates2014()) tables.add(table, row);
  return tables;
}

// Used as the message of a failed round trip. QVariantMap is sorted by key, so two outputs can be
// compared side by side.
std::string describe(const QVariantMap& columns) {
  std::string out;
  for (auto it = columns.constBegin(); it != columns.constEnd(); ++it) {
    out += it.key().toStdString() + "=" + it.value().toString().toStdString() + " ";
  }
  return out;
}

// ---- The 2014 rows give the published contributions -----------------------------------------

struct Published {
  // Total and employee are whole dollars and both positive, as in a published table; the
  // employer's share is what remains.
  const char* period;
  const char* category;
  const char* age;
  const char* wage;
  int total;
  int employee;
};

TEST(StandardRates2014, GiveThePublishedContributions) {
  const RateTables tables = standardTables();
  // At age 30, 600 gives the employer 16 % = 96 and the employee 0.6 of the 100 above 500 = 60, so
  // 156 in total. For 3333.33 the total of 36 % is 1199.9988 and rounds to 1200, while the
  // employee's 666.666 is cut to 666. At 7000 the total is 2520, which shows that contribute does
  // not cap the wage; a ceiling has to be applied before it.
  const Published cases[] = {
      // Citizens up to 50: nothing up to $50, employer only up to $500, graduated to $750.
      {"201406", "S", "30", "40", 0, 0},
      {"201406", "S", "30", "50", 0, 0},
      {"201406", "S", "30", "50.01", 8, 0},
      {"201406", "S", "30", "300", 48, 0},
      {"201406", "S", "30", "500", 80, 0},
      {"201406", "S", "30", "600", 156, 60},
      {"201406", "S", "30", "750", 270, 150},
      {"201406", "S", "30", "750.01", 270, 150},
      {"201406", "S", "30", "3333.33", 1200, 666},
      {"201406", "S", "30", "5000", 1800, 1000},
      {"201406", "S", "30", "7000", 2520, 1400},
      // The age bands change in the month after the birthday month.
      {"201406", "S", "50", "1000", 360, 200},
      {"201406", "S", "50.08", "1000", 325, 185},
      {"201406", "S", "52", "600", 140, 55},  // 84 + 55.50
      {"201406", "S", "57", "700", 152, 78},  // 73.50 + 78
      {"201406", "S", "62", "2000", 290, 150},
      {"201406", "S", "70", "2000", 230, 100},
      {"201406", "PR3", "30", "2000", 720, 400},
      // Permanent residents of the first and second year: graduated (G/G) and full employer
      // rate (F/G).
      {"201406", "PR1", "30", "2000", 180, 100},
      {"201406", "PR1", "30", "600", 39, 15},
      {"201406", "PR1", "62", "2000", 170, 100},
      {"201406", "PR2", "57", "2000", 370, 250},
      {"201406", "PR1_ER", "30", "2000", 420, 100},
      {"201406", "PR2_ER", "52", "2000", 580, 300},
      {"201406", "PR2_ER", "70", "650", 65, 22},  // 42.25 + 22.50
      // Months of the following year use the repeated rows.
      {"201506", "S", "30", "600", 156, 60},
  };
  for (const Published& c : cases) {
    SCOPED_TRACE(std::string(c.category) + " age " + c.age + " wage " + c.wage + " in " + c.period);
    // The pointer leads into the tables, so they have to live as long as the row is used. It is
    // null when no row fits.
    const RateRow* row = tables.find(q(c.period), q(c.category), m(c.age));
    ASSERT_NE(row, nullptr);
    const Contribution got = contribute(bandFor(*row, m(c.wage)), m(c.wage));
    EXPECT_EQ(got.ee, -Money::fromDollars(c.employee));
    // The employer's share is tested through the total, because that is the amount that gets
    // rounded. Taking the absolute value is needed since ee is negative.
    EXPECT_EQ(got.er + got.ee.abs(), Money::fromDollars(c.total));
  }
}

TEST(StandardRates2014, AreRowsOfTheNewestTableForBothYearKeys) {
  const auto rows = standardRates2014();
  // Two year keys, six categories and five age bands, 60 rows in all.
  EXPECT_EQ(rows.size(), 2u * 6u * 5u);
  for (const auto& [table, row] : rows) {
    EXPECT_EQ(table, q("CPFNEW2"));
    // The keys are not calendar years: periods of 2014 look for 2015 and those of 2015 for 2016,
    // as ChooseTableAndEffectiveYear shows.
    EXPECT_TRUE(row.year == 2015 || row.year == 2016) << row.year;
  }
  // The OW ceiling before 201109 is the employee maximum over the rate: 5000 here too.
  const RateTables tables = standardTables();  // the row found lives in the tables
  const RateRow* row = tables.find(q("201406"), q("S"), m("40"));
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(owCeiling(q("201012"), bandFor(*row, m("6000"))), m("5000"));
}

// ---- Bands ----------------------------------------------------------------------------------

RateRow bandedRow() {
  RateRow r;
  // These are upper edges: band 0 ends at 50, band 1 at 500, band 2 at 750, band 3 at 1500 and
  // band 4 at 5000; band 5 is everything above.
  r.salaryTo = {m("50"), m("500"), m("750"), m("1500"), m("5000")};
  // Index i belongs to band i + 1. Each field has its own size, ones for addEr up to thousands for
  // minusEe, so a value taken from the wrong field or the wrong band cannot look right.
  for (int i = 0; i < 4; ++i) {
    r.erRate[i] = Money::fromUnits(100 * (i + 1));  // 1 %, 2 %, 3 %, 4 %
    r.eeRate[i] = Money::fromUnits(1000 * (i + 1));
    r.addEr[i] = Money::fromDollars(i + 1);
    r.addEe[i] = Money::fromDollars(10 * (i + 1));
    r.minusEr[i] = Money::fromDollars(100 * (i + 1));
    r.minusEe[i] = Money::fromDollars(1000 * (i + 1));
  }
  // Band 5 has its own fields instead of a fifth array element. The two maximums belong to the row
  // as a whole.
  r.s5ErOw = m("0.17");
  r.s5AwEe = m("0.2");
  r.s5MaxWageEr = m("850");
  r.s5MaxWageEe = m("1000");
  return r;
}

TEST(Bands, EdgesBelongToTheLowerBand) {
  RateRow row = bandedRow();
  RateRow noBand4 = row;
  // An employer rate of zero switches a band off, and its wages fall to the next lower band that
  // has one. Without band 4, 1500.01 is in band 3; without bands 3 and 4, 750.01 is in band 2.
  // Band 5 is not affected: 5000.01 stays there.
  noBand4.erRate[3] = Money();
  RateRow noBand34 = noBand4;
  noBand34.erRate[2] = Money();

  struct Case {
    const RateRow* row;
    const char* wage;
    int band;
  };
  // A negative wage belongs to band 0, like anything up to 50. Each edge is tested together with
  // the cent above it, which is where a wrong comparison would show.
  const Case cases[] = {
      {&row, "-10", 0},       {&row, "50", 0},          {&row, "50.01", 1},
      {&row, "500", 1},       {&row, "500.01", 2},      {&row, "750", 2},
      {&row, "750.01", 3},    {&row, "1500", 3},        {&row, "1500.01", 4},
      {&row, "5000", 4},      {&row, "5000.01", 5},     {&noBand4, "1500.01", 3},
      {&noBand4, "5000", 3},  {&noBand4, "5000.01", 5}, {&noBand34, "750.01", 2},
      {&noBand34, "5000", 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(bandFor(*c.row, m(c.wage)).band, c.band) << "wage " << c.wage;
  }
}

TEST(Bands, CarryTheirOwnRatesAndEveryBandTheMaximums) {
  const RateRow row = bandedRow();
  // Band 0 has no rates, yet it still carries the row's maximums, which owCeiling reads from the
  // band it is given.
  const Band b0 = bandFor(row, m("10"));
  EXPECT_EQ(b0.erRate, Money());
  EXPECT_EQ(b0.eeRate, Money());
  EXPECT_EQ(b0.maxWageEr, m("850"));
  EXPECT_EQ(b0.maxWageEe, m("1000"));

  // 1000 lies between 750 and 1500, so this is band 3 and all its values come from index 2.
  const Band b3 = bandFor(row, m("1000"));
  EXPECT_EQ(b3.erRate, m("0.03"));
  EXPECT_EQ(b3.eeRate, m("0.3"));
  EXPECT_EQ(b3.addEr, m("3"));
  EXPECT_EQ(b3.addEe, m("30"));
  EXPECT_EQ(b3.minusEr, m("300"));
  EXPECT_EQ(b3.minusEe, m("3000"));
  EXPECT_EQ(b3.maxWageEe, m("1000"));

  // Band 5 takes its rates from s5ErOw and s5AwEe and has no additions or deductions, so the large
  // values in the arrays must not show up here.
  const Band b5 = bandFor(row, m("9000"));
  EXPECT_EQ(b5.erRate, m("0.17"));
  EXPECT_EQ(b5.eeRate, m("0.2"));
  EXPECT_EQ(b5.addEe, Money());
  EXPECT_EQ(b5.minusEe, Money());
  EXPECT_EQ(b5.maxWageEr, m("850"));
}

// ---- Band formulas --------------------------------------------------------------------------

TEST(Formulas, RoundTheTotalAndCutTheEmployeeShare) {
  struct Case {
    const char* what;
    Band band;
    const char* wage;
    const char* ee;
    const char* er;
  };
  // The deductions come before the additions in the parameter list, and within each pair the
  // employer comes first. What a case leaves out is zero.
  auto band = [](int n, const char* er, const char* ee, const char* minusEr = "0",
                 const char* minusEe = "0", const char* addEr = "0", const char* addEe = "0") {
    Band b;
    b.band = n;
    b.erRate = m(er);
    b.eeRate = m(ee);
    b.minusEr = m(minusEr);
    b.minusEe = m(minusEe);
    b.addEr = m(addEr);
    b.addEe = m(addEe);
    return b;
  };
  // The total is rounded, the employee's share is cut to whole dollars, and the employer gets the
  // difference. For 1234.56 the total 456.7872 becomes 457 and the employee's 246.912 becomes 246,
  // leaving 211. In band 2 the deduction comes off the wage before the rate and the addition
  // follows: 0.16 × (600 - 100) + 5 = 85 and 0.6 × (600 - 500) + 10 = 70. An addition counts only
  // where its rate is not zero, and band 1 ignores an employee rate.
  const Case cases[] = {
      {"band 5", band(5, "0.17", "0.2"), "1234.56", "-246", "211"},  // 246.912; 456.7872
      // 1.9999 × 0.5 = 0.99995 exactly: no whole dollar for the employee, the total rounds up.
      {"band 5 exact product", band(5, "0", "0.5"), "1.9999", "0", "1"},
      {"band 5 half", band(5, "0.1", "0.2"), "5", "-1", "1"},  // total 1.50 goes to 2
      {"band 2 minus and add on both sides", band(2, "0.16", "0.6", "100", "500", "5", "10"), "600",
       "-70", "85"},
      {"band 3 employee rate 0 ignores its addition", band(3, "0.1", "0", "0", "0", "0", "10"),
       "1000", "0", "100"},
      {"band 4 half goes up", band(4, "0.1", "0.2"), "5", "-1", "1"},
      {"band 4 cents of the employee go to the employer", band(4, "0.16", "0.2"), "3333.33", "-666",
       "534"},
      {"band 1 half goes up", band(1, "0.16", "0.2"), "303.125", "0", "49"},  // 48.50
      {"band 1 minus", band(1, "0.1", "0", "100"), "600", "0", "50"},
      {"band 1 employer rate 0", band(1, "0", "0", "0", "0", "5"), "600", "0", "0"},
      {"band 0", band(0, "0.16", "0.2"), "5000", "0", "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Contribution got = contribute(c.band, m(c.wage));
    EXPECT_EQ(got.ee, m(c.ee));
    EXPECT_EQ(got.er, m(c.er));
  }
}

// ---- Periods, ages, categories --------------------------------------------------------------

TEST(Periods, ChooseTableAndEffectiveYear) {
  struct Case {
    const char* period;
    const char* table;
    int year;
  };
  // The table changes with July 2007 and September 2010. The year is the period's own up to 2013,
  // then 2015 for all of 2014, and 2016 from 2015 on, so 201806 still finds the 2016 rows.
  const Case cases[] = {
      {"200706", "CPF", 2007},     {"200707", "CPFNEW", 2007},  {"201008", "CPFNEW", 2010},
      {"201009", "CPFNEW2", 2010}, {"201312", "CPFNEW2", 2013}, {"201401", "CPFNEW2", 2015},
      {"201412", "CPFNEW2", 2015}, {"201501", "CPFNEW2", 2016}, {"201806", "CPFNEW2", 2016},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rateTableFor(q(c.period)), q(c.table)) << c.period;
    EXPECT_EQ(effectiveYear(q(c.period)), c.year) << c.period;
  }
}

TEST(Ages, CountWholeMonthsAndIgnoreTheDay) {
  struct Case {
    QDate born;
    const char* period;
    const char* age;
  };
  // Only year and month count, and the months are divided by 12 and rounded to two decimals:
  // December 1963 to January 2014 is 601 months, or 50.08. A birth after the period gives a
  // negative age instead of an error.
  const Case cases[] = {
      {QDate(1963, 12, 31), "201312", "50"},
      {QDate(1963, 12, 31), "201401", "50.08"},  // one month older, though not a day has passed
      {QDate(1963, 12, 1), "201401", "50.08"},
      {QDate(1964, 1, 31), "201401", "50"},
      {QDate(2014, 1, 15), "201403", "0.17"},   // 2/12 rounded
      {QDate(2014, 3, 15), "201401", "-0.17"},  // half away from zero, both signs
      {QDate(2012, 6, 30), "201312", "1.5"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ageInPeriod(c.born, q(c.period)), m(c.age))
        << c.born.toString(Qt::ISODate).toStdString() << " in " << c.period;
  }
  // An empty date is long ago: the last age band, a resident of many years.
  EXPECT_GT(ageInPeriod(QDate(), q("201406")), m("100"));
}

TEST(Categories, MapTheClassAndTheYearsOfResidence) {
  // From May 1980 to June 2014 is 409 months, which gives the 34.08 expected for every class
  // below.
  const QDate born(1980, 5, 20);
  struct Case {
    const char* fundClass;
    QDate approved;
    const char* cpfCat;  // nullptr: no contribution
  };
  // Up to 12 months after approval a resident is in the first year, up to 24 in the second, and
  // later in PR3, where the classes PR and PR_ER meet. The day is ignored here too: approval on 28
  // June 2013 is exactly 12 months before June 2014. An unknown or empty class gives no category
  // at all.
  const Case cases[] = {
      {"CLASS1", QDate(), "S"},
      {"COW", QDate(), "COW"},
      {"CSM", QDate(), "CSM"},
      {"NPE", QDate(), "NPE"},
      {"PEN", QDate(), "PEN"},
      {"PR", QDate(2013, 6, 28), "PR1"},  // 12 months
      {"PR", QDate(2013, 5, 1), "PR2"},   // 13 months
      {"PR", QDate(2012, 12, 1), "PR2"},  // 18 months
      {"PR", QDate(2012, 6, 1), "PR2"},   // 24 months
      {"PR", QDate(2012, 5, 1), "PR3"},   // 25 months
      {"PR_ER", QDate(2013, 6, 1), "PR1_ER"},
      {"PR_ER", QDate(2012, 12, 1), "PR2_ER"},
      {"PR_ER", QDate(2012, 5, 1), "PR3"},
      {"PR", QDate(), "PR3"},  // approval date not kept
      {"FOREIGN", QDate(), nullptr},
      {"", QDate(), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("class ") + c.fundClass);
    const auto got = categoryFor(q(c.fundClass), born, c.approved, q("201406"));
    if (!c.cpfCat) {
      EXPECT_FALSE(got.has_value());
      continue;
    }
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->cpfCat.toStdString(), c.cpfCat);
    EXPECT_EQ(got->age, m("34.08"));
  }
  // December 2012 to June 2014 is 18 months, so 1.5 years, although the last day of December is
  // later in its month than any day of June.
  const auto pr = categoryFor(q("PR"), born, QDate(2012, 12, 31), q("201406"));
  ASSERT_TRUE(pr.has_value());
  EXPECT_EQ(pr->prYears, m("1.5"));
}

// ---- Ceilings -------------------------------------------------------------------------------

TEST(Ceilings, FollowTheScheduleByPeriod) {
  struct Case {
    const char* name;
    const char* period;
    QDate terminated;
    int amount;
  };
  // The pairs of neighbouring periods fix the month in which an amount changes, for example 201108
  // and 201109 for OWLIMIT. The termination date matters in 2011: leaving by 31 August keeps OWAW
  // at 76500, leaving a day later gives 79333. The same date has no effect on 201412.
  const Case cases[] = {
      {"OWLIMIT", "200312", {}, 6000},
      {"OWLIMIT", "200401", {}, 5500},
      {"OWLIMIT", "200512", {}, 5000},
      {"OWLIMIT", "200601", {}, 4500},
      {"OWLIMIT", "201108", {}, 4500},
      {"OWLIMIT", "201109", {}, 5000},
      {"OWLIMIT", "201406", {}, 5000},
      {"OWLIMITGOV", "201406", {}, 5500},
      {"OWLIMITGOV", "201012", {}, 5000},
      {"OW", "201110", {}, 23333},
      {"OW", "201201", {}, 60000},
      {"OWAW", "200412", {}, 93500},
      {"OWAW", "201108", {}, 76500},
      {"OWAW", "201112", {}, 79333},
      {"OWAW", "201112", QDate(2011, 8, 31), 76500},
      {"OWAW", "201112", QDate(2011, 9, 1), 79333},
      {"OWAW", "201412", QDate(2011, 8, 31), 85000},
      {"PERCENT", "200312", {}, 40},
      {"PERCENT", "200406", {}, 33},
      {"PERCENT", "201406", {}, 30},
  };
  for (const Case& c : cases) {
    const auto got = ceiling(q(c.name), q(c.period), c.terminated);
    ASSERT_TRUE(got.ok()) << c.name;
    EXPECT_EQ(*got, Money::fromDollars(c.amount)) << c.name << " " << c.period;
  }
  // A name the schedule does not know gives an error and not a zero, which a caller could take for
  // a real ceiling. The termination date may be left out.
  const auto unknown = ceiling(q("AWLIMIT"), q("201406"));
  ASSERT_FALSE(unknown.ok());
  EXPECT_EQ(unknown.message().toStdString(), "Invalid Parameter : AWLIMIT");
}

TEST(Ceilings, MonthlyOrdinaryWageCeiling) {
  // Three bands for three ways to a ceiling: one with an employee rate and a maximum, one without
  // an employee rate, and one with a rate but no maximum.
  Band full;
  full.band = 5;
  full.eeRate = m("0.2");
  full.maxWageEe = m("1000");
  Band employerOnly;
  employerOnly.band = 1;
  employerOnly.maxWageEe = m("900");
  Band noMaximum = full;
  noMaximum.maxWageEe = Money();

  // From 201109 the schedule decides and the band does not matter. Before that, a band with both
  // an employee rate and a maximum gives maximum ÷ rate. Without either of them there is nothing
  // to divide, and a fixed amount is used: 4500 in 201012 and 6000 in 200706.
  EXPECT_EQ(owCeiling(q("201406"), full), m("5000"));  // OW of 6000 counts as 5000
  EXPECT_EQ(owCeiling(q("201109"), employerOnly), m("5000"));
  EXPECT_EQ(owCeiling(q("201012"), full), m("5000"));  // 1000 ÷ 0.2
  EXPECT_EQ(owCeiling(q("201012"), employerOnly), m("4500"));
  EXPECT_EQ(owCeiling(q("200706"), full), m("5000"));
  EXPECT_EQ(owCeiling(q("200706"), noMaximum), m("6000"));
  EXPECT_EQ(owCeiling(q("200706"), employerOnly), m("6000"));
}

// ---- Stored rates and loading ---------------------------------------------------------------

TEST(StoredRates, AboveOneArePercentages) {
  struct Case {
    double stored;
    const char* rate;
  };
  // Anything above 1 is divided by 100, so 17 and 0.17 mean the same rate. Exactly 1 stays 1, a
  // rate of 100 %, while 1.5 becomes 0.015.
  const Case cases[] = {{17, "0.17"}, {0.17, "0.17"}, {55.5, "0.555"}, {0.555, "0.555"},
                        {1, "1"},     {1.5, "0.015"}, {0, "0"}};
  for (const Case& c : cases) EXPECT_EQ(rateFromStored(c.stored), m(c.rate)) << c.stored;
}

// Gives each test an empty scratch company on the engine under test. Unlike the engine's own tests
// it stores no standard rows, so a test sees only what it inserts.
class RateTablesOnEngine : public testing::TestWithParam<Engine> {
 protected:
  ye::test::ScratchCompany company{GetParam()};
  // Members are initialised in the order they are declared, so company has to stand before this
  // reference to its database.
  data::Database& db = company.db();

  void insert(const char* table, QVariantMap columns) {
    Status s = data::insertRow(db, q(table), columns);
    ASSERT_TRUE(s.ok()) << s.message().toStdString();
  }
  // Only the key and the age limits are filled in; the rate columns stay unset, which is enough
  // for tests of the row choice. An upper limit of 0 means that the band has no end.
  static QVariantMap ageRow(int year, const char* cat, int ageType, double from, double to) {
    return {{q("YEAR"), year},
            {q("CPF_CAT"), q(cat)},
            {q("CPF_AGE_TYPE"), ageType},
            {q("AGE_FROM"), from},
            {q("AGE_TO"), to}};
  }
};

TEST_P(RateTablesOnEngine, FindTakesTheFirstAgeBandInKeyOrder) {
  // Inserted out of key order; bands 1 and 2 both hold 50.
  insert("CPFNEW2", ageRow(2015, "S", 3, 55.01, 0));
  insert("CPFNEW2", ageRow(2015, "S", 2, 50, 55));
  insert("CPFNEW2", ageRow(2015, "S", 1, 0, 50));
  insert("CPFNEW2", ageRow(2015, "PR1", 1, 0, 0));
  insert("CPFNEW2", ageRow(2016, "S", 1, 0, 0));
  // The one row here with a lower limit above zero and a real upper limit, so an age can fall
  // outside on either side.
  insert("CPFNEW2", ageRow(2013, "S", 1, 16, 60));
  insert("CPFNEW", ageRow(2008, "S", 7, 0, 0));
  insert("CPF", ageRow(2006, "S", 1, 0, 0));

  auto tables = RateTables::load(db);
  ASSERT_TRUE(tables.ok()) << tables.message().toStdString();
  struct Case {
    const char* period;
    const char* cat;
    const char* age;
    int year;
    int ageType;  // 0: no row
  };
  // Age 50 fits bands 1 and 2 and must give 1, the first by key and not by insertion. 15.92 and
  // 60.08 lie just outside the 2013 row of 16 to 60. A missing category or year gives no row
  // instead of a neighbouring one: PR2 has none, nor has 2010. The CPF row stored for 2006 is not
  // found either.
  const Case cases[] = {
      {"201406", "S", "30", 2015, 1},    {"201406", "S", "50", 2015, 1},
      {"201406", "S", "50.08", 2015, 2}, {"201406", "S", "55", 2015, 2},
      {"201406", "S", "55.01", 2015, 3}, {"201406", "S", "99", 2015, 3},
      {"201406", "PR1", "40", 2015, 1},  {"201406", "PR2", "40", 0, 0},
      {"201506", "S", "99", 2016, 1},    {"201306", "S", "16", 2013, 1},
      {"201306", "S", "15.92", 0, 0},    {"201306", "S", "60.08", 0, 0},
      {"201012", "S", "30", 0, 0},       {"200801", "S", "30", 2008, 7},
      {"200612", "S", "30", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.period) + " " + c.cat + " age " + c.age);
    const RateRow* row = tables->find(q(c.period), q(c.cat), m(c.age));
    if (c.ageType == 0) {
      EXPECT_EQ(row, nullptr);
      continue;
    }
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->year, c.year);
    EXPECT_EQ(row->ageType, c.ageType);
  }
}

TEST_P(RateTablesOnEngine, RatesStoredAsPercentOrFractionGiveTheSameContribution) {
  // Builds one complete row whose rates the caller gives in either form. SALARY_TO3 and SALARY_TO4
  // are equal, so band 3 is empty and wages above 750 go to band 4.
  auto rates = [](const char* cat, double er, double ee, double factor) {
    QVariantMap r = ageRow(2015, cat, 1, 0, 0);
    const std::pair<const char*, double> values[] = {
        {"SALARY_TO1", 50},   {"SALARY_TO2", 500},    {"SALARY_TO3", 750}, {"SALARY_TO4", 750},
        {"SALARY_TO5", 5000}, {"S1_ER%", er},         {"S2_ER%", er},      {"S2_EE%", factor},
        {"S2_MINUS_EE", 500}, {"S4_ER%", er},         {"S4_EE%", ee},      {"S5_ER_OW", er},
        {"S5_AW_EE", ee},     {"S5_MAXWAGE_EE", 1000}};
    for (const auto& [name, value] : values) r.insert(q(name), value);
    return r;
  };
  // The same rates, once as percentages and once as fractions. The two categories only serve to
  // keep both rows in one table under different keys.
  insert("CPFNEW2", rates("S", 17, 20, 60));
  insert("CPFNEW2", rates("PR3", 0.17, 0.2, 0.6));
  auto tables = RateTables::load(db);
  ASSERT_TRUE(tables.ok()) << tables.message().toStdString();
  const RateRow* percent = tables->find(q("201406"), q("S"), m("30"));
  const RateRow* fraction = tables->find(q("201406"), q("PR3"), m("30"));
  ASSERT_NE(percent, nullptr);
  ASSERT_NE(fraction, nullptr);
  EXPECT_EQ(percent->eeRate[1], m("0.6"));
  EXPECT_EQ(percent->minusEe[1], m("500"));
  // One wage for each of the bands 1, 2, 4 and 5, so every rate column set above is used.
  for (const char* wage : {"300", "612.34", "3333.33", "7000"}) {
    const Contribution a = contribute(bandFor(*percent, m(wage)), m(wage));
    const Contribution b = contribute(bandFor(*fraction, m(wage)), m(wage));
    EXPECT_EQ(a.ee, b.ee) << wage;
    EXPECT_EQ(a.er, b.er) << wage;
  }
  // 612.34: 17 % of it plus 0.6 of 112.34 = 104.0978 + 67.404, employee 67.
  const Contribution c = contribute(bandFor(*percent, m("612.34")), m("612.34"));
  // The total of 171.5018 rounds to 172, and the employer pays that less the employee's 67.
  EXPECT_EQ(c.ee, m("-67"));
  EXPECT_EQ(c.er, m("105"));
}

TEST_P(RateTablesOnEngine, StandardRowsReadBackAsWritten) {
  const auto rows = standardRates2014();
  for (const auto& [table, row] : rows) {
    Status s = data::insertRow(db, table, row.toColumns());
    ASSERT_TRUE(s.ok()) << s.message().toStdString();
  }
  // A rate of 1 % or less cannot be a stored percentage; it must survive as a fraction.
  RateRow small = rows.front().second;
  // 2013 keeps this row's key apart from the standard rows and lets period 201306 find it.
  small.year = 2013;
  small.erRate[0] = m("0.01");
  small.eeRate[0] = m("0.005");
  insert("CPFNEW2", small.toColumns());

  auto tables = RateTables::load(db);
  ASSERT_TRUE(tables.ok()) << tables.message().toStdString();
  for (const auto& [table, row] : rows) {
    // A band's upper limit belongs to that band and to none before it, so it finds exactly the row
    // that was written. The open last band has no limit and takes 99 instead.
    const Money age = row.ageTo.isZero() ? m("99") : row.ageTo;
    // The way back from a year key to a period: rows of 2015 are reached from 2014 and rows of
    // 2016 from 2015.
    const QString period = row.year == 2015 ? q("201406") : q("201506");
    const RateRow* loaded = tables->find(period, row.category, age);
    ASSERT_NE(loaded, nullptr) << row.category.toStdString() << " " << row.ageType;
    // Whole column maps are compared, so a field that is dropped or rounded on the way through the
    // database shows up without a check of its own.
    EXPECT_EQ(loaded->toColumns(), row.toColumns()) << describe(loaded->toColumns());
  }
  // The changed row was copied from the first of the standard rows, whose age band includes 30.
  const RateRow* loaded = tables->find(q("201306"), small.category, m("30"));
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->erRate[0], m("0.01"));
  EXPECT_EQ(loaded->eeRate[0], m("0.005"));
}

// Only the tests that load tables run once per engine. The others in this file need no database
// and run once.
INSTANTIATE_TEST_SUITE_P(Engines, RateTablesOnEngine, testing::ValuesIn(ye::test::engines()),
                         ye::test::engineName);

}  // namespace
