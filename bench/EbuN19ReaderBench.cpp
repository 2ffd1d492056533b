// Reading EBU N19 subtitle blocks: one subtitle whose rows no block ends (the cut-row join),
// as many one-block subtitles, and as many subtitles laid out as teletext subtitles usually
// are, from 1,000 to the 100,000 blocks a file may hold. All grow in proportion to the
// blocks. Each timed read reports the pages it touched first; the one-block subtitles are
// read on fresh pages too, and the heap blocks and bytes of a read are counted apart.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "BenchMemory.h"
#include "ebun19/EbuN19Decoder.h"
#include "kivcaptioning/CaptionTrackList.h"

namespace {

using namespace kivcaptioning;

GsiBlock Header() {
  GsiBlock gsi;
  gsi.fill(' ');
  const char head[] = "850STL25.01100";
  std::copy(head, head + 14, gsi.begin());
  return gsi;
}

TtiBlock Block(std::uint16_t number, std::uint8_t ebn, std::uint8_t second) {
  TtiBlock block;
  block.subtitleNumber = number;
  block.extensionBlockNumber = ebn;
  block.timeCodeIn = {0, std::uint8_t(second / 60), std::uint8_t(second % 60), 0};
  block.timeCodeOut = {0, std::uint8_t(second / 60), std::uint8_t(second % 60), 20};
  block.verticalPosition = 20;
  block.justificationCode = 2;
  block.text.fill('w');
  return block;
}

// The one block of subtitle `i`, on screen from second `i` for 20 frames.
TtiBlock SubtitleBlock(std::int64_t i) {
  TtiBlock block = Block(std::uint16_t(i), kEbnLastBlock, 0);
  block.timeCodeIn = {std::uint8_t(i / 3600), std::uint8_t(i / 60 % 60), std::uint8_t(i % 60), 0};
  block.timeCodeOut = {std::uint8_t(i / 3600), std::uint8_t(i / 60 % 60), std::uint8_t(i % 60), 20};
  return block;
}

// A request of the size the allocator serves from merged free blocks.
constexpr std::size_t kSettleRequest = 4096;

// What one read makes and leaves behind: the track list, and the decoder, which keeps the
// caption list too.
struct ReadResult {
  CaptionTrackList out;
  EbuN19Decoder decoder;
};

// The allocator merges small freed blocks only at the next large request, which would be the
// next read's: one is made here.
void SettleHeap() {
  void* settle = std::malloc(kSettleRequest);
  benchmark::DoNotOptimize(settle);
  std::free(settle);
}

long MinorFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

// What the heap keeps between reads. Merged: the freed blocks merged, and the allocator left
// to decide whether to hand the free pages at its top back to the system, which it does after
// some reads and not others. Returned: every free page handed back, so that each read touches
// all its pages afresh, as a read in a new process does.
enum class BetweenReads { kMerged, kReturned };

void Read(benchmark::State& state, const std::vector<TtiBlock>& blocks,
          BetweenReads between = BetweenReads::kMerged) {
  auto settings = std::make_shared<CaptioningImportSettings>();
  settings->InitializeDefault(kCaptioningFileType_STL);
  const GsiBlock gsi = Header();
  // Pages the reads touch first (minor faults), counted while the timing is paused only.
  long faults = 0;
  long resumedAt = MinorFaults();
  for (auto _ : state) {
    std::optional<ReadResult> result(std::in_place);
    benchmark::DoNotOptimize(result->decoder.Decode(gsi, blocks, result->out, 720, 576, settings));
    // Freeing the captions is not part of the read.
    state.PauseTiming();
    faults += MinorFaults() - resumedAt;
    result.reset();
    SettleHeap();
    if (between == BetweenReads::kReturned) malloc_trim(0);
    resumedAt = MinorFaults();
    state.ResumeTiming();
  }
  state.counters["faults/block"] = double(faults) / (double(state.iterations()) * double(blocks.size()));
  state.SetComplexityN(state.range(0));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The heap blocks and the peak of bytes in use of a read, per block read. Apart from the
// timed reads, so that their heap is the one they had without it.
void CountHeap(benchmark::State& state, const std::vector<TtiBlock>& blocks) {
  auto settings = std::make_shared<CaptioningImportSettings>();
  settings->InitializeDefault(kCaptioningFileType_STL);
  const GsiBlock gsi = Header();
  kivbench::HeapCounts counts;
  for (auto _ : state) {
    kivbench::StartHeapWindow();
    ReadResult result;
    benchmark::DoNotOptimize(result.decoder.Decode(gsi, blocks, result.out, 720, 576, settings));
    counts = kivbench::StopHeapWindow();
  }
  SettleHeap();
  state.counters["allocs/block"] = double(counts.allocations) / double(blocks.size());
  state.counters["peakB/block"] = double(counts.peakBytes) / double(blocks.size());
}

std::vector<TtiBlock> OneSubtitleOfManyBlocks(std::int64_t n) {
  std::vector<TtiBlock> blocks(std::size_t(n), Block(1, 0x00, 1));
  if (!blocks.empty()) blocks.back().extensionBlockNumber = kEbnLastBlock;
  return blocks;
}

std::vector<TtiBlock> OneBlockSubtitles(std::int64_t n) {
  std::vector<TtiBlock> blocks;
  for (std::int64_t i = 0; i < n; ++i) {
    TtiBlock block = SubtitleBlock(i);
    std::fill(block.text.begin() + 30, block.text.end(), kTextUnusedSpace);
    block.text[14] = kTextRowEnd;
    blocks.push_back(block);
  }
  return blocks;
}

// Two double-height rows in a box, each closed by a doubled row end, the rest of the block
// unused space: how teletext subtitles are mostly written.
std::vector<TtiBlock> TeletextSubtitles(std::int64_t n) {
  constexpr std::string_view kText =
      "\x0d\x07\x0b\x0bThe first row of a subtitle\x0a\x0a\x8a\x8a"
      "\x0d\x07\x0b\x0b" "and its second row\x0a\x0a\x8a\x8a";
  std::vector<TtiBlock> blocks;
  for (std::int64_t i = 0; i < n; ++i) {
    TtiBlock block = SubtitleBlock(i);
    block.verticalPosition = 19;
    block.text.fill(kTextUnusedSpace);
    std::copy(kText.begin(), kText.end(), block.text.begin());
    blocks.push_back(block);
  }
  return blocks;
}

void BM_EbuN19OneSubtitleOfManyBlocks(benchmark::State& state) { Read(state, OneSubtitleOfManyBlocks(state.range(0))); }
BENCHMARK(BM_EbuN19OneSubtitleOfManyBlocks)->RangeMultiplier(10)->Range(1000, 100000)->Complexity(benchmark::oN);

void BM_EbuN19OneBlockSubtitles(benchmark::State& state) { Read(state, OneBlockSubtitles(state.range(0))); }
BENCHMARK(BM_EbuN19OneBlockSubtitles)->RangeMultiplier(10)->Range(1000, 100000)->Complexity(benchmark::oN);

void BM_EbuN19TeletextSubtitles(benchmark::State& state) { Read(state, TeletextSubtitles(state.range(0))); }
BENCHMARK(BM_EbuN19TeletextSubtitles)->RangeMultiplier(10)->Range(1000, 100000)->Complexity(benchmark::oN);

void BM_EbuN19OneBlockSubtitlesOnFreshPages(benchmark::State& state) {
  Read(state, OneBlockSubtitles(state.range(0)), BetweenReads::kReturned);
}
BENCHMARK(BM_EbuN19OneBlockSubtitlesOnFreshPages)->RangeMultiplier(10)->Range(1000, 100000)->Complexity(benchmark::oN);

void BM_EbuN19HeapOfOneSubtitleOfManyBlocks(benchmark::State& state) {
  CountHeap(state, OneSubtitleOfManyBlocks(state.range(0)));
}
BENCHMARK(BM_EbuN19HeapOfOneSubtitleOfManyBlocks)->Arg(100000)->Iterations(1);

void BM_EbuN19HeapOfOneBlockSubtitles(benchmark::State& state) { CountHeap(state, OneBlockSubtitles(state.range(0))); }
BENCHMARK(BM_EbuN19HeapOfOneBlockSubtitles)->RangeMultiplier(10)->Range(1000, 100000)->Iterations(1);

void BM_EbuN19HeapOfTeletextSubtitles(benchmark::State& state) { CountHeap(state, TeletextSubtitles(state.range(0))); }
BENCHMARK(BM_EbuN19HeapOfTeletextSubtitles)->RangeMultiplier(10)->Range(1000, 100000)->Iterations(1);

}  // namespace
