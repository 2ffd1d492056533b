/*
 * Rewrites the byte payloads of CEA-608 chunks: padding lone pairs to a two-field sample,
 * stripping a null pair again, and setting parity. The padding walks carry one flag, the side of
 * the last lone pair, from chunk to chunk, so chunks must come in time order.
 */
#include "cea608/Caption608Data.h"

#include <algorithm>
#include <cstddef>

#include "cea608/Caption608Codes.h"

namespace kivcaptioning {

namespace {

// The bytes a chunk becomes, or false when it stays as it is. field2 carries the side on
// which the last lone pair went.
bool NormalizedBytes(const BinaryData& data, bool& field2, BinaryData& out) {
  if (data.size() == 4 || data.size() == 8) return false;
  out = data;
  Normalize608Bytes(out, field2);
  return true;
}

}  // namespace

void Normalize608Bytes(BinaryData& bytes, bool& field2) {
  if (bytes.size() == 4 || bytes.size() == 8) return;
  // Padding comes first, so an empty or one-byte input is also placed as a pair.
  if (bytes.size() < 2) bytes.resize(2, k608NullByte);
  if (Is608LonePairInField2(bytes, field2)) {
    bytes.insert(bytes.begin(), 2, k608NullByte);
  } else {
    bytes.resize(4, k608NullByte);
  }
}

void detail::Normalize608ChunkOfOtherSize(DataChunkPtr& chunk, bool& field2) {
  BinaryData bytes;
  if (NormalizedBytes(chunk->mData, field2, bytes)) chunk = new DataChunk(chunk->mTime, std::move(bytes));
}

bool Is608LonePairInField2(const BinaryData& data, bool& field2) {
  if (data.size() >= 2) {
    const std::uint8_t b1 = Without608Parity(data[0]);
    const std::uint8_t b2 = Without608Parity(data[1]);
    // The low bit of the first byte tells the field: 0x14 gives field 1, 0x15 field 2. Tab offsets
    // start with 0x17 in either field, so they must not move the side.
    if (Is608MiscControlCode(b1, b2) && !Is608TabOffsetCode(b1, b2)) field2 = (b1 & 1) != 0;
  }
  return field2;
}

void Normalize608Data(DataChunkMap& chunks) {
  bool field2 = false;
  for (auto& [time, chunk] : chunks) Normalize608Chunk(chunk, field2);
}

void Normalize608Data(DataChunkVector& chunks) {
  bool field2 = false;
  for (DataChunkPtr& chunk : chunks) Normalize608Chunk(chunk, field2);
}

void Remove608NullPair(BinaryData& data) {
  if (data.size() < 4) return;
  // If both pairs are null, only the first goes, leaving one null pair.
  if (data[0] == k608NullByte && data[1] == k608NullByte) {
    data.erase(data.begin(), data.begin() + 2);
  } else if (data[2] == k608NullByte && data[3] == k608NullByte) {
    data.resize(2);
  }
}

void Set608OddParity(DataChunkVector& chunks) {
  for (DataChunkPtr& chunk : chunks) {
    if (!chunk) continue;
    const BinaryData& data = chunk->mData;
    // An empty chunk passes too and keeps its pointer.
    if (std::all_of(data.begin(), data.end(), [](std::uint8_t b) { return b == With608OddParity(b); })) continue;
    // Filled before the pointer is reassigned, since data refers into the old chunk.
    BinaryData bytes(data.size());
    std::transform(data.begin(), data.end(), bytes.begin(), With608OddParity);
    chunk = new DataChunk(chunk->mTime, std::move(bytes));
  }
}

}  // namespace kivcaptioning
