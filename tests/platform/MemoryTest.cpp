#include "kivcore/Memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <list>
#include <map>
#include <thread>
#include <vector>

namespace {

using kivcore::allocator::MemoryRecycler;
using kivcore::allocator::SmallBlockAllocator;
using kivcore::allocator::STLAllocator;

struct Block {
  unsigned char* bytes;
  std::size_t size;
  unsigned char mark;
};

Block Make(std::size_t size, unsigned char mark) {
  auto* bytes = static_cast<unsigned char*>(SmallBlockAllocator::Allocate(size));
  std::memset(bytes, mark, size);
  return {bytes, size, mark};
}

// True when no other block wrote over this one.
bool Intact(const Block& block) {
  for (std::size_t i = 0; i < block.size; ++i) {
    if (block.bytes[i] != block.mark) return false;
  }
  return true;
}

TEST(MemoryTest, BlocksOfEverySizeAreAlignedAndApart) {
  std::vector<Block> blocks;
  for (int round = 0; round < 3; ++round) {
    for (std::size_t size = 0; size <= SmallBlockAllocator::kLargestPooledBlock + 40; ++size) {
      blocks.push_back(Make(size, static_cast<unsigned char>(size + round)));
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(blocks.back().bytes) % __STDCPP_DEFAULT_NEW_ALIGNMENT__, 0u) << size;
    }
    // Give back every other block, so that the next round reuses them among live ones.
    std::vector<Block> kept;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
      ASSERT_TRUE(Intact(blocks[i])) << "size " << blocks[i].size;
      if (i % 2 == 0) {
        SmallBlockAllocator::Dispose(blocks[i].bytes, blocks[i].size);
      } else {
        kept.push_back(blocks[i]);
      }
    }
    blocks.swap(kept);
  }
  for (const Block& block : blocks) {
    ASSERT_TRUE(Intact(block));
    // Half of them without their size, as a constructor failing under the non-throwing form does.
    if (block.size % 2 == 0) {
      SmallBlockAllocator::Dispose(block.bytes);
    } else {
      MemoryRecycler::Recycle(block.bytes, block.size);
    }
  }
  void* block = SmallBlockAllocator::Allocate(24, std::nothrow);
  EXPECT_NE(block, nullptr);
  SmallBlockAllocator::Dispose(block, 24);
  SmallBlockAllocator::Dispose(nullptr, 8);
  SmallBlockAllocator::Dispose(nullptr);
}

// Blocks made on one thread and given back on another, while threads start and end: each
// thread checks that nothing overwrote its blocks before it passes them on.
TEST(MemoryTest, BlocksMoveBetweenThreadsIntact) {
  constexpr int kThreads = 6;
  constexpr int kRounds = 40;
  constexpr std::size_t kPerRound = 300;
  std::vector<std::vector<Block>> handed(kThreads);
  std::atomic<int> broken{0};
  for (int round = 0; round < kRounds; ++round) {
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&, t, round] {
        // The blocks the previous round's neighbour made are checked and given back here.
        for (const Block& block : handed[static_cast<std::size_t>(t)]) {
          if (!Intact(block)) ++broken;
          SmallBlockAllocator::Dispose(block.bytes, block.size);
        }
        std::vector<Block> made;
        for (std::size_t i = 0; i < kPerRound; ++i) {
          made.push_back(Make(1 + (i * 37 + static_cast<std::size_t>(t)) % 300, static_cast<unsigned char>(t * 40 + round)));
        }
        handed[static_cast<std::size_t>(t)] = std::move(made);
      });
    }
    for (std::thread& thread : threads) thread.join();
    std::rotate(handed.begin(), handed.begin() + 1, handed.end());
  }
  for (const auto& blocks : handed) {
    for (const Block& block : blocks) {
      EXPECT_TRUE(Intact(block));
      SmallBlockAllocator::Dispose(block.bytes, block.size);
    }
  }
  EXPECT_EQ(broken.load(), 0);
}

TEST(MemoryTest, ContainersUseTheRecycler) {
  std::vector<std::uint8_t, STLAllocator<std::uint8_t>> bytes;
  for (int i = 0; i < 5000; ++i) bytes.push_back(static_cast<std::uint8_t>(i));
  for (int i = 0; i < 5000; ++i) ASSERT_EQ(bytes[static_cast<std::size_t>(i)], static_cast<std::uint8_t>(i));

  std::map<int, int, std::less<>, STLAllocator<std::pair<const int, int>>> map;
  std::list<double, STLAllocator<double>> list;
  for (int i = 0; i < 1000; ++i) {
    map[i] = -i;
    list.push_back(i);
  }
  EXPECT_EQ(map.size(), 1000u);
  EXPECT_EQ(map.at(999), -999);
  EXPECT_EQ(list.back(), 999.0);
  EXPECT_TRUE(STLAllocator<int>() == STLAllocator<double>()) << "any two allocators free each other's blocks";
  EXPECT_THROW(static_cast<void>(STLAllocator<double>().allocate(~std::size_t(0) / 4)), std::bad_array_new_length);
}

#if defined(__SANITIZE_ADDRESS__)
// Sanitized builds hand every block to the sanitizer, so a use after free still shows.
TEST(MemoryTest, SanitizerSeesAUseAfterFree) {
  EXPECT_DEATH(
      {
        auto* bytes = static_cast<volatile unsigned char*>(SmallBlockAllocator::Allocate(24));
        SmallBlockAllocator::Dispose(const_cast<unsigned char*>(bytes), 24);
        bytes[3] = 1;
      },
      "use-after-free");
}
#endif

}  // namespace
