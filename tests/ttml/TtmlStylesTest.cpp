// Timed-text styles as the two reading paths resolve them: the styles the newer path keeps in
// the list, and what reaches spans on each path.
#include "ttml/read/TtmlStyles.h"

#include <gtest/gtest.h>

#include <string>

#include "ttml/TtmlTestUtil.h"

namespace kivcaptioning::test {
namespace {

// Stops inside the open styling element. Whatever follows adds style elements and must then close
// styling and head itself, as kBody does.
const std::string kOpen =
    "<tt xmlns='http://www.w3.org/ns/ttml' xmlns:tts='http://www.w3.org/ns/ttml#styling'><head><styling>";
// Closes what kOpen left open and adds one span that refers to style "s", so a document made of
// the two needs a style with that id between them.
const std::string kBody =
    "</styling></head><body><div><p begin='1s' end='2s'><span style='s'>text</span></p></div></body></tt>";

// The newer path's style "s" as it reads one attribute.
std::string ReadStyle(const std::string& attribute) {
  // The attribute is put into the style element as it stands, with its prefix, so a case can also
  // leave the prefix out. The answer is a text description of the whole style, or "none" if the
  // list kept no style "s".
  const DecodeResult r = Decode(kOpen + "<style xml:id='s' " + attribute + "/>" + kBody, true);
  EXPECT_TRUE(r.ok) << attribute;
  std::shared_ptr<TTMLStyleInfo> style;
  if (!r.list->GetStyle(u"s", style)) return "none";
  return DescribeStyle(*style);
}

// Each case looks for one part of the description, so the values it does not name are left
// unchecked.
TEST(TtmlStylesTest, TheNewerPathReadsEachAttributeIntoTheStyle) {
  struct Case {
    const char* attribute;
    const char* expected;  // a part of the description
  };
  // A trailing + or - tells whether a colour or outline was set. For the letters i, b and u and
  // for align, the last digit does so and the one before is the value: 'normal' weight gives b01,
  // set but not bold, while 'oblique' gives i00, not set at all. Of two font sizes the second
  // counts, and '1c 2px' and 'big' both end at 18px. In the background, 80 hex is 128, and 128 /
  // 255 = 0.501961.
  const Case cases[] = {
      {"tts:color='lime'", "fg 0,1,0,1+"},
      {"color='lime'", "fg 1,1,1,1-"},  // not in the styling namespace
      {"tts:backgroundColor='#FF000080'", "bg 1,0,0,0.501961+"},
      {"tts:textOutline='black 2px'", "edge 0,0,0,1 2px+"},
      {"tts:textOutline='red'", "edge 1,0,0,1 20%+"},
      {"tts:textOutline='red 10%'", "edge 1,0,0,1 10%+"},
      {"tts:textOutline='red 1c'", "edge 1,0,0,1 20%+"},
      {"tts:fontFamily=''", "family  size"},
      {"tts:fontSize='20px'", "size 20px"},
      {"tts:fontSize='10px 30px'", "size 30px"},
      {"tts:fontSize='50%'", "size 50%"},
      {"tts:fontSize='1c'", "size 100%"},
      {"tts:fontSize='1c 2px'", "size 18px"},
      {"tts:fontSize='big'", "size 18px"},
      {"tts:fontStyle='ITALIC'", "i11"},
      {"tts:fontStyle='oblique'", "i00"},
      {"tts:fontWeight='normal'", "b01"},
      {"tts:textDecoration='noUnderline'", "u01"},
      {"tts:textDecoration='underline'", "u11"},
      {"tts:lineHeight='normal'", "line 150%"},
      {"tts:lineHeight='30px'", "line 30px"},
      {"tts:lineHeight='120%'", "line 120%"},
      {"tts:textAlign='end'", "align 11"},
      {"tts:textAlign='START'", "align 01"},
      {"tts:textAlign='justify'", "align 20"},
  };
  for (const Case& c : cases) {
    const std::string style = ReadStyle(c.attribute);
    // On failure the message shows the full description, so the value that was actually read can
    // be seen.
    EXPECT_NE(style.find(c.expected), std::string::npos) << c.attribute << ": " << style;
  }
}

// Follows each value through three levels. Style "s" sets blue over the red of "base" but keeps
// its serif font; the span's own 30px beats the 20px that "s" takes from "base"; and the region
// fills in only what is still unset.
TEST(TtmlStylesTest, OwnAttributesWinOverTheReferencedStyleAndTheRegionsStyle) {
  const DecodeResult r = Decode(kOpen +
                                    "<style xml:id='base' tts:color='red' tts:fontFamily='serif' tts:fontSize='20px'/>"
                                    "<style xml:id='s' style='base' tts:color='blue'/></styling><layout>"
                                    "<region xml:id='r' tts:backgroundColor='yellow' tts:fontFamily='region'/>"
                                    "</layout></head><body><div><p begin='1s' end='2s' region='r'>"
                                    "<span style='s' tts:fontSize='30px'>text</span></p></div></body></tt>",
                                true);
  ASSERT_TRUE(r.ok);
  std::shared_ptr<TTMLStyleInfo> style;
  ASSERT_TRUE(r.list->GetStyle(u"s", style));
  // The style kept in the list already includes what it takes from "base", so a reader of the list
  // need not follow the reference.
  EXPECT_EQ(style->GetForegroundColor(), kCaptioningColor_Blue);
  EXPECT_EQ(style->GetFontFamily(), u"serif");
  const auto span = r.list->GetCaption(0)->GetCaptionTextParagraph(0)->GetCaptionTextSpan(0);
  const TextSpanAttributes a = span->GetTextSpanStyleAttributes();
  EXPECT_EQ(a.GetForegroundColor(), kCaptioningColor_Blue);
  // Neither the span nor its styles set a background, so the region's yellow gets through.
  EXPECT_EQ(a.GetBackgroundColor(), kCaptioningColor_Yellow);
  // The region also names a font, but the one from the span's style comes first.
  EXPECT_EQ(a.GetFontName(), u"serif");
  EXPECT_EQ(a.GetFontSize(), 30.0f);
}

// The newer path finds only a referenced style that stands earlier in the document, the older path
// only one that stands later. So "b" gets the red of "a" on the newer path alone, and "c" gets the
// lime of "d" on the older path alone. Where the reference is not resolved, the colour stays
// white.
TEST(TtmlStylesTest, StyleReferencesResolveInOppositeOrdersOnTheTwoPaths) {
  // "b" names the style before it and "c" the style after it.
  const std::string doc = kOpen +
                          "<style xml:id='a' tts:color='red'/><style xml:id='b' style='a' tts:fontFamily='bee'/>"
                          "<style xml:id='c' style='d' tts:fontFamily='sea'/><style xml:id='d' tts:color='lime'/>"
                          "</styling></head><body><div><p begin='1s' end='2s'><span style='b'>b</span>"
                          "<span style='c'>c</span><span style='a c'>two</span></p></div></body></tt>";
  struct Expected {
    CaptioningColor b, c;
  };
  for (const bool newer : {false, true}) {
    const DecodeResult r = Decode(doc, newer);
    ASSERT_TRUE(r.ok) << newer;
    const auto paragraph = r.list->GetCaption(0)->GetCaptionTextParagraph(0);
    auto span = [&](std::size_t i) { return paragraph->GetCaptionTextSpan(i)->GetTextSpanStyleAttributes(); };
    // Lime is the colour that kCaptioningColor_Green stands for, full green.
    const Expected e = newer ? Expected{kCaptioningColor_Red, kCaptioningColor_White}
                             : Expected{kCaptioningColor_White, kCaptioningColor_Green};
    SCOPED_TRACE(newer ? "newer" : "older");
    EXPECT_EQ(span(0).GetForegroundColor(), e.b);
    // The font is the style's own attribute, so it arrives on both paths even where the reference
    // does not resolve. This shows that the span did find its style, and that only the style's
    // reference was lost.
    EXPECT_EQ(span(0).GetFontName(), u"bee");
    EXPECT_EQ(span(1).GetForegroundColor(), e.c);
    EXPECT_EQ(span(1).GetFontName(), u"sea");
    // A list of two ids names no style.
    EXPECT_EQ(span(2).GetForegroundColor(), kCaptioningColor_White);
    // Style "a" would give red and "c" a font, so the defaults show that neither id of the list
    // was used.
    EXPECT_EQ(span(2).GetFontName(), TextSpanAttributes::kFontFamily_Default);
  }
}

// The two paths agree on pixel values and differ where a value is relative or left out.
TEST(TtmlStylesTest, OutlinesAndSizesReachSpansAsEachPathReadsThem) {
  struct Case {
    const char* attributes;
    float olderSize, newerSize;
    float olderEdge, newerEdge;
  };
  // The newer path measures a percent outline against the span's font size, and a percent
  // size of open captions (a document of no other kind) against 48; the older path takes
  // only pixel sizes.
  const Case cases[] = {
      {"tts:fontSize='20px' tts:textOutline='black 2px'", 20.0f, 20.0f, 2.0f, 2.0f},
      {"tts:fontSize='20px' tts:textOutline='black'", 20.0f, 20.0f, 2.0f, 4.0f},
      {"tts:fontSize='1c' tts:textOutline='black 2px'", 0.0f, 48.0f, 2.0f, 2.0f},
  };
  // With no width given, the newer path takes 20% of the 20 pixel font, which is 4, where the
  // older path has 2. One cell is read as 100%, which on the newer path is the full 48.
  for (const Case& c : cases) {
    const std::string doc = std::string("<tt xmlns='http://www.w3.org/ns/ttml' xmlns:tts='http://www.w3.org/ns/"
                                        "ttml#styling'><body><div><p begin='1s' end='2s'><span ") +
                            c.attributes + ">x</span></p></div></body></tt>";
    for (const bool newer : {false, true}) {
      const DecodeResult r = Decode(doc, newer);
      ASSERT_TRUE(r.ok);
      const TextSpanAttributes a =
          r.list->GetCaption(0)->GetCaptionTextParagraph(0)->GetCaptionTextSpan(0)->GetTextSpanStyleAttributes();
      SCOPED_TRACE(std::string(c.attributes) + (newer ? " newer" : " older"));
      // An older size of 0 marks a case whose size is not compared on that path; its outline is
      // still checked.
      if (newer || c.olderSize > 0.0f) {
        EXPECT_EQ(a.GetFontSize(), newer ? c.newerSize : c.olderSize);
      }
      EXPECT_EQ(a.GetTextEdgeWidth(), newer ? c.newerEdge : c.olderEdge);
      // The edge's colour and kind do not depend on how its width was measured, so they hold for
      // each case on both paths.
      EXPECT_EQ(a.GetForegroundEdgeColor(), kCaptioningColor_Black);
      EXPECT_EQ(a.GetTextEdge(), TextSpanAttributes::kTextEdge_Uniform);
    }
  }
}

// Unlike the order of style references, inheritance from body, division and paragraph must give
// the same result on both paths.
TEST(TtmlStylesTest, SpansTakeWhatTheirAncestorsSetAndTheyDoNotOnBothPaths) {
  struct Case {
    const char* styles;  // style elements
    const char* body;    // the body element and what it holds, a span marked "x" among it
    CaptioningColor color;
    kivcore::UTF16String font;
    TextSpanAttributes::FontStyle style;
  };
  using A = TextSpanAttributes;
  // Each case puts the values at different levels, so a level that is skipped shows up as a
  // default. In the second, the font comes from the body, the weight from the division and the
  // colour from the paragraph, and the span must end up with all three.
  const Case cases[] = {
      // The paragraph's referenced style colours the span.
      {"<style xml:id='p' tts:color='red'/>", "<body><div><p style='p' begin='1s' end='2s'><span>x</span></p></div></body>",
       kCaptioningColor_Red, A::kFontFamily_Default, A::kFontStyle_Normal},
      // The body's font, the division's weight and the paragraph's own colour.
      {"", "<body tts:fontFamily='serif'><div tts:fontWeight='bold'><p tts:color='lime' begin='1s' end='2s'>"
           "<span>x</span></p></div></body>",
       kCaptioningColor_Green, u"serif", A::kFontStyle_Bold},
      // What the span sets itself wins; what it does not set it still takes.
      {"<style xml:id='d' tts:color='red' tts:fontStyle='italic'/>",
       "<body><div style='d'><p begin='1s' end='2s'><span tts:color='lime'>x</span></p></div></body>",
       kCaptioningColor_Green, A::kFontFamily_Default, A::kFontStyle_Italic},
      // Text straight in the paragraph takes the division's style too.
      {"<style xml:id='d' tts:color='red'/>", "<body><div style='d'><p begin='1s' end='2s'>x</p></div></body>",
       kCaptioningColor_Red, A::kFontFamily_Default, A::kFontStyle_Normal},
  };
  for (const Case& c : cases) {
    // kBody is not used here because the body is what varies; the case's styles go into the
    // element kOpen left open, which is then closed.
    const std::string doc = kOpen + c.styles + "</styling></head>" + c.body + "</tt>";
    for (const bool newer : {false, true}) {
      SCOPED_TRACE(std::string(c.body) + (newer ? " newer" : " older"));
      const DecodeResult r = Decode(doc, newer);
      ASSERT_TRUE(r.ok);
      // Fatal, because caption 0 is read next.
      ASSERT_EQ(r.list->GetNumCaptions(), 1u);
      // In the last case the paragraph has no span element, yet its bare text is still reached as
      // span 0.
      const A a = r.list->GetCaption(0)->GetCaptionTextParagraph(0)->GetCaptionTextSpan(0)->GetTextSpanStyleAttributes();
      EXPECT_EQ(a.GetForegroundColor(), c.color);
      EXPECT_EQ(a.GetFontName(), c.font);
      // Weight and slant share this one value, so a case expecting bold also shows that no italic
      // was added, and the other way round.
      EXPECT_EQ(a.GetFontStyle(), c.style);
    }
  }
}

}  // namespace
}  // namespace kivcaptioning::test
