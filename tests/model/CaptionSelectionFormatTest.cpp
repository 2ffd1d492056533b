/*
 * Checks how a caption reports the format and position of a stretch of its text, and how a new
 * caption takes its look from an earlier one. A selection is a begin and an exclusive end
 * position, counted across paragraphs with one position for the separator between them; equal
 * numbers make a caret. GetFormatInfo folds what it finds into a shared CaptionFormatInfo: a first
 * call passes true, and a later call passing false adds another caption to the same result. Many
 * of its getters return a value and also set a flag telling whether everything folded so far
 * agrees on it.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "kivcaptioning/Caption.h"
#include "kivcaptioning/CaptionFormatInfo.h"
#include "model/CaptionModelTestUtil.h"

namespace kivcaptioning {
namespace {

using A = TextSpanAttributes;
using P = ParagraphStyleAttributes;
using R = boost::rational<int>;
using Selection = std::pair<std::size_t, std::size_t>;
using kivcore::UTF16String;
using kivcore::geom::RectT;
using kivmediatypes::TickTime;
using testutil::AtCell;
using testutil::Cell;
using testutil::CellOf;
using testutil::MakeLine;
using testutil::MakeParagraph;
using testutil::MakeSpan;
using testutil::MakeStyledSpan;

constexpr StreamFormat k608 = kStreamFormat_608_CC1;
// The end lies past any real text, so the whole caption is covered without working out its length.
constexpr Selection kWhole{0, SIZE_MAX};

// Edits handed to MakeStyledSpan, which give a span one attribute that sets it apart from its
// neighbours.
const auto kItalic = [](A& a) { a.SetItalicized(true); };
const auto kBold = [](A& a) { a.SetBolded(true); };

// Reads one selection into a fresh format on a 32 by 15 grid. The final true starts a new result,
// so nothing from an earlier caption takes part; tests that fold a second caption call
// GetFormatInfo themselves with false.
std::shared_ptr<CaptionFormatInfo> FormatOf(const Caption& caption, const Selection& selection) {
  auto info = std::make_shared<CaptionFormatInfo>();
  caption.GetFormatInfo(info, selection, 32, 15, true);
  return info;
}

// The font size serves as a marker: giving neighbouring spans different sizes shows which of them
// a selection was read from.
std::shared_ptr<CaptionTextSpan> Sized(const UTF16String& text, float size) { return MakeSpan(text, size); }

TEST(CaptionSelectionFormatTest, LastSpanSelection) {
  struct Case {
    const char* name;
    std::vector<std::shared_ptr<CaptionTextParagraph>> paragraphs;
    Selection selection;
  };
  // An existing last span gives its own range: with ab and cd in two paragraphs the separator is
  // position 2, so cd is {3, 5}. Where the last span is missing or null, a caret one position
  // before the end of the text is expected. So ab followed by a paragraph without spans ends at 3
  // and gives {2, 2}, while ab followed by a null span ends at 2 and gives {1, 1}. A null
  // paragraph adds no separator, hence {1, 1} there too.
  const Case cases[] = {
      {"no paragraphs", {}, {0, 0}},
      {"one span", {MakeParagraph({MakeSpan(u"abc")})}, {0, 3}},
      {"two paragraphs", {MakeParagraph({MakeSpan(u"ab")}), MakeParagraph({MakeSpan(u"cd")})}, {3, 5}},
      {"one-character last span", {MakeParagraph({MakeSpan(u"ab"), MakeSpan(u"c")})}, {2, 3}},
      {"empty last span", {MakeParagraph({MakeSpan(u"ab"), MakeSpan(u"")})}, {2, 2}},
      {"only an empty span", {MakeParagraph({MakeSpan(u"")})}, {0, 0}},
      {"last paragraph without spans", {MakeParagraph({MakeSpan(u"ab")}), MakeParagraph({})}, {2, 2}},
      {"null last paragraph", {MakeParagraph({MakeSpan(u"ab")}), nullptr}, {1, 1}},
      {"null last span", {MakeParagraph({MakeSpan(u"ab"), nullptr})}, {1, 1}},
      {"null only span", {MakeParagraph({MakeSpan(u"ab")}), MakeParagraph({nullptr})}, {2, 2}},
  };
  for (const auto& c : cases) {
    Caption caption;
    for (const auto& paragraph : c.paragraphs) caption.AppendCaptionTextParagraph(paragraph);
    // Starts at a value no row expects, so the caption without paragraphs passes only if the call
    // really writes {0, 0}.
    Selection selection{99, 99};
    caption.GetLastSpanSelection(selection);
    EXPECT_EQ(selection, c.selection) << c.name;
  }
}

// The last span's selection read back: the format of the caption's end.
TEST(CaptionSelectionFormatTest, LastSpanSelectionReadsTheLastSpansFormat) {
  struct Case {
    const char* name;
    std::vector<std::shared_ptr<CaptionTextParagraph>> paragraphs;
    float size;
  };
  const Case cases[] = {
      {"one span", {MakeParagraph({Sized(u"abc", 60)})}, 60},
      {"second paragraph", {MakeParagraph({Sized(u"ab", 60)}), MakeParagraph({Sized(u"cd", 50)})}, 50},
      {"one character", {MakeParagraph({Sized(u"ab", 60), Sized(u"c", 50)})}, 50},
      // The caret after the last character reads it, not the empty span.
      {"empty last span", {MakeParagraph({Sized(u"ab", 60), Sized(u"", 50)})}, 60},
      {"only an empty span", {MakeParagraph({Sized(u"", 50)})}, 50},
  };
  for (const auto& c : cases) {
    Caption caption;
    for (const auto& paragraph : c.paragraphs) caption.AppendCaptionTextParagraph(paragraph);
    Selection selection;
    caption.GetLastSpanSelection(selection);
    const auto info = FormatOf(caption, selection);
    // Starts false, so the check below shows that the getter sets the flag; a single span was
    // read, hence nothing can disagree.
    bool common = false;
    EXPECT_EQ(info->GetFontSize(common), c.size) << c.name;
    EXPECT_TRUE(common) << c.name;
  }
}

TEST(CaptionSelectionFormatTest, SelectionFoldsParagraphAndSpanStyles) {
  Caption caption;
  const auto first = MakeParagraph({MakeStyledSpan(u"ab", kItalic), MakeStyledSpan(u"cd",
                                                                                   [](A& a) {
                                                                                     a.SetItalicized(true);
                                                                                     a.SetUnderlined(true);
                                                                                   })},
                                   P::kAnchorID_TopRight);
  first->SetReferencedStyleID(u"s1");
  // This is a copy of the attributes, so the changes reach the paragraph only once they are set
  // back below.
  P style = first->GetParagraphStyleAttributes();
  style.SetTextAlignment(P::kTextAlignment_Right);
  style.SetLineSpacing(20);
  first->SetParagraphStyleAttributes(style);
  caption.AppendCaptionTextParagraph(first);
  // The null paragraph between the two must be skipped and takes no text position: ef starts at 5,
  // right after the one separator at 4.
  caption.AppendCaptionTextParagraph(nullptr);
  const auto last = MakeParagraph({MakeStyledSpan(u"ef",
                                                  [](A& a) {
                                                    a.SetItalicized(true);
                                                    a.SetFontSize(60.0f);
                                                  })},
                                  P::kAnchorID_BottomCenter);
  last->SetReferencedStyleID(u"s2");
  caption.AppendCaptionTextParagraph(last);

  struct Case {
    const char* name;
    Selection selection;
    bool underlineCommon;
    bool sizeCommon;
    P::AnchorID anchor;
    bool styleCommon;
  };
  // Text positions: ab 0-1, cd 2-3, separator 4, ef 5-6.
  const Case cases[] = {
      {"whole caption", kWhole, false, false, P::kAnchorID_Multiple, false},
      {"ab", {0, 2}, true, true, P::kAnchorID_TopRight, true},
      {"b and c", {1, 3}, false, true, P::kAnchorID_TopRight, true},
      {"cd to e", {2, 6}, false, false, P::kAnchorID_Multiple, false},
      {"caret after e", {6, 6}, true, true, P::kAnchorID_BottomCenter, true},
  };
  for (const auto& c : cases) {
    const auto info = FormatOf(caption, c.selection);
    bool common = false;
    EXPECT_TRUE(info->GetIsItalicized(common)) << c.name;
    EXPECT_TRUE(common) << c.name;
    // The returned value is ignored here, as a mixed selection has no single answer; the flag is
    // what the row describes.
    info->GetIsUnderlined(common);
    EXPECT_EQ(common, c.underlineCommon) << c.name;
    info->GetFontSize(common);
    EXPECT_EQ(common, c.sizeCommon) << c.name;
    EXPECT_EQ(info->GetAnchorID(), c.anchor) << c.name;
    info->GetStyleName(common);
    EXPECT_EQ(common, c.styleCommon) << c.name;
  }

  // The first paragraph's alignment and spacing when it is the one selected.
  const auto info = FormatOf(caption, {0, 2});
  bool common = false;
  EXPECT_EQ(info->GetTextAlignment(common), P::kTextAlignment_Right);
  EXPECT_EQ(info->GetLineSpacing(common), 20);
  EXPECT_EQ(info->GetStyleName(common), u"s1");
}

// Italic comes from ab and is kept although cd lacks it; the disagreement shows in the flag alone.
// The flag starts true so that a getter which left it untouched would fail.
TEST(CaptionSelectionFormatTest, WholeCaptionKeepsTheFirstValueOfAMixedAttribute) {
  Caption caption;
  caption.AppendCaptionTextParagraph(MakeParagraph({MakeStyledSpan(u"ab", kItalic), MakeSpan(u"cd")}));
  const auto info = FormatOf(caption, kWhole);
  bool common = true;
  EXPECT_TRUE(info->GetIsItalicized(common));
  EXPECT_FALSE(common);
}

TEST(CaptionSelectionFormatTest, SeparatorSelectionsFindASpanWhenFoldedLater) {
  // Positions: ab 0-1, separator 2, cd 3-4.
  Caption caption;
  caption.AppendCaptionTextParagraph(MakeParagraph({Sized(u"ab", 60)}));
  caption.AppendCaptionTextParagraph(MakeParagraph({Sized(u"cd", 50)}));
  struct Case {
    const char* name;
    Selection selection;
    float size;  // read alone
  };
  // A caret normally reads the character before it, but at 3 that is the separator, so cd's size
  // 50 is expected. Selecting the separator itself, {2, 3}, counts as the paragraph it ends and
  // gives ab's size 60.
  const Case cases[] = {
      {"caret at the start of cd", {3, 3}, 50},
      {"the separator", {2, 3}, 60},
  };
  for (const auto& c : cases) {
    bool common = false;
    EXPECT_EQ(FormatOf(caption, c.selection)->GetFontSize(common), c.size) << c.name;
    EXPECT_TRUE(common) << c.name;

    // Folded after another caption of size 40 the span is still read, and differs.
    Caption other;
    other.AppendCaptionTextParagraph(MakeParagraph({Sized(u"xy", 40)}));
    auto info = FormatOf(other, kWhole);
    caption.GetFormatInfo(info, c.selection, 32, 15, false);
    // The value folded first wins, so 40 stays although 50 or 60 was added; the cleared flag is
    // the proof that the second span was found at all.
    EXPECT_EQ(info->GetFontSize(common), 40.0f) << c.name;
    EXPECT_FALSE(common) << c.name;
  }
}

TEST(CaptionSelectionFormatTest, SelectionBlock) {
  Caption caption;
  const auto first = MakeLine(10, 1, P::kAnchorID_FreePositioned);
  first->SetCaptionPosition(AtCell(11, 13, 32, 15));
  const auto second = MakeLine(6, 1, P::kAnchorID_FreePositioned);
  second->SetCaptionPosition(AtCell(13, 14, 32, 15));
  caption.AppendCaptionTextParagraph(first);
  caption.AppendCaptionTextParagraph(second);

  struct Case {
    const char* name;
    Selection selection;
    RectT<int> start;
    RectT<int> block;
  };
  // Text positions: first line 0-10, second 11-17.
  const Case cases[] = {
      {"whole", kWhole, {}, {11, 13, 10, 2}},
      {"second line", {12, 14}, {}, {13, 14, 6, 1}},
      {"both lines", {9, 12}, {}, {11, 13, 10, 2}},
      {"from a given rectangle", kWhole, {0, 0, 5, 1}, {0, 0, 10, 2}},
  };
  for (const auto& c : cases) {
    RectT<int> rect = c.start;
    caption.GetSelectionPositioningInfo(c.selection, 32, 15, rect);
    EXPECT_EQ(rect, c.block) << c.name;
  }

  // The same block must come out of GetFormatInfo, split into position, line width and block
  // height.
  const auto info = FormatOf(caption, kWhole);
  bool common = false;
  EXPECT_EQ(info->GetPositionX(common), 11);
  EXPECT_EQ(info->GetPositionY(common), 13);
  EXPECT_EQ(info->GetMaxLineWidth(), 10);
  EXPECT_EQ(info->GetMaxBlockHeight(), 2);

  // A block reaching past the grid is cut at its edges.
  Caption edge;
  const auto wide = MakeLine(10, 2, P::kAnchorID_FreePositioned);
  // Ten columns from 28 would end at 38 and two rows from 14 at 16; the grid ends at 32 and 15,
  // which leaves 4 by 1.
  wide->SetCaptionPosition(AtCell(28, 14, 32, 15));
  edge.AppendCaptionTextParagraph(wide);
  RectT<int> rect;
  edge.GetSelectionPositioningInfo(kWhole, 32, 15, rect);
  EXPECT_EQ(rect, RectT<int>(28, 14, 4, 1));
}

TEST(CaptionSelectionFormatTest, UnplacedParagraphsGiveASaturatedBlock) {
  // Unplaced coordinates are INT_MIN: the edges are worked out without overflow.
  Caption caption;
  const auto placed = MakeLine(5);
  placed->SetCaptionPosition(AtCell(10, 3, 32, 15));
  caption.AppendCaptionTextParagraph(placed);
  caption.AppendCaptionTextParagraph(MakeLine(5));
  RectT<int> rect;
  caption.GetSelectionPositioningInfo(kWhole, 32, 15, rect);
  // The left edge is INT_MIN and the right edge is not negative, so the true width is larger than
  // an int can hold and is held at INT_MAX. The height behaves the same way.
  EXPECT_EQ(rect, RectT<int>(INT_MIN, INT_MIN, INT_MAX, INT_MAX));
}

TEST(CaptionSelectionFormatTest, RegionTypeAndNullFormat) {
  Caption caption;
  caption.AppendCaptionTextParagraph(MakeParagraph({MakeSpan(u"ab")}));
  caption.SetCaptionType(kCaptionType_RollUp3);
  caption.SetReferencedRegionID(u"r1");
  auto info = FormatOf(caption, kWhole);
  bool common = false;
  EXPECT_EQ(info->GetCaptionType(common), kCaptionType_RollUp3);
  EXPECT_EQ(info->GetRegionName(common), u"r1");
  // The flag is overwritten by each getter, so this checks the region name, the last one read.
  EXPECT_TRUE(common);

  // The copy starts out equal to the first caption, so the differences folded below are just the
  // three set here.
  Caption other = caption;
  other.SetReferencedRegionID(u"r2");
  other.SetRegionArea({10, 80, 80, 10}, true);
  other.SetCaptionType(kCaptionType_PopOn);
  // Passing false keeps the first caption's values in info and compares the second caption with
  // them.
  other.GetFormatInfo(info, kWhole, 32, 15, false);
  info->GetRegionName(common);
  EXPECT_FALSE(common);
  info->GetCaptionType(common);
  EXPECT_FALSE(common);
  RectT<float> area;
  bool percent = false;
  EXPECT_FALSE(info->GetRegionArea(area, percent, common));  // the first caption had none
  EXPECT_FALSE(common);

  // A null format is left null: the call must neither fail nor create one.
  std::shared_ptr<CaptionFormatInfo> none;
  caption.GetFormatInfo(none, kWhole, 32, 15, true);
  EXPECT_EQ(none, nullptr);
}

// The two times differ, so a constructor that mixed up begin and end would be noticed.
const TickTime kBegin(254016000000);
const TickTime kEnd(2 * 254016000000);

TEST(CaptionSelectionFormatTest, NewCaptionWithoutPrevious) {
  struct Case {
    StreamFormat format;
    int columns, rows;
    int lineHeight;
    Cell cell;
  };
  // The new line is centred and sits on the bottom edge: the column is half the grid, 1920 / 2 =
  // 960 or 32 / 2 = 16, and the row is the grid height less one line, 1080 - 60 = 1020 or 15 - 1 =
  // 14.
  const Case cases[] = {
      {kStreamFormat_Open, 1920, 1080, 60, {960, 1020}},
      {k608, 32, 15, 1, {16, 14}},
  };
  for (const auto& c : cases) {
    const Caption caption(kBegin, kEnd, nullptr, c.format, c.columns, c.rows);
    EXPECT_EQ(caption.GetBeginTime(), kBegin);
    EXPECT_EQ(caption.GetEndTime(), kEnd);
    EXPECT_EQ(caption.GetCaptionType(), kCaptionType_PopOn);
    // Asserted rather than expected, because the lines below reach into the paragraph and its span
    // and cannot go on without them. The new caption holds one empty span, which carries the
    // format for text still to be typed.
    ASSERT_EQ(caption.GetNumParagraphs(), 1u);
    const auto paragraph = caption.GetCaptionTextParagraph(0);
    ASSERT_EQ(paragraph->GetNumSpans(), 1u);
    EXPECT_TRUE(paragraph->GetCaptionTextSpan(0)->IsEmpty());
    const A style = paragraph->GetCaptionTextSpan(0)->GetTextSpanStyleAttributes();
    EXPECT_EQ(style.GetFontSize(), 40.0f);
    EXPECT_EQ(style.GetBackgroundColor(), kCaptioningColor_Transparent);
    EXPECT_EQ(style.GetTextEdge(), A::kTextEdge_None);
    EXPECT_EQ(testutil::AnchorOf(paragraph), P::kAnchorID_BottomCenter);
    EXPECT_EQ(paragraph->GetParagraphLineHeight(), c.lineHeight);
    EXPECT_EQ(CellOf(paragraph, c.columns, c.rows), c.cell);
  }
  // Positions are fractions of the grid, and boost::rational throws on a zero denominator, so a
  // grid without rows or columns is refused.
  EXPECT_THROW(Caption(kBegin, kEnd, nullptr, k608, 32, 0), boost::bad_rational);
  EXPECT_THROW(Caption(kBegin, kEnd, nullptr, k608, 0, 15), boost::bad_rational);
}

TEST(CaptionSelectionFormatTest, NewCaptionTakesTheLookOfThePrevious) {
  auto previous = std::make_shared<Caption>();
  previous->AppendCaptionTextParagraph(MakeParagraph({MakeSpan(u"first")}, P::kAnchorID_TopLeft));
  previous->AppendCaptionTextParagraph(
      MakeParagraph({MakeSpan(u"ab"), MakeStyledSpan(u"cdef", kItalic)}, P::kAnchorID_TopRight));
  previous->SetCaptionType(kCaptionType_RollUp2);
  previous->SetRegionArea({10, 80, 80, 10}, true);
  previous->SetRegionDisplayAlignment(kRegionDisplayAlignment_After);
  previous->SetReferencedRegionID(u"r1");

  const Caption caption(kBegin, kEnd, previous, k608, 32, 15);
  const auto paragraph = caption.GetCaptionTextParagraph(0);
  EXPECT_TRUE(paragraph->GetCaptionTextSpan(0)->GetTextSpanStyleAttributes().IsItalicized());
  EXPECT_EQ(testutil::AnchorOf(paragraph), P::kAnchorID_TopRight);
  // A top right anchor places the line at the right edge, column 32, and in row 0.
  EXPECT_EQ(CellOf(paragraph, 32, 15), (Cell{32, 0}));
  EXPECT_EQ(caption.GetCaptionType(), kCaptionType_RollUp2);
  RectT<float> area;
  bool percent = false;
  ASSERT_TRUE(caption.GetRegionArea(area, percent));
  EXPECT_EQ(area, RectT<float>(10, 80, 80, 10));
  EXPECT_TRUE(percent);
  EXPECT_EQ(caption.GetRegionDisplayAlignment(), kRegionDisplayAlignment_After);
  UTF16String id;
  EXPECT_TRUE(caption.GetReferencedRegionID(id));
  EXPECT_EQ(id, u"r1");

  // A one-character last span gives its own format, not that of the character before it.
  auto single = std::make_shared<Caption>();
  // The last span's selection is {2, 3} here. A caret at 2 would read b and bring bold instead of
  // italic, so the range has to reach the constructor as it is.
  single->AppendCaptionTextParagraph(MakeParagraph({MakeStyledSpan(u"ab", kBold), MakeStyledSpan(u"c", kItalic)}));
  const Caption afterSingle(kBegin, kEnd, single, k608, 32, 15);
  const A style = afterSingle.GetCaptionTextParagraph(0)->GetCaptionTextSpan(0)->GetTextSpanStyleAttributes();
  EXPECT_TRUE(style.IsItalicized());
  EXPECT_FALSE(style.IsBolded());
}

// The corner is that of the block around the free lines: the smallest column, 6, comes from the
// second line and the smallest row, 5, from the first, so the new line starts where neither of
// them does.
TEST(CaptionSelectionFormatTest, NewCaptionAfterFreeTextStartsAtItsCorner) {
  auto previous = std::make_shared<Caption>();
  for (Cell cell : {Cell{10, 5}, Cell{6, 7}}) {
    const auto line = MakeLine(8, 1, P::kAnchorID_FreePositioned);
    line->SetCaptionPosition(AtCell(cell.column, cell.row, 32, 15));
    previous->AppendCaptionTextParagraph(line);
  }
  const Caption caption(kBegin, kEnd, previous, k608, 32, 15);
  EXPECT_EQ(caption.GetCaptionTextParagraph(0)->GetCaptionPosition(), AtCell(6, 5, 32, 15));

  // Unplaced free text has no corner inside the grid: the new line is moved into it.
  auto unplaced = std::make_shared<Caption>();
  unplaced->AppendCaptionTextParagraph(MakeLine(8, 1, P::kAnchorID_FreePositioned));
  // A null paragraph at the end must not stop the new caption from being built or shift its
  // corner.
  unplaced->AppendCaptionTextParagraph(nullptr);
  const Caption afterUnplaced(kBegin, kEnd, unplaced, k608, 32, 15);
  EXPECT_EQ(CellOf(afterUnplaced.GetCaptionTextParagraph(0), 32, 15), (Cell{0, 0}));
}

}  // namespace
}  // namespace kivcaptioning
