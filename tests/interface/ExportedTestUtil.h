#pragma once
// Helpers of the tests that call every function the exported headers declare: round trips
// through pairs of members (one call a pair; the caller's line names a failing pair), state
// hashes and region areas.
#include <gtest/gtest.h>

#include <source_location>

#include "kivcore/Geometry.h"
#include "kivcore/Guid.h"
#include "kivcore/Hash.h"

namespace kivcaptioning::interfacetest {

template <class Object, class Setter, class Getter, class Value>
void ExpectRoundTrip(Object& object, Setter set, Getter get, const Value& value,
                     std::source_location where = std::source_location::current()) {
  const testing::ScopedTrace trace(where.file_name(), int(where.line()), "round trip");
  (object.*set)(value);
  EXPECT_EQ((object.*get)(), value);
}

// For a setter taking (value, flag) and a getter returning the value and writing the flag.
template <class Object, class Setter, class Getter, class Value>
void ExpectFlaggedRoundTrip(Object& object, Setter set, Getter get, const Value& value, bool flag,
                            std::source_location where = std::source_location::current()) {
  const testing::ScopedTrace trace(where.file_name(), int(where.line()), "flagged round trip");
  (object.*set)(value, flag);
  bool read = !flag;
  EXPECT_EQ((object.*get)(read), value);
  EXPECT_EQ(read, flag);
}

// The hash of a class that feeds itself into a state the caller owns.
template <class Hashed>
kivcore::utility::Guid StateHash(const Hashed& hashed) {
  kivcore::utility::HashValueMixerState state;
  hashed.CalculateHash(state);
  return state.Result();
}

// For the timed-text region area that captions and regions both carry: none until an area
// with a positive size is set.
template <class Object>
void ExpectRegionAreaRoundTrip(Object& object, std::source_location where = std::source_location::current()) {
  const testing::ScopedTrace trace(where.file_name(), int(where.line()), "region area");
  kivcore::geom::RectT<float> area;
  bool inPercent = false;
  EXPECT_FALSE(object.GetRegionArea(area, inPercent));
  const kivcore::geom::RectT<float> set(10.0f, 80.0f, 80.0f, 10.0f);
  object.SetRegionArea(set, true);
  EXPECT_TRUE(object.GetRegionArea(area, inPercent));
  EXPECT_EQ(area, set);
  EXPECT_TRUE(inPercent);
}

}  // namespace kivcaptioning::interfacetest
