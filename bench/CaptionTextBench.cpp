// Costs of one caption as its text grows: packing its spans after a styling call, and laying
// out its free-positioned lines. Each should grow with the text alone, as JSON and caption
// files can hold captions far larger than any screen.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <random>

#include "kivcaptioning/Caption.h"

namespace {

using kivcaptioning::Caption;
using kivcaptioning::CaptionTextParagraph;
using kivcaptioning::CaptionTextSpan;
using kivcaptioning::ParagraphStyleAttributes;
using kivcaptioning::Position;
using kivcaptioning::TextSpanAttributes;
using Rational = boost::rational<int>;

constexpr int kColumns = 32;
constexpr int kRows = 15;

std::shared_ptr<CaptionTextSpan> Span(const char16_t* text, const TextSpanAttributes& style) {
  auto span = std::make_shared<CaptionTextSpan>();
  span->SetCaptionText(text);
  span->SetTextSpanStyleAttributes(style);
  return span;
}

// Runs of two spans of one style, then an empty span: one span in three is merged away,
// one dropped.
CaptionTextParagraph MixedSpans(std::int64_t count) {
  TextSpanAttributes plain;
  TextSpanAttributes italic;
  italic.SetItalicized(true);
  CaptionTextParagraph paragraph;
  for (std::int64_t i = 0; i < count; ++i) {
    const TextSpanAttributes& style = (i / 3) % 2 == 0 ? plain : italic;
    paragraph.AppendCaptionTextSpan(Span(i % 3 == 2 ? u"" : u"word ", style));
  }
  return paragraph;
}

// Runs work on a fresh copy of source each time; making and freeing the copy is not timed.
template <class Object, class Work>
void TimeOnCopies(benchmark::State& state, const Object& source, Work work) {
  for (auto _ : state) {
    state.PauseTiming();
    auto copy = std::make_unique<Object>(source);
    state.ResumeTiming();
    work(*copy);
    state.PauseTiming();
    copy.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_PackSpans(benchmark::State& state) {
  TimeOnCopies(state, MixedSpans(state.range(0)), [](CaptionTextParagraph& paragraph) {
    paragraph.PackSpansWithMatchingStyle();
    benchmark::DoNotOptimize(paragraph.GetNumSpans());
  });
}
BENCHMARK(BM_PackSpans)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Stripping the styling of alternately styled spans leaves one span of all the text.
void BM_StripSpanStyling(benchmark::State& state) {
  TextSpanAttributes bold;
  bold.SetBolded(true);
  auto paragraph = std::make_shared<CaptionTextParagraph>();
  for (std::int64_t i = 0; i < state.range(0); ++i) {
    paragraph->AppendCaptionTextSpan(Span(u"word ", i % 2 == 0 ? TextSpanAttributes() : bold));
  }
  Caption source;
  source.AppendCaptionTextParagraph(paragraph);
  TimeOnCopies(state, source, [](Caption& caption) {
    caption.SetSRTAndVTTDefaultStyle(false);
    benchmark::DoNotOptimize(caption.GetCaptionTextParagraph(0)->GetNumSpans());
  });
}
BENCHMARK(BM_StripSpanStyling)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Lines without spans: the layout reads only their sizes and places, and lighter lines
// keep the memory that 100,000 of them take from hiding the layout's own growth.
std::shared_ptr<CaptionTextParagraph> FreeLine(int column, int row, int width, int height) {
  auto paragraph = std::make_shared<CaptionTextParagraph>();
  ParagraphStyleAttributes style;
  style.SetAnchorID(ParagraphStyleAttributes::kAnchorID_FreePositioned);
  paragraph->SetParagraphStyleAttributes(style);
  paragraph->SetParagraphLineWidth(width);
  paragraph->SetParagraphLineHeight(height);
  paragraph->SetCaptionPosition(Position(Rational(column, kColumns), Rational(row, kRows)));
  return paragraph;
}

enum class Lines { kStacked, kWithoutHeight, kColliding };

Caption FreeLines(std::int64_t count, Lines lines) {
  std::mt19937 random(7);
  Caption caption;
  for (std::int64_t i = 0; i < count; ++i) {
    const int width = 1 + static_cast<int>(random() % kColumns);
    const int column = static_cast<int>(random() % (kColumns - width + 1));
    switch (lines) {
      case Lines::kStacked:  // each line below the one before: one block that keeps growing
        caption.AppendCaptionTextParagraph(FreeLine(column, static_cast<int>(i % kRows), width, 1));
        break;
      case Lines::kWithoutHeight:  // as read from JSON without line heights: many blocks
        caption.AppendCaptionTextParagraph(FreeLine(column, static_cast<int>(random() % kRows), width, 0));
        break;
      case Lines::kColliding:  // one-row lines anywhere: every block is pushed by those before
        caption.AppendCaptionTextParagraph(FreeLine(column, static_cast<int>(random() % kRows), width, 1));
        break;
    }
  }
  return caption;
}

void BM_FreeLineLayout(benchmark::State& state, Lines lines) {
  TimeOnCopies(state, FreeLines(state.range(0), lines), [](Caption& caption) {
    benchmark::DoNotOptimize(caption.UpdatePositionsFromAnchorID(kColumns, kRows, kivcaptioning::kStreamFormat_608_CC1));
  });
}
// The floor under any layout: one read of every line's rectangle and anchor. Its growth
// past 10,000 lines is the lines' memory leaving the caches, not work.
void BM_ReadEveryLine(benchmark::State& state) {
  TimeOnCopies(state, FreeLines(state.range(0), Lines::kWithoutHeight), [](Caption& caption) {
    std::int64_t sum = 0;
    for (std::size_t i = 0; i < caption.GetNumParagraphs(); ++i) {
      const auto paragraph = caption.GetCaptionTextParagraph(i);
      kivcore::geom::RectT<int> used;
      paragraph->GetUsedRect(kColumns, kRows, used);
      sum += used.top + paragraph->GetParagraphStyleAttributes().GetAnchorID();
    }
    benchmark::DoNotOptimize(sum);
  });
}
BENCHMARK(BM_ReadEveryLine)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

BENCHMARK_CAPTURE(BM_FreeLineLayout, Stacked, Lines::kStacked)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FreeLineLayout, WithoutHeight, Lines::kWithoutHeight)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
// Each block is tested against, and pushed by, every block closed before it, and the
// positions depend on every push; past a bound tied to the grid the rest are laid out
// without collision moves, so each 10x step of lines should cost at most 11x.
BENCHMARK_CAPTURE(BM_FreeLineLayout, Colliding, Lines::kColliding)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
