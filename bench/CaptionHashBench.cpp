// Content hashes of captions beside XXH3-128 run once over as many bytes as the caption's
// walk feeds into all its hash states together.
#include <benchmark/benchmark.h>

#include <xxhash.h>

#include <vector>

#include "BenchCaptions.h"

namespace {

using namespace kivcaptioning;

// What the walk of a caption feeds: its own fields and each child's 16-byte hash, for the
// caption, every paragraph and every span.
std::size_t HashedBytes(const Caption& caption) {
  std::size_t bytes = 7 + 8 + 4 + 16;
  for (const auto& paragraph : caption.GetCaptionTextParagraphs()) {
    bytes += 16 + 20 + 8 + 32 + 20 + 16;
    CaptionTextParagraph::SpanList spans;
    paragraph->GetCaptionTextSpans(spans);
    for (const auto& span : spans) {
      const TextSpanAttributes style = span->GetTextSpanStyleAttributes();
      bytes += 16 + 15 + 8 + 48 + 2 * style.GetFontName().size() + 4 + 4 + 4 + 1 + 4 + 4 + 4 +
               2 * span->GetSpanText().size();
    }
  }
  return bytes;
}

void BM_CaptionHash(benchmark::State& state) {
  const auto caption = kivbench::MakeStyledCaption(3);
  for (auto _ : state) benchmark::DoNotOptimize(caption->CalculateHash(3, true));
  state.counters["bytes"] = double(HashedBytes(*caption));
}
BENCHMARK(BM_CaptionHash);

void BM_CaptionHash_XXH3FlatReference(benchmark::State& state) {
  const std::vector<unsigned char> bytes(HashedBytes(*kivbench::MakeStyledCaption(3)), 0x5A);
  for (auto _ : state) benchmark::DoNotOptimize(XXH3_128bits(bytes.data(), bytes.size()));
  state.counters["bytes"] = double(bytes.size());
}
BENCHMARK(BM_CaptionHash_XXH3FlatReference);

void BM_ListHash(benchmark::State& state) {
  const CaptionList list = kivbench::MakeStyledList(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(list.CalculateHash(kStreamFormat_708_Service1, true));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ListHash)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
