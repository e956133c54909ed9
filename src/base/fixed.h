#pragma once
// Exact decimal amounts: Fixed<N> counts 1/10^N of a whole unit in 64 bits.
//
// Fixed is Fixed<4>: dollar amounts and rates as 1/10000 dollar. Share prices, market values
// and share counts are Fixed<5>, the five decimals the share option records carry. Payroll
// columns hold doubles; a value becomes a Fixed when the data layer reads it and a double
// again only when the data layer writes it, so sums and CPF shares computed in between are
// exact. Every rounding is a named function and rounds half away from zero unless its name
// says otherwise (up, cut). Rates use the same unit: 16% is Fixed::fromUnits(1600). The whole
// unit is called a dollar in the names, whatever the value counts.

#include <cassert>
#include <compare>
#include <concepts>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace ye {

// An amount beyond what a Fixed holds (about 922 trillion dollars), read or computed: the
// computation of that employee stops with this reason instead of going on with a wrong sum.
class AmountOverflow : public std::overflow_error {
 public:
  explicit AmountOverflow(const std::string& what) : std::overflow_error(what) {}
};

template <int N>
class Fixed {
 public:
  static_assert(N >= 0 && N <= 9, "Fixed counts at most nine decimals");
  static constexpr int kDecimals = N;
  static constexpr std::int64_t kUnitsPerDollar = [] {
    std::int64_t p = 1;
    for (int i = 0; i < N; ++i) p *= 10;
    return p;
  }();

  constexpr Fixed() = default;

  [[nodiscard]] static constexpr Fixed fromUnits(std::int64_t units) {
    Fixed m;
    m.m_units = units;
    return m;
  }
  [[nodiscard]] static constexpr Fixed fromDollars(std::int64_t dollars) {
    return fromUnits(dollars * kUnitsPerDollar);
  }

  // Only the data layer converts, where a column is read or written. fromDouble rounds half
  // away from zero to the last decimal, so a double written by toDouble always reads back as
  // the same value. NaN reads as zero; a value beyond the range throws AmountOverflow.
  [[nodiscard]] static Fixed fromDouble(double value);
  [[nodiscard]] double toDouble() const;

  // Plain decimal text: optional sign, digits, optional point and at most N decimals
  // ("1234.56", "-0.5", "12", "+3.1", ".5"). No blanks, separators or exponents.
  [[nodiscard]] static std::optional<Fixed> parse(std::string_view text);
  // Rounded half away from zero to 0..N decimals, no thousands separators, never "-0.00".
  [[nodiscard]] std::string toString(int decimals = 2) const;

  [[nodiscard]] constexpr std::int64_t units() const { return m_units; }
  [[nodiscard]] constexpr bool isZero() const { return m_units == 0; }
  [[nodiscard]] constexpr Fixed abs() const { return m_units < 0 ? -*this : *this; }

  constexpr auto operator<=>(const Fixed&) const = default;

  // Sums and products are checked: one beyond the range throws AmountOverflow.
  constexpr Fixed operator-() const {
    std::int64_t out = 0;
    if (__builtin_sub_overflow(std::int64_t{0}, m_units, &out)) overflow();
    return fromUnits(out);
  }
  constexpr Fixed& operator+=(Fixed other) {
    if (__builtin_add_overflow(m_units, other.m_units, &m_units)) overflow();
    return *this;
  }
  constexpr Fixed& operator-=(Fixed other) {
    if (__builtin_sub_overflow(m_units, other.m_units, &m_units)) overflow();
    return *this;
  }
  constexpr Fixed& operator*=(std::int64_t factor) {
    if (__builtin_mul_overflow(m_units, factor, &m_units)) overflow();
    return *this;
  }
  friend constexpr Fixed operator+(Fixed a, Fixed b) { return a += b; }
  friend constexpr Fixed operator-(Fixed a, Fixed b) { return a -= b; }
  friend constexpr Fixed operator*(Fixed a, std::int64_t factor) { return a *= factor; }
  friend constexpr Fixed operator*(std::int64_t factor, Fixed a) { return a *= factor; }
  // A fractional factor would be cut silently to an integer; use mulRate or mulDiv.
  template <std::floating_point F>
  friend Fixed operator*(Fixed, F) = delete;
  template <std::floating_point F>
  friend Fixed operator*(F, Fixed) = delete;

  // this × rate, both in 1/10^N units, rounded half away from zero to 1/10^N.
  // The product is formed in 128 bits, so it cannot overflow on the way.
  [[nodiscard]] Fixed mulRate(Fixed rate) const;
  // this × num ÷ den rounded half away from zero to 1/10^N (monthly share, days of a year).
  // den must not be 0.
  [[nodiscard]] Fixed mulDiv(std::int64_t num, std::int64_t den) const;

  // Half away from zero to 0..N decimals.
  [[nodiscard]] constexpr Fixed roundTo(int decimals) const {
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
  [[nodiscard]] constexpr Fixed roundDollar() const { return roundTo(0); }
  // Next whole dollar when there is a positive fraction; a negative amount only loses its
  // fraction, so it moves towards zero (-2.50 becomes -2.00).
  [[nodiscard]] constexpr Fixed upDollar() const {
    std::int64_t q = m_units / kUnitsPerDollar;
    if (m_units % kUnitsPerDollar > 0) ++q;
    return fromUnits(q * kUnitsPerDollar);
  }
  // The cents dropped, towards zero.
  [[nodiscard]] constexpr Fixed cutDollar() const { return cutTo(0); }
  // Decimals beyond 0..N dropped, towards zero.
  [[nodiscard]] constexpr Fixed cutTo(int decimals) const {
    const std::int64_t step = stepFor(decimals);
    return fromUnits(m_units / step * step);
  }

 private:
  [[noreturn]] static void overflow() {
    throw AmountOverflow("the amounts add up beyond what the program can hold");
  }
  static constexpr std::int64_t stepFor(int decimals) {
    assert(decimals >= 0 && decimals <= kDecimals);
    std::int64_t step = 1;
    for (int i = decimals; i < kDecimals; ++i) step *= 10;
    return step;
  }

  std::int64_t m_units = 0;
};

// Every decimal, for logs and test failure messages.
template <int N>
std::ostream& operator<<(std::ostream& out, Fixed<N> m);

extern template class Fixed<4>;
extern template class Fixed<5>;

using Money = Fixed<4>;
using Scaled5 = Fixed<5>;

}  // namespace ye
