// CEA-708 encoding of a two-hour programme of 1,500 two-row pop-on captions (one every
// 4.8 s) on service 1, with the same captions on CC1, into one caption distribution packet
// per frame: CEA-608 and CEA-708 encoding, then the packet stream. Frames per second is the
// number of packets made per second of work.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

#include "cea608/Caption608Encoder.h"
#include "cea708/Caption708Encoder.h"
#include "cea708/Caption708PacketStream.h"
#include "cea708/CaptionDistributionPacketReader.h"
#include "kivcaptioning/CaptionTrackList.h"

namespace {

using namespace kivcaptioning;
using kivmediatypes::FrameRate;
using kivmediatypes::TickTime;

constexpr std::int64_t kCaptionCount = 1500;
constexpr std::int64_t kTicksPerMs = kivmediatypes::kTicksPerSecond / 1000;
// Divided by kCaptionCount in MakeList, this gives the step of 4,800 ms. The division is between
// integers, so a count that does not divide it evenly would shorten the programme slightly.
constexpr std::int64_t kProgrammeMs = 2 * 3600 * 1000;

// Makes words of up to six letters: a space falls wherever index plus column is a multiple of 7.
// For index 0 that is columns 0, 7, 14, 21 and 28; for index 1 it is 6, 13, 20 and 27, so the
// breaks move from caption to caption.
std::shared_ptr<CaptionTextParagraph> MakeRow(int row, std::int64_t index) {
  kivcore::UTF16String text(30, u' ');
  for (std::size_t i = 0; i < text.size(); ++i) {
    text[i] = (i + index) % 7 == 0 ? u' ' : static_cast<char16_t>(u'a' + (index + i) % 26);
  }
  auto span = std::make_shared<CaptionTextSpan>();
  span->SetCaptionText(text);
  auto paragraph = std::make_shared<CaptionTextParagraph>();
  paragraph->AppendCaptionTextSpan(span);
  // Starting at 1/32 of the width, 30 characters on a 32-column grid end at 31/32, leaving one
  // column free on each side.
  paragraph->SetCaptionPosition(Position(boost::rational<int>(1, 32), boost::rational<int>(row, 15)));
  ParagraphStyleAttributes style;
  style.SetAnchorID(ParagraphStyleAttributes::kAnchorID_BottomLeft);
  paragraph->SetParagraphStyleAttributes(style);
  return paragraph;
}

// Called once per format, so the CEA-608 and CEA-708 lists hold equal captions but share no
// caption objects.
std::shared_ptr<CaptionList> MakeList(StreamFormat format) {
  auto list = std::make_shared<CaptionList>();
  list->SetStreamFormat(format);
  const std::int64_t step = kProgrammeMs / kCaptionCount;
  for (std::int64_t i = 0; i < kCaptionCount; ++i) {
    auto caption = std::make_shared<Caption>();
    caption->AppendCaptionTextParagraph(MakeRow(13, i));
    caption->AppendCaptionTextParagraph(MakeRow(14, i));
    caption->SetBeginTime(TickTime(i * step * kTicksPerMs));
    // Each caption stays for 4,000 of its 4,800 ms. The last one begins at 7,195,200 ms and ends
    // at 7,199,200, just inside the two hours.
    caption->SetEndTime(TickTime((i * step + 4000) * kTicksPerMs));
    list->InsertCaption(caption);
  }
  return list;
}

CaptionTrackList BuildProgramme() {
  CaptionTrackList tracks;
  tracks.InsertCaptionList(MakeList(kStreamFormat_708_Service1), kStreamFormat_708_Service1, false);
  tracks.InsertCaptionList(MakeList(kStreamFormat_608_CC1), kStreamFormat_608_CC1, false);
  return tracks;
}

// Describes service 1 alone, with default settings; its key matches the CEA-708 list in
// BuildProgramme.
Captioning708ServiceInfoMap ServiceInfos() {
  return {{kStreamFormat_708_Service1, std::make_shared<Captioning708ServiceInfo>()}};
}

// Encodes both caption formats first and then multiplexes them. If either encoder fails, packets
// is left as the caller passed it, which is why the benchmark clears it beforehand and takes an
// empty result as failure.
void EncodeProgramme(const CaptionTrackList& tracks, const FrameRate& rate, DataChunkVector& packets) {
  DataChunkVector chunks608, chunks708;
  if (!Encode608Captions(tracks, rate, chunks608) || !Encode708Captions(tracks, rate, chunks708)) return;
  TickTime end(0);
  // The sequence counter starts from 0 in every call, so each pass does the same work.
  std::uint8_t sequence = 0;
  Mux608And708IntoCDPStream(chunks608, chunks708, ServiceInfos(), rate, TickTime(0), end, sequence, packets);
}

void BM_EncodeProgrammeToPackets(benchmark::State& state, FrameRate rate) {
  const CaptionTrackList tracks = BuildProgramme();
  DataChunkVector packets;
  for (auto _ : state) {
    // Releasing the previous pass's packets happens inside the timed loop and is part of the cost.
    packets.clear();
    EncodeProgramme(tracks, rate, packets);
    benchmark::DoNotOptimize(packets.data());
  }
  if (packets.empty()) state.SkipWithError("no packets");
  state.counters["frames"] = static_cast<double>(packets.size());
  state.counters["frames/s"] =
      benchmark::Counter(static_cast<double>(state.iterations() * packets.size()), benchmark::Counter::kIsRate);
}
// The second argument only names the case, the third is the rate passed in. The 59.94 case covers
// the same captions with about twice as many frames.
BENCHMARK_CAPTURE(BM_EncodeProgrammeToPackets, 29_97, kivmediatypes::kFrameRate_29_97)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EncodeProgrammeToPackets, 59_94, kivmediatypes::kFrameRate_59_94)->Unit(benchmark::kMillisecond);

// The CEA-708 encoder alone: captions to service blocks.
void BM_Encode708Programme(benchmark::State& state, FrameRate rate) {
  const CaptionTrackList tracks = BuildProgramme();
  DataChunkVector blocks;
  for (auto _ : state) {
    blocks.clear();
    Encode708Captions(tracks, rate, blocks);
    benchmark::DoNotOptimize(blocks.data());
  }
  state.counters["blocks"] = static_cast<double>(blocks.size());
  // Counted in captions, not blocks, so the two frame rates can be compared directly.
  state.counters["captions/s"] =
      benchmark::Counter(static_cast<double>(state.iterations() * kCaptionCount), benchmark::Counter::kIsRate);
}
BENCHMARK_CAPTURE(BM_Encode708Programme, 29_97, kivmediatypes::kFrameRate_29_97)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Encode708Programme, 59_94, kivmediatypes::kFrameRate_59_94)->Unit(benchmark::kMillisecond);

// At 50 frames per second a CEA-608 sample (on the encoder's 29.97 grid) takes two frames:
// how late the samples of the programme go out, from their own time to the frame that
// carries their field-1 pair. Each sample opens with its field-2 triplet.
void BM_CEA608LatenessAt50(benchmark::State& state) {
  const FrameRate rate = kivmediatypes::kFrameRate_50;
  const CaptionTrackList tracks = BuildProgramme();
  DataChunkVector chunks608, packets;
  // Encoding stays outside the loop: the time reported is that of the packet stream alone, fed
  // with no CEA-708 data. The lateness is worked out afterwards from the last pass's packets.
  if (!Encode608Captions(tracks, rate, chunks608)) state.SkipWithError("encoding failed");
  for (auto _ : state) {
    packets.clear();
    TickTime end(0);
    std::uint8_t sequence = 0;
    Mux608And708IntoCDPStream(chunks608, {}, ServiceInfos(), rate, TickTime(0), end, sequence, packets);
    benchmark::DoNotOptimize(packets.data());
  }
  // Index of the next CEA-608 chunk to be matched. The n-th field-2 triplet found is paired with
  // chunk n, so this relies on samples leaving in order with none dropped.
  std::size_t sample = 0;
  std::int64_t latest = 0, total = 0;
  for (const DataChunkPtr& packet : packets) {
    detail::ByteSpan cdp;
    BinaryData ccData;
    Captioning708ServiceInfoMap infos;
    // The tests run left to right: ccData is filled by the parse, and its size must be checked
    // before byte 1 is read below.
    if (UnwrapCaptionDistributionPacket(packet->mData, cdp) != kCDPError_None ||
        ParseCaptionDistributionPacket(cdp, ccData, infos) != kCDPError_None || ccData.size() < 4) {
      continue;
    }
    // The low three bits of a triplet's header are its valid flag and type; 5 means valid and
    // field 2. A header of 0xFD gives 5 and matches, 0xFC gives 4, a field-1 triplet, and is
    // passed over.
    if ((ccData[1] & 0x07) != 0x05 || sample >= chunks608.size()) continue;  // not a field-2 triplet
    // The field-1 pair follows one frame later, 20 ms at this rate.
    const TickTime field1 = packet->mTime + TickTime(1, rate);
    const std::int64_t late = (field1 - chunks608[sample]->mTime).GetTicks();
    // Starts from 0, so a sample that went out early would lower the mean but never show here.
    latest = std::max(latest, late);
    total += late;
    ++sample;
  }
  // Reported beside the chunk count so that a difference between the two shows samples that were
  // not matched.
  state.counters["samples"] = static_cast<double>(sample);
  state.counters["chunks"] = static_cast<double>(chunks608.size());
  state.counters["latest_ms"] = static_cast<double>(latest) / kTicksPerMs;
  // With no sample matched the mean is reported as 0 instead of dividing by zero.
  state.counters["mean_ms"] = sample ? static_cast<double>(total) / static_cast<double>(sample) / kTicksPerMs : 0.0;
}
BENCHMARK(BM_CEA608LatenessAt50)->Unit(benchmark::kMillisecond);

}  // namespace
