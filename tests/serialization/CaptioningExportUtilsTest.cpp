/*
 * Fixes the exact texts that the export helpers give for colours, whole numbers with a unit, and
 * lengths. The cases centre on rounding, on values too large or too small for plain formatting,
 * and on position types outside the known ones.
 */
#include "kivcaptioning/CaptioningExportUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kivcaptioning {
namespace {

TEST(CaptioningExportUtilsTest, ColourTexts) {
  EXPECT_EQ(CaptioningExportUtils::ConvertToColorString(kCaptioningColor_White), u"#FFFFFFFF");
  // Alpha comes last, and channels are cut, not rounded: 0.5 * 255 = 127.5 gives 7F, and below
  // 0.25 * 255 = 63.75 gives 3F.
  EXPECT_EQ(CaptioningExportUtils::ConvertToColorString({0.0f, 0.0f, 0.0f, 0.5f}), u"#0000007F");
  EXPECT_EQ(CaptioningExportUtils::ConvertToColorString({1.0f, 0.5f, 0.25f, 0.0f}), u"#FF7F3F00");
  // Out-of-range and NaN channels stay defined.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(CaptioningExportUtils::ConvertToColorString({nan, 2.0f, -1.0f, 1e30f}).size(), 9u);
}

TEST(CaptioningExportUtilsTest, NumberTexts) {
  EXPECT_EQ(CaptioningExportUtils::ConvertToIntString(12, kPositionType_Pixels), u"12px");
  EXPECT_EQ(CaptioningExportUtils::ConvertToIntString(12, kPositionType_Percent), u"12%");
  EXPECT_EQ(CaptioningExportUtils::ConvertToIntString(12, kPositionType_Cells), u"12c");
  // An unknown type keeps the number and drops the unit, while ConvertToLengthString returns empty
  // text for one.
  EXPECT_EQ(CaptioningExportUtils::ConvertToIntString(-3, PositionType(7)), u"-3");
}

TEST(CaptioningExportUtilsTest, LengthTexts) {
  struct Case {
    float value;
    PositionType type;
    const char16_t* text;
  };
  // Percentages keep at most two decimals and lose trailing zeros; pixels and cells become whole
  // numbers, with 2.5 going to 3. Rounding is not symmetric about zero: 12.345 gives 12.35 but
  // -12.345 gives -12.34. A small negative value gives "0%" without a minus sign, and a huge pixel
  // value stops at the largest 32-bit integer.
  const Case cases[] = {
      {12.345f, kPositionType_Percent, u"12.35%"},
      {12.344f, kPositionType_Percent, u"12.34%"},
      {50.0f, kPositionType_Percent, u"50%"},
      {12.5f, kPositionType_Percent, u"12.5%"},
      {0.1f, kPositionType_Percent, u"0.1%"},
      {99.995f, kPositionType_Percent, u"100%"},
      // Small and large values once came out in exponent form and were cut there.
      {1e-7f, kPositionType_Percent, u"0%"},
      {0.004f, kPositionType_Percent, u"0%"},
      {0.0051f, kPositionType_Percent, u"0.01%"},
      {-0.001f, kPositionType_Percent, u"0%"},
      {-12.345f, kPositionType_Percent, u"-12.34%"},
      {1e15f, kPositionType_Percent, u"999999986991000%"},
      {12.5f, kPositionType_Pixels, u"13px"},
      {12.4f, kPositionType_Pixels, u"12px"},
      {2.5f, kPositionType_Cells, u"3c"},
      {1e30f, kPositionType_Pixels, u"2147483647px"},
      {12.5f, PositionType(9), u""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CaptioningExportUtils::ConvertToLengthString(c.value, c.type), c.text) << c.value;
  }
}

}  // namespace
}  // namespace kivcaptioning
