#include "base/numbers.h"

#include <cassert>
#include <cmath>
#include <limits>

namespace ye {

// The rounding rule depends on a wider type for its intermediate value; with a 53-bit long
// double, round(2.675, 2) would no longer give 2.68.
static_assert(std::numeric_limits<long double>::digits >= 64,
              "roundHalfAway needs an extended-precision long double");

double roundHalfAway(double x, int n) {
  assert(n >= 0 && n <= 15);
  long double m = 1;
  for (int i = 0; i < n; ++i) m *= 10;
  const long double half = x >= 0 ? 5000.0L : -5000.0L;
  const long double t = (static_cast<long double>(x) * m * 10000.0L + half) / 10000.0L;
  const double stored = static_cast<double>(t);
  const double result = std::trunc(stored) / static_cast<double>(m);
  return std::fabs(result) < 1e-8 ? 0.0 : result;
}

}  // namespace ye
