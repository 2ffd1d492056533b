#include "cea708/Caption708PacketStream.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "cea608/Caption608Codes.h"
#include "cea708/CaptionDistributionPacketLayout.h"
#include "cea708/CaptionDistributionPacketWriter.h"
#include "kivcaptioning/CaptionList.h"
#include "kivcore/Logging.h"

namespace kivcaptioning {

namespace {

using kivmediatypes::FrameRate;
using kivmediatypes::TickTime;

TickTime FrameOf(TickTime time, const FrameRate& rate) { return time.AlignToFrame(rate); }

// The next frame of a queue that has no chunk left: after every frame.
constexpr TickTime kNoChunk{INT64_MAX};

// The chunks of one kind, taken one by one; `next` is the frame the current chunk goes out
// in. Chunks that fall into a frame already passed go out in the frame after it.
class ChunkQueue {
 public:
  ChunkQueue(const DataChunkVector& chunks, const FrameRate& rate) : mChunks(chunks), mRate(rate) {
    SkipNull();
    mNext = Pending() ? FrameOf(Current().mTime, rate) : kNoChunk;
  }

  bool Pending() const { return mIndex < mChunks.size(); }
  const DataChunk& Current() const { return *mChunks[mIndex]; }
  const TickTime& Next() const { return mNext; }
  // The current chunk goes out again in the next frame.
  void Repeat(const TickTime& nextFrame) { mNext = nextFrame; }
  void Advance(const TickTime& nextFrame) {
    ++mIndex;
    SkipNull();
    mNext = Pending() ? std::max(FrameOf(Current().mTime, mRate), nextFrame) : kNoChunk;
  }
  // The frame of the last chunk; -360000 s when there is none.
  TickTime LastFrame() const {
    for (auto it = mChunks.rbegin(); it != mChunks.rend(); ++it) {
      if (*it) return FrameOf((*it)->mTime, mRate);
    }
    return kCaptionList_NoCaptionTime;
  }
  // Chunks before `time`, counted in 8 bits.
  std::uint8_t CountBefore(const TickTime& time) const {
    unsigned count = 0;
    for (const DataChunkPtr& chunk : mChunks) {
      if (chunk && chunk->mTime < time) ++count;
    }
    return static_cast<std::uint8_t>(count);
  }
  TickTime FirstTime() const { return Pending() ? Current().mTime : kCaptionList_OpenEndTime; }

 private:
  void SkipNull() {
    while (mIndex < mChunks.size() && !mChunks[mIndex]) ++mIndex;
  }

  const DataChunkVector& mChunks;
  const FrameRate& mRate;
  std::size_t mIndex = 0;
  TickTime mNext;
};

// What a frame's cc_data carries of a CEA-608 sample; the values are the writer's modes.
enum class SampleFields : int { kBoth = 1, kField1 = 2, kField2 = 3 };

// The counter the span's first packet before `start` began from: `sequence` moved back by
// the DTVCC packets before `start`.
std::uint8_t StartSequence(std::uint8_t sequence, std::uint8_t packetsBefore) {
  const auto back = static_cast<std::uint8_t>(packetsBefore & 3);
  auto start = static_cast<std::uint8_t>(sequence - back);
  if (sequence < back) start = static_cast<std::uint8_t>(start + 4);
  return start;
}

// The samples whose field-2 pair is not null, each at the frame before its own; a sample of
// the first frame keeps the frame after it, as no frame comes before.
void Field2Pairs(const DataChunkVector& samples, const FrameRate& rate, DataChunkVector& out) {
  for (const DataChunkPtr& chunk : samples) {
    if (!chunk || chunk->mData.size() < 4 || (Without608Parity(chunk->mData[2]) == 0 &&
                                                Without608Parity(chunk->mData[3]) == 0)) {
      continue;
    }
    TickTime frame = FrameOf(chunk->mTime, rate);
    frame.AddFrames(frame.GetTicks() >= rate.GetTicksPerFrame() ? -1 : 1, rate);
    out.push_back(DataChunkPtr(new DataChunk(frame, chunk->mData)));
  }
}

}  // namespace

void Mux608And708IntoCDPStream(const DataChunkVector& chunks608, const DataChunkVector& chunks708,
                               const Captioning708ServiceInfoMap& serviceInfos, const FrameRate& rate,
                               const TickTime& start, TickTime& end, std::uint8_t& sequence, DataChunkVector& out) {
  // Outside the table no packet can be written, and a rate that is not valid would never
  // step to the next frame.
  const CDPFrameRate* row = FindCDPFrameRate(rate);
  if (!row) return;

  ChunkQueue samples(chunks608, rate);
  ChunkQueue blocks(chunks708, rate);
  const TickTime last = std::max(samples.LastFrame(), blocks.LastFrame());

  std::uint8_t startSequence = 0;
  if (start != kCaptionList_NoCaptionTime && start != kivmediatypes::kTickTime_Zero && sequence != 0xFF &&
      blocks.Pending() && blocks.FirstTime() != kivmediatypes::kTickTime_Zero) {
    startSequence = StartSequence(sequence, blocks.CountBefore(start));
    if (end == kCaptionList_OpenEndTime) end = last;
  }
  const TickTime spanStart = start;
  const TickTime spanEnd = end;
  const bool inSpan = spanStart < spanEnd;

  const bool bothFields = row->mode608 == 1;
  // Where a frame carries one field, a sample's field-1 pair goes out in its own frame and
  // its field-2 pair in the frame before it (or the first one free after it), so that a
  // code of either field is on air within a frame of the sample's time; in the frame after
  // it, field 2 would be a whole sample late wherever the encoder rounded its time up.
  DataChunkVector field2Chunks;
  if (!bothFields) Field2Pairs(chunks608, rate, field2Chunks);
  ChunkQueue field2(field2Chunks, rate);
  const BinaryData none;
  BinaryData section, packet, wrapped;
  TickTime cur = std::min({samples.Next(), blocks.Next(), field2.Next()});
  // Until every chunk has gone out: chunks spread past the frame of the latest one are not
  // lost.
  while (samples.Pending() || blocks.Pending() || field2.Pending()) {
    TickTime nextFrame = cur;
    nextFrame.AddFrames(1, rate);

    const BinaryData* sample = &none;
    SampleFields fields = SampleFields::kBoth;
    if (bothFields) {
      if (cur == samples.Next()) {
        sample = &samples.Current().mData;
        samples.Advance(nextFrame);
      }
    } else if (samples.Next() <= cur) {
      fields = SampleFields::kField1;
      sample = &samples.Current().mData;
      samples.Advance(nextFrame);
    } else if (field2.Next() <= cur) {
      fields = SampleFields::kField2;
      sample = &field2.Current().mData;
      field2.Advance(nextFrame);
    } else {
      fields = SampleFields::kField1;
    }

    const BinaryData* dtvcc = &none;
    if (cur == blocks.Next()) {
      dtvcc = &blocks.Current().mData;
      blocks.Advance(nextFrame);
    }

    const int mode = static_cast<int>(fields);
    if (!BuildCCDataSection(*sample, *dtvcc, cur, rate, mode, sequence, section)) {
      // The encoder cuts its blocks to what a frame holds; a larger one cannot go out whole.
      kivcore::logging::LogLine("Mux608And708IntoCDPStream: a service block of " + std::to_string(dtvcc->size()) +
                                " bytes does not fit one frame; it is left out");
      dtvcc = &none;
      if (!BuildCCDataSection(*sample, none, cur, rate, mode, sequence, section)) return;
    }
    if (BuildCaptionDistributionPacket(section, cur, rate, !dtvcc->empty(), serviceInfos, packet) &&
        WrapInAncillaryPacket(packet, wrapped)) {
      out.push_back(DataChunkPtr(new DataChunk(cur, std::move(wrapped))));
      wrapped = BinaryData();
    }

    if (inSpan && nextFrame >= spanEnd) sequence = startSequence;
    cur = nextFrame;
  }
  if (inSpan) sequence = 0xFF;
}

}  // namespace kivcaptioning
