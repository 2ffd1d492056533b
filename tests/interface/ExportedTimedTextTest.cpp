// Timed-text reading as a host does it, through the two shared libraries only: the reader the
// registry gives for .xml and .dfxp, a file read on both reading paths and written again as
// SubRip and as timed text, and a track list read from and written to its string form in
// either text encoding.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "kivappsupport/Feature.h"
#include "kivcaptioning/CaptioningFileRegistry.h"
#include "serialization/ScratchFolder.h"

namespace kivcaptioning {
namespace {

using kivcore::UTF16String;
using kivcore::filesupport::File;

// At 25 frames a second the first paragraph runs from frame 25 to frame 62 (2 x 25 + 12), so its
// end is 2.48 s, a value that a wrong frame rate would shift. The tests below compare their
// results with the times, extent, pixel aspect and italic span given here, so a change to this
// text changes their expected values too.
const char kDocument[] =
    "<?xml version='1.0' encoding='UTF-8'?>\n"
    "<tt xmlns='http://www.w3.org/ns/ttml' xmlns:tts='http://www.w3.org/ns/ttml#styling' "
    "xmlns:ttp='http://www.w3.org/ns/ttml#parameter' ttp:timeBase='smpte' ttp:frameRate='25' "
    "ttp:pixelAspectRatio='16 15' tts:extent='720px 576px'><body><div>"
    "<p begin='00:00:01:00' end='00:00:02:12'>Hello <span tts:fontStyle='italic'>there</span></p>"
    "<p begin='00:00:03:00' end='00:00:04:00'>Again</p></div></body></tt>\n";

class ExportedTimedText : public testutil::ScratchFolder {
 protected:
  void TearDown() override {
    // The feature flag outlives a single test, and the test of both reading paths ends with it on,
    // or leaves it on when an ASSERT returns early. Switching it off here covers both ways out, so
    // the next test starts on the older path.
    ScratchFolder::TearDown();
    kivappsupport::feature::SetFeatureEnabled("TTML.UseNewXMLReading", false);
  }
  // Returns the file once its content is written, so a call can stand directly as the argument of
  // OpenCaptionFile.
  File Write(const std::string& name, const std::string& content) const {
    const File file = FileNamed(name);
    testutil::WriteBytes(file, content);
    return file;
  }
};

TEST_F(ExportedTimedText, BothExtensionsAreListedAndOpened) {
  std::map<CaptioningImportFormat, std::pair<UTF16String, UTF16String>> formats;
  GetCaptionImportFormats(formats);
  // The second part of each pair is the extension and the first a text for display. If a format
  // were not listed, operator[] would add an empty pair and the comparison would fail without a
  // crash.
  EXPECT_EQ(formats[kCaptioningImportFormat_TimedTextXML].second, u"xml");
  EXPECT_EQ(formats[kCaptioningImportFormat_DFXP].second, u"dfxp");
  EXPECT_FALSE(formats[kCaptioningImportFormat_DFXP].first.empty());

  // Both names get the same content, so a different format can come only from the extension.
  for (const auto& [name, expected] : {std::pair{"a.xml", kCaptioningImportFormat_TimedTextXML},
                                       std::pair{"a.dfxp", kCaptioningImportFormat_DFXP}}) {
    // Starts as a format that neither row expects, so the check below also proves that the call
    // filled it in.
    CaptioningImportFormat format = kCaptioningImportFormat_SubRip;
    const auto reader = OpenCaptionFile(Write(name, kDocument), &format);
    ASSERT_NE(reader, nullptr) << name;
    EXPECT_EQ(format, expected) << name;
    EXPECT_TRUE(reader->IsValid()) << name;
  }
  CaptioningImportFormat unchanged = kCaptioningImportFormat_SubRip;
  // The extension is matched with its case: "a.DFXP" gets no reader although "a.dfxp" does, and a
  // refused file leaves the caller's format as it was.
  EXPECT_EQ(OpenCaptionFile(Write("a.DFXP", kDocument), &unchanged), nullptr);
  EXPECT_EQ(unchanged, kCaptioningImportFormat_SubRip);
}

TEST_F(ExportedTimedText, AFileIsReadOnBothPathsAndWrittenAsSubRip) {
  const File in = Write("in.xml", kDocument);
  for (bool newer : {false, true}) {
    // Set before the file is opened, so that opening and decoding run under the same setting in
    // each pass.
    kivappsupport::feature::SetFeatureEnabled("TTML.UseNewXMLReading", newer);
    CaptioningImportFormat format{};
    const auto reader = OpenCaptionFile(in, &format);
    ASSERT_NE(reader, nullptr);
    std::shared_ptr<CaptioningImportSettings> settings;
    // The settings are asked for by file type, which is derived from the format that opening
    // reported, so a wrong format would already show here.
    ASSERT_TRUE(GetCaptioningImportSettings(GetFileType(format), u"", settings));
    CaptionTrackList tracks;
    int width = 0;
    int height = 0;
    kivmediatypes::PixelAspectRatio aspect;
    ASSERT_TRUE(reader->ReadAndDecodeCaptions(tracks, nullptr, width, height, aspect, settings)) << newer;
    EXPECT_EQ(reader->GetTimeDisplayFormat().GetType(), kivmediatypes::kTimeDisplay_25Timecode);
    EXPECT_EQ(width, 720);
    EXPECT_EQ(height, 576);
    // Only the newer path reads the document's pixel aspect.
    EXPECT_EQ(aspect, newer ? kivmediatypes::PixelAspectRatio(16, 15) : kivmediatypes::PixelAspectRatio()) << newer;
    const auto list = tracks.GetCaptionList(kStreamFormat_Open);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetNumCaptions(), 2u);
    // 2 s and 12 frames of 25.
    EXPECT_EQ(list->GetCaption(0)->GetEndTime(), kivmediatypes::TickTime(kivmediatypes::kTicksPerSecond * 62 / 25));
    // The list is marked as selected before the tracks go to the SubRip writer. The timed-text
    // writer in the last test is driven without this step.
    list->SetSelected(true);

    // Each pass has an output file of its own, so the second cannot pass on what the first one
    // wrote.
    const File out = FileNamed(newer ? "newer.srt" : "older.srt");
    const auto writer = OpenCaptionFileForWrite(kCaptioningExportFormat_SubRip, out);
    ASSERT_NE(writer, nullptr);
    ASSERT_TRUE(writer->SetTimeDisplayFormat(kivmediatypes::TimeDisplay(kivmediatypes::kTimeDisplay_MillisecondClock)));
    ASSERT_TRUE(writer->EncodeAndWriteCaptions(tracks, width, height));
    const std::string srt = testutil::ReadBytes(out);
    // The frame times turn into milliseconds: 25 / 25 s is 1,000 ms and 62 / 25 s is 2,480 ms.
    EXPECT_NE(srt.find("00:00:01,000 --> 00:00:02,480"), std::string::npos) << srt;
    EXPECT_NE(srt.find("<i>there</i>"), std::string::npos) << srt;
  }
}

TEST_F(ExportedTimedText, ATrackListIsReadFromItsStringForm) {
  const std::string smpte =
      "<tt xmlns='http://www.w3.org/ns/ttml' xmlns:ttp='http://www.w3.org/ns/ttml#parameter' "
      "xmlns:smpte='http://www.smpte-ra.org/schemas/2052-1/2010/smpte-tt' "
      "xmlns:m608='http://www.smpte-ra.org/schemas/2052-1/2010/smpte-tt#cea608' ttp:timeBase='smpte' "
      "ttp:frameRate='30'><head><metadata><smpte:information m608:channel='cc1'/></metadata></head>"
      "<body><p begin='00:00:01:00' end='00:00:02:00'>caption</p></body></tt>";
  // Two complete documents in one string, parted by a space. The first names no caption channel
  // and yields the open list; the second names cc1 and yields the 608 list.
  const std::string text = std::string(kDocument) + " " + smpte;
  // The same text goes through the UTF-8 overload first and then, converted, through the UTF-16
  // one, and both must give the same result.
  for (bool utf8 : {true, false}) {
    CaptionTrackList tracks;
    kivmediatypes::TimeDisplay display;
    const bool read = utf8 ? SerializeInFromString(text, tracks, display, nullptr, 1920, 1080)
                           : SerializeInFromString(kivcore::string::UTF8to16(text), tracks, display, nullptr, 1920,
                                                   1080);
    ASSERT_TRUE(read) << utf8;
    std::set<StreamFormat> formats;
    (void)tracks.GetStreamFormats(formats);
    EXPECT_EQ(formats, (std::set<StreamFormat>{kStreamFormat_Open, kStreamFormat_608_CC1})) << utf8;
    // The two documents disagree on the frame rate, 25 against 30, and the rate reported is that
    // of the second.
    EXPECT_EQ(display.GetType(), kivmediatypes::kTimeDisplay_30Timecode) << utf8;
  }
  CaptionTrackList none;
  // Starts as a known display, so the check for kTimeDisplay_Unknown shows that a failed read
  // resets it and does not leave the caller's old value.
  kivmediatypes::TimeDisplay display(kivmediatypes::kTimeDisplay_30Timecode);
  EXPECT_FALSE(SerializeInFromString(UTF16String(), none, display, nullptr, 0, 0));
  EXPECT_EQ(display.GetType(), kivmediatypes::kTimeDisplay_Unknown);
  EXPECT_TRUE(none.IsEmpty());
}

TEST_F(ExportedTimedText, ATrackListIsWrittenAsAFileAndAsItsStringFormAndReadBack) {
  std::set<kivmediatypes::TimeDisplay> displays;
  ASSERT_TRUE(GetSupportedTimeDisplaysForFormat(kCaptioningExportFormat_TimedTextXML, displays));
  EXPECT_EQ(displays.size(), 11u);
  EXPECT_EQ(GetDescriptionForFormat(kCaptioningExportFormat_TimedTextXML, true),
            u"W3C/SMPTE/EBU Timed Text File (.xml)");

  CaptionTrackList tracks;
  int width = 0;
  int height = 0;
  kivmediatypes::PixelAspectRatio aspect;
  const auto reader = OpenCaptionFile(Write("in.xml", kDocument), nullptr);
  // The reader is tested first in the condition, so a null one fails the assertion and is not
  // dereferenced. Null import settings are accepted here, unlike the SubRip test, which passes a
  // settings object.
  ASSERT_TRUE(reader && reader->ReadAndDecodeCaptions(tracks, nullptr, width, height, aspect, nullptr));
  const auto list = tracks.GetCaptionList(kStreamFormat_Open);
  ASSERT_NE(list, nullptr);
  // Taken before the writer runs, so that the comparison after writing can show a change to the
  // caller's list.
  const std::string before = list->ToJSON();

  const File out = FileNamed("out.xml");
  const auto writer = OpenCaptionFileForWrite(kCaptioningExportFormat_TimedTextXML, out);
  ASSERT_NE(writer, nullptr);
  // The display matches the document's own 25 frames a second, so times on whole frames, such as
  // frame 62, can be written without rounding. It is set before the captions are encoded.
  ASSERT_TRUE(writer->SetTimeDisplayFormat(kivmediatypes::TimeDisplay(kivmediatypes::kTimeDisplay_25Timecode)));
  ASSERT_TRUE(writer->EncodeAndWriteCaptions(tracks, width, height));
  EXPECT_EQ(list->ToJSON(), before);  // the caller's list is not changed by writing

  CaptionTrackList fromFile;
  const auto again = OpenCaptionFile(out, nullptr);
  ASSERT_TRUE(again && again->IsValid());
  // Width, height and aspect are passed again, so the string round trip below works with the size
  // read from the written file.
  ASSERT_TRUE(again->ReadAndDecodeCaptions(fromFile, nullptr, width, height, aspect, nullptr));
  ASSERT_NE(fromFile.GetCaptionList(kStreamFormat_Open), nullptr);
  EXPECT_EQ(fromFile.GetCaptionList(kStreamFormat_Open)->GetNumCaptions(), 2u);

  // Nothing else holds the XML library here: each call starts and stops it.
  for (int i = 0; i < 2; ++i) {
    kivcore::UTF8String text;
    ASSERT_TRUE(SerializeOutToString(tracks, kivmediatypes::TimeDisplay(kivmediatypes::kTimeDisplay_25Timecode), text,
                                     true, width, height));
    // A fresh list and display for each round, so nothing from the first round can satisfy the
    // checks of the second.
    CaptionTrackList back;
    kivmediatypes::TimeDisplay display;
    ASSERT_TRUE(SerializeInFromString(text, back, display, nullptr, width, height));
    EXPECT_EQ(display.GetType(), kivmediatypes::kTimeDisplay_25Timecode);
    const auto read = back.GetCaptionList(kStreamFormat_Open);
    ASSERT_NE(read, nullptr);
    // An ASSERT, because the loop below indexes both captions.
    ASSERT_EQ(read->GetNumCaptions(), 2u);
    for (std::size_t c = 0; c < 2; ++c) {
      // Times are compared exactly, with no tolerance: begin and end lie on whole frames of 25 and
      // must survive the way out and back.
      EXPECT_EQ(read->GetCaption(c)->GetBeginTime(), list->GetCaption(c)->GetBeginTime());
      EXPECT_EQ(read->GetCaption(c)->GetEndTime(), list->GetCaption(c)->GetEndTime());
      UTF16String expected;
      UTF16String got;
      list->GetCaption(c)->GetCaptionText(expected, true);
      read->GetCaption(c)->GetCaptionText(got, true);
      EXPECT_EQ(got, expected);
    }
  }
}

}  // namespace
}  // namespace kivcaptioning
