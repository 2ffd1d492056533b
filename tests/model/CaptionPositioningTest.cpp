#include <gtest/gtest.h>

#include <climits>
#include <iterator>
#include <vector>

#include "kivcaptioning/Caption.h"
#include "model/CaptionModelTestUtil.h"

namespace kivcaptioning {
namespace {

using P = ParagraphStyleAttributes;
using R = boost::rational<int>;
using testutil::AtCell;
using testutil::Cell;
using testutil::CellOf;
using testutil::MakeLine;

constexpr StreamFormat k608 = kStreamFormat_608_CC1;

TEST(CaptionPositioningTest, CentredBottomLine) {
  Caption caption;
  const auto line = MakeLine(5, 1, P::kAnchorID_BottomCenter, P::kTextAlignment_Center);
  caption.AppendCaptionTextParagraph(line);
  EXPECT_TRUE(caption.UpdatePositionsFromAnchorID(32, 15, k608));
  EXPECT_EQ(line->GetCaptionPosition(), Position(R(7, 16), R(14, 15)));
  EXPECT_FALSE(caption.UpdatePositionsFromAnchorID(32, 15, k608));
}

TEST(CaptionPositioningTest, BlocksStackAndAlignTheirLines) {
  struct Case {
    const char* name;
    int columns, rows;
    StreamFormat format;
    P::AnchorID anchor;
    P::TextAlignmentType alignment;
    std::vector<int> widths;
    std::vector<Cell> cells;
  };
  const Case cases[] = {
      {"two centred bottom lines", 32, 15, k608, P::kAnchorID_BottomCenter, P::kTextAlignment_Center, {10, 6},
       {{11, 13}, {13, 14}}},
      {"right aligned in bottom centre", 32, 15, k608, P::kAnchorID_BottomCenter, P::kTextAlignment_Right, {10, 6},
       {{11, 13}, {15, 14}}},
      {"three in the centre", 32, 15, k608, P::kAnchorID_CenterCenter, P::kTextAlignment_Left, {4, 4, 4},
       {{14, 6}, {14, 7}, {14, 8}}},
      {"teletext top left", 40, 24, kStreamFormat_Teletext_Level1, P::kAnchorID_TopLeft, P::kTextAlignment_Left,
       {8, 3}, {{0, 1}, {0, 2}}},
      {"top right", 32, 15, k608, P::kAnchorID_TopRight, P::kTextAlignment_Left, {10, 6}, {{22, 0}, {22, 1}}},
      {"wider than the grid", 32, 15, k608, P::kAnchorID_BottomRight, P::kTextAlignment_Right, {40}, {{0, 14}}},
      {"centre right on 708 wide", 42, 15, kStreamFormat_708_Service1, P::kAnchorID_CenterRight,
       P::kTextAlignment_Center, {9, 5}, {{33, 6}, {35, 7}}},
  };
  for (const auto& c : cases) {
    Caption caption;
    for (int width : c.widths) caption.AppendCaptionTextParagraph(MakeLine(width, 1, c.anchor, c.alignment));
    caption.UpdatePositionsFromAnchorID(c.columns, c.rows, c.format);
    for (std::size_t i = 0; i < c.cells.size(); ++i) {
      EXPECT_EQ(CellOf(caption.GetCaptionTextParagraph(i), c.columns, c.rows), c.cells[i]) << c.name << " line " << i;
    }
  }
}

TEST(CaptionPositioningTest, AnchorAndAlignmentSettersReplace) {
  Caption caption;
  caption.AppendCaptionTextParagraph(MakeLine(10));
  caption.AppendCaptionTextParagraph(nullptr);
  caption.AppendCaptionTextParagraph(MakeLine(6));
  caption.SetAnchorID(P::kAnchorID_BottomCenter, 32, 15, k608);
  EXPECT_EQ(CellOf(caption.GetCaptionTextParagraph(2), 32, 15), (Cell{11, 14}));
  caption.SetTextAlignment(P::kTextAlignment_Center, 32, 15, k608);
  EXPECT_EQ(CellOf(caption.GetCaptionTextParagraph(0), 32, 15), (Cell{11, 13}));
  EXPECT_EQ(CellOf(caption.GetCaptionTextParagraph(2), 32, 15), (Cell{13, 14}));
  EXPECT_THROW(caption.UpdatePositionsFromAnchorID(0, 15, k608), boost::bad_rational);
}

TEST(CaptionPositioningTest, FreeLinesKeepTheirPlace) {
  // A single free line at row 5 of 15 is its own block: it stays where it is.
  Caption single;
  const auto line = MakeLine(6, 1, P::kAnchorID_FreePositioned);
  line->SetCaptionPosition(AtCell(3, 5, 32, 15));
  single.AppendCaptionTextParagraph(line);
  EXPECT_FALSE(single.UpdatePositionsFromAnchorID(32, 15, k608));
  EXPECT_EQ(line->GetCaptionPosition(), AtCell(3, 5, 32, 15));

  // A second line on the same row is stacked below the first.
  Caption two;
  const auto first = MakeLine(6, 1, P::kAnchorID_FreePositioned);
  const auto second = MakeLine(6, 1, P::kAnchorID_FreePositioned);
  first->SetCaptionPosition(AtCell(3, 5, 32, 15));
  second->SetCaptionPosition(AtCell(3, 5, 32, 15));
  two.AppendCaptionTextParagraph(first);
  two.AppendCaptionTextParagraph(second);
  two.UpdatePositionsFromAnchorID(32, 15, k608);
  EXPECT_EQ(CellOf(first, 32, 15), (Cell{3, 5}));
  EXPECT_EQ(CellOf(second, 32, 15), (Cell{3, 6}));

  // Lines apart from each other keep their rows.
  const auto third = MakeLine(6, 1, P::kAnchorID_FreePositioned);
  third->SetCaptionPosition(AtCell(3, 10, 32, 15));
  two.AppendCaptionTextParagraph(third);
  two.UpdatePositionsFromAnchorID(32, 15, k608);
  EXPECT_EQ(CellOf(third, 32, 15), (Cell{3, 10}));
}

TEST(CaptionPositioningTest, FreeLinesAreMovedIntoTheGrid) {
  struct Case {
    Position position;
    int width, height;
    Cell cell;
  };
  const Case cases[] = {
      {AtCell(3, 14, 32, 15), 6, 2, {3, 13}},   // bottom meets the grid's bottom
      {Position(R(-1, 32), R(4, 15)), 6, 1, {0, 4}},
      {AtCell(30, 2, 32, 15), 6, 1, {26, 2}},
      {AtCell(2, 2, 32, 15), 40, 1, {0, 2}},    // wider than the grid
      {kPosition_Uninitialized, 6, 1, {0, 0}},
      {Position(R(INT_MAX), R(INT_MAX)), 6, 1, {26, 14}},
  };
  for (const auto& c : cases) {
    Caption caption;
    const auto line = MakeLine(c.width, c.height, P::kAnchorID_FreePositioned);
    line->SetCaptionPosition(c.position);
    caption.AppendCaptionTextParagraph(line);
    caption.UpdatePositionsFromAnchorID(32, 15, k608);
    EXPECT_EQ(CellOf(line, 32, 15), c.cell) << c.position.GetX() << ", " << c.position.GetY();
  }
  // Only the coordinate that leaves the grid is rewritten.
  Caption caption;
  const auto line = MakeLine(6, 1, P::kAnchorID_FreePositioned);
  line->SetCaptionPosition(Position(R(1, 7), R(20, 15)));
  caption.AppendCaptionTextParagraph(line);
  caption.UpdatePositionsFromAnchorID(32, 15, k608);
  EXPECT_EQ(line->GetCaptionPosition(), Position(R(1, 7), R(14, 15)));
}

TEST(CaptionPositioningTest, FreeLinesMakeWayForAnchoredBlocks) {
  Caption caption;
  caption.AppendCaptionTextParagraph(MakeLine(10, 1, P::kAnchorID_BottomCenter, P::kTextAlignment_Center));
  const auto free = MakeLine(8, 1, P::kAnchorID_FreePositioned);
  free->SetCaptionPosition(AtCell(12, 14, 32, 15));  // on top of the block at (11, 14)
  caption.AppendCaptionTextParagraph(free);
  caption.UpdatePositionsFromAnchorID(32, 15, k608);
  EXPECT_EQ(CellOf(free, 32, 15), (Cell{12, 13}));

  // Below a top block it goes under the block.
  Caption top;
  top.AppendCaptionTextParagraph(MakeLine(10, 2, P::kAnchorID_TopLeft));
  const auto under = MakeLine(8, 1, P::kAnchorID_FreePositioned);
  under->SetCaptionPosition(AtCell(2, 1, 32, 15));
  top.AppendCaptionTextParagraph(under);
  top.UpdatePositionsFromAnchorID(32, 15, k608);
  EXPECT_EQ(CellOf(under, 32, 15), (Cell{2, 2}));

  // A free line beside the block, not overlapping it, stays.
  Caption beside;
  beside.AppendCaptionTextParagraph(MakeLine(10, 1, P::kAnchorID_BottomLeft));
  const auto right = MakeLine(8, 1, P::kAnchorID_FreePositioned);
  right->SetCaptionPosition(AtCell(20, 14, 32, 15));
  beside.AppendCaptionTextParagraph(right);
  beside.UpdatePositionsFromAnchorID(32, 15, k608);
  EXPECT_EQ(CellOf(right, 32, 15), (Cell{20, 14}));
}

TEST(CaptionPositioningTest, FreeBlocksStackAndMakeWayForEachOther) {
  struct Line {
    P::AnchorID anchor;
    int row;
    int height;
  };
  struct Case {
    const char* name;
    std::vector<Line> lines;  // all at column 3, width 6
    std::vector<int> rows;
  };
  const Case cases[] = {
      {"a stack past the bottom is pushed up",
       {{P::kAnchorID_FreePositioned, 14, 1}, {P::kAnchorID_FreePositioned, 14, 1}},
       {13, 14}},
      {"a block closed by another line is an obstacle",
       {{P::kAnchorID_FreePositioned, 14, 1}, {P::kAnchorID_Unset, 0, 1}, {P::kAnchorID_FreePositioned, 14, 1}},
       {14, 0, 13}},
      {"a block left behind is an obstacle",
       {{P::kAnchorID_FreePositioned, 5, 1}, {P::kAnchorID_FreePositioned, 10, 1}, {P::kAnchorID_FreePositioned, 4, 2}},
       {5, 10, 3}},
  };
  for (const auto& c : cases) {
    Caption caption;
    for (const auto& line : c.lines) {
      auto paragraph = MakeLine(6, line.height, line.anchor);
      paragraph->SetCaptionPosition(AtCell(3, line.row, 32, 15));
      caption.AppendCaptionTextParagraph(paragraph);
    }
    caption.UpdatePositionsFromAnchorID(32, 15, k608);
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
      EXPECT_EQ(CellOf(caption.GetCaptionTextParagraph(i), 32, 15), (Cell{3, c.rows[i]})) << c.name << " line " << i;
    }
  }
}

TEST(CaptionPositioningTest, AFreeBlockPastTheLastRowIsPushedUpLineByLine) {
  // Fifteen lines stacked from row 4, one of two rows and one of three: each line that
  // reaches past the bottom pushes the whole block up, and the first lines stop at row 0.
  Caption caption;
  const int heights[] = {1, 1, 1, 2, 1, 1, 3, 1, 1, 1, 1, 1, 1, 1, 1};
  int row = 4;
  for (const int height : heights) {
    auto line = MakeLine(6, height, P::kAnchorID_FreePositioned);
    line->SetCaptionPosition(AtCell(3, row, 32, 15));
    row += height;
    caption.AppendCaptionTextParagraph(line);
  }
  // A line beside the block, after another that closes it, is never moved: its place
  // keeps the fraction it was given.
  caption.AppendCaptionTextParagraph(MakeLine(4, 1, P::kAnchorID_Unset));
  auto beside = MakeLine(5, 1, P::kAnchorID_FreePositioned);
  beside->SetCaptionPosition(Position(R(20, 32), R(1, 7)));
  caption.AppendCaptionTextParagraph(beside);

  EXPECT_FALSE(caption.UpdatePositionsFromAnchorID(32, 15, k608));
  const int rows[] = {0, 0, 0, 0, 2, 3, 4, 7, 8, 9, 10, 11, 12, 13, 14};
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    EXPECT_EQ(caption.GetCaptionTextParagraph(i)->GetCaptionPosition(), AtCell(3, rows[i], 32, 15)) << "line " << i;
  }
  EXPECT_EQ(beside->GetCaptionPosition(), Position(R(5, 8), R(1, 7)));
}

TEST(CaptionPositioningTest, UntrustedSizesStayDefined) {
  const int sizes[] = {INT_MIN, -7, 0, 1, INT_MAX};
  for (int width : sizes) {
    for (int height : sizes) {
      Caption caption;
      caption.AppendCaptionTextParagraph(MakeLine(width, height, P::kAnchorID_CenterCenter, P::kTextAlignment_Center));
      caption.AppendCaptionTextParagraph(MakeLine(width, height, P::kAnchorID_BottomRight, P::kTextAlignment_Right));
      caption.AppendCaptionTextParagraph(MakeLine(width, height, P::kAnchorID_BottomRight, P::kTextAlignment_Right));
      const auto free = MakeLine(width, height, P::kAnchorID_FreePositioned);
      free->SetCaptionPosition(Position(R(INT_MIN, 3), R(INT_MAX)));
      caption.AppendCaptionTextParagraph(free);
      caption.AppendCaptionTextParagraph(MakeLine(width, height, P::kAnchorID_FreePositioned));
      caption.UpdatePositionsFromAnchorID(32, 15, k608);
      caption.UpdateAnchorIDFromPosition(32, 15, k608);
      kivcore::geom::RectT<int> rect;
      std::size_t last = 0;
      caption.GetTextBlockRect(1, 32, 15, rect, last);
      caption.MoveParagraphsVertically(0, SIZE_MAX, true, INT_MAX, 15);
      caption.MoveClosedParagraphsVertically(15, INT_MIN, INT_MAX, INT_MIN, P::kAnchorID_BottomRight, k608);
      caption.AlignFreePositionedText(3, P::kTextAlignment_Left, INT_MIN, 32);
      EXPECT_EQ(caption.GetNumParagraphs(), 5u);
    }
  }
}

TEST(CaptionPositioningTest, TextBlocks) {
  Caption caption;
  const P::AnchorID anchors[] = {P::kAnchorID_BottomCenter, P::kAnchorID_BottomCenter, P::kAnchorID_TopRight,
                                 P::kAnchorID_BottomCenter};
  for (auto anchor : anchors) caption.AppendCaptionTextParagraph(MakeLine(4, 1, anchor, P::kTextAlignment_Center));
  caption.GetCaptionTextParagraph(3)->SetParagraphLineWidth(12);
  caption.UpdatePositionsFromAnchorID(32, 15, k608);
  std::size_t first = 0;
  std::size_t last = 0;
  caption.GetTextBlock(0, 15, first, last);
  EXPECT_EQ(first, 0u);
  EXPECT_EQ(last, 1u);
  caption.GetTextBlock(3, 15, first, last);
  EXPECT_EQ(first, 3u);
  EXPECT_EQ(last, 3u);
  caption.GetTextBlock(4, 15, first, last);
  EXPECT_EQ(first, SIZE_MAX);
  EXPECT_EQ(last, SIZE_MAX);

  kivcore::geom::RectT<int> rect;
  caption.GetTextBlockRect(0, 32, 15, rect, last);
  EXPECT_EQ(last, 3u);
  EXPECT_EQ(rect, kivcore::geom::RectT<int>(10, 12, 12, 3));  // rows 12..14, columns 10..21
  caption.GetTextBlockRect(9, 32, 15, rect, last);
  EXPECT_EQ(rect, kivcore::geom::RectT<int>(0, 0, 0, 0));
  EXPECT_EQ(last, SIZE_MAX);

  // Free lines form a block only while they touch.
  Caption free;
  const int rows[] = {3, 4, 6};
  for (int row : rows) {
    auto line = MakeLine(5, 1, P::kAnchorID_FreePositioned);
    line->SetCaptionPosition(AtCell(0, row, 32, 15));
    free.AppendCaptionTextParagraph(line);
  }
  free.GetTextBlock(1, 15, first, last);
  EXPECT_EQ(first, 0u);
  EXPECT_EQ(last, 1u);

  // Null entries are passed over both ways; touching free lines join below as above.
  Caption gaps;
  for (int row : {3, -1, 4, 5, -1}) {
    if (row < 0) {
      gaps.AppendCaptionTextParagraph(nullptr);
      continue;
    }
    auto line = MakeLine(5, 1, P::kAnchorID_FreePositioned);
    line->SetCaptionPosition(AtCell(0, row, 32, 15));
    gaps.AppendCaptionTextParagraph(line);
  }
  for (std::size_t index : {0u, 2u, 3u}) {
    gaps.GetTextBlock(index, 15, first, last);
    EXPECT_EQ(first, 0u) << index;
    EXPECT_EQ(last, 3u) << index;
  }
  gaps.GetTextBlock(1, 15, first, last);
  EXPECT_EQ(first, SIZE_MAX);
  EXPECT_EQ(last, SIZE_MAX);

  // The rectangle is cut at the grid's edges.
  Caption wide;
  auto line = MakeLine(20, 3, P::kAnchorID_FreePositioned);
  line->SetCaptionPosition(AtCell(20, 14, 32, 15));
  wide.AppendCaptionTextParagraph(line);
  wide.GetTextBlockRect(0, 32, 15, rect, last);
  EXPECT_EQ(rect, kivcore::geom::RectT<int>(20, 14, 12, 1));
}

TEST(CaptionPositioningTest, VerticalMovesStayInTheGrid) {
  Caption caption;
  const int rows[] = {2, 9};
  for (int row : rows) {
    auto line = MakeLine(5, 2, P::kAnchorID_FreePositioned);
    line->SetCaptionPosition(AtCell(4, row, 32, 15));
    caption.AppendCaptionTextParagraph(line);
  }
  caption.MoveParagraphsVertically(0, 7, false, 5, 15);
  EXPECT_EQ(CellOf(caption.GetCaptionTextParagraph(0), 32, 15), (Cell{4, 0}));
  EXPECT_EQ(CellOf(caption.GetCaptionTextParagraph(1), 32, 15), (Cell{4, 4}));
  caption.MoveParagraphsVertically(1, 1, true, 20, 15);
  EXPECT_EQ(CellOf(caption.GetCaptionTextParagraph(1), 32, 15), (Cell{4, 13}));
  caption.MoveParagraphsVertically(1, 0, true, 3, 15);  // an empty range
  EXPECT_EQ(CellOf(caption.GetCaptionTextParagraph(0), 32, 15), (Cell{4, 0}));

  Caption closed;
  const int closedRows[] = {1, 5, 14};
  for (int row : closedRows) {
    auto line = MakeLine(5, 1, P::kAnchorID_BottomLeft);
    line->SetCaptionPosition(AtCell(0, row, 40, 24));
    closed.AppendCaptionTextParagraph(line);
  }
  closed.AppendCaptionTextParagraph(MakeLine(5, 1, P::kAnchorID_TopLeft));
  closed.GetCaptionTextParagraph(3)->SetCaptionPosition(AtCell(0, 5, 40, 24));
  closed.MoveClosedParagraphsVertically(24, 1, 5, -3, P::kAnchorID_BottomLeft, kStreamFormat_Teletext_Level1);
  EXPECT_EQ(CellOf(closed.GetCaptionTextParagraph(0), 40, 24).row, 1);  // raised to the top row
  EXPECT_EQ(CellOf(closed.GetCaptionTextParagraph(1), 40, 24).row, 2);
  EXPECT_EQ(CellOf(closed.GetCaptionTextParagraph(2), 40, 24).row, 14);  // outside the range
  EXPECT_EQ(CellOf(closed.GetCaptionTextParagraph(3), 40, 24).row, 5);   // other anchor
  closed.MoveClosedParagraphsVertically(24, 14, 14, 30, P::kAnchorID_BottomLeft, kStreamFormat_Teletext_Level1);
  EXPECT_EQ(CellOf(closed.GetCaptionTextParagraph(2), 40, 24).row, 23);
}

}  // namespace
}  // namespace kivcaptioning
