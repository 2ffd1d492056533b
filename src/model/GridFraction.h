#pragma once
// Whole-number sums turned into grid fractions without overflow.
#include <climits>
#include <cstdint>

#include <boost/rational.hpp>

#include "kivcaptioning/Position.h"

namespace kivcaptioning::detail {

constexpr int SaturateToInt(std::int64_t value) {
  if (value < INT_MIN) return INT_MIN;
  if (value > INT_MAX) return INT_MAX;
  return static_cast<int>(value);
}

// The coordinate value/scale of a cell or pixel count. The count may come from 64-bit sums
// and is saturated to the int range first; a scale of 0 raises boost::bad_rational.
inline boost::rational<int> GridFraction(std::int64_t value, int scale) {
  return MakeCheckedRational(SaturateToInt(value), scale);
}

}  // namespace kivcaptioning::detail
