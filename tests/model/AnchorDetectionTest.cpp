/*
 * Checks the two directions between where a caption's lines stand on a character grid and the
 * anchor they hang from: detecting anchors from positions, and placing lines from anchors. Most
 * cases go through Build, which places lines without an anchor, then call one method of Caption
 * and read the result back from its paragraphs. The round trip joins both directions and needs
 * them to agree on rounding. The remaining tests cover the alignment of a block, the shifting of
 * free positioned lines and the stacking of open captions that still have default positions.
 * Positions are fractions of a grid, so a method must be given the same columns and rows that
 * placed the lines.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kivcaptioning/Caption.h"
#include "model/CaptionModelTestUtil.h"

namespace kivcaptioning {
namespace {

using P = ParagraphStyleAttributes;
using R = boost::rational<int>;
using testutil::AnchorOf;
using testutil::AtCell;
using testutil::MakeLine;

constexpr StreamFormat k608 = kStreamFormat_608_CC1;

// One line of a caption in grid cells: its size, the cell where it starts and its text alignment.
// Height and alignment have defaults, so most rows give three numbers.
struct Placed {
  int width;
  int column;
  int row;
  int height = 1;
  P::TextAlignmentType alignment = P::kTextAlignment_Left;
};

// Makes one paragraph for each line, in the order given. The anchor is left unset, so an anchor
// found later comes from the code under test and not from the setup.
Caption Build(const std::vector<Placed>& lines, int columns, int rows) {
  Caption caption;
  for (const auto& line : lines) {
    auto paragraph = MakeLine(line.width, line.height, P::kAnchorID_Unset, line.alignment);
    paragraph->SetCaptionPosition(AtCell(line.column, line.row, columns, rows));
    caption.AppendCaptionTextParagraph(paragraph);
  }
  return caption;
}

// The anchors as plain numbers in paragraph order, so a whole caption can be compared with one row
// of a table.
std::vector<int> Anchors(const Caption& caption) {
  std::vector<int> anchors;
  for (std::size_t i = 0; i < caption.GetNumParagraphs(); ++i) anchors.push_back(AnchorOf(caption.GetCaptionTextParagraph(i)));
  return anchors;
}

TEST(AnchorDetectionTest, DetectsTheAnchorOfAPlacedBlock) {
  struct Case {
    const char* name;
    std::vector<Placed> lines;
    std::vector<int> anchors;
  };
  // Anchors 0 to 8 count row by row: anchor / 3 is top, middle or bottom, and anchor % 3 is left,
  // centre or right. 9 means that none of them fits. A width of 5 in 32 columns is right at 32 - 5
  // = 27. Two lines in 15 rows leave 13 free, an odd number, so starting at row 6 or 7 both count
  // as the middle. A full line fits left, centre and right at once, so its alignment decides, and
  // an unknown alignment gives 9. A double height line at row 13 ends at 15, the bottom.
  const Case cases[] = {
      {"bottom centre", {{5, 13, 14}}, {7}},
      {"bottom left", {{5, 0, 14}}, {6}},
      {"bottom right", {{5, 27, 14}}, {8}},
      {"top centre", {{5, 13, 0}}, {1}},
      {"nowhere", {{5, 3, 14}}, {9}},
      // Where placement centres a width of 5 (16 - 2), and the middle of the slack (32 - 5) / 2.
      {"placement's centre of an odd width", {{5, 14, 14}}, {7}},
      {"one column further right", {{5, 15, 14}}, {9}},
      {"two centred lines", {{10, 11, 13}, {6, 13, 14}}, {7, 7}},
      {"second line out of the block", {{10, 11, 13}, {6, 13, 12}}, {7, 9}},
      {"three centre left", {{4, 0, 6}, {4, 0, 7}, {4, 0, 8}}, {3, 3, 3}},
      {"two centre left one row low", {{4, 0, 7}, {4, 0, 8}}, {3, 3}},
      {"two centre left", {{4, 0, 6}, {4, 0, 7}}, {3, 3}},
      {"full width right aligned", {{32, 0, 14, 1, P::kTextAlignment_Right}}, {8}},
      {"full width centred on top", {{32, 0, 0, 1, P::kTextAlignment_Center}}, {1}},
      {"full width of no alignment", {{32, 0, 0, 1, static_cast<P::TextAlignmentType>(7)}}, {9}},
      {"double height bottom", {{5, 0, 13, 2}}, {6}},
  };
  for (const auto& c : cases) {
    Caption caption = Build(c.lines, 32, 15);
    // Uses the grid that Build used; with another one the same fractions would fall on other
    // cells.
    caption.UpdateAnchorIDFromPosition(32, 15, k608);
    EXPECT_EQ(Anchors(caption), c.anchors) << c.name;
  }
}

// A grid without columns has no column for any line: the detection refuses it, whether
// the line is the widest, has no width or lies outside every band.
TEST(AnchorDetectionTest, AGridWithoutColumnsIsRefused) {
  const std::vector<std::vector<Placed>> blocks = {
      {{5, 13, 14}}, {{0, 3, 5}}, {{5, 13, 14}, {0, 3, 5}}, {{0, 0, 0}, {0, 3, 14}}};
  for (const auto& lines : blocks) {
    // The block is built on a valid grid, so the exception can come only from the detection below,
    // which is given zero columns.
    Caption caption = Build(lines, 32, 15);
    EXPECT_THROW(caption.UpdateAnchorIDFromPosition(0, 15, k608), boost::bad_rational) << lines.size();
  }
}

TEST(AnchorDetectionTest, TeletextBlocksStartBelowRowZero) {
  // Rows 1 and 2 count as the top here, so both lines get anchor 0, top left.
  Caption caption = Build({{8, 0, 1}, {6, 0, 2}}, 40, 24);
  caption.UpdateAnchorIDFromPosition(40, 24, kStreamFormat_Teletext_Level1);
  EXPECT_EQ(Anchors(caption), (std::vector<int>{0, 0}));
  Caption unplaced;
  // This line is never given a position, and detection finds no anchor for it.
  unplaced.AppendCaptionTextParagraph(MakeLine(4));
  unplaced.UpdateAnchorIDFromPosition(40, 24, kStreamFormat_Teletext_Level1);
  EXPECT_EQ(Anchors(unplaced), (std::vector<int>{9}));
}

// Place a block at each anchor, then detect: the anchor comes back, for every width of the
// widest line. Where two anchors place the widest line at one column (a line one short of
// the grid: centre and right), either may come back, and placing again from it keeps every
// position. Positions are never moved by detection.
TEST(AnchorDetectionTest, PlaceThenDetectRoundTrip) {
  struct Grid {
    int columns, rows;
    StreamFormat format;
  };
  const Grid grids[] = {{32, 15, k608}, {42, 15, kStreamFormat_708_Service1}, {40, 24, kStreamFormat_Teletext_Level1}};
  std::vector<std::vector<int>> blocks = {{10, 6}, {7, 12, 3}, {6, 6, 9, 2}, {29, 4}};
  for (int width = 1; width <= 42; ++width) blocks.push_back({width});
  // Three lines whose widths differ by one column, such as {5, 4, 2}, so that odd and even widths
  // meet in one block and a difference in halving them would show.
  for (int width = 3; width <= 42; width += 2) blocks.push_back({width, width - 1, 2});
  const P::TextAlignmentType alignments[] = {P::kTextAlignment_Left, P::kTextAlignment_Center, P::kTextAlignment_Right};
  int checked = 0;
  for (const auto& grid : grids) {
    for (const auto& widths : blocks) {
      int widest = 0;
      for (int w : widths) widest = std::max(widest, w);
      if (widest >= grid.columns) continue;  // a full line's alignment decides, tested above
      // The column where placement centres the widest line, with both halves rounded down: 32
      // columns and a width of 5 give 16 - 2 = 14.
      const int centre = grid.columns / 2 - widest / 2;
      // True when the centre column is also the left or the right one. In 32 columns a width of 31
      // is centred at 16 - 15 = 1, and right alignment also puts it at 32 - 31 = 1, so the
      // position cannot tell the two apart.
      const bool shared = centre == 0 || centre == grid.columns - widest;
      for (int anchor = 0; anchor < P::kNumDefinedAnchorIDs; ++anchor) {
        for (auto alignment : alignments) {
          Caption caption;
          for (int w : widths) {
            caption.AppendCaptionTextParagraph(MakeLine(w, 1, static_cast<P::AnchorID>(anchor), alignment));
          }
          caption.UpdatePositionsFromAnchorID(grid.columns, grid.rows, grid.format);
          std::vector<Position> placed;
          for (std::size_t i = 0; i < caption.GetNumParagraphs(); ++i) {
            placed.push_back(caption.GetCaptionTextParagraph(i)->GetCaptionPosition());
            // The anchor is cleared after placing; otherwise detection could pass by leaving the
            // old one in place. The style is copied and changed in that one field, so the
            // alignment under test stays.
            caption.GetCaptionTextParagraph(i)->SetParagraphStyleAttributes([&] {
              P style = caption.GetCaptionTextParagraph(i)->GetParagraphStyleAttributes();
              style.SetAnchorID(P::kAnchorID_Unset);
              return style;
            }());
          }
          caption.UpdateAnchorIDFromPosition(grid.columns, grid.rows, grid.format);
          const std::string where = std::to_string(grid.columns) + "x" + std::to_string(grid.rows) + " anchor " +
                                    std::to_string(anchor) + " alignment " + std::to_string(alignment) +
                                    " widest " + std::to_string(widest);
          for (std::size_t i = 0; i < caption.GetNumParagraphs(); ++i) {
            const int got = AnchorOf(caption.GetCaptionTextParagraph(i));
            if (shared) {
              // Only the row band is compared: 7 and 8 both give 2, so centre and right may stand
              // for each other, but bottom may not become top.
              EXPECT_EQ(got / 3, anchor / 3) << where << " line " << i;
            } else {
              EXPECT_EQ(got, anchor) << where << " line " << i;
            }
            EXPECT_EQ(caption.GetCaptionTextParagraph(i)->GetCaptionPosition(), placed[i]) << where << " line " << i;
          }
          // Placing again from the detected anchors keeps every position.
          EXPECT_FALSE(caption.UpdatePositionsFromAnchorID(grid.columns, grid.rows, grid.format)) << where;
          // The call above reports that nothing moved, and this loop confirms it against the
          // recorded positions.
          for (std::size_t i = 0; i < caption.GetNumParagraphs(); ++i) {
            EXPECT_EQ(caption.GetCaptionTextParagraph(i)->GetCaptionPosition(), placed[i]) << where << " line " << i;
          }
          ++checked;
        }
      }
    }
  }
  // Guards the skip above: 177 pairs of grid and block are narrower than their grid, and each runs
  // with three alignments, or 531 rounds for each anchor. A condition that skipped too much would
  // fall below the limit.
  EXPECT_GT(checked, 2500);
}

TEST(AnchorDetectionTest, BlockTextAlignment) {
  struct Case {
    const char* name;
    std::vector<Placed> lines;
    bool found;
    P::TextAlignmentType alignment;
  };
  // The first line covers columns 11 to 21, with its middle at 16. A width of 6 at 13 has the same
  // middle, at 11 the same left edge, and at 15 the same right edge, 15 + 6 = 21. A width of 5 at
  // 13 has its middle at 15.5, which still counts as centred. A width of 4 at 12 matches nothing,
  // and a single line has nothing to be compared with.
  const Case cases[] = {
      {"centred", {{10, 11, 13}, {6, 13, 14}}, true, P::kTextAlignment_Center},
      {"left", {{10, 11, 13}, {6, 11, 14}}, true, P::kTextAlignment_Left},
      {"right", {{10, 11, 13}, {6, 15, 14}}, true, P::kTextAlignment_Right},
      {"centred within one column", {{10, 11, 13}, {5, 13, 14}}, true, P::kTextAlignment_Center},
      {"ragged", {{10, 11, 13}, {4, 12, 14}}, false, P::kTextAlignment_Left},
      {"one line", {{10, 11, 13}}, false, P::kTextAlignment_Left},
  };
  for (const auto& c : cases) {
    Caption caption = Build(c.lines, 32, 15);
    for (std::size_t i = 0; i < caption.GetNumParagraphs(); ++i) {
      P style = caption.GetCaptionTextParagraph(i)->GetParagraphStyleAttributes();
      // The lines get one common anchor so that they are judged as one block; the next test shows
      // what different anchors do.
      style.SetAnchorID(P::kAnchorID_BottomCenter);
      caption.GetCaptionTextParagraph(i)->SetParagraphStyleAttributes(style);
    }
    // Starts as a value that no row expects, so a match below means that the method wrote it.
    P::TextAlignmentType alignment = static_cast<P::TextAlignmentType>(5);
    EXPECT_EQ(caption.GetBlockTextAlignment(32, 15, alignment), c.found) << c.name;
    if (c.found) {
      EXPECT_EQ(alignment, c.alignment) << c.name;
    }
  }
}

TEST(AnchorDetectionTest, SeveralBlocksAlignLeft) {
  Caption caption = Build({{10, 11, 13}, {6, 15, 14}}, 32, 15);
  auto style = caption.GetCaptionTextParagraph(1)->GetParagraphStyleAttributes();
  // These positions are the ones found right aligned above. Only the second line gets this anchor,
  // so the lines no longer form one block, and the answer is left. The result variable starts as
  // right, which makes the change visible.
  style.SetAnchorID(P::kAnchorID_BottomRight);
  caption.GetCaptionTextParagraph(1)->SetParagraphStyleAttributes(style);
  P::TextAlignmentType alignment = P::kTextAlignment_Right;
  EXPECT_TRUE(caption.GetBlockTextAlignment(32, 15, alignment));
  EXPECT_EQ(alignment, P::kTextAlignment_Left);
}

TEST(AnchorDetectionTest, AlignColumnOfABlock) {
  Caption caption = Build({{10, 11, 13}, {6, 13, 14}}, 32, 15);
  struct Row {
    P::TextAlignmentType alignment;
    int column;
  };
  // The block reaches from column 11 to 11 + 10 = 21, with its centre at 11 + 5 = 16. An alignment
  // outside the three known ones gives 0.
  const Row table[] = {{P::kTextAlignment_Left, 11},
                       {P::kTextAlignment_Center, 16},
                       {P::kTextAlignment_Right, 21},
                       {static_cast<P::TextAlignmentType>(4), 0}};
  for (const auto& row : table) {
    EXPECT_EQ(caption.GetHorizontalAlignPositionForBlock(0, row.alignment, 32, 15), row.column) << row.alignment;
  }
  // The caption has two lines, so index 5 names none of them and the result is 0.
  EXPECT_EQ(caption.GetHorizontalAlignPositionForBlock(5, P::kTextAlignment_Right, 32, 15), 0);
}

TEST(AnchorDetectionTest, AlignFreePositionedRuns) {
  struct Case {
    P::TextAlignmentType alignment;
    int alignColumn;
    int width;
    int column;
  };
  // The align column is the edge or centre that the line is set against: right gives 30 - 5 = 25,
  // and centre gives 16 - 5 / 2 = 14. The result is kept inside the 32 columns: centre at 1 would
  // give -1 and becomes 0, and left at 30 would end at 35 and moves back to 27. A line of 40
  // columns does not fit at all and starts at 0.
  const Case cases[] = {{P::kTextAlignment_Right, 30, 5, 25},
                        {P::kTextAlignment_Center, 1, 5, 0},
                        {P::kTextAlignment_Center, 16, 5, 14},
                        {P::kTextAlignment_Left, 30, 5, 27},
                        {P::kTextAlignment_Left, 3, 40, 0}};
  for (const auto& c : cases) {
    Caption caption;
    auto line = MakeLine(c.width, 1, P::kAnchorID_FreePositioned, c.alignment);
    // Starts at column 9, which no row expects, so a line that was not moved would fail. Row 4
    // must stay.
    line->SetCaptionPosition(AtCell(9, 4, 32, 15));
    caption.AppendCaptionTextParagraph(line);
    caption.AlignFreePositionedText(0, c.alignment, c.alignColumn, 32);
    EXPECT_EQ(testutil::CellOf(line, 32, 15), (testutil::Cell{c.column, 4})) << c.alignment << " at " << c.alignColumn;
  }

  // The run ends at the first line that is anchored or otherwise aligned.
  Caption caption;
  // The third line is anchored and ends the run. The fourth is free again but comes after the
  // break, so it stays at column 0, while the first two move to 20 - 4 = 16.
  const P::AnchorID anchors[] = {P::kAnchorID_FreePositioned, P::kAnchorID_FreePositioned, P::kAnchorID_BottomLeft,
                                 P::kAnchorID_FreePositioned};
  for (auto anchor : anchors) {
    auto line = MakeLine(4, 1, anchor, P::kTextAlignment_Right);
    line->SetCaptionPosition(AtCell(0, 3, 32, 15));
    caption.AppendCaptionTextParagraph(line);
  }
  caption.AlignFreePositionedText(0, P::kTextAlignment_Right, 20, 32);
  std::vector<int> columns;
  for (std::size_t i = 0; i < caption.GetNumParagraphs(); ++i) {
    columns.push_back(testutil::CellOf(caption.GetCaptionTextParagraph(i), 32, 15).column);
  }
  EXPECT_EQ(columns, (std::vector<int>{16, 16, 0, 0}));
  // The lines are right aligned but left is asked for, so the first keeps column 16 and does not
  // move to 20.
  caption.AlignFreePositionedText(0, P::kTextAlignment_Left, 20, 32);  // otherwise aligned: nothing
  EXPECT_EQ(testutil::CellOf(caption.GetCaptionTextParagraph(0), 32, 15).column, 16);
}

TEST(AnchorDetectionTest, DefaultOpenCaptionPositionsAreStacked) {
  Caption caption;
  // A line counts as having its default position when its row on the 99 x 99 grid equals its
  // index. The third line has index 2 but row 7, so it was placed on purpose and must not move.
  const int defaultRows[] = {0, 1, 7};
  for (int row : defaultRows) {
    auto line = MakeLine(300, 60);
    line->SetCaptionPosition(AtCell(0, row, 99, 99));
    caption.AppendCaptionTextParagraph(line);
  }
  // Copied before the update, so the teletext check starts from the default positions. That check
  // also needs the copy's lines to be unaffected by the update of the first caption.
  Caption notOpen = caption;
  caption.UpdateDefaultPositions(1920, 1080, kStreamFormat_Open);
  EXPECT_EQ(caption.GetCaptionTextParagraph(0)->GetCaptionPosition(), Position(R(0), R(0)));
  // Each line starts where the one above ends: the first is 60 high, so the second starts at 60 of
  // 1080.
  EXPECT_EQ(caption.GetCaptionTextParagraph(1)->GetCaptionPosition(), Position(R(0), R(60, 1080)));
  EXPECT_EQ(caption.GetCaptionTextParagraph(2)->GetCaptionPosition(), AtCell(0, 7, 99, 99));  // not its default

  notOpen.UpdateDefaultPositions(1920, 1080, kStreamFormat_Teletext_Level1);
  EXPECT_EQ(notOpen.GetCaptionTextParagraph(1)->GetCaptionPosition(), AtCell(0, 1, 99, 99));

  // Once the stack fills the area the remaining lines keep their places.
  Caption full;
  for (int row = 0; row < 3; ++row) {
    auto line = MakeLine(300, 600);
    line->SetCaptionPosition(AtCell(0, row, 99, 99));
    full.AppendCaptionTextParagraph(line);
  }
  full.UpdateDefaultPositions(1920, 1080, kStreamFormat_Open);
  EXPECT_EQ(full.GetCaptionTextParagraph(1)->GetCaptionPosition(), Position(R(0), R(600, 1080)));
  EXPECT_EQ(full.GetCaptionTextParagraph(2)->GetCaptionPosition(), AtCell(0, 2, 99, 99));
}

}  // namespace
}  // namespace kivcaptioning
