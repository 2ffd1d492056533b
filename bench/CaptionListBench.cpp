// Caption-list costs that the readers, writers and the caption-data code pay per caption.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <vector>

#include "BenchCaptions.h"
#include "kivcaptioning/CaptionList.h"

namespace {

using kivcaptioning::Caption;
using kivcaptioning::CaptionList;
using kivmediatypes::TickTime;

constexpr std::int64_t kCaptionCount = 100000;
constexpr std::int64_t kTicksPerMs = kivmediatypes::kTicksPerSecond / 1000;

std::shared_ptr<Caption> MakeCaption(std::int64_t index) {
  auto span = std::make_shared<kivcaptioning::CaptionTextSpan>();
  span->SetCaptionText(u"Caption text");
  auto paragraph = std::make_shared<kivcaptioning::CaptionTextParagraph>();
  paragraph->AppendCaptionTextSpan(span);
  auto caption = std::make_shared<Caption>();
  caption->AppendCaptionTextParagraph(paragraph);
  caption->SetBeginTime(TickTime(index * 2000 * kTicksPerMs));
  caption->SetEndTime(TickTime((index * 2000 + 1500) * kTicksPerMs));
  return caption;
}

CaptionList BuildList(std::int64_t count) {
  CaptionList list;
  list.SetStreamFormat(kivcaptioning::kStreamFormat_608_CC1);
  for (std::int64_t i = 0; i < count; ++i) list.InsertCaption(MakeCaption(i));
  return list;
}

void BM_BuildList(benchmark::State& state) {
  for (auto _ : state) {
    CaptionList list = BuildList(kCaptionCount);
    benchmark::DoNotOptimize(list.GetNumCaptions());
  }
  state.SetItemsProcessed(state.iterations() * kCaptionCount);
}
BENCHMARK(BM_BuildList)->Unit(benchmark::kMillisecond);

// The writers walk the captions by index.
void BM_IndexedAccess(benchmark::State& state) {
  const CaptionList list = BuildList(kCaptionCount);
  for (auto _ : state) {
    for (std::size_t i = 0; i < list.GetNumCaptions(); ++i) benchmark::DoNotOptimize(list.GetCaption(i));
  }
  state.SetItemsProcessed(state.iterations() * kCaptionCount);
}
BENCHMARK(BM_IndexedAccess)->Unit(benchmark::kMillisecond);

// A loop over every caption by index, as the file writers walk a list, beside its reference:
// the same loop over a vector of the same pointers, each copied out as GetCaption hands it.
std::vector<std::shared_ptr<Caption>> BareCaptions(std::int64_t count) {
  std::vector<std::shared_ptr<Caption>> captions;
  captions.reserve(static_cast<std::size_t>(count));
  for (std::int64_t i = 0; i < count; ++i) captions.push_back(kivbench::MakeBareCaption(i));
  return captions;
}

void BM_IndexLoop(benchmark::State& state) {
  CaptionList list;
  for (const auto& caption : BareCaptions(state.range(0))) list.InsertCaption(caption);
  for (auto _ : state) {
    const std::size_t count = list.GetNumCaptions();
    for (std::size_t i = 0; i < count; ++i) benchmark::DoNotOptimize(list.GetCaption(i));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_IndexLoop)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_IndexLoop_VectorReference(benchmark::State& state) {
  const auto captions = BareCaptions(state.range(0));
  for (auto _ : state) {
    const std::size_t count = captions.size();
    for (std::size_t i = 0; i < count; ++i) benchmark::DoNotOptimize(std::shared_ptr<Caption>(captions[i]));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_IndexLoop_VectorReference)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Captions inserted in begin-time order, as every reader fills a list, beside std::map
// given the end as its hint. Both build and free the whole container each time.
void BM_InsertInOrder(benchmark::State& state) {
  const auto captions = BareCaptions(state.range(0));
  for (auto _ : state) {
    CaptionList list;
    for (const auto& caption : captions) list.InsertCaption(caption);
    benchmark::DoNotOptimize(list.GetNumCaptions());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_InsertInOrder)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_InsertInOrder_MapHintReference(benchmark::State& state) {
  const auto captions = BareCaptions(state.range(0));
  for (auto _ : state) {
    std::map<TickTime, std::shared_ptr<Caption>> map;
    for (const auto& caption : captions) map.emplace_hint(map.end(), caption->GetBeginTime(), caption);
    benchmark::DoNotOptimize(map.size());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_InsertInOrder_MapHintReference)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The caption-data code asks for a window around each requested time.
void BM_GetCaptionsMap(benchmark::State& state) {
  const CaptionList list = BuildList(kCaptionCount);
  constexpr std::int64_t kQueries = 10000;
  const std::int64_t stride = kCaptionCount * 2000 * kTicksPerMs / kQueries;
  for (auto _ : state) {
    for (std::int64_t q = 0; q < kQueries; ++q) {
      CaptionList::CaptionMap out;
      TickTime begin, end;
      list.GetCaptionsMap(out, kivmediatypes::kFrameRate_29_97, TickTime(q * stride), 4, 1, begin, end);
      benchmark::DoNotOptimize(out.size());
    }
  }
  state.SetItemsProcessed(state.iterations() * kQueries);
}
BENCHMARK(BM_GetCaptionsMap)->Unit(benchmark::kMillisecond);

}  // namespace
