/*
 * Checks how each stream format code is classified, measured and labelled, along with caption type
 * labels, an EBU line height and a wide-screen test. One table pairs a raw code with its expected
 * answers, and two tests walk it: one for grid, duration and family facts, the other for label
 * text. The label tests go through the process-wide Localizer, first with no translations and then
 * with an installed table, so they share a fixture that empties it afterwards. The remaining tests
 * carry small local tables built around zero, negative and extreme inputs.
 */
#include "kivcaptioning/StreamFormat.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "kivcore/Localizer.h"

namespace kivcaptioning {
namespace {

using kivcore::UTF16String;

// Each family is its own bit because the predicates overlap: a Teletext level is kTeletext |
// kEbuN19, so both IsTeletext and IsEbuN19 must accept it. In the table kEbuN19 always accompanies
// another family, and 0 means that every predicate must say no. A new family needs an unused bit,
// or two predicates could no longer be told apart.
enum Family : unsigned {
  k608 = 1u << 0,
  k708 = 1u << 1,
  kTeletext = 1u << 2,
  kOpenEbu = 1u << 3,
  kAustralian = 1u << 4,
  kEbuN19 = 1u << 5,
  kOpen = 1u << 6,
};

// The three limits share one scale of 254016000000 ticks per second: times 16 gives 4064256000000,
// times 25.5 gives 6477408000000, and times 360000 (100 hours) gives 91445760000000000. They are
// written out as finished numbers, so the expected values do not depend on the conversion in the
// code being tested. The products exceed 32 bits, hence the 64-bit type.
constexpr std::int64_t kTicks16s = 4064256000000LL;
constexpr std::int64_t kTicks25_5s = 6477408000000LL;
constexpr std::int64_t kTicks360000s = 91445760000000000LL;

// These paste a common path in front of a literal at compile time, so the argument has to be a
// string literal and not a variable. The three paths differ in their last folder, which keeps an
// "Unknown" under ShortLabel apart from an "Unknown" under GetShortFormatLabel. They are undefined
// again once the table is complete.
#define SHORT_KEY(rest) "$$$/kivcaptioning/CaptionStreamFormat/ShortLabel/" rest
#define FAMILY_KEY(rest) "$$$/kivcaptioning/CaptionStreamFormat/GetShortFormatLabel/" rest
#define PREFIX_KEY(rest) "$$$/kivcaptioning/CaptionStreamFormat/LabelPrefix/" rest

// A key has up to three parts: the path before '=', the English text after it, and a note for
// translators from "#{comment}" on. Here the expected label is just "608", so the note must never
// reach the caller. Keys used by several rows are named once, which keeps those rows in step.
constexpr const char* k608Family = FAMILY_KEY("608=608#{comment}KIVTR-4240298 shorthand label for caption format CEA-608");
constexpr const char* k708Family = FAMILY_KEY("708=708#{comment}KIVTR-4240298 shorthand label for caption format CEA-708");
constexpr const char* kTtFamily = FAMILY_KEY("Teletext=TT#{comment}KIVTR-4240298 shorthand label for caption format Teletext");
constexpr const char* kUnknownFamily = FAMILY_KEY("Unknown=Unknown#{comment}KIVTR-4240298 shorthand label for subtitles");
// In the prefix keys "@0" stands for the short label: "CEA-608 @0" with "CC1" gives "CEA-608 CC1".
// The key path and the text need not agree, as with "OP", whose text is "Australian @0" and yields
// "Australian OP-42".
constexpr const char* k608Prefix = PREFIX_KEY("CEA-608=CEA-608 @0");
constexpr const char* k708Prefix = PREFIX_KEY("CEA-708=CEA-708 @0");
constexpr const char* kTtPrefix = PREFIX_KEY("Teletext=Teletext @0");
constexpr const char* kOpPrefix = PREFIX_KEY("OP=Australian @0");
// Here "@0" receives the code itself as an unsigned decimal number. The four characters 'ABCD' are
// 0x41424344 and print as 1094861636, and 0xFFFFFFFF prints as 4294967295 rather than -1.
constexpr const char* kUnknownShort = SHORT_KEY("Unknown=(Unknown Stream Format: @0)");

// One row holds all that is expected of one code. Rows are filled by position, so a field added or
// moved here means changing each row in the same way; neighbouring fields of the same type, such
// as the two column counts, would otherwise swap without a compile error.
struct FormatCase {
  // Kept as a plain 32-bit number so that a row can hold values that are no enumerator; the tests
  // cast it to StreamFormat just before use.
  std::uint32_t format;
  unsigned families;
  int columns;
  // The column count when the wide flag is true, while columns is for false. They differ in the
  // CEA-708 rows alone, 32 against 42; a format such as Teletext stays at 40 either way.
  int wideColumns;
  int rows;
  std::int64_t maxDurationTicks;
  // This is 1 for the Teletext and Australian rows and 0 elsewhere. EBU subtitles are also 0,
  // although they share the 40 by 24 grid, so the value cannot be derived from the grid size.
  int top;
  // True in the CEA-608 and CEA-708 rows, where all five caption types are expected. False means
  // pop-on alone, which also applies to unknown codes.
  bool allCaptionTypes;
  const char* shortKey;
  const char* familyKey;
  const char* prefixKey;  // nullptr: the full label is the short label
  const char16_t* shortLabel;
  const char16_t* fullLabel;
  // The text expected from GetShortFormatLabel16. It names the family and not the member, so CC1
  // and XDS both give "608", while OP-42 and OP-47 each have their own.
  const char16_t* familyLabel;
};

// Every enumerator, then values that name no stream format ('OP47' is not the OP-47 code).
const FormatCase kFormatCases[] = {
    {0, 0, 32, 32, 15, kTicks360000s, 0, false,
     SHORT_KEY("kStreamFormat_Undefined=(Undetermined Captioning Format)"), kUnknownFamily, nullptr,
     u"(Undetermined Captioning Format)", u"(Undetermined Captioning Format)", u"Unknown"},
    {42, kAustralian | kEbuN19, 40, 40, 24, kTicks360000s, 1, false, SHORT_KEY("kStreamFormat_OP_Any=Australian"),
     FAMILY_KEY("AusUnknown=Aus unknown#{comment}KIVTR-4240298 shorthand label for caption format OP47"), nullptr,
     u"Australian", u"Australian", u"Aus unknown"},
    {608, k608, 32, 32, 15, kTicks16s, 0, true, SHORT_KEY("kStreamFormat_608_Any=CEA-608"), k608Family, nullptr,
     u"CEA-608", u"CEA-608", u"608"},
    {kStreamFormat_608_CC1, k608, 32, 32, 15, kTicks16s, 0, true, SHORT_KEY("kStreamFormat_608_CC1=CC1"),
     k608Family, k608Prefix, u"CC1", u"CEA-608 CC1", u"608"},
    {kStreamFormat_608_CC2, k608, 32, 32, 15, kTicks16s, 0, true, SHORT_KEY("kStreamFormat_608_CC2=CC2"),
     k608Family, k608Prefix, u"CC2", u"CEA-608 CC2", u"608"},
    {kStreamFormat_608_CC3, k608, 32, 32, 15, kTicks16s, 0, true, SHORT_KEY("kStreamFormat_608_CC3=CC3"),
     k608Family, k608Prefix, u"CC3", u"CEA-608 CC3", u"608"},
    {kStreamFormat_608_CC4, k608, 32, 32, 15, kTicks16s, 0, true, SHORT_KEY("kStreamFormat_608_CC4=CC4"),
     k608Family, k608Prefix, u"CC4", u"CEA-608 CC4", u"608"},
    {kStreamFormat_608_Text1, k608, 32, 32, 15, kTicks16s, 0, true, SHORT_KEY("kStreamFormat_608_Text1=Text 1"),
     k608Family, k608Prefix, u"Text 1", u"CEA-608 Text 1", u"608"},
    {kStreamFormat_608_Text2, k608, 32, 32, 15, kTicks16s, 0, true, SHORT_KEY("kStreamFormat_608_Text2=Text 2"),
     k608Family, k608Prefix, u"Text 2", u"CEA-608 Text 2", u"608"},
    {kStreamFormat_608_Text3, k608, 32, 32, 15, kTicks16s, 0, true, SHORT_KEY("kStreamFormat_608_Text3=Text 3"),
     k608Family, k608Prefix, u"Text 3", u"CEA-608 Text 3", u"608"},
    {kStreamFormat_608_Text4, k608, 32, 32, 15, kTicks16s, 0, true, SHORT_KEY("kStreamFormat_608_Text4=Text 4"),
     k608Family, k608Prefix, u"Text 4", u"CEA-608 Text 4", u"608"},
    {kStreamFormat_608_XDS, k608, 32, 32, 15, kTicks16s, 0, true, SHORT_KEY("kStreamFormat_608_XDS=XDS"),
     k608Family, k608Prefix, u"XDS", u"CEA-608 XDS", u"608"},
    {708, k708, 32, 42, 15, kTicks25_5s, 0, true, SHORT_KEY("kStreamFormat_708_Any=CEA-708"), k708Family, nullptr,
     u"CEA-708", u"CEA-708", u"708"},
    {kStreamFormat_708_Service1, k708, 32, 42, 15, kTicks25_5s, 0, true,
     SHORT_KEY("kStreamFormat_708_Service1=Service 1"), k708Family, k708Prefix, u"Service 1",
     u"CEA-708 Service 1", u"708"},
    {kStreamFormat_708_Service2, k708, 32, 42, 15, kTicks25_5s, 0, true,
     SHORT_KEY("kStreamFormat_708_Service2=Service 2"), k708Family, k708Prefix, u"Service 2",
     u"CEA-708 Service 2", u"708"},
    {kStreamFormat_708_Service3, k708, 32, 42, 15, kTicks25_5s, 0, true,
     SHORT_KEY("kStreamFormat_708_Service3=Service 3"), k708Family, k708Prefix, u"Service 3",
     u"CEA-708 Service 3", u"708"},
    {kStreamFormat_708_Service4, k708, 32, 42, 15, kTicks25_5s, 0, true,
     SHORT_KEY("kStreamFormat_708_Service4=Service 4"), k708Family, k708Prefix, u"Service 4",
     u"CEA-708 Service 4", u"708"},
    {kStreamFormat_708_Service5, k708, 32, 42, 15, kTicks25_5s, 0, true,
     SHORT_KEY("kStreamFormat_708_Service5=Service 5"), k708Family, k708Prefix, u"Service 5",
     u"CEA-708 Service 5", u"708"},
    {kStreamFormat_708_Service6, k708, 32, 42, 15, kTicks25_5s, 0, true,
     SHORT_KEY("kStreamFormat_708_Service6=Service 6"), k708Family, k708Prefix, u"Service 6",
     u"CEA-708 Service 6", u"708"},
    {kStreamFormat_Teletext_Level1, kTeletext | kEbuN19, 40, 40, 24, kTicks360000s, 1, false,
     SHORT_KEY("kStreamFormat_Teletext_Level1=Level 1.0"), kTtFamily, kTtPrefix, u"Level 1.0",
     u"Teletext Level 1.0", u"TT"},
    {kStreamFormat_Teletext_Level2, kTeletext | kEbuN19, 40, 40, 24, kTicks360000s, 1, false,
     SHORT_KEY("kStreamFormat_Teletext_Level2=Level 2.0"), kTtFamily, kTtPrefix, u"Level 2.0",
     u"Teletext Level 2.0", u"TT"},
    {kStreamFormat_Teletext_Any, kTeletext | kEbuN19, 40, 40, 24, kTicks360000s, 1, false,
     SHORT_KEY("kStreamFormat_Teletext_Any=Teletext"), kTtFamily, nullptr, u"Teletext", u"Teletext", u"TT"},
    {kStreamFormat_Open_Ebu, kOpenEbu | kEbuN19, 40, 40, 24, kTicks360000s, 0, false,
     SHORT_KEY("kStreamFormat_Open_Ebu=EBU Subtitle"),
     FAMILY_KEY("EBU=EBU-Sub#{comment}KIVTR-4240298 shorthand label for caption format EBU subtitles"), nullptr,
     u"EBU Subtitle", u"EBU Subtitle", u"EBU-Sub"},
    {kStreamFormat_OP_42, kAustralian | kEbuN19, 40, 40, 24, kTicks360000s, 1, false,
     SHORT_KEY("kStreamFormat_OP_42=OP-42"),
     FAMILY_KEY("OP42=Aus OP-42#{comment}KIVTR-4240298 shorthand label for caption format OP42"), kOpPrefix,
     u"OP-42", u"Australian OP-42", u"Aus OP-42"},
    {kStreamFormat_OP_47, kAustralian | kEbuN19, 40, 40, 24, kTicks360000s, 1, false,
     SHORT_KEY("kStreamFormat_OP_47=OP-47"),
     FAMILY_KEY("OP47=Aus OP-47#{comment}KIVTR-4240298 shorthand label for caption format OP47"), kOpPrefix,
     u"OP-47", u"Australian OP-47", u"Aus OP-47"},
    {kStreamFormat_Open, kOpen, 99, 99, 99, kTicks360000s, 0, false, SHORT_KEY("kStreamFormat_Open=Subtitle"),
     FAMILY_KEY("Subtitle=Subtitle#{comment}KIVTR-4240298 shorthand label for subtitles"), nullptr, u"Subtitle",
     u"Subtitle", u"Subtitle"},
    {FourCC('A', 'B', 'C', 'D'), 0, 32, 32, 15, kTicks360000s, 0, false, kUnknownShort, kUnknownFamily, nullptr,
     u"(Unknown Stream Format: 1094861636)", u"(Unknown Stream Format: 1094861636)", u"Unknown"},
    {FourCC('O', 'P', '4', '7'), 0, 32, 32, 15, kTicks360000s, 0, false, kUnknownShort, kUnknownFamily, nullptr,
     u"(Unknown Stream Format: 1330656311)", u"(Unknown Stream Format: 1330656311)", u"Unknown"},
    {1, 0, 32, 32, 15, kTicks360000s, 0, false, kUnknownShort, kUnknownFamily, nullptr,
     u"(Unknown Stream Format: 1)", u"(Unknown Stream Format: 1)", u"Unknown"},
    {0xFFFFFFFFu, 0, 32, 32, 15, kTicks360000s, 0, false, kUnknownShort, kUnknownFamily, nullptr,
     u"(Unknown Stream Format: 4294967295)", u"(Unknown Stream Format: 4294967295)", u"Unknown"},
};

#undef SHORT_KEY
#undef FAMILY_KEY
#undef PREFIX_KEY

// Cuts the key at its first '=', because translations are looked up by path alone:
// "$$$/x/Unknown=(Unknown Stream Format: @0)" becomes "$$$/x/Unknown". With no '=' find returns
// npos and the whole key comes back, so a bare path passes through unchanged.
std::string PathOf(const char* key) {
  const std::string text = key;
  return text.substr(0, text.find('='));
}

// Built by appending: "<" + text trips a false -Wrestrict in g++ 12 at -O3.
UTF16String Marked(const std::string& path) {
  // The count-and-character constructor makes a string of one '<'. The finished "<path>" cannot be
  // mistaken for any English label in the table, and differs for each path.
  UTF16String text(1, u'<');
  text += kivcore::string::AsciiToUTF16(path);
  text += u'>';
  return text;
}

// Installs translations for a test and puts the empty table back whatever the outcome.
class StreamFormatLabels : public ::testing::Test {
 protected:
  // The Localizer is one shared object, so a table left behind would change the labels seen by
  // later tests in the same process. TearDown also runs after a failed assertion, which a reset on
  // the last line of a test body would not.
  void TearDown() override { kivcore::config::Localizer::Get().InstallTranslations({}); }
};

// Checks the facts that involve no text, and therefore needs no label fixture. All seven
// predicates are asked about each code, so a format claimed by a family it does not belong to
// fails as surely as one that is missed.
TEST(StreamFormat, FactsForEveryFormat) {
  for (const FormatCase& c : kFormatCases) {
    const auto format = static_cast<StreamFormat>(c.format);
    SCOPED_TRACE(testing::Message() << "format " << c.format);
    EXPECT_EQ(IsCEA608(format), (c.families & k608) != 0);
    EXPECT_EQ(IsCEA708(format), (c.families & k708) != 0);
    EXPECT_EQ(IsTeletext(format), (c.families & kTeletext) != 0);
    EXPECT_EQ(IsOpenEBUSubtitling(format), (c.families & kOpenEbu) != 0);
    EXPECT_EQ(IsAustralianCaption(format), (c.families & kAustralian) != 0);
    EXPECT_EQ(IsEbuN19(format), (c.families & kEbuN19) != 0);
    EXPECT_EQ(IsOpenCaptions(format), (c.families & kOpen) != 0);

    EXPECT_EQ(GetCaptionColumns(format, false), c.columns);
    EXPECT_EQ(GetCaptionColumns(format, true), c.wideColumns);
    EXPECT_EQ(GetCaptionRows(format), c.rows);
    // No row expects -1, so an output that the call leaves unwritten shows up as a mismatch. Rows
    // come before columns in the argument list, and swapping them would still compile.
    int rows = -1;
    int columns = -1;
    GetCaptionRowsAndColumns(format, rows, columns, true);
    EXPECT_EQ(rows, c.rows);
    EXPECT_EQ(columns, c.wideColumns);
    EXPECT_EQ(GetMaximumCaptionDuration(format).GetTicks(), c.maxDurationTicks);
    EXPECT_EQ(GetTopPosition(format), c.top);

    // The set starts with a roll-up type and a value that is no caption type. Since the comparison
    // below is for the exact set, the call must replace the old contents: merely inserting would
    // leave 7 behind in every case. It returns true even for unknown formats.
    std::set<CaptionType> types{kCaptionType_RollUp3, static_cast<CaptionType>(7)};
    EXPECT_TRUE(GetSupportedCaptionTypes(format, types));
    const std::set<CaptionType> expected =
        c.allCaptionTypes ? std::set<CaptionType>{kCaptionType_PopOn, kCaptionType_RollUp2, kCaptionType_RollUp3,
                                                  kCaptionType_RollUp4, kCaptionType_PaintOn}
                          : std::set<CaptionType>{kCaptionType_PopOn};
    EXPECT_EQ(types, expected);
  }
}

TEST_F(StreamFormatLabels, EnglishAndTranslatedLabels) {
  for (const FormatCase& c : kFormatCases) {
    const auto format = static_cast<StreamFormat>(c.format);
    SCOPED_TRACE(testing::Message() << "format " << c.format);
    EXPECT_EQ(GetShortStreamFormatLabel(format), c.shortLabel);
    EXPECT_EQ(GetFullStreamFormatLabel(format), c.fullLabel);
    EXPECT_EQ(GetShortFormatLabel16(format), c.familyLabel);
  }

  // A marker per key path shows that each label comes from exactly its key, and that the
  // localiser is asked at every call rather than once.
  std::map<std::string, UTF16String> translations;
  // Several rows share a key, for example all the CEA-608 ones. Assigning again is harmless
  // because the marker depends on the path alone. A null prefixKey is skipped, since building a
  // string from a null pointer is undefined.
  for (const FormatCase& c : kFormatCases) {
    for (const char* key : {c.shortKey, c.familyKey, c.prefixKey}) {
      if (key != nullptr) translations[PathOf(key)] = Marked(PathOf(key));
    }
  }
  kivcore::config::Localizer::Get().InstallTranslations(translations);
  for (const FormatCase& c : kFormatCases) {
    const auto format = static_cast<StreamFormat>(c.format);
    SCOPED_TRACE(testing::Message() << "format " << c.format);
    EXPECT_EQ(GetShortStreamFormatLabel(format), Marked(PathOf(c.shortKey)));
    // A format with a prefix takes its full label from the prefix key, the others from the short
    // key. The markers contain no "@0", so the short label has nowhere to go and the prefix marker
    // stands alone: CC1 gives "<.../LabelPrefix/CEA-608>", without "CC1" in it.
    EXPECT_EQ(GetFullStreamFormatLabel(format), Marked(PathOf(c.prefixKey ? c.prefixKey : c.shortKey)));
    EXPECT_EQ(GetShortFormatLabel16(format), Marked(PathOf(c.familyKey)));
  }

  // "@0" is replaced in the translated text too.
  kivcore::config::Localizer::Get().InstallTranslations({
      {PathOf(k608Prefix), u"608 / @0"},
      {PathOf(kUnknownShort), u"?@0?"},
  });
  // Installing a table replaces the previous one instead of adding to it. The short label is back
  // to the English "CC2", where the earlier table would have put its marker inside "608 / @0". The
  // code 77 belongs to no format, so it takes the unknown text and its number fills "?@0?".
  EXPECT_EQ(GetFullStreamFormatLabel(kStreamFormat_608_CC2), u"608 / CC2");
  EXPECT_EQ(GetFullStreamFormatLabel(static_cast<StreamFormat>(77)), u"?77?");
}

// Covers the caption type helpers from raw numbers, so that values outside the enumeration can be
// tried as well. The first loop relies on an empty translation table to get the English texts.
TEST_F(StreamFormatLabels, CaptionTypes) {
  struct TypeCase {
    std::int32_t type;
    bool rollUp;
    const char16_t* description;
  };
  // Types 1 to 3 are the roll-up ones, and each shows one line more than its number: type 1 reads
  // "2 Lines". Values outside 0 to 4 are not roll-up and print as signed numbers, so -1 stays
  // "-1", unlike stream format codes.
  const TypeCase cases[] = {
      {0, false, u"Pop-On"},
      {1, true, u"Roll-Up (2 Lines)"},
      {2, true, u"Roll-Up (3 Lines)"},
      {3, true, u"Roll-Up (4 Lines)"},
      {4, false, u"Paint-On"},
      {7, false, u"(Unknown CaptionType: 7)"},
      {-1, false, u"(Unknown CaptionType: -1)"},
      {INT_MAX, false, u"(Unknown CaptionType: 2147483647)"},
  };
  for (const TypeCase& c : cases) {
    const auto type = static_cast<CaptionType>(c.type);
    SCOPED_TRACE(testing::Message() << "type " << c.type);
    EXPECT_EQ(IsRollUp(type), c.rollUp);
    EXPECT_EQ(GetCaptionTypeDescription(type), c.description);
  }

  kivcore::config::Localizer::Get().InstallTranslations({
      {"$$$/kivcaptioning/Caption/kCaptionType_PopOn", u"Einblenden"},
      {"$$$/kivcaptioning/Caption/kCaptionType_PaintOn", u"Aufbauen"},
      {"$$$/kivcaptioning/Caption/kCaptionType_Unknown", u"Typ @0?"},
  });
  EXPECT_EQ(GetCaptionTypeDescription(kCaptionType_PopOn), u"Einblenden");
  EXPECT_EQ(GetCaptionTypeDescription(kCaptionType_PaintOn), u"Aufbauen");
  // The installed table has no entry for this type, so its built-in English text is used. A
  // partial translation therefore mixes languages instead of producing blanks.
  EXPECT_EQ(GetCaptionTypeDescription(kCaptionType_RollUp2), u"Roll-Up (2 Lines)");
  EXPECT_EQ(GetCaptionTypeDescription(static_cast<CaptionType>(9)), u"Typ 9?");
}

// The height grows with rows / columns but is not that ratio rounded: 24/40 is 0.6 and gives 1,
// 13/10 is 1.3 and gives 3, 99/40 is 2.475 and gives 5. A zero in either place gives 1, so the
// division needs a guard and the result never drops to 0.
TEST(StreamFormat, OpenEbuLineHeight) {
  struct LineHeightCase {
    int columns;
    int rows;
    int expected;
  };
  const LineHeightCase cases[] = {
      {40, 24, 1}, {10, 13, 3}, {40, 99, 5}, {0, 24, 1}, {40, 0, 1}, {0, 0, 1},
      {-40, 24, 1},           // a negative ratio still takes one row
      {1, INT_MAX, INT_MAX},  // beyond int range: clamped, never a plain cast
  };
  for (const LineHeightCase& c : cases) {
    EXPECT_EQ(GetOpenEbuLineHeight(c.columns, c.rows), c.expected) << c.columns << " x " << c.rows;
  }
}

TEST(StreamFormat, WideScreen) {
  using kivmediatypes::PixelAspectRatio;
  struct WideCase {
    int width;
    int height;
    PixelAspectRatio pixelAspect;
    bool expected;
  };
  // The shape is width / height times the pixel aspect, and it must exceed 14:9, with a tie
  // counting as not wide. For 720 by 480, 10/11 gives about 1.36 and is not wide, while 40/33
  // gives about 1.82 and is. With height 0 a positive width is wide, but 0 by 0 is not. Two
  // negative sizes cancel, so INT_MIN by -1 is wide, which a comparison that ignores the sign of
  // the height would get wrong. INT_MAX * 9 * 4294967295 is beyond 64 bits.
  const WideCase cases[] = {
      {1920, 1080, {1, 1}, true},
      {720, 480, {10, 11}, false},
      {720, 480, {40, 33}, true},
      {14, 9, {1, 1}, false},  // exactly between 4:3 and 16:9
      {15, 9, {1, 1}, true},
      {720, 0, {1, 1}, true},
      {0, 0, {1, 1}, false},
      {1920, 1080, {0, 1}, true},  // a zero part means square pixels
      {720, 480, {4, 0}, false},
      {-1920, 1080, {1, 1}, false},
      // One part in 2^32 either side of the tie: exact fractions tell them apart.
      {14, 9, {4294967295u, 4294967294u}, true},
      {14, 9, {4294967294u, 4294967295u}, false},
      // Extreme sizes and aspects must neither overflow nor misjudge.
      {INT_MAX, 1, {4294967295u, 1}, true},
      {1, INT_MAX, {1, 4294967295u}, false},
      {INT_MIN, -1, {4294967295u, 4294967293u}, true},
  };
  for (const WideCase& c : cases) {
    EXPECT_EQ(IsWideScreen(c.width, c.height, c.pixelAspect), c.expected)
        << c.width << " x " << c.height << " pixel " << c.pixelAspect.GetNumerator() << "/"
        << c.pixelAspect.GetDenominator();
  }
}

}  // namespace
}  // namespace kivcaptioning
