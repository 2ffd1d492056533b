// Written timed text read back through our own reader: whole lists through the string form,
// files through the registry's writer and reader, for every kind of caption list.
#include <gtest/gtest.h>

#include "kivcaptioning/CaptioningExportUtils.h"
#include "kivcaptioning/CaptioningFileRegistry.h"
#include "serialization/ScratchFolder.h"
#include "serialization/SerializationTestUtil.h"
#include "ttml/CaptionXmlFileParser.h"
#include "ttml/TtmlWriterTestUtil.h"

namespace kivcaptioning::test {
namespace {

using kivcore::filesupport::File;

constexpr StreamFormat kKinds[] = {kStreamFormat_608_CC1,  kStreamFormat_708_Service2, kStreamFormat_Teletext_Level1,
                                   kStreamFormat_Open_Ebu, kStreamFormat_OP_47,       kStreamFormat_Open};

std::string Name(StreamFormat format) {
  const std::uint32_t f = format;
  return {char(f >> 24), char(f >> 16), char(f >> 8), char(f)};
}

// Times, caption type and every span with its text, colour, style and size, per caption.
std::string Dump(const CaptionList& list) {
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

TEST(CaptionXmlRoundTripTest, ClassicWritingInExtensionModeRestoresEveryKindOfListExactly) {
  for (const StreamFormat format : kKinds) {
    const auto list = CanonicalList(format);
    list->SetSelected(format == kStreamFormat_Teletext_Level1);
    for (const bool newerReading : {false, true}) {
      const CaptionTrackList back = ReadString(Written({list}, false, true), newerReading);
      const auto read = back.GetCaptionList(format);
      ASSERT_NE(read, nullptr) << Name(format) << newerReading;
      if (!newerReading) {
        EXPECT_EQ(read->ToJSON(), list->ToJSON()) << Name(format);
      } else {
        // The newer path gives the default font its generic name.
        std::string dump = Dump(*read);
        for (std::size_t at; (at = dump.find("monospace")) != std::string::npos;) dump.replace(at, 9, "default");
        EXPECT_EQ(dump, Dump(*list)) << Name(format);
      }
      EXPECT_EQ(read->GetSelected(), list->GetSelected()) << Name(format);
    }
  }
}

TEST(CaptionXmlRoundTripTest, SeveralListsComeBackWholeFromOneString) {
  std::vector<std::shared_ptr<CaptionList>> lists;
  for (const StreamFormat format : kKinds) lists.push_back(CanonicalList(format));
  lists[2]->SetSelected(true);
  const std::string text = Written(lists, false, true, kivmediatypes::kTimeDisplay_25Timecode);
  kivmediatypes::TimeDisplay display;
  const CaptionTrackList back = ReadString(text, false, &display);
  EXPECT_EQ(display.GetType(), kivmediatypes::kTimeDisplay_25Timecode);
  EXPECT_EQ(back.Size(), lists.size());
  for (const auto& list : lists) {
    const auto read = back.GetCaptionList(list->GetStreamFormat());
    ASSERT_NE(read, nullptr) << Name(list->GetStreamFormat());
    EXPECT_EQ(read->ToJSON(), list->ToJSON()) << Name(list->GetStreamFormat());
    EXPECT_EQ(read->GetSelected(), list->GetSelected()) << Name(list->GetStreamFormat());
  }
  // Written again, the lists read give the same string.
  std::vector<std::shared_ptr<CaptionList>> again;
  for (const auto& list : lists) again.push_back(back.GetCaptionList(list->GetStreamFormat()));
  EXPECT_EQ(Written(again, false, true, kivmediatypes::kTimeDisplay_25Timecode), text);
}

TEST(CaptionXmlRoundTripTest, NewWritingKeepsTextTimesAndStylesOnTheNewerPath) {
  for (const StreamFormat format : kKinds) {
    const auto list = CanonicalList(format);
    for (const bool extension : {false, true}) {
      const CaptionTrackList back = ReadString(Written({list}, true, extension), true);
      // New writing names no display standard: every document with EBU-TT metadata reads as
      // teletext.
      const bool ebu = IsEbuN19(format) || (IsOpenCaptions(format) && extension);
      const auto read = back.GetCaptionList(ebu ? kStreamFormat_Teletext_Level1 : format);
      ASSERT_NE(read, nullptr) << Name(format) << extension;
      // New writing places each caption as one paragraph block and writes no caption type
      // outside CEA lists; the text, times, colours and styles stay.
      EXPECT_EQ(DumpCaptions(*read, true), DumpCaptions(*list, true)) << Name(format) << extension;
    }
  }
}

}  // namespace
}  // namespace kivcaptioning::test
