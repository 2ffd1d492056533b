#include "kivcaptioning/DataChunk.h"

#include <gtest/gtest.h>

#include <atomic>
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
