#include "kivcaptioning/EncodedStream.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <type_traits>
#include <vector>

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

// A sample of both fields (4 or 8 bytes) is what normalising leaves as it is, without
// moving the side of lone pairs on: no call for the chunks the encoders make.
void Normalize(DataChunkPtr& chunk, bool& field2) {
  const std::size_t size = chunk->mData.size();
  if (size != 4 && size != 8) Normalize608Chunk(chunk, field2);
}

bool LaterThan(const TickTime& time, const std::pair<TickTime, DataChunkPtr>& entry) { return time < entry.first; }
bool SameTime(const std::pair<TickTime, DataChunkPtr>& a, const std::pair<TickTime, DataChunkPtr>& b) {
  return a.first == b.first;
}

// Room for `more` entries without giving up the doubling that keeps many small additions
// cheap.
template <class Entries>
void ReserveFor(Entries& entries, std::size_t more) {
  const std::size_t needed = entries.size() + more;
  if (needed > entries.capacity()) entries.reserve(std::max(needed, 2 * entries.capacity()));
}

// Chunks in strictly rising time (as the encoders give them) go in at the end and are
// normalised on the way, in the order the walk over all entries would take. Chunks taken
// over are moved in, so their references are not counted up and down again.
template <class Chunks, class Entries>
void InsertNormalizedInOrder(Chunks& chunks, Entries& entries) {
  bool field2 = false;
  ReserveFor(entries, chunks.size());
  for (auto& chunk : chunks) {
    if (!chunk) continue;
    const TickTime time = chunk->mTime;
    DataChunkPtr normalized;
    if constexpr (std::is_const_v<Chunks>) {
      normalized = chunk;
    } else {
      normalized = std::move(chunk);
    }
    Normalize(normalized, field2);
    entries.emplace_back(time, std::move(normalized));
  }
}

bool RiseStrictly(const DataChunkVector& chunks) {
  const DataChunk* last = nullptr;
  for (const DataChunkPtr& chunk : chunks) {
    if (!chunk) continue;
    if (last && !(last->mTime < chunk->mTime)) return false;
    last = chunk.get();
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
  if (IsCEA608(mStreamFormat) && mDataChunks.empty() && RiseStrictly(chunks)) {
    InsertNormalizedInOrder(chunks, mDataChunks);
    return;
  }
  const bool scan708 = IsCEA708(mStreamFormat);
  ReserveFor(mDataChunks, chunks.size());
  // Entries from here on came out of order and still have to be merged in.
  std::size_t unsorted = SIZE_MAX;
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
    if (unsorted == SIZE_MAX && !mDataChunks.empty() && !(mDataChunks.back().first < chunk->mTime)) {
      // The latest time already has its chunk.
      if (mDataChunks.back().first == chunk->mTime) continue;
      unsorted = mDataChunks.size();
    }
    mDataChunks.emplace_back(chunk->mTime, chunk);
  }
  if (unsorted != SIZE_MAX) MergeUnsorted(unsorted);
  if (IsCEA608(mStreamFormat)) {
    bool field2 = false;
    for (ChunkEntry& entry : mDataChunks) Normalize(entry.second, field2);
  }
}

void EncodedStream::SetData(StreamFormat format, DataChunkVector&& chunks) {
  // Only chunks that go in at the end as they are given can be taken over as they are.
  if (IsCEA608(format) && !IsAustralianCaption(format) && mDataChunks.empty() && RiseStrictly(chunks)) {
    DataChanged();
    mStreamFormat = format;
    InsertNormalizedInOrder(chunks, mDataChunks);
  } else {
    SetData(format, static_cast<const DataChunkVector&>(chunks));
  }
  chunks.clear();
}

void EncodedStream::MergeUnsorted(std::size_t first) {
  const auto byTime = [](const ChunkEntry& a, const ChunkEntry& b) { return a.first < b.first; };
  const auto middle = mDataChunks.begin() + static_cast<std::ptrdiff_t>(first);
  // Stable throughout, so that of entries with one time the one stored first comes first.
  std::stable_sort(middle, mDataChunks.end(), byTime);
  std::inplace_merge(mDataChunks.begin(), middle, mDataChunks.end(), byTime);
  mDataChunks.erase(std::unique(mDataChunks.begin(), mDataChunks.end(), SameTime), mDataChunks.end());
}

void EncodedStream::ClearData() {
  DataChanged();
  mDataChunks.clear();
}

void EncodedStream::ConstrainData(const TickTime& begin, const TickTime& end) {
  DataChanged();
  const auto last = FirstAtOrAfter(std::max(begin, end));
  mDataChunks.erase(last, mDataChunks.end());
  mDataChunks.erase(mDataChunks.begin(), FirstAtOrAfter(begin));
}

void EncodedStream::GetData(DataChunkVector& out) const {
  out.reserve(out.size() + mDataChunks.size());
  for (const auto& [time, chunk] : mDataChunks) out.push_back(chunk);
}

bool EncodedStream::GetDataChunk(const TickTime& time, DataChunkPtr& out) const {
  out.reset();
  const auto found = FirstAtOrAfter(time);
  if (found == mDataChunks.end() || !(found->first == time)) return false;
  out = found->second;
  return true;
}

bool EncodedStream::GetNextDataChunk(TickTime& time, DataChunkPtr& out) const {
  out.reset();
  const auto next = std::upper_bound(mDataChunks.begin(), mDataChunks.end(), time, LaterThan);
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
  auto previous = FirstAtOrAfter(time);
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
  return mDataChunks.empty() ? kivmediatypes::kTickTime_Invalid : mDataChunks.front().first;
}

TickTime EncodedStream::GetTimeOfLastChunk() const {
  return mDataChunks.empty() ? kivmediatypes::kTickTime_Invalid : mDataChunks.back().first;
}

}  // namespace kivcaptioning
