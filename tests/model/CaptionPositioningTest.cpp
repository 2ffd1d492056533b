/*
 * Checks how a caption turns anchors, alignments and stored positions into places on a grid. The
 * tests append lines, run the layout with a grid size and a stream format, and compare the places
 * in cells or as exact fractions. Anchored lines are stacked into one block per anchor; free lines
 * then keep their place, stack below a line they touch, or move off other blocks. ReferenceLayout
 * works out the same result in a plainer way, and generated captions are run through both. Further
 * tests cover extreme sizes, the lookup of text blocks and vertical moves.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <iterator>
#include <random>
#include <vector>

#include "kivcaptioning/Caption.h"
#include "model/CaptionModelTestUtil.h"
#include "model/GridAnchor.h"
#include "model/GridFraction.h"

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
  // The left is 32 / 2 - 5 / 2 = 16 - 2 = 14 in whole numbers, and 14/32 reduces to 7/16. One row
  // high, the line starts on the last row, 14 of 15.
  EXPECT_EQ(line->GetCaptionPosition(), Position(R(7, 16), R(14, 15)));
  // The result tells whether an anchored line was given a new position; a second run on the same
  // grid finds the line in place.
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
  // In the first case the widest line sets the block: its left is 32 / 2 - 10 / 2 = 11, and the
  // line of 6 is centred at 11 + (10 - 6) / 2 = 13. Right alignment puts that line at 11 + 10 - 6
  // = 15 instead. On teletext a top block starts on row 1, not 0. The line of 40 is cut to 32
  // columns before it is placed, so it starts at column 0 even when right aligned.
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
    // The lines of a case share one anchor and so form a single block, stacked in the order they
    // are appended.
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
  // The null entry keeps its index, so the second line is paragraph 2, but it takes up no row: the
  // two lines end up on rows 13 and 14.
  caption.AppendCaptionTextParagraph(nullptr);
  caption.AppendCaptionTextParagraph(MakeLine(6));
  caption.SetAnchorID(P::kAnchorID_BottomCenter, 32, 15, k608);
  EXPECT_EQ(CellOf(caption.GetCaptionTextParagraph(2), 32, 15), (Cell{11, 14}));
  // Both setters lay the caption out again, so no separate update is needed. Centring moves the
  // narrow line from the block's left, 11, to 11 + (10 - 6) / 2 = 13.
  caption.SetTextAlignment(P::kTextAlignment_Center, 32, 15, k608);
  EXPECT_EQ(CellOf(caption.GetCaptionTextParagraph(0), 32, 15), (Cell{11, 13}));
  EXPECT_EQ(CellOf(caption.GetCaptionTextParagraph(2), 32, 15), (Cell{13, 14}));
  // A place on a grid without columns cannot be written as a fraction, so the layout throws
  // instead of leaving a made-up position.
  EXPECT_THROW(caption.UpdatePositionsFromAnchorID(0, 15, k608), boost::bad_rational);
}

TEST(CaptionPositioningTest, FreeLinesKeepTheirPlace) {
  // A single free line at row 5 of 15 is its own block: it stays where it is.
  Caption single;
  const auto line = MakeLine(6, 1, P::kAnchorID_FreePositioned);
  line->SetCaptionPosition(AtCell(3, 5, 32, 15));
  single.AppendCaptionTextParagraph(line);
  // The result speaks for anchored lines, and there is none here.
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
  // The second line's top, row 5, lies between the top and the bottom edge of the first line, so
  // it joins that block and goes to its bottom edge, row 6.
  two.UpdatePositionsFromAnchorID(32, 15, k608);
  EXPECT_EQ(CellOf(first, 32, 15), (Cell{3, 5}));
  EXPECT_EQ(CellOf(second, 32, 15), (Cell{3, 6}));

  // Lines apart from each other keep their rows.
  const auto third = MakeLine(6, 1, P::kAnchorID_FreePositioned);
  // The block now covers rows 5 and 6 and its bottom edge is 7. Row 10 is beyond that, so this
  // line opens a block of its own; at row 7 it would still have joined.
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
  // A line is shifted by just its overhang. Height 2 at row 14 would end at 16, so the top becomes
  // 15 - 2 = 13; width 6 at column 30 would end at 36, so the left becomes 32 - 6 = 26. A position
  // that was never set ends up in the first cell.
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
  // 1/7 falls on no column of 32, so it would come back changed if the layout rounded it to a
  // cell, while 20/15 lies below the grid and has to become 14/15.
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
  // Anchored blocks are placed first and become obstacles. The free line starts on the block's own
  // row, so it goes above it, to 14 - 1 = 13, and its column stays.
  caption.UpdatePositionsFromAnchorID(32, 15, k608);
  EXPECT_EQ(CellOf(free, 32, 15), (Cell{12, 13}));

  // Below a top block it goes under the block.
  Caption top;
  top.AppendCaptionTextParagraph(MakeLine(10, 2, P::kAnchorID_TopLeft));
  const auto under = MakeLine(8, 1, P::kAnchorID_FreePositioned);
  // The top block covers rows 0 and 1. This line starts lower than the block's top, so it is moved
  // down, to the block's bottom edge at row 2.
  under->SetCaptionPosition(AtCell(2, 1, 32, 15));
  top.AppendCaptionTextParagraph(under);
  top.UpdatePositionsFromAnchorID(32, 15, k608);
  EXPECT_EQ(CellOf(under, 32, 15), (Cell{2, 2}));

  // A free line beside the block, not overlapping it, stays.
  Caption beside;
  beside.AppendCaptionTextParagraph(MakeLine(10, 1, P::kAnchorID_BottomLeft));
  const auto right = MakeLine(8, 1, P::kAnchorID_FreePositioned);
  // The block covers columns 0 to 9 and this line columns 20 to 27. A collision needs both the
  // rows and the columns to overlap, so a shared row is not enough.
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
  // First case: the second line stacks to row 15, outside the grid, and the block of two goes up
  // to 13. Second: the line with the unset anchor closes the block on row 14, so the last line
  // moves above it to 13. Third: the line of two rows at row 4 reaches into the block on row 5 and
  // starts above it, so it goes up to 5 - 2 = 3.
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
    // Each line starts on the bottom edge of the one before, so they join into one block. Those
    // given row 15 or more are first moved into the grid and then stacked on the block's bottom
    // edge.
    row += height;
    caption.AppendCaptionTextParagraph(line);
  }
  // A line beside the block, after another that closes it, is never moved: its place
  // keeps the fraction it was given.
  caption.AppendCaptionTextParagraph(MakeLine(4, 1, P::kAnchorID_Unset));
  auto beside = MakeLine(5, 1, P::kAnchorID_FreePositioned);
  // The columns 20 to 24 do not meet the block's columns 3 to 8, so no collision moves this line.
  // 1/7 of 15 is no whole row, so any rewriting of the place would show.
  beside->SetCaptionPosition(Position(R(20, 32), R(1, 7)));
  caption.AppendCaptionTextParagraph(beside);

  // False although the free lines have moved, since the result counts new positions of anchored
  // lines.
  EXPECT_FALSE(caption.UpdatePositionsFromAnchorID(32, 15, k608));
  // The heights add up to 18 rows, three more than the grid has. Pushed up until the block ends at
  // row 15, the lines would start at -3, -2, -1, 0, 2 and so on; the first three stop at 0 and
  // share that row with the fourth.
  const int rows[] = {0, 0, 0, 0, 2, 3, 4, 7, 8, 9, 10, 11, 12, 13, 14};
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    EXPECT_EQ(caption.GetCaptionTextParagraph(i)->GetCaptionPosition(), AtCell(3, rows[i], 32, 15)) << "line " << i;
  }
  EXPECT_EQ(beside->GetCaptionPosition(), Position(R(5, 8), R(1, 7)));
}

// The free-line layout as first written: every move of a growing or pushed block rewrites
// all its lines, every block is tested against all before it. Captions whose free lines fit
// their grid must be laid out exactly so.
bool ReferenceLayout(Caption& caption, int columns, int rows, StreamFormat format) {
  // 64-bit sides keep sums such as top + height from overflowing for sizes near INT_MAX.
  struct Rect {
    std::int64_t left, top, width, height;
    std::int64_t Right() const { return left + width; }
    std::int64_t Bottom() const { return top + height; }
  };
  constexpr int kAnchors = P::kNumDefinedAnchorIDs;
  const auto paragraphs = caption.GetCaptionTextParagraphs();
  std::array<std::int64_t, kAnchors> width{}, height{}, left{}, top{};
  bool hasFree = false;
  for (const auto& paragraph : paragraphs) {
    if (!paragraph) continue;
    const P::AnchorID anchor = testutil::AnchorOf(paragraph);
    hasFree = hasFree || anchor == P::kAnchorID_FreePositioned;
    if (!detail::IsGridAnchor(anchor)) continue;
    // A block is as wide as its widest line and as high as its lines together, both cut to the
    // grid. Widths 10 and 6 with height 1 each give a block of 10 by 2.
    width[anchor] = std::max<std::int64_t>(width[anchor], std::min(paragraph->GetParagraphLineWidth(), columns));
    height[anchor] = std::min<std::int64_t>(height[anchor] + paragraph->GetParagraphLineHeight(), rows);
  }
  for (int a = 0; a < kAnchors; ++a) {
    top[a] = detail::AnchoredBlockTop(a, height[a], rows, GetTopPosition(format));
    // The remainder by 3 picks the left, centre or right column of anchors. The grid and the width
    // are halved separately, which matters for odd sizes: width 5 in 32 columns gives 16 - 2 = 14,
    // where (32 - 5) / 2 would give 13. The limit at 0 is for blocks as wide as the grid.
    left[a] = a % 3 == 0 ? 0 : std::max<std::int64_t>(a % 3 == 1 ? columns / 2 - width[a] / 2 : columns - width[a], 0);
  }
  bool changed = false;
  // Holds, for each anchor, the row its next line goes to; it starts at the block's top and grows
  // by the height of each line placed.
  std::array<std::int64_t, kAnchors> next = top;
  for (const auto& paragraph : paragraphs) {
    if (!paragraph || !detail::IsGridAnchor(testutil::AnchorOf(paragraph))) continue;
    const int a = testutil::AnchorOf(paragraph);
    const std::int64_t w = std::min(paragraph->GetParagraphLineWidth(), columns);
    std::int64_t x = 0;
    switch (paragraph->GetParagraphStyleAttributes().GetTextAlignment()) {
      case P::kTextAlignment_Left: x = left[a]; break;
      case P::kTextAlignment_Center: x = left[a] + (width[a] - w) / 2; break;
      case P::kTextAlignment_Right: x = left[a] + width[a] - w; break;
    }
    const Position position(detail::GridFraction(x, columns), detail::GridFraction(next[a], rows));
    // Changes are gathered in this loop alone, so moves of free lines further down do not count in
    // the result.
    changed = changed || position != paragraph->GetCaptionPosition();
    paragraph->SetCaptionPosition(position);
    next[a] += paragraph->GetParagraphLineHeight();
  }
  if (!hasFree) return changed;

  std::vector<Rect> obstacles;
  for (int a = 0; a < kAnchors; ++a) {
    // A block without width or height covers no cell, so nothing can collide with it.
    if (width[a] > 0 && height[a] > 0) obstacles.push_back({left[a], top[a], width[a], height[a]});
  }
  bool open = false;
  // The open block is the run of paragraphs from first to the current index, and cur is its
  // rectangle. Both mean something only while open is true.
  std::size_t first = 0;
  Rect cur{};
  for (std::size_t i = 0; i < paragraphs.size(); ++i) {
    const auto& paragraph = paragraphs[i];
    if (!paragraph) continue;
    if (testutil::AnchorOf(paragraph) != P::kAnchorID_FreePositioned) {
      // A line with another anchor closes the open block, which from then on is an obstacle for
      // later blocks. A null entry does not close it, as it is skipped before this test.
      if (open) obstacles.push_back(cur);
      open = false;
      continue;
    }
    kivcore::geom::RectT<int> used;
    paragraph->GetUsedRect(columns, rows, used);
    Rect r{used.left, used.top, used.width, used.height};
    if (r.left < 0 || r.top < 0 || r.Right() > columns || r.Bottom() > rows) {
      std::int64_t l = r.left < 0 ? 0 : r.left;
      if (l + r.width > columns) l = r.width > columns ? 0 : columns - r.width;
      std::int64_t t = r.top < 0 ? 0 : r.top;
      if (t + r.height > rows) t = r.height > rows ? 0 : rows - r.height;
      Position position = paragraph->GetCaptionPosition();
      if (l != r.left) position.SetX(detail::GridFraction(l, columns));
      if (t != r.top) position.SetY(detail::GridFraction(t, rows));
      paragraph->SetCaptionPosition(position);
      // The rectangle must follow the corrected position, because the joining and collision tests
      // below use it and not the paragraph.
      r.left = l;
      r.top = t;
    }
    // A line joins the open block when its top lies from the block's top to its bottom edge, the
    // edge included. Columns are not compared, so two lines side by side on one row are stacked
    // too.
    if (!open || r.top < cur.top || r.top > cur.Bottom()) {
      if (open) obstacles.push_back(cur);
      open = true;
      first = i;
      cur = r;
    } else {
      if (r.top < cur.Bottom()) {
        Position position = paragraph->GetCaptionPosition();
        position.SetY(detail::GridFraction(cur.Bottom(), rows));
        paragraph->SetCaptionPosition(position);
      }
      // Only the height grows. For the collision tests the block keeps the left and the width of
      // its first line, whatever the widths of the lines that join it.
      cur.height += r.height;
      if (cur.Bottom() > rows) {
        caption.MoveParagraphsVertically(first, i, false, detail::SaturateToInt(cur.Bottom() - rows), rows);
        // The move above stops lines at row 0, but cur.top may go below zero: 18 rows on a grid of
        // 15 give 15 - 18 = -3. This keeps cur.Bottom() at the last row, where the next line is
        // stacked.
        cur.top = rows - cur.height;
      }
    }
    // The tests run again after each line, since a block that has grown or moved may meet
    // obstacles it missed before. The obstacles are walked once in the order they were added, so
    // where a block ends up depends on that order.
    for (const Rect& o : obstacles) {
      const bool overlap = std::min(cur.Right(), o.Right()) > std::max(cur.left, o.left) &&
                           std::min(cur.Bottom(), o.Bottom()) > std::max(cur.top, o.top);
      if (!overlap) continue;
      std::int64_t newTop = 0;
      // A block that starts no lower than the obstacle goes above it, or below it when there is no
      // room above: height 1 against an obstacle on row 0 goes to row 1. A block that starts lower
      // goes below it, or onto the grid's last rows when it would not fit there.
      if (o.top >= cur.top) {
        newTop = o.top - cur.height >= 0 ? o.top - cur.height : o.Bottom();
      } else {
        newTop = o.Bottom() + cur.height <= rows ? o.Bottom() : rows - cur.height;
      }
      const bool down = newTop > cur.top;
      caption.MoveParagraphsVertically(first, i, down, detail::SaturateToInt(down ? newTop - cur.top : cur.top - newTop),
                                       rows);
      cur.top = newTop;
    }
  }
  return changed;
}

// Generated captions of anchored lines, null entries and free lines anywhere, in and out of
// the grid, of every size, at most as many free lines as the grid has rows.
TEST(CaptionPositioningTest, FreeLinesThatFitTheGridAreLaidOutAsTheyAlwaysWere) {
  // The fixed seed makes a build produce the same captions on each run, so a failing round can be
  // run again.
  std::mt19937 random(32);
  const auto pick = [&](int low, int high) { return low + int(random() % unsigned(high - low + 1)); };
  const StreamFormat formats[] = {k608, kStreamFormat_Teletext_Level1, kStreamFormat_Open};
  for (int round = 0; round < 4000; ++round) {
    // Every fourth round uses a tiny grid of 1 to 4 cells a side, where lines soon run out of room
    // and get pushed from edge to edge.
    const int columns = round % 4 == 0 ? pick(1, 4) : pick(8, 42);
    const int rows = round % 4 == 0 ? pick(1, 4) : pick(3, 24);
    const StreamFormat format = formats[round % 3];
    Caption caption;
    int freeLines = pick(1, rows);
    while (freeLines > 0) {
      const int kind = pick(0, 9);
      if (kind == 0) {
        caption.AppendCaptionTextParagraph(nullptr);
      } else if (kind <= 2) {
        const auto anchor = P::AnchorID(pick(-2, 8));
        const auto alignment = P::TextAlignmentType(pick(0, 3));
        caption.AppendCaptionTextParagraph(MakeLine(pick(0, columns + 2), pick(0, 2), anchor, alignment));
      } else {
        const auto line = MakeLine(pick(0, columns + 2), pick(0, 4) == 0 ? pick(0, rows + 1) : 1,
                                   P::kAnchorID_FreePositioned);
        // In about one case of four a coordinate gets a denominator of 1 to 7 instead of the
        // grid's side, which gives places between cells. The numerators run from -2 to 2 past the
        // denominator, so lines also start outside the grid.
        const int across = pick(0, 3) == 0 ? pick(1, 7) : columns;
        const int down = pick(0, 3) == 0 ? pick(1, 7) : rows;
        line->SetCaptionPosition(Position(R(pick(-2, across + 2), across), R(pick(-2, down + 2), down)));
        caption.AppendCaptionTextParagraph(line);
        // Only free lines are counted, so null and anchored entries come on top of the limit, and
        // the last entry is a free line.
        --freeLines;
      }
    }
    // Taken before the first layout runs, so that both layouts start from the same positions.
    Caption reference = caption;
    const bool changed = caption.UpdatePositionsFromAnchorID(columns, rows, format);
    ASSERT_EQ(changed, ReferenceLayout(reference, columns, rows, format)) << "round " << round;
    ASSERT_EQ(testutil::LayoutOf(caption), testutil::LayoutOf(reference)) << "round " << round;
  }
}

TEST(CaptionPositioningTest, PastABoundOfCollisionsFreeLinesOnlyStayInTheGrid) {
  // A full-width bottom line, then one-cell free lines alternately on the last row and the
  // first: each on the last row collides with the bottom line and every line pushed before
  // it, so the tests grow with the square of the lines. Past 64 + 15 tests a row, the rest
  // keep their places, except that a line outside the grid is still moved in.
  Caption caption;
  caption.AppendCaptionTextParagraph(MakeLine(32, 1, P::kAnchorID_BottomCenter, P::kTextAlignment_Center));
  std::vector<std::shared_ptr<CaptionTextParagraph>> lines;
  for (int i = 0; i < 400; ++i) {
    lines.push_back(MakeLine(1, 1, P::kAnchorID_FreePositioned));
    // Even indexes go to the last row and odd ones to the first. While the blocks are that far
    // apart a line opens a new block instead of joining the one before, so the obstacles pile up.
    lines.back()->SetCaptionPosition(AtCell(0, i % 2 == 0 ? 14 : 0, 32, 15));
    caption.AppendCaptionTextParagraph(lines.back());
  }
  const auto outside = MakeLine(2, 1, P::kAnchorID_FreePositioned);
  outside->SetCaptionPosition(AtCell(40, 20, 32, 15));
  caption.AppendCaptionTextParagraph(outside);

  Caption reference = caption;
  caption.UpdatePositionsFromAnchorID(32, 15, k608);
  ReferenceLayout(reference, 32, 15, k608);
  EXPECT_EQ(CellOf(lines[0], 32, 15), (Cell{0, 13})) << "pushed above the bottom line";
  EXPECT_EQ(CellOf(lines[2], 32, 15), (Cell{0, 12})) << "and above the line before";
  EXPECT_EQ(CellOf(lines[398], 32, 15), (Cell{0, 14})) << "past the bound, where it was";
  EXPECT_NE(CellOf(reference.GetCaptionTextParagraph(399), 32, 15), (Cell{0, 14}));
  // Moving a line into the grid is not subject to the bound: the column becomes 32 - 2 = 30 and
  // the row 15 - 1 = 14.
  EXPECT_EQ(CellOf(outside, 32, 15), (Cell{30, 14}));
  for (const auto& line : lines) {
    const Cell cell = CellOf(line, 32, 15);
    EXPECT_TRUE(cell.row >= 0 && cell.row < 15 && cell.column == 0) << cell;
  }
}

TEST(CaptionPositioningTest, UntrustedSizesStayDefined) {
  // The ends of int and values around zero: sums and differences of such sizes overflow int unless
  // they are widened or saturated first.
  const int sizes[] = {INT_MIN, -7, 0, 1, INT_MAX};
  for (int width : sizes) {
    for (int height : sizes) {
      Caption caption;
      caption.AppendCaptionTextParagraph(MakeLine(width, height, P::kAnchorID_CenterCenter, P::kTextAlignment_Center));
      caption.AppendCaptionTextParagraph(MakeLine(width, height, P::kAnchorID_BottomRight, P::kTextAlignment_Right));
      caption.AppendCaptionTextParagraph(MakeLine(width, height, P::kAnchorID_BottomRight, P::kTextAlignment_Right));
      const auto free = MakeLine(width, height, P::kAnchorID_FreePositioned);
      // Far off the grid both ways, about INT_MIN / 3 grid widths to the left and INT_MAX grid
      // heights down, so the conversion to cells is put under the same strain as the sizes.
      free->SetCaptionPosition(Position(R(INT_MIN, 3), R(INT_MAX)));
      caption.AppendCaptionTextParagraph(free);
      caption.AppendCaptionTextParagraph(MakeLine(width, height, P::kAnchorID_FreePositioned));
      caption.UpdatePositionsFromAnchorID(32, 15, k608);
      caption.UpdateAnchorIDFromPosition(32, 15, k608);
      kivcore::geom::RectT<int> rect;
      std::size_t last = 0;
      caption.GetTextBlockRect(1, 32, 15, rect, last);
      // The last index may lie past the end of the caption; SIZE_MAX here means up to the last
      // paragraph.
      caption.MoveParagraphsVertically(0, SIZE_MAX, true, INT_MAX, 15);
      caption.MoveClosedParagraphsVertically(15, INT_MIN, INT_MAX, INT_MIN, P::kAnchorID_BottomRight, k608);
      caption.AlignFreePositionedText(3, P::kTextAlignment_Left, INT_MIN, 32);
      // None of the calls may add or drop a paragraph. Signed overflow would not fail this
      // comparison, so a build with a sanitizer tells more here.
      EXPECT_EQ(caption.GetNumParagraphs(), 5u);
    }
  }
}

TEST(CaptionPositioningTest, TextBlocks) {
  Caption caption;
  const P::AnchorID anchors[] = {P::kAnchorID_BottomCenter, P::kAnchorID_BottomCenter, P::kAnchorID_TopRight,
                                 P::kAnchorID_BottomCenter};
  for (auto anchor : anchors) caption.AppendCaptionTextParagraph(MakeLine(4, 1, anchor, P::kTextAlignment_Center));
  // Widens the bottom centre block from 4 to 12 columns, although the top right line stands
  // between this line and the other two.
  caption.GetCaptionTextParagraph(3)->SetParagraphLineWidth(12);
  caption.UpdatePositionsFromAnchorID(32, 15, k608);
  std::size_t first = 0;
  std::size_t last = 0;
  // A text block is a run of neighbours with the same anchor. Paragraph 3 shares the anchor of 0
  // and 1 but comes after the top right line, so here it is a block by itself.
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
  // For anchored lines the rectangle goes by anchor and not by neighbourhood: it takes in
  // paragraphs 0, 1 and 3, hence three rows and a last index of 3. The left is 32 / 2 - 12 / 2 =
  // 10.
  caption.GetTextBlockRect(0, 32, 15, rect, last);
  EXPECT_EQ(last, 3u);
  EXPECT_EQ(rect, kivcore::geom::RectT<int>(10, 12, 12, 3));  // rows 12..14, columns 10..21
  caption.GetTextBlockRect(9, 32, 15, rect, last);
  EXPECT_EQ(rect, kivcore::geom::RectT<int>(0, 0, 0, 0));
  EXPECT_EQ(last, SIZE_MAX);

  // Free lines form a block only while they touch.
  Caption free;
  // The line on row 3 ends where the one on row 4 begins, so they touch. Row 5 is empty, so the
  // line on row 6 is not part of the block.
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
  // -1 stands for a null entry, which puts the lines at indexes 0, 2 and 3.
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
  // Asked about a null entry itself there is no block, even though the entry lies between two
  // lines of one.
  gaps.GetTextBlock(1, 15, first, last);
  EXPECT_EQ(first, SIZE_MAX);
  EXPECT_EQ(last, SIZE_MAX);

  // The rectangle is cut at the grid's edges.
  Caption wide;
  auto line = MakeLine(20, 3, P::kAnchorID_FreePositioned);
  line->SetCaptionPosition(AtCell(20, 14, 32, 15));
  wide.AppendCaptionTextParagraph(line);
  // The line would end at column 40 and row 17; on 32 by 15 there remain 32 - 20 = 12 columns and
  // 15 - 14 = 1 row.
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
  // Row 2 less 5 stops at 0, while row 9 goes to 4. Each line is limited by itself, so the
  // distance between the two shrinks from 7 rows to 4. The last index, 7, is past the end of the
  // caption.
  caption.MoveParagraphsVertically(0, 7, false, 5, 15);
  EXPECT_EQ(CellOf(caption.GetCaptionTextParagraph(0), 32, 15), (Cell{4, 0}));
  EXPECT_EQ(CellOf(caption.GetCaptionTextParagraph(1), 32, 15), (Cell{4, 4}));
  // Row 4 plus 20 is past the grid; a line two rows high can start at 15 - 2 = 13 at the lowest.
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
  // Moves bottom left lines on rows 1 to 5 up by 3. Row 5 goes to 2; row 1 would go to -2 and
  // stops at row 1, where teletext text begins.
  closed.MoveClosedParagraphsVertically(24, 1, 5, -3, P::kAnchorID_BottomLeft, kStreamFormat_Teletext_Level1);
  EXPECT_EQ(CellOf(closed.GetCaptionTextParagraph(0), 40, 24).row, 1);  // raised to the top row
  EXPECT_EQ(CellOf(closed.GetCaptionTextParagraph(1), 40, 24).row, 2);
  EXPECT_EQ(CellOf(closed.GetCaptionTextParagraph(2), 40, 24).row, 14);  // outside the range
  EXPECT_EQ(CellOf(closed.GetCaptionTextParagraph(3), 40, 24).row, 5);   // other anchor
  // Both ends of the range are included, so 14 to 14 picks the line on that row. 14 + 30 is past
  // the grid and stops at 24 - 1 = 23.
  closed.MoveClosedParagraphsVertically(24, 14, 14, 30, P::kAnchorID_BottomLeft, kStreamFormat_Teletext_Level1);
  EXPECT_EQ(CellOf(closed.GetCaptionTextParagraph(2), 40, 24).row, 23);
}

}  // namespace
}  // namespace kivcaptioning
