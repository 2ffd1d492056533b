/*
 * Checks how a caption's paragraphs become a window: how they are grouped, where the window sits
 * and how large it is, and which command bytes define it. CaptionOf builds the caption, WindowFor
 * sets up a window from all its paragraphs, and Commands turns that window into bytes. Positions
 * are fractions of the screen on a grid of 15 rows and 32 columns, or 42 when wide, while anchors
 * count five units to a cell.
 */
#include <gtest/gtest.h>

#include "cea708/Caption708EncoderTestUtil.h"

namespace kivcaptioning {
namespace {

using Fraction = boost::rational<int>;
using testutil::Anchored;
using testutil::Hex;
using testutil::Line708;
using testutil::MakeCaption;
using testutil::Seconds;

using Anchor = ParagraphStyleAttributes;

std::shared_ptr<Caption> CaptionOf(CaptionType type,
                                   std::initializer_list<std::shared_ptr<CaptionTextParagraph>> rows) {
  return MakeCaption(Seconds(1), Seconds(2), type, rows);
}

// All the paragraphs go in as one group, without passing through GroupParagraphsIntoWindows. The
// id is set before any commands are made because the first command byte carries it, 98 being
// window 0. A failed set-up is reported here but the window is still returned.
Encode708Window WindowFor(const Caption& caption, bool wide = false) {
  Encode708Window window;
  window.mWindowID = 0;
  EXPECT_TRUE(window.SetUpFromCaption(caption, caption.GetCaptionTextParagraphs(), wide));
  return window;
}

BinaryData Commands(const Encode708Window& window) {
  BinaryData out;
  window.AppendWindowCommands(out);
  return out;
}

TEST(Caption708EncoderWindowTest, WorkedGeometry) {
  const auto popOn = CaptionOf(kCaptionType_PopOn, {Line708(10, 14, u"HELLO", Anchored(Anchor::kAnchorID_BottomLeft))});
  const Encode708Window p = WindowFor(*popOn);
  EXPECT_EQ(p.mPosition, Position(Fraction(0), Fraction(14, 15)));
  EXPECT_EQ(p.mRows, 1);
  // The window begins at the screen's left edge, not at the text, so 10 columns of offset and 5
  // letters make 15.
  EXPECT_EQ(p.mColumns, 15);
  EXPECT_EQ(p.mAnchorHorizontal, 0);
  // A bottom anchor lies on the lower edge of the last row: 15 rows of five units are 75, or 4B in
  // the command.
  EXPECT_EQ(p.mAnchorVertical, 75);
  EXPECT_FALSE(p.mVisible);
  // 60 is anchor 6 with rows less one, 0E is 15 columns less one, and 11 is window style 2 with
  // pen style 1.
  EXPECT_EQ(Commands(p), Hex("98 00 4B 00 60 0E 11"));

  const auto rollUp = CaptionOf(kCaptionType_RollUp2, {Line708(10, 14, u"HI", Anchored(Anchor::kAnchorID_BottomLeft))});
  const Encode708Window r = WindowFor(*rollUp);
  // The caption's row is the bottom line of the roll-up, so two rows ending at row 14 begin at row
  // 13.
  EXPECT_EQ(r.mPosition, Position(Fraction(0), Fraction(13, 15)));
  EXPECT_EQ(r.mRows, 2);
  EXPECT_EQ(r.mColumns, 32);
  EXPECT_EQ(r.mAnchorVertical, 75);
  // Bit 0x20 in the second byte marks the window visible at once, which the pop-on window leaves
  // clear until its flip.
  EXPECT_EQ(Commands(r), Hex("98 20 4B 00 61 1F 11"));
  // The edges name the last column and row inside the window, not the ones after it.
  EXPECT_EQ(r.GetRightEdge(), Fraction(31, 32));
  EXPECT_EQ(r.GetBottomEdge(), Fraction(14, 15));
}

TEST(Caption708EncoderWindowTest, ParagraphsGroupByTheirDistanceFromTheHead) {
  struct Row {
    std::vector<std::pair<int, int>> cells;  // column, row
    std::vector<std::size_t> sizes;
  };
  const Row rows[] = {
      {{{0, 2}, {4, 13}}, {1, 1}},  // the top one further left: two windows
      {{{4, 2}, {0, 13}}, {2}},     // the bottom one further left comes first: one window
      {{{0, 10}, {0, 12}, {0, 14}}, {2, 1}},
      {{{3, 5}, {3, 5}}, {1}},  // one position counts once
  };
  // The head of a group is its leftmost paragraph. In the table a paragraph 11 rows below the head
  // starts a new window, while one 11 rows above joins. The distance is taken from the head and
  // not from the neighbour: rows 10 and 12 share a window, but row 14 is 4 from the head and is
  // split off.
  for (const Row& row : rows) {
    auto caption = std::make_shared<Caption>();
    for (const auto& [column, line] : row.cells) caption->AppendCaptionTextParagraph(Line708(column, line, u"ab"));
    std::vector<Caption708ParagraphGroup> groups;
    GroupParagraphsIntoWindows(*caption, groups);
    std::vector<std::size_t> sizes;
    for (const auto& group : groups) sizes.push_back(group.size());
    EXPECT_EQ(sizes, row.sizes);
  }
  // The one window of the second row spans rows 2 to 13.
  const auto caption = CaptionOf(kCaptionType_PopOn, {Line708(4, 2, u"ab"), Line708(0, 13, u"ab")});
  EXPECT_EQ(WindowFor(*caption).mRows, 12);
}

TEST(Caption708EncoderWindowTest, WindowStylesAndAttributes) {
  ParagraphStyleAttributes black = Anchored(Anchor::kAnchorID_BottomLeft);
  black.SetFillColor(kCaptioningColor_Black);
  const Encode708Window plain = WindowFor(*CaptionOf(kCaptionType_PopOn, {Line708(0, 14, u"A", black)}));
  // Style 1 already stands for this black fill, so the seven bytes of DefineWindow are enough and
  // no SetWindowAttributes follows.
  EXPECT_EQ(plain.mWindowStyle, 1);
  EXPECT_EQ(Commands(plain).size(), 7u);

  ParagraphStyleAttributes bordered = black;
  bordered.SetBorderType(Anchor::kBorderType_ShadowRight);
  const BinaryData withBorder = Commands(WindowFor(*CaptionOf(kCaptionType_PopOn, {Line708(0, 14, u"A", bordered)})));
  // Style 2, then SetWindowAttributes: black fill, border type 5 (bits 1-0 in byte 2, bit 2
  // in byte 3), word wrap, left to right, bottom to top, justified left.
  EXPECT_EQ(withBorder, Hex("98 00 4B 00 60 00 11 97 00 40 CC 00"));

  ParagraphStyleAttributes vertical = black;
  vertical.SetPrintDirection(kPrintDirection_TopToBottom);
  vertical.SetScrollDirection(kScrollDirection_RightToLeft);
  // Printing downwards with lines moving left matches a preset of its own, style 7.
  EXPECT_EQ(WindowFor(*CaptionOf(kCaptionType_PopOn, {Line708(0, 0, u"A", vertical)})).mWindowStyle, 7);

  ParagraphStyleAttributes translucent = black;
  translucent.SetFillColor(CaptioningColor(0.0f, 0.0f, 1.0f, kAlphaValue_Translucent));
  // 83 is opacity 2 with blue at level 3. 4C differs from the CC above only in the border type's
  // high bit, as there is no border.
  EXPECT_EQ(Commands(WindowFor(*CaptionOf(kCaptionType_PopOn, {Line708(0, 14, u"A", translucent)}))),
            Hex("98 00 4B 00 60 00 11 97 83 00 4C 00"));
}

// Anchors pick their point of the window; a paragraph without a grid anchor (free
// positioned, unset, multiple) is anchored at the window's top-left corner.
TEST(Caption708EncoderWindowTest, AnchorPoints) {
  struct Row {
    Anchor::AnchorID anchor;
    bool wide;
    int column, row;
    int anchorID, horizontal, vertical;
  };
  // The centre row can be traced: two letters at column 8 make a window of 10 columns from column
  // 0, whose middle is 5 columns or 25 units across. Row 5 starts at 25 units and its middle is
  // 2.5 further down.
  const Row rows[] = {
      {Anchor::kAnchorID_FreePositioned, false, 8, 5, 0, 0, 25},  {Anchor::kAnchorID_Unset, false, 8, 5, 0, 0, 25},
      {Anchor::kAnchorID_Multiple, false, 8, 5, 0, 0, 25},        {Anchor::kAnchorID_TopLeft, false, 8, 5, 0, 0, 25},
      {Anchor::kAnchorID_CenterCenter, false, 8, 5, 4, 25, 27},  // 27.5 rounds down
      {Anchor::kAnchorID_TopRight, true, 40, 0, 2, 210, 0},      // to the right edge
      {Anchor::kAnchorID_BottomRight, false, 30, 14, 8, 160, 75},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.anchor);
    const auto caption = CaptionOf(kCaptionType_PopOn, {Line708(row.column, row.row, u"ab", Anchored(row.anchor))});
    auto paragraph = caption->GetCaptionTextParagraph(0);
    if (row.wide) {
      // Line708 places on the 32-column grid, where column 40 would be off the screen, so a wide
      // row is placed again in 42nds. Its right edge is then 42 columns of five units, or 210.
      paragraph->SetCaptionPosition(Position(Fraction(row.column, 42), Fraction(row.row, 15)));
    }
    const Encode708Window window = WindowFor(*caption, row.wide);
    EXPECT_EQ(window.mAnchorID, row.anchorID);
    EXPECT_EQ(window.mAnchorHorizontal, row.horizontal);
    EXPECT_EQ(window.mAnchorVertical, row.vertical);
    // The fifth byte holds the anchor in its high half and the rows less one in its low half.
    EXPECT_EQ(Commands(window)[4] >> 4, row.anchorID);
  }
}

TEST(Caption708EncoderWindowTest, RollUpWindowsTakeTheirDepthWithinTheScreen) {
  const auto top = CaptionOf(kCaptionType_RollUp4, {Line708(3, 0, u"ab")});
  const Encode708Window w = WindowFor(*top);
  // Four rows ending at row 0 would begin at row -3, so the window is moved down to the top of the
  // screen and keeps its full depth.
  EXPECT_EQ(w.mPosition, Position(Fraction(0), Fraction(0)));
  EXPECT_EQ(w.mRows, 4);
  EXPECT_EQ(w.mColumns, 32);
  EXPECT_TRUE(w.mVisible);

  ParagraphStyleAttributes down;
  down.SetScrollDirection(kScrollDirection_TopToBottom);
  const Encode708Window d = WindowFor(*CaptionOf(kCaptionType_RollUp3, {Line708(0, 14, u"ab", down)}));
  // When lines scroll downwards the caption's row is the first line. Three rows from row 14 would
  // pass the bottom, so the window is moved up to row 12.
  EXPECT_EQ(d.mPosition.GetY(), Fraction(12, 15));
  EXPECT_EQ(d.mRows, 3);
  EXPECT_TRUE(d.mNeedsWindowAttributes);

  // Vertical text spans the screen's height.
  ParagraphStyleAttributes vertical;
  vertical.SetPrintDirection(kPrintDirection_TopToBottom);
  vertical.SetScrollDirection(kScrollDirection_RightToLeft);
  const Encode708Window v = WindowFor(*CaptionOf(kCaptionType_RollUp2, {Line708(30, 3, u"ab", vertical)}));
  EXPECT_EQ(v.mRows, 15);
  // With vertical text the roll-up depth counts columns: the two end at the caption's column 30
  // and so begin at 29.
  EXPECT_EQ(v.mColumns, 2);
  EXPECT_EQ(v.mPosition, Position(Fraction(29, 32), Fraction(0)));
}

// A paragraph never placed, or placed off the screen, is laid out at the screen's edge; an
// empty line still makes a window of one cell.
TEST(Caption708EncoderWindowTest, PositionsOutsideTheScreenAreHeldToIt) {
  auto unplaced = std::make_shared<CaptionTextParagraph>();
  unplaced->AppendCaptionTextSpan(testutil::Span(u"abc"));
  const Encode708Window u = WindowFor(*CaptionOf(kCaptionType_PopOn, {unplaced}));
  EXPECT_EQ(u.mPosition, Position(Fraction(0), Fraction(0)));
  EXPECT_EQ(u.mColumns, 3);

  auto far = Line708(0, 0, u"abc");
  far->SetCaptionPosition(Position(Fraction(7, 2), Fraction(-3)));
  const Encode708Window f = WindowFor(*CaptionOf(kCaptionType_PopOn, {far}));
  EXPECT_EQ(f.mPosition, Position(Fraction(0), Fraction(0)));
  // The column is held to the last one, 31, and the three letters from there are cut off at the
  // screen's 32 columns.
  EXPECT_EQ(f.mColumns, 32);

  const Encode708Window e = WindowFor(*CaptionOf(kCaptionType_PopOn, {Line708(0, 3, u"")}));
  EXPECT_EQ(e.mColumns, 1);
  // The command carries columns less one, so the minimum of one column keeps this byte from going
  // below zero.
  EXPECT_EQ(Commands(e)[5], 0x00);
}

}  // namespace
}  // namespace kivcaptioning
