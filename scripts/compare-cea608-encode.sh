#!/usr/bin/env bash
# Compares what EncodeCaptions writes for CEA-608 between two built trees, byte for byte:
# the benchmark programme (bench/Caption608Programme.h), the random broadcast programmes of
# the round-trip tests (CC1, CC1+CC2, CC1 to CC4, and CC1+CC3 as caption distribution
# packets) at four rates, dense and overlapping lists of every caption type with styled spans,
# long rows and characters of every set on CC1 to CC4, and a few fixed lists. The chunks
# (time and bytes) and the log lines of both trees must be the same. A small driver is built
# against each tree's headers and shared libraries in a scratch folder; nothing is written to
# either tree. Nothing here is needed by the tests.
#   scripts/compare-cea608-encode.sh REFERENCE_TREE [TREE]   (each with its Release build in build/)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
reference=${1:?usage: $0 REFERENCE_TREE [TREE]}
ours=${2:-$root}
for tree in "$reference" "$ours"; do
  if [[ ! -f $tree/build/libkivcaptioning.so || ! -f $tree/bench/Caption608Programme.h ]]; then
    echo "no built tree at $tree (build/libkivcaptioning.so and bench/Caption608Programme.h are needed)"
    exit 2
  fi
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat >"$work/driver.cpp" <<'EOF'
// Writes every chunk (time, bytes) EncodeCaptions gives for each list; the log goes to stderr.
#include <cstdio>
#include <memory>
#include <vector>

#include "Caption608Programme.h"
#include "BroadcastRoundTripGenerator.h"
#include "kivcaptioning/CaptioningData.h"
#include "kivcaptioning/EncodedStream.h"

using namespace kivcaptioning;
using namespace kivcaptioning::testutil;
using kivmediatypes::TickTime;

static void Dump(const char* name, const CaptionTrackList& tracks, StreamFormat format, const kivmediatypes::FrameRate& rate) {
  EncodedStream stream;
  EncodeCaptions(tracks, format, rate, stream);
  std::printf("== %s %d chunks=%zu\n", name, int(format), stream.GetNumberOfDataChunks());
  DataChunkVector chunks;
  stream.GetData(chunks);
  for (const auto& c : chunks) {
    std::printf("%lld", (long long)c->mTime.GetTicks());
    for (auto b : c->mData) std::printf(" %02x", b);
    std::printf("\n");
  }
}

static std::shared_ptr<CaptionTextParagraph> Row(int row, int col, const char16_t* text, TextSpanAttributes a) {
  auto span = std::make_shared<CaptionTextSpan>();
  span->SetCaptionText(text);
  span->SetTextSpanStyleAttributes(a);
  auto p = std::make_shared<CaptionTextParagraph>();
  p->AppendCaptionTextSpan(span);
  p->SetCaptionPosition(Position(boost::rational<int>(col, 32), boost::rational<int>(row, 15)));
  return p;
}

// Dense, overlapping and styled captions of every type, with rows of several spans.
static std::shared_ptr<CaptionList> Dense(StreamFormat format, std::uint64_t seed, int count, bool overlap) {
  ProgrammeRandom r(seed);
  auto list = std::make_shared<CaptionList>();
  list->SetStreamFormat(format);
  const std::int64_t tpf = kivmediatypes::kFrameRate_29_97.GetTicksPerFrame();
  std::int64_t t = r.Between(0, 40) * tpf + (r.OneIn(3) ? r.Between(1, tpf - 1) : 0);
  static const CaptionType kTypes[] = {kCaptionType_PopOn, kCaptionType_RollUp2, kCaptionType_RollUp3,
                                       kCaptionType_RollUp4, kCaptionType_PaintOn};
  static const CaptioningColor kColors[] = {kCaptioningColor_White, kCaptioningColor_Green, kCaptioningColor_Blue,
                                            kCaptioningColor_Cyan, kCaptioningColor_Red, kCaptioningColor_Yellow,
                                            kCaptioningColor_Magenta, kCaptioningColor_Black, kCaptioningColor_Transparent};
  static const char16_t* kTexts[] = {u"Hello", u"  two spaces", u" x", u"\u266a\u266a\u266a", u"caf\u00e9 {x}|~",
                                     u"A very long row of text that goes past the thirty-two columns", u"\u00ae\u00ae",
                                     u"tab`\n", u"", u"Jo's *star*"};
  for (int i = 0; i < count; ++i) {
    auto c = std::make_shared<Caption>();
    c->SetCaptionType(kTypes[r.Between(0, 4)]);
    const int rows = int(r.Between(1, 4));
    for (int k = 0; k < rows; ++k) {
      auto p = std::make_shared<CaptionTextParagraph>();
      const int spans = int(r.Between(1, 3));
      for (int s = 0; s < spans; ++s) {
        TextSpanAttributes a;
        a.SetForegroundColor(kColors[r.Between(0, 8)]);
        CaptioningColor bg = kColors[r.Between(0, 8)];
        if (r.OneIn(4)) bg = bg.GetWithAlpha(0.33333334f);
        a.SetBackgroundColor(bg);
        a.SetFontStyle(TextSpanAttributes::FontStyle(r.Between(0, 3)));
        a.SetUnderlined(r.OneIn(3));
        auto span = std::make_shared<CaptionTextSpan>();
        span->SetCaptionText(kTexts[r.Between(0, 9)]);
        span->SetTextSpanStyleAttributes(a);
        p->AppendCaptionTextSpan(span);
      }
      p->SetCaptionPosition(Position(boost::rational<int>(int(r.Between(0, 31)), 32), boost::rational<int>(int(r.Between(0, 14)), 15)));
      c->AppendCaptionTextParagraph(p);
    }
    const std::int64_t len = r.Between(1, 120) * tpf / (r.OneIn(4) ? 3 : 1);
    c->SetBeginTime(TickTime(t));
    c->SetEndTime(TickTime(t + len));
    list->InsertCaption(c);
    t += overlap ? r.Between(-20, 80) * tpf / 2 + len / 2 : len + r.Between(0, 30) * tpf;
    if (t < 0) t = 0;
  }
  return list;
}

int main() {
  Dump("programme", kivbench::BuildProgramme(), kStreamFormat_608_CC1, kivmediatypes::kFrameRate_29_97);
  const std::vector<kivmediatypes::FrameRate> rates{kivmediatypes::kFrameRate_29_97, kivmediatypes::kFrameRate_25,
                                                     kivmediatypes::kFrameRate_59_94, kivmediatypes::kFrameRate_23_976};
  int n = 0;
  for (const auto& rate : rates) {
    ++n;
    Dump("random1", RandomProgrammes({kStreamFormat_608_CC1}, rate, 11 + n, 600), kStreamFormat_608_CC1, rate);
    Dump("random12", RandomProgrammes({kStreamFormat_608_CC1, kStreamFormat_608_CC2}, rate, 21 + n, 600), kStreamFormat_608_CC1, rate);
    Dump("random1234", RandomProgrammes({kStreamFormat_608_CC1, kStreamFormat_608_CC2, kStreamFormat_608_CC3, kStreamFormat_608_CC4}, rate, 31 + n, 600), kStreamFormat_608_CC1, rate);
    Dump("random13-708", RandomProgrammes({kStreamFormat_608_CC1, kStreamFormat_608_CC3}, rate, 41 + n, 300), kStreamFormat_708_Any, rate);
  }
  for (std::uint64_t seed = 1; seed <= 12; ++seed) {
    for (bool overlap : {false, true}) {
      CaptionTrackList one;
      one.InsertCaptionList(Dense(kStreamFormat_608_CC1, seed, 300, overlap), kStreamFormat_608_CC1, false);
      Dump("dense1", one, kStreamFormat_608_CC1, kivmediatypes::kFrameRate_29_97);
      CaptionTrackList two;
      two.InsertCaptionList(Dense(kStreamFormat_608_CC1, seed * 3, 300, overlap), kStreamFormat_608_CC1, false);
      two.InsertCaptionList(Dense(kStreamFormat_608_CC2, seed * 5, 300, overlap), kStreamFormat_608_CC2, false);
      two.InsertCaptionList(Dense(kStreamFormat_608_CC3, seed * 7, 200, overlap), kStreamFormat_608_CC3, false);
      two.InsertCaptionList(Dense(kStreamFormat_608_CC4, seed * 11, 200, overlap), kStreamFormat_608_CC4, false);
      Dump("dense1234", two, kStreamFormat_608_CC1, seed % 2 ? kivmediatypes::kFrameRate_29_97 : kivmediatypes::kFrameRate_25);
    }
  }
  // Fixed small cases.
  TextSpanAttributes plain;
  plain.SetForegroundColor(kCaptioningColor_White);
  plain.SetBackgroundColor(kCaptioningColor_Transparent);
  for (CaptionType type : {kCaptionType_PopOn, kCaptionType_RollUp2, kCaptionType_RollUp3, kCaptionType_RollUp4, kCaptionType_PaintOn}) {
    auto list = std::make_shared<CaptionList>();
    list->SetStreamFormat(kStreamFormat_608_CC2);
    for (int i = 0; i < 20; ++i) {
      auto c = std::make_shared<Caption>();
      c->SetCaptionType(type);
      c->AppendCaptionTextParagraph(Row(13, i % 7, u"Caption #1", plain));
      if (i % 2) c->AppendCaptionTextParagraph(Row(14, 10, u"\u266a second row \u266a", plain));
      c->SetBeginTime(TickTime(i * 40, kivmediatypes::kFrameRate_29_97));
      c->SetEndTime(TickTime(i * 40 + 38 + (i % 3) * 2, kivmediatypes::kFrameRate_29_97));
      list->InsertCaption(c);
    }
    CaptionTrackList tracks;
    tracks.InsertCaptionList(list, kStreamFormat_608_CC2, false);
    Dump("fixed", tracks, kStreamFormat_608_CC1, kivmediatypes::kFrameRate_29_97);
  }
  return 0;
}
EOF

for side in reference ours; do
  tree=${!side}
  c++ -std=c++20 -O1 -DBOOST_ALL_NO_LIB -I"$tree/include" -I"$tree/platform/include" -I"$tree/bench" \
    -I"$tree/tests/streams" "$work/driver.cpp" -o "$work/driver-$side" -L"$tree/build" -lkivcaptioning \
    -lkivplatform -Wl,-rpath,"$tree/build"
  "$work/driver-$side" >"$work/chunks-$side" 2>"$work/log-$side"
done
lists=$(grep -c '^==' "$work/chunks-ours" || true)
chunks=$(grep -vc '^==' "$work/chunks-ours" || true)
logs=$(wc -l <"$work/log-ours")
if cmp -s "$work/chunks-reference" "$work/chunks-ours" && cmp -s "$work/log-reference" "$work/log-ours"; then
  echo "same: $lists lists, $chunks chunks, $logs log lines"
  exit 0
fi
echo "the trees differ ($lists lists, $chunks chunks, $logs log lines here):"
diff <(grep '^==' "$work/chunks-reference") <(grep '^==' "$work/chunks-ours") || true
cmp "$work/chunks-reference" "$work/chunks-ours" || true
cmp "$work/log-reference" "$work/log-ours" || true
exit 1
