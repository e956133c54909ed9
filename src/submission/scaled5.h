#pragma once
// Share prices, market values and share counts as an exact count of 1/100000: the share
// option records of the submission carry them with five decimals, one more than Money holds.
//
// The columns are doubles; a value becomes a Scaled5 when it is read, rounded half away from
// zero to the fifth decimal, and every further rounding is a named function.

#include <cassert>
#include <compare>
#include <cstdint>

namespace ye::submission {

class Scaled5 {
 public:
  static constexpr int kDecimals = 5;
  static constexpr std::int64_t kUnitsPerOne = 100000;

  constexpr Scaled5() = default;

  [[nodiscard]] static constexpr Scaled5 fromUnits(std::int64_t units) {
    Scaled5 s;
    s.m_units = units;
    return s;
  }
  // The storage boundary: half away from zero to 1/100000. NaN reads as zero; values beyond
  // the range saturate.
  [[nodiscard]] static Scaled5 fromDouble(double value);

  [[nodiscard]] constexpr std::int64_t units() const { return m_units; }
  [[nodiscard]] constexpr bool isZero() const { return m_units == 0; }

  constexpr auto operator<=>(const Scaled5&) const = default;
  constexpr Scaled5& operator+=(Scaled5 other) {
    m_units += other.m_units;
    return *this;
  }
  friend constexpr Scaled5 operator+(Scaled5 a, Scaled5 b) { return a += b; }

  // Half away from zero to 0..5 decimals.
  [[nodiscard]] constexpr Scaled5 roundTo(int decimals) const {
    const std::int64_t step = stepFor(decimals);
    std::int64_t q = m_units / step;
    const std::int64_t r = m_units % step;
    if (r > 0 && r >= step - r) {
      ++q;
    } else if (r < 0 && -r >= step + r) {
      --q;
    }
    return fromUnits(q * step);
  }
  // Decimals beyond 0..5 dropped, towards zero.
  [[nodiscard]] constexpr Scaled5 cutTo(int decimals) const {
    const std::int64_t step = stepFor(decimals);
    return fromUnits(m_units / step * step);
  }

 private:
  static constexpr std::int64_t stepFor(int decimals) {
    assert(decimals >= 0 && decimals <= kDecimals);
    std::int64_t step = 1;
    for (int i = decimals; i < kDecimals; ++i) step *= 10;
    return step;
  }

  std::int64_t m_units = 0;
};

}  // namespace ye::submission
