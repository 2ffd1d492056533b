/*
 * Checks TruncateToInt, which cuts the fraction toward zero, pins a value outside the target's
 * range to the nearer bound and turns NaN into 0. One table sends the same doubles to a signed
 * 32-bit, a signed 64-bit and an unsigned 8-bit target, so a row shows where each range ends. A
 * second test takes float sources and wider unsigned targets, where a bound may have no exact
 * value in the source type.
 */
#include "kivcore/Numeric.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

using kivcore::numeric::TruncateToInt;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr std::int32_t kIntMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kIntMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kInt64Max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kInt64Min = std::numeric_limits<std::int64_t>::min();

// Under the sanitized build a plain cast of any value past a bound would abort here.
TEST(NumericTest, TruncatesLikeACastAndClampsPastTheRange) {
  // One input with its result per target: 256.0 fits both signed types but gives 255 as a byte,
  // and -2.9 gives -2, -2 and 0.
  struct Case {
    double value;
    std::int32_t asInt;
    std::int64_t asInt64;
    std::uint8_t asByte;
  };
  const Case cases[] = {
      {0.0, 0, 0, 0},
      {-0.0, 0, 0, 0},
      {2.9, 2, 2, 2},
      {-2.9, -2, -2, 0},
      {-0.9, 0, 0, 0},
      {255.9, 255, 255, 255},
      {256.0, 256, 256, 255},
      {2147483647.9, kIntMax, 2147483647, 255},
      {2147483648.0, kIntMax, 2147483648LL, 255},
      {-2147483648.9, kIntMin, -2147483648LL, 0},
      {-2147483649.0, kIntMin, -2147483649LL, 0},
      // The largest double below 2^63 is exact; 2^63 itself is past int64.
      {9223372036854774784.0, kIntMax, 9223372036854774784LL, 255},
      {9223372036854775808.0, kIntMax, kInt64Max, 255},
      {-9223372036854775808.0, kIntMin, kInt64Min, 0},
      {-1e300, kIntMin, kInt64Min, 0},
      {1e300, kIntMax, kInt64Max, 255},
      {kInf, kIntMax, kInt64Max, 255},
      {-kInf, kIntMin, kInt64Min, 0},
      {kNaN, 0, 0, 0},
      {-kNaN, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(TruncateToInt<std::int32_t>(c.value), c.asInt);
    EXPECT_EQ(TruncateToInt<std::int64_t>(c.value), c.asInt64);
    EXPECT_EQ(TruncateToInt<std::uint8_t>(c.value), c.asByte);
  }
}

TEST(NumericTest, FloatSourcesAndUnsignedTargets) {
  // 2^31 - 128 is the largest float below 2^31; 2^31 - 1 rounds up to 2^31 as a float.
  EXPECT_EQ(TruncateToInt<std::int32_t>(2147483520.0f), 2147483520);
  EXPECT_EQ(TruncateToInt<std::int32_t>(2147483648.0f), kIntMax);
  EXPECT_EQ(TruncateToInt<std::int32_t>(-2147483648.0f), kIntMin);
  EXPECT_EQ(TruncateToInt<std::int32_t>(std::numeric_limits<float>::quiet_NaN()), 0);
  EXPECT_EQ(TruncateToInt<std::int32_t>(-std::numeric_limits<float>::infinity()), kIntMin);
  // This is 2^64 - 2048, the largest double below 2^64, so it must pass unclamped; 2^64 on the
  // next line is the first double past the range.
  EXPECT_EQ(TruncateToInt<std::uint64_t>(18446744073709549568.0), 18446744073709549568ULL);
  EXPECT_EQ(TruncateToInt<std::uint64_t>(18446744073709551616.0), std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(TruncateToInt<std::uint64_t>(-1.0), 0u);
  // The value is above the uint32 maximum, yet cutting its fraction gives exactly that maximum.
  EXPECT_EQ(TruncateToInt<std::uint32_t>(4294967295.5), 4294967295u);
}

}  // namespace
