/*
 * Pins down the UTF-16 text helpers: prefix and suffix tests, timecode recognition, tokenizing,
 * replacing and reading numbers. Most checks concern edges, such as empty text, runs of delimiters
 * and trailing characters, where similar helpers give different answers. The tokenizer is tested
 * both as a consumer, whose calls use up the text, and through queries that leave its position
 * alone.
 */
#include "serialization/CaptionTextStrings.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace kivcaptioning {
namespace {

using kivcore::UTF16String;

TEST(CaptionTextStringsTest, PrefixesAndCaseFolding) {
  EXPECT_TRUE(StartsWith(u"Scenarist_SCC V1.0", u"Scenarist_SCC"));
  EXPECT_FALSE(StartsWith(u"scenarist_scc v1.0", u"Scenarist_SCC"));
  EXPECT_TRUE(StartsWith(u"", u""));
  EXPECT_TRUE(StartsWith(u"x", u""));
  EXPECT_FALSE(StartsWith(u"Sc", u"Scenarist"));
  EXPECT_TRUE(EndsWith(u"250ms", u"ms"));
  EXPECT_TRUE(EndsWith(u"ms", u"ms"));
  EXPECT_TRUE(EndsWith(u"", u""));
  EXPECT_FALSE(EndsWith(u"s", u"ms"));
  EXPECT_FALSE(EndsWith(u"250MS", u"ms"));

  EXPECT_TRUE(EqualsNoCase(u"MaGenTa", u"MAGENTA"));
  EXPECT_FALSE(EqualsNoCase(u"red", u"reds"));
  // Only ASCII letters fold.
  EXPECT_FALSE(EqualsNoCase(u"\u00C4", u"\u00E4"));

  EXPECT_TRUE(StartsWithNoCase(u"RGBA(1,2,3,4)", u"rgba"));
  EXPECT_TRUE(StartsWithNoCase(u"x", u""));
  // Empty text fails here even with an empty prefix, whereas StartsWith accepts that pair, so the
  // two cannot be swapped freely.
  EXPECT_FALSE(StartsWithNoCase(u"", u""));
  EXPECT_FALSE(StartsWithNoCase(u"rg", u"rgb"));
  EXPECT_FALSE(StartsWithNoCase(u"a rgb", u"rgb"));
}

TEST(CaptionTextStringsTest, TimecodeLines) {
  struct Case {
    const char16_t* line;
    bool timecode;
    bool longTimecode;  // hours of two digits or more
  };
  // The code must start in the first column, with two digits each for minutes, seconds and frames.
  // A semicolon is accepted before the frames, but not in place of all the separators. In this
  // table the long form accepts whatever the plain one does, and also hours of three or more
  // digits; one-digit hours fail both.
  const Case cases[] = {
      {u"00:00:03;03 9420 9420", true, true},
      {u"10:00:00:00 942c", true, true},
      {u"  00:00:03:03 x", false, false},
      {u"00;00;00;00", false, false},
      {u"0:00:00:00", false, false},
      {u"00:00:00.00", false, false},
      {u"00:00:00:000", false, false},
      {u"", false, false},
      {u"00:00:00:0a", false, false},
      {u"100:00:00;00 9420", false, true},
      {u"10086:23:59:29", false, true},
      {u"1:0:00:00:00", false, false},
      {u"1;0:00:00:00", false, false},
      {u"100:00:00.00", false, false},
      {u"100:000:00:00", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsTimecodeLine(c.line), c.timecode) << kivcore::string::UTF16to8(c.line);
    EXPECT_EQ(IsLongTimecodeLine(c.line), c.longTimecode) << kivcore::string::UTF16to8(c.line);
  }
}

// Asks IsExhausted before each token. A new tokenizer on empty text is not yet exhausted, so the
// result for "" is one empty token, not none.
std::vector<UTF16String> AllTokens(const UTF16String& text, const UTF16String& delimiters, bool skip) {
  StringTokenizer tokens(text, delimiters, skip);
  std::vector<UTF16String> out;
  while (!tokens.IsExhausted()) out.push_back(tokens.GetNextToken());
  return out;
}

TEST(CaptionTextStringsTest, TokenizerCutsAtDelimitersAndSkipsRuns) {
  using Tokens = std::vector<UTF16String>;
  // With skipping on, the two spaces make a single cut; with it off, the gap between them counts
  // as an empty token.
  EXPECT_EQ(AllTokens(u"9420  94ae", u" ", true), (Tokens{u"9420", u"94ae"}));
  EXPECT_EQ(AllTokens(u"9420  94ae", u" ", false), (Tokens{u"9420", u"", u"94ae"}));
  EXPECT_EQ(AllTokens(u"", u" ", true), (Tokens{u""}));
  // A delimiter at the end gives no empty last token; a leading one gives an empty first.
  EXPECT_EQ(AllTokens(u"a,b,", u",", true), (Tokens{u"a", u"b"}));
  EXPECT_EQ(AllTokens(u",a", u",", true), (Tokens{u"", u"a"}));
  // Each character of the delimiter string cuts by itself: "= " cuts at the equals sign and also
  // at the space.
  EXPECT_EQ(AllTokens(u"a=b c", u"= ", false), (Tokens{u"a", u"b", u"c"}));
  // Without delimiters nothing cuts, and the whole text is one token.
  EXPECT_EQ(AllTokens(u"a b", u"", true), (Tokens{u"a b"}));

  const UTF16String text = u"9420  94ae 9420";
  StringTokenizer tokens(text, u" ", true);
  EXPECT_EQ(tokens.GetNextToken(), u"9420");
  // The remainder is handed over uncut, starting after the whole run of spaces, and taking it uses
  // up the tokenizer: later calls give empty strings.
  EXPECT_EQ(tokens.GetRemainder(), u"94ae 9420");
  EXPECT_TRUE(tokens.IsExhausted());
  EXPECT_EQ(tokens.GetNextToken(), u"");
  EXPECT_EQ(tokens.GetRemainder(), u"");
  // The const queries use a fresh copy: they do not depend on what was consumed.
  EXPECT_EQ(tokens.GetTokenCount(), 3u);
  EXPECT_EQ(tokens.GetToken(0), u"9420");
  EXPECT_EQ(tokens.GetToken(2), u"9420");
  EXPECT_EQ(tokens.GetToken(1), u"94ae");
  EXPECT_EQ(tokens.GetToken(7), u"9420");  // past the end: the last token

  const UTF16String empty;
  // The count is 0 here although the loop in AllTokens draws one empty token from the same text;
  // code that sizes by count and code that loops differ on empty input.
  EXPECT_EQ(StringTokenizer(empty, u" ", true).GetTokenCount(), 0u);
  EXPECT_EQ(StringTokenizer(empty, u" ", true).GetToken(0), u"");

  // All at once, as many tokens as GetTokenCount counts.
  EXPECT_EQ(SplitTokens(u"01:02::03", u':'), (Tokens{u"01", u"02", u"03"}));
  EXPECT_EQ(SplitTokens(u" 1 2 ", u' '), (Tokens{u"", u"1", u"2"}));
  EXPECT_EQ(SplitTokens(u"", u' '), Tokens{});
  // The leading delimiter gives an empty first token, the second colon is skipped as part of the
  // run, and nothing follows it.
  EXPECT_EQ(SplitTokens(u"::", u':'), (Tokens{u""}));
}

TEST(CaptionTextStringsTest, ReplaceAllNeverSearchesInsertedText) {
  struct Case {
    const char16_t* text;
    const char16_t* from;
    const char16_t* to;
    const char16_t* result;
  };
  const Case cases[] = {
      {u"00:00:01,500", u",", u".", u"00:00:01.500"},
      {u"aaa", u"a", u"aa", u"aaaaaa"},
      {u"abab", u"ab", u"b", u"bb"},
      {u"none", u"x", u"y", u"none"},
      {u"", u"x", u"y", u""},
      {u"a&b", u"&", u"&amp;", u"a&amp;b"},
  };
  // In the "aaa" case each replacement contains the searched text again, so a search resumed
  // inside the insertion would never end; going on behind it turns three letters into six.
  for (const Case& c : cases) {
    UTF16String text = c.text;
    ReplaceAll(text, c.from, c.to);
    EXPECT_EQ(text, c.result);
  }
}

TEST(CaptionTextStringsTest, NumbersReadFromTheStartOfTheText) {
  // Leading spaces are skipped and reading stops at the first character that does not fit, here
  // the bracket. Text without a usable number gives 0, so a caller cannot tell "x1" from a real
  // "0".
  EXPECT_EQ(StringToUnsigned(u" 51)"), 51u);
  EXPECT_EQ(StringToUnsigned(u"x1"), 0u);
  EXPECT_EQ(StringToUnsigned(u"-5"), 0u);
  EXPECT_EQ(StringToUnsigned(u""), 0u);
  EXPECT_EQ(StringToInt(u"-12px"), -12);
  EXPECT_EQ(StringToInt(u"99999999999"), 0);  // out of range is a failure
  EXPECT_FLOAT_EQ(StringToFloat(u"12.5%"), 12.5f);
  EXPECT_DOUBLE_EQ(StringToDouble(u"  1e3s"), 1000.0);
  // The value needs more than 32 bits, so it would be lost in a narrower integer.
  EXPECT_EQ(StringToInt64(u"9000000000000"), 9000000000000LL);
  EXPECT_EQ(StringToDouble(u"."), 0.0);
}

}  // namespace
}  // namespace kivcaptioning
