/*
 * Checks the layout of open subtitles, where a row collects text spans from left to right and
 * centres them in one line height. Text sizes are estimated from the font size and the number of
 * characters, not measured from a real font. Adding text can raise the line height and then moves
 * earlier spans, so positions are read after the last AddText that matters. Copies of a row share
 * its spans and clones have their own.
 */
#include "kivcaptioning/CaptioningRenderableOpenRow.h"

#include <gtest/gtest.h>

#include <limits>

namespace kivcaptioning {
namespace {

// Sets just the two attributes that the size calculation depends on and leaves the rest at their
// defaults.
TextSpanAttributes Sized(float size, TextSpanAttributes::TextOffset offset = TextSpanAttributes::kTextOffset_Normal) {
  TextSpanAttributes attributes;
  attributes.SetFontSize(size);
  attributes.SetTextOffset(offset);
  return attributes;
}

TEST(CaptioningRenderableOpenSpanTest, SizesFromTheFont) {
  const CaptioningRenderableOpenSpan ten(0, u"0123456789", Sized(40.0f));
  EXPECT_EQ(ten.GetTextHeight(false), 40);
  // Each character counts as 40 / 1.8 + 0.5 = 22.72 wide, so ten give 227.2, cut to 227. The cut
  // comes after multiplying, as ten times 22 would be only 220.
  EXPECT_EQ(ten.GetTextWidth(), 227);

  const CaptioningRenderableOpenSpan tiny(0, u"ab", Sized(0.4f));
  // A size below 1 is replaced by 18.
  EXPECT_EQ(tiny.GetTextHeight(false), 18);
  EXPECT_EQ(tiny.GetTextWidth(), 21);  // 2 x (18 / 1.8 + 0.5)

  const CaptioningRenderableOpenSpan super(0, u"x", Sized(40.0f, TextSpanAttributes::kTextOffset_Superscript));
  // With true the height is the reduced one of a raised or lowered span, with false the full font
  // height. For normal text both are 40.
  EXPECT_EQ(super.GetTextHeight(true), 23);
  EXPECT_EQ(super.GetTextHeight(false), 40);
  EXPECT_EQ(ten.GetTextHeight(true), 40);
  EXPECT_EQ(CaptioningRenderableOpenSpan(0, u"x", Sized(40.0f, TextSpanAttributes::kTextOffset_Subscript))
                .GetTextHeight(true),
            23);

  EXPECT_EQ(CaptioningRenderableOpenSpan(0, u"", Sized(40.0f)).GetTextWidth(), 0);
  // Font sizes from files may be anything: the truncations are checked.
  EXPECT_EQ(CaptioningRenderableOpenSpan(0, u"x", Sized(std::numeric_limits<float>::quiet_NaN())).GetTextHeight(false),
            18);
  // The width is far beyond what an int can hold, so it stops at the largest value instead of
  // going through an undefined conversion.
  EXPECT_EQ(CaptioningRenderableOpenSpan(0, u"xy", Sized(1e30f)).GetTextWidth(), std::numeric_limits<int>::max());
}

TEST(CaptioningRenderableOpenSpanTest, BoundsAndHash) {
  CaptioningRenderableOpenSpan span(8, u"Hello", Sized(40.0f));
  span.SetVerticalStart(10);
  // The arguments are the origin of the row: 100 + 8 and 200 + 10. The width is 5 x 22.72 = 113.6,
  // cut to 113.
  EXPECT_EQ(span.GetBounds(100, 200), (kivcore::geom::RectT<int>{108, 210, 113, 40}));

  // Text and style are hashed, where the span sits is not.
  auto moved = span.Clone();
  moved->SetHorizontalStart(50);
  moved->SetTextWidth(1);
  EXPECT_EQ(moved->CalculateHash(0), span.CalculateHash(0));
  EXPECT_NE(span.CalculateHash(1), span.CalculateHash(0));
  EXPECT_NE(CaptioningRenderableOpenSpan(8, u"Hellp", Sized(40.0f)).CalculateHash(0), span.CalculateHash(0));
  EXPECT_NE(CaptioningRenderableOpenSpan(8, u"Hello", Sized(41.0f)).CalculateHash(0), span.CalculateHash(0));
}

TEST(CaptioningRenderableOpenRowTest, SpansGrowToTheRightInOneBand) {
  CaptioningRenderableOpenRow row(648, 768);
  // An empty row already has a line height and a left offset, but its width is 0 until it holds
  // text.
  EXPECT_EQ(row.GetLineHeight(), 30);
  EXPECT_EQ(row.GetHorizontalTextOffset(), 4);
  EXPECT_EQ(row.GetRowWidth(), 0);

  row.AddText(u"Hello", Sized(40.0f), 1.5f);
  // 40 x 1.5 gives 60, and the span is centred in it: (60 - 40) / 2 = 10. The row width counts the
  // left offset, 8 + 113 = 121.
  EXPECT_EQ(row.GetLineHeight(), 60);
  EXPECT_EQ(row.GetHorizontalTextOffset(), 8);
  auto first = row.GetOpenSpan(0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetHorizontalStart(), 8);
  EXPECT_EQ(first->GetVerticalStart(), 10);
  EXPECT_EQ(first->GetTextWidth(), 113);
  EXPECT_EQ(row.GetRowWidth(), 121);

  // This text needs only 30, and the line height never shrinks for it. It starts at 121, where the
  // first span ends, and is centred at (60 - 20) / 2 = 20.
  row.AddText(u"you", Sized(20.0f), 1.5f);
  EXPECT_EQ(row.GetLineHeight(), 60);
  auto second = row.GetOpenSpan(1);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->GetVerticalStart(), 20);
  EXPECT_EQ(second->GetHorizontalStart(), 121);
  EXPECT_EQ(row.GetOpenSpan(2), nullptr);
}

TEST(CaptioningRenderableOpenRowTest, LargerFontRecentresEarlierSpans) {
  CaptioningRenderableOpenRow row(0, 0);
  row.AddText(u"small", Sized(20.0f), 1.5f);
  EXPECT_EQ(row.GetLineHeight(), 30);
  EXPECT_EQ(row.GetOpenSpan(0)->GetVerticalStart(), 5);
  // Raises the line height from 30 to 60, so the first span must move from 5 to 20 to stay centred
  // beside the larger text.
  row.AddText(u"BIG", Sized(40.0f), 1.5f);
  EXPECT_EQ(row.GetLineHeight(), 60);
  EXPECT_EQ(row.GetOpenSpan(0)->GetVerticalStart(), 20);
  EXPECT_EQ(row.GetOpenSpan(1)->GetVerticalStart(), 10);

  // A size below 1 is drawn 18 high but leaves the line height alone.
  CaptioningRenderableOpenRow tiny(0, 0);
  tiny.AddText(u"x", Sized(0.4f), 1.5f);
  EXPECT_EQ(tiny.GetLineHeight(), 30);
  EXPECT_EQ(tiny.GetOpenSpan(0)->GetTextHeight(false), 18);
  EXPECT_EQ(tiny.GetOpenSpan(0)->GetVerticalStart(), 15);
  // The left offset of 4 plus one character of 18 / 1.8 + 0.5 = 10.5, cut to 10.
  EXPECT_EQ(tiny.GetRowWidth(), 4 + 10);
}

TEST(CaptioningRenderableOpenRowTest, HugeSizesSaturateInsteadOfOverflowing) {
  CaptioningRenderableOpenRow row(0, 0);
  row.AddText(u"xy", Sized(1e30f), -1e30f);
  // The first span already fills the int range, so adding a second width must stop at the maximum,
  // as signed overflow is undefined.
  row.AddText(u"xy", Sized(1e30f), 1.5f);
  EXPECT_EQ(row.GetRowWidth(), std::numeric_limits<int>::max());
}

TEST(CaptioningRenderableOpenRowTest, DeleteCloneAndHash) {
  CaptioningRenderableOpenRow row(10, 20);
  row.AddText(u"a", Sized(40.0f), 1.5f);
  row.AddText(u"b", Sized(40.0f), 1.5f);
  const CaptioningRenderableOpenRow shared = row;
  const auto clone = row.Clone();
  EXPECT_EQ(clone->CalculateHash(4), row.CalculateHash(4));
  EXPECT_NE(row.CalculateHash(5), row.CalculateHash(4));

  // The copy sees this move because it shares the span object. The clone has a span of its own.
  row.GetOpenSpan(0)->SetVerticalStart(99);
  EXPECT_EQ(shared.GetOpenSpan(0)->GetVerticalStart(), 99);
  EXPECT_NE(clone->GetOpenSpan(0)->GetVerticalStart(), 99);

  auto moved = row.Clone();
  // The position of a row is part of its hash, unlike that of a span inside it.
  moved->SetHorizontalStart(21);
  EXPECT_NE(moved->CalculateHash(4), row.CalculateHash(4));

  // A number without a span is ignored. Deleting span 0 does not renumber the others, so the
  // remaining one is still found under 1.
  row.DeleteOpenSpan(7);
  row.DeleteOpenSpan(0);
  CaptioningRenderableOpenRow::SpanMap spans;
  row.GetOpenSpans(spans);
  EXPECT_EQ(spans.size(), 1u);
  EXPECT_EQ(spans.count(1), 1u);
  row.DeleteAllOpenSpans();
  // The map still holds span 1 from before, so an empty result shows that the call replaces the
  // contents.
  row.GetOpenSpans(spans);
  EXPECT_TRUE(spans.empty());
}

}  // namespace
}  // namespace kivcaptioning
