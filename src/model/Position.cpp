#include "kivcaptioning/Position.h"
#include "model/GridFraction.h"

#include <climits>
#include <cstdint>
#include <limits>

namespace kivcaptioning {

namespace {

// __extension__ keeps -Wpedantic quiet about the 128-bit type.
__extension__ typedef __int128 Int128;
__extension__ typedef unsigned __int128 UInt128;

// a/b < c/d for positive denominators, exactly.
bool FractionLess(const boost::rational<int>& a, const boost::rational<int>& b) {
  return std::int64_t(a.numerator()) * b.denominator() < std::int64_t(b.numerator()) * a.denominator();
}

// Lowest terms with a positive denominator, in a type where negating either operand cannot
// overflow; then the result must fit the fraction type.
template <class Signed, class Unsigned>
boost::rational<int> ReduceChecked(Signed n, Signed d) {
  if (d < 0) {
    n = -n;
    d = -d;
  }
  if (n == 0) return boost::rational<int>(0);
  Unsigned a = static_cast<Unsigned>(n < 0 ? -n : n);
  Unsigned b = static_cast<Unsigned>(d);
  while (b != 0) {
    const Unsigned t = a % b;
    a = b;
    b = t;
  }
  n /= static_cast<Signed>(a);
  d /= static_cast<Signed>(a);
  if (n < INT_MIN || n > INT_MAX || d > INT_MAX) throw boost::bad_rational("bad rational: out of range");
  // Already in lowest terms with a positive denominator, so the fraction type's own
  // reduction has nothing to negate.
  return boost::rational<int>(static_cast<int>(n), static_cast<int>(d));
}

}  // namespace

boost::rational<int> MakeCheckedRational(std::int64_t numerator, std::int64_t denominator) {
  if (denominator == 0) throw boost::bad_rational();
  // No writer produces it and the fraction type traps on it: refused like the others.
  if (numerator == INT_MIN && denominator == INT_MIN) throw boost::bad_rational("bad rational: out of range");
  // 64 bits serve unless an operand is the one value whose negation overflows there; the
  // 128-bit division is a library call, many times slower.
  constexpr std::int64_t kLowest = std::numeric_limits<std::int64_t>::min();
  if (numerator != kLowest && denominator != kLowest) {
    return ReduceChecked<std::int64_t, std::uint64_t>(numerator, denominator);
  }
  return ReduceChecked<Int128, UInt128>(numerator, denominator);
}

bool Position::operator==(const Position& other) const {
  return mX.numerator() == other.mX.numerator() && mX.denominator() == other.mX.denominator() &&
         mY.numerator() == other.mY.numerator() && mY.denominator() == other.mY.denominator();
}

bool Position::operator<(const Position& other) const {
  if (mX != other.mX) return FractionLess(mX, other.mX);
  if (mY != other.mY) return FractionLess(mY, other.mY);
  return false;
}

double AsDouble(const boost::rational<int>& r) { return double(r.numerator()) / double(r.denominator()); }

int Value(const boost::rational<int>& r) { return r.numerator(); }

int Scale(const boost::rational<int>& r) { return r.denominator(); }

int ValueWithScale(const boost::rational<int>& r, int scale, bool nearest) {
  const std::int64_t n = r.numerator();
  const std::int64_t d = r.denominator();
  if (d == 0) return n > 0 ? INT_MAX : (n < 0 ? INT_MIN : 0);
  if (nearest && scale == 0) throw boost::bad_rational();
  // The product in 64 bits: |n * scale| <= 2^62, where 32-bit arithmetic would wrap.
  const std::int64_t product = n * scale;
  const std::int64_t v = product / d;
  if (!nearest) return detail::SaturateToInt(v);
  // With product = v*d + rest: (v+1)/scale - r < r - v/scale  <=>  (2v+1)/scale < 2n/d,
  // which multiplied by scale*d reads 2*rest > d, flipped when scale is negative (d is
  // positive). |rest| < d keeps the comparison in 64 bits.
  const std::int64_t twiceRest = 2 * (product - v * d);
  const bool up = scale > 0 ? twiceRest > d : twiceRest < d;
  return detail::SaturateToInt(up ? v + 1 : v);
}

}  // namespace kivcaptioning
