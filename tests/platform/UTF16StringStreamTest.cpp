/*
 * Checks the UTF-16 input stream's extraction of numbers, words, characters and lines, and the
 * output stream's number formatting. Most tests build a stream over a literal, extract from it and
 * look at both the value and the fail state. That state is sticky: once an extraction fails, later
 * ones do nothing until Clear. The last test joins both directions by writing doubles and reading
 * them back.
 */
#include "kivcore/UTF16StringStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace {

using kivcore::iUTF16StringStream;
using kivcore::oUTF16StringStream;
using kivcore::UTF16String;

TEST(UTF16StringStreamTest, ReadsMixedValuesInOrder) {
  iUTF16StringStream in(u"  12 -7\t3.5 word\n x");
  int a = 0, b = 0;
  double d = 0;
  UTF16String w;
  char16_t c = 0;
  in >> a >> b >> d >> w >> c;
  ASSERT_FALSE(in.Fail());
  EXPECT_EQ(a, 12);
  EXPECT_EQ(b, -7);
  EXPECT_EQ(d, 3.5);
  EXPECT_EQ(w, u"word");
  EXPECT_EQ(c, u'x');
  // Taking x uses up the text without a failure; it is the next extraction, with nothing left to
  // read, that fails.
  EXPECT_TRUE(in.Eof());
  in >> w;
  EXPECT_TRUE(in.Fail());
}

TEST(UTF16StringStreamTest, IntegerExtraction) {
  struct Case {
    UTF16String text;
    std::optional<int> value;
    UTF16String rest;  // what a word read afterwards sees
  };
  // A number ends at the first character that cannot continue it, so 3.9 gives 3 and leaves .9 for
  // the word. 2147483648 is one past the int maximum and fails instead of being clamped.
  const Case cases[] = {
      {u"+5", 5, u""},
      {u"12abc", 12, u"abc"},
      {u"-2147483648", std::numeric_limits<int>::min(), u""},
      {u"2147483648", std::nullopt, u""},
      {u"abc", std::nullopt, u""},
      {u"-", std::nullopt, u""},
      {u"+-5", std::nullopt, u""},
      {u"", std::nullopt, u""},
      {u"3.9", 3, u".9"},
  };
  for (const auto& c : cases) {
    iUTF16StringStream in(c.text);
    // 99 is no row's result, so finding it after a failure shows that the variable was left alone.
    int value = 99;
    in >> value;
    EXPECT_EQ(!in.Fail(), c.value.has_value()) << kivcore::string::UTF16to8(c.text);
    if (!c.value) {
      EXPECT_EQ(value, 99);
      continue;
    }
    EXPECT_EQ(value, *c.value);
    UTF16String rest;
    in >> rest;
    EXPECT_EQ(rest, c.rest);
  }
}

TEST(UTF16StringStreamTest, WideAndUnsignedLimits) {
  std::int64_t lo = 0;
  std::uint64_t hi = 0;
  unsigned u = 0;
  iUTF16StringStream in(u"-9223372036854775808 18446744073709551615");
  in >> lo >> hi;
  ASSERT_FALSE(in.Fail());
  EXPECT_EQ(lo, std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(hi, std::numeric_limits<std::uint64_t>::max());
  // A minus sign fails for an unsigned target; the value does not wrap round to the maximum.
  iUTF16StringStream negative(u"-1");
  negative >> u;
  EXPECT_TRUE(negative.Fail());
  iUTF16StringStream over(u"18446744073709551616");
  over >> hi;
  EXPECT_TRUE(over.Fail());
}

TEST(UTF16StringStreamTest, FloatExtraction) {
  const std::pair<UTF16String, std::optional<double>> cases[] = {
      {u"-0.25e2", -25.0}, {u".5", 0.5},      {u"1E+3", 1000.0}, {u"7", 7.0},
      {u"1e400", std::nullopt}, {u"e5", std::nullopt}, {u".", std::nullopt}, {u"nan", std::nullopt},
  };
  for (const auto& [text, expected] : cases) {
    iUTF16StringStream in(text);
    double value = 0;
    in >> value;
    EXPECT_EQ(!in.Fail(), expected.has_value()) << kivcore::string::UTF16to8(text);
    if (expected) {
      EXPECT_EQ(value, *expected);
    }
  }
  // An exponent without digits is not part of the number.
  iUTF16StringStream in(u"1e");
  float f = 0;
  UTF16String rest;
  in >> f >> rest;
  EXPECT_EQ(f, 1.0f);
  EXPECT_EQ(rest, u"e");
}

TEST(UTF16StringStreamTest, FailureStopsLaterExtractionsUntilClear) {
  iUTF16StringStream in(u"x 4");
  int n = 0;
  UTF16String w;
  in >> n;
  ASSERT_TRUE(in.Fail());
  EXPECT_FALSE(bool(in));
  in >> w;
  EXPECT_EQ(w, u"");
  // Neither the failed number nor the word tried after it consumed anything, so x is still the
  // next word once the state is cleared.
  in.Clear();
  in >> w >> n;
  EXPECT_FALSE(in.Fail());
  EXPECT_EQ(w, u"x");
  EXPECT_EQ(n, 4);
}

// The text holds three lines: the empty one between the newlines counts, and the last needs no
// newline after it. The fourth call finds nothing and sets the fail state.
TEST(UTF16StringStreamTest, GetLineSplitsAndFailsAtTheEnd) {
  iUTF16StringStream in(u"a\n\nb");
  UTF16String line;
  ASSERT_TRUE(in.GetLine(line));
  EXPECT_EQ(line, u"a");
  ASSERT_TRUE(in.GetLine(line));
  EXPECT_EQ(line, u"");
  ASSERT_TRUE(in.GetLine(line));
  EXPECT_EQ(line, u"b");
  EXPECT_FALSE(in.GetLine(line));
  EXPECT_TRUE(in.Fail());
}

TEST(UTF16StringStreamTest, WritesNumbersAsNarrowTextWidened) {
  oUTF16StringStream out;
  out << "n=" << -42 << u' ' << 18446744073709551615ull << u' ' << 0.1 << u' ' << 100.0 << u' ' << 1e20;
  EXPECT_EQ(out.Str(), u"n=-42 18446744073709551615 0.1 100 1e+20");
}

TEST(UTF16StringStreamTest, DoublesRoundTripExactly) {
  const double values[] = {0.1, 1.0 / 3.0, -2.5e-308, 5e-324, 1.7976931348623157e308, 123456789.125, -0.0};
  for (double v : values) {
    oUTF16StringStream out;
    out << v;
    iUTF16StringStream in(out.Str());
    double back = 1;
    in >> back;
    ASSERT_FALSE(in.Fail()) << v;
    EXPECT_EQ(back, v);
    // -0.0 compares equal to 0.0, so only the sign bit shows that the minus survived.
    EXPECT_EQ(std::signbit(back), std::signbit(v));
  }
}

}  // namespace
