#include "kivcaptioning/EncodedStream.h"

#include <algorithm>

#include "cea608/Caption608Data.h"
#include "cea708/CaptionDistributionPacketReader.h"
#include "kivcaptioning/CaptionList.h"

namespace kivcaptioning {

using kivmediatypes::TickTime;

namespace {

// OP-47 data starts with two bytes and then 0x43 0x02.
bool IsOP47Data(const DataChunkPtr& chunk) {
  const BinaryData* data = chunk ? &chunk->mData : nullptr;
  return data && data->size() >= 5 && (*data)[2] == 0x43 && (*data)[3] == 0x02;
}

// Chunks in strictly rising time (as the encoders give them) go in at the end of the map and
// are normalised on the way, in the order the walk over the whole map would take; anything
// else is left to that walk, from an empty map again.
bool InsertNormalizedInOrder(const DataChunkVector& chunks, DataChunkMap& map) {
  bool field2 = false;
  for (const DataChunkPtr& chunk : chunks) {
    if (!chunk) continue;
    if (!map.empty() && !(std::prev(map.end())->first < chunk->mTime)) {
      map.clear();
      return false;
    }
    DataChunkPtr normalized = chunk;
    Normalize608Chunk(normalized, field2);
    map.emplace_hint(map.end(), chunk->mTime, std::move(normalized));
  }
  return true;
}

}  // namespace

EncodedStream::~EncodedStream() = default;

void EncodedStream::SetData(StreamFormat format, const DataChunkVector& chunks) {
  DataChanged();
  mStreamFormat = format;
  if (IsAustralianCaption(format) && !chunks.empty() && IsOP47Data(chunks.front())) {
    mStreamFormat = kStreamFormat_OP_47;
  }
  if (IsCEA608(mStreamFormat) && mDataChunks.empty() && InsertNormalizedInOrder(chunks, mDataChunks)) return;
  const bool scan708 = IsCEA708(mStreamFormat);
  for (const DataChunkPtr& chunk : chunks) {
    if (!chunk) continue;
    if (scan708 && !(m708Flavor == kDataFormat708Flavor_608And708 && mWideAspectRatio)) {
      bool has708 = false, has608 = false, wide = false;
      Scan708Stream(chunk->mData, mStreamFormat, has708, has608, wide);
      // The flavour's bits are the two kinds of data, so it can only rise.
      m708Flavor = static_cast<DataFormat708Flavor>(m708Flavor | (has608 ? kDataFormat708Flavor_608Only : 0) |
                                                    (has708 ? kDataFormat708Flavor_708Only : 0));
      mWideAspectRatio = mWideAspectRatio || wide;
    }
    mDataChunks.emplace_hint(mDataChunks.end(), chunk->mTime, chunk);
  }
  if (IsCEA608(mStreamFormat)) Normalize608Data(mDataChunks);
}

void EncodedStream::ClearData() {
  DataChanged();
  mDataChunks.clear();
}

void EncodedStream::ConstrainData(const TickTime& begin, const TickTime& end) {
  DataChanged();
  mDataChunks.erase(mDataChunks.begin(), mDataChunks.lower_bound(begin));
  mDataChunks.erase(mDataChunks.lower_bound(std::max(begin, end)), mDataChunks.end());
}

void EncodedStream::GetData(DataChunkVector& out) const {
  out.reserve(out.size() + mDataChunks.size());
  for (const auto& [time, chunk] : mDataChunks) out.push_back(chunk);
}

bool EncodedStream::GetDataChunk(const TickTime& time, DataChunkPtr& out) const {
  out.reset();
  const auto found = mDataChunks.find(time);
  if (found == mDataChunks.end()) return false;
  out = found->second;
  return true;
}

bool EncodedStream::GetNextDataChunk(TickTime& time, DataChunkPtr& out) const {
  out.reset();
  const auto next = mDataChunks.upper_bound(time);
  if (next == mDataChunks.end()) {
    time = kCaptionList_OpenEndTime;
    return false;
  }
  time = next->first;
  out = next->second;
  return true;
}

bool EncodedStream::GetPreviousDataChunk(TickTime& time, DataChunkPtr& out) const {
  out.reset();
  auto previous = mDataChunks.lower_bound(time);
  if (previous == mDataChunks.begin()) {
    time = kCaptionList_NoCaptionTime;
    return false;
  }
  --previous;
  time = previous->first;
  out = previous->second;
  return true;
}

TickTime EncodedStream::GetTimeOfFirstChunk() const {
  return mDataChunks.empty() ? kivmediatypes::kTickTime_Invalid : mDataChunks.begin()->first;
}

TickTime EncodedStream::GetTimeOfLastChunk() const {
  return mDataChunks.empty() ? kivmediatypes::kTickTime_Invalid : mDataChunks.rbegin()->first;
}

}  // namespace kivcaptioning
