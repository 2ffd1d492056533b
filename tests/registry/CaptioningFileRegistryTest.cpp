/*
 * Checks the lookups that lead from a caption format or file extension to a description, time
 * displays, a reader or a writer. The first tests settle which export formats fit a set of streams
 * and how the WebVTT feature changes the list on offer. The next ones open readers and writers and
 * cast them to the class expected for the format. Opening does not need the file to exist, since a
 * reader reports that through IsValid, so these tests use made-up paths. The last test writes a
 * real EBU N19 file through the export side and reads it back through the import side.
 */
#include "kivcaptioning/CaptioningFileRegistry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "ebun19/EbuN19FileParser.h"
#include "ebun19/EbuN19FileWriter.h"
#include "kivappsupport/Feature.h"
#include "model/CaptionModelTestUtil.h"
#include "registry/ExportFormatFit.h"
#include "serialization/CpcVancFileParser.h"
#include "serialization/CpcVancFileWriter.h"
#include "serialization/ScenaristFileParser.h"
#include "serialization/ScenaristFileWriter.h"
#include "serialization/ScratchFolder.h"
#include "serialization/SerializationTestUtil.h"
#include "serialization/SubRipFileParser.h"
#include "serialization/SubRipFileWriter.h"
#include "serialization/WebVideoTextTrackFileWriter.h"
#include "ttml/read/CaptionXmlFileParser.h"
#include "ttml/write/CaptionXmlFileWriter.h"

namespace kivcaptioning {
namespace {

using kivcore::UTF16String;
using Formats = std::set<CaptioningExportFormat>;

// Both Fitting and the closing loop of EveryFormatOpensItsOwnClass walk this list, so a new export
// format has to be added here to be covered by them.
constexpr CaptioningExportFormat kAllFormats[] = {
    kCaptioningExportFormat_SCC,    kCaptioningExportFormat_MCC,    kCaptioningExportFormat_TimedTextXML,
    kCaptioningExportFormat_EbuN19, kCaptioningExportFormat_SubRip, kCaptioningExportFormat_WebVTT,
};

// The numbers of the formats that fit, WebVTT whether its feature is on or not.
std::set<int> Fitting(const std::set<StreamFormat>& streams) {
  std::set<int> formats;
  // The streams are reduced to their kinds once, and each format is then tested against the whole
  // mix rather than stream by stream.
  const detail::ExportStreamKinds kinds(streams);
  for (CaptioningExportFormat format : kAllFormats) {
    if (detail::FitsStreamKinds(format, kinds)) formats.insert(format);
  }
  return formats;
}

TEST(CaptioningFileRegistryTest, WhichFormatsFitWhichStreams) {
  struct Case {
    std::set<StreamFormat> streams;
    std::set<int> formats;  // WebVTT left aside: it always fits
  };
  // An empty set admits all the formats. A mix is not simply the sum of its streams: 608 alone
  // leaves out 3 and adding Teletext brings it in, while Open with Teletext leaves 3 out although
  // Teletext alone admits it.
  const Case cases[] = {
      {{}, {0, 1, 2, 3, 4}},
      {{kStreamFormat_608_CC1}, {0, 1, 2, 4}},
      {{kStreamFormat_708_Service1}, {1, 2, 4}},
      {{kStreamFormat_608_CC1, kStreamFormat_708_Service1}, {0, 1, 2, 4}},
      {{kStreamFormat_608_CC1, kStreamFormat_Teletext_Level1}, {0, 1, 2, 3, 4}},
      {{kStreamFormat_Teletext_Level1}, {2, 3, 4}},
      {{kStreamFormat_Open_Ebu, kStreamFormat_OP_47}, {2, 3, 4}},
      {{kStreamFormat_OP_Any}, {2, 3, 4}},
      {{kStreamFormat_Open}, {4}},
      {{kStreamFormat_Open, kStreamFormat_Teletext_Level1}, {2, 4}},
  };
  for (const Case& c : cases) {
    std::set<int> expected = c.formats;
    expected.insert(kCaptioningExportFormat_WebVTT);
    EXPECT_EQ(Fitting(c.streams), expected) << c.streams.size();
  }
}

class CaptioningExportRegistryTest : public ::testing::Test {
 protected:
  // The feature setting outlasts a test. gtest runs TearDown after a failed assertion too, so the
  // next test starts with the feature off.
  void TearDown() override { kivappsupport::feature::SetFeatureEnabled("VttCaptionExport", false); }
};

TEST_F(CaptioningExportRegistryTest, WebVttIsOfferedOnlyWithItsFeature) {
  Formats formats{kCaptioningExportFormat_SCC};
  kivappsupport::feature::SetFeatureEnabled("VttCaptionExport", false);
  EXPECT_TRUE(GetCaptionExportFormats(formats, {}));
  EXPECT_EQ(formats, (Formats{kCaptioningExportFormat_SCC, kCaptioningExportFormat_MCC,
                              kCaptioningExportFormat_TimedTextXML, kCaptioningExportFormat_EbuN19,
                              kCaptioningExportFormat_SubRip}));
  kivappsupport::feature::SetFeatureEnabled("VttCaptionExport", true);
  // The set still holds the five formats of the first call. Only SubRip and WebVTT may remain for
  // an open stream, so this also shows that the call replaces the contents instead of adding to
  // them.
  EXPECT_TRUE(GetCaptionExportFormats(formats, {kStreamFormat_Open}));
  EXPECT_EQ(formats, (Formats{kCaptioningExportFormat_SubRip, kCaptioningExportFormat_WebVTT}));
}

TEST_F(CaptioningExportRegistryTest, DescriptionsExtensionsAndTimeDisplays) {
  EXPECT_EQ(GetDescriptionForFormat(kCaptioningExportFormat_SubRip, true), u"SubRip Subtitle Format (.srt)");
  EXPECT_EQ(GetDescriptionForFormat(kCaptioningExportFormat_WebVTT, false), u"Web Video Text Tracks Format");
  // The numbers 6 here and -1 below belong to no export format; the text lookups answer them with
  // an empty string rather than an error.
  EXPECT_EQ(GetDescriptionForFormat(CaptioningExportFormat(6), true), u"");
  EXPECT_EQ(GetFileExtensionForFormat(kCaptioningExportFormat_WebVTT), u"vtt");
  EXPECT_EQ(GetFileExtensionForFormat(kCaptioningExportFormat_SubRip), u"srt");
  EXPECT_EQ(GetFileExtensionForFormat(CaptioningExportFormat(-1)), u"");

  // 999 is put in beforehand and must be gone after the lookup, which leaves 201 alone in the set.
  std::set<kivmediatypes::TimeDisplay> vtt{kivmediatypes::TimeDisplay(999)};
  std::set<kivmediatypes::TimeDisplay> srt;
  EXPECT_TRUE(GetSupportedTimeDisplaysForFormat(kCaptioningExportFormat_WebVTT, vtt));
  EXPECT_TRUE(GetSupportedTimeDisplaysForFormat(kCaptioningExportFormat_SubRip, srt));
  EXPECT_EQ(vtt, (std::set{kivmediatypes::TimeDisplay(201)}));
  EXPECT_EQ(vtt, srt);
  // An unknown format returns false and also empties the set, so a caller does not go on with the
  // 201 left from the earlier lookup.
  EXPECT_FALSE(GetSupportedTimeDisplaysForFormat(CaptioningExportFormat(6), vtt));
  EXPECT_TRUE(vtt.empty());

  EXPECT_EQ(GetDescriptionForFormat(kCaptioningExportFormat_SCC, true), u"Scenarist Closed Caption File (.scc)");
  EXPECT_EQ(GetDescriptionForFormat(kCaptioningExportFormat_MCC, true), u"MacCaption VANC File (.mcc)");
  std::set<kivmediatypes::TimeDisplay> scc;
  std::set<kivmediatypes::TimeDisplay> mcc;
  EXPECT_TRUE(GetSupportedTimeDisplaysForFormat(kCaptioningExportFormat_SCC, scc));
  EXPECT_TRUE(GetSupportedTimeDisplaysForFormat(kCaptioningExportFormat_MCC, mcc));
  EXPECT_EQ(scc, (std::set{kivmediatypes::TimeDisplay(102), kivmediatypes::TimeDisplay(103)}));
  EXPECT_EQ(mcc.size(), 7u);
}

TEST_F(CaptioningExportRegistryTest, CaptionExtensions) {
  struct Case {
    const char16_t* extension;
    bool caption;
  };
  // One leading dot is accepted, so .scc matches, but ..scc does not. Case counts, and dfxp is
  // refused here even though OpenCaptionFile has a reader for it.
  const Case cases[] = {
      {u"scc", true}, {u".scc", true}, {u"srt", true},  {u"mcc", true},   {u"xml", true}, {u"stl", true},
      {u"SCC", false}, {u"vtt", false}, {u"dfxp", false}, {u".", false}, {u"", false},  {u"..scc", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsCaptionExtension(c.extension), c.caption) << kivcore::string::UTF16to8(c.extension);
}

TEST_F(CaptioningExportRegistryTest, WritersForTheirFormats) {
  const kivcore::filesupport::File file("/nowhere/out.txt");  // name and place are not looked at
  const auto srt = OpenCaptionFileForWrite(kCaptioningExportFormat_SubRip, file);
  const auto vtt = OpenCaptionFileForWrite(kCaptioningExportFormat_WebVTT, file);
  EXPECT_NE(dynamic_cast<SubRipFileWriter*>(srt.get()), nullptr);
  // The cast above would also accept a class derived from SubRipFileWriter, so this one rules out
  // that SubRip is given the WebVTT writer.
  EXPECT_EQ(dynamic_cast<WebVideoTextTrackFileWriter*>(srt.get()), nullptr);
  EXPECT_NE(dynamic_cast<WebVideoTextTrackFileWriter*>(vtt.get()), nullptr);
  // The opened writer is a temporary that lives until the comparison is done; the raw pointer from
  // the cast must not be kept beyond that.
  EXPECT_NE(dynamic_cast<ScenaristFileWriter*>(OpenCaptionFileForWrite(kCaptioningExportFormat_SCC, file).get()), nullptr);
  EXPECT_NE(dynamic_cast<CpcVancFileWriter*>(OpenCaptionFileForWrite(kCaptioningExportFormat_MCC, file).get()), nullptr);
  // An unknown format gives a null writer, so callers have to test the result before using it.
  EXPECT_EQ(OpenCaptionFileForWrite(CaptioningExportFormat(6), file), nullptr);
}

TEST(CaptioningImportRegistryTest, ReadersByExactExtension) {
  // A marker that differs from the real formats in the table. It is put into the output before
  // each call, so a refused path such as a.SRT must leave it at -7.
  constexpr auto kNone = CaptioningImportFormat(-7);
  struct Case {
    const char* path;
    CaptioningImportFormat format;
  };
  // The extension comes from the file name alone: the dot in the folder a.b does no harm, a name
  // that is just .srt has no extension, and a trailing dot hides the srt before it. Upper or mixed
  // case is refused.
  const Case cases[] = {
      {"/missing/a.srt", kCaptioningImportFormat_SubRip},
      {"a.b/c.srt", kCaptioningImportFormat_SubRip},
      {"/missing/a.scc", kCaptioningImportFormat_SCC},
      {"/missing/a.mcc", kCaptioningImportFormat_MCC},
      {"a.SRT", kNone},
      {"a.Srt", kNone},
      {"a.SCC", kNone},
      {"a.Mcc", kNone},
      {"a.vtt", kNone},
      {"srt", kNone},
      {".srt", kNone},
      {"a.srt.", kNone},
  };
  for (const Case& c : cases) {
    auto format = kNone;
    const auto reader = OpenCaptionFile(kivcore::filesupport::File(c.path), &format);
    EXPECT_EQ(reader != nullptr, c.format != kNone) << c.path;
    EXPECT_EQ(format, c.format) << c.path;
    if (!reader) continue;
    // The cast gives null when the reader has another class. As reader is not null at this point,
    // the comparison below then fails.
    CaptioningImportFile* expected = nullptr;
    switch (c.format) {
      case kCaptioningImportFormat_SCC: expected = dynamic_cast<ScenaristFileParser*>(reader.get()); break;
      case kCaptioningImportFormat_MCC: expected = dynamic_cast<CpcVancFileParser*>(reader.get()); break;
      default: expected = dynamic_cast<SubRipFileParser*>(reader.get()); break;
    }
    EXPECT_EQ(expected, reader.get()) << c.path;
    // A reader that is not null says only that the extension is known; whether the file can be
    // used is a separate question for IsValid.
    EXPECT_FALSE(reader->IsValid()) << "the file does not exist";
  }
  // The format output is optional, and null is accepted by a caller who needs just the reader.
  EXPECT_NE(OpenCaptionFile(kivcore::filesupport::File("x.srt"), nullptr), nullptr);
}

TEST(CaptioningImportRegistryTest, TheFormatListIsReplaced) {
  // Key 9 is not among the six expected entries, so the comparison at the end fails if the call
  // merely adds to the map.
  std::map<CaptioningImportFormat, std::pair<UTF16String, UTF16String>> formats{
      {CaptioningImportFormat(9), {u"old", u"old"}}};
  GetCaptionImportFormats(formats);
  const std::map<CaptioningImportFormat, std::pair<UTF16String, UTF16String>> expected{
      {kCaptioningImportFormat_SCC, {u"Scenarist Closed Caption File", u"scc"}},
      {kCaptioningImportFormat_MCC, {u"MacCaption VANC File", u"mcc"}},
      {kCaptioningImportFormat_TimedTextXML, {u"W3C/SMPTE/EBU Timed Text File", u"xml"}},
      {kCaptioningImportFormat_EbuN19, {u"EBU N19 Subtitle File", u"stl"}},
      {kCaptioningImportFormat_DFXP, {u"Distribution Format Exchange Profile File", u"dfxp"}},
      {kCaptioningImportFormat_SubRip, {u"SubRip Subtitle Format", u"srt"}}};
  EXPECT_EQ(formats, expected);
}

// The tables name the readers and writers of every file-format folder, EBU N19 and timed text
// among them, each under its own format number.
TEST(CaptioningRegistryTablesTest, EveryFormatOpensItsOwnClass) {
  const kivcore::filesupport::File missing("/missing/a");
  // One variable serves all three opens, so each call has to overwrite the number left by the one
  // before.
  auto format = CaptioningImportFormat(-1);
  const auto xml = OpenCaptionFile(kivcore::filesupport::File("/missing/a.xml"), &format);
  EXPECT_EQ(format, kCaptioningImportFormat_TimedTextXML);
  EXPECT_NE(dynamic_cast<W3cTtmlFileParser*>(xml.get()), nullptr);
  const auto stl = OpenCaptionFile(kivcore::filesupport::File("/missing/a.stl"), &format);
  EXPECT_EQ(format, kCaptioningImportFormat_EbuN19);
  EXPECT_NE(dynamic_cast<EbuN19FileParser*>(stl.get()), nullptr);
  const auto dfxp = OpenCaptionFile(kivcore::filesupport::File("/missing/a.dfxp"), &format);
  EXPECT_EQ(format, kCaptioningImportFormat_DFXP);
  EXPECT_NE(dynamic_cast<W3cDfxpFileParser*>(dfxp.get()), nullptr);

  // The path has no extension, so the writer's class can come only from the format number passed
  // in.
  EXPECT_NE(dynamic_cast<CaptionXmlFileWriter*>(OpenCaptionFileForWrite(kCaptioningExportFormat_TimedTextXML, missing).get()),
            nullptr);
  EXPECT_NE(dynamic_cast<EbuN19FileWriter*>(OpenCaptionFileForWrite(kCaptioningExportFormat_EbuN19, missing).get()),
            nullptr);
  EXPECT_EQ(GetDescriptionForFormat(kCaptioningExportFormat_TimedTextXML, true), u"W3C/SMPTE/EBU Timed Text File (.xml)");
  EXPECT_EQ(GetDescriptionForFormat(kCaptioningExportFormat_EbuN19, true), u"EBU N19 Subtitle File (.stl)");

  // Every export format has a description, an extension and time displays.
  for (CaptioningExportFormat exported : kAllFormats) {
    std::set<kivmediatypes::TimeDisplay> displays;
    EXPECT_FALSE(GetDescriptionForFormat(exported, false).empty()) << exported;
    EXPECT_FALSE(GetFileExtensionForFormat(exported).empty()) << exported;
    EXPECT_TRUE(GetSupportedTimeDisplaysForFormat(exported, displays)) << exported;
    EXPECT_NE(OpenCaptionFileForWrite(exported, missing), nullptr) << exported;
  }
}

// An EBU N19 file written through the export registry reads back through the import registry;
// its extension is compared exactly.
class CaptioningRegistryFilesTest : public testutil::ScratchFolder {};

TEST_F(CaptioningRegistryFilesTest, EbuN19WrittenAndReadThroughTheRegistries) {
  std::set<kivmediatypes::TimeDisplay> displays;
  EXPECT_TRUE(GetSupportedTimeDisplaysForFormat(kCaptioningExportFormat_EbuN19, displays));
  // The writer is given 101 from this set further down, and the reader is expected to find the
  // same value in the file.
  EXPECT_EQ(displays, (std::set{kivmediatypes::TimeDisplay(101), kivmediatypes::TimeDisplay(104)}));
  EXPECT_EQ(GetFileExtensionForFormat(kCaptioningExportFormat_EbuN19), u"stl");

  auto caption = std::make_shared<Caption>();
  // Running from 0 to 25 at 25 frames a second, the caption lasts one second.
  caption->SetBeginTime(kivmediatypes::TickTime(0, kivmediatypes::kFrameRate_25));
  caption->SetEndTime(kivmediatypes::TickTime(25, kivmediatypes::kFrameRate_25));
  auto paragraph = testutil::MakeParagraph({testutil::MakeSpan(u"x")});
  paragraph->SetCaptionPosition(testutil::AtCell(0, 20, 40, 24));
  caption->AppendCaptionTextParagraph(paragraph);
  auto list = std::make_shared<CaptionList>();
  // The list carries the same stream format under which it is inserted into the tracks below, and
  // the text read back is looked up under that format again.
  list->SetStreamFormat(kStreamFormat_Teletext_Level1);
  list->InsertCaption(caption);
  CaptionTrackList tracks;
  tracks.InsertCaptionList(list, kStreamFormat_Teletext_Level1, false);
  const auto writer = OpenCaptionFileForWrite(kCaptioningExportFormat_EbuN19, FileNamed("a.stl"));
  ASSERT_TRUE(writer);
  // The time display is chosen before encoding.
  ASSERT_TRUE(writer->SetTimeDisplayFormat(kivmediatypes::TimeDisplay(101)));
  ASSERT_TRUE(writer->EncodeAndWriteCaptions(tracks, 0, 0));

  // SCC is a real format but the wrong one here, so finding EBU N19 afterwards proves that the
  // call set it.
  auto format = kCaptioningImportFormat_SCC;
  const auto reader = OpenCaptionFile(FileNamed("a.stl"), &format);
  ASSERT_TRUE(reader);
  EXPECT_EQ(format, kCaptioningImportFormat_EbuN19);
  // Before the captions are read the time display is 999. It becomes the file's own 101 only after
  // ReadAndDecodeCaptions, so code that needs it must read first.
  EXPECT_EQ(reader->GetTimeDisplayFormat().GetType(), 999);
  ASSERT_TRUE(reader->IsValid());
  CaptionTrackList read;
  int width = 720;
  int height = 576;
  kivmediatypes::PixelAspectRatio par;
  auto settings = std::make_shared<CaptioningImportSettings>();
  settings->InitializeDefault(kCaptioningFileType_STL);
  ASSERT_TRUE(reader->ReadAndDecodeCaptions(read, nullptr, width, height, par, settings));
  EXPECT_EQ(reader->GetTimeDisplayFormat().GetType(), 101);
  const auto back = read.GetCaptionList(kStreamFormat_Teletext_Level1);
  // A missing list has to stop the test here, because the following lines dereference it.
  ASSERT_TRUE(back);
  ASSERT_EQ(back->GetNumCaptions(), 1u);
  EXPECT_EQ(back->GetCaption(0)->GetCaptionTextParagraph(0)->GetFlattenedTextString(), u"x");

  // The copy has the same content as the file just read, so only the upper-case extension can be
  // the reason for the null reader. The format again keeps the value it had before the call.
  std::filesystem::copy_file(FileNamed("a.stl").FullPath(), FileNamed("A.STL").FullPath());
  format = kCaptioningImportFormat_SCC;
  EXPECT_EQ(OpenCaptionFile(FileNamed("A.STL"), &format), nullptr);
  EXPECT_EQ(format, kCaptioningImportFormat_SCC);
}

}  // namespace
}  // namespace kivcaptioning
