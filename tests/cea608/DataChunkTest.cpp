#include "kivcaptioning/DataChunk.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <stdexcept>
#include <new>
#include <thread>
#include <vector>

namespace kivcaptioning {
namespace {

using kivmediatypes::TickTime;

TEST(DataChunkTest, ConstructsCopiesAndMoves) {
  const DataChunk empty;
  EXPECT_EQ(empty.mTime, TickTime(0));
  EXPECT_TRUE(empty.mData.empty());

  const BinaryData bytes{0x94, 0x20, 0x80, 0x80};
  DataChunk chunk(TickTime(42), bytes);
  EXPECT_EQ(chunk.mTime, TickTime(42));
  EXPECT_EQ(chunk.mData, bytes);

  DataChunk copy(chunk);
  copy.mData[0] = 0x15;
  EXPECT_EQ(chunk.mData, bytes) << "a copy owns its bytes";
  EXPECT_EQ(copy.mTime, TickTime(42));

  DataChunk moved(std::move(chunk));
  EXPECT_EQ(moved.mData, bytes);
  EXPECT_EQ(moved.mTime, TickTime(42));
  EXPECT_EQ(chunk.mTime, TickTime(0));  // the moved-from state is part of the contract
  EXPECT_TRUE(chunk.mData.empty());
}

// The bytes sit inside up to the inline capacity and in a block beyond it; every operation
// gives what std::vector gives, on both sides of that edge and across it.
TEST(DataChunkTest, BinaryDataBehavesAsAByteVector) {
  using Reference = std::vector<std::uint8_t>;
  const auto same = [](const BinaryData& data, const Reference& expected) {
    return Reference(data.begin(), data.end()) == expected && data.size() == expected.size() &&
           data.empty() == expected.empty() && data.capacity() >= data.size();
  };
  for (const std::size_t size : {std::size_t(0), std::size_t(1), BinaryData::kInlineCapacity - 1,
                                 BinaryData::kInlineCapacity, BinaryData::kInlineCapacity + 1, std::size_t(300)}) {
    SCOPED_TRACE(size);
    Reference expected(size);
    for (std::size_t i = 0; i < size; ++i) expected[i] = static_cast<std::uint8_t>(i * 7 + 1);
    BinaryData data(expected.begin(), expected.end());
    EXPECT_TRUE(same(data, expected));

    // Copies and moves, each owning its bytes.
    BinaryData copy(data);
    if (size != 0) copy[0] ^= 0xFF;
    EXPECT_TRUE(same(data, expected));
    BinaryData moved(std::move(copy));
    EXPECT_TRUE(copy.empty());
    if (size != 0) moved[0] ^= 0xFF;
    EXPECT_EQ(moved, data);
    BinaryData assigned{9, 9, 9};
    assigned = data;
    EXPECT_EQ(assigned, data);
    assigned = BinaryData(20, 0x33);
    EXPECT_TRUE(same(assigned, Reference(20, 0x33)));
    assigned = std::move(moved);
    EXPECT_EQ(assigned, data);

    // Growth and shrinking at both ends and in the middle.
    data.push_back(0xA1);
    expected.push_back(0xA1);
    data.insert(data.begin(), {0xB1, 0xB2});
    expected.insert(expected.begin(), {0xB1, 0xB2});
    data.insert(data.begin() + 1, 3, 0xC1);
    expected.insert(expected.begin() + 1, 3, 0xC1);
    EXPECT_TRUE(same(data, expected));
    // A range of the vector's own bytes, inserted where it would move as the room opens.
    data.insert(data.begin(), data.begin() + 1, data.end());
    const Reference tail(expected.begin() + 1, expected.end());
    expected.insert(expected.begin(), tail.begin(), tail.end());
    EXPECT_TRUE(same(data, expected));
    data.erase(data.begin() + 2, data.begin() + 5);
    expected.erase(expected.begin() + 2, expected.begin() + 5);
    data.erase(data.begin());
    expected.erase(expected.begin());
    data.pop_back();
    expected.pop_back();
    EXPECT_TRUE(same(data, expected));
    data.resize(size + 11, 0xD1);
    expected.resize(size + 11, 0xD1);
    EXPECT_TRUE(same(data, expected));
    data.resize(2);
    expected.resize(2);
    EXPECT_TRUE(same(data, expected));
    data.assign(data.begin() + 1, data.end());
    expected.assign(expected.begin() + 1, expected.end());
    EXPECT_TRUE(same(data, expected));

    // A swap of the inline and the outside forms.
    BinaryData other(size, 0xE1);
    BinaryData small{0x01};
    other.swap(small);
    EXPECT_TRUE(same(other, Reference{0x01}));
    EXPECT_TRUE(same(small, Reference(size, 0xE1)));
  }
  EXPECT_LT((BinaryData{1, 2}), (BinaryData{1, 2, 0}));
  EXPECT_LT((BinaryData{1, 2, 9}), (BinaryData{1, 3}));
  EXPECT_NE((BinaryData{1, 2}), (BinaryData{1, 3}));
  EXPECT_EQ(BinaryData(2), (BinaryData{0, 0}));
  EXPECT_THROW(BinaryData{1}.at(1), std::out_of_range);
}

// Counts destructions; larger than a chunk, so a wrong size given back to the small-block
// allocator shows under the address sanitizer.
struct TracedChunk : DataChunk {
  explicit TracedChunk(std::atomic<int>& destroyed) : mDestroyed(destroyed) {}
  ~TracedChunk() override { ++mDestroyed; }
  std::atomic<int>& mDestroyed;
  char mPadding[40] = {};
};

TEST(DataChunkTest, TheLastReferenceDestroysTheChunkAcrossThreads) {
  std::atomic<int> destroyed{0};
  boost::intrusive_ptr<DataChunk> chunk(new TracedChunk(destroyed));
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i) {
    threads.emplace_back([chunk] {
      for (int k = 0; k < 10000; ++k) {
        boost::intrusive_ptr<DataChunk> copy = chunk;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(chunk->RefCount(), 1);
  EXPECT_EQ(destroyed.load(), 0);
  chunk.reset();
  EXPECT_EQ(destroyed.load(), 1);
}

TEST(DataChunkTest, AllocatesThroughTheNonThrowingAndPlacementForms) {
  DataChunk* chunk = new (std::nothrow) DataChunk(TickTime(7), BinaryData{1, 2});
  ASSERT_NE(chunk, nullptr);
  boost::intrusive_ptr<DataChunk> held(chunk);
  EXPECT_EQ(held->mData.size(), 2u);

  alignas(DataChunk) unsigned char storage[sizeof(DataChunk)];
  DataChunk* placed = new (static_cast<void*>(storage)) DataChunk(TickTime(8), BinaryData{3});
  EXPECT_EQ(static_cast<void*>(placed), static_cast<void*>(storage));
  EXPECT_EQ(placed->mTime, TickTime(8));
  placed->~DataChunk();
}

}  // namespace
}  // namespace kivcaptioning
