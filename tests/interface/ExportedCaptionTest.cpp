// Caption, the class with the most members of the exported headers, every member called
// once from outside the library. The layouts are pinned by the model's unit tests; these
// check that each call arrives and leaves the caption in a sane state.
#include <gtest/gtest.h>

#include <boost/rational.hpp>
#include <cstdint>
#include <memory>
#include <utility>

#include "interface/ExportedTestUtil.h"
#include "kivcaptioning/Caption.h"
#include "kivcaptioning/CaptionFormatInfo.h"
#include "kivcore/Geometry.h"
#include "model/CaptionModelTestUtil.h"

namespace kivcaptioning {
namespace {

using interfacetest::ExpectRoundTrip;
using kivcore::UTF16String;
using kivcore::geom::RectT;
using kivmediatypes::TickTime;
using testutil::AnchorOf;
using testutil::AtCell;
using testutil::MakeLine;
using testutil::MakeParagraph;
using testutil::MakeSpan;
using S = ParagraphStyleAttributes;

// Caption is driven through its public calls on a grid of 32 columns by 15 rows, with CC1 as the
// usual target format. Most tests start from TwoLines, a two-line block whose cells were worked
// out from its anchor, then change it and read the result back as cells, sizes or styles.
// Positions are kept as fractions of the grid or frame, which is why a zero dimension ends in
// boost::bad_rational. Within a test the steps build on each other, so a moved or removed call
// changes the numbers expected further down.
constexpr int kColumns = 32;
constexpr int kRows = 15;
constexpr StreamFormat k608 = kStreamFormat_608_CC1;

// Two bottom-centred lines of 608 text, laid out from their anchor.
Caption TwoLines() {
  // The lines are 5 and 9 columns wide and one row high. Positions are worked out after both are
  // in, because where a bottom-anchored line sits depends on the lines below it.
  Caption caption;
  caption.AppendCaptionTextParagraph(MakeLine(5, 1, S::kAnchorID_BottomCenter));
  caption.AppendCaptionTextParagraph(MakeLine(9, 1, S::kAnchorID_BottomCenter));
  caption.UpdatePositionsFromAnchorID(kColumns, kRows, k608);
  return caption;
}

TEST(ExportedCaption, ParagraphsTimesAndText) {
  // A caption made with a format and a grid already holds one bottom-centred paragraph, unlike a
  // default-made one, which the IsEmpty check further down finds empty.
  const auto previous = std::make_shared<Caption>(TickTime(0), TickTime(100), nullptr, k608, kColumns, kRows);
  EXPECT_EQ(previous->GetNumParagraphs(), 1u);
  EXPECT_EQ(AnchorOf(previous->GetLastCaptionTextParagraph()), S::kAnchorID_BottomCenter);
  // Zero columns would become the denominator of a position, which boost::rational refuses by
  // throwing.
  EXPECT_THROW(Caption(TickTime(0), TickTime(1), nullptr, k608, 0, kRows), boost::bad_rational);

  Caption caption(TickTime(100), TickTime(300), previous, k608, kColumns, kRows);
  ExpectRoundTrip(caption, &Caption::SetBeginTime, &Caption::GetBeginTime, TickTime(200));
  ExpectRoundTrip(caption, &Caption::SetEndTime, &Caption::GetEndTime, TickTime(500));
  // The duration follows the two setters and not the constructor's times: 500 - 200 = 300.
  EXPECT_EQ(caption.GetDuration(), TickTime(300));
  ExpectRoundTrip(caption, &Caption::SetCaptionType, &Caption::GetCaptionType, kCaptionType_RollUp2);
  ExpectRoundTrip(caption, &Caption::SetRegionDisplayAlignment, &Caption::GetRegionDisplayAlignment,
                  kRegionDisplayAlignment_After);
  interfacetest::ExpectRegionAreaRoundTrip(caption);
  UTF16String id;
  // The return value tells whether a region was set, so the first call must give false.
  EXPECT_FALSE(caption.GetReferencedRegionID(id));
  caption.SetReferencedRegionID(u"r1");
  EXPECT_TRUE(caption.GetReferencedRegionID(id));
  EXPECT_EQ(id, u"r1");

  // The list of paragraphs, and the text they make.
  const auto first = caption.GetCaptionTextParagraph(0);
  // Paragraph 0 and its span come from the constructor, so the text can be put straight into them.
  first->GetCaptionTextSpan(0)->SetCaptionText(u"one");
  const auto second = MakeParagraph({MakeSpan(u"two")});
  const auto third = MakeParagraph({MakeSpan(u"three")});
  caption.AppendCaptionTextParagraph(third);
  // "three" was appended first, and inserting at index 1 pushes it from 1 to 2, which gives the
  // order one, two, three.
  caption.InsertCaptionTextParagraph(1, second);
  caption.AppendCaptionTextParagraph(std::make_shared<CaptionTextParagraph>());
  EXPECT_EQ(caption.GetNumParagraphs(), 4u);
  // The paragraph just appended has no span and is given one here. It is removed afterwards, or
  // the text checks below would see a fourth line.
  caption.AddMissingSpans();
  EXPECT_EQ(caption.GetLastCaptionTextParagraph()->GetNumSpans(), 1u);
  caption.RemoveCaptionTextParagraph(caption.GetLastCaptionTextParagraph());
  EXPECT_EQ(caption.GetCaptionTextParagraphs().size(), 3u);
  Caption::ParagraphList paragraphs;
  caption.GetCaptionTextParagraphs(paragraphs);
  EXPECT_EQ(paragraphs, caption.GetCaptionTextParagraphs());
  std::size_t index = 0;
  EXPECT_TRUE(caption.GetParagraphIndex(third, index));
  EXPECT_EQ(index, 2u);
  // Position 5 falls in "two" whether or not the line break is counted: the word covers 4 to 6
  // with it and 3 to 5 without. The index comes back through the second argument.
  EXPECT_EQ(caption.GetCaptionTextParagraphByPosition(5, index), second);
  EXPECT_EQ(index, 1u);

  UTF16String text;
  // The flag chooses what joins the paragraphs: true gives a line break, false a space.
  caption.GetCaptionText(text, true);
  EXPECT_EQ(text, u"one\ntwo\nthree");
  caption.GetCaptionText(text, false);
  EXPECT_EQ(text, u"one two three");
  EXPECT_FALSE(caption.IsEmpty(true));
  EXPECT_TRUE(Caption().IsEmpty(false));
  EXPECT_FALSE(caption.HasLineWidth());
  // Line widths are missing until they are measured from the text; "three" then takes 5 columns.
  caption.UpdateLineWidthAndHeightFromText(k608, kColumns, kRows);
  EXPECT_TRUE(caption.HasLineWidth());
  EXPECT_EQ(third->GetParagraphLineWidth(), 5);
  // The added span has the same default style as "two", so packing joins both into one span.
  second->AppendCaptionTextSpan(MakeSpan(u"!"));
  caption.PackCaptionSpansWithMatchingStyle();
  EXPECT_EQ(second->GetNumSpans(), 1u);

  // Copies are deep and keep the content; the hash sees the times only when asked.
  const auto copy = std::make_shared<Caption>(caption);
  EXPECT_NE(copy->GetCaptionTextParagraph(0), first);
  EXPECT_TRUE(caption.HasSameContent(copy));
  Caption assigned;
  assigned = caption;
  // The copy now begins at 0 and the original at 200, which makes the time the one difference the
  // two hash checks can see.
  assigned.SetBeginTime(TickTime(0));
  EXPECT_EQ(assigned.CalculateHash(3, false), caption.CalculateHash(3, false));
  EXPECT_NE(assigned.CalculateHash(3, true), caption.CalculateHash(3, true));
}

TEST(ExportedCaption, AnchorsBlocksAndMoves) {
  Caption caption = TwoLines();
  const auto top = caption.GetCaptionTextParagraph(0);
  const auto bottom = caption.GetCaptionTextParagraph(1);
  // Anchored at the bottom of the 608 grid: the last line on the last usable row.
  std::size_t first = 0;
  std::size_t last = 0;
  // The first argument is a paragraph index: asking for paragraph 1 finds the block from 0 to 1.
  // An index past the end, such as 9, is answered with SIZE_MAX in first.
  caption.GetTextBlock(1, kRows, first, last);
  EXPECT_EQ(std::make_pair(first, last), std::make_pair(std::size_t(0), std::size_t(1)));
  caption.GetTextBlock(9, kRows, first, last);
  EXPECT_EQ(first, SIZE_MAX);
  RectT<int> rect;
  caption.GetTextBlockRect(0, kColumns, kRows, rect, last);
  EXPECT_EQ(last, 1u);
  // The block is as wide as its widest line, max(5, 9) = 9, and as high as its lines together, 1 +
  // 1 = 2.
  EXPECT_EQ(rect.width, 9);
  EXPECT_EQ(rect.height, 2);
  EXPECT_LE(rect.Bottom(), kRows);

  caption.SetAnchorID(S::kAnchorID_TopLeft, kColumns, kRows, k608);
  EXPECT_EQ(AnchorOf(bottom), S::kAnchorID_TopLeft);
  // SetAnchorID has already placed the lines for the new anchor, so a second update finds nothing
  // to change and returns false.
  EXPECT_FALSE(caption.UpdatePositionsFromAnchorID(kColumns, kRows, k608));
  const int topRow = testutil::CellOf(top, kColumns, kRows).row;
  // Moves add up from wherever the block stands: 3 rows down here and 1 up in the closed move
  // below leave it at topRow + 2.
  caption.MoveParagraphsVertically(0, 1, true, 3, kRows);
  EXPECT_EQ(testutil::CellOf(top, kColumns, kRows).row, topRow + 3);
  caption.MoveClosedParagraphsVertically(kRows, 0, kRows - 1, -1, S::kAnchorID_TopLeft, k608);
  EXPECT_EQ(testutil::CellOf(top, kColumns, kRows).row, topRow + 2);

  caption.SetTextAlignment(S::kTextAlignment_Right, kColumns, kRows, k608);
  EXPECT_EQ(top->GetParagraphStyleAttributes().GetTextAlignment(), S::kTextAlignment_Right);
  S::TextAlignmentType alignment = S::kTextAlignment_Left;
  // The call succeeds because both lines of the block share one alignment.
  EXPECT_TRUE(caption.GetBlockTextAlignment(kColumns, kRows, alignment));
  EXPECT_EQ(alignment, S::kTextAlignment_Right);

  // Free lines at chosen cells: the detected anchor and the alignment column of the block.
  Caption free;
  free.AppendCaptionTextParagraph(MakeLine(10, 1, S::kAnchorID_FreePositioned));
  // A line of 10 columns starting at column 11 is centred on the grid, (32 - 10) / 2 = 11, and row
  // 14 is the last of the 15.
  free.GetCaptionTextParagraph(0)->SetCaptionPosition(AtCell(11, 14, kColumns, kRows));
  free.UpdateAnchorIDFromPosition(kColumns, kRows, k608);
  EXPECT_NE(AnchorOf(free.GetCaptionTextParagraph(0)), S::kAnchorID_Unset);
  // Detecting the anchor may have replaced the free one, so it is set back before the free
  // alignment is tried.
  free.SetAnchorID(S::kAnchorID_FreePositioned, kColumns, kRows, k608);
  free.AlignFreePositionedText(0, S::kTextAlignment_Left, 3, kColumns);
  EXPECT_EQ(testutil::CellOf(free.GetCaptionTextParagraph(0), kColumns, kRows).column, 3);
  EXPECT_EQ(free.GetHorizontalAlignPositionForBlock(0, S::kTextAlignment_Left, kColumns, kRows), 3);

  // Open lines read without a place (column 0, row i of the default grid) stack from the top.
  Caption open;
  open.AppendCaptionTextParagraph(MakeLine(200, 50));
  open.AppendCaptionTextParagraph(MakeLine(200, 50));
  // The rows are given on a 99 by 99 grid. Row 1 of it is about pixel 11 of 1080, inside the first
  // line, which is 50 high. The update moves the second line to 50, directly below the first.
  open.GetCaptionTextParagraph(0)->SetCaptionPosition(AtCell(0, 0, 99, 99));
  open.GetCaptionTextParagraph(1)->SetCaptionPosition(AtCell(0, 1, 99, 99));
  open.UpdateDefaultPositions(1920, 1080, kStreamFormat_Open);
  EXPECT_EQ(testutil::CellOf(open.GetCaptionTextParagraph(1), 1920, 1080).row, 50);
}

TEST(ExportedCaption, StylingEverySpan) {
  Caption caption = TwoLines();
  // The style is fetched anew on each call, and from the second line, so a setter that stopped
  // after the first paragraph would be caught.
  const auto attributes = [&] {
    return caption.GetCaptionTextParagraph(1)->GetCaptionTextSpan(0)->GetTextSpanStyleAttributes();
  };
  caption.SetForegroundColor(kCaptioningColor_Red, false);
  caption.SetBackgroundColor(kCaptioningColor_Blue, false);
  // Opacity replaces the alpha and leaves the colour set before it: red stays red at 0.5.
  caption.SetForegroundOpacity(0.5f);
  caption.SetBackgroundOpacity(0.25f);
  EXPECT_EQ(attributes().GetForegroundColor(), kCaptioningColor_Red.GetWithAlpha(0.5f));
  EXPECT_EQ(attributes().GetBackgroundColor(), kCaptioningColor_Blue.GetWithAlpha(0.25f));
  caption.SetForegroundEdgeColor(kCaptioningColor_Green, false, 2.0f);
  // An edge colour is already present, so the black passed along does not replace it; the result
  // is green at 0.75.
  caption.SetForegroundEdgeOpacity(0.75f, kCaptioningColor_Black, 2.0f);
  EXPECT_EQ(attributes().GetForegroundEdgeColor(), kCaptioningColor_Green.GetWithAlpha(0.75f));
  caption.SetTextEdgeWidth(3.0f, kCaptioningColor_Black);
  EXPECT_EQ(attributes().GetTextEdgeWidth(), 3.0f);
  // Bold and italic are separate calls that meet in one font style value, so the second must not
  // undo the first.
  caption.SetBold(true);
  caption.SetItalic(true);
  caption.SetUnderlined(true);
  caption.SetFontFamily(u"Verdana");
  EXPECT_EQ(attributes().GetFontStyle(), TextSpanAttributes::kFontStyle_BoldItalic);
  EXPECT_TRUE(attributes().IsUnderlined());
  EXPECT_EQ(attributes().GetFontName(), u"Verdana");

  caption.SetFontSize(k608, 80.0f, 0.0f, kColumns, kRows);
  EXPECT_EQ(attributes().GetFontSize(), 80.0f);
  // With a size of 0 the factor applies to the present size: 80 * 0.5 = 40.
  caption.SetFontSize(k608, 0.0f, 0.5f, kColumns, kRows);
  EXPECT_EQ(attributes().GetFontSize(), 40.0f);

  // From an open target to a closed one: legal colours, no edges, a font name that is no
  // generic family becomes the interface font of the default family.
  caption.UpdateStyles(kStreamFormat_Open, k608);
  // The edge width drops from 3 to 0, and red loses the 0.5 alpha it was given above.
  EXPECT_EQ(attributes().GetTextEdgeWidth(), 0.0f);
  EXPECT_EQ(attributes().GetForegroundColor(), kCaptioningColor_Red);
  EXPECT_EQ(attributes().GetFontName(),
            TextSpanAttributes::GetGenericUIFontName(TextSpanAttributes::kFontFamily_Default));
  caption.SetOpenCaptionFontSizes(k608, kColumns, kRows, 1920, 1080);
  EXPECT_EQ(attributes().GetFontSize(), 48.0f);
  caption.SetSRTAndVTTDefaultStyle(true);
  // Comparing with a default object shows that the whole style is reset, including bold, underline
  // and the colours.
  EXPECT_EQ(attributes(), TextSpanAttributes());
}

TEST(ExportedCaption, RegionsAndRebasing) {
  Caption caption = TwoLines();
  const auto bottom = caption.GetCaptionTextParagraph(1);
  // The cell is worked out from the paragraph's current position on each call, so before is the
  // one fixed value to compare with.
  const auto cell = [&] { return testutil::CellOf(bottom, kColumns, kRows); };
  const testutil::Cell before = cell();

  // Source and target grid are equal, so the rebase must leave the cells alone.
  caption.RebaseClosedPositions(k608, kColumns, kRows, k608, kColumns, kRows);
  EXPECT_EQ(cell(), before);
  // A source frame of 0 by 0 gives no scale to work with, and the positions stay unchanged.
  caption.RebaseOpenPositions(0, 0, 1920, 1080);
  EXPECT_EQ(cell(), before);
  caption.LimitTextToRegion(kColumns, kRows, k608);
  // A line of 9 columns fits the 32 of the grid, so limiting it to the region does not narrow it.
  EXPECT_EQ(bottom->GetParagraphLineWidth(), 9);

  // Open rebases scale the font sizes; back to a closed grid they become single height.
  Caption open = TwoLines();
  const auto fontSize = [&] {
    return open.GetCaptionTextParagraph(1)->GetCaptionTextSpan(0)->GetTextSpanStyleAttributes().GetFontSize();
  };
  // From 960 by 540 to 1920 by 1080 is a factor of 2 both ways, which takes the font size from 40
  // to 80.
  open.RebaseOpenPositions(960, 540, 1920, 1080);
  EXPECT_EQ(fontSize(), 80.0f);
  open.RebaseOpenToClosedPositions(1920, 1080, k608, kColumns, kRows);
  EXPECT_EQ(fontSize(), 40.0f);
  EXPECT_EQ(open.GetCaptionTextParagraph(1)->GetParagraphLineHeight(), 1);

  EXPECT_THROW(caption.SetPositionsFromTextAlignment(RectT<int>(0, 0, 0, 0), k608, kColumns, kRows),
               boost::bad_rational);
  // The call before this threw on the empty rectangle, and the cell is still the old one, so a
  // failed call leaves this line where it was.
  EXPECT_EQ(cell(), before);
  caption.SetPositionsFromTextAlignment(RectT<int>(0, 0, 1920, 1080), k608, kColumns, kRows);
  EXPECT_NE(bottom->GetCaptionPosition(), kPosition_Uninitialized);
}

TEST(ExportedCaption, SelectionFormat) {
  Caption caption = TwoLines();
  caption.SetItalic(true);
  std::pair<std::size_t, std::size_t> selection;
  // The selection is a pair of start and end; with text in the last span the start must lie before
  // the end.
  caption.GetLastSpanSelection(selection);
  EXPECT_LT(selection.first, selection.second);

  auto info = std::make_shared<CaptionFormatInfo>();
  // An end of SIZE_MAX lies far past the text and selects all of it.
  caption.GetFormatInfo(info, {0, SIZE_MAX}, kColumns, kRows, true);
  bool common = false;
  EXPECT_TRUE(info->GetIsItalicized(common));
  // The getter returns the value and reports through common whether the selection agrees on it.
  // Every span was made italic above, so both are true.
  EXPECT_TRUE(common);
  EXPECT_EQ(info->GetAnchorID(), S::kAnchorID_BottomCenter);

  RectT<int> rect;
  caption.GetSelectionPositioningInfo({0, SIZE_MAX}, kColumns, kRows, rect);
  EXPECT_EQ(rect.width, 9);
  EXPECT_EQ(rect.height, 2);
}

}  // namespace
}  // namespace kivcaptioning
