#include "base/fixed.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <ostream>
#include <string>

namespace ye {

namespace {

__extension__ typedef __int128 Wide;

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

// n ÷ d rounded half away from zero; d != 0.
Wide divideHalfAway(Wide n, Wide d) {
  assert(d != 0);
  if (d < 0) {
    n = -n;
    d = -d;
  }
  Wide q = n / d;
  const Wide r = n % d;
  if (r > 0 && r >= d - r) {
    ++q;
  } else if (r < 0 && -r >= d + r) {
    --q;
  }
  return q;
}

template <int N>
Fixed<N> narrow(Wide units) {
  if (units > kMax || units < std::numeric_limits<std::int64_t>::min())
    throw AmountOverflow("a product of amounts is beyond what the program can hold");
  return Fixed<N>::fromUnits(static_cast<std::int64_t>(units));
}

}  // namespace

template <int N>
Fixed<N> Fixed<N>::fromDouble(double value) {
  if (std::isnan(value)) return {};
  // The product in extended precision keeps the error far below half a unit for every
  // amount a payroll can hold, so the nearest unit is the one that was written.
  const long double scaled = static_cast<long double>(value) * kUnitsPerDollar;
  if (scaled >= 0x1p63L || scaled <= -0x1p63L) {
    char text[32];
    std::snprintf(text, sizeof text, "%.15g", value);
    throw AmountOverflow(std::string("the amount ") + text +
                         " is beyond what the program can hold");
  }
  return fromUnits(std::llround(scaled));  // halves go away from zero
}

template <int N>
double Fixed<N>::toDouble() const {
  // One correctly rounded division: the double nearest to the decimal amount.
  return static_cast<double>(m_units) / static_cast<double>(kUnitsPerDollar);
}

template <int N>
std::optional<Fixed<N>> Fixed<N>::parse(std::string_view text) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  auto isDigit = [&](std::size_t at) {
    return at < text.size() && text[at] >= '0' && text[at] <= '9';
  };

  constexpr std::int64_t kMaxDollars = kMax / kUnitsPerDollar;
  std::int64_t dollars = 0;
  int digits = 0;
  for (; isDigit(i); ++i, ++digits) {
    dollars = dollars * 10 + (text[i] - '0');
    if (dollars > kMaxDollars) return std::nullopt;
  }
  std::int64_t fraction = 0;
  int decimals = 0;
  if (i < text.size() && text[i] == '.') {
    ++i;
    for (; isDigit(i); ++i, ++decimals) {
      if (decimals == kDecimals) return std::nullopt;
      fraction = fraction * 10 + (text[i] - '0');
    }
    if (decimals == 0) return std::nullopt;
  }
  if (i != text.size() || digits + decimals == 0) return std::nullopt;
  for (int d = decimals; d < kDecimals; ++d) fraction *= 10;
  if (dollars == kMaxDollars && fraction > kMax % kUnitsPerDollar) return std::nullopt;

  const std::int64_t units = dollars * kUnitsPerDollar + fraction;
  return fromUnits(negative ? -units : units);
}

template <int N>
std::string Fixed<N>::toString(int decimals) const {
  const std::int64_t units = roundTo(decimals).units();
  // Rounded to a multiple of the last shown digit, so a negative value shows a non-zero digit.
  const bool negative = units < 0;
  const std::uint64_t magnitude =
      negative ? 0 - static_cast<std::uint64_t>(units) : static_cast<std::uint64_t>(units);

  std::string out = negative ? "-" : "";
  out += std::to_string(magnitude / kUnitsPerDollar);
  if (decimals > 0) {
    const std::string fraction = std::to_string(magnitude % kUnitsPerDollar + kUnitsPerDollar);
    out += '.';
    out += fraction.substr(1, static_cast<std::size_t>(decimals));  // skip the leading "1"
  }
  return out;
}

template <int N>
Fixed<N> Fixed<N>::mulRate(Fixed rate) const {
  return narrow<N>(divideHalfAway(Wide{m_units} * rate.m_units, kUnitsPerDollar));
}

template <int N>
Fixed<N> Fixed<N>::mulDiv(std::int64_t num, std::int64_t den) const {
  return narrow<N>(divideHalfAway(Wide{m_units} * num, den));
}

template <int N>
std::ostream& operator<<(std::ostream& out, Fixed<N> m) {
  return out << m.toString(Fixed<N>::kDecimals);
}

template class Fixed<4>;
template class Fixed<5>;
// Share figures as an import file gives them (up to nine decimals), before any rounding.
template class Fixed<9>;
template std::ostream& operator<<(std::ostream&, Fixed<4>);
template std::ostream& operator<<(std::ostream&, Fixed<5>);
template std::ostream& operator<<(std::ostream&, Fixed<9>);

}  // namespace ye
