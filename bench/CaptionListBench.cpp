// Caption-list costs that the readers, writers and the caption-data code pay per caption.
#include <benchmark/benchmark.h>

#include <memory>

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
