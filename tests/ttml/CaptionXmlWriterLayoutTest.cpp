// The head's styling and layout: style definitions and the regions of both writings.
#include "ttml/write/CaptionXmlFileWriter.h"

#include <gtest/gtest.h>

#include "ttml/TtmlWriterTestUtil.h"
#include "ttml/read/TtmlStyles.h"

namespace kivcaptioning::test {
namespace {

// Writes lists with and without styles and regions of their own and checks the styling and layout
// parts of the head. Classic writing has a fixed set of five bare regions, while new writing gives
// its regions position, size and alignment and adds those of the list. Values must keep their unit
// (cells, percent or pixels) on the way out, and two tests also go through the reader to show that
// nothing is lost between reading and writing.
TEST(CaptionXmlWriterLayoutTest, StylesAndRegionsOfBothWritings) {
  const auto list = OneCaption(kStreamFormat_608_CC1);
  const std::string classic = Written({list}, false);
  // The colour is written by name and the alignment sits in the style. The regions carry just a
  // transparent background.
  ExpectFragments(classic,
                  {"<styling><style tts:color=\"white\" tts:fontFamily=\"monospace\" tts:fontWeight=\"normal\" "
                   "tts:textAlign=\"left\" xml:id=\"basic\"/></styling><layout>"
                   "<region tts:backgroundColor=\"transparent\" xml:id=\"pop1\"/>"
                   "<region tts:backgroundColor=\"transparent\" xml:id=\"paint\"/>"
                   "<region tts:backgroundColor=\"transparent\" xml:id=\"rollup2\"/>"
                   "<region tts:backgroundColor=\"transparent\" xml:id=\"rollup3\"/>"
                   "<region tts:backgroundColor=\"transparent\" xml:id=\"rollup4\"/></layout>"});
  const std::string newer = Written({list}, true);
  // The colour is now in hexadecimal form and the style has no alignment; the regions below carry
  // it instead.
  ExpectFragments(newer, {"<style tts:color=\"#FFFFFFFF\" tts:fontFamily=\"monospace\" tts:fontWeight=\"normal\" "
                          "xml:id=\"basic\"/>"});
  // The pop-on region of new writing is called basic, where classic writing has pop1. The other
  // four names are the same in both.
  for (const char* id : {"basic", "paint", "rollup2", "rollup3", "rollup4"}) {
    // An origin of 10% and an extent of 80% leave a margin of 10% on all four sides.
    ExpectFragments(newer, {std::string("<region tts:backgroundColor=\"#000000FF\" tts:displayAlign=\"after\" "
                                        "tts:extent=\"80% 80%\" tts:origin=\"10% 10%\" tts:textAlign=\"left\" "
                                        "xml:id=\"") +
                            id + "\"/>"});
  }
  // Writing gives the caller's list nothing: the string form writes from a copy.
  EXPECT_EQ(list->GetNumStyles(), 0u);
  EXPECT_EQ(list->GetNumRegions(), 0u);
}

TEST(CaptionXmlWriterLayoutTest, OwnRegionsKeepTheirUnitAndWriteOnlyValidValues) {
  const auto list = OneCaption(kStreamFormat_Teletext_Level1);
  auto cells = std::make_shared<CaptioningRegion>();
  cells->SetRegionID(u"cells");
  // The numbers are left, top, width and height: 2 and 20 become the origin, 36 and 3 the extent.
  cells->SetRegionAreaInCells(kivcore::geom::RectT<float>(2, 20, 36, 3));
  auto tiny = std::make_shared<CaptioningRegion>();
  tiny->SetRegionID(u"tiny");
  // The flag marks these as percentages. The left edge of 3e-6 and the height of 1e-5 must be
  // written as 0%, since a TTML length has no exponent form; the absent "e-0" checks that.
  tiny->SetRegionArea(kivcore::geom::RectT<float>(3e-6f, 10, 50, 1e-5f), true);
  tiny->SetPrintDirection(kPrintDirection_BottomToTop);  // no writing mode names (3, 0)
  // The pair of directions matches no writing mode value, so the attribute is left out altogether.
  tiny->SetScrollDirection(kScrollDirection_LeftToRight);
  list->AddRegion(cells);
  list->AddRegion(tiny);
  const std::string text = Written({list}, true);
  ExpectFragments(text,
                  {"<region tts:extent=\"36c 3c\" tts:origin=\"2c 20c\" xml:id=\"cells\"/>",
                   "<region tts:extent=\"50% 0%\" tts:origin=\"0% 10%\" xml:id=\"tiny\"/>"},
                  {"writingMode", "e-0"});

  // A document's cell region read on the newer path is written back in cells.
  ScopedReadingPath path(true);
  const DecodeResult read = Decode(
      "<tt xmlns='http://www.w3.org/ns/ttml' xmlns:tts='http://www.w3.org/ns/ttml#styling'><head><layout>"
      "<region xml:id='low' tts:origin='4c 12c' tts:extent='24c 2c'/></layout></head><body><div>"
      "<p region='low' begin='1s' end='2s'>text</p></div></body></tt>",
      true, false, kWidth, kHeight);
  // Stops before the list is used if the document could not be read.
  ASSERT_TRUE(read.ok);
  read.list->SetStreamFormat(kStreamFormat_Open);
  // The same cell numbers as in the source document, not percentages or pixels worked out from the
  // frame size.
  ExpectFragments(Written({read.list}, true), {"tts:extent=\"24c 2c\" tts:origin=\"4c 12c\" xml:id=\"low\""});
}


TEST(CaptionXmlWriterLayoutTest, AStyleDefinitionWritesWhatItCarriesAndReadsBackEqual) {
  auto style = std::make_shared<TTMLStyleInfo>();
  style->SetStyleID(u"full");
  style->SetForegroundColor(kCaptioningColor_Yellow);
  style->SetBackgroundColor(kCaptioningColor_Blue);
  // The flag at the end makes the width a percentage, so it is written as 10%. The font size below
  // works alike with 120%, while the line height passes false and becomes 30px.
  style->SetEdgeData(kCaptioningColor_Black, 10.0f, true);
  style->SetFontFamily(u"proportionalSansSerif");
  style->SetFontSize(120.0f, true);
  // Setting false is not the same as leaving it unset: this writes tts:textDecoration="none",
  // while the bare style has no such attribute.
  style->SetUnderlined(false);
  style->SetItalic(true);
  style->SetBold(true);
  style->SetLineHeight(30.0f, false);
  // Has nothing but its ID, to show that unset values are not filled in with defaults.
  auto bare = std::make_shared<TTMLStyleInfo>();
  bare->SetStyleID(u"bare");
  const auto list = OneCaption(kStreamFormat_Open);
  list->AddStyle(style);
  list->AddStyle(bare);
  for (const bool newer : {false, true}) {
    const std::string text = Written({list}, newer);
    // Classic writing adds a left alignment to both styles, even to the bare one. New writing does
    // not, so the expected text is put together for each pass.
    const std::string align = newer ? "" : " tts:textAlign=\"left\"";
    ExpectFragments(text, {"<style tts:backgroundColor=\"#0000FFFF\" tts:color=\"#FFFF00FF\" "
                           "tts:fontFamily=\"proportionalSansSerif\" tts:fontSize=\"120%\" tts:fontStyle=\"italic\" "
                           "tts:fontWeight=\"bold\" tts:lineHeight=\"30px\"" +
                               align + " tts:textDecoration=\"none\" tts:textOutline=\"#000000FF 10%\" xml:id=\"full\"/>",
                           "<style" + align + " xml:id=\"bare\"/>"});
    // Read back on the newer path, the style has every value it was written with.
    const auto read = ReadString(text, true).GetCaptionList(kStreamFormat_Open);
    ASSERT_NE(read, nullptr);
    std::shared_ptr<TTMLStyleInfo> back;
    ASSERT_TRUE(read->GetStyle(u"full", back));
    // A copy, so that the alignment added for the classic pass does not reach the original style.
    TTMLStyleInfo expected = *style;
    // The classic text holds an alignment the original style never had. Putting it in through the
    // reader's own function gives the value that reading "left" produces, and the comparison can
    // be exact.
    if (!newer) (void)ReadTextAlignment(u"left", expected);
    // Compares the descriptions as well as the objects, so a difference can be seen in the failure
    // message.
    EXPECT_EQ(DescribeStyle(*back), DescribeStyle(expected)) << newer;
    EXPECT_EQ(*back, expected) << newer;
  }
}

TEST(CaptionXmlWriterLayoutTest, NewWritingWritesARegionWithEverythingItHolds) {
  const auto list = OneCaption(kStreamFormat_Open);
  auto region = std::make_shared<CaptioningRegion>();
  region->SetRegionID(u"side");
  region->SetBeginTime(Seconds(1));
  region->SetEndTime(Seconds(9));
  // With false the numbers are pixels: origin 100px 50px and extent 400px 300px.
  region->SetRegionArea(kivcore::geom::RectT<float>(100, 50, 400, 300), false);
  region->SetRegionDisplayAlignment(kRegionDisplayAlignment_Center);
  // The region's own alignment and that of its rows are separate values and go to separate
  // attributes, tts:textAlign and ebutts:multiRowAlign.
  region->SetRegionTextAlignment(kTtmlTextAlignment_Right);
  region->SetMultiLineTextAlignment(kTtmlTextAlignment_Center);
  // Lines run top to bottom and follow each other right to left, which is the writing mode tbrl.
  region->SetPrintDirection(kPrintDirection_TopToBottom);
  region->SetScrollDirection(kScrollDirection_RightToLeft);
  region->SetDisplay(false);
  auto named = std::make_shared<TTMLStyleInfo>();
  // A style with an ID is written as a reference, style="basic", and none of its values are
  // repeated on the region.
  named->SetStyleID(u"basic");
  region->SetRegionStyleInfo(named);
  auto own = std::make_shared<CaptioningRegion>();
  own->SetRegionID(u"own");
  // Has no ID to refer to, so its colour is written directly on the region.
  auto inlineStyle = std::make_shared<TTMLStyleInfo>();
  inlineStyle->SetForegroundColor(kCaptioningColor_Green);
  own->SetRegionStyleInfo(inlineStyle);
  list->AddRegion(region);
  list->AddRegion(own);
  const std::string text = Written({list}, true);
  ExpectFragments(text, {"<region begin=\"00:00:01:00\" ebutts:multiRowAlign=\"center\" end=\"00:00:09:00\" "
                         "style=\"basic\" tts:display=\"none\" tts:displayAlign=\"center\" tts:extent=\"400px 300px\" "
                         "tts:origin=\"100px 50px\" tts:textAlign=\"right\" tts:writingMode=\"tbrl\" xml:id=\"side\"/>",
                         "<region tts:color=\"#00FF00FF\" xml:id=\"own\"/>"});
  // Classic writing names only its five fixed regions.
  ExpectFragments(Written({list}, false), {}, {"xml:id=\"side\"", "xml:id=\"own\""});
}

}  // namespace
}  // namespace kivcaptioning::test
