#pragma once
// Rounding of doubles that did not come from a money column (ages, percentages): amounts
// read from storage are Money and round with its own functions.

namespace ye {

// x rounded half away from zero to n decimals (0 <= n <= 15). The scaled value gets a half
// added in extended precision and is then stored as a double before its fraction is dropped;
// that last step is what takes the double just below 2.675 to 2.68. Results smaller than
// 1e-8 in magnitude are 0.
[[nodiscard]] double roundHalfAway(double x, int n);

}  // namespace ye
