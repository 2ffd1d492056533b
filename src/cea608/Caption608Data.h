#pragma once
// The data chunks that carry CEA-608 pairs: 2 bytes (one pair of one field), 4 bytes (one
// frame: field 1 then field 2) or 8 bytes (two frame samples).
#include "kivcaptioning/DataChunk.h"

namespace kivcaptioning {

// Brings every chunk to 4 or 8 bytes: a lone pair becomes field 1 or field 2 of a sample,
// as its control codes say. Chunks are shared, so one that needs a change is replaced by a
// new chunk and the old one is left as it was.
void Normalize608Data(DataChunkMap& chunks);
void Normalize608Data(DataChunkVector& chunks);
// One chunk of such a walk in time order; `field2` starts false and moves on with each chunk.
// Whole samples, nearly every chunk of a stream, stay as they are and move no field, so they
// are passed over here without a call.
namespace detail {
void Normalize608ChunkOfOtherSize(DataChunkPtr& chunk, bool& field2);
}  // namespace detail
// The same for a chunk's bytes before the chunk is made, in place.
void Normalize608Bytes(BinaryData& bytes, bool& field2);
inline void Normalize608Chunk(DataChunkPtr& chunk, bool& field2) {
  if (!chunk || chunk->mData.size() == 4 || chunk->mData.size() == 8) return;
  detail::Normalize608ChunkOfOtherSize(chunk, field2);
}

// The field normalisation gives a lone pair (a chunk of other than 4 or 8 bytes): field 2
// from a field-2 control code on, until a field-1 control code. `field2` is the side of the
// last lone pair and moves on with this one.
bool Is608LonePairInField2(const BinaryData& data, bool& field2);

// A two-field sample reduced to the pair that carries data (the SCC writer's form).
void Remove608NullPair(BinaryData& data);

// Odd parity on every byte of every chunk; a chunk whose bytes change is replaced.
void Set608OddParity(DataChunkVector& chunks);

}  // namespace kivcaptioning
