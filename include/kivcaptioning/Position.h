#pragma once
// The place of a paragraph as exact fractions of the layout area, and the conversions of
// such a fraction back into a whole column, row or pixel.
#include <climits>
#include <cstdint>

#include <boost/rational.hpp>

#include "kivcaptioning/Export.h"

namespace kivcaptioning {

// n/d in lowest terms, for numbers from files and sums. Raises boost::bad_rational for a
// zero denominator, for INT_MIN with INT_MIN, and for every pair whose reduced form does
// not fit in int (INT_MIN with -1, -1 with INT_MIN, INT_MIN with an odd negative
// denominator): pairs on which the fraction type itself would trap or overflow.
// INT_MIN/1 stays legal: it is the uninitialised coordinate.
KIVCAPTIONING_API boost::rational<int> MakeCheckedRational(std::int64_t numerator, std::int64_t denominator);

class KIVCAPTIONING_API Position {
 public:
  constexpr Position() : mX(INT_MIN), mY(INT_MIN) {}
  constexpr Position(const boost::rational<int>& x, const boost::rational<int>& y) : mX(x), mY(y) {}

  boost::rational<int> GetX() const { return mX; }
  boost::rational<int> GetY() const { return mY; }
  void SetX(const boost::rational<int>& x) { mX = x; }
  void SetY(const boost::rational<int>& y) { mY = y; }

  bool operator==(const Position& other) const;
  bool operator!=(const Position& other) const { return !(*this == other); }
  // By x, then by y, exactly by value.
  bool operator<(const Position& other) const;

 private:
  boost::rational<int> mX;
  boost::rational<int> mY;
};

// Both coordinates INT_MIN/1: a paragraph that has not been placed yet.
inline constexpr Position kPosition_Uninitialized{};

KIVCAPTIONING_API double AsDouble(const boost::rational<int>& r);
KIVCAPTIONING_API int Value(const boost::rational<int>& r);
KIVCAPTIONING_API int Scale(const boost::rational<int>& r);

// r times scale as a whole number: truncated toward zero, or with nearest the nearest whole
// number with an exact half going down (a negative product stays truncated). The product
// is exact and the result saturates to the int range. nearest with a scale of 0 raises
// boost::bad_rational.
KIVCAPTIONING_API int ValueWithScale(const boost::rational<int>& r, int scale, bool nearest);

}  // namespace kivcaptioning
