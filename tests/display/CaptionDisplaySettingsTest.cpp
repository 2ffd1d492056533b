/*
 * Checks the value type that describes where captions are drawn: the video frame, the stream
 * format, the caption region and the text grid. The tests cover the base size derived from these,
 * equality over the fields, and copying while intrusive pointers hold the object.
 */
#include "kivcaptioning/CaptionDisplaySettings.h"

#include <gtest/gtest.h>

#include <boost/intrusive_ptr.hpp>
#include <limits>

namespace kivcaptioning {
namespace {

using kivcore::geom::RectT;

TEST(CaptionDisplaySettingsTest, DefaultsGiveTheGrid) {
  const CaptionDisplaySettings settings;
  EXPECT_EQ(settings.GetRows(), 24);
  EXPECT_EQ(settings.GetColumns(), 40);
  int width = 0, height = 0;
  EXPECT_EQ(settings.GetRegionBaseDimensions(width, height), kStreamFormat_Undefined);
  EXPECT_EQ(width, 40);
  EXPECT_EQ(height, 24);
}

// Open captions measure the region in pixels: 80 percent of 1920 is 1536, and 10 percent of 1080
// is 108. Without percent the size is rounded, so 99.4 gives 99 and 100.5 gives 101. CEA-608
// ignores the region and returns its columns and rows. NaN becomes 0 and a value too large for int
// is clamped.
TEST(CaptionDisplaySettingsTest, RegionBaseDimensions) {
  struct Case {
    StreamFormat format;
    RectT<float> region;
    bool percent;
    int width;
    int height;
  };
  const Case cases[] = {
      {kStreamFormat_Open, {5.0f, 80.0f, 80.0f, 10.0f}, true, 1536, 108},
      {kStreamFormat_Open, {7.0f, 9.0f, 99.4f, 100.5f}, false, 99, 101},
      {kStreamFormat_608_CC1, {0.0f, 0.0f, 99.4f, 100.5f}, false, 32, 15},
      {kStreamFormat_608_CC1, {0.0f, 0.0f, 80.0f, 10.0f}, true, 32, 15},
      // Region sizes from outside may be anything: the truncations are checked.
      {kStreamFormat_Open, {0.0f, 0.0f, std::numeric_limits<float>::quiet_NaN(), 1e30f}, false, 0,
       std::numeric_limits<int>::max()},
  };
  for (const Case& c : cases) {
    // The frame offset 100, 50 must not enter the result.
    const CaptionDisplaySettings settings({100, 50, 1920, 1080}, c.format, c.region, c.percent, 15, 32);
    int width = 0, height = 0;
    EXPECT_EQ(settings.GetRegionBaseDimensions(width, height), c.format);
    EXPECT_EQ(width, c.width) << c.region.width;
    EXPECT_EQ(height, c.height) << c.region.height;
  }
}

TEST(CaptionDisplaySettingsTest, EqualityCopiesAndReferenceCounts) {
  const CaptionDisplaySettings base({0, 0, 1920, 1080}, kStreamFormat_Open, {1.0f, 2.0f, 3.0f, 4.0f}, true, 15, 32);
  CaptionDisplaySettings other = base;
  EXPECT_TRUE(other == base);
  other.SetCaptionRegionRect({1.0f, 2.0f, 3.0f, 4.0f}, false);
  EXPECT_FALSE(other == base);
  // Starts as true so that the check below proves the call wrote false.
  bool percent = true;
  EXPECT_EQ(other.GetCaptionRegionRect(percent), (RectT<float>{1.0f, 2.0f, 3.0f, 4.0f}));
  EXPECT_FALSE(percent);
  other = base;
  EXPECT_TRUE(other == base);
  other.SetColumns(31);
  EXPECT_FALSE(other == base);
  other = base;
  other.SetVideoFrameRect({0, 0, 1920, 1081});
  EXPECT_FALSE(other == base);

  CaptionDisplaySettings nan = base;
  nan.SetCaptionRegionRect({std::numeric_limits<float>::quiet_NaN(), 2.0f, 3.0f, 4.0f}, true);
  // NaN differs from itself, so settings that contain one are unequal even to the same object.
  EXPECT_FALSE(nan == nan);

  // A copy's reference count is its own.
  boost::intrusive_ptr<CaptionDisplaySettings> held(new CaptionDisplaySettings(base));
  boost::intrusive_ptr<CaptionDisplaySettings> second = held;
  EXPECT_EQ(held->RefCount(), 2);
  CaptionDisplaySettings copy(*held);
  // No pointer holds the copy, so it must start at 0 and not inherit 2.
  EXPECT_EQ(copy.RefCount(), 0);
  *held = copy;
  // Assignment replaces the values but not the count. Taking over the copy's 0 would break the
  // release by the two pointers.
  EXPECT_EQ(held->RefCount(), 2);
}

}  // namespace
}  // namespace kivcaptioning
