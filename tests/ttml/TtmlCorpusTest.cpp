// Reads every file of a folder of real-world timed-text files on both reading paths when
// KIV_TTML_CORPUS names one (scripts/ttml-corpus.sh does); skipped otherwise.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "kivcore/Logging.h"
#include "ttml/TtmlDocumentReader.h"
#include "ttml/TtmlTestUtil.h"

namespace kivcaptioning::test {
namespace {

TEST(TtmlCorpusTest, EveryFileReadsOnBothPaths) {
  const char* folder = std::getenv("KIV_TTML_CORPUS");
  if (!folder) GTEST_SKIP() << "KIV_TTML_CORPUS not set";
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const auto extension = entry.path().extension();
    if (extension == ".ttml" || extension == ".xml" || extension == ".dfxp") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  int logged = 0;
  int refused = 0;
  kivcore::logging::SetLogSink([&](const std::string& line) {
    ++logged;
    std::cout << "    log: " << line << "\n";
  });
  for (const auto& file : files) {
    for (bool newer : {false, true}) {
      ScopedReadingPath path(newer);
      TtmlDocumentReader reader(U(file.string()));
      const bool valid = reader.IsValidDocument();
      CaptionTrackList tracks;
      int width = 0;
      int height = 0;
      kivmediatypes::PixelAspectRatio aspect;
      const bool read = reader.ReadDocument(tracks, nullptr, width, height, aspect);
      std::size_t captions = 0;
      CaptionTrackList::TrackMap map;
      (void)tracks.GetCaptionTracks(map);
      for (const auto& [format, list] : map) captions += list->GetNumCaptions();
      std::cout << (newer ? "newer " : "older ") << file.filename().string() << ": valid " << valid << " read "
                << read << " lists " << map.size() << " captions " << captions << "\n";
      // A file that is not well-formed XML is refused; every other one reads.
      if (valid) {
        EXPECT_TRUE(read) << file;
      }
      refused += valid ? 0 : 1;
    }
  }
  kivcore::logging::SetLogSink({});
  std::cout << files.size() << " files, " << refused / 2 << " refused as not well-formed\n";
  EXPECT_EQ(logged, 0);
}

}  // namespace
}  // namespace kivcaptioning::test
