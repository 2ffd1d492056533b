/*
 * Checks how captions are laid out in a region and carried over from one grid or frame to another.
 * A caption is built with placed or unplaced lines, put through one operation, and then compared
 * by cell, size, text and anchor, or with a snapshot taken before. The tests go from placing lines
 * in a region and cutting text that does not fit, through moves between closed-caption grids and
 * between pixel frames, to the step from pixels to a grid. Calls that do nothing or throw must
 * leave the caption as it was.
 */
#include <gtest/gtest.h>

#include <vector>

#include "kivcaptioning/Caption.h"
#include "model/CaptionModelTestUtil.h"

namespace kivcaptioning {
namespace {

using P = ParagraphStyleAttributes;
using R = boost::rational<int>;
using kivcore::UTF16String;
using kivcore::geom::RectT;
using testutil::AnchorOf;
using testutil::AtCell;
using testutil::Cell;
using testutil::CellOf;
using testutil::LayoutOf;
using testutil::MakeLine;
using testutil::MakeParagraph;
using testutil::MakeSpan;

constexpr StreamFormat k608 = kStreamFormat_608_CC1;
constexpr StreamFormat kTeletext = kStreamFormat_Teletext_Level1;
constexpr StreamFormat kOpen = kStreamFormat_Open;
// For open captions the frame serves as the grid, one cell a pixel, so the cell helpers give
// pixels here.
const RectT<int> kFrame(0, 0, 1920, 1080);

UTF16String Text(std::size_t length, char16_t c = u'x') { return UTF16String(length, c); }

// An open-caption line in pixels: 10 characters of size 48, 600 wide, 72 high.
std::shared_ptr<CaptionTextParagraph> PixelLine(P::AnchorID anchor = P::kAnchorID_Unset,
                                                P::TextAlignmentType alignment = P::kTextAlignment_Left,
                                                int width = 600, float fontSize = 48.0f) {
  auto line = MakeParagraph({MakeSpan(Text(10), fontSize)}, anchor);
  P style = line->GetParagraphStyleAttributes();
  style.SetTextAlignment(alignment);
  line->SetParagraphStyleAttributes(style);
  line->SetParagraphLineWidth(width);
  // The height is worked out from the font size, 48 * 1.5 = 72, while the width set above stays as
  // it is for open captions.
  line->UpdateLineWidthAndHeightFromText(kOpen, 0, 0);
  return line;
}

Cell CellIn(const std::shared_ptr<CaptionTextParagraph>& paragraph, const RectT<int>& area) {
  return CellOf(paragraph, area.width, area.height);
}

TEST(CaptionRegionsTest, TimedTextCaptionLaidOutInTheFrame) {
  Caption caption;
  const auto line = PixelLine(P::kAnchorID_Unset, P::kTextAlignment_Center);
  caption.AppendCaptionTextParagraph(line);
  caption.SetRegionDisplayAlignment(kRegionDisplayAlignment_After);
  // The region's display alignment and the line's text alignment together choose the anchor, and
  // the anchor then gives the place: (1920 - 600) / 2 = 660 across and 1080 - 72 = 1008 down.
  caption.SetPositionsFromTextAlignment(kFrame, kOpen, 1920, 1080);
  EXPECT_EQ(AnchorOf(line), P::kAnchorID_BottomCenter);

  // The same line with its anchor set by hand and laid out directly; the two snapshots must agree,
  // anchor included.
  Caption expected;
  expected.AppendCaptionTextParagraph(PixelLine(P::kAnchorID_BottomCenter, P::kTextAlignment_Center));
  expected.UpdatePositionsFromAnchorID(1920, 1080, kOpen);
  EXPECT_EQ(LayoutOf(caption), LayoutOf(expected));
  EXPECT_EQ(CellIn(line, kFrame), (Cell{660, 1008}));

  // A region without a positive width and height is no region: the frame is the target.
  for (const RectT<float>& absent : {RectT<float>(10, 80, 0, 10), RectT<float>(10, 80, 80, -10)}) {
    // One region has a width of 0 and the other a height of -10, and both must give the place
    // found without a region.
    Caption unsized;
    const auto inFrame = PixelLine(P::kAnchorID_Unset, P::kTextAlignment_Center);
    unsized.AppendCaptionTextParagraph(inFrame);
    unsized.SetRegionArea(absent, true);
    unsized.SetRegionDisplayAlignment(kRegionDisplayAlignment_After);
    unsized.SetPositionsFromTextAlignment(kFrame, kOpen, 1920, 1080);
    EXPECT_EQ(AnchorOf(inFrame), P::kAnchorID_BottomCenter);
    EXPECT_EQ(CellIn(inFrame, kFrame), (Cell{660, 1008}));
  }
}

TEST(CaptionRegionsTest, TimedTextCaptionLaidOutInItsRegion) {
  struct Case {
    const char* name;
    RectT<int> frame;
    RectT<float> region;
    bool percent;
    RegionDisplayAlignment display;
    P::TextAlignmentType alignment;
    Cell cell;  // in the frame
  };
  // Right aligned in the region given in pixels, the line starts at 100 + 800 - 600 = 300 and at
  // the region's top, 50. The third frame begins at (10, 20), which is taken off because positions
  // count from the frame's corner: 100 - 10 = 90 across, and 50 - 20 = 30 plus half the region's
  // height less half the line's, 30 + 200 - 36 = 194, down.
  const Case cases[] = {
      // The region is 192, 864, 1536, 108: centred 468 in, 36 down from its top.
      {"percent", kFrame, {10, 80, 80, 10}, true, kRegionDisplayAlignment_After, P::kTextAlignment_Center, {660, 900}},
      {"pixels",
       kFrame,
       {100, 50, 800, 400},
       false,
       kRegionDisplayAlignment_Before,
       P::kTextAlignment_Right,
       {300, 50}},
      {"frame not at the origin",
       {10, 20, 1920, 1080},
       {100, 50, 800, 400},
       false,
       kRegionDisplayAlignment_Center,
       P::kTextAlignment_Left,
       {90, 30 + 200 - 36}},
  };
  for (const auto& c : cases) {
    Caption caption;
    const auto line = PixelLine(P::kAnchorID_Unset, c.alignment);
    caption.AppendCaptionTextParagraph(line);
    caption.SetRegionArea(c.region, c.percent);
    caption.SetRegionDisplayAlignment(c.display);
    caption.SetPositionsFromTextAlignment(c.frame, kOpen, 1920, 1080);
    // An anchor refers to the edges of the whole frame, so a later layout by anchor would pull the
    // line out of its region. As a free line it keeps the place worked out here.
    EXPECT_EQ(AnchorOf(line), P::kAnchorID_FreePositioned) << c.name;
    EXPECT_EQ(CellIn(line, c.frame), c.cell) << c.name;
  }

  // A region that rounds to the frame is the frame: the anchor stays.
  Caption whole;
  const auto line = PixelLine(P::kAnchorID_Unset, P::kTextAlignment_Center);
  whole.AppendCaptionTextParagraph(line);
  whole.SetRegionArea({0, 0, 100, 100}, true);
  whole.SetRegionDisplayAlignment(kRegionDisplayAlignment_After);
  whole.SetPositionsFromTextAlignment(kFrame, kOpen, 1920, 1080);
  EXPECT_EQ(AnchorOf(line), P::kAnchorID_BottomCenter);
}

TEST(CaptionRegionsTest, AnchorFromDisplayAndTextAlignment) {
  struct Case {
    RegionDisplayAlignment display;
    P::TextAlignmentType alignment;
    P::AnchorID anchor;
  };
  // The display alignment picks the row of anchors, where unset counts as before, and the text
  // alignment picks the column. The last two cases use values outside the enumerations: an unknown
  // display alignment gives a free line, and an unknown text alignment leaves the anchor unset.
  const Case cases[] = {
      {kRegionDisplayAlignment_Before, P::kTextAlignment_Left, P::kAnchorID_TopLeft},
      {kRegionDisplayAlignment_Unset, P::kTextAlignment_Center, P::kAnchorID_TopCenter},
      {kRegionDisplayAlignment_Before, P::kTextAlignment_Right, P::kAnchorID_TopRight},
      {kRegionDisplayAlignment_Center, P::kTextAlignment_Left, P::kAnchorID_CenterLeft},
      {kRegionDisplayAlignment_Center, P::kTextAlignment_Center, P::kAnchorID_CenterCenter},
      {kRegionDisplayAlignment_Center, P::kTextAlignment_Right, P::kAnchorID_CenterRight},
      {kRegionDisplayAlignment_After, P::kTextAlignment_Left, P::kAnchorID_BottomLeft},
      {kRegionDisplayAlignment_After, P::kTextAlignment_Right, P::kAnchorID_BottomRight},
      {static_cast<RegionDisplayAlignment>(7), P::kTextAlignment_Left, P::kAnchorID_FreePositioned},
      {kRegionDisplayAlignment_After, static_cast<P::TextAlignmentType>(5), P::kAnchorID_Unset},
  };
  for (const auto& c : cases) {
    Caption caption;
    const auto line = PixelLine(P::kAnchorID_Unset, c.alignment);
    caption.AppendCaptionTextParagraph(line);
    caption.SetRegionDisplayAlignment(c.display);
    caption.SetPositionsFromTextAlignment(kFrame, kOpen, 1920, 1080);
    EXPECT_EQ(AnchorOf(line), c.anchor) << c.display << " " << c.alignment;
  }
}

TEST(CaptionRegionsTest, PlacedTextIsNotLaidOutAgain) {
  Caption caption;
  const auto placed = PixelLine();
  // One line with a position is enough for the caption to count as placed, so the other line is
  // given no position either.
  placed->SetCaptionPosition(AtCell(10, 20, 1920, 1080));
  const auto unplaced = PixelLine(P::kAnchorID_Unset, P::kTextAlignment_Right);
  caption.AppendCaptionTextParagraph(placed);
  caption.AppendCaptionTextParagraph(unplaced);
  caption.SetRegionDisplayAlignment(kRegionDisplayAlignment_After);
  // Not even a zero-sized region stops this: nothing is written over it.
  caption.SetRegionArea({0.01f, 0.01f, 0.01f, 0.01f}, true);
  // Anchors are still worked out for the line without a position: it becomes bottom right but
  // stays uninitialized, while the placed line keeps both its unset anchor and its place. The
  // region comes to zero pixels, which throws when nothing has been placed, as the next test
  // shows.
  caption.SetPositionsFromTextAlignment(kFrame, kOpen, 1920, 1080);
  EXPECT_EQ(AnchorOf(placed), P::kAnchorID_Unset);
  EXPECT_EQ(AnchorOf(unplaced), P::kAnchorID_BottomRight);
  EXPECT_EQ(CellIn(placed, kFrame), (Cell{10, 20}));
  EXPECT_EQ(unplaced->GetCaptionPosition(), kPosition_Uninitialized);
}

TEST(CaptionRegionsTest, ZeroSizedRegionIsRefusedBeforeAnyChange) {
  // 0.01 percent of 1920 is about 0.19 pixels and of 1080 about 0.11, so one side becomes 0
  // pixels. The percentages themselves are positive, so the region is not passed over as absent.
  for (const RectT<float>& region : {RectT<float>(0, 0, 0.01f, 50), RectT<float>(0, 0, 50, 0.01f)}) {
    Caption caption;
    // Wider than the frame, so that a step fitting the text before the region's size is checked
    // would show in the snapshot.
    caption.AppendCaptionTextParagraph(PixelLine(P::kAnchorID_Unset, P::kTextAlignment_Left, 3000));
    caption.AppendCaptionTextParagraph(PixelLine());
    caption.SetRegionArea(region, true);
    caption.SetRegionDisplayAlignment(kRegionDisplayAlignment_After);
    const auto before = LayoutOf(caption);
    EXPECT_THROW(caption.SetPositionsFromTextAlignment(kFrame, kOpen, 1920, 1080), boost::bad_rational);
    EXPECT_EQ(LayoutOf(caption), before);
  }
  Caption emptyFrame;
  emptyFrame.AppendCaptionTextParagraph(PixelLine());
  // Here the region has a size but the frame has none, and a place cannot be a fraction of a side
  // of zero. The anchor must not have been set by then either.
  emptyFrame.SetRegionArea({0, 0, 100, 100}, false);
  EXPECT_THROW(emptyFrame.SetPositionsFromTextAlignment(RectT<int>(0, 0, 0, 0), kOpen, 1920, 1080),
               boost::bad_rational);
  EXPECT_EQ(AnchorOf(emptyFrame.GetCaptionTextParagraph(0)), P::kAnchorID_Unset);
}

TEST(CaptionRegionsTest, LimitTextSplitsTheFirstOverWideParagraph) {
  Caption caption;
  const auto tail = MakeSpan(Text(5, u'c'));
  const auto wide =
      MakeParagraph({MakeSpan(Text(30, u'a')), MakeSpan(Text(10, u'b'), 25.0f), tail}, P::kAnchorID_BottomCenter);
  // 45 characters at a width of 45 take one column each. On 32 columns the first span's 30 and 2
  // of the second fit, so the cut falls inside the second span, and 8 + 5 = 13 characters go to a
  // new paragraph right after this one.
  wide->SetParagraphLineWidth(45);
  wide->SetParagraphLineHeight(1);
  wide->SetReferencedStyleID(u"s1");
  const auto alsoWide = MakeLine(50);
  caption.AppendCaptionTextParagraph(MakeLine(10));
  caption.AppendCaptionTextParagraph(wide);
  caption.AppendCaptionTextParagraph(alsoWide);
  caption.LimitTextToRegion(32, 15, k608);

  ASSERT_EQ(caption.GetNumParagraphs(), 4u);
  EXPECT_EQ(wide->GetFlattenedTextString(), Text(30, u'a') + Text(2, u'b'));
  EXPECT_EQ(wide->GetParagraphLineWidth(), 32);
  const auto split = caption.GetCaptionTextParagraph(2);
  EXPECT_EQ(split->GetFlattenedTextString(), Text(8, u'b') + Text(5, u'c'));
  EXPECT_EQ(split->GetParagraphLineWidth(), 13);
  EXPECT_EQ(split->GetParagraphLineHeight(), 1);
  // The cut-off text must look like the text it came from, so it takes over the paragraph's style
  // and style reference, and the divided span keeps its size of 25 on both sides of the cut.
  EXPECT_EQ(split->GetParagraphStyleAttributes(), wide->GetParagraphStyleAttributes());
  UTF16String id;
  EXPECT_TRUE(split->GetReferencedStyleID(id));
  EXPECT_EQ(id, u"s1");
  ASSERT_EQ(split->GetNumSpans(), 2u);
  EXPECT_EQ(split->GetCaptionTextSpan(0)->GetTextSpanStyleAttributes().GetFontSize(), 25.0f);
  EXPECT_EQ(split->GetCaptionTextSpan(1), tail);  // moved, not copied
  // One split per call: the next wide paragraph waits.
  EXPECT_EQ(caption.GetCaptionTextParagraph(3), alsoWide);
  EXPECT_EQ(alsoWide->GetParagraphLineWidth(), 50);

  // Open captions count pixels: 400 of 800 pixels hold half of the 40 characters.
  Caption open;
  const auto pixels = MakeParagraph({MakeSpan(Text(25, u'a')), MakeSpan(Text(15, u'b'))});
  // 800 pixels for 40 characters make 20 pixels each, so 400 pixels hold 20 characters. The cut
  // falls in the first span, whose last 5 characters come before the 15 of the second.
  pixels->SetParagraphLineWidth(800);
  open.AppendCaptionTextParagraph(pixels);
  open.LimitTextToRegion(400, 1080, kOpen);
  ASSERT_EQ(open.GetNumParagraphs(), 2u);
  EXPECT_EQ(pixels->GetFlattenedTextString(), Text(20, u'a'));
  EXPECT_EQ(open.GetCaptionTextParagraph(1)->GetFlattenedTextString(), Text(5, u'a') + Text(15, u'b'));
  EXPECT_EQ(open.GetCaptionTextParagraph(1)->GetParagraphLineWidth(), 400);
}

TEST(CaptionRegionsTest, LimitTextKeepsOnlyTheFirstParagraphOfTooTallText) {
  struct Case {
    std::vector<int> heights;
    std::size_t kept;
  };
  // The heights are added up and held against 20 rows. 8 + 8 + 4 = 20 just fits and stays whole;
  // 24 and 21 are too many, and then one paragraph is left instead of as many as would fit. The
  // single paragraph of 21 stays although it is too tall by itself.
  const Case cases[] = {{{8, 8, 8}, 1}, {{8, 8, 4}, 3}, {{21}, 1}, {{4, 4, 4, 4, 5}, 1}};
  for (const auto& c : cases) {
    Caption caption;
    for (int height : c.heights) caption.AppendCaptionTextParagraph(MakeLine(5, height));
    const auto first = caption.GetCaptionTextParagraph(0);
    caption.LimitTextToRegion(32, 20, k608);
    EXPECT_EQ(caption.GetNumParagraphs(), c.kept) << c.heights.size();
    EXPECT_EQ(caption.GetCaptionTextParagraph(0), first);
  }
  // A leading null entry is no paragraph: the first real one stays.
  Caption withNull;
  withNull.AppendCaptionTextParagraph(nullptr);
  withNull.AppendCaptionTextParagraph(MakeLine(5, 15));
  withNull.AppendCaptionTextParagraph(MakeLine(5, 15));
  withNull.LimitTextToRegion(32, 20, k608);
  // 15 + 15 = 30 rows are over 20, so the second line goes. The null entry stays in front, which
  // makes two entries.
  ASSERT_EQ(withNull.GetNumParagraphs(), 2u);
  EXPECT_NE(withNull.GetCaptionTextParagraph(1), nullptr);
}

// A caption of one free line and one anchored line on a grid.
Caption FreeAndAnchored(int freeColumn, int freeRow, int freeWidth, int columns, int rows, StreamFormat format,
                        int freeHeight = 1) {
  Caption caption;
  const auto free = MakeLine(freeWidth, freeHeight, P::kAnchorID_FreePositioned);
  free->SetCaptionPosition(AtCell(freeColumn, freeRow, columns, rows));
  caption.AppendCaptionTextParagraph(free);
  // The operations have to pass over this entry, and it puts the anchored line at index 2.
  caption.AppendCaptionTextParagraph(nullptr);
  caption.AppendCaptionTextParagraph(MakeLine(8, 1, P::kAnchorID_BottomRight, P::kTextAlignment_Right));
  // The caption is handed back already laid out, so a test starts from settled positions on the
  // old grid.
  caption.UpdatePositionsFromAnchorID(columns, rows, format);
  return caption;
}

TEST(CaptionRegionsTest, RebaseClosedMovesFreeLinesByTheirShareOfTheFreeSpace) {
  struct Case {
    const char* name;
    StreamFormat from;
    int fromColumns, fromRows;
    StreamFormat to;
    int toColumns, toRows;
    int column, row, width;
    Cell moved;
  };
  // The free space is the grid's side less the line's size, 32 - 12 = 20 columns in the first
  // case. A line moves by the part of the grid's growth that its place takes up of that space: at
  // column 20 of 20 it moves the full 8 columns and stays on the right edge. In the case kept
  // inside, 30 + trunc(-10 + 0.5) = 21 would end at column 33, so the line goes back to 32 - 12 =
  // 20.
  const Case cases[] = {
      // 10 + trunc(10 / 20 * 8 + 0.5) = 14; 5 + trunc(5 / 14 * 9 + 0.5) = 8.
      {"608 to teletext", k608, 32, 15, kTeletext, 40, 24, 10, 5, 12, {14, 8}},
      {"32 to 42", k608, 32, 15, kStreamFormat_708_Service1, 42, 15, 10, 5, 12, {15, 5}},
      // 15 + trunc(15 / 30 * -10 + 0.5) = 15 - 4: the round trip ends a column off.
      {"42 to 32", kStreamFormat_708_Service1, 42, 15, k608, 32, 15, 15, 5, 12, {11, 5}},
      {"onto the right edge", k608, 32, 15, kTeletext, 40, 24, 20, 0, 12, {28, 0}},
      {"kept inside", kStreamFormat_708_Service1, 42, 15, k608, 32, 15, 30, 5, 12, {20, 5}},
      {"full width has no share", k608, 32, 15, kTeletext, 40, 24, 0, 0, 32, {0, 0}},
      {"wider than the new grid", kTeletext, 40, 24, k608, 32, 24, 0, 3, 36, {0, 3}},
  };
  for (const auto& c : cases) {
    Caption caption = FreeAndAnchored(c.column, c.row, c.width, c.fromColumns, c.fromRows, c.from);
    caption.RebaseClosedPositions(c.from, c.fromColumns, c.fromRows, c.to, c.toColumns, c.toRows);
    EXPECT_EQ(CellOf(caption.GetCaptionTextParagraph(0), c.toColumns, c.toRows), c.moved) << c.name;
    // Anchored lines land where the anchor puts them on the new grid.
    Caption expected = FreeAndAnchored(0, 0, 1, c.toColumns, c.toRows, c.to);
    // The caption it is compared with was built on the new grid from the start; its free line of
    // one cell is there to give the anchored line the same index.
    EXPECT_EQ(CellOf(caption.GetCaptionTextParagraph(2), c.toColumns, c.toRows),
              CellOf(expected.GetCaptionTextParagraph(2), c.toColumns, c.toRows))
        << c.name;
  }
}

TEST(CaptionRegionsTest, RebaseClosedRoundTripKeepsAnchoredLinesExactly) {
  Caption caption;
  for (auto anchor : {P::kAnchorID_TopLeft, P::kAnchorID_CenterCenter, P::kAnchorID_BottomRight}) {
    caption.AppendCaptionTextParagraph(MakeLine(9, 1, anchor, P::kTextAlignment_Center));
  }
  caption.UpdatePositionsFromAnchorID(32, 15, k608);
  const auto before = LayoutOf(caption);
  caption.RebaseClosedPositions(k608, 32, 15, kStreamFormat_708_Service1, 42, 15);
  // The line of 9 ends on the right edge of the new grid: 42 - 9 = 33.
  EXPECT_EQ(CellOf(caption.GetCaptionTextParagraph(2), 42, 15), (Cell{33, 14}));
  caption.RebaseClosedPositions(kStreamFormat_708_Service1, 42, 15, k608, 32, 15);
  // Anchored lines are placed anew from the anchor and not from their old position, so no rounding
  // adds up and the fractions come back exactly. Free lines can end a column off after the same
  // round trip.
  EXPECT_EQ(LayoutOf(caption), before);
}

TEST(CaptionRegionsTest, RebaseClosedOntoCEAGridsMakesSingleRows) {
  // Teletext double-height lines become single rows; the free line's row moves by the
  // share of a single row: 20 + trunc(20 / 23 * -9 + 0.5) = 13.
  Caption caption = FreeAndAnchored(4, 20, 10, 40, 24, kTeletext, 2);
  // The height is set after the layout, so the position still belongs to a single row. The rebase
  // has to cut the height to 1 before it places the line, or a bottom line of 2 rows would start
  // on row 13 and not 14.
  caption.GetCaptionTextParagraph(2)->SetParagraphLineHeight(2);
  caption.RebaseClosedPositions(kTeletext, 40, 24, k608, 32, 15);
  // The column stays at 4: the free space was 40 - 10 = 30, and 4 / 30 * -8 + 0.5 is about -0.57,
  // which truncates to 0.
  EXPECT_EQ(CellOf(caption.GetCaptionTextParagraph(0), 32, 15), (Cell{4, 13}));
  EXPECT_EQ(caption.GetCaptionTextParagraph(0)->GetParagraphLineHeight(), 1);
  EXPECT_EQ(caption.GetCaptionTextParagraph(2)->GetParagraphLineHeight(), 1);
  EXPECT_EQ(CellOf(caption.GetCaptionTextParagraph(2), 32, 15), (Cell{24, 14}));

  // Onto teletext the heights stay.
  Caption tall = FreeAndAnchored(4, 10, 10, 32, 15, k608, 2);
  tall.RebaseClosedPositions(k608, 32, 15, kTeletext, 40, 24);
  EXPECT_EQ(tall.GetCaptionTextParagraph(0)->GetParagraphLineHeight(), 2);
}

TEST(CaptionRegionsTest, RebaseClosedNoChangeAndRefusedGrids) {
  struct Case {
    const char* name;
    StreamFormat from;
    int fromColumns, fromRows;
    StreamFormat to;
    int toColumns, toRows;
    bool raises;
  };
  // An equal grid, or an open format at either end, makes the call do nothing. A side of zero
  // throws whether it belongs to the old grid or the new one.
  const Case cases[] = {
      {"same grid", kTeletext, 40, 24, kTeletext, 40, 24, false},
      {"from open", kOpen, 40, 24, k608, 32, 15, false},
      {"to open", kTeletext, 40, 24, kOpen, 1920, 1080, false},
      {"no columns", kTeletext, 40, 24, k608, 0, 15, true},
      {"no rows", kTeletext, 40, 24, k608, 32, 0, true},
      {"from no columns", kTeletext, 0, 24, k608, 32, 15, true},
  };
  for (const auto& c : cases) {
    Caption caption = FreeAndAnchored(4, 20, 10, 40, 24, kTeletext, 2);
    const auto before = LayoutOf(caption);
    if (c.raises) {
      EXPECT_THROW(caption.RebaseClosedPositions(c.from, c.fromColumns, c.fromRows, c.to, c.toColumns, c.toRows),
                   boost::bad_rational)
          << c.name;
    } else {
      caption.RebaseClosedPositions(c.from, c.fromColumns, c.fromRows, c.to, c.toColumns, c.toRows);
    }
    // Compared in both branches: a call that throws must not leave heights already cut or some
    // lines already moved.
    EXPECT_EQ(LayoutOf(caption), before) << c.name;
  }

  // Anchored lines only: refused before their heights become single rows.
  Caption anchored;
  // Without a free line no share of free space is worked out, so the zero side must be noticed in
  // some other way before the heights are touched.
  anchored.AppendCaptionTextParagraph(MakeLine(8, 2, P::kAnchorID_BottomCenter));
  anchored.UpdatePositionsFromAnchorID(40, 24, kTeletext);
  const auto before = LayoutOf(anchored);
  EXPECT_THROW(anchored.RebaseClosedPositions(kTeletext, 40, 24, k608, 32, 0), boost::bad_rational);
  EXPECT_EQ(LayoutOf(anchored), before);
}

// A free open-caption line at a pixel of a frame.
Caption FreePixelLine(int x, int y, int width, float fontSize, int frameWidth, int frameHeight,
                      P::TextAlignmentType alignment = P::kTextAlignment_Left) {
  Caption caption;
  const auto line = PixelLine(P::kAnchorID_FreePositioned, alignment, width, fontSize);
  line->SetCaptionPosition(AtCell(x, y, frameWidth, frameHeight));
  caption.AppendCaptionTextParagraph(line);
  return caption;
}

TEST(CaptionRegionsTest, RebaseOpenScalesBlocksAroundTheirCentre) {
  struct Case {
    const char* name;
    int x, y, width;
    float fontSize;
    int fromWidth, fromHeight, toWidth, toHeight;
    P::TextAlignmentType alignment;
    Cell cell;
    int newWidth, newHeight;
    float newSize;
  };
  // The block's centre and size are scaled, and the new corner is the centre less half the size.
  // In the first case the centre (960, 936) becomes (640, 624) and the size 960 by 72 becomes 640
  // by 48, which gives the corner (320, 600). On the way back up, 301 pixels that were cut to 200
  // become 300 and not 301, and 250.5 - 150 is truncated to 100.
  const Case cases[] = {
      {"1080 to 720", 480, 900, 960, 48.0f, 1920, 1080, 1280, 720, P::kTextAlignment_Left, {320, 600}, 640, 48, 32.0f},
      {"720 to 1080", 320, 600, 640, 32.0f, 1280, 720, 1920, 1080, P::kTextAlignment_Left, {480, 900}, 960, 72, 48.0f},
      // Centre (251.5, 537) * 2/3 truncates to (167, 358); 301 * 2/3 truncates to 200.
      {"truncated down",
       101,
       501,
       301,
       48.0f,
       1920,
       1080,
       1280,
       720,
       P::kTextAlignment_Center,
       {67, 334},
       200,
       48,
       32.0f},
      // And back: (167 * 1.5, 358 * 1.5) = (250.5, 537), so the line ends a pixel off.
      {"and back up", 67, 334, 200, 32.0f, 1280, 720, 1920, 1080, P::kTextAlignment_Center, {100, 501}, 300, 72, 48.0f},
      // A block on the right and bottom edges stays on them: centred it would end at 1919
      // and 1079 (sizes 3 to 4 and 47 to 69 pixels).
      {"edges kept", 1277, 673, 3, 31.0f, 1280, 720, 1920, 1080, P::kTextAlignment_Right, {1916, 1011}, 4, 69, 46.0f},
      {"origin kept", 0, 0, 960, 48.0f, 1920, 1080, 1280, 720, P::kTextAlignment_Center, {0, 0}, 640, 48, 32.0f},
  };
  for (const auto& c : cases) {
    Caption caption = FreePixelLine(c.x, c.y, c.width, c.fontSize, c.fromWidth, c.fromHeight, c.alignment);
    caption.RebaseOpenPositions(c.fromWidth, c.fromHeight, c.toWidth, c.toHeight);
    const auto line = caption.GetCaptionTextParagraph(0);
    EXPECT_EQ(CellOf(line, c.toWidth, c.toHeight), c.cell) << c.name;
    EXPECT_EQ(line->GetParagraphLineWidth(), c.newWidth) << c.name;
    // The height follows from the scaled font size, not from the old height: 31 * 1.5 is cut to
    // 46, and 46 * 1.5 = 69.
    EXPECT_EQ(line->GetParagraphLineHeight(), c.newHeight) << c.name;
    EXPECT_EQ(LayoutOf(caption)[0].fontSizes, std::vector<float>{c.newSize}) << c.name;
  }
}

TEST(CaptionRegionsTest, RebaseOpenStacksABlockAndPlacesAnchoredLines) {
  // This line covers columns 480 to 1440 and rows 828 to 900. The next one starts at row 900 and
  // also ends at 1140 + 300 = 1440, so the two touch and scale as one block, with the null entry
  // between them passed over.
  Caption caption = FreePixelLine(480, 828, 960, 48.0f, 1920, 1080, P::kTextAlignment_Center);
  const auto second = PixelLine(P::kAnchorID_FreePositioned, P::kTextAlignment_Right, 300);
  second->SetCaptionPosition(AtCell(1140, 900, 1920, 1080));
  caption.AppendCaptionTextParagraph(nullptr);
  caption.AppendCaptionTextParagraph(second);
  const auto anchored = PixelLine(P::kAnchorID_TopCenter, P::kTextAlignment_Center);
  caption.AppendCaptionTextParagraph(anchored);
  caption.RebaseOpenPositions(1920, 1080, 1280, 720);
  // The block 480, 828, 960, 144 becomes 320, 552, 640, 96: the centred line at its
  // centre, the right-aligned line below it ending at the block's right edge.
  EXPECT_EQ(CellOf(caption.GetCaptionTextParagraph(0), 1280, 720), (Cell{320, 552}));
  // The block's right edge is 320 + 640 = 960 and the line is now 200 wide, so it starts at 760.
  // Its row is the block's top plus the first line's new height, 552 + 48 = 600.
  EXPECT_EQ(CellOf(second, 1280, 720), (Cell{760, 600}));
  EXPECT_EQ(second->GetParagraphLineWidth(), 200);
  // The anchored line does not take part in the scaling of the block; its width goes from 600 to
  // 400 and its anchor centres it, (1280 - 400) / 2 = 440.
  EXPECT_EQ(CellOf(anchored, 1280, 720), (Cell{440, 0}));
  EXPECT_EQ(anchored->GetParagraphLineWidth(), 400);
}

TEST(CaptionRegionsTest, RebaseOpenNoChangeAndRefusedSizes) {
  struct Case {
    int fromWidth, fromHeight, toWidth, toHeight;
    bool raises;
  };
  // A side of 0 in the old frame makes the call do nothing, while one in the new frame throws,
  // because the new places are fractions of it. The rebase between closed grids differs: there a
  // zero side of the old grid throws too.
  const Case cases[] = {
      {1920, 1080, 1920, 1080, false}, {0, 1080, 1280, 720, false}, {1920, 0, 1280, 720, false},
      {1920, 1080, 0, 720, true},      {1920, 1080, 1280, 0, true},
  };
  for (const auto& c : cases) {
    Caption caption = FreePixelLine(480, 900, 960, 48.0f, 1920, 1080);
    // An anchored line next to the free one, so that a change to either kind before the sizes are
    // checked would show in the snapshot.
    caption.AppendCaptionTextParagraph(PixelLine(P::kAnchorID_BottomCenter));
    const auto before = LayoutOf(caption);
    if (c.raises) {
      EXPECT_THROW(caption.RebaseOpenPositions(c.fromWidth, c.fromHeight, c.toWidth, c.toHeight), boost::bad_rational);
    } else {
      caption.RebaseOpenPositions(c.fromWidth, c.fromHeight, c.toWidth, c.toHeight);
    }
    EXPECT_EQ(LayoutOf(caption), before) << c.fromWidth << "x" << c.fromHeight << " to " << c.toWidth << "x"
                                         << c.toHeight;
  }
}

TEST(CaptionRegionsTest, RebaseOpenToClosedPlacesBlocksOnTheGrid) {
  // 20 characters, 960 pixels wide at 510, 954: the centre (990, 990) is cell
  // (16.5 + 0.5, 13.75 + 0.5) truncated, (17, 14).
  Caption caption;
  const auto free = MakeParagraph({MakeSpan(Text(20), 48.0f)}, P::kAnchorID_FreePositioned);
  free->SetParagraphLineWidth(960);
  free->SetParagraphLineHeight(72);
  free->SetCaptionPosition(AtCell(510, 954, 1920, 1080));
  caption.AppendCaptionTextParagraph(free);
  const auto anchored = MakeParagraph({MakeSpan(Text(20), 48.0f)}, P::kAnchorID_TopCenter);
  P style = anchored->GetParagraphStyleAttributes();
  style.SetTextAlignment(P::kTextAlignment_Center);
  anchored->SetParagraphStyleAttributes(style);
  anchored->SetParagraphLineWidth(960);
  anchored->SetParagraphLineHeight(72);
  caption.AppendCaptionTextParagraph(anchored);
  caption.RebaseOpenToClosedPositions(1920, 1080, k608, 32, 15);
  // On the grid the width is the number of characters, so the line starts at 17 - 20 / 2 = 7. Half
  // of a height of 1 is 0 in whole numbers, so the row stays at the centre's, 14.
  EXPECT_EQ(CellOf(free, 32, 15), (Cell{7, 14}));
  // Placed by its anchor and not by its centre: 32 / 2 - 20 / 2 = 6 on the top row.
  EXPECT_EQ(CellOf(anchored, 32, 15), (Cell{6, 0}));
  for (const auto& line : {free, anchored}) {
    EXPECT_EQ(line->GetParagraphLineWidth(), 20);
    EXPECT_EQ(line->GetParagraphLineHeight(), 1);
    // The pixel size of 48 does not carry over; on the grid a line of single height has size 40.
    EXPECT_EQ(line->GetCaptionTextSpan(0)->GetTextSpanStyleAttributes().GetFontSize(), 40.0f);
  }
}

TEST(CaptionRegionsTest, RebaseOpenToClosedDoubleHeightThreshold) {
  struct Case {
    const char* name;
    StreamFormat to;
    int columns, rows;
    // One expected size per span: 80 for double height, 40 for single height.
    std::vector<float> sizes;
    int height;
  };
  // Sizes 60, 40 and 30 on a 1080-pixel frame.
  const Case cases[] = {
      {"teletext at 50", kTeletext, 40, 24, {80.0f, 40.0f, 40.0f}, 2},
      {"608 never", k608, 32, 15, {40.0f, 40.0f, 40.0f}, 1},
      // Two grid rows per line at 32 by 24.
      {"open EBU never", kStreamFormat_Open_Ebu, 32, 24, {40.0f, 40.0f, 40.0f}, 2},
      // 1080 / 24 / 1.5 * 50 / 40 = 37.5.
      {"Australian from the frame", kStreamFormat_OP_47, 40, 24, {80.0f, 80.0f, 40.0f}, 2},
  };
  // On teletext 60 is over the threshold of 50, and 40 and 30 are under it. With the threshold
  // worked out from the frame, 37.5, the span of 40 becomes double height too. One such span is
  // enough to make the whole line two rows high.
  for (const auto& c : cases) {
    Caption caption;
    // The paragraph's width and height are left unset, so the width of 3 and the height compared
    // below have to come from the spans.
    caption.AppendCaptionTextParagraph(
        MakeParagraph({MakeSpan(u"a", 60.0f), MakeSpan(u"b", 40.0f), MakeSpan(u"c", 30.0f)}, P::kAnchorID_BottomLeft));
    caption.RebaseOpenToClosedPositions(1920, 1080, c.to, c.columns, c.rows);
    const auto layout = LayoutOf(caption);
    EXPECT_EQ(layout[0].fontSizes, c.sizes) << c.name;
    EXPECT_EQ(layout[0].height, c.height) << c.name;
    EXPECT_EQ(layout[0].width, 3) << c.name;
    // A bottom line ends on the last row whatever its height: two rows on 24 start at 22, one row
    // on 15 starts at 14.
    EXPECT_EQ(CellOf(caption.GetCaptionTextParagraph(0), c.columns, c.rows), (Cell{0, c.rows - c.height})) << c.name;
  }
}

TEST(CaptionRegionsTest, RebaseOpenToClosedNoChangeAndRefusedSizes) {
  struct Case {
    int fromWidth, fromHeight;
    StreamFormat to;
    int columns, rows;
    bool raises;
  };
  // An open format is no target for this call, so it changes nothing. As between pixel frames, a
  // zero side of the old frame is passed over in silence and a zero side of the target grid
  // throws.
  const Case cases[] = {
      {1920, 1080, kOpen, 32, 15, false}, {0, 1080, k608, 32, 15, false},  {1920, 0, k608, 32, 15, false},
      {1920, 1080, k608, 0, 15, true},    {1920, 1080, k608, 32, 0, true},
  };
  for (const auto& c : cases) {
    Caption caption = FreePixelLine(480, 900, 960, 48.0f, 1920, 1080);
    caption.AppendCaptionTextParagraph(PixelLine(P::kAnchorID_BottomCenter));
    const auto before = LayoutOf(caption);
    if (c.raises) {
      EXPECT_THROW(caption.RebaseOpenToClosedPositions(c.fromWidth, c.fromHeight, c.to, c.columns, c.rows),
                   boost::bad_rational);
    } else {
      caption.RebaseOpenToClosedPositions(c.fromWidth, c.fromHeight, c.to, c.columns, c.rows);
    }
    // The snapshot holds widths, heights and font sizes besides the positions, so a call that
    // gives up after turning sizes into cells would be caught.
    EXPECT_EQ(LayoutOf(caption), before) << c.fromWidth << "x" << c.fromHeight << " to " << c.columns << "x" << c.rows;
  }
}

}  // namespace
}  // namespace kivcaptioning
