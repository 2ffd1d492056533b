/*
 * Checks how a TextAttributes value converts to the TextSpanAttributes a caption span carries, and
 * how it hashes. The conversion tests set the pen fields, convert, and compare the span's colours,
 * font, size and flags. The hash tests go through HashOf: one changes a single field at a time and
 * expects another hash, the other rebuilds the expected mixer input by hand. That second test
 * fixes the order of the fed values, so reordering the hash breaks it even when no field is lost.
 */
#include "kivcaptioning/TextAttributes.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace kivcaptioning {
namespace {

using A = TextAttributes;

// Mixes into a fresh state on each call, so two results can be compared directly and nothing from
// an earlier hash leaks in.
kivcore::utility::Guid HashOf(const A& attributes) {
  kivcore::utility::HashValueMixerState state;
  attributes.CalculateHash(state);
  return state.Result();
}

TEST(TextAttributesTest, DefaultConvertsToBoldWhiteOnOpaqueBlack) {
  const TextSpanAttributes span = A();
  EXPECT_EQ(span.GetForegroundColor(), kCaptioningColor_White);
  EXPECT_EQ(span.GetBackgroundColor(), kCaptioningColor_Black);
  EXPECT_EQ(span.GetForegroundEdgeColor(), kCaptioningColor_Transparent);
  EXPECT_EQ(span.GetTextEdge(), TextSpanAttributes::kTextEdge_None);
  EXPECT_EQ(span.GetFontName(), TextSpanAttributes::kFontFamily_Default);
  EXPECT_EQ(span.GetFontSize(), 40.0f);
  EXPECT_EQ(span.GetTextOffset(), TextSpanAttributes::kTextOffset_Normal);
  EXPECT_EQ(span.GetTextTag(), TextSpanAttributes::kTextTag_Dialog);
  EXPECT_EQ(span.GetFontStyle(), TextSpanAttributes::kFontStyle_Bold);
  EXPECT_FALSE(span.IsUnderlined());
}

TEST(TextAttributesTest, FontSizeFollowsPenSizeAndRowsUsed) {
  struct Case {
    int size;
    int rows;
    float expected;
  };
  // The size is a height per row times the rows used: 44 x 2 = 88 for size 2, 36 for size 0, 40
  // for size 1. Sizes outside 0 to 2 count as 40 per row, so -1 over three rows gives 120.
  for (const Case& c : std::vector<Case>{{2, 2, 88.0f}, {0, 1, 36.0f}, {1, 1, 40.0f}, {3, 1, 40.0f}, {-1, 3, 120.0f}}) {
    A attributes;
    attributes.SetTextSize(static_cast<A::TextSize>(c.size));
    attributes.SetRowsUsed(c.rows);
    EXPECT_EQ(TextSpanAttributes(attributes).GetFontSize(), c.expected) << c.size << " x " << c.rows;
  }
}

TEST(TextAttributesTest, FontFamilyNames) {
  // 9 and -1 are no family of the enumeration; they must fall back to the default name instead of
  // failing.
  const std::vector<std::pair<int, kivcore::UTF16String>> cases{
      {0, u"default"},           {1, u"monospaceSerif"}, {2, u"proportionalSerif"},
      {3, u"monospaceSansSerif"}, {4, u"proportionalSansSerif"}, {5, u"casual"},
      {6, u"cursive"},           {7, u"smallCapitals"},  {9, u"default"},
      {-1, u"default"},
  };
  for (const auto& [family, name] : cases) {
    A attributes;
    attributes.SetGenericFontFamilyID(static_cast<A::GenericFontFamilyID>(family));
    EXPECT_EQ(TextSpanAttributes(attributes).GetFontName(), name) << family;
  }
}

TEST(TextAttributesTest, StyleFlagsAndNumbersCarryOver) {
  A attributes;
  attributes.SetItalic(true);
  attributes.SetUnderlined(true);
  attributes.SetTextOffset(A::kTextOffset_Superscript);
  // The cast makes a tag from a bare number; the span must hand back the same 15.
  attributes.SetTextTag(static_cast<A::TextTag>(15));
  attributes.SetTextEdge(A::kTextEdge_RightDropShadow);
  attributes.SetTextEdgeWidth(3.0f);
  attributes.SetForegroundEdgeColor(kCaptioningColor_Red);
  const TextSpanAttributes span = attributes;
  // Bold is there without being set, so italic alone yields bold italic.
  EXPECT_EQ(span.GetFontStyle(), TextSpanAttributes::kFontStyle_BoldItalic);
  EXPECT_TRUE(span.IsUnderlined());
  EXPECT_EQ(span.GetTextOffset(), TextSpanAttributes::kTextOffset_Superscript);
  EXPECT_EQ(span.GetTextTag(), 15);
  EXPECT_EQ(span.GetTextEdge(), TextSpanAttributes::kTextEdge_RightDropShadow);
  EXPECT_EQ(span.GetTextEdgeWidth(), 3.0f);
  EXPECT_EQ(span.GetForegroundEdgeColor(), kCaptioningColor_Red);
}

TEST(TextAttributesTest, HashSeesEveryFieldInItsOwnPlace) {
  // Each entry moves one field away from its default. A new field that takes part in the hash
  // needs an entry here, or its absence from the hash goes unnoticed.
  const std::vector<std::function<void(A&)>> changes{
      [](A& a) { a.SetForegroundColor(kCaptioningColor_Red); },
      [](A& a) { a.SetBackgroundColor(kCaptioningColor_Blue); },
      [](A& a) { a.SetForegroundEdgeColor(kCaptioningColor_Green); },
      [](A& a) { a.SetTextEdgeWidth(1.0f); },
      [](A& a) { a.SetTextSize(A::kTextSize_Large); },
      [](A& a) { a.SetRowsUsed(2); },
      [](A& a) { a.SetTextOffset(A::kTextOffset_Subscript); },
      [](A& a) { a.SetTextTag(static_cast<A::TextTag>(3)); },
      [](A& a) { a.SetGenericFontFamilyID(A::kGenericFontFamily_Cursive); },
      [](A& a) { a.SetTextEdge(A::kTextEdge_Raised); },
      [](A& a) { a.SetUnderlined(true); },
      [](A& a) { a.SetItalic(true); },
  };
  const auto base = HashOf(A());
  // Equal objects must hash alike, otherwise the inequalities below would prove nothing.
  EXPECT_EQ(HashOf(A()), base);
  for (std::size_t i = 0; i < changes.size(); ++i) {
    A changed;
    changes[i](changed);
    EXPECT_NE(HashOf(changed), base) << "change " << i;
  }

}

// The hash order differs from the field order: size and rows used come before the edge width.
TEST(TextAttributesTest, HashFeedsTheFieldsInTheirHashOrder) {
  A attributes;
  attributes.SetTextSize(A::kTextSize_Large);
  attributes.SetRowsUsed(2);
  attributes.SetTextEdgeWidth(1.5f);
  attributes.SetItalic(true);

  using kivcore::utility::UpdateHashValue;
  kivcore::utility::HashValueMixerState expected;
  // The three colours keep their defaults and go in as four floats each, twelve values before the
  // first integer.
  for (const CaptioningColor& color : {kCaptioningColor_White, kCaptioningColor_Black, kCaptioningColor_Transparent}) {
    for (float channel : {color.Red(), color.Green(), color.Blue(), color.Alpha()}) UpdateHashValue(expected, channel);
  }
  for (std::int32_t value : {2, 2}) UpdateHashValue(expected, value);
  UpdateHashValue(expected, 1.5f);
  // The four integers here belong to fields the test leaves at their defaults.
  for (std::int32_t value : {1, 0, 0, 0}) UpdateHashValue(expected, value);
  // Underline is mixed in before italic: only italic was set, hence false and then true.
  UpdateHashValue(expected, false);
  UpdateHashValue(expected, true);
  EXPECT_EQ(HashOf(attributes), expected.Result());
}

}  // namespace
}  // namespace kivcaptioning
