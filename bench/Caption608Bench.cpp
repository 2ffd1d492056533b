// CEA-608 encoding and decoding of a six-hour programme (Caption608Programme.h); and decoding of streams of 100,000 and
// 1,000,000 frames, which should take ten times as long as each other.
#include <benchmark/benchmark.h>

#include <memory>

#include "cea608/Caption608Decoder.h"
#include "cea608/Caption608Encoder.h"
#include "Caption608Programme.h"
#include "kivcaptioning/CaptionTrackList.h"
#include "kivcaptioning/CaptioningData.h"
#include "kivcaptioning/EncodedStream.h"

namespace {

using namespace kivcaptioning;
using kivbench::BuildProgramme;
using kivbench::kCaptionCount;
using kivmediatypes::TickTime;

void BM_Encode608Programme(benchmark::State& state) {
  const CaptionTrackList tracks = BuildProgramme();
  DataChunkVector chunks;
  for (auto _ : state) {
    chunks.clear();  // releasing the last result is part of the cost
    if (!Encode608Captions(tracks, kivmediatypes::kFrameRate_29_97, chunks)) state.SkipWithError("encoding failed");
    benchmark::DoNotOptimize(chunks.data());
  }
  std::size_t bytes = 0;
  for (const DataChunkPtr& chunk : chunks) bytes += chunk->mData.size();
  state.SetItemsProcessed(state.iterations() * kCaptionCount);
  state.counters["captions/s"] = benchmark::Counter(static_cast<double>(state.iterations() * kCaptionCount),
                                                    benchmark::Counter::kIsRate);
  state.counters["bytes/caption"] = static_cast<double>(bytes) / kCaptionCount;
}
BENCHMARK(BM_Encode608Programme)->Unit(benchmark::kMillisecond);

// The same programme as the host encodes it: through EncodeCaptions into a stream, whose
// release is part of the cost. Then, as a host may read it, nothing, every chunk asked of the
// stream (a stream the encoder filled makes its chunks only when asked), or every frame's
// bytes one after the other through GetNext608Data.
enum class Read { kNothing, kChunks, kFrameBytes };
void EncodeCaptionsProgramme(benchmark::State& state, Read read) {
  const CaptionTrackList tracks = BuildProgramme();
  std::size_t chunks = 0;
  for (auto _ : state) {
    EncodedStream stream;
    EncodeCaptions(tracks, kStreamFormat_608_CC1, kivmediatypes::kFrameRate_29_97, stream);
    chunks = stream.GetNumberOfDataChunks();
    if (read == Read::kChunks) {
      DataChunkVector out;
      stream.GetData(out);
      benchmark::DoNotOptimize(out.data());
    } else if (read == Read::kFrameBytes) {
      TickTime time = kCaptionList_NoCaptionTime;
      BinaryData bytes;
      while (GetNext608Data(stream, time, bytes, false)) benchmark::DoNotOptimize(bytes.data());
    }
    benchmark::DoNotOptimize(chunks);
  }
  if (chunks == 0) state.SkipWithError("encoding failed");
  state.SetItemsProcessed(state.iterations() * kCaptionCount);
  state.counters["captions/s"] = benchmark::Counter(static_cast<double>(state.iterations() * kCaptionCount),
                                                    benchmark::Counter::kIsRate);
  state.counters["chunks"] = static_cast<double>(chunks);
}
void BM_EncodeCaptions608Programme(benchmark::State& state) { EncodeCaptionsProgramme(state, Read::kNothing); }
BENCHMARK(BM_EncodeCaptions608Programme)->Unit(benchmark::kMillisecond);
void BM_EncodeCaptions608ProgrammeThenChunks(benchmark::State& state) { EncodeCaptionsProgramme(state, Read::kChunks); }
BENCHMARK(BM_EncodeCaptions608ProgrammeThenChunks)->Unit(benchmark::kMillisecond);
void BM_EncodeCaptions608ProgrammeThenFrameBytes(benchmark::State& state) {
  EncodeCaptionsProgramme(state, Read::kFrameBytes);
}
BENCHMARK(BM_EncodeCaptions608ProgrammeThenFrameBytes)->Unit(benchmark::kMillisecond);

// The same programme up to the field's pairs, without the one reference-counted chunk per
// frame that the result is made of.
void BM_Encode608ProgrammeFieldPairs(benchmark::State& state) {
  const CaptionTrackList tracks = BuildProgramme();
  for (auto _ : state) {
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
  DataChunkVector probe;
  if (!Encode608Captions(BuildProgramme(), kivmediatypes::kFrameRate_29_97, probe)) state.SkipWithError("encoding failed");
  const std::size_t count = probe.size();
  probe.clear();
  for (auto _ : state) {
    DataChunkVector chunks;
    chunks.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
      chunks.push_back(new DataChunk(TickTime(static_cast<std::int64_t>(i)), BinaryData{0x94, 0x20, 0x80, 0x80}));
    }
    benchmark::DoNotOptimize(chunks.data());
  }
  state.counters["chunks"] = static_cast<double>(count);
}
BENCHMARK(BM_Make608ProgrammeChunks)->Unit(benchmark::kMillisecond);

// The programme's chunks decoded back into its 10,000 captions, with line sizes and anchors.
void BM_Decode608Programme(benchmark::State& state) {
  DataChunkVector chunks;
  if (!Encode608Captions(BuildProgramme(), kivmediatypes::kFrameRate_29_97, chunks)) {
    state.SkipWithError("encoding failed");
    return;
  }
  const TickTime end = chunks.back()->mTime + TickTime(1, kivmediatypes::kFrameRate_29_97);
  std::size_t decoded = 0;
  for (auto _ : state) {
    std::shared_ptr<CaptionList> list;
    if (!Decode608ChannelCaptions(chunks, kStreamFormat_608_CC1, end, list)) state.SkipWithError("decoding failed");
    decoded = list->GetNumCaptions();
    benchmark::DoNotOptimize(list.get());
  }
  if (decoded != kCaptionCount) state.SkipWithError("captions lost");
  state.SetItemsProcessed(state.iterations() * kCaptionCount);
  state.counters["captions/s"] = benchmark::Counter(static_cast<double>(state.iterations() * kCaptionCount),
                                                    benchmark::Counter::kIsRate);
  state.counters["chunks"] = static_cast<double>(chunks.size());
}
BENCHMARK(BM_Decode608Programme)->Unit(benchmark::kMillisecond);

// The same programme as a host decodes it: an encoded stream turned back into its tracks,
// every CEA-608 channel tried.
void BM_Decode608ProgrammeStream(benchmark::State& state) {
  DataChunkVector chunks;
  if (!Encode608Captions(BuildProgramme(), kivmediatypes::kFrameRate_29_97, chunks)) {
    state.SkipWithError("encoding failed");
    return;
  }
  EncodedStream stream;
  stream.SetData(kStreamFormat_608_CC1, chunks);
  std::size_t decoded = 0;
  for (auto _ : state) {
    const std::shared_ptr<CaptionTrackList> tracks = stream.ConvertToCaptioningDataModel(nullptr);
    const std::shared_ptr<CaptionList> list = tracks ? tracks->GetCaptionList(kStreamFormat_608_CC1) : nullptr;
    decoded = list ? list->GetNumCaptions() : 0;
    benchmark::DoNotOptimize(tracks.get());
  }
  if (decoded != kCaptionCount) state.SkipWithError("captions lost");
  state.SetItemsProcessed(state.iterations() * kCaptionCount);
  state.counters["captions/s"] = benchmark::Counter(static_cast<double>(state.iterations() * kCaptionCount),
                                                    benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Decode608ProgrammeStream)->Unit(benchmark::kMillisecond);

// A frame sample of two CC1 bytes, field 2 empty.
DataChunkPtr Sample(std::int64_t frame, std::uint8_t b1, std::uint8_t b2) {
  return new DataChunk(TickTime(frame, kivmediatypes::kFrameRate_29_97),
                       BinaryData{With608OddParity(b1), With608OddParity(b2), k608NullByte, k608NullByte});
}

// One chunk in every frame: in turn 40 frames of a two-row pop-on caption (and its EDM) and
// 40 frames of two roll-up lines, the rest null pairs.
DataChunkVector BuildStream(std::int64_t frames) {
  DataChunkVector chunks;
  chunks.reserve(static_cast<std::size_t>(frames));
  std::vector<Caption608Pair> cycle;
  const auto control = [&cycle](std::uint8_t code) { cycle.push_back({0x14, code}); };
  const auto text = [&cycle](std::int64_t seed) {
    for (int i = 0; i < 32; i += 2) {
      const auto letter = static_cast<std::uint8_t>((seed + i) % 26);
      cycle.push_back({static_cast<std::uint8_t>(0x41 + letter), static_cast<std::uint8_t>(0x61 + letter)});
    }
  };
  control(0x20);  // RCL
  control(0x2E);  // ENM
  cycle.push_back({0x14, 0x50});  // row 14
  text(0);
  cycle.push_back({0x14, 0x70});  // row 15
  text(7);
  control(0x2F);  // EOC
  while (cycle.size() < 39) cycle.push_back({0, 0});
  control(0x2C);  // EDM
  control(0x25);  // RU2
  for (int line = 0; line < 2; ++line) {
    control(0x2D);  // CR
    cycle.push_back({0x14, 0x70});
    text(3 + line);
  }
  while (cycle.size() < 79) cycle.push_back({0, 0});
  control(0x2C);
  for (std::int64_t frame = 0; frame < frames; ++frame) {
    const Caption608Pair& pair = cycle[static_cast<std::size_t>(frame) % cycle.size()];
    chunks.push_back(Sample(frame, pair.b1, pair.b2));
  }
  return chunks;
}

void BM_Decode608Stream(benchmark::State& state) {
  const DataChunkVector chunks = BuildStream(state.range(0));
  const TickTime end = chunks.back()->mTime + TickTime(1, kivmediatypes::kFrameRate_29_97);
  for (auto _ : state) {
    std::shared_ptr<CaptionList> list;
    if (!Decode608ChannelCaptions(chunks, kStreamFormat_608_CC1, end, list)) state.SkipWithError("decoding failed");
    benchmark::DoNotOptimize(list.get());
    state.counters["captions"] = static_cast<double>(list->GetNumCaptions());
  }
  state.SetComplexityN(state.range(0));
  state.counters["frames/s"] =
      benchmark::Counter(static_cast<double>(state.iterations() * state.range(0)), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Decode608Stream)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

}  // namespace
