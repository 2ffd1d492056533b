// Reads every .mcc file of the real-file folder (KIV_MCC_CORPUS, else the shared corpus beside
// the checkout) and lists each CEA-708 service's and CEA-608 channel's captions. Without the
// folder there is nothing to read and the test is skipped: the files are no fixtures of the
// project. Only what holds for any sound reading is asserted.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "kivcaptioning/StreamFormat.h"
#include "serialization/CaptionDataFileTestUtil.h"
#include "serialization/CpcVancFileParser.h"

namespace kivcaptioning {
namespace {

std::filesystem::path CorpusFolder() {
  if (const char* folder = std::getenv("KIV_MCC_CORPUS")) return folder;
  return std::filesystem::path(KIV_TEST_DATA_DIR) / ".." / ".." / ".." / "shared" / "corpus" / "mcc";
}

std::string FormatName(StreamFormat format) {
  return {char(format >> 24 & 0xFF), char(format >> 16 & 0xFF), char(format >> 8 & 0xFF), char(format & 0xFF)};
}

constexpr const char* kTimeChange = "Oh, look, I already lost an hour's sleep on the time change.";

// Lines known to be in the files, by the service or channel that carries them, line breaks
// read as spaces: each must come back whole.
struct KnownText {
  const char* file;
  StreamFormat format;
  const char* text;
};
const KnownText kKnownTexts[] = {
    {"gstrs__captions-test_708.mcc", kStreamFormat_708_Service1, "These are 708 captions (bottom left)"},
    {"mccreader__Wrong_header.mcc", kStreamFormat_708_Service1,
     "They ought to make the day the time changes the first day of summer."},
    {"mccreader__Wrong_header.mcc", kStreamFormat_708_Service1, kTimeChange},
    {"mccreader__Wrong_header.mcc", kStreamFormat_608_CC1, kTimeChange},
};

// The rows of a caption joined by single spaces.
std::string OneLine(const std::string& text) {
  std::string out;
  for (const char c : text) {
    const char d = c == '/' || c == '|' ? ' ' : c;
    if (d != ' ' || (!out.empty() && out.back() != ' ')) out += d;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

TEST(CpcVancCorpusTest, EveryServiceOfEveryFile) {
  const std::filesystem::path folder = CorpusFolder();
  if (!std::filesystem::is_directory(folder)) GTEST_SKIP() << "no folder " << folder;
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() == ".mcc") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  for (const auto& path : files) {
    std::vector<std::pair<StreamFormat, std::string>> texts;
    // One of the files opens with a blank line, which the reader refuses as a header; its
    // data is what is read here, so blank lines before the header are left out.
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    bytes.erase(0, bytes.find_first_not_of("\r\n"));
    bool ok = false;
    const auto reader = testutil::ReaderOn<CpcVancFileParser>(bytes);
    const CaptionTrackList tracks = testutil::ReadFileOf(*reader, ok);
    EXPECT_TRUE(ok) << path;
    std::cout << path.filename().string() << (ok ? "" : ": not read") << '\n';
    CaptionTrackList::TrackMap lists;
    (void)tracks.GetCaptionTracks(lists);
    for (const auto& [format, list] : lists) {
      std::cout << "  " << FormatName(format) << ": " << list->GetNumCaptions() << " captions\n";
      CaptionList::CaptionVector captions;
      list->GetCaptions(captions);
      for (const auto& caption : captions) {
        std::string text = testutil::CaptionText(*caption);
        std::replace(text.begin(), text.end(), '\n', '|');
        // A caption never ends before it begins, whatever the file holds.
        EXPECT_LE(caption->GetBeginTime(), caption->GetEndTime()) << text;
        std::cout << "    " << caption->GetBeginTime().ToSeconds() << "-" << caption->GetEndTime().ToSeconds() << " s "
                  << caption->GetCaptionType() << " " << text << '\n';
        texts.emplace_back(format, OneLine(testutil::CaptionText(*caption)));
      }
    }
    for (const KnownText& known : kKnownTexts) {
      if (path.filename() != known.file) continue;
      EXPECT_NE(std::find(texts.begin(), texts.end(), std::make_pair(known.format, std::string(known.text))),
                texts.end())
          << known.file << " " << FormatName(known.format) << ": " << known.text;
    }
  }
}

}  // namespace
}  // namespace kivcaptioning
