/*
 * Checks conversion between UTF-8, UTF-16 and wide strings, then the small text helpers: marker
 * replacement, number parsing and formatting, trimming and ASCII case. Most tests run a table of
 * inputs with expected results and print the row's name or text on failure. The shared rule of the
 * conversions is that bad input does not stop them: it becomes U+FFFD and the text around it
 * survives. The number parsers instead report bad input by returning false.
 */
#include "kivcore/KivString.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace {

using namespace kivcore;
using namespace kivcore::string;

// The replacement character, kept as a constant so that it can stand inside braced lists of code
// units.
constexpr char16_t R = 0xFFFD;

// One text in both encodings. Rows with malformed input hold in one direction, because U+FFFD does
// not turn back into the bytes it replaced.
struct Utf8Case {
  const char* name;
  std::string utf8;
  UTF16String utf16;
};

TEST(KivStringTest, UTF8to16DecodesExactlyAndReplacesEachBadUnit) {
  // A broken sequence yields one replacement per byte, not one per sequence: E2 82 cut short gives
  // two. A byte that cannot continue the sequence is decoded afresh, so C3 followed by 'A' keeps
  // the 'A'. Literals are split after a hex escape because a following b or A would be taken as
  // another hex digit.
  const Utf8Case cases[] = {
      {"ascii", "Az~", u"Az~"},
      {"two bytes", "\xC3\xA9", u"\u00E9"},
      {"three bytes", "\xE2\x82\xAC", u"\u20AC"},
      {"four bytes", "\xF0\x9F\x98\x80", u"\U0001F600"},
      {"largest", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
      {"bad lead", "a\xFF" "b", {u'a', R, u'b'}},
      {"lone continuation", "\x80", {R}},
      {"overlong slash", "\xC0\xAF", {R, R}},
      {"overlong three", "\xE0\x80\xAF", {R, R, R}},
      {"encoded surrogate", "\xED\xA0\x80", {R, R, R}},
      {"past U+10FFFF", "\xF4\x90\x80\x80", {R, R, R, R}},
      {"cut at end", "\xE2\x82", {R, R}},
      {"cut before ascii", "\xE2\x82" "A", {R, R, u'A'}},
      {"missing trail keeps next", "\xC3" "A", {R, u'A'}},
      {"nul kept", std::string("a\0b", 3), UTF16String(u"a\0b", 3)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(UTF8to16(c.utf8), c.utf16) << c.name;
  }
}

// Every special sequence decodes the same wherever it falls among ASCII runs of any length,
// both ways.
TEST(KivStringTest, ConversionsAreTheSameAtEveryOffsetInASCII) {
  const Utf8Case inner[] = {
      {"two bytes", "\xC3\xA9", u"\u00E9"},
      {"four bytes", "\xF0\x9F\x98\x80", u"\U0001F600"},
      {"bad lead", "\xFF", {R}},
      {"cut", "\xE2\x82", {R, R}},
      {"nul", std::string(1, '\0'), UTF16String(1, u'\0')},
  };
  for (const auto& c : inner) {
    // Twenty starting offsets cover every position modulo 8 and modulo 16, so an error tied to the
    // alignment of the special sequence would show.
    for (std::size_t before = 0; before < 20; ++before) {
      for (std::size_t after : {0, 1, 7, 8, 9, 33}) {
        const std::string a(before, 'a'), b(after, 'b');
        const UTF16String wa(before, u'a'), wb(after, u'b');
        EXPECT_EQ(UTF8to16(a + c.utf8 + b), wa + c.utf16 + wb) << c.name << " " << before << " " << after;
        // Rows containing U+FFFD are skipped on the way back, since it encodes as EF BF BD and not
        // as the original bad bytes.
        if (c.utf16.find(R) == UTF16String::npos) {
          EXPECT_EQ(UTF16to8(wa + c.utf16 + wb), a + c.utf8 + b) << c.name << " " << before << " " << after;
        }
      }
    }
  }
  // A lone surrogate among ASCII becomes U+FFFD on the way to UTF-8.
  for (std::size_t before = 0; before < 20; ++before) {
    EXPECT_EQ(UTF16to8(UTF16String(before, u'a') + char16_t(0xDC00) + u"z"), std::string(before, 'a') + "\xEF\xBF\xBDz");
  }
}

TEST(KivStringTest, UTF16to8EncodesPairsAndReplacesLoneSurrogates) {
  // A high surrogate not followed by a low one is replaced alone and the next unit is kept. In the
  // reversed pair neither half has a partner in the right place, so two replacements come out.
  const Utf8Case cases[] = {
      {"pair", "\xF0\x9F\x98\x80", u"\U0001F600"},
      {"bmp", "\xE2\x82\xAC" "a", u"\u20ACa"},
      {"lone high at end", "a\xEF\xBF\xBD", {u'a', 0xD800}},
      {"lone high before ascii", "\xEF\xBF\xBD" "A", {0xD83D, u'A'}},
      {"lone low", "\xEF\xBF\xBD", {0xDC00}},
      {"reversed pair", "\xEF\xBF\xBD\xEF\xBF\xBD", {0xDE00, 0xD83D}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(UTF16to8(c.utf16), c.utf8) << c.name;
  }
}

TEST(KivStringTest, EveryScalarValueRoundTripsThroughAllForms) {
  std::wstring all;
  // Relies on wchar_t being able to hold values past 0x10FFFF, or the loop would not end.
  // Surrogates are left out because they are not scalar values.
  for (wchar_t c = 1; c <= 0x10FFFF; ++c) {
    if (c < 0xD800 || c > 0xDFFF) all += c;
  }
  const UTF16String utf16 = WcharToUTF16(all);
  EXPECT_EQ(UTF16ToWstring(utf16), all);
  EXPECT_EQ(UTF8to16(UTF16to8(utf16)), utf16);
  EXPECT_EQ(StdToUTF16String(UTF16to8(utf16)), utf16);
}

TEST(KivStringTest, InvalidWideCharactersBecomeReplacement) {
  // A surrogate, the first value past U+10FFFF and an all-ones value each become one U+FFFD.
  const std::wstring bad = {wchar_t(0xD800), wchar_t(0x110000), wchar_t(-1), L'x'};
  EXPECT_EQ(WcharToUTF16(bad), (UTF16String{R, R, R, u'x'}));
  EXPECT_EQ(UTF16ToWstring(UTF16String{0xDC00, u'x'}), (std::wstring{wchar_t(0xFFFD), L'x'}));
}

TEST(KivStringTest, AsciiToUTF16ReplacesHighBytes) {
  // 0xE9 is not read as Latin-1; anything outside ASCII is replaced.
  EXPECT_EQ(AsciiToUTF16("ab\xE9", 3), (UTF16String{u'a', u'b', R}));
  EXPECT_EQ(AsciiToUTF16(nullptr, 5), u"");
  EXPECT_EQ(AsciiToUTF16(std::string("x")), u"x");
}

struct BomCase {
  const char* name;
  std::vector<std::uint8_t> bytes;
  UTF16String text;
};

TEST(KivStringTest, ExternalRepresentationFollowsTheByteOrderMark) {
  // The mark selects the decoder and is dropped from the result. Bytes without a complete mark are
  // read as UTF-8, so EF BB alone is a cut sequence with two replacements. An odd last byte in
  // UTF-16 gives one. FF FE 00 00 is taken as UTF-16 holding a NUL, not as a UTF-32 mark.
  const BomCase cases[] = {
      {"empty", {}, u""},
      {"utf8 without mark", {'A', 0xC3, 0xA9}, u"A\u00E9"},
      {"utf8 with mark", {0xEF, 0xBB, 0xBF, 'A'}, u"A"},
      {"only utf8 mark", {0xEF, 0xBB, 0xBF}, u""},
      {"half a utf8 mark", {0xEF, 0xBB}, {R, R}},
      {"utf16 le", {0xFF, 0xFE, 'A', 0, 0x3D, 0xD8, 0x00, 0xDE}, u"A\U0001F600"},
      {"utf16 be", {0xFE, 0xFF, 0, 'A', 0xD8, 0x3D, 0xDE, 0x00}, u"A\U0001F600"},
      {"only utf16 mark", {0xFF, 0xFE}, u""},
      {"utf16 le odd byte", {0xFF, 0xFE, 'A', 0, 'B'}, {u'A', R}},
      {"utf16 be lone surrogate", {0xFE, 0xFF, 0xD8, 0x00, 0, 'A'}, {R, u'A'}},
      {"utf16 le nul kept", {0xFF, 0xFE, 0, 0}, UTF16String(1, u'\0')},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(UTF16FromExternalRepresentation(c.bytes), c.text) << c.name;
  }
  EXPECT_EQ(UTF16FromExternalRepresentation(nullptr, 4), u"");
}

TEST(KivStringTest, ReplaceInStringSubstitutesInOnePass) {
  struct Case {
    UTF16String text, v0, v1, v2, expected;
  };
  // An '@' not followed by a digit is plain text, so "@@0@x" with "v" gives "@v@x". An empty first
  // value still replaces @0, while an empty third value leaves @2 standing.
  const Case cases[] = {
      {u"@0 files", u"3", u"", u"", u"3 files"},
      {u"@1 of @0", u"a", u"b", u"", u"b of a"},
      {u"@0-@1", u"@1", u"x", u"", u"@1-x"},  // a value is not expanded again
      {u"@0 @2", u"a", u"", u"", u"a @2"},      // no value: marker stays
      {u"[@0]", u"", u"", u"", u"[]"},
      {u"a@", u"x", u"", u"", u"a@"},
      {u"@@0@x", u"v", u"", u"", u"@v@x"},
      {u"@2@2", u"", u"", u"z", u"zz"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReplaceInString(c.text, c.v0, c.v1, c.v2), c.expected) << UTF16to8(c.text);
  }
  EXPECT_EQ(ReplaceInString(u"@9", u"", u"", u"", u"", u"", u"", u"", u"", u"", u"nine"), u"nine");
}

TEST(KivStringTest, NumberToStringGivesTheWholePart) {
  // Fractions are cut toward zero, so -2.9 gives -2. NaN becomes 0, and a value too large for
  // int64 is clamped to its maximum.
  const std::pair<double, UTF16String> cases[] = {
      {7.0, u"7"},     {-3, u"-3"},   {2.9, u"2"}, {-2.9, u"-2"}, {0.0, u"0"},
      {std::nan(""), u"0"}, {1e300, u"9223372036854775807"}, {31, u"31"},
  };
  for (const auto& [value, text] : cases) {
    EXPECT_EQ(NumberToString(value, 1, 2, 0, 31), text) << value;
  }
}

TEST(KivStringTest, StringToNumberAcceptsOnlyADecimalNumber) {
  // nullopt marks text that must be refused. One past the int64 maximum is refused, not clamped,
  // and blanks are allowed around the number but not inside it.
  const std::pair<UTF16String, std::optional<std::int64_t>> cases[] = {
      {u"42", 42},
      {u"  -17\t", -17},
      {u"+5", 5},
      {u"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
      {u"9223372036854775808", std::nullopt},
      {u"", std::nullopt},
      {u"+", std::nullopt},
      {u"+-1", std::nullopt},
      {u"12a", std::nullopt},
      {u"1 2", std::nullopt},
      {u"\uFF11", std::nullopt},  // full-width digit
  };
  for (const auto& [text, expected] : cases) {
    // Starts at a value no row expects, so success without a stored result would be noticed.
    std::int64_t value = -1;
    EXPECT_EQ(StringToNumber(value, text), expected.has_value()) << UTF16to8(text);
    if (expected) {
      EXPECT_EQ(value, *expected) << UTF16to8(text);
    }
  }
}

TEST(KivStringTest, HexStringToNumberReadsDigitsOfEitherCase) {
  std::uint8_t byte = 0;
  EXPECT_TRUE(HexStringToNumber(byte, u"fF"));
  EXPECT_EQ(byte, 0xFF);
  EXPECT_TRUE(HexStringToNumber(byte, u"7"));
  EXPECT_EQ(byte, 7);
  // Hex 100 is 256, one more than a byte holds, so the target type sets the limit.
  EXPECT_FALSE(HexStringToNumber(byte, u"100"));
  EXPECT_FALSE(HexStringToNumber(byte, u"g0"));
  EXPECT_FALSE(HexStringToNumber(byte, u""));
  std::uint64_t wide = 0;
  EXPECT_TRUE(HexStringToNumber(wide, u"FFFFFFFFFFFFFFFF"));
  EXPECT_EQ(wide, std::numeric_limits<std::uint64_t>::max());
  EXPECT_FALSE(HexStringToNumber(wide, u"10000000000000000"));
  EXPECT_FALSE(HexStringToNumber(wide, u"0x1"));
}

TEST(KivStringTest, TrimCaseAndDigitsAreAsciiOnly) {
  UTF16String text = u" \t\r\n a\u00E9b \n";
  LeftTrim(text);
  EXPECT_EQ(text, u"a\u00E9b \n");
  RightTrim(text);
  EXPECT_EQ(text, u"a\u00E9b");
  ToUpperCase(text);
  EXPECT_EQ(text, u"A\u00E9B");
  ToLowerCase(text);
  EXPECT_EQ(text, u"a\u00E9b");
  UTF16String blank = u"   ";
  LeftTrim(blank);
  EXPECT_EQ(blank, u"");
  EXPECT_TRUE(IsNumericChar(u'0', true));
  EXPECT_TRUE(IsNumericChar(u'9', true));
  EXPECT_FALSE(IsNumericChar(u'a', true));
  // '/' and ':' are the characters directly before '0' and after '9'.
  EXPECT_FALSE(IsNumericChar(u'/', true));
  EXPECT_FALSE(IsNumericChar(u':', true));
}

}  // namespace
