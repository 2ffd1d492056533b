// Colour and length texts as the reader takes them.
#include "ttml/read/TtmlColorsAndLengths.h"

#include <gtest/gtest.h>

#include <string>

#include "ttml/TtmlTestUtil.h"

namespace kivcaptioning::test {
namespace {

TEST(TtmlColorsAndLengthsTest, ColourTextsOfEveryForm) {
  // The hexadecimal pair 80 is 128, so this is 128/255, about 0.502 and not 0.5. It serves as the
  // alpha of #00ff0080 and as the green part of the colour named green.
  const float half = 128.0f / 255.0f;
  struct Case {
    const char* text;
    CaptioningColor color;
  };
  // White is the answer for each text here that is not taken as a colour: a wrong digit count,
  // rgba with three numbers, a name in the wrong case, an empty text. A number above 255 is not
  // refused: 256 has low 8 bits of 0, so rgb(256,0,0) comes out as opaque black.
  const Case cases[] = {
      {"#FF0000", kCaptioningColor_Red},
      {"#00ff0080", CaptioningColor(0.0f, 1.0f, 0.0f, half)},
      {"#FFF", kCaptioningColor_White},  // neither 6 nor 8 digits
      {"rgb(0,0,255)", kCaptioningColor_Blue},
      {"RGBA(255,255,0,0)", CaptioningColor(1.0f, 1.0f, 0.0f, 0.0f)},
      {"rgba(1,2,3)", kCaptioningColor_White},
      {"rgb(256,0,0)", CaptioningColor(0.0f, 0.0f, 0.0f, 1.0f)},  // the low 8 bits
      {"fuchsia", kCaptioningColor_Magenta},
      {"aqua", kCaptioningColor_Cyan},
      {"lime", kCaptioningColor_Green},
      {"green", CaptioningColor(0.0f, half, 0.0f, 1.0f)},
      {"Red", kCaptioningColor_White},  // names compare with case
      {"", kCaptioningColor_White},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseColor(U(c.text)), c.color) << c.text;
}

TEST(TtmlColorsAndLengthsTest, LengthsAndPairsWithTheirUnits) {
  struct Case {
    const char* text;
    bool pair;  // read by ParseLengthPair
    float first, second;
    LengthUnit unit;
    // Compared only for pairs, as is second; the single-length rows just fill them in.
    bool ok;
  };
  // One value stands for both, so 30px gives 30 and 30. Differing units fail but still hand out 1
  // and 2, while a third value fails with both at 0.
  const Case cases[] = {
      {"12.5px", false, 12.5f, 0, kLengthUnit_Pixel, true},
      {"80%", false, 80.0f, 0, kLengthUnit_Percent, true},
      {"2c", false, 2.0f, 0, kLengthUnit_Cell, true},
      {"normal", false, 0.0f, 0, kLengthUnit_None, true},
      {"10% 20%", true, 10.0f, 20.0f, kLengthUnit_Percent, true},
      {"30px", true, 30.0f, 30.0f, kLengthUnit_Pixel, true},
      {"1c 2px", true, 1.0f, 2.0f, kLengthUnit_None, false},
      {"1px 2px 3px", true, 0.0f, 0.0f, kLengthUnit_None, false},
  };
  for (const Case& c : cases) {
    LengthUnit unit = kLengthUnit_None;
    if (c.pair) {
      float first = 0.0f;
      float second = 0.0f;
      EXPECT_EQ(ParseLengthPair(U(c.text), first, second, unit), c.ok) << c.text;
      EXPECT_EQ(first, c.first) << c.text;
      EXPECT_EQ(second, c.second) << c.text;
    } else {
      EXPECT_EQ(ParseLength(U(c.text), unit), c.first) << c.text;
    }
    EXPECT_EQ(unit, c.unit) << c.text;
  }
}

}  // namespace
}  // namespace kivcaptioning::test
