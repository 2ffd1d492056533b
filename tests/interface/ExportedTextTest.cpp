// The text classes of the exported headers (span attributes, spans, paragraph styles and
// paragraphs), every member called once from outside the library.
#include <gtest/gtest.h>

#include <boost/rational.hpp>
#include <memory>

#include "interface/ExportedTestUtil.h"
#include "kivcaptioning/CaptionTextParagraph.h"
#include "kivcaptioning/CaptionTextSpan.h"
#include "kivcaptioning/CaptioningColor.h"
#include "kivcaptioning/Position.h"
#include "kivcaptioning/StreamFormat.h"
#include "kivcore/Geometry.h"
#include "kivcore/Hash.h"
#include "model/CaptionModelTestUtil.h"

namespace kivcaptioning {
namespace {

using interfacetest::ExpectRoundTrip;
using interfacetest::StateHash;
using kivcore::UTF16String;
using testutil::MakeParagraph;
using testutil::MakeSpan;
using Anchor = ParagraphStyleAttributes::AnchorID;
using Rational = boost::rational<int>;

// One object collects a value in each field and later serves as the reference for comparison and
// hashing. The derived behaviour is tried on fresh objects, so these settings cannot influence it.
TEST(ExportedTextSpanAttributes, FieldsStylesFontsAndHash) {
  using A = TextSpanAttributes;
  A a;
  ExpectRoundTrip(a, &A::SetForegroundColor, &A::GetForegroundColor, kCaptioningColor_Yellow);
  ExpectRoundTrip(a, &A::SetBackgroundColor, &A::GetBackgroundColor, kCaptioningColor_Blue);
  ExpectRoundTrip(a, &A::SetFontName, &A::GetFontName, UTF16String(u"Verdana"));
  ExpectRoundTrip(a, &A::SetFontStyle, &A::GetFontStyle, A::kFontStyle_Italic);
  ExpectRoundTrip(a, &A::SetFontSize, &A::GetFontSize, 52.0f);
  ExpectRoundTrip(a, &A::SetUnderlined, &A::IsUnderlined, true);
  ExpectRoundTrip(a, &A::SetTextTag, &A::GetTextTag, A::TextTag(7));
  ExpectRoundTrip(a, &A::SetTextOffset, &A::GetTextOffset, A::kTextOffset_Superscript);
  ExpectRoundTrip(a, &A::SetTextEdge, &A::GetTextEdge, A::kTextEdge_Raised);
  // A concrete font name resolves to itself; only generic families are mapped to another font, as
  // the default one is further down.
  EXPECT_EQ(a.GetResolvedFontName(), u"Verdana");

  A edged;
  // One call sets three things: the colour, the width and a uniform edge type.
  edged.SetForegroundEdgeColor(kCaptioningColor_Red, 2.0f);
  EXPECT_EQ(edged.GetForegroundEdgeColor(), kCaptioningColor_Red);
  EXPECT_EQ(edged.GetTextEdge(), A::kTextEdge_Uniform);
  EXPECT_EQ(edged.GetTextEdgeWidth(), 2.0f);
  // Width and edge type are tied together, so a width of zero also turns the edge off.
  edged.SetTextEdgeWidth(0.0f);
  EXPECT_EQ(edged.GetTextEdge(), A::kTextEdge_None);

  A styled;
  // The flag only chooses how the regular style is written: true gives the empty form, false the
  // spelled-out one.
  EXPECT_EQ(styled.GetFontStyleString(true), A::kFontStyleString_EmptyRegular);
  EXPECT_EQ(styled.GetFontStyleString(false), A::kFontStyleString_Regular);
  styled.SetBolded(true);
  EXPECT_TRUE(styled.IsBolded());
  EXPECT_EQ(styled.GetFontStyleString(false), A::kFontStyleString_Bold);
  styled.SetItalicized(true);
  EXPECT_TRUE(styled.IsItalicized());
  EXPECT_EQ(styled.GetFontStyleString(false), A::kFontStyleString_BoldItalic);
  // Bold and italic are independent flags: clearing bold turns the bold italic style into italic
  // and not back into regular.
  styled.SetBolded(false);
  EXPECT_EQ(styled.GetFontStyleString(false), A::kFontStyleString_Italic);

  // Every generic family is known by name and maps to an installed interface font.
  for (const UTF16String* family :
       {&A::kFontFamily_Default, &A::kFontFamily_MonospacedWithSerifs, &A::kFontFamily_ProportionalWithSerifs,
        &A::kFontFamily_MonospacedWithoutSerifs, &A::kFontFamily_ProportionalWithoutSerifs, &A::kFontFamily_Casual,
        &A::kFontFamily_Cursive, &A::kFontFamily_SmallCapitals}) {
    // The list takes the addresses of static data members, so these variables have to be exported
    // too, not just the functions.
    EXPECT_TRUE(A::IsGenericFontName(*family)) << testing::PrintToString(*family);
    EXPECT_FALSE(A::GetGenericUIFontName(*family).empty()) << testing::PrintToString(*family);
  }
  EXPECT_FALSE(A::IsGenericFontName(u"Verdana"));
  EXPECT_EQ(A::GetGenericUIFontName(u"Verdana"), u"");
  EXPECT_EQ(A().GetResolvedFontName(), A::GetGenericUIFontName(A::kFontFamily_Default));

  A copy(a);
  EXPECT_TRUE(copy == a);
  // Assignment must replace everything the copy took from the first object; the comparison and
  // both hashes below depend on that.
  copy = styled;
  EXPECT_TRUE(copy != a);
  EXPECT_EQ(StateHash(copy), StateHash(styled));
  EXPECT_NE(StateHash(copy), StateHash(a));
}

TEST(ExportedCaptionTextSpan, TextLineBreakStyleAndHash) {
  CaptionTextSpan span;
  EXPECT_TRUE(span.IsEmpty());
  span.SetCaptionText(u"ab");
  span.AppendCaptionText(u"cd");
  // A separate overload for a single character, which is added behind the text and does not
  // replace it.
  span.AppendCaptionText(u'e');
  EXPECT_EQ(span.GetSpanText(), u"abcde");
  TextSpanAttributes attributes;
  // One attribute is moved off its default, so the round trip cannot pass by returning a default
  // object.
  attributes.SetUnderlined(true);
  ExpectRoundTrip(span, &CaptionTextSpan::SetTextSpanStyleAttributes, &CaptionTextSpan::GetTextSpanStyleAttributes,
                  attributes);

  const CaptionTextSpan copy(span);
  EXPECT_TRUE(copy == span);
  // The argument is a new object behind its own pointer, so a true answer must come from comparing
  // contents and not addresses.
  EXPECT_TRUE(span.HasSameContent(std::make_shared<CaptionTextSpan>(copy)));
  EXPECT_EQ(span.CalculateHash(0), copy.CalculateHash(0));
  // The argument feeds into the result, so hashes are comparable only when they were calculated
  // with the same one.
  EXPECT_NE(span.CalculateHash(0), span.CalculateHash(1));

  CaptionTextSpan lineBreak;
  lineBreak = span;
  // Turning a span into a line break discards its text: the five letters are gone and a newline
  // takes their place.
  lineBreak.SetIsLineBreak();
  EXPECT_TRUE(lineBreak.GetIsLineBreak());
  EXPECT_EQ(lineBreak.GetSpanText(), u"\n");
  EXPECT_TRUE(lineBreak != span);
}

TEST(ExportedParagraphStyleAttributes, FieldsAnchorsNamesAndHash) {
  using S = ParagraphStyleAttributes;
  S s;
  ExpectRoundTrip(s, &S::SetFillColor, &S::GetFillColor, kCaptioningColor_Magenta);
  ExpectRoundTrip(s, &S::SetBorderColor, &S::GetBorderColor, kCaptioningColor_Cyan);
  ExpectRoundTrip(s, &S::SetBorderType, &S::GetBorderType, S::kBorderType_ShadowLeft);
  ExpectRoundTrip(s, &S::SetTextAlignment, &S::GetTextAlignment, S::kTextAlignment_Right);
  ExpectRoundTrip(s, &S::SetPrintDirection, &S::GetPrintDirection, kPrintDirection_TopToBottom);
  ExpectRoundTrip(s, &S::SetScrollDirection, &S::GetScrollDirection, kScrollDirection_LeftToRight);
  ExpectRoundTrip(s, &S::SetAnchorID, &S::GetAnchorID, S::kAnchorID_BottomCenter);
  ExpectRoundTrip(s, &S::SetLineHeightToTextRatio, &S::GetLineHeightToTextRatio, 1.25f);
  ExpectRoundTrip(s, &S::SetLineSpacing, &S::GetLineSpacing, 40);

  // The expected answers of the six anchor queries, three for the vertical part and three for the
  // horizontal part.
  struct AnchorCase {
    Anchor anchor;
    bool top, verticalCenter, bottom, left, horizontalCenter, right;
  };
  // Over these rows each query is true exactly once, so a query that always gives the same answer
  // fails. A free-positioned anchor belongs to no side and answers false to all six.
  const AnchorCase cases[] = {
      {S::kAnchorID_TopLeft, true, false, false, true, false, false},
      {S::kAnchorID_CenterCenter, false, true, false, false, true, false},
      {S::kAnchorID_BottomRight, false, false, true, false, false, true},
      {S::kAnchorID_FreePositioned, false, false, false, false, false, false},
  };
  for (const AnchorCase& c : cases) {
    S anchored;
    anchored.SetAnchorID(c.anchor);
    EXPECT_EQ(anchored.IsAnchorTop(), c.top) << c.anchor;
    EXPECT_EQ(anchored.IsAnchorVertCenter(), c.verticalCenter) << c.anchor;
    EXPECT_EQ(anchored.IsAnchorBottom(), c.bottom) << c.anchor;
    EXPECT_EQ(anchored.IsAnchorLeft(), c.left) << c.anchor;
    EXPECT_EQ(anchored.IsAnchorHorizCenter(), c.horizontalCenter) << c.anchor;
    EXPECT_EQ(anchored.IsAnchorRight(), c.right) << c.anchor;
  }
  EXPECT_FALSE(S::GetAnchorIDName(S::kAnchorID_TopLeft).empty());
  EXPECT_NE(S::GetAnchorIDName(S::kAnchorID_TopLeft), S::GetAnchorIDName(S::kAnchorID_Unset));
  // A value outside the enumeration gets the name of the unset anchor, so looking up a name works
  // for stray numbers too.
  EXPECT_EQ(S::GetAnchorIDName(Anchor(77)), S::GetAnchorIDName(S::kAnchorID_Unset));

  S copy(s);
  EXPECT_TRUE(copy == s);
  // Assigning a default object must reset every field set above.
  copy = S();
  EXPECT_TRUE(copy != s);
  EXPECT_NE(StateHash(copy), StateHash(s));
}

TEST(ExportedCaptionTextParagraph, SpanList) {
  CaptionTextParagraph paragraph;
  const auto first = MakeSpan(u"  one");
  const auto last = MakeSpan(u"three");
  paragraph.AppendCaptionTextSpan(first);
  paragraph.AppendCaptionTextSpan(last);
  // The new span goes in front of the one now at index 1, which gives the order one, two, three.
  paragraph.InsertCaptionTextSpan(1, MakeSpan(u" two "));
  EXPECT_EQ(paragraph.GetNumSpans(), 3u);
  // Pointers are compared here: the paragraph keeps the very span it was given, so a later change
  // through either side is seen by both.
  EXPECT_EQ(paragraph.GetCaptionTextSpan(0), first);
  EXPECT_EQ(paragraph.GetLastCaptionTextSpan(), last);
  CaptionTextParagraph::SpanList spans;
  paragraph.GetCaptionTextSpans(spans);
  EXPECT_EQ(spans.size(), 3u);
  EXPECT_EQ(paragraph.GetFlattenedTextString(), u"  one two three");
  // Spaces count as well: the three spans have five characters each, 15 in all.
  EXPECT_EQ(paragraph.GetParagraphTextLength(), 15);
  EXPECT_FALSE(paragraph.IsEmpty(true));

  // Copies are deep; equal content compares equal and hashes alike.
  const CaptionTextParagraph copy(paragraph);
  EXPECT_NE(copy.GetCaptionTextSpan(0), first);
  EXPECT_TRUE(copy == paragraph);
  EXPECT_TRUE(paragraph.HasSameContent(std::make_shared<CaptionTextParagraph>(copy)));
  EXPECT_EQ(copy.CalculateHash(2), paragraph.CalculateHash(2));
  EXPECT_NE(paragraph.CalculateHash(2), paragraph.CalculateHash(3));

  // Returns the number of characters removed, here the two spaces before the first word.
  EXPECT_EQ(paragraph.RemoveLeadingSpaces(false), 2u);
  // The three spans have matching styles and merge into one, with the flattened text unchanged.
  paragraph.PackSpansWithMatchingStyle();
  EXPECT_EQ(paragraph.GetNumSpans(), 1u);
  EXPECT_EQ(paragraph.GetFlattenedTextString(), u"one two three");
  // The copy still has the leading spaces, because editing the original does not reach its spans.
  EXPECT_TRUE(paragraph != copy);

  CaptionTextParagraph joined;
  // The source paragraph is a temporary that is gone after this statement, so the assignment has
  // to take over its content.
  joined = *MakeParagraph({MakeSpan(u"top")});
  joined.AppendParagraph(*MakeParagraph({MakeSpan(u"bottom")}));
  EXPECT_EQ(joined.GetFlattenedTextString(), u"top\rbottom");
  // Removal takes the span itself and not an index. The separator that AppendParagraph put between
  // the texts stays behind.
  joined.RemoveCaptionTextSpan(joined.GetLastCaptionTextSpan());
  EXPECT_EQ(joined.GetFlattenedTextString(), u"top\r");
  joined.ClearCaptionTextSpans();
  EXPECT_TRUE(joined.IsEmpty(false));
}

TEST(ExportedCaptionTextParagraph, StylePlacementAndSizes) {
  using P = CaptionTextParagraph;
  P paragraph;
  ParagraphStyleAttributes style;
  style.SetAnchorID(ParagraphStyleAttributes::kAnchorID_TopRight);
  ExpectRoundTrip(paragraph, &P::SetParagraphStyleAttributes, &P::GetParagraphStyleAttributes, style);
  // The fractions reduce to 1/8 and 2/3. On a grid of 32 columns and 15 rows that is column 4 and
  // row 10, the values expected below.
  const Position cell(Rational(4, 32), Rational(10, 15));
  ExpectRoundTrip(paragraph, &P::SetCaptionPosition, &P::GetCaptionPosition, cell);
  ExpectRoundTrip(paragraph, &P::SetParagraphLineWidth, &P::GetParagraphLineWidth, 12);
  ExpectRoundTrip(paragraph, &P::SetParagraphLineHeight, &P::GetParagraphLineHeight, 2);
  ExpectRoundTrip(paragraph, &P::SetCaptionBoundingBox, &P::GetCaptionBoundingBox,
                  kivcore::geom::RectT<float>(1.0f, 2.0f, 3.0f, 4.0f));
  EXPECT_TRUE(paragraph.IsLineWidthSet());
  UTF16String id;
  // False means that no style has been referenced yet, so the output string is meaningful only
  // after a true result.
  EXPECT_FALSE(paragraph.GetReferencedStyleID(id));
  paragraph.SetReferencedStyleID(u"s1");
  EXPECT_TRUE(paragraph.GetReferencedStyleID(id));
  EXPECT_EQ(id, u"s1");

  int row = 0;
  int column = 0;
  // Mind the order: the grid is passed as columns then rows, but the results come back as row then
  // column.
  EXPECT_TRUE(paragraph.GetCaptionRowAndColumn(kStreamFormat_608_CC1, 32, 15, row, column));
  EXPECT_EQ(row, 10);
  EXPECT_EQ(column, 4);
  kivcore::geom::RectT<int> rect;
  paragraph.GetUsedRect(32, 15, rect);
  // The rectangle is left, top, width and height: cell (4, 10) with the line width 12 and height 2
  // set above.
  EXPECT_EQ(rect, kivcore::geom::RectT<int>(4, 10, 12, 2));
  int top = 0;
  int bottom = 0;
  paragraph.GetVerticalPosition(15, top, bottom);
  EXPECT_EQ(top, 10);
  // The bottom is the row after the last one used: top 10 plus height 2.
  EXPECT_EQ(bottom, 12);

  // Sizes from the text: characters and rows for closed captions, pixels for open ones.
  P text(*MakeParagraph({MakeSpan(u"abcd", 40.0f), MakeSpan(u"ef", 60.0f)}));
  // The calls from here on depend on their order, because each overwrites sizes left by the one
  // before. The width is the total of the characters, 4 plus 2.
  text.UpdateClosedCaptionLineHeightAndWidthFromText();
  EXPECT_EQ(text.GetParagraphLineWidth(), 6);
  EXPECT_EQ(text.GetParagraphLineHeight(), 2);
  text.UpdateLineWidthAndHeightFromText(kStreamFormat_608_CC1, 32, 15);
  // The height for a given format can differ from the general one: CEA-608 gives a single row
  // where the call before gave 2.
  EXPECT_EQ(text.GetParagraphLineHeight(), 1);
  EXPECT_EQ(text.GetParagraphLineHeightFromFontSize(), 90);
  // The width is taken directly from the second argument, while the height follows the font scale:
  // half of 90 is 45.
  text.ResizeOpenTextSize(0.5f, 300);
  EXPECT_EQ(text.GetParagraphLineWidth(), 300);
  EXPECT_EQ(text.GetParagraphLineHeight(), 45);
  // Returns to character units, so the width is again the 6 characters of the text and not the 300
  // pixels.
  text.ResizeToClosedTextSize(25.0f, 1);
  EXPECT_EQ(text.GetParagraphLineHeight(), 2);
  EXPECT_EQ(text.GetParagraphLineWidth(), 6);
}

}  // namespace
}  // namespace kivcaptioning
