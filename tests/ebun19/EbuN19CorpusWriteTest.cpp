// Reads every .stl file of the folder named by KIV_STL_CORPUS (scripts/read-stl-corpus.sh
// sets it), writes what was read as EBU N19, reads that again and counts the files that come
// back the same: captions, times and text, styles, rows and columns, and the same bytes when
// written a second time. Without the variable the test is skipped.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "ebun19/EbuN19BlockTestUtil.h"
#include "ebun19/EbuN19FileParser.h"
#include "ebun19/EbuN19FileWriter.h"
#include "serialization/SerializationTestUtil.h"

namespace kivcaptioning {
namespace {

// The list stays null unless a read succeeded and gave exactly one caption list. The time display
// travels with it so that the file is written back in the time code it was read in.
struct Read {
  std::shared_ptr<CaptionList> list;
  kivmediatypes::TimeDisplay display;
};

// Reads one file into a new reader and track list, so the first and the second reading of a file
// share nothing.
Read ReadList(const kivcore::filesupport::File& file) {
  Read result;
  const auto reader = std::make_unique<EbuN19FileParser>(file.FullPath16());
  CaptionTrackList tracks;
  int width = 720;
  int height = 576;
  kivmediatypes::PixelAspectRatio par;
  // The checks run left to right: decoding starts only on a reader that calls itself valid. A
  // failure returns the result with its null list.
  if (!reader || !reader->IsValid() ||
      !reader->ReadAndDecodeCaptions(tracks, nullptr, width, height, par, test::StlSettings())) {
    return result;
  }
  CaptionTrackList::TrackMap map;
  tracks.GetCaptionTracks(map);
  if (map.size() == 1) result.list = map.begin()->second;
  result.display = reader->GetTimeDisplayFormat();
  return result;
}

// Writes the list as the only track of a new track list. The time display has to be accepted
// before the captions are encoded; a refusal there returns false and nothing is encoded.
bool Write(const std::shared_ptr<CaptionList>& list, kivmediatypes::TimeDisplay display,
           const kivcore::filesupport::File& file) {
  CaptionTrackList tracks;
  tracks.InsertCaptionList(list, list->GetStreamFormat(), false);
  const auto writer = std::make_unique<EbuN19FileWriter>(file);
  return writer && writer->SetTimeDisplayFormat(display) && writer->EncodeAndWriteCaptions(tracks, 720, 576);
}

// What a caption shows, by level of detail.
std::string Timing(const Caption& caption) {
  // Ticks, not seconds: a shift of less than a second must show up as a difference.
  return std::to_string(caption.GetBeginTime().GetTicks()) + "-" + std::to_string(caption.GetEndTime().GetTicks()) +
         " " + kivcore::string::UTF16to8(test::CaptionText(caption));
}
// Gives one token per character other than a space and closes each paragraph with '|', so text
// that moved to another row differs even when its styles are equal.
std::string Styles(const Caption& caption) {
  std::string text;
  for (const auto& paragraph : caption.GetCaptionTextParagraphs()) {
    CaptionTextParagraph::SpanList spans;
    paragraph->GetCaptionTextSpans(spans);
    for (const auto& span : spans) {
      const TextSpanAttributes a = span->GetTextSpanStyleAttributes();
      for (const char16_t c : span->GetSpanText()) {
        if (c == u' ') continue;  // an attribute's cell shows a space in the style before it
        const CaptioningColor f = a.GetForegroundColor();
        const CaptioningColor b = a.GetBackgroundColor();
        // Weights 1, 2, 4 and 8 turn four channels of 0 or 1 into one number per colour: opaque
        // red is 1 + 8 = 9, opaque white 1 + 2 + 4 + 8 = 15.
        text += std::to_string(f.Red() + 2 * f.Green() + 4 * f.Blue() + 8 * f.Alpha()) + "/" +
                std::to_string(b.Red() + 2 * b.Green() + 4 * b.Blue() + 8 * b.Alpha()) + "/" +
                std::to_string(a.GetFontSize()) + (a.IsItalicized() ? "i" : "") + (a.IsUnderlined() ? "u" : "") +
                (a.IsBolded() ? "b" : "") + " ";
      }
    }
    text += "|";
  }
  return text;
}
// Places are compared as cells of the list's own grid, taken from its metadata, and not as raw
// screen positions.
std::string Places(const Caption& caption, StreamFormat format, const CaptionList& list) {
  const int columns = list.GetMetadata().GetMaxCharactersInRow();
  const int rows = list.GetMetadata().GetMaxNumberOfRow();
  std::string text;
  for (const auto& paragraph : caption.GetCaptionTextParagraphs()) {
    int row = 0;
    int column = 0;
    paragraph->GetCaptionRowAndColumn(format, columns, rows, row, column);
    text += std::to_string(row) + ":" + std::to_string(column) + " ";
  }
  return text;
}

using Describe = std::string (*)(const Caption&, const CaptionList&);

// The first caption where the two lists differ, empty when none does.
std::string FirstDifference(const CaptionList& a, const CaptionList& b, Describe describe) {
  // The counts are compared first because the loop below uses one index for both lists.
  if (a.GetNumCaptions() != b.GetNumCaptions()) {
    return std::to_string(a.GetNumCaptions()) + " vs " + std::to_string(b.GetNumCaptions()) + " captions";
  }
  for (std::size_t i = 0; i < a.GetNumCaptions(); ++i) {
    const std::string x = describe(*a.GetCaption(i), a);
    const std::string y = describe(*b.GetCaption(i), b);
    if (x != y) return "caption " + std::to_string(i) + ": " + x + " vs " + y;
  }
  return {};
}

TEST(EbuN19CorpusTest, WritesAndReadsBackEveryFile) {
  const char* folder = std::getenv("KIV_STL_CORPUS");
  if (folder == nullptr) GTEST_SKIP() << "KIV_STL_CORPUS names no folder";
  // mkdtemp replaces the six X in place, so the string must be writable, and afterwards it holds
  // the real folder name that FileNamed builds on.
  std::string scratch = (std::filesystem::temp_directory_path() / "kivstlcorpus.XXXXXX").string();
  ASSERT_NE(::mkdtemp(scratch.data()), nullptr);
  const auto FileNamed = [&](const char* name) {
    return kivcore::filesupport::File((std::filesystem::path(scratch) / name).string());
  };
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    // The comparison is case-sensitive: a file ending in ".STL" is passed over.
    if (entry.path().extension() == ".stl") files.push_back(entry.path());
  }
  // A directory iterator promises no order; sorting keeps the printed report comparable between
  // runs.
  std::sort(files.begin(), files.end());
  ASSERT_FALSE(files.empty());

  // Declared as Describe and not auto: each lambda has a type of its own, and the braced list of
  // tuples below needs three elements of one type.
  const Describe timing = [](const Caption& c, const CaptionList&) { return Timing(c); };
  const Describe styles = [](const Caption& c, const CaptionList&) { return Styles(c); };
  const Describe places = [](const Caption& c, const CaptionList& l) { return Places(c, l.GetStreamFormat(), l); };
  std::size_t read = 0, written = 0, sameText = 0, sameStyles = 0, samePlaces = 0, sameBytes = 0;
  for (const auto& path : files) {
    const Read first = ReadList(kivcore::filesupport::File(path.string()));
    // A file the reader refuses is left out of the count, so the final expectations compare with
    // the files read and not with the files found.
    if (!first.list) continue;
    ++read;
    const auto once = FileNamed("once.stl");
    const auto twice = FileNamed("twice.stl");
    const bool wrote = Write(first.list, first.display, once);
    EXPECT_TRUE(wrote) << path;
    if (!wrote) continue;
    ++written;
    const Read again = ReadList(once);
    ASSERT_TRUE(again.list) << path;
    std::string report;
    for (const auto& [describe, count, name] :
         {std::tuple{timing, &sameText, "text"}, std::tuple{styles, &sameStyles, "styles"},
          std::tuple{places, &samePlaces, "places"}}) {
      const std::string difference = FirstDifference(*first.list, *again.list, describe);
      if (difference.empty()) {
        ++*count;
      } else {
        report += std::string("  ") + name + " differ, " + difference + "\n";
      }
    }
    // Writes the list that was read back, not the first one. Equal bytes then mean that a file
    // written by the writer survives another round unchanged.
    EXPECT_TRUE(Write(again.list, again.display, twice)) << path;
    if (testutil::ReadBytes(once) == testutil::ReadBytes(twice)) {
      ++sameBytes;
    } else {
      report += "  written again, other bytes\n";
    }
    std::cout << path.filename().string() << (report.empty() ? ": the same\n" : ":\n" + report);
  }
  std::cout << files.size() << " files, " << read << " read, " << written << " written and read again: " << sameText
            << " with the same captions, times and text, " << sameStyles << " the same styles, " << samePlaces
            << " the same rows and columns, " << sameBytes << " written again to the same bytes\n";
  // Only the write itself and the captions, times and text are required to match. Styles, places
  // and bytes are counted and printed without failing the test.
  EXPECT_EQ(written, read);
  EXPECT_EQ(sameText, read);
  std::filesystem::remove_all(scratch);
}

}  // namespace
}  // namespace kivcaptioning
