/*
 * Tests the parts of a caption window from the inside out: the pen that walks the grid, rows of
 * cells with their style runs, and the window that places, scrolls and clears those rows. Grid
 * formats address rows and cells by number, while the open format has no grid and holds freely
 * positioned rows instead. Rows and cells have to be created before they can be fetched, and
 * fetching a missing one gives null. Copies of a window share its rows, clones own theirs, and
 * dropped rows may be used again when nobody else holds them. Placement is checked with exact
 * fractions, so rounding shows only in the final row and column numbers.
 */
#include "kivcaptioning/CaptioningRenderableModelWindow.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kivcaptioning/CaptioningRenderableModel.h"
#include "kivcaptioning/CaptioningRenderableModelEditor.h"

#include "display/ScreenDump.h"

namespace kivcaptioning {
namespace {

using W = CaptioningRenderableModelWindow;
using R = boost::rational<int>;
using testutil::DumpWindow;

// The draw area is left at 0 by 0 because rows and cells are counted in grid units, so most of
// these tests need no pixels.
W Window608(int rows = 15, int columns = 32) {
  return W(kStreamFormat_608_CC1, rows, columns, 0.8f, {0, 0});
}

// Row r holds the one letter 'a' + r in column 0.
void FillRows(W& window, int first, int last) {
  // Both ends are included. FillRows(window, 10, 14) writes 'k' to 'o', so after a shift the
  // letter still tells which row it came from.
  for (int r = first; r <= last; ++r) {
    // The row and then the cell must exist before they are fetched, as GetRow and GetCell return
    // null for an empty slot.
    window.CreateRow(r);
    auto row = window.GetRow(r);
    row->CreateCell(0);
    row->GetCell(0)->SetCharacter(static_cast<kivcore::UTF16Char>(u'a' + r), TextAttributes());
  }
}

// Builds the text that DumpWindow gives for one letter per row: {12, 'n'} becomes "12|n" and a
// newline. Rows without text do not appear in a dump, so they are left out here too.
std::string Letters(std::initializer_list<std::pair<int, char>> rows) {
  std::string out;
  for (const auto& [row, letter] : rows) out += std::to_string(row) + "|" + letter + "\n";
  return out;
}

TEST(CaptionPenTest, MovesStopOrWrapAtTheEdges) {
  CaptionPen pen;
  // With 32 columns and 15 rows the last valid position is column 31, row 14.
  EXPECT_EQ(pen.GetMaxColumns(), 32);
  EXPECT_EQ(pen.GetMaxRows(), 15);
  pen.SetXPosition(31);
  // Without wrapping the pen stays on the last column. With wrapping it goes to column 0 of the
  // next row.
  pen.IncrementXPosition(false);
  EXPECT_EQ(pen.GetXPosition(), 31);
  pen.IncrementXPosition(true);
  EXPECT_EQ(pen.GetXPosition(), 0);
  EXPECT_EQ(pen.GetYPosition(), 1);

  pen.SetXPosition(31);
  pen.SetYPosition(14);
  // From the last cell of the grid the wrap covers both directions and ends at column 0, row 0.
  // The decrement after it is the exact reverse.
  pen.IncrementXPosition(true);
  EXPECT_EQ(pen.GetXPosition(), 0);
  EXPECT_EQ(pen.GetYPosition(), 0);
  pen.DecrementXPosition(true);
  EXPECT_EQ(pen.GetXPosition(), 31);
  EXPECT_EQ(pen.GetYPosition(), 14);
  pen.ResetXPosition();
  pen.DecrementXPosition(false);
  EXPECT_EQ(pen.GetXPosition(), 0);

  // The pen is still on row 14 from the wrap back, so this step has nowhere to go and leaves it
  // there.
  pen.IncrementYPosition(false);
  EXPECT_EQ(pen.GetYPosition(), 14);
  pen.IncrementYPosition(true);
  EXPECT_EQ(pen.GetYPosition(), 0);
  pen.DecrementYPosition(false);
  EXPECT_EQ(pen.GetYPosition(), 0);
  pen.DecrementYPosition(true);
  EXPECT_EQ(pen.GetYPosition(), 14);

  pen.SetXPosition(31);
  // Positions outside are refused, not clamped: after -1 the pen is still at 31, where clamping
  // would have moved it to 0.
  for (int outside : {32, -1}) {
    pen.SetXPosition(outside);
    EXPECT_EQ(pen.GetXPosition(), 31);
  }
  pen.SetYPosition(15);
  EXPECT_EQ(pen.GetYPosition(), 14);
}

// Limits shrunk below the pen still wrap it back inside instead of running on.
TEST(CaptionPenTest, WrapFromBeyondAShrunkLimit) {
  CaptionPen pen;
  pen.SetXPosition(20);
  // Lowering the limit leaves the pen at 20, beyond the new last column 7. The edge check
  // therefore has to accept any column at or past the edge, as a test for equality would let the
  // pen run on to 21.
  pen.SetMaxColumns(8);
  pen.IncrementXPosition(true);
  EXPECT_EQ(pen.GetXPosition(), 0);
  EXPECT_EQ(pen.GetYPosition(), 1);
}

TEST(CaptioningRenderableModelRowTest, SlotsAndDeepClone) {
  CaptioningRenderableModelRow row(4);
  // A row of 4 has columns 0 to 3. Creating, fetching and deleting just outside them must do
  // nothing.
  for (int outside : {-1, 4}) {
    row.CreateCell(outside);
    EXPECT_EQ(row.GetCell(outside), nullptr);
    row.DeleteCell(outside);
  }
  row.CreateCell(1);
  row.GetCell(1)->SetCharacter(u'x', TextAttributes());
  std::vector<CaptioningRenderableModelRow::CellPtr> cells;
  row.GetCells(cells);
  // One entry for each column comes back, null where no cell was made, so the index is the column
  // number.
  ASSERT_EQ(cells.size(), 4u);
  EXPECT_EQ(cells[0], nullptr);
  EXPECT_EQ(cells[1]->GetCharacter(), u'x');

  // A row holds its cells by value: a copy and a clone each keep their own.
  const auto clone = row.Clone();
  const CaptioningRenderableModelRow copy = row;
  EXPECT_EQ(clone->CalculateHash(3), row.CalculateHash(3));
  // The argument goes into the hash, so the same cells give different values for 2 and 3.
  EXPECT_NE(row.CalculateHash(2), row.CalculateHash(3));
  row.GetCell(1)->SetCharacter(u'y', TextAttributes());
  EXPECT_EQ(clone->GetCell(1)->GetCharacter(), u'x');
  EXPECT_EQ(copy.GetCell(1)->GetCharacter(), u'x');
  EXPECT_NE(clone->CalculateHash(3), row.CalculateHash(3));

  // The column count is not mixed: only the cells are.
  CaptioningRenderableModelRow wider(9);
  wider.CreateCell(1);
  wider.GetCell(1)->SetCharacter(u'y', TextAttributes());
  EXPECT_EQ(wider.CalculateHash(3), row.CalculateHash(3));

  row.DeleteAllCells();
  // The vector still holds the earlier cells. It must come back with four nulls, which shows that
  // deleting cells keeps the width of the row.
  row.GetCells(cells);
  EXPECT_EQ(cells, std::vector<CaptioningRenderableModelRow::CellPtr>(4));
  // A negative width makes a row without any slots instead of failing.
  EXPECT_EQ(CaptioningRenderableModelRow(-3).GetCell(0), nullptr);
}

// A deleted cell made again starts blank, and a copy of the row keeps the cells it had.
TEST(CaptioningRenderableModelRowTest, RemadeCellsComeBackBlankAndCopiesKeepTheirs) {
  CaptioningRenderableModelRow row(3);
  TextAttributes italic;
  // Differs from the default style, so a remade cell that kept its old attributes would be noticed
  // as well as one that kept its old letter.
  italic.SetItalic(true);
  for (int column = 0; column < 3; ++column) {
    row.CreateCell(column);
    row.GetCell(column)->SetCharacter(static_cast<char16_t>(u'a' + column), italic);
  }
  // Taken before the deletion and read at the end: neither deleting the cells nor writing 'z' into
  // the remade ones may reach it.
  const CaptioningRenderableModelRow copy = row;
  EXPECT_FALSE(row.IsBlank());
  row.DeleteAllCells();
  EXPECT_TRUE(row.IsBlank());
  for (int column = 0; column < 3; ++column) {
    EXPECT_EQ(row.GetCell(column), nullptr);
    row.CreateCell(column);
    const auto cell = row.GetCell(column);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->GetCharacter(), u' ');
    EXPECT_EQ(cell->GetTextAttributes(), TextAttributes());
    cell->SetCharacter(u'z', TextAttributes());
  }
  for (int column = 0; column < 3; ++column) {
    EXPECT_EQ(copy.GetCell(column)->GetCharacter(), static_cast<char16_t>(u'a' + column));
    EXPECT_TRUE(copy.GetCell(column)->GetTextAttributes().IsItalic());
  }
  // One deleted slot: the others stay as they are, a new cell is blank.
  CaptioningRenderableModelRow alone(2);
  alone.CreateCell(0);
  alone.GetCell(0)->SetCharacter(u'q', italic);
  alone.DeleteCell(0);
  // Making a different cell first must not bring back what column 0 held. That slot stays null
  // until it is created itself.
  alone.CreateCell(1);
  EXPECT_EQ(alone.GetCell(0), nullptr);
  EXPECT_EQ(alone.GetCell(1)->GetCharacter(), u' ');
  EXPECT_FALSE(alone.GetCell(1)->GetTextAttributes().IsItalic());
  alone.CreateCell(0);
  EXPECT_EQ(alone.GetCell(0)->GetCharacter(), u' ');
  EXPECT_FALSE(alone.GetCell(0)->GetTextAttributes().IsItalic());
}

// The characters a row hands out a run at a time are those of its cells, for runs of every
// length ending at every column, through overwrites and cells made again.
TEST(CaptioningRenderableModelRowTest, RunCharactersAreTheCellsCharacters) {
  auto model = std::make_shared<CaptioningRenderableModel>();
  model->SetStreamFormat(kStreamFormat_608_CC1);
  model->DefineWindow(0);
  CaptioningRenderableModelEditor editor(model);
  editor.SetCurrentWindow(0);
  TextAttributes styles[2];
  styles[1].SetItalic(true);
  // A fixed seed gives the same sequence on every run, so a failing step number can be reproduced.
  unsigned seed = 11;
  const auto next = [&seed](unsigned n) {
    // Unsigned arithmetic wraps by definition, so the multiplication cannot overflow into
    // undefined behaviour. The upper bits are used because the low bits of this kind of generator
    // repeat quickly. The result lies in 0 to n - 1.
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  editor.SetPenYLocation(3);
  for (int step = 0; step < 2000; ++step) {
    const int column = static_cast<int>(next(32));
    editor.SetPenXLocation(column);
    std::u16string text(1 + next(20), u' ');
    for (char16_t& c : text) c = static_cast<char16_t>(u'a' + next(26));
    // Having just two styles makes neighbouring writes often share one and often differ, so runs
    // are joined, split and overwritten.
    editor.SetCharacters(text.data(), text.size(), styles[next(2)]);
    const auto rowPtr = model->GetWindow(0)->GetRow(3);
    ASSERT_TRUE(rowPtr);
    // On about one step in eight a random column goes through CreateCell as well, so runs must
    // also hold up when cells are made outside the editor.
    if (next(8) == 0) rowPtr->CreateCell(static_cast<int>(next(32)));
    // Read only: a cell taken for writing withdraws the runs.
    const CaptioningRenderableModelRow* row = rowPtr.get();
    ASSERT_TRUE(row->HasStyleRuns());
    const int columns = row->GetColumnCount();
    for (int first = 0; first < columns; ++first) {
      // A column without a cell starts no run, so there is nothing to copy from it.
      if (!row->GetCell(first)) continue;
      std::u16string rest(static_cast<std::size_t>(columns), u'-');
      // The buffer starts with the column after first, and end is the first column past the run.
      // With first 4 and end 7, rest[0] and rest[1] hold the characters of columns 5 and 6.
      const int end = row->CopyRunCharacters(first, columns, rest.data());
      for (int c = first + 1; c < end; ++c) {
        ASSERT_EQ(row->GetStyleRun(c), row->GetStyleRun(first)) << "step " << step << " column " << c;
        ASSERT_EQ(rest[static_cast<std::size_t>(c - first - 1)], row->GetCell(c)->GetCharacter())
            << "step " << step << " column " << c;
      }
      // The run must also be as long as possible: it may end only at the edge of the row or where
      // the run number changes.
      ASSERT_TRUE(end == columns || row->GetStyleRun(end) != row->GetStyleRun(first)) << "step " << step;
    }
  }
}

TEST(CaptioningRenderableModelWindowTest, DefaultsAndCheckedSetters) {
  W window = Window608();
  // A window made directly has no id. It gets a real one when a model defines it.
  EXPECT_EQ(window.GetWindowID(), -1);
  int h = 0, v = 0;
  // Starts as the opposite of the expected value, so the check proves that the call wrote to it.
  bool relative = false;
  window.GetAnchorPosition(h, v, relative);
  EXPECT_EQ(h, 50);
  EXPECT_EQ(v, 50);
  EXPECT_TRUE(relative);
  EXPECT_EQ(window.GetPosition(), Position(0, 0));
  EXPECT_FALSE(window.GetVisible());
  EXPECT_EQ(window.GetFillColor(), kCaptioningColor_Black);
  EXPECT_EQ(window.GetBorderColor(), kCaptioningColor_Transparent);
  EXPECT_EQ(window.GetWindowJustification(), kCaptioningJustification_Left);
  EXPECT_EQ(window.GetScrollDirection(), kScrollDirection_BottomToTop);
  EXPECT_EQ(window.GetPaintingStyle(), kPaintingStyle_None);
  EXPECT_EQ(window.GetRowCount(), 15);
  EXPECT_EQ(window.GetColumnCount(), 32);

  window.SetAnchorID(W::kAnchorID_BottomRight);
  // Values outside the enumeration, above or below, are ignored and leave the last valid anchor in
  // place.
  window.SetAnchorID(static_cast<W::AnchorID>(9));
  window.SetAnchorID(static_cast<W::AnchorID>(-1));
  EXPECT_EQ(window.GetAnchorID(), W::kAnchorID_BottomRight);
  window.SetWindowPriority(7);
  // Priorities run from 0 to 7. Both 8 and -1 are dropped, not clamped, so 7 remains.
  window.SetWindowPriority(8);
  window.SetWindowPriority(-1);
  EXPECT_EQ(window.GetWindowPriority(), 7);
}

// One placement with its expected outcome. The fields up to columns are the input, the rest is
// what the window must report after CalculateWindowPosition.
struct PlacementCase {
  const char* name;
  StreamFormat format;
  int gridColumns;
  W::AnchorID anchor;
  int horizontal;
  int vertical;
  bool relative;
  int rows;
  int columns;
  // The top left corner as an exact fraction of the caption area, not yet rounded to cells.
  Position position;
  // The anchor after placement. It differs from the input where the window had to be moved back
  // inside the area.
  int newHorizontal;
  int newVertical;
  // The same corner in whole grid columns and rows, where rounding becomes visible.
  kivcore::geom::PointT<int> leftTop;
};

// Anchors are cells of the 75-row anchor grid (160 columns, 210 for a wide CEA-708 grid) or
// percentages of the caption area; a rewritten anchor keeps the units of its flag.
const PlacementCase kPlacementCases[] = {
    {"wide 708 grid", kStreamFormat_708_Service1, 42, W::kAnchorID_TopLeft, 105, 37, false, 2, 32,
     Position(R(1, 2), R(37, 75)), 105, 37, {21, 7}},
    {"narrow 708 grid", kStreamFormat_708_Service1, 32, W::kAnchorID_TopLeft, 105, 37, false, 2, 32,
     Position(R(21, 32), R(37, 75)), 105, 37, {21, 7}},
    {"608 with 42 columns keeps 160", kStreamFormat_608_CC1, 42, W::kAnchorID_TopLeft, 80, 0, false, 2, 32,
     Position(R(1, 2), R(0)), 80, 0, {21, 0}},
    {"bottom right at the origin", kStreamFormat_708_Service1, 32, W::kAnchorID_BottomRight, 0, 0, false, 2, 32,
     Position(R(0), R(0)), 160, 10, {0, 0}},
    {"bottom overflow moves up", kStreamFormat_708_Service1, 32, W::kAnchorID_TopLeft, 0, 74, false, 4, 32,
     Position(R(0), R(11, 15)), 0, 55, {0, 11}},
    {"bottom centre, 4 rows", kStreamFormat_708_Service1, 32, W::kAnchorID_BottomCenter, 80, 74, false, 4, 32,
     Position(R(0), R(18, 25)), 80, 74, {0, 11}},
    {"middle centre, relative", kStreamFormat_708_Service1, 32, W::kAnchorID_MiddleCenter, 50, 50, true, 4, 16,
     Position(R(1, 4), R(11, 30)), 50, 50, {8, 5}},
    {"relative overflow rewritten in percent", kStreamFormat_708_Service1, 32, W::kAnchorID_TopLeft, 0, 100, true, 2,
     32, Position(R(0), R(13, 15)), 0, 87, {0, 13}},
    {"relative bottom right at the origin", kStreamFormat_708_Service1, 32, W::kAnchorID_BottomRight, 0, 0, true, 2,
     32, Position(R(0), R(0)), 100, 13, {0, 0}},
    {"more rows than the grid", kStreamFormat_708_Service1, 32, W::kAnchorID_TopLeft, 0, 0, false, 40, 99,
     Position(R(0), R(0)), 0, 0, {0, 0}},
};

TEST(CaptioningRenderableModelWindowTest, PlacementGoldenValues) {
  for (const PlacementCase& c : kPlacementCases) {
    W window(c.format, 15, c.gridColumns, 0.8f, {0, 0});
    // Anchor point and position come first, because CalculateWindowPosition reads both and may
    // write the position back.
    window.SetAnchorID(c.anchor);
    window.SetAnchorPosition(c.horizontal, c.vertical, c.relative);
    window.CalculateWindowPosition(c.rows, c.columns, kCaptionType_PopOn);
    EXPECT_EQ(window.GetPosition(), c.position) << c.name;
    int h = 0, v = 0;
    // Begins as the opposite of the expected flag, so a call that left it untouched would fail in
    // every case.
    bool relative = !c.relative;
    window.GetAnchorPosition(h, v, relative);
    EXPECT_EQ(h, c.newHorizontal) << c.name;
    EXPECT_EQ(v, c.newVertical) << c.name;
    EXPECT_EQ(relative, c.relative) << c.name;
    kivcore::geom::PointT<int> leftTop;
    window.GetWindowLeftTopPoint(leftTop);
    EXPECT_EQ(leftTop, c.leftTop) << c.name;
  }
}

// A relative anchor moved back inside the area stays a percentage, so the decoder's growth
// step (anchor up by 100/15 rounded, then as many rows as lie below the anchor) grows a
// 2-row window by one row, not by four.
TEST(CaptioningRenderableModelWindowTest, RelativeAnchorRegrowsByOneRow) {
  W window(kStreamFormat_708_Service1, 15, 32, 0.8f, {0, 0});
  window.SetAnchorPosition(0, 100, true);
  // Two rows at 100 percent do not fit, so the window moves up to 13/15 and the anchor reads 87.
  window.CalculateWindowPosition(2, 32, kCaptionType_RollUp2);
  int h = 0, v = 0;
  bool relative = false;
  window.GetAnchorPosition(h, v, relative);
  // 100/15 is 6.7, rounded to 7, so the anchor goes from 87 to 80 percent. That is row 12 of 15
  // and leaves 15 - 12 = 3 rows. Stored in cells of 75 the anchor would be 65, then 58, read as 58
  // percent: row 9 and 6 rows.
  const int raised = v - 7;
  const int rows = 15 - ValueWithScale(R(raised, 100), 15, true);
  EXPECT_EQ(rows, 3);
  window.SetAnchorPosition(h, raised, relative);
  window.CalculateWindowPosition(rows, 32, kCaptionType_RollUp3);
  kivcore::geom::PointT<int> leftTop;
  window.GetWindowLeftTopPoint(leftTop);
  // The three rows now fill rows 12 to 14, so the bottom edge has not moved.
  EXPECT_EQ(leftTop.y, 12);
}

TEST(CaptioningRenderableModelWindowTest, WindowWithoutGridNeitherPlacesNorThrows) {
  // Placement divides by the grid size, and boost::rational throws on a zero denominator, so a
  // window of 0 by 0 has to leave its position alone.
  W window(kStreamFormat_Undefined, 0, 0, 0.8f, {0, 0});
  window.SetAnchorPosition(10, 10, false);
  window.CalculateWindowPosition(2, 32, kCaptionType_PopOn);
  EXPECT_EQ(window.GetPosition(), Position(0, 0));
  kivcore::geom::PointT<int> leftTop{7, 7};
  window.GetWindowLeftTopPoint(leftTop);
  EXPECT_EQ(leftTop, (kivcore::geom::PointT<int>{0, -1}));
  EXPECT_EQ(window.GetRow(0), nullptr);
  // With no rows to work on, clearing, rolling and shifting must simply return.
  window.ClearRows(0, 5);
  window.RollUpRows(2);
  window.ShiftRows(-3);
}

TEST(CaptioningRenderableModelWindowTest, PredefinedWindowStyles) {
  struct Case {
    int style;
    CaptioningJustification justification;
    PrintDirection print;
    ScrollDirection scroll;
    CaptioningColor fill;
  };
  // The "unchanged" rows start from a window with non-default values, left as they are.
  const CaptioningColor kStart = kCaptioningColor_Red;
  // Style 0 keeps justification and directions but still sets the fill to black. Style 9 is not
  // predefined and keeps the fill as well.
  const std::vector<Case> cases{
      {0, kCaptioningJustification_Full, kPrintDirection_BottomToTop, kScrollDirection_LeftToRight,
       kCaptioningColor_Black},
      {1, kCaptioningJustification_Left, kPrintDirection_LeftToRight, kScrollDirection_BottomToTop,
       kCaptioningColor_Black},
      {2, kCaptioningJustification_Left, kPrintDirection_LeftToRight, kScrollDirection_BottomToTop,
       kCaptioningColor_Transparent},
      {3, kCaptioningJustification_Center, kPrintDirection_LeftToRight, kScrollDirection_BottomToTop,
       kCaptioningColor_Black},
      {4, kCaptioningJustification_Left, kPrintDirection_LeftToRight, kScrollDirection_BottomToTop,
       kCaptioningColor_Black},
      {5, kCaptioningJustification_Left, kPrintDirection_LeftToRight, kScrollDirection_BottomToTop,
       kCaptioningColor_Transparent},
      {6, kCaptioningJustification_Center, kPrintDirection_LeftToRight, kScrollDirection_BottomToTop,
       kCaptioningColor_Black},
      {7, kCaptioningJustification_Left, kPrintDirection_TopToBottom, kScrollDirection_RightToLeft,
       kCaptioningColor_Black},
      {9, kCaptioningJustification_Full, kPrintDirection_BottomToTop, kScrollDirection_LeftToRight, kStart},
  };
  for (const Case& c : cases) {
    W window = Window608();
    // Styles 1 to 7 use none of these starting values, so a setting that a style failed to apply
    // would show up.
    window.SetWindowJustification(kCaptioningJustification_Full);
    window.SetPrintDirection(kPrintDirection_BottomToTop);
    window.SetScrollDirection(kScrollDirection_LeftToRight);
    window.SetFillColor(kStart);
    window.SetBorderType(ParagraphStyleAttributes::kBorderType_ShadowRight);
    window.SetWindowStyle(c.style);
    EXPECT_EQ(window.GetWindowJustification(), c.justification) << c.style;
    EXPECT_EQ(window.GetPrintDirection(), c.print) << c.style;
    EXPECT_EQ(window.GetScrollDirection(), c.scroll) << c.style;
    EXPECT_EQ(window.GetFillColor(), c.fill) << c.style;
    // The border is cleared in all cases, even for style 9, which changes nothing else checked
    // here.
    EXPECT_EQ(window.GetBorderType(), ParagraphStyleAttributes::kBorderType_None) << c.style;
  }
}

TEST(CaptioningRenderableModelWindowTest, RowOperations) {
  struct Case {
    const char* name;
    // A plain function pointer is enough, since the lambdas in the table capture nothing.
    void (*operation)(W&);
    std::string expected;
  };
  // Rows 10 to 14 start as 'k' to 'o'. Rolling up with 3 kept moves 'n' and 'o' to rows 12 and 13
  // and leaves row 14 empty for new text, so the blank row counts as one of the three. Shifting
  // down 2 pushes 'n' and 'o' off the bottom. The largest negative shift has no positive int
  // counterpart, so negating it would overflow. A range from 12 to 2 clears row 12 alone.
  const std::vector<Case> cases{
      {"roll up keeping 3", [](W& w) { w.RollUpRows(3); }, Letters({{12, 'n'}, {13, 'o'}})},
      {"roll up keeping more than the grid", [](W& w) { w.RollUpRows(20); },
       Letters({{9, 'k'}, {10, 'l'}, {11, 'm'}, {12, 'n'}, {13, 'o'}})},
      {"shift down 2", [](W& w) { w.ShiftRows(2); }, Letters({{12, 'k'}, {13, 'l'}, {14, 'm'}})},
      {"shift up 1", [](W& w) { w.ShiftRows(-1); },
       Letters({{9, 'k'}, {10, 'l'}, {11, 'm'}, {12, 'n'}, {13, 'o'}})},
      {"shift past the grid", [](W& w) { w.ShiftRows(-2147483647 - 1); }, ""},
      {"clear clamped", [](W& w) { w.ClearRows(-5, 100); }, ""},
      {"clear reversed range", [](W& w) { w.ClearRows(12, 2); },
       Letters({{10, 'k'}, {11, 'l'}, {13, 'n'}, {14, 'o'}})},
  };
  for (const Case& c : cases) {
    W window = Window608();
    FillRows(window, 10, 14);
    c.operation(window);
    EXPECT_EQ(DumpWindow(window), c.expected) << c.name;
  }

  // Clearing text keeps the rows themselves.
  W window = Window608();
  FillRows(window, 3, 4);
  window.ClearText();
  EXPECT_EQ(DumpWindow(window), "");
  // The row object is still there without its text, unlike after ClearRows. Row 15 is one past the
  // end, so it is null and creating it does nothing.
  EXPECT_NE(window.GetRow(3), nullptr);
  EXPECT_EQ(window.GetRow(15), nullptr);
  window.CreateRow(15);
  window.CreateRow(-1);
}

// A window keeps the rows it drops for the rows it makes next: one made again is as empty as
// a new one, and a row that someone else still holds (a caller, a copy of the window) is never
// taken back.
TEST(CaptioningRenderableModelWindowTest, RowsMadeAgainAreNewAndHeldRowsStayTheirs) {
  W window = Window608();
  FillRows(window, 10, 14);
  // This pointer makes the test a second owner of row 14, so the window may not hand that row out
  // again after clearing it.
  const W::RowPtr held = window.GetRow(14);
  // Leaves a blank cell away from column 0, which would still be present in row 13 if a reused row
  // were not fully emptied.
  window.GetRow(13)->CreateCell(7);
  window.ClearRows(0, 14);
  // Keeps every new row alive during the loop, so the window cannot pass the check by giving out
  // one row again and again.
  std::vector<W::RowPtr> made;
  for (int r = 0; r < 15; ++r) {
    window.CreateRow(r);
    const W::RowPtr row = window.GetRow(r);
    ASSERT_NE(row, nullptr);
    EXPECT_NE(row, held);
    EXPECT_TRUE(row->IsBlank());
    EXPECT_TRUE(row->HasStyleRuns());
    EXPECT_EQ(row->GetColumnCount(), 32);
    for (int column = 0; column < 32; ++column) EXPECT_EQ(row->GetCell(column), nullptr);
    // Style runs are numbered afresh, as in a new row.
    row->CreateCell(5);
    // Numbering starts at 1 in a remade row too. A counter carried over from earlier use would
    // give a higher number.
    EXPECT_EQ(row->GetStyleRun(5), 1);
    EXPECT_EQ(row->GetCell(5)->GetCharacter(), u' ');
    made.push_back(row);
  }
  // The held row keeps its letter, 'a' + 14, although its window has dropped it and built new
  // ones.
  EXPECT_EQ(held->GetCell(0)->GetCharacter(), u'o');
  made.clear();

  // A copy shares the rows, so the rows it holds are not the original's to take again.
  W other = Window608();
  FillRows(other, 0, 2);
  const W copy = other;
  // Moves all 15 rows off the grid. The first three are still owned by the copy, so the rows
  // filled next must be different objects.
  other.ShiftRows(-15);
  FillRows(other, 0, 2);
  other.GetRow(1)->GetCell(0)->SetCharacter(u'Z', TextAttributes());
  EXPECT_EQ(DumpWindow(copy), Letters({{0, 'a'}, {1, 'b'}, {2, 'c'}}));
  EXPECT_EQ(DumpWindow(other), Letters({{0, 'a'}, {1, 'Z'}, {2, 'c'}}));
}

TEST(CaptioningRenderableModelWindowTest, OpenRowsOnlyInOpenSubtitleWindows) {
  W closed(kStreamFormat_708_Service1, 15, 32, 0.8f, {1536, 864});
  // A grid format has no open rows: creating one returns the kNoOpenRow marker and stores nothing.
  EXPECT_EQ(closed.CreateOpenRow(Position(R(1, 2), R(3, 4)), ParagraphStyleAttributes()), W::kNoOpenRow);
  W::OpenRowMap rows;
  closed.GetOpenRows(rows);
  EXPECT_TRUE(rows.empty());

  // The open format ignores the requested 99 by 99, so the grid is empty and CreateRow has no
  // effect.
  W open(kStreamFormat_Open, 99, 99, 0.8f, {1536, 864});
  std::vector<W::RowPtr> gridRows;
  open.GetRows(gridRows);
  EXPECT_TRUE(gridRows.empty());
  open.CreateRow(0);
  EXPECT_EQ(open.GetRow(0), nullptr);
  // Open rows are numbered from 0 in the order they are made, and the returned number is what
  // GetOpenRow takes.
  EXPECT_EQ(open.CreateOpenRow(Position(R(1, 2), R(3, 4)), ParagraphStyleAttributes()), 0u);
  EXPECT_EQ(open.CreateOpenRow(Position(R(0), R(1, 10)), ParagraphStyleAttributes()), 1u);
  ASSERT_NE(open.GetOpenRow(0), nullptr);
  // The fractions become pixels of the draw area: 1/2 of 1536 is 768 and 3/4 of 864 is 648. For
  // the second row 864/10 is 86.4, which becomes 86.
  EXPECT_EQ(open.GetOpenRow(0)->GetHorizontalStart(), 768);
  EXPECT_EQ(open.GetOpenRow(0)->GetVerticalStart(), 648);
  EXPECT_EQ(open.GetOpenRow(1)->GetVerticalStart(), 86);
  EXPECT_EQ(open.GetOpenRow(2), nullptr);

  // Without a draw area the row sits at the origin rather than dividing by nothing.
  W unsized(kStreamFormat_Open, 99, 99, 0.8f, {0, 0});
  EXPECT_EQ(unsized.CreateOpenRow(Position(R(1, 2), R(1, 2)), ParagraphStyleAttributes()), 0u);
  EXPECT_EQ(unsized.GetOpenRow(0)->GetHorizontalStart(), 0);
}

TEST(CaptioningRenderableModelWindowTest, CopiesShareAndClonesOwnTheText) {
  W grid = Window608();
  FillRows(grid, 2, 2);
  const W gridCopy = grid;
  const auto gridClone = grid.Clone();
  // The copy holds the same row object and shows 'Z', while the clone made before the change keeps
  // 'c', the letter for row 2.
  grid.GetRow(2)->GetCell(0)->SetCharacter(u'Z', TextAttributes());
  EXPECT_EQ(DumpWindow(gridCopy), "2|Z\n");
  EXPECT_EQ(DumpWindow(*gridClone), "2|c\n");

  W open(kStreamFormat_Open, 99, 99, 0.8f, {1536, 864});
  open.CreateOpenRow(Position(R(0), R(0)), ParagraphStyleAttributes());
  open.GetOpenRow(0)->AddText(u"Hi", TextSpanAttributes(), 1.5f);
  const W openCopy = open;
  const auto openClone = open.Clone();
  // In an open window this removes the spans and keeps the row. The copy shares that row and loses
  // its text too, but the clone still has "Hi".
  open.ClearText();
  EXPECT_NE(open.GetOpenRow(0), nullptr);
  EXPECT_EQ(openCopy.GetOpenRow(0)->GetOpenSpan(0), nullptr);
  ASSERT_NE(openClone->GetOpenRow(0)->GetOpenSpan(0), nullptr);
  EXPECT_EQ(openClone->GetOpenRow(0)->GetOpenSpan(0)->GetText(), u"Hi");
}

}  // namespace
}  // namespace kivcaptioning
