/*
 * Feeds TTML documents to TtmlDocumentReader, as files and as one string that holds several
 * documents, and checks the verdict, the captions, the time display, the frame size and the log
 * lines that come back. Bad or odd input is written to a TempFile and read through ReadFile, which
 * collects the outcome in a ReadResult; the SMPTE and EBU tests read sample files from the test
 * data folder instead. Where both reading paths are tested, a ScopedReadingPath is set up before
 * the reader and lives until the read is done. ReadFile swaps the log sink while it works, so two
 * reads must not overlap.
 */
#include "ttml/read/TtmlDocumentReader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "kivcaptioning/STLMetadata.h"
#include "kivcore/Logging.h"
#include "ttml/TtmlTestUtil.h"

namespace kivcaptioning::test {
namespace {

// KIV_TEST_DATA_DIR comes from the build. It is wrapped in a std::string first because two string
// literals cannot be joined with +.
const std::string kData = std::string(KIV_TEST_DATA_DIR) + "/ttml/";

// A file in the temporary folder for the life of the object.
class TempFile {
 public:
  // The process id keeps test programs that run side by side apart, the counter keeps objects
  // within one program apart: the second file of process 4711 is kiv-ttml-4711-2.xml. The counter
  // is a plain int, so objects are to be made on one thread.
  explicit TempFile(const std::string& content)
      : mPath((std::filesystem::temp_directory_path() /
               ("kiv-ttml-" + std::to_string(::getpid()) + "-" + std::to_string(++sCount) + ".xml"))
                  .string()) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement and a
    // reader opened afterwards sees the whole content. Binary mode keeps the bytes as given, which
    // matters for the control character case.
    std::ofstream(mPath, std::ios::binary) << content;
  }
  // On POSIX systems, removing a file needs rights on the folder and not on the file, so this also
  // works after a test has taken all permissions away.
  ~TempFile() { std::remove(mPath.c_str()); }
  kivcore::UTF16String Path() const { return U(mPath); }

 private:
  static inline int sCount = 0;
  std::string mPath;
};

// What one run of ReadFile saw. The defaults describe a run in which nothing succeeded and nothing
// was logged.
struct ReadResult {
  bool valid = false;
  bool read = false;
  CaptionTrackList tracks;
  // Counts the lines of the check and of the read together, so an expected 1 also shows that one
  // of the two stayed silent.
  int logged = 0;
  // The lines are joined without a separator; tests search it for a phrase and do not compare it
  // whole.
  std::string log;
  double seconds = 0;
  kivmediatypes::TimeDisplay display;
};

// Runs the check and then the read on one reader. Width and height are taken by value, so a size
// the reader writes back is lost here; a test that needs it has to call ReadDocument itself, as
// ZeroFrameUsesTheDocumentExtent does.
ReadResult ReadFile(const kivcore::UTF16String& path, int width = 0, int height = 0) {
  ReadResult result;
  // The lambda holds a reference to the local result, so the earlier sink has to be put back
  // before this function returns.
  auto sink = kivcore::logging::SetLogSink([&](const std::string& line) {
    ++result.logged;
    result.log += line;
  });
  // Started before the reader is built, so the time covers construction, check and read. The
  // steady clock does not jump when the system time is changed.
  const auto start = std::chrono::steady_clock::now();
  TtmlDocumentReader reader(path);
  result.valid = reader.IsValidDocument();
  kivmediatypes::PixelAspectRatio aspect;
  result.read = reader.ReadDocument(result.tracks, nullptr, width, height, aspect);
  // Asked after the read, since the display is expected to reflect the document just read.
  result.display = reader.GetTimeDisplay();
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  kivcore::logging::SetLogSink(sink);
  return result;
}

// Gives null for no track and also for several, so a test that asserts on the result stops there
// and does not look at an arbitrary track. The map's size tells enough, which is why the return
// value of GetCaptionTracks is dropped.
std::shared_ptr<CaptionList> OnlyList(const CaptionTrackList& tracks) {
  CaptionTrackList::TrackMap map;
  (void)tracks.GetCaptionTracks(map);
  return map.size() == 1 ? map.begin()->second : nullptr;
}

// Depth counts the spans alone; tt, body, div and p add four levels, so Nested(10000) puts its
// text inside 10,004 elements. The result is well-formed, which leaves depth as the one reason to
// refuse it.
std::string Nested(int depth) {
  std::string xml = "<tt xmlns='http://www.w3.org/ns/ttml'><body><div><p begin='0s' end='1s'>";
  for (int i = 0; i < depth; ++i) xml += "<span>";
  xml += "deep";
  for (int i = 0; i < depth; ++i) xml += "</span>";
  return xml + "</p></div></body></tt>";
}

// Every entity from b to g repeats the one before it many times, and the growth multiplies over
// these six levels: even ten repeats per level would make g a million times as long as a. The file
// itself stays tiny, so a limit on file size would not catch it.
const char kBillionLaughs[] = R"(<?xml version="1.0"?>
<!DOCTYPE tt [
 <!ENTITY a "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa">
 <!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;">
 <!ENTITY c "&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;">
 <!ENTITY d "&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;">
 <!ENTITY e "&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;">
 <!ENTITY f "&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;">
 <!ENTITY g "&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;">
]>
<tt xmlns="http://www.w3.org/ns/ttml"><body><div><p begin="0s" end="1s">&g;</p></div></body></tt>)";

// A document with nothing wrong in it. The tests spoil one thing at a time: its length in the
// truncated case, its permissions in the unreadable file case.
const char kGood[] =
    "<tt xmlns='http://www.w3.org/ns/ttml'><body><div><p begin='1s' end='2s'>Hello</p></div></body></tt>";

// Runs each bad document through both reading paths and expects the same refusal from them, so a
// difference between the paths shows up as a failure.
TEST(TtmlDocumentReaderTest, BadInputIsRefusedQuicklyAndSafely) {
  struct Case {
    const char* name;
    std::string xml;
    const char* why;  // in the one log line of the read
  };
  // Shared by plain syntax errors and by the cases with a DOCTYPE, so this text in the log does
  // not tell the two apart.
  const char* const kNotWellFormed = "not well-formed";
  // The first case cuts kGood after 60 characters, inside an attribute value: what is left ends in
  // <p begin='1. In the last case the hex escape ends at the following <; a hex digit in that
  // place would be taken as part of the escape. XML 1.0 does not allow U+0001 in a document.
  const Case refused[] = {
      {"truncated", std::string(kGood).substr(0, 60), kNotWellFormed},
      {"truncated after the root", "<tt xmlns='http://www.w3.org/ns/ttml'><body><div><p begin='1s'>Hello</p>",
       kNotWellFormed},
      {"billion laughs", kBillionLaughs, kNotWellFormed},
      {"external entity", "<!DOCTYPE tt [<!ENTITY e SYSTEM 'file:///etc/passwd'>]><tt>&e;</tt>", kNotWellFormed},
      {"external DTD", "<!DOCTYPE tt SYSTEM 'http://127.0.0.1:9/tt.dtd'><tt/>", kNotWellFormed},
      {"10,000-deep nesting", Nested(10000), "nest deeper than 256"},
      {"not XML", "this is not a document", kNotWellFormed},
      {"empty", "", "is empty"},
      {"control character", "<tt>\x01</tt>", kNotWellFormed},
  };
  for (const Case& c : refused) {
    TempFile file(c.xml);
    // False is the older path and true the newer one. The same file serves both, so a different
    // outcome cannot come from different bytes.
    for (bool newer : {false, true}) {
      ScopedReadingPath path(newer);
      const ReadResult r = ReadFile(file.Path());
      // The check has to refuse as well, also for the deep nesting, which is correct XML by
      // syntax.
      EXPECT_FALSE(r.valid) << c.name;
      EXPECT_FALSE(r.read) << c.name;
      // A refused document must not leave a half-read track behind in the caller's list.
      EXPECT_TRUE(r.tracks.IsEmpty()) << c.name;
      // The check is quiet; the read says once why it refused the file.
      EXPECT_EQ(r.logged, 1) << c.name;
      EXPECT_NE(r.log.find(c.why), std::string::npos) << c.name << ": " << r.log;
      // Half a second is plenty for these small files but not for expanding the nested entities,
      // so the limit would reveal a reader that tries.
      EXPECT_LT(r.seconds, 0.5) << c.name;
    }
  }
}

TEST(TtmlDocumentReaderTest, PathsThatLookLikeURLsAreFilesThatDoNotExist) {
  for (const char* path : {"http://127.0.0.1:9/captions.xml", "file:///etc/passwd", "ftp://example.invalid/a.xml"}) {
    const ReadResult r = ReadFile(U(path));
    EXPECT_FALSE(r.valid) << path;
    EXPECT_FALSE(r.read) << path;
    EXPECT_EQ(r.logged, 1) << path;
    EXPECT_NE(r.log.find("does not exist"), std::string::npos) << r.log;
    EXPECT_LT(r.seconds, 0.5) << path;
  }
}

// Calls ReadDocument without the check before it, so the one log line counted here comes from
// building the reader or from the read.
TEST(TtmlDocumentReaderTest, AFolderOrAnUnreadableFileIsRefusedWithOneLogLine) {
  TempFile unreadable(kGood);
  std::filesystem::permissions(N(unreadable.Path()), std::filesystem::perms::none);
  // Tries the file instead of asking for the user id: root can open it whatever its permission
  // bits say, and the case would then prove nothing.
  const bool asRoot = std::ifstream(N(unreadable.Path())).good();
  for (const kivcore::UTF16String& path : {U(std::filesystem::temp_directory_path().string()), unreadable.Path()}) {
    if (path == unreadable.Path() && asRoot) continue;  // permissions do not stop this user
    int logged = 0;
    // The sink refers to this round's counter, so it has to be taken down again before the round
    // ends.
    auto sink = kivcore::logging::SetLogSink([&](const std::string&) { ++logged; });
    TtmlDocumentReader reader(path);
    CaptionTrackList tracks;
    int width = 0;
    int height = 0;
    kivmediatypes::PixelAspectRatio aspect;
    // EXPECT goes on after a failure, so the sink is restored below. ASSERT would leave the test
    // at once, with a sink that refers to a dead counter.
    EXPECT_FALSE(reader.ReadDocument(tracks, nullptr, width, height, aspect)) << N(path);
    kivcore::logging::SetLogSink(sink);
    EXPECT_EQ(logged, 1) << N(path);
  }
}

// These documents are well-formed, so the check must accept them, while the result of the read is
// left open. What is tested is that out-of-range numbers neither crash the reader nor slow it
// down.
TEST(TtmlDocumentReaderTest, HostileValuesGiveWhatCanBeRead) {
  // Ends inside the open tt tag with a space, so a case can add more attributes or close the tag
  // with > straight away.
  const std::string head =
      "<tt xmlns='http://www.w3.org/ns/ttml' xmlns:tts='http://www.w3.org/ns/ttml#styling' "
      "xmlns:ttp='http://www.w3.org/ns/ttml#parameter' xmlns:zemra='urn:zemra:tt:metadata' ";
  // Width and height are the frame size handed to the reader. It is 0 by 0 in all the cases, so
  // there is no frame to measure pixels and percentages against except what the document itself
  // gives.
  struct Case {
    const char* name;
    std::string xml;
    int width;
    int height;
  };
  // The numbers sit at the edges of the number types. 1e999 is beyond the largest double, about
  // 1.8e308; 1e300 fits a double but no 64-bit integer; 1e38 fits a float, whose largest value is
  // about 3.4e38, but overflows when multiplied by 4. Zero extents, zero cells and a captions area
  // of 0 are candidates for a division by zero.
  const Case cases[] = {
      {"huge times", head + "><body><div><p begin='1e300s' end='1e999s'>a</p><p begin='99999999999:00:00' "
                            "dur='-5s'>b</p><p begin='1s' end='2s'>c</p></div></body></tt>", 0, 0},
      {"huge lengths", head + "><head><layout><region xml:id='r' tts:origin='1e30px 1e30px' tts:extent='1e38% "
                              "1e38%'/></layout></head><body region='r'><p begin='1s' end='2s' tts:origin='1e30% "
                              "-1e30%' tts:fontSize='1e38px'>a</p></body></tt>", 0, 0},
      {"zero-size region", head + "><head><layout><region xml:id='r' tts:origin='0px 0px' tts:extent='0px 0px'/>"
                                  "</layout></head><body region='r'><p begin='1s' end='2s'>a</p></body></tt>", 0, 0},
      {"0x0 frame, pixel regions", head + "><head><layout><region xml:id='r' tts:extent='50% 50%'/><region "
                                          "xml:id='videoframe' tts:origin='10px 10px'/></layout></head><body "
                                          "region='r'><p begin='1s' end='2s' tts:origin='10px 20px'>a</p></body></tt>",
       0, 0},
      {"document extent", head + "tts:extent='1280px 720px'><head><layout><region xml:id='r' tts:origin='64px 36px' "
                                 "tts:extent='50% 50%'/></layout></head><body region='r'><p begin='1s' end='2s'>a"
                                 "</p></body></tt>", 0, 0},
      {"captions area 0", head + "><head><metadata><zemra:captionsArea>0</zemra:captionsArea></metadata></head>"
                                 "<body><p begin='1s' end='2s' tts:origin='20% 20%'>a</p></body></tt>", 0, 0},
      {"huge frame rate", head + "ttp:frameRate='1e300'><body><p begin='00:00:01:00' end='00:00:02:00'>a</p>"
                                 "</body></tt>", 0, 0},
      {"zero cells", head + "ttp:cellResolution='0 0'><body><p begin='1s' end='2s' tts:origin='1c 1c'>a</p>"
                            "</body></tt>", 0, 0},
  };
  for (const Case& c : cases) {
    TempFile file(c.xml);
    for (bool newer : {false, true}) {
      ScopedReadingPath path(newer);
      const ReadResult r = ReadFile(file.Path(), c.width, c.height);
      EXPECT_TRUE(r.valid) << c.name;
      EXPECT_LT(r.seconds, 0.5) << c.name;
      // Either captions come back or the read fails with one logged line; nothing crashes.
      if (!r.read) {
        // A failed read may log one line at most; a read that succeeds is not held to a number of
        // lines.
        EXPECT_LE(r.logged, 1) << c.name << (newer ? " newer" : " older");
      }
    }
  }
}

// Width and height go in as 0 and must come back as the root's tts:extent, on both paths. The
// region's own extent of 50% must not be mistaken for it.
TEST(TtmlDocumentReaderTest, ZeroFrameUsesTheDocumentExtent) {
  TempFile file(
      "<tt xmlns='http://www.w3.org/ns/ttml' xmlns:tts='http://www.w3.org/ns/ttml#styling' tts:extent='1280px 720px'>"
      "<head><layout><region xml:id='r' tts:origin='64px 36px' tts:extent='50% 50%'/></layout></head>"
      "<body region='r'><p begin='1s' end='2s'>a</p></body></tt>");
  for (bool newer : {false, true}) {
    ScopedReadingPath path(newer);
    TtmlDocumentReader reader(file.Path());
    CaptionTrackList tracks;
    int width = 0;
    int height = 0;
    kivmediatypes::PixelAspectRatio aspect;
    // Leaving the test early is harmless here: no sink was swapped, and the destructors undo the
    // rest.
    ASSERT_TRUE(reader.ReadDocument(tracks, nullptr, width, height, aspect)) << newer;
    EXPECT_EQ(width, 1280);
    EXPECT_EQ(height, 720);
  }
}

// One sample file has to give the same values on both paths, from the stream format down to the
// style of single spans.
TEST(TtmlDocumentReaderTest, SmpteTt608DocumentOnBothPaths) {
  for (bool newer : {false, true}) {
    ScopedReadingPath path(newer);
    const ReadResult r = ReadFile(U(kData + "smpte-608-25.xml"));
    ASSERT_TRUE(r.valid);
    ASSERT_TRUE(r.read);
    EXPECT_EQ(r.display.GetType(), kivmediatypes::kTimeDisplay_25Timecode);
    const auto list = OnlyList(r.tracks);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->GetStreamFormat(), kStreamFormat_608_CC1);
    ASSERT_EQ(list->GetNumCaptions(), 2u) << DumpCaptions(*list, true);
    const auto first = list->GetCaption(0);
    const auto second = list->GetCaption(1);
    EXPECT_EQ(first->GetBeginTime(), kivmediatypes::TickTime(0));
    // The two captions touch, with no gap and no overlap; the next check tells the longer second
    // one from the first.
    EXPECT_EQ(second->GetBeginTime(), first->GetEndTime());
    EXPECT_GT(second->GetDuration(), first->GetDuration());
    // The style is read from the first span of the first paragraph; the second caption is checked
    // in the same place below, with other values for font, size, colours and alignment.
    const TextSpanAttributes a = first->GetCaptionTextParagraph(0)->GetCaptionTextSpan(0)->GetTextSpanStyleAttributes();
    EXPECT_EQ(N(a.GetFontName()), "times new roman");
    EXPECT_EQ(a.GetFontSize(), 18.0f);
    EXPECT_EQ(a.GetFontStyle(), TextSpanAttributes::kFontStyle_Normal);
    EXPECT_EQ(a.GetForegroundColor(), kCaptioningColor_Yellow);
    EXPECT_EQ(a.GetBackgroundColor(), kCaptioningColor_Red);
    EXPECT_EQ(a.GetTextOffset(), TextSpanAttributes::kTextOffset_Normal);
    EXPECT_EQ(first->GetCaptionTextParagraph(0)->GetParagraphStyleAttributes().GetTextAlignment(),
              ParagraphStyleAttributes::kTextAlignment_Center);
    const TextSpanAttributes b =
        second->GetCaptionTextParagraph(0)->GetCaptionTextSpan(0)->GetTextSpanStyleAttributes();
    EXPECT_EQ(N(b.GetFontName()), "cursive");
    EXPECT_EQ(b.GetFontSize(), 22.0f);
    EXPECT_TRUE(b.IsItalicized());
    // A half-transparent colour with eight bits of alpha cannot be exactly 0.5. The range admits
    // 127 of 255, about 0.498, and rejects 128 of 255, about 0.502.
    EXPECT_GT(b.GetForegroundColor().Alpha(), 0.49f);
    EXPECT_LT(b.GetForegroundColor().Alpha(), 0.5f);
    EXPECT_EQ(b.GetBackgroundColor(), kCaptioningColor_Green);
    EXPECT_EQ(second->GetCaptionTextParagraph(0)->GetParagraphStyleAttributes().GetTextAlignment(),
              ParagraphStyleAttributes::kTextAlignment_Right);
    EXPECT_EQ(N(list->GetMetadata().GetTitle()), "Sample");
  }
}

// Checks that the header of an EBU document ends up in the list's metadata, and that font sizes
// come out in the units other decoders use.
TEST(TtmlDocumentReaderTest, EbuTtHeaderAndFontSizes) {
  for (bool newer : {false, true}) {
    ScopedReadingPath path(newer);
    const ReadResult r = ReadFile(U(kData + "ebu-tt.xml"));
    ASSERT_TRUE(r.read) << newer;
    const auto list = OnlyList(r.tracks);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->GetStreamFormat(), kStreamFormat_Teletext_Level2);
    const CaptioningMetadata metadata = list->GetMetadata();
    EXPECT_EQ(metadata.GetMaxNumberOfRow(), 24);
    EXPECT_EQ(metadata.GetMaxCharactersInRow(), 40);
    const auto stl = metadata.GetSTLMetadata();
    ASSERT_TRUE(stl);
    EXPECT_EQ(stl->GetCreationDate(), boost::gregorian::date(2023, 11, 17));
    // A date that is not set is a special value of the date type, so it is tested with
    // is_not_a_date and not compared with some fixed day.
    EXPECT_TRUE(stl->GetRevisionDate().is_not_a_date());
    EXPECT_FALSE(stl->GetTimeCodeStatus());
    EXPECT_EQ(N(stl->GetOriginalEpisodeTitle()), "Episode");
    EXPECT_EQ(stl->GetTotalNumberOfSubtitles(), 2);
    ASSERT_EQ(list->GetNumCaptions(), 2u) << DumpCaptions(*list, true);
    // Teletext sizes as the grid decoders give them.
    const float sizes[2] = {40.0f, 80.0f};
    for (std::size_t i = 0; i < 2; ++i) {
      const auto span = list->GetCaption(i)->GetCaptionTextParagraph(0)->GetCaptionTextSpan(0);
      EXPECT_EQ(span->GetTextSpanStyleAttributes().GetFontSize(), sizes[i]) << i << newer;
    }
  }
}

// After a failed read the time display can still be asked for and is Unknown. The rest of the test
// shows what the check needs: a root named body is refused even in the right namespace, while a tt
// root is accepted without any namespace.
TEST(TtmlDocumentReaderTest, MissingFileKeepsTheTimeDisplay) {
  TtmlDocumentReader reader(u"/nonexistent/captions.xml");
  CaptionTrackList tracks;
  int width = 0;
  int height = 0;
  kivmediatypes::PixelAspectRatio aspect;
  EXPECT_FALSE(reader.ReadDocument(tracks, nullptr, width, height, aspect));
  EXPECT_EQ(reader.GetTimeDisplay().GetType(), kivmediatypes::kTimeDisplay_Unknown);
  TempFile other("<body xmlns='http://www.w3.org/ns/ttml'/>");
  EXPECT_FALSE(TtmlDocumentReader(other.Path()).IsValidDocument());
  TempFile bare("<tt><body><div><p begin='1s' end='2s'>x</p></div></body></tt>");
  EXPECT_TRUE(TtmlDocumentReader(bare.Path()).IsValidDocument());
}

// Builds a document with one paragraph. The prefix "tt" gives tt:tt, tt:body and tt:p, and an
// empty one gives plain names under a default namespace. Begin and end stay without a prefix in
// both forms. The text goes in unescaped, so it must not hold markup characters by accident.
std::string Document(const std::string& prefix, const std::string& text, const std::string& begin,
                     const std::string& end) {
  const std::string tt = prefix.empty() ? "tt" : prefix + ":tt";
  const std::string p = prefix.empty() ? "p" : prefix + ":p";
  const std::string body = prefix.empty() ? "body" : prefix + ":body";
  const std::string ns = prefix.empty() ? "xmlns" : "xmlns:" + prefix;
  return "<" + tt + " " + ns + "='http://www.w3.org/ns/ttml'><" + body + "><" + p + " begin='" + begin +
         "' end='" + end + "'>" + text + "</" + p + "></" + body + "></" + tt + ">";
}

// The first document ends in </tt:tt> and the second in </tt>. Were a start joined to the wrong
// end, the two would be cut in the wrong place and one of the formats below would be absent.
TEST(TtmlDocumentReaderTest, StringFormPairsEachStartWithItsOwnEnd) {
  // A prefixed EBU document and a plain one in one text: both come back.
  const std::string ebu =
      "<tt:tt xmlns:tt='http://www.w3.org/ns/ttml' xmlns:ebuttm='urn:ebu:tt:metadata'><tt:head><tt:metadata>"
      "<ebuttm:documentMetadata/></tt:metadata></tt:head><tt:body><tt:p begin='1s' end='2s'>ebu</tt:p></tt:body>"
      "</tt:tt>";
  const std::string plain =
      "<tt xmlns='http://www.w3.org/ns/ttml' xmlns:smpte='http://www.smpte-ra.org/schemas/2052-1/2010/smpte-tt' "
      "xmlns:m608='http://www.smpte-ra.org/schemas/2052-1/2010/smpte-tt#cea608'><head><metadata><smpte:information "
      "m608:channel='cc1'/></metadata></head><body><p begin='1s' end='2s'>cc</p></body></tt>";
  TtmlDocumentReader reader;
  CaptionTrackList tracks;
  ASSERT_TRUE(reader.ReadDocumentsFromString(U(ebu + " " + plain), tracks, nullptr, 0, 0));
  // A set, since the order of the tracks is not under test. The ebuttm header is what marks the
  // first document as teletext, the m608 channel what marks the second as CC1.
  std::set<StreamFormat> formats;
  (void)tracks.GetStreamFormats(formats);
  EXPECT_EQ(formats, (std::set<StreamFormat>{kStreamFormat_608_CC1, kStreamFormat_Teletext_Level1}));

  // Text between documents is skipped; a missing end marker takes the rest of the text.
  CaptionTrackList more;
  EXPECT_TRUE(reader.ReadDocumentsFromString(U("<?xml version='1.0'?>junk " + Document("tt", "a", "1s", "2s") +
                                               " not xml " + Document("", "b", "2s", "3s").substr(0, 90)),
                                             more, nullptr, 0, 0));
  EXPECT_EQ(more.Size(), 1u);
  // A fresh list, so that tracks from the calls above cannot hide what an empty text leaves
  // behind.
  CaptionTrackList none;
  EXPECT_FALSE(reader.ReadDocumentsFromString(u"", none, nullptr, 0, 0));
  EXPECT_TRUE(none.IsEmpty());
}

}  // namespace
}  // namespace kivcaptioning::test
