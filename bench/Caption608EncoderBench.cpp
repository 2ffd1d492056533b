// CEA-608 encoding of a six-hour programme: 10,000 pop-on captions of two full 32-column rows
// on CC1, one every 2.16 seconds.
#include <benchmark/benchmark.h>

#include <memory>

#include "cea608/Caption608Encoder.h"
#include "kivcaptioning/CaptionTrackList.h"

namespace {

using namespace kivcaptioning;
using kivmediatypes::TickTime;

// With the 2,160 ms spacing set in BuildProgramme, 10,000 captions fill 21,600,000 ms, which is
// the six hours. It is also the divisor and the item count of the rates below, so the figures
// scale with it.
constexpr std::int64_t kCaptionCount = 10000;
constexpr std::int64_t kTicksPerMs = kivmediatypes::kTicksPerSecond / 1000;

// Fills the row with letters that start at the caption's index and wrap after z: index 0 gives a
// to z and then a to f, index 1 starts at b. Neighbouring captions therefore differ, while the two
// rows of one caption carry the same text.
std::shared_ptr<CaptionTextParagraph> MakeRow(int row, std::int64_t index) {
  kivcore::UTF16String text(32, u' ');
  for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char16_t>(u'a' + (index + i) % 26);
  auto span = std::make_shared<CaptionTextSpan>();
  span->SetCaptionText(text);
  auto paragraph = std::make_shared<CaptionTextParagraph>();
  paragraph->AppendCaptionTextSpan(span);
  // Rows count from 0 as exact fifteenths of the height, so 13 and 14 are the bottom two of the 15
  // CEA-608 rows.
  paragraph->SetCaptionPosition(Position(boost::rational<int>(0), boost::rational<int>(row, 15)));
  return paragraph;
}

CaptionTrackList BuildProgramme() {
  auto list = std::make_shared<CaptionList>();
  list->SetStreamFormat(kStreamFormat_608_CC1);
  for (std::int64_t i = 0; i < kCaptionCount; ++i) {
    auto caption = std::make_shared<Caption>();
    caption->AppendCaptionTextParagraph(MakeRow(13, i));
    caption->AppendCaptionTextParagraph(MakeRow(14, i));
    // The last caption, i = 9999, begins at 21,598,840 ms. At two characters a frame the 64
    // letters of a caption need 32 frames, about half of the 64 in each 2,160 ms period.
    caption->SetBeginTime(TickTime((1000 + i * 2160) * kTicksPerMs));
    caption->SetEndTime(TickTime((1000 + i * 2160 + 2000) * kTicksPerMs));
    list->InsertCaption(caption);
  }
  CaptionTrackList tracks;
  tracks.InsertCaptionList(list, kStreamFormat_608_CC1, false);
  return tracks;
}

void BM_Encode608Programme(benchmark::State& state) {
  const CaptionTrackList tracks = BuildProgramme();
  DataChunkVector chunks;
  for (auto _ : state) {
    chunks.clear();  // releasing the last result is part of the cost
    // SkipWithError does not leave the function; the rest of this pass still runs and the loop
    // then ends.
    if (!Encode608Captions(tracks, kivmediatypes::kFrameRate_29_97, chunks)) state.SkipWithError("encoding failed");
    benchmark::DoNotOptimize(chunks.data());
  }
  std::size_t bytes = 0;
  // The vector is cleared on each pass, so this sums one programme, not all the iterations.
  for (const DataChunkPtr& chunk : chunks) bytes += chunk->mData.size();
  state.SetItemsProcessed(state.iterations() * kCaptionCount);
  state.counters["captions/s"] = benchmark::Counter(static_cast<double>(state.iterations() * kCaptionCount),
                                                    benchmark::Counter::kIsRate);
  state.counters["bytes/caption"] = static_cast<double>(bytes) / kCaptionCount;
}
BENCHMARK(BM_Encode608Programme)->Unit(benchmark::kMillisecond);

// The same programme up to the field's pairs, without the one reference-counted chunk per
// frame that the result is made of.
void BM_Encode608ProgrammeFieldPairs(benchmark::State& state) {
  const CaptionTrackList tracks = BuildProgramme();
  for (auto _ : state) {
    // Encoder and field map are made anew in each pass, so no pass finds pairs left by an earlier
    // one; their construction and release are timed too.
    Caption608Encoder encoder(tracks, kivmediatypes::kFrameRate_29_97);
    Caption608FieldMap field;
    if (!encoder.EncodeChannel(kStreamFormat_608_CC1, field)) state.SkipWithError("encoding failed");
    benchmark::DoNotOptimize(field.Size());
  }
  state.counters["captions/s"] = benchmark::Counter(static_cast<double>(state.iterations() * kCaptionCount),
                                                    benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Encode608ProgrammeFieldPairs)->Unit(benchmark::kMillisecond);

// What the result's chunks cost alone: as many 4-byte chunks as the programme gives, made
// and released.
void BM_Make608ProgrammeChunks(benchmark::State& state) {
  // This encode runs before the timed loop and only supplies the number of chunks.
  DataChunkVector probe;
  if (!Encode608Captions(BuildProgramme(), kivmediatypes::kFrameRate_29_97, probe)) state.SkipWithError("encoding failed");
  const std::size_t count = probe.size();
  probe.clear();
  for (auto _ : state) {
    DataChunkVector chunks;
    // Reserving keeps regrowth of the vector out of the figure, leaving the chunks' own allocation
    // and release.
    chunks.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
      chunks.push_back(new DataChunk(TickTime(static_cast<std::int64_t>(i)), BinaryData{0x94, 0x20, 0x80, 0x80}));
    }
    benchmark::DoNotOptimize(chunks.data());
  }
  state.counters["chunks"] = static_cast<double>(count);
}
BENCHMARK(BM_Make608ProgrammeChunks)->Unit(benchmark::kMillisecond);

}  // namespace
