#pragma once
// The one float-to-integer truncation of the library: a plain cast of NaN, an infinity or
// an out-of-range value is undefined behaviour.
#include <cmath>
#include <concepts>
#include <limits>

namespace kivcore::numeric {

// NaN gives 0; values beyond the range of To clamp to it; the rest truncate toward zero
// exactly as a cast would.
template <std::integral To, std::floating_point From>
constexpr To TruncateToInt(From value) {
  if (value != value) return To{0};
  // The bounds as From: max() may round up (2^31-1 -> 2^31 as float), so compare with >=.
  constexpr From lo = static_cast<From>(std::numeric_limits<To>::min());
  constexpr From hi = static_cast<From>(std::numeric_limits<To>::max());
  if (value <= lo) return std::numeric_limits<To>::min();
  if (value >= hi) return std::numeric_limits<To>::max();
  return static_cast<To>(value);
}

static_assert(TruncateToInt<int>(-1.9) == -1);
static_assert(TruncateToInt<int>(2.9f) == 2);
static_assert(TruncateToInt<int>(1e30) == std::numeric_limits<int>::max());
static_assert(TruncateToInt<unsigned char>(-3.0) == 0);

}  // namespace kivcore::numeric
