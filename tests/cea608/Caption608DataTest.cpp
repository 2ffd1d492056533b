/*
 * Checks the helpers that reshape raw CEA-608 samples, where a full sample holds a field-1 pair
 * and then a field-2 pair, and 80 80 is a null pair. Normalize608Data() widens short samples to
 * that form, Remove608NullPair() narrows them and Set608OddParity() sets the top bits. Normalizing
 * carries state: lone text goes to the field of the last lone code, so chunks have to be visited
 * in time order. Changed chunks are replaced, while unchanged ones keep their pointer.
 */
#include "cea608/Caption608Data.h"

#include <gtest/gtest.h>

#include <vector>

namespace kivcaptioning {
namespace {

using kivmediatypes::TickTime;

DataChunkPtr Chunk(std::int64_t time, BinaryData bytes) { return new DataChunk(TickTime(time), std::move(bytes)); }

// A null chunk reads as empty here, just like a chunk without bytes, so the tests about null
// compare pointers instead.
std::vector<BinaryData> BytesOf(const DataChunkVector& chunks) {
  std::vector<BinaryData> out;
  for (const DataChunkPtr& chunk : chunks) out.push_back(chunk ? chunk->mData : BinaryData{});
  return out;
}

TEST(Caption608DataTest, NormalizePlacesLonePairsByTheirField) {
  // In these codes a first byte of 14 (94 with parity) means field 1 and 15 means field 2. The
  // same text, 41 42, therefore lands in the first half after 94 20 and in the second after 15 2c.
  const DataChunkVector original{Chunk(0, {0x94, 0x20}), Chunk(1, {0x41, 0x42}), Chunk(2, {0x15, 0x2C}),
                                 Chunk(3, {0x41, 0x42}), Chunk(4, {0x94, 0x2F})};
  DataChunkVector chunks = original;
  Normalize608Data(chunks);
  EXPECT_EQ(BytesOf(chunks), (std::vector<BinaryData>{{0x94, 0x20, 0x80, 0x80},
                                                      {0x41, 0x42, 0x80, 0x80},
                                                      {0x80, 0x80, 0x15, 0x2C},
                                                      {0x80, 0x80, 0x41, 0x42},
                                                      {0x94, 0x2F, 0x80, 0x80}}));
  // The chunks are shared with the caller: new chunks stand in for the changed ones.
  for (std::size_t i = 0; i < chunks.size(); ++i) {
    EXPECT_NE(chunks[i], original[i]);
    EXPECT_EQ(original[i]->mData.size(), 2u);
    EXPECT_EQ(chunks[i]->mTime, original[i]->mTime);
  }
}

TEST(Caption608DataTest, NormalizeSizes) {
  const DataChunkPtr four = Chunk(2, {1, 2, 3, 4});
  const DataChunkPtr eight = Chunk(3, {1, 2, 3, 4, 5, 6, 7, 8});
  // Short chunks are filled up with 80, and 6 bytes are cut to the first 4. With no code seen yet,
  // the lone 41 goes to field 1.
  DataChunkVector chunks{Chunk(0, {0x41}), Chunk(1, {}), four, eight, nullptr, Chunk(5, {1, 2, 3, 4, 5, 6})};
  Normalize608Data(chunks);
  EXPECT_EQ(chunks[0]->mData, (BinaryData{0x41, 0x80, 0x80, 0x80}));
  EXPECT_EQ(chunks[1]->mData, (BinaryData{0x80, 0x80, 0x80, 0x80}));
  EXPECT_EQ(chunks[2], four) << "4- and 8-byte chunks stay as they are";
  EXPECT_EQ(chunks[3], eight);
  EXPECT_EQ(chunks[4], nullptr);
  EXPECT_EQ(chunks[5]->mData, (BinaryData{1, 2, 3, 4}));
}

TEST(Caption608DataTest, WholeSamplesBetweenLonePairsLeaveTheirFieldAsItWas) {
  // A whole sample carries no lone pair, so the lone pair after it stays in field 2 even
  // though the sample holds a field-1 code.
  DataChunkVector chunks{Chunk(0, {0x15, 0x2C}), Chunk(1, {0x94, 0x20, 0x80, 0x80}),
                         Chunk(2, {0x94, 0x20, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80}), Chunk(3, {0x41, 0x42})};
  Normalize608Data(chunks);
  EXPECT_EQ(chunks[3]->mData, (BinaryData{0x80, 0x80, 0x41, 0x42}));
}

TEST(Caption608DataTest, NormalizeMapInTimeOrderAndLeavesSharedChunks) {
  const DataChunkPtr shared = Chunk(10, {0x15, 0x20});
  // The later time is listed first: taken in that order, 41 42 would come before 15 20 and land in
  // field 1.
  DataChunkMap map{{TickTime(20), Chunk(20, {0x41, 0x42})}, {TickTime(10), shared}};
  Normalize608Data(map);
  EXPECT_EQ(map[TickTime(10)]->mData, (BinaryData{0x80, 0x80, 0x15, 0x20}));
  EXPECT_EQ(map[TickTime(20)]->mData, (BinaryData{0x80, 0x80, 0x41, 0x42})) << "follows the field-2 code before it";
  EXPECT_EQ(shared->mData, (BinaryData{0x15, 0x20}));
}

TEST(Caption608DataTest, RemoveNullPair) {
  struct Row {
    BinaryData in;
    BinaryData out;
  };
  // Of two null pairs one is kept, so a silent sample shrinks to 80 80 and not to nothing.
  const Row rows[] = {
      {{0x80, 0x80, 0x94, 0x20}, {0x94, 0x20}},
      {{0x94, 0x20, 0x80, 0x80}, {0x94, 0x20}},
      {{0x94, 0x20, 0x15, 0x20}, {0x94, 0x20, 0x15, 0x20}},
      {{0x80, 0x80}, {0x80, 0x80}},
      {{0x80, 0x80, 0x80, 0x80}, {0x80, 0x80}},
  };
  for (const Row& row : rows) {
    BinaryData data = row.in;
    Remove608NullPair(data);
    EXPECT_EQ(data, row.out);
  }
}

TEST(Caption608DataTest, OddParityReplacesChangedChunks) {
  const DataChunkPtr already = Chunk(0, {0x94, 0x20, 0x80});
  // 14 has two bits set, so it becomes 94, and 00 becomes 80; 2c has three and 7f seven, so they
  // stay.
  const DataChunkPtr plain = Chunk(1, {0x14, 0x2C, 0x00, 0x7F});
  DataChunkVector chunks{already, plain, nullptr};
  Set608OddParity(chunks);
  EXPECT_EQ(chunks[0], already);
  EXPECT_EQ(chunks[1]->mData, (BinaryData{0x94, 0x2C, 0x80, 0x7F}));
  EXPECT_EQ(plain->mData, (BinaryData{0x14, 0x2C, 0x00, 0x7F}));
  EXPECT_EQ(chunks[2], nullptr);
}

}  // namespace
}  // namespace kivcaptioning
