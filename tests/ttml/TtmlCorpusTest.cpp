// Reads every file of a folder of real-world timed-text files on both reading paths, through
// the reader the registry gives for its extension (the timed-text reader for .ttml, which is
// not registered), when KIV_TTML_CORPUS names one (scripts/ttml-corpus.sh does); skipped
// otherwise.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "kivcaptioning/CaptioningFileRegistry.h"
#include "kivcore/Logging.h"
#include "ttml/TtmlTestUtil.h"
#include "ttml/read/CaptionXmlFileParser.h"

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
  int read = 0;
  std::size_t totalCaptions[2] = {0, 0};
  kivcore::logging::SetLogSink([&](const std::string& line) {
    ++logged;
    std::cout << "    log: " << line << "\n";
  });
  for (const auto& file : files) {
    for (bool newer : {false, true}) {
      ScopedReadingPath path(newer);
      const kivcore::filesupport::File captions(file.string());
      std::unique_ptr<CaptioningImportFile> reader = OpenCaptionFile(captions, nullptr);
      if (!reader) reader = std::make_unique<W3cTtmlFileParser>(U(file.string()));
      const bool valid = reader->IsValid();
      CaptionTrackList tracks;
      int width = 0;
      int height = 0;
      kivmediatypes::PixelAspectRatio aspect;
      const bool ok = reader->ReadAndDecodeCaptions(tracks, nullptr, width, height, aspect, nullptr);
      std::size_t count = 0;
      CaptionTrackList::TrackMap map;
      (void)tracks.GetCaptionTracks(map);
      for (const auto& [format, list] : map) count += list->GetNumCaptions();
      std::cout << (newer ? "newer " : "older ") << file.filename().string() << ": valid " << valid << " read "
                << ok << " lists " << map.size() << " captions " << count << "\n";
      // A file that is not well-formed timed text is refused; every other one reads.
      if (valid) {
        EXPECT_TRUE(ok) << file;
      }
      refused += valid ? 0 : 1;
      read += ok ? 1 : 0;
      totalCaptions[newer] += count;
    }
  }
  kivcore::logging::SetLogSink({});
  std::cout << files.size() << " files, " << refused / 2 << " refused (not well-formed, or no tt root), " << read
            << " reads of " << 2 * files.size() << " succeeded; captions: older path " << totalCaptions[0]
            << ", newer path " << totalCaptions[1] << "\n";
  EXPECT_EQ(logged, 0);
}

}  // namespace
}  // namespace kivcaptioning::test
