// Throughput of the conversions every reader and writer runs per caption or per frame.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "kivcore/KivString.h"
#include "kivmediatypes/MediaTypes.h"

namespace {

// Caption-like text: mostly ASCII, some Latin accents, CJK and a character beyond the BMP.
std::string MakeCaptionText(std::size_t bytes) {
  static const std::string kLine = "Bonjour, ça va? \xE5\xAD\x97\xE5\xB9\x95 music \xF0\x9F\x8E\xB5 [APPLAUSE]\n";
  std::string text;
  while (text.size() < bytes) text += kLine;
  return text;
}

void BM_UTF8to16(benchmark::State& state) {
  const std::string text = MakeCaptionText(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    kivcore::UTF16String wide = kivcore::string::UTF8to16(text);
    benchmark::DoNotOptimize(wide.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_UTF8to16)->Arg(64)->Arg(4096)->Arg(1 << 20);

// 10 MB of text: pure ASCII and the mixed caption text above, beside a plain widening copy
// of the same bytes.
constexpr std::size_t kTenMB = 10 << 20;

// Argument 0: pure ASCII; 1: the mixed caption text.
void BM_UTF8to16_10MB(benchmark::State& state) {
  const std::string text = state.range(0) == 0 ? std::string(kTenMB, 'x') : MakeCaptionText(kTenMB);
  for (auto _ : state) {
    kivcore::UTF16String wide = kivcore::string::UTF8to16(text);
    benchmark::DoNotOptimize(wide.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_UTF8to16_10MB)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_UTF16to8_ASCII(benchmark::State& state) {
  const kivcore::UTF16String text(kTenMB, u'x');
  for (auto _ : state) {
    std::string narrow = kivcore::string::UTF16to8(text);
    benchmark::DoNotOptimize(narrow.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_UTF16to8_ASCII)->Unit(benchmark::kMillisecond);

void BM_Widen_Reference(benchmark::State& state) {
  const std::string text(kTenMB, 'x');
  for (auto _ : state) {
    kivcore::UTF16String wide(text.begin(), text.end());
    benchmark::DoNotOptimize(wide.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_Widen_Reference)->Unit(benchmark::kMillisecond);

// One label per frame, as the SCC and MCC writers produce them.
void BM_TimeToTimecode(benchmark::State& state) {
  using namespace kivmediatypes;
  const TimeDisplay display(static_cast<std::int32_t>(state.range(0)));
  const FrameRate rate = GetFrameRateForTimeDisplay(display, kFrameRate_29_97);
  std::int64_t frame = 0;
  for (auto _ : state) {
    kivcore::UTF16String label = TimeToTimecode(TickTime(frame, rate), rate, display);
    benchmark::DoNotOptimize(label.data());
    frame = (frame + 1) % 1000000;
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_TimeToTimecode)
    ->Arg(kivmediatypes::kTimeDisplay_30DropTimecode)
    ->Arg(kivmediatypes::kTimeDisplay_25Timecode)
    ->Arg(kivmediatypes::kTimeDisplay_MillisecondClock);

}  // namespace
