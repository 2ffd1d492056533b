#!/usr/bin/env bash
# Times CEA-608 encoding of the benchmark programme (10,000 pop-on captions of two full
# 32-column rows on CC1, one every 2.16 s) through the library's EncodeCaptions against
# libcaption encoding the same captions, in interleaved runs, and prints the medians and
# their ratio. libcaption is built from ../shared/peers/libcaption in a scratch folder with a
# small driver written there; nothing of it enters the tree or the test command. Wall time
# on a shared machine swings, so the instructions each side executes are counted too, with
# valgrind's callgrind where it is installed (KIV_COUNT_INSTRUCTIONS=0 leaves that out): for
# the library, EncodeCaptions and the release of its stream; for libcaption, its driver's main.
#   scripts/time-cea608-encode-peer.sh [KIV_BENCH] [ROUNDS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bench=${1:-$root/build/kiv_bench}
rounds=${2:-5}
peer_source=${KIV_LIBCAPTION:-$root/../shared/peers/libcaption}
if [[ ! -x $bench ]]; then
  echo "usage: $0 [kiv_bench] [rounds]   (no $bench; configure with -DKIV_BENCH=ON)"
  exit 2
fi
if [[ ! -f $peer_source/caption/caption.h ]]; then
  echo "no libcaption source at $peer_source (set KIV_LIBCAPTION)"
  exit 2
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The peer writes into its source folder when configured, so it is built from a copy.
cp -r "$peer_source" "$work/libcaption"
cmake -S "$work/libcaption" -B "$work/libcaption-build" -DCMAKE_BUILD_TYPE=Release -DENABLE_RE2C=OFF \
  -DCMAKE_POLICY_VERSION_MINIMUM=3.5 >"$work/configure.log" 2>&1 || { cat "$work/configure.log"; exit 1; }
cmake --build "$work/libcaption-build" --target caption -j 4 >"$work/build.log" 2>&1 || { cat "$work/build.log"; exit 1; }
library=$(find "$work/libcaption-build" -name 'libcaption.a' | head -n 1)

# Each caption: its rows written to the back buffer, encoded as pop-on data (ENM, RCL, the
# preambles and characters, EOC), then the clear at its end, as the library's stream has.
cat >"$work/driver.c" <<'EOF'
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#include "caption.h"
#include "mpeg.h"

static double Now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

int main(int argc, char** argv) {
  const int count = argc > 1 ? atoi(argv[1]) : 10000;
  size_t bytes = 0;
  const double start = Now();
  for (int i = 0; i < count; ++i) {
    caption_frame_t frame;
    caption_frame_init(&frame);
    frame.write = &frame.back;
    for (int row = 13; row <= 14; ++row) {
      for (int column = 0; column < 32; ++column) {
        const char letter[2] = {(char)('a' + (i + column) % 26), 0};
        caption_frame_write_char(&frame, row, column, eia608_style_white, 0, letter);
      }
    }
    frame.timestamp = 1.0 + i * 2.16;
    sei_t sei;
    sei_from_caption_frame(&sei, &frame);
    bytes += sei_render_size(&sei);
    sei_free(&sei);
    sei_from_caption_clear(&sei);
    bytes += sei_render_size(&sei);
    sei_free(&sei);
  }
  const double seconds = Now() - start;
  printf("%.6f %zu\n", seconds, bytes);
  return bytes == 0;
}
EOF
cc -O2 -I"$work/libcaption/caption" "$work/driver.c" "$library" -lm -o "$work/driver"

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
: >"$work/ours"
: >"$work/peer"
for ((r = 0; r < rounds; ++r)); do
  "$bench" --benchmark_filter='^BM_EncodeCaptions608Programme$' --benchmark_format=csv 2>/dev/null |
    awk -F, '/BM_EncodeCaptions608Programme/ { print $3 / 1000 }' >>"$work/ours"  # real time, ms to s
  "$work/driver" 10000 | awk '{ print $1 }' >>"$work/peer"
done
ours=$(median <"$work/ours")
peer=$(median <"$work/peer")
awk -v o="$ours" -v p="$peer" 'BEGIN {
  printf "EncodeCaptions: %.2f ms (%.0f captions/s)\n", o * 1000, 10000 / o
  printf "libcaption:     %.2f ms (%.0f captions/s)\n", p * 1000, 10000 / p
  printf "ratio (ours / libcaption): %.2f\n", o / p
}'

if [[ ${KIV_COUNT_INSTRUCTIONS:-1} != 0 ]] && command -v valgrind >/dev/null; then
  # Collected instructions and, for the library, the benchmark's iterations they cover.
  collected() { awk '/Collected :/ { gsub(/,/, "", $NF); print $NF }' "$1"; }
  valgrind --tool=callgrind --callgrind-out-file="$work/ours.cg" --toggle-collect='kivcaptioning::EncodeCaptions*' \
    --toggle-collect='kivcaptioning::EncodedStream::~EncodedStream*' "$bench" \
    --benchmark_filter='^BM_EncodeCaptions608Programme$' --benchmark_min_time=0.001 --benchmark_format=csv \
    >"$work/ours.csv" 2>"$work/ours.vg"
  iterations=$(awk -F, '/BM_EncodeCaptions608Programme/ { print $2 }' "$work/ours.csv")
  valgrind --tool=callgrind --callgrind-out-file="$work/peer.cg" --toggle-collect=main "$work/driver" 10000 \
    >/dev/null 2>"$work/peer.vg"
  awk -v o="$(collected "$work/ours.vg")" -v n="$iterations" -v p="$(collected "$work/peer.vg")" 'BEGIN {
    o /= n
    printf "instructions, EncodeCaptions and release: %.1f M (%.0f a caption)\n", o / 1e6, o / 10000
    printf "instructions, libcaption:                 %.1f M (%.0f a caption)\n", p / 1e6, p / 10000
    printf "instruction ratio (ours / libcaption): %.2f\n", o / p
  }'
fi
