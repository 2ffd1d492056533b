// CEA-708 decoding of a two-hour programme at 29.97 frames per second carrying one service:
// live roll-up text in every frame, and pop-on captions as an encoder writes them. The
// programmes travel in caption distribution packets; each run takes the service's data out
// of every packet and decodes it, as the encoded-stream conversion does.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <utility>

#include "cea708/Caption708Decoder.h"
#include "cea708/CaptionDistributionPacketReader.h"
#include "cea708/CaptionDistributionPacketWriter.h"

namespace {

using namespace kivcaptioning;
using kivmediatypes::TickTime;

constexpr std::int64_t kFrames = 2 * 60 * 60 * 30000 / 1001;  // 215784
const kivmediatypes::FrameRate kRate = kivmediatypes::kFrameRate_29_97;

DataChunkPtr MakeChunk(std::int64_t frame, BinaryData bytes) {
  return DataChunkPtr(new DataChunk(TickTime(frame, kRate), std::move(bytes)));
}

void Append(BinaryData& bytes, std::initializer_list<std::uint8_t> codes) { bytes.insert(bytes.end(), codes); }

std::uint8_t Letter(std::int64_t n) { return static_cast<std::uint8_t>('a' + n % 26); }

// A visible three-row roll-up window at the bottom, two characters a frame, a carriage return
// every 32 characters and a new window every minute.
DataChunkVector RollUpProgramme() {
  DataChunkVector chunks;
  std::int64_t column = 0;
  for (std::int64_t frame = 0; frame < kFrames; ++frame) {
    BinaryData bytes;
    if (frame % 1798 == 0) {
      Append(bytes, {0x8C, 0xFF, 0x98, 0x20, 0x4B, 0x50, 0x72, 0x1F, 0x11, 0x92, 0x02, 0x00, 0x0D});
      column = 0;
    }
    if (column == 32) {
      Append(bytes, {0x0D});
      column = 0;
    }
    // A colour change at the start of every line.
    if (column == 0) Append(bytes, {0x91, static_cast<std::uint8_t>(frame % 2 ? 0x3F : 0x3C), 0xC0, 0x00});
    Append(bytes, {Letter(frame), Letter(frame + 7)});
    column += 2;
    chunks.push_back(MakeChunk(frame, std::move(bytes)));
  }
  return chunks;
}

// A two-row pop-on caption every two seconds, built in the hidden window of alternating
// parity and flipped on: seven chunks of commands in every 60 frames.
DataChunkVector PopOnProgramme() {
  DataChunkVector chunks;
  for (std::int64_t start = 0; start + 60 <= kFrames; start += 60) {
    const auto window = static_cast<std::uint8_t>((start / 60) % 2);
    const auto other = static_cast<std::uint8_t>(1 - window);
    chunks.push_back(MakeChunk(start, BinaryData{0x8C, static_cast<std::uint8_t>(1u << window)}));
    chunks.push_back(
        MakeChunk(start + 1, BinaryData{static_cast<std::uint8_t>(0x98 + window), 0x00, 0x4B, 0x50, 0x71, 0x1F, 0x11}));
    for (std::int64_t row = 0; row < 2; ++row) {
      BinaryData first{0x91, 0x3F, 0xC0, 0x00, 0x92, static_cast<std::uint8_t>(row), 0x00};
      for (int i = 0; i < 12; ++i) first.push_back(Letter(start + row + i));
      first.push_back(0x03);
      chunks.push_back(MakeChunk(start + 2 + 2 * row, std::move(first)));
      BinaryData rest;
      for (int i = 12; i < 31; ++i) rest.push_back(Letter(start + row + i));
      rest.push_back(0x03);
      chunks.push_back(MakeChunk(start + 3 + 2 * row, std::move(rest)));
    }
    chunks.push_back(MakeChunk(start + 59, BinaryData{0x88, static_cast<std::uint8_t>(1u << other), 0x8B, 0xFF}));
  }
  return chunks;
}

// Each chunk of service-1 data as one service block in a wrapped packet of its frame.
DataChunkVector InPackets(const DataChunkVector& serviceData) {
  DataChunkVector packets;
  std::uint8_t sequence = 0;
  const Captioning708ServiceInfoMap infos;
  for (const auto& chunk : serviceData) {
    // The service block: header (service 1, size), then the data.
    BinaryData block(chunk->mData.size() + 1);
    block[0] = static_cast<std::uint8_t>(0x20 | chunk->mData.size());
    std::copy(chunk->mData.begin(), chunk->mData.end(), block.begin() + 1);
    BinaryData section;
    BinaryData cdp;
    BinaryData wrapped;
    if (!BuildCCDataSection({}, block, chunk->mTime, kRate, 1, sequence, section) ||
        !BuildCaptionDistributionPacket(section, chunk->mTime, kRate, false, infos, cdp) ||
        !WrapInAncillaryPacket(cdp, wrapped)) {
      return {};
    }
    packets.push_back(DataChunkPtr(new DataChunk(chunk->mTime, std::move(wrapped))));
  }
  return packets;
}

void Decode(benchmark::State& state, const DataChunkVector& packets) {
  if (packets.empty()) {
    state.SkipWithError("packets could not be written");
    return;
  }
  const TickTime end = packets.back()->mTime + TickTime(10594584000LL);
  std::size_t captions = 0;
  for (auto _ : state) {
    DataChunkVector serviceData;
    serviceData.reserve(packets.size());
    Captioning708ServiceInfoMap infos;
    for (const auto& packet : packets) {
      DataChunkPtr data(new DataChunk(packet->mTime, BinaryData()));
      if (Extract708ServiceDataFrom708Stream(packet->mData, kStreamFormat_708_Service1, data->mData, infos) ==
          kCDPError_None) {
        serviceData.push_back(std::move(data));
      }
    }
    std::shared_ptr<CaptionList> list;
    Decode708ServiceCaptions(serviceData, kStreamFormat_708_Service1, end, false, false,
                             kCaptioningLanguageCode_English, list);
    captions = list->GetNumCaptions();
    benchmark::DoNotOptimize(list.get());
  }
  state.counters["frames/s"] =
      benchmark::Counter(static_cast<double>(state.iterations() * kFrames), benchmark::Counter::kIsRate);
  state.counters["packets"] = static_cast<double>(packets.size());
  state.counters["captions"] = static_cast<double>(captions);
}

void BM_Decode708RollUpProgramme(benchmark::State& state) { Decode(state, InPackets(RollUpProgramme())); }
BENCHMARK(BM_Decode708RollUpProgramme)->Unit(benchmark::kMillisecond);

void BM_Decode708PopOnProgramme(benchmark::State& state) { Decode(state, InPackets(PopOnProgramme())); }
BENCHMARK(BM_Decode708PopOnProgramme)->Unit(benchmark::kMillisecond);

// The reset-point search weighs every frame's service data with a decoder of its own.
void BM_Weigh708RollUpProgramme(benchmark::State& state) {
  const DataChunkVector chunks = RollUpProgramme();
  std::int64_t resets = 0;
  for (auto _ : state) {
    resets = 0;
    for (const auto& chunk : chunks) resets += Get708ResetWeight(chunk, false) ? 1 : 0;
    benchmark::DoNotOptimize(resets);
  }
  state.counters["frames/s"] =
      benchmark::Counter(static_cast<double>(state.iterations() * kFrames), benchmark::Counter::kIsRate);
  state.counters["resets"] = static_cast<double>(resets);
}
BENCHMARK(BM_Weigh708RollUpProgramme)->Unit(benchmark::kMillisecond);

}  // namespace
