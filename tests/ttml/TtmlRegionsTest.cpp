// Timed-text regions as the newer path keeps them in the list, and written back.
#include "ttml/read/TtmlRegions.h"

#include <gtest/gtest.h>

#include <string>

#include "ttml/TtmlWriterTestUtil.h"

namespace kivcaptioning::test {
namespace {

// Three regions that state their areas in different units: percent, pixels and cells. The
// paragraphs name them in the order they are declared and follow one another in time, which lets a
// test match caption i with region i. Only "top" refers to the style, so yellow can reach no other
// region.
const char kRegions[] =
    "<tt xmlns='http://www.w3.org/ns/ttml' xmlns:tts='http://www.w3.org/ns/ttml#styling' "
    "xmlns:ebutts='urn:ebu:tt:style'><head><styling><style xml:id='s' tts:color='yellow'/></styling><layout>"
    "<region xml:id='top' tts:origin='10% 5%' tts:extent='80% 20%' tts:displayAlign='before' tts:textAlign='end' "
    "ebutts:multiRowAlign='center' tts:writingMode='tbrl' style='s'/>"
    "<region xml:id='px' tts:origin='100px 800px' tts:extent='1720px 200px' tts:displayAlign='after' "
    "tts:display='none' tts:backgroundColor='black'/>"
    "<region xml:id='grid' tts:origin='2c 20c' tts:extent='36c 3c'/>"
    "</layout></head><body><div>"
    "<p begin='1s' end='2s' region='top'>up</p><p begin='2s' end='3s' region='px'>down</p>"
    "<p begin='3s' end='4s' region='grid'>cells</p></div></body></tt>";

// A missing region records a failure but does not stop the test, since a function that returns a
// value cannot use ASSERT. The caller gets null and must check it before using the region.
std::shared_ptr<CaptioningRegion> RegionOf(const CaptionList& list, const char16_t* id) {
  std::shared_ptr<CaptioningRegion> region;
  EXPECT_TRUE(list.GetRegion(id, region)) << N(id);
  return region;
}

// Covers only the newer path. Each region checks what the others lack: "top" the alignments,
// writing mode and referenced style, "px" a pixel area and display, "grid" the area in cells.
TEST(TtmlRegionsTest, TheNewerPathKeepsEveryRegionWithItsAreaAlignmentsAndStyle) {
  const DecodeResult r = Decode(kRegions, true, false, kWidth, kHeight);
  ASSERT_TRUE(r.ok);
  // Both variables are reused for the next region, so each GetRegionArea call is asserted first;
  // otherwise a failed call could be judged by the values left from the region before.
  kivcore::geom::RectT<float> area;
  bool inPercent = false;

  const auto top = RegionOf(*r.list, u"top");
  ASSERT_NE(top, nullptr);
  ASSERT_TRUE(top->GetRegionArea(area, inPercent));
  EXPECT_TRUE(inPercent);
  // The rectangle holds left, top, width and height, not two corners: origin 10% 5% and extent 80%
  // 20% give (10, 5, 80, 20).
  EXPECT_EQ(area, kivcore::geom::RectT<float>(10, 5, 80, 20));
  EXPECT_EQ(top->GetRegionDisplayAlignment(), kRegionDisplayAlignment_Before);
  // 'end' is kept as right. The ebutts alignment of rows is a separate value, so 'center' below
  // does not replace it.
  EXPECT_EQ(top->GetRegionTextAlignment(), kTtmlTextAlignment_Right);
  EXPECT_EQ(top->GetMultiLineTextAlignment(), kTtmlTextAlignment_Center);
  // The one value 'tbrl' sets two directions: text runs from top to bottom and lines advance from
  // right to left.
  EXPECT_EQ(top->GetPrintDirection(), kPrintDirection_TopToBottom);
  EXPECT_EQ(top->GetScrollDirection(), kScrollDirection_RightToLeft);
  std::shared_ptr<TTMLStyleInfo> style;
  ASSERT_TRUE(top->GetRegionStyleInfo(style));
  // The colour is not on the region itself; it comes from style "s", which the region names.
  EXPECT_EQ(style->GetForegroundColor(), kCaptioningColor_Yellow);

  const auto px = RegionOf(*r.list, u"px");
  ASSERT_NE(px, nullptr);
  ASSERT_TRUE(px->GetRegionArea(area, inPercent));
  EXPECT_FALSE(inPercent);
  EXPECT_EQ(area, kivcore::geom::RectT<float>(100, 800, 1720, 200));
  // HasDisplayRead tells a display attribute that was given from one left out; GetDisplay then
  // holds its value, false for 'none'.
  EXPECT_TRUE(px->HasDisplayRead());
  EXPECT_FALSE(px->GetDisplay());

  const auto grid = RegionOf(*r.list, u"grid");
  ASSERT_NE(grid, nullptr);
  EXPECT_TRUE(grid->IsRegionAreaInCells());

  // Each caption names the region of its paragraph.
  const char16_t* const ids[] = {u"top", u"px", u"grid"};
  // Captions come in paragraph order, so the index into ids is also the caption's index.
  for (std::size_t i = 0; i < 3; ++i) {
    kivcore::UTF16String id;
    EXPECT_TRUE(r.list->GetCaption(i)->GetReferencedRegionID(id));
    EXPECT_EQ(id, ids[i]);
  }
}

// The region's referenced style comes back as its own attributes.
TEST(TtmlRegionsTest, RegionsReadOnTheNewerPathAreWrittenBackAsTheyCame) {
  const DecodeResult r = Decode(kRegions, true, false, kWidth, kHeight);
  ASSERT_TRUE(r.ok);
  r.list->SetStreamFormat(kStreamFormat_Open);
  // The areas come back in the units they were read in, while other values change form: 'end'
  // becomes "right", 'black' becomes "#000000FF", and the yellow of style "s" becomes the region's
  // own tts:color with no style reference left. The attributes within each fragment stand in order
  // of name, so the text must match exactly.
  ExpectFragments(Written({r.list}, true),
                  {"<region ebutts:multiRowAlign=\"center\" tts:color=\"#FFFF00FF\" tts:displayAlign=\"before\" "
                   "tts:extent=\"80% 20%\" tts:origin=\"10% 5%\" tts:textAlign=\"right\" tts:writingMode=\"tbrl\" "
                   "xml:id=\"top\"/>",
                   "<region tts:backgroundColor=\"#000000FF\" tts:display=\"none\" tts:displayAlign=\"after\" "
                   "tts:extent=\"1720px 200px\" "
                   "tts:origin=\"100px 800px\" xml:id=\"px\"/>",
                   "<region tts:extent=\"36c 3c\" tts:origin=\"2c 20c\" xml:id=\"grid\"/>"});
}

// The regions carry nothing but an id and the paragraphs nothing but times and a region, so the
// caption type can come only from the id. The digit after "rollup" picks between the two and four
// row types, while "pop1" is pop-on despite its digit.
TEST(TtmlRegionsTest, RegionIdsNameCaptionTypesInCeaDocuments) {
  const std::string doc =
      "<tt xmlns='http://www.w3.org/ns/ttml' xmlns:smpte='http://www.smpte-ra.org/schemas/2052-1/2010/smpte-tt' "
      "xmlns:m608='http://www.smpte-ra.org/schemas/2052-1/2010/smpte-tt#cea608'><head><metadata>"
      "<smpte:information m608:channel='cc1'/></metadata><layout><region xml:id='pop1'/><region xml:id='paint'/>"
      "<region xml:id='rollup2'/><region xml:id='rollup4'/></layout></head><body><div>"
      "<p begin='1s' end='2s' region='pop1'>a</p><p begin='2s' end='3s' region='paint'>b</p>"
      "<p begin='3s' end='4s' region='rollup2'>c</p><p begin='4s' end='5s' region='rollup4'>d</p>"
      "</div></body></tt>";
  for (const bool newer : {false, true}) {
    const DecodeResult r = Decode(doc, newer);
    ASSERT_TRUE(r.ok) << newer;
    // Fatal, because the loop below reads captions 0 to 3.
    ASSERT_EQ(r.list->GetNumCaptions(), 4u) << newer;
    const CaptionType expected[] = {kCaptionType_PopOn, kCaptionType_PaintOn, kCaptionType_RollUp2,
                                    kCaptionType_RollUp4};
    for (std::size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(r.list->GetCaption(i)->GetCaptionType(), expected[i]) << newer << " " << i;
    }
  }
}

}  // namespace
}  // namespace kivcaptioning::test
