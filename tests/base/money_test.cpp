/*
 * Checks Money, an amount held as a whole number of ten-thousandths of a dollar in 64 bits, so
 * 2.675 is 26750 units. Most tests build amounts straight from units and compare units, which
 * keeps doubles out of the expected values. Conversions from double and text, arithmetic, rounding
 * and scaling are each covered, with halves going away from zero. Results outside the range must
 * throw AmountOverflow, while text that cannot be held is refused with an empty optional.
 */
#include "base/money.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace ye {
namespace {

// The largest unit count, which is 922337203685477.5807 dollars.
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

// Takes raw units, not dollars: units(10000) is one dollar.
Money units(std::int64_t u) { return Money::fromUnits(u); }

TEST(Money, StoredDoubleReadsBackAsTheSameAmount) {
  std::vector<std::int64_t> values;
  for (std::int64_t u : {0LL, 1LL, 5LL, 99LL, 100LL, 1000LL, 3000LL, 12345LL, 26750LL, 99999999LL,
                         9999999999999LL, 10000000000000LL, 10000000000001LL, 123456789012345LL}) {
    // Both signs go in, because rounding on the way back from a double has to be symmetric about
    // zero.
    values.push_back(u);
    values.push_back(-u);
  }
  // A spread of amounts up to a billion dollars either side, cents and sub-cents alike.
  std::mt19937_64 rng(20141231);
  // The bounds are in units: 10^13 of them are one billion dollars.
  std::uniform_int_distribution<std::int64_t> spread(-10000000000000, 10000000000000);
  for (int i = 0; i < 200000; ++i) values.push_back(spread(rng));

  for (std::int64_t u : values) {
    const Money m = units(u);
    // ASSERT stops at the first mismatch; with over 200,000 values EXPECT could flood the output.
    ASSERT_EQ(Money::fromDouble(m.toDouble()), m) << u;
  }
}

TEST(Money, FromDoubleRoundsToTheNearestUnit) {
  struct Case {
    double stored;
    std::int64_t units;
  };
  const Case cases[] = {
      {2.675, 26750},   {-2.675, -26750}, {0.1, 1000},   {1.23456, 12346},      {-1.23456, -12346},
      {1.23454, 12345}, {0.00004, 0},     {-0.00004, 0}, {1e9, 10000000000000},
  };
  for (const Case& c : cases) EXPECT_EQ(Money::fromDouble(c.stored), units(c.units)) << c.stored;

  // NaN reads as zero, whereas a finite value out of range throws.
  EXPECT_EQ(Money::fromDouble(std::nan("")), Money{});
  EXPECT_THROW((void)Money::fromDouble(1e300), AmountOverflow);
  EXPECT_THROW((void)Money::fromDouble(-1e20), AmountOverflow);
  // 9e14 dollars are 9 x 10^18 units, just inside the 64-bit limit of about 9.22 x 10^18.
  EXPECT_EQ(Money::fromDouble(9e14), units(9000000000000000000));
}

TEST(Money, ArithmeticBeyondTheRangeThrowsInsteadOfWrapping) {
  const Money most = units(kMax);
  EXPECT_THROW((void)(most + units(1)), AmountOverflow);
  // Two units are needed here: the negative range reaches one unit further, so -most - 1 still
  // fits.
  EXPECT_THROW((void)(-most - units(2)), AmountOverflow);
  EXPECT_THROW((void)(most * 2), AmountOverflow);
  EXPECT_THROW((void)most.mulRate(Money::fromDollars(2)), AmountOverflow);
  // The range is judged on the final result: most x 3 / 2 is still too large after the division,
  // while a large product that divides back into range is accepted in the MulDiv test.
  EXPECT_THROW((void)most.mulDiv(3, 2), AmountOverflow);
  EXPECT_EQ(most + units(-1), units(kMax - 1));
  EXPECT_EQ((-most).abs(), most);
  try {
    (void)Money::fromDouble(1e20);
  } catch (const AmountOverflow& e) {
    // The message quotes the offending amount, so its exact wording is held here.
    EXPECT_STREQ(e.what(), "the amount 1e+20 is beyond what the program can hold");
  }
}

TEST(Money, SumsOfStoredAmountsAreExact) {
  // Ten times 0.1 is not 1.0 in doubles; it must be in Money.
  Money sum;
  // Each 0.1 becomes exactly 1000 units on reading, so ten of them make 10000, one dollar, with no
  // error carried along.
  for (int i = 0; i < 10; ++i) sum += Money::fromDouble(0.1);
  EXPECT_EQ(sum, Money::fromDollars(1));

  const Money a = Money::fromDouble(1234.56);
  EXPECT_EQ(a * 3 - a - a, a);
  EXPECT_EQ(-a + a, Money{});
  EXPECT_LT(-a, Money{});
  EXPECT_EQ((-a).abs(), a);
}

// A text is an optional single sign, optional digits, and optionally a point followed by one to
// four digits; there must be at least one digit. "-0" gives plain zero.
TEST(Money, Parse) {
  struct Accepted {
    const char* text;
    std::int64_t units;
  };
  const Accepted accepted[] = {
      {"1234.56", 12345600},
      {"-0.5", -5000},
      {"12", 120000},
      {"+3.1", 31000},
      {".5", 5000},
      {"0.0001", 1},
      {"-.0001", -1},
      {"007", 70000},
      {"-0", 0},
      {"922337203685477.5807", kMax},
  };
  for (const Accepted& c : accepted) {
    const auto m = Money::parse(c.text);
    // ASSERT, because the next line dereferences the optional.
    ASSERT_TRUE(m.has_value()) << c.text;
    EXPECT_EQ(*m, units(c.units)) << c.text;
  }

  // A fifth decimal is refused even when it is zero, as nothing is rounded on parsing.
  // 922337203685477.5808 is one unit above the largest amount.
  const char* rejected[] = {
      "",
      "-",
      "+",
      ".",
      "1.",
      "1.23456",
      "1.00000",
      " 1",
      "1 ",
      "1,000",
      "1e3",
      "--1",
      "+-1",
      "1.2.3",
      "abc",
      "0x10",
      "922337203685477.5808",
      "99999999999999999999",
  };
  for (const char* text : rejected)
    EXPECT_FALSE(Money::parse(text).has_value()) << '"' << text << '"';
}

TEST(Money, ToStringRoundsHalfAwayFromZero) {
  struct Case {
    std::int64_t units;
    int decimals;
    const char* text;
  };
  const Case cases[] = {
      {12345600, 2, "1234.56"},
      {26750, 2, "2.68"},
      {-26750, 2, "-2.68"},
      {50, 2, "0.01"},
      {-50, 2, "-0.01"},
      {-49, 2, "0.00"},  // never "-0.00"
      {0, 2, "0.00"},
      {5, 3, "0.001"},
      {12345, 4, "1.2345"},
      {1000, 1, "0.1"},
      {15000, 0, "2"},
      {-15000, 0, "-2"},
      {10000000000000, 2, "1000000000.00"},
      {-10000000000005, 3, "-1000000000.001"},
  };
  // The sign is decided after rounding: -50 units are -0.005 and print as -0.01, but -49 units
  // round to zero and lose the minus.
  for (const Case& c : cases) EXPECT_EQ(units(c.units).toString(c.decimals), c.text) << c.units;
}

// roundDollar takes halves away from zero, upDollar goes towards positive infinity and the cuts go
// towards zero. They part on negatives: -2.675 rounds to -3 but goes up and is cut to -2.
TEST(Money, Rounding) {
  // amount, roundTo(2), roundDollar, upDollar, cutDollar, cutTo(2): all in units
  struct Case {
    std::int64_t amount, round2, dollar, up, cut, cut2;
  };
  const Case cases[] = {
      {26750, 26800, 30000, 30000, 20000, 26700},        // 2.675
      {-26750, -26800, -30000, -20000, -20000, -26700},  // -2.675
      {25000, 25000, 30000, 30000, 20000, 25000},        // 2.5
      {-25000, -25000, -30000, -20000, -20000, -25000},  // -2.5
      {20000, 20000, 20000, 20000, 20000, 20000},        // 2.00
      {-20000, -20000, -20000, -20000, -20000, -20000},  // -2.00
      {20001, 20000, 20000, 30000, 20000, 20000},        // 2.0001
      {-20001, -20000, -20000, -20000, -20000, -20000},  // -2.0001
      {4999, 5000, 0, 10000, 0, 4900},                   // 0.4999
      {50, 100, 0, 10000, 0, 0},                         // 0.005
      {-50, -100, 0, 0, 0, 0},                           // -0.005
      {-1, 0, 0, 0, 0, 0},                               // -0.0001
  };
  for (const Case& c : cases) {
    const Money m = units(c.amount);
    // Four decimals show the amount in full, so a failing row can be identified.
    SCOPED_TRACE(m.toString(4));
    EXPECT_EQ(m.roundTo(2), units(c.round2));
    EXPECT_EQ(m.roundDollar(), units(c.dollar));
    EXPECT_EQ(m.upDollar(), units(c.up));
    EXPECT_EQ(m.cutDollar(), units(c.cut));
    EXPECT_EQ(m.cutTo(2), units(c.cut2));
  }
  EXPECT_EQ(units(5).roundTo(3), units(10));
  EXPECT_EQ(units(-5).roundTo(3), units(-10));
  // Four decimals are the full precision, so rounding there changes nothing.
  EXPECT_EQ(units(-12345).roundTo(4), units(-12345));
  EXPECT_EQ(units(-12345).cutTo(3), units(-12340));
}

// The rate is itself a Money, so 36% is 3600 units. The product of the two unit counts is divided
// by 10000 and rounded once: 5550 x 2500000 / 10000 = 1387500.
TEST(Money, MulRate) {
  struct Case {
    std::int64_t amount, rate, product;
  };
  const Case cases[] = {
      {7500000, 3600, 2700000},   // 750 x 36% = 270
      {5550, 2500000, 1387500},   // 0.555 x 250 = 138.75
      {12345600, 1700, 2098752},  // 1234.56 x 17% = 209.8752
      {1, 5000, 1},               // 0.0001 x 0.5 = 0.00005 -> 0.0001
      {-1, 5000, -1},
      {1, -5000, -1},
      {-1, -5000, 1},
      {3, 5000, 2},    // 0.00015 -> 0.0002
      {-3, 5000, -2},  // -0.00015 -> -0.0002
      {1, 4999, 0},
      {-1, 4999, 0},
      // The product 10^19 does not fit in 64 bits; the result does.
      {1000000000000000, 10000, 1000000000000000},
      {1000000000000000, 3700, 370000000000000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(units(c.amount).mulRate(units(c.rate)), units(c.product))
        << c.amount << " x " << c.rate;
  }
}

// Multiplication comes before the single rounded division. 200000 x 2 / 3 is 133333; dividing
// first would round to 66667 and double to 133334. A negative divisor flips the sign, and rounding
// still goes by magnitude.
TEST(Money, MulDiv) {
  struct Case {
    std::int64_t amount, num, den, result;
  };
  const Case cases[] = {
      {10000000, 1, 12, 833333},        // 1000 / 12 = 83.33333..
      {120000000, 200, 365, 65753425},  // 12000 x 200 / 365 = 6575.342465..
      {1, 1, 2, 1},                     // halves away from zero
      {-1, 1, 2, -1},
      {1, 1, -2, -1},
      {-1, -1, -2, -1},
      {1, 1, 3, 0},
      {200000, 2, 3, 133333},
      {-200000, 2, 3, -133333},
      {1000000000000000, 36500, 365, 100000000000000000},  // wide intermediate
  };
  for (const Case& c : cases) {
    EXPECT_EQ(units(c.amount).mulDiv(c.num, c.den), units(c.result))
        << c.amount << " x " << c.num << " / " << c.den;
  }
}

}  // namespace
}  // namespace ye
