#!/usr/bin/env bash
# Times CEA-608 decoding of one programme against libcaption on the same byte pairs: 10,000
# pop-on captions of two full 32-column rows on CC1, one every 2.16 s (the programme of
# bench/Caption608Programme.h). The library encodes it once; its field-1 pairs go to a file
# that both drivers read. The library decodes the pairs through
# EncodedStream::ConvertToCaptioningDataModel; libcaption plays each pair through
# caption_frame_decode and reads every finished caption out as text. Each side runs five
# times in turn, and the medians are compared.
#   scripts/time-cea608-peer.sh [BUILD_DIR]
# libcaption is built outside the tree, in a scratch folder, from /work/shared/peers.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
peer=${KIV_LIBCAPTION_SOURCE:-$root/../shared/peers/libcaption}
if [[ ! -f $build/libkivcaptioning.so || ! -d $peer/caption ]]; then
  echo "usage: $0 [BUILD_DIR]   (needs $build/libkivcaptioning.so and libcaption's source at $peer)"
  exit 2
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
peerBuild=${KIV_LIBCAPTION_BUILD:-/tmp/kiv-libcaption-build}
if [[ ! -f $peerBuild/libcaption.a ]]; then
  cmake -S "$peer" -B "$peerBuild" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_EXAMPLES=OFF -DENABLE_RE2C=OFF >/dev/null
  ninja -C "$peerBuild" caption >/dev/null
fi

# Our driver: "write FILE" encodes the programme and writes its pairs; "time FILE RUNS" decodes
# them. A record is the chunk's time in ticks (8 bytes, little-endian) and the two bytes of
# field 1 with their parity.
cat >"$work/ours.cpp" <<'EOF'
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Caption608Programme.h"
#include "kivcaptioning/CaptioningData.h"
#include "kivcaptioning/CaptionTrackList.h"
#include "kivcaptioning/EncodedStream.h"

using namespace kivcaptioning;
using kivmediatypes::TickTime;

namespace {

int Write(const char* path) {
  const CaptionTrackList tracks = kivbench::BuildProgramme();
  EncodedStream stream;
  EncodeCaptions(tracks, kStreamFormat_608_CC1, kivmediatypes::kFrameRate_29_97, stream);
  DataChunkVector chunks;
  stream.GetData(chunks);
  std::ofstream out(path, std::ios::binary);
  for (const DataChunkPtr& chunk : chunks) {
    if (chunk->mData.size() < 2) continue;
    const std::int64_t ticks = chunk->mTime.GetTicks();
    out.write(reinterpret_cast<const char*>(&ticks), sizeof ticks);
    out.put(static_cast<char>(chunk->mData[0])).put(static_cast<char>(chunk->mData[1]));
  }
  std::printf("%zu pairs\n", chunks.size());
  return out ? 0 : 1;
}

int Time(const char* path, int runs) {
  std::ifstream in(path, std::ios::binary);
  DataChunkVector chunks;
  std::int64_t ticks = 0;
  char pair[2];
  while (in.read(reinterpret_cast<char*>(&ticks), sizeof ticks) && in.read(pair, 2)) {
    chunks.push_back(new DataChunk(TickTime(ticks), BinaryData{static_cast<std::uint8_t>(pair[0]),
                                                                static_cast<std::uint8_t>(pair[1]), 0x80, 0x80}));
  }
  EncodedStream stream;
  stream.SetData(kStreamFormat_608_CC1, chunks);
  std::vector<double> seconds;
  std::size_t captions = 0;
  for (int run = 0; run < runs; ++run) {
    const auto start = std::chrono::steady_clock::now();
    const auto tracks = stream.ConvertToCaptioningDataModel(nullptr);
    seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    const auto list = tracks->GetCaptionList(kStreamFormat_608_CC1);
    captions = list ? list->GetNumCaptions() : 0;
  }
  std::sort(seconds.begin(), seconds.end());
  std::printf("%zu %.6f\n", captions, seconds[seconds.size() / 2]);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "write") == 0) return Write(argv[2]);
  if (argc >= 4 && std::strcmp(argv[1], "time") == 0) return Time(argv[2], std::atoi(argv[3]));
  return 2;
}
EOF

# libcaption's driver: the same records, a caption counted and read out when the frame says
# one is ready.
cat >"$work/peer.c" <<'EOF'
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#include "caption.h"

static double Now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

static int Compare(const void* a, const void* b) {
  const double x = *(const double*)a, y = *(const double*)b;
  return (x > y) - (x < y);
}

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  FILE* in = fopen(argv[1], "rb");
  if (!in) return 1;
  size_t count = 0, capacity = 1 << 20;
  int64_t* times = malloc(capacity * sizeof *times);
  uint16_t* pairs = malloc(capacity * sizeof *pairs);
  unsigned char record[10];
  while (fread(record, 1, sizeof record, in) == sizeof record) {
    if (count == capacity) {
      capacity *= 2;
      times = realloc(times, capacity * sizeof *times);
      pairs = realloc(pairs, capacity * sizeof *pairs);
    }
    int64_t ticks = 0;
    for (int i = 7; i >= 0; --i) ticks = ticks * 256 + record[i];
    times[count] = ticks;
    pairs[count++] = (uint16_t)(record[8] << 8 | record[9]);
  }
  fclose(in);
  const int runs = atoi(argv[2]);
  double* seconds = malloc((size_t)runs * sizeof *seconds);
  size_t captions = 0;
  static utf8_char_t text[CAPTION_FRAME_TEXT_BYTES];
  for (int run = 0; run < runs; ++run) {
    caption_frame_t frame;
    caption_frame_init(&frame);
    captions = 0;
    const double start = Now();
    for (size_t i = 0; i < count; ++i) {
      if (caption_frame_decode(&frame, pairs[i], (double)times[i] / 254016000000.0) == LIBCAPTION_READY) {
        captions += caption_frame_to_text(&frame, text) > 0;
      }
    }
    seconds[run] = Now() - start;
  }
  qsort(seconds, (size_t)runs, sizeof *seconds, Compare);
  printf("%zu %.6f\n", captions, seconds[runs / 2]);
  return 0;
}
EOF

c++ -O2 -std=c++20 -DNDEBUG -I"$root/bench" -I"$root/include" -I"$root/platform/include" "$work/ours.cpp" -o "$work/ours" \
  -L"$build" -Wl,-rpath,"$build" -lkivcaptioning -lkivplatform
cc -O2 -I"$peer/caption" "$work/peer.c" -o "$work/peer" "$peerBuild/libcaption.a" -lm
"$work/ours" write "$work/pairs.bin"
runs=5
read -r ourCaptions ourSeconds < <("$work/ours" time "$work/pairs.bin" $runs)
read -r peerCaptions peerSeconds < <("$work/peer" "$work/pairs.bin" $runs)
awk -v oc="$ourCaptions" -v os="$ourSeconds" -v pc="$peerCaptions" -v ps="$peerSeconds" 'BEGIN {
  printf "library:    %d captions in %.1f ms, %.0f captions/s\n", oc, os * 1000, 10000 / os
  printf "libcaption: %d captions ready in %.1f ms, %.0f captions/s\n", pc, ps * 1000, 10000 / ps
  printf "time ratio library / libcaption: %.2fx\n", os / ps
}'
