// Five-decimal amounts: read from the stored doubles exactly, and rounded only by name.

#include "base/money.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using ye::Scaled5;

namespace {

TEST(Scaled5Test, ReadFromStoredDoublesToTheNearestUnit) {
  struct Case {
    double stored;
    std::int64_t units;
  };
  const Case cases[] = {
      {1.5, 150000},  {2.12345, 212345},  // the double is a little below: still the written value
      {0.00001, 1},   {123456.78901, 12345678901}, {-2.12345, -212345},
      {0.0000051, 1},  // beyond the fifth decimal: to the nearest unit
      {-0.000004, 0}, {std::nan(""), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    EXPECT_EQ(Scaled5::fromDouble(c.stored).units(), c.units);
  }
  EXPECT_THROW((void)Scaled5::fromDouble(1e300), ye::AmountOverflow);
  EXPECT_THROW((void)Scaled5::fromDouble(-1e300), ye::AmountOverflow);
  // Every five-decimal value written as a double reads back as itself.
  for (std::int64_t units = -2000000; units <= 2000000; units += 7919)
    EXPECT_EQ(Scaled5::fromDouble(static_cast<double>(units) / 100000.0).units(), units);
}

TEST(Scaled5Test, RoundingsAreNamed) {
  const Scaled5 v = Scaled5::fromUnits(123456);  // 1.23456
  EXPECT_EQ(v.roundTo(4).units(), 123460);
  EXPECT_EQ(v.roundTo(2).units(), 123000);
  EXPECT_EQ(v.cutTo(4).units(), 123450);
  EXPECT_EQ(Scaled5::fromUnits(-150000).roundTo(0).units(), -200000);
  EXPECT_EQ(Scaled5::fromUnits(-150000).cutTo(0).units(), -100000);
  EXPECT_EQ(Scaled5::fromUnits(149999).roundTo(0).units(), 100000);
  EXPECT_EQ((v + Scaled5::fromUnits(4)).units(), 123460);
  EXPECT_TRUE(Scaled5().isZero());
  EXPECT_LT(Scaled5::fromUnits(-1), Scaled5());
}

}  // namespace
