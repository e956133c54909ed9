#include "submission/scaled5.h"

#include <cmath>
#include <limits>

namespace ye::submission {

namespace {
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
}

Scaled5 Scaled5::fromDouble(double value) {
  if (std::isnan(value)) return {};
  // In extended precision the product stays far closer to the written decimal than half a
  // unit, so the nearest unit is the value that was stored.
  const long double scaled = static_cast<long double>(value) * kUnitsPerOne;
  if (scaled >= 0x1p63L) return fromUnits(kMax);
  if (scaled <= -0x1p63L) return fromUnits(-kMax);
  return fromUnits(std::llround(scaled));  // halves go away from zero
}

}  // namespace ye::submission
