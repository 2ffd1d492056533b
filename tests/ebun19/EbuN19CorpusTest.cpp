// Reads every .stl file of the folder named by KIV_STL_CORPUS (scripts/read-stl-corpus.sh
// sets it) and lists what each gave. Without the variable there is nothing to read and the
// test is skipped: the files are no fixtures of the project.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <vector>

#include "ebun19/EbuN19BlockTestUtil.h"
#include "ebun19/EbuN19FileParser.h"
#include "ebun19/EbuN19Layout.h"
#include "kivcaptioning/STLMetadata.h"
#include "kivcore/File.h"

namespace kivcaptioning {
namespace {

struct FileResult {
  bool ok = false;
  bool headerValid = false;
  std::size_t blocks = 0;
  std::size_t captions = 0;
  std::size_t paragraphs = 0;
  StreamFormat format = kStreamFormat_Undefined;
  int table = -1;
  std::u16string codePage;
  std::vector<std::string> lines;
};

// What a reader must refuse: a disk format code, code page number, display standard code or
// character code table other than those the format defines (a blank display standard, the
// format's "undefined", is read).
bool HeaderIsValid(const GsiBlock& gsi) {
  const std::string text(gsi.begin(), gsi.begin() + 14);
  const std::string codePage = text.substr(0, 3);
  const std::string diskFormat = text.substr(3, 8);
  return (codePage == "437" || codePage == "850" || codePage == "860" || codePage == "863" || codePage == "865") &&
         (diskFormat == "STL25.01" || diskFormat == "STL30.01") &&
         ((text[11] >= '0' && text[11] <= '2') || text[11] == ' ') &&
         text[12] == '0' && text[13] >= '0' && text[13] <= '4';
}

// Through the registry, as a host reads a file.
FileResult ReadFile(const std::filesystem::path& path) {
  FileResult result;
  const kivcore::filesupport::File file(path.string());
  const std::vector<std::uint8_t> bytes = file.ReadAll();
  if (bytes.size() >= kGsiBlockSize) {
    GsiBlock gsi;
    std::copy_n(bytes.begin(), kGsiBlockSize, gsi.begin());
    result.headerValid = HeaderIsValid(gsi);
    result.blocks = (bytes.size() - kGsiBlockSize) / kTtiBlockSize;
  }
  const auto reader = std::make_unique<EbuN19FileParser>(file.FullPath16());
  CaptionTrackList tracks;
  int width = 720;
  int height = 576;
  kivmediatypes::PixelAspectRatio par;
  result.ok = reader->IsValid() && reader->ReadAndDecodeCaptions(tracks, nullptr, width, height, par, test::StlSettings());
  CaptionTrackList::TrackMap map;
  tracks.GetCaptionTracks(map);
  for (const auto& [format, list] : map) {
    result.format = format;
    result.captions += list->GetNumCaptions();
    std::vector<std::shared_ptr<Caption>> captions;
    list->GetCaptions(captions);
    for (const auto& caption : captions) {
      result.paragraphs += caption->GetNumParagraphs();
      std::u16string text = test::CaptionText(*caption);
      std::replace(text.begin(), text.end(), u'\n', u'|');
      result.lines.push_back("  " + std::to_string(caption->GetBeginTime().ToSeconds()) + " s: " +
                             kivcore::string::UTF16to8(text));
    }
    if (const auto stl = list->GetMetadata().GetSTLMetadata()) {
      result.table = stl->GetCharacterCodeTable();
      result.codePage = stl->GetCodePageNumber();
    }
  }
  return result;
}

TEST(EbuN19CorpusTest, ReadsEveryFile) {
  const char* folder = std::getenv("KIV_STL_CORPUS");
  if (folder == nullptr) GTEST_SKIP() << "KIV_STL_CORPUS names no folder";
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() == ".stl") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  ASSERT_FALSE(files.empty());
  std::size_t captions = 0;
  std::size_t read = 0;
  for (const auto& file : files) {
    const FileResult r = ReadFile(file);
    // Only a header the format does not define is refused.
    EXPECT_EQ(r.ok, r.headerValid) << file;
    captions += r.captions;
    read += r.ok ? 1 : 0;
    std::cout << file.filename().string() << ": " << (r.ok ? "read" : r.headerValid ? "FAILED" : "refused (header)") << ", " << r.blocks << " blocks, "
              << r.captions << " captions, " << r.paragraphs << " rows, table " << r.table << ", code page "
              << std::string(r.codePage.begin(), r.codePage.end()) << '\n';
    for (const std::string& line : r.lines) std::cout << line << '\n';
  }
  std::cout << files.size() << " files: " << read << " read, " << files.size() - read << " refused, " << captions
            << " captions\n";
}

}  // namespace
}  // namespace kivcaptioning
