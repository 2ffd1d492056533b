// The style attribute table that the style reader and the writers walk.
#include "ttml/TtmlStyleAttributes.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "ttml/TtmlTestUtil.h"

namespace kivcaptioning::test {
namespace {

// Finds a row of the table by its attribute name, comparing text rather than pointers. An unknown
// name throws, so a misspelt name in a test fails with that name instead of running against some
// other row. The returned reference is used after the loop, which relies on the table outliving
// the call.
const StyleAttribute& Row(const char16_t* name) {
  for (const StyleAttribute& row : GetStyleAttributes()) {
    if (kivcore::UTF16String(row.name) == name) return row;
  }
  throw std::logic_error("no row " + N(name));
}

// Guards the table's shape, since code that walks it calls these functions through pointers. A new
// row must keep to the same rules.
TEST(TtmlStyleAttributesTest, EveryRowIsWholeAndNamedOnce) {
  std::set<kivcore::UTF16String> names;
  for (const StyleAttribute& row : GetStyleAttributes()) {
    // insert reports false in second when the name is already in the set, which is how a duplicate
    // row shows.
    EXPECT_TRUE(names.insert(row.name).second) << N(row.name);
    EXPECT_NE(row.has, nullptr) << N(row.name);
    EXPECT_NE(row.parse, nullptr) << N(row.name);
    // What a span inherits it can also take on the older path and write, in full and as a
    // difference.
    EXPECT_EQ(row.inherits, row.applyToSpan != nullptr) << N(row.name);
    // Comparing two truth values checks both directions: a row that inherits must have the
    // function, and one that does not must leave it null.
    EXPECT_EQ(row.inherits, row.printSpan != nullptr) << N(row.name);
    EXPECT_EQ(row.inherits, row.printSpanDifference != nullptr) << N(row.name);
  }
  // Counts distinct names, so adding or removing a row means changing this number too.
  EXPECT_EQ(names.size(), 10u);
}

// Takes each text through parse, print, parse and print. The first print may change the spelling,
// but the second must give the same text as the first.
TEST(TtmlStyleAttributesTest, WhatAStyleWritesReadsBackToTheSameText) {
  struct Case {
    const char16_t* name;
    const char* text;     // as read
    const char* printed;  // as written
  };
  // The written form is the normal one: a named colour gains its alpha, an outline with no width
  // becomes 20%, one cell becomes 100%, a normal line height becomes 150%, and 12.345678% is
  // rounded to two decimals as 12.35%.
  const Case cases[] = {
      {u"color", "yellow", "#FFFF00FF"},
      {u"backgroundColor", "#11223344", "#11223344"},
      {u"textOutline", "black 2px", "#000000FF 2px"},
      {u"textOutline", "red", "#FF0000FF 20%"},
      {u"fontFamily", "proportionalSansSerif", "proportionalSansSerif"},
      {u"fontSize", "1c", "100%"},
      {u"fontSize", "12.345678%", "12.35%"},
      {u"fontSize", "24px", "24px"},
      {u"textDecoration", "noUnderline", "none"},
      {u"fontStyle", "italic", "italic"},
      {u"fontWeight", "normal", "normal"},
      {u"lineHeight", "normal", "150%"},
  };
  for (const Case& c : cases) {
    const StyleAttribute& row = Row(c.name);
    TTMLStyleInfo style;
    // A new style must not claim the attribute; otherwise the check after parsing would prove
    // nothing.
    EXPECT_FALSE(row.has(style)) << c.text;
    row.parse(U(c.text), style);
    ASSERT_TRUE(row.has(style)) << c.text;
    // print may be null, as it is for textAlign, so it is checked before the call.
    ASSERT_NE(row.print, nullptr);
    const kivcore::UTF16String printed = row.print(style);
    EXPECT_EQ(N(printed), c.printed);
    // Starting from an empty style means that the printed text alone has to carry the value.
    TTMLStyleInfo again;
    row.parse(printed, again);
    EXPECT_EQ(N(row.print(again)), c.printed) << c.text;
  }
  // A style's own alignment is read but never written.
  TTMLStyleInfo style;
  Row(u"textAlign").parse(u"end", style);
  EXPECT_EQ(style.GetTextAlignment(), kTtmlTextAlignment_Right);
  EXPECT_EQ(Row(u"textAlign").print, nullptr);
}

// A span writes an attribute only where it differs from the style it inherits; a null style stands
// for inheriting nothing.
TEST(TtmlStyleAttributesTest, ASpanIsWrittenAgainstWhatItInherits) {
  TextSpanAttributes span;
  span.SetForegroundColor(kCaptioningColor_Red);
  span.SetFontSize(24.0f);
  TTMLStyleInfo red;
  red.SetForegroundColor(kCaptioningColor_Red);
  TTMLStyleInfo percent;
  percent.SetFontSize(50.0f, true);  // half a row of 1080 / 15 pixels: 36
  const SpanSizeBase base{15, 1080.0f};
  struct Case {
    const char16_t* name;
    const TTMLStyleInfo* inherited;
    const char* expected;  // null: nothing written
  };
  // Red against inherited red writes nothing. The inherited 50% resolves to 36 pixels, so a span
  // of 24 pixels still differs and is written.
  const Case cases[] = {
      {u"color", nullptr, "#FF0000FF"},
      {u"color", &red, nullptr},
      {u"fontSize", nullptr, "24px"},
      {u"fontSize", &percent, "24px"},
      {u"fontFamily", nullptr, nullptr},  // "default" against the default
      {u"fontStyle", nullptr, nullptr},
      {u"textOutline", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    const auto text = Row(c.name).printSpanDifference(span, c.inherited, base);
    if (c.expected) {
      ASSERT_TRUE(text.has_value()) << N(c.name);
      EXPECT_EQ(N(*text), c.expected);
    } else {
      // value_or puts the unexpected text in the message, and is needed because the arguments are
      // evaluated even when the optional is empty as hoped.
      EXPECT_FALSE(text.has_value()) << N(c.name) << " " << N(text.value_or(u""));
    }
  }
  // Now the span's 36 pixels equal 50% of a 72 pixel row, so the sizes match although one is in
  // pixels and the other in percent.
  span.SetFontSize(36.0f);
  EXPECT_FALSE(Row(u"fontSize").printSpanDifference(span, &percent, base).has_value());
  // Written in full, a span leaves out only what is plain.
  EXPECT_EQ(N(Row(u"fontSize").printSpan(span).value_or(u"-")), "36px");
  // A span with default attributes has a plain colour, so nothing is written for it even in full.
  EXPECT_FALSE(Row(u"color").printSpan(TextSpanAttributes()).has_value());
}

}  // namespace
}  // namespace kivcaptioning::test
