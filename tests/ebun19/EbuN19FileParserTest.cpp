/*
 * Runs an EBU N19 (STL) subtitle reader over files on disk and checks what it returns for good,
 * damaged, absent, long and oversized input. The tests build header and text blocks in memory,
 * write them to a temporary folder and hand the path to a new reader. One helper then asks for
 * validity, decodes, and gathers the results for comparison. A reader gives its captions once, so
 * separate cases need separate readers.
 */
#include "ebun19/EbuN19FileParser.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ebun19/EbuN19BlockTestUtil.h"
#include "kivcaptioning/EncodedStream.h"
#include "kivcore/Logging.h"

namespace kivcaptioning {
namespace {

using test::ByteVector;
using test::Gsi;
using test::Tti;

// A file of the given bytes in a folder of its own, removed with the object.
class TempFile {
 public:
  TempFile(const ByteVector& bytes, const std::string& name = "subtitles.stl") {
    // The process id keeps test processes running side by side apart, and the counter, shared by
    // all objects, separates the folders of one process.
    static std::atomic<int> counter{0};
    mFolder = std::filesystem::temp_directory_path() /
              ("kiv-stl-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(mFolder);
    mPath = mFolder / name;
    // The stream is a temporary, so it is flushed and closed when this statement ends, before a
    // reader can open the path. With no bytes it still creates the file, as the empty file case
    // needs.
    std::ofstream(mPath, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  ~TempFile() { std::filesystem::remove_all(mFolder); }
  kivcore::filesupport::File File() const { return kivcore::filesupport::File(mPath.string()); }
  kivcore::UTF16String Path() const { return File().FullPath16(); }

 private:
  std::filesystem::path mFolder;
  std::filesystem::path mPath;
};

// Counts the lines logged while it lives.
class LogCounter {
 public:
  // The sink holds this object's address, so the object must stay in place until the destructor
  // puts the former sink back.
  LogCounter() : mPrevious(kivcore::logging::SetLogSink([this](const std::string&) { ++mLines; })) {}
  ~LogCounter() { kivcore::logging::SetLogSink(mPrevious); }
  int Lines() const { return mLines; }

 private:
  // Declared before mPrevious so that it is zero before the sink that increments it is installed.
  int mLines = 0;
  kivcore::logging::LogSink mPrevious;
};

struct FileRead {
  bool valid = false;
  bool ok = false;
  CaptionTrackList tracks;
  std::size_t captions = 0;
  int display = 0;
};

FileRead ReadFile(CaptioningImportFile& reader,
                  const std::shared_ptr<CaptioningImportSettings>& settings = test::StlSettings()) {
  FileRead result;
  // Asked before decoding, because a reader that has already been read reports itself invalid.
  result.valid = reader.IsValid();
  int width = 720;
  int height = 576;
  kivmediatypes::PixelAspectRatio par;
  result.ok = reader.ReadAndDecodeCaptions(result.tracks, nullptr, width, height, par, settings);
  EXPECT_EQ(width, 720);
  EXPECT_EQ(height, 576);
  CaptionTrackList::TrackMap map;
  result.tracks.GetCaptionTracks(map);
  for (const auto& [format, list] : map) result.captions += list->GetNumCaptions();
  result.display = reader.GetTimeDisplayFormat().GetType();
  return result;
}

// Time codes hold hours, minutes, seconds and frames, so the second subtitle runs from 3 s to 4 s,
// while the first keeps the times Tti gives it.
const std::vector<TtiBlock> kTwoSubtitles{Tti(0, test::Bytes("One")), [] {
                                            TtiBlock block = Tti(1, test::Bytes("Two"));
                                            block.timeCodeIn = {0, 0, 3, 0};
                                            block.timeCodeOut = {0, 0, 4, 0};
                                            return block;
                                          }()};

// A reader reads its file once; encoded data it does not give.
TEST(EbuN19FileParserTest, ReadsItsFileOnce) {
  const TempFile file(test::FileBytes(Gsi().Set(GsiField::kDiskFormatCode, "STL30.01").Block(), kTwoSubtitles));
  EbuN19FileParser reader(file.Path());
  EncodedStream stream;
  // Called on an unread reader: the refusal must not use up the one read that ReadFile needs next.
  EXPECT_FALSE(reader.ReadAndDecodeCaptionsStream(stream, kivmediatypes::TickTime(0), 720, 576, test::StlSettings()));
  EXPECT_EQ(stream.GetNumberOfDataChunks(), 0u);
  FileRead r = ReadFile(reader);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.display, 104);
  r = ReadFile(reader);
  EXPECT_FALSE(r.valid);
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(r.tracks.IsEmpty());
  EXPECT_EQ(r.display, 104);
}

TEST(EbuN19FileParserTest, BadFiles) {
  const ByteVector good = test::FileBytes(Gsi().Block(), kTwoSubtitles);
  auto zeroGrid = test::StlSettings();
  zeroGrid->SetRowsAndColumns(0, 0, true);
  // The header takes 1024 bytes: 1000 are too few to be valid, while 1024 with no block after them
  // pass IsValid but fail to decode. Dropping the final byte spoils only the second block, so one
  // caption of two remains.
  const struct {
    const char* name;
    ByteVector bytes;
    std::shared_ptr<CaptioningImportSettings> settings;
    bool valid;
    bool ok;
    std::size_t captions;
    int logged;
  } cases[] = {
      {"empty file", {}, test::StlSettings(), false, false, 0, 0},
      {"header cut short", ByteVector(good.begin(), good.begin() + 1000), test::StlSettings(), false, false, 0, 0},
      {"header alone", ByteVector(good.begin(), good.begin() + 1024), test::StlSettings(), true, false, 0, 0},
      {"last block cut short", ByteVector(good.begin(), good.end() - 1), test::StlSettings(), true, true, 1, 0},
      {"header of another disk format", test::FileBytes(Gsi().Set(GsiField::kDiskFormatCode, "STL50.01").Block(), kTwoSubtitles),
       test::StlSettings(), false, false, 0, 0},
      {"unknown code page", test::FileBytes(Gsi().Set(GsiField::kCodePageNumber, "ABC").Block(), kTwoSubtitles),
       test::StlSettings(), true, false, 0, 0},
      {"binding grid of 0 x 0", good, zeroGrid, true, false, 0, 1},
  };
  for (const auto& c : cases) {
    const TempFile file(c.bytes);
    EbuN19FileParser reader(file.Path());
    // Created after the reader, so lines logged during its construction are not counted.
    LogCounter log;
    const FileRead r = ReadFile(reader, c.settings);
    EXPECT_EQ(r.valid, c.valid) << c.name;
    EXPECT_EQ(r.ok, c.ok) << c.name;
    EXPECT_EQ(r.captions, c.captions) << c.name;
    EXPECT_EQ(r.tracks.IsEmpty(), !c.ok) << c.name;
    EXPECT_EQ(log.Lines(), c.logged) << c.name;
  }

  // A file that is not there: one line for each call that tried to open it.
  EbuN19FileParser missing(u"/nonexistent/folder/subtitles.stl");
  LogCounter log;
  const FileRead r = ReadFile(missing);
  EXPECT_FALSE(r.valid);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(log.Lines(), 2);
}

// Every block of a long file comes in its place, a cut last block left out, whatever runs
// the file is read in.
TEST(EbuN19FileParserTest, LongFileReadsEveryBlockInPlace) {
  constexpr int kSubtitles = 600;
  const auto text = [](int i) {
    std::string digits = std::to_string(i);
    digits.insert(digits.begin(), 'S');
    return digits;
  };
  std::vector<TtiBlock> blocks;
  for (int i = 0; i < kSubtitles; ++i) {
    TtiBlock block = Tti(std::uint16_t(i), test::Bytes(text(i)));
    // Subtitles start one second apart and last ten frames, so they are in order and never
    // overlap: number 599 runs from 00:09:59:00 to 00:09:59:10.
    block.timeCodeIn = {0, std::uint8_t(i / 60), std::uint8_t(i % 60), 0};
    block.timeCodeOut = {0, std::uint8_t(i / 60), std::uint8_t(i % 60), 10};
    blocks.push_back(block);
  }
  ByteVector bytes = test::FileBytes(Gsi().Block(), blocks);
  // Adds one byte less than a whole block, the longest tail that must still be dropped.
  bytes.resize(bytes.size() + kTtiBlockSize - 1, 0x8F);
  const TempFile file(bytes);
  EbuN19FileParser reader(file.Path());
  const FileRead r = ReadFile(reader);
  ASSERT_TRUE(r.ok);
  CaptionTrackList::TrackMap map;
  r.tracks.GetCaptionTracks(map);
  // This check and the one on the caption count are fatal, since the code after them dereferences
  // the first track and indexes captions by subtitle number.
  ASSERT_EQ(map.size(), 1u);
  std::vector<std::shared_ptr<Caption>> captions;
  map.begin()->second->GetCaptions(captions);
  ASSERT_EQ(captions.size(), std::size_t(kSubtitles));
  for (int i = 0; i < kSubtitles; ++i) {
    const std::string expected = text(i);
    EXPECT_EQ(test::CaptionText(*captions[std::size_t(i)]), std::u16string(expected.begin(), expected.end())) << i;
  }
}

// No more than 100,000 blocks are read from a file.
TEST(EbuN19FileParserTest, BlocksBeyondTheLimitAreIgnored) {
  std::vector<TtiBlock> blocks(kMaxTtiBlocks, Tti(0, test::Bytes("comment"), 0x00));
  for (TtiBlock& block : blocks) block.commentFlag = 1;
  // Must come before the extra block is appended, while back() is still the last block within the
  // limit.
  blocks.back().extensionBlockNumber = kEbnLastBlock;
  TtiBlock beyond = Tti(1, test::Bytes("beyond"));
  beyond.timeCodeIn = {0, 0, 9, 0};
  blocks.push_back(beyond);
  const TempFile file(test::FileBytes(Gsi().Block(), blocks));
  EbuN19FileParser reader(file.Path());
  const FileRead r = ReadFile(reader);
  EXPECT_TRUE(r.ok);
  // Blocks flagged as comments give no caption, so a count of 1 would mean the extra block had
  // been read. The read still succeeds, unlike that of a header with no blocks.
  EXPECT_EQ(r.captions, 0u);
}

}  // namespace
}  // namespace kivcaptioning
