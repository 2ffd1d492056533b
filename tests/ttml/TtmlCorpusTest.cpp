// Reads every file of a folder of real-world timed-text files on both reading paths, through
// the reader the registry gives for its extension (the timed-text reader for .ttml, which is
// not registered), when KIV_TTML_CORPUS names one (scripts/ttml-corpus.sh does); skipped
// otherwise.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>

#include "kivcaptioning/CaptioningFileRegistry.h"
#include "kivcore/Logging.h"
#include "ttml/TtmlTestUtil.h"
#include "ttml/read/CaptionXmlFileParser.h"

namespace kivcaptioning::test {
namespace {

// The real-world files in the shared folder beside the checkout (the test program lies in a
// build folder of the checkout), unless KIV_TTML_CORPUS names another.
std::filesystem::path SharedCorpusFolder() {
  if (const char* folder = std::getenv("KIV_TTML_CORPUS")) return folder;
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {};
  return program.parent_path().parent_path().parent_path() / "shared" / "corpus" / "ttml";
}

std::vector<std::filesystem::path> TimedTextFiles(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const auto extension = entry.path().extension();
    if (extension == ".ttml" || extension == ".xml" || extension == ".dfxp") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::string Color(const CaptioningColor& c) {
  std::ostringstream out;
  out << c.Red() << "," << c.Green() << "," << c.Blue() << "," << c.Alpha();
  return out.str();
}

// What one reading path made of a file, split into what a difference is about: whether it
// read, its lists, the captions' times, their text, and the spans' styles. Positions are left
// out: the two paths place paragraphs by different models.
struct PathReading {
  bool ok = false;
  std::string lists;
  std::string times;
  std::string text;
  std::string styles;
};

PathReading ReadOnPath(const std::filesystem::path& file, bool newer) {
  ScopedReadingPath path(newer);
  W3cTtmlFileParser reader(U(file.string()));
  CaptionTrackList tracks;
  int width = 0;
  int height = 0;
  kivmediatypes::PixelAspectRatio aspect;
  PathReading reading;
  reading.ok = reader.ReadAndDecodeCaptions(tracks, nullptr, width, height, aspect, nullptr);
  CaptionTrackList::TrackMap map;
  (void)tracks.GetCaptionTracks(map);
  std::ostringstream lists, times, text, styles;
  for (const auto& [format, list] : map) {
    lists << int(format) << ":" << list->GetNumCaptions() << " ";
    CaptionList::CaptionVector captions;
    list->GetCaptions(captions);
    for (const auto& caption : captions) {
      times << caption->GetBeginTime().GetTicks() << "-" << caption->GetEndTime().GetTicks() << "\n";
      text << caption->GetBeginTime().GetTicks() << ":";
      for (std::size_t p = 0; p < caption->GetNumParagraphs(); ++p) {
        const auto paragraph = caption->GetCaptionTextParagraph(p);
        text << (p ? " |" : "");
        for (std::size_t s = 0; s < paragraph->GetNumSpans(); ++s) {
          const auto span = paragraph->GetCaptionTextSpan(s);
          const TextSpanAttributes a = span->GetTextSpanStyleAttributes();
          text << " [" << N(span->GetSpanText()) << "]";
          styles << "[" << N(span->GetSpanText()) << "] fg " << Color(a.GetForegroundColor()) << " bg "
                 << Color(a.GetBackgroundColor()) << " font " << N(a.GetFontName()) << " style "
                 << int(a.GetFontStyle()) << " u" << a.IsUnderlined() << " edge " << int(a.GetTextEdge()) << "\n";
        }
      }
      text << "\n";
    }
  }
  reading.lists = lists.str();
  reading.times = times.str();
  reading.text = text.str();
  reading.styles = styles.str();
  return reading;
}

// The first line where two texts differ, as "older | newer".
std::string FirstDifference(const std::string& older, const std::string& newer) {
  std::istringstream a(older), b(newer);
  std::string la, lb;
  while (true) {
    const bool ga = bool(std::getline(a, la));
    const bool gb = bool(std::getline(b, lb));
    if (!ga && !gb) return {};
    if (!ga) la = "(nothing)";
    if (!gb) lb = "(nothing)";
    if (la != lb || !ga || !gb) return la + "  |  " + lb;
  }
}

// Lists every file that the two reading paths read differently, with what differs first. Both
// paths read the same files; what else remains is reported.
TEST(TtmlCorpusTest, BothPathsReadTheSharedCorpusAlike) {
  const std::filesystem::path folder = SharedCorpusFolder();
  if (folder.empty() || !std::filesystem::is_directory(folder)) GTEST_SKIP() << folder << " is absent";
  kivcore::logging::SetLogSink([](const std::string&) {});
  int differing = 0;
  const auto files = TimedTextFiles(folder);
  for (const auto& file : files) {
    const PathReading older = ReadOnPath(file, false);
    const PathReading newer = ReadOnPath(file, true);
    EXPECT_EQ(older.ok, newer.ok) << file;
    std::string reason;
    if (older.lists != newer.lists) {
      reason = "lists: " + older.lists + " | " + newer.lists;
    } else if (older.times != newer.times) {
      reason = "times: " + FirstDifference(older.times, newer.times);
    } else if (older.text != newer.text) {
      reason = "text: " + FirstDifference(older.text, newer.text);
    } else if (older.styles != newer.styles) {
      reason = "styles: " + FirstDifference(older.styles, newer.styles);
    }
    if (reason.empty()) continue;
    ++differing;
    std::cout << "differs " << file.filename().string() << ": " << reason << "\n";
  }
  kivcore::logging::SetLogSink({});
  std::cout << differing << " of " << files.size() << " documents read differently on the two paths\n";
}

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
  // Each refused read says why once; nothing else is logged.
  EXPECT_EQ(logged, refused);
}

}  // namespace
}  // namespace kivcaptioning::test
