// The body: classic paragraphs with their whole style, new writing's paragraphs with what differs.
#include "ttml/write/CaptionXmlFileWriter.h"

#include <gtest/gtest.h>

#include "ttml/TtmlWriterTestUtil.h"

namespace kivcaptioning::test {
namespace {

using Style = ParagraphStyleAttributes;

// Builds small caption lists, turns them into TTML text with Written and looks for fragments of
// the paragraphs and spans. The second argument of Written picks the classic writing (false) or
// the new writing (true), and the third turns on extension mode. Classic writing gives each row
// its own paragraph and spells out span styles, while new writing joins the rows of a caption and
// leaves out what a span inherits. Fragments are compared as text, so the attribute order in the
// expected strings matters.
TEST(CaptionXmlWriterBodyTest, ClassicParagraphsOnePerLineWithTheirWholeStyle) {
  struct Case {
    CaptionType type;
    const char* region;
  };
  // The caption type decides the region name: pop-on goes to pop1, paint-on to paint and three-row
  // roll-up to rollup3.
  for (const Case c :
       {Case{kCaptionType_PopOn, "pop1"}, Case{kCaptionType_PaintOn, "paint"}, Case{kCaptionType_RollUp3, "rollup3"}}) {
    // The same opening tag is expected before "one" and before "two", so both rows of the caption
    // repeat its times, region and style.
    const std::string p = std::string("<p begin=\"00:00:01:00\" end=\"00:00:02:00\" region=\"") + c.region +
                          "\" style=\"basic\"><span tts:fontSize=\"18px\">";
    ExpectFragments(Written({OneCaption(kStreamFormat_608_CC1, c.type)}, false), {p + "one</span></p>" + p + "two"});
  }
  // Three plain spaces are expected back as three no-break spaces (U+00A0), which XML white space
  // handling does not collapse.
  auto blank = Span("   ");
  auto plain = Span("plain");
  TextSpanAttributes a = plain->GetTextSpanStyleAttributes();
  // A size of exactly 0 means that no size is written, so "plain" gets a bare span where its
  // neighbour has 18px.
  a.SetFontSize(0.0f);
  plain->SetTextSpanStyleAttributes(a);
  // A break whose text is empty leaves no trace: "plain" follows the blank span directly. The
  // break holding a newline gives the br element.
  auto emptyBreak = Span("");
  emptyBreak->SetIsLineBreak();
  emptyBreak->SetCaptionText(u"");
  auto lineBreak = Span("\n");
  lineBreak->SetIsLineBreak();
  auto tiny = Span("tiny", [](TextSpanAttributes& a) {
    // Above 0, so the attribute is still written, but the number must come out as 0px and not in
    // exponent form. The outline width of 3e-6 is treated the same way.
    a.SetFontSize(1e-6f);
    a.SetForegroundEdgeColor(kCaptioningColor_Black, 3e-6f);
  });
  const auto list = ListOf(kStreamFormat_608_CC1, {MakeCaption(1, 2, {{blank, emptyBreak, plain, lineBreak, tiny}})});
  ExpectFragments(Written({list}, false),
                  {"<span tts:fontSize=\"18px\">\u00A0\u00A0\u00A0</span><span>plain</span><br/>",
                   "<span tts:fontSize=\"0px\" tts:textOutline=\"#000000FF 0px\">tiny</span></p>"});
  // Extension mode: the styles on child elements, after a span's text.
  ExpectFragments(Written({list}, false, true),
                  {"style=\"basic\"><style/><span>\u00A0\u00A0\u00A0<style tts:fontSize=\"18px\"/></span>"
                   "<span>plain<style/></span><br/>"});
}

TEST(CaptionXmlWriterBodyTest, NewWritingOneParagraphPerCaptionWithWhatDiffers) {
  // Three rows of one caption become one paragraph with two br elements between them, where
  // classic writing would open three paragraphs.
  const auto three = ListOf(kStreamFormat_708_Service1, {MakeCaption(1, 2, {{Span("a")}, {Span("b")}, {Span("c")}})});
  ExpectFragments(Written({three}, true), {">a</span><br/><span", ">b</span><br/><span", ">c</span></p>"});

  struct Case {
    Style::AnchorID anchor;
    std::vector<std::string> present;
    std::vector<std::string> absent;
  };
  // Both cases centre the text and differ in the anchor. With the bottom centre anchor the
  // centring is written as tts:textAlign, with the bottom left anchor as ebutts:multiRowAlign.
  const Case cases[] = {
      {Style::kAnchorID_BottomCenter, {"tts:textAlign=\"center\""}, {"multiRowAlign", "<p tts:displayAlign"}},
      {Style::kAnchorID_BottomLeft,
       {"ebutts:multiRowAlign=\"center\""},
       {"<p tts:textAlign", "displayAlign=\"before"}}};
  for (const Case& c : cases) {
    const auto list = OneCaption(kStreamFormat_708_Service1);
    const auto paragraph = list->GetCaption(0)->GetCaptionTextParagraph(0);
    Style style = paragraph->GetParagraphStyleAttributes();
    style.SetAnchorID(c.anchor);
    style.SetTextAlignment(Style::kTextAlignment_Center);
    paragraph->SetParagraphStyleAttributes(style);
    const std::string text = Written({list}, true);
    // Cuts out the part from the first paragraph tag to its first span, so that alignment
    // attributes of the regions in the head can neither satisfy nor break the checks.
    const std::string p = text.substr(text.find("<p "), text.find("<span") - text.find("<p "));
    // Adds the anchor's number to a failure message, since the cases share the same lines.
    SCOPED_TRACE(int(c.anchor));
    ExpectFragments(p, c.present, c.absent);
  }

  // The first three spans change one property each and "white" changes none. Beside the font
  // family, the output names just that one change, so "white" has no tts:color.
  auto red = Span("red", [](TextSpanAttributes& a) { a.SetForegroundColor(kCaptioningColor_Red); });
  auto bold = Span("bold", [](TextSpanAttributes& a) { a.SetBolded(true); });
  auto big = Span("big", [](TextSpanAttributes& a) { a.SetFontSize(30.0f); });
  auto white = Span("white");
  const std::string spans =
      Written({ListOf(kStreamFormat_Teletext_Level1, {MakeCaption(1, 2, {{red, bold, big, white}})})}, true);
  ExpectFragments(spans, {"<span tts:color=\"#FF0000FF\" tts:fontFamily=\"default\">red</span>",
                          "<span tts:fontFamily=\"default\" tts:fontWeight=\"bold\">bold</span>",
                          "<span tts:fontFamily=\"default\" tts:fontSize=\"30px\">big</span>",
                          "<span tts:fontFamily=\"default\">white</span>"});
}

TEST(CaptionXmlWriterBodyTest, NewWritingPlacesFreeParagraphsInTheCaptionArea) {
  // 80 % of a 1920 x 1080 frame: the caption area is 1536 x 864 pixels at 192, 108.
  const auto list = ListOf(kStreamFormat_Open, {MakeCaption(1, 2, {{Span("middle")}})});
  // As fractions of the caption area this is 768/1536 = 50% and 216/864 = 25%. In extension mode
  // the pixels are 768 and 216, counted from the corner of the area, without the 192 and 108 of
  // its margin.
  list->GetCaption(0)->GetCaptionTextParagraph(0)->SetCaptionPosition(
      Position(MakeCheckedRational(768, 1536), MakeCheckedRational(216, 864)));
  ExpectFragments(Written({list}, true), {"tts:origin=\"50% 25%\""});
  ExpectFragments(Written({list}, true, true), {"tts:origin=\"768px 216px\""});
  // Other lists are placed in cells in extension mode, else in percent of the region.
  const auto grid = ListOf(kStreamFormat_608_CC1, {MakeCaption(1, 2, {{Span("grid")}})});
  // Column 8 of 32 is 25% and row 12 of 15 is 80%. Extension mode writes the cell numbers
  // themselves, 8c and 12c.
  grid->GetCaption(0)->GetCaptionTextParagraph(0)->SetCaptionPosition(
      Position(MakeCheckedRational(8, 32), MakeCheckedRational(12, 15)));
  ExpectFragments(Written({grid}, true), {"tts:origin=\"25% 80%\""});
  ExpectFragments(Written({grid}, true, true), {"tts:origin=\"8c 12c\""});
}


TEST(CaptionXmlWriterBodyTest, AClassicSpanWritesItsWholeStyle) {
  // Sets each property the expected span shows. Sizes keep their fraction (22.5px, 1.5px), and
  // colours are written as red, green, blue and alpha, so opaque cyan is #00FFFFFF.
  auto full = Span("full", [](TextSpanAttributes& a) {
    a.SetForegroundColor(kCaptioningColor_Cyan);
    a.SetBackgroundColor(kCaptioningColor_Black);
    a.SetForegroundEdgeColor(kCaptioningColor_Red, 1.5f);
    a.SetFontName(u"Arial");
    a.SetItalicized(true);
    a.SetBolded(true);
    a.SetUnderlined(true);
    a.SetFontSize(22.5f);
  });
  // Transparent edges and backgrounds and a size of 0 are not written.
  auto quiet = Span("quiet", [](TextSpanAttributes& a) {
    // Red with an alpha of 0: the alpha alone decides that the background is left out. The edge
    // below is left out in the same way in spite of its width of 3.
    a.SetBackgroundColor(CaptioningColor(1.0f, 0.0f, 0.0f, 0.0f));
    a.SetForegroundEdgeColor(kCaptioningColor_Transparent, 3.0f);
    a.SetFontSize(0.0f);
  });
  const auto list = ListOf(kStreamFormat_708_Service1, {MakeCaption(1, 2, {{full, quiet}})});
  ExpectFragments(Written({list}, false),
                  {"<span tts:backgroundColor=\"#000000FF\" tts:color=\"#00FFFFFF\" tts:fontFamily=\"Arial\" "
                   "tts:fontSize=\"22.5px\" tts:fontStyle=\"italic\" tts:fontWeight=\"bold\" "
                   "tts:textDecoration=\"underline\" tts:textOutline=\"#FF0000FF 1.5px\">full</span>"
                   "<span>quiet</span>"});
}

TEST(CaptionXmlWriterBodyTest, AClassicParagraphStyleAndItsExtensionAttributes) {
  const auto list = OneCaption(kStreamFormat_608_CC1);
  const auto paragraph = list->GetCaption(0)->GetCaptionTextParagraph(0);
  Style style = paragraph->GetParagraphStyleAttributes();
  style.SetTextAlignment(Style::kTextAlignment_Right);
  style.SetAnchorID(Style::kAnchorID_BottomCenter);
  // Written as the percentage above a single line: (1.75 - 1) * 100 = 75 in the lineSpacing
  // attribute. Outside extension mode neither this nor the anchor appears.
  style.SetLineHeightToTextRatio(1.75f);
  // Together with the scroll direction below this gives one attribute: right to left, then top to
  // bottom, is rltb.
  style.SetPrintDirection(kPrintDirection_RightToLeft);
  style.SetScrollDirection(kScrollDirection_TopToBottom);
  paragraph->SetParagraphStyleAttributes(style);
  // Here the percentages count from the frame and include the 10% margin: 10 + 80 * 1/4 = 30% and
  // 10 + 80 * 1/2 = 50%. In cells of a 32 by 15 grid they are 8 and 7.5, and the latter is written
  // as 7c.
  paragraph->SetCaptionPosition(Position(MakeCheckedRational(1, 4), MakeCheckedRational(1, 2)));
  ExpectFragments(Written({list}, false),
                  {"<p begin=\"00:00:01:00\" end=\"00:00:02:00\" region=\"pop1\" style=\"basic\" "
                   "tts:origin=\"30% 50%\" tts:textAlign=\"right\" tts:writingMode=\"rltb\"><span"},
                  {"anchorID", "lineSpacing"});
  // The origin stays on the paragraph itself, while the other style attributes move to a style
  // child that comes before the first span.
  ExpectFragments(Written({list}, false, true),
                  {"tts:origin=\"8c 7c\"><style tts:textAlign=\"right\" tts:writingMode=\"rltb\" "
                   "xmlns:zemra=\"http://www.w3.org/ns/ttml#styling\" zemra:anchorID=\"7\" zemra:lineSpacing=\"75\"/>"
                   "<span>"});
}

TEST(CaptionXmlWriterBodyTest, NewWritingSpansInheritFromTheRegionWhereTheParagraphStyleIsSilent) {
  // The CEA regions have a black background and the "basic" style says nothing of it.
  auto onBlack = Span("on black", [](TextSpanAttributes& a) {
    a.SetBackgroundColor(kCaptioningColor_Black);
    a.SetFontName(u"monospace");
    a.SetFontSize(18.0f);
  });
  // A transparent background differs from the inherited black and has to be written as #00000000.
  // Leaving it out, as classic writing does, would show the region's black.
  auto onClear = Span("clear", [](TextSpanAttributes& a) {
    a.SetBackgroundColor(kCaptioningColor_Transparent);
    a.SetFontName(u"monospace");
    a.SetUnderlined(true);
  });
  const auto list = ListOf(kStreamFormat_608_CC1, {MakeCaption(1, 2, {{onBlack, onClear}})});
  ExpectFragments(Written({list}, true),
                  {"<span>on black</span><span tts:backgroundColor=\"#00000000\" tts:textDecoration=\"underline\">"
                   "clear</span>"});
}

}  // namespace
}  // namespace kivcaptioning::test
