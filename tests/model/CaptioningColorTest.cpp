/*
 * Checks how colours are enumerated, quantized, written as text, read back and compared for
 * different caption stream formats. The tables near the top pair each legal colour or alpha value
 * with its localization key, and CheckLegalSets compares both output forms of EnumerateLegalColors
 * with them, once in English and once under marked translations. Translations live in the shared
 * Localizer, so the tests that install some use a fixture that clears them, and the plain tests
 * below count on the built-in English names. Colours are mostly compared bit for bit through
 * SameColor, which makes the exact way an expected float is computed matter.
 */
#include "kivcaptioning/CaptioningColor.h"

#include <gtest/gtest.h>

#include <bit>
#include <limits>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "kivcore/Localizer.h"
#include "model/ByteToHexString.h"

namespace kivcaptioning {
namespace {

using kivcore::UTF16String;
using ColorType = CaptioningColor::ColorType;
using ColorList = std::vector<std::pair<CaptioningColor, UTF16String>,
                              kivcore::allocator::STLAllocator<std::pair<CaptioningColor, UTF16String>>>;
using AlphaList =
    std::vector<std::pair<float, UTF16String>, kivcore::allocator::STLAllocator<std::pair<float, UTF16String>>>;

// Taken from the library constant instead of writing 1.0f / 3.0f, because the checks below compare
// exact float values. The same number serves as the translucent alpha and as the lowest non-zero
// 708 channel level.
constexpr float kThird = kAlphaValue_Translucent;
constexpr float kTwoThirds = 2.0f / 3.0f;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr auto kForeground = CaptioningColor::kColorType_Foreground;
constexpr auto kBackground = CaptioningColor::kColorType_Background;
constexpr auto kEdge = CaptioningColor::kColorType_Edge;
// A type value apart from the three above. The tables expect an empty legal set for it even under
// 708, where the edge type still gets the full set.
constexpr auto kTypeAbove = static_cast<ColorType>(3);
// A format value outside the 608, 708 and EBU groups. It is expected to have no legal colours, to
// leave colours unquantized and to write them as hexadecimal text.
constexpr auto kNoFormat = static_cast<StreamFormat>(FourCC('A', 'B', 'C', 'D'));

// Used for failure messages. std::to_string prints six decimals, so two colours that SameColor
// tells apart by their last bits can look identical in the output.
std::string Describe(const CaptioningColor& c) {
  return "(" + std::to_string(c.Red()) + ", " + std::to_string(c.Green()) + ", " + std::to_string(c.Blue()) +
         ", " + std::to_string(c.Alpha()) + ")";
}

// Bit-exact, so that NaN channels compare too.
testing::AssertionResult SameColor(const CaptioningColor& actual, const CaptioningColor& expected) {
  // Comparing bit patterns is stricter than ==: a NaN matches a NaN with the same bits, while 0.0f
  // and -0.0f differ. A channel expected as 0.0f therefore has to come out as positive zero, even
  // when the input was -1.0f.
  const auto bits = [](const CaptioningColor& c) {
    return std::vector<std::uint32_t>{std::bit_cast<std::uint32_t>(c.Red()), std::bit_cast<std::uint32_t>(c.Green()),
                                      std::bit_cast<std::uint32_t>(c.Blue()),
                                      std::bit_cast<std::uint32_t>(c.Alpha())};
  };
  if (bits(actual) == bits(expected)) return testing::AssertionSuccess();
  return testing::AssertionFailure() << Describe(actual) << " is not " << Describe(expected);
}

// Takes the colour by value, so the shared constant passed in stays unchanged. operator*= scales
// red, green and blue and keeps alpha: white times kThird is a grey with each channel at a third
// and alpha still 1.
CaptioningColor Times(CaptioningColor primary, float level) {
  primary *= level;
  return primary;
}

// Keys have the form path=English text, optionally followed by a "#{comment}" part. The path
// before the first '=' is what translations are installed under; a key without '=' would come back
// whole.
std::string PathOf(const char* key) {
  const std::string text = key;
  return text.substr(0, text.find('='));
}

// Takes the text after the first '=' and cuts it at "#{". "DarkGray=Dark Gray#{comment} ..." gives
// "Dark Gray"; without a marker, find returns npos and substr keeps the whole remainder. Blanks
// before the marker are kept.
UTF16String EnglishOf(const char* key) {
  std::string text = key;
  text = text.substr(text.find('=') + 1);
  return kivcore::string::AsciiToUTF16(text.substr(0, text.find("#{")));
}

// Built by appending: "<" + text trips a false -Wrestrict in g++ 12 at -O3.
UTF16String Marked(const char* key) {
  // The path itself becomes the translation, so two keys yield the same text exactly when their
  // paths are equal. An entry read from the wrong key then shows up even where the English words
  // agree, as with "Red" under 608 and Teletext.
  UTF16String text(1, u'<');
  text += kivcore::string::AsciiToUTF16(PathOf(key));
  text += u'>';
  return text;
}

// Two keys are needed because the list and map forms of EnumerateLegalColors can name the same
// colour differently. The 2/3 white of 708, for example, is "Gray" in the list and "White" in the
// map.
struct NamedColor {
  CaptioningColor color;
  const char* vectorKey;
  const char* mapKey;
};

struct NamedAlpha {
  float alpha;
  const char* key;
};

// These prefixes are joined to their argument by string literal concatenation, so the argument has
// to be a literal too. They are undefined again right after the tables.
#define C608(name) "$$$/kivcaptioning/CaptioningColor/608/" name
#define CTT(name) "$$$/kivcaptioning/CaptioningColor/Teletext/" name
#define C708(name) "$$$/kivcaptioning/CaptioningColor/708/" name

// Row order is part of the expectation: the list form is compared index by index, whereas the map
// form is looked up by colour. The eight colours use the same key in both forms.
const std::vector<NamedColor> k608Colors = {
    {kCaptioningColor_Black, C608("Black=Black"), C608("Black=Black")},
    {kCaptioningColor_White, C608("White=White"), C608("White=White")},
    {kCaptioningColor_Red, C608("Red=Red"), C608("Red=Red")},
    {kCaptioningColor_Yellow, C608("Yellow=Yellow"), C608("Yellow=Yellow")},
    {kCaptioningColor_Green, C608("Green=Green"), C608("Green=Green")},
    {kCaptioningColor_Cyan, C608("Cyan=Cyan"), C608("Cyan=Cyan")},
    {kCaptioningColor_Blue, C608("Blue=Blue"), C608("Blue=Blue")},
    {kCaptioningColor_Magenta, C608("Magenta=Magenta"), C608("Magenta=Magenta")},
};

// The same eight colours in the same order as the 608 table, but the two forms read different
// keys: the list takes the 608 names and the map the Teletext names. Translating a Teletext key
// therefore changes only the map form here.
const std::vector<NamedColor> kEbuColors = {
    {kCaptioningColor_Black, C608("Black=Black"), CTT("Black=Black")},
    {kCaptioningColor_White, C608("White=White"), CTT("White=White")},
    {kCaptioningColor_Red, C608("Red=Red"), CTT("Red=Red")},
    {kCaptioningColor_Yellow, C608("Yellow=Yellow"), CTT("Yellow=Yellow")},
    {kCaptioningColor_Green, C608("Green=Green"), CTT("Green=Green")},
    {kCaptioningColor_Cyan, C608("Cyan=Cyan"), CTT("Cyan=Cyan")},
    {kCaptioningColor_Blue, C608("Blue=Blue"), CTT("Blue=Blue")},
    {kCaptioningColor_Magenta, C608("Magenta=Magenta"), CTT("Magenta=Magenta")},
};

// Black plus seven hues at three levels each, 1 + 7 * 3 = 22 entries, with a hue's levels in
// rising order. The names shift between the forms: white at 1/3, 2/3 and full level is Dark Gray,
// Gray, White in the list but Gray, White, White (Bright) in the map. The key paths act as
// identifiers, so they have to stay spelled as they are here.
const std::vector<NamedColor> k708Colors = {
    {kCaptioningColor_Black, C708("Black=Black"), C708("Black=Black")},
    {Times(kCaptioningColor_White, kThird), C708("DarkGray=Dark Gray#{comment} KIVQN-5482"), C708("Gray=Gray")},
    {Times(kCaptioningColor_White, kTwoThirds), C708("Gray=Gray"), C708("White=White")},
    {kCaptioningColor_White, C708("White=White"), C708("WhiteBright=White (Bright)")},
    {Times(kCaptioningColor_Red, kThird), C708("DarkRed=Dark Red#{comment} KIVQN-5482"), C708("RedDark=Red (Dark)")},
    {Times(kCaptioningColor_Red, kTwoThirds), C708("Red=Red"), C708("Red=Red")},
    {kCaptioningColor_Red, C708("BrightRed=Bright Red #{comment} KIVQN-5482"), C708("RedBright=Red (Bright)")},
    {Times(kCaptioningColor_Yellow, kThird), C708("DarkYellow=Dark Yellow#{comment} KIVQN-5482"),
     C708("YellowDark=Yellow (Dark)")},
    {Times(kCaptioningColor_Yellow, kTwoThirds), C708("Yellow=Yellow"), C708("Yellow=Yellow")},
    {kCaptioningColor_Yellow, C708("BrightYellow=Bright Yellow#{comment} KIVQN-5482"),
     C708("YellowBright=Yellow (Bright)")},
    {Times(kCaptioningColor_Green, kThird), C708("DarkGreen=Dark Green#{comment} KIVQN-5482"),
     C708("GreenDark=Green (Dark)")},
    {Times(kCaptioningColor_Green, kTwoThirds), C708("Green=Green"), C708("Green=Green")},
    {kCaptioningColor_Green, C708("BrightGreen=Bright Green#{comment} KIVQN-5482"),
     C708("GreenBright=Green (Bright)")},
    {Times(kCaptioningColor_Cyan, kThird), C708("DarkCyan=Dark Cyan#{comment} KIVQN-5482"),
     C708("CyanDark=Cyan (Dark)")},
    {Times(kCaptioningColor_Cyan, kTwoThirds), C708("Cyan=Cyan"), C708("Cyan=Cyan")},
    {kCaptioningColor_Cyan, C708("BrightCyan=Bright Cyan#{comment} KIVQN-5482"), C708("CyanBright=Cyan (Bright)")},
    {Times(kCaptioningColor_Blue, kThird), C708("BarkBlue=Dark Blue#{comment} KIVQN-5482"),
     C708("BlueDark=Blue (Dark)")},
    {Times(kCaptioningColor_Blue, kTwoThirds), C708("Blue=Blue"), C708("Blue=Blue")},
    {kCaptioningColor_Blue, C708("BrightBlue=Bright Blue#{comment} KIVQN-5482"), C708("BlueBright=Blue (Bright)")},
    {Times(kCaptioningColor_Magenta, kThird), C708("DarkMagenta=Dark Magenta#{comment} KIVQN-5482"),
     C708("MagentaDark=Magenta (Dark)")},
    {Times(kCaptioningColor_Magenta, kTwoThirds), C708("Magenta=Magenta"), C708("Magenta=Magenta")},
    {kCaptioningColor_Magenta, C708("BrightMagenta=Bright Magenta#{comment} KIVQN-5482"),
     C708("MagentaBright=Magenta (Bright)")},
};

// Alpha tables run from opaque to transparent, which is the order expected of the list form. Those
// for backgrounds hold the additional steps, and the opaque ones cover the types where a single
// value is legal.
const std::vector<NamedAlpha> k608Opaque = {{1.0f, C608("AlphaValue/Opaque=Opaque")}};
const std::vector<NamedAlpha> k608Background = {{1.0f, C608("AlphaValue/Opaque=Opaque")},
                                                {kThird, C608("AlphaValue/Translucent=Semi-Transparent")},
                                                {0.0f, C608("AlphaValue/Transparent=Transparent")}};
const std::vector<NamedAlpha> k708Opaque = {{1.0f, C708("AlphaValue/Opaque=Opaque")}};
const std::vector<NamedAlpha> k708Background = {{1.0f, C708("AlphaValue/Opaque=Opaque")},
                                                {kThird, C708("AlphaValue/Translucent=Translucent")},
                                                {0.0f, C708("AlphaValue/Transparent=Transparent")}};
const std::vector<NamedAlpha> kEbuOpaque = {{1.0f, CTT("AlphaValue/Opaque=Opaque")}};
// The EBU background has two steps, with no translucent value in between, and its transparent
// entry is read from an OpenSubtitling key while the opaque one comes from Teletext.
const std::vector<NamedAlpha> kEbuBackground = {
    {1.0f, CTT("AlphaValue/Opaque=Opaque")},
    {0.0f, "$$$/kivcaptioning/CaptioningColor/OpenSubtitling/AlphaValue/Transparent=Transparent"}};
// Named empty tables for the references in SetCase to bind to. An empty colour table also makes
// CheckLegalSets expect a return value of false.
const std::vector<NamedColor> kNoColors;
const std::vector<NamedAlpha> kNoAlphas;

#undef C608
#undef CTT
#undef C708

// One expectation for a format and type. The format is a plain integer because rows also use bare
// numbers such as 42 or 608, which are cast to StreamFormat at the call. The tables are held by
// reference, so nothing is copied.
struct SetCase {
  std::uint32_t format;
  ColorType type;
  const std::vector<NamedColor>& colors;
  const std::vector<NamedAlpha>& alphas;
};

// Edge is the type that separates the groups: 708 offers its full opaque set for it, 608 and EBU
// offer nothing. kStreamFormat_Open has no legal set either, although its names are read from the
// 708 set in the string tests below. Type -1 and kTypeAbove probe both sides of the valid types.
const SetCase kSetCases[] = {
    {kStreamFormat_608_CC1, kForeground, k608Colors, k608Opaque},
    {kStreamFormat_608_Text2, kBackground, k608Colors, k608Background},
    {kStreamFormat_608_CC1, kEdge, kNoColors, kNoAlphas},
    {608, kTypeAbove, kNoColors, kNoAlphas},
    {kStreamFormat_708_Service1, kForeground, k708Colors, k708Opaque},
    {kStreamFormat_708_Service1, kBackground, k708Colors, k708Background},
    {kStreamFormat_708_Service6, kEdge, k708Colors, k708Opaque},
    {708, kTypeAbove, kNoColors, kNoAlphas},
    {kStreamFormat_708_Service1, static_cast<ColorType>(-1), kNoColors, kNoAlphas},
    {kStreamFormat_Teletext_Level1, kForeground, kEbuColors, kEbuOpaque},
    {kStreamFormat_Teletext_Any, kBackground, kEbuColors, kEbuBackground},
    {kStreamFormat_Open_Ebu, kBackground, kEbuColors, kEbuBackground},
    {42, kForeground, kEbuColors, kEbuOpaque},
    {kStreamFormat_OP_47, kBackground, kEbuColors, kEbuBackground},
    {kStreamFormat_OP_42, kEdge, kNoColors, kNoAlphas},
    {0, kForeground, kNoColors, kNoAlphas},
    {kStreamFormat_Open, kForeground, kNoColors, kNoAlphas},
    {kNoFormat, kBackground, kNoColors, kNoAlphas},
};

// Both forms: the ordered list in table order under the list keys, the maps sorted and
// under the map keys. name() gives the expected text of a key.
template <class Name>
void CheckLegalSets(Name name) {
  for (const SetCase& c : kSetCases) {
    const auto format = static_cast<StreamFormat>(c.format);
    SCOPED_TRACE(testing::Message() << "format " << c.format << " type " << c.type);
    // Both lists start with an entry that has to be gone afterwards, which shows that the call
    // replaces the content instead of appending. This counts for the rows with an empty set as
    // well, where the size has to drop to 0.
    ColorList colorList{{kCaptioningColor_Red, u"stale"}};
    AlphaList alphaList{{0.5f, u"stale"}};
    EXPECT_EQ(CaptioningColor::EnumerateLegalColors(format, c.type, colorList, alphaList), !c.colors.empty());
    // These are ASSERTs because the loops below index by the table size. A failure returns from
    // the whole function, so the remaining rows of this pass are skipped.
    ASSERT_EQ(colorList.size(), c.colors.size());
    ASSERT_EQ(alphaList.size(), c.alphas.size());
    for (std::size_t i = 0; i < c.colors.size(); ++i) {
      EXPECT_TRUE(SameColor(colorList[i].first, c.colors[i].color)) << "entry " << i;
      EXPECT_EQ(colorList[i].second, name(c.colors[i].vectorKey)) << "entry " << i;
    }
    for (std::size_t i = 0; i < c.alphas.size(); ++i) {
      EXPECT_EQ(alphaList[i].first, c.alphas[i].alpha);
      EXPECT_EQ(alphaList[i].second, name(c.alphas[i].key));
    }

    // Red is itself legal in the non-empty sets, so a leftover entry would not change the map
    // size. It would be caught by its name "stale" in the loop below. The alpha 0.5 is in none of
    // the tables, so there the size is enough.
    std::map<CaptioningColor, UTF16String> colorMap{{kCaptioningColor_Red, u"stale"}};
    std::map<float, UTF16String> alphaMap{{0.5f, u"stale"}};
    EXPECT_EQ(CaptioningColor::EnumerateLegalColors(format, c.type, colorMap, alphaMap), !c.colors.empty());
    ASSERT_EQ(colorMap.size(), c.colors.size());
    ASSERT_EQ(alphaMap.size(), c.alphas.size());
    for (const NamedColor& entry : c.colors) {
      // The lookup uses the ordering of CaptioningColor on exact channel values, so the library
      // has to produce the 1/3 and 2/3 levels with the same bits as Times does.
      const auto found = colorMap.find(entry.color);
      ASSERT_NE(found, colorMap.end()) << Describe(entry.color);
      EXPECT_EQ(found->second, name(entry.mapKey)) << Describe(entry.color);
    }
    // operator[] inserts an empty text for a missing alpha, so a missing value appears as a failed
    // comparison and not as an invalid access.
    for (const NamedAlpha& entry : c.alphas) EXPECT_EQ(alphaMap[entry.alpha], name(entry.key));
  }
}

// Translations installed by a test stay in the Localizer after it ends. TearDown also runs after a
// failed ASSERT and installs an empty table, so later tests find the English texts again.
class CaptioningColorNames : public ::testing::Test {
 protected:
  void TearDown() override { kivcore::config::Localizer::Get().InstallTranslations({}); }
};

// The first pass has to run before any translation is installed, since EnglishOf expects the text
// built into the keys. The second pass repeats the same rows with the marked names.
TEST_F(CaptioningColorNames, LegalSetsInEnglishAndUnderTheirKeys) {
  CheckLegalSets(EnglishOf);
  // Index 6 is full red in the 708 table, so a row inserted ahead of it would move this check to
  // another colour.
  EXPECT_EQ(EnglishOf(k708Colors[6].vectorKey), u"Bright Red ");  // the trailing blank is part of the text

  // A distinct translation per key path shows that every entry is read from its own key.
  std::map<std::string, UTF16String> translations;
  // Both keys of each row are entered, as the two forms may read different ones. Paths shared
  // between tables, such as the 608 names in the EBU rows, are written again with the same marked
  // text, so order does not matter.
  for (const auto* list : {&k608Colors, &kEbuColors, &k708Colors}) {
    for (const NamedColor& entry : *list) {
      translations[PathOf(entry.vectorKey)] = Marked(entry.vectorKey);
      translations[PathOf(entry.mapKey)] = Marked(entry.mapKey);
    }
  }
  // The three background tables are sufficient: the opaque tables use keys that already occur in
  // them.
  for (const auto* list : {&k608Background, &k708Background, &kEbuBackground}) {
    for (const NamedAlpha& entry : *list) translations[PathOf(entry.key)] = Marked(entry.key);
  }
  kivcore::config::Localizer::Get().InstallTranslations(translations);
  CheckLegalSets(Marked);
}

TEST_F(CaptioningColorNames, TextConstructorAndStringFollowTranslations) {
  // The values are picked to collide with the hexadecimal syntax. "#ff0000" is installed as the
  // name of 608 green, so if that text reached the name lookup, the constructor would succeed
  // where failure is expected.
  kivcore::config::Localizer::Get().InstallTranslations({
      {"$$$/kivcaptioning/CaptioningColor/708/White", u"Blanc"},
      {"$$$/kivcaptioning/CaptioningColor/608/Red", u"#FFF"},
      {"$$$/kivcaptioning/CaptioningColor/608/Green", u"#ff0000"},
      {"$$$/kivcaptioning/CaptioningColor/Teletext/Blue", u""},
  });
  bool ok = false;
  // "Blanc" replaces the map name "White", which belongs to the 2/3 level, so the result is the
  // 708 white and not full white. The English name stops being accepted once a translation is in
  // place.
  EXPECT_TRUE(SameColor(CaptioningColor(u"Blanc", kStreamFormat_708_Service2, ok), kCaptioningColor_708_White));
  EXPECT_TRUE(ok);
  CaptioningColor(u"White", kStreamFormat_708_Service2, ok);
  EXPECT_FALSE(ok);
  UTF16String text;
  kCaptioningColor_708_White.GetColorString(text, kStreamFormat_Open);
  EXPECT_EQ(text, u"Blanc");

  // "#FFF" is no hexadecimal form, so it is looked up as a name...
  EXPECT_TRUE(SameColor(CaptioningColor(u"#FFF", kStreamFormat_608_CC1, ok), kCaptioningColor_Red));
  EXPECT_TRUE(ok);
  // ...while a 7-character "#" text with a lower-case digit fails before any name lookup.
  CaptioningColor(u"#ff0000", kStreamFormat_608_CC1, ok);
  EXPECT_FALSE(ok);

  // An empty name falls back to the hexadecimal form.
  kCaptioningColor_Blue.GetColorString(text, kStreamFormat_Teletext_Level1);
  EXPECT_EQ(text, u"#0000FFFF");

  // Two colours under one name: the first in colour order wins (dark red sorts before the
  // 2/3 grey, although the ordered list has the grey first).
  kivcore::config::Localizer::Get().InstallTranslations({
      {"$$$/kivcaptioning/CaptioningColor/708/White", u"Twin"},
      {"$$$/kivcaptioning/CaptioningColor/708/RedDark", u"Twin"},
  });
  EXPECT_TRUE(SameColor(CaptioningColor(u"Twin", kStreamFormat_708_Service1, ok),
                        Times(kCaptioningColor_Red, kThird)));
  EXPECT_TRUE(ok);
}

// Each row is run through both the copying and the in-place function. 708 channels have four
// levels with limits at 0.25, 0.5 and 0.75; a value on a limit goes up, so 0.25 becomes 1/3 and
// 0.2499 would become 0. The 608 and Teletext channels have two levels and switch at 0.5.
TEST(CaptioningColor, Quantization) {
  struct QuantizeCase {
    std::uint32_t format;
    ColorType type;
    CaptioningColor input;
    CaptioningColor expected;
  };
  // The first three channels fall into different 708 bands: 0.3 becomes 1/3, 0.6 becomes 2/3 and
  // 0.8 becomes 1. Alpha 0.5 becomes 1/3 there, so alpha does not share the channel limits.
  const CaptioningColor sample{0.3f, 0.6f, 0.8f, 0.5f};
  // Alpha depends on the type. For 608 the foreground is forced to 1, the background turns 0.2
  // into 1/3 but keeps 0 and 1, and other types get 0. Teletext backgrounds switch at 0.5, while a
  // Teletext edge keeps its alpha of 0.3. Within the quantized formats NaN ends at 1, and values
  // outside 0 to 1 end at the nearer end.
  const QuantizeCase cases[] = {
      {kStreamFormat_708_Service1, kForeground, sample, {kThird, kTwoThirds, 1.0f, kThird}},
      {kStreamFormat_708_Service1, kForeground, {0.24f, 0.25f, 0.75f, 1.0f}, {0.0f, kThird, 1.0f, 1.0f}},
      {kStreamFormat_708_Service3, kEdge, {0.4999f, 0.5f, 0.7499f, 0.0f}, {kThird, kTwoThirds, kTwoThirds, 0.0f}},
      {708, kBackground, {-1.0f, 2.0f, 0.1f, -0.5f}, {0.0f, 1.0f, 0.0f, 0.0f}},
      {kStreamFormat_708_Service1, kTypeAbove, {0.0f, 0.0f, 0.0f, 1.5f}, {0.0f, 0.0f, 0.0f, 1.0f}},
      {kStreamFormat_708_Service1, kBackground, {kNaN, 0.0f, 0.0f, kNaN}, {1.0f, 0.0f, 0.0f, 1.0f}},
      {kStreamFormat_608_CC1, kForeground, {0.49f, 0.5f, 1.0f, 0.2f}, {0.0f, 1.0f, 1.0f, 1.0f}},
      {kStreamFormat_608_CC1, kBackground, {0.0f, 0.0f, 0.0f, 0.2f}, {0.0f, 0.0f, 0.0f, kThird}},
      {kStreamFormat_608_CC2, kBackground, {0.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 0.0f}},
      {kStreamFormat_608_XDS, kBackground, {0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f}},
      {kStreamFormat_608_CC1, kEdge, {1.0f, 1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 0.0f}},
      {608, kTypeAbove, {0.7f, 0.2f, 0.0f, 1.0f}, {1.0f, 0.0f, 0.0f, 0.0f}},
      {kStreamFormat_608_CC1, kBackground, {kNaN, kNaN, 0.1f, kNaN}, {1.0f, 1.0f, 0.0f, 1.0f}},
      {kStreamFormat_Teletext_Level1, kForeground, {0.6f, 0.4f, 0.5f, 0.3f}, {1.0f, 0.0f, 1.0f, 1.0f}},
      {kStreamFormat_Teletext_Level2, kBackground, {0.0f, 0.0f, 0.0f, 0.49f}, {0.0f, 0.0f, 0.0f, 0.0f}},
      {kStreamFormat_Teletext_Any, kBackground, {0.0f, 0.0f, 0.0f, 0.5f}, {0.0f, 0.0f, 0.0f, 1.0f}},
      {kStreamFormat_Teletext_Level1, kEdge, {0.2f, 0.9f, 0.2f, 0.3f}, {0.0f, 1.0f, 0.0f, 0.3f}},
      {kStreamFormat_Open_Ebu, kBackground, {kNaN, 0.2f, 0.7f, kNaN}, {1.0f, 0.0f, 1.0f, 1.0f}},
      // The Australian formats and everything outside the families are left alone.
      {42, kForeground, sample, sample},
      {kStreamFormat_OP_47, kBackground, sample, sample},
      {0, kForeground, sample, sample},
      {kStreamFormat_Open, kForeground, sample, sample},
      {kNoFormat, kForeground, {kNaN, 0.2f, 0.7f, kNaN}, {kNaN, 0.2f, 0.7f, kNaN}},
  };
  for (const QuantizeCase& c : cases) {
    const auto format = static_cast<StreamFormat>(c.format);
    SCOPED_TRACE(testing::Message() << "format " << c.format << " type " << c.type << " input " << Describe(c.input));
    const CaptioningColor before = c.input;
    EXPECT_TRUE(SameColor(before.GetAsLegalColor(format, c.type), c.expected));
    // The copying form has to leave its source untouched; the in-place form below then has to
    // reach the same result.
    EXPECT_TRUE(SameColor(before, c.input));
    CaptioningColor inPlace = c.input;
    inPlace.QuantizeToLegalColor(format, c.type);
    EXPECT_TRUE(SameColor(inPlace, c.expected));
  }
}

// Every legal colour's string is its name, and the name reads back to the same colour.
TEST(CaptioningColor, LegalColorStringsRoundTrip) {
  for (std::uint32_t f : {std::uint32_t(kStreamFormat_608_CC1), std::uint32_t(kStreamFormat_708_Service1),
                          std::uint32_t(kStreamFormat_Teletext_Level1), std::uint32_t(kStreamFormat_Open)}) {
    const auto format = static_cast<StreamFormat>(f);
    SCOPED_TRACE(testing::Message() << "format " << f);
    std::map<CaptioningColor, UTF16String> colors;
    std::map<float, UTF16String> alphas;
    // Open has no set of its own, so its names are tested with the 708 colours. The map form is
    // used because its names are the ones the string functions write and read; the list names
    // differ for 708.
    ASSERT_TRUE(CaptioningColor::EnumerateLegalColors(
        format == kStreamFormat_Open ? kStreamFormat_708_Service1 : format, kForeground, colors, alphas));
    for (const auto& [color, name] : colors) {
      UTF16String text;
      color.GetColorString(text, format);
      EXPECT_EQ(text, name) << Describe(color);
      // Starts as false so that success has to be reported by the constructor itself.
      bool ok = false;
      const CaptioningColor back(text, format, ok);
      EXPECT_TRUE(ok) << Describe(color);
      EXPECT_TRUE(SameColor(back, color));
    }
  }
}

// A name is written when the whole colour, alpha included, equals a legal one; otherwise the text
// is "#RRGGBBAA".
TEST(CaptioningColor, ColorStrings) {
  struct StringCase {
    CaptioningColor color;
    std::uint32_t format;
    const char16_t* expected;
  };
  // Bytes are truncated, not rounded: 0.5 * 255 = 127.5 gives 7F, and the 2/3 level gives 170, AA.
  // White with alpha 1/3 is no legal colour, so it becomes "#FFFFFF55", 55 being 85. For the
  // out-of-range row, 2.0 gives 510, or 0x1FE, of which FE remains, and -1.0 gives -255, whose low
  // byte is 01.
  const StringCase cases[] = {
      {kCaptioningColor_708_White, kStreamFormat_708_Service1, u"White"},
      {kCaptioningColor_White, kStreamFormat_708_Service1, u"White (Bright)"},
      {kCaptioningColor_708_White, kStreamFormat_Open, u"White"},
      {kCaptioningColor_White, kStreamFormat_608_CC1, u"White"},
      {kCaptioningColor_White.GetWithAlpha(kThird), kStreamFormat_608_CC1, u"#FFFFFF55"},
      {kCaptioningColor_Red, kStreamFormat_Teletext_Level1, u"Red"},
      {kCaptioningColor_Black, kStreamFormat_OP_47, u"Black"},
      {kCaptioningColor_White, 0, u"#FFFFFFFF"},
      {kCaptioningColor_708_White, 0, u"#AAAAAAFF"},
      {{0.5f, 0.0f, 0.0f, 1.0f}, kNoFormat, u"#7F0000FF"},
      {kCaptioningColor_Transparent, kStreamFormat_608_CC1, u"#00000000"},
      // A NaN channel must not pass for the legal colour it is "equivalent" to under <.
      {{kNaN, 0.0f, 0.0f, 1.0f}, kStreamFormat_608_CC1, u"#000000FF"},
      // Out-of-range channels keep the low eight bits of the truncated product.
      {{2.0f, -1.0f, 1e30f, kNaN}, 0, u"#FE01FF00"},
  };
  for (const StringCase& c : cases) {
    UTF16String text = u"stale";
    c.color.GetColorString(text, static_cast<StreamFormat>(c.format));
    EXPECT_EQ(text, c.expected) << Describe(c.color) << " format " << c.format;
  }
}

// Two hexadecimal forms are accepted for any format: 7 characters with alpha taken as 1, or 9
// characters with alpha at the end. Other text is matched exactly, case and blanks included,
// against the map names of the format.
TEST(CaptioningColor, TextConstructor) {
  struct TextCase {
    const char16_t* text;
    std::uint32_t format;
    bool ok;
    CaptioningColor expected;  // checked when ok
  };
  // Under 708 and Open the name "White" means the 2/3 level, while 608 and Teletext give full
  // white for the same text.
  const CaptioningColor white708 = kCaptioningColor_708_White;
  const TextCase cases[] = {
      {u"#FF000080", 0, true, {1.0f, 0.0f, 0.0f, 128.0f / 255.0f}},
      {u"#FF000080", kStreamFormat_708_Service1, true, {1.0f, 0.0f, 0.0f, 128.0f / 255.0f}},
      {u"#FF0000", kStreamFormat_608_CC1, true, kCaptioningColor_Red},
      {u"#0A0B0C0D", kNoFormat, true, {10.0f / 255.0f, 11.0f / 255.0f, 12.0f / 255.0f, 13.0f / 255.0f}},
      {u"#ff0000", kStreamFormat_608_CC1, false, {}},
      {u"#FF00G0", 0, false, {}},
      {u"#FFF", kStreamFormat_608_CC1, false, {}},
      {u"#FF00000", 0, false, {}},  // 8 characters: neither hexadecimal form
      {u"#FF0000800", 0, false, {}},  // 10 characters
      {u"#", kStreamFormat_608_CC1, false, {}},
      {u"#FF00\u0660\u0661", 0, false, {}},  // digits outside ASCII are no hexadecimal digits
      {u"White", kStreamFormat_608_CC1, true, kCaptioningColor_White},
      {u"White", kStreamFormat_Teletext_Level1, true, kCaptioningColor_White},
      {u"White", kStreamFormat_708_Service1, true, white708},
      {u"White", kStreamFormat_Open, true, white708},
      {u"White (Bright)", kStreamFormat_708_Service1, true, kCaptioningColor_White},
      {u"White (Bright)", kStreamFormat_608_CC1, false, {}},
      {u"Gray", kStreamFormat_708_Service1, true, Times(kCaptioningColor_White, kThird)},
      {u"Dark Gray", kStreamFormat_708_Service1, false, {}},  // list-form names are not read
      {u"white", kStreamFormat_608_CC1, false, {}},
      {u"White ", kStreamFormat_608_CC1, false, {}},
      {u"Red", 0, false, {}},
      {u"Red", kStreamFormat_OP_42, true, kCaptioningColor_Red},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "format " << c.format);
    // Set to the opposite of what is expected, so a constructor that left the flag alone would
    // fail the check.
    bool ok = !c.ok;
    const CaptioningColor color(c.text, static_cast<StreamFormat>(c.format), ok);
    EXPECT_EQ(ok, c.ok);
    if (c.ok) {
      EXPECT_TRUE(SameColor(color, c.expected));
    } else {
      // On failure only the alpha of 1 is part of the expectation; the other channels are left
      // open.
      EXPECT_EQ(color.Alpha(), 1.0f);
    }
  }
  bool ok = true;
  // Empty text is the one input here that throws instead of clearing the flag, so callers have to
  // handle it separately.
  EXPECT_THROW(CaptioningColor(UTF16String(), kStreamFormat_608_CC1, ok), std::out_of_range);
  // A very long text starting with '#' fits neither hexadecimal length and has to fail in the
  // ordinary way, through the flag.
  const CaptioningColor huge(UTF16String(100000, u'#'), kStreamFormat_708_Service1, ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(huge.Alpha(), 1.0f);
}

// A hexadecimal string reads back rounded down to multiples of 1/255, and then writes again
// the same text.
TEST(CaptioningColor, HexStringRoundTrip) {
  // Worked through: 0.5 * 255 = 127.5 gives 7F, 0.2 gives 51 or 33, 0.9 gives 229.5 or E5, and
  // 0.75 gives 191.25 or BF. Three of the four channels lose their fraction, so the colour read
  // back is not the original.
  const CaptioningColor color{0.5f, 0.2f, 0.9f, 0.75f};
  UTF16String text;
  color.GetColorString(text, kStreamFormat_Undefined);
  EXPECT_EQ(text, u"#7F33E5BF");
  bool ok = false;
  const CaptioningColor back(text, kStreamFormat_Undefined, ok);
  ASSERT_TRUE(ok);
  EXPECT_TRUE(SameColor(back, {127.0f / 255.0f, 51.0f / 255.0f, 229.0f / 255.0f, 191.0f / 255.0f}));
  // The second writing truncates again, so 127 / 255 * 255 must not land just below 127 in float
  // arithmetic, or the text would lose one step with each round trip.
  UTF16String again;
  back.GetColorString(again, kStreamFormat_Undefined);
  EXPECT_EQ(again, text);
}

TEST(CaptioningColor, ValueOperations) {
  // A default-constructed colour is opaque white, not black or transparent.
  EXPECT_TRUE(SameColor(CaptioningColor(), kCaptioningColor_White));
  // The casts select the 8-bit constructor, which divides by 255. Plain integer literals would not
  // name that overload clearly next to the float one.
  EXPECT_TRUE(SameColor(CaptioningColor(std::uint8_t(255), std::uint8_t(128), std::uint8_t(0), 0.25f),
                        {1.0f, 128.0f / 255.0f, 0.0f, 0.25f}));
  EXPECT_TRUE(SameColor(CaptioningColor(0.4f, 0.5f), {0.4f, 0.4f, 0.4f, 0.5f}));

  CaptioningColor c{0.6f, 0.2f, 1.0f, 0.5f};
  // Channels are capped at 1 and alpha is left out: 0.6 * 2 = 1.2 becomes 1.0. Halving afterwards
  // gives 0.5 and not the former 0.6, so scaling up and down again can lose information.
  c *= 2.0f;
  EXPECT_TRUE(SameColor(c, {1.0f, 0.4f, 1.0f, 0.5f}));
  c *= 0.5f;  // nothing is raised back
  EXPECT_TRUE(SameColor(c, {0.5f, 0.2f, 0.5f, 0.5f}));

  // SetRGB8 keeps the alpha of 0.5, SetRGBA8 replaces it. 51 / 255 has to equal 0.2f in every bit,
  // as SameColor allows no tolerance.
  c.SetRGB8(0, 51, 255);
  EXPECT_TRUE(SameColor(c, {0.0f, 0.2f, 1.0f, 0.5f}));
  c.SetRGBA8(255, 0, 0, 0);
  EXPECT_TRUE(SameColor(c, {1.0f, 0.0f, 0.0f, 0.0f}));
  EXPECT_TRUE(c.IsTransparent());

  EXPECT_TRUE(kCaptioningColor_White.GetWithAlpha(kAlphaValue_Translucent).IsTranslucent());
  // Translucent means the exact constant, not a range, so the nearby 0.33 does not count.
  EXPECT_FALSE(kCaptioningColor_White.GetWithAlpha(0.33f).IsTranslucent());
  EXPECT_TRUE(kCaptioningColor_White.EqualColorWithoutAlpha(kCaptioningColor_White.GetWithAlpha(0.0f)));
  EXPECT_FALSE(kCaptioningColor_White.EqualColorWithoutAlpha(kCaptioningColor_708_White));
  EXPECT_NE(kCaptioningColor_White, kCaptioningColor_White.GetWithAlpha(0.5f));

  // Lexicographic order: red, then green, blue, alpha.
  const CaptioningColor ordered[] = {{0.0f, 1.0f, 1.0f, 1.0f}, {0.5f, 0.0f, 1.0f, 1.0f}, {0.5f, 0.5f, 0.0f, 1.0f},
                                     {0.5f, 0.5f, 0.5f, 0.0f}, {0.5f, 0.5f, 0.5f, 1.0f}};
  // Neighbouring colours first differ in red, green, blue and alpha in turn, and in the first
  // three pairs a later channel falls or stays level, so only the earlier one can decide. Each
  // pair is tried in both directions and each colour against itself, since std::map needs a strict
  // ordering.
  for (std::size_t i = 0; i < std::size(ordered); ++i) {
    EXPECT_FALSE(ordered[i] < ordered[i]);
    for (std::size_t j = i + 1; j < std::size(ordered); ++j) {
      EXPECT_TRUE(ordered[i] < ordered[j]) << i << " < " << j;
      EXPECT_FALSE(ordered[j] < ordered[i]) << j << " < " << i;
    }
  }
}

// The width is a minimum filled with zeros, not a limit: 0x05 gives "5" at width 0 and "0005" at
// width 4, while 0xFF keeps both digits at width 0.
TEST(CaptioningColor, ByteToHexString) {
  struct HexCase {
    std::uint8_t value;
    bool lowerCase;
    int width;
    const char16_t* expected;
  };
  const HexCase cases[] = {
      {0x0A, false, 2, u"0A"}, {0xAB, true, 2, u"ab"}, {0xFF, false, 0, u"FF"},
      {0x05, false, 0, u"5"},  {0x05, false, 4, u"0005"}, {0x00, false, 2, u"00"},
  };
  for (const HexCase& c : cases) {
    UTF16String out = u"stale";
    detail::ByteToHexString(out, c.value, c.lowerCase, c.width);
    // Cast to int because a std::uint8_t would be streamed as a character instead of a number.
    EXPECT_EQ(out, c.expected) << int(c.value) << " width " << c.width;
  }
}

}  // namespace
}  // namespace kivcaptioning
