/*
 * Checks how a region and its style take over values from another instance, and what counts as
 * given. Both kinds of object answer with a default for a value that was never set and report
 * separately whether it was set; merging relies on that difference, so defaults of the source do
 * not overwrite the target. A region holds its style by shared pointer, which makes it matter
 * whether an operation passes on the pointer, clones the style or merges into it.
 */
#include "kivcaptioning/CaptioningRegion.h"

#include <gtest/gtest.h>

#include <memory>

namespace kivcaptioning {
namespace {

using kivcore::UTF16String;
using kivcore::geom::RectT;
using kivmediatypes::TickTime;

TickTime Seconds(std::int64_t s) { return TickTime(s * kivmediatypes::kTicksPerSecond); }

TEST(CaptioningRegionTest, Defaults) {
  const CaptioningRegion region;
  // The out-values start as something recognisable, so the checks below prove that a failing
  // getter leaves them untouched.
  RectT<float> area(1, 2, 3, 4);
  bool inPercent = true;
  EXPECT_FALSE(region.GetRegionArea(area, inPercent));
  EXPECT_EQ(area, RectT<float>(1, 2, 3, 4));
  EXPECT_TRUE(inPercent);
  EXPECT_EQ(region.GetBeginTime(), kivmediatypes::kTickTime_Invalid);
  EXPECT_EQ(region.GetRegionDisplayAlignment(), kRegionDisplayAlignment_Unset);
  EXPECT_EQ(region.GetRegionTextAlignment(), kTtmlTextAlignment_Unset);
  EXPECT_EQ(region.GetMultiLineTextAlignment(), kTtmlTextAlignment_Unset);
  EXPECT_TRUE(region.GetDisplay());
  EXPECT_FALSE(region.HasDisplayRead());
  std::shared_ptr<TTMLStyleInfo> style;
  EXPECT_FALSE(region.GetRegionStyleInfo(style));
}

TEST(CaptioningRegionTest, AreaNeedsPositiveWidthAndHeight) {
  CaptioningRegion region;
  RectT<float> area;
  bool inPercent = false;
  region.SetRegionArea(RectT<float>(0, 0, 10, 0), true);
  EXPECT_FALSE(region.GetRegionArea(area, inPercent));

  CaptioningRegion target;
  target.SetRegionArea(RectT<float>(1, 1, 5, 5), false);
  // The source area has no height and so counts as not given: the target keeps both its rectangle
  // and its percent flag. The second update brings a usable area and replaces the two together.
  target.UpdateFromRegion(std::make_shared<CaptioningRegion>(region));
  ASSERT_TRUE(target.GetRegionArea(area, inPercent));
  EXPECT_EQ(area, RectT<float>(1, 1, 5, 5));
  EXPECT_FALSE(inPercent);

  region.SetRegionArea(RectT<float>(10, 10, 80, 20), true);
  target.UpdateFromRegion(std::make_shared<CaptioningRegion>(region));
  ASSERT_TRUE(target.GetRegionArea(area, inPercent));
  EXPECT_EQ(area, RectT<float>(10, 10, 80, 20));
  EXPECT_TRUE(inPercent);
}

TEST(CaptioningRegionTest, UpdateFromRegionTimesAlignmentsAndDirections) {
  CaptioningRegion region;
  region.SetBeginTime(Seconds(2));
  region.SetEndTime(Seconds(10));
  region.SetRegionDisplayAlignment(kRegionDisplayAlignment_After);
  auto other = std::make_shared<CaptioningRegion>();
  other->SetBeginTime(Seconds(5));
  other->SetEndTime(Seconds(8));
  other->SetRegionTextAlignment(kTtmlTextAlignment_Right);
  other->SetMultiLineTextAlignment(kTtmlTextAlignment_Center);
  other->SetScrollDirection(kScrollDirection_BottomToTop);
  other->SetDisplay(false);
  // The begin goes from 2 s to 5 s and the end from 10 s to 8 s, which is the overlap of both
  // spans. The display alignment stays because the other region has none. The multi-line alignment
  // is the exception: it remains unset although the other region gives Center.
  region.UpdateFromRegion(other);
  EXPECT_EQ(region.GetBeginTime(), Seconds(5));
  EXPECT_EQ(region.GetEndTime(), Seconds(8));
  EXPECT_EQ(region.GetRegionDisplayAlignment(), kRegionDisplayAlignment_After);
  EXPECT_EQ(region.GetRegionTextAlignment(), kTtmlTextAlignment_Right);
  EXPECT_EQ(region.GetMultiLineTextAlignment(), kTtmlTextAlignment_Unset);
  EXPECT_FALSE(region.HasPrintDirectionRead());
  EXPECT_TRUE(region.HasScrollDirectionRead());
  EXPECT_EQ(region.GetScrollDirection(), kScrollDirection_BottomToTop);
  EXPECT_TRUE(region.HasDisplayRead());
  EXPECT_FALSE(region.GetDisplay());

  // An unset end is the smallest time, so it wins.
  CaptioningRegion open;
  open.SetBeginTime(Seconds(1));
  open.UpdateFromRegion(other);
  EXPECT_EQ(open.GetEndTime(), kivmediatypes::kTickTime_Invalid);
  EXPECT_EQ(open.GetBeginTime(), Seconds(5));

  open.UpdateFromRegion(nullptr);
  EXPECT_EQ(open.GetBeginTime(), Seconds(5));
}

TEST(CaptioningRegionTest, StyleSharingAndMerging) {
  auto style = std::make_shared<TTMLStyleInfo>();
  CaptioningRegion region;
  region.SetRegionStyleInfo(style);

  CaptioningRegion shared(region);
  std::shared_ptr<TTMLStyleInfo> out;
  ASSERT_TRUE(shared.GetRegionStyleInfo(out));
  EXPECT_EQ(out, style);
  EXPECT_TRUE(shared == region);

  CaptioningRegion deep;
  deep = region;
  ASSERT_TRUE(deep.GetRegionStyleInfo(out));
  // Assignment clones the style where the copy constructor above shared it. The clone has equal
  // contents, but the regions compare unequal because the comparison goes by style object.
  EXPECT_NE(out, style);
  EXPECT_EQ(*out, *style);
  EXPECT_FALSE(deep == region);

  auto bold = std::make_shared<TTMLStyleInfo>();
  bold->SetBold(true);
  auto boldRegion = std::make_shared<CaptioningRegion>();
  boldRegion->SetRegionStyleInfo(bold);
  // The merge goes into the private clone, so the first style must still lack a bold setting. This
  // has to be checked before the merge into the sharing region, which does change that style.
  deep.UpdateFromRegion(boldRegion);
  EXPECT_FALSE(style->HasBoldRead());
  shared.UpdateFromRegion(boldRegion);
  EXPECT_TRUE(style->GetBold());  // merged into the object both regions hold

  CaptioningRegion bare;
  // A region without a style adopts the other's pointer instead of cloning it, so from here on
  // both regions hold one style object.
  bare.UpdateFromRegion(boldRegion);
  ASSERT_TRUE(bare.GetRegionStyleInfo(out));
  EXPECT_EQ(out, bold);

  CaptioningRegion none;
  none = CaptioningRegion();
  EXPECT_FALSE(none.GetRegionStyleInfo(out));
}

TEST(TTMLStyleInfoTest, Defaults) {
  const TTMLStyleInfo style;
  EXPECT_EQ(style.GetForegroundColor(), kCaptioningColor_White);
  EXPECT_EQ(style.GetBackgroundColor(), kCaptioningColor_Black);
  CaptioningColor edge;
  float width = 1;
  bool percent = true;
  style.GetEdgeData(edge, width, percent);
  EXPECT_EQ(edge, kCaptioningColor_Transparent);
  EXPECT_EQ(width, 0.0f);
  EXPECT_FALSE(percent);
  EXPECT_FALSE(style.HasEdgeRead() || style.HasForegroundColorRead() || style.HasBackgroundColorRead());
  EXPECT_EQ(style.GetTextAlignment(), kTtmlTextAlignment_Center);
  EXPECT_FALSE(style.HasTextAlignment());
}

TEST(TTMLStyleInfoTest, UpdateFromStyleTakesOnlyWhatIsGiven) {
  TTMLStyleInfo base;
  base.SetStyleID(u"base");
  base.SetFontFamily(u"Arial");
  base.SetFontSize(20, false);
  base.SetForegroundColor(kCaptioningColor_Yellow);

  auto onlyBold = std::make_shared<TTMLStyleInfo>();
  onlyBold->SetStyleID(u"other");
  onlyBold->SetBold(true);
  // This is copy construction, which carries the ID over. Declaring the object first and assigning
  // afterwards would leave the ID empty, and the "base" check below would fail.
  TTMLStyleInfo merged = base;
  merged.UpdateFromStyle(onlyBold);
  EXPECT_TRUE(merged.GetBold());
  EXPECT_TRUE(merged.HasBoldRead());
  // Comparing with the base plus bold catches any compared field that the merge changed by
  // mistake. The ID takes no part in the comparison and needs the separate check that follows.
  TTMLStyleInfo expected = base;
  expected.SetBold(true);
  EXPECT_EQ(merged, expected);
  UTF16String id;
  merged.GetStyleID(id);
  EXPECT_EQ(id, u"base");
  bool percent = true;
  EXPECT_EQ(merged.GetFontSize(percent), 20.0f);
  EXPECT_FALSE(percent);
  EXPECT_EQ(merged.GetFontFamily(), u"Arial");

  auto edged = std::make_shared<TTMLStyleInfo>();
  edged->SetEdgeData(kCaptioningColor_Red, 5, true);
  edged->SetTextAlignment(kTtmlTextAlignment_Left);
  edged->SetLineHeight(120, true);
  merged.UpdateFromStyle(edged);
  CaptioningColor edge;
  float width = 0;
  merged.GetEdgeData(edge, width, percent);
  EXPECT_EQ(edge, kCaptioningColor_Red);
  EXPECT_EQ(width, 5.0f);
  EXPECT_TRUE(percent);
  EXPECT_TRUE(merged.HasEdgeRead());
  EXPECT_EQ(merged.GetTextAlignment(), kTtmlTextAlignment_Left);
  EXPECT_EQ(merged.GetLineHeight(percent), 120.0f);
  // The second style never set a foreground, so its default white must not displace the yellow.
  EXPECT_EQ(merged.GetForegroundColor(), kCaptioningColor_Yellow);
}

TEST(TTMLStyleInfoTest, IdIsNeitherComparedNorAssigned) {
  TTMLStyleInfo a;
  a.SetStyleID(u"a");
  TTMLStyleInfo b;
  b.SetStyleID(u"b");
  EXPECT_TRUE(a == b);
  b.SetItalic(true);
  EXPECT_FALSE(a == b);
  a = b;
  UTF16String id;
  a.GetStyleID(id);
  EXPECT_EQ(id, u"a");
  EXPECT_TRUE(a.GetItalic());
  TTMLStyleInfo copy(b);
  copy.GetStyleID(id);
  EXPECT_EQ(id, u"b");
}

TEST(TTMLStyleInfoTest, LineHeightToTextRatio) {
  const struct {
    float line;
    bool linePercent;
    float font;
    bool fontPercent;
    float base;
    float expected;
  } cases[] = {
      {0, false, 0, false, 40, 1.5f},     {60, false, 0, false, 40, 2.25f}, {120, true, 0, false, 40, 1.8f},
      {60, false, 40, false, 40, 1.5f},   {150, true, 50, false, 40, 1.2f}, {60, false, 100, true, 40, 1.5f},
      {0, false, 40, false, 40, 1.0f},    {150, true, 100, true, 40, 1.5f},
      // A base size of 0 would divide by zero; the default ratio stands in.
      {60, false, 0, false, 0, 1.5f},     {60, false, 100, true, 0, 1.5f},
  };
  // The expected ratios fit line height divided by font size, with percentages taken of the base
  // size. A line height of 0 counts as the base, a font size of 0 as the base divided by 1.5. At
  // base 40, a line height of 60 without a font size gives 60 / 26.67 = 2.25, and 150 % with font
  // size 50 gives 60 / 50 = 1.2.
  for (const auto& c : cases) {
    TTMLStyleInfo style;
    style.SetLineHeight(c.line, c.linePercent);
    style.SetFontSize(c.font, c.fontPercent);
    EXPECT_FLOAT_EQ(style.GetLineHeightToTextRatio(c.base), c.expected)
        << c.line << " " << c.linePercent << " " << c.font << " " << c.fontPercent << " " << c.base;
  }
}

}  // namespace
}  // namespace kivcaptioning
