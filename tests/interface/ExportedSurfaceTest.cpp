// Every function of the exported headers, called from a program that links only the two
// shared libraries: a name the headers declare but the library does not export fails to
// link here. This file holds the free functions and the small value types; the caption
// model and the settings have their own files. Behaviour is pinned by the unit tests; these
// check only that a call across the boundary gives a sane result.
#include <gtest/gtest.h>

#include <boost/rational.hpp>
#include <map>
#include <set>
#include <stdexcept>
#include <utility>
#include <vector>

#include "interface/ExportedTestUtil.h"
#include "kivcaptioning/CaptioningColor.h"
#include "kivcaptioning/CaptioningLanguage.h"
#include "kivcaptioning/Position.h"
#include "kivcaptioning/StreamFormat.h"
#include "kivmediatypes/MediaTypes.h"

namespace kivcaptioning {
namespace {

using interfacetest::ExpectRoundTrip;
using kivcore::UTF16String;
using Rational = boost::rational<int>;

// Every check is an EXPECT, so one wrong answer does not keep the later calls from running.
TEST(ExportedStreamFormat, ClassifiersGridDurationsAndLabels) {
  // Evaluated while compiling, so both FourCC and the format constant must remain constant
  // expressions.
  static_assert(FourCC('6', 'C', 'C', '1') == kStreamFormat_608_CC1);
  struct Classifier {
    // A plain function pointer fixes the signature: each classifier in the table must be callable
    // as a free function from StreamFormat to bool, or the table no longer compiles.
    bool (*is)(StreamFormat);
    StreamFormat member;
  };
  // Each row pairs a predicate with one format it must accept. A new classifier needs only a new
  // row, because the loop below supplies the negative case.
  const Classifier classifiers[] = {
      {IsCEA608, kStreamFormat_608_CC1},           {IsCEA708, kStreamFormat_708_Service1},
      {IsTeletext, kStreamFormat_Teletext_Level1}, {IsOpenEBUSubtitling, kStreamFormat_Open_Ebu},
      {IsAustralianCaption, kStreamFormat_OP_47},  {IsEbuN19, kStreamFormat_Teletext_Level2},
      {IsOpenCaptions, kStreamFormat_Open},
  };
  for (const Classifier& c : classifiers) {
    EXPECT_TRUE(c.is(c.member)) << c.member;
    // The undefined format belongs to no family, which catches a predicate that answers true for
    // everything.
    EXPECT_FALSE(c.is(kStreamFormat_Undefined)) << c.member;
  }

  // Both start at zero, so a call that leaves its output arguments unwritten fails the two checks
  // after it.
  int rows = 0;
  int columns = 0;
  // The last argument matters for this format: true gives 42 columns here, while false gives 32 in
  // the GetCaptionColumns call below.
  GetCaptionRowsAndColumns(kStreamFormat_708_Service1, rows, columns, true);
  EXPECT_EQ(rows, 15);
  EXPECT_EQ(columns, 42);
  EXPECT_EQ(GetCaptionRows(kStreamFormat_Teletext_Level1), 24);
  EXPECT_EQ(GetCaptionColumns(kStreamFormat_708_Service1, false), 32);
  // Durations are compared in ticks, so the 16 seconds have to be multiplied by the ticks in a
  // second.
  EXPECT_EQ(GetMaximumCaptionDuration(kStreamFormat_608_CC1),
            kivmediatypes::TickTime(16 * kivmediatypes::kTicksPerSecond));
  // The top position depends on the format, 1 for teletext and 0 for CEA-608, so callers cannot
  // assume that rows start at zero.
  EXPECT_EQ(GetTopPosition(kStreamFormat_Teletext_Level1), 1);
  EXPECT_EQ(GetTopPosition(kStreamFormat_608_CC1), 0);
  EXPECT_EQ(GetOpenEbuLineHeight(10, 20), 4);
  EXPECT_TRUE(IsWideScreen(1920, 1080, kivmediatypes::kPixelAspectRatio_Square));
  // The frame size alone does not decide this. 720 by 480 is a ratio of 1.5 in stored pixels, and
  // the narrow DV NTSC pixels bring the displayed picture down to roughly 4:3.
  EXPECT_FALSE(IsWideScreen(720, 480, kivmediatypes::kPixelAspectRatio_DVNTSC));

  EXPECT_EQ(GetShortStreamFormatLabel(kStreamFormat_608_CC1), u"CC1");
  EXPECT_EQ(GetFullStreamFormatLabel(kStreamFormat_608_CC1), u"CEA-608 CC1");
  // This label names only the standard and drops the service, unlike the short label above, which
  // gives just the channel.
  EXPECT_EQ(GetShortFormatLabel16(kStreamFormat_708_Service2), u"708");
  EXPECT_EQ(GetCaptionTypeDescription(kCaptionType_PopOn), u"Pop-On");

  std::set<CaptionType> types;
  EXPECT_TRUE(GetSupportedCaptionTypes(kStreamFormat_608_CC1, types));
  EXPECT_EQ(types.size(), 5u);
  // The set still holds the five types of the previous call. The result must be exactly one type,
  // so the function has to replace the contents and not add to them.
  EXPECT_TRUE(GetSupportedCaptionTypes(kStreamFormat_Teletext_Level1, types));
  EXPECT_EQ(types, std::set<CaptionType>{kCaptionType_PopOn});
  EXPECT_TRUE(IsRollUp(kCaptionType_RollUp3));
  EXPECT_FALSE(IsRollUp(kCaptionType_PaintOn));
}

TEST(ExportedPosition, FractionsAndTheirWholeValues) {
  // The fraction is reduced and the sign moves to the numerator: 6/-8 is divided by 2 and becomes
  // -3/4.
  EXPECT_EQ(MakeCheckedRational(6, -8), Rational(-3, 4));
  EXPECT_THROW(MakeCheckedRational(1, 0), boost::bad_rational);

  // The starting values differ from those set next, so a setter that does nothing cannot pass its
  // round trip.
  Position position(Rational(1, 4), Rational(1, 2));
  ExpectRoundTrip(position, &Position::SetX, &Position::GetX, Rational(3, 8));
  ExpectRoundTrip(position, &Position::SetY, &Position::GetY, Rational(5, 6));
  EXPECT_TRUE(position == Position(Rational(3, 8), Rational(5, 6)));
  EXPECT_TRUE(position != kPosition_Uninitialized);
  EXPECT_TRUE(kPosition_Uninitialized == Position());
  // An unset position sorts before this one, and the next line checks that the order is strict: a
  // position is never less than itself.
  EXPECT_TRUE(kPosition_Uninitialized < position);
  EXPECT_FALSE(position < position);

  const Rational r(7, 4);
  EXPECT_DOUBLE_EQ(AsDouble(r), 1.75);
  // Value is the numerator and Scale the denominator of the reduced fraction.
  EXPECT_EQ(Value(r), 7);
  EXPECT_EQ(Scale(r), 4);
  // 7/12 of 32 is 224/12, about 18.67. With false the fraction is dropped and leaves 18; with true
  // the result goes up to 19.
  EXPECT_EQ(ValueWithScale(Rational(7, 12), 32, false), 18);
  EXPECT_EQ(ValueWithScale(Rational(7, 12), 32, true), 19);
}

TEST(ExportedCaptioningColor, ConstructorsChannelsAndComparisons) {
  const CaptioningColor white;
  EXPECT_EQ(white, kCaptioningColor_White);
  // The casts select byte channels, where 255 is full intensity. Plain int literals would convert
  // equally well to byte or float and leave the overload ambiguous.
  const CaptioningColor bytes(std::uint8_t(255), std::uint8_t(0), std::uint8_t(0), 1.0f);
  EXPECT_EQ(bytes, kCaptioningColor_Red);
  // The two-argument form takes one level for all three colour channels and then the alpha.
  const CaptioningColor grey(0.5f, 0.25f);
  EXPECT_FLOAT_EQ(grey.Green(), 0.5f);
  EXPECT_FLOAT_EQ(grey.Alpha(), 0.25f);
  const CaptioningColor copy(grey);
  EXPECT_EQ(copy, grey);

  bool ok = false;
  // The digits are red, green, blue and alpha in that order, so 80 at the end is an alpha of 128
  // out of 255, about 0.5. The colour is therefore compared with green without its alpha.
  const CaptioningColor parsed(u"#00FF0080", kStreamFormat_Open, ok);
  EXPECT_TRUE(ok);
  EXPECT_TRUE(parsed.EqualColorWithoutAlpha(kCaptioningColor_Green));
  EXPECT_FLOAT_EQ(parsed.Alpha(), 128.0f / 255.0f);
  // Empty text is reported by an exception and not through the ok flag, so a caller that tests
  // only the flag must rule it out first.
  EXPECT_THROW(CaptioningColor(UTF16String(), kStreamFormat_Open, ok), std::out_of_range);

  CaptioningColor c;
  ExpectRoundTrip(c, &CaptioningColor::SetRed, &CaptioningColor::Red, 0.25f);
  ExpectRoundTrip(c, &CaptioningColor::SetGreen, &CaptioningColor::Green, 0.5f);
  ExpectRoundTrip(c, &CaptioningColor::SetBlue, &CaptioningColor::Blue, 0.75f);
  ExpectRoundTrip(c, &CaptioningColor::SetAlpha, &CaptioningColor::Alpha, 0.0f);
  EXPECT_TRUE(c.IsTransparent());
  // SetRGB leaves alpha alone: it is still the 0 from the round trip above, hence the comparison
  // with a fully transparent blue.
  c.SetRGB(0.0f, 0.0f, 1.0f);
  EXPECT_EQ(c, kCaptioningColor_Blue.GetWithAlpha(0.0f));
  c.SetRGBA(1.0f, 0.0f, 1.0f, kAlphaValue_Translucent);
  EXPECT_TRUE(c.IsTranslucent());
  // Takes no alpha, so only the colour channels are compared; the next call sets all four and can
  // use plain equality.
  c.SetRGB8(0, 255, 255);
  EXPECT_TRUE(c.EqualColorWithoutAlpha(kCaptioningColor_Cyan));
  c.SetRGBA8(255, 255, 0, 255);
  EXPECT_EQ(c, kCaptioningColor_Yellow);
  EXPECT_NE(c, kCaptioningColor_Black);
  // CaptioningColor is a std::map key in the next test, which relies on this ordering.
  EXPECT_TRUE(kCaptioningColor_Black < kCaptioningColor_White);
  // Scaling by zero must bring the colour channels to black. The comparison leaves alpha out and
  // so says nothing about it.
  c *= 0.0f;
  EXPECT_TRUE(c.EqualColorWithoutAlpha(kCaptioningColor_Black));
  CaptioningColor assigned;
  assigned = c;
  EXPECT_EQ(assigned, c);
}

TEST(ExportedCaptioningColor, LegalColoursAndNames) {
  CaptioningColor reddish(0.9f, 0.1f, 0.2f, 0.6f);
  // The nearest legal colour replaces alpha as well: 0.6 becomes the full opacity of the red
  // constant. This call returns the result, while QuantizeToLegalColor changes the object itself.
  EXPECT_EQ(reddish.GetAsLegalColor(kStreamFormat_608_CC1, CaptioningColor::kColorType_Foreground),
            kCaptioningColor_Red);
  reddish.QuantizeToLegalColor(kStreamFormat_608_CC1, CaptioningColor::kColorType_Foreground);
  EXPECT_EQ(reddish, kCaptioningColor_Red);

  // A legal colour's name reads back as that colour, and any other colour as hex text.
  UTF16String name;
  kCaptioningColor_Red.GetColorString(name, kStreamFormat_608_CC1);
  bool ok = false;
  EXPECT_EQ(CaptioningColor(name, kStreamFormat_608_CC1, ok), kCaptioningColor_Red);
  EXPECT_TRUE(ok) << testing::PrintToString(name);
  const CaptioningColor clearBlue(0.0f, 0.0f, 1.0f, 0.0f);
  // The same string is reused, so GetColorString must overwrite the earlier name. Alpha is the
  // last pair of digits, 00 here.
  clearBlue.GetColorString(name, kStreamFormat_Open);
  EXPECT_EQ(name, u"#0000FF00");
  EXPECT_EQ(CaptioningColor(name, kStreamFormat_Open, ok), clearBlue);

  std::map<CaptioningColor, UTF16String> colorMap;
  std::map<float, UTF16String> alphaMap;
  EXPECT_TRUE(CaptioningColor::EnumerateLegalColors(kStreamFormat_608_CC1, CaptioningColor::kColorType_Foreground,
                                                    colorMap, alphaMap));
  EXPECT_EQ(colorMap.count(kCaptioningColor_Red), 1u);
  using ColorVector = std::vector<std::pair<CaptioningColor, UTF16String>,
                                  kivcore::allocator::STLAllocator<std::pair<CaptioningColor, UTF16String>>>;
  using AlphaVector =
      std::vector<std::pair<float, UTF16String>, kivcore::allocator::STLAllocator<std::pair<float, UTF16String>>>;
  // The allocator is part of the vector's type, so a vector with the default allocator would not
  // match the parameter.
  ColorVector colorList;
  AlphaVector alphaList;
  EXPECT_TRUE(CaptioningColor::EnumerateLegalColors(kStreamFormat_608_CC1, CaptioningColor::kColorType_Foreground,
                                                    colorList, alphaList));
  // Map keys are unique, so equal sizes also mean that the list form repeats no colour.
  EXPECT_EQ(colorList.size(), colorMap.size());
  EXPECT_EQ(alphaList.size(), alphaMap.size());
}

TEST(ExportedCaptioningLanguage, LabelsAndCodePages) {
  EXPECT_EQ(GetDescriptionForLanguageCode(kCaptioningLanguageCode_Spanish), u"0A (Spanish)");
  EXPECT_EQ(GetDescriptionForLanguageGroup(kCaptioningLanguageGroup_Latin), u"Latin");
  EXPECT_EQ(GetDescriptionForLanguageGroup(kCaptioningLanguageGroup_None), u"");
  EXPECT_EQ(GetCodePageNumberDescription(u"437"), u"437 (United states)");
  EXPECT_EQ(GetEbuCodePageDescription(u"850"), GetCodePageNumberDescription(u"850"));

  // The entry put in beforehand must be gone afterwards, which shows that the function clears the
  // set before filling it.
  std::set<UTF16String> numbers{u"stale"};
  GetSupportedCodePageNumbers(numbers);
  EXPECT_EQ(numbers, (std::set<UTF16String>{u"437", u"850", u"860", u"863", u"865"}));
  std::set<UTF16String> ebuNumbers;
  GetEbuCodePageNumbers(ebuNumbers);
  EXPECT_EQ(ebuNumbers, numbers);
}

}  // namespace
}  // namespace kivcaptioning
