/*
 * Checks the reading of timed text from files and from strings: which reader the registry hands
 * out, what reaches the track list, and what is refused. File tests build a parser over a file in
 * the test data folder and mostly pass it to one helper, which asks for validity, decodes, then
 * collects the time display and the number of log lines. Where the older and newer reading paths
 * are compared, a scoped object selects the path before the parser is built. String tests call the
 * exported entry directly and look at what the caller's track list and display hold after success,
 * empty input and a stopped read.
 */
#include "ttml/read/CaptionXmlFileParser.h"

#include <gtest/gtest.h>

#include <atomic>

#include <boost/intrusive_ptr.hpp>

#include "kivcaptioning/CaptioningFileRegistry.h"
#include "kivcaptioning/EncodedStream.h"
#include "kivcore/Logging.h"
#include "ttml/TtmlTestUtil.h"

namespace kivcaptioning::test {
namespace {

using kivcore::UTF16String;
using kivcore::filesupport::File;

// The closing slash is needed, since the tests append bare file names to this.
const std::string kData = std::string(KIV_TEST_DATA_DIR) + "/ttml/";

struct FileRead {
  bool valid = false;
  bool read = false;
  CaptionTrackList tracks;
  int width = 0;
  int height = 0;
  // Starts at 3:2 so that a test can tell an aspect the reader left alone from one it took from
  // the document.
  kivmediatypes::PixelAspectRatio aspect{3, 2};
  kivmediatypes::TimeDisplay display;
  int logged = 0;
};

// The display is asked for last, after the decode. Log lines are counted over both the validity
// check and the decode.
FileRead Read(CaptioningImportFile& reader, int width = 0, int height = 0) {
  FileRead r;
  auto sink = kivcore::logging::SetLogSink([&](const std::string&) { ++r.logged; });
  r.width = width;
  r.height = height;
  r.valid = reader.IsValid();
  // Width and height go in as the caller's frame and may come back changed: 0 by 0 becomes 720 by
  // 576 for pixel-aspect.xml.
  r.read = reader.ReadAndDecodeCaptions(r.tracks, nullptr, r.width, r.height, r.aspect, nullptr);
  r.display = reader.GetTimeDisplayFormat();
  // The counting sink refers to the local result, so the former sink must be back in place before
  // this function ends.
  kivcore::logging::SetLogSink(sink);
  return r;
}

// Puts the numeric format before each list, so two track lists with equal captions under different
// formats still compare unequal.
std::string TracksJson(const CaptionTrackList& tracks) {
  CaptionTrackList::TrackMap map;
  (void)tracks.GetCaptionTracks(map);
  std::string json;
  for (const auto& [format, list] : map) json += std::to_string(format) + ":" + list->ToJSON() + "\n";
  return json;
}

TEST(CaptionXmlFileParserTest, TheRegistryPicksTheReaderByExactExtension) {
  std::map<CaptioningImportFormat, std::pair<UTF16String, UTF16String>> formats;
  GetCaptionImportFormats(formats);
  // A format missing from the map would be inserted here as a pair of empty strings and fail the
  // comparison.
  EXPECT_EQ(formats[kCaptioningImportFormat_TimedTextXML],
            (std::pair<UTF16String, UTF16String>(u"W3C/SMPTE/EBU Timed Text File", u"xml")));
  EXPECT_EQ(formats[kCaptioningImportFormat_DFXP],
            (std::pair<UTF16String, UTF16String>(u"Distribution Format Exchange Profile File", u"dfxp")));

  struct Case {
    const char* name;
    int format;  // -1: no reader
  };
  // The choice rests on the name alone: a folder that does not exist still gives a reader, while
  // other letter case or a name with no dot gives none.
  const Case cases[] = {{"a.xml", kCaptioningImportFormat_TimedTextXML},
                        {"/no/such/folder/a.dfxp", kCaptioningImportFormat_DFXP},
                        {"a.XML", -1},
                        {"a.Dfxp", -1},
                        {"a.ttml", -1},
                        {"xml", -1}};
  for (const Case& c : cases) {
    // Starts as a format no case expects from a reader, so the check for a null reader also shows
    // that the output was left untouched.
    CaptioningImportFormat format = kCaptioningImportFormat_SCC;
    const std::unique_ptr<CaptioningImportFile> reader = OpenCaptionFile(File(std::string(c.name)), &format);
    if (c.format < 0) {
      EXPECT_EQ(reader, nullptr) << c.name;
      EXPECT_EQ(format, kCaptioningImportFormat_SCC) << c.name;
      continue;
    }
    ASSERT_NE(reader, nullptr) << c.name;
    EXPECT_EQ(format, c.format) << c.name;
    // Both casts are tested in each case, so a reader of the wrong class fails as well as one that
    // belongs to both.
    const bool ttml = dynamic_cast<W3cTtmlFileParser*>(reader.get()) != nullptr;
    const bool dfxp = dynamic_cast<W3cDfxpFileParser*>(reader.get()) != nullptr;
    EXPECT_EQ(ttml, c.format == kCaptioningImportFormat_TimedTextXML) << c.name;
    EXPECT_EQ(dfxp, c.format == kCaptioningImportFormat_DFXP) << c.name;
  }
}

TEST(CaptionXmlFileParserTest, ADfxpFileReadsAlikeThroughBothKindsOnBothPaths) {
  for (bool newer : {false, true}) {
    ScopedReadingPath path(newer);
    W3cDfxpFileParser dfxp(U(kData + "dfxp-styled.dfxp"));
    // Built directly and not through the registry, so the .dfxp extension does not stop the
    // timed-text parser from taking the file.
    W3cTtmlFileParser ttml(U(kData + "dfxp-styled.dfxp"));
    const FileRead a = Read(dfxp, 1920, 1080);
    const FileRead b = Read(ttml, 1920, 1080);
    ASSERT_TRUE(a.valid && a.read) << newer;
    EXPECT_EQ(a.logged, 0);
    EXPECT_EQ(TracksJson(a.tracks), TracksJson(b.tracks));
    EXPECT_EQ(a.display, b.display);
    const auto list = a.tracks.GetCaptionList(kStreamFormat_Open);
    ASSERT_NE(list, nullptr) << TracksJson(a.tracks);
    // Ticks of the document's tick rate, and a clock time with a decimal fraction. The newer
    // path adds text after a span to that span.
    EXPECT_EQ(DumpCaptions(*list), std::string("1000-2500 t0: [First line] | [second line]\n") +
                                       (newer ? "3500-5000 t0: [Loud and ] [quiet]\n"
                                              : "3500-5000 t0: [Loud ] [and ] [quiet]\n"))
        << newer;
    const auto second = list->GetCaption(1)->GetCaptionTextParagraph(0);
    const TextSpanAttributes loud = second->GetCaptionTextSpan(0)->GetTextSpanStyleAttributes();
    EXPECT_TRUE(loud.IsBolded());
    EXPECT_EQ(loud.GetForegroundColor(), kCaptioningColor_Yellow);
    // The last span is taken instead of a fixed index, because the italic text is span 2 on the
    // older path and span 1 on the newer.
    EXPECT_TRUE(second->GetLastCaptionTextSpan()->GetTextSpanStyleAttributes().IsItalicized());
    // Only the older path has "and " as a span of its own, and there it does not take the bold of
    // the span before it.
    if (!newer) {
      EXPECT_FALSE(second->GetCaptionTextSpan(1)->GetTextSpanStyleAttributes().IsBolded());
    }
  }
}

TEST(CaptionXmlFileParserTest, FrameSizeAndPixelAspectComeBackAsTheDocumentGivesThem) {
  for (bool newer : {false, true}) {
    ScopedReadingPath path(newer);
    // A frame given by the caller stays; no stated pixel aspect leaves the caller's.
    W3cTtmlFileParser plain(U(kData + "smpte-608-25.xml"));
    FileRead r = Read(plain, 1280, 720);
    ASSERT_TRUE(r.read);
    EXPECT_EQ(r.display.GetType(), kivmediatypes::kTimeDisplay_25Timecode);
    EXPECT_EQ(r.aspect, kivmediatypes::PixelAspectRatio(3, 2));
    EXPECT_EQ(r.width, 1280);
    EXPECT_EQ(r.height, 720);

    // Without a frame the document's extent is the frame; the newer path reads the aspect.
    W3cTtmlFileParser stated(U(kData + "pixel-aspect.xml"));
    r = Read(stated, 0, 0);
    ASSERT_TRUE(r.read);
    EXPECT_EQ(r.aspect, newer ? kivmediatypes::PixelAspectRatio(4, 3) : kivmediatypes::PixelAspectRatio(3, 2));
    EXPECT_EQ(r.width, 720);
    EXPECT_EQ(r.height, 576);
  }
}

TEST(CaptionXmlFileParserTest, WhatTheReaderRefuses) {
  // Not well-formed and missing: false, the read's one log line saying why, the time display
  // still unset.
  for (const char* name : {"not-well-formed.xml", "missing.xml"}) {
    W3cTtmlFileParser reader(U(kData + name));
    const FileRead r = Read(reader);
    EXPECT_FALSE(r.valid) << name;
    EXPECT_FALSE(r.read) << name;
    EXPECT_EQ(r.logged, 1) << name;
    EXPECT_TRUE(r.tracks.IsEmpty()) << name;
    EXPECT_EQ(r.display.GetType(), kivmediatypes::kTimeDisplay_Unknown) << name;
  }
  // Another root is no timed text, though the decoder reads what it can of it.
  W3cTtmlFileParser other(U(kData + "not-tt.xml"));
  // Only validity is asked here, so the outcome of a decode does not enter into this check.
  EXPECT_FALSE(other.IsValid());

  // Timed text carries no encoded caption data.
  W3cTtmlFileParser reader(U(kData + "smpte-608-25.xml"));
  const boost::intrusive_ptr<EncodedStream> stream(new EncodedStream);
  // The document is one that the caption read accepts, so the refusal comes from the kind of
  // request and not from the file.
  EXPECT_FALSE(reader.ReadAndDecodeCaptionsStream(*stream, kivmediatypes::kTickTime_Zero, 0, 0, nullptr));
  EXPECT_EQ(stream->GetNumberOfDataChunks(), 0u);
}

// An empty track list is no failure: both answers are true and the document's time display is
// still delivered.
TEST(CaptionXmlFileParserTest, ADocumentWithoutCaptionsStoresNoList) {
  W3cTtmlFileParser reader(U(kData + "no-captions.xml"));
  const FileRead r = Read(reader);
  EXPECT_TRUE(r.valid);
  EXPECT_TRUE(r.read);
  EXPECT_TRUE(r.tracks.IsEmpty());
  EXPECT_EQ(r.display.GetType(), kivmediatypes::kTimeDisplay_30Timecode);
}

// Answers stop once `questions` were asked (never for -1); tasks may ask from several threads.
class StopAfter final : public kivcore::ProgressCallbacks {
 public:
  explicit StopAfter(int questions) : mStopAfter(questions) {}
  void BeginProgress(const UTF16String&) override {}
  void UpdateProgress(int, int) override {}
  void EndProgress() override {}
  // The count rises before the -1 test, so a counter that never stops still counts. With 2 the
  // answers are no, no, yes: the third question finds a count of 2.
  bool IsCancelRequested() override { return mQuestions++ >= mStopAfter && mStopAfter >= 0; }
  int Questions() const { return mQuestions; }

 private:
  int mStopAfter;
  std::atomic<int> mQuestions = 0;
};

// A SMPTE-TT document of one caption on the given channel and frame rate.
std::string SmpteDocument(const std::string& channel, const std::string& rate, const std::string& text) {
  // The arguments are pasted in unescaped, so they must hold no quotes or markup. There is no XML
  // declaration, which lets one document follow another in a string.
  return "<tt xmlns='http://www.w3.org/ns/ttml' xmlns:ttp='http://www.w3.org/ns/ttml#parameter' "
         "xmlns:smpte='http://www.smpte-ra.org/schemas/2052-1/2010/smpte-tt' "
         "xmlns:m608='http://www.smpte-ra.org/schemas/2052-1/2010/smpte-tt#cea608' ttp:timeBase='smpte' "
         "ttp:frameRate='" + rate + "'><head><metadata><smpte:information m608:channel='" + channel +
         "'/></metadata></head><body><div><p begin='00:00:01:00' end='00:00:02:00'>" + text +
         "</p></div></body></tt>";
}

TEST(CaptionXmlFileParserTest, StringFormThroughTheExportedEntry) {
  const std::string text = "<?xml version='1.0'?>\n" + SmpteDocument("cc1", "25", "one") + " " +
                           SmpteDocument("cc3", "30", "two");
  for (bool utf8 : {false, true}) {
    CaptionTrackList tracks;
    kivmediatypes::TimeDisplay display;
    const bool read = utf8 ? SerializeInFromString(text, tracks, display, nullptr, 1920, 1080)
                           : SerializeInFromString(U(text), tracks, display, nullptr, 1920, 1080);
    ASSERT_TRUE(read) << utf8;
    std::set<StreamFormat> formats;
    (void)tracks.GetStreamFormats(formats);
    EXPECT_EQ(formats, (std::set<StreamFormat>{kStreamFormat_608_CC1, kStreamFormat_608_CC3})) << utf8;
    // The documents state 25 and 30 frames; the display that comes back is that of the last one.
    EXPECT_EQ(display.GetType(), kivmediatypes::kTimeDisplay_30Timecode) << utf8;
  }

  // An empty text: false and the unset display.
  CaptionTrackList none;
  // Starts as a known format so that the reset to unknown is visible.
  kivmediatypes::TimeDisplay display(kivmediatypes::kTimeDisplay_25Timecode);
  EXPECT_FALSE(SerializeInFromString(std::string(), none, display, nullptr, 0, 0));
  EXPECT_TRUE(none.IsEmpty());
  EXPECT_EQ(display.GetType(), kivmediatypes::kTimeDisplay_Unknown);

  // A last document whose read is stopped: false and the unset display, but the list of the
  // first stays. The stop comes after as many questions as the first document asks.
  const std::string one = SmpteDocument("cc1", "25", "one");
  StopAfter counting(-1);
  CaptionTrackList counted;
  ASSERT_TRUE(SerializeInFromString(one, counted, display, &counting, 0, 0));
  // If the first document asks 5 questions, those 5 get a no again and the sixth, in the second
  // document, gets the yes. This needs the same number of questions in both runs.
  StopAfter stop(counting.Questions());
  CaptionTrackList first;
  EXPECT_FALSE(SerializeInFromString(one + SmpteDocument("cc3", "30", "two"), first, display, &stop, 0, 0));
  EXPECT_EQ(display.GetType(), kivmediatypes::kTimeDisplay_Unknown);
  ASSERT_EQ(first.Size(), 1u);
  EXPECT_NE(first.GetCaptionList(kStreamFormat_608_CC1), nullptr);
}

}  // namespace
}  // namespace kivcaptioning::test
