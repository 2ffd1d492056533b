#pragma once
// The host's allocators. Small blocks come from pools of fixed-size blocks, one pool per
// size class, with a cache per thread, so that the many small objects and buffers the
// caption code makes and drops (a chunk per video frame) cost a few instructions each.
// Larger requests go to the standard allocator. In address-sanitized builds every request
// goes to the standard allocator, so that the sanitizer sees each block's life.
#include <cstddef>
#include <limits>
#include <new>

namespace kivcore::allocator {

struct SmallBlockAllocator {
  // Requests up to this size are pooled.
  static constexpr std::size_t kLargestPooledBlock = 256;

  static void* Allocate(std::size_t size);  // throws std::bad_alloc
  // Null instead of an exception when there is no memory.
  static void* Allocate(std::size_t size, const std::nothrow_t&) noexcept;
  // The block goes back to the size class of `size`, which must be the size it was asked for.
  static void Dispose(void* block, std::size_t size) noexcept;
  // For a block whose size is not known here: its size class is looked up.
  static void Dispose(void* block) noexcept;
};

// The recycling allocator behind containers: the same pools, for buffers whose size the
// container knows when it gives them back.
struct MemoryRecycler {
  static void* Allocate(std::size_t size);  // throws std::bad_alloc
  static void Recycle(void* block, std::size_t size) noexcept;
};

template <class T>
class STLAllocator {
 public:
  static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "pooled blocks have the default alignment");
  using value_type = T;

  STLAllocator() noexcept = default;
  template <class U>
  STLAllocator(const STLAllocator<U>&) noexcept {}

  T* allocate(std::size_t n) {
    if (n > std::numeric_limits<std::size_t>::max() / sizeof(T)) throw std::bad_array_new_length();
    return static_cast<T*>(MemoryRecycler::Allocate(n * sizeof(T)));
  }
  void deallocate(T* block, std::size_t n) noexcept { MemoryRecycler::Recycle(block, n * sizeof(T)); }

  template <class U>
  bool operator==(const STLAllocator<U>&) const noexcept {
    return true;
  }
};

// Mix-in that gives a class its own operator new and delete over the small-block allocator,
// so that small objects handed between host and library come from one pool.
template <class T>
class Allocated {
 public:
  static void* operator new(std::size_t size) {
    if (void* block = SmallBlockAllocator::Allocate(size)) return block;
    throw std::bad_alloc();
  }
  static void* operator new(std::size_t size, const std::nothrow_t& tag) noexcept {
    return SmallBlockAllocator::Allocate(size, tag);
  }
  static void* operator new(std::size_t, void* where) noexcept { return where; }

  static void operator delete(void* block, std::size_t size) noexcept { SmallBlockAllocator::Dispose(block, size); }
  // Called when a constructor run by the non-throwing form throws; the size is not given.
  static void operator delete(void* block, const std::nothrow_t&) noexcept { SmallBlockAllocator::Dispose(block); }
  static void operator delete(void*, void*) noexcept {}

 protected:
  Allocated() = default;
  ~Allocated() = default;
};

}  // namespace kivcore::allocator
