// The JSON text of whole caption lists, each beside nlohmann's own work on the same
// document: its dump of the parsed text, and its DOM parse of that text.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <string>

#include "BenchCaptions.h"
#include "BenchMemory.h"

namespace {

using kivcaptioning::CaptionList;

// Heap peak over the text written, and allocations per caption, of one more run of `body`.
template <class Body>
void CountHeap(benchmark::State& state, std::size_t textBytes, Body&& body) {
  // Called after the timed loop, so the extra run and its counting stay out of the measured time.
  kivbench::StartHeapWindow();
  body();
  const kivbench::HeapCounts counts = kivbench::StopHeapWindow();
  state.counters["peak/text"] = double(counts.peakBytes) / double(textBytes);
  // range(0) is the number of captions, so a benchmark calling this must be registered with an
  // Arg.
  state.counters["allocs/caption"] = double(counts.allocations) / double(state.range(0));
  state.counters["MB_text"] = double(textBytes) / 1e6;
}

void BM_ToJSON(benchmark::State& state) {
  const CaptionList list = kivbench::MakeStyledList(state.range(0));
  // Outlives the loop because each text is freed at the end of its iteration; CountHeap divides by
  // it.
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string text = list.ToJSON();
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  // The returned string is allocated and freed inside the window, so the peak includes the text
  // itself as well as any working memory.
  CountHeap(state, bytes, [&] { benchmark::DoNotOptimize(list.ToJSON().size()); });
  state.SetBytesProcessed(std::int64_t(state.iterations() * bytes));
}
BENCHMARK(BM_ToJSON)->Arg(10000)->Unit(benchmark::kMillisecond);
// Ten times the captions of the run above, to show whether time and memory grow in proportion; the
// fixed count of two iterations keeps the run short.
BENCHMARK(BM_ToJSON)->Arg(100000)->Iterations(2)->Unit(benchmark::kMillisecond);

void BM_ToJSON_NlohmannDumpReference(benchmark::State& state) {
  // Built from ToJSON's own output, so both benchmarks write the same content. Parsing happens
  // once, before the timing.
  const nlohmann::json document = nlohmann::json::parse(kivbench::MakeStyledList(state.range(0)).ToJSON());
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string text = document.dump();
    // Taken from the dump itself, as its text can differ in length from ToJSON's for the same
    // content.
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  CountHeap(state, bytes, [&] { benchmark::DoNotOptimize(document.dump().size()); });
  state.SetBytesProcessed(std::int64_t(state.iterations() * bytes));
}
BENCHMARK(BM_ToJSON_NlohmannDumpReference)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ToJSON_NlohmannDumpReference)->Arg(100000)->Iterations(2)->Unit(benchmark::kMillisecond);

void BM_FromJSON(benchmark::State& state) {
  const std::string text = kivbench::MakeStyledList(state.range(0)).ToJSON();
  for (auto _ : state) {
    // The list is destroyed at the end of each iteration, so freeing it is timed, as freeing the
    // DOM is in the reference below.
    auto list = CaptionList::FromJSON(text);
    benchmark::DoNotOptimize(list->GetNumCaptions());
  }
  CountHeap(state, text.size(), [&] { benchmark::DoNotOptimize(CaptionList::FromJSON(text)->GetNumCaptions()); });
  state.SetBytesProcessed(std::int64_t(state.iterations() * text.size()));
}
BENCHMARK(BM_FromJSON)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_FromJSON_NlohmannParseReference(benchmark::State& state) {
  const std::string text = kivbench::MakeStyledList(state.range(0)).ToJSON();
  for (auto _ : state) {
    const nlohmann::json document = nlohmann::json::parse(text);
    // size() counts only the top-level members; it is read to keep the parse from being optimised
    // away.
    benchmark::DoNotOptimize(document.size());
  }
  CountHeap(state, text.size(), [&] { benchmark::DoNotOptimize(nlohmann::json::parse(text).size()); });
  // Both parse benchmarks count input bytes, so their rates compare directly.
  state.SetBytesProcessed(std::int64_t(state.iterations() * text.size()));
}
BENCHMARK(BM_FromJSON_NlohmannParseReference)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
