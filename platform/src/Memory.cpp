#include "kivcore/Memory.h"

#include <cstdint>
#include <mutex>
#include <set>
#include <utility>

// Pools of fixed-size blocks, one per size class of 16 bytes. Each thread keeps a list of
// free blocks per class and trades them with the shared pool of the class in batches of
// kBatch, under the class's lock; the shared pool carves new blocks from slabs it never
// gives back. A block freed on another thread joins that thread's list of the same class.
namespace kivcore::allocator {

namespace {

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer finds a use after free or a wrong size only in blocks it hands out itself.
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif

constexpr std::size_t kGranule = 16;
static_assert(kGranule >= __STDCPP_DEFAULT_NEW_ALIGNMENT__ && kGranule % __STDCPP_DEFAULT_NEW_ALIGNMENT__ == 0);
constexpr std::size_t kClassCount = SmallBlockAllocator::kLargestPooledBlock / kGranule;
constexpr std::size_t kBatch = 64;
// Slabs are aligned to their size, so a block's slab is its address rounded down.
constexpr std::size_t kSlabSize = 64 * 1024;
constexpr std::size_t kSlabHeader = kGranule;

constexpr std::size_t ClassOf(std::size_t size) { return size == 0 ? 0 : (size - 1) / kGranule; }
constexpr std::size_t BlockSize(std::size_t index) { return (index + 1) * kGranule; }

// A free block; every block has room for the two links.
struct FreeBlock {
  FreeBlock* next;
  FreeBlock* nextBatch;  // in the first block of a batch on the shared stack
};

struct SlabHeader {
  std::size_t classIndex;
};
static_assert(sizeof(SlabHeader) <= kSlabHeader);

// The slabs, for giving back a block whose size is not known.
class SlabRegistry {
 public:
  bool Add(void* slab) noexcept {
    std::lock_guard lock(mMutex);
    try {
      mSlabs.insert(reinterpret_cast<std::uintptr_t>(slab));
      return true;
    } catch (...) {
      return false;
    }
  }
  // The slab that holds a block, or null when the block is no pooled one.
  SlabHeader* Find(const void* block) noexcept {
    const std::uintptr_t slab = reinterpret_cast<std::uintptr_t>(block) & ~std::uintptr_t(kSlabSize - 1);
    std::lock_guard lock(mMutex);
    return mSlabs.count(slab) != 0 ? reinterpret_cast<SlabHeader*>(slab) : nullptr;
  }

 private:
  std::mutex mMutex;
  std::set<std::uintptr_t> mSlabs;
};

// The shared pool of one size class.
class SharedClass {
 public:
  // Up to kBatch blocks (more when it hands over its loose blocks), linked; 0 when there is
  // no memory.
  std::size_t Take(std::size_t index, SlabRegistry& registry, FreeBlock*& head) noexcept {
    std::lock_guard lock(mMutex);
    if (mBatches) {
      head = mBatches;
      mBatches = mBatches->nextBatch;
      return kBatch;
    }
    if (mLoose) {
      head = std::exchange(mLoose, nullptr);
      return std::exchange(mLooseCount, 0);
    }
    const std::size_t size = BlockSize(index);
    if (static_cast<std::size_t>(mSlabEnd - mCarve) < size) {
      void* slab = ::operator new(kSlabSize, std::align_val_t(kSlabSize), std::nothrow);
      if (!slab) return 0;
      if (!registry.Add(slab)) {
        ::operator delete(slab, std::align_val_t(kSlabSize));
        return 0;
      }
      static_cast<SlabHeader*>(slab)->classIndex = index;
      mCarve = static_cast<char*>(slab) + kSlabHeader;
      mSlabEnd = static_cast<char*>(slab) + kSlabSize;
    }
    std::size_t count = 0;
    FreeBlock** link = &head;
    for (; count < kBatch && static_cast<std::size_t>(mSlabEnd - mCarve) >= size; ++count, mCarve += size) {
      auto* block = reinterpret_cast<FreeBlock*>(mCarve);
      *link = block;
      link = &block->next;
    }
    *link = nullptr;
    return count;
  }
  // A batch of exactly kBatch blocks.
  void PutBatch(FreeBlock* head) noexcept {
    std::lock_guard lock(mMutex);
    head->nextBatch = mBatches;
    mBatches = head;
  }
  void PutLoose(FreeBlock* head, FreeBlock* tail, std::size_t count) noexcept {
    std::lock_guard lock(mMutex);
    tail->next = mLoose;
    mLoose = head;
    mLooseCount += count;
  }

 private:
  std::mutex mMutex;
  FreeBlock* mBatches = nullptr;
  FreeBlock* mLoose = nullptr;  // from threads that ended
  std::size_t mLooseCount = 0;
  char* mCarve = nullptr;
  char* mSlabEnd = nullptr;
};

struct SharedPool {
  SharedClass classes[kClassCount];
  SlabRegistry registry;
};

// Never destroyed: blocks may be given back by the destructors of other static objects.
SharedPool& Shared() {
  static SharedPool* const pool = new SharedPool;
  return *pool;
}

// A thread's free lists. Plain data, never destroyed, so it stays usable while the thread's
// other objects are destroyed; the releaser below hands its blocks back when the thread ends.
struct ThreadClass {
  FreeBlock* head;
  std::size_t count;  // kEnded once the thread's lists were handed back
};
struct ThreadCache {
  ThreadClass classes[kClassCount];
  bool releaserArmed;
};
constexpr std::size_t kEnded = std::size_t(1) << 62;
// Reached without a call into the dynamic loader. It is small enough for the loader's spare
// static space even when a host opens this library after start-up.
[[gnu::tls_model("initial-exec")]] thread_local ThreadCache tCache{};

void ReleaseThreadCache() noexcept {
  for (std::size_t index = 0; index < kClassCount; ++index) {
    ThreadClass& c = tCache.classes[index];
    if (c.head) {
      FreeBlock* tail = c.head;
      while (tail->next) tail = tail->next;
      Shared().classes[index].PutLoose(c.head, tail, c.count);
    }
    c.head = nullptr;
    c.count = kEnded;
  }
}

struct ThreadCacheReleaser {
  bool armed = false;
  ~ThreadCacheReleaser() { ReleaseThreadCache(); }
};
thread_local ThreadCacheReleaser tReleaser;

// The first time a thread holds blocks, its releaser is registered for its end.
void ArmReleaser() noexcept {
  if (tCache.releaserArmed) return;
  tReleaser.armed = true;
  tCache.releaserArmed = true;
}

// One block of a batch taken from the shared pool; after the thread's end the rest goes
// straight back.
void* TakeFromShared(std::size_t index, ThreadClass& c) noexcept {
  FreeBlock* head = nullptr;
  const std::size_t count = Shared().classes[index].Take(index, Shared().registry, head);
  if (count == 0) return nullptr;
  FreeBlock* rest = head->next;
  if (c.count == kEnded) {
    if (rest) {
      FreeBlock* tail = rest;
      while (tail->next) tail = tail->next;
      Shared().classes[index].PutLoose(rest, tail, count - 1);
    }
  } else {
    c.head = rest;
    c.count = count - 1;
  }
  return head;
}

void* PoolAllocate(std::size_t index) noexcept {
  ThreadClass& c = tCache.classes[index];
  if (FreeBlock* block = c.head) {
    c.head = block->next;
    --c.count;
    // The next block's link is read on the next call; fetching it now overlaps the wait.
    __builtin_prefetch(c.head, 1);
    return block;
  }
  if (c.count != kEnded) ArmReleaser();
  return TakeFromShared(index, c);
}

void DisposeSlow(void* block, std::size_t index, ThreadClass& c) noexcept {
  auto* freed = static_cast<FreeBlock*>(block);
  if (c.count == kEnded) {
    freed->next = nullptr;
    Shared().classes[index].PutLoose(freed, freed, 1);
    return;
  }
  if (c.count == 0) ArmReleaser();
  freed->next = c.head;
  c.head = freed;
  if (++c.count < 2 * kBatch) return;
  // The blocks freed last stay, being the likeliest in the cache; the older batch goes.
  FreeBlock* cut = c.head;
  for (std::size_t i = 1; i < c.count - kBatch; ++i) cut = cut->next;
  FreeBlock* batch = cut->next;
  cut->next = nullptr;
  c.count -= kBatch;
  Shared().classes[index].PutBatch(batch);
}

void PoolDispose(void* block, std::size_t index) noexcept {
  ThreadClass& c = tCache.classes[index];
  // Between empty and full the block only joins the list.
  if (c.count - 1 < 2 * kBatch - 2) {
    auto* freed = static_cast<FreeBlock*>(block);
    freed->next = c.head;
    c.head = freed;
    ++c.count;
    return;
  }
  DisposeSlow(block, index, c);
}

void* AllocateBlock(std::size_t size) noexcept {
  if (!kPooled || size > SmallBlockAllocator::kLargestPooledBlock) {
    return ::operator new(size == 0 ? 1 : size, std::nothrow);
  }
  return PoolAllocate(ClassOf(size));
}

void DisposeBlock(void* block, std::size_t size) noexcept {
  if (!block) return;
  if (!kPooled || size > SmallBlockAllocator::kLargestPooledBlock) {
    ::operator delete(block, size == 0 ? 1 : size);
    return;
  }
  PoolDispose(block, ClassOf(size));
}

}  // namespace

void* SmallBlockAllocator::Allocate(std::size_t size) {
  if (void* block = AllocateBlock(size)) return block;
  throw std::bad_alloc();
}

void* SmallBlockAllocator::Allocate(std::size_t size, const std::nothrow_t&) noexcept { return AllocateBlock(size); }

void SmallBlockAllocator::Dispose(void* block, std::size_t size) noexcept { DisposeBlock(block, size); }

void SmallBlockAllocator::Dispose(void* block) noexcept {
  if (!block) return;
  if (kPooled) {
    if (const SlabHeader* slab = Shared().registry.Find(block)) {
      PoolDispose(block, slab->classIndex);
      return;
    }
  }
  ::operator delete(block);
}

void* MemoryRecycler::Allocate(std::size_t size) { return SmallBlockAllocator::Allocate(size); }

void MemoryRecycler::Recycle(void* block, std::size_t size) noexcept { DisposeBlock(block, size); }

}  // namespace kivcore::allocator
