// The display model at 1,000 random times of a two-hour CEA-608 and a two-hour CEA-708
// programme, as a host seeks: each call encodes the captions around the time and decodes
// from the read point, so the cost should not grow with the position in the programme. The
// counters give the median of all calls and of those in the first and last ten minutes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <random>
#include <vector>

#include "../tests/streams/CaptionProgramme.h"
#include "kivcaptioning/CaptioningData.h"

namespace {

using namespace kivcaptioning;
using kivmediatypes::TickTime;

constexpr std::int64_t kSeconds = 2 * 60 * 60;
constexpr std::int64_t kTenMinutes = 10 * 60;
constexpr int kRequests = 1000;
const kivmediatypes::FrameRate kRate = kivmediatypes::kFrameRate_29_97;
const kivcore::geom::RectT<int> kFrame{0, 0, 1920, 1080};

double Median(std::vector<double> values) {
  if (values.empty()) return 0.0;
  const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  return *middle;
}

// Whether a visible window holds a character: the requests should mostly land on captions.
bool ShowsText(const CaptioningRenderableModel& model) {
  for (int id = 0; id < CaptioningRenderableModel::kMaxWindows; ++id) {
    const auto window = model.GetWindow(id);
    if (!window || !window->GetVisible()) continue;
    std::vector<CaptioningRenderableModelWindow::RowPtr> rows;
    window->GetRows(rows);
    for (const auto& row : rows) {
      std::vector<CaptioningRenderableModelRow::CellPtr> cells;
      if (row) row->GetCells(cells);
      if (std::any_of(cells.begin(), cells.end(), [](const auto& cell) { return cell != nullptr; })) return true;
    }
  }
  return false;
}

void RandomAccess(benchmark::State& state, StreamFormat format) {
  const CaptionTrackList tracks = testutil::MakeProgramme(format, kSeconds);
  std::mt19937_64 random(19);
  std::uniform_int_distribution<std::int64_t> frames(
      0, TickTime(kSeconds * kivmediatypes::kTicksPerSecond).ToFrame64(kRate) - 1);
  std::vector<std::int64_t> requests(kRequests);
  for (auto& frame : requests) frame = frames(random);

  std::vector<double> all, first, last;
  int shown = 0;
  for (auto _ : state) {
    all.clear();
    first.clear();
    last.clear();
    shown = 0;
    std::shared_ptr<CaptioningRenderableModel> model;
    for (const std::int64_t frame : requests) {
      const TickTime time(frame, kRate);
      const auto begin = std::chrono::steady_clock::now();
      GetModelFromData(tracks, kRate, time, format, model, kFrame, 0, 32);
      const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - begin;
      all.push_back(took.count());
      const double seconds = time.ToSeconds();
      if (seconds < kTenMinutes) first.push_back(took.count());
      if (seconds >= kSeconds - kTenMinutes) last.push_back(took.count());
      if (model && ShowsText(*model)) ++shown;
    }
    benchmark::DoNotOptimize(model.get());
  }
  const double firstMedian = Median(first);
  state.counters["median_ms"] = Median(all);
  state.counters["first10min_median_ms"] = firstMedian;
  state.counters["last10min_median_ms"] = Median(last);
  state.counters["last_over_first"] = firstMedian > 0.0 ? Median(last) / firstMedian : 0.0;
  state.counters["requests"] = static_cast<double>(all.size());
  state.counters["showing_text"] = shown;
}

void BM_ModelFromData608RandomAccess(benchmark::State& state) { RandomAccess(state, kStreamFormat_608_CC1); }
BENCHMARK(BM_ModelFromData608RandomAccess)->Unit(benchmark::kMillisecond);

void BM_ModelFromData708RandomAccess(benchmark::State& state) { RandomAccess(state, kStreamFormat_708_Service1); }
BENCHMARK(BM_ModelFromData708RandomAccess)->Unit(benchmark::kMillisecond);

}  // namespace
