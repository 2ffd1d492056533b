// What the timed-text writer puts in a document: the root and its timing parameters, the head,
// styles and regions, and the paragraphs of classic and new writing.
#include "ttml/write/CaptionXmlFileWriter.h"

#include <gtest/gtest.h>

#include "ttml/TtmlWriterTestUtil.h"

namespace kivcaptioning::test {
namespace {

using Style = ParagraphStyleAttributes;

// Every fragment found in the text, and none of `absent`.
void ExpectFragments(const std::string& text, const std::vector<std::string>& present,
                     const std::vector<std::string>& absent = {}) {
  for (const std::string& f : present) EXPECT_NE(text.find(f), std::string::npos) << f << "\n" << text;
  for (const std::string& f : absent) EXPECT_EQ(text.find(f), std::string::npos) << f << "\n" << text;
}

std::shared_ptr<CaptionList> OneCaption(StreamFormat format, CaptionType type = kCaptionType_PopOn) {
  return ListOf(format, {MakeCaption(1, 2, {{Span("one")}, {Span("two")}}, type)});
}

TEST(CaptionXmlFileWriterTest, TimingParametersFollowTheTimeDisplayAndTimeBase) {
  struct Case {
    int display;
    TimeBase base;
    std::vector<std::string> present;
    std::vector<std::string> absent;
  };
  const Case cases[] = {
      {104,
       kTimeBase_SMPTE,
       {"ttp:timeBase=\"smpte\"", "ttp:frameRate=\"30\"", "ttp:dropMode=\"nonDrop\""},
       {"frameRateMultiplier"}},
      {102,
       kTimeBase_SMPTE,
       {"ttp:frameRate=\"30\"", "ttp:frameRateMultiplier=\"1000 1001\"", "ttp:dropMode=\"dropNTSC\""},
       {}},
      {106,
       kTimeBase_SMPTE,
       {"ttp:frameRate=\"60\"", "ttp:frameRateMultiplier=\"1000 1001\"", "ttp:dropMode=\"dropNTSC\""},
       {}},
      {110, kTimeBase_SMPTE, {"ttp:frameRate=\"24\"", "ttp:frameRateMultiplier=\"1000 1001\""}, {}},
      {201, kTimeBase_SMPTE, {"ttp:timeBase=\"media\""}, {"dropMode"}},
      {104, kTimeBase_Clock, {"ttp:timeBase=\"smpte\"", "ttp:dropMode=\"nonDrop\""}, {}},
      {101, kTimeBase_Media, {"ttp:timeBase=\"media\"", "ttp:frameRate=\"25\""}, {"dropMode", "Multiplier"}},
  };
  for (const Case& c : cases) {
    const auto list = OneCaption(kStreamFormat_608_CC1);
    CaptioningMetadata metadata = list->GetMetadata();
    metadata.SetTimeBase(c.base);
    list->SetMetadata(metadata);
    SCOPED_TRACE(c.display);
    ExpectFragments(Written({list}, false, false, c.display), c.present, c.absent);
  }
  CaptionXmlFileWriter writer{kivcore::filesupport::File()};
  EXPECT_FALSE(writer.SetTimeDisplayFormat(kivmediatypes::TimeDisplay(109)));
  EXPECT_TRUE(writer.SetTimeDisplayFormat(kivmediatypes::TimeDisplay(201)));
}

TEST(CaptionXmlFileWriterTest, RootNameLanguageAndCellResolution) {
  const auto ebu = OneCaption(kStreamFormat_Teletext_Level1);
  EXPECT_EQ(Written({ebu}, false).rfind("<tt:tt ", 0), 0u);
  const std::string newer = Written({ebu}, true);
  EXPECT_EQ(newer.rfind("<tt ", 0), 0u);
  ExpectFragments(newer, {"xmlns:tt=\"http://www.w3.org/ns/ttml\"", "ttp:cellResolution=\"40 24\""});

  const auto list = OneCaption(kStreamFormat_608_CC1);
  ExpectFragments(Written({list}, false), {}, {"xml:lang", "cellResolution"});
  CaptioningMetadata metadata = list->GetMetadata();
  metadata.SetLanguageCode(kCaptioningLanguageCode_English);
  list->SetMetadata(metadata);
  ExpectFragments(Written({list}, false), {"xml:lang=\"en\""});
  metadata.SetLanguage(u"fr-CA");
  list->SetMetadata(metadata);
  ExpectFragments(Written({list}, true), {"xml:lang=\"fr-CA\"", "ttp:cellResolution=\"32 15\""});
}

TEST(CaptionXmlFileWriterTest, HeadMetadataOfEachKind) {
  ExpectFragments(Written({OneCaption(kStreamFormat_608_CC3)}, false),
                  {"m608:captionService=\"F2C1CC\" m608:channel=\"cc3\""});
  ExpectFragments(Written({OneCaption(kStreamFormat_708_Service4)}, false),
                  {"m708:aspectRatio=\"4:3\"", "m708:easyReader=\"false\"", "m708:number=\"4\""}, {"smpte:data"});

  // SMPTE data with its timing attributes, unqualified as TTML defines them.
  const auto data = OneCaption(kStreamFormat_708_Service1);
  CaptioningMetadata metadata = data->GetMetadata();
  metadata.SetData(u"AAEC");
  metadata.SetSMPTEData(Seconds(1), u"x-cea708", u"Base64");
  data->SetMetadata(metadata);
  ExpectFragments(Written({data}, false),
                  {"<smpte:data begin=\"00:00:01:00\" datatype=\"x-cea708\" encoding=\"Base64\">AAEC</smpte:data>"});

  const auto ebu = OneCaption(kStreamFormat_Teletext_Level1);
  ExpectFragments(Written({ebu}, false), {"<ebuttm:documentEbuttVersion>v1.0</ebuttm:documentEbuttVersion><ebuttm:"
                                          "documentMaximumNumberOfDisplayableCharacterInAnyRow>40</"});
  ExpectFragments(Written({ebu}, true),
                  {"<ebuttm:documentMetadata><ebuttm:documentEbuttVersion>v1.0</ebuttm:documentEbuttVersion>"
                   "<ebuttm:documentIntendedTargetFormat>1</ebuttm:documentIntendedTargetFormat>"
                   "</ebuttm:documentMetadata>"});
  ExpectFragments(Written({CanonicalList(kStreamFormat_Teletext_Level1)}, false),
                  {">20210305</ebuttExt:stlCreationDate>"});

  ExpectFragments(Written({OneCaption(kStreamFormat_OP_47)}, false, true), {"zemra:opType=\"47\""},
                  {"documentMetadata"});
}

TEST(CaptionXmlFileWriterTest, StylesAndRegionsOfBothWritings) {
  const auto list = OneCaption(kStreamFormat_608_CC1);
  const std::string classic = Written({list}, false);
  ExpectFragments(classic,
                  {"<styling><style tts:color=\"white\" tts:fontFamily=\"monospace\" tts:fontWeight=\"normal\" "
                   "tts:textAlign=\"left\" xml:id=\"basic\"/></styling><layout>"
                   "<region tts:backgroundColor=\"transparent\" xml:id=\"pop1\"/>"
                   "<region tts:backgroundColor=\"transparent\" xml:id=\"paint\"/>"
                   "<region tts:backgroundColor=\"transparent\" xml:id=\"rollup2\"/>"
                   "<region tts:backgroundColor=\"transparent\" xml:id=\"rollup3\"/>"
                   "<region tts:backgroundColor=\"transparent\" xml:id=\"rollup4\"/></layout>"});
  const std::string newer = Written({list}, true);
  ExpectFragments(newer, {"<style tts:color=\"#FFFFFFFF\" tts:fontFamily=\"monospace\" tts:fontWeight=\"normal\" "
                          "xml:id=\"basic\"/>"});
  for (const char* id : {"basic", "paint", "rollup2", "rollup3", "rollup4"}) {
    ExpectFragments(newer, {std::string("<region tts:backgroundColor=\"#000000FF\" tts:displayAlign=\"after\" "
                                        "tts:extent=\"80% 80%\" tts:origin=\"10% 10%\" tts:textAlign=\"left\" "
                                        "xml:id=\"") +
                            id + "\"/>"});
  }
  // Writing gives the caller's list nothing: the string form writes from a copy.
  EXPECT_EQ(list->GetNumStyles(), 0u);
  EXPECT_EQ(list->GetNumRegions(), 0u);
}

TEST(CaptionXmlFileWriterTest, OwnRegionsKeepTheirUnitAndWriteOnlyValidValues) {
  const auto list = OneCaption(kStreamFormat_Teletext_Level1);
  auto cells = std::make_shared<CaptioningRegion>();
  cells->SetRegionID(u"cells");
  cells->SetRegionAreaInCells(kivcore::geom::RectT<float>(2, 20, 36, 3));
  auto tiny = std::make_shared<CaptioningRegion>();
  tiny->SetRegionID(u"tiny");
  tiny->SetRegionArea(kivcore::geom::RectT<float>(3e-6f, 10, 50, 1e-5f), true);
  tiny->SetPrintDirection(kPrintDirection_BottomToTop);  // no writing mode names (3, 0)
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
  ASSERT_TRUE(read.ok);
  read.list->SetStreamFormat(kStreamFormat_Open);
  ExpectFragments(Written({read.list}, true), {"tts:extent=\"24c 2c\" tts:origin=\"4c 12c\" xml:id=\"low\""});
}

TEST(CaptionXmlFileWriterTest, ClassicParagraphsOnePerLineWithTheirWholeStyle) {
  struct Case {
    CaptionType type;
    const char* region;
  };
  for (const Case c :
       {Case{kCaptionType_PopOn, "pop1"}, Case{kCaptionType_PaintOn, "paint"}, Case{kCaptionType_RollUp3, "rollup3"}}) {
    const std::string p = std::string("<p begin=\"00:00:01:00\" end=\"00:00:02:00\" region=\"") + c.region +
                          "\" style=\"basic\"><span tts:fontSize=\"18px\">";
    ExpectFragments(Written({OneCaption(kStreamFormat_608_CC1, c.type)}, false), {p + "one</span></p>" + p + "two"});
  }
  auto blank = Span("   ");
  auto plain = Span("plain");
  TextSpanAttributes a = plain->GetTextSpanStyleAttributes();
  a.SetFontSize(0.0f);
  plain->SetTextSpanStyleAttributes(a);
  auto emptyBreak = Span("");
  emptyBreak->SetIsLineBreak();
  emptyBreak->SetCaptionText(u"");
  auto lineBreak = Span("\n");
  lineBreak->SetIsLineBreak();
  auto tiny = Span("tiny", [](TextSpanAttributes& a) {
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

TEST(CaptionXmlFileWriterTest, TimeCodesAreWrittenWithColonsAndMilliseconds) {
  const auto list = ListOf(kStreamFormat_608_CC1, {MakeCaption(1, 2, {{Span("x")}})});
  list->GetCaption(0)->SetBeginTime(kivmediatypes::TickTime(32 * kivmediatypes::kFrameRate_29_97.GetTicksPerFrame()));
  for (bool newer : {false, true}) {
    ExpectFragments(Written({list}, newer, false, kivmediatypes::kTimeDisplay_30DropTimecode),
                    {"begin=\"00:00:01:02\""}, {";"});
  }
  ExpectFragments(
      Written({OneCaption(kStreamFormat_608_CC1)}, true, false, kivmediatypes::kTimeDisplay_MillisecondClock),
      {"begin=\"00:00:01.000\" end=\"00:00:02.000\""});
}

TEST(CaptionXmlFileWriterTest, TimingAndReferencesAreNeverNamespaced) {
  for (const bool newer : {false, true}) {
    const std::string text = Written({CanonicalList(kStreamFormat_Teletext_Level1)}, newer, true);
    ExpectFragments(text, {newer ? "<p begin=\"" : "<tt:p begin=\"", " style=\"basic\""},
                    {" tt:begin=", " tt:end=", " tt:region=", " tt:style=", " tt:datatype=", " tt:encoding=", "NS1"});
  }
}

TEST(CaptionXmlFileWriterTest, NewWritingOneParagraphPerCaptionWithWhatDiffers) {
  const auto three = ListOf(kStreamFormat_708_Service1, {MakeCaption(1, 2, {{Span("a")}, {Span("b")}, {Span("c")}})});
  ExpectFragments(Written({three}, true), {">a</span><br/><span", ">b</span><br/><span", ">c</span></p>"});

  struct Case {
    Style::AnchorID anchor;
    std::vector<std::string> present;
    std::vector<std::string> absent;
  };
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
    const std::string p = text.substr(text.find("<p "), text.find("<span") - text.find("<p "));
    SCOPED_TRACE(int(c.anchor));
    ExpectFragments(p, c.present, c.absent);
  }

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

TEST(CaptionXmlFileWriterTest, NewWritingPlacesFreeParagraphsInTheCaptionArea) {
  // 80 % of a 1920 x 1080 frame: the caption area is 1536 x 864 pixels at 192, 108.
  const auto list = ListOf(kStreamFormat_Open, {MakeCaption(1, 2, {{Span("middle")}})});
  list->GetCaption(0)->GetCaptionTextParagraph(0)->SetCaptionPosition(
      Position(MakeCheckedRational(768, 1536), MakeCheckedRational(216, 864)));
  ExpectFragments(Written({list}, true), {"tts:origin=\"50% 25%\""});
  ExpectFragments(Written({list}, true, true), {"tts:origin=\"768px 216px\""});
  // Other lists are placed in cells in extension mode, else in percent of the region.
  const auto grid = ListOf(kStreamFormat_608_CC1, {MakeCaption(1, 2, {{Span("grid")}})});
  grid->GetCaption(0)->GetCaptionTextParagraph(0)->SetCaptionPosition(
      Position(MakeCheckedRational(8, 32), MakeCheckedRational(12, 15)));
  ExpectFragments(Written({grid}, true), {"tts:origin=\"25% 80%\""});
  ExpectFragments(Written({grid}, true, true), {"tts:origin=\"8c 12c\""});
}

TEST(CaptionXmlFileWriterTest, CharactersXmlCannotHoldAreRemoved) {
  const std::u16string bad =
      u"a\u0001b\uFFFEc\uFFFF" + std::u16string(1, u'\xD800') + u"d" + std::u16string(1, 0) + u"e";
  auto span = Span("");
  span->SetCaptionText(bad);
  TextSpanAttributes a = span->GetTextSpanStyleAttributes();
  a.SetFontName(bad);
  span->SetTextSpanStyleAttributes(a);
  const auto list = CanonicalList(kStreamFormat_Teletext_Level1);
  list->InsertCaption(MakeCaption(5, 6, {{span}}));
  CaptioningMetadata metadata = list->GetMetadata();
  metadata.SetTitle(bad);
  metadata.GetSTLMetadata()->SetUserDefinedArea(bad);
  list->SetMetadata(metadata);
  for (const bool newer : {false, true}) {
    const std::string text = Written({list}, newer, true);
    ExpectFragments(text, {">abcde</", "\"abcde\"", "<ebuttm:documentUserDefinedArea>abcde<"});
    const auto read = ReadString(text, newer).GetCaptionList(kStreamFormat_Teletext_Level1);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetCaption(2)->GetCaptionTextParagraph(0)->GetCaptionTextSpan(0)->GetSpanText(), u"abcde");
    EXPECT_EQ(read->GetMetadata().GetSTLMetadata()->GetUserDefinedArea(), u"abcde");
    // The newer path takes the title from the header, which has none.
    if (!newer) {
      EXPECT_EQ(read->GetMetadata().GetTitle(), u"abcde");
    }
  }
}

}  // namespace
}  // namespace kivcaptioning::test
