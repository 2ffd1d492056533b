/*
 * Checks the arithmetic under caption positions, whose coordinates are exact fractions of int.
 * ValueWithScale turns such a fraction into a whole number of steps at a given scale, and is
 * tested with hand-picked rows, with extreme operands and against a plain reference written in
 * wider fractions. Further tests cover the ordering of positions and the building of fractions
 * from 64-bit operands, where a result that does not fit must throw instead of wrapping.
 */
#include "kivcaptioning/Position.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <vector>

namespace kivcaptioning {
namespace {

using R = boost::rational<int>;

struct ScaleCase {
  R r;
  int scale;
  bool nearest;
  int expected;
};

// The nearest step moves up only when the next value is strictly closer. For 1/4 at scale 30 the
// candidates 7/30 and 8/30 both lie 1/60 away, so 7 stays. For -1/3 at scale 32 truncation gives
// -10, and since the step only ever tries v + 1, here -9, the closer -11 is not reached.
TEST(PositionTest, ValueWithScaleRoundsHalvesDownAndTruncatesNegatives) {
  const ScaleCase cases[] = {
      {R(1, 3), 32, true, 11},   // 10.67
      {R(1, 3), 32, false, 10},
      {R(1, 4), 30, true, 7},    // 7.5: an exact half goes down
      {R(3, 4), 2, true, 1},     // 1.5
      {R(1, 2), 3, true, 1},     // 1.5
      {R(5, 8), 4, true, 2},     // 2.5
      {R(2, 3), 2, true, 1},     // 1.33
      {R(0), 32, true, 0},
      {R(1), 15, true, 15},
      {R(7, 16), 32, true, 14},
      {R(-1, 3), 32, true, -10},  // -10.67 stays truncated toward zero
      {R(-1, 3), 32, false, -10},
      {R(-1, 4), 30, true, -7},
      {R(-9, 10), 1, true, 0},
      {R(1, 3), 0, false, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ValueWithScale(c.r, c.scale, c.nearest), c.expected)
        << c.r << " x " << c.scale << (c.nearest ? " nearest" : "");
  }
}

TEST(PositionTest, ValueWithScaleSaturatesWhereThirtyTwoBitsWouldWrap) {
  const R uninitialised = kPosition_Uninitialized.GetX();
  EXPECT_EQ(ValueWithScale(uninitialised, 32, true), INT_MIN);
  EXPECT_EQ(ValueWithScale(uninitialised, 32, false), INT_MIN);
  // Negating INT_MIN gives 2^31, one more than int can hold, so the result is clamped to INT_MAX.
  EXPECT_EQ(ValueWithScale(uninitialised, -1, true), INT_MAX);
  EXPECT_EQ(ValueWithScale(uninitialised, 1, true), INT_MIN);
  EXPECT_EQ(ValueWithScale(R(INT_MAX), 15, true), INT_MAX);
  // v + 1 would wrap in int: the nearest step must not.
  EXPECT_EQ(ValueWithScale(R(INT_MAX), 1, true), INT_MAX);
  EXPECT_EQ(ValueWithScale(R(INT_MAX - 1, INT_MAX), INT_MAX, true), INT_MAX - 1);
  EXPECT_EQ(ValueWithScale(R(1, INT_MAX), INT_MAX, true), 1);
  EXPECT_EQ(ValueWithScale(R(INT_MIN, 3), INT_MAX, true), INT_MIN);
}

TEST(PositionTest, ValueWithScaleNearestNeedsAScale) {
  // The nearest step compares fractions that have the scale as denominator, so 0 throws. Without
  // it the scale is only a factor, and the table above expects a plain 0.
  EXPECT_THROW(ValueWithScale(R(1, 3), 0, true), boost::bad_rational);
}

// The rule as first stated, in fractions wide enough not to overflow for small operands:
// v truncated, then v + 1 when (v+1)/scale - r < r - v/scale.
int ReferenceValueWithScale(int n, int d, int scale, bool nearest) {
  using R64 = boost::rational<long long>;
  const R64 r(n, d);
  // The cast comes before the multiplication so that the product is formed in 64 bits. Integer
  // division then truncates toward zero, which the rule needs for negative values.
  const long long v = (static_cast<long long>(r.numerator()) * scale) / r.denominator();
  if (!nearest) return static_cast<int>(v);
  const R64 d1 = R64(v + 1, scale) - r;
  const R64 d2 = r - R64(v, scale);
  return static_cast<int>(d1 < d2 ? v + 1 : v);
}

// Scale 0 is left out of the list because the reference itself would throw on it. Negative scales
// are included, so a rewrite of the rounding must keep the reference's result for them too.
TEST(PositionTest, ValueWithScaleMatchesTheFractionRuleOnSmallOperands) {
  const std::vector<int> numerators = {-1000, -37, -16, -7, -1, 0, 1, 3, 7, 16, 37, 99, 1000};
  const std::vector<int> denominators = {1, 2, 3, 4, 7, 15, 16, 99, 1000};
  const std::vector<int> scales = {-99, -15, -2, -1, 1, 2, 3, 15, 24, 32, 42, 99, 1080};
  for (int n : numerators) {
    for (int d : denominators) {
      for (int s : scales) {
        for (bool nearest : {false, true}) {
          ASSERT_EQ(ValueWithScale(R(n, d), s, nearest), ReferenceValueWithScale(n, d, s, nearest))
              << n << "/" << d << " x " << s << (nearest ? " nearest" : "");
        }
      }
    }
  }
}

TEST(PositionTest, ComparisonIsByExactValue) {
  EXPECT_EQ(Position(), kPosition_Uninitialized);
  EXPECT_EQ(Value(kPosition_Uninitialized.GetX()), INT_MIN);
  EXPECT_EQ(Scale(kPosition_Uninitialized.GetY()), 1);
  EXPECT_TRUE(Position(R(1, 2), R(1, 3)) < Position(R(1, 2), R(2, 3)));
  EXPECT_FALSE(Position(R(1, 2), R(2, 3)) < Position(R(1, 2), R(1, 3)));
  // The x coordinate decides alone unless both are equal: 1/3 sorts before 1/2 although its y is 9
  // against 0.
  EXPECT_TRUE(Position(R(1, 3), R(9, 1)) < Position(R(1, 2), R(0)));
  EXPECT_FALSE(Position(R(1, 2), R(1, 3)) < Position(R(1, 2), R(1, 3)));
  EXPECT_EQ(Position(R(2, 4), R(1, 3)), Position(R(1, 2), R(1, 3)));
  EXPECT_NE(Position(R(1, 2), R(1, 3)), Position(R(1, 3), R(1, 2)));
  // Extremes compare without overflow.
  EXPECT_TRUE(kPosition_Uninitialized < Position(R(INT_MAX), R(INT_MIN)));
  // Cross-multiplying these two fractions in int would overflow, so the comparison has to work
  // without it.
  EXPECT_TRUE(Position(R(INT_MIN, INT_MAX), R(0)) < Position(R(-1, INT_MAX), R(0)));
  EXPECT_DOUBLE_EQ(AsDouble(R(1, 3)), 1.0 / 3.0);
  EXPECT_EQ(Value(R(3, 4)), 3);
  EXPECT_EQ(Scale(R(3, 4)), 4);
}

TEST(PositionTest, CheckedRationalRefusesWhatTheFractionTypeCannotHold) {
  struct Bad {
    std::int64_t n;
    std::int64_t d;
  };
  // The sign is carried by the numerator, so 1 / INT_MIN would need the denominator 2^31 and
  // INT_MIN / -1 the numerator 2^31. Neither fits in int.
  const Bad bad[] = {{INT_MIN, -1}, {-1, INT_MIN}, {INT_MIN, INT_MIN}, {INT_MIN, -3}, {1, INT_MIN},
                     {5, 0},        {0, 0},        {std::int64_t(INT_MAX) + 1, 1}, {1, std::int64_t(INT_MAX) + 1},
                     {INT64_MIN, 1}, {1, INT64_MIN}, {INT64_MAX, 3}, {-INT64_MAX, INT64_MAX - 1}};
  for (const auto& c : bad) {
    EXPECT_THROW(MakeCheckedRational(c.n, c.d), boost::bad_rational) << c.n << "/" << c.d;
  }
  struct Good {
    std::int64_t n;
    std::int64_t d;
    int num;
    int den;
  };
  // Only the reduced fraction has to fit: 2 / INT_MIN becomes -1 / 2^30, and 2^40 / 2^38 becomes 4
  // / 1. INT_MIN itself is a valid numerator as long as the denominator is positive.
  const Good good[] = {{INT_MIN, 1, INT_MIN, 1},
                       {INT_MIN, 2, -(1 << 30), 1},
                       {INT_MIN, -2, 1 << 30, 1},
                       {INT_MIN, 3, INT_MIN, 3},
                       {2, INT_MIN, -1, 1 << 30},
                       {0, INT_MIN, 0, 1},
                       {INT_MAX, -1, -INT_MAX, 1},
                       {6, -4, -3, 2},
                       {std::int64_t(1) << 40, std::int64_t(1) << 38, 4, 1},
                       // Operands beyond 32 bits, and the one 64-bit value that cannot be negated.
                       {std::int64_t(6) << 40, std::int64_t(-4) << 40, -3, 2},
                       {INT64_MAX, INT64_MAX, 1, 1},
                       {-INT64_MAX, INT64_MAX, -1, 1},
                       {INT64_MIN, INT64_MIN, 1, 1},
                       {INT64_MIN, INT64_MIN / 2, 2, 1},
                       {INT64_MIN / 4, INT64_MIN, 1, 4},
                       {INT64_MIN, -(std::int64_t(1) << 62), 2, 1},
                       {0, INT64_MIN, 0, 1}};
  for (const auto& c : good) {
    const R r = MakeCheckedRational(c.n, c.d);
    EXPECT_EQ(r.numerator(), c.num) << c.n << "/" << c.d;
    EXPECT_EQ(r.denominator(), c.den) << c.n << "/" << c.d;
  }
}

}  // namespace
}  // namespace kivcaptioning
