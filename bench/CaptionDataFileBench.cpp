// SCC and MCC files of a two-hour programme, 1,500 pop-on captions of two rows on CC1 (and,
// for MCC, the same captions on CEA-708 service 1): written from the track list, and read
// back into captions.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "BenchCaptions.h"
#include "kivcaptioning/CaptionTrackList.h"
#include "kivcaptioning/CaptioningImportSettings.h"
#include "serialization/CpcVancFileParser.h"
#include "serialization/CpcVancFileWriter.h"
#include "serialization/ScenaristFileParser.h"
#include "serialization/ScenaristFileWriter.h"

namespace {

using namespace kivcaptioning;
using kivmediatypes::TickTime;

// Serves as the length of every list, the items counted per iteration and the number of captions a
// read must give back, so the three stay in step. 1,500 captions 4.8 seconds apart make 7,200
// seconds.
constexpr int kCaptions = 1500;
// Two hours of captions: one every 4.8 seconds, 3.5 seconds on screen.
constexpr std::int64_t kEveryMs = 4800;
// Must stay below kEveryMs: the 1.3 seconds left over keep one caption from overlapping the next.
constexpr std::int64_t kShownMs = 3500;

TickTime Ms(std::int64_t ms) { return TickTime(ms * kivbench::kTicksPerMs); }

std::shared_ptr<CaptionTextParagraph> Row(int row, const kivcore::UTF16String& text) {
  auto paragraph = std::make_shared<CaptionTextParagraph>();
  paragraph->AppendCaptionTextSpan(kivbench::MakeSpan(text, TextSpanAttributes()));
  // Positions are fractions of the 32 by 15 caption grid, column first; row 13 becomes 13/15 of
  // the height.
  paragraph->SetCaptionPosition(Position(boost::rational<int>(2, 32), boost::rational<int>(row, 15)));
  return paragraph;
}

std::shared_ptr<CaptionList> Programme(StreamFormat format) {
  auto list = std::make_shared<CaptionList>();
  list->SetStreamFormat(format);
  for (int i = 0; i < kCaptions; ++i) {
    auto caption = std::make_shared<Caption>();
    caption->SetCaptionType(kCaptionType_PopOn);
    // The first caption begins at 2,000 ms; the last, i = 1499, begins at 7,197,200 ms and ends at
    // 7,200,700 ms. The product is 64-bit because kEveryMs is.
    caption->SetBeginTime(Ms(2000 + i * kEveryMs));
    caption->SetEndTime(Ms(2000 + i * kEveryMs + kShownMs));
    caption->AppendCaptionTextParagraph(Row(13, u"Caption " + kivcore::string::UTF8to16(std::to_string(i)) + u" of the"));
    // 29 characters from column 2 end in column 30, so the row fits the 32 columns.
    caption->AppendCaptionTextParagraph(Row(14, u"two-hour programme, line two."));
    list->InsertCaption(caption);
  }
  return list;
}

CaptionTrackList Tracks(bool with708) {
  CaptionTrackList tracks;
  tracks.InsertCaptionList(Programme(kStreamFormat_608_CC1), kStreamFormat_608_CC1, false);
  // Programme runs again here, so the two tracks hold equal captions but share no objects.
  if (with708) tracks.InsertCaptionList(Programme(kStreamFormat_708_Service1), kStreamFormat_708_Service1, false);
  return tracks;
}

// Owns a scratch directory for the length of one benchmark. Check Ok() before File(), since an
// empty mPath would give a path directly under the root.
class Folder {
 public:
  Folder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kivcaptiondatabench.XXXXXX").string();
    // mkdtemp overwrites the six X's in place, hence the writable string; on failure mPath stays
    // empty.
    if (::mkdtemp(pattern.data()) != nullptr) mPath = pattern;
  }
  ~Folder() {
    if (!mPath.empty()) std::filesystem::remove_all(mPath);
  }
  // A copy would delete the directory while the other object still used it.
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  bool Ok() const { return !mPath.empty(); }
  kivcore::filesupport::File File(const std::string& name) const { return kivcore::filesupport::File(mPath + "/" + name); }

 private:
  std::string mPath;
};

template <class Writer>
void BM_Write(benchmark::State& state, bool with708, const char* name) {
  const CaptionTrackList tracks = Tracks(with708);
  // Declared before the writer, so that the writer is destroyed first and the directory removed
  // after it.
  Folder folder;
  if (!folder.Ok()) return state.SkipWithError("no scratch folder");
  Writer writer(folder.File(name));
  for (auto _ : state) {
    if (!writer.EncodeAndWriteCaptions(tracks, 1920, 1080)) state.SkipWithError("writing failed");
  }
  state.counters["MB"] = double(std::filesystem::file_size(folder.File(name).FullPath())) / 1e6;
  // Counts captions of the programme, not of the tracks: an MCC caption, written for CC1 and for
  // service 1, counts once.
  state.SetItemsProcessed(state.iterations() * kCaptions);
}

template <class Writer, class Reader>
void BM_Read(benchmark::State& state, bool with708, const char* name) {
  Folder folder;
  if (!folder.Ok()) return state.SkipWithError("no scratch folder");
  const kivcore::filesupport::File file = folder.File(name);
  // The writer lives until the function returns, so the reads rely on EncodeAndWriteCaptions
  // having put the whole file on disk, not on the destructor.
  Writer writer(file);
  if (!writer.EncodeAndWriteCaptions(Tracks(with708), 1920, 1080)) return state.SkipWithError("writing failed");
  const auto settings = std::make_shared<CaptioningImportSettings>();
  for (auto _ : state) {
    // Each iteration opens the file again with a new reader, so opening is part of the timed read.
    Reader reader(std::make_unique<std::ifstream>(file.FullPath(), std::ios::in | std::ios::binary));
    CaptionTrackList tracks;
    int width = 1920;
    int height = 1080;
    kivmediatypes::PixelAspectRatio par;
    if (!reader.IsValid() || !reader.ReadAndDecodeCaptions(tracks, nullptr, width, height, par, settings)) {
      state.SkipWithError("reading failed");
      break;
    }
    // CC1 is the track that both SCC and MCC files carry here, so one check serves both.
    const auto list = tracks.GetCaptionList(kStreamFormat_608_CC1);
    if (!list || list->GetNumCaptions() != std::size_t(kCaptions)) state.SkipWithError("captions lost");
    state.PauseTiming();
    tracks = CaptionTrackList();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kCaptions);
}

void BM_SCCWrite(benchmark::State& state) { BM_Write<ScenaristFileWriter>(state, false, "out.scc"); }
void BM_SCCRead(benchmark::State& state) { BM_Read<ScenaristFileWriter, ScenaristFileParser>(state, false, "in.scc"); }
void BM_MCCWrite(benchmark::State& state) { BM_Write<CpcVancFileWriter>(state, true, "out.mcc"); }
void BM_MCCRead(benchmark::State& state) { BM_Read<CpcVancFileWriter, CpcVancFileParser>(state, true, "in.mcc"); }
BENCHMARK(BM_SCCWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SCCRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MCCWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MCCRead)->Unit(benchmark::kMillisecond);

}  // namespace
