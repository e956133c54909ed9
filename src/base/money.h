#pragma once
// Dollar amounts and rates as an exact count of 1/10000 dollar.
//
// Payroll columns hold doubles; an amount becomes a Money when it is read and a double again
// only when it is written, so that sums and CPF shares computed in between are exact. Every
// rounding is a named function and rounds half away from zero unless its name says otherwise
// (up, cut). Rates use the same unit: 16% is Money::fromUnits(1600).

#include <cassert>
#include <compare>
#include <concepts>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

namespace ye {

class Money {
 public:
  static constexpr int kDecimals = 4;
  static constexpr std::int64_t kUnitsPerDollar = 10000;

  constexpr Money() = default;

  [[nodiscard]] static constexpr Money fromUnits(std::int64_t units) {
    Money m;
    m.m_units = units;
    return m;
  }
  [[nodiscard]] static constexpr Money fromDollars(std::int64_t dollars) {
    return fromUnits(dollars * kUnitsPerDollar);
  }

  // The storage boundary. fromDouble rounds half away from zero to 1/10000, so a double
  // written by toDouble always reads back as the same Money. NaN reads as zero; values
  // beyond the range saturate.
  [[nodiscard]] static Money fromDouble(double value);
  [[nodiscard]] double toDouble() const;

  // Plain decimal text: optional sign, digits, optional point and at most four decimals
  // ("1234.56", "-0.5", "12", "+3.1", ".5"). No blanks, separators or exponents.
  [[nodiscard]] static std::optional<Money> parse(std::string_view text);
  // Rounded half away from zero to 0..4 decimals, no thousands separators, never "-0.00".
  [[nodiscard]] std::string toString(int decimals = 2) const;

  [[nodiscard]] constexpr std::int64_t units() const { return m_units; }
  [[nodiscard]] constexpr bool isZero() const { return m_units == 0; }
  [[nodiscard]] constexpr Money abs() const { return fromUnits(m_units < 0 ? -m_units : m_units); }

  constexpr auto operator<=>(const Money&) const = default;

  constexpr Money operator-() const { return fromUnits(-m_units); }
  constexpr Money& operator+=(Money other) {
    m_units += other.m_units;
    return *this;
  }
  constexpr Money& operator-=(Money other) {
    m_units -= other.m_units;
    return *this;
  }
  constexpr Money& operator*=(std::int64_t factor) {
    m_units *= factor;
    return *this;
  }
  friend constexpr Money operator+(Money a, Money b) { return a += b; }
  friend constexpr Money operator-(Money a, Money b) { return a -= b; }
  friend constexpr Money operator*(Money a, std::int64_t factor) { return a *= factor; }
  friend constexpr Money operator*(std::int64_t factor, Money a) { return a *= factor; }
  // A fractional factor would be cut silently to an integer; use mulRate or mulDiv.
  template <std::floating_point F>
  friend Money operator*(Money, F) = delete;
  template <std::floating_point F>
  friend Money operator*(F, Money) = delete;

  // this × rate, both in 1/10000 units, rounded half away from zero to 1/10000.
  // The product is formed in 128 bits, so it cannot overflow on the way.
  [[nodiscard]] Money mulRate(Money rate) const;
  // this × num ÷ den rounded half away from zero to 1/10000 (monthly share, days of a year).
  // den must not be 0.
  [[nodiscard]] Money mulDiv(std::int64_t num, std::int64_t den) const;

  // Half away from zero to 0..4 decimals.
  [[nodiscard]] constexpr Money roundTo(int decimals) const {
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
  // Nearest whole dollar, half away from zero.
  [[nodiscard]] constexpr Money roundDollar() const { return roundTo(0); }
  // Next whole dollar when there is a positive fraction; a negative amount only loses its
  // fraction, so it moves towards zero (-2.50 becomes -2.00).
  [[nodiscard]] constexpr Money upDollar() const {
    std::int64_t q = m_units / kUnitsPerDollar;
    if (m_units % kUnitsPerDollar > 0) ++q;
    return fromUnits(q * kUnitsPerDollar);
  }
  // The cents dropped, towards zero.
  [[nodiscard]] constexpr Money cutDollar() const { return cutTo(0); }
  // Decimals beyond 0..4 dropped, towards zero.
  [[nodiscard]] constexpr Money cutTo(int decimals) const {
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

// Four decimals, for logs and test failure messages.
std::ostream& operator<<(std::ostream& out, Money m);

}  // namespace ye
