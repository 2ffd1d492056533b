// SubRip reading and SubRip and WebVTT writing of a long file: 20,000 and 200,000 entries of
// two styled lines, one every 3 seconds. Each step should grow linearly with the entries.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "kivcaptioning/CaptionTrackList.h"
#include "kivcaptioning/CaptioningImportSettings.h"
#include "serialization/SubRipFileParser.h"
#include "serialization/SubRipFileWriter.h"
#include "serialization/WebVideoTextTrackFileWriter.h"

namespace {

using namespace kivcaptioning;

// Splits milliseconds into the SubRip form HH:MM:SS,mmm, with a comma before the milliseconds.
// Hours are not wrapped at a day and %02 is only a minimum width: entry 200,000 begins at
// 599,998,000 ms, which prints as 166:39:58,000.
std::string Clock(std::int64_t ms) {
  char text[32];
  std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld,%03lld", static_cast<long long>(ms / 3600000),
                static_cast<long long>(ms / 60000 % 60), static_cast<long long>(ms / 1000 % 60),
                static_cast<long long>(ms % 1000));
  return text;
}

kivcore::UTF16String SubRipText(std::int64_t entries) {
  std::string text;
  for (std::int64_t i = 0; i < entries; ++i) {
    // Entry 0 runs from 1000 to 3500 ms and entry 1 begins at 4000, so a gap of 500 ms keeps
    // entries from overlapping.
    const std::int64_t begin = 1000 + i * 3000;
    text += std::to_string(i + 1) + "\r\n" + Clock(begin) + " --> " + Clock(begin + 2500) + "\r\n";
    text += "<i>The first line of entry " + std::to_string(i) + "</i>\r\n";
    // The second CRLF leaves the blank line that ends a SubRip entry.
    text += "and a <font color=\"#FFFF00\">second</font> line, <b>bold</b> at its end\r\n\r\n";
  }
  return kivcore::string::UTF8to16(text);
}

// A failed read gives an empty track list rather than an error, so both callers check what they
// got before relying on it.
CaptionTrackList Read(const kivcore::UTF16String& text) {
  auto settings = std::make_shared<CaptioningImportSettings>();
  settings->InitializeDefault(kCaptioningFileType_SRT);
  SubRipFileParser reader(std::make_unique<kivcore::iUTF16StringStream>(text));
  CaptionTrackList tracks;
  int width = 1920;
  int height = 1080;
  kivmediatypes::PixelAspectRatio par;
  if (!reader.IsValid() || !reader.ReadAndDecodeCaptions(tracks, nullptr, width, height, par, settings)) return {};
  return tracks;
}

// The text is built once, outside the timed loop, so the figure covers parsing and not generating
// the input.
void BM_SubRipRead(benchmark::State& state) {
  const kivcore::UTF16String text = SubRipText(state.range(0));
  for (auto _ : state) {
    CaptionTrackList tracks = Read(text);
    const auto list = tracks.GetCaptionList(kStreamFormat_Open);
    // Comparing the count with the number of entries generated also catches a read that succeeds
    // but drops or splits captions.
    if (!list || list->GetNumCaptions() != std::size_t(state.range(0))) state.SkipWithError("reading failed");
    // The host keeps what it read: releasing it is not part of reading.
    state.PauseTiming();
    tracks = CaptionTrackList();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SubRipRead)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// One body serves both writers. The captions are read once before the loop, so only encoding and
// writing are timed.
template <class Writer>
void BM_Write(benchmark::State& state) {
  const CaptionTrackList tracks = Read(SubRipText(state.range(0)));
  CaptionTrackList::TrackMap lists;
  tracks.GetCaptionTracks(lists);
  if (lists.empty()) {
    state.SkipWithError("reading failed");
    return;
  }
  lists.begin()->second->SetSelected(true);
  // mkdtemp replaces the six X's in place, so the string must be writable and afterwards holds the
  // real folder name.
  std::string folder = (std::filesystem::temp_directory_path() / "kivsubripbench.XXXXXX").string();
  if (::mkdtemp(folder.data()) == nullptr) {
    state.SkipWithError("no scratch folder");
    return;
  }
  Writer writer(kivcore::filesupport::File(folder + "/out"));
  for (auto _ : state) {
    if (!writer.EncodeAndWriteCaptions(tracks, 1920, 1080)) state.SkipWithError("writing failed");
  }
  // Taken before the folder is removed. Dividing by the entries makes the sizes of the two runs
  // comparable.
  state.counters["bytes/entry"] =
      double(std::filesystem::file_size(folder + "/out")) / double(state.range(0));
  std::filesystem::remove_all(folder);
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetComplexityN(state.range(0));
}
// The explicit name replaces the template spelling in the report. The linear fit is made across
// the two sizes.
BENCHMARK_TEMPLATE(BM_Write, SubRipFileWriter)
    ->Name("BM_SubRipWrite")
    ->Arg(20000)
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK_TEMPLATE(BM_Write, WebVideoTextTrackFileWriter)
    ->Name("BM_WebVttWrite")
    ->Arg(20000)
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace
