#include "kivcaptioning/EncodedStream.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <vector>

#include "cea608/Caption608Data.h"
#include "cea608/Caption608Encoder.h"
#include "cea708/CaptionDistributionPacketReader.h"
#include "kivcaptioning/CaptionList.h"
#include "streams/EncodedStreamAccess.h"

namespace kivcaptioning {

using kivmediatypes::TickTime;

namespace {

// OP-47 data starts with two bytes and then 0x43 0x02.
bool IsOP47Data(const DataChunkPtr& chunk) {
  const BinaryData* data = chunk ? &chunk->mData : nullptr;
  return data && data->size() >= 5 && (*data)[2] == 0x43 && (*data)[3] == 0x02;
}

// Room for `more` chunks without giving up the doubling that keeps many small additions
// cheap.
template <class Vector>
void ReserveFor(Vector& vector, std::size_t more) {
  const std::size_t needed = vector.size() + more;
  if (needed > vector.capacity()) vector.reserve(std::max(needed, 2 * vector.capacity()));
}

// Chunks in strictly rising time (as the encoders give them) go in at the end and are
// normalised on the way, in the order the walk over all chunks would take.
void InsertNormalizedInOrder(const DataChunkVector& chunks, std::vector<TickTime>& times, DataChunkVector& stored) {
  bool field2 = false;
  ReserveFor(times, chunks.size());
  ReserveFor(stored, chunks.size());
  for (const DataChunkPtr& chunk : chunks) {
    if (!chunk) continue;
    times.push_back(chunk->mTime);
    stored.push_back(chunk);
    Normalize608Chunk(stored.back(), field2);
  }
}

// The place of the first entry after `time` or the last one before it, which becomes its
// time; without one, SIZE_MAX and the time a lookup that finds nothing gives.
std::size_t FindAdjacent(const std::vector<TickTime>& times, bool next, TickTime& time) {
  std::size_t at = 0;
  if (next) {
    at = static_cast<std::size_t>(std::upper_bound(times.begin(), times.end(), time) - times.begin());
    if (at == times.size()) {
      time = kCaptionList_OpenEndTime;
      return SIZE_MAX;
    }
  } else {
    at = static_cast<std::size_t>(std::lower_bound(times.begin(), times.end(), time) - times.begin());
    if (at == 0) {
      time = kCaptionList_NoCaptionTime;
      return SIZE_MAX;
    }
    --at;
  }
  time = times[at];
  return at;
}

// A chunk of each sample at the time beside it.
DataChunkVector ChunksOfSamples(const std::vector<TickTime>& times, const std::vector<Caption608Sample>& samples) {
  DataChunkVector chunks;
  chunks.reserve(std::min(times.size(), samples.size()));
  for (std::size_t i = 0; i < times.size() && i < samples.size(); ++i) {
    chunks.push_back(Make608SampleChunk(times[i], samples[i]));
  }
  return chunks;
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

EncodedStream::EncodedStream(const EncodedStream& other) : RefCountedInterface(), RefCountedObject() { *this = other; }

EncodedStream& EncodedStream::operator=(const EncodedStream& other) {
  if (this == &other) return *this;
  // Both streams must hold the same chunk objects, so records become chunks before they are
  // shared.
  other.MakeChunks();
  mTimes = other.mTimes;
  mDataChunks = other.mDataChunks;
  mSamples.clear();
  SamplesChanged();
  mStreamFormat = other.mStreamFormat;
  m708Flavor = other.m708Flavor;
  mWideAspectRatio = other.mWideAspectRatio;
  mResetTimeMaps = other.mResetTimeMaps;
  return *this;
}

EncodedStream::~EncodedStream() = default;

void EncodedStream::MakeChunksOfSamples() const {
  const std::lock_guard lock(mSamplesMutex);
  // Another reader may have made them meanwhile.
  if (!mHoldsSamples.load(std::memory_order_relaxed)) return;
  mDataChunks = ChunksOfSamples(mTimes, mSamples);
  std::vector<Caption608Sample>().swap(mSamples);
  mHoldsSamples.store(false, std::memory_order_release);
}

void EncodedStream::SetData(StreamFormat format, const DataChunkVector& chunks) {
  MakeChunks();
  DataChanged();
  mStreamFormat = format;
  if (IsAustralianCaption(format) && !chunks.empty() && IsOP47Data(chunks.front())) {
    mStreamFormat = kStreamFormat_OP_47;
  }
  if (IsCEA608(mStreamFormat) && mDataChunks.empty() && RiseStrictly(chunks)) {
    InsertNormalizedInOrder(chunks, mTimes, mDataChunks);
    return;
  }
  const bool scan708 = IsCEA708(mStreamFormat);
  ReserveFor(mTimes, chunks.size());
  ReserveFor(mDataChunks, chunks.size());
  // Chunks from here on came out of order and still have to be merged in.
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
    if (unsorted == SIZE_MAX && !mTimes.empty() && !(mTimes.back() < chunk->mTime)) {
      // The latest time already has its chunk.
      if (mTimes.back() == chunk->mTime) continue;
      unsorted = mTimes.size();
    }
    Append(chunk->mTime, DataChunkPtr(chunk));
  }
  if (unsorted != SIZE_MAX) MergeUnsorted(unsorted);
  if (IsCEA608(mStreamFormat)) Normalize608Data(mDataChunks);
}

void EncodedStream::SetData(StreamFormat format, DataChunkVector&& chunks) {
  // Only chunks that go in at the end as they are given can be taken over as they are.
  if (IsCEA608(format) && !IsAustralianCaption(format) && mTimes.empty() && RiseStrictly(chunks)) {
    DataChanged();
    mStreamFormat = format;
    // The caller's vector becomes the stream's, and its chunks are normalised where they
    // stand: no second vector, and no reference counted again.
    mDataChunks.swap(chunks);
    mTimes.reserve(mDataChunks.size());
    bool field2 = false;
    std::size_t kept = 0;
    for (DataChunkPtr& chunk : mDataChunks) {
      if (!chunk) continue;
      DataChunkPtr& stored = mDataChunks[kept++];
      if (&stored != &chunk) stored = std::move(chunk);
      mTimes.push_back(stored->mTime);
      Normalize608Chunk(stored, field2);
    }
    mDataChunks.resize(kept);
  } else {
    SetData(format, static_cast<const DataChunkVector&>(chunks));
  }
  chunks.clear();
}

void detail::EncodedStreamAccess::SetEncoded608Samples(EncodedStream& stream, StreamFormat format,
                                                      std::vector<TickTime>&& times,
                                                      std::vector<Caption608Sample>&& samples) {
  // Samples need no normalising, and with rising times nothing is dropped: the stream keeps
  // the two vectors as they are, and chunks are made only if someone asks for them.
  if (IsCEA608(format) && !IsAustralianCaption(format) && stream.mTimes.empty() && samples.size() == times.size() &&
      std::adjacent_find(times.begin(), times.end(), std::greater_equal<>()) == times.end()) {
    stream.DataChanged();
    stream.mStreamFormat = format;
    stream.mTimes.swap(times);
    stream.mSamples.swap(samples);
    stream.SamplesChanged();
  } else {
    stream.SetData(format, ChunksOfSamples(times, samples));
  }
  times.clear();
  samples.clear();
}

void EncodedStream::MergeUnsorted(std::size_t first) {
  // Stable throughout, so that of chunks with one time the one stored first comes first.
  std::vector<std::pair<TickTime, DataChunkPtr>> entries;
  entries.reserve(mTimes.size());
  for (std::size_t i = 0; i < mTimes.size(); ++i) entries.emplace_back(mTimes[i], std::move(mDataChunks[i]));
  const auto byTime = [](const auto& a, const auto& b) { return a.first < b.first; };
  const auto middle = entries.begin() + static_cast<std::ptrdiff_t>(first);
  std::stable_sort(middle, entries.end(), byTime);
  std::inplace_merge(entries.begin(), middle, entries.end(), byTime);
  const auto sameTime = [](const auto& a, const auto& b) { return a.first == b.first; };
  entries.erase(std::unique(entries.begin(), entries.end(), sameTime), entries.end());
  mTimes.clear();
  mDataChunks.clear();
  for (auto& [time, chunk] : entries) Append(time, std::move(chunk));
}

void EncodedStream::ClearData() {
  DataChanged();
  mTimes.clear();
  mDataChunks.clear();
  mSamples.clear();
  SamplesChanged();
}

void EncodedStream::ConstrainData(const TickTime& begin, const TickTime& end) {
  DataChanged();
  // Records or chunks, whichever the stream holds, go with their times.
  const auto keep = [](auto& vector, std::size_t first, std::size_t last) {
    if (vector.empty()) return;
    vector.erase(vector.begin() + static_cast<std::ptrdiff_t>(last), vector.end());
    vector.erase(vector.begin(), vector.begin() + static_cast<std::ptrdiff_t>(first));
  };
  const std::size_t last = FirstAtOrAfter(std::max(begin, end));
  const std::size_t first = std::min(FirstAtOrAfter(begin), last);
  keep(mTimes, first, last);
  keep(mDataChunks, first, last);
  keep(mSamples, first, last);
  SamplesChanged();
}

void EncodedStream::GetData(DataChunkVector& out) const {
  MakeChunks();
  out.insert(out.end(), mDataChunks.begin(), mDataChunks.end());
}

bool EncodedStream::GetDataChunk(const TickTime& time, DataChunkPtr& out) const {
  out.reset();
  const std::size_t found = FirstAtOrAfter(time);
  if (found == mTimes.size() || !(mTimes[found] == time)) return false;
  MakeChunks();
  out = mDataChunks[found];
  return true;
}

bool EncodedStream::GetNextDataChunk(TickTime& time, DataChunkPtr& out) const {
  out.reset();
  const std::size_t next = FindAdjacent(mTimes, true, time);
  if (next == SIZE_MAX) return false;
  MakeChunks();
  out = mDataChunks[next];
  return true;
}

bool EncodedStream::GetPreviousDataChunk(TickTime& time, DataChunkPtr& out) const {
  out.reset();
  const std::size_t previous = FindAdjacent(mTimes, false, time);
  if (previous == SIZE_MAX) return false;
  MakeChunks();
  out = mDataChunks[previous];
  return true;
}

bool detail::EncodedStreamAccess::ReadAdjacentSample(const EncodedStream& stream, bool next, TickTime& time,
                                                     BinaryData& out, bool& found) {
  if (!stream.mHoldsSamples.load(std::memory_order_acquire)) return false;
  const std::lock_guard lock(stream.mSamplesMutex);
  // Another reader may have made the chunks meanwhile.
  if (!stream.mHoldsSamples.load(std::memory_order_relaxed)) return false;
  const std::size_t at = FindAdjacent(stream.mTimes, next, time);
  found = at != SIZE_MAX;
  if (found) out.assign(stream.mSamples[at].begin(), stream.mSamples[at].end());
  return true;
}

TickTime EncodedStream::GetTimeOfFirstChunk() const {
  return mTimes.empty() ? kivmediatypes::kTickTime_Invalid : mTimes.front();
}

TickTime EncodedStream::GetTimeOfLastChunk() const {
  return mTimes.empty() ? kivmediatypes::kTickTime_Invalid : mTimes.back();
}

}  // namespace kivcaptioning
