/*
 * Checks the paragraph style attributes and the paragraph itself: editing, packing and trimming of
 * spans, sizes, placement, comparison, hashing and copying. Line heights are in rows for the grid
 * formats and in pixels for open captions, so the same fields are tested in both units.
 * NeutralChanges and HashedChanges list single edits, and one test applies them to copies of
 * TwoSpans to see which fields equality and the hash notice. A further test rebuilds the hash
 * input by hand and so fixes its layout.
 */
#include "kivcaptioning/CaptionTextParagraph.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "model/CaptionModelTestUtil.h"

namespace kivcaptioning {
namespace {

using P = ParagraphStyleAttributes;
using R = boost::rational<int>;
using testutil::MakeSpan;

// Goes through a copy of the attributes and sets it back, so everything except the italics stays
// as MakeSpan left it.
std::shared_ptr<CaptionTextSpan> Styled(const kivcore::UTF16String& text, bool italic) {
  auto span = MakeSpan(text);
  TextSpanAttributes attributes = span->GetTextSpanStyleAttributes();
  attributes.SetItalicized(italic);
  span->SetTextSpanStyleAttributes(attributes);
  return span;
}

// The two spans differ in style, so they are not candidates for merging. Both the text and the
// position are set, which gives the comparison and hash tests something to change.
CaptionTextParagraph TwoSpans() {
  CaptionTextParagraph paragraph;
  paragraph.AppendCaptionTextSpan(Styled(u"a", true));
  paragraph.AppendCaptionTextSpan(MakeSpan(u"b"));
  paragraph.SetCaptionPosition(testutil::AtCell(4, 14, 32, 15));
  return paragraph;
}

// Line spacing is the ratio seen as extra height in percent: (1.5 - 1) x 100 = 50. It has no
// storage of its own to keep in step, so setting either value must show up in the other.
TEST(ParagraphStyleAttributesTest, DefaultsAndLineSpacing) {
  P style;
  EXPECT_EQ(style.GetAnchorID(), P::kAnchorID_Unset);
  EXPECT_EQ(style.GetTextAlignment(), P::kTextAlignment_Left);
  EXPECT_EQ(style.GetPrintDirection(), kPrintDirection_LeftToRight);
  EXPECT_EQ(style.GetScrollDirection(), kScrollDirection_BottomToTop);
  EXPECT_EQ(style.GetBorderType(), P::kBorderType_None);
  EXPECT_EQ(style.GetFillColor(), kCaptioningColor_Transparent);
  EXPECT_EQ(style.GetLineHeightToTextRatio(), 1.5f);
  EXPECT_EQ(style.GetLineSpacing(), 50);
  style.SetLineSpacing(0);
  EXPECT_EQ(style.GetLineHeightToTextRatio(), 1.0f);
  EXPECT_EQ(style.GetLineSpacing(), 0);
  style.SetLineSpacing(100);
  EXPECT_EQ(style.GetLineHeightToTextRatio(), 2.0f);
  // A ratio of 1.25 is exact in a float, so 25 survives the way there and back despite the
  // truncation.
  style.SetLineSpacing(25);
  EXPECT_EQ(style.GetLineSpacing(), 25);
  // Ratios from files may be anything: the truncation is checked.
  style.SetLineHeightToTextRatio(std::numeric_limits<float>::quiet_NaN());
  // Not a number has no nearest integer and becomes 0. Values too large or too small are held at
  // the ends of the int range, since converting them directly is undefined in C++.
  EXPECT_EQ(style.GetLineSpacing(), 0);
  style.SetLineHeightToTextRatio(1e30f);
  EXPECT_EQ(style.GetLineSpacing(), INT_MAX);
  style.SetLineHeightToTextRatio(-1e30f);
  EXPECT_EQ(style.GetLineSpacing(), INT_MIN);
}

TEST(ParagraphStyleAttributesTest, AnchorPredicatesAndNames) {
  struct Row {
    int anchor;
    const char16_t* name;
    bool top, vcentre, bottom, left, hcentre, right;
  };
  // Anchors 0 to 8 run row by row through a three by three grid. The quotient by 3 gives top,
  // centre or bottom and the remainder left, centre or right: 5 is 1 remainder 2, so Center Right.
  // Free, multiple and unset anchors answer no to all six questions, and numbers without a name
  // are called Unset.
  const Row table[] = {
      {-3, u"Unset", 0, 0, 0, 0, 0, 0},           {-2, u"Multiple", 0, 0, 0, 0, 0, 0},
      {-1, u"Unset", 0, 0, 0, 0, 0, 0},           {0, u"Top Left", 1, 0, 0, 1, 0, 0},
      {1, u"Top Center", 1, 0, 0, 0, 1, 0},       {2, u"Top Right", 1, 0, 0, 0, 0, 1},
      {3, u"Center Left", 0, 1, 0, 1, 0, 0},      {4, u"Center Center", 0, 1, 0, 0, 1, 0},
      {5, u"Center Right", 0, 1, 0, 0, 0, 1},     {6, u"Bottom Left", 0, 0, 1, 1, 0, 0},
      {7, u"Bottom Center", 0, 0, 1, 0, 1, 0},    {8, u"Bottom Right", 0, 0, 1, 0, 0, 1},
      {9, u"Free Positioned", 0, 0, 0, 0, 0, 0},  {12, u"Unset", 0, 0, 0, 0, 0, 0},
  };
  for (const auto& row : table) {
    P style;
    // The cast lets the table pass numbers such as -3 and 12 that no enumerator names, to show
    // that they fall through harmlessly.
    style.SetAnchorID(static_cast<P::AnchorID>(row.anchor));
    EXPECT_EQ(P::GetAnchorIDName(style.GetAnchorID()), row.name) << row.anchor;
    EXPECT_EQ(style.IsAnchorTop(), row.top) << row.anchor;
    EXPECT_EQ(style.IsAnchorVertCenter(), row.vcentre) << row.anchor;
    EXPECT_EQ(style.IsAnchorBottom(), row.bottom) << row.anchor;
    EXPECT_EQ(style.IsAnchorLeft(), row.left) << row.anchor;
    EXPECT_EQ(style.IsAnchorHorizCenter(), row.hcentre) << row.anchor;
    EXPECT_EQ(style.IsAnchorRight(), row.right) << row.anchor;
  }
}

TEST(CaptionTextParagraphTest, DefaultsAndRowAndColumn) {
  CaptionTextParagraph paragraph;
  EXPECT_EQ(paragraph.GetNumSpans(), 0u);
  EXPECT_TRUE(paragraph.IsEmpty(false));
  EXPECT_EQ(paragraph.GetCaptionPosition(), kPosition_Uninitialized);
  EXPECT_FALSE(paragraph.IsLineWidthSet());
  kivcore::UTF16String id = u"keep";
  EXPECT_FALSE(paragraph.GetReferencedStyleID(id));
  EXPECT_EQ(id, u"keep");
  // With no position set the call returns false, yet it still fills in a fallback: the last row,
  // 14 of 15, and column 0. Callers that ignore the result depend on these values.
  int row = -5;
  int column = -5;
  EXPECT_FALSE(paragraph.GetCaptionRowAndColumn(kStreamFormat_608_CC1, 32, 15, row, column));
  EXPECT_EQ(row, 14);
  EXPECT_EQ(column, 0);

  // A quarter of 40 columns is column 10. The vertical position 0 gives row 0, which is raised to
  // 1 for teletext and kept for 608.
  paragraph.SetCaptionPosition(Position(R(1, 4), R(0)));
  EXPECT_TRUE(paragraph.GetCaptionRowAndColumn(kStreamFormat_Teletext_Level1, 40, 24, row, column));
  EXPECT_EQ(row, 1);  // teletext has no row 0
  EXPECT_EQ(column, 10);
  EXPECT_TRUE(paragraph.GetCaptionRowAndColumn(kStreamFormat_608_CC1, 40, 24, row, column));
  EXPECT_EQ(row, 0);
}

// The list goes from a to b, a and then to b, a, c. An index equal to the size appends, and one
// beyond it is ignored.
TEST(CaptionTextParagraphTest, SpanListEditing) {
  CaptionTextParagraph paragraph;
  const auto a = MakeSpan(u"a");
  const auto b = MakeSpan(u"b");
  const auto c = MakeSpan(u"c");
  paragraph.AppendCaptionTextSpan(a);
  paragraph.InsertCaptionTextSpan(0, b);
  paragraph.InsertCaptionTextSpan(2, c);
  paragraph.InsertCaptionTextSpan(9, a);  // past the end: nothing
  EXPECT_EQ(paragraph.GetFlattenedTextString(), u"bac");
  EXPECT_EQ(paragraph.GetCaptionTextSpan(0), b);
  EXPECT_EQ(paragraph.GetCaptionTextSpan(3), nullptr);
  EXPECT_EQ(paragraph.GetLastCaptionTextSpan(), c);
  paragraph.RemoveCaptionTextSpan(MakeSpan(u"a"));  // an equal but other object
  EXPECT_EQ(paragraph.GetNumSpans(), 3u);
  // Removal goes by pointer, so the object appended at the start is found although it has moved to
  // index 1.
  paragraph.RemoveCaptionTextSpan(a);
  paragraph.AppendCaptionTextSpan(nullptr);
  // The null entry counts as a list entry but has no text: three entries, two characters.
  EXPECT_EQ(paragraph.GetParagraphTextLength(), 2);
  EXPECT_EQ(paragraph.GetFlattenedTextString(), u"bc");
  CaptionTextParagraph::SpanList spans;
  paragraph.GetCaptionTextSpans(spans);
  EXPECT_EQ(spans.size(), 3u);
  EXPECT_EQ(spans[0], b);

  // A null and an empty span make the list non-empty while its text is empty, so the two modes of
  // IsEmpty disagree.
  CaptionTextParagraph blank;
  blank.AppendCaptionTextSpan(nullptr);
  blank.AppendCaptionTextSpan(MakeSpan(u""));
  EXPECT_FALSE(blank.IsEmpty(false));
  EXPECT_TRUE(blank.IsEmpty(true));
  paragraph.ClearCaptionTextSpans();
  EXPECT_EQ(paragraph.GetLastCaptionTextSpan(), nullptr);
}

// Packing joins neighbours of equal style. Empty spans are dropped first in effect, so they cannot
// keep two alike spans apart.
TEST(CaptionTextParagraphTest, PackingMergesEqualStylesAndDropsEmptySpans) {
  CaptionTextParagraph paragraph;
  paragraph.AppendCaptionTextSpan(Styled(u"A", true));
  paragraph.AppendCaptionTextSpan(Styled(u"", false));
  paragraph.AppendCaptionTextSpan(Styled(u"B", true));
  // The plain span with no text disappears, which makes A and B neighbours and joins them. C
  // differs in style and stays on its own.
  paragraph.AppendCaptionTextSpan(Styled(u"C", false));
  paragraph.PackSpansWithMatchingStyle();
  ASSERT_EQ(paragraph.GetNumSpans(), 2u);
  EXPECT_EQ(paragraph.GetCaptionTextSpan(0)->GetSpanText(), u"AB");
  EXPECT_TRUE(paragraph.GetCaptionTextSpan(0)->GetTextSpanStyleAttributes().IsItalicized());
  EXPECT_EQ(paragraph.GetCaptionTextSpan(1)->GetSpanText(), u"C");

  // The first span is kept even though it is empty, while the null is dropped, so three entries
  // become two. A paragraph thus does not lose its leading style.
  CaptionTextParagraph firstEmpty;
  firstEmpty.AppendCaptionTextSpan(Styled(u"", true));
  firstEmpty.AppendCaptionTextSpan(nullptr);
  firstEmpty.AppendCaptionTextSpan(Styled(u"x", false));
  firstEmpty.PackSpansWithMatchingStyle();
  ASSERT_EQ(firstEmpty.GetNumSpans(), 2u);
  EXPECT_EQ(firstEmpty.GetCaptionTextSpan(0)->GetSpanText(), u"");
}

// The result is the number of spaces removed across spans. The flag says whether a paragraph made
// of nothing but spaces may be emptied.
TEST(CaptionTextParagraphTest, RemoveLeadingSpaces) {
  auto make = [](std::initializer_list<const char16_t*> texts) {
    CaptionTextParagraph paragraph;
    for (const char16_t* text : texts) paragraph.AppendCaptionTextSpan(MakeSpan(text));
    return paragraph;
  };
  // Two spaces from the first span and one from the second make 3. The first span has nothing left
  // and is removed.
  CaptionTextParagraph p1 = make({u"  ", u" x"});
  EXPECT_EQ(p1.RemoveLeadingSpaces(false), 3u);
  ASSERT_EQ(p1.GetNumSpans(), 1u);
  EXPECT_EQ(p1.GetFlattenedTextString(), u"x");

  // With false a paragraph of spaces alone stays whole and reports 0, so the decision has to be
  // made before anything is erased. With true all 3 spaces go, and the spans with them.
  CaptionTextParagraph p2 = make({u"  ", u" "});
  EXPECT_EQ(p2.RemoveLeadingSpaces(false), 0u);
  EXPECT_EQ(p2.GetNumSpans(), 2u);
  EXPECT_EQ(p2.RemoveLeadingSpaces(true), 3u);
  EXPECT_EQ(p2.GetNumSpans(), 0u);

  // Trimming ends at the first other character, so the space in front of c is inner text and
  // stays.
  CaptionTextParagraph p3 = make({u"  ab", u" c"});
  EXPECT_EQ(p3.RemoveLeadingSpaces(true), 2u);
  EXPECT_EQ(p3.GetFlattenedTextString(), u"ab c");

  CaptionTextParagraph p4 = make({u" "});
  p4.AppendCaptionTextSpan(nullptr);
  p4.AppendCaptionTextSpan(MakeSpan(u" y"));
  // The first span is emptied and removed, leaving the null and the last span, which keeps its
  // leading space.
  EXPECT_EQ(p4.RemoveLeadingSpaces(false), 1u);  // the null entry stops the walk
  EXPECT_EQ(p4.GetNumSpans(), 2u);
}

TEST(CaptionTextParagraphTest, AppendParagraph) {
  CaptionTextParagraph target;
  target.AppendCaptionTextSpan(MakeSpan(u"t"));
  // Appending a paragraph without spans adds no separator either, so the target does not end in an
  // empty line.
  target.AppendParagraph(CaptionTextParagraph());
  EXPECT_EQ(target.GetNumSpans(), 1u);

  const CaptionTextParagraph other = TwoSpans();
  target.AppendParagraph(other);
  // One old span, one separator and two copied spans make 4. The separator is a span of its own
  // and is italic like the first appended span, not plain like the text before it.
  ASSERT_EQ(target.GetNumSpans(), 4u);
  EXPECT_EQ(target.GetFlattenedTextString(), u"t\rab");
  EXPECT_TRUE(target.GetCaptionTextSpan(1)->GetTextSpanStyleAttributes().IsItalicized());
  EXPECT_NE(target.GetCaptionTextSpan(2), other.GetCaptionTextSpan(0));
  // Only the text and its styling are taken over; the position of the appended paragraph is not.
  EXPECT_EQ(target.GetCaptionPosition(), kPosition_Uninitialized);

  // Here source and target are the same list. The spans to copy must be settled before the list
  // grows, or the walk would run into its own additions.
  target.AppendParagraph(target);
  EXPECT_EQ(target.GetFlattenedTextString(), u"t\rab\rt\rab");
}

// Measures one paragraph for several formats. What width and height mean, and whether the width is
// set at all, depends on the format.
TEST(CaptionTextParagraphTest, SizesFromText) {
  CaptionTextParagraph paragraph;
  paragraph.AppendCaptionTextSpan(MakeSpan(u"ab", 80.0f));
  paragraph.AppendCaptionTextSpan(MakeSpan(u"c", 40.0f));
  // The line break takes up a column: 2 + 1 + 1 gives the width of 4 in the grid formats.
  auto lineBreak = MakeSpan(u"");
  lineBreak->SetIsLineBreak();
  paragraph.AppendCaptionTextSpan(lineBreak);

  struct Row {
    StreamFormat format;
    int columns, rows;
    int width, height;
  };
  // The largest font decides the height. 608 and 708 lines are one row at any size, teletext and
  // OP-47 double above size 50, and open EBU multiplies that doubling by the row height of its
  // grid.
  const Row table[] = {
      {kStreamFormat_608_CC1, 32, 15, 4, 1},
      {kStreamFormat_708_Service1, 42, 15, 4, 1},
      {kStreamFormat_Teletext_Level1, 40, 24, 4, 2},
      {kStreamFormat_OP_47, 40, 24, 4, 2},
      {kStreamFormat_Open_Ebu, 40, 24, 4, 2 * GetOpenEbuLineHeight(40, 24)},
      {kStreamFormat_Open, 1920, 1080, 99, 120},  // width untouched; 80 x 1.5
  };
  for (const auto& row : table) {
    // Set again for each row, so the open format's untouched width can be told from a width left
    // by the row before.
    paragraph.SetParagraphLineWidth(99);
    paragraph.UpdateLineWidthAndHeightFromText(row.format, row.columns, row.rows);
    EXPECT_EQ(paragraph.GetParagraphLineWidth(), row.width) << row.format;
    EXPECT_EQ(paragraph.GetParagraphLineHeight(), row.height) << row.format;
  }
  // Without spans there is no font to measure, and the height is 0.
  EXPECT_EQ(CaptionTextParagraph().GetParagraphLineHeightFromFontSize(), 0);
}

// The steps build on each other: every resize starts from the sizes the previous one left.
TEST(CaptionTextParagraphTest, ResizingBetweenGridAndPixels) {
  CaptionTextParagraph paragraph;
  paragraph.AppendCaptionTextSpan(MakeSpan(u"ab", 80.0f));
  paragraph.AppendCaptionTextSpan(MakeSpan(u"c", 40.0f));
  // Both font sizes come out as they were, while the paragraph now measures in cells: two rows
  // high and one column for each of its 3 characters.
  paragraph.ResizeToClosedTextSize(60.0f, 1);
  EXPECT_EQ(paragraph.GetCaptionTextSpan(0)->GetTextSpanStyleAttributes().GetFontSize(), 80.0f);
  EXPECT_EQ(paragraph.GetCaptionTextSpan(1)->GetTextSpanStyleAttributes().GetFontSize(), 40.0f);
  EXPECT_EQ(paragraph.GetParagraphLineHeight(), 2);
  EXPECT_EQ(paragraph.GetParagraphLineWidth(), 3);

  paragraph.ResizeOpenTextSize(0.55f, 500);  // 44 and 22, truncated to whole sizes
  EXPECT_EQ(paragraph.GetCaptionTextSpan(0)->GetTextSpanStyleAttributes().GetFontSize(), 44.0f);
  EXPECT_EQ(paragraph.GetCaptionTextSpan(1)->GetTextSpanStyleAttributes().GetFontSize(), 22.0f);
  // The height follows the new largest size, 44 x 1.5 = 66. The width is not computed from the
  // text but taken from the argument.
  EXPECT_EQ(paragraph.GetParagraphLineHeight(), 66);
  EXPECT_EQ(paragraph.GetParagraphLineWidth(), 500);

  // Factors and sizes from files may be anything; nothing may overflow.
  paragraph.ResizeOpenTextSize(std::numeric_limits<float>::quiet_NaN(), 1);
  // A factor that is not a number gives size 0, and the line height derived from it is 0 as well.
  EXPECT_EQ(paragraph.GetCaptionTextSpan(0)->GetTextSpanStyleAttributes().GetFontSize(), 0.0f);
  EXPECT_EQ(paragraph.GetParagraphLineHeight(), 0);
  paragraph.GetCaptionTextSpan(0)->SetTextSpanStyleAttributes([] {
    TextSpanAttributes a;
    a.SetFontSize(1e30f);
    return a;
  }());
  // 1e30 x 1.5 does not fit an int, so the height stops at the largest one.
  EXPECT_EQ(paragraph.GetParagraphLineHeightFromFontSize(), INT_MAX);
  // 1e30 x 1e10 even leaves the float range, and the height still has to end at the limit.
  paragraph.ResizeOpenTextSize(1e10f, 1);
  EXPECT_EQ(paragraph.GetParagraphLineHeight(), INT_MAX);
}

TEST(CaptionTextParagraphTest, PlacementRectangles) {
  auto paragraph = testutil::MakeLine(5, 2);
  // 7/16 of 32 columns is column 14, and 13/15 of 15 rows is row 13.
  paragraph->SetCaptionPosition(Position(R(7, 16), R(13, 15)));
  kivcore::geom::RectT<int> rect;
  paragraph->GetUsedRect(32, 15, rect);
  EXPECT_EQ(rect, kivcore::geom::RectT<int>(14, 13, 5, 2));
  int top = 0;
  int bottom = 0;
  paragraph->GetVerticalPosition(15, top, bottom);
  EXPECT_EQ(top, 13);
  // The bottom is the row after the last one used: 13 + 2 = 15.
  EXPECT_EQ(bottom, 15);
  paragraph->SetParagraphLineHeight(0);  // falls back to the font: 40 x 1.5
  paragraph->GetVerticalPosition(15, top, bottom);
  // 13 + 60 = 73. The result is not limited to the 15 rows of the grid, so a missing line height
  // gives a bottom far outside it.
  EXPECT_EQ(bottom, 73);
  // The row would be INT_MAX x 15, and adding the height would overflow once more. Both results
  // have to stop at INT_MAX.
  paragraph->SetCaptionPosition(Position(R(0), R(INT_MAX)));
  paragraph->SetParagraphLineHeight(INT_MAX);
  paragraph->GetVerticalPosition(15, top, bottom);
  EXPECT_EQ(top, INT_MAX);
  EXPECT_EQ(bottom, INT_MAX);
}

// Fields the comparison and the hash leave out.
const std::vector<std::function<void(CaptionTextParagraph&)>>& NeutralChanges() {
  // Built on the first call and then shared by reference. The order matters: the equality test
  // treats the last entry as the exception, so new entries belong before it.
  static const std::vector<std::function<void(CaptionTextParagraph&)>> changes = {
      [](CaptionTextParagraph& p) {
        P style = p.GetParagraphStyleAttributes();
        style.SetLineHeightToTextRatio(2.5f);
        p.SetParagraphStyleAttributes(style);
      },
      [](CaptionTextParagraph& p) { p.SetParagraphLineHeight(7); },
      [](CaptionTextParagraph& p) { p.SetParagraphLineWidth(9); },
      [](CaptionTextParagraph& p) { p.SetReferencedStyleID(u"s1"); },
      [](CaptionTextParagraph& p) { p.SetCaptionBoundingBox({1.0f, 2.0f, 3.0f, 4.0f}); },
      // Last: the line-break flag escapes the hash but not span equality.
      [](CaptionTextParagraph& p) {
        // Marking the span as a line break also changes its text. The text is put back so that the
        // flag is the one difference left.
        p.GetCaptionTextSpan(1)->SetIsLineBreak();
        p.GetCaptionTextSpan(1)->SetCaptionText(u"b");
      },
  };
  return changes;
}

// Edits a copy of the style and sets it back, so a change touches its own field and keeps all
// others.
void ChangeStyle(CaptionTextParagraph& p, const std::function<void(P&)>& change) {
  P style = p.GetParagraphStyleAttributes();
  change(style);
  p.SetParagraphStyleAttributes(style);
}

// Fields the hash sees.
const std::vector<std::function<void(CaptionTextParagraph&)>>& HashedChanges() {
  // Each entry changes one thing, so the index printed on failure points to the field that was
  // overlooked. A field added to the hash needs an entry here.
  static const std::vector<std::function<void(CaptionTextParagraph&)>> changes = {
      [](CaptionTextParagraph& p) { ChangeStyle(p, [](P& s) { s.SetFillColor(kCaptioningColor_Black); }); },
      [](CaptionTextParagraph& p) { ChangeStyle(p, [](P& s) { s.SetBorderColor(kCaptioningColor_Red); }); },
      [](CaptionTextParagraph& p) { ChangeStyle(p, [](P& s) { s.SetBorderType(P::kBorderType_Raised); }); },
      [](CaptionTextParagraph& p) { ChangeStyle(p, [](P& s) { s.SetTextAlignment(P::kTextAlignment_Right); }); },
      [](CaptionTextParagraph& p) { ChangeStyle(p, [](P& s) { s.SetPrintDirection(kPrintDirection_TopToBottom); }); },
      [](CaptionTextParagraph& p) { ChangeStyle(p, [](P& s) { s.SetScrollDirection(kScrollDirection_LeftToRight); }); },
      [](CaptionTextParagraph& p) { ChangeStyle(p, [](P& s) { s.SetAnchorID(P::kAnchorID_BottomCenter); }); },
      [](CaptionTextParagraph& p) { p.SetCaptionPosition(testutil::AtCell(5, 14, 32, 15)); },
      [](CaptionTextParagraph& p) { p.GetCaptionTextSpan(0)->SetCaptionText(u"A"); },
      [](CaptionTextParagraph& p) {
        TextSpanAttributes a = p.GetCaptionTextSpan(1)->GetTextSpanStyleAttributes();
        a.SetUnderlined(true);
        p.GetCaptionTextSpan(1)->SetTextSpanStyleAttributes(a);
      },
  };
  return changes;
}

// Equality and hash have to agree on what counts, otherwise equal paragraphs could hash
// differently. The line-break flag is the one exception: it changes equality but not the hash.
TEST(CaptionTextParagraphTest, EqualityAndHashSeeTheSameFields) {
  const CaptionTextParagraph base = TwoSpans();
  for (std::size_t i = 0; i < NeutralChanges().size(); ++i) {
    CaptionTextParagraph changed = base;
    NeutralChanges()[i](changed);
    EXPECT_EQ(changed.CalculateHash(3), base.CalculateHash(3)) << "neutral change " << i;
    // Leaves out the last entry, which hashes like the base but does not compare equal to it.
    if (i + 1 < NeutralChanges().size()) {
      EXPECT_EQ(changed, base) << "neutral change " << i;
    }
  }
  for (std::size_t i = 0; i < HashedChanges().size(); ++i) {
    CaptionTextParagraph changed = base;
    HashedChanges()[i](changed);
    EXPECT_NE(changed, base) << "change " << i;
    EXPECT_NE(changed.CalculateHash(3), base.CalculateHash(3)) << "change " << i;
  }
  EXPECT_NE(base.CalculateHash(0), base.CalculateHash(1));

  // The spans are the very objects of the base and the position is the same, so the difference can
  // come from their order alone.
  CaptionTextParagraph swapped;
  swapped.AppendCaptionTextSpan(base.GetCaptionTextSpan(1));
  swapped.AppendCaptionTextSpan(base.GetCaptionTextSpan(0));
  swapped.SetCaptionPosition(base.GetCaptionPosition());
  EXPECT_NE(swapped, base);
  EXPECT_NE(swapped.CalculateHash(0), base.CalculateHash(0));

  // A null entry keeps its place in the span numbering.
  CaptionTextParagraph gap = base;
  gap.InsertCaptionTextSpan(0, nullptr);
  EXPECT_NE(gap, base);
  EXPECT_NE(gap.CalculateHash(0), base.CalculateHash(0));
}

// Fixes the exact input of the paragraph hash. Changing the order, the width of a field or the
// numbering of the spans would change the hashes of all paragraphs.
TEST(CaptionTextParagraphTest, HashFeedsTheDocumentedBytes) {
  CaptionTextParagraph paragraph;
  paragraph.AppendCaptionTextSpan(nullptr);
  const auto span = MakeSpan(u"xy");
  paragraph.AppendCaptionTextSpan(span);
  P style;
  style.SetFillColor(kCaptioningColor_Black);
  style.SetBorderType(P::kBorderType_Uniform);
  style.SetTextAlignment(P::kTextAlignment_Right);
  style.SetPrintDirection(kPrintDirection_TopToBottom);
  style.SetScrollDirection(kScrollDirection_RightToLeft);
  style.SetAnchorID(P::kAnchorID_BottomCenter);
  paragraph.SetParagraphStyleAttributes(style);
  paragraph.SetCaptionPosition(Position(R(1, 4), R(14, 15)));

  kivcore::utility::HashValueMixerState state;
  // The name is fed as its 20 characters, without the terminating zero.
  state.Update("CaptionTextParagraph", 20);
  const std::uint64_t index = 5;
  state.Update(&index, 8);
  const CaptioningColor black = kCaptioningColor_Black;
  // Fill colour first, then border colour. The border was never set and goes in as four zeros.
  const float colors[] = {black.Red(), black.Green(), black.Blue(), black.Alpha(), 0, 0, 0, 0};
  state.Update(colors, sizeof colors);
  // The 7 is the bottom centre anchor. The positions go in as numerator and denominator, 1/4 and
  // 14/15. boost::rational keeps fractions in lowest terms, so 2/8 would feed the same bytes as
  // 1/4.
  const std::int32_t fields[] = {3, 2, 2, 1, 7, 1, 4, 14, 15};  // style, then x and y
  state.Update(fields, sizeof fields);
  kivcore::utility::UpdateHashGuid(state, span->CalculateHash(1));  // the null entry keeps index 0
  EXPECT_EQ(paragraph.CalculateHash(5), state.Result());
}

// Differs from operator== in one field: the line width counts here but not there. The line height
// is ignored by both.
TEST(CaptionTextParagraphTest, HasSameContent) {
  const auto base = std::make_shared<CaptionTextParagraph>(TwoSpans());
  auto other = std::make_shared<CaptionTextParagraph>(*base);
  EXPECT_TRUE(base->HasSameContent(other));
  EXPECT_FALSE(base->HasSameContent(nullptr));
  other->SetParagraphLineHeight(4);
  EXPECT_TRUE(base->HasSameContent(other));
  other->SetParagraphLineWidth(4);
  EXPECT_FALSE(base->HasSameContent(other));
  // Starts from a new copy, because the changed width would make any further comparison fail.
  other = std::make_shared<CaptionTextParagraph>(*base);
  other->GetCaptionTextSpan(1)->SetIsLineBreak();
  // It is the text changed by the line break that makes the difference here.
  EXPECT_FALSE(base->HasSameContent(other));
  other->GetCaptionTextSpan(1)->SetCaptionText(u"b");  // the flag alone does not count
  EXPECT_TRUE(base->HasSameContent(other));
}

TEST(CaptionTextParagraphTest, CopiesAreDeep) {
  CaptionTextParagraph source = TwoSpans();
  // Placed last, so that leaving it out of the copies shifts no span number and the hashes at the
  // end still agree.
  source.AppendCaptionTextSpan(nullptr);
  CaptionTextParagraph copy(source);
  EXPECT_EQ(copy.GetNumSpans(), 2u);  // the null entry is not copied
  EXPECT_NE(copy.GetCaptionTextSpan(0), source.GetCaptionTextSpan(0));
  // Changing the copied span must not reach the source, which is what separates a deep copy from
  // one that shares spans.
  copy.GetCaptionTextSpan(0)->SetCaptionText(u"changed");
  EXPECT_EQ(source.GetCaptionTextSpan(0)->GetSpanText(), u"a");

  CaptionTextParagraph assigned;
  assigned = source;
  // Assigning to itself must keep both spans; clearing the list before copying would lose them.
  const CaptionTextParagraph& alias = assigned;
  assigned = alias;
  EXPECT_EQ(assigned.GetFlattenedTextString(), u"ab");
  EXPECT_EQ(assigned.CalculateHash(0), source.CalculateHash(0));
}

}  // namespace
}  // namespace kivcaptioning
