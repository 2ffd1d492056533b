/*
 * Drives the caption-wide styling calls of Caption and reads the effect back from its spans and
 * paragraphs. Most tests walk a table: a fresh caption is built for the row, one setter is called,
 * and the row's name or arguments label a failure. Paragraphs are held by shared pointer, so a
 * test that keeps the pointer it appended sees the caption's changes through it. The font size
 * tests have an order to keep: lines get their rows from UpdatePositionsFromAnchorID first, and
 * SetFontSize then restacks them from there. Null paragraphs are mixed into several captions
 * because the setters have to step over them.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "kivcaptioning/Caption.h"
#include "model/CaptionModelTestUtil.h"

namespace kivcaptioning {
namespace {

using A = TextSpanAttributes;
using P = ParagraphStyleAttributes;
using R = boost::rational<int>;
using kivcore::UTF16String;
using testutil::AtCell;
using testutil::CellOf;
using testutil::LayoutOf;
using testutil::MakeLine;
using testutil::MakeParagraph;
using testutil::MakeSpan;
using testutil::MakeStyledSpan;

constexpr StreamFormat k608 = kStreamFormat_608_CC1;
constexpr StreamFormat kTeletext = kStreamFormat_Teletext_Level1;
// Alpha 0.5 lies between the opaque default text colour and the transparent default background, so
// a result shows whether the alpha came from the argument or from the span.
constexpr CaptioningColor kHalfRed{1.0f, 0.0f, 0.0f, 0.5f};

// Needs a first paragraph with a first span, since neither pointer is checked. Returning by value
// matters: callers pass temporary captions, and the style must outlive them.
A FirstStyle(const Caption& caption) {
  return caption.GetCaptionTextParagraph(0)->GetCaptionTextSpan(0)->GetTextSpanStyleAttributes();
}

// With no argument the lambda changes nothing, so the span keeps the attributes it was made with.
// Tests that need a starting style pass their own change.
Caption OneSpan(const std::function<void(A&)>& change = [](A&) {}) {
  Caption caption;
  caption.AppendCaptionTextParagraph(MakeParagraph({MakeStyledSpan(u"abc", change)}));
  return caption;
}

// Both colours are checked in every row, so a foreground setter that also touched the background,
// or the reverse, would fail here.
TEST(CaptionStylingTest, ColourAndOpacitySetters) {
  struct Case {
    const char* name;
    std::function<void(Caption&)> apply;
    CaptioningColor foreground;
    CaptioningColor background;
  };
  // A flag of true takes red, green and blue from the argument and the alpha from the span. White
  // text with alpha 1 becomes opaque red, while the transparent background becomes (1, 0, 0, 0),
  // still invisible. With false the whole colour is replaced. The opacity setters do the opposite
  // and change alpha alone.
  const Case cases[] = {
      {"foreground keeping alpha", [](Caption& c) { c.SetForegroundColor(kHalfRed, true); }, kCaptioningColor_Red,
       kCaptioningColor_Transparent},
      {"foreground with alpha", [](Caption& c) { c.SetForegroundColor(kHalfRed, false); }, kHalfRed,
       kCaptioningColor_Transparent},
      {"background keeping alpha", [](Caption& c) { c.SetBackgroundColor(kHalfRed, true); }, kCaptioningColor_White,
       CaptioningColor(1.0f, 0.0f, 0.0f, 0.0f)},
      {"background with alpha", [](Caption& c) { c.SetBackgroundColor(kHalfRed, false); }, kCaptioningColor_White,
       kHalfRed},
      {"foreground opacity", [](Caption& c) { c.SetForegroundOpacity(0.25f); },
       CaptioningColor(1.0f, 1.0f, 1.0f, 0.25f), kCaptioningColor_Transparent},
      {"background opacity", [](Caption& c) { c.SetBackgroundOpacity(0.75f); }, kCaptioningColor_White,
       CaptioningColor(0.0f, 0.0f, 0.0f, 0.75f)},
  };
  for (const auto& c : cases) {
    Caption caption = OneSpan();
    // The setters walk the whole paragraph list and must pass over this null entry without
    // dereferencing it.
    caption.AppendCaptionTextParagraph(nullptr);
    c.apply(caption);
    EXPECT_EQ(FirstStyle(caption).GetForegroundColor(), c.foreground) << c.name;
    EXPECT_EQ(FirstStyle(caption).GetBackgroundColor(), c.background) << c.name;
  }
}

// The outer spans differ from the middle one in a single attribute. Setting that attribute for the
// whole caption makes all three styles equal, and the setter must then join them into one span
// without losing or reordering text.
TEST(CaptionStylingTest, SpansThatBecomeAlikeAreMerged) {
  struct Case {
    const char* name;
    std::function<void(A&)> differ;
    std::function<void(Caption&)> apply;
    std::function<bool(const A&)> check;
  };
  // Merging has to work whichever value wins: bold and underline bring the middle span in line
  // with the outer ones, italic is cleared so the outer ones follow the middle, and the family row
  // picks a name that the outer spans do not have either.
  const Case cases[] = {
      {"bold", [](A& a) { a.SetBolded(true); }, [](Caption& c) { c.SetBold(true); },
       [](const A& a) { return a.IsBolded(); }},
      {"italic", [](A& a) { a.SetItalicized(true); }, [](Caption& c) { c.SetItalic(false); },
       [](const A& a) { return !a.IsItalicized(); }},
      {"underline", [](A& a) { a.SetUnderlined(true); }, [](Caption& c) { c.SetUnderlined(true); },
       [](const A& a) { return a.IsUnderlined(); }},
      {"family", [](A& a) { a.SetFontName(u"casual"); }, [](Caption& c) { c.SetFontFamily(u"cursive"); },
       [](const A& a) { return a.GetFontName() == u"cursive"; }},
  };
  for (const auto& c : cases) {
    Caption caption;
    const auto paragraph =
        MakeParagraph({MakeStyledSpan(u"ab", c.differ), MakeSpan(u"cd"), MakeStyledSpan(u"ef", c.differ)});
    caption.AppendCaptionTextParagraph(paragraph);
    c.apply(caption);
    // The paragraph is the same object the caption holds, so this count shows that the merge
    // happens in place and not in a replacement paragraph.
    ASSERT_EQ(paragraph->GetNumSpans(), 1u) << c.name;
    EXPECT_EQ(paragraph->GetFlattenedTextString(), u"abcdef") << c.name;
    EXPECT_TRUE(c.check(FirstStyle(caption))) << c.name;
  }
}

// Edge colour, width and type have to stay consistent. An edge with alpha 0 reads as width 0 and
// no type, and a visible one has a width above 0 and a type, so all three are compared after every
// setter.
TEST(CaptionStylingTest, EdgeSetters) {
  // Width 3 differs from the widths 1 and 2 passed to the setters, which shows whether an existing
  // width was kept.
  const auto redEdge = [](A& a) { a.SetForegroundEdgeColor(kCaptioningColor_Red, 3.0f); };
  struct Case {
    const char* name;
    std::function<void(A&)> start;
    std::function<void(Caption&)> apply;
    CaptioningColor edge;
    float width;
    A::TextEdge type;
  };
  // The extra colour or width argument is a fallback for spans without an edge. Opacity 0.5 on an
  // edgeless span takes yellow and width 1, but on the red edge it keeps red and width 3. In the
  // same way a new width takes black only when there is no edge colour to keep. Width 0 leaves the
  // red components in place and drops alpha to 0, which removes the edge.
  const Case cases[] = {
      {"width gives an edge", [](A&) {}, [](Caption& c) { c.SetTextEdgeWidth(2.0f, kCaptioningColor_Black); },
       kCaptioningColor_Black, 2.0f, A::kTextEdge_Uniform},
      {"width keeps a colour", redEdge, [](Caption& c) { c.SetTextEdgeWidth(2.0f, kCaptioningColor_Black); },
       kCaptioningColor_Red, 2.0f, A::kTextEdge_Uniform},
      {"width 0 removes", redEdge, [](Caption& c) { c.SetTextEdgeWidth(0.0f, kCaptioningColor_Black); },
       CaptioningColor(1.0f, 0.0f, 0.0f, 0.0f), 0.0f, A::kTextEdge_None},
      {"opacity on no edge", [](A&) {},
       [](Caption& c) { c.SetForegroundEdgeOpacity(0.5f, kCaptioningColor_Yellow, 1.0f); },
       CaptioningColor(1.0f, 1.0f, 0.0f, 0.5f), 1.0f, A::kTextEdge_Uniform},
      {"opacity on an edge", redEdge,
       [](Caption& c) { c.SetForegroundEdgeOpacity(0.5f, kCaptioningColor_Yellow, 1.0f); }, kHalfRed, 3.0f,
       A::kTextEdge_Uniform},
      {"colour keeping alpha", [](A& a) { a.SetForegroundEdgeColor(kHalfRed, 3.0f); },
       [](Caption& c) { c.SetForegroundEdgeColor(kCaptioningColor_Blue, true, 1.0f); },
       CaptioningColor(0.0f, 0.0f, 1.0f, 0.5f), 3.0f, A::kTextEdge_Uniform},
      // The default edge colour is transparent: keeping its alpha keeps the span edgeless.
      {"colour keeping no alpha", [](A&) {},
       [](Caption& c) { c.SetForegroundEdgeColor(kCaptioningColor_Blue, true, 1.0f); },
       CaptioningColor(0.0f, 0.0f, 1.0f, 0.0f), 0.0f, A::kTextEdge_None},
      {"colour with alpha", [](A&) {}, [](Caption& c) { c.SetForegroundEdgeColor(kCaptioningColor_Blue, false, 1.0f); },
       kCaptioningColor_Blue, 1.0f, A::kTextEdge_Uniform},
  };
  for (const auto& c : cases) {
    Caption caption = OneSpan(c.start);
    c.apply(caption);
    const A style = FirstStyle(caption);
    EXPECT_EQ(style.GetForegroundEdgeColor(), c.edge) << c.name;
    EXPECT_EQ(style.GetTextEdgeWidth(), c.width) << c.name;
    EXPECT_EQ(style.GetTextEdge(), c.type) << c.name;
  }
}

// Joins the sizes of all layout entries in list order, one value per span. Null paragraphs add
// nothing, so three lines among three null entries give three sizes.
std::vector<float> FontSizes(const Caption& caption) {
  std::vector<float> sizes;
  for (const auto& entry : LayoutOf(caption)) sizes.insert(sizes.end(), entry.fontSizes.begin(), entry.fontSizes.end());
  return sizes;
}

// A size above 0 is applied as it is and the factor is ignored. With size 0 the current sizes are
// multiplied by the factor, and with both at 0 they stay as they are.
TEST(CaptionStylingTest, FontSizeSetOrScaled) {
  struct Case {
    float size;
    float factor;
    std::vector<float> sizes;
  };
  // The second row tells the two modes apart: scaling by 1.5 would give 60 and 38, but the
  // explicit 60 wins for both lines.
  const Case cases[] = {
      {0.0f, 1.5f, {60.0f, 38.0f}},  // 37.5 + 0.5, truncated
      {60.0f, 1.5f, {60.0f, 60.0f}},
      {0.0f, 0.0f, {40.0f, 25.0f}},
  };
  for (const auto& c : cases) {
    Caption caption;
    caption.AppendCaptionTextParagraph(MakeParagraph({MakeSpan(u"ab", 40.0f)}, P::kAnchorID_BottomCenter));
    caption.AppendCaptionTextParagraph(MakeParagraph({MakeSpan(u"cde", 25.0f)}, P::kAnchorID_BottomCenter));
    // The lines need their rows before the size changes, because SetFontSize keeps the block where
    // it stands.
    caption.UpdatePositionsFromAnchorID(32, 15, k608);
    caption.SetFontSize(k608, c.size, c.factor, 32, 15);
    EXPECT_EQ(FontSizes(caption), c.sizes) << c.size << " " << c.factor;
    // The line sizes follow the text; the block keeps its rows.
    EXPECT_EQ(caption.GetCaptionTextParagraph(1)->GetParagraphLineWidth(), 3);
    // A 608 line stays one row high at any font size, so the second line remains on row 14 of 15,
    // the last one counted from 0.
    EXPECT_EQ(caption.GetCaptionTextParagraph(1)->GetCaptionPosition().GetY(), R(14, 15));
  }
}

// Going to size 60 turns two lines of one row into two lines of two rows, so a block of 2 rows
// becomes 4. The anchor decides which edge or centre of the block stays put.
TEST(CaptionStylingTest, FontSizeRestacksEachBlockFromItsAnchor) {
  // Teletext lines above size 50 are double height, so growing the text grows the blocks.
  struct Case {
    const char* name;
    P::AnchorID anchor;
    std::vector<int> rowsBefore;  // free lines only; the others are placed from the anchor
    std::vector<int> rowsAfter;
  };
  // On 24 rows the bottom block starts at 24 - 4 = 20 and the centred one at (24 - 4) / 2 = 10.
  // The top block starts at 1, as teletext has no row 0. A free block on rows 10 and 11 has its
  // centre at 11 and grows to rows 9 to 12. One on rows 22 and 23 would grow to start at 21 and
  // end past the grid, so it moves up to 20. Unset and multiple anchors stack from row 0.
  const Case cases[] = {
      {"bottom", P::kAnchorID_BottomCenter, {}, {20, 22}},
      {"top", P::kAnchorID_TopLeft, {}, {1, 3}},
      {"centre", P::kAnchorID_CenterRight, {}, {10, 12}},
      {"free around its centre", P::kAnchorID_FreePositioned, {10, 11}, {9, 11}},
      {"free kept above the bottom", P::kAnchorID_FreePositioned, {22, 23}, {20, 22}},
      {"unset", P::kAnchorID_Unset, {}, {0, 2}},
      {"multiple", P::kAnchorID_Multiple, {}, {0, 2}},
  };
  for (const auto& c : cases) {
    Caption caption;
    for (std::size_t i = 0; i < 2; ++i) {
      const auto line = MakeLine(6, 1, c.anchor);
      // A free line has no anchor to take a place from, so it gets its cell before the positions
      // are updated. AtCell takes the column first, then the row.
      if (!c.rowsBefore.empty()) line->SetCaptionPosition(AtCell(5, c.rowsBefore[i], 40, 24));
      caption.AppendCaptionTextParagraph(line);
    }
    // This call places the lines at their old height of one row. Without it SetFontSize would have
    // no earlier block to grow from.
    caption.UpdatePositionsFromAnchorID(40, 24, kTeletext);
    caption.SetFontSize(kTeletext, 60.0f, 0.0f, 40, 24);
    for (std::size_t i = 0; i < 2; ++i) {
      const auto line = caption.GetCaptionTextParagraph(i);
      EXPECT_EQ(line->GetParagraphLineHeight(), 2) << c.name;
      EXPECT_EQ(CellOf(line, 40, 24).row, c.rowsAfter[i]) << c.name << " line " << i;
    }
  }
}

// Nulls sit at indexes 0, 3 and 5, that is before, between and after the two blocks. They must
// neither crash the restacking nor change which lines form a block.
TEST(CaptionStylingTest, FontSizeKeepsTwoBlocksApartAndStepsOverNullEntries) {
  Caption caption;
  caption.AppendCaptionTextParagraph(nullptr);
  caption.AppendCaptionTextParagraph(MakeLine(6, 1, P::kAnchorID_BottomCenter));
  caption.AppendCaptionTextParagraph(MakeLine(4, 1, P::kAnchorID_BottomCenter));
  caption.AppendCaptionTextParagraph(nullptr);
  caption.AppendCaptionTextParagraph(MakeLine(8, 1, P::kAnchorID_TopCenter));
  caption.AppendCaptionTextParagraph(nullptr);
  caption.UpdatePositionsFromAnchorID(40, 24, kTeletext);
  // The whole cell is kept for comparison, column included, since growing a top block downwards
  // must not move its first line at all.
  const auto before = CellOf(caption.GetCaptionTextParagraph(4), 40, 24);
  // Size 80 doubles the line height. The bottom pair then fills rows 20 to 23, with its lines
  // starting at 20 and 22.
  caption.SetFontSize(kTeletext, 80.0f, 0.0f, 40, 24);
  // The bottom block still ends on the last row, the top block starts on the top row.
  EXPECT_EQ(CellOf(caption.GetCaptionTextParagraph(1), 40, 24).row, 20);
  EXPECT_EQ(CellOf(caption.GetCaptionTextParagraph(2), 40, 24).row, 22);
  EXPECT_EQ(CellOf(caption.GetCaptionTextParagraph(4), 40, 24), before);
  EXPECT_EQ(FontSizes(caption), (std::vector<float>{80.0f, 80.0f, 80.0f}));
}

// Turns grid placement into pixels for a 1920 by 1080 picture. The font size is the pixel height
// of a row divided by the line height ratio, and the line height is that size multiplied by the
// ratio again.
TEST(CaptionStylingTest, OpenCaptionFontSizesFromTheGrid) {
  struct Case {
    const char* name;
    StreamFormat format;
    int columns, rows;
    float ratio;
    float fontSize;
    int lineHeight;
  };
  // A 608 row is 1080 / 15 = 72 pixels: 72 / 1.5 = 48 and 72 / 2 = 36. A ratio of 0 cannot be
  // divided by, so 1.5 stands in for the font size, yet the line height still uses the stored
  // ratio and comes out as 0.
  const Case cases[] = {
      {"608 on 1920 by 1080", k608, 32, 15, 1.5f, 48.0f, 72},
      {"double spacing", k608, 32, 15, 2.0f, 36.0f, 72},
      {"no ratio counts as 1.5", k608, 32, 15, 0.0f, 48.0f, 0},
      // Open EBU rows of 32 by 24 are two lines high: 1080 / 24 * 2 = 90 pixels.
      {"open EBU", kStreamFormat_Open_Ebu, 32, 24, 1.5f, 60.0f, 90},
  };
  for (const auto& c : cases) {
    Caption caption;
    const auto line = MakeLine(10);
    // The attributes are edited in a local copy, so they have no effect on the line until they are
    // set back.
    P style = line->GetParagraphStyleAttributes();
    style.SetLineHeightToTextRatio(c.ratio);
    line->SetParagraphStyleAttributes(style);
    line->SetCaptionPosition(Position(R(1, 7), R(2, 3)));
    caption.AppendCaptionTextParagraph(line);
    caption.AppendCaptionTextParagraph(nullptr);
    caption.SetOpenCaptionFontSizes(c.format, c.columns, c.rows, 1920, 1080);
    EXPECT_EQ(FontSizes(caption), std::vector<float>{c.fontSize}) << c.name;
    EXPECT_EQ(line->GetParagraphLineHeight(), c.lineHeight) << c.name;
    // Ten columns of 1920 / 32 = 60 pixels make 600.
    EXPECT_EQ(line->GetParagraphLineWidth(), 10 * 1920 / c.columns) << c.name;
    // Snapped to whole pixels: 1920 / 7 = 274.3.
    EXPECT_EQ(line->GetCaptionPosition(), Position(R(274, 1920), R(2, 3))) << c.name;
  }
}

// Open captions are already measured in pixels, and a zero in the grid or the picture leaves
// nothing to compute a size from. In both cases the call must return without touching the layout.
TEST(CaptionStylingTest, OpenCaptionFontSizesLeaveOpenAndEmptySizesAlone) {
  struct Case {
    StreamFormat format;
    int columns, rows, width, height;
  };
  const Case cases[] = {
      {kStreamFormat_Open, 32, 15, 1920, 1080},
      {k608, 0, 15, 1920, 1080},
      {k608, 32, 0, 1920, 1080},
      {k608, 32, 15, 0, 1080},
      {k608, 32, 15, 1920, 0},
  };
  for (const auto& c : cases) {
    Caption caption;
    const auto line = MakeLine(10);
    // A seventh of 1920 is no whole pixel, so a call that wrongly went ahead would snap this
    // position and move the line.
    line->SetCaptionPosition(Position(R(1, 7), R(2, 3)));
    caption.AppendCaptionTextParagraph(line);
    const auto before = LayoutOf(caption);
    caption.SetOpenCaptionFontSizes(c.format, c.columns, c.rows, c.width, c.height);
    EXPECT_EQ(LayoutOf(caption), before) << c.columns << "x" << c.rows << " on " << c.width << "x" << c.height;
  }
}

constexpr CaptioningColor kOrange{1.0f, 0.5f, 0.0f, 1.0f};
constexpr CaptioningColor kGreyBackground{0.5f, 0.5f, 0.5f, 0.6f};

// Sets the four things a format change may rewrite: text colour, background, edge and font. The
// caller picks the font, as generic families are treated differently from named ones.
Caption OpenStyled(const UTF16String& font) {
  Caption caption;
  caption.AppendCaptionTextParagraph(MakeParagraph({MakeStyledSpan(u"ab", [&](A& a) {
    a.SetForegroundColor(kOrange);
    a.SetBackgroundColor(kGreyBackground);
    a.SetForegroundEdgeColor(kCaptioningColor_Black, 2.0f);
    a.SetFontName(font);
  })}));
  return caption;
}

// UpdateStyles takes the source format, then the target. Whether anything changes depends on the
// pair, and which attributes change depends on whether the source is open.
TEST(CaptionStylingTest, UpdateStylesBetweenFormats) {
  struct Case {
    StreamFormat from, to;
  };
  // Going to another channel of the same kind, from 608 to 708, from teletext to open EBU or to
  // open captions needs no adaptation, so even the edge and the orange survive.
  const Case unchanged[] = {
      {k608, kStreamFormat_708_Service1},
      {k608, kStreamFormat_608_CC3},
      {kStreamFormat_708_Service1, kStreamFormat_708_Service2},
      {kTeletext, kStreamFormat_Open_Ebu},
      {k608, kStreamFormat_Open},
  };
  for (const auto& c : unchanged) {
    Caption caption = OpenStyled(u"Helvetica");
    caption.UpdateStyles(c.from, c.to);
    EXPECT_EQ(FirstStyle(caption), FirstStyle(OpenStyled(u"Helvetica"))) << c.from << " to " << c.to;
  }

  // The expected colours come from the library's own conversion. The two assertions make sure the
  // test colours are not legal in 608 already, otherwise the later checks would pass without any
  // conversion.
  const CaptioningColor legalForeground = kOrange.GetAsLegalColor(k608, CaptioningColor::kColorType_Foreground);
  const CaptioningColor legalBackground = kGreyBackground.GetAsLegalColor(k608, CaptioningColor::kColorType_Background);
  ASSERT_NE(legalForeground, kOrange);
  ASSERT_NE(legalBackground, kGreyBackground);

  // From open captions the edge and the font that closed formats lack go too.
  Caption open = OpenStyled(u"Helvetica");
  open.UpdateStyles(kStreamFormat_Open, k608);
  A style = FirstStyle(open);
  EXPECT_EQ(style.GetForegroundColor(), legalForeground);
  EXPECT_EQ(style.GetBackgroundColor(), legalBackground);
  EXPECT_EQ(style.GetTextEdge(), A::kTextEdge_None);
  EXPECT_EQ(style.GetTextEdgeWidth(), 0.0f);
  EXPECT_EQ(style.GetFontName(), u"Arial");

  // A generic family is kept, whereas the named font above was replaced by Arial.
  Caption generic = OpenStyled(A::kFontFamily_Casual);
  generic.UpdateStyles(kStreamFormat_Open, k608);
  EXPECT_EQ(FirstStyle(generic).GetFontName(), A::kFontFamily_Casual);

  // Between closed formats the colours are still made legal for 608, but the edge and the named
  // font stay.
  Caption closed = OpenStyled(u"Helvetica");
  closed.UpdateStyles(kStreamFormat_708_Service1, k608);
  style = FirstStyle(closed);
  EXPECT_EQ(style.GetForegroundColor(), legalForeground);
  EXPECT_EQ(style.GetTextEdge(), A::kTextEdge_Uniform);
  EXPECT_EQ(style.GetFontName(), u"Helvetica");
}

// One span differs from the default in italics and the other in size. Resetting both to default
// attributes makes them equal, so they must also be merged. The flag decides about the bounding
// box alone.
TEST(CaptionStylingTest, SubRipAndWebVTTDefaultStyle) {
  for (bool clear : {false, true}) {
    Caption caption;
    const auto paragraph = MakeParagraph({MakeStyledSpan(u"ab", [](A& a) { a.SetItalicized(true); }),
                                          MakeStyledSpan(u"cd", [](A& a) { a.SetFontSize(60.0f); })});
    // The box has to start non-empty, or its state afterwards could not show whether it was
    // cleared.
    paragraph->SetCaptionBoundingBox(kivcore::geom::RectT<float>(1.0f, 2.0f, 3.0f, 4.0f));
    caption.AppendCaptionTextParagraph(paragraph);
    caption.AppendCaptionTextParagraph(nullptr);
    caption.SetSRTAndVTTDefaultStyle(clear);
    ASSERT_EQ(paragraph->GetNumSpans(), 1u);
    EXPECT_EQ(paragraph->GetFlattenedTextString(), u"abcd");
    EXPECT_EQ(FirstStyle(caption), A());
    EXPECT_EQ(paragraph->GetCaptionBoundingBox().IsEmpty(), clear);
  }
}

}  // namespace
}  // namespace kivcaptioning
