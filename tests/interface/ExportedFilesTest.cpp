// The caption-file registries, the reader and writer interfaces and the export texts,
// every function called from a program that links only the two shared libraries.
// Behaviour is pinned by the unit tests; these check that each call arrives and gives a
// sane result, and that a host can derive from the interfaces.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <string>

#include <boost/intrusive_ptr.hpp>

#include "kivappsupport/Feature.h"
#include "kivcaptioning/CaptioningExportUtils.h"
#include "kivcaptioning/CaptioningFileRegistry.h"
#include "kivcaptioning/EncodedStream.h"
#include "serialization/ScratchFolder.h"

namespace kivcaptioning {
namespace {

using kivcore::UTF16String;
using kivcore::filesupport::File;

// Takes one SubRip cue through a read, an export to SubRip and WebVTT and a second read, then
// checks number and colour texts and the defaults a host's own reader and writer inherit. The
// tracks decoded from in.srt feed the writers, and the out.srt they leave feeds the last read.
// WebVTT export hangs on a feature flag that outlives the fixture, so TearDown switches it off
// again, also when an ASSERT ended the test early. Files live in the scratch folder of the base
// class.
class ExportedFiles : public testutil::ScratchFolder {
 protected:
  void TearDown() override {
    ScratchFolder::TearDown();
    kivappsupport::feature::SetFeatureEnabled("VttCaptionExport", false);
  }
};

TEST_F(ExportedFiles, AFileIsReadWrittenAndReadAgain) {
  std::map<CaptioningImportFormat, std::pair<UTF16String, UTF16String>> importFormats;
  GetCaptionImportFormats(importFormats);
  ASSERT_EQ(importFormats.count(kCaptioningImportFormat_SubRip), 1u);

  const File in = FileNamed("in.srt");
  std::ofstream(in.FullPath(), std::ios::binary) << "1\r\n00:00:01,000 --> 00:00:02,000\r\n<i>Hello</i>\r\n";
  // Starts as SCC so that the SubRip check below proves the call wrote the format it detected.
  CaptioningImportFormat format = kCaptioningImportFormat_SCC;
  auto reader = OpenCaptionFile(in, &format);
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(format, kCaptioningImportFormat_SubRip);
  auto settings = std::make_shared<CaptioningImportSettings>();
  ASSERT_TRUE(GetCaptioningImportSettings(GetFileType(format), u"", settings));
  ASSERT_TRUE(reader->IsValid());
  CaptionTrackList tracks;
  // The reader takes width and height by non-const reference, so they must be variables; the
  // writers below get whatever values the read left in them.
  int width = 1920;
  int height = 1080;
  kivmediatypes::PixelAspectRatio par;
  ASSERT_TRUE(reader->ReadAndDecodeCaptions(tracks, nullptr, width, height, par, settings));
  EXPECT_EQ(reader->GetTimeDisplayFormat().GetType(), kivmediatypes::kTimeDisplay_MillisecondClock);
  const boost::intrusive_ptr<EncodedStream> stream(new EncodedStream);
  EXPECT_FALSE(reader->ReadAndDecodeCaptionsStream(*stream, kivmediatypes::kTickTime_Zero, width, height, settings));
  const auto list = tracks.GetCaptionList(kStreamFormat_Open);
  ASSERT_NE(list, nullptr);
  // The list is the object held by tracks, so selecting it here also changes what the writers are
  // given.
  list->SetSelected(true);

  // The flag has to be on before the formats are asked for, because the expected set includes
  // WebVTT.
  kivappsupport::feature::SetFeatureEnabled("VttCaptionExport", true);
  std::set<CaptioningExportFormat> exportFormats;
  ASSERT_TRUE(GetCaptionExportFormats(exportFormats, {kStreamFormat_Open}));
  EXPECT_EQ(exportFormats, (std::set{kCaptioningExportFormat_SubRip, kCaptioningExportFormat_WebVTT}));
  for (CaptioningExportFormat exportFormat : exportFormats) {
    const File out = FileNamed("out." + kivcore::string::UTF16to8(GetFileExtensionForFormat(exportFormat)));
    EXPECT_FALSE(GetDescriptionForFormat(exportFormat, true).empty());
    std::set<kivmediatypes::TimeDisplay> displays;
    ASSERT_TRUE(GetSupportedTimeDisplaysForFormat(exportFormat, displays));
    auto writer = OpenCaptionFileForWrite(exportFormat, out);
    ASSERT_NE(writer, nullptr);
    // Takes the first display in set order, so the set must hold at least one.
    ASSERT_TRUE(writer->SetTimeDisplayFormat(*displays.begin()));
    // The refused stream write must leave this writer usable, since the same object then writes
    // the captions.
    EXPECT_FALSE(writer->EncodeAndWriteCaptionsFromStream(*stream));
    ASSERT_TRUE(writer->EncodeAndWriteCaptions(tracks, width, height));
    // The writer is still alive here, so the bytes must be on disk when EncodeAndWriteCaptions
    // returns, not when the writer is destroyed.
    EXPECT_NE(testutil::ReadBytes(out).find("<i>Hello</i>"), std::string::npos) << testutil::ReadBytes(out);
  }

  // A fresh track list, so the one caption counted can come from out.srt alone.
  CaptionTrackList again;
  ASSERT_TRUE(OpenCaptionFile(FileNamed("out.srt"), nullptr)->ReadAndDecodeCaptions(again, nullptr, width, height,
                                                                                     par, settings));
  EXPECT_EQ(again.GetCaptionList(kStreamFormat_Open)->GetNumCaptions(), 1u);
  EXPECT_TRUE(IsCaptionExtension(u".srt"));
  EXPECT_FALSE(IsCaptionExtension(u"vtt"));
}

TEST_F(ExportedFiles, ExportTexts) {
  EXPECT_EQ(CaptioningExportUtils::ConvertToColorString(kCaptioningColor_Red), u"#FF0000FF");
  EXPECT_EQ(CaptioningExportUtils::ConvertToIntString(12, kPositionType_Cells), u"12c");
  // Lengths are rounded to two decimals: 12.345f is stored as about 12.3450003, just above the
  // midpoint, so it gives 12.35.
  EXPECT_EQ(CaptioningExportUtils::ConvertToLengthString(12.345f, kPositionType_Percent), u"12.35%");
}

// A host's own reader and writer: the interfaces' constructors, copies and defaults.
class HostReader final : public CaptioningImportFile {
 public:
  bool IsValid() override { return true; }
  // Answers true, so a false from a stream call on this class must come from the inherited method.
  bool ReadAndDecodeCaptions(CaptionTrackList&, kivcore::ProgressCallbacks*, int&, int&,
                             kivmediatypes::PixelAspectRatio&,
                             const std::shared_ptr<CaptioningImportSettings>&) override {
    return true;
  }
  kivmediatypes::TimeDisplay GetTimeDisplayFormat() override { return kivmediatypes::TimeDisplay(101); }
};

class HostWriter final : public CaptioningExportFile {
 public:
  bool SetTimeDisplayFormat(kivmediatypes::TimeDisplay) override { return true; }
  bool EncodeAndWriteCaptions(const CaptionTrackList&, int, int) override { return true; }
};

TEST_F(ExportedFiles, TheInterfacesDefaultsReturnFalse) {
  HostReader reader;
  HostReader copied(reader);
  copied = reader;
  const boost::intrusive_ptr<EncodedStream> stream(new EncodedStream);
  EXPECT_FALSE(copied.ReadAndDecodeCaptionsStream(*stream, kivmediatypes::kTickTime_Zero, 0, 0, nullptr));
  // Held through the interface, so the calls are virtual and the deletion at the end of the test
  // needs the interface's virtual destructor.
  std::unique_ptr<CaptioningImportFile> owned = std::make_unique<HostReader>(reader);
  EXPECT_TRUE(owned->IsValid());

  HostWriter writer;
  HostWriter assigned;
  assigned = writer;
  std::unique_ptr<CaptioningExportFile> ownedWriter = std::make_unique<HostWriter>(assigned);
  EXPECT_FALSE(ownedWriter->EncodeAndWriteCaptionsFromStream(*stream));
}

}  // namespace
}  // namespace kivcaptioning
