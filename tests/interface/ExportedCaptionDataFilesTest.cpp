// SCC and MCC files through the registries, from a program that links only the two shared
// libraries: read into captions and into an encoded stream, written from either, and read
// again.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>

#include <boost/intrusive_ptr.hpp>

#include "kivcaptioning/CaptioningFileRegistry.h"
#include "kivcaptioning/CaptioningImportSettings.h"
#include "kivcaptioning/EncodedStream.h"

namespace kivcaptioning {
namespace {

using kivcore::filesupport::File;
using kivmediatypes::TimeDisplay;

// Each test runs in its own temporary folder, filled by SetUp with a copy of an example SCC file
// and removed again by TearDown. The captions travel two ways: Read decodes a file into a track
// list that a writer encodes again, and the second test carries the encoded chunks in an
// EncodedStream without making captions. On both ways the SCC written must equal the example byte
// for byte, while the MCC is read back and compared by what it holds. File names are resolved
// against the folder, so FileNamed is of use once SetUp has made it.
class ExportedCaptionDataFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "kivexporteddata.XXXXXX").string();
    // The six X's are replaced in place, so pattern must be a writable string, and mFolder can be
    // taken from it only after this call.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    mFolder = pattern;
    mExample = Bytes(File(std::string(KIV_TEST_DATA_DIR) + "/ScenaristCaptions.scc"));
    // The temporary stream closes at the end of the statement, so the file is complete before a
    // test opens it. Binary mode keeps line ends as they are, which the byte comparisons need.
    std::ofstream(FileNamed("in.scc").FullPath(), std::ios::binary) << mExample;
  }
  void TearDown() override { std::filesystem::remove_all(mFolder); }
  File FileNamed(const std::string& name) const { return File((mFolder / name).string()); }
  static std::string Bytes(const File& file) {
    std::ifstream in(file.FullPath(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Read through the registry with the import settings of its file type.
  CaptionTrackList Read(const File& file, CaptioningImportFormat expected, TimeDisplay& display) {
    CaptioningImportFormat format{};
    const auto reader = OpenCaptionFile(file, &format);
    EXPECT_NE(reader, nullptr);
    // A gtest ASSERT cannot be used in a function that returns a value, so this return is what
    // keeps a null reader from being dereferenced. The caller then gets an empty list, and its
    // display is left as it was.
    if (!reader) return {};
    EXPECT_EQ(format, expected);
    std::shared_ptr<CaptioningImportSettings> settings;
    // The settings are looked up from the format detected on opening, not from the expected one.
    EXPECT_TRUE(GetCaptioningImportSettings(GetFileType(format), u"", settings));
    CaptionTrackList tracks;
    int width = 1920;
    int height = 1080;
    kivmediatypes::PixelAspectRatio par;
    EXPECT_TRUE(reader->IsValid());
    EXPECT_TRUE(reader->ReadAndDecodeCaptions(tracks, nullptr, width, height, par, settings));
    display = reader->GetTimeDisplayFormat();
    return tracks;
  }

  std::filesystem::path mFolder;
  std::string mExample;
};

TEST_F(ExportedCaptionDataFiles, SCCAndMCCAreReadWrittenAndReadAgain) {
  TimeDisplay display;
  const CaptionTrackList tracks = Read(FileNamed("in.scc"), kCaptioningImportFormat_SCC, display);
  EXPECT_EQ(display, TimeDisplay(kivmediatypes::kTimeDisplay_30DropTimecode));
  ASSERT_NE(tracks.GetCaptionList(kStreamFormat_608_CC1), nullptr);
  EXPECT_EQ(tracks.GetCaptionList(kStreamFormat_608_CC1)->GetNumCaptions(), 3u);

  std::set<CaptioningExportFormat> formats;
  ASSERT_TRUE(GetCaptionExportFormats(formats, {kStreamFormat_608_CC1}));
  ASSERT_EQ(formats.count(kCaptioningExportFormat_SCC), 1u);
  ASSERT_EQ(formats.count(kCaptioningExportFormat_MCC), 1u);
  EXPECT_EQ(GetDescriptionForFormat(kCaptioningExportFormat_SCC, true), u"Scenarist Closed Caption File (.scc)");
  EXPECT_EQ(GetDescriptionForFormat(kCaptioningExportFormat_MCC, true), u"MacCaption VANC File (.mcc)");
  std::set<TimeDisplay> displays;
  ASSERT_TRUE(GetSupportedTimeDisplaysForFormat(kCaptioningExportFormat_MCC, displays));
  // The display read from the SCC file is set on both writers below, so MCC has to support it as
  // well.
  EXPECT_EQ(displays.count(display), 1u);

  for (CaptioningExportFormat format : {kCaptioningExportFormat_SCC, kCaptioningExportFormat_MCC}) {
    const File out = FileNamed("out." + kivcore::string::UTF16to8(GetFileExtensionForFormat(format)));
    const auto writer = OpenCaptionFileForWrite(format, out);
    ASSERT_NE(writer, nullptr);
    ASSERT_TRUE(writer->SetTimeDisplayFormat(display));
    ASSERT_TRUE(writer->EncodeAndWriteCaptions(tracks, 1920, 1080));
    TimeDisplay again;
    // The cast relies on the import and export enumerations giving SCC and MCC the same values;
    // Read compares the result with the format it detects.
    const CaptionTrackList read = Read(out, CaptioningImportFormat(format), again);
    EXPECT_EQ(again, display);
    ASSERT_NE(read.GetCaptionList(kStreamFormat_608_CC1), nullptr);
    EXPECT_EQ(read.GetCaptionList(kStreamFormat_608_CC1)->GetNumCaptions(), 3u);
  }
  // out.scc was written in the first pass of the loop, so the name also shows that the extension
  // comes without a dot.
  EXPECT_EQ(Bytes(FileNamed("out.scc")), mExample);
}

TEST_F(ExportedCaptionDataFiles, EncodedStreamsAreReadAndWritten) {
  const auto reader = OpenCaptionFile(FileNamed("in.scc"), nullptr);
  ASSERT_NE(reader, nullptr);
  ASSERT_TRUE(reader->IsValid());
  const boost::intrusive_ptr<EncodedStream> stream(new EncodedStream);
  // The same 40 chunks are expected here and after the trip through MCC, so none may be dropped or
  // added on the way.
  ASSERT_TRUE(reader->ReadAndDecodeCaptionsStream(*stream, kivmediatypes::kTickTime_Zero, 1920, 1080, nullptr));
  EXPECT_EQ(stream->GetNumberOfDataChunks(), 40u);

  const auto scc = OpenCaptionFileForWrite(kCaptioningExportFormat_SCC, FileNamed("stream.scc"));
  ASSERT_TRUE(scc->EncodeAndWriteCaptionsFromStream(*stream));
  EXPECT_EQ(Bytes(FileNamed("stream.scc")), mExample);

  const auto mcc = OpenCaptionFileForWrite(kCaptioningExportFormat_MCC, FileNamed("stream.mcc"));
  ASSERT_TRUE(mcc->EncodeAndWriteCaptionsFromStream(*stream));
  const auto mccReader = OpenCaptionFile(FileNamed("stream.mcc"), nullptr);
  ASSERT_TRUE(mccReader->IsValid());
  const boost::intrusive_ptr<EncodedStream> packets(new EncodedStream);
  ASSERT_TRUE(mccReader->ReadAndDecodeCaptionsStream(*packets, kivmediatypes::kTickTime_Zero, 1920, 1080, nullptr));
  EXPECT_EQ(packets->GetNumberOfDataChunks(), 40u);
  // The chunks started as SCC, which carries 608 data alone, and the stream read from the MCC file
  // has to report that.
  EXPECT_EQ(packets->Get708Flavor(), EncodedStream::kDataFormat708Flavor_608Only);
}

}  // namespace
}  // namespace kivcaptioning
