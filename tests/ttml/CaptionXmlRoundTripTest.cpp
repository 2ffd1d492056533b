// Written timed text read back through our own reader: whole lists through the string form,
// files through the registry's writer and reader, for every kind of caption list.
#include <gtest/gtest.h>

#include "kivcaptioning/CaptioningExportUtils.h"
#include "kivcaptioning/CaptioningFileRegistry.h"
#include "serialization/ScratchFolder.h"
#include "serialization/SerializationTestUtil.h"
#include "ttml/TtmlWriterTestUtil.h"
#include "ttml/read/CaptionXmlFileParser.h"

namespace kivcaptioning::test {
namespace {

using kivcore::filesupport::File;

// The order counts: the test of several lists selects the entry at index 2, the teletext one.
constexpr StreamFormat kKinds[] = {kStreamFormat_608_CC1,  kStreamFormat_708_Service2, kStreamFormat_Teletext_Level1,
                                   kStreamFormat_Open_Ebu, kStreamFormat_OP_47,        kStreamFormat_Open};

std::shared_ptr<CaptionList> OneCaptionList(StreamFormat format) {
  return ListOf(format, {MakeCaption(1, 2, {{Span("one")}})});
}

// Unpacks the format's 32 bits into four characters, highest byte first, so 0x41424344 would give
// "ABCD". Used for failure messages only.
std::string Name(StreamFormat format) {
  const std::uint32_t f = format;
  return {char(f >> 24), char(f >> 16), char(f >> 8), char(f)};
}

// Times, caption type and every span with its text, colour, style and size, per caption.
std::string Dump(const CaptionList& list) {
  // The base dump already holds times, text, font size, font name and style. The loop adds, for
  // each paragraph, the alignment number, the foreground colours of its spans and a semicolon.
  std::string out = DumpCaptions(list, true);
  CaptionList::CaptionVector captions;
  list.GetCaptions(captions);
  for (const auto& caption : captions) {
    for (const auto& paragraph : caption->GetCaptionTextParagraphs()) {
      out += std::to_string(paragraph->GetParagraphStyleAttributes().GetTextAlignment());
      CaptionTextParagraph::SpanList spans;
      paragraph->GetCaptionTextSpans(spans);
      for (const auto& span : spans) {
        const CaptioningColor color = span->GetTextSpanStyleAttributes().GetForegroundColor();
        out += ' ';
        out += N(CaptioningExportUtils::ConvertToColorString(color));
      }
      out += ";";
    }
  }
  return out;
}

// A span of the default font is written inheriting the "basic" style's generic family, and
// reads back with that family's name.
std::string WithDefaultFont(std::string text) {
  // The loop ends because "default" does not contain the nine letters it replaces. Caption text is
  // searched too, so test captions must not use that word.
  for (std::size_t at; (at = text.find("monospace")) != std::string::npos;) text.replace(at, 9, "default");
  return text;
}

TEST(CaptionXmlRoundTripTest, ClassicWritingInExtensionModeRestoresEveryKindOfListExactly) {
  for (const StreamFormat format : kKinds) {
    const auto list = CanonicalList(format);
    // Selected for one format and unselected for the rest, so both values of the flag have to
    // survive the trip.
    list->SetSelected(format == kStreamFormat_Teletext_Level1);
    for (const bool newerReading : {false, true}) {
      const CaptionTrackList back = ReadString(Written({list}, false, true), newerReading);
      const auto read = back.GetCaptionList(format);
      ASSERT_NE(read, nullptr) << Name(format) << newerReading;
      // The older path is held to the complete JSON, the newer one only to what the dump covers:
      // times, text, alignment, colours and font details.
      if (!newerReading) {
        EXPECT_EQ(WithDefaultFont(read->ToJSON()), list->ToJSON()) << Name(format);
      } else {
        EXPECT_EQ(WithDefaultFont(Dump(*read)), Dump(*list)) << Name(format);
      }
      EXPECT_EQ(read->GetSelected(), list->GetSelected()) << Name(format);
    }
  }
}

TEST(CaptionXmlRoundTripTest, SeveralListsComeBackWholeFromOneString) {
  std::vector<std::shared_ptr<CaptionList>> lists;
  for (const StreamFormat format : kKinds) lists.push_back(CanonicalList(format));
  // One list out of six is selected, so a flag that spread to its neighbours or got lost would
  // show in the loop below.
  lists[2]->SetSelected(true);
  const std::string text = Written(lists, false, true, kivmediatypes::kTimeDisplay_25Timecode);
  kivmediatypes::TimeDisplay display;
  const CaptionTrackList back = ReadString(text, false, &display);
  EXPECT_EQ(display.GetType(), kivmediatypes::kTimeDisplay_25Timecode);
  EXPECT_EQ(back.Size(), lists.size());
  for (const auto& list : lists) {
    // Looked up by format and not by position, so this check does not depend on the order in which
    // the lists were read.
    const auto read = back.GetCaptionList(list->GetStreamFormat());
    ASSERT_NE(read, nullptr) << Name(list->GetStreamFormat());
    EXPECT_EQ(WithDefaultFont(read->ToJSON()), list->ToJSON()) << Name(list->GetStreamFormat());
    EXPECT_EQ(read->GetSelected(), list->GetSelected()) << Name(list->GetStreamFormat());
  }
  // Written again, the lists read give the same string.
  std::vector<std::shared_ptr<CaptionList>> again;
  // Collected in the order of the first writing, so that the two strings can be compared whole.
  for (const auto& list : lists) again.push_back(back.GetCaptionList(list->GetStreamFormat()));
  // Spans of the default font now carry the family they read, which is the one they inherit.
  std::string rewritten = Written(again, false, true, kivmediatypes::kTimeDisplay_25Timecode);
  const std::string family = " tts:fontFamily=\"monospace\"";
  // Only a family directly before a font size is cut, so the attribute stays wherever something
  // else follows it. Each cut leaves the size in place without the family, so the search moves on
  // and ends.
  for (std::size_t at; (at = rewritten.find(family + " tts:fontSize")) != std::string::npos;) {
    rewritten.erase(at, family.size());
  }
  EXPECT_EQ(rewritten, text);
}

TEST(CaptionXmlRoundTripTest, NewWritingKeepsTextTimesAndStylesOnTheNewerPath) {
  for (const StreamFormat format : kKinds) {
    const auto list = CanonicalList(format);
    for (const bool extension : {false, true}) {
      const CaptionTrackList back = ReadString(Written({list}, true, extension), true);
      // New writing names no display standard: every document with EBU-TT metadata reads as
      // teletext.
      const bool ebu = IsEbuN19(format) || (IsOpenCaptions(format) && extension);
      // An open list written without the extension is looked up under its own format, unless it
      // counts as EBU N19; written with it, the same list must be looked up as teletext level 1.
      const auto read = back.GetCaptionList(ebu ? kStreamFormat_Teletext_Level1 : format);
      ASSERT_NE(read, nullptr) << Name(format) << extension;
      // New writing places each caption as one paragraph block and writes no caption type
      // outside CEA lists; the text, times, colours and styles stay.
      EXPECT_EQ(DumpCaptions(*read, true), DumpCaptions(*list, true)) << Name(format) << extension;
    }
  }
}

// Adds a write and a read to the scratch folder. Tests compare the folder's file names afterwards,
// so a file left behind by a write shows up.
class CaptionXmlFileExportTest : public testutil::ScratchFolder {
 protected:
  // Writes through the writer the registry gives, as a host does.
  bool Export(const CaptionTrackList& tracks, const File& target,
              int display = kivmediatypes::kTimeDisplay_30Timecode) {
    const auto writer = OpenCaptionFileForWrite(kCaptioningExportFormat_TimedTextXML, target);
    EXPECT_NE(dynamic_cast<CaptionXmlFileWriter*>(writer.get()), nullptr);
    // The display is set before the encode, which puts it into the timing parameters and time
    // codes.
    EXPECT_TRUE(writer->SetTimeDisplayFormat(kivmediatypes::TimeDisplay(display)));
    return writer->EncodeAndWriteCaptions(tracks, kWidth, kHeight);
  }
  CaptionTrackList Import(const File& file, bool newer = false) {
    // Must be built before the parser and stay until the read is done; the former choice comes
    // back when the function ends.
    ScopedReadingPath path(newer);
    W3cTtmlFileParser reader(file.FullPath16());
    CaptionTrackList tracks;
    // The read takes the frame size by reference and may change it, so it gets local variables and
    // not the shared constants.
    int width = kWidth;
    int height = kHeight;
    kivmediatypes::PixelAspectRatio aspect;
    EXPECT_TRUE(reader.ReadAndDecodeCaptions(tracks, nullptr, width, height, aspect, nullptr));
    return tracks;
  }
};

TEST_F(CaptionXmlFileExportTest, TheSelectedListElseTheFirstIsWrittenAsAUtf8DocumentWithDeclaration) {
  const auto cc1 = OneCaptionList(kStreamFormat_608_CC1);
  const auto service1 = OneCaptionList(kStreamFormat_708_Service1);
  const File target = FileNamed("out.xml");
  // Neither list is selected, so the CEA-608 list in first place is the one written.
  ASSERT_TRUE(Export(Tracks({cc1, service1}), target));
  const std::string bytes = testutil::ReadBytes(target);
  // The file form starts with the UTF-8 byte order mark and an XML declaration, which the string
  // form does not have.
  EXPECT_EQ(bytes.rfind("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"", 0), 0u) << bytes.substr(0, 80);
  EXPECT_NE(bytes.find("m608:channel=\"cc1\""), std::string::npos);
  // Selecting the second list is the only change, so the channel service found in the rewritten
  // file is due to the flag.
  service1->SetSelected(true);
  ASSERT_TRUE(Export(Tracks({cc1, service1}), target));
  EXPECT_NE(testutil::ReadBytes(target).find("m708:number=\"1\""), std::string::npos);
  // Two writes to the same name leave one file, so nothing temporary stays in the folder.
  EXPECT_EQ(Names(), std::vector<std::string>{"out.xml"});

  // With no captions to write, both entries answer false and do not even create the target.
  EXPECT_FALSE(Export(CaptionTrackList(), FileNamed("none.xml")));
  EXPECT_FALSE(SaveXMLFile(nullptr, FileNamed("null.xml")));
  EXPECT_EQ(Names(), std::vector<std::string>{"out.xml"});
}

TEST_F(CaptionXmlFileExportTest, ExportLeavesTheCallersListsAsTheyWere) {
  for (const bool newer : {false, true}) {
    ScopedWriting writing(newer);
    const auto ebu = CanonicalList(kStreamFormat_Teletext_Level1);
    const auto cea = CanonicalList(kStreamFormat_608_CC1);
    // A stored format the list does not hold yet: export gives the copy the key's format.
    const auto open = CanonicalList(kStreamFormat_Open);
    // The region bears the id "basic", which the writer also uses in its own style references, and
    // an area that is not in percent. Export must neither replace it nor convert its numbers.
    auto basic = std::make_shared<CaptioningRegion>();
    basic->SetRegionID(u"basic");
    basic->SetRegionArea(kivcore::geom::RectT<float>(1, 2, 3, 4), false);
    cea->AddRegion(basic);
    ebu->SetSelected(true);
    CaptionTrackList tracks;
    tracks.InsertCaptionList(ebu, kStreamFormat_Teletext_Level1, true);
    tracks.InsertCaptionList(cea, kStreamFormat_608_CC1, true);
    // Stored under a key that differs from the list's own format, which must still be Open after
    // the export.
    tracks.InsertCaptionList(open, kStreamFormat_Teletext_Level2, true);
    const std::string before = ebu->ToJSON() + cea->ToJSON() + open->ToJSON();
    // Copied by value: a kept pointer would lead to the same object and hide a change made during
    // the export.
    const STLMetadata header = *ebu->GetMetadata().GetSTLMetadata();

    // Both ways out are run before the comparison, the file writer and the string form, so a
    // change made by either one is caught.
    ASSERT_TRUE(Export(tracks, FileNamed("out.xml")));
    kivcore::UTF16String text;
    ASSERT_TRUE(SerializeOutToString(tracks, kivmediatypes::TimeDisplay(104), text, true, kWidth, kHeight));

    EXPECT_EQ(ebu->ToJSON() + cea->ToJSON() + open->ToJSON(), before) << newer;
    EXPECT_EQ(*ebu->GetMetadata().GetSTLMetadata(), header);
    EXPECT_EQ(open->GetStreamFormat(), kStreamFormat_Open);
    // A style that the writer needs for its document must not be left behind in the caller's
    // lists.
    EXPECT_EQ(ebu->GetNumStyles() + cea->GetNumStyles() + open->GetNumStyles(), 0u);
    EXPECT_EQ(cea->GetNumRegions(), 1u);
    kivcore::geom::RectT<float> area;
    // Starts as true so that the false checked below must have come from the region.
    bool inPercent = true;
    ASSERT_TRUE(basic->GetRegionArea(area, inPercent));
    EXPECT_EQ(area, kivcore::geom::RectT<float>(1, 2, 3, 4));
    EXPECT_FALSE(inPercent);
  }
}

TEST_F(CaptionXmlFileExportTest, EbuSpanSizesAreWrittenForTheGridAndReadBack) {
  const auto list = ListOf(kStreamFormat_Teletext_Level1, {MakeCaption(1, 2, {{Span("a"), Span("b"), Span("c")}})});
  // Normal height, double height and a value just short of double. They are written as 18, 36 and
  // 18 pixels, so 79.9 counts as normal height and reads back as 40.
  const float sizes[] = {40.0f, 80.0f, 79.9f};
  const auto paragraph = list->GetCaption(0)->GetCaptionTextParagraph(0);
  for (std::size_t i = 0; i < 3; ++i) {
    TextSpanAttributes a = paragraph->GetCaptionTextSpan(i)->GetTextSpanStyleAttributes();
    a.SetFontSize(sizes[i]);
    paragraph->GetCaptionTextSpan(i)->SetTextSpanStyleAttributes(a);
  }
  const File target = FileNamed("ebu.xml");
  ASSERT_TRUE(Export(Tracks({list}), target));
  const std::string bytes = testutil::ReadBytes(target);
  for (const char* size : {"18px\">a<", "36px\">b<", "18px\">c<"})
    EXPECT_NE(bytes.find(size), std::string::npos) << size;
  // The size was adapted for the file only; the caller's span still has 79.9.
  EXPECT_EQ(paragraph->GetCaptionTextSpan(2)->GetTextSpanStyleAttributes().GetFontSize(), 79.9f);
  const auto read = Import(target).GetCaptionList(kStreamFormat_Teletext_Level1);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(DumpCaptions(*read, true), "1000-2000 t0: [a]{40,monospace,0} [b]{80,monospace,0} [c]{40,monospace,0}\n");
  // The string form writes the sizes as they are.
  EXPECT_NE(Written({list}, false).find("79.9000015259px"), std::string::npos);
}

TEST_F(CaptionXmlFileExportTest, ACea708CaptionOfTwoStyledParagraphsReadsBackWhole) {
  auto first = Span("Red words ", [](TextSpanAttributes& a) {
    a.SetForegroundColor(kCaptioningColor_Red);
    a.SetBolded(true);
    a.SetItalicized(true);
    a.SetFontSize(33.0f);
  });
  auto second = Span("calibri", [](TextSpanAttributes& a) {
    a.SetBackgroundColor(kCaptioningColor_Black);
    a.SetFontName(u"calibri");
  });
  // The times cross a minute, so the end at 61 seconds has to be written and read with a minutes
  // part.
  const auto caption = MakeCaption(1, 61, {{first}, {second}});
  ParagraphStyleAttributes centred = caption->GetCaptionTextParagraph(1)->GetParagraphStyleAttributes();
  centred.SetTextAlignment(ParagraphStyleAttributes::kTextAlignment_Center);
  caption->GetCaptionTextParagraph(1)->SetParagraphStyleAttributes(centred);
  const File target = FileNamed("708.xml");
  ASSERT_TRUE(
      Export(Tracks({ListOf(kStreamFormat_708_Service1, {caption})}), target, kivmediatypes::kTimeDisplay_60Timecode));
  // One file is read on both paths, so the expectations below hold for the two readers alike.
  for (const bool newer : {false, true}) {
    const auto read = Import(target, newer).GetCaptionList(kStreamFormat_708_Service1);
    ASSERT_NE(read, nullptr) << newer;
    ASSERT_EQ(read->GetNumCaptions(), 1u);
    const auto back = read->GetCaption(0);
    EXPECT_EQ(back->GetBeginTime(), Seconds(1));
    EXPECT_EQ(back->GetEndTime(), Seconds(61));
    ASSERT_EQ(back->GetNumParagraphs(), 2u);
    const auto a = back->GetCaptionTextParagraph(0);
    const auto b = back->GetCaptionTextParagraph(1);
    const TextSpanAttributes red = a->GetCaptionTextSpan(0)->GetTextSpanStyleAttributes();
    // A paragraph's trailing blank is not kept.
    EXPECT_EQ(N(a->GetCaptionTextSpan(0)->GetSpanText()), "Red words");
    EXPECT_EQ(red.GetForegroundColor(), kCaptioningColor_Red);
    // The span was given no background colour, and that absence reads back as transparent instead
    // of black.
    EXPECT_EQ(red.GetBackgroundColor(), kCaptioningColor_Transparent);
    EXPECT_TRUE(red.IsBolded() && red.IsItalicized());
    EXPECT_EQ(red.GetFontSize(), 33.0f);
    // Only the second paragraph was given an alignment; this one must not pick up its centring.
    EXPECT_EQ(a->GetParagraphStyleAttributes().GetTextAlignment(), ParagraphStyleAttributes::kTextAlignment_Left);
    const TextSpanAttributes plain = b->GetCaptionTextSpan(0)->GetTextSpanStyleAttributes();
    EXPECT_EQ(plain.GetFontName(), u"calibri");
    EXPECT_EQ(plain.GetBackgroundColor(), kCaptioningColor_Black);
    EXPECT_FALSE(plain.IsBolded() || plain.IsItalicized());
    EXPECT_EQ(b->GetParagraphStyleAttributes().GetTextAlignment(), ParagraphStyleAttributes::kTextAlignment_Center);
  }
}

void WriteBeyondTheFileSizeLimit(const File& target) {
  std::vector<std::shared_ptr<Caption>> captions;
  // Two hundred captions, the last from 398 to 399 seconds, make the document long enough to run
  // into the size limit.
  for (int i = 0; i < 200; ++i) captions.push_back(MakeCaption(i * 2, i * 2 + 1, {{Span("a line of text")}}));
  // The writer is built inside the callback, so that opening the target and writing it both happen
  // under the limit.
  testutil::ExitAfterWriteBeyondTheFileSizeLimit(target, [&] {
    CaptionXmlFileWriter writer(target);
    return writer.EncodeAndWriteCaptions(Tracks({ListOf(kStreamFormat_608_CC1, captions)}), kWidth, kHeight);
  });
}

TEST_F(CaptionXmlFileExportTest, AFullDiskLeavesTheTargetAsItWas) {
  const File target = FileNamed("keep.xml");
  testutil::WriteBytes(target, "old");
  // Runs in a child process, since the helper ends its process and the limit must not reach the
  // other tests. The parent then looks at the folder the child worked in.
  EXPECT_EXIT(WriteBeyondTheFileSizeLimit(target), ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(Names(), std::vector<std::string>{"keep.xml"});
}

TEST(CaptionXmlStringFormTest, DocumentsInFormatOrderAfterWhatTheStringHeld) {
  const auto service1 = OneCaptionList(kStreamFormat_708_Service1);
  const auto cc1 = OneCaptionList(kStreamFormat_608_CC1);
  cc1->SetSelected(true);
  kivcore::UTF16String out = u"kept";
  // With nothing to write the call answers false and leaves the caller's text alone.
  EXPECT_FALSE(SerializeOutToString(CaptionTrackList(), kivmediatypes::TimeDisplay(104), out, true, 0, 0));
  EXPECT_EQ(out, u"kept");
  // With nothing else holding the XML library, each call starts and stops it.
  ASSERT_TRUE(SerializeOutToString(Tracks({service1, cc1}), kivmediatypes::TimeDisplay(104), out, true, 0, 0));
  const std::string text = N(out);
  // The end of one root, a single blank and the start of the next mark the border between the two
  // documents.
  const std::size_t second = text.find("</tt> <tt ");
  ASSERT_NE(second, std::string::npos);
  EXPECT_EQ(text.rfind("kept<tt ", 0), 0u);
  // The CEA-708 list was put in first, yet the CEA-608 document leads: the order follows the
  // format and not the insertion.
  EXPECT_LT(text.find("m608:"), second);
  EXPECT_GT(text.find("m708:"), second);
  // Each document states its own flag, true before the border for the selected list and false
  // behind it. Selection does not reduce the string form to one list, as it does for a file.
  EXPECT_LT(text.find("zemra:isTrackSelected=\"true\""), second);
  EXPECT_GT(text.find("zemra:isTrackSelected=\"false\""), second);
  EXPECT_EQ(text.find('\n'), std::string::npos);
  kivcore::UTF8String utf8 = "replaced";
  EXPECT_FALSE(SerializeOutToString(CaptionTrackList(), kivmediatypes::TimeDisplay(104), utf8, false, 0, 0));
  EXPECT_EQ(utf8, "replaced");
  // The writer's own setter refuses display 109, but the string form still succeeds and the
  // document states 30 frames. This call also replaces what the string held, where the UTF-16 call
  // above kept it.
  ASSERT_TRUE(SerializeOutToString(Tracks({cc1}), kivmediatypes::TimeDisplay(109), utf8, false, 0, 0));
  EXPECT_EQ(utf8.rfind("<tt ", 0), 0u);
  EXPECT_NE(utf8.find("ttp:frameRate=\"30\""), std::string::npos);
}

}  // namespace
}  // namespace kivcaptioning::test
